/*
 * Runs a scenario by stepping a season clock and moving the farm through season, year and scenario
 * ends. tick drives the clock, the timed events, hunger and the goals until finishSeason freezes
 * time and checks for failure. Spring then waits for the fade before endSeason runs, while summer
 * runs endSeason at once and closes the year there. startNewSeason flips the season, shifts the
 * books and lets time run again, with mSeasonEnding as the flag that ties these steps together.
 * Spending and income are booked in the current year first and then reach changeCash, which
 * updates the debt interest and tells the listeners.
 */
#include "game/play/ScenarioState.h"

#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameRules.h"
#include "game/design/RuleTables.h"
#include "game/entity/CharacterRules.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/FarmFacts.h"
#include "game/play/PlayInterface.h"
#include "game/play/ProfileServices.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioExecutor.h"
#include "game/play/ScenarioGoal.h"
#include "game/present/EffectManager.h"
#include "game/work/Worker.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Game
{

// 25 steps move the clock by 1, so meal time comes after about 1875 steps, night after about 12500
// and the latest season end after about 13750.
const float ScenarioState::kStepSeconds = 0.04f;
const float ScenarioState::kMealTimeClock = 75.0f;
const float ScenarioState::kNightClock = 500.0f;
const float ScenarioState::kSeasonEndClock = 550.0f;
const float ScenarioState::kHourPerClock = HouseScenario::kClockScale;
const float ScenarioState::kLateHour = 10.0f;
const float ScenarioState::kIdleWorkDelay = 3.0f;
const int ScenarioState::kMaxFarmValues = 10;
const int ScenarioState::kGradeCount = 6;
const char* const ScenarioState::kCompletedWindowName = "scenario_complete";

namespace
{

const char* const kStateChannel = "ScenarioState";
/// The time scale while play is fast-forwarded.
const float kFastForwardScale = 3.0f;
/// Growth input of the first year end with a positive valuation.
const float kFirstYearGrowth = 0.5f;
/// Hungry seasons beyond which the family has starved.
const int kMaxHungrySeasons = 1;
/// Flowers sell for a tenth of their price.
const int kFlowerPriceDivisor = 10;
/// What a sale gets of the price.
const double kSaleShare = 0.5;

// startNewSeason swaps the seasons with 1 - season, so these two values must stay 0 and 1.
const int kSpring = 0;
const int kSummer = 1;

bool isFlowerContent(const ContentTypeInfo& item)
{
    // Content with no specific info, or with info of another type, casts to null and counts as no
    // flower.
    const auto* flowerBed = dynamic_cast<const FlowerbedPropTypeInfo*>(item.specificInfo.get());
    return flowerBed && flowerBed->isFlower;
}

RuleTables& stateRules()
{
    return GameDesignData::single().getRuleTables();
}

} // namespace

// The goal manager is the first member declared and so the first built: it receives this state
// while the other members do not exist yet, and its constructor must not read them.
ScenarioState::ScenarioState(std::unique_ptr<Scenario> scenario)
    : mpGoalManager(new ScenarioGoalManager(*this))
    , mpThisYear(new FiscalYearStats)
    , mpPrevYear(new FiscalYearStats)
    , mpScenario(std::move(scenario))
    , mpYearComparison(new YearComparison)
    , mIdleWorkDelay(kIdleWorkDelay)
{
    QOR_ASSERT(mpScenario);
    // Added before anyone else can register, so the goal manager hears each scenario event ahead
    // of the other listeners.
    mListeners.add(mpGoalManager.get());
    GameplayHub& hub = GameplayHub::single();
    hub.addGameplayListener(mpGoalManager.get());
    hub.addGameplayListener(this);
    // The workers get a pointer to mHousing, not a copy, so later calls of refreshHousing reach
    // them without registering again.
    Worker::setFarmHousing(&mHousing);
}

ScenarioState::~ScenarioState()
{
    if (GameplayHub* hub = GameplayHub::singlePtr())
    {
        hub->removeGameplayListener(mpGoalManager.get());
        hub->removeGameplayListener(this);
    }
    // Cleared only while it still points here, so a state that has since registered its own
    // housing keeps it.
    if (Worker::getFarmHousing() == &mHousing)
        Worker::setFarmHousing(nullptr);
}

template <class Slot>
void ScenarioState::fireScenario(Slot slot)
{
    // The slot is any callable taking a ScenarioListener&; the callers capture their event's
    // values in a lambda and this hands it each listener in turn.
    mListeners.forEach([&slot](ScenarioListener* listener) { slot(*listener); });
}

const Language* ScenarioState::language() const
{
    return mpLanguage ? mpLanguage : TextUtils::getLanguage();
}

// Set-up

void ScenarioState::startUp()
{
    mGrowthGrades.fill(0);
    mHarvestGrades.fill(0);
    mHappinessGrades.fill(0);
    // Set directly and not through changeCash: the starting cash is no income, and no listener is
    // told of a change.
    mCash = mpScenario->getStartingCash();

    std::vector<std::unique_ptr<CharacterTraits>>& family = mpScenario->getInitialCharacters();
    for (std::unique_ptr<CharacterTraits>& traits : family)
    {
        // An empty name is drawn at random to fit the sex, a name with a slash is a text key
        // looked up under "name/", and any other name is kept as written.
        if (traits->getName().empty())
        {
            const Language* texts = language();
            if (!texts)
                QOR_THROW("No language texts to name the family of scenario " + mpScenario->getName());
            traits->setName(GameRules::randomCharacterName(*texts, traits->isMale()));
        }
        else if (traits->getName().find('/') != std::string::npos)
        {
            traits->setName(TextUtils::translateWithValues("name/" + traits->getName(), TextUtils::PlaceholderMap()));
        }
        mCharacters.push_back(std::move(traits));
    }
    // The loop moved the traits out, so the scenario's list holds only null pointers by now;
    // clearing it keeps anyone from reading them.
    family.clear();

    // Comes after the family is in place, because setHouseLevel counts the working characters for
    // the housing. The goals are set up last and find cash, family and house ready.
    setHouseLevel(mpScenario->getInitialHouseLevel());
    mpGoalManager->setUp();
}

void ScenarioState::initAfterLoad()
{
    if (mpExecutor)
    {
        mpExecutor->refreshWell();
        mpExecutor->rebuildPortraits();
    }
    // The housing is derived from the family and the beds, so it is worked out again once both
    // have been read.
    refreshHousing();
    mpGoalManager->initAfterLoad();
}

void ScenarioState::introduceCharacters()
{
    if (!mpExecutor)
        return;
    for (const auto& traits : mCharacters)
        mpExecutor->addWorkerFor(traits.get());
    mpExecutor->refreshPortraits();
}

void ScenarioState::startSession()
{
    if (mpInterface)
        mpInterface->showCursor();
    // mSeasonEnding is false at this point unless a season is being ended, which makes
    // startNewSeason begin with spring instead of swapping seasons.
    startNewSeason();
}

// The clock

void ScenarioState::tick()
{
    // A stopped clock holds back only the time: events, hunger and goals below are still handled
    // in each step.
    if (!mClockStopped)
        mClock += kStepSeconds;

    // Leaving phase 0 keeps this from firing again. If cooking has already set phase 1, meal time
    // is not announced in this season.
    if (mDayPhase == 0 && mClock > kMealTimeClock)
        setDayPhase(2);

    for (size_t i = 0; i < mTimedEvents.size(); ++i)
    {
        ScenarioEvent* event = mTimedEvents[i].get();
        // An event plays once the clock has passed its time; one set for exactly the current clock
        // waits for a later step.
        if (event->fired || !(event->time < mClock))
            continue;
        // Marked before it is played, so it cannot play twice. Without an executor it is used up
        // silently.
        event->fired = true;
        if (mpExecutor)
            mpExecutor->playScenarioEvent(event);
    }

    const int hunger = GameRules::bonusSteps(mClock);
    // Hunger is only ever raised here: someone already hungrier than the clock's value keeps the
    // higher one. Children, the fed and the exempt are passed over.
    for (const auto& traits : mCharacters)
        if (!traits->isChild() && !traits->wasFedThisSeason() && !traits->isHungerExempt() &&
            traits->getHunger() < hunger)
            traits->setHunger(hunger);

    // Without a profile the goals are always updated; with one, only while it has a current
    // scenario.
    if (!mpProfile || mpProfile->hasCurrentScenario())
        mpGoalManager->update();

    // At clock 510 the season goes on while someone is awake and ends as soon as mDayEnd is set;
    // past 550 it ends regardless. The mSeasonEnding test stops later steps from ending the same
    // season again.
    if (!mSeasonEnding && mClock > kNightClock && (mDayEnd || mClock > kSeasonEndClock))
        finishSeason();
}

void ScenarioState::skipSeason()
{
    // The tally has to come before finishSeason, which checks the family's hunger for failure.
    if (mpExecutor)
        mpExecutor->tallySalverFood();
    finishSeason();
}

void ScenarioState::finishSeason()
{
    setTimeFrozen(true);
    // Set before anything else happens: it blocks a second end from tick, holds back notices of
    // primary and trophy goals, and later tells startNewSeason to swap the season.
    mSeasonEnding = true;

    checkFailure();
    // A failed scenario stops here with time still frozen and mSeasonEnding still set, so no next
    // season begins. A completed one that is played on passes.
    if (mScenarioOver && mOutcome != SO_COMPLETED)
    {
        if (mpExecutor)
            mpExecutor->showScenarioFailed();
        return;
    }
    // Summer closes its year now, in front of the player; spring's endSeason waits until
    // onFadeOutFinished, when the screen is black.
    if (mSeason.season == kSummer)
        endSeason();
    else
        endSpring();
}

void ScenarioState::endSpring()
{
    // Frozen before the fade begins: a fade that ends at once has started
    // the next season by the time it returns, and that season must run.
    setTimeFrozen(true);
    if (mpExecutor)
        mpExecutor->endSeasonFade();
}

void ScenarioState::onFadeOutFinished()
{
    // The executor's fades serve the season change only.
    if (!mSeasonEnding)
        return;
    // Only spring still has its end to run. Summer's ran in finishSeason before this fade, and a
    // second run would age the family and count the season twice.
    if (mSeason.season == kSpring)
        endSeason();
    startNewSeason();
    if (mpExecutor)
        mpExecutor->startSeasonFade();
}

void ScenarioState::checkFailure()
{
    recomputeHungriest();
    // A completed scenario stays completed when the player plays on.
    if (mOutcome == SO_COMPLETED)
        return;
    // One hungry season is survived; the second gives 2 > 1 and ends the scenario.
    if (mHungriest > kMaxHungrySeasons)
        mOutcome = SO_HUNGER;
    // Debt counts at the end of summer only, so cash may be negative through spring. When hunger
    // and debt both apply, debt is the outcome kept, as it is tested last.
    if (mSeason.season == kSummer && mCash < 0)
        mOutcome = SO_DEBT;
    if (mOutcome != SO_NONE)
        mScenarioOver = true;
}

void ScenarioState::recomputeHungriest()
{
    mHungriest = 0;
    for (const auto& traits : mCharacters)
        mHungriest = std::max(mHungriest, traits->getHungrySeasons());
}

void ScenarioState::endSeason()
{
    QOR_LOG(kStateChannel, "Season end", QOR::LL_REPORT);
    // Counted first, so that the listeners, the grading and the completion check all see the
    // season as passed.
    ++mSeasonsPassed;

    for (const auto& traits : mCharacters)
        traits->growOlder();
    // The listeners are given a copy, so the event keeps describing the ended season whatever
    // happens to mSeason.
    const SeasonInfo ended = mSeason;
    fireScenario([&ended](ScenarioListener& l) { l.onSeasonEnded(ended); });

    // Cleared after the listeners ran: an event one of them adds while being told of the season's
    // end is dropped as well.
    mTimedEvents.clear();

    // An empty family keeps the average at 0 and avoids a division by zero. The value is rebuilt
    // each season, so the year's happiness grade rests on the end of summer alone.
    mHappinessAverage = 0.0f;
    if (!mCharacters.empty())
    {
        float sum = 0.0f;
        for (const auto& traits : mCharacters)
            sum += GameRules::moraleFactor(traits.get());
        mHappinessAverage = sum / static_cast<float>(mCharacters.size());
    }

    if (mSeason.season == kSummer)
        closeYear();
}

void ScenarioState::closeYear()
{
    // The order matters from here on: the valuation and result feed the comparison, the comparison
    // feeds the grades, and the goal manager hears of the closed year before checkCompletion asks
    // whether the primary goal is met.
    FiscalYearStats& year = *mpThisYear;
    year.valuation = mpFarmFacts ? mpFarmFacts->computeFarmValue() : 0;
    mFarmValues.push_back(year.valuation);
    // The oldest valuations go first, so the list keeps the latest ten in order.
    while (static_cast<int>(mFarmValues.size()) > kMaxFarmValues)
        mFarmValues.pop_front();
    year.result = year.incomes - year.outcomes;
    // Wages of 300 and food of 100 for a family of four give 100 per head.
    year.perHead = mCharacters.empty()
                       ? 0.0f
                       : static_cast<float>(year.wages + year.food) / static_cast<float>(mCharacters.size());
    mpYearComparison->compare(*mpPrevYear, year);
    gradeYear();
    mpGoalManager->onYearClosed(year, *mpYearComparison);

    // Remembered so that the completion window appears only in the year the scenario is completed;
    // a scenario played on gets the ordinary end-of-year window.
    const bool completedBefore = mOutcome == SO_COMPLETED;
    checkCompletion();
    if (!mpExecutor)
        return;
    if (mScenarioOver && mOutcome == SO_COMPLETED && !completedBefore)
        mpExecutor->showScenarioCompleted();
    else if (mScenarioOver && mOutcome != SO_COMPLETED)
        mpExecutor->showScenarioFailed();
    else
        mpExecutor->showEndOfYear();
}

void ScenarioState::gradeYear()
{
    const YearComparison::GroupEntry& valuation = mpYearComparison->valuation;
    // An unchanged valuation has no ratio: it grew by nothing.
    float growth = valuation.ratioValid ? valuation.ratio : 0.0f;
    // Two seasons passed means the first year end, which has no earlier year to grow from, so a
    // farm worth anything is given a fixed growth.
    if (mSeasonsPassed == 2 && mpThisYear->valuation > 0)
        growth = kFirstYearGrowth;

    const RuleTables& rules = stateRules();
    const int grades[3] = {rules.getGrowthGrade(growth), rules.getHarvestGrade(mHarvestQuality),
                           rules.getHappinessGrade(mHappinessAverage)};
    mpThisYear->growthGrade = grades[0];
    mpThisYear->harvestGrade = grades[1];
    mpThisYear->happinessGrade = grades[2];
    // These counters must stay in the same order as the grades above, as the loop pairs them by
    // index.
    std::array<int, 6>* counters[3] = {&mGrowthGrades, &mHarvestGrades, &mHappinessGrades};
    for (int i = 0; i < 3; ++i)
        if (grades[i] >= 0 && grades[i] < kGradeCount)
            ++(*counters[i])[static_cast<size_t>(grades[i])];
}

void ScenarioState::checkCompletion()
{
    // Integer division counts whole years: with a length of 3, four seasons give 2 and play goes
    // on, six give 3 and the scenario is decided.
    if (mSeasonsPassed / 2 < mpScenario->getLength())
        return;
    if (mOutcome == SO_COMPLETED)
        return;
    const ScenarioGoal* primary = mpGoalManager->getPrimaryGoal();
    if (primary && primary->isCompleted())
        mOutcome = SO_COMPLETED;
    else
        mOutcome = mpScenario->hasGoals() ? SO_OUT_OF_TIME : SO_COMPLETED;
    mScenarioOver = true;
    // Recorded with its save: the completion window's choice decides whether the save goes.
    if (mOutcome == SO_COMPLETED)
        recordCompletion();
}

bool ScenarioState::recordCompletion()
{
    // Cleared up front and set again only when the profile throws, so a successful retry leaves no
    // stale flag. With no profile there is nothing to record, which counts as success.
    mCompletionUnrecorded = false;
    if (!mpProfile)
        return true;
    try
    {
        mpProfile->finishScenario(mpFarm, true);
    }
    catch (const QOR::Exception& e)
    {
        QOR_LOG(kStateChannel, std::string("The completed scenario is not recorded yet: ") + e.what(), QOR::LL_WARNING);
        mCompletionUnrecorded = true;
        return false;
    }
    return true;
}

void ScenarioState::playOn()
{
    QOR_ASSERT(mOutcome == SO_COMPLETED);
    // Only the over flag goes. The outcome stays SO_COMPLETED, which makes checkFailure and
    // checkCompletion return early, so hunger or debt no longer ends the scenario.
    mScenarioOver = false;
}

void ScenarioState::startNewSeason()
{
    // Reset before the day phase is announced, so a listener that reads the clock finds it at 0.
    mClock = 0.0f;
    setDayPhase(0);
    mHappinessAverage = 0.0f;
    mDayEnd = false;

    // Must be read before mSeasonEnding is cleared below: a season change swaps 0 and 1, while a
    // session start always gives spring.
    mSeason.season = mSeasonEnding ? 1 - mSeason.season : kSpring;

    if (mSeason.season == kSpring)
    {
        // The closed year becomes the one that next summer's comparison measures against, and
        // blank books are opened for the new year.
        mpPrevYear = std::move(mpThisYear);
        mpThisYear.reset(new FiscalYearStats);
        mSeason.weather = 0;
        mDebtInterest = 0;
    }
    else
    {
        // The summers are used up one by one from the back, and a new set is made only when none
        // is left.
        if (mWeather.empty())
            regenerateWeather();
        // Still empty after refilling when the scenario gives no positive count for any weather.
        if (mWeather.empty())
        {
            QOR_LOG(kStateChannel, "No summer weather in scenario " + mpScenario->getName() + ", taking sunny",
                    QOR::LL_WARNING);
            mSeason.weather = W_SUNNY;
        }
        else
        {
            mSeason.weather = mWeather.back();
            mWeather.pop_back();
        }
        // The year's debt interest, booked like any other spending.
        if (mDebtInterest > 0)
        {
            // Copied because changeCash works out mDebtInterest anew from the larger debt: with
            // cash at -1000 and a rate of 0.25, 250 is charged and the field then holds 312, a
            // quarter of 1250 rounded down.
            const int interest = mDebtInterest;
            mpThisYear->otherOut += interest;
            mpThisYear->outcomes += interest;
            changeCash(-interest);
        }
    }

    recomputeHungriest();
    if (mpExecutor)
        mpExecutor->spawnGuests();
    if (EffectManager* effects = EffectManager::singlePtr())
        effects->destroyAllEffects();
    // The sky of the new season, once the old season's effects are gone.
    if (mpEnvironment)
        mpEnvironment->startSeason(mSeason.season, mSeason.weather);
    stepMaternity();

    // Cleared before the listeners are told, so they meet a running season with time unfrozen and
    // normal speed, and goal notices are no longer held back.
    mSeasonEnding = false;
    setFastForward(false);
    setTimeFrozen(false);

    const SeasonInfo started = mSeason;
    fireScenario([&started](ScenarioListener& l) { l.onSeasonStarted(started); });
}

void ScenarioState::regenerateWeather()
{
    const std::array<int, 3>& counts = mpScenario->getSummerWeatherCounts();
    mWeather.clear();
    const int kinds[3] = {W_SUNNY, W_CLOUDY, W_RAINY};
    // Counts of 3, 2 and 1 put six summers in the list; a negative count adds none.
    for (int k = 0; k < 3; ++k)
        mWeather.insert(mWeather.end(), static_cast<size_t>(std::max(0, counts[static_cast<size_t>(k)])), kinds[k]);
    const int n = static_cast<int>(mWeather.size());
    // Swapping changes only the order, so the counts per weather are kept. With an empty list the
    // loop does not run and randInt never gets the range 0 to -1.
    for (int i = 0; i < n; ++i)
        std::swap(mWeather[static_cast<size_t>(i)], mWeather[static_cast<size_t>(QOR::randInt(0, n - 1))]);
}

void ScenarioState::stepMaternity()
{
    // One step per season start: a pregnancy answered yes brings the baby at the next start, and
    // two more starts lead through infant back to idle, when a new pregnancy is accepted.
    switch (mMaternityState)
    {
    case MS_PREGNANT:
    {
        // A full house is only logged; the baby is born all the same.
        if (isHouseFull())
            QOR_LOG(kStateChannel, "Capacity of house exceeded", QOR::LL_WARNING);
        const Language* texts = language();
        if (!texts)
            QOR_THROW("No language texts to name the baby of scenario " + mpScenario->getName());
        // Plain pointers to the traits already in the family, which mCharacters goes on owning;
        // they are needed only for the call below.
        std::vector<const CharacterTraits*> family;
        for (const auto& traits : mCharacters)
            family.push_back(traits.get());
        mCharacters.push_back(GameRules::createRandomCharacterTraits(*texts, family));
        refreshHousing();
        mLastBirth = mSeasonsPassed;
        mMaternityState = MS_NEWBORN;
        break;
    }
    case MS_NEWBORN:
        mMaternityState = MS_INFANT;
        break;
    case MS_INFANT:
        mMaternityState = MS_IDLE;
        break;
    default:
        break;
    }
}

// Listeners

void ScenarioState::addScenarioListener(ScenarioListener* listener)
{
    mListeners.add(listener);
}

void ScenarioState::removeScenarioListener(ScenarioListener* listener)
{
    mListeners.remove(listener);
}

// The family

CharacterTraits* ScenarioState::addCharacter(std::unique_ptr<CharacterTraits> traits)
{
    QOR_ASSERT(mpExecutor != NULL);
    // Taken before the move, which leaves traits null.
    CharacterTraits* added = traits.get();
    mCharacters.push_back(std::move(traits));
    refreshHousing();
    // updateEnvironment hands out the level only when it changes, so a newcomer has to be given
    // the current one here.
    added->setEnvironmentMorale(mEnvironmentLevel);
    mpExecutor->addWorkerFor(added);
    return added;
}

void ScenarioState::removeCharacter(CharacterTraits* traits)
{
    // Matches by address, so a pointer that is not in the family removes nobody. A match is
    // deleted here, and the caller's pointer must not be used afterwards.
    mCharacters.erase(std::remove_if(mCharacters.begin(), mCharacters.end(),
                                     [traits](const std::unique_ptr<CharacterTraits>& t) { return t.get() == traits; }),
                      mCharacters.end());
    refreshHousing();
}

// Money

void ScenarioState::changeCash(int delta)
{
    // Callers book the amount in the year's records themselves. The interest is brought up to date
    // before the listeners run, so they can read both new values.
    mCash += delta;
    updateInterest();
    fireScenario([delta](ScenarioListener& l) { l.onCashChanged(delta); });
}

void ScenarioState::updateInterest()
{
    // The interest on a debt is rounded down to whole money, and cash of zero or more owes none.
    mDebtInterest = mCash < 0 ? static_cast<int>(std::floor(std::fabs(static_cast<double>(mCash)) *
                                                            static_cast<double>(mpScenario->getInterestRate())))
                              : 0;
}

void ScenarioState::spendCash(int amount, int kind)
{
    if (amount == 0)
        return;
    // The group is chosen before any sum is touched, so an unknown kind throws with books and cash
    // unchanged. Whether the cash suffices is not tested here; a payment may lead into debt.
    FiscalYearStats& year = *mpThisYear;
    int* booked = nullptr;
    switch (kind)
    {
    case OK_INVESTMENT:
        booked = &year.investments;
        break;
    case OK_FOOD:
        booked = &year.food;
        break;
    case OK_WAGES:
        booked = &year.wages;
        break;
    default:
        QOR_THROW("Unrecognized outcome type!");
    }
    *booked += amount;
    year.outcomes += amount;
    changeCash(-amount);
}

void ScenarioState::payForContent(const ContentTypeInfo* content, int count)
{
    QOR_ASSERT(content != NULL);
    const int price = count * content->price;
    // Flower bed contents are booked as other spending and all else as investment, while the
    // yearly total takes both.
    FiscalYearStats& year = *mpThisYear;
    (content->home == TC_FLOWERBED ? year.otherOut : year.investments) += price;
    year.outcomes += price;
    changeCash(-price);
}

void ScenarioState::payForContentAt(const ContentTypeInfo* content, const Ogre::Vector3& position)
{
    QOR_ASSERT(content != NULL);
    if (mpExecutor)
        mpExecutor->showMoney(-content->price, position);
    payForContent(content, 1);
}

void ScenarioState::addIncome(ProductType type, int amount)
{
    if (amount == 0)
        return;
    // As in spendCash, an unknown type throws before anything is booked. The goal manager is told
    // last, when books and cash already include the income.
    FiscalYearStats& year = *mpThisYear;
    int* group = nullptr;
    switch (type)
    {
    case C_GRAIN:
        group = &year.grains;
        break;
    case C_VEGETABLE:
        group = &year.vegetables;
        break;
    case C_FRUIT:
        group = &year.fruits;
        break;
    case C_EGG:
    case C_MILK:
    case C_WOOL:
    case C_FISH:
        group = &year.animals;
        break;
    case C_VOID:
    case C_WOOD:
    case C_LIVESTOCK:
        group = &year.inventory;
        break;
    default:
        QOR_THROW("Unrecognized commodity!");
    }
    *group += amount;
    year.incomes += amount;
    changeCash(amount);
    mpGoalManager->onIncome(type, amount);
}

void sellContentItems(ScenarioState* pScenarioState, const ContentTypeInfo* pInfo, int count, bool roundNicely)
{
    QOR_ASSERT(pScenarioState && pInfo);
    // For flowers the tenth is cut to a whole number before multiplying: at a price of 95 a flower
    // counts 9, and three sell for 13, half of 27 rounded down. Three other items at 95 bring 142.
    const int unitPrice = isFlowerContent(*pInfo) ? pInfo->price / kFlowerPriceDivisor : pInfo->price;
    int value = static_cast<int>(static_cast<double>(unitPrice) * static_cast<double>(count) * kSaleShare);
    if (roundNicely)
        value = GameRules::roundNicely(value);
    pScenarioState->addIncome(static_cast<ProductType>(pInfo->product), value);
}

void ScenarioState::addRankPoints(int points)
{
    if (mpProfile)
        mpProfile->setRankPoints(mpProfile->getRankPoints() + points);
    // The listeners hear of the points even without a profile to store them; only the rank check
    // below needs one.
    fireScenario([points](ScenarioListener& l) { l.onRankPointsChanged(points); });
    if (!mpProfile)
        return;
    const RuleTables& rules = stateRules();
    const int rank = mpProfile->getRank();
    // A call raises the rank by one at most, however many points it adds, and the highest rank is
    // not passed.
    if (rank < rules.getMaxRank() && mpProfile->getRankPoints() >= rules.getRankPoints(rank + 1))
    {
        mpProfile->setRank(rank + 1);
        fireScenario([](ScenarioListener& l) { l.onRankUp(); });
    }
}

// Farm changes

void ScenarioState::setHouseLevel(int level)
{
    // The second value of the upgrade entry is the number of beds. It is read before any field
    // changes, so level and beds are replaced together.
    const int beds = stateRules().getHouseUpgrade(level).second;
    mHouseLevel = level;
    mBeds = beds;
    refreshHousing();
    fireScenario([level](ScenarioListener& l) { l.onHouseUpgraded(level); });
}

void ScenarioState::setDayPhase(int phase)
{
    mDayPhase = phase;
    fireScenario([phase](ScenarioListener& l) { l.onDayPhaseChanged(phase); });
}

void ScenarioState::updateEnvironment(int flowers, int decorations)
{
    const int level = mpScenario->getEnvironmentLevel(flowers, decorations);
    const int old = mEnvironmentLevel;
    // The characters are touched only on a real change, but the listeners are told on every call;
    // false means the level fell or stayed the same.
    if (level != old)
    {
        mEnvironmentLevel = level;
        for (const auto& traits : mCharacters)
            traits->setEnvironmentMorale(level);
    }
    const bool increased = old < level;
    fireScenario([increased](ScenarioListener& l) { l.onEnvironmentChanged(increased); });
}

void ScenarioState::setFastForward(bool on)
{
    const bool changed = on != mFastForward;
    mFastForward = on;
    if (changed)
        fireScenario([on](ScenarioListener& l) { l.onFastForwardChanged(on); });
    // The time scale is set on every call, while the listeners hear of real changes only.
    GameplayHub::single().setTimeScale(on ? kFastForwardScale : 1.0f);
}

void ScenarioState::setTimeFrozen(bool on)
{
    mTimeFrozen = on;
    GameplayHub::single().setPaused(on);
}

void ScenarioState::updateMaternity(bool yes)
{
    // The question may be answered only while idle or pregnant. The state is logged first, so its
    // value is on record when the assertion fails.
    if (mMaternityState != MS_PREGNANT && mMaternityState != MS_IDLE)
        QOR_LOG(kStateChannel, "mMaternityState " + std::to_string(mMaternityState), QOR::LL_WARNING);
    QOR_ASSERT((mMaternityState == MS_PREGNANT) || (mMaternityState == MS_IDLE));
    mMaternityState = yes ? MS_PREGNANT : MS_IDLE;
}

void ScenarioState::notifyGoalAdded(ScenarioGoal* goal)
{
    fireScenario([goal](ScenarioListener& l) { l.onGoalAdded(goal); });
}

void ScenarioState::notifyGoalProgress(ScenarioGoal* goal)
{
    fireScenario([goal](ScenarioListener& l) { l.onGoalProgress(goal); });
}

void ScenarioState::notifyGoalFinished(ScenarioGoal* goal)
{
    if (goal->getKind() != G_REGULAR)
    {
        // The notice of a primary or trophy goal waits for the next season.
        if (mSeasonEnding)
            return;
        const ScenarioGoal* primary = mpGoalManager->getPrimaryGoal();
        // The window is not raised a second time while it is visible; with no interface it counts
        // as not visible.
        if (primary && primary->isCompleted() && !(mpInterface && mpInterface->isWindowVisible(kCompletedWindowName)) &&
            mpExecutor)
            mpExecutor->showScenarioCompleted();
    }
    // The listeners run before the goal is marked, so during the call they still find it
    // unfinished.
    fireScenario([goal](ScenarioListener& l) { l.onGoalFinished(goal); });
    goal->setFinished(true);
}

void ScenarioState::notifyWildCleared()
{
    fireScenario([](ScenarioListener& l) { l.onWildCleared(); });
}

void ScenarioState::hireGuest(Guest* guest)
{
    if (mpExecutor)
        mpExecutor->hireGuest(guest);
}

void ScenarioState::setWellState(int value)
{
    if (mpExecutor)
        mpExecutor->setWellState(value);
}

// Queries

int ScenarioState::getRank() const
{
    return mpProfile ? mpProfile->getRank() : 0;
}

int ScenarioState::getRankPoints() const
{
    return mpProfile ? mpProfile->getRankPoints() : 0;
}

int ScenarioState::getSpendableCash() const
{
    // Cash of -200 with a credit limit of 500 leaves 300 to spend.
    return mCash + mpScenario->getCreditLimit();
}

int ScenarioState::getYearsLeft() const
{
    // A length of 5 with three seasons passed gives 4, as only whole years count. The result turns
    // negative when a completed scenario is played on past its length.
    return mpScenario->getLength() - mSeasonsPassed / 2;
}

bool ScenarioState::isPrimaryGoalCompleted() const
{
    const ScenarioGoal* goal = mpGoalManager->getPrimaryGoal();
    return goal && goal->isCompleted();
}

bool ScenarioState::isTrophyGoalCompleted() const
{
    const ScenarioGoal* goal = mpGoalManager->getTrophyGoal();
    return goal && goal->isCompleted();
}

int ScenarioState::countWorkingCharacters() const
{
    return static_cast<int>(std::count_if(mCharacters.begin(), mCharacters.end(), [](const auto& traits) {
        return traits->getRole() == CR_FAMILY || traits->getRole() == CR_SERVANT;
    }));
}

void ScenarioState::refreshHousing()
{
    // Must run after every change to the family or the beds, as the workers read these stored
    // numbers and not the family itself.
    mHousing.workingCharacters = countWorkingCharacters();
    mHousing.houseCapacity = mBeds;
}

int ScenarioState::countAvailableAdults() const
{
    // Hunger exemption marks the mother caring for the baby.
    return static_cast<int>(std::count_if(mCharacters.begin(), mCharacters.end(), [](const auto& traits) {
        return traits->getAgeGroup() > A_CHILD && !traits->isHungerExempt();
    }));
}

// GameplayListener

void ScenarioState::onJobFinished(Job* /*job*/, int /*workType*/, const Ogre::Vector2& /*position*/)
{
    // Any finished job ends the fast-forward, whatever its kind.
    setFastForward(false);
}

void ScenarioState::onProduced(const ContentTypeInfo* product, int amount, const Ogre::Vector3& position)
{
    if (amount == 0 || !product)
        return;
    // The amount is money, not a number of goods: it is booked as income and shown as such at the
    // position.
    addIncome(static_cast<ProductType>(product->product), amount);
    if (mpExecutor)
        mpExecutor->showMoney(amount, position);
}

void ScenarioState::onPointsEarned(int points, const Ogre::Vector3& position)
{
    if (points <= 0)
        return;
    addRankPoints(points);
    if (mpExecutor)
        mpExecutor->showPoints(points, position);
}

void ScenarioState::onCookingFinished(const FoodTypeInfo* /*food*/, int /*portions*/)
{
    setDayPhase(1);
}

void ScenarioState::onFoodEaten(CharacterTraits* eater, const FoodTypeInfo* food, std::uint8_t amount)
{
    // Only the first meal of a season counts; further ones change nothing.
    if (!eater || eater->wasFedThisSeason())
        return;
    // A null food has no effect and no influence on morale, but setFed is still called for the
    // eater.
    if (food)
    {
        if (food->effect != FE_NONE)
            GameRules::applyFoodEffect(eater, food, amount);
        GameRules::applyFoodMorale(eater, food->popularity, amount);
    }
    eater->setFed(false);
}

} // namespace Game
