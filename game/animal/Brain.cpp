/*
 * Chooses what an animal does next by filling a list of goals. Each step activates an inactive
 * brain, which sets steering flags and picks a goal by variant, home state and chance, then runs
 * the goals; once they complete or fail, the brain turns inactive and chooses again. Telegrams
 * about affectors, threats and maintenance cut in by adding goals or clearing the list. The goal
 * added last runs first, so sequences are added in reverse. An owner has to be set before the
 * first step.
 */
#include "game/animal/Brain.h"

#include "game/animal/Affector.h"
#include "game/animal/AffectorProcessor.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalGoals.h"
#include "game/animal/AnimalHomeServices.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/Boundary.h"
#include "game/animal/CoopGoals.h"
#include "game/animal/MaintenanceGoals.h"
#include "game/animal/SteeringBehavior.h"
#include "game/content/AnimalHome.h"
#include "game/core/OgreUtils.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"

#include <memory>

namespace Game
{

namespace
{

const int kPlainBrainFlags = SteeringBehavior::SB_WALL_AVOIDANCE | SteeringBehavior::SB_ALIGNMENT |
                             SteeringBehavior::SB_SEPARATION | SteeringBehavior::SB_COHESION;
const int kHerdFlags = SteeringBehavior::SB_COHESION | SteeringBehavior::SB_SEPARATION | SteeringBehavior::SB_ALIGNMENT;

/// Seconds an animal eats at an attractor.
const float kEatSeconds = 15.0f;
/// Seconds the walk to an attractor may take.
const float kEatWalkSeconds = 5.0f;
/// Seconds a bird in a busy coop waits before it looks again.
const float kBusyCoopWaitSeconds = 10.0f;
/// Points of its yard a grazer tries to walk to before it idles instead.
const int kWalkTargetTries = 4;

// An animal without a home counts as not busy.
bool isBusyHome(const Animal& animal)
{
    const AnimalHome* home = findAnimalHome(animal);
    return home && home->isBusy();
}

} // namespace

// Brain

Brain::Brain(const std::string& name) : GoalComposite<Animal>(nullptr, name) {}

// The constructor passes a null owner, and activation dereferences it, so this comes before the
// first process call.
void Brain::setOwner(Animal* pAnimal)
{
    QOR_ASSERT(pAnimal);
    mpOwner = pAnimal;
    mpOwner->lockMovement();
}

int Brain::process(float dt)
{
    activateIfInactive();
    const int result = processSubgoals(dt);
    // Completion and failure are treated alike: the brain goes inactive instead of ending, so the
    // next step activates it afresh.
    if (result == GS_COMPLETED || result == GS_FAILED)
        mStatus = GS_INACTIVE;
    return mStatus;
}

// A flag named in neither argument keeps its state; one named in both ends up off.
void Brain::activateWith(int turnOn, int turnOff)
{
    mStatus = GS_ACTIVE;
    mpOwner->getSteering().turnOn(turnOn);
    mpOwner->getSteering().turnOff(turnOff);
}

void Brain::setMaintain(bool start, bool keepGoals)
{
    mpOwner->setVisible(true);
    if (start)
    {
        addSubgoal(new GoalWaitforMaintain(mpOwner));
        return;
    }
    // Sent before the goals are cleared, so that a goal still waiting for the maintenance can
    // react to its end.
    handleMessage(Telegram(kMaintainFinishedTelegram, keepGoals));
    if (!keepGoals)
        clearSubgoals("", false);
}

// Only a brain that overrides this can take a failed maintenance, as GrazerBrain does.
void Brain::setFailedMaintain(CorralVisitor*, float, float)
{
    QOR_THROW("setFailedMaintain");
}

void Brain::onClosestAttractionChanged()
{
    handleMessage(Telegram(kClosestAttractionChangeTelegram));
}

void Brain::onClosestRepulsionChanged()
{
    handleMessage(Telegram(kClosestRepulsionChangeTelegram));
}

void Brain::eatAt(const Affector* attractor)
{
    if (!attractor)
        return;
    // Added before the walk so that it runs after it. Both bounds are equal, so the meal lasts 15
    // seconds.
    GoalPlayAnim* eat = new GoalPlayAnim(mpOwner, QOR::randFloat(kEatSeconds, kEatSeconds));
    eat->setAnimation("eat");
    eat->setTerminateWhenPreempted(true);
    addSubgoal(eat);
    GoalGoToPlace* walk = new GoalGoToPlace(mpOwner, 2);
    // Aims one unit from the attractor in a random direction, so that animals drawn to the same
    // one do not all head for a single point.
    walk->setTarget(attractor->getPosition() +
                    OgreUtils::rotateRandomly(Ogre::Vector2::NEGATIVE_UNIT_X, Ogre::Math::TWO_PI));
    walk->setTimeLimit(kEatWalkSeconds);
    addSubgoal(walk);
}

void Brain::fleeRepulsor()
{
    // The same telegram reports a repulsor that came and one that went, so the current state is
    // read here; with none left, the goals are dropped.
    if (mpOwner->getAffectorProcessor().getClosestRepulsor())
        addSubgoal(new GoalRepulsion(mpOwner));
    else
        clearSubgoals("", false);
}

// StupidBrain

const float StupidBrain::kWanderSeconds = 10.0f;

StupidBrain::StupidBrain() : Brain("GoalBrain") {}

void StupidBrain::activate()
{
    activateWith(kPlainBrainFlags, SteeringBehavior::SB_WANDER);
    // Goals that are already in the list, such as one added by a telegram, are kept.
    if (mSubgoals.empty())
        addSubgoal(new GoalWander(mpOwner, kWanderSeconds));
}

bool StupidBrain::handleMessage(const Telegram& telegram)
{
    if (telegram == kClosestRepulsionChangeTelegram)
        fleeRepulsor();
    else if (telegram == kStartEvadeTelegram)
    {
        // Clearing first leaves the evasion as the only goal; the pursuit below does the same.
        clearSubgoals("", false);
        addSubgoal(new GoalEvadeSimple(mpOwner));
    }
    else if (telegram == kStartPursuitTelegram)
    {
        clearSubgoals("", false);
        addSubgoal(new GoalPursuitSimple(mpOwner));
    }
    else if (telegram == kEndEvadeTelegram || telegram == kEndPursuitTelegram)
        clearSubgoals("", false);
    else
        return false;
    return true;
}

void StupidBrain::onThreatNear()
{
    // The steering flag tells whether the animal already evades. Without this check a repeated
    // call would clear the list and start the evasion over.
    if (!mpOwner->getSteering().isOn(SteeringBehavior::SB_EVADE))
        handleMessage(Telegram(kStartEvadeTelegram));
}

void StupidBrain::onThreatGone()
{
    if (mpOwner->getSteering().isOn(SteeringBehavior::SB_EVADE))
        handleMessage(Telegram(kEndEvadeTelegram));
}

// HenBrain

HenBrain::HenBrain() : Brain("HenBrain") {}

void HenBrain::activate()
{
    activateWith(kPlainBrainFlags, SteeringBehavior::SB_WANDER);
    if (!mSubgoals.empty())
        return;
    const std::string& variant = mpOwner->getVariant();
    if (mInCoop)
    {
        // A bird stays inside while the home is busy and looks again after 10 seconds.
        if (isBusyHome(*mpOwner))
            addSubgoal(new GoalWait(mpOwner, kBusyCoopWaitSeconds));
        else if (variant == "cock")
            addSubgoal(new FlyDownOfCoop(mpOwner));
        else
            addSubgoal(new GoalGoOutOfCoop(mpOwner));
        return;
    }
    if (mpOwner->getClassName() == "hen" && variant == "cock")
    {
        // One draw in ten sends the cock up; otherwise it falls through to wandering or idling
        // below.
        if (QOR::randInt(0, 9) == 0)
        {
            addSubgoal(new FlyOnCoop(mpOwner));
            return;
        }
    }
    else if (variant != "cock" && variant != "chicken")
    {
        // Needs a home that has a free place and is not busy, or else the bird wanders or idles
        // like the others.
        const AnimalHome* home = findAnimalHome(*mpOwner);
        if (home && home->getFreeCoopPlaces() >= 1 && !home->isBusy())
        {
            addSubgoal(new GoalGoToCoop(mpOwner));
            return;
        }
    }
    if (QOR::randInt(0, 1) == 1)
        addSubgoal(new GoalWander(mpOwner, QOR::randFloat(2.0f, 5.0f)));
    else
        addSubgoal(new GoalIdle(mpOwner, QOR::randFloat(5.0f, 15.0f)));
}

bool HenBrain::handleMessage(const Telegram& telegram)
{
    // Reported as handled although nothing is done, so neither food nor a repulsor changes the
    // goals of a bird in the coop.
    if (mInCoop)
        return true;
    if (telegram == kClosestRepulsionChangeTelegram)
    {
        fleeRepulsor();
        return true;
    }
    if (telegram == kClosestAttractionChangeTelegram)
    {
        eatAt(mpOwner->getAffectorProcessor().getClosestAttractor());
        return true;
    }
    return false;
}

// GrazerBrain

GrazerBrain::GrazerBrain(const std::string& name, bool herds, bool liesDown)
    : Brain(name), mHerds(herds), mLiesDown(liesDown)
{
}

int GrazerBrain::process(float dt)
{
    // This sum of steps is the clock limitRepulsion measures by, so it advances only while the
    // brain is processed.
    mRunningTime += dt;
    return Brain::process(dt);
}

void GrazerBrain::activate()
{
    // Flags left out of a call keep their old state, so a brain that does not herd switches the
    // herd flags off explicitly.
    const int never = SteeringBehavior::SB_SEEK | SteeringBehavior::SB_WANDER;
    if (mHerds)
        activateWith(kHerdFlags, never);
    else
        activateWith(0, never | kHerdFlags);
    if (!mSubgoals.empty())
        return;

    const AnimalHomeServices* services = findHomeServices(*mpOwner);
    // After restart() has emptied the list, this puts a waiting animal back to waiting while its
    // maintenance still runs.
    if (services && services->isMaintenanceInProgress(*mpOwner))
    {
        addSubgoal(new GoalWaitforMaintain(mpOwner));
        return;
    }
    const AnimalHome* home = findAnimalHome(*mpOwner);
    const bool busy = home && home->isBusy();
    // With a home that is not busy, a cow walks in about half the cases, lies down in a quarter
    // and idles in a quarter. In a busy home no walk is drawn.
    if (!busy && QOR::randInt(0, 1) == 1)
    {
        // Another body may stand on the way to one point of a small yard
        // but not to the next: a few are tried before the animal idles.
        for (int i = 0; i < kWalkTargetTries; ++i)
        {
            // Starts from the animal's own position, because the search leaves the point untouched
            // when the boundary has no walls. Its result is not checked: the route's prepare()
            // decides whether the point will do.
            Ogre::Vector2 point = mpOwner->getPosition();
            findRandomFreePosition(*mpOwner->getYard()->getBoundary(), mpOwner->getRadius(), &point);
            std::unique_ptr<GoalNavRoute> walk(new GoalNavRoute(mpOwner, point));
            if (walk->prepare())
            {
                // Ownership passes to the goal list only once the route is prepared; a failed one
                // is deleted at the end of its turn.
                addSubgoal(walk.release());
                return;
            }
        }
        addSubgoal(new GoalIdle(mpOwner, QOR::randFloat(15.0f, 35.0f)));
        return;
    }
    if (mLiesDown && QOR::randInt(0, 1) == 1)
        addSubgoal(new GoalLying(mpOwner, QOR::randFloat(15.0f, 45.0f)));
    else
        addSubgoal(new GoalIdle(mpOwner, QOR::randFloat(15.0f, 35.0f)));
}

bool GrazerBrain::handleMessage(const Telegram& telegram)
{
    // The goals get the telegram first. A repulsor change counts as handled even if none of them
    // took it, and no flight goal is added here.
    if (forwardMessage(telegram))
        return true;
    return telegram == kClosestRepulsionChangeTelegram;
}

void GrazerBrain::setMaintain(bool start, bool keepGoals)
{
    Brain::setMaintain(start, keepGoals);
    // Added after the base class has added the waiting goal, so the animal acknowledges first and
    // then waits.
    if (start)
        addSubgoal(new GoalAcknowledgeMaintain(mpOwner));
}

void GrazerBrain::setFailedMaintain(CorralVisitor* pVisitor, float refusalTime, float escapeTime)
{
    // Lies beneath the failure goal added next, so the animal returns to waiting when that one
    // ends.
    addSubgoal(new GoalWaitforMaintain(mpOwner));
    addSubgoal(new GoalFailedMaintain(mpOwner, pVisitor, refusalTime, escapeTime));
    mpOwner->onFailedMaintain();
}

void GrazerBrain::restart()
{
    // Each goal is cancelled as a finished one is, so that it gives back
    // what it holds: a manger, its dummy's state on a route, a refused
    // worker's wait.
    clearSubgoals("", false);
    // Chooses the next goal at once instead of at the next step; the list is empty by now, so a
    // new one is picked.
    activate();
}

void GrazerBrain::limitRepulsion()
{
    const double elapsed = mRunningTime - mLastRepulsionTime;
    const float r1 = QOR::randFloat(0.2f, 2.5f);
    const float r2 = QOR::randFloat(1.2f, 2.5f);
    const Affector* repulsor = mpOwner->getAffectorProcessor().getClosestRepulsor();
    if (elapsed <= r1 || !repulsor)
        return;
    // The same repulsor has to wait longer than a new one, since r2 is at least 1.2. With r1 = 1
    // and r2 = 2 a different repulsor is passed on after more than 1 second, the same one after
    // more than 2.
    if (repulsor->getId() == mLastRepulsorId && elapsed <= r1 * r2)
        return;
    mLastRepulsorId = repulsor->getId();
    mLastRepulsionTime = mRunningTime;
    handleMessage(Telegram(kClosestRepulsionChangeTelegram));
}

// The two flags are herding and lying down: cows do both, horses only herd and sheep only lie
// down.
CowBrain::CowBrain() : GrazerBrain("CowBrain", true, true) {}

HorseBrain::HorseBrain() : GrazerBrain("HorseBrain", true, false) {}

SheepBrain::SheepBrain() : GrazerBrain("SheepBrain", false, true) {}

// ChickenBrain

ChickenBrain::ChickenBrain() : Brain("ChickenBrain") {}

void ChickenBrain::activate()
{
    mStatus = GS_ACTIVE;
    addSubgoal(new GoalMoveInFormation(mpOwner));
}

int ChickenBrain::process(float dt)
{
    // Labels the animal with the goal in front before the step, which may replace it.
    if (const Goal<Animal>* front = getFrontSubgoal())
        mpOwner->addLabelLine(front->getName());
    return Brain::process(dt);
}

bool ChickenBrain::handleMessage(const Telegram& telegram)
{
    // Only food is answered; a repulsor change is returned as unhandled.
    if (!(telegram == kClosestAttractionChangeTelegram))
        return false;
    eatAt(mpOwner->getAffectorProcessor().getClosestAttractor());
    return true;
}

} // namespace Game
