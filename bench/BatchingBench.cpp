// Frame time of 2,000 small static models (the bundled farm's bushes) drawn by
// the real renderer: each as its own scene node, batched into static
// geometry, and batched as instanced geometry. Needs a display (Xvfb will
// do); without one each benchmark is skipped with a message. A run whose
// window did not draw every timed frame (covered, or nothing in view) is
// refused.

#include "bench/BenchEngine.h"
#include "game/present/GeometryBuilder.h"
#include "game/present/InstancedGeometryBuilder.h"
#include "game/present/Model.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace BatchingBench
{

const int kModels = 2000;
const int kColumns = 50;
const float kSpacing = 1.5f;
const unsigned kWindowWidth = 640;
const unsigned kWindowHeight = 480;

enum Batching
{
    B_NONE,
    B_STATIC,
    B_INSTANCED,
};

/// A scene of bushes on a grid seen from above, a light, and the window's viewport on it.
class BushField
{
public:
    explicit BushField(Ogre::RenderWindow* window) : mpWindow(window)
    {
        mpScene = Ogre::Root::getSingleton().createSceneManager();
        mpHost.reset(new OrvalenBench::BenchHost(mpScene));
        mpScene->setAmbientLight(Ogre::ColourValue(0.5f, 0.5f, 0.5f));
        Ogre::Light* sun = mpScene->createLight();
        sun->setType(Ogre::Light::LT_DIRECTIONAL);
        Ogre::SceneNode* sunNode = mpScene->getRootSceneNode()->createChildSceneNode();
        sunNode->attachObject(sun);
        sunNode->setDirection(Ogre::Vector3(1, -2, -1).normalisedCopy(), Ogre::Node::TS_WORLD);

        const float width = kColumns * kSpacing;
        const float depth = (kModels / kColumns) * kSpacing;
        Ogre::Camera* camera = mpScene->createCamera("BenchCamera");
        camera->setNearClipDistance(1.0f);
        Ogre::SceneNode* eye = mpScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 70, depth * 0.9f));
        eye->attachObject(camera);
        eye->lookAt(Ogre::Vector3(0, 0, 0), Ogre::Node::TS_WORLD);
        Ogre::Viewport* viewport = window->addViewport(camera);
        camera->setAspectRatio(float(viewport->getActualWidth()) / viewport->getActualHeight());

        for (int i = 0; i < kModels; ++i)
        {
            const Ogre::Vector3 place((i % kColumns) * kSpacing - width / 2, 0, (i / kColumns) * kSpacing - depth / 2);
            Ogre::SceneNode* node = mpScene->getRootSceneNode()->createChildSceneNode(place);
            node->yaw(Ogre::Degree(float(i * 37 % 360)));
            Ogre::Entity* entity = mpScene->createEntity("meadow_bush.mesh");
            node->attachObject(entity);
            mModels.emplace_back(new Game::Model(node, entity, false));
        }
    }

    ~BushField()
    {
        mpBuilder.reset();
        mModels.clear();
        mpHost.reset();
        mpWindow->removeAllViewports();
        Ogre::Root::getSingleton().destroySceneManager(mpScene);
    }

    void batch(Batching batching)
    {
        if (batching == B_NONE)
            return;
        if (batching == B_STATIC)
            mpBuilder.reset(new Game::StaticGeometryBuilder());
        else
            mpBuilder.reset(new Game::InstancedGeometryBuilder());
        for (const std::unique_ptr<Game::Model>& model : mModels)
            mpBuilder->addModel(model.get());
        mpBuilder->build(true);
        mpBuilder->detachModels();
    }

private:
    Ogre::RenderWindow* mpWindow;
    Ogre::SceneManager* mpScene;
    std::unique_ptr<OrvalenBench::BenchHost> mpHost;
    std::vector<std::unique_ptr<Game::Model>> mModels;
    std::unique_ptr<Game::GeometryBuilder> mpBuilder;
};

void BM_FrameOf2000Models(benchmark::State& state, Batching batching)
{
    Ogre::RenderWindow* window =
        OrvalenBench::windowEngine(kWindowWidth, kWindowHeight, {"/materials", "/models/farms/meadow"});
    if (!window)
    {
        state.SkipWithError("needs a display: set DISPLAY (for example to an Xvfb server)");
        return;
    }
    BushField field(window);
    field.batch(batching);
    OrvalenBench::timeDrawnFrames(state, window);
    state.counters["batches"] = double(window->getStatistics().batchCount);
}

BENCHMARK_CAPTURE(BM_FrameOf2000Models, unbatched, B_NONE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameOf2000Models, static_geometry, B_STATIC)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FrameOf2000Models, instanced, B_INSTANCED)->Unit(benchmark::kMillisecond);

} // namespace BatchingBench
