// Figures of people on the headless engine (no window, software buffers):
// one frame of the character manager's update over 300 figures, each playing
// a looping block of two walk and work animations, its face fader running
// and a tool in each hand scaling in and out.

#include "bench/BenchEngine.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterManager.h"
#include "game/entity/CharacterTraits.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

const int kCharacters = 300;
const float kFrameSeconds = 1.0f / 60.0f;

/// The engine without a window, with the generated people in the default group; made once.
void headlessEngine()
{
    OrvalenBench::headlessEngine({"/models/characters", "/models/tools"});
}

void BM_UpdateCharacters(benchmark::State& state)
{
    headlessEngine();
    GameEnums::init();
    Game::GameDesignData data;
    data.loadDesign(std::string(ORVALEN_DATA_DIR) + "/scripts/game/");
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
    {
        OrvalenBench::BenchHost host(scene);
        Game::CharacterManager manager;
        Game::CharacterTraits traits;
        traits.setMale(true);
        traits.setAgeGroup(Game::A_ADULT);
        traits.setBody("mlaborer2");
        traits.setHead("mhead2");
        traits.setHair("hair1");
        traits.setHairColour("color2");
        traits.setHat("hat1");

        Game::AnimationBlock block;
        for (const char* name : {"walk", "idle2"})
        {
            Game::AnimationStep step;
            step.name = name;
            step.inTransitionTime = 0.2f;
            step.marks.push_back({"show_tool", "", 0.5f, false});
            block.addStep(step);
        }
        block.setLoop(true);
        std::vector<Game::Character*> figures;
        for (int i = 0; i < kCharacters; ++i)
        {
            Game::Character* chr = manager.createCharacter(&traits);
            chr->setPosition(Ogre::Vector3(static_cast<float>(i % 20), 0.0f, static_cast<float>(i / 20)));
            chr->attachTool(scene->createEntity("tool_hoe.mesh"), Game::Character::HT_RIGHT,
                            Ogre::Quaternion::IDENTITY, 1.0f, Ogre::Vector3::ZERO);
            chr->attachTool(scene->createEntity("tool_milkpail.mesh"), Game::Character::HT_LEFT,
                            Ogre::Quaternion::IDENTITY, 1.0f, Ogre::Vector3::ZERO);
            chr->pushAnimationBlock(block);
            chr->startAnimationBlock();
            // Start the figures apart, as they would be on a farm.
            for (int frame = 0; frame < i % 30; ++frame)
                chr->update(kFrameSeconds);
            figures.push_back(chr);
        }

        int frame = 0;
        for (auto _ : state)
        {
            if (frame % 20 == 0)
            {
                for (Game::Character* chr : figures)
                    (frame % 40 == 0) ? chr->hideTools() : chr->showTools();
            }
            manager.update(kFrameSeconds);
            ++frame;
        }
    }
    Ogre::Root::getSingleton().destroySceneManager(scene);
    state.counters["characters"] = kCharacters;
}
BENCHMARK(BM_UpdateCharacters)->Unit(benchmark::kMillisecond);

} // namespace
