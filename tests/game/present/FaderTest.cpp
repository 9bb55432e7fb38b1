/*
 * Checks how entities and scene nodes fade or scale in and out over time, without a window. The
 * fader tests start a fade, step time by hand through `update` or the hub's `updateAnimables`,
 * then read back material alpha, visibility, render queue group or node scale. Journals record
 * what listeners hear and can run a callback inside the telling, which is how restarting,
 * clearing, removal and destruction in mid-notification are reached. An alpha fade dresses its
 * entity in material clones and gives the original materials back at its end, so many checks
 * compare material identity and count clones. Journals are added by raw pointer, so one that dies
 * before its fader has to be removed first, or never told again.
 */
#include "game/present/AlphaFader.h"
#include "game/present/FadableMaterial.h"
#include "game/present/MaterialClonePool.h"
#include "game/present/Model.h"
#include "game/present/ScaleFader.h"

#include "tests/game/present/PresentFixture.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <Ogre.h>

#include <functional>

namespace
{

using Game::AlphaFader;
using Game::ScaleFader;

/// Writes down what the alpha fader tells; may act inside the call.
class AlphaJournal : public AlphaFader::Listener
{
public:
    std::vector<std::string> events;
    // Run after the entry is written, for the end of a fade-in or a fade-out but not for the start
    // of one. An empty function is skipped.
    std::function<void()> onFinished;

    void onFadeInFinished(Ogre::Entity* entity) override { note("in ", entity); }
    void onFadeOutFinished(Ogre::Entity* entity) override { note("out ", entity); }
    void onFadeOutStarted(Ogre::Entity* entity) override { events.push_back("started " + entity->getName()); }

private:
    // The entity may be null: a copy's fade outlives the entity it was copied from, and its end is
    // then told without one. Such an end is written as "nothing", for example "out nothing".
    void note(const char* what, Ogre::Entity* entity)
    {
        // The name is read and stored before the callback runs, because the callback may destroy
        // the entity.
        events.push_back(what + (entity ? entity->getName() : std::string("nothing")));
        if (onFinished)
            onFinished();
    }
};

/// A headless scene with an entity of two sub-entities whose materials have
/// diffuse alphas 0.8 and 0.6, and a presentation host.
class AlphaFaderTest : public ::testing::Test
{
protected:
    // Builds one mesh with two sub-entities and puts it on a node away from the origin. Materials,
    // mesh and entity carry a serial number in their names, since Ogre refuses a second resource
    // of the same name in one group.
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        mpScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mpScene));
        const std::string tag = std::to_string(sSerial++);
        mMaterials[0] = makeMaterial("FaderTestA" + tag, 0.8f);
        mMaterials[1] = makeMaterial("FaderTestB" + tag, 0.6f);
        Ogre::ManualObject* shape = mpScene->createManualObject();
        // Each begin and end pair becomes a submesh of its own, so the entity gets two
        // sub-entities, each starting in its own material.
        for (int i = 0; i < 2; ++i)
        {
            shape->begin(mMaterials[i]->getName());
            shape->position(0, 0, 0);
            shape->position(1, 0, float(i));
            shape->position(0, 1, 0);
            shape->triangle(0, 1, 2);
            shape->end();
        }
        shape->convertToMesh("FaderTestMesh" + tag);
        // The converted mesh holds its own geometry, so the manual object is no longer needed.
        mpScene->destroyManualObject(shape);
        mpEntity = mpScene->createEntity("barn" + tag, "FaderTestMesh" + tag);
        mpNode = mpScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(3, 0, 4));
        mpNode->attachObject(mpEntity);
        // Differs from the group 90 that the tests hand to the fader, so both the move into that
        // group and the return from it can be seen.
        mpEntity->setRenderQueueGroup(50);
    }

    void TearDown() override
    {
        // The host was built on the scene, so it goes before the scenes are cleared.
        mpHost.reset();
        OrvalenTest::clearScenes();
    }

    // A newly created material already has one technique with one pass, so index 0 is valid for
    // both. Only the alpha differs between the two materials of the fixture.
    static Ogre::MaterialPtr makeMaterial(const std::string& name, float alpha)
    {
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name, "General");
        material->getTechnique(0)->getPass(0)->setDiffuse(Ogre::ColourValue(0.5f, 0.4f, 0.3f, alpha));
        return material;
    }

    // Reads the material worn at this moment: the clone's alpha while a fade runs, the original's
    // once the fade has given it back.
    float alpha(unsigned sub) const
    {
        return mpEntity->getSubEntity(sub)->getMaterial()->getTechnique(0)->getPass(0)->getDiffuse().a;
    }

    // Walks every material of the manager and counts by name, so worn and spare clones count
    // alike. A test that cares about the difference compares the result with the fader's own spare
    // count.
    static std::size_t countClones()
    {
        std::size_t count = 0;
        for (const auto& entry : Ogre::MaterialManager::getSingleton().getResourceIterator())
        {
            if (entry.second->getName().find("_clonemat") != std::string::npos)
                ++count;
        }
        return count;
    }

    // Shared by all tests of the process and never set back, so a name built from it is not used
    // twice.
    static int sSerial;
    Ogre::SceneManager* mpScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
    // The originals, kept so that a test can tell by identity whether a sub-entity wears its own
    // material or a clone.
    Ogre::MaterialPtr mMaterials[2];
    Ogre::Entity* mpEntity = nullptr;
    Ogre::SceneNode* mpNode = nullptr;
};

int AlphaFaderTest::sSerial = 0;

// The second round shows that the first left nothing behind: alpha starts at 0.8 again, the group
// returns to 50 and no further clones appear.
TEST_F(AlphaFaderTest, TransparentFadeOutOfTwoSubEntitiesTwice)
{
    AlphaFader fader(false);
    AlphaJournal journal;
    fader.addListener(&journal);
    for (int round = 0; round < 2; ++round)
    {
        // The round before ended with the entity hidden, and its visibility is checked again at
        // the end of this one.
        mpEntity->setVisible(true);
        fader.fadeOutEntity(mpEntity, 2.0f, true, false, 90);
        EXPECT_EQ(mpEntity->getRenderQueueGroup(), 90);
        EXPECT_EQ(countClones(), 2u);
        // The fade changes a clone's alpha, not the original's, so other entities in the same
        // material would not fade along.
        EXPECT_NE(mpEntity->getSubEntity(0)->getMaterial(), mMaterials[0]);
        EXPECT_EQ(mpEntity->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0)->getSourceBlendFactor(),
                  Ogre::SBF_SOURCE_ALPHA);
        // Both sub-entities follow the first one's alpha: 0.8 down to 0.
        const float expected[] = {0.8f, 0.6f, 0.4f, 0.2f};
        // The alpha is read before each update, so the first value is the start of the fade. Every
        // 0.5 s is a quarter of the 2 s, which takes 0.2 off 0.8; the fourth update reaches 2 s
        // and ends the fade.
        for (float value : expected)
        {
            EXPECT_NEAR(alpha(0), value, 1e-5f);
            EXPECT_NEAR(alpha(1), value, 1e-5f);
            fader.update(0.5f);
        }
        EXPECT_FALSE(mpEntity->isVisible());
        EXPECT_EQ(mpEntity->getSubEntity(0)->getMaterial(), mMaterials[0]);
        EXPECT_EQ(mpEntity->getSubEntity(1)->getMaterial(), mMaterials[1]);
        EXPECT_FLOAT_EQ(alpha(0), 0.8f);
        EXPECT_FLOAT_EQ(alpha(1), 0.6f);
        EXPECT_EQ(mpEntity->getRenderQueueGroup(), 50);
        EXPECT_EQ(countClones(), 2u) << "kept for the next fade, which copies its materials over them";
        EXPECT_EQ(fader.getFadeCount(), 0u);
    }
    const std::string name = mpEntity->getName();
    EXPECT_EQ(journal.events,
              (std::vector<std::string>{"started " + name, "out " + name, "started " + name, "out " + name}));
    fader.clear();
    EXPECT_EQ(countClones(), 0u) << "the spares go with a clear";
    EXPECT_EQ(fader.getSpareCloneCount(), 0u);
}

// Sets `stopAll` apart from `clear`: both end the running fades in silence and give the materials
// back, but `stopAll` keeps the clones as spares while `clear` destroys them.
TEST_F(AlphaFaderTest, StoppingEveryFadeKeepsTheClonesForTheNextFades)
{
    AlphaFader fader(false);
    AlphaJournal journal;
    fader.addListener(&journal);
    fader.fadeOutEntity(mpEntity, 2.0f, true, false, 90);
    // Takes the clone to alpha 0.6. Reading 0.8 after the restart therefore proves that the kept
    // clone was made anew and did not go on from where it stopped.
    fader.update(0.5f);
    fader.stopAll();
    EXPECT_EQ(fader.getFadeCount(), 0u);
    EXPECT_EQ(mpEntity->getSubEntity(0)->getMaterial(), mMaterials[0]) << "its own material again";
    EXPECT_TRUE(mpEntity->isVisible());
    EXPECT_EQ(fader.getSpareCloneCount(), 2u);
    EXPECT_EQ(countClones(), 2u);

    fader.fadeOutEntity(mpEntity, 2.0f, true, false, 90);
    EXPECT_EQ(fader.getSpareCloneCount(), 0u) << "the next fade wears the kept clones";
    EXPECT_EQ(countClones(), 2u);
    EXPECT_NEAR(alpha(0), 0.8f, 1e-5f) << "made like the entity's own material anew";
    const std::string name = mpEntity->getName();
    EXPECT_EQ(journal.events, (std::vector<std::string>{"started " + name, "started " + name}))
        << "stopping tells nobody";
    fader.clear();
}

TEST_F(AlphaFaderTest, FadersSharingAPoolWearEachOthersSpareClones)
{
    // Two contents' faders: the spares number the most fades at once on both together, not one's most each.
    std::shared_ptr<Game::MaterialClonePool> pool = std::make_shared<Game::MaterialClonePool>("FaderTestPool");
    std::unique_ptr<AlphaFader> first(new AlphaFader(false, pool));
    std::unique_ptr<AlphaFader> second(new AlphaFader(false, pool));
    // Compares the first 13 characters, the length of "FaderTestPool", so only this pool's clones
    // are counted, whether worn or spare.
    const auto poolClones = [] {
        std::size_t count = 0;
        for (const auto& entry : Ogre::MaterialManager::getSingleton().getResourceIterator())
            count += entry.second->getName().compare(0, 13, "FaderTestPool") == 0 ? 1 : 0;
        return count;
    };
    first->fadeOutEntity(mpEntity, 1.0f, true, false, 90);
    // One update of the whole duration ends the fade, which sends both clones to the shared pool
    // and not to a store of the fader's own.
    first->update(1.0f);
    EXPECT_EQ(pool->countSpare(), 2u);
    EXPECT_EQ(first->getSpareCloneCount(), 0u) << "no spare of its own";
    EXPECT_EQ(mpEntity->getSubEntity(0)->getMaterial(), mMaterials[0]);

    mpEntity->setVisible(true);
    second->fadeOutEntity(mpEntity, 1.0f, true, false, 90);
    EXPECT_EQ(pool->countSpare(), 0u) << "the other fader's fade wears the spares";
    EXPECT_EQ(poolClones(), 2u);
    EXPECT_NEAR(alpha(0), 0.8f, 1e-5f) << "made like the entity's own material anew";
    EXPECT_EQ(mpEntity->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0)->getSourceBlendFactor(),
              Ogre::SBF_SOURCE_ALPHA);

    // A fader that goes leaves the pool's clones to the others; one cleared hands its worn clones back.
    first.reset();
    // This fader's fade has not been updated yet, so both clones are still worn. Clearing a fader
    // with a shared pool returns them as spares, whereas a fader without one destroys them.
    second->clear();
    EXPECT_EQ(mpEntity->getSubEntity(0)->getMaterial(), mMaterials[0]);
    EXPECT_EQ(pool->countSpare(), 2u);
    EXPECT_EQ(poolClones(), 2u);
    // Drops the test's own reference. The second fader holds the last one, so the clones live
    // until that fader is destroyed.
    pool.reset();
    EXPECT_EQ(poolClones(), 2u) << "a fader still holds the pool";
    second.reset();
    EXPECT_EQ(poolClones(), 0u) << "the pool's clones go once nobody holds it";
}

// An opaque fade-in writes the remaining share of the fade as alpha, 1 - elapsed / duration: after
// 0.25 s of 1 s it is 0.75. It starts at 1 and falls although the entity is appearing, and the
// material's own 0.6 plays no part.
TEST_F(AlphaFaderTest, OpaqueFadeInCountsHowFarTheEntityHasGone)
{
    AlphaFader fader(false);
    mpEntity->setVisible(false);
    fader.fadeInEntity(mpEntity, 1.0f, false, false, 90);
    EXPECT_TRUE(mpEntity->isVisible());
    EXPECT_EQ(mpEntity->getRenderQueueGroup(), 50) << "only a transparent fade moves the entity";
    const float expected[] = {1.0f, 0.75f, 0.5f, 0.25f};
    for (float value : expected)
    {
        EXPECT_NEAR(alpha(1), value, 1e-5f);
        fader.update(0.25f);
    }
    EXPECT_TRUE(mpEntity->isVisible());
    EXPECT_EQ(mpEntity->getSubEntity(1)->getMaterial(), mMaterials[1]);
}

// In clone mode the caller's entity is hidden while a copy on a node of its own does the fading.
// When the fade-in ends, the copy's node goes, the entity is shown, and listeners get the caller's
// entity instead of the copy.
TEST_F(AlphaFaderTest, CloneModeFadesACopyAndTellsOfTheCallersEntity)
{
    AlphaFader fader(false);
    AlphaJournal journal;
    fader.addListener(&journal);
    // The number of nodes under the root gives the copy away: one more while it fades, the old
    // number afterwards.
    const std::size_t nodes = mpScene->getRootSceneNode()->numChildren();
    fader.fadeInEntity(mpEntity, 0.5f, true, true, 90);
    EXPECT_FALSE(mpEntity->isVisible());
    EXPECT_EQ(mpScene->getRootSceneNode()->numChildren(), nodes + 1);
    EXPECT_EQ(mpEntity->getSubEntity(0)->getMaterial(), mMaterials[0]) << "the caller's entity is left alone";
    fader.update(0.25f);
    EXPECT_FALSE(mpEntity->isVisible());
    fader.update(0.25f);
    EXPECT_TRUE(mpEntity->isVisible());
    EXPECT_EQ(mpScene->getRootSceneNode()->numChildren(), nodes);
    EXPECT_EQ(countClones(), fader.getSpareCloneCount()) << "no clone is worn";
    // One entry only: a fade-in sends no notice of its start, unlike a fade-out.
    EXPECT_EQ(journal.events, std::vector<std::string>{"in " + mpEntity->getName()});
}

TEST_F(AlphaFaderTest, ACopysFadeEndsWithoutTheCallersEntityOnceItIsDestroyed)
{
    // The game destroys what it removes as soon as its copy fades; a
    // listener may destroy it as well, and those told after it hear of nothing.
    struct Case
    {
        const char* name;
        AlphaFader::Direction direction;
        bool byListener; ///< destroyed by the first listener told, else right after the start
    };
    // Both directions, each with the entity destroyed before the first update and during the
    // telling of the end.
    const Case cases[] = {
        {"fade-out, destroyed at once", AlphaFader::FD_OUT, false},
        {"fade-in, destroyed at once", AlphaFader::FD_IN, false},
        {"fade-out, destroyed by a listener", AlphaFader::FD_OUT, true},
        {"fade-in, destroyed by a listener", AlphaFader::FD_IN, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case destroys its entity, so each makes a fresh one. It shares the fixture's mesh
        // and takes a new serial number for its name.
        Ogre::Entity* entity = mpScene->createEntity("shed" + std::to_string(sSerial++), mpEntity->getMesh());
        mpNode->attachObject(entity);
        // Copied, because the entity is gone by the time the name is compared.
        const std::string name = entity->getName();
        AlphaFader fader(false);
        AlphaJournal first;
        AlphaJournal second;
        fader.addListener(&first);
        fader.addListener(&second);
        if (c.direction == AlphaFader::FD_OUT)
            fader.fadeOutEntity(entity, 0.5f, true, true, 90);
        else
            fader.fadeInEntity(entity, 0.5f, true, true, 90);
        bool destroyed = false;
        // The flag keeps a second call from destroying the entity twice. It also shows at the end
        // of the case that the destruction really took place.
        const auto destroy = [&] {
            if (!destroyed)
                mpScene->destroyEntity(entity);
            destroyed = true;
        };
        if (c.byListener)
            first.onFinished = destroy;
        else
            destroy();
        // Half of the 0.5 s. In the cases with early destruction, this update already runs without
        // the caller's entity.
        fader.update(0.25f);
        EXPECT_EQ(fader.getFadeCount(), 1u) << "the copy fades on";
        fader.update(0.25f);

        const std::string end = c.direction == AlphaFader::FD_OUT ? "out " : "in ";
        // Only the last entry is compared below, since a fade-out's journal also holds its
        // "started" entry. Taking the last entry of an empty journal would be undefined, hence the
        // asserts.
        ASSERT_FALSE(first.events.empty());
        ASSERT_FALSE(second.events.empty());
        // When the first listener destroys the entity, it was still told of a living one, and its
        // journal wrote the name before the callback ran. The second listener is told afterwards
        // and gets null, as both do when the entity went at once.
        EXPECT_EQ(first.events.back(), end + (c.byListener ? name : "nothing"));
        EXPECT_EQ(second.events.back(), end + "nothing");
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(fader.getFadeCount(), 0u);
        EXPECT_EQ(countClones(), fader.getSpareCloneCount()) << "no clone is worn";
        EXPECT_FALSE(mpScene->hasEntity(name));
    }
}

TEST_F(AlphaFaderTest, ClearLeavesTheEntityVisibleInItsOwnMaterialsAndTellsNobody)
{
    AlphaFader fader(false);
    AlphaJournal journal;
    fader.addListener(&journal);
    fader.fadeOutEntity(mpEntity, 1.0f, true, false, 90);
    fader.update(0.5f);
    // Drops the "started" entry, so that an empty journal at the end speaks only for the clear and
    // what follows it.
    journal.events.clear();
    fader.clear();
    EXPECT_TRUE(mpEntity->isVisible());
    EXPECT_EQ(mpEntity->getSubEntity(0)->getMaterial(), mMaterials[0]);
    EXPECT_EQ(countClones(), 0u);
    // Enough time to finish the fade if it were still running, which would hide the entity and add
    // an entry.
    fader.update(1.0f);
    EXPECT_TRUE(journal.events.empty());
}

// The callback changes the fader from inside its own update: it takes a listener away, ends every
// fade and starts a new one. The update must survive all three while it is still telling
// listeners.
TEST_F(AlphaFaderTest, ListenersMayFadeAgainClearAndLeaveWhileTold)
{
    AlphaFader fader(false);
    AlphaJournal first;
    AlphaJournal second;
    fader.addListener(&first);
    fader.addListener(&second);
    Ogre::Entity* other = mpScene->createEntity(mpEntity->getMesh());
    mpNode->attachObject(other);
    int calls = 0;
    first.onFinished = [&]() {
        // Only the first end acts. The new fade-in's own end calls this again, and without the
        // counter it would start another fade each time.
        if (++calls == 1)
        {
            fader.removeListener(&second);
            fader.clear(); // the other fade ends where it stands
            fader.fadeInEntity(mpEntity, 1.0f, true, false, 90);
        }
    };
    fader.fadeOutEntity(mpEntity, 0.5f, true, false, 90);
    fader.fadeOutEntity(other, 1.0f, true, false, 90);
    // Ends the first fade-out, while the other one is only at half of its 1 s when the callback
    // clears it.
    fader.update(0.5f);
    // The second listener is removed before its turn comes, so it misses the end that the first is
    // just being told of. Its two entries are the starts.
    EXPECT_TRUE(second.events.size() == 2u) << "told of the start of both fade-outs only";
    ASSERT_EQ(fader.getFadeCount(), 1u);
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(other->getSubEntity(0)->getMaterial(), mMaterials[0]);
    // The fade-in started inside the update gets none of that update's time, so its alpha is still
    // 0.
    EXPECT_NEAR(alpha(0), 0.0f, 1e-5f) << "the new fade-in starts from nothing";
    fader.update(1.0f);
    EXPECT_TRUE(mpEntity->isVisible());
    EXPECT_EQ(mpEntity->getSubEntity(0)->getMaterial(), mMaterials[0]);
    EXPECT_EQ(countClones(), fader.getSpareCloneCount()) << "no clone is worn";
}

// A fade that has ended no longer counts as running when its listeners are told. With ends at 1, 2
// and 3 s, the first telling still finds the 2 s fade-in, the second finds only the fade-out, and
// the third finds nothing.
TEST_F(AlphaFaderTest, AListenerToldOfAFadeInsEndHearsWhetherAnotherStillRuns)
{
    AlphaFader fader(false);
    AlphaJournal journal;
    fader.addListener(&journal);
    Ogre::Entity* other = mpScene->createEntity(mpEntity->getMesh());
    mpNode->attachObject(other);
    std::vector<bool> fadingIn;
    journal.onFinished = [&]() { fadingIn.push_back(fader.isFadingIn()); };
    EXPECT_FALSE(fader.isFadingIn());
    fader.fadeOutEntity(other, 3.0f, true, false, 90);
    EXPECT_FALSE(fader.isFadingIn()) << "a fade-out is no fade-in";
    // Both fades use copies, so two of them can run for one entity at the same time.
    fader.fadeInEntity(mpEntity, 1.0f, true, true, 90);
    fader.fadeInEntity(mpEntity, 2.0f, true, true, 90);
    EXPECT_TRUE(fader.isFadingIn());
    for (int second = 0; second < 3; ++second)
        fader.update(1.0f);
    EXPECT_EQ(fadingIn, (std::vector<bool>{true, false, false})) << "the first fade-in, the second, the fade-out";
    EXPECT_FALSE(fader.isFadingIn());
}

TEST_F(AlphaFaderTest, ADurationOfNothingIsRefused)
{
    AlphaFader fader(false);
    // Zero is the edge of the condition: it is refused, not taken as a fade that ends at once.
    EXPECT_ASSERTION(fader.fadeInEntity(mpEntity, 0.0f, false, false, 90), "timeout > 0");
    fader.clear();
}

TEST_F(AlphaFaderTest, RegisteredFadersRunWithTheHub)
{
    {
        // A fader made with true is driven by the hub, so the test never calls its `update`. The
        // inner scope destroys it before the last hub update, which then has to run without it.
        AlphaFader fader(true);
        fader.fadeOutEntity(mpEntity, 1.0f, false, false, 90);
        // Twice the speed turns the 0.5 s handed to the hub into 1 s of fading, exactly the
        // duration.
        mpHost->hub().setTimeScale(2.0f);
        mpHost->hub().updateAnimables(0.5f);
        EXPECT_FALSE(mpEntity->isVisible());
    }
    mpHost->hub().updateAnimables(0.5f); // gone from the hub with the fader
}

TEST_F(AlphaFaderTest, ARegisteredFaderSleepsWhileNoFadeRunsAndEveryFadeWakesIt)
{
    Game::GameplayHub& hub = mpHost->hub();
    AlphaFader fader(true);
    // One update without a fade is enough to put the fader to sleep.
    hub.updateAnimables(0.1f);
    EXPECT_FALSE(hub.isAnimableAwake(&fader));

    fader.fadeOutEntity(mpEntity, 1.0f, false, false, 90);
    EXPECT_TRUE(hub.isAnimableAwake(&fader));
    hub.updateAnimables(0.5f);
    EXPECT_TRUE(hub.isAnimableAwake(&fader));
    // A fade started by a listener told of the end, inside the hub's walk, keeps the fader going.
    AlphaJournal journal;
    bool fadeAgain = true;
    // Restarts once only; the end of the fade-in calls this too, and the fader could not fall
    // asleep if it faded again.
    journal.onFinished = [&] {
        if (fadeAgain)
            fader.fadeInEntity(mpEntity, 1.0f, false, false, 90);
        fadeAgain = false;
    };
    // Added after the fade-out began, so the journal has no "started" entry.
    fader.addListener(&journal);
    // Brings the fade-out to 1.1 s and past its end, so the listener starts the fade-in within
    // this walk. The fader must not be put to sleep on the strength of the fade that has just
    // ended.
    hub.updateAnimables(0.6f);
    EXPECT_EQ(fader.getFadeCount(), 1u);
    EXPECT_TRUE(hub.isAnimableAwake(&fader));
    hub.updateAnimables(1.1f);
    EXPECT_TRUE(mpEntity->isVisible());
    EXPECT_EQ(journal.events, (std::vector<std::string>{"out " + mpEntity->getName(), "in " + mpEntity->getName()}));
    EXPECT_FALSE(hub.isAnimableAwake(&fader));
    // The journal is destroyed before the fader, which was declared first, so the fader must let
    // go of it here.
    fader.removeListener(&journal);
}

TEST_F(AlphaFaderTest, AFadeDrivesEveryPassOfEveryTechniqueOfTheMaterialTheEntityWears)
{
    // A second pass and a second technique on the first sub-entity's material.
    mMaterials[0]->getTechnique(0)->createPass();
    // Gives two techniques, the first with two passes and the second with one. Both additions come
    // before the fade starts, because the clone is made from the material as it is then.
    mMaterials[0]->createTechnique()->createPass();
    AlphaFader fader(false);
    fader.fadeOutEntity(mpEntity, 2.0f, true, false, 90);
    // A quarter of 2 s: 0.8 falls to 0.6, and every pass has to show it.
    fader.update(0.5f);
    const Ogre::MaterialPtr clone = mpEntity->getSubEntity(0)->getMaterial();
    ASSERT_EQ(clone->getNumTechniques(), 2u);
    for (unsigned short t = 0; t < 2; ++t)
        for (unsigned short p = 0; p < clone->getTechnique(t)->getNumPasses(); ++p)
            EXPECT_NEAR(clone->getTechnique(t)->getPass(p)->getDiffuse().a, 0.6f, 1e-5f) << t << ' ' << p;

    // Given another material mid-fade, the entity fades in that one from then on.
    const Ogre::MaterialPtr other = makeMaterial("FaderTestOther" + std::to_string(sSerial++), 0.9f);
    mpEntity->getSubEntity(0)->setMaterial(other);
    fader.update(0.5f);
    // After 1 s of 2 s half is left of 0.8, the alpha the fade began with. The new material's own
    // 0.9 does not count, and its alpha is overwritten directly, since no clone is made of it.
    EXPECT_NEAR(other->getTechnique(0)->getPass(0)->getDiffuse().a, 0.8f * 0.5f, 1e-5f);
    EXPECT_NEAR(clone->getTechnique(0)->getPass(0)->getDiffuse().a, 0.6f, 1e-5f) << "left as it was";
    fader.clear();
}

// The alpha set is a factor on the alpha the clone was made with. The first clone comes from the
// first sub-entity's 0.8, so 0.5 gives 0.4, also on the sub-entity whose own alpha was 0.6.
TEST_F(AlphaFaderTest, FadableMaterialsAreSeparateClonesDrivenByTheirOwner)
{
    Game::FadableMaterial first(mpEntity);
    EXPECT_EQ(mpEntity->getSubEntity(1)->getMaterial(), first.getMaterial()) << "worn by the whole entity";
    first.setAlpha(0.5f);
    EXPECT_FLOAT_EQ(alpha(1), 0.4f);
    EXPECT_FLOAT_EQ(mMaterials[0]->getTechnique(0)->getPass(0)->getDiffuse().a, 0.8f);
    Game::FadableMaterial second(mpEntity); // a second one on the same entity
    EXPECT_NE(first.getMaterial()->getName(), second.getMaterial()->getName());
    second.setAlpha(0.25f);
    EXPECT_FLOAT_EQ(alpha(0), 0.1f) << "cloned from what the entity wore: the first clone at 0.4";
    // Copied before the material is destroyed, so that the manager can be asked for it by name
    // afterwards.
    const std::string name = first.getMaterial()->getName();
    first.destroy();
    second.destroy();
    EXPECT_FALSE(Ogre::MaterialManager::getSingleton().resourceExists(name, "General"));
}

// With a pool, `destroy` hands the clone back instead of removing it from the material manager,
// and the next user gets the same material object with fresh contents.
TEST_F(AlphaFaderTest, AFadableMaterialTakenFromAPoolGoesBackToItAndComesAgainMadeAnew)
{
    Game::MaterialClonePool pool("fader_test_pool");
    Game::FadableMaterial first(mpEntity, &pool);
    // Keeps hold of the first clone, so that its return from the pool can be shown by identity and
    // not only by name.
    const Ogre::MaterialPtr worn = first.getMaterial();
    EXPECT_EQ(mpEntity->getSubEntity(1)->getMaterial(), worn) << "worn by the whole entity";
    first.setAlpha(0.5f);
    first.destroy(&pool);
    EXPECT_EQ(pool.countSpare(), 1u);
    EXPECT_TRUE(Ogre::MaterialManager::getSingleton().resourceExists(worn->getName(), worn->getGroup()));

    // Puts the original materials back by hand. Otherwise the second clone would be made from the
    // first, at alpha 0.4, and the check for 0.8 could not hold.
    for (unsigned i = 0; i < mpEntity->getNumSubEntities(); ++i)
        mpEntity->getSubEntity(i)->setMaterial(mMaterials[i]);
    Game::FadableMaterial second(mpEntity, &pool);
    EXPECT_EQ(second.getMaterial(), worn);
    EXPECT_FLOAT_EQ(alpha(0), 0.8f) << "made like the entity's own material, not as the last wearer left it";
    second.setAlpha(0.5f);
    EXPECT_FLOAT_EQ(alpha(1), 0.4f);
    second.destroy(&pool);
    for (unsigned i = 0; i < mpEntity->getNumSubEntities(); ++i)
        mpEntity->getSubEntity(i)->setMaterial(mMaterials[i]);
}

// ------------------------------------------------------------- model fades

/** A crate model of two entities, its lid (first, in a material of diffuse
    alpha 0.8, on a node raised above the model's root) and its box, below a
    moved, turned and scaled parent; and a presentation host. */
class ModelFadeTest : public PresentScene
{
protected:
    // Sets up a transform in which every candidate for a copy's place gives a different result:
    // the parent has scale 3, the model has scale 2 and a quarter turn, and the lid's node is
    // raised by 1.
    void SetUp() override
    {
        PresentScene::SetUp();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        // The name is fixed, as the model's text refers to it, so the material is made by the
        // first test and found again by the later ones.
        if (!materials.resourceExists(kLidMaterial, "General"))
            materials.create(kLidMaterial, "General")
                ->getTechnique(0)
                ->getPass(0)
                ->setDiffuse(Ogre::ColourValue(0.2f, 0.4f, 0.6f, 0.8f));
        // The lid's node comes first, which makes it the first of the model's entities, the one
        // that a model fade acts on.
        mFolder->write("crate.model",
                       "<scene><nodes>"
                       "<node name=\"lid\"><position x=\"0\" y=\"1\" z=\"0\"/>"
                       "<entity name=\"lid\" meshFile=\"tool_basket.mesh\" renderQueue=\"50\">"
                       "<subentities><subentity index=\"0\" materialName=\"ModelFadeLid\"/></subentities>"
                       "</entity></node>"
                       "<node name=\"box\"><entity name=\"box\" meshFile=\"tool_mallet.mesh\"/></node>"
                       "</nodes></scene>");
        mpModel.reset(Game::createModelFromFile(mScene, "crate.model"));
        mpParent = mScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(10, 0, 0));
        mpParent->setScale(3, 3, 3);
        // A node has one parent at most, so the model leaves its present one before it goes below
        // the new parent.
        mpModel->detach();
        mpParent->addChild(mpModel->getRootNode());
        mpModel->setPosition(Ogre::Vector3(1, 0, 0));
        mpModel->setOrientation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y));
        mpModel->setScale(Ogre::Vector3(2, 2, 2));
        // Stops the set-up before the two entities are read by index.
        ASSERT_EQ(mpModel->getEntities().size(), 2u);
        mpLid = mpModel->getEntities()[0];
        mpBox = mpModel->getEntities()[1];
        mBoxMaterial = mpBox->getSubEntity(0)->getMaterial();
    }

    void TearDown() override
    {
        // The model's nodes and entities belong to the scene, so it goes first, then the host,
        // then the scene itself.
        mpModel.reset();
        mpHost.reset();
        PresentScene::TearDown();
    }

    /// The entities of the scene whose names start with "clone".
    std::vector<Ogre::Entity*> clones() const
    {
        std::vector<Ogre::Entity*> found;
        // The scene keeps its movable objects by type, so everything in this collection is an
        // entity and the cast below is valid.
        for (const auto& entry : mScene->getMovableObjects("Entity"))
        {
            if (entry.first.compare(0, 5, "clone") == 0)
                found.push_back(static_cast<Ogre::Entity*>(entry.second));
        }
        return found;
    }

    float lidAlpha() const
    {
        return mpLid->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0)->getDiffuse().a;
    }

    // Spelled out again in the model's text in the set-up; the two have to stay the same.
    static const char* const kLidMaterial;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
    std::unique_ptr<Game::Model> mpModel;
    Ogre::SceneNode* mpParent = nullptr;
    Ogre::Entity* mpLid = nullptr;
    Ogre::Entity* mpBox = nullptr;
    Ogre::MaterialPtr mBoxMaterial;
};

const char* const ModelFadeTest::kLidMaterial = "ModelFadeLid";

// A model fade without a copy works directly on the lid, and listeners are told of that entity,
// not of the model. The box keeps its material and its visibility throughout.
TEST_F(ModelFadeTest, AModelFadesThroughItsFirstEntityOnly)
{
    AlphaFader fader(false);
    AlphaJournal journal;
    fader.addListener(&journal);
    fader.fadeOutModel(mpModel.get(), 1.0f, true, false, 90);
    EXPECT_NE(mpLid->getSubEntity(0)->getMaterialName(), kLidMaterial);
    EXPECT_EQ(mpLid->getRenderQueueGroup(), 90);
    EXPECT_NEAR(lidAlpha(), 0.8f, 1e-5f);
    EXPECT_EQ(mpBox->getSubEntity(0)->getMaterial(), mBoxMaterial) << "the second entity is left alone";
    EXPECT_TRUE(clones().empty());
    fader.update(0.5f);
    EXPECT_NEAR(lidAlpha(), 0.4f, 1e-5f);
    fader.update(0.5f);
    EXPECT_FALSE(mpLid->isVisible());
    EXPECT_TRUE(mpBox->isVisible());
    EXPECT_EQ(mpLid->getSubEntity(0)->getMaterialName(), kLidMaterial);
    EXPECT_NEAR(lidAlpha(), 0.8f, 1e-5f);
    EXPECT_EQ(mpLid->getRenderQueueGroup(), 50);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"started " + mpLid->getName(), "out " + mpLid->getName()}));
}

TEST_F(ModelFadeTest, ACloneStandsWhereTheModelStandsInTheGivenGroup)
{
    AlphaFader fader(false);
    AlphaJournal journal;
    fader.addListener(&journal);
    // Counted after the set-up's own parent node was added, so one node more can only be the
    // copy's.
    const std::size_t nodes = mScene->getRootSceneNode()->numChildren();
    // Not transparent: only the model's copy goes to the group, the lid stays in its own.
    fader.fadeInModel(mpModel.get(), 0.5f, false, true, 70);
    EXPECT_FALSE(mpLid->isVisible());
    EXPECT_EQ(mpLid->getRenderQueueGroup(), 50);
    EXPECT_EQ(mpLid->getSubEntity(0)->getMaterialName(), kLidMaterial) << "the model's entity is left alone";
    const std::vector<Ogre::Entity*> copies = clones();
    ASSERT_EQ(copies.size(), 1u);
    Ogre::Entity* copy = copies[0];
    // Only the start of the name is compared, 5 characters for "clone" and then the lid's name.
    // What follows is left open, since several copies of one entity need different names.
    EXPECT_EQ(copy->getName().compare(0, 5 + mpLid->getName().size(), "clone" + mpLid->getName()), 0);
    EXPECT_EQ(copy->getMesh(), mpLid->getMesh());
    EXPECT_TRUE(copy->isVisible());
    EXPECT_EQ(copy->getRenderQueueGroup(), 70);
    // An opaque fade-in starts at 1, not at the lid's own 0.8.
    EXPECT_NEAR(copy->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0)->getDiffuse().a, 1.0f, 1e-5f);

    // The model's world position and orientation, its own scale; not the lid's node.
    Ogre::SceneNode* node = copy->getParentSceneNode();
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getParentSceneNode(), mScene->getRootSceneNode());
    // The parent stands at x = 10 and scales the model's x = 1 by 3, which gives 13. Standing on
    // the lid's node instead would add a height of 1 * 2 * 3 = 6.
    EXPECT_TRUE(node->getPosition().positionEquals(Ogre::Vector3(13, 0, 0), 1e-4f)) << node->getPosition();
    EXPECT_TRUE(
        node->getOrientation().equals(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y), Ogre::Degree(0.1f)));
    // The model's own scale is taken over without the parent's; the full world scale would be 6.
    EXPECT_EQ(node->getScale(), Ogre::Vector3(2, 2, 2));
    EXPECT_EQ(mScene->getRootSceneNode()->numChildren(), nodes + 1);

    fader.update(0.25f);
    EXPECT_FALSE(mpLid->isVisible());
    fader.update(0.25f);
    EXPECT_TRUE(mpLid->isVisible());
    EXPECT_TRUE(clones().empty());
    EXPECT_EQ(mScene->getRootSceneNode()->numChildren(), nodes);
    EXPECT_EQ(journal.events, std::vector<std::string>{"in " + mpLid->getName()});
}

/// Draws a batched model somewhere else than its own nodes.
class PlacedInstance : public Game::InstancedModelObject
{
public:
    // Clearly away from the model's own place at x = 13 and with another scale, so a copy placed
    // by the model's nodes cannot pass for one placed by the instance.
    Ogre::Vector3 getPosition() const override { return Ogre::Vector3(-5, 0, 7); }
    Ogre::Quaternion getOrientation() const override { return Ogre::Quaternion::IDENTITY; }
    Ogre::Vector3 getScale() const override { return Ogre::Vector3(0.5f); }
    // The setters do nothing, so whatever the model passes on, the instance keeps its fixed place.
    void setPosition(const Ogre::Vector3&) override {}
    void setOrientation(const Ogre::Quaternion&) override {}
    void setScale(const Ogre::Vector3&) override {}
    Ogre::AnimationState* getAnimationState(const std::string&) const override { return nullptr; }
};

TEST_F(ModelFadeTest, ABatchedModelsCloneStandsWhereTheBatchDrawsIt)
{
    PlacedInstance instance;
    mpModel->addInstancedObject(&instance);
    // The model keeps entities of its own this way, which the fade needs: it copies the first of
    // them, while the place comes from the instance.
    mpModel->setInstanced(false);
    AlphaFader fader(false);
    fader.fadeOutModel(mpModel.get(), 1.0f, true, true, 90);
    const std::vector<Ogre::Entity*> copies = clones();
    ASSERT_EQ(copies.size(), 1u);
    const Ogre::SceneNode* node = copies[0]->getParentSceneNode();
    EXPECT_EQ(node->getPosition(), Ogre::Vector3(-5, 0, 7));
    EXPECT_EQ(node->getScale(), Ogre::Vector3(0.5f));
    fader.clear();
    // The instance lives on this test's stack but the model lasts until the tear-down, so the
    // model must drop its pointer before the test returns.
    mpModel->clearInstancedObjects();
}

// Two fades of one model each get a copy, and each copy goes with its own fade: at 0.5 s the
// shorter one has ended and the longer one is half done.
TEST_F(ModelFadeTest, RepeatedCloneFadesOfOneModelRunSideBySide)
{
    AlphaFader fader(false);
    fader.fadeOutModel(mpModel.get(), 1.0f, true, true, 90);
    fader.fadeOutModel(mpModel.get(), 0.5f, true, true, 90);
    EXPECT_EQ(clones().size(), 2u);
    fader.update(0.5f);
    EXPECT_EQ(clones().size(), 1u);
    fader.clear();
    EXPECT_TRUE(clones().empty());
    EXPECT_FALSE(mpLid->isVisible()) << "a cleared clone fade leaves the model's entity hidden";
}

TEST_F(ModelFadeTest, AModelWithoutAnEntityIsRefused)
{
    AlphaFader fader(false);
    mpModel->setInstanced(true); // batched, its own entities released
    ASSERT_TRUE(mpModel->getEntities().empty());
    EXPECT_ASSERTION(fader.fadeInModel(mpModel.get(), 1.0f, false, false, 90), "!model->getEntities().empty()");
    // The refusal comes before anything is recorded, so no fade without an entity is left behind.
    EXPECT_EQ(fader.getFadeCount(), 0u);
}

// ---------------------------------------------------------------- ScaleFader

/// Writes down what the scale fader tells; may act inside the call.
class ScaleJournal : public ScaleFader::Listener
{
public:
    std::vector<std::string> events;
    std::function<void()> onFinished;

    void onScaleInFinished(Ogre::Node* node) override { note("in ", node); }
    void onScaleOutFinished(Ogre::Node* node) override { note("out ", node); }

private:
    // The node is taken to exist, unlike the entity in the alpha journal. As there, the entry is
    // written before the callback, which may change the fader or start another scale.
    void note(const char* what, Ogre::Node* node)
    {
        events.push_back(what + node->getName());
        if (onFinished)
            onFinished();
    }
};

// Two plain nodes at unit scale with short names, so that a journal entry reads "in a" or "out b".
class ScaleFaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        mpScene = OrvalenTest::createTestScene();
        mpA = mpScene->getRootSceneNode()->createChildSceneNode("a");
        mpB = mpScene->getRootSceneNode()->createChildSceneNode("b");
    }
    void TearDown() override { OrvalenTest::clearScenes(); }

    Ogre::SceneManager* mpScene = nullptr;
    Ogre::SceneNode* mpA = nullptr;
    Ogre::SceneNode* mpB = nullptr;
    // Drives the faders made with true, which are not handed the hub explicitly. As a member it
    // outlives the faders, which are local to the tests.
    Game::GameplayHub mHub;
};

TEST_F(ScaleFaderTest, ScalesFollowTheirCurves)
{
    struct Case
    {
        int curve;
        bool in;
        float duration;
        float dt;
        std::vector<Ogre::Vector3> scales; ///< after each update, the last one ends the scale
    };
    // A linear scale-out is 1 - t, a square-root scale-in is the root of t, so t = 0.25 gives 0.5.
    // The swell passes 0.3 of its excess on to the height: 1.0912 sideways gives 0.3 * 1.0912 +
    // 0.7, about 1.027, upwards.
    const Case cases[] = {
        {ScaleFader::SC_LINEAR,
         false,
         1.0f,
         0.25f,
         {Ogre::Vector3(0.75f), Ogre::Vector3(0.5f), Ogre::Vector3(0.25f), Ogre::Vector3(0.0f)}},
        {ScaleFader::SC_SQRT,
         true,
         1.0f,
         0.25f,
         {Ogre::Vector3(0.5f), Ogre::Vector3(std::sqrt(0.5f)), Ogre::Vector3(std::sqrt(0.75f)), Ogre::Vector3(1.0f)}},
        // Overshoots: about 1.067 at 86 % of a scale-in.
        {ScaleFader::SC_OVERSHOOT, true, 1.0f, 0.86f, {Ogre::Vector3(1.0669f), Ogre::Vector3(1.0f)}},
        // Read at t²: t = 0.86 gives s = 0.7396, about 1.594.
        {ScaleFader::SC_BIG_OVERSHOOT, true, 1.0f, 0.86f, {Ogre::Vector3(1.5939f), Ogre::Vector3(1.0f)}},
        // Nearly full size from the first update, swelling more sideways than upwards.
        {ScaleFader::SC_SWELL,
         true,
         1.0f,
         0.6f,
         {Ogre::Vector3(1.0912f, 0.3f * 1.0912f + 0.7f, 1.0912f), Ogre::Vector3(1.0f)}},
    };
    for (const Case& c : cases)
    {
        ScaleFader fader(false);
        ScaleJournal journal;
        fader.addListener(&journal);
        if (c.in)
            fader.scaleIn(mpA, c.duration, c.curve);
        else
            fader.scaleOut(mpA, c.duration, c.curve);
        // The start value is set by the call itself, before any update: a scale-in brings the node
        // to zero at once, so it is not seen at full size first.
        EXPECT_EQ(mpA->getScale(), c.in ? Ogre::Vector3::ZERO : Ogre::Vector3::UNIT_SCALE);
        for (std::size_t i = 0; i < c.scales.size(); ++i)
        {
            EXPECT_TRUE(fader.isScaling(mpA));
            // In the overshoot and swell cases the second update runs past the duration, for
            // example to 1.72 s of 1 s, and the scale must still end at exactly its target.
            fader.update(c.dt);
            EXPECT_TRUE(mpA->getScale().positionEquals(c.scales[i], 1e-3f))
                << "curve " << c.curve << " update " << i << ": " << mpA->getScale();
        }
        EXPECT_FALSE(fader.isScaling(mpA));
        EXPECT_EQ(journal.events, std::vector<std::string>{std::string(c.in ? "in " : "out ") + "a"});
    }
}

TEST_F(ScaleFaderTest, ScaleInsAreHeardFirstAndListenersChangeAfterTheTelling)
{
    ScaleFader fader(false);
    ScaleJournal leaving;
    ScaleJournal coming;
    ScaleJournal returning;
    fader.addListener(&leaving);
    fader.addListener(&returning);
    // Called for both ends of one update, so every change is asked for twice. The changes wait
    // until both ends have been told, and the removals are then applied before the additions,
    // which leaves `coming` and `returning` in the list twice each.
    leaving.onFinished = [&]() {
        fader.removeListener(&leaving);
        fader.addListener(&coming);
        fader.removeListener(&returning);
        fader.addListener(&returning);
    };
    // Started before the scale-in, yet told after it: scale-ins that end in an update are heard
    // before its scale-outs.
    fader.scaleOut(mpA, 0.5f, ScaleFader::SC_LINEAR);
    fader.scaleIn(mpB, 0.5f, ScaleFader::SC_LINEAR);
    fader.update(0.5f);
    EXPECT_EQ(leaving.events, (std::vector<std::string>{"in b", "out a"}));
    EXPECT_EQ(returning.events, (std::vector<std::string>{"in b", "out a"}));
    EXPECT_TRUE(coming.events.empty());

    // One end now gives each entry in the list one call, so `returning` goes from two events to
    // four, while `leaving` stays at two.
    fader.scaleIn(mpA, 0.1f, ScaleFader::SC_LINEAR);
    fader.update(0.5f);
    EXPECT_EQ(leaving.events.size(), 2u);
    EXPECT_EQ(coming.events, (std::vector<std::string>{"in a", "in a"})) << "added twice";
    EXPECT_EQ(returning.events.size(), 4u) << "removed, then added again, once per notification";
}

TEST_F(ScaleFaderTest, ARegisteredFaderSleepsWhileNothingScalesAndEveryScaleWakesIt)
{
    ScaleFader fader(true);
    mHub.updateAnimables(0.1f);
    EXPECT_FALSE(mHub.isAnimableAwake(&fader));

    fader.scaleIn(mpA, 1.0f, ScaleFader::SC_LINEAR);
    EXPECT_TRUE(mHub.isAnimableAwake(&fader));
    // A scale-out started by a listener inside the hub's walk runs on.
    ScaleJournal journal;
    bool scaleAgain = true;
    // Starts the scale-out once only; its own end calls this again.
    journal.onFinished = [&] {
        if (scaleAgain)
            fader.scaleOut(mpA, 1.0f, ScaleFader::SC_LINEAR);
        scaleAgain = false;
    };
    fader.addListener(&journal);
    mHub.updateAnimables(1.1f);
    // The scale-out stands at exactly 0.5, so the 0.1 s by which the last update overran the
    // scale-in was not carried over into it.
    mHub.updateAnimables(0.5f);
    EXPECT_NEAR(mpA->getScale().x, 0.5f, 1e-5f);
    mHub.updateAnimables(0.6f);
    EXPECT_EQ(journal.events, (std::vector<std::string>{"in a", "out a"}));
    // An update with nothing left to scale, after which the fader has to be asleep.
    mHub.updateAnimables(0.1f);
    EXPECT_FALSE(mHub.isAnimableAwake(&fader));

    fader.scaleOut(mpB, 1.0f, ScaleFader::SC_LINEAR);
    mHub.updateAnimables(0.25f);
    EXPECT_NEAR(mpB->getScale().x, 0.75f, 1e-5f);
    // The journal goes out of scope before the fader does, so the fader must not keep its pointer.
    fader.removeListener(&journal);
}

TEST_F(ScaleFaderTest, RemovedAndClearedScalesLeaveTheNodesAsTheyStand)
{
    ScaleFader fader(true);
    ScaleJournal journal;
    fader.addListener(&journal);
    fader.scaleIn(mpA, 1.0f, ScaleFader::SC_LINEAR);
    fader.scaleIn(mpB, 1.0f, ScaleFader::SC_LINEAR);
    mHub.updateAnimables(0.5f);
    fader.removeNode(mpA);
    // Removing a node that is no longer scaling is allowed and changes nothing.
    fader.removeNode(mpA);
    EXPECT_FALSE(fader.isScaling(mpA));
    fader.clear();
    // Would bring both nodes to full size and tell the journal if either scale still ran. Both
    // stay at the 0.5 they had reached.
    mHub.updateAnimables(1.0f);
    EXPECT_EQ(mpA->getScale(), Ogre::Vector3(0.5f));
    EXPECT_EQ(mpB->getScale(), Ogre::Vector3(0.5f));
    EXPECT_TRUE(journal.events.empty());
}

/// Deletes itself when it hears its node's scale-out end, as a prop's controller deletes its prop.
class SelfDeletingListener final : public ScaleFader::Listener
{
public:
    // Adds itself to the fader and later ends with `delete this`, so it must be created with new
    // and must not be owned by anyone else. The log lies outside because it has to outlive the
    // listener.
    SelfDeletingListener(ScaleFader& fader, Ogre::Node* own, std::vector<std::string>& log)
        : mFader(fader), mpOwn(own), mLog(log)
    {
        mFader.addListener(this);
    }
    // Uses `forgetListener`, not `removeListener`: a removal asked for during a telling waits
    // until the telling is over, and the fader would call this object again after its deletion.
    // Forgetting takes effect at once.
    ~SelfDeletingListener() { mFader.forgetListener(this); }
    void onScaleOutFinished(Ogre::Node* node) override
    {
        mLog.push_back("out " + node->getName());
        // The last thing done here, since no member may be touched once the object is gone.
        if (node == mpOwn)
            delete this;
    }

private:
    ScaleFader& mFader;
    Ogre::Node* mpOwn;
    std::vector<std::string>& mLog;
};

TEST_F(ScaleFaderTest, AListenerThatGoesWhileToldHearsNothingMore)
{
    // Two scale-outs end in one update; the first listener deletes itself on its own node.
    ScaleFader fader(false);
    std::vector<std::string> log;
    // No pointer is kept, as the listener deletes itself during the update below.
    new SelfDeletingListener(fader, mpA, log);
    ScaleJournal staying;
    fader.addListener(&staying);
    fader.scaleOut(mpA, 0.1f, ScaleFader::SC_LINEAR);
    fader.scaleOut(mpB, 0.1f, ScaleFader::SC_LINEAR);
    // Longer than both scales, so both ends are told in one go, first "a", then "b". The listener
    // goes at "a", and the one after it must still hear both.
    fader.update(0.2f);
    EXPECT_EQ(log, std::vector<std::string>{"out a"});
    EXPECT_EQ(staying.events, (std::vector<std::string>{"out a", "out b"}));

    // Gone for good: later tellings reach only those that stay.
    fader.scaleOut(mpA, 0.1f, ScaleFader::SC_LINEAR);
    fader.update(0.2f);
    EXPECT_EQ(staying.events.size(), 3u);

    // Forgotten outside a telling: every copy of it goes.
    ScaleJournal leaving;
    fader.addListener(&leaving);
    fader.addListener(&leaving);
    // One call takes out both entries, so the scale-out that follows reaches this journal not even
    // once.
    fader.forgetListener(&leaving);
    fader.scaleOut(mpA, 0.1f, ScaleFader::SC_LINEAR);
    fader.update(0.2f);
    EXPECT_TRUE(leaving.events.empty());
}

} // namespace
