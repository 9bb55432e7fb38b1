// Model figures on the headless engine (no window, software buffers):
//  - stamping 1,000 models out of one prototype (the generated worker body);
//  - advancing the animation blenders of 200 workers through one second of
//    game time at 60 frames a second, each cross-fading between counted
//    activity animations with marks, as a worker's figure does.

#include "bench/BenchEngine.h"
#include "game/present/AnimationBlender.h"
#include "game/present/Model.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace ModelBench
{

const int kModels = 1000;
const int kWorkers = 200;
const int kFramesPerSecond = 60;

/// The engine without a window, with the generated people in the default group; made once.
void headlessEngine()
{
    OrvalenBench::headlessEngine({"/models/characters"});
}

void BM_InstanceModelsFromOnePrototype(benchmark::State& state)
{
    headlessEngine();
    for (auto _ : state)
    {
        state.PauseTiming();
        Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
        Game::ModelPrototype prototype(scene, "character_man1.model", "Worker");
        std::vector<std::unique_ptr<Game::Model>> models;
        models.reserve(kModels);
        state.ResumeTiming();
        for (int i = 0; i < kModels; ++i)
            models.emplace_back(prototype.createModel());
        state.PauseTiming();
        models.clear();
        Ogre::Root::getSingleton().destroySceneManager(scene);
        state.ResumeTiming();
    }
    state.counters["models"] = kModels;
}
BENCHMARK(BM_InstanceModelsFromOnePrototype)->Unit(benchmark::kMillisecond);

/// Plays the next activity animation whenever one ends, as a block of steps does.
class NextStep : public Game::AnimationBlender::Listener
{
public:
    explicit NextStep(Game::AnimationBlender& blender) : mBlender(blender) {}
    void onAnimationEnd(Ogre::AnimationState*) override
    {
        static const char* const kSteps[] = {"hoe_ready", "hoe_dig", "hoe_walk", "hoe_rest"};
        mStep = (mStep + 1) % 4;
        mBlender.blend(kSteps[mStep], 1.0f, 2, false, mMarks);
    }
    void onAnimationMark(const std::string&, const std::string&) override { ++marks; }

    Game::AnimationMarks mMarks = {{"sfx.play", "hoe_dig", 0.2f, false}, {"work", "dig", 0.6f, false}};
    int marks = 0;

private:
    Game::AnimationBlender& mBlender;
    int mStep = 0;
};

void BM_AdvanceWorkerBlendersOneSecond(benchmark::State& state)
{
    headlessEngine();
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
    {
        Game::ModelPrototype prototype(scene, "character_man1.model", "Worker");
        std::vector<std::unique_ptr<Game::Model>> models;
        std::vector<std::unique_ptr<Game::AnimationBlender>> blenders;
        std::vector<std::unique_ptr<NextStep>> steps;
        for (int i = 0; i < kWorkers; ++i)
        {
            models.emplace_back(prototype.createModel());
            blenders.emplace_back(new Game::AnimationBlender(models.back()->getEntities().front()));
            steps.emplace_back(new NextStep(*blenders.back()));
            blenders.back()->addListener(steps.back().get());
            blenders.back()->play("idle1", true);
            blenders.back()->blend("hoe_dig", 1.0f, 2, false, steps.back()->mMarks);
            // Spread the workers over the animation so that ends fall on different frames.
            blenders.back()->update(0.01f * static_cast<float>(i % 100));
        }
        const float dt = 1.0f / kFramesPerSecond;
        for (auto _ : state)
        {
            for (int frame = 0; frame < kFramesPerSecond; ++frame)
            {
                for (auto& blender : blenders)
                    blender->update(dt);
            }
        }
        state.counters["workers"] = kWorkers;
        models.clear();
    }
    Ogre::Root::getSingleton().destroySceneManager(scene);
}
BENCHMARK(BM_AdvanceWorkerBlendersOneSecond)->Unit(benchmark::kMillisecond);

} // namespace ModelBench
