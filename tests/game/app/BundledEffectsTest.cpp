// The effects of the bundled data: the activities' marks play effects that
// have what the mark plays, their tools have meshes, and every effect names
// defined particles and existing sounds.

#include "tests/game/app/BundledData.h"

#include "game/design/ActivityTypes.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/present/EffectManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Follows the names that the bundled design data and effect templates give each other, and checks
// that each leads to something. One test goes from an activity's marks to effect templates, one
// from its tools to meshes, and one from the effect names to particle systems and sound files.
// Each gathers its misses in a list and expects that list to be empty at the end, so a single run
// reports them together.
TEST_F(BundledData, ActivityMarksPlayEffectsThatHaveWhatTheMarkPlays)
{
    // "sfx.play" starts the template's sound, "gfx.play" its particles, "fx.play" both.
    std::vector<std::string> missing;
    for (const auto& entry : sDesign->getActivityTypes())
    {
        const Game::ActivityTypeInfo& activity = *entry.second;
        // Borrowed pointers: the activity keeps ownership, and its in and out animations may be
        // null.
        std::vector<const Game::ActivityProgressAnim*> anims = {activity.inAnim.get(), activity.outAnim.get()};
        for (const auto& anim : activity.progressAnims)
            anims.push_back(anim.get());
        for (const Game::ActivityProgressAnim* anim : anims)
        {
            if (!anim)
                continue;
            for (const Game::ActivityAnimMark& mark : anim->marks)
            {
                // Only these three events name an effect; another event's argument is not looked
                // up.
                if (mark.event != "sfx.play" && mark.event != "gfx.play" && mark.event != "fx.play")
                    continue;
                const std::string where = activity.name + ": " + mark.event + " " + mark.argument;
                const Game::EffectTemplate* effect = sEffects->findTemplate(mark.argument);
                // The template is tested first because the branches below read it. An "fx.play"
                // mark asks only that it exists.
                if (!effect)
                    missing.push_back(where + ": no such effect");
                else if (mark.event == "sfx.play" && effect->sound.empty())
                    missing.push_back(where + ": the effect has no sound");
                else if (mark.event == "gfx.play" && effect->particleTemplate.empty())
                    missing.push_back(where + ": the effect has no particles");
            }
        }
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(BundledData, ActivityToolsHaveTheirMeshes)
{
    std::vector<std::string> missing;
    for (const auto& entry : sDesign->getActivityTypes())
    {
        const Game::ActivityTypeInfo& activity = *entry.second;
        for (const std::string& tool : {activity.rightTool, activity.leftTool, activity.staticToolName})
        {
            // An empty name means no tool in that place. A tool "rake" would need
            // "tool_rake.mesh".
            if (!tool.empty() && !isResource("tool_" + tool + ".mesh"))
                missing.push_back(activity.name + ": tool_" + tool + ".mesh");
        }
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}

TEST_F(BundledData, EffectsNameDefinedParticlesAndExistingSounds)
{
    const std::vector<std::string> names = effectNames();
    // With no names the loop would check nothing and the test would pass.
    ASSERT_FALSE(names.empty());
    std::vector<std::string> missing;
    for (const std::string& name : names)
    {
        const Game::EffectTemplate* effect = sEffects->findTemplate(name);
        // Ends the test at once, since the lines below read the template.
        ASSERT_NE(effect, nullptr) << name;
        if (!effect->particleTemplate.empty() && !isDefined(kParticles, effect->particleTemplate))
            missing.push_back(name + ": particle system " + effect->particleTemplate);
        if (effect->sound.empty())
            continue;
        for (const std::string& file : soundFiles(*effect))
        {
            if (!isSound(file))
                missing.push_back(name + ": sounds/" + file);
        }
    }
    EXPECT_TRUE(missing.empty()) << describe(missing);
}
