/*
 * Runs what a worker does at the moment: walking to a point or along a route, idling, staring,
 * resting, tending a baby, or working an activity with the transitions into and out of it. A state
 * is activated with its predecessor, queues animation blocks on the worker's figure, moves on in
 * update or checkAnimation, and raises its done flag when it has nothing more to do. The figure's
 * block queue is shared by successive states, so a new state either lets the running block play
 * out or starts its own at once. Activities also listen to their job, which feeds rewards to the
 * worker and events to the workplace.
 */
#include "game/work/WorkerState.h"

#include "game/core/OgreUtils.h"
#include "game/design/ActivityTypes.h"
#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterRules.h"
#include "game/entity/CharacterTraits.h"
#include "game/present/AnimationBlock.h"
#include "game/present/Model.h"
#include "game/present/PresentationHost.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/ActivityAnimPlanner.h"
#include "game/work/GoRegularWorkAssignment.h"
#include "game/work/JobFactory.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <sstream>

namespace Game
{

namespace
{

/// Radians a walker turns per second on the spot.
const float kTurnRadiansPerSecond = 5.0f;
/// Shorter ground vectors count as no direction at all.
const float kNoLength = 0.00001f;
/// A walk to a point has arrived this close to it.
const float kReachedDistance = 0.05f;
/// The facing counts as the final direction above this dot product.
const float kFacingDot = 0.95f;
/// Blend-in seconds of the walk animation on a route and to a point.
const float kNavWalkInSeconds = 0.4f;
const float kPointWalkInSeconds = 0.5f;
/// Blend seconds of an idle animation.
const float kIdleBlendSeconds = 0.2f;
/// Idle animations play at a random speed in this range.
const float kIdleSpeedMin = 0.8f;
const float kIdleSpeedMax = 1.2f;
/// Blend-in seconds of the stare's look pose.
const float kStareBlendSeconds = 0.2f;
/// The stare's weight ramp: the dot product is held in [-0.5, 1] and mapped to [0, 1].
const float kStareDotMin = -0.5f;
// The width of the held interval, 1 - (-0.5). It has to change together with kStareDotMin, or the
// mapped weight leaves [0, 1].
const float kStareDotRange = 1.5f;
/// Rest animations are drawn from two sums of two draws 0..3.
const int kRestDrawMax = 3;

/// Walk animations and their ground speeds, in units per second.
const char* const kWalkFresh = "walk-fresh";
const char* const kWalkNormal = "walk-normal";
const char* const kWalkTired = "walk-tired";
const float kChildWalkSpeed = 1.3f;
const float kTiredWalkSpeed = 1.5f;
const float kNormalWalkSpeed = 1.8f;
const float kFreshWalkSpeed = 2.1f;
const float kHappyWalkSpeed = 2.5f;
/// Morale bounds of the walks: below -3 tired, below 0 normal, up to 2 fresh, above that happy.
const int kTiredMoraleBelow = -3;
const int kHappyMoraleAbove = 2;

/// The baby's model, its node and its mesh and materials.
const char* const kBabyModel = "character_baby1.model";
const char* const kBabyNode = "character_baby1";
const char* const kBabyMesh = "character_baby1.mesh";
const char* const kBabyBodyOne = "character_baby1_body1";
const char* const kBabyBodyTwo = "character_baby1_body2";
const char* const kStoolTool = "stool";

/// The warning when the work rates come out as nothing.
const char* const kZeroRatesChannel = "WorkerActivity::onActivate";
const char* const kZeroRatesWarning = "moralka klesla v necekany moment, reopen ticket #92?";

// The states reach the figure through here, so a state must have its worker set, and the worker
// his character, before it is activated or updated.
Character* figureOf(const WorkerState& state)
{
    Worker* worker = state.getWorker();
    QOR_ASSERT(worker != NULL);
    Character* chr = worker->getCharacter();
    QOR_ASSERT(chr != NULL);
    return chr;
}

/// The ground under the walker's point; height 0 on a farm without terrain.
Ogre::Vector3 groundPoint(const Ogre::Vector2& point, FaceHint& hint)
{
    if (Terrain* terrain = Terrain::singlePtr())
        return terrain->getTerrainPoint(point, hint);
    return Ogre::Vector3(point.x, 0.0f, point.y);
}

void snapToGround(Ogre::Vector3& point, FaceHint& hint)
{
    if (Terrain* terrain = Terrain::singlePtr())
        terrain->snapToTerrain(point, hint);
    else
        point.y = 0.0f;
}

// Ground vectors keep the world's z in their y, so the second component moves to z here and the
// height is 0.
Ogre::Vector3 flat(const Ogre::Vector2& v)
{
    return Ogre::Vector3(v.x, 0.0f, v.y);
}

/** Plays the block just pushed: at once when it is the only one queued,
    otherwise after the running block's current animation has played out. */
void startOrStop(Character* chr)
{
    if (chr->getAnimationBlockCount() == 1)
        chr->startAnimationBlock();
    else
        chr->stopAnimationBlock(false);
}

// Only queues the step. The caller decides whether the block starts now, waits for the running
// one, or is dropped again.
void pushStep(Character* chr, const AnimationStep& step, bool loop)
{
    AnimationBlock block;
    block.setLoop(loop);
    block.addStep(step);
    chr->pushAnimationBlock(block);
}

// The random speed is drawn anew for each step, so workers who play the same idle animation drift
// out of step with each other.
AnimationStep idleStep(const std::string& name)
{
    AnimationStep step;
    step.name = name;
    step.cycleCount = 1;
    step.loop = false;
    step.inTransitionTime = kIdleBlendSeconds;
    step.outTransitionTime = kIdleBlendSeconds;
    step.speed = QOR::randFloat(kIdleSpeedMin, kIdleSpeedMax);
    return step;
}

AnimationStep onceStep(const std::string& name)
{
    AnimationStep step;
    step.name = name;
    step.cycleCount = 1;
    step.loop = false;
    step.speed = 1.0f;
    return step;
}

/// An activity type's in- or out-animation, once, at speed 1, with its marks.
AnimationStep transitionStep(const ActivityProgressAnim& anim)
{
    AnimationStep step = onceStep(anim.animName);
    step.inTransitionTime = anim.inTransitionTime;
    step.outTransitionTime = anim.outTransitionTime;
    for (const ActivityAnimMark& mark : anim.marks)
    {
        AnimationMark out;
        out.event = mark.event;
        out.argument = mark.argument;
        out.time = mark.time;
        step.marks.push_back(out);
    }
    return step;
}

/// The looping walk of a walk state; answers its ground speed.
float startWalk(Character* chr, const Worker* worker, float inTransition)
{
    const std::pair<std::string, float> walk = chooseWalkAnimation(worker);
    // Blocks still waiting are dropped before the walk is pushed, so at most the running block
    // stands between the worker and his walk. Dropping after the push would throw away the walk
    // itself.
    chr->dropQueuedAnimationBlocks();
    AnimationStep step;
    step.name = walk.first;
    step.cycleCount = 1;
    step.loop = true;
    step.inTransitionTime = inTransition;
    pushStep(chr, step, true);
    startOrStop(chr);
    return walk.second;
}

// A type without the animation has no marks, so null answers false and callers need no check of
// their own.
bool hasMark(const ActivityProgressAnim* anim, const std::string& event)
{
    if (!anim)
        return false;
    return std::any_of(anim->marks.begin(), anim->marks.end(),
                       [&event](const ActivityAnimMark& mark) { return mark.event == event; });
}

std::string flag(bool value)
{
    return value ? "1" : "0";
}

} // namespace

// The base

WorkerState::~WorkerState() = default;

void WorkerState::setMode(WorkerStateMode* mode)
{
    // The state takes ownership: an earlier mode is deleted here, and null just removes it. The
    // new mode gets its pointer back to the state only after it is stored.
    mpMode.reset(mode);
    if (mpMode)
        mpMode->setState(this);
}

// Walking to a point

void WorkerWalkCP::onActivate(WorkerState* previous)
{
    (void)previous;
    Worker* worker = getWorker();
    Character* chr = figureOf(*this);
    worker->releaseTools();
    // Cleared on every activation, so a state used again turns towards its target before it steps
    // off. The target itself is not touched and must have been set before.
    mTurned = false;
    mSpeed = startWalk(chr, worker, kPointWalkInSeconds);
}

void WorkerWalkCP::update(float dt)
{
    Worker* worker = getWorker();
    Character* chr = figureOf(*this);
    Ogre::SceneNode* node = chr->getSceneNode();
    const float maxTurn = kTurnRadiansPerSecond * dt;
    if (!mTurned)
    {
        const Ogre::Vector3& at = node->getPosition();
        const Ogre::Vector3 way(mTarget.x - at.x, 0.0f, mTarget.y - at.z);
        // Standing on the target already, the walker has no direction to turn to. He is put on the
        // exact point, and the next update goes straight to the arrival branch.
        if (way.length() <= kNoLength)
        {
            chr->setPosition(groundPoint(mTarget, mGround));
            mTurned = true;
        }
        else
            mTurned = OgreUtils::turnNodeTowards(node, way, maxTurn);
        // Frames spent turning never move the walker, not even the one that completes the turn.
        return;
    }

    const float step = mSpeed * dt;
    const Ogre::Vector2 position = worker->getPosition2D();
    // The distance that would be left after this frame's step. At speed 1.8 and dt 0.1 the step is
    // 0.18, so a walker 0.15 away gets -0.03 and has arrived, while one 0.5 away gets 0.32 and
    // walks on.
    const float rest = (mTarget - position).length() - step;
    if (rest <= 0.0f)
    {
        // The final turn comes before the done flag, so the state does not end while the worker
        // still faces the wrong way. A final direction of no length skips the turn, and he keeps
        // the heading he walked in.
        if (mFinalDirection.length() > kNoLength && !OgreUtils::turnNodeTowards(node, flat(mFinalDirection), maxTurn))
            return;
        chr->setPosition(groundPoint(mTarget, mGround));
        setDone(true);
        return;
    }

    Ogre::Vector3 facing = chr->getDirection();
    facing.y = 0.0f;
    // Normalised after the height is taken out, so that the step has its full length on the ground
    // even when the figure's direction tilts.
    facing.normalise();
    Ogre::Vector3 next = node->getPosition() + facing * step;
    snapToGround(next, mGround);
    chr->setPosition(next);
    // A target behind the walker is not walked past for ever: it is reached now.
    const Ogre::Vector2 facing2(facing.x, facing.z);
    // The vector to the target is the one from before this step. Once the walker is put on the
    // target, the next update finds a distance of about 0, so rest is not positive and the arrival
    // branch takes over.
    if (facing2.dotProduct(mTarget - position) < 0.0f)
        chr->setPosition(groundPoint(mTarget, mGround));
}

void WorkerWalkCP::setTarget(const Ogre::Vector2& position, const Ogre::Vector2& direction, const Ogre::Vector3& offset)
{
    mTarget = position;
    mFinalDirection = direction;
    if (offset != Ogre::Vector3::ZERO)
    {
        // The offset is given in the frame of the final direction and is subtracted, so the worker
        // stands where his offset point falls on the position. With a heading that turns nothing,
        // position (5, 5) and offset (0, 0, 1) give the target (5, 4).
        const Ogre::Vector3 turned = OgreUtils::getHeadingQuaternion(direction) * offset;
        mTarget -= Ogre::Vector2(turned.x, turned.z);
    }
}

bool WorkerWalkCP::isReached(const Worker* worker) const
{
    QOR_ASSERT(worker != NULL);
    // Judged from the worker's place and facing alone, not from the done flag, so it can be asked
    // without the walk ever having run.
    if ((worker->getPosition2D() - mTarget).length() >= kReachedDistance)
        return false;
    if (mFinalDirection.length() <= kNoLength)
        return true;
    // A dot product of 0.95 allows about 18 degrees to either side. Both vectors are normalised
    // first, since their lengths would otherwise distort the comparison.
    return worker->getDirection2D().normalisedCopy().dotProduct(mFinalDirection.normalisedCopy()) > kFacingDot;
}

// Walking a route

WorkerWalkNav::WorkerWalkNav() = default;
WorkerWalkNav::~WorkerWalkNav() = default;

void WorkerWalkNav::onActivate(WorkerState* previous)
{
    (void)previous;
    QOR_ASSERT(mpRoute != NULL);
    Character* chr = figureOf(*this);
    mTurned = false;
    // The route is restarted before its direction is read, so a route walked before begins again
    // and the first turn faces its beginning. Unlike the walk to a point, this one leaves the
    // worker's tools in his hands.
    mpRoute->restart();
    mStartDirection = mpRoute->getDirection();
    mSpeed = startWalk(chr, getWorker(), kNavWalkInSeconds);
}

void WorkerWalkNav::update(float dt)
{
    QOR_ASSERT(mpRoute != NULL);
    Character* chr = figureOf(*this);
    if (!mTurned)
    {
        // A route that gives no direction has nothing to turn to, so the walk begins with the next
        // update.
        if (mStartDirection.length() <= kNoLength)
            mTurned = true;
        else
            mTurned =
                OgreUtils::turnNodeTowards(chr->getSceneNode(), flat(mStartDirection), kTurnRadiansPerSecond * dt);
        return;
    }
    // The figure is placed before the route advances, so the first frame after the turn shows the
    // route's start and later frames show where the previous advance led.
    chr->setPosition(groundPoint(mpRoute->getPosition(), mGround));
    chr->setDirection(mpRoute->getDirection());
    mpRoute->advance(dt, mSpeed);
    if (mpRoute->isFinished())
        setDone(true);
}

void WorkerWalkNav::setRoute(Route* route)
{
    // The state owns the route from here on and deletes the one it had. A route must be set before
    // activation, which asserts it.
    mpRoute.reset(route);
}

// The idle-animation picker

void Cache::add(const std::string& name, int weight, int bonus)
{
    Item item;
    item.name = name;
    item.weight = weight;
    item.bonus = bonus;
    mCacheList.push_back(item);
}

// A draw that favours heavy items but lets the others catch up: every total grows by its weight,
// the largest wins and falls back to 0. With all totals at 0, weight 2 for idle1 and 1 for six
// others, the first call picks idle1 (2 against 1). On the second all seven stand at 2 and chance
// decides.
std::string Cache::getNext()
{
    Item* pCacheItem = nullptr;
    for (Item& item : mCacheList)
    {
        // The cast cuts the fraction off, so a bonus of 3 adds 0, 1 or 2 for draws below 1, and a
        // bonus of 0 leaves the growth to the weight alone.
        item.total += item.weight + static_cast<int>(QOR::rand01() * static_cast<float>(item.bonus));
        if (!pCacheItem || item.total > pCacheItem->total)
            pCacheItem = &item;
    }
    // Nothing can be picked from an empty list, so at least one item must be added before the
    // first call.
    QOR_ASSERT(pCacheItem);
    std::vector<Item*> best;
    for (Item& item : mCacheList)
    {
        // Ties are drawn among evenly, otherwise the strict comparison above would favour the item
        // added first.
        if (item.total == pCacheItem->total)
            best.push_back(&item);
    }
    QOR_ASSERT(!mCacheList.empty());
    Item* picked = best[static_cast<size_t>(QOR::randInt(0, static_cast<int>(best.size()) - 1))];
    // Only the picked item starts over. The losers keep their totals, which is what makes even a
    // light item win in the end.
    picked->total = 0;
    return picked->name;
}

// Idling

WorkerIdle::WorkerIdle()
{
    mCache.add("idle1", 2, 0);
    for (const char* name : {"idle2", "idle3", "idle4", "idle5", "idle6", "idle7"})
        mCache.add(name, 1, 0);
}

void WorkerIdle::onActivate(WorkerState* previous)
{
    (void)previous;
    Character* chr = figureOf(*this);
    mAnimName = mCache.getNext();
    pushStep(chr, idleStep(mAnimName), false);
    if (chr->getAnimationBlockCount() == 1)
        chr->startAnimationBlock();
    else
    {
        // The running block plays out; the next idle follows from checkAnimation.
        chr->dropQueuedAnimationBlocks();
        chr->stopAnimationBlock(false);
    }
}

void WorkerIdle::checkAnimation()
{
    Character* chr = figureOf(*this);
    // With another block waiting there is nothing to add. Otherwise one idle is queued behind the
    // running block, so that the figure does not run out of animation.
    if (chr->getAnimationBlockCount() > 1)
        return;
    const Worker* worker = getWorker();
    // A tired grown worker raises the done flag instead of idling on, which gives whoever runs the
    // states the chance to send him to rest. The activation does not clear mTired, so if he is
    // left in this state the next check queues idles again.
    if (!mTired && !worker->getTraits()->isChild() && !isFresh(worker))
    {
        mTired = true;
        setDone(true);
        return;
    }
    const std::string name = mCache.getNext();
    pushStep(chr, idleStep(name), false);
    mAnimName = name;
}

// One animation

void SimpleAnimState::onActivate(WorkerState* previous)
{
    (void)previous;
    QOR_ASSERT(!mAnimName.empty());
    Character* chr = figureOf(*this);
    chr->dropQueuedAnimationBlocks();
    pushStep(chr, idleStep(mAnimName), false);
    startOrStop(chr);
}

void SimpleAnimState::checkAnimation()
{
    // While the previous state's block still runs, this animation waits behind it and the count is
    // 2. At 1 or less nothing waits any more, and the state may end.
    if (figureOf(*this)->getAnimationBlockCount() <= 1)
        setDone(true);
}

// Staring at the cursor

CursorGround* WorkerStare::spCursor = nullptr;

void WorkerStare::setCursor(CursorGround* cursor)
{
    // Shared by all stares and not owned. A stare copies the pointer on activation, so a change
    // reaches a running stare only when it is activated again, and the cursor must outlive the
    // stares that hold it.
    spCursor = cursor;
}

void WorkerStare::onActivate(WorkerState* previous)
{
    (void)previous;
    Character* chr = figureOf(*this);
    chr->getAnimationBlender()->resetAllStates();
    AnimationStep step = onceStep("lookleftpose");
    step.inTransitionTime = kStareBlendSeconds;
    step.outTransitionTime = 0.0f;
    pushStep(chr, step, false);
    if (chr->getAnimationBlockCount() == 1)
        chr->startAnimationBlock();
    else
    {
        chr->dropQueuedAnimationBlocks();
        chr->stopAnimationBlock(false);
    }
    mpCursor = spCursor;
    Ogre::Entity* body = chr->getBodyEntity();
    mpLeftPose = body->getAnimationState("lookleftpose");
    mpRightPose = body->getAnimationState("lookrightpose");
    // Both poses are enabled with no weight, so neither shows until the first update has worked
    // out where the cursor is.
    for (Ogre::AnimationState* pose : {mpLeftPose, mpRightPose})
    {
        pose->setEnabled(true);
        pose->setWeight(0.0f);
    }
}

void WorkerStare::onDeactivate(WorkerState* next)
{
    (void)next;
    // An enabled pose would go on being blended into the animations of the next state.
    for (Ogre::AnimationState* pose : {mpLeftPose, mpRightPose})
    {
        if (pose)
            pose->setEnabled(false);
    }
}

void WorkerStare::update(float dt)
{
    (void)dt;
    const Worker* worker = getWorker();
    if (!worker || !mpCursor || !mpLeftPose || !mpRightPose)
        return;
    const Ogre::Vector2 position = worker->getPosition2D();
    const Ogre::Vector2 facing = worker->getDirection2D().normalisedCopy();
    // The difference is normalised so that only the cursor's direction counts, not how far away it
    // is.
    const Ogre::Vector2 toCursor = (mpCursor->getGroundPoint(0.0f) - position).normalisedCopy();
    const float dot = std::max(kStareDotMin, std::min(facing.dotProduct(toCursor), 1.0f));
    // Straight ahead the dot product 1 gives 1.5 / 1.5 = 1, so both poses weigh the same. At a
    // right angle 0 gives 0.5 / 1.5, about 0.33, and from -0.5 on backwards the weight stays 0.
    const float weight = (dot - kStareDotMin) / kStareDotRange;
    // The perpendicular tells the side. Facing (0, 1) with the cursor towards (1, 0), it is (0, 1)
    // and the dot product is 1, so the left pose gets full weight and the right one a third.
    const bool leftSide = facing.dotProduct(toCursor.perpendicular()) > 0.0f;
    mpLeftPose->setWeight(leftSide ? 1.0f : weight);
    mpRightPose->setWeight(leftSide ? weight : 1.0f);
}

// Resting

void WorkerResting::onActivate(WorkerState* previous)
{
    (void)previous;
    Character* chr = figureOf(*this);
    getWorker()->releaseTools();
    mEnding = false;
    // Holds until checkAnimation finds nothing waiting behind the running block. Until then
    // requestEnd can break off without an end animation.
    mStarting = true;
    pushStep(chr, onceStep("rest-start"), false);
    startOrStop(chr);
}

void WorkerResting::checkAnimation()
{
    Character* chr = figureOf(*this);
    if (chr->getAnimationBlockCount() > 1)
        return;
    mStarting = false;
    // With the end queued, a count of 1 or less means that "rest-end" has no block before it any
    // more, so the rest is over and no further rest animation is added.
    if (mEnding)
    {
        setDone(true);
        return;
    }
    // Each sum lies between 0 and 6 and a tie goes to "rest1", so "rest2" comes up in 106 of 256
    // cases, about 41 percent.
    const int first = QOR::randInt(0, kRestDrawMax) + QOR::randInt(0, kRestDrawMax);
    const int second = QOR::randInt(0, kRestDrawMax) + QOR::randInt(0, kRestDrawMax);
    pushStep(chr, onceStep(second > first ? "rest2" : "rest1"), false);
}

void WorkerResting::update(float dt)
{
    (void)dt;
    // A worker who has recovered ends the rest by himself. The end is queued behind what is
    // already waiting, so this way out is slower than requestEnd.
    if (!mEnding && isFresh(getWorker()))
        queueEnd();
}

void WorkerResting::queueEnd()
{
    if (mEnding)
        return;
    pushStep(figureOf(*this), onceStep("rest-end"), false);
    // Set together with the push, so "rest-end" is queued only once, although update asks every
    // frame while the worker is fresh.
    mEnding = true;
}

void WorkerResting::requestEnd()
{
    // The worker is still sitting down, so the state ends at once, without "rest-end".
    if (mStarting)
    {
        setDone(true);
        return;
    }
    if (mEnding)
        return;
    Character* chr = figureOf(*this);
    // Dropped before the end is queued, or the end would be dropped too. Only the running
    // animation still plays out before "rest-end".
    chr->dropQueuedAnimationBlocks();
    queueEnd();
    startOrStop(chr);
}

// Caring for a baby

WorkerBabyCare::WorkerBabyCare()
{
    // Dandling gains 6 to 8 a call and pacifying 1 to 3. From totals of 0, pacifying can tie at 6
    // on the second call at the earliest, and wins by the ninth at the latest, when it has at
    // least 9 against at most 8.
    mCache.add("toddler-dandle", 6, 3);
    mCache.add("toddler-pacify", 1, 3);
}

WorkerBabyCare::~WorkerBabyCare()
{
    // The state owns the baby entity from its first activation until here, across deactivations.
    // One that was never activated has none, and nothing needs to be undone.
    if (!mpBabyEntity)
        return;
    // Its owner goes while the baby is still in the worker's hand: the hand lets go first.
    Worker* worker = getWorker();
    Character* chr = worker ? worker->getCharacter() : nullptr;
    // The hand is emptied only when it holds this very baby, since another tool may have taken its
    // place.
    if (chr && chr->getToolEntity(false) == mpBabyEntity)
        chr->detachTool(false);
    mpBabyEntity->_getManager()->destroyEntity(mpBabyEntity);
}

void WorkerBabyCare::createBaby()
{
    Character* chr = figureOf(*this);
    Ogre::SceneManager* scene = chr->getSceneNode()->getCreator();
    {
        // The model places the baby in the arms; only its node's pose is read.
        Model model;
        model.load(kBabyModel);
        model.createInstance(scene);
        const Ogre::SceneNode* pBabyNode = model.getNode(kBabyNode, true, Model::NM_SUFFIX);
        QOR_ASSERT(pBabyNode);
        mBabyOrientation = pBabyNode->getOrientation();
        mBabyPosition = pBabyNode->getPosition();
    }
    // Entity names must be unique within an Ogre scene, and several workers may hold a baby of the
    // same mesh.
    mpBabyEntity = scene->createEntity("baby1_" + PresentationHost::single().getUniqueName(), kBabyMesh);
    mpBabyEntity->setMaterialName(mBodyOne ? kBabyBodyOne : kBabyBodyTwo);
    // Ogre throws when a missing animation state is asked for, so its presence is checked first.
    if (mpBabyEntity->hasAnimationState("pose"))
        mpBabyEntity->getAnimationState("pose")->setEnabled(true);
}

void WorkerBabyCare::onActivate(WorkerState* previous)
{
    (void)previous;
    Character* chr = figureOf(*this);
    if (!mpBabyEntity)
        createBaby();
    if (chr->getToolEntity(false) != mpBabyEntity)
        chr->attachTool(mpBabyEntity, Character::HT_RIGHT, mBabyOrientation, 1.0f, mBabyPosition);
    // Something already carried is left as it is, so activating the state again does not set a
    // second stool beside the first.
    if (!chr->getCarriedEntity())
        chr->attachEntityAt(JobFactory::single().createToolEntity(kStoolTool), Ogre::Vector2::ZERO);

    pushStep(chr, idleStep(mCache.getNext()), false);
    if (chr->getAnimationBlockCount() == 1)
        chr->startAnimationBlock();
    else
    {
        chr->dropQueuedAnimationBlocks();
        chr->stopAnimationBlock(false);
    }
}

void WorkerBabyCare::onDeactivate(WorkerState* next)
{
    (void)next;
    Character* chr = figureOf(*this);
    // The baby is only let go, not destroyed, and the next activation puts the same entity back in
    // the hand.
    if (mpBabyEntity && chr->getToolEntity(false) == mpBabyEntity)
        chr->detachTool(false);
}

void WorkerBabyCare::checkAnimation()
{
    Character* chr = figureOf(*this);
    if (chr->getAnimationBlockCount() <= 1)
        pushStep(chr, idleStep(mCache.getNext()), false);
}

// Working an activity

void WorkerActivity::onActivate(WorkerState* previous)
{
    QOR_ASSERT(mpActivity != NULL);
    // A finished activity would never report its end, so starting one is a mistake of the caller.
    // The state of job and workplace is logged before the assertion stops the program.
    if (mpActivity->isFinished())
    {
        logFinishedActivity();
        QOR_ASSERT(!mpActivity->isFinished());
    }
    Worker* worker = getWorker();
    Character* chr = figureOf(*this);

    // Read before this state's own type changes: the previous state may be this one.
    const ActivityTypeInfo* previousType = nullptr;
    const bool afterActivity = previous && previous->getType() == WS_ACTIVITY;
    if (afterActivity)
        previousType = static_cast<const WorkerActivity*>(previous)->getActivityType();

    mpActivityType = mpActivity->getInfo();
    mpJob = mpActivity->getOwner();
    QOR_ASSERT(mpJob != NULL);
    // From here until the job or this state ends, the state is in the job's listener list.
    // Whatever clears mpJob must take it out first.
    mpJob->addListener(this);

    mSkill = mpJob->getAttributes().skill;
    // Reset on each activation, since the same state object works one activity after another and
    // each earns its own rewards.
    mExpGiven = false;
    mFatigueGiven = false;
    mRefresh = false;
    const WorkRates rates = GameRules::computeWorkRates(worker->getTraits(), mpJob->getWorkType(), mpActivityType,
                                                        mpActivity->getTimePlan());
    mSpeed = rates.speed;
    mEfficiency = rates.efficiency;
    mFatigueAnimCount = rates.fatigueAnimCount;
    mFatigue = rates.fatigue;
    mExperience = rates.experience;
    mCriticalRoll = rates.criticalRoll;
    mRefresh = rates.refresh;
    // Either rate at 0 replaces both, so that the planner is never handed a speed or an efficiency
    // of 0.
    if (mSpeed == 0.0f || mEfficiency == 0.0f)
    {
        QOR::logMessage(kZeroRatesChannel, kZeroRatesWarning, QOR::LL_WARNING);
        mSpeed = 1.0f;
        mEfficiency = 1.0f;
    }

    AnimationBlock block;
    ActivityAnimPlanner().plan(mpActivity, worker, mSpeed, mEfficiency, mFatigueAnimCount, block);
    chr->pushAnimationBlock(block);
    // Nothing was dropped before the push, so blocks still waiting from the previous state play
    // before the work does.
    startOrStop(chr);

    const bool hasInAnim = mpActivityType->inAnim != nullptr;
    const bool otherType = afterActivity && (!previousType || previousType->name != mpActivityType->name);
    // With an in-animation the transition has already handed out the tools, and after an activity
    // of the same type they are still in hand. They are attached here when there is neither, or
    // when the type has changed from one activity to the next.
    if ((!hasInAnim && !afterActivity) || otherType)
        attachActivityTools(worker, mpActivity);

    // The in-transition tells of the start when it played this activity; a
    // worker already standing at the spot starts without it, and the
    // workplace must still hear of the start (the seed is paid then).
    const bool toldByTransition = hasInAnim && previous && previous->getType() == WS_IN_TRANSITION &&
                                  static_cast<const ActivityInTransition*>(previous)->getActivity() == mpActivity;
    if (!toldByTransition)
    {
        if (Workplace* place = mpJob->getWorkplace())
            place->onActivityStarted(mpActivity, worker);
    }
}

void WorkerActivity::onDeactivate(WorkerState* next)
{
    QOR_ASSERT(mpActivity);
    // The job is already null when it ended first, because onJobEnded took the listener out.
    if (mpJob)
        mpJob->removeListener(this);
    // The activity type is kept, unlike the job: a following activity and the out-transition read
    // it from this state as their predecessor.
    mpJob = nullptr;
    const bool toWalk = next && next->getType() == WS_WALK_CP;
    const bool toOut = next && next->getType() == WS_OUT_TRANSITION;
    // On the way to an out-transition the tools stay, because its animation still shows them and
    // it releases them itself. Before another activity they stay too, unless mReleaseToolsOnLeave
    // asks otherwise, and that request holds for one leave only.
    if ((toWalk || mReleaseToolsOnLeave) && !toOut)
        getWorker()->releaseTools();
    mReleaseToolsOnLeave = false;
}

void WorkerActivity::onAnimEvent(const std::string& name, const std::string& argument)
{
    if (!mpJob)
        return;
    if (Workplace* place = mpJob->getWorkplace())
        place->onActivityAnimEvent(mpActivity, name, argument);
}

// Called every frame and once more with 1 at the end, so each reward has its own guard. A jump
// from 0.4 to 1 grants them all in one call, while exactly 0.5 does not yet grant the experience.
void WorkerActivity::giveProgressRewards(float progress)
{
    CharacterTraits* traits = getWorker()->getTraits();
    if (progress > 0.5f && !mExpGiven)
    {
        traits->addSkillExperience(static_cast<SkillType>(mSkill), mExperience);
        mExpGiven = true;
    }
    if (progress > 0.9f && !mFatigueGiven)
    {
        traits->addFatigue(mFatigue);
        mFatigueGiven = true;
    }
    if (progress > 0.9f && mRefresh)
    {
        traits->refresh();
        getWorker()->playEffect("game_refreshment");
        mRefresh = false;
    }
    if (progress > 0.8f && mCriticalRoll != 0 && mpJob)
    {
        const int roll = mCriticalRoll;
        // Cleared before the job is told, so that a call leading back here could not add the roll
        // twice.
        mCriticalRoll = 0;
        mpJob->addCriticalAmount(roll);
    }
}

void WorkerActivity::update(float dt)
{
    (void)dt;
    // Without its job the activity is not asked for its progress any more.
    if (!mpJob)
        return;
    giveProgressRewards(mpActivity->getProgress());
}

void WorkerActivity::onActivityEnded(Activity* activity)
{
    // The state listens to the whole job, so it also hears of activities that other workers do. An
    // end reported after the done flag changes nothing.
    if (activity != mpActivity || isDone())
        return;
    // An activity that ends between two frames has still been worked whole.
    giveProgressRewards(1.0f);
    setDone(true);
}

void WorkerActivity::onJobEnded(Job* job)
{
    if (job != mpJob)
        return;
    // No rewards are made up here, unlike when the activity itself ends: the worker keeps what his
    // progress has earned so far. With the job cleared, later updates, animation events and the
    // deactivation leave it alone.
    mpJob->removeListener(this);
    mpJob = nullptr;
    setDone(true);
}

void WorkerActivity::logFinishedActivity() const
{
    const std::string channel = QOR::classChannel(typeid(*this));
    const auto warn = [&channel](const std::string& line) { QOR::logMessage(channel, line, QOR::LL_WARNING); };
    const Activity* act = mpActivity;
    const Job* job = act->getOwner();
    const ActivityTypeInfo* info = act->getInfo();
    warn("Starting finished activity " + QOR::addressText(act) + " " +
         (info ? info->name : std::string("without TypeInfo")) + " job: " + QOR::addressText(job) +
         " finished: " + flag(job && job->isFinished()) + " grouped: " + flag(act->getGroup() != nullptr));
    // Job, workplace, type info and group may each be absent, and the report goes on with whatever
    // there is.
    const Workplace* place = job ? job->getWorkplace() : nullptr;
    if (place)
    {
        warn("numWorkersOnPlace: " + std::to_string(place->getNumWorkersOnPlace()));
        warn("numWorkersAssigned: " + std::to_string(place->getWorkers().size()));
        for (const Worker* worker : place->getWorkers())
        {
            warn("worker: " + QOR::addressText(worker));
            // The cast gives null for a worker without an assignment or with one of another kind,
            // and then only his address is logged.
            const auto* regular = dynamic_cast<const GoRegularWorkAssignment*>(worker->getCurrentAssignment());
            if (regular)
                warn("GoRegularWorkAssignment activity: " + QOR::addressText(regular->getActivity()));
        }
    }
    if (!job)
        return;
    for (const Activity* other : job->getActivities())
    {
        warn("activity: " + QOR::addressText(other) + " finished: " + flag(other->isFinished()));
        const ActivityGroup* group = other->getGroup();
        if (!group)
            continue;
        warn("group: " + QOR::addressText(group));
        warn("\tisFinished: " + flag(group->isFinished()));
        warn("\tisReserved: " + flag(group->isReserved()));
        warn("\thasStartActivities: " + flag(!group->getEntryActivities().empty()));
        warn("\tActivities:");
        for (const Activity* member : group->getActivities())
            warn("\t\tActivity: " + QOR::addressText(member));
    }
}

// The transitions

void ActivityInTransition::onActivate(WorkerState* previous)
{
    (void)previous;
    QOR_ASSERT(mpActivity);
    Worker* worker = getWorker();
    mpJob = mpActivity->getOwner();
    mpWorkplace = mpJob ? mpJob->getWorkplace() : nullptr;
    const ActivityTypeInfo* info = mpActivity->getInfo();
    // Without an in-animation the transition is over at once and tells the workplace nothing.
    // WorkerActivity then sees that it has to report the start and attach the tools itself.
    if (!info->inAnim)
    {
        setDone(true);
        return;
    }
    if (mpWorkplace)
        mpWorkplace->onActivityStarted(mpActivity, worker);
    Character* chr = figureOf(*this);
    chr->dropQueuedAnimationBlocks();
    pushStep(chr, transitionStep(*info->inAnim), false);
    startOrStop(chr);
    attachActivityTools(worker, mpActivity);
}

void ActivityInTransition::checkAnimation()
{
    if (figureOf(*this)->getAnimationBlockCount() <= 1)
        setDone(true);
}

void ActivityInTransition::onAnimEvent(const std::string& name, const std::string& argument)
{
    if (name == "show_tool")
    {
        // This mark concerns only the figure, whose tools may have been attached at scale 0, and
        // is not passed on to the workplace.
        figureOf(*this)->showTools();
        return;
    }
    // The stored job is only compared here, not used. When the workplace has moved on to another
    // job, the event no longer concerns it.
    if (mpWorkplace && mpJob && mpWorkplace->getJob() == mpJob)
        mpWorkplace->onActivityAnimEvent(mpActivity, name, argument);
}

void ActivityOutTransition::onActivate(WorkerState* prev)
{
    QOR_ASSERT(prev != NULL);
    // The cast below relies on this, so an out-transition may only follow a WorkerActivity
    // directly.
    QOR_ASSERT(prev->getType() == WS_ACTIVITY);
    const ActivityTypeInfo* info = static_cast<const WorkerActivity*>(prev)->getActivityType();
    if (!info || !info->outAnim)
    {
        setDone(true);
        return;
    }
    Character* chr = figureOf(*this);
    pushStep(chr, transitionStep(*info->outAnim), false);
    startOrStop(chr);
}

void ActivityOutTransition::onDeactivate(WorkerState* next)
{
    (void)next;
    // Done on leaving, however the state ends: after the animation, without one, or when it is
    // broken off.
    getWorker()->releaseTools();
}

void ActivityOutTransition::checkAnimation()
{
    if (figureOf(*this)->getAnimationBlockCount() <= 1)
        setDone(true);
}

void ActivityOutTransition::onAnimEvent(const std::string& name, const std::string& argument)
{
    (void)argument;
    if (name == "hide_tool")
        figureOf(*this)->hideTools();
}

// Helpers

std::pair<std::string, float> chooseWalkAnimation(const Worker* worker)
{
    QOR_ASSERT(worker != NULL);
    const CharacterTraits* traits = worker->getTraits();
    if (traits->isChild())
        return {kWalkFresh, kChildWalkSpeed};
    // Morale -4 walks at 1.5, -3 still at 1.8, 0 to 2 at 2.1 and 3 at 2.5, with the same animation
    // as fresh. Children have left above at 1.3, whatever their morale.
    const int morale = traits->getMorale();
    if (morale < kTiredMoraleBelow)
        return {kWalkTired, kTiredWalkSpeed};
    if (morale < 0)
        return {kWalkNormal, kNormalWalkSpeed};
    if (morale <= kHappyMoraleAbove)
        return {kWalkFresh, kFreshWalkSpeed};
    return {kWalkFresh, kHappyWalkSpeed};
}

void attachActivityTools(Worker* worker, const Activity* activity)
{
    QOR_ASSERT(worker != NULL);
    QOR_ASSERT(activity != NULL);
    Character* chr = worker->getCharacter();
    QOR_ASSERT(chr != NULL);
    const ActivityTypeInfo* info = activity->getInfo();
    // Tools shown by a mark of the in-animation grow from nothing when it is passed.
    const float scale = hasMark(info->inAnim.get(), "show_tool") ? 0.0f : 1.0f;
    JobFactory& factory = JobFactory::single();
    // A tool still held where a new one goes is put away first: the figure
    // would only let go of it, and a second static tool would stand beside
    // the first for good.
    if (!info->leftTool.empty())
    {
        // The flag true means the left hand, false the right. A type that names no tool for a
        // place leaves there whatever the worker holds.
        factory.destroyToolEntity(chr->detachTool(true));
        chr->attachTool(factory.createToolEntity(info->leftTool), Character::HT_LEFT, Ogre::Quaternion::IDENTITY, scale,
                        Ogre::Vector3::ZERO);
    }
    if (!info->rightTool.empty())
    {
        factory.destroyToolEntity(chr->detachTool(false));
        chr->attachTool(factory.createToolEntity(info->rightTool), Character::HT_RIGHT, Ogre::Quaternion::IDENTITY,
                        scale, Ogre::Vector3::ZERO);
    }
    if (!info->staticToolName.empty())
    {
        factory.destroyToolEntity(chr->detachCarriedEntity());
        chr->attachEntityAt(factory.createToolEntity(info->staticToolName), info->staticToolPos);
    }
}

bool isFresh(const Worker* worker)
{
    QOR_ASSERT(worker != NULL);
    // Only level 0 counts as fresh. The same test ends a rest and lets an idle worker go on
    // idling, so a worker who has just rested is not reported tired straight away.
    return worker->getTraits()->getFatigueLevel() == 0;
}

} // namespace Game
