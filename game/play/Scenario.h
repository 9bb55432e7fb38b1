#pragma once

#include "game/building/LabourerGrade.h"
#include "game/design/GameEnums.h"

#include <OgreVector.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TiXmlElement;

namespace Game
{
class CharacterTraits;
class ContentTypeInfo;

/// A fishpond of a scenario area: the pond's two names, carried for the fishpond manager.
struct ScenarioFishpond
{
    std::string first;  ///< from the pond's own child
    std::string second; ///< from the pond element itself
};

/// The berry bushes of a scenario area, carried for the bushes manager.
struct ScenarioBushes
{
    std::string name;
    std::vector<std::pair<std::string, int>> bushes; ///< one pair per bush, in file order
};

/// A tile of an area that starts as wild land.
struct ScenarioWildTile
{
    int x = 0;
    int y = 0;
    int kind = 0;
    int extra = -1; ///< -1 when the file gives no fourth value
};

/// A content the farm builder creates in an area at the start.
struct ScenarioContentEntry
{
    std::string name;
    TileContentType type = TC_CLEAR;
    std::map<std::string, std::string> attributes;
};

/// One row of the environment table: the level reached at both thresholds.
struct EnvironmentEntry
{
    int level = 0;
    int thresholdA = 0; ///< flowers planted
    int thresholdB = 0; ///< summed price of the flower-bed decorations
};

/** One goal of a scenario as its file defines it. The goal manager makes a
    running goal of it and finds its evaluator by the name. */
class ScenarioGoalDefinition
{
public:
    int id = 0; ///< 1 primary, 2 trophy, 3 and up the regular goals in file order
    GoalKind kind = G_PRIMARY;
    std::string name; ///< the evaluator and the text key "goal/" + name
    std::string parameter;
    int target = 0;
    int rankPoints = 0; ///< rank points paid when the goal is reached
    int cash = 0;       ///< cash paid when the goal is reached
    int life = 0;       ///< seasons a regular goal is offered; 0 unlimited
};

/** One part of the farm as the scenario defines it: whether it can be
    bought, what stands on it at the start and how many crops it takes.
    Owned by its scenario. */
class ScenarioArea
{
public:
    ScenarioArea() = default;
    virtual ~ScenarioArea();
    ScenarioArea(const ScenarioArea&) = delete;
    ScenarioArea& operator=(const ScenarioArea&) = delete;

    int getId() const { return mId; }
    bool isUnlockedAtStart() const { return mUnlockedAtStart; }
    bool isExpandable() const { return mExpandable; }
    /// The pond, or null when the area has none.
    const ScenarioFishpond* getFishpond() const { return mpFishpond.get(); }
    /// The bushes, or null when the area has none.
    const ScenarioBushes* getBushes() const { return mpBushes.get(); }
    const std::vector<std::unique_ptr<ScenarioWildTile>>& getWildTiles() const { return mWildTiles; }
    const std::vector<std::unique_ptr<ScenarioContentEntry>>& getContentEntries() const { return mContentEntries; }
    /// The limit for a tile-content type; 0 for a type without one.
    int getValueForType(TileContentType type) const;

    void setId(int id) { mId = id; }
    void setUnlockedAtStart(bool unlocked) { mUnlockedAtStart = unlocked; }
    void setValueForType(TileContentType type, int value) { mLimits[type] = value; }

private:
    friend class Scenario;

    int mId = 0;
    bool mUnlockedAtStart = true;
    bool mExpandable = true;                      ///< can be bought; counts for the expansion goal
    std::unique_ptr<ScenarioFishpond> mpFishpond; ///< or null
    std::unique_ptr<ScenarioBushes> mpBushes;     ///< or null
    std::vector<std::unique_ptr<ScenarioWildTile>> mWildTiles;
    std::vector<std::unique_ptr<ScenarioContentEntry>> mContentEntries;
    std::map<TileContentType, int> mLimits; ///< crops the area takes, by type
};

/** The static definition of one scenario: the farm it is played on, its
    areas, money rules, house, family, labourers, goals, weather,
    environment table, tutorial lessons and the contents it permits.

    Read once when the farm is built, from a scenario file and the farm
    script that file names (both read by position: element and attribute
    names are free, except the farm script's "wildTiles"), then owned by
    the farm's scenario state. A custom farm fills the same object from the
    player's choices instead. A file that fails to read leaves the object
    as it was. Main thread only. */
class Scenario
{
public:
    /// Prices of house levels 1 to 5.
    static constexpr int kHouseLevels = 5;
    /// Environment rows a file lists at least: the windows show the next of levels 0 to 2.
    static constexpr int kMinEnvironmentEntries = 3;

    Scenario();
    virtual ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    /** Reads folder + name + ".xml" and the farm script it names, from the
        same folder. A file that cannot be read or lacks what it must hold
        throws QOR::Exception "Failed to load scenario: " with the name and
        the file ("Failed to load farm script: " with the path for the
        farm script), with the fault after it. */
    void load(const std::string& name, const std::string& folder);
    /// Reads the farm origin and the areas of a farm script.
    void loadFarmScript(const std::string& path);

    /// The area of the id; a missing one throws "Area not found id: " and the id.
    ScenarioArea* getArea(int id) const;
    /// The area of the id, or null.
    ScenarioArea* findArea(int id) const;
    /// The area whose id is one higher, or null.
    ScenarioArea* getAreaAfter(int id) const { return findArea(id + 1); }
    /// The goal definition of the id, or null.
    const ScenarioGoalDefinition* findGoalDefinition(int id) const;
    bool hasGoals() const { return !mGoalDefinitions.empty(); }

    /** The level reached with a flowers and b decoration value: the last
        row whose thresholds both are met; 0 for negative values. */
    int getEnvironmentLevel(int a, int b) const;
    /// Row i of the environment table; i outside the table throws QOR::Exception.
    const EnvironmentEntry& getEnvironmentEntry(int i) const;
    int getEnvironmentEntryCount() const { return static_cast<int>(mEnvironments.size()); }

    /** Permits or forbids a content by its design name, and permits its
        tile-content type; an unknown name throws "Can't find content: ". */
    void setContentPermitted(const std::string& contentName, bool permitted);
    bool isContentPermitted(const ContentTypeInfo* content) const;
    /** A type without a flag is permitted unless it is a level that can be
        built (1 to 5). */
    bool isContentTypePermitted(TileContentType type) const;
    void setAllContentsPermitted(bool all) { mAllContentsPermitted = all; }
    bool areAllContentsPermitted() const { return mAllContentsPermitted; }

    bool hasTutorialLesson(const std::string& name) const;

    int getId() const { return mId; }
    void setId(int id) { mId = id; }
    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    const std::string& getFarmScriptName() const { return mFarmScriptName; }
    void setFarmScriptName(const std::string& name) { mFarmScriptName = name; }
    int getStartingCash() const { return mStartingCash; }
    void setStartingCash(int cash) { mStartingCash = cash; }
    const Ogre::Vector2& getFarmOrigin() const { return *mpFarmOrigin; }
    /** How high the strategy camera looks at the origin from at its
        farthest: the origin element's "height", else kDefaultCameraHeight. */
    float getCameraHeight() const { return mCameraHeight; }
    static constexpr float kDefaultCameraHeight = 18.0f;
    const std::vector<std::unique_ptr<ScenarioArea>>& getAreas() const { return mAreas; }
    const std::string& getHouseModelName() const { return mHouseModelName; }
    void setHouseModelName(const std::string& name) { mHouseModelName = name; }
    const std::string& getHouseNodeName() const { return mHouseNodeName; }
    int getInitialHouseLevel() const { return mInitialHouseLevel; }
    void setInitialHouseLevel(int level) { mInitialHouseLevel = level; }
    /// The price of house level 1 to 5; another level throws QOR::Exception.
    int getHouseUpgradePrice(int level) const;
    /// The family as the file lists it, until the scenario state takes it.
    std::vector<std::unique_ptr<CharacterTraits>>& getInitialCharacters() { return mInitialCharacters; }
    bool areBirthsAllowed() const { return mBirthsAllowed; }
    void setBirthsAllowed(bool allowed) { mBirthsAllowed = allowed; }
    const std::vector<std::unique_ptr<ScenarioGoalDefinition>>& getGoalDefinitions() const { return mGoalDefinitions; }
    const std::vector<std::unique_ptr<LabourerGrade>>& getLabourerGrades() const { return mLabourerGrades; }
    const std::string& getLabourClothes() const { return mLabourClothes; }
    /// No labourer is offered: the grades go and the clothes are cleared.
    void clearLabourers();
    int getCreditLimit() const { return mCreditLimit; }
    void setCreditLimit(int limit) { mCreditLimit = limit; }
    float getInterestRate() const { return mInterestRate; }
    void setInterestRate(float rate) { mInterestRate = rate; }
    /// Sunny, cloudy and rainy summers of one cycle.
    const std::array<int, 3>& getSummerWeatherCounts() const { return mSummerWeatherCounts; }
    int getLength() const { return mLength; }
    void setLength(int years) { mLength = years; }
    const std::vector<std::string>& getTutorialLessons() const { return mTutorialLessons; }

private:
    void readScenarioFile(const TiXmlElement& root);
    void readFarmScriptFile(const TiXmlElement* root);
    void readAreaDetails(const TiXmlElement& element);
    void readHouse(const TiXmlElement& element);
    void readFamily(const TiXmlElement& element);
    void readEnvironment(const TiXmlElement& element);
    void readGoals(const TiXmlElement& element);
    void readLabourers(const TiXmlElement& element);
    void readWeather(const TiXmlElement& element);
    void swap(Scenario& other);

    int mId = 0; ///< the design record's id, 100 and up for custom farms
    std::string mFarmScriptName;
    std::string mName; ///< the file's base name
    int mStartingCash = 0;
    std::unique_ptr<Ogre::Vector2> mpFarmOrigin;
    float mCameraHeight = kDefaultCameraHeight;
    std::vector<std::unique_ptr<ScenarioArea>> mAreas; ///< in farm-script order
    std::string mHouseModelName;
    std::string mHouseNodeName;
    int mInitialHouseLevel = 0;
    std::array<int, kHouseLevels> mHouseUpgradePrices{}; ///< levels 1 to 5
    std::vector<std::unique_ptr<CharacterTraits>> mInitialCharacters;
    bool mBirthsAllowed = true;
    std::vector<std::unique_ptr<ScenarioGoalDefinition>> mGoalDefinitions;
    std::vector<std::unique_ptr<LabourerGrade>> mLabourerGrades;
    std::string mLabourClothes;                ///< the clothes of hired labourers
    int mCreditLimit = 0;                      ///< spendable cash is cash + this
    float mInterestRate = 0.0f;                ///< yearly debt interest
    std::array<int, 3> mSummerWeatherCounts{}; ///< sunny, cloudy, rainy
    int mLength = 0;                           ///< years
    std::map<const ContentTypeInfo*, bool> mPermittedContents;
    std::map<TileContentType, bool> mPermittedTypes;
    bool mAllContentsPermitted = false;          ///< custom farms
    std::vector<EnvironmentEntry> mEnvironments; ///< row 0 is {0, 0, 0}
    std::vector<std::string> mTutorialLessons;
};

} // namespace Game
