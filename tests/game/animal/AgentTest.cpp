/*
 * Checks how an agent looks for the nearest threat and the nearest prey, keeps them and reports to
 * a listener. A test sets a relation (lists of threat and prey bodies) and a listener on a body,
 * then calls update() on its agent, which searches the groups, stores what it found and tells the
 * result. Relation, lists and listener are the test's own locals, reached through pointers. The
 * search itself is also tested alone, through findNearest.
 */
#include "game/animal/Agent.h"
#include "tests/game/animal/SteeringFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

using namespace Game;
using AnimalTest::RelationLog;
using AnimalTest::StandInBody;

namespace
{

class AgentTest : public AnimalTest::BodyScene
{
};

typedef std::vector<std::string> Calls;

TEST_F(AgentTest, TheAgentReportsTheNearestThreatAndPreyOnEveryCheck)
{
    // threatRangeSq 4 (2 units), pursuitRangeSq 9 (3 units).
    StandInBody* hen = makeBody(Ogre::Vector2(0, 0));
    StandInBody* fox = makeBody(Ogre::Vector2(5, 0));
    StandInBody* otherFox = makeBody(Ogre::Vector2(0, 6));
    StandInBody* worm = makeBody(Ogre::Vector2(0, -5));
    SteerableList foxes, worms;
    foxes.add(fox);
    // Stays 6 away throughout, so it is never in range and must not hide the nearer fox.
    foxes.add(otherFox);
    worms.add(worm);
    GroupRelation relation;
    relation.threatGroups = {&foxes};
    relation.preyGroups = {&worms};
    RelationLog log;
    hen->relation = &relation;
    hen->listener = &log;
    Agent& agent = hen->getAgent();

    struct Case
    {
        Ogre::Vector2 fox, worm;
        Steerable* threat;
        Steerable* prey;
        Calls calls;
    };
    // Squared distances are compared strictly: a fox at 1.9 gives 3.61, below 4, and is a threat,
    // while at 2 it gives exactly 4 and is none. Likewise the worm counts at 2.9 (8.41 below 9)
    // but not at 3.
    const Case cases[] = {
        {{5, 0}, {0, -5}, nullptr, nullptr, {"threat gone", "prey gone"}},
        {{1.9f, 0}, {0, -5}, fox, nullptr, {"threat near", "prey gone"}},
        // Told again though nothing changed.
        {{1.9f, 0}, {0, -5}, fox, nullptr, {"threat near", "prey gone"}},
        // Exactly at the range counts as out of it.
        {{2, 0}, {0, -2.9f}, nullptr, worm, {"threat gone", "prey near"}},
        {{2, 0}, {0, -3}, nullptr, nullptr, {"threat gone", "prey gone"}},
    };
    for (const Case& c : cases)
    {
        fox->place(c.fox);
        worm->place(c.worm);
        log.calls.clear();
        agent.update();
        EXPECT_EQ(agent.getThreat(), c.threat) << c.fox;
        EXPECT_EQ(agent.getPursuitedAnimal(), c.prey) << c.worm;
        EXPECT_EQ(log.calls, c.calls) << c.fox << " " << c.worm;
    }
}

TEST_F(AgentTest, AnAgentWithoutRelationsOrThreatGroupsTellsNothing)
{
    StandInBody* cow = makeBody(Ogre::Vector2(0, 0));
    StandInBody* calf = makeBody(Ogre::Vector2(1, 0));
    SteerableList calves;
    calves.add(calf);
    RelationLog log;
    cow->listener = &log;

    // The group has no relation record.
    cow->getAgent().update();
    EXPECT_TRUE(log.calls.empty());

    // Prey only: the threat pair is never told, and the prey check runs.
    GroupRelation relation;
    relation.preyGroups = {&calves};
    cow->relation = &relation;
    cow->getAgent().update();
    EXPECT_EQ(log.calls, Calls{"prey near"});

    // Prey groups gone: the prey found last stays.
    relation.preyGroups.clear();
    log.calls.clear();
    cow->getAgent().update();
    EXPECT_TRUE(log.calls.empty());
    // Without prey groups the check is skipped altogether, so the stored prey is neither searched
    // anew nor reset.
    EXPECT_EQ(cow->getAgent().getPursuitedAnimal(), calf);
}

TEST_F(AgentTest, TheNearestBodyIsTheFirstOfEquals)
{
    StandInBody* seeker = makeBody(Ogre::Vector2(0, 0));
    StandInBody* a = makeBody(Ogre::Vector2(3, 0));
    StandInBody* b = makeBody(Ogre::Vector2(0, 2));
    StandInBody* c = makeBody(Ogre::Vector2(-2, 0));
    SteerableList first, second, empty;
    first.add(a);
    first.add(b);
    second.add(c);
    // b and c are both 2 away, so the order of the lists decides between them; a comes first in
    // its list but is 3 away.
    EXPECT_EQ(Agent::findNearest(*seeker, {&first, &second}), b);
    EXPECT_EQ(Agent::findNearest(*seeker, {&second, &first}), c);
    EXPECT_EQ(Agent::findNearest(*seeker, {&empty}), nullptr);
    EXPECT_EQ(Agent::findNearest(*seeker, {}), nullptr);

    // A seeker among the candidates would be its own nearest at distance 0, so the lists must not
    // contain it.
    first.add(seeker);
    EXPECT_ASSERTION(Agent::findNearest(*seeker, {&first}), "pSeekingAnimal != pAnimal");
}

} // namespace
