#pragma once

#include "game/design/ActivityTypes.h"
#include "game/design/DesignRecords.h"
#include "game/design/ParkTemplates.h"
#include "qor/QorSingleton.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Game
{

class RuleTables;

/** Everything the game knows about its rules before any farm exists:
    activity types, contents, animals, props, foods, countries and
    scenarios, character bodies and heads, park templates and the rule
    tables. Filled once at start-up from the four design files, read-only
    afterwards except for the scenarios' progress, which the main menu
    writes, and the empty entries the rule tables' keyed lookups add.
    Owned by the application root; every record belongs to it and others
    keep plain pointers. Maps are walked in byte order of the names. The
    records, and the other names the windows give their fields, are in
    DesignRecords.h. */
class GameDesignData : public QOR::Singleton<GameDesignData>
{
public:
    typedef std::map<std::string, std::unique_ptr<PropTypeInfo>> PropTypeMap;
    typedef std::map<std::string, std::unique_ptr<FoodTypeInfo>> FoodTypeMap;
    typedef std::map<std::string, std::unique_ptr<ContentTypeInfo>> ContentTypeMap;
    typedef std::map<std::string, std::unique_ptr<AnimalInfo>> AnimalInfoMap;
    typedef std::vector<std::unique_ptr<CountryInfo>> CountryList;
    typedef std::vector<std::unique_ptr<ScenarioInfo>> ScenarioList;
    typedef std::vector<std::unique_ptr<BodyPartInfo>> BodyPartList;

    GameDesignData();
    virtual ~GameDesignData();

    /// Loads the whole design from the folder holding the four design files
    /// (a path ending with "/"): the menu's part, then the farm's.
    void loadDesign(const std::string& folder);
    /** Loads what the main menu lists from the folder: the design
        database, with the countries and their scenarios. */
    void loadMenuDesign(const std::string& folder);
    /** Loads what only a farm reads from the folder: the activity types,
        the park templates and the rule tables. It touches none of the
        records loadMenuDesign fills, so it may run on another thread while
        the menu reads those, as long as nothing reads its own before it ends. */
    void loadFarmDesign(const std::string& folder);

    // Each design file on its own.
    void loadActivities(const std::string& path);
    /// Reads the design database, then adds one recipe content per food and
    /// derives the yield revenues and the countries' scenario lists.
    void loadContentDb(const std::string& path);
    void loadParks(const std::string& path);
    void loadRuleTables(const std::string& path);

    /// Lookups by exact name; the get functions throw QOR::Exception for an unknown name.
    const ActivityTypeInfo* getActivityType(const std::string& name) const;
    const ContentTypeInfo* getContentType(const std::string& name) const;
    const ContentTypeInfo* findContentType(const std::string& name) const; ///< null when unknown
    const AnimalInfo* getAnimalInfo(const std::string& name) const;
    const PropTypeInfo* getPropType(const std::string& name) const;
    const FoodTypeInfo* getFoodType(const std::string& name) const;
    /// An unknown template is a fatal assertion.
    const ParkTemplate* getParkTemplate(const std::string& name) const;
    /// Throws "Invalid scenario id" for an unknown id.
    ScenarioInfo* getScenario(int id) const;

    RuleTables& getRuleTables() { return *mpRuleTables; }
    const ActivityTypeMap& getActivityTypes() const { return mActivityTypes; }
    const PropTypeMap& getPropTypes() const { return mPropTypes; }
    const FoodTypeMap& getFoodTypes() const { return mFoodTypes; }
    const ParkTemplateMap& getParkTemplates() const { return mParkTemplates; }
    const ContentTypeMap& getContentTypes() const { return mContentTypes; }
    const AnimalInfoMap& getAnimalInfos() const { return mAnimalInfos; }
    const CountryList& getCountries() const { return mCountries; }
    const ScenarioList& getScenarios() const { return mScenarios; }
    const BodyPartList& getBodies() const { return mBodies; }
    const BodyPartList& getHeads() const { return mHeads; }

    // Filling, for the design database reader while it loads. A record
    // stored under a name already present takes its slot.
    void storeContentType(std::unique_ptr<ContentTypeInfo> content);
    void storeAnimalInfo(std::unique_ptr<AnimalInfo> animal);
    void storeFoodType(std::unique_ptr<FoodTypeInfo> food);
    void storePropType(std::unique_ptr<PropTypeInfo> prop);
    /// The content to attach data to; throws as getContentType does.
    ContentTypeInfo& editContentType(const std::string& name);
    void addCountry(std::unique_ptr<CountryInfo> country);
    void addScenario(std::unique_ptr<ScenarioInfo> scenario);
    void addBody(std::unique_ptr<BodyPartInfo> body);
    void addHead(std::unique_ptr<BodyPartInfo> head);

private:
    template <class Record>
    void storeReplacing(std::map<std::string, std::unique_ptr<Record>>& map, const std::string& name,
                        std::unique_ptr<Record> record);

    /// Refuses a food named like a content of `path`, then adds the recipes.
    void addRecipeContents(const std::string& path);
    void deriveYieldRevenues();
    void buildCountryScenarioLists();

    ActivityTypeMap mActivityTypes;           ///< from the activities file
    std::unique_ptr<RuleTables> mpRuleTables; ///< from the rule spreadsheet; rank points from the database
    PropTypeMap mPropTypes;                   ///< table props
    FoodTypeMap mFoodTypes;                   ///< table foods
    ParkTemplateMap mParkTemplates;           ///< from the parks file
    ContentTypeMap mContentTypes;             ///< table contents and one recipe per food
    AnimalInfoMap mAnimalInfos;               ///< table animals, by animal name
    CountryList mCountries;                   ///< table countries, database order
    ScenarioList mScenarios;                  ///< table scenarios, database order
    BodyPartList mBodies;                     ///< table character_bodies, database order
    BodyPartList mHeads;                      ///< table character_heads, database order
    /// Records whose name a later record took while loading; kept, unreachable, until the end.
    std::vector<std::shared_ptr<const void>> mReplacedRecords;
};

/// Animals a corral of 2, 4 or 6 tiles holds; other sizes are a fatal assertion.
int GetMaxCows(int tiles);
/// Corral capacity for a species: cows and horses as GetMaxCows, sheep twice
/// as many; another species is a fatal assertion.
int GetMaxAnimals(const std::string& animalName, int tiles);

} // namespace Game
