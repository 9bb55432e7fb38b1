/*
 * Runs the goals that take birds into, onto and out of a coop, those that animals follow while a
 * worker tends them, and the one that keeps chicks in line. A test either hands a goal to an
 * animal's brain and lets the scene live frame by frame, or drives a goal it holds itself until a
 * phase or the end is reached. The home's count of free coop places is shared by the birds of a
 * test, and a walk into the coop takes its place before the first frame, so the count must be set
 * before the goal is made. Loops over time carry a limit, so a goal that never ends fails an
 * expectation instead of hanging the run.
 */
#include "game/animal/AnimalGoals.h"
#include "game/animal/Brain.h"
#include "game/animal/CoopGoals.h"
#include "game/animal/MaintenanceGoals.h"
#include "game/core/OgreUtils.h"
#include "game/work/WorkerAssignment.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/MindsFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Game::Animal;

/// The worker's side of a maintenance: it counts the refusals that ended.
class CountingVisitor : public Game::CorralVisitor
{
public:
    void onVisitStarted(Game::AnimalHome*) override {}
    void onRefusalEnded() override { ++refusalsEnded; }
    Animal* getAnimal() override { return nullptr; }
    Ogre::Vector2 getWorkerPosition() override { return workerPosition; }
    Game::Dummy* getWorkerDummy() override { return nullptr; }

    // Compared with an exact number after the goal has run, been cancelled and been destroyed, so
    // an end reported twice shows up as 2.
    int refusalsEnded = 0;
    // In the scene's coordinates, not relative to the cow; each case sets it before its goal is
    // made.
    Ogre::Vector2 workerPosition = Ogre::Vector2::ZERO;
};

class CoopGoals : public AnimalTest::MindsScene
{
protected:
    // The cast is unchecked: the animal must have been made with a HenBrain.
    Game::HenBrain* henBrainOf(Animal* hen) { return static_cast<Game::HenBrain*>(hen->getBrain()); }
};

TEST_F(CoopGoals, AHenWalksIntoTheCoopSettlesKeepsItsPlaceAndComesOutAgain)
{
    // With a single place, taking it shows as 0 and giving it back as 1.
    mHome->setFreeCoopPlaces(1);
    Animal* hen = make("hen", "white", new Game::HenBrain, Ogre::Vector2(-1.0f, 1.0f));
    Game::HenBrain* brain = henBrainOf(hen);
    brain->addSubgoal(new Game::GoalGoToCoop(hen));
    EXPECT_EQ(mHome->getFreeCoopPlaces(), 0) << "the walk takes the place";

    bool settled = false;
    float time = 0.0f;
    // A stay in the coop lasts up to 60 s, so 80 s leaves 20 s for the walk in and the way out.
    for (; time < 80.0f; time += kFrame)
    {
        live(kFrame);
        // The flag limits these checks to the first frame in the coop, when the hen has just
        // reached the ladder.
        if (brain->isInCoop() && !settled)
        {
            settled = true;
            // The distance is squared: 0.01 means within 0.1 of the ladder.
            EXPECT_LT(hen->getPosition().squaredDistance(mHome->ladder), 0.01f);
            EXPECT_TRUE(hen->isMovementLocked());
            EXPECT_EQ(frontOf(*brain), "GoalGoToCoop");
        }
        // Without the flag the loop would stop on its first frame, before the hen has gone in.
        if (settled && !brain->isInCoop())
            break;
    }
    EXPECT_TRUE(settled);
    // Still true here if the loop ran out of time instead of breaking off.
    EXPECT_FALSE(brain->isInCoop()) << "out again within " << time << " s";
    EXPECT_EQ(mHome->getFreeCoopPlaces(), 0) << "a hen that made it in keeps its place";
    // Out of the coop it faces away from the ladder (whose heading is +z).
    live(kFrame);
    // The heading's second component is the world's z, so -1 is the opposite of the ladder's +z.
    AnimalTest::expectNear(hen->getHeading(), Ogre::Vector2(0.0f, -1.0f), "away from the ladder");
}

TEST_F(CoopGoals, AHenWhoseWalkIsPreemptedAndDroppedGivesItsPlaceBack)
{
    mHome->setFreeCoopPlaces(1);
    Animal* hen = make("hen", "white", new Game::HenBrain, Ogre::Vector2(-3.0f, 0.0f));
    Game::Brain* brain = hen->getBrain();
    brain->addSubgoal(new Game::GoalGoToCoop(hen));
    // Long enough to start the walk but not to finish it; the two subgoals counted below depend on
    // that.
    live(0.5f);
    // The new goal goes to the front and the walk moves behind it, still holding its place.
    brain->addSubgoal(new Game::GoalIdle(hen, 1.0f));
    ASSERT_EQ(brain->getSubgoals().size(), 2u);
    EXPECT_EQ(brain->getSubgoals().back()->getStatus(), Game::GS_INACTIVE) << "terminated, waiting behind";
    EXPECT_EQ(mHome->getFreeCoopPlaces(), 0);
    // Dropping the unfinished walk is what returns the place, not its interruption: the count is 0
    // before this call and 1 after it.
    brain->clearSubgoals("", false);
    EXPECT_EQ(mHome->getFreeCoopPlaces(), 1);
}

TEST_F(CoopGoals, TheCockFliesOntoTheRoofFromTheFenceWithoutTakingAPlace)
{
    mHome->setFreeCoopPlaces(2);
    Animal* cock = make("hen", "cock", new Game::HenBrain, Ogre::Vector2(0.0f, 2.0f));
    Game::HenBrain* brain = henBrainOf(cock);
    brain->addSubgoal(new Game::FlyOnCoop(cock));
    EXPECT_EQ(mHome->getFreeCoopPlaces(), 2);
    float time = 0.0f;
    // The clock is not reset between the two loops, so the later limits count from the start of
    // the flight.
    while (!brain->isInCoop() && time < 10.0f)
    {
        live(kFrame);
        time += kFrame;
    }
    ASSERT_TRUE(brain->isInCoop());
    EXPECT_LT(cock->getPosition().squaredDistance(mHome->fence), 0.01f);
    // On the roof for 5 to 10 s, then it flies down.
    while (brain->isInCoop() && time < 30.0f)
    {
        live(kFrame);
        time += kFrame;
    }
    EXPECT_FALSE(brain->isInCoop());
    // At most 10 s to get onto the roof and at most 10 s on it stay within 20 s.
    EXPECT_LT(time, 20.0f);
}

TEST_F(CoopGoals, BirdsStayInOrOnTheCoopAsLongAsTheirKindDrawsIt)
{
    struct Case
    {
        const char* look;
        bool flies;              ///< onto the roof rather than into the coop
        float shortest, longest; ///< seconds of the stay
    };
    const Case cases[] = {
        {"white", false, 10.0f, 60.0f},
        {"cock", true, 5.0f, 10.0f},
    };
    for (const Case& test : cases)
    {
        std::vector<float> stays;
        // Twelve draws per kind give a spread wide enough to test both ends of its range; fixed
        // seeds make the draws repeatable.
        for (std::uint32_t seed = 1; seed <= 12; ++seed)
        {
            QOR::seedRandom(seed);
            // A hen that settled keeps its place, so without this the count would still be 0 for
            // the next seed's hen.
            mHome->setFreeCoopPlaces(1);
            Animal* bird = make("hen", test.look, new Game::HenBrain, Ogre::Vector2(-1.0f, 1.0f));
            Game::HenBrain* brain = henBrainOf(bird);
            const std::string goal = test.flies ? "FlyOnCoop" : "GoalGoToCoop";
            if (test.flies)
                brain->addSubgoal(new Game::FlyOnCoop(bird));
            else
                brain->addSubgoal(new Game::GoalGoToCoop(bird));
            float time = 0.0f;
            while (!brain->isInCoop() && time < 20.0f)
            {
                live(kFrame);
                time += kFrame;
            }
            ASSERT_TRUE(brain->isInCoop()) << test.look;
            // Settled: the stay lasts until the goal ends and the bird sets out again.
            float stay = 0.0f;
            // Ends when the goal leaves the front of the brain. The 100 s limit lies above the
            // longest stay, so a goal that never ends fails the upper bound.
            while (frontOf(*brain) == goal && stay < 100.0f)
            {
                live(kFrame);
                stay += kFrame;
            }
            stays.push_back(stay);
            // The home and the yard must let go of the bird while the pointer is still valid, so
            // the delete comes last.
            mHome->forget(*bird);
            mYard->removeAnimal(bird);
            delete bird;
        }
        const auto range = std::minmax_element(stays.begin(), stays.end());
        EXPECT_GE(*range.first, test.shortest) << test.look;
        // The stay is counted in whole frames and may overrun the drawn time slightly, hence two
        // frames of slack.
        EXPECT_LE(*range.second, test.longest + 2.0f * kFrame) << test.look;
        // The extremes must fall in the outer quarters, which a constant stay could not do. For
        // the hen a quarter is (60 - 10) / 4 = 12.5, so the shortest stay is under 22.5 s and the
        // longest over 47.5 s; for the cock it is 1.25, giving 6.25 s and 8.75 s.
        const float quarter = (test.longest - test.shortest) / 4.0f;
        EXPECT_LT(*range.first, test.shortest + quarter) << test.look;
        EXPECT_GT(*range.second, test.longest - quarter) << test.look;
    }
}

TEST_F(CoopGoals, CoopGoalsNeedAHenBrainAndAHomeThatIsACoop)
{
    Animal* fish = make("fish", "general", new Game::StupidBrain);
    EXPECT_ASSERTION(Game::findHenBrain(fish), "pHenBrain");

    /// A home that offers the animals nothing.
    class BareHome : public Game::AnimalHome
    {
    public:
        bool hasAnimals() const override { return false; }
    };
    // Declared before the yard that points to it, so it is destroyed after that yard.
    BareHome bare;
    Game::AnimalYard yard(&bare, nullptr);
    yard.getGroupManager()->addGroup(new Game::AnimalGroup("hen"));
    Animal* hen = make("hen", "white", new Game::HenBrain);
    // The hen was made in the scene's yard and has to leave it before it joins the other one.
    mYard->removeAnimal(hen);
    yard.addAnimal(hen);
    // Constructing the walk is enough to be refused, as the place is asked for there; the flight
    // below is also processed for a frame.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { Game::GoalGoToCoop walk(hen); }), "takeCoopPlace");
    EXPECT_EQ(bare.getFreeCoopPlaces(), 0) << "a refused walk takes no place";
    EXPECT_EQ(OrvalenTest::qorMessage([&] {
                  Game::FlyOnCoop flight(hen);
                  flight.process(kFrame);
              }),
              "getCoopFencePosition");
    // A bird carried off to a home that is no coop has nothing to turn away from.
    const Ogre::Vector2 heading = hen->getHeading();
    Game::FlyDownOfCoop down(hen);
    EXPECT_NO_THROW(down.cancel());
    AnimalTest::expectNear(hen->getHeading(), heading, "unturned");
}

TEST_F(CoopGoals, TheWaitForAWorkerEndsAfterFiftySecondsInAllAndLeavesTheBrain)
{
    Animal* horse = make("horse", "bay", new Game::HorseBrain);
    mHome->setBusy(true);
    Game::Brain* brain = horse->getBrain();
    brain->addSubgoal(new Game::GoalWaitforMaintain(horse));
    // 49 s and then 2 s more put the two checks on either side of the 50 s limit.
    live(49.0f);
    EXPECT_EQ(frontOf(*brain), "GoalWaitforMaintain") << "the waiting animation replays meanwhile";
    live(2.0f);
    EXPECT_NE(frontOf(*brain), "GoalWaitforMaintain") << "the wait is over and the horse chose again";

    // A second wait, run outside the brain, measures the length itself; the 60 s limit leaves room
    // to notice an overrun.
    Game::GoalWaitforMaintain wait(horse);
    const float time = runToEnd(wait, horse, 60.0f);
    EXPECT_EQ(wait.getStatus(), Game::GS_COMPLETED);
    EXPECT_NEAR(time, 50.0f, 0.1f);
}

TEST_F(CoopGoals, AnAcknowledgementAlternatesItsAnimationWithTwentySecondsOfStandingStill)
{
    // The cow gets no brain, so the goal under test is driven by hand alone.
    Animal* cow = make("cow", "brown", nullptr);
    Game::GoalAcknowledgeMaintain acknowledge(cow);
    run(acknowledge, cow, 1);
    EXPECT_EQ(acknowledge.getPhase(), 0);
    // "milking-yes" lasts 1 s, then the cow stands still ("milking-idle", 3 s cycles) for 21 s.
    run(acknowledge, cow, int(2.0f / kFrame));
    EXPECT_EQ(acknowledge.getPhase(), 1);
    EXPECT_EQ(acknowledge.getFrontSubgoal()->getName(), "GoalMaintainIdle");
    // Counts from the start of the acknowledgement, not of the standing still, as 2 s have already
    // run. The pause of 20 s ends with a whole 3 s cycle, at 21 s; with the 1 s animation before
    // it that makes about 22 s, between the bounds below.
    float still = 2.0f;
    while (acknowledge.getPhase() == 1 && still < 40.0f)
    {
        run(acknowledge, cow, 1);
        still += kFrame;
    }
    EXPECT_EQ(acknowledge.getPhase(), 0) << "acknowledging again";
    EXPECT_GT(still, 21.0f);
    EXPECT_LT(still, 23.0f);
    // The alternation has no end of its own; the goal stays open after a full round.
    EXPECT_NE(acknowledge.getStatus(), Game::GS_COMPLETED);

    for (const char* telegram : {Game::kClosestRepulsionChangeTelegram, Game::kMaintainFinishedTelegram})
        EXPECT_TRUE(acknowledge.handleMessage(Game::Telegram(telegram))) << telegram;
    EXPECT_FALSE(acknowledge.handleMessage(Game::Telegram(Game::kClosestAttractionChangeTelegram)));
}

TEST_F(CoopGoals, MaintenanceAnimationsFollowTheSpecies)
{
    struct Case
    {
        std::string species;
        Game::MaintenanceAnimation which;
        std::string state;
    };
    const Case cases[] = {
        {"cow", Game::MA_WAIT, "milking"},
        {"horse", Game::MA_WAIT, "idle"},
        {"sheep", Game::MA_WAIT, "cut"},
        {"cow", Game::MA_ACKNOWLEDGE, "milking-yes"},
        {"horse", Game::MA_REFUSE, "grooming-no"},
        {"sheep", Game::MA_IDLE, "cut-idle"},
        {"hen", Game::MA_WAIT, ""},
    };
    // The lookup needs only the species' name, so no animal is made.
    for (const Case& test : cases)
        EXPECT_EQ(Game::getMaintenanceAnimation(test.species, test.which), test.state) << test.species;
}

TEST_F(CoopGoals, ARefusingCowEscapesAfterItsRefusalTimeAndTheWorkerHearsTheEnd)
{
    struct Case
    {
        std::string name;
        Ogre::Vector2 at;     ///< the cow faces +z from here
        Ogre::Vector2 worker; ///< where the worker stands, from the cow
        bool keepGoals;       ///< the maintenance finished with its goals kept
        float refusal;
        float escape;
        float minSeconds; ///< the goal's end
        float maxSeconds;
        // 0 while refusing, 1 once escaping.
        int phaseAtEnd;
        int refusalsEnded;
    };
    // Each case takes about 3 s of refusal and 2 s of escape or further refusal, 5 s in all, which
    // the window of 4.9 to 5.5 s allows for.
    const Case cases[] = {
        // Refuses (1 s cycles) until the first animation end after 3 s, then escapes for 2 s.
        {"escapes", {0.0f, -3.0f}, {-1.5f, 0.0f}, false, 3.0f, 2.0f, 4.9f, 5.5f, 1, 1},
        {"finished, goals kept", {0.0f, -3.0f}, {-1.5f, 0.0f}, true, 3.0f, 2.0f, 4.9f, 5.5f, 1, 0},
        // A worker standing on the cow's own spot gives no direction away from him: it escapes ahead all the same.
        {"the worker on its spot", {0.0f, -3.0f}, {0.0f, 0.0f}, false, 3.0f, 2.0f, 4.9f, 5.5f, 1, 1},
        // Facing the fence: no way to escape, so it refuses 2 s more instead.
        {"cornered", {0.0f, 4.0f}, {-1.5f, 0.0f}, false, 3.0f, 2.0f, 4.9f, 5.5f, 0, 1},
    };
    mHome->buildGrid(5);
    for (const Case& test : cases)
    {
        Animal* cow = make("cow", "brown", nullptr, test.at);
        // Facing +z, the cow at y = -3 has open ground ahead, while the one at y = 4 has the
        // fence.
        cow->getNode()->setOrientation(OgreUtils::getHeadingQuaternion(Ogre::Vector2(0.0f, 1.0f)));
        CountingVisitor visitor;
        visitor.workerPosition = test.at + test.worker;
        {
            // The inner block destroys the goal before the visitor's count is read and before the
            // cow is forgotten.
            Game::GoalFailedMaintain refusal(cow, &visitor, test.refusal, test.escape);
            // Sent before the first frame, with true for keeping the goals: the refusal still runs
            // its full course, but the worker is not told of its end.
            if (test.keepGoals)
                refusal.handleMessage(Game::Telegram(Game::kMaintainFinishedTelegram, true));
            const float time = runToEnd(refusal, cow, 30.0f);
            EXPECT_EQ(refusal.getStatus(), Game::GS_COMPLETED) << test.name;
            EXPECT_GE(time, test.minSeconds) << test.name;
            EXPECT_LE(time, test.maxSeconds) << test.name;
            EXPECT_EQ(refusal.getPhase(), test.phaseAtEnd) << test.name;
            if (test.phaseAtEnd == 1)
            {
                EXPECT_GT(cow->getPosition().y, test.at.y) << test.name << ": away along its heading";
            }
            // Cancelling a completed refusal must not report its end again; the exact count below
            // would show it.
            refusal.cancel();
        }
        EXPECT_EQ(visitor.refusalsEnded, test.refusalsEnded) << test.name;
        // The first three cases start from the same spot, so the cow of a finished case is hidden
        // and dropped from the home's records.
        cow->setVisible(false);
        mHome->forget(*cow);
    }
    EXPECT_ASSERTION({ Game::GoalFailedMaintain nobody(make("cow", "brown", nullptr), nullptr, 1.0f, 1.0f); },
                     "mpCorralVisitor");
}

TEST_F(CoopGoals, ChicksFollowTheChickAheadOrLeadTheLine)
{
    // The order of making is the order of the line: leader, follower, then the far chick.
    Animal* leader = make("chicken", "yellow", nullptr, Ogre::Vector2(0.0f, 0.0f));
    leader->getNode()->setOrientation(OgreUtils::getHeadingQuaternion(Ogre::Vector2(1.0f, 0.0f)));
    // The follower stands where it would go: 0.3 behind the chick ahead.
    Animal* follower = make("chicken", "yellow", nullptr, Ogre::Vector2(-0.3f, 0.0f));
    Animal* far = make("chicken", "yellow", nullptr, Ogre::Vector2(3.0f, 3.0f));

    Game::GoalMoveInFormation lead(leader);
    lead.activate();
    ASSERT_NE(lead.getFrontSubgoal(), nullptr);
    ASSERT_EQ(lead.getFrontSubgoal()->getName(), "GoalGoToPlace");
    const Ogre::Vector2 step =
        static_cast<const Game::GoalGoToPlace*>(lead.getFrontSubgoal())->getTarget() - leader->getPosition();
    EXPECT_GE(step.length(), 0.5f);
    EXPECT_LE(step.length(), 1.5f);
    // The leader may turn from its +x heading by up to pi * pi / 10, about 0.99 radians or 57
    // degrees, so the cosine must be at least about 0.55.
    EXPECT_GE(step.normalisedCopy().dotProduct(Ogre::Vector2::UNIT_X),
              std::cos(Ogre::Math::PI * Ogre::Math::PI / 10.0f));

    Game::GoalMoveInFormation follow(follower);
    follow.activate();
    EXPECT_EQ(follow.getFrontSubgoal()->getName(), "GoalIdle") << "already behind the chick ahead";

    // The third chick follows the second: it walks to 0.3 behind it.
    Game::GoalMoveInFormation line(far);
    line.activate();
    ASSERT_EQ(line.getFrontSubgoal()->getName(), "GoalGoToPlace");
    // Measured from the chick directly ahead, not from the leader.
    AnimalTest::expectNear(static_cast<const Game::GoalGoToPlace*>(line.getFrontSubgoal())->getTarget(),
                           follower->getPosition() - follower->getHeading() * 0.3f, "behind the second chick");

    // A chick that comes too close makes the follower step half a unit away, once.
    follow.process(kFrame);
    ASSERT_EQ(follow.getFrontSubgoal()->getName(), "GoalGoToPlace");
    const Ogre::Vector2 away =
        static_cast<const Game::GoalGoToPlace*>(follow.getFrontSubgoal())->getTarget() - follower->getPosition();
    EXPECT_NEAR(away.length(), 0.5f, 1e-3f);
    // The goal's address is kept so that the next frame can tell the same escape from a new one
    // with an equal target.
    const Game::Goal<Animal>* escape = follow.getFrontSubgoal();
    follow.process(kFrame);
    EXPECT_EQ(follow.getFrontSubgoal(), escape) << "the same chick does not start a new escape";
}

} // namespace
