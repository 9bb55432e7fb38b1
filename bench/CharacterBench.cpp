// Figures of people: 300 figures, each playing a looping block of two walk
// and work animations, its face fader running and a tool in each hand
// scaling in and out.
//  - BM_UpdateCharacters: one frame of the character manager's update;
//  - BM_DrawCharacters: one drawn frame of the same figures in a window: the
//    manager's update, then the frame, of which the visible-object search
//    poses every body's bones and, where the engine skins on the CPU, blends
//    its vertices. Argument 1 draws the figures with their own materials
//    (skinned by the vertex program where the render system can), 0 with
//    only their fallback technique, skinned on the CPU as on a render system
//    without programs, and 2 as 1 but with every figure's head on a private
//    copy of its materials, as when each face has been changed (what such
//    copies cost the frame; the figures share their head's materials until a
//    face changes, and the copies look the same until their parameters do).
//    Argument 3 draws the figures of 1 without updating them: nothing moves,
//    so the engine poses no bone and the search only visits, culls and
//    queues the six entities of each figure (the floor under the others).
//    Counters, per frame, in milliseconds of the main
//    thread's CPU time (other programs on the machine do not count):
//    "update_ms", "poses_skin_ms" (the search), "cpu_ms" (the two),
//    "frame_cpu_ms" (the whole frame: the update, the search and handing the
//    queued objects to the render system, with the driver's own work on this
//    thread, which a software renderer makes large), "hardware" (the share
//    of bodies the engine skins in the vertex program) and "head_materials"
//    (the distinct materials the heads are drawn with).
// Every side must pose the same figures: each drawn frame counts the bodies
// whose bones the engine posed anew, and a run where that is not every
// figure in every frame (none, for argument 3) is refused.
// The window needs a display (Xvfb works); without one the engine is
// headless and only the update is measured.

#include "bench/BenchEngine.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterManager.h"
#include "game/entity/CharacterTraits.h"

#include <Ogre.h>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace CharacterBench
{

const int kCharacters = 300;
const int kRowLength = 20;
const float kFrameSeconds = 1.0f / 60.0f;
const unsigned kWindowWidth = 640;
const unsigned kWindowHeight = 360;

/// The engine of this process: with a window when there is a display, else headless; made once.
Ogre::RenderWindow* engine()
{
    static Ogre::RenderWindow* sWindow = [] {
        Ogre::RenderWindow* window =
            OrvalenBench::windowEngine(kWindowWidth, kWindowHeight, {"/models/characters", "/models/tools"});
        if (!window)
            OrvalenBench::headlessEngine({"/models/characters", "/models/tools"});
        GameEnums::init();
        return window;
    }();
    return sWindow;
}

/// The 300 labourers in rows on a scene, started apart as they would be on a farm.
class Crowd
{
public:
    Crowd()
        : mpScene(Ogre::Root::getSingleton().createSceneManager())
        , mpHost(new OrvalenBench::BenchHost(mpScene))
        , mpManager(new Game::CharacterManager)
    {
        mDesign.loadDesign(std::string(ORVALEN_DATA_DIR) + "/scripts/game/");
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
        for (int i = 0; i < kCharacters; ++i)
        {
            Game::Character* chr = mpManager->createCharacter(&traits);
            chr->setPosition(
                Ogre::Vector3(static_cast<float>(i % kRowLength), 0.0f, static_cast<float>(i / kRowLength)));
            chr->attachTool(mpScene->createEntity("tool_hoe.mesh"), Game::Character::HT_RIGHT,
                            Ogre::Quaternion::IDENTITY, 1.0f, Ogre::Vector3::ZERO);
            chr->attachTool(mpScene->createEntity("tool_milkpail.mesh"), Game::Character::HT_LEFT,
                            Ogre::Quaternion::IDENTITY, 1.0f, Ogre::Vector3::ZERO);
            chr->pushAnimationBlock(block);
            chr->startAnimationBlock();
            for (int frame = 0; frame < i % 30; ++frame)
                chr->update(kFrameSeconds);
            mFigures.push_back(chr);
        }
    }

    ~Crowd()
    {
        mpManager.reset();
        mpHost.reset();
        Ogre::Root::getSingleton().destroySceneManager(mpScene);
        for (const auto& entry : mFallbacks)
            Ogre::MaterialManager::getSingleton().remove(entry.second);
    }

    Ogre::SceneManager* scene() const { return mpScene; }
    const std::vector<Game::Character*>& figures() const { return mFigures; }

    /// One frame of the manager's update; the tools come and go every 20 frames.
    void update()
    {
        if (mFrame % 20 == 0)
        {
            for (Game::Character* chr : mFigures)
                (mFrame % 40 == 0) ? chr->hideTools() : chr->showTools();
        }
        mpManager->update(kFrameSeconds);
        ++mFrame;
    }

    /// Draws the skinned bodies and heads with their materials' last technique only.
    void useFallbackTechniques()
    {
        for (Game::Character* chr : mFigures)
        {
            for (Ogre::Entity* entity : {chr->getBodyEntity(), chr->getHeadEntity()})
            {
                for (Ogre::SubEntity* sub : entity->getSubEntities())
                    sub->setMaterial(fallback(sub->getMaterial()));
            }
        }
    }

    /// Gives every figure's head its own copy of each of its materials.
    void ownHeadMaterials()
    {
        for (Game::Character* chr : mFigures)
        {
            for (unsigned i = 0; i < chr->getHeadEntity()->getNumSubEntities(); ++i)
                chr->ownHeadMaterial(i);
        }
    }

    /// The distinct materials the figures' heads are drawn with.
    size_t headMaterialCount() const
    {
        std::set<const Ogre::Material*> materials;
        for (const Game::Character* chr : mFigures)
        {
            for (const Ogre::SubEntity* sub : chr->getHeadEntity()->getSubEntities())
                materials.insert(sub->getMaterial().get());
        }
        return materials.size();
    }

    /// The share of the bodies that the engine skins in the vertex program.
    double hardwareShare() const
    {
        int hardware = 0;
        for (const Game::Character* chr : mFigures)
            hardware += chr->getBodyEntity()->isHardwareAnimationEnabled() ? 1 : 0;
        return static_cast<double>(hardware) / static_cast<double>(mFigures.size());
    }

private:
    const Ogre::MaterialPtr& fallback(const Ogre::MaterialPtr& material)
    {
        Ogre::MaterialPtr& clone = mFallbacks[material->getName()];
        if (!clone)
        {
            clone = material->clone(material->getName() + "/BenchFallback");
            while (clone->getNumTechniques() > 1)
                clone->removeTechnique(0);
            clone->load();
        }
        return clone;
    }

    Game::GameDesignData mDesign;
    Ogre::SceneManager* mpScene;
    std::unique_ptr<OrvalenBench::BenchHost> mpHost;
    std::unique_ptr<Game::CharacterManager> mpManager;
    std::vector<Game::Character*> mFigures;
    std::map<std::string, Ogre::MaterialPtr> mFallbacks;
    int mFrame = 0;
};

/** Counts the figures whose bodies the last frame posed: those whose bone
    matrices differ from the frame before (a walking or idling figure moves
    some bone every frame). */
class PoseWatch
{
public:
    explicit PoseWatch(const std::vector<Game::Character*>& figures) : mFigures(figures), mLast(figures.size())
    {
        countPosed();
    }

    int countPosed()
    {
        int posed = 0;
        for (std::size_t i = 0; i < mFigures.size(); ++i)
        {
            const Ogre::Entity* body = mFigures[i]->getBodyEntity();
            const Ogre::Affine3* matrices = body->_getBoneMatrices();
            const std::vector<Ogre::Affine3> now(matrices, matrices + (matrices ? body->_getNumBoneMatrices() : 0));
            if (now != mLast[i])
                ++posed;
            mLast[i] = now;
        }
        return posed;
    }

private:
    const std::vector<Game::Character*>& mFigures;
    std::vector<std::vector<Ogre::Affine3>> mLast; ///< per figure, its body's bone matrices after the last frame
};

/// Adds up the seconds of the visible-object search, where the bodies are posed and skinned.
class SearchTimer : public Ogre::SceneManager::Listener
{
public:
    void preFindVisibleObjects(Ogre::SceneManager*, Ogre::SceneManager::IlluminationRenderStage,
                               Ogre::Viewport*) override
    {
        mStart = OrvalenBench::threadSeconds();
    }
    void postFindVisibleObjects(Ogre::SceneManager*, Ogre::SceneManager::IlluminationRenderStage,
                                Ogre::Viewport*) override
    {
        total += OrvalenBench::threadSeconds() - mStart;
    }

    double total = 0.0;

private:
    double mStart = 0.0;
};

void BM_UpdateCharacters(benchmark::State& state)
{
    engine();
    Crowd crowd;
    for (auto _ : state)
        crowd.update();
    state.counters["characters"] = kCharacters;
}
BENCHMARK(BM_UpdateCharacters)->Unit(benchmark::kMillisecond);

void BM_DrawCharacters(benchmark::State& state)
{
    Ogre::RenderWindow* window = engine();
    if (!window)
    {
        state.SkipWithError("no display to draw on");
        return;
    }
    Crowd crowd;
    if (state.range(0) == 0)
        crowd.useFallbackTechniques();
    else if (state.range(0) == 2)
        crowd.ownHeadMaterials();
    Ogre::SceneManager* scene = crowd.scene();
    scene->setAmbientLight(Ogre::ColourValue(0.6f, 0.6f, 0.6f));
    Ogre::Light* light = scene->createLight();
    light->setType(Ogre::Light::LT_DIRECTIONAL);
    scene->getRootSceneNode()->createChildSceneNode()->attachObject(light);
    light->getParentSceneNode()->setDirection(Ogre::Vector3(0, -1, -1).normalisedCopy(), Ogre::Node::TS_WORLD);
    Ogre::Camera* camera = scene->createCamera("CrowdCamera");
    camera->setNearClipDistance(0.5f);
    camera->setAutoAspectRatio(true);
    // Every figure in sight: the rows seen from in front and above.
    const float rows = static_cast<float>(kCharacters / kRowLength);
    Ogre::SceneNode* eye =
        scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(kRowLength * 0.5f, 14.0f, rows + 14.0f));
    eye->attachObject(camera);
    eye->lookAt(Ogre::Vector3(kRowLength * 0.5f, 0.0f, rows * 0.5f), Ogre::Node::TS_WORLD);
    window->addViewport(camera);
    SearchTimer search;
    scene->addListener(&search);

    Ogre::Root& root = Ogre::Root::getSingleton();
    root.renderOneFrame(); // the first frame compiles the programs
    search.total = 0.0;
    double update = 0.0;
    double frame = 0.0;
    const bool frozen = state.range(0) == 3;
    const int expectedPosed = frozen ? 0 : kCharacters;
    PoseWatch poses(crowd.figures());
    int wrongFrames = 0;
    int lastPosed = expectedPosed;
    for (auto _ : state)
    {
        const double start = OrvalenBench::threadSeconds();
        if (!frozen)
            crowd.update();
        update += OrvalenBench::threadSeconds() - start;
        root.renderOneFrame();
        frame += OrvalenBench::threadSeconds() - start;
        state.PauseTiming();
        const int posed = poses.countPosed();
        if (posed != expectedPosed)
        {
            ++wrongFrames;
            lastPosed = posed;
        }
        state.ResumeTiming();
    }
    scene->removeListener(&search);
    window->removeAllViewports();

    const auto perFrame = [](double total) {
        return benchmark::Counter(total * 1e3, benchmark::Counter::kAvgIterations);
    };
    state.counters["update_ms"] = perFrame(update);
    state.counters["poses_skin_ms"] = perFrame(search.total);
    state.counters["cpu_ms"] = perFrame(update + search.total);
    state.counters["frame_cpu_ms"] = perFrame(frame);
    state.counters["hardware"] = crowd.hardwareShare();
    state.counters["head_materials"] = static_cast<double>(crowd.headMaterialCount());
    if (wrongFrames > 0)
        state.SkipWithError((std::to_string(wrongFrames) + " frames posed other than " + std::to_string(expectedPosed) +
                             " figures (one posed " + std::to_string(lastPosed) + ")")
                                .c_str());
}
BENCHMARK(BM_DrawCharacters)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace CharacterBench
