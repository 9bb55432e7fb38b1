#pragma once

#include "game/building/HouseScenario.h"
#include "game/content/EnvironmentReceiver.h"
#include "game/core/GameplayListener.h"
#include "game/core/ScenarioListener.h"
#include "game/core/WalkList.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterRules.h"
#include "game/play/FiscalYear.h"
#include "game/present/ScreenFader.h"
#include "game/terrain/Environment.h"

#include <OgreVector.h>

#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
class CharacterTraits;
class ContentTypeInfo;
class Farm;
class FarmFacts;
class Guest;
class PlayInterface;
class Language;
class ProfileServices;
class Scenario;
class ScenarioExecutor;
class ScenarioGoal;
class ScenarioGoalManager;
struct ScenarioEvent;

/** The running state of the scenario played on a farm: the scenario clock
    and its day phases, the two seasons of a year, cash with the year's
    books, the family, the house level, the environment level, the yearly
    grades, the weather, births, rank points through the profile, the goal
    manager, and the rules that end a season, a year and the scenario.

    A season is one day: the clock runs from 0 by 0.04 per fixed step;
    meal time comes at 75, night at 500, and the season ends above 550, or
    above 500 once the whole family sleeps. A season change runs while time
    is frozen: spring ends behind a fade to black and summer starts behind
    it; summer ends with the year end (books, grades, goals, completion)
    and the end-of-year window, whose closing fades into the next spring.

    Owned by the farm; owns the scenario, the goal manager, the family's
    traits, the year records and the season's timed events. It reaches the
    executor, the profile, the interface and the farm through plain
    pointers it is given. Registers itself and its goal manager with the
    gameplay hub, which must exist for its whole life. Main thread only. */
class ScenarioState : public GameplayListener,
                      public ScreenFaderListener,
                      public HouseScenario,
                      public EnvironmentScenario,
                      public EnvironmentReceiver
{
public:
    enum MaternityState
    {
        MS_IDLE = 0,
        MS_PREGNANT = 1,
        MS_NEWBORN = 2,
        MS_INFANT = 3,
    };
    enum Outcome
    {
        SO_NONE = 0,
        SO_COMPLETED = 1,
        SO_OUT_OF_TIME = 2,
        SO_HUNGER = 3,
        SO_DEBT = 4,
    };
    /// Spending kinds of spendCash.
    enum OutcomeKind
    {
        OK_INVESTMENT = 0,
        OK_FOOD = 1,
        OK_WAGES = 2,
    };

    static const float kStepSeconds;    ///< clock advance of one fixed step
    static const float kMealTimeClock;  ///< morning turns to meal time after it
    static const float kNightClock;     ///< a sleeping family ends the season after it
    static const float kSeasonEndClock; ///< the season ends after it in any case
    static const float kHourPerClock;   ///< clock to hours of the day
    static const float kLateHour;       ///< hours after which the day is late
    static const float kIdleWorkDelay;  ///< seconds before idle workers act, by default
    static const int kMaxFarmValues;    ///< year-end valuations kept
    static const int kGradeCount;       ///< grades 0 to 5
    static const char* const kCompletedWindowName;

    /// Takes the scenario; registers with the gameplay hub.
    explicit ScenarioState(std::unique_ptr<Scenario> scenario);
    ~ScenarioState() override;
    ScenarioState(const ScenarioState&) = delete;
    ScenarioState& operator=(const ScenarioState&) = delete;

    // Set-up
    /// A new farm: grades, starting cash, the family, the house and the goals.
    void startUp();
    /// After the saved farm was read.
    void initAfterLoad();
    /** Saves or loads the state's record: goals, cash, the people, the
        house, the seasons and their grades, both years' books, the
        weather, the environment, the farm values and births. The clock and
        the day phase are not saved. A value that no running state can
        hold throws QOR::Exception naming it. */
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);
    /// Workers and portraits for every character.
    void introduceCharacters();
    /// Shows the cursor and starts the first season.
    void startSession();

    // The clock
    /// One fixed step.
    void tick();
    /// The time panel's skip: the salvers are tallied and the season ends.
    void skipSeason();
    /// Ends the season now (time frozen, failure check, then the year end or the fade).
    void finishSeason();
    /// Fades out before the next season starts.
    void endSpring();
    /// The season's end: ageing, the listeners, and in summer the year end.
    void endSeason();
    void startNewSeason();

    // Listeners
    void addScenarioListener(ScenarioListener* listener) override;
    /// Removes every entry of the listener.
    void removeScenarioListener(ScenarioListener* listener) override;

    // The family
    /// Takes the traits into the family and makes the character's worker.
    CharacterTraits* addCharacter(std::unique_ptr<CharacterTraits> traits);
    /// Deletes the character (its worker has left).
    void removeCharacter(CharacterTraits* traits);
    const std::vector<std::unique_ptr<CharacterTraits>>& getCharacters() const { return mCharacters; }

    // Money
    void spendCash(int amount, int kind) override;
    /// Pays count contents of the kind; the books take the whole price.
    void payForContent(const ContentTypeInfo* content, int count);
    void payForContentAt(const ContentTypeInfo* content, const Ogre::Vector3& position);
    void addIncome(ProductType type, int amount);
    void addRankPoints(int points);

    // Farm changes
    void setHouseLevel(int level) override;
    void setDayPhase(int phase) override;
    /** The environment level of a flower count and a decoration value,
        given to every character; the farm's flower beds tell it. */
    void updateEnvironment(int flowers, int decorations) override;
    void setFastForward(bool on);
    void setTimeFrozen(bool on);
    /// The answer to the baby question.
    void updateMaternity(bool yes);
    void notifyGoalAdded(ScenarioGoal* goal);
    void notifyGoalProgress(ScenarioGoal* goal);
    /// Marks the goal finished and tells the listeners; a primary or trophy goal waits while the season ends.
    void notifyGoalFinished(ScenarioGoal* goal);
    void notifyWildCleared();
    void hireGuest(Guest* guest);
    void setWellState(int value);

    // Queries
    float getClock() const override { return mClock; }
    int countDiners() const override { return countAvailableAdults(); }
    int getRank() const;
    int getRankPoints() const;
    int getSpendableCash() const;
    int getYearsLeft() const;
    /// Hours of the day.
    float getDayTime() const { return mClock * kHourPerClock; }
    bool isLateInDay() const { return getDayTime() > kLateHour; }
    bool isPrimaryGoalCompleted() const;
    bool isTrophyGoalCompleted() const;
    /// Family and servants.
    int countWorkingCharacters() const;
    bool isHouseFull() const { return countWorkingCharacters() == mBeds; }
    /// Grown-ups not caring for a baby: the kitchen's portions.
    int countAvailableAdults() const;

    Scenario& getScenario() const { return *mpScenario; }
    ScenarioGoalManager& getGoalManager() const { return *mpGoalManager; }
    int getCash() const { return mCash; }
    void setCash(int cash) { mCash = cash; }
    int getSeasonsPassed() const { return mSeasonsPassed; }
    void setSeasonsPassed(int seasons) { mSeasonsPassed = seasons; }
    int getHouseLevel() const { return mHouseLevel; }
    int getBeds() const { return mBeds; }
    const std::array<int, 6>& getGrowthGrades() const { return mGrowthGrades; }
    const std::array<int, 6>& getHarvestGrades() const { return mHarvestGrades; }
    const std::array<int, 6>& getHappinessGrades() const { return mHappinessGrades; }
    FiscalYearStats& getThisYear() const { return *mpThisYear; }
    FiscalYearStats& getPrevYear() const { return *mpPrevYear; }
    const YearComparison& getYearComparison() const { return *mpYearComparison; }
    std::vector<int>& getWeather() { return mWeather; }
    int getEnvironmentLevel() const { return mEnvironmentLevel; }
    const std::list<int>& getFarmValues() const { return mFarmValues; }
    int getLastBirth() const { return mLastBirth; }
    int getMaternityState() const { return mMaternityState; }
    void setMaternityState(int state) { mMaternityState = state; }
    const SeasonInfo& getSeasonInfo() const { return mSeason; }
    int getSeason() const override { return mSeason.season; }
    int getSeasonWeather() const override { return mSeason.weather; }
    bool isTimeFrozen() const { return mTimeFrozen; }
    bool isFastForward() const { return mFastForward; }
    bool isClockStopped() const { return mClockStopped; }
    int getDayPhase() const { return mDayPhase; }
    std::vector<std::unique_ptr<ScenarioEvent>>& getTimedEvents() { return mTimedEvents; }
    bool isSeasonEnding() const { return mSeasonEnding; }
    float getHarvestQuality() const { return mHarvestQuality; }
    void setHarvestQuality(float quality) { mHarvestQuality = quality; }
    float getHappinessAverage() const { return mHappinessAverage; }
    bool isScenarioOver() const { return mScenarioOver; }
    /** The player plays a completed scenario on: it is no longer over (its
        outcome stays recorded), so every later year's end saves again. */
    void playOn();
    int getOutcome() const { return mOutcome; }
    /** Records the scenario completed by its years in the profile, keeping
        its save, as its last year's end does; true once recorded. A database
        that refuses (another program holds it, the disk is full) leaves the
        completion unrecorded and answers false: the completion window says
        so and the player tries again. */
    bool recordCompletion();
    /// The scenario was completed by its years and the profile has not recorded it yet.
    bool isCompletionUnrecorded() const { return mCompletionUnrecorded; }
    int getHungriest() const { return mHungriest; }
    int getDebtInterest() const { return mDebtInterest; }
    bool isDayEnd() const { return mDayEnd; }
    /// Set by the executor once the whole family sleeps.
    void setDayEnd(bool end) { mDayEnd = end; }
    float getIdleWorkDelay() const { return mIdleWorkDelay; }
    void setIdleWorkDelay(float seconds) { mIdleWorkDelay = seconds; }

    // Neighbours, not owned
    ScenarioExecutor* getExecutor() const { return mpExecutor; }
    void setExecutor(ScenarioExecutor* executor) { mpExecutor = executor; }
    ProfileServices* getProfile() const { return mpProfile; }
    void setProfile(ProfileServices* profile) { mpProfile = profile; }
    Farm* getFarm() const { return mpFarm; }
    void setFarm(Farm* farm) { mpFarm = farm; }
    /// The farm's contents, animals and value; null reads as an empty farm.
    FarmFacts* getFarmFacts() const { return mpFarmFacts; }
    void setFarmFacts(FarmFacts* facts) { mpFarmFacts = facts; }
    PlayInterface* getInterface() const { return mpInterface; }
    void setInterface(PlayInterface* ui) { mpInterface = ui; }
    /// The farm's sky, told of every season start; null for none.
    Environment* getEnvironment() const { return mpEnvironment; }
    void setEnvironment(Environment* environment) { mpEnvironment = environment; }
    /// The camera and pointer the rain follows; null for none.
    WeatherViewpoint* getWeatherViewpoint() const override { return mpWeatherViewpoint; }
    void setWeatherViewpoint(WeatherViewpoint* viewpoint) { mpWeatherViewpoint = viewpoint; }
    /// The texts of names and goals; the application's when not set.
    void setLanguage(const Language* language) { mpLanguage = language; }

    // GameplayListener
    void onJobFinished(Job* job, int workType, const Ogre::Vector2& position) override;
    void onProduced(const ContentTypeInfo* product, int amount, const Ogre::Vector3& position) override;
    void onPointsEarned(int points, const Ogre::Vector3& position) override;
    void onCookingFinished(const FoodTypeInfo* food, int portions) override;
    void onFoodEaten(CharacterTraits* eater, const FoodTypeInfo* food, std::uint8_t amount) override;

    // ScreenFaderListener
    /// The screen is black: spring ends and the next season starts.
    void onFadeOutFinished() override;

private:
    template <class Slot>
    void fireScenario(Slot slot);
    void checkFailure();
    void recomputeHungriest();
    void updateInterest();
    void changeCash(int delta);
    void closeYear();
    void gradeYear();
    void checkCompletion();
    void regenerateWeather();
    void stepMaternity();
    /// Brings the housing the workers' moods read up to the family and the house.
    void refreshHousing();
    const Language* language() const;

    std::unique_ptr<ScenarioGoalManager> mpGoalManager;
    int mCash = 0;
    int mSeasonsPassed = 0;                                    ///< +1 at every season end; a year is two
    std::vector<std::unique_ptr<CharacterTraits>> mCharacters; ///< the family and servants
    int mHouseLevel = -1;                                      ///< -1 until set
    int mBeds = 0;                                             ///< people the house holds at its level
    FarmHousing mHousing;                                      ///< what the workers' moods read of the family and house
    std::array<int, 6> mGrowthGrades{};                        ///< years per grade
    std::array<int, 6> mHarvestGrades{};
    std::array<int, 6> mHappinessGrades{};
    std::unique_ptr<FiscalYearStats> mpThisYear;
    std::unique_ptr<FiscalYearStats> mpPrevYear;
    std::vector<int> mWeather; ///< summers still to come, taken from the back
    int mEnvironmentLevel = 0;
    std::list<int> mFarmValues; ///< year-end valuations, oldest first
    int mLastBirth = -666;      ///< seasons passed at the last birth
    int mMaternityState = MS_IDLE;
    SeasonInfo mSeason;                    ///< season and its weather
    WalkList<ScenarioListener> mListeners; ///< told in registration order
    ScenarioExecutor* mpExecutor = nullptr;
    std::unique_ptr<Scenario> mpScenario;
    ProfileServices* mpProfile = nullptr;
    Farm* mpFarm = nullptr;
    FarmFacts* mpFarmFacts = nullptr;
    PlayInterface* mpInterface = nullptr;
    Environment* mpEnvironment = nullptr;
    WeatherViewpoint* mpWeatherViewpoint = nullptr;
    const Language* mpLanguage = nullptr;
    bool mTimeFrozen = false;
    bool mFastForward = false;
    float mClock = 0.0f; ///< scenario seconds since the season began
    bool mClockStopped = false;
    int mDayPhase = 1; ///< 0 morning, 1 after the meal, 2 meal time, 3 cooking
    std::unique_ptr<YearComparison> mpYearComparison;
    std::vector<std::unique_ptr<ScenarioEvent>> mTimedEvents; ///< this season's
    bool mSeasonEnding = false;
    float mHarvestQuality = 0.0f; ///< written by the tile contents each summer
    float mHappinessAverage = 0.0f;
    bool mScenarioOver = false;
    int mOutcome = SO_NONE;
    bool mCompletionUnrecorded = false; ///< completed by its years, the profile's record not written
    int mHungriest = 0;                 ///< most hungry seasons of anyone
    int mDebtInterest = 0;              ///< charged at the next summer start
    bool mDayEnd = false;
    float mIdleWorkDelay;
};

/** The flower tool's sale: half the price of count items (a tenth of it
    for flowers), rounded nicely when asked, booked as income. */
void sellContentItems(ScenarioState* state, const ContentTypeInfo* item, int count, bool roundNicely);

} // namespace Game
