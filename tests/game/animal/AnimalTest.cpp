/*
 * Runs animals through their life in a yard on simulated frames: being placed, steering, growing,
 * being picked, changing yards and being destroyed. Placing an animal puts it into its species'
 * group in the yard and, if it has traits, registers its pick entity with mPicks; taking it away
 * undoes both. Time enters through update on the manager, the yard or a single animal, with fixed
 * frame times in place of a clock. mPicks gathers added and removed entities over a whole test, so
 * its sizes are running totals. A yard needs a group for the species before an animal can come in.
 */
#include "game/animal/Affector.h"
#include "game/animal/AffectorManager.h"
#include "game/animal/AffectorProcessor.h"
#include "game/animal/Agent.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTemplate.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalVisual.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Boundary.h"
#include "game/animal/Locomotion.h"
#include "game/animal/SteeringBehavior.h"
#include "game/content/AnimalHome.h"
#include "game/work/PickableRegistry.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/AnimalScene.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <gtest/gtest.h>

#include <OgreMaterialManager.h>
#include <OgreRay.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Game::Animal;
using Game::AnimalYard;
using Game::SteeringBehavior;

using AnimalTest::AnimalScene;
using AnimalTest::PlainHome;
using AnimalTest::squareOf;

TEST_F(AnimalScene, AnAnimalLivesMovesAndIsPicked)
{
    AnimalYard* yard = makeYard(5.0f, {"hen"}, 2.0f);
    Animal* hen = make("hen", "white");
    // The ground is two-dimensional: x is world x and the Vector2's y is world z. This hen
    // therefore stands at x 1 and z -1, while its height comes from the yard.
    place(hen, yard, Ogre::Vector2(1.0f, -1.0f));

    EXPECT_TRUE(hen->isVisible());
    EXPECT_EQ(hen->getYard(), yard);
    EXPECT_EQ(hen->getTraits()->home, static_cast<int>(yard->getHome()->getGuid()));
    const float heightOffset = hen->getTemplate().getPhysics().heightOffset;
    EXPECT_FLOAT_EQ(hen->getNode()->getPosition().y, 2.0f + heightOffset);
    ASSERT_EQ(mPicks.added.size(), 1u);
    EXPECT_EQ(mPicks.added[0].first, hen->getActiveEntity());
    EXPECT_EQ(mPicks.added[0].second, Game::AnimalActiveEntity::kPickLayer);
    EXPECT_EQ(Game::AnimalActiveEntity::getAnimalOf(hen->getActiveEntity()), hen);

    EXPECT_TRUE(hen->getActiveEntity()->intersects(downOnto(hen->getPosition())));
    // The second ray comes down 2 units to the side, so a pick sphere that is far too large fails
    // here although the ray through the middle still hits.
    EXPECT_FALSE(hen->getActiveEntity()->intersects(downOnto(hen->getPosition() + Ogre::Vector2(2.0f, 0.0f))));

    hen->getSteering().turnOn(SteeringBehavior::SB_WANDER | SteeringBehavior::SB_WALL_AVOIDANCE);
    const Ogre::Vector2 start = hen->getPosition();
    // 90 frames of 1/30 second make 3 seconds. Wandering has a random part, so the check below
    // asks for a small distance and not for a fixed end point.
    for (int frame = 0; frame < 90; ++frame)
        yard->update(1.0f / 30.0f);
    EXPECT_GT(hen->getPosition().distance(start), 0.1f);
    // The node follows the body, and so does the pick sphere.
    EXPECT_NEAR(hen->getNode()->getPosition().x, hen->getPosition().x, 1e-4f);
    EXPECT_NEAR(hen->getNode()->getPosition().z, hen->getPosition().y, 1e-4f);
    EXPECT_TRUE(hen->getActiveEntity()->intersects(downOnto(hen->getPosition())));

    // An invisible animal stands still and cannot be picked.
    hen->setVisible(false);
    // Steering is still switched on from above, so the exact equality after one second shows that
    // visibility alone stops the movement and not a lack of behaviours.
    const Ogre::Vector2 hidden = hen->getPosition();
    for (int frame = 0; frame < 30; ++frame)
        yard->update(1.0f / 30.0f);
    EXPECT_EQ(hen->getPosition(), hidden);
    EXPECT_FALSE(hen->getActiveEntity()->intersects(downOnto(hen->getPosition())));
}

// An empty yard is passed over, but not one whose affectors still count
// down, and a yard wakes for the animals that come in after it stood empty.
TEST_F(AnimalScene, AnEmptyYardKeepsItsAffectorsTimeAndWakesForItsAnimals)
{
    AnimalYard* yard = makeYard(5.0f, {"hen"});
    Game::Affector* feeder = new Game::Affector;
    feeder->setLifetime(0.5f);
    AnimalYard::addAffector(yard, feeder);
    // Ten frames take 10/30 of a second from the lifetime of 0.5, which leaves about 0.167. The
    // next ten carry it below zero, and the affector leaves the list. The yard holds no animal all
    // this while, so skipping empty yards without looking at their affectors would freeze the
    // countdown.
    for (int frame = 0; frame < 10; ++frame)
        yard->update(1.0f / 30.0f);
    ASSERT_EQ(yard->getAffectorManager()->getAffectors().size(), 1u);
    EXPECT_NEAR(feeder->getLifetime(), 0.5f - 10.0f / 30.0f, 1e-5f);
    for (int frame = 0; frame < 10; ++frame)
        yard->update(1.0f / 30.0f);
    EXPECT_TRUE(yard->getAffectorManager()->getAffectors().empty());

    // Gives the hen a velocity of 1 along x and steps the yard, not the hen, so the result tells
    // whether the yard still passes its updates on. Three frames of 1/30 second are each long
    // enough for a steering step.
    const auto moves = [yard](Animal* hen) {
        hen->getLocomotion().getVelocity().set(Ogre::Vector2(1.0f, 0.0f));
        const Ogre::Vector2 start = hen->getPosition();
        for (int frame = 0; frame < 3; ++frame)
            yard->update(1.0f / 30.0f);
        return hen->getPosition() != start;
    };
    Animal* first = make("hen", "white");
    place(first, yard, Ogre::Vector2::ZERO);
    EXPECT_TRUE(moves(first));
    // Taken out and put back; one of two taken out; then all gone and a new one in.
    Game::AnimalMoverInterface::takeAnimal(first);
    place(first, yard, Ogre::Vector2::ZERO);
    EXPECT_TRUE(moves(first));
    Animal* second = make("hen", "white");
    place(second, yard, Ogre::Vector2(1.0f, 1.0f));
    // One animal remains after this. A yard that went to sleep on any removal, instead of on the
    // last one, would leave the first hen standing.
    Game::AnimalMoverInterface::takeAnimal(second);
    EXPECT_TRUE(moves(first));
    place(second, yard, Ogre::Vector2(1.0f, 1.0f));
    // Both earlier hens go here, so their pointers must not be used below. The third hen checks
    // that a yard emptied this way wakes just like one emptied by takeAnimal.
    yard->deleteAllAnimals();
    Animal* third = make("hen", "white");
    place(third, yard, Ogre::Vector2::ZERO);
    EXPECT_TRUE(moves(third));
}

TEST_F(AnimalScene, SteeringRunsOncePerFiftiethOfASecondOfFrameTime)
{
    AnimalYard* yard = makeYard(5.0f, {"hen"});
    Animal* hen = make("hen", "white");
    place(hen, yard, Ogre::Vector2::ZERO);
    // No behaviour on: the hen keeps its velocity, so every steering step moves it.
    hen->getLocomotion().getVelocity().set(Ogre::Vector2(1.0f, 0.0f));

    // At 60 frames a second the first frame adds too little time to steer; the second steers.
    hen->update(1.0f / 60.0f);
    // One frame gives 1/60, about 0.0167 seconds, which is less than the 0.02 a step needs. The
    // time has to be carried over: two frames give 0.0333 and release a step.
    EXPECT_EQ(hen->getPosition(), Ogre::Vector2::ZERO);
    hen->update(1.0f / 60.0f);
    EXPECT_GT(hen->getPosition().x, 0.0f);
    // At 30 frames a second every frame steers.
    Ogre::Vector2 before = hen->getPosition();
    for (int frame = 0; frame < 3; ++frame)
    {
        hen->update(1.0f / 30.0f);
        // A frame of 1/30 second is longer than 0.02, so it steers whatever time was left over
        // before. Comparing with the previous frame, not with the start, catches a single frame
        // that skipped its step.
        EXPECT_GT(hen->getPosition().x, before.x) << "frame " << frame;
        before = hen->getPosition();
    }
}

TEST_F(AnimalScene, AnIdleSoundIsDueWhenItsTimerReachesZeroOrStartsThere)
{
    AnimalYard* yard = makeYard(5.0f, {"hen"});
    Animal* hen = make("hen", "white");
    place(hen, yard, Ogre::Vector2::ZERO);

    struct Case
    {
        float timer;
        float dt;
        bool fires;
    };
    const Case cases[] = {
        {0.0f, 0.01f, true},                       // exactly 0: due at once, not silent for good
        {-0.5f, 0.01f, true},                      // overdue
        {0.01f, 0.01f, true},                      // reaches 0 this frame
        {0.02f, 0.01f, false}, {0.0f, 0.0f, true}, // even a frame of no time lets a due sound play
    };
    for (const Case& test : cases)
    {
        // Setting the timer afresh makes each case independent of the random delay that the case
        // before it may have drawn.
        hen->setIdleSoundTimer(test.timer);
        const int before = hen->getIdleCount();
        hen->update(test.dt);
        EXPECT_EQ(hen->getIdleCount() - before, test.fires ? 1 : 0) << "timer " << test.timer;
        if (test.fires)
        {
            // The new delay lies from kIdleBase up to, but not including, twice kIdleBase. It is a
            // fresh value and not the old one plus a delay, so an overdue timer of -0.5 does not
            // shorten the next wait.
            EXPECT_GE(hen->getIdleSoundTimer(), Animal::kIdleBase) << "timer " << test.timer;
            EXPECT_LT(hen->getIdleSoundTimer(), 2.0f * Animal::kIdleBase) << "timer " << test.timer;
        }
    }

    // Over two simulated minutes the sound comes every 15 to 30 seconds.
    hen->setIdleSoundTimer(0.0f);
    const int before = hen->getIdleCount();
    for (int frame = 0; frame < 120 * 30; ++frame)
        hen->update(1.0f / 30.0f);
    const int sounds = hen->getIdleCount() - before;
    // The first sound comes at once. With the longest waits the next come near 30, 60 and 90
    // seconds, which makes 4; with the shortest they come every 15 seconds up to 120, which makes
    // 8 more and 9 in all.
    EXPECT_GE(sounds, 4);
    EXPECT_LE(sounds, 9);
}

TEST_F(AnimalScene, AYoungAnimalIsHalfSizedOnTheGroundAndOnScreen)
{
    AnimalYard* yard = makeYard(5.0f, {"hen"});
    Animal* chick = make("hen", "chicken");
    const float adult = chick->getRadius();
    EXPECT_FLOAT_EQ(adult, chick->getTemplate().getPhysics().boundingRadius);
    chick->setYoung(true);
    EXPECT_TRUE(chick->isYoung());
    EXPECT_FLOAT_EQ(chick->getRadius(), adult * 0.5f);
    EXPECT_EQ(chick->getNode()->getScale(), Ogre::Vector3(0.5f));
    place(chick, yard, Ogre::Vector2::ZERO);

    // The pick sphere is smaller and lower: a ray just above the young sphere misses.
    const float y = yard->getHome()->getHeight() + chick->getTemplate().getPhysics().heightOffset;
    // The ray runs level at one and a half adult radii above the height of the node. It passes
    // over the half-sized sphere but meets the full-sized one, so setYoung has to refresh the pick
    // sphere of an animal that is already placed.
    const Ogre::Ray sideways(Ogre::Vector3(-5.0f, y + adult * 1.5f, 0.0f), Ogre::Vector3::UNIT_X);
    EXPECT_FALSE(chick->getActiveEntity()->intersects(sideways));
    chick->setYoung(false);
    EXPECT_TRUE(chick->getActiveEntity()->intersects(sideways));
}

TEST_F(AnimalScene, AnimalsWithoutTraitsAreNeverPickable)
{
    AnimalYard* yard = makeYard(5.0f, {"fish", "butterfly"});
    Animal* fish = make("fish", "general", false);
    Animal* butterfly = make("butterfly", "yellow", false);
    place(fish, yard, Ogre::Vector2(1.0f, 1.0f));
    place(butterfly, yard, Ogre::Vector2(-1.0f, 1.0f));
    EXPECT_EQ(fish->getActiveEntity(), nullptr);
    EXPECT_EQ(butterfly->getActiveEntity(), nullptr);
    EXPECT_TRUE(mPicks.added.empty());

    // Without a pick entity there is nothing to take out of picking, so leaving and coming back
    // must cope with the null entity and send the pick interface no call at all.
    Game::AnimalMoverInterface::takeAnimal(fish);
    EXPECT_FALSE(fish->isVisible());
    EXPECT_TRUE(mPicks.removed.empty());
    place(fish, yard, Ogre::Vector2(0.0f, 0.0f));
    EXPECT_TRUE(mPicks.added.empty());
}

TEST_F(AnimalScene, TakeAndPlaceMoveAnAnimalBetweenYardsCleanly)
{
    AnimalYard* from = makeYard(5.0f, {"hen"});
    AnimalYard* to = makeYard(5.0f, {"hen"}, 1.0f);
    Animal* hen = make("hen", "brown");
    place(hen, from, Ogre::Vector2::ZERO);

    Game::Affector* attractor = new Game::Affector;
    attractor->setRadius(3.0f);
    attractor->setLifetime(1.0f);
    AnimalYard::addAffector(from, attractor);
    // The hen learns of the attractor during the yard's update, so one frame is needed before it
    // counts as inside. At 0.1 seconds it uses up only a tenth of the affector's lifetime.
    from->update(0.1f);
    ASSERT_TRUE(hen->getAffectorProcessor().isInAffector(attractor));

    Game::AnimalMoverInterface::takeAnimal(hen);
    EXPECT_EQ(hen->getYard(), nullptr);
    EXPECT_EQ(hen->getGroup(), nullptr);
    EXPECT_FALSE(hen->isVisible());
    // The hen keeps pointers to affectors that belong to the yard. They have to be dropped on
    // leaving, both the list and the closest attractor, because the affector can go while the hen
    // is elsewhere.
    EXPECT_TRUE(hen->getAffectorProcessor().getAffectors().empty());
    EXPECT_EQ(hen->getAffectorProcessor().getClosestAttractor(), nullptr);
    ASSERT_EQ(mPicks.removed.size(), 1u);
    EXPECT_EQ(mPicks.removed[0], hen->getActiveEntity());
    EXPECT_TRUE(from->getGroupManager()->findGroup("hen")->getAnimals().empty());

    // Taking an invisible animal again changes nothing.
    Game::AnimalMoverInterface::takeAnimal(hen);
    EXPECT_EQ(mPicks.removed.size(), 1u);

    // The old yard's affector dies and goes while the hen is away; the hen
    // must not read it in its new yard (the sanitizer build checks).
    for (int frame = 0; frame < 30; ++frame)
        from->update(0.1f);
    ASSERT_TRUE(from->getAffectorManager()->getAffectors().empty());

    // The hen is away: taking it into a yard without its class is refused.
    AnimalYard* pond = makeYard(5.0f, {"fish"});
    // The pond has a group for fish only. Naming the failed condition ties the check to the
    // missing group, so another assertion on the way would not pass for it.
    EXPECT_ASSERTION(pond->addAnimal(hen), "pAnimalGroup");

    place(hen, to, Ogre::Vector2(1.0f, 1.0f));
    EXPECT_EQ(hen->getYard(), to);
    EXPECT_EQ(hen->getTraits()->home, static_cast<int>(to->getHome()->getGuid()));
    // The total counts both placings: the hen is registered again on its return, since taking it
    // had removed its pick entity.
    EXPECT_EQ(mPicks.added.size(), 2u);
    hen->getSteering().turnOn(SteeringBehavior::SB_WANDER | SteeringBehavior::SB_WALL_AVOIDANCE);
    for (int frame = 0; frame < 30; ++frame)
        to->update(0.1f);
    EXPECT_TRUE(hen->getAffectorProcessor().getAffectors().empty());
    EXPECT_TRUE(isInsideBoundary(*to->getBoundary(), hen->getPosition(), 0.0f));
}

TEST_F(AnimalScene, AFlockOfHensKeepsTogetherInsideItsYardForAMinute)
{
    const float half = 4.0f;
    AnimalYard* yard = makeYard(half, {"hen"});
    std::vector<Animal*> hens;
    for (int i = 0; i < 10; ++i)
    {
        Animal* hen = make("hen", i % 2 ? "white" : "brown");
        // The hens start on a grid 0.8 apart, four to a row, with integer division choosing the
        // row. Hen 9 has column 1 and row 2, which puts it at (-0.4, 0.8).
        place(hen, yard, Ogre::Vector2((i % 4 - 1.5f) * 0.8f, (i / 4 - 1) * 0.8f));
        hen->getSteering().turnOn(SteeringBehavior::SB_WALL_AVOIDANCE | SteeringBehavior::SB_SEPARATION |
                                  SteeringBehavior::SB_ALIGNMENT | SteeringBehavior::SB_COHESION |
                                  SteeringBehavior::SB_WANDER);
        hens.push_back(hen);
    }
    const float radius = hens[0]->getRadius();
    float travelled = 0.0f;
    for (int frame = 0; frame < 60 * 30; ++frame)
    {
        std::vector<Ogre::Vector2> before;
        for (Animal* hen : hens)
            before.push_back(hen->getPosition());
        yard->update(1.0f / 30.0f);
        for (size_t i = 0; i < hens.size(); ++i)
        {
            travelled += before[i].distance(hens[i]->getPosition());
            // The margin is a hair under the body radius, so a hen pressed against the wall passes
            // and one whose body crosses it fails. Checking on each of the 1800 frames catches a
            // brief escape that a check at the end would miss.
            ASSERT_TRUE(isInsideBoundary(*yard->getBoundary(), hens[i]->getPosition(), radius * 0.99f))
                << "frame " << frame << " hen " << i << " at " << hens[i]->getPosition();
        }
    }
    // They walked, not stood, and stayed one flock around their centre.
    EXPECT_GT(travelled, 10.0f);
    // The distance walked is summed over ten hens, so 10 units mean only one unit each on average.
    // The centre is read from the group once the last update is done.
    const Ogre::Vector2 centre = yard->getGroupManager()->findGroup("hen")->getCentre();
    for (Animal* hen : hens)
        EXPECT_LT(hen->getPosition().distance(centre), half * 1.5f);
}

TEST_F(AnimalScene, TheYardManagerFindsYardsByHomeAndGuidAndRemovesThemWithTheirAnimals)
{
    Game::AnimalYardManager manager;
    PlainHome coop;
    PlainHome corral;
    coop.setHeight(0.0f);
    // The yard belongs to the home: asking again for the same home returns the same yard, while a
    // second home gets its own.
    AnimalYard* coopYard = manager.getOrCreateYard(&coop);
    EXPECT_EQ(manager.getOrCreateYard(&coop), coopYard);
    AnimalYard* corralYard = manager.getOrCreateYard(&corral);
    EXPECT_NE(corralYard, coopYard);
    EXPECT_EQ(manager.findYard(&corral), corralYard);
    EXPECT_EQ(manager.findYardByGuid(coop.getGuid()), coopYard);
    EXPECT_EQ(manager.findYardByGuid(0), nullptr);

    Game::buildBoundaryAroundPoints(coopYard->getBoundary(), squareOf(3.0f), Ogre::Quaternion::IDENTITY, 0.0f);
    // The test gives the yard its hen group itself, and this must come before placeAnimal, since
    // adding an animal whose species has no group is an assertion.
    coopYard->getGroupManager()->addGroup(new Game::AnimalGroup("hen"));
    Animal* hen = make("hen", "white");
    adopt(hen);
    Game::AnimalMoverInterface::placeAnimal(hen, &coop, &mPicks, Ogre::Vector2::ZERO);
    EXPECT_EQ(hen->getYard(), coopYard);
    EXPECT_EQ(hen->getTraits()->home, static_cast<int>(coop.getGuid()));
    Animal* stray = make("hen", "brown");
    PlainHome barn;
    EXPECT_ASSERTION(Game::AnimalMoverInterface::placeAnimal(stray, nullptr, &mPicks, Ogre::Vector2::ZERO),
                     "pAnimal&&pAnimalHome&&pInterface");
    // The barn is a valid home, but no yard was created for it. Placing an animal looks a yard up
    // and does not create one, so this fails on a later condition than the null home above.
    EXPECT_ASSERTION(Game::AnimalMoverInterface::placeAnimal(stray, &barn, &mPicks, Ogre::Vector2::ZERO),
                     "pAnimalYard");
    manager.update(0.1f);

    manager.removeYard(&coop);
    EXPECT_EQ(manager.findYard(&coop), nullptr);
    EXPECT_EQ(manager.getYards().size(), 1u);
    EXPECT_EQ(mPicks.removed.size(), 1u) << "the destroyed hen left picking";
    // Removing a yard twice is an exception and not a silent success, so callers must know that
    // the home still has one.
    EXPECT_QOR_EXCEPTION(manager.removeYard(&coop), "AnimalYard doesn't exist for this AnimalHome.");
}

TEST(AnimalTraitsTest, TypeNamesSplitAtTheFirstUnderscore)
{
    struct Case
    {
        const char* typeName;
        const char* species;
        const char* variant;
    };
    // Only the first underscore divides the name; later ones stay in the variant, and the variant
    // may be empty. Joining both parts again must give back the same name, "fish_" with its
    // trailing underscore included.
    const Case cases[] = {
        {"cow_brown", "cow", "brown"},
        {"hen_white_big", "hen", "white_big"},
        {"fish_", "fish", ""},
    };
    for (const Case& test : cases)
    {
        const Game::AnimalTraits traits(test.typeName);
        EXPECT_EQ(traits.species, test.species) << test.typeName;
        EXPECT_EQ(traits.variant, test.variant) << test.typeName;
        EXPECT_EQ(traits.getTypeName(), test.typeName);
    }
    EXPECT_ASSERTION(Game::AnimalTraits("cow"), "pos != std::string::npos");
}

TEST(AnimalTraitsTest, TheLevelStopsAtSix)
{
    Game::AnimalTraits traits("sheep_white");
    EXPECT_EQ(traits.level, 0);
    // Ten raises from level 0 reach 6 after the sixth, and the last four change nothing. Checking
    // the plain number beside the constant makes a changed maximum show up here.
    for (int raise = 0; raise < 10; ++raise)
        traits.raiseLevel();
    EXPECT_EQ(traits.level, Game::AnimalTraits::kMaxLevel);
    EXPECT_EQ(traits.level, 6);
}

} // namespace
