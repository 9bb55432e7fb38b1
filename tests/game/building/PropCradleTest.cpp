// The cradles, made by the prop manager from the bundled design and models;
// the baby is cared for by a real worker on the farm that comes with the game.

#include "game/building/PropCradle.h"
#include "game/design/GameEnums.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "tests/game/building/MealPropFixture.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using Game::Prop;
using Game::PropCradle;
using Ogre::Vector2;
using Ogre::Vector3;

namespace
{

// Checks the cradle controllers through a real prop manager. A test takes a cradle from cradle(),
// puts its prop on a place when a job or listener matters, and moves time on with tick();
// animation events can also be handed straight to the controller without a worker. Results are
// read from the controller's state, timer and animations, from the workplace's job and listener,
// and from the hub events the scene records. A cradle must be on its place before its timer can
// lead to crying.
class PropCradleTest : public WorkTest::MealPropScene
{
protected:
    // The pointer is the prop's own controller, so it must not be used after deleteProp. EXPECT is
    // used because gtest's ASSERT macros need a function returning void.
    PropCradle* cradle()
    {
        Prop* prop = props().createProp("cradle", nullptr);
        PropCradle* controller = dynamic_cast<PropCradle*>(prop->getController());
        EXPECT_NE(controller, nullptr);
        return controller;
    }

    // Null counts as not enabled, so EXPECT_FALSE(enabled(x)) also passes when there is no
    // animation at all.
    static bool enabled(const Ogre::AnimationState* state) { return state && state->getEnabled(); }
};

TEST_F(PropCradleTest, ANewCradleIsCalmMovableAndKnowsItsAnimationsAndItsBaby)
{
    PropCradle* c = cradle();
    Prop* prop = c->getProp();
    EXPECT_EQ(c->getState(), PropCradle::CS_CALM);
    // A new timer lies from 50 up to, but not including, 100 seconds. Tests that need crying
    // therefore set the timer themselves.
    EXPECT_GE(c->getTimeToCry(), 50.0f);
    EXPECT_LT(c->getTimeToCry(), 100.0f);
    EXPECT_EQ(prop->getPlaceMask(), Game::PPT_BABY | Game::PPT_PARK);
    EXPECT_TRUE(prop->isMovable());
    EXPECT_TRUE(prop->getActiveEntity()->isPickable());
    EXPECT_EQ(c->getText(), "Move it");
    // Each key is the word a work event uses, each tail the ending of the animation's name in the
    // scene; for "cradle" the two differ, as its animation ends in "cradle_rock".
    const struct
    {
        const char* key;
        const char* tail;
    } keys[] = {{"cradle-start", "cradle_start"}, {"cradle-end", "cradle_end"}, {"cradle", "cradle_rock"}};
    for (const auto& key : keys)
    {
        Ogre::AnimationState* state = c->getCradleAnimation(key.key);
        ASSERT_NE(state, nullptr) << key.key;
        const std::string& name = state->getAnimationName();
        // Compares only the ending: for the 11 letters of "cradle_rock", a name of 14 letters is
        // compared from index 3. A name shorter than the tail would wrap the subtraction and make
        // compare throw, which also fails the test.
        EXPECT_EQ(name.compare(name.size() - std::string(key.tail).size(), std::string::npos, key.tail), 0) << name;
    }
    ASSERT_NE(c->getCryAnimation(), nullptr);
    ASSERT_NE(c->getIdleAnimation(), nullptr);
    EXPECT_FALSE(c->getCryAnimation()->getEnabled());
    EXPECT_TRUE(c->getIdleAnimation()->getEnabled());
}

TEST_F(PropCradleTest, CriesOnlyOnItsPlaceAndFromTheFirstUpdateThere)
{
    PropCradle* c = cradle();
    // Short enough to run out within the 25 ticks. The timer goes on counting below zero, but
    // without a place the state stays calm.
    c->setTimeToCry(0.2f);
    for (int i = 0; i < 25; ++i)
        tick();
    EXPECT_EQ(c->getState(), PropCradle::CS_CALM) << "off its place";
    EXPECT_LT(c->getTimeToCry(), 0.0f);

    Game::PropPlace* spot = placeWithWorkplace(Game::PPT_BABY);
    // Placing makes the cradle the workplace's listener but posts nothing yet; the overdue timer
    // takes effect in the next tick.
    c->getProp()->place(spot);
    Game::Workplace* wp = spot->getWorkplace();
    EXPECT_EQ(wp->getListener(), c);
    EXPECT_EQ(wp->getJob(), nullptr);
    tick();
    EXPECT_EQ(c->getState(), PropCradle::CS_CRYING);
    ASSERT_NE(wp->getJob(), nullptr);
    EXPECT_EQ(wp->getJob()->getWorkType(), Game::W_CARE_BABY);
    EXPECT_EQ(events.posted, std::vector<int>{Game::W_CARE_BABY});
    EXPECT_FALSE(c->getProp()->isMovable());
    EXPECT_FALSE(c->getProp()->getActiveEntity()->isPickable());
    ASSERT_NE(c->getCryEffect(), nullptr);
    EXPECT_TRUE(c->getCryEffect()->getSound()) << "crying";
    EXPECT_TRUE(enabled(c->getCryAnimation()));
    EXPECT_FALSE(enabled(c->getIdleAnimation()));

    // Crying on, no second job.
    for (int i = 0; i < 10; ++i)
        tick();
    // The job belongs to the change into crying, not to each crying frame, so the list still holds
    // the one entry.
    EXPECT_EQ(events.posted.size(), 1u);
}

TEST_F(PropCradleTest, StandsStillWhileTheHubIsPaused)
{
    PropCradle* c = cradle();
    Game::PropPlace* spot = placeWithWorkplace(Game::PPT_BABY);
    c->getProp()->place(spot);
    // Starts a rocking animation, so that three clocks can be compared over the pause: cry timer,
    // rocking and idle.
    c->onActivityAnimEvent(nullptr, "work", "cradle");
    tick();
    const float timer = c->getTimeToCry();
    const float rock = c->getCurrentAnimation()->getTimePosition();
    const float idle = c->getIdleAnimation()->getTimePosition();
    Game::GameplayHub::single().setPaused(true);
    for (int i = 0; i < 10; ++i)
        tick();
    // Exact float comparison is intended: a paused frame must not add even a small step.
    EXPECT_EQ(c->getTimeToCry(), timer);
    EXPECT_EQ(c->getCurrentAnimation()->getTimePosition(), rock);
    EXPECT_EQ(c->getIdleAnimation()->getTimePosition(), idle);
    Game::GameplayHub::single().setPaused(false);
    tick();
    EXPECT_LT(c->getTimeToCry(), timer);
    EXPECT_NE(c->getIdleAnimation()->getTimePosition(), idle);
}

TEST_F(PropCradleTest, WorkEventsSwitchTheCradleAnimationToTheOneTheyName)
{
    PropCradle* c = cradle();
    struct Step
    {
        const char* event;
        const char* argument;
        const char* current; ///< key of the animation running afterwards, empty for none
    };
    // The rows are one sequence, each starting from what the row before left. "show" is not a work
    // event, so "cradle" keeps running; "lullaby" names no known animation, so the running one
    // stops and none is current.
    const Step steps[] = {
        {"work", "cradle-start", "cradle-start"}, {"work", "cradle", "cradle"}, {"show", "cradle-end", "cradle"},
        {"work", "cradle-end", "cradle-end"},     {"work", "lullaby", ""},      {"work", "cradle", "cradle"},
    };
    Ogre::AnimationState* before = nullptr;
    for (const Step& step : steps)
    {
        c->onActivityAnimEvent(nullptr, step.event, step.argument);
        Ogre::AnimationState* now = c->getCurrentAnimation();
        if (*step.current)
        {
            EXPECT_EQ(now, c->getCradleAnimation(step.current)) << step.event << " " << step.argument;
            EXPECT_TRUE(enabled(now));
        }
        else
        {
            EXPECT_EQ(now, nullptr) << step.argument;
        }
        if (before && before != now)
        {
            EXPECT_FALSE(before->getEnabled()) << "the one before stops";
        }
        // A work event starts its animation from the beginning. The "show" row is left out because
        // its animation simply runs on. The last row matters most: "cradle" has already run in
        // rows two and three and must be back at 0.
        if (std::string(step.event) == "work" && now)
        {
            EXPECT_EQ(now->getTimePosition(), 0.0f);
        }
        before = now;
        // Lets time pass between rows, so that a position of 0 in the next one shows a real
        // restart.
        c->update(0.1f);
    }
}

TEST_F(PropCradleTest, OnAParkPlaceTheParksListenerComesBackWhenTheCradleLeaves)
{
    Game::PropPlace* park = placeWithWorkplace(Game::PPT_PARK);
    // Stands for a listener the park had before the cradle came. The cradle must give it back both
    // when removed and, further down, when deleted while still on the place.
    WorkTest::RecordingOwner owner;
    park->getWorkplace()->setListener(&owner);
    PropCradle* c = cradle();
    c->getProp()->place(park);
    EXPECT_EQ(park->getWorkplace()->getListener(), c);
    c->getProp()->removeFromPlace();
    EXPECT_EQ(park->getWorkplace()->getListener(), &owner);

    c->getProp()->place(park);
    props().deleteProp(c->getProp());
    EXPECT_EQ(park->getWorkplace()->getListener(), &owner);
}

TEST_F(PropCradleTest, TheCradlesAnimationsGoWithIt)
{
    PropCradle* c = cradle();
    // Holds copies of the names, since the states they come from are gone after deleteProp.
    std::vector<std::string> names;
    for (const char* key : {"cradle-start", "cradle-end", "cradle"})
        names.push_back(c->getCradleAnimation(key)->getAnimationName());
    // Deletion is tried with an animation running.
    c->onActivityAnimEvent(nullptr, "work", "cradle");
    props().deleteProp(c->getProp());
    for (const std::string& name : names)
    {
        EXPECT_FALSE(mScene->hasAnimationState(name)) << name;
        EXPECT_FALSE(mScene->hasAnimation(name)) << name;
    }
    tick(); // the scene would move the deleted nodes if a state were left
}

TEST_F(PropCradleTest, ASeasonStartThatDestroysEveryEffectLeavesTheCryingCradleNothingToRelease)
{
    PropCradle* c = cradle();
    Game::PropPlace* spot = placeWithWorkplace(Game::PPT_BABY);
    c->getProp()->place(spot);
    // Zero is already due, so the next tick starts the crying.
    c->setTimeToCry(0.0f);
    tick();
    ASSERT_NE(c->getCryEffect(), nullptr);
    mpEffects->destroyAllEffects();
    EXPECT_EQ(c->getCryEffect(), nullptr);
    // Starting care normally fades the cry. Here that step, and the deletion after it, must get by
    // without the destroyed effect.
    c->onActivityStarted(nullptr, nullptr); // a worker comes: nothing left to fade
    props().deleteProp(c->getProp());
}

TEST_F(PropCradleTest, TheEmptyCradleIsPickedByItsOwnBindingAndSaysWhetherABabyIsOnItsWay)
{
    Prop* prop = props().createProp("cradle_empty", nullptr);
    Game::PropCradleEmpty* empty = dynamic_cast<Game::PropCradleEmpty*>(prop->getController());
    ASSERT_NE(empty, nullptr);
    Game::PropActiveEntity* entity = prop->getActiveEntity();
    EXPECT_EQ(entity->getBindingId(), 4096);
    EXPECT_TRUE(entity->isPickable());
    EXPECT_TRUE(entity->isHighlightable());
    EXPECT_FALSE(prop->isMovable());
    ASSERT_NE(entity->getTextHint(), nullptr);
    EXPECT_EQ(*entity->getTextHint(), "hint/cradle/query");
    empty->setBabyOnWay(true);
    EXPECT_EQ(*entity->getTextHint(), "hint/cradle/onway");
    empty->setBabyOnWay(false);
    EXPECT_EQ(*entity->getTextHint(), "hint/cradle/query");
}

/// The baby spot on the farm that comes with the game, beside the farmhouse yard.
class PropCradleOnFarm : public PropCradleTest
{
protected:
    // The base set-up must come first, as it builds the scene and the services. The farm services
    // get plain pointers; mpTerrain keeps ownership of the terrain.
    void SetUp() override
    {
        PropCradleTest::SetUp();
        loadBundledFarm();
        mFarm.setTerrain(mpTerrain.get());
        mFarm.setNavGraph(&mpTerrain->getNavGraph());
    }
};

TEST_F(PropCradleOnFarm, AWorkerCaresForTheCryingBabyWhoCalmsDownAndRocksToAStop)
{
    const Vector2 at(26.0f, 73.5f);
    // The ground point's second number is the world's z: (26, 73.5) becomes x 26 and z 73.5, with
    // the ground height as y.
    Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode(Vector3(at.x, groundHeight(at), at.y));
    Game::PropPlace* spot = props().addPropPlace(Game::PPT_BABY, node);
    // Registering the place gives it a workplace with an entry for the worker, so
    // placeWithWorkplace is not used here.
    props().registerPlace(spot, true, node->createChildSceneNode(Vector3(0, 2, 0)));
    Game::Workplace* wp = spot->getWorkplace();
    ASSERT_NE(wp, nullptr);
    ASSERT_EQ(wp->getEntries().size(), 1u);

    PropCradle* c = cradle();
    c->getProp()->place(spot);
    c->setTimeToCry(0.0f);
    tick();
    ASSERT_EQ(c->getState(), PropCradle::CS_CRYING);
    // Kept now because the cradle lets go of the effect once the baby is cared for, while its
    // fading is checked at the end.
    Game::Effect* cry = c->getCryEffect();
    ASSERT_NE(cry, nullptr);

    // The worker gets a plain pointer to the traits, so mTraits has to hold them for as long as
    // the worker lives.
    mTraits.push_back(labourer());
    mTraits.back()->setName("Nanny");
    Game::Worker* nanny = mpWork->createWorker(mTraits.back().get());
    nanny->getCharacter()->setPosition(Vector3(20.0f, groundHeight(Vector2(20, 72)), 72.0f));
    Game::WorkerAssignment* assignment = wp->createWorkerAssignment();
    ASSERT_NE(assignment, nullptr);
    nanny->pushAssignment(assignment);

    std::set<int> states;
    std::set<Ogre::AnimationState*> rocking;
    // The condition also records what it sees at each call. The cared state and the earlier
    // rocking animations are over by the time the baby is calm, so they could not be checked
    // afterwards.
    const bool calm = tickUntil(
        [&] {
            states.insert(c->getState());
            if (c->getCurrentAnimation())
                rocking.insert(c->getCurrentAnimation());
            return c->getState() == PropCradle::CS_CALM;
        },
        120.0f);
    ASSERT_TRUE(calm);
    EXPECT_EQ(states, (std::set<int>{PropCradle::CS_CRYING, PropCradle::CS_CARED, PropCradle::CS_CALM}));
    EXPECT_EQ(c->getCryEffect(), nullptr);
    // Care takes a while, so by now the cry may still be fading or may have lost its sound
    // already; either will do.
    EXPECT_TRUE(cry->isFading() || !cry->getSound()) << "the cry fades out";
    EXPECT_TRUE(rocking.count(c->getCradleAnimation("cradle-start")));
    EXPECT_TRUE(rocking.count(c->getCradleAnimation("cradle")));
    EXPECT_EQ(c->getCurrentAnimation(), c->getCradleAnimation("cradle-end"));
    EXPECT_TRUE(enabled(c->getCurrentAnimation()));
    EXPECT_TRUE(c->getProp()->isMovable());
    EXPECT_TRUE(c->getProp()->getActiveEntity()->isPickable());
    EXPECT_FALSE(enabled(c->getCryAnimation()));
    EXPECT_TRUE(enabled(c->getIdleAnimation()));
    // A new cradle's timer starts at 50 or more; the bound of 49 leaves room for some counting
    // down before this check.
    EXPECT_GE(c->getTimeToCry(), 49.0f);
    EXPECT_EQ(wp->getListener(), c) << "still the spot's cradle";
    // Taken from a job of the same kind, so the expected value follows the design data. It must be
    // above zero for the comparison with the one recorded award to mean something.
    const int rankPoints = Game::Job(Game::W_CARE_BABY).getRankPoints();
    ASSERT_GT(rankPoints, 0);
    EXPECT_EQ(events.points, std::vector<int>{rankPoints});

    // The rocking ends by itself.
    tickUntil([&] { return !enabled(c->getCurrentAnimation()); }, 5.0f);
    // The result of tickUntil is not kept, so a timeout shows up here.
    EXPECT_FALSE(enabled(c->getCurrentAnimation()));
}

} // namespace
