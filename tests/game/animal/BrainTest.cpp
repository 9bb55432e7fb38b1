/*
 * Runs the brains of the different species inside a small scene and checks which goals they
 * choose, how long these last, which steering they switch on and how they answer telegrams,
 * threats and maintenance. A brain chooses when it is processed and keeps its goals in a list
 * whose front is the one at work, so most checks read that front by name. Choices are partly
 * random; where the outcome depends on draws, the tests repeat them and judge the whole run. The
 * home's state is shared by the animals of a test and steers the choice, so it is set before the
 * brain is processed.
 */
#include "game/animal/Affector.h"
#include "game/animal/AffectorProcessor.h"
#include "game/animal/AnimalGoals.h"
#include "game/animal/Brain.h"
#include "game/animal/CoopGoals.h"
#include "game/animal/DebugLabel.h"
#include "game/animal/MaintenanceGoals.h"
#include "game/animal/SteeringBehavior.h"
#include "game/core/DebugDrawRegistry.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/MindsFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using Game::Animal;
using Game::SteeringBehavior;

/// The brain of a species, as the animal factory chooses it.
Game::Brain* brainFor(const std::string& species)
{
    // Hens, ducks and turkeys share one brain. The species "chicken" has its own further down,
    // which is not the same as a hen whose look is "chicken": that one keeps the hen's brain.
    if (species == "hen" || species == "duck" || species == "turkey")
        return new Game::HenBrain;
    if (species == "cow")
        return new Game::CowBrain;
    if (species == "horse")
        return new Game::HorseBrain;
    if (species == "sheep")
        return new Game::SheepBrain;
    if (species == "chicken")
        return new Game::ChickenBrain;
    // Every species not named above ends up here; the tests use it for fish. Each call returns a
    // new object, which the tests hand to make and do not delete themselves.
    return new Game::StupidBrain;
}

// Adds sampling to the scene: one situation is replayed with many seeds, each time with a new
// animal, and the goal chosen first is collected or inspected.
class Brains : public AnimalTest::MindsScene
{
protected:
    /** The goals the brain of a new animal chooses first, over a run of
        random draws, in the situation the setup makes. */
    std::set<std::string> firstChoices(const std::string& species, const std::string& look,
                                       const std::function<void(Animal*)>& setup)
    {
        // A set, because only the kinds of goal matter and not how often each came up over the
        // run.
        std::set<std::string> chosen;
        eachFirstChoice(species, look, setup, [&](const Game::Goal<Animal>& goal) { chosen.insert(goal.getName()); });
        return chosen;
    }
    /// Shows each first choice to the looker, over the same run of draws.
    void eachFirstChoice(const std::string& species, const std::string& look, const std::function<void(Animal*)>& setup,
                         const std::function<void(const Game::Goal<Animal>&)>& looker)
    {
        // The seeds are fixed, so a run gives the same choices each time. Forty of them are meant
        // to bring up every goal a situation allows, and a test that expects a goal fails if none
        // of them draws it.
        for (std::uint32_t seed = 1; seed <= 40; ++seed)
        {
            Animal* animal = make(species, look, brainFor(species));
            setup(animal);
            // Seeding comes after the animal is made and set up, so that random draws made there
            // cannot shift the numbers the brain chooses with.
            QOR::seedRandom(seed);
            animal->getBrain()->process(kFrame);
            // A brain may end the frame without a goal. The looker is then not called, so it can
            // rely on getting a real goal.
            if (const Game::Goal<Animal>* front = animal->getBrain()->getFrontSubgoal())
                looker(*front);
            // The home and the yard outlive the animal, so both have to let go of it before the
            // delete. Without this the next round would work with pointers to a dead animal, such
            // as the one a setup stored in maintained.
            mHome->maintained = nullptr;
            mHome->forget(*animal);
            mYard->removeAnimal(animal);
            delete animal;
        }
    }
};

/// A goal that stands in for a brain's answer to repulsion: it counts the repulsion telegrams it hears.
struct RepulsionEar : public Game::GoalIdle
{
    using GoalIdle::GoalIdle;
    // Answers true to every telegram but counts only the repulsion ones, so other traffic does not
    // disturb the count.
    bool handleMessage(const Game::Telegram& telegram) override
    {
        // The comparison yields 0 or 1, which is added to the count.
        heard += telegram == Game::kClosestRepulsionChangeTelegram;
        return true;
    }
    int heard = 0;
};

Game::Affector* repulsorAt(const Ogre::Vector2& at)
{
    // The caller owns the result. It must stay alive for as long as a processor lists it, because
    // processors are given the bare pointer.
    auto* repulsor = new Game::Affector;
    repulsor->setKind(Game::Affector::AK_REPULSOR);
    repulsor->setRadius(10.0f);
    repulsor->setPosition(at);
    return repulsor;
}

// The goals named for a case are the exact union over all seeds: a goal that never comes up fails
// the case, and so does one that is not listed.
TEST_F(Brains, EachSpeciesChoosesItsGoalsByItsSituation)
{
    const auto none = [](Animal*) {};
    // A plain pointer that the setups can copy into their captures; the fixture keeps the
    // ownership.
    AnimalTest::ServicedHome* home = mHome.get();
    // The cast holds only for animals with a HenBrain, so this setup belongs to hens, ducks and
    // turkeys alone.
    const auto inCoop = [](Animal* a) { static_cast<Game::HenBrain*>(a->getBrain())->setInCoop(true); };
    const auto busy = [home](Animal*) { home->setBusy(true); };
    const auto notBusy = [home](Animal*) { home->setBusy(false); };
    // Sets the busy flag as well as the places. The home is shared by all cases, and a flag left
    // over from an earlier one would otherwise decide the choice.
    const auto freePlace = [home](Animal*) {
        home->setBusy(false);
        home->setFreeCoopPlaces(1);
    };
    const auto noPlace = [home](Animal*) {
        home->setBusy(false);
        home->setFreeCoopPlaces(0);
    };
    const auto maintained = [home](Animal* a) { home->maintained = a; };

    struct Case
    {
        std::string situation;
        std::string species;
        std::string look;
        std::function<void(Animal*)> setup;
        std::set<std::string> goals;
    };
    const Case cases[] = {
        {"a fish", "fish", "general", none, {"GoalWander"}},
        {"a hen in its coop, busy",
         "hen",
         "white",
         [&](Animal* a) {
             busy(a);
             inCoop(a);
         },
         {"GoalWait"}},
        {"a hen in its coop",
         "hen",
         "white",
         [&](Animal* a) {
             notBusy(a);
             inCoop(a);
         },
         {"GoalGoOutOfCoop"}},
        {"a cock on its coop",
         "hen",
         "cock",
         [&](Animal* a) {
             notBusy(a);
             inCoop(a);
         },
         {"FlyDownOfCoop"}},
        {"a hen with a free place", "hen", "white", freePlace, {"GoalGoToCoop"}},
        {"a duck with a free place", "duck", "white", freePlace, {"GoalGoToCoop"}},
        {"a hen without a place", "hen", "white", noPlace, {"GoalWander", "GoalIdle"}},
        {"a hen, busy coop",
         "hen",
         "white",
         [&](Animal* a) {
             // The order matters: freePlace clears the busy flag, so busy has to come after it.
             // The hen then stays outside although a place is free.
             freePlace(a);
             busy(a);
         },
         {"GoalWander", "GoalIdle"}},
        {"a hen's chick", "hen", "chicken", freePlace, {"GoalWander", "GoalIdle"}},
        {"the hen's cock", "hen", "cock", freePlace, {"FlyOnCoop", "GoalWander", "GoalIdle"}},
        {"the duck's cock", "duck", "cock", freePlace, {"GoalWander", "GoalIdle"}},
        {"a cow being maintained", "cow", "brown", maintained, {"GoalWaitforMaintain"}},
        {"a cow, busy corral", "cow", "brown", busy, {"GoalLying", "GoalIdle"}},
        {"a cow, free corral", "cow", "brown", notBusy, {"GoalNavRoute", "GoalLying", "GoalIdle"}},
        {"a horse, busy corral", "horse", "bay", busy, {"GoalIdle"}},
        {"a horse, free corral", "horse", "bay", notBusy, {"GoalNavRoute", "GoalIdle"}},
        {"a sheep, busy corral", "sheep", "white", busy, {"GoalLying", "GoalIdle"}},
        {"a chick", "chicken", "yellow", none, {"GoalMoveInFormation"}},
    };
    mHome->buildGrid(5);
    for (const Case& test : cases)
        EXPECT_EQ(firstChoices(test.species, test.look, test.setup), test.goals) << test.situation;
}

TEST_F(Brains, IdlingAndLyingLastAsLongAsTheSpeciesDrawsThem)
{
    AnimalTest::ServicedHome* home = mHome.get();
    const auto busy = [home](Animal*) { home->setBusy(true); };
    const auto noPlace = [home](Animal*) {
        home->setBusy(false);
        home->setFreeCoopPlaces(0);
    };
    struct Case
    {
        std::string species;
        std::string look;
        std::function<void(Animal*)> setup;
        std::string goal;
        float shortest, longest; ///< seconds the brain draws from
    };
    // The spans belong to the goal and the species together: a cow lies for 15 to 45 seconds but
    // idles for 15 to 35, and a hen idles for only 5 to 15.
    const Case cases[] = {
        {"cow", "brown", busy, "GoalLying", 15.0f, 45.0f},   {"cow", "brown", busy, "GoalIdle", 15.0f, 35.0f},
        {"sheep", "white", busy, "GoalLying", 15.0f, 45.0f}, {"horse", "bay", busy, "GoalIdle", 15.0f, 35.0f},
        {"hen", "white", noPlace, "GoalIdle", 5.0f, 15.0f},
    };
    for (const Case& test : cases)
    {
        std::vector<float> seconds;
        eachFirstChoice(test.species, test.look, test.setup, [&](const Game::Goal<Animal>& goal) {
            // The looker sees every first choice of the run, and these situations can allow more
            // than one goal. The others are left out so that they do not mix their times in.
            if (goal.getName() != test.goal)
                return;
            // The first frame has already run off the goal's time.
            if (const auto* lying = dynamic_cast<const Game::GoalLying*>(&goal))
                seconds.push_back(lying->getTimeLeft() + kFrame);
            else if (const auto* idle = dynamic_cast<const Game::GoalIdle*>(&goal))
                seconds.push_back(idle->getTimeLeft() + kFrame);
        });
        const std::string name = test.species + " " + test.goal;
        // Fewer than ten samples out of forty would say little about the span. Stopping here also
        // keeps the code below from reading the extremes of an empty list.
        ASSERT_GE(seconds.size(), 10u) << name;
        const auto range = std::minmax_element(seconds.begin(), seconds.end());
        // The small tolerance covers the rounding from taking a frame off the time and adding it
        // back.
        EXPECT_GE(*range.first, test.shortest - 1e-3f) << name;
        EXPECT_LE(*range.second, test.longest + 1e-3f) << name;
        // The draws reach into both ends of the span.
        const float quarter = (test.longest - test.shortest) / 4.0f;
        // For a lying cow a quarter of the span is 7.5 seconds, so the shortest draw must be below
        // 22.5 and the longest above 37.5. A fixed time in the middle would pass the outer limits
        // but fail here.
        EXPECT_LT(*range.first, test.shortest + quarter) << name;
        EXPECT_GT(*range.second, test.longest - quarter) << name;
    }
}

TEST_F(Brains, BrainsSetTheirSpeciesSteeringWhenTheyChoose)
{
    // The steering kinds are single bits, so several can be joined into one mask and tested
    // together.
    const int group = SteeringBehavior::SB_COHESION | SteeringBehavior::SB_SEPARATION | SteeringBehavior::SB_ALIGNMENT;
    struct Case
    {
        std::string species;
        std::string look;
        int on;
        int off;
    };
    // The "off" mask lists what must be clear after the choice. Zero there means that nothing is
    // checked, as for fish and hens.
    const Case cases[] = {
        {"fish", "general", group | SteeringBehavior::SB_WALL_AVOIDANCE | SteeringBehavior::SB_WANDER, 0},
        {"hen", "white", group | SteeringBehavior::SB_WALL_AVOIDANCE, 0},
        {"cow", "brown", group, SteeringBehavior::SB_SEEK | SteeringBehavior::SB_WANDER},
        {"sheep", "white", 0, group | SteeringBehavior::SB_SEEK | SteeringBehavior::SB_WANDER},
    };
    // A busy home narrows the choice: cows and sheep then only lie or idle, and hens wander or
    // idle. As a hen may do either, wandering is in neither of its masks.
    mHome->setBusy(true);
    for (const Case& test : cases)
    {
        Animal* animal = make(test.species, test.look, brainFor(test.species));
        EXPECT_TRUE(animal->isMovementLocked()) << test.species << ": a brain locks its animal when it gets it";
        // Switched on beforehand so that the check on the "off" mask means something: cows and
        // sheep must clear it themselves when they choose.
        animal->getSteering().turnOn(SteeringBehavior::SB_SEEK);
        animal->getBrain()->process(kFrame);
        EXPECT_TRUE(animal->getSteering().isOn(test.on)) << test.species;
        EXPECT_EQ(animal->getSteering().getFlags() & test.off, 0) << test.species;
        animal->setVisible(false);
    }
}

TEST_F(Brains, ABrainWhoseGoalsEndedChoosesAgainOnTheNextFrame)
{
    Animal* fish = make("fish", "general", new Game::StupidBrain);
    Game::Brain* brain = fish->getBrain();
    brain->process(kFrame);
    const Game::Goal<Animal>* first = brain->getFrontSubgoal();
    ASSERT_NE(first, nullptr);
    // Ten seconds of wandering, then the brain goes inactive and adds a new wander.
    for (int frame = 0; frame < 301 && brain->getStatus() != Game::GS_INACTIVE; ++frame)
        brain->process(kFrame);
    // The loop also ends when its frames run out, so this tells a brain that really went inactive
    // from one that never did.
    EXPECT_EQ(brain->getStatus(), Game::GS_INACTIVE);
    // The finished wander goes with the next frame, and the brain chooses on the one after.
    brain->process(kFrame);
    brain->process(kFrame);
    ASSERT_NE(brain->getFrontSubgoal(), nullptr);
    EXPECT_EQ(frontOf(*brain), "GoalWander");
    // A single goal shows that the finished wander was removed before the new one came, and that
    // they did not pile up.
    EXPECT_EQ(brain->getSubgoals().size(), 1u);
    EXPECT_EQ(brain->getStatus(), Game::GS_ACTIVE);
}

TEST_F(Brains, AnActivatedBrainWithGoalsLeftAddsNoneExceptTheChickens)
{
    struct Case
    {
        std::string species;
        std::string look;
        size_t goals;
    };
    // Each brain already holds one idle goal when it is first processed. The chicken's brain adds
    // its own all the same and ends with two.
    const Case cases[] = {
        {"fish", "general", 1u}, {"hen", "white", 1u}, {"cow", "brown", 1u}, {"chicken", "yellow", 2u}};
    for (const Case& test : cases)
    {
        Animal* animal = make(test.species, test.look, brainFor(test.species));
        // The goal is added before the first frame, so the brain meets it at the moment it becomes
        // active.
        animal->getBrain()->addSubgoal(new Game::GoalIdle(animal, 5.0f));
        animal->getBrain()->process(kFrame);
        EXPECT_EQ(animal->getBrain()->getSubgoals().size(), test.goals) << test.species;
        animal->setVisible(false);
    }
}

TEST_F(Brains, TelegramsReachThePlainBrainAsItsTableSays)
{
    struct Case
    {
        const char* telegram;
        bool handled;
        std::string front; ///< after the telegram
    };
    // An empty front means that no goal is left. Ending an evade or a pursuit clears the goals
    // even if none was under way, while telegrams that are not handled leave the wander untouched.
    const Case cases[] = {
        {Game::kStartEvadeTelegram, true, "GoalEvadeSimple"},
        {Game::kStartPursuitTelegram, true, "GoalPursuitSimple"},
        {Game::kEndEvadeTelegram, true, ""},
        {Game::kEndPursuitTelegram, true, ""},
        {Game::kClosestRepulsionChangeTelegram, true, ""}, // no repulsor: goals cleared
        {Game::kClosestAttractionChangeTelegram, false, "GoalWander"},
        {Game::kTurnRoundTelegram, false, "GoalWander"},
        {Game::kCollideTelegram, false, "GoalWander"},
    };
    for (const Case& test : cases)
    {
        // A new fish for every telegram, since a handled one changes the goals. The frame that
        // follows gives it the wander that the unhandled cases expect to find.
        Animal* fish = make("fish", "general", new Game::StupidBrain);
        fish->getBrain()->process(kFrame);
        EXPECT_EQ(fish->getBrain()->handleMessage(Game::Telegram(test.telegram)), test.handled) << test.telegram;
        EXPECT_EQ(frontOf(*fish->getBrain()), test.front) << test.telegram;
        fish->setVisible(false);
    }
}

TEST_F(Brains, APlainBrainEvadesANearThreatOnceAndStopsWhenItIsGone)
{
    Animal* fish = make("fish", "general", new Game::StupidBrain);
    Game::Brain* brain = fish->getBrain();
    brain->process(kFrame);
    // No threat known to the agent: the evade goal ends at once, and the brain evades again only
    // while the evade flag is off.
    brain->onThreatNear();
    EXPECT_EQ(frontOf(*brain), "GoalEvadeSimple");
    brain->onThreatGone(); // the flag is off: nothing to end
    EXPECT_EQ(frontOf(*brain), "GoalEvadeSimple");
    // Set by hand to stand for an evade under way. The next near threat then adds no second goal,
    // and a threat that is gone now clears the list.
    fish->getSteering().turnOn(SteeringBehavior::SB_EVADE);
    brain->onThreatNear();
    EXPECT_EQ(brain->getSubgoals().size(), 1u);
    brain->onThreatGone();
    EXPECT_EQ(frontOf(*brain), "");
}

TEST_F(Brains, AHenInItsCoopHearsNoTelegramAndAHenOutsideGoesToEat)
{
    Animal* hen = make("hen", "white", new Game::HenBrain);
    Game::HenBrain* brain = static_cast<Game::HenBrain*>(hen->getBrain());
    brain->setInCoop(true);
    // Inside the coop the brain answers true to all of these, yet acts on none: the goal list
    // stays empty, even for the evade telegram.
    for (const char* telegram : {Game::kClosestAttractionChangeTelegram, Game::kClosestRepulsionChangeTelegram,
                                 Game::kStartEvadeTelegram, Game::kCollideTelegram})
        EXPECT_TRUE(brain->handleMessage(Game::Telegram(telegram))) << telegram;
    EXPECT_TRUE(brain->getSubgoals().empty());

    brain->setInCoop(false);
    // Outside, the same brain lets the collision go unhandled. The attraction change counts as
    // handled even when there is no attractor to act on.
    EXPECT_FALSE(brain->handleMessage(Game::Telegram(Game::kCollideTelegram)));
    EXPECT_TRUE(brain->handleMessage(Game::Telegram(Game::kClosestAttractionChangeTelegram)));
    EXPECT_TRUE(brain->getSubgoals().empty()) << "no attractor: nothing to eat";

    Game::Affector feeder;
    feeder.setPosition(Ogre::Vector2(3.0f, 1.0f));
    feeder.setRadius(3.0f);
    // Entered directly in the hen's own processor, so the brain finds an attractor without the
    // scene having to bring the two together.
    hen->getAffectorProcessor().addAffector(&feeder, hen->getPosition(), nullptr, hen->getId());
    brain->onClosestAttractionChanged();
    ASSERT_EQ(brain->getSubgoals().size(), 2u);
    EXPECT_EQ(frontOf(*brain), "GoalGoToPlace");
    const auto* walk = static_cast<const Game::GoalGoToPlace*>(brain->getFrontSubgoal());
    // The hen walks to a spot 1 away from the feeder's centre, not onto it. The animation queued
    // behind the walk follows once it arrives.
    EXPECT_NEAR(walk->getTarget().distance(feeder.getPosition()), 1.0f, 1e-4f);
    EXPECT_EQ(brain->getSubgoals().back()->getName(), "GoalPlayAnim");
    // The feeder is a local and dies with this test body, while the hen stays in the scene, so the
    // processor has to drop the pointer first.
    hen->getAffectorProcessor().clear();
}

TEST_F(Brains, GrazersOfferTelegramsToTheirGoalsAndAcceptRepulsionQuietly)
{
    // A horse in a busy corral idles: nothing stands between the new goals and the front.
    Animal* horse = make("horse", "bay", new Game::HorseBrain);
    Game::Brain* brain = horse->getBrain();
    mHome->setBusy(true);
    brain->process(kFrame);
    EXPECT_TRUE(brain->handleMessage(Game::Telegram(Game::kClosestRepulsionChangeTelegram)));
    EXPECT_FALSE(brain->handleMessage(Game::Telegram(Game::kClosestAttractionChangeTelegram)));
    // Counted before the call because maintenance adds its two goals in front of whatever the
    // horse was doing and does not replace it.
    const size_t goals = brain->getSubgoals().size();
    brain->setMaintain(true, false);
    // Acknowledging in front, waiting behind it, the old goal last.
    ASSERT_EQ(brain->getSubgoals().size(), goals + 2);
    EXPECT_EQ(frontOf(*brain), "GoalAcknowledgeMaintain");
    // Stepping to the second goal is valid because the size check above has already made sure that
    // there are at least two.
    EXPECT_EQ((*std::next(brain->getSubgoals().begin()))->getName(), "GoalWaitforMaintain");
    EXPECT_TRUE(brain->handleMessage(Game::Telegram(Game::kMaintainFinishedTelegram, true)));
    // Ending the maintenance empties the whole list, including the old goal that was waiting
    // behind the two new ones.
    brain->setMaintain(false, false);
    EXPECT_TRUE(brain->getSubgoals().empty());
}

TEST_F(Brains, OnlyCorralAnimalsCanRefuseTheirMaintenance)
{
    struct Case
    {
        std::string species;
        std::string look;
    };
    // These three cover the hen's, the plain and the chicken's brain. Cows, horses and sheep are
    // left out because they are the corral animals.
    const Case cases[] = {{"hen", "white"}, {"fish", "general"}, {"chicken", "yellow"}};
    for (const Case& test : cases)
    {
        Animal* animal = make(test.species, test.look, brainFor(test.species));
        // The call is expected to raise a message that consists of the function's name, whatever
        // arguments it gets.
        EXPECT_EQ(OrvalenTest::qorMessage([&] { animal->getBrain()->setFailedMaintain(nullptr, 1.0f, 1.0f); }),
                  "setFailedMaintain")
            << test.species;
        animal->setVisible(false);
    }
}

TEST_F(Brains, ACowLyingDownStandsUpBeforeItAcknowledgesAMaintenance)
{
    Animal* cow = make("cow", "brown", new Game::CowBrain);
    Game::Brain* brain = cow->getBrain();
    // Sixty seconds is far longer than the test runs, so the lying can end early only because of
    // the maintenance.
    brain->addSubgoal(new Game::GoalLying(cow, 60.0f));
    live(2.0f);
    brain->setMaintain(true, false);
    // Unlike the idling horse, the cow keeps its old goal in front right after the call, as it has
    // to stand up first.
    ASSERT_EQ(frontOf(*brain), "GoalLying");
    float time = 0.0f;
    // The limit of 5 seconds keeps the loop from running on if the cow never gets up.
    while (frontOf(*brain) == "GoalLying" && time < 5.0f)
    {
        live(kFrame);
        time += kFrame;
    }
    EXPECT_LT(time, 1.6f);
    EXPECT_EQ(frontOf(*brain), "GoalAcknowledgeMaintain");
}

TEST_F(Brains, ACowHearsRepulsionChangesRateLimitedAndASheepNever)
{
    Animal* cow = make("cow", "brown", new Game::CowBrain);
    Animal* sheep = make("sheep", "white", new Game::SheepBrain, Ogre::Vector2(3.0f, 3.0f));
    // Both repulsors are locals, while the animals belong to the scene. The loop at the end clears
    // the processors before these go out of scope.
    Game::Affector first;
    first.setKind(Game::Affector::AK_REPULSOR);
    first.setRadius(10.0f);
    first.setPosition(Ogre::Vector2(4.0f, 0.0f));
    Game::Affector second; // nearer the cow
    second.setKind(Game::Affector::AK_REPULSOR);
    second.setRadius(10.0f);
    second.setPosition(Ogre::Vector2(0.5f, 0.0f));
    for (Animal* animal : {cow, sheep})
        animal->getAffectorProcessor().addAffector(&first, animal->getPosition(), nullptr, animal->getId());

    // A grazer's repulsion goal would be the brain's answer; count the telegrams its goal hears.
    RepulsionEar* cowEar = new RepulsionEar(cow, 100.0f);
    // The ears idle for 100 seconds. The test lives for about 25 (7 + 0.1 + 2.6 + 15), so they do
    // not run out and stay there to count.
    RepulsionEar* sheepEar = new RepulsionEar(sheep, 100.0f);
    cow->getBrain()->addSubgoal(cowEar);
    sheep->getBrain()->addSubgoal(sheepEar);

    // Brains start their clock at 0: nothing passes within the first fifth of a second.
    cow->getBrain()->onClosestRepulsionChanged();
    EXPECT_EQ(cowEar->heard, 0);
    // Seven seconds is longer than any wait the cow can draw, so the next change is certain to
    // pass.
    live(7.0f);
    cow->getBrain()->onClosestRepulsionChanged();
    live(0.1f);
    cow->getBrain()->onClosestRepulsionChanged();
    EXPECT_EQ(cowEar->heard, 1) << "two changes 0.1 s apart";
    // Another repulsor after more than the longest first limit passes.
    cow->getAffectorProcessor().addAffector(&second, cow->getPosition(), nullptr, cow->getId());
    live(2.6f);
    cow->getBrain()->onClosestRepulsionChanged();
    EXPECT_EQ(cowEar->heard, 2);

    // The sheep is given five chances, 3 seconds apart, so its silence cannot be put down to a
    // rate limit of the cow's kind alone.
    for (int i = 0; i < 5; ++i)
    {
        live(3.0f);
        sheep->getBrain()->onClosestRepulsionChanged();
    }
    EXPECT_EQ(sheepEar->heard, 0);
    for (Animal* animal : {cow, sheep})
        animal->getAffectorProcessor().clear();
}

TEST_F(Brains, ACowPassesANewRepulsorOnSoonerThanTheSameOneAgain)
{
    Animal* cow = make("cow", "brown", new Game::CowBrain);
    std::unique_ptr<Game::Affector> far(repulsorAt(Ogre::Vector2(4.0f, 0.0f)));
    std::unique_ptr<Game::Affector> near(repulsorAt(Ogre::Vector2(0.5f, 0.0f)));
    Game::AffectorProcessor& processor = cow->getAffectorProcessor();
    processor.addAffector(far.get(), cow->getPosition(), nullptr, cow->getId());
    // The rounds add up to 24 times 9.6, about 230 seconds, so this goal never runs out during the
    // test.
    RepulsionEar* ear = new RepulsionEar(cow, 1.0e6f);
    cow->getBrain()->addSubgoal(ear);

    // 2.6 s after a change was passed on: past the first limit (at most 2.5 s)
    // but often within the second (up to 6.25 s), which holds back the same repulsor only.
    int sameHeldBack = 0;
    // Even rounds report the same repulsor again and odd rounds a new one, which makes twelve of
    // each.
    for (int round = 0; round < 24; ++round)
    {
        // Seven seconds exceeds even the longest second limit of 6.25, so the first change of
        // every round passes and starts the clock afresh.
        live(7.0f);
        cow->getBrain()->onClosestRepulsionChanged();
        const bool same = round % 2 == 0;
        // Odd rounds switch the near repulsor in and out by turns. Either way the closest one
        // changes: to the near one when it is added, back to the far one when it is removed.
        if (!same && processor.isInAffector(near.get()))
            processor.removeAffector(near.get(), cow->getPosition(), nullptr, cow->getId());
        else if (!same)
            processor.addAffector(near.get(), cow->getPosition(), nullptr, cow->getId());
        live(2.6f);
        // Read after the round's first change, so that only the second one is measured.
        const int before = ear->heard;
        cow->getBrain()->onClosestRepulsionChanged();
        // The wait is drawn at random, so one round proves nothing about the same repulsor. The
        // held-back rounds are added up and must end strictly between 0 and 12. A new repulsor has
        // to pass each time.
        if (same)
            sameHeldBack += ear->heard == before ? 1 : 0;
        else
            EXPECT_EQ(ear->heard, before + 1) << "a new repulsor in round " << round;
    }
    EXPECT_GT(sameHeldBack, 0) << "the same repulsor again is held back at times";
    EXPECT_LT(sameHeldBack, 12) << "and passed on at others";
    // Has to come before the two owning pointers free the repulsors at the end of the test.
    processor.clear();
}

TEST_F(Brains, TheDebugLabelShowsTheChicksFrontGoalAndTheDistanceLeftOfEveryMove)
{
    Game::DebugDrawRegistry& switches = Game::DebugDrawRegistry::single();
    // The switch is shared by the whole program, not held per animal, so it is turned off again
    // below.
    switches.setDebugDrawOn(Game::DebugLabel::kSwitch, true);
    Animal* chick = make("chicken", "yellow", new Game::ChickenBrain, Ogre::Vector2(-2.0f, 0.0f));
    Animal* cow = make("cow", "brown", new Game::CowBrain, Ogre::Vector2(2.0f, 2.0f));
    // Labels are written while the animals run, so some frames have to pass before there is
    // anything to read.
    live(2.0f * kFrame);
    ASSERT_FALSE(chick->getLabel().getLines().empty());
    EXPECT_EQ(chick->getLabel().getLines().front(), "GoalMoveInFormation");
    for (const std::string& line : cow->getLabel().getLines())
        EXPECT_NE(line, frontOf(*cow->getBrain())) << "only chicks name their goal";

    // Both kinds of move write the squared distance left, each time they run.
    Animal* walker = make("sheep", "white", nullptr, Ogre::Vector2(-3.0f, -4.0f));
    Game::GoalMove move(walker);
    move.setTarget(Ogre::Vector2::ZERO);
    Game::GoalMove2 direct(walker);
    direct.setTarget(Ogre::Vector2(-3.0f, -2.0f));
    // Lines are added to the label, not replaced, so the new ones are found by counting from here.
    const size_t before = walker->getLabel().getLines().size();
    move.process(kFrame);
    direct.process(kFrame);
    const std::vector<std::string>& lines = walker->getLabel().getLines();
    ASSERT_EQ(lines.size(), before + 2);
    // From (-3, -4) to the origin the squared distance is 9 + 16 = 25. For the second move only z
    // differs, by 2, which gives 4.
    EXPECT_EQ(lines[before], "distSq: 25");
    EXPECT_EQ(lines[before + 1], "distSq: 4");

    switches.setDebugDrawOn(Game::DebugLabel::kSwitch, false);
    // The goal still runs as before; only its writing depends on the switch, so the number of
    // lines must not grow.
    move.process(kFrame);
    EXPECT_EQ(walker->getLabel().getLines().size(), before + 2) << "nothing is written while the switch is off";
    for (Animal* animal : {chick, cow, walker})
        animal->setVisible(false);
}

} // namespace
