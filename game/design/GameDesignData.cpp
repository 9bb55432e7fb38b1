/*
 * Fills the design records at start-up and hands them out by name or id. loadContentDb lets the
 * database reader store its records through the store and add functions, then derives what depends
 * on them: recipe contents, yield revenues and the countries' scenario lists. loadFarmDesign reads
 * activities, parks and rule tables. Records sit behind owning pointers, so their addresses hold
 * while the maps and lists grow, and a replaced record is set aside instead of deleted.
 */
#include "game/design/GameDesignData.h"

#include "game/design/ContentDbLoader.h"
#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <algorithm>
#include <cmath>

namespace Game
{

namespace
{

/// Recipes fill the catalog four to a category, starting with category 1.
const int kRecipesPerCategory = 4;

// Searches with find, as operator[] would add an empty entry for an unknown name. The map is const
// but the record is not, because unique_ptr does not pass its constness on; editContentType relies
// on this.
template <class Record>
Record* findRecord(const std::map<std::string, std::unique_ptr<Record>>& map, const std::string& name)
{
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.get();
}

// Rounds down, not to the nearest: factor 0.75 with revenue 50 gives 37.5 and so 37.
int revenueShare(float factor, int revenue)
{
    return static_cast<int>(std::floor(factor * static_cast<float>(revenue)));
}

} // namespace

GameDesignData::GameDesignData() : mpRuleTables(new RuleTables) {}

// Defined here because the header only forward-declares RuleTables, and unique_ptr needs the
// complete type to delete it.
GameDesignData::~GameDesignData() = default;

void GameDesignData::loadActivities(const std::string& path)
{
    loadActivityTypes(path, mActivityTypes);
}

// The order matters: the later steps read what the reader has stored. Meant to run once, since on
// a second run the recipes of the first are already contents and addRecipeContents would throw at
// the first food.
void GameDesignData::loadContentDb(const std::string& path)
{
    ContentDbLoader loader(*this);
    loader.load(path);
    addRecipeContents(path);
    deriveYieldRevenues();
    buildCountryScenarioLists();
}

void GameDesignData::loadParks(const std::string& path)
{
    loadParkTemplates(path, mParkTemplates);
}

void GameDesignData::loadRuleTables(const std::string& path)
{
    mpRuleTables->load(path);
}

void GameDesignData::loadDesign(const std::string& folder)
{
    loadMenuDesign(folder);
    loadFarmDesign(folder);
}

void GameDesignData::loadMenuDesign(const std::string& folder)
{
    loadContentDb(folder + "content.db");
}

void GameDesignData::loadFarmDesign(const std::string& folder)
{
    loadActivities(folder + "activities.xml");
    loadParks(folder + "parks.xml");
    loadRuleTables(folder + "rule_tables.xml");
}

const ActivityTypeInfo* GameDesignData::getActivityType(const std::string& name) const
{
    const ActivityTypeInfo* activity = findRecord(mActivityTypes, name);
    if (!activity)
        QOR_THROW("Can't find activity type: " + QOR::clipText(name));
    return activity;
}

const ContentTypeInfo* GameDesignData::getContentType(const std::string& name) const
{
    const ContentTypeInfo* content = findRecord(mContentTypes, name);
    if (!content)
        QOR_THROW("Can't find content: " + QOR::clipText(name));
    return content;
}

const ContentTypeInfo* GameDesignData::findContentType(const std::string& name) const
{
    return findRecord(mContentTypes, name);
}

const AnimalInfo* GameDesignData::getAnimalInfo(const std::string& name) const
{
    const AnimalInfo* animal = findRecord(mAnimalInfos, name);
    if (!animal)
        QOR_THROW("Can't find animal info: " + QOR::clipText(name));
    return animal;
}

const PropTypeInfo* GameDesignData::getPropType(const std::string& name) const
{
    const PropTypeInfo* prop = findRecord(mPropTypes, name);
    if (!prop)
        QOR_THROW("Can't find prop type: " + QOR::clipText(name));
    return prop;
}

const FoodTypeInfo* GameDesignData::getFoodType(const std::string& name) const
{
    const FoodTypeInfo* food = findRecord(mFoodTypes, name);
    if (!food)
        QOR_THROW("Can't find food type: " + QOR::clipText(name));
    return food;
}

const ParkTemplate* GameDesignData::getParkTemplate(const std::string& name) const
{
    const ParkTemplateMap::const_iterator it = mParkTemplates.find(name);
    QOR_ASSERT(it != mParkTemplates.end());
    return it->second.get();
}

// Walks the list, so the first scenario with the id wins. The record comes back writable even from
// a const object, which lets the menu store progress and the target score in it.
ScenarioInfo* GameDesignData::getScenario(int id) const
{
    for (const std::unique_ptr<ScenarioInfo>& scenario : mScenarios)
    {
        if (scenario->id == id)
            return scenario.get();
    }
    QOR_THROW("Invalid scenario id");
}

void GameDesignData::storeContentType(std::unique_ptr<ContentTypeInfo> content)
{
    // Copied before the call because the order in which arguments are evaluated is not fixed:
    // content->name could be read after the move had emptied content. The three store functions
    // below do the same.
    const std::string name = content->name;
    storeReplacing(mContentTypes, name, std::move(content));
}

void GameDesignData::storeAnimalInfo(std::unique_ptr<AnimalInfo> animal)
{
    const std::string name = animal->animalName;
    storeReplacing(mAnimalInfos, name, std::move(animal));
}

void GameDesignData::storeFoodType(std::unique_ptr<FoodTypeInfo> food)
{
    const std::string name = food->name;
    storeReplacing(mFoodTypes, name, std::move(food));
}

void GameDesignData::storePropType(std::unique_ptr<PropTypeInfo> prop)
{
    const std::string name = prop->name;
    storeReplacing(mPropTypes, name, std::move(prop));
}

// Works only on a content already stored, so the reader must store a content before attaching data
// to it.
ContentTypeInfo& GameDesignData::editContentType(const std::string& name)
{
    ContentTypeInfo* content = findRecord(mContentTypes, name);
    if (!content)
        QOR_THROW("Can't find content: " + QOR::clipText(name));
    return *content;
}

// The country's scenario list is linked by id after loading, so countries and scenarios may be
// added in either order.
void GameDesignData::addCountry(std::unique_ptr<CountryInfo> country)
{
    mCountries.push_back(std::move(country));
}

void GameDesignData::addScenario(std::unique_ptr<ScenarioInfo> scenario)
{
    mScenarios.push_back(std::move(scenario));
}

void GameDesignData::addBody(std::unique_ptr<BodyPartInfo> body)
{
    mBodies.push_back(std::move(body));
}

void GameDesignData::addHead(std::unique_ptr<BodyPartInfo> head)
{
    mHeads.push_back(std::move(head));
}

template <class Record>
void GameDesignData::storeReplacing(std::map<std::string, std::unique_ptr<Record>>& map, const std::string& name,
                                    std::unique_ptr<Record> record)
{
    std::unique_ptr<Record>& slot = map[name];
    // The old record must leave the slot before the assignment below, which would otherwise delete
    // it and leave earlier pointers to it dangling. shared_ptr<const void> remembers how to delete
    // the real type, so records of different kinds fit in one list.
    if (slot)
        mReplacedRecords.push_back(std::shared_ptr<const void>(std::move(slot)));
    slot = std::move(record);
}

void GameDesignData::addRecipeContents(const std::string& path)
{
    // A recipe is found by its food's name among the contents: a content of
    // the same name would silently stand for the one or the other.
    for (const FoodTypeMap::value_type& entry : mFoodTypes)
    {
        // This loop finishes before the first recipe is added, so a clash throws with the contents
        // still free of recipes.
        if (mContentTypes.count(entry.first))
            QOR_THROW(path + ": food \"" + QOR::clipText(entry.first) +
                      "\" has the name of a content; names must be unique across contents and foods");
    }
    // Starting at 4 makes the division below begin at category 1: counters 4 to 7 give 1, and the
    // fifth food, with counter 8, opens category 2. Foods come in name order, so a new food can
    // shift later recipes into another category.
    int counter = kRecipesPerCategory;
    for (const FoodTypeMap::value_type& entry : mFoodTypes)
    {
        const FoodTypeInfo& food = *entry.second;
        std::unique_ptr<ContentTypeInfo> recipe(new ContentTypeInfo);
        recipe->name = food.name;
        recipe->home = TC_RECIPE;
        recipe->product = C_VOID;
        recipe->price = food.portionCosts;
        recipe->revenue = 0;
        recipe->rank = food.rank;
        recipe->catalogPicture = food.catalogPicture;
        recipe->catalogCategory = counter / kRecipesPerCategory;
        // Popularity 0 to 3 becomes level 0, 2, 4 or 6.
        recipe->catalogRibbons = 2 * food.popularity;
        // Stored under the food's map key, which is its name.
        storeReplacing(mContentTypes, entry.first, std::move(recipe));
        ++counter;
    }
}

void GameDesignData::deriveYieldRevenues()
{
    for (const ContentTypeMap::value_type& entry : mContentTypes)
    {
        ContentTypeInfo& content = *entry.second;
        // Recipes, among others, carry no yield data and are skipped.
        if (!content.yieldInfo)
            continue;
        content.yieldInfo->discountRevenue = revenueShare(content.yieldInfo->discountPrice, content.revenue);
        content.yieldInfo->bonusRevenue = revenueShare(content.yieldInfo->bonusPrice, content.revenue);
    }
}

void GameDesignData::buildCountryScenarioLists()
{
    for (const std::unique_ptr<CountryInfo>& country : mCountries)
    {
        // Emptied first, so that a repeated call does not list a scenario twice.
        country->scenarios.clear();
        for (const std::unique_ptr<ScenarioInfo>& scenario : mScenarios)
        {
            // A scenario whose countryId matches no country lands in no list, though getScenario
            // still finds it.
            if (scenario->countryId == country->id)
                country->scenarios.push_back(scenario.get());
        }
        // Stable, so that equal sequence numbers keep database order on every run.
        std::stable_sort(country->scenarios.begin(), country->scenarios.end(),
                         [](const ScenarioInfo* a, const ScenarioInfo* b) { return a->sequence < b->sequence; });
    }
}

// A plain table, as the capacity does not grow by a fixed step: 3, 7, then 10. Odd sizes and zero
// are refused like any other size not listed.
int GetMaxCows(int tiles)
{
    switch (tiles)
    {
    case 2:
        return 3;
    case 4:
        return 7;
    case 6:
        return 10;
    default:
        break;
    }
    QOR_ASSERT_MSG(false, "GetMaxCows: wrong number of tiles.");
    return 0;
}

// Expects the bare species: a full "species_variant" key matches nothing here. Four tiles hold 7
// cows or horses, but 14 sheep.
int GetMaxAnimals(const std::string& animalName, int tiles)
{
    if (animalName == "cow" || animalName == "horse")
        return GetMaxCows(tiles);
    if (animalName == "sheep")
        return 2 * GetMaxCows(tiles);
    // The name is logged first because the assertion's fixed text does not carry it.
    QOR::logMessage("", "wrong animal name: " + animalName, QOR::LL_WARNING);
    QOR_ASSERT_MSG(false, "GetMaxAnimals: wrong animal name");
    return 0;
}

} // namespace Game
