// What the workers say in their talk bubbles ("talk/" + a key the code
// builds): every key of every family has a text in every bundled language,
// so that no bubble ever shows empty.

#include "game/core/Language.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameRules.h"
#include "game/entity/CharacterRules.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Scenario.h"
#include "tests/game/design/BundledDesignFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

using namespace Game;

namespace
{

typedef OrvalenTest::BundledDesignFixture TalkTexts;

/// The scenarios that come with the game: the stories the menu offers and the sandbox's difficulties.
std::vector<std::string> bundledScenarios(const GameDesignData& design)
{
    std::vector<std::string> names;
    for (const std::unique_ptr<ScenarioInfo>& info : design.getScenarios())
        if (info->available)
            names.push_back(info->name);
    for (const char* difficulty : {"easy", "medium", "hard"})
        names.push_back(std::string("custom_scenario_") + difficulty);
    return names;
}

/** Every mood a grown-up can say on a farm whose environment reaches up to
    the level: each role and sex, with and without a partner, each hunger
    and each number of hungry seasons, a full house and one with room. */
std::set<std::string> moodKeys(int topEnvironmentLevel)
{
    // Hunger rises by one each bonus step of the season's clock; hungry seasons count on past the worst.
    const int mostHunger = GameRules::bonusSteps(static_cast<float>(INT_MAX));
    const int mostHungrySeasons = 4;
    std::set<std::string> keys;
    for (const CharacterRole role : {CR_FAMILY, CR_LABOURER, CR_SERVANT})
        for (const bool male : {false, true})
            for (const bool partner : {false, true})
                for (int hunger = 0; hunger <= mostHunger; ++hunger)
                    for (int seasons = 0; seasons <= mostHungrySeasons; ++seasons)
                        for (int level = 0; level <= topEnvironmentLevel; ++level)
                            for (const bool fullHouse : {false, true})
                                for (const bool quiet : {false, true})
                                {
                                    CharacterTraits traits;
                                    traits.setRole(role);
                                    traits.setMale(male);
                                    traits.setAgeGroup(A_ADULT);
                                    traits.updateAgeGroup();
                                    for (int season = 0; season < seasons; ++season)
                                        traits.growOlder();
                                    traits.setPartner(partner);
                                    traits.setHunger(hunger);
                                    traits.setEnvironmentMorale(level);
                                    const FarmHousing housing{fullHouse ? 4 : 3, 4};
                                    const std::string key = GameRules::getMoodAnimation(&traits, housing, quiet);
                                    if (!key.empty())
                                        keys.insert(key);
                                }
    return keys;
}

} // namespace

TEST_F(TalkTexts, EveryLineAWorkerCanSayHasATextInEveryLanguage)
{
    std::set<std::string> keys;
    // Orders refused by the work manager, and by the worker himself ("break" when he can't work now).
    for (const char* refusal : {"nocash", "hadfood", "exhausted", "cancel", "break"})
        keys.insert(refusal);
    // Bedtime, and a meal by its morale bonus (none to the most).
    keys.insert("sleep");
    for (int bonus = 0; bonus <= 3; ++bonus)
        keys.insert("food" + std::to_string(bonus));

    // The moods, up to the best environment any bundled scenario reaches.
    int topLevel = 0;
    for (const std::string& name : bundledScenarios(*sData))
    {
        SCOPED_TRACE(name);
        Scenario scenario;
        // A sandbox lies on any farm; the farm's script does not change its environment table.
        if (name.rfind("custom_scenario_", 0) == 0)
            scenario.setFarmScriptName("farm_meadow");
        scenario.load(name, OrvalenTest::dataDir() + "/scripts/game/scenarios/");
        topLevel = std::max(topLevel, scenario.getEnvironmentLevel(INT_MAX, INT_MAX));
    }
    EXPECT_GE(topLevel, Scenario::kMinEnvironmentEntries);
    const std::set<std::string> moods = moodKeys(topLevel);
    keys.insert(moods.begin(), moods.end());
    // Each family shows up whole: the walk above reaches every kind of mood.
    for (const char* mood : {"hunger1", "hunger3", "starving1", "starving2", "baby", "env0"})
        EXPECT_EQ(moods.count(mood), 1u) << mood;
    EXPECT_EQ(moods.count("env" + std::to_string(topLevel)), 1u);

    std::vector<std::string> languages;
    sLanguage->getLanguageCodes(languages);
    ASSERT_GE(languages.size(), 2u);
    std::vector<std::string> missing;
    for (const std::string& key : keys)
        for (const std::string& language : languages)
            if (sLanguage->getTranslation(language, "talk/" + key).empty())
                missing.push_back("talk/" + key + " in " + language);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}
