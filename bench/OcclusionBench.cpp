// The occlusion test on the headless engine: one forced test of 300 figures
// against 500 trees spread over a farm, the figures standing still, so that
// only the line-of-sight tests cost (those found hidden keep their look).

#include "bench/BenchEngine.h"
#include "game/core/OBB.h"
#include "game/present/Occlusion.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace OcclusionBench
{

// Builds a scene of boxes that block sight and small one-triangle figures, then times forced
// updates of the occlusion manager over them. Trees and figures only hand out their boxes and
// entities; the manager gets raw pointers to them, while the benchmark function owns them. Setup,
// including a first update, runs before the timed loop, and teardown goes from the manager's
// contents to the scene and then the mesh.
const int kFigures = 300;
const int kTrees = 500;
const float kFarmSize = 400.0f;

class Tree : public Game::Occluder
{
public:
    explicit Tree(const Ogre::Vector3& at)
    {
        // The centre is raised by the half height, so the box stands on the ground and reaches 8
        // units up.
        mBox.setCentre(at + Ogre::Vector3(0, 4, 0));
        mBox.setHalfSizes(Ogre::Vector3(2, 4, 2));
    }
    const OBB* getOcclusionBox() override { return &mBox; }

private:
    OBB mBox;
};

// The mesh named here must exist before a figure is built. The box, 1.8 high, matches the height
// of that mesh.
class Figure : public Game::Occludee
{
public:
    Figure(Ogre::SceneManager* scene, const Ogre::Vector3& at)
    {
        Ogre::Entity* entity = scene->createEntity("OcclusionBenchMesh");
        scene->getRootSceneNode()->createChildSceneNode(at)->attachObject(entity);
        mEntities.push_back(entity);
        mBox.setCentre(at + Ogre::Vector3(0, 0.9f, 0));
        mBox.setHalfSizes(Ogre::Vector3(0.3f, 0.9f, 0.35f));
    }
    const OBB& getOcclusionBox() override { return mBox; }
    const std::vector<Ogre::Entity*>& getEntities() override { return mEntities; }

private:
    OBB mBox;
    std::vector<Ogre::Entity*> mEntities;
};

/// A spot on the farm, spread evenly by the golden angle.
Ogre::Vector3 spot(int index, int count)
{
    // The square root gives each index an equal share of the area: with 500 spots, index 0 lies at
    // radius 6.3 and index 499 at 199.9.
    const float radius = 0.5f * kFarmSize * std::sqrt((index + 0.5f) / count);
    const float angle = 2.39996f * index;
    return Ogre::Vector3(radius * std::cos(angle), 0.0f, radius * std::sin(angle));
}

void BM_OcclusionTest(benchmark::State& state)
{
    OrvalenBench::headlessEngine({});
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
    {
        OrvalenBench::BenchHost host(scene);
        // The library may call this function several times, and the material outlives each call,
        // so it is created only once.
        if (!Ogre::MaterialManager::getSingleton().resourceExists("OcclusionBenchCloth", Ogre::RGN_DEFAULT))
            Ogre::MaterialManager::getSingleton().create("OcclusionBenchCloth", Ogre::RGN_DEFAULT);
        Ogre::ManualObject* shape = scene->createManualObject();
        shape->begin("OcclusionBenchCloth", Ogre::RenderOperation::OT_TRIANGLE_LIST, Ogre::RGN_DEFAULT);
        shape->position(-0.3f, 0, 0);
        shape->position(0.3f, 0, 0);
        shape->position(0, 1.8f, 0);
        shape->triangle(0, 1, 2);
        shape->end();
        shape->convertToMesh("OcclusionBenchMesh");
        scene->destroyManualObject(shape);

        Ogre::Camera* camera = scene->createCamera("OcclusionBenchCamera");
        Ogre::SceneNode* eye = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 40, 120));
        eye->attachObject(camera);
        eye->lookAt(Ogre::Vector3::ZERO, Ogre::Node::TS_WORLD);

        Game::OcclusionManager manager;
        manager.setCamera(camera);
        std::vector<std::unique_ptr<Tree>> trees;
        for (int i = 0; i < kTrees; ++i)
        {
            trees.emplace_back(new Tree(spot(i, kTrees)));
            manager.addOccluder(trees.back().get());
        }
        std::vector<std::unique_ptr<Figure>> figures;
        for (int i = 0; i < kFigures; ++i)
        {
            // Equal indices share an angle in both spirals: unshifted, figure 0 at radius 8.2
            // would stand inside the box of tree 0, which spans 4.3 to 8.3.
            figures.emplace_back(new Figure(scene, spot(i, kFigures) + Ogre::Vector3(3, 0, 1)));
            manager.addOccludee(figures.back().get(), Game::Occludee::OK_TRANSLUCENT, nullptr);
        }
        // This untimed update settles who is hidden, so the loop repeats a steady state.
        manager.update(0.0f, true);
        int hidden = 0;
        for (const auto& figure : figures)
            hidden += figure->isOccluded() ? 1 : 0;

        for (auto _ : state)
            manager.update(0.0f, true);
        state.counters["hidden"] = hidden;
        // Trees and figures are declared after the manager and so destroyed before it; it is
        // emptied while they still exist.
        manager.clear();
    }
    Ogre::Root::getSingleton().destroySceneManager(scene);
    // Frees the name for the next call's convertToMesh, once the scene's entities using the mesh
    // are gone.
    Ogre::MeshManager::getSingleton().remove("OcclusionBenchMesh", Ogre::RGN_DEFAULT);
}
BENCHMARK(BM_OcclusionTest)->Unit(benchmark::kMicrosecond);

} // namespace OcclusionBench
