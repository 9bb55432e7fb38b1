/*
 * Drives effects from XML templates through creation, attachment, playing, fading, release and
 * destruction, on a headless Ogre scene with a silent sound engine. The fixture writes five small
 * templates to a temporary folder, and its tests check what one manager then does to scene nodes,
 * particle systems and sounds. Time moves only when a test passes a step to the manager or to the
 * host's hub, so fades and deferred deletions happen at known points. The two bundled tests load
 * the shipped effects file instead and check its sound files and particle sizes. Whatever the
 * setup, the manager must go before its host, and both before the scenes are cleared.
 */
#include "game/present/EffectManager.h"

#include "game/core/AppConfig.h"
#include "platform/ParticleSystems.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/SoundFiles.h"

#include <gtest/gtest.h>

#include <Ogre.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace
{

using Game::Effect;
using Game::EffectManager;

// Counts the manager's notices that all effects went. It lives on the test's stack, so it must be
// taken off the manager before the test returns.
class Clearing : public Game::EffectManagerListener
{
public:
    int cleared = 0;
    void onEffectsCleared() override { ++cleared; }
};

/// A host over a headless scene, a data folder with effect sounds on a
/// silent device, and an effect manager with templates written by the test.
class EffectManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bundled particle scripts come first because the templates below refer to their
        // systems by name, such as Effects/HouseSmoke.
        OrvalenTest::loadBundledParticles();
        mpScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mpScene));
        // The slash is added here because every path below is joined by plain concatenation.
        mDataPath = OrvalenTest::makeTempDir("effects") + "/";
        // mkdir makes one level at a time, so the parent folder has to exist before sounds/fx.
        mkdir((mDataPath + "sounds").c_str(), 0755);
        mkdir((mDataPath + "sounds/fx").c_str(), 0755);
        for (const char* name : {"smoke.wav", "man_2.wav", "bell.wav"})
            OrvalenTest::writeSilentWav(mDataPath + "sounds/fx/" + name, 3000);
        Game::AppConfig config;
        // The sound engine asks for the time through this callback, which reads the fixture's own
        // field. The host holding the engine is reset in TearDown, while that field still exists.
        mpHost->getSoundManager().init(config, mDataPath, SoundEngine::createSilent([this]() { return mNow; }));
        mpManager.reset(new EffectManager());
        // Each template stands for one combination: smoke has particles and a looped sound, voice
        // has a sound name with placeholders, bell has a plain sound, empty has neither, and
        // game_marker has particles alone. The offsets of smoke and bell lie on different axes, so
        // that a turned node moves one of them and leaves the other where it was.
        writeTemplates(mDataPath + "effects.xml",
                       "<effects>"
                       "<e name='smoke'><p>Effects/HouseSmoke</p><s loop='true'>smoke.wav</s><o x='0' y='2' z='0'/></e>"
                       "<e name='voice'><p/><s gender='true' variants='3'>$S_$N$N.wav</s><o x='1' y='0' z='0'/></e>"
                       "<e name='bell'><p/><s>bell.wav</s><o x='0' y='0' z='1'/></e>"
                       "<e name='empty'><p/><s/><o x='0' y='0' z='0'/></e>"
                       "<e name='game_marker'><p>Effects/CriticalMarker</p><s/><o x='0' y='0' z='0'/></e>"
                       "</effects>");
        mpManager->loadTemplates(mDataPath + "effects.xml");
    }

    void TearDown() override
    {
        // Goes against the order of SetUp: the effects own nodes and particle systems in the scene
        // and play sounds of the host, so the manager is dropped while both are still there.
        mpManager.reset();
        mpHost.reset();
        OrvalenTest::clearScenes();
    }

    // The stream is closed on return, so the whole text is on disk before loadTemplates opens the
    // file. An existing file is replaced, which lets a test reuse one path for many texts.
    static void writeTemplates(const std::string& path, const std::string& text)
    {
        std::ofstream out(path.c_str());
        out << text;
    }

    // The clock of the silent sound engine, in the fixture so that the callback can read it at any
    // time.
    double mNow = 0.0;
    Ogre::SceneManager* mpScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
    std::string mDataPath;
    std::unique_ptr<EffectManager> mpManager;
};

// Ogre refuses two nodes of one name in a scene, so the numbers must not repeat while effects
// live, and may start again only once all of them are gone.
TEST_F(EffectManagerTest, NamesNodesAndSystemsFromOneCounterThatStartsAgainAfterAClear)
{
    Clearing clearing;
    mpManager->addListener(&clearing);
    // One effect can take two numbers: the node gets 1 and the particle system 2.
    Effect* smoke = mpManager->createEffect("smoke", true);
    ASSERT_TRUE(smoke->getNode() && smoke->getParticleSystem());
    EXPECT_EQ(smoke->getNode()->getName(), "effect_1");
    EXPECT_EQ(smoke->getParticleSystem()->getOgreSystem()->getName(), "Effects/HouseSmoke_2");
    EXPECT_EQ(smoke->getNode()->getParent(), mpScene->getRootSceneNode());
    EXPECT_EQ(mpManager->createEffect("bell", true)->getNode(), nullptr) << "a sound alone needs no node";
    // Smoke used 1 and 2, and this node is expected to be effect_4, so the bell between them uses
    // up a number although it has no node.
    Effect* empty = mpManager->createEffect("empty", true);
    ASSERT_TRUE(empty->getNode()) << "nothing to play still gets a node";
    EXPECT_EQ(empty->getNode()->getName(), "effect_4");

    mpManager->destroyAllEffects();
    // Three effects went, but the listener hears of the clear once, not once for each effect.
    EXPECT_EQ(clearing.cleared, 1);
    EXPECT_EQ(mpManager->getEffectCount(), 0u);
    EXPECT_FALSE(mpScene->hasSceneNode("effect_1"));
    EXPECT_FALSE(mpScene->hasParticleSystem("Effects/HouseSmoke_2"));
    EXPECT_EQ(mpManager->createEffect("smoke", true)->getNode()->getName(), "effect_1");
    mpManager->removeListener(&clearing);
}

// Size and speed are both read from the live Ogre system, because scaling one without the other
// would change the shape of the smoke. The expected values depend on the bundled HouseSmoke
// template and on the particle scale.
TEST_F(EffectManagerTest, ParticleTemplatesAreScaledToTheWorld)
{
    Effect* smoke = mpManager->createEffect("smoke", true);
    const Ogre::ParticleSystem* system = smoke->getParticleSystem()->getOgreSystem();
    EXPECT_FLOAT_EQ(system->getDefaultWidth(), 0.8f);
    EXPECT_FLOAT_EQ(system->getEmitter(0)->getMinParticleVelocity(), 0.4f);
}

TEST_F(EffectManagerTest, AttachedEffectsSitAtTheOffsetInTheNodesFrameAndAreReusedPerOwner)
{
    Ogre::SceneNode* node = mpScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(10, 0, 5));
    node->yaw(Ogre::Degree(90));
    // Only the address matters: an owner is a plain pointer that tells one holder's effects from
    // another's.
    int owner = 0;
    // The offset (0, 2, 0) lies on the axis the node turns about, so the turn leaves it alone:
    // (10, 0, 5) becomes (10, 2, 5).
    Effect* smoke = mpManager->attachEffect("smoke", &owner, node, true);
    EXPECT_TRUE(smoke->getNode()->getPosition().positionEquals(Ogre::Vector3(10, 2, 5), 1e-4f));
    // The offset (0, 0, 1) does turn with the node and becomes (1, 0, 0), which gives (11, 0, 5).
    Effect* bell = mpManager->attachEffect("bell", &owner, node, true);
    // Turned a quarter to the left, the node's +z points along world +x.
    EXPECT_TRUE(bell->getPosition().positionEquals(Ogre::Vector3(11, 0, 5), 1e-4f)) << bell->getPosition();

    // Attaching again with the same name and owner returns the existing effect, but also places it
    // anew from the node, here at (20, 0, 5) plus the offset. A reuse that skipped the placing
    // would leave the smoke at x 10.
    node->setPosition(20, 0, 5);
    EXPECT_EQ(mpManager->attachEffect("smoke", &owner, node, true), smoke);
    EXPECT_TRUE(smoke->getNode()->getPosition().positionEquals(Ogre::Vector3(20, 2, 5), 1e-4f));
    EXPECT_TRUE(smoke->getNode()->getOrientation().equals(node->getOrientation(), Ogre::Degree(0.1f)));
    int other = 0;
    EXPECT_NE(mpManager->attachEffect("smoke", &other, node, true), smoke);
    EXPECT_EQ(mpManager->findEffect("smoke", &owner), smoke);

    // A sound-only effect plays where it was placed, and moves its sound.
    bell->start();
    ASSERT_TRUE(bell->getSound());
    EXPECT_FLOAT_EQ(bell->getSound()->getPosition().x, 11.0f);
    // The sound takes x and z from the new position but stays on the ground: the height 7 arrives
    // as 0.
    bell->setPosition(Ogre::Vector3(-3, 7, 4));
    EXPECT_FLOAT_EQ(bell->getSound()->getPosition().x, -3.0f);
    EXPECT_FLOAT_EQ(bell->getSound()->getPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(bell->getSound()->getPosition().z, 4.0f);
}

TEST_F(EffectManagerTest, AnOwnersEffectIsFoundUntilItGoesOrIsLetGo)
{
    int owner = 0;
    // Each way an effect leaves the owner: a new one is made for him after it.
    const std::vector<std::pair<const char*, std::function<void(Effect*)>>> ways = {
        {"released and updated",
         [this](Effect* fx) {
             fx->release();
             mpManager->update(0.0f);
         }},
        {"destroyed", [this](Effect* fx) { mpManager->destroyEffect(fx); }},
        {"let go", [](Effect* fx) { fx->setOwner(nullptr); }},
        {"all cleared", [this](Effect*) { mpManager->destroyAllEffects(); }},
    };
    for (const auto& way : ways)
    {
        SCOPED_TRACE(way.first);
        // Without a node the effect can still be attached to an owner, which keeps these rounds to
        // the bookkeeping of owners alone.
        Effect* first = mpManager->attachEffect("smoke", &owner, nullptr, true);
        // Shows that the owner's effect is really on record before it is taken away; otherwise the
        // null lookup below would prove nothing.
        ASSERT_EQ(mpManager->attachEffect("smoke", &owner, nullptr, true), first);
        way.second(first);
        EXPECT_EQ(mpManager->findEffect("smoke", &owner), nullptr);
        Effect* next = mpManager->attachEffect("smoke", &owner, nullptr, true);
        EXPECT_EQ(mpManager->findEffect("smoke", &owner), next);
        EXPECT_EQ(next->getOwner(), &owner);
        // Gives the next round an empty manager. An effect that was let go is still alive without
        // an owner and would otherwise stay on.
        mpManager->destroyAllEffects();
    }
    // An effect without an owner is found for none but the null owner.
    Effect* loose = mpManager->createEffect("smoke", true);
    EXPECT_EQ(mpManager->findEffect("smoke", nullptr), loose);
    EXPECT_EQ(mpManager->findEffect("smoke", &owner), nullptr);
}

TEST_F(EffectManagerTest, SoundFilesFillInTheVoiceAndOneDrawnVariant)
{
    const Game::EffectTemplate* voice = mpManager->findTemplate("voice");
    ASSERT_TRUE(voice);
    // The variant is drawn at random, so twenty draws check that the digit stays in the range 1 to
    // 3. They do not demand that each variant turns up.
    for (int i = 0; i < 20; ++i)
    {
        const std::string male = voice->getSoundFile(true);
        // The length is asserted first because the checks below index into the name: seven
        // characters of "fx/man_", the drawn digit at index 7, then "$N.wav".
        ASSERT_EQ(male.size(), std::string("fx/man_1$N.wav").size()) << male;
        EXPECT_EQ(male.substr(0, 7), "fx/man_");
        EXPECT_GE(male[7], '1');
        EXPECT_LE(male[7], '3');
        EXPECT_EQ(male.substr(8), "$N.wav") << "only the first placeholder is filled";
    }
    EXPECT_EQ(voice->getSoundFile(false).substr(0, 9), "fx/woman_");
    EXPECT_EQ(mpManager->findTemplate("bell")->getSoundFile(false), "fx/bell.wav");
    // Looking up an unknown name gives null, whereas creating an effect from one throws.
    EXPECT_EQ(mpManager->findTemplate("nothing"), nullptr);
}

TEST_F(EffectManagerTest, RestartsTurnTheTemplatesEmittersOnce)
{
    Effect* smoke = mpManager->createEffect("smoke", true);
    ParticleSystems::System* system = smoke->getParticleSystem();
    // The system's own positions are a hundred times those of the Ogre emitter: 100 here is 1 on
    // the emitter checked below.
    system->setEmitterPositions({Ogre::Vector3(100, 0, 0)});
    // A quarter turn takes +x to -z, so (100, 0, 0) must become (0, 0, -100) at the start.
    smoke->getNode()->yaw(Ogre::Degree(90));
    smoke->start();
    EXPECT_TRUE(system->getEmitterPositions()[0].positionEquals(Ogre::Vector3(0, 0, -100), 1e-3f))
        << system->getEmitterPositions()[0];
    EXPECT_TRUE(system->getOgreSystem()->getEmitter(0)->getPosition().positionEquals(Ogre::Vector3(0, 0, -1), 1e-4f));
    EXPECT_TRUE(system->isEmitting());
    smoke->stop();
    EXPECT_FALSE(system->isEmitting());
    // Were the turned position turned again, the second start would give (-100, 0, 0).
    smoke->start();
    EXPECT_TRUE(system->getEmitterPositions()[0].positionEquals(Ogre::Vector3(0, 0, -100), 1e-3f))
        << "turned from the template's position again, not from the turned one";
}

TEST_F(EffectManagerTest, MarkersStayHiddenInTheDebugView)
{
    Effect* marker = mpManager->createEffect("game_marker", true);
    // The debug view is consulted when an effect starts, so the same marker stays silent on the
    // first start and emits on the second, after the view is switched off.
    mpHost->debugView = true;
    marker->start();
    EXPECT_FALSE(marker->getParticleSystem()->isEmitting());
    mpHost->debugView = false;
    marker->start();
    EXPECT_TRUE(marker->getParticleSystem()->isEmitting());
}

TEST_F(EffectManagerTest, PauseResumeAndFadeStopWhichLetsParticlesRunOutAndFadesTheSound)
{
    Effect* smoke = mpManager->createEffect("smoke", true);
    smoke->start();
    ASSERT_TRUE(smoke->getSound());
    // A second reference to the sound, because the effect lets go of its own when the fade ends
    // and the finished state is still to be checked.
    SoundEngine::SoundPtr sound = smoke->getSound();
    smoke->pause();
    EXPECT_TRUE(sound->isPaused());
    // Speed zero freezes the particles already in the air; resuming sets it back to one.
    EXPECT_EQ(smoke->getParticleSystem()->getOgreSystem()->getSpeedFactor(), 0.0f);
    smoke->resume();
    EXPECT_FALSE(sound->isPaused());
    EXPECT_EQ(smoke->getParticleSystem()->getOgreSystem()->getSpeedFactor(), 1.0f);
    // Emission ends at once, while the sound takes the given second to fade.
    smoke->stopFade(1.0f);
    EXPECT_FALSE(smoke->getParticleSystem()->isEmitting());
    EXPECT_TRUE(smoke->isFading());
    // A quarter of the one-second fade has passed, so the volume is 1 - 0.25 = 0.75.
    mpHost->hub().updateAnimables(0.25f);
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.75f);
    // The steps add up to 1.05 seconds, just past the end of the fade, at which the effect drops
    // the sound.
    mpHost->hub().updateAnimables(0.8f);
    EXPECT_FALSE(smoke->isFading());
    EXPECT_FALSE(smoke->getSound());
    EXPECT_TRUE(sound->isFinished());

    Effect* empty = mpManager->createEffect("empty", true);
    empty->stopFade(1.0f);
    EXPECT_FALSE(empty->isFading()) << "nothing to fade without a sound";
}

TEST_F(EffectManagerTest, ReleasedEffectsGoAtTheNextUpdateAndAreNeverUpdatedAgain)
{
    Effect* smoke = mpManager->createEffect("smoke", true);
    smoke->start();
    smoke->stopFade(5.0f); // now an Animable after the manager
    // The five-second fade is far from over in the 0.2 seconds walked below, so the effect is
    // still due for updates when it is released.
    smoke->release();
    EXPECT_EQ(mpManager->getEffectCount(), 1u);
    // The manager deletes it in the same walk in which it would be updated next.
    mpHost->hub().updateAnimables(0.1f);
    EXPECT_EQ(mpManager->getEffectCount(), 0u);
    // A second walk would reach the deleted effect if it were still registered with the hub.
    mpHost->hub().updateAnimables(0.1f);
}

// Releasing defers the deletion, and destroying must cancel it. A leftover entry for a destroyed
// effect could otherwise delete a newer one that got the same address.
TEST_F(EffectManagerTest, OnlyTheReleasedEffectsStillLiveGoAtTheUpdate)
{
    Effect* early = mpManager->createEffect("smoke", true);
    Effect* kept = mpManager->createEffect("empty", true);
    Effect* late = mpManager->createEffect("bell", true);
    // Released twice and destroyed before the update: its place may go to a new effect, which stays.
    early->release();
    early->release();
    mpManager->destroyEffect(early);
    Effect* next = mpManager->createEffect("smoke", true);
    // The only release still valid at the update. Three effects were made, one was destroyed and
    // one added, so the count is 3 before the update and 2 after it.
    late->release();
    EXPECT_EQ(mpManager->getEffectCount(), 3u);
    mpManager->update(0.04f);
    EXPECT_EQ(mpManager->getEffectCount(), 2u);
    // Both left are live: destroying them counts them down.
    mpManager->destroyEffect(next);
    EXPECT_EQ(mpManager->getEffectCount(), 1u);
    mpManager->destroyEffect(kept);
    EXPECT_EQ(mpManager->getEffectCount(), 0u);
    // With no effects left, one more update must find no release still waiting.
    mpManager->update(0.04f);
}

TEST_F(EffectManagerTest, DestroyingAnEffectTwiceOrAfterAClearDoesNothing)
{
    Game::EffectInstanciator instanciator(*mpManager);
    Game::EffectHandle* first = instanciator.createEffect("smoke");
    Game::EffectHandle* second = instanciator.createEffect("bell");
    first->setPosition(Ogre::Vector3(1, 2, 3));
    EXPECT_EQ(first->getEffect()->getNode()->getPosition(), Ogre::Vector3(1, 2, 3));
    EXPECT_EQ(instanciator.getEffectCount(), 2u);
    // Destroying through the instanciator takes the effect from the manager too, not just the
    // handle.
    instanciator.destroyEffect(first);
    EXPECT_EQ(mpManager->getEffectCount(), 1u);

    Effect* gone = second->getEffect();
    mpManager->destroyEffect(gone);
    // The pointer no longer leads to a live effect here, so the second call has to be a plain
    // miss: the count stays at zero and does not wrap below it.
    mpManager->destroyEffect(gone);
    EXPECT_EQ(mpManager->getEffectCount(), 0u);
    mpManager->createEffect("empty", true);
    mpManager->destroyAllEffects();
    EXPECT_EQ(instanciator.getEffectCount(), 0u) << "told that everything went";
    // The handle is a separate object that outlives its effect, so the test deletes it after the
    // clear.
    delete second;
    // Null is treated differently from an effect already gone: it breaks the precondition and
    // asserts.
    EXPECT_ASSERTION(mpManager->destroyEffect(nullptr), "fx != NULL");
}

TEST_F(EffectManagerTest, BadRequestsAndBadTemplateFilesAreRefused)
{
    EXPECT_QOR_EXCEPTION(mpManager->createEffect("thunder", true), "Effect template not found: thunder");
    EXPECT_QOR_EXCEPTION(ParticleSystems::create("x", "Effects/Nothing", mpScene),
                         "Unknown particle template: Effects/Nothing");

    struct Case
    {
        // A whole template file, written out as it stands for each case.
        const char* text;
        const char* reason; ///< after "<path>: "
    };
    const Case cases[] = {
        {"<effects><e name='a'><p/><s/></e></effects>",
         "element <e> at line 1: needs particles, sound and offset elements"},
        {"<effects>\n<e><p/><s/><o x='0' y='0' z='0'/></e></effects>", "element <e> at line 2: no name attribute"},
        {"<effects><fx name='a'><p/><s/><o x='0' y='zero' z='0'/></fx></effects>",
         "element <fx> at line 1: the offset needs three numbers"},
        {"<effects>\n<e name='a'><p/></x></e></effects>", "Error reading end tag. (line 2, column 17)"},
        // A fourth value once ended the start inside the vector reader.
        {"<effects><e name='a'><p/><s/><o x='0' y='0' z='0' w='1'/></e></effects>",
         "element <e> at line 1: the offset needs three numbers"},
        {"<effects><e name='a'><p/><s/><o x='nan' y='0' z='0'/></e></effects>",
         "element <e> at line 1: the offset needs three numbers"},
        {"<effects><e name='a'><p/><s/><o x='1m' y='0' z='0'/></e></effects>",
         "element <e> at line 1: the offset needs three numbers"},
        {"<effects><e name='a'><p/><s/><o x='1e9' y='0' z='0'/></e></effects>",
         "element <e> at line 1: the offset needs three numbers"},
        {"<effects><e name=''><p/><s/><o x='0' y='0' z='0'/></e></effects>", "element <e> at line 1: an empty name"},
        {"<effects><e name='a'><p/><s/><o x='0' y='0' z='0'/></e>\n<e name='a'><p/><s/><o x='0' y='0' z='0'/></e>"
         "</effects>",
         "element <e> at line 2: a second template named a"},
        {"<effects><e name='a'><p/><s loop='yes'>a.wav</s><o x='0' y='0' z='0'/></e></effects>",
         "element <e> at line 1: \"loop\" and \"gender\" are \"true\" or \"false\""},
        {"<effects><e name='a'><p/><s variants='0'>a_$N.wav</s><o x='0' y='0' z='0'/></e></effects>",
         "element <e> at line 1: \"variants\" is a whole number from 1 to 99"},
        {"<effects><e name='a'><p/><s variants='3x'>a_$N.wav</s><o x='0' y='0' z='0'/></e></effects>",
         "element <e> at line 1: \"variants\" is a whole number from 1 to 99"},
        // A placeholder left in the name, or a setting without one, plays a file that isn't there.
        {"<effects><e name='a'><p/><s>a_$N.wav</s><o x='0' y='0' z='0'/></e></effects>",
         "element <e> at line 1: \"$N\" goes with \"variants\" above 1, \"$S\" with \"gender\""},
        {"<effects><e name='a'><p/><s gender='true'>a.wav</s><o x='0' y='0' z='0'/></e></effects>",
         "element <e> at line 1: \"$N\" goes with \"variants\" above 1, \"$S\" with \"gender\""},
    };
    const std::string path = mDataPath + "bad.xml";
    for (const Case& c : cases)
    {
        writeTemplates(path, c.text);
        EffectManager* manager = mpManager.get();
        // All cases go to the manager that already loaded the good file in SetUp, so the refusals
        // are checked on a manager in use.
        EXPECT_QOR_EXCEPTION(manager->loadTemplates(path),
                             std::string("Failed to load effect templates!\n") + path + ": " + c.reason);
    }
    EXPECT_QOR_EXCEPTION(mpManager->loadTemplates(mDataPath + "missing.xml"),
                         "Failed to load effect templates!\n" + mDataPath + "missing.xml: not found");
    // A template named by a file read before is no second template either.
    writeTemplates(path, "<effects><e name='smoke'><p/><s/><o x='0' y='0' z='0'/></e></effects>");
    EXPECT_QOR_EXCEPTION(mpManager->loadTemplates(path), std::string("Failed to load effect templates!\n") + path +
                                                             ": element <e> at line 1: a second template named smoke");
}

TEST(EffectManagerBundled, EveryTemplateMakesItsEffect)
{
    OrvalenTest::loadBundledParticles();
    Ogre::SceneManager* scene = OrvalenTest::createTestScene();
    {
        // The inner block ends the manager first and then the host, as locals go in reverse order,
        // before the scenes are cleared after it.
        OrvalenTest::PresentTestHost host(scene);
        EffectManager manager;
        manager.loadTemplates(OrvalenTest::dataDir() + "/scripts/game/effects.xml");
        const char* const names[] = {"house_smoke_idle",
                                     "house_smoke_cooking",
                                     "food_platesmoke",
                                     "food_stack",
                                     "food_eat",
                                     "baby_cry",
                                     "baby_care",
                                     "rain",
                                     "rain_ground",
                                     "game_critical_animal",
                                     "game_critical_tile1",
                                     "game_critical_tile2",
                                     "game_skillup",
                                     "game_fatigueup",
                                     "game_refreshment",
                                     "game_nop",
                                     "assignment",
                                     "talk",
                                     "place_animal",
                                     "bigyield_field",
                                     "bigyield_fruit",
                                     "bigyield_vegetable_big",
                                     "bigyield_vegetable_small"};
        for (const char* name : names)
        {
            const Game::EffectTemplate* found = manager.findTemplate(name);
            ASSERT_TRUE(found) << name;
            Effect* fx = manager.createEffect(name, false);
            fx->start();
            // Templates with particles alone have no sound file to look for. For the others one
            // name is drawn, in the female voice where the template has voices, so a run looks at
            // one file of each template.
            if (!found->sound.empty())
            {
                struct stat info;
                const std::string file = OrvalenTest::dataDir() + "/sounds/" + found->getSoundFile(false);
                EXPECT_EQ(stat(file.c_str(), &info), 0) << name << ": " << file;
            }
        }
    }
    OrvalenTest::clearScenes();
}

// The limit is worked out from the unscaled Ogre template and then compared with particles of the
// scaled effect. A growth rate left unscaled would therefore show as particles above the limit.
TEST(EffectManagerBundled, ParticlesGrowNoLargerThanTheirTemplateAtTheEffectsScale)
{
    OrvalenTest::loadBundledParticles();
    Ogre::SceneManager* scene = OrvalenTest::createTestScene();
    {
        OrvalenTest::PresentTestHost host(scene);
        EffectManager manager;
        manager.loadTemplates(OrvalenTest::dataDir() + "/scripts/game/effects.xml");
        // The smoke over the house and its kitchen, the smoke and steam of
        // food, the critical marker's shrinking and the dust of a placed animal.
        const char* const growing[] = {"house_smoke_idle", "house_smoke_cooking", "food_platesmoke",
                                       "food_stack",       "game_critical_tile1", "place_animal"};
        for (const char* name : growing)
        {
            SCOPED_TRACE(name);
            Effect* fx = manager.createEffect(name, false);
            ASSERT_TRUE(fx->getParticleSystem());
            Ogre::ParticleSystem* system = fx->getParticleSystem()->getOgreSystem();
            const Ogre::ParticleSystem* plan =
                Ogre::ParticleSystemManager::getSingleton().getTemplate(fx->getTemplate()->particleTemplate);
            ASSERT_TRUE(plan);
            // The largest a particle may grow over the longest life the template gives it.
            float life = 0.0f;
            for (unsigned short i = 0; i < plan->getNumEmitters(); ++i)
                life = std::max(life, plan->getEmitter(i)->getMaxTimeToLive());
            // A Scaler's rate is added to a particle's size each second and may be negative.
            // Several of them on one system add up.
            float growth = 0.0f;
            for (unsigned short i = 0; i < plan->getNumAffectors(); ++i)
                if (plan->getAffector(i)->getType() == "Scaler")
                    growth += Ogre::StringConverter::parseReal(plan->getAffector(i)->getParameter("rate"));
            ASSERT_NE(growth, 0.0f) << "a template that sizes its particles";
            // With a size of 2, a rate of 0.5 and a life of 4 seconds the limit is (2 + 0.5 * 4) =
            // 4 times the particle scale. With a rate of -0.5 it stays at 2 times the scale, since
            // a shrinking particle is largest at birth.
            const float largest =
                (std::max(plan->getDefaultWidth(), plan->getDefaultHeight()) + std::max(growth, 0.0f) * life) *
                EffectManager::kParticleScale;

            fx->start();
            float seen = 0.0f;
            // Forty steps of a twentieth of the longest life cover two whole lives, so particles
            // are seen at many ages up to their last.
            for (int step = 0; step < 40; ++step)
            {
                system->fastForward(life / 20.0f, life / 20.0f);
                for (size_t i = 0; i < system->getNumParticles(); ++i)
                {
                    const Ogre::Particle* particle = system->getParticle(i);
                    // Particles still at the system's default size are left out, so that a system
                    // whose particles are never resized leaves the maximum at zero and fails
                    // below.
                    if (particle->hasOwnDimensions())
                        seen = std::max({seen, particle->getOwnWidth(), particle->getOwnHeight()});
                }
            }
            EXPECT_GT(seen, 0.0f) << "the particles were never resized, or shrank to nothing at once";
            // The small margin allows for rounding as the growth is added up step by step.
            EXPECT_LE(seen, largest * 1.001f);
        }
    }
    OrvalenTest::clearScenes();
}

} // namespace

// A holder learns of the clear as a listener of the manager, and drops its pointer then. Testing
// it as a condition tells whether it still holds an effect.
TEST_F(EffectManagerTest, AHeldEffectIsForgottenWhenEveryEffectGoesAndCanBeHeldAgain)
{
    Game::HeldEffect held;
    EXPECT_FALSE(held);
    held.hold(mpManager->createEffect("smoke", true));
    held->start();
    ASSERT_TRUE(held);

    // A season start deletes every effect: the holder must not keep the pointer.
    mpManager->destroyAllEffects();
    EXPECT_FALSE(held);
    EXPECT_EQ(held.get(), nullptr);

    // Holding again after the clear still hears the next one, once.
    held.hold(mpManager->createEffect("bell", true));
    // Holding a second effect while the first is held must not register the holder again, which
    // the listener count of one checks.
    held.hold(mpManager->createEffect("bell", true));
    EXPECT_EQ(mpManager->getListeners().size(), 1u);
    mpManager->destroyAllEffects();
    EXPECT_FALSE(held);
}

TEST_F(EffectManagerTest, AHolderThatGoesFirstIsNoLongerTold)
{
    {
        // The inner scope ends the holder while its effect is still alive, the reverse of the
        // order in the test above. Going out of scope has to take it off the manager's listeners.
        Game::HeldEffect held;
        held.hold(mpManager->createEffect("smoke", true));
    }
    EXPECT_TRUE(mpManager->getListeners().empty());
    mpManager->destroyAllEffects(); // reaches no deleted holder (ASan)
}
