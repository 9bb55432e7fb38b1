// Frame time of an orchard in summer drawn by the real renderer: 64 apple
// trees at their last stage, each showing every fruit its stage bears on the
// tag points of its crown, with the generated tree, fruit and program
// materials. Once with the fruit batched into each tree's instanced geometry
// (as the trees batch it), once with instancing switched off, so that every
// fruit is an entity of its own. Reports the time per frame and the engine's
// batches (draw calls) per frame. Needs a display (Xvfb will do); without
// one each benchmark is skipped with a message. A run whose window did not
// draw every timed frame (covered, or nothing in view) is refused.

#include "bench/BenchEngine.h"
#include "game/content/Orchard.h"
#include "game/content/OrchardTree.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "game/present/InstancedGeometryBuilder.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace OrchardBench
{

const int kOrchardTrees = 64;
const int kOrchardColumns = 8;
const float kOrchardSpacing = 7.5f;
const int kOrchardStage = 5;
const unsigned kOrchardWindowWidth = 640;
const unsigned kOrchardWindowHeight = 480;

/** The orchards on a grid seen from above at a slant, lit by the sun, each
    tree in its fruit phase with every fruit of its stage shown. */
class OrchardRows
{
public:
    OrchardRows(Ogre::RenderWindow* window, bool batched) : mpWindow(window)
    {
        mpScene = Ogre::Root::getSingleton().createSceneManager();
        mpHost.reset(new OrvalenBench::BenchHost(mpScene));
        mpHost->instancingDisabled = !batched;
        mpHub.reset(new Game::GameplayHub);
        mpFactory.reset(new Game::TileContentFactory(mpScene));
        GameEnums::init();
        mpDesign.reset(new Game::GameDesignData);
        mpDesign->loadRuleTables(std::string(ORVALEN_DATA_DIR) + "/scripts/game/rule_tables.xml");
        std::unique_ptr<Game::ContentTypeInfo> apple(new Game::ContentTypeInfo);
        apple->name = "apple_red";
        apple->home = Game::TC_ORCHARD;
        apple->product = Game::C_FRUIT;
        mpDesign->storeContentType(std::move(apple));
        const int fruit = mpDesign->getRuleTables().getOrchardLevel(kOrchardStage).second;

        mpScene->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
        Ogre::Light* sun = mpScene->createLight();
        sun->setType(Ogre::Light::LT_DIRECTIONAL);
        Ogre::SceneNode* sunNode = mpScene->getRootSceneNode()->createChildSceneNode();
        sunNode->attachObject(sun);
        sunNode->setDirection(Ogre::Vector3(1, -2, -1).normalisedCopy(), Ogre::Node::TS_WORLD);
        const float side = kOrchardColumns * kOrchardSpacing;
        Ogre::Camera* camera = mpScene->createCamera("OrchardBenchCamera");
        camera->setNearClipDistance(1.0f);
        Ogre::SceneNode* eye = mpScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 45, side));
        eye->attachObject(camera);
        eye->lookAt(Ogre::Vector3(0, 0, 0), Ogre::Node::TS_WORLD);
        Ogre::Viewport* viewport = window->addViewport(camera);
        camera->setAspectRatio(float(viewport->getActualWidth()) / viewport->getActualHeight());

        for (int i = 0; i < kOrchardTrees; ++i)
        {
            const Ogre::Vector3 place((i % kOrchardColumns) * kOrchardSpacing - side / 2, 0,
                                      (i / kOrchardColumns) * kOrchardSpacing - side / 2);
            // Named as the contents' nodes are: the trees name their material copies after them.
            Ogre::SceneNode* node = mpScene->getRootSceneNode()->createChildSceneNode("tc_" + std::to_string(i), place);
            std::unique_ptr<Game::Orchard> orchard(new Game::Orchard);
            Game::TileContentProperties* props = new Game::TileContentProperties;
            props->setItem(mpDesign->getContentType("apple_red"));
            props->mAmountByQuality = {{0, 0}, {1, 0}, {2, fruit}, {3, 0}};
            orchard->adoptProperties(props);
            std::unique_ptr<Game::OrchardTree> tree(new Game::OrchardTree(*orchard, node));
            tree->setStage(kOrchardStage);
            tree->enterFruitPhase();
            tree->getFruitGrowthPhase().setGrowth(0.8f);
            mShownFruit += tree->getFruitGrowthPhase().getGrown();
            mTrees.push_back(std::move(tree));
            mOrchards.push_back(std::move(orchard));
        }
    }

    ~OrchardRows()
    {
        mTrees.clear();
        mOrchards.clear();
        mpFactory.reset();
        mpDesign.reset();
        mpHub.reset();
        mpHost.reset();
        mpWindow->removeAllViewports();
        Ogre::Root::getSingleton().destroySceneManager(mpScene);
    }

    int getShownFruit() const { return mShownFruit; }

private:
    Ogre::RenderWindow* mpWindow;
    Ogre::SceneManager* mpScene;
    std::unique_ptr<OrvalenBench::BenchHost> mpHost;
    std::unique_ptr<Game::GameplayHub> mpHub;
    std::unique_ptr<Game::TileContentFactory> mpFactory;
    std::unique_ptr<Game::GameDesignData> mpDesign;
    std::vector<std::unique_ptr<Game::Orchard>> mOrchards;
    std::vector<std::unique_ptr<Game::OrchardTree>> mTrees; ///< before their orchards go
    int mShownFruit = 0;
};

void BM_FrameOfAnOrchardInFruit(benchmark::State& state, bool batched)
{
    Ogre::RenderWindow* window =
        OrvalenBench::windowEngine(kOrchardWindowWidth, kOrchardWindowHeight, {"/materials", "/models/orchard"});
    if (!window)
    {
        state.SkipWithError("needs a display: set DISPLAY (for example to an Xvfb server)");
        return;
    }
    OrchardRows rows(window, batched);
    OrvalenBench::timeDrawnFrames(state, window);
    state.counters["batches"] = double(window->getStatistics().batchCount);
    state.counters["fruit"] = double(rows.getShownFruit());
}

BENCHMARK_CAPTURE(BM_FrameOfAnOrchardInFruit, fruit_apart, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameOfAnOrchardInFruit, fruit_batched, true)->Unit(benchmark::kMillisecond);

} // namespace OrchardBench
