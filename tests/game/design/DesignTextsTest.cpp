/*
 * Derives from the loaded design records and the enumeration names the language keys they imply,
 * then checks the texts behind those keys. impliedKeys gathers the keys in a set, with
 * rankNameStep and addCatalogSection shaping two groups of them. The first test looks each key up
 * in English and German and compares the placeholders of both texts; the second fixes which
 * placeholders certain texts must hold. A new content, animal, prop or enumeration name therefore
 * needs its texts before these tests pass.
 */
#include "game/core/Language.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "tests/game/design/BundledDesignFixture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <regex>
#include <set>

using namespace Game;

namespace
{

/// Rank ids share names in steps: 1, 2 (and 3, 4), then every five up to 30.
int rankNameStep(int rank)
{
    // Ranks 1 and 2 have names of their own. The caller starts at 1, so lower values do not occur
    // here.
    if (rank <= 2)
        return rank;
    // Ranks 3 and 4 share the name of rank 2.
    if (rank < 5)
        return 2;
    // Integer division rounds down to a multiple of five: 17 / 5 * 5 is 15, and 29 gives 25.
    if (rank < 30)
        return rank / 5 * 5;
    // Rank 30 and everything above it share the last name.
    return 30;
}

/// Catalog section titles: the flower-bed section has one for flowers and one for decorations.
void addCatalogSection(int home, std::set<std::string>& keys)
{
    const std::string key = "win/catalog/category/" + GameEnums::tileContentTypeName(home);
    if (home == TC_FLOWERBED)
    {
        // The flower bed has no title under the plain key, so only the two longer keys are
        // expected.
        keys.insert(key + "/flowers");
        keys.insert(key + "/items");
    }
    else
    {
        keys.insert(key);
    }
}

/// Every language key that the loaded design and the enumerations imply:
/// the names the windows, menus, hints and goals build from design records
/// and enumeration names.
std::set<std::string> impliedKeys(GameDesignData& design)
{
    // Many records imply the same key, such as contents of one catalog section. The set keeps each
    // once, so its size counts different keys.
    std::set<std::string> keys;
    // Adds the prefix joined with each name of the table, except for the names in skipped, which
    // stand for "nothing" and have no text. An empty list lets every name through.
    const auto addAll = [&keys](const std::string& prefix, const GameEnums::NameTable& table,
                                std::initializer_list<const char*> skipped) {
        for (const GameEnums::NameTable::value_type& name : table)
        {
            if (std::find_if(skipped.begin(), skipped.end(),
                             [&name](const char* skip) { return name.first == skip; }) == skipped.end())
                keys.insert(prefix + name.first);
        }
    };

    // Contents and recipes by name, with their descriptions; the price
    // records of the plannable kinds are not items.
    for (const GameDesignData::ContentTypeMap::value_type& entry : design.getContentTypes())
    {
        // Names shorter than three characters are safe to compare this way: they just come out as
        // different.
        if (entry.first.compare(0, 3, "TC_") == 0)
            continue;
        keys.insert("content/" + entry.first);
        keys.insert("content/" + entry.first + "/info");
        // Contents with category 0 get no section title, though their name and description are
        // still required.
        if (entry.second->catalogCategory > 0)
            addCatalogSection(entry.second->home, keys);
        if (const YieldInfo* yield = entry.second->getYieldInfo())
        {
            keys.insert("win/catalog/crops/fitness/" + std::to_string(yield->fitnessWeight));
            keys.insert("win/catalog/crops/weather/" + std::to_string(yield->weatherWeight));
            // The weight picks one of three texts: up to 0.1 gives 1, up to 0.2 gives 2, more
            // gives 3, and 0 gives none. The f suffixes matter: a float 0.2 is about 0.200000003,
            // so compared with a double 0.2 it would slip into the third band.
            if (yield->workWeight > 0.0f)
                keys.insert("win/catalog/crops/work/" + std::string(yield->workWeight <= 0.1f   ? "1"
                                                                    : yield->workWeight <= 0.2f ? "2"
                                                                                                : "3"));
        }
    }
    // Animals are named by their type, and goals count them by species.
    for (const GameDesignData::AnimalInfoMap::value_type& entry : design.getAnimalInfos())
    {
        keys.insert("content/" + entry.first);
        // The species is the part before the first underscore, so "cow_bull" gives "cow". Without
        // an underscore, find returns npos and the whole name is used.
        keys.insert("common/animal/" + entry.first.substr(0, entry.first.find('_')));
    }
    for (const GameDesignData::PropTypeMap::value_type& entry : design.getPropTypes())
        keys.insert("prop/" + entry.first);
    for (const char* hint : {"prop/well/hint", "prop/well/hint/disabled", "hint/cradle/query", "hint/cradle/onway",
                             "hint/placeit", "hint/hire", "hint/house", "hint/kitchen"})
        keys.insert(hint);

    for (const std::unique_ptr<CountryInfo>& country : design.getCountries())
    {
        keys.insert("country/" + std::to_string(country->id));
        keys.insert("country/" + std::to_string(country->id) + "/info");
    }
    for (const std::unique_ptr<ScenarioInfo>& scenario : design.getScenarios())
    {
        keys.insert("scenario/" + std::to_string(scenario->id));
        keys.insert("scenario/" + std::to_string(scenario->id) + "/story");
        // Asks for a text for whatever difficulty the data holds, so a scenario outside the fixed
        // range of 1 to 5 below would still be noticed.
        keys.insert("menu/difficulty/" + std::to_string(scenario->difficulty));
    }
    keys.insert("scenario/custom");
    // All five levels are required even if no scenario uses them, and those already added change
    // nothing in the set.
    for (int difficulty = 1; difficulty <= 5; ++difficulty)
        keys.insert("menu/difficulty/" + std::to_string(difficulty));
    // Rank 0 has no name and is left out. With a highest rank of 12 the loop asks for the keys 1,
    // 2, 5 and 10.
    for (int rank = 1; rank <= design.getRuleTables().getMaxRank(); ++rank)
        keys.insert("ranks/" + std::to_string(rankNameStep(rank)));
    keys.insert("common/rank/required");

    // Enumerations.
    addAll("food/effect/", GameEnums::gFoodEffectTypes, {"FE_NONE"});
    addAll("character/", GameEnums::gCharacterAttributeTypes, {"CA_UNSET"});
    for (int role = 0; role <= 3; ++role)
        keys.insert(std::string("character/") + GameEnums::characterRoleName(role));
    keys.insert("character/age");
    addAll("age/", GameEnums::gAgeTypes, {});
    addAll("job/", GameEnums::gWorkTypes, {});
    addAll("skill/", GameEnums::gSkillTypes, {"S_NONE"});
    keys.insert("win/jobinfo/skill");
    keys.insert("win/jobinfo/skill/none");
    addAll("jobdifficulty/", GameEnums::gJobWeightTypes, {});
    addAll("win/jobinfo/critical/", GameEnums::gContentEffectTypes, {"CE_NONE"});
    addAll("win/hireworker/type/", GameEnums::gSkillLevelTypes, {});
    addAll("commodity/", GameEnums::gProductTypes, {"C_VOID"});
    // What the catalog says of an item it cannot sell, of the clearing and of the goals.
    for (const char* fixed : {"win/catalog/buy",
                              "win/catalog/plant",
                              "win/catalog/buy/disabled/now",
                              "win/catalog/buy/disabled/money",
                              "win/catalog/buy/disabled/space",
                              "win/catalog/buy/disabled/other_animal",
                              "win/catalog/buy/disabled/one_male",
                              "win/catalog/info/parks",
                              "win/catalog/info/flowers",
                              "win/catalog/info/decos",
                              "win/catalog/clear/disabled_reason",
                              "dialog/buy/change_brox",
                              "dialog/destroy/animals_query",
                              "dialog/destroy/refund_query",
                              "dialog/destroy/norefund_query",
                              "win/goals/completed",
                              "win/goals/yearsleft",
                              "win/goals/yearleft",
                              "win/catalog/sowing/TC_FIELD",
                              "win/catalog/sowing/TC_PATCH",
                              "hint/sown/TC_FIELD",
                              "hint/sown/TC_PATCH"})
        keys.insert(fixed);
    for (int kind : {G_PRIMARY, G_REGULAR, G_TROPHY})
        keys.insert(std::string("win/goals/") + GameEnums::goalKindName(kind));
    // Relies on the order of the enumeration: the kinds from TC_FIELD to TC_FLOWERBED must follow
    // one another, and a kind placed outside them is not checked.
    for (int kind = TC_FIELD; kind <= TC_FLOWERBED; ++kind)
    {
        const std::string& name = GameEnums::tileContentTypeName(kind);
        keys.insert("plan/" + name);
        keys.insert("planmode/tcinfo/" + name);
        keys.insert("planmode/tcinfo/" + name + "/info");
    }
    return keys;
}

/// The placeholders ("$NAME") of a text.
std::set<std::string> placeholders(const std::string& text)
{
    // The dollar sign is escaped because it otherwise means the end of the text. A match ends at
    // the first character that is not a capital letter. Being static, the pattern is compiled only
    // once.
    static const std::regex placeholder("\\$[A-Z]+");
    std::set<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it)
        found.insert(it->str());
    // As a set, the result tells which placeholders occur but neither how often nor in what order.
    return found;
}

// TEST_F takes this alias as its fixture, so the tests are listed under the name DesignTexts.
typedef OrvalenTest::BundledDesignFixture DesignTexts;

} // namespace

TEST_F(DesignTexts, EveryImpliedKeyReadsInEnglishAndGerman)
{
    const std::set<std::string> keys = impliedKeys(*sData);
    // Every content, animal and enumeration contributes.
    EXPECT_GT(keys.size(), 250u);
    for (const std::string& key : keys)
    {
        // Names the key in each failure, since the checks below show only the texts.
        SCOPED_TRACE(key);
        const std::string& english = sLanguage->getTranslation("EN-UK", key);
        const std::string& german = sLanguage->getTranslation("DE", key);
        EXPECT_NE(english, "");
        EXPECT_NE(german, "");
        EXPECT_NE(german, english) << "a German text must be German, not the English one";
        // Word order may differ between the languages, so only the set of placeholders is
        // compared. One missing from a translation would lose a value on screen.
        EXPECT_EQ(placeholders(german), placeholders(english));
    }
}

// Complements the test above, which would accept a placeholder missing from both languages alike.
TEST_F(DesignTexts, ValuesStandInTheTextsThatShowThem)
{
    // An empty set is a claim of its own: that text must hold no placeholder at all.
    const std::pair<const char*, std::set<std::string>> cases[] = {
        {"food/effect/FE_MODIFIER", {"$MOD", "$VAL"}},
        {"food/effect/FE_FATIGUE_DROP", {"$VAL"}},
        {"common/rank/required", {"$NUM"}},
        {"win/jobinfo/skill", {"$SKILL"}},
        {"dialog/buy/change_brox", {"$CASH"}},
        {"dialog/destroy/animals_query", {"$CASH", "$TOTAL"}},
        {"dialog/destroy/refund_query", {"$CASH"}},
        {"dialog/destroy/norefund_query", {}},
        {"win/goals/G_PRIMARY", {"$PARAM"}},
        {"win/goals/G_TROPHY", {"$PARAM"}},
        {"win/goals/G_REGULAR", {}},
        {"win/goals/yearsleft", {"$NUM"}},
        {"win/goals/yearleft", {"$NUM"}},
        {"win/catalog/sowing/TC_FIELD", {"$PRICE", "$COUNT", "$COST"}},
        {"win/catalog/sowing/TC_PATCH", {"$PRICE", "$COUNT", "$COST"}},
        {"hint/sown/TC_FIELD", {"$SOWN", "$COUNT"}},
        {"hint/sown/TC_PATCH", {"$SOWN", "$COUNT"}},
    };
    // The text before the failure output names language and key, as two loops share this one
    // check.
    for (const auto& c : cases)
        for (const char* code : {"EN-UK", "DE"})
            EXPECT_EQ(placeholders(sLanguage->getTranslation(code, c.first)), c.second) << code << " " << c.first;
}
