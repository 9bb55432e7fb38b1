/*
 * Drives one worker by joining a character figure and its traits to a waiting assignment, a
 * running assignment and a current state. On each frame the running assignment works first, a
 * finished one is replaced by the waiting or an idle one, and then the current state and its mode
 * advance. Animation events from the figure go to that same state and mode, while changes in the
 * traits come out as effects and speech bubbles. The state pointer and the cached state kind
 * change together in one place, which also keeps the manager's count of resting workers right.
 * States belong to assignments, so a state has to stop being current before its assignment is
 * deleted.
 */
#include "game/work/Worker.h"

#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/core/OBB.h"
#include "game/design/ActivityTypes.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterRules.h"
#include "game/present/AnimationBlock.h"
#include "game/present/EffectManager.h"
#include "game/present/Model.h"
#include "game/present/ScaleFader.h"
#include "game/terrain/Dummy.h"
#include "game/work/JobFactory.h"
#include "game/work/TalkBubbles.h"
#include "game/work/WorkManager.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerState.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreMesh.h>
#include <OgreRenderQueue.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace Game
{

const float Worker::kDummyRadius = 0.3f;
const int Worker::kExhaustedFatigueLevel = CharacterTraits::kMaxFatigueLevel;

namespace
{
const float kSayingSeconds = 5.0f;
const float kPopSeconds = 0.3f;
// Seconds a highlight must last before the worker speaks his mood; onHighlightChanged starts the
// countdown and update runs it down.
const float kMoodDelay = 1.5f;
const std::uint8_t kHairQueueOccluded = 81;
const std::uint8_t kHairQueueNormal = 50;

const Language* sLanguage = nullptr;
// Shared by all workers and not owned; while it is null, sayMood judges by a default FarmHousing.
const FarmHousing* sHousing = nullptr;

// Relies on the order of the age values: every group up to and including A_CHILD counts as a
// child.
bool isChildAge(const CharacterTraits* traits)
{
    return traits->getAgeGroup() <= A_CHILD;
}

/// Destroys a tool taken off the figure: through the job factory that made it, else its scene.
void destroyTool(Ogre::Entity* entity)
{
    // Null is accepted, so releaseTools can pass on whatever detaching returned.
    if (!entity)
        return;
    if (JobFactory* factory = JobFactory::singlePtr())
        factory->destroyToolEntity(entity);
    else
        entity->_getManager()->destroyEntity(entity);
}
} // namespace

void Worker::setLanguage(const Language* language)
{
    sLanguage = language;
}

void Worker::setFarmHousing(const FarmHousing* housing)
{
    sHousing = housing;
}

const FarmHousing* Worker::getFarmHousing()
{
    return sHousing;
}

Worker::Worker(Character* chr, CharacterTraits* traits, TalkBubbles* bubbles)
    : mpCharacter(chr), mpTraits(traits), mpBubbles(bubbles)
{
    QOR_ASSERT(chr != NULL);
    QOR_ASSERT(traits != NULL);
    mpTraits->setListener(this);
    mpCharacter->addAnimationListener(this);
    if (Ogre::Entity* head = mpCharacter->getHeadEntity())
        addEntity(head);
    if (Model* model = mpCharacter->getModel())
        for (Ogre::Entity* entity : model->getEntities())
            addEntity(entity);
    mpFader.reset(new ScaleFader(false));
    mpDummy.reset(new Dummy(kDummyRadius));
    mpDummy->setRouteState(Dummy::DRS_WORKER);
    mpDummy->setPosition(getPosition2D());
}

// Leaves figure and traits null, so the dummy gets no position here: getPosition2D asserts a
// figure. The null checks in the destructor allow for a worker in this condition.
Worker::Worker() : mpDummy(new Dummy(kDummyRadius))
{
    mpDummy->setRouteState(Dummy::DRS_WORKER);
}

Worker::~Worker()
{
    // A bubble over him would follow his figure's node after it went.
    if (mpBubbles && mpCharacter)
        mpBubbles->forgetSpeaker(speakerNode());
    // Runs while figure, traits and manager are still set, since ending an assignment may reach
    // them. It also makes the state blank, which takes a resting worker off the manager's count,
    // so setManager(nullptr) below does not count him off twice.
    clearAssignments();
    clearEntities();
    // The traits may have been given another listener meanwhile, and that one must stay.
    if (mpTraits && mpTraits->getListener() == this)
        mpTraits->setListener(nullptr);
    if (mpCharacter)
        mpCharacter->removeAnimationListener(this);
    setManager(nullptr);
}

// Assignments

void Worker::pushAssignment(WorkerAssignment* wa)
{
    QOR_ASSERT(wa != NULL);
    wa->setWorker(this);
    // At most one assignment waits: a new one deletes the one queued before it. The running
    // assignment is not touched and goes on until update finds it finished.
    while (!mQueue.empty())
        mQueue.pop_front();
    mQueue.emplace_back(wa);
}

// Asks the running assignment to abort but keeps it; update replaces it once it reports itself
// finished. A waiting assignment stays queued.
void Worker::cancelAssignment(bool silent)
{
    if (mpAssignment)
        mpAssignment->abort(silent);
}

void Worker::clearAssignments()
{
    // The state may belong to the assignment deleted below, so the pointer is dropped first.
    // Nothing new is started here; the next update finds no assignment and starts one.
    setCurrentState(nullptr);
    while (!mQueue.empty())
        mQueue.pop_front();
    mpAssignment.reset();
    // An assignment's teardown may have made one of its own states current.
    setCurrentState(nullptr);
}

WorkerAssignment* Worker::createIdleAssignment()
{
    if (mpTraits && isChildAge(mpTraits))
        return new ChildAssignment();
    return new IdleAssignment();
}

WorkerAssignment* Worker::goFromHouse(const Ogre::Vector2& target, int count, HouseDoors* house)
{
    return new GoFromHouseAssignment(target, count, house);
}

// Starts assignments until one is not already finished after its start. An empty queue is filled
// with an idle assignment, so that one must outlast its own start or the loop would not end. The
// old assignment stays alive through the start, because the new one is handed it as its
// predecessor.
void Worker::startNextAssignment()
{
    for (;;)
    {
        if (mQueue.empty())
            pushAssignment(createIdleAssignment());
        std::unique_ptr<WorkerAssignment> next = std::move(mQueue.front());
        mQueue.pop_front();
        // Remembered to tell whether the start set a state. If the old assignment left state R and
        // mpState is still R afterwards, R is dropped before its owner is deleted; if the new one
        // set S, S stays.
        WorkerState* const stateBefore = mpState;
        next->start(mpAssignment.get());
        if (next->isFinished())
        {
            // Whatever state it set belongs to it and goes with it.
            setCurrentState(nullptr);
            next.reset();
            setCurrentState(nullptr);
            continue;
        }
        // A state the new assignment did not replace belongs to the old one, which goes now.
        if (mpAssignment && mpState == stateBefore)
            setCurrentState(nullptr);
        mpAssignment = std::move(next);
        return;
    }
}

// The frame and the state

void Worker::update(float dt)
{
    // The pop's fader is looked at only while it pops: idle, it would cost
    // every worker a look into one more object each frame.
    if (mPopping)
    {
        mpFader->update(dt);
        mPopping = mpFader->isScaling(mpCharacter->getSceneNode());
    }
    if (isHighlighted())
        ActiveEntity::update(dt);

    if (mpAssignment)
        mpAssignment->doWork(dt);
    // Checked after doWork, so an assignment that finishes in this frame is replaced in this frame
    // and the code below already sees its successor's state.
    if (!mpAssignment || mpAssignment->isFinished())
        startNextAssignment();

    // Each call below may switch the worker to another state, even one that deletes this one, so
    // mpState is compared with the local pointer before the state is touched again. A state that
    // is done gets no more updates, but is reported to the assignment on every frame until it is
    // replaced.
    if (WorkerState* state = mpState)
    {
        if (!state->isDone())
        {
            state->update(dt);
            if (mpState == state && state->getMode())
                state->getMode()->update(dt);
        }
        if (mpState == state && state->isDone() && mpAssignment)
            mpAssignment->onStateDone(state);
    }

    if (mMoodPending)
    {
        mMoodCountdown -= dt;
        // Strictly below zero: with frames of 0.5 s the countdown goes 1.5, 1.0, 0.5, 0.0, and he
        // speaks on the fourth frame at -0.5.
        if (mMoodCountdown < 0.0f)
        {
            mMoodPending = false;
            sayMood(false);
        }
    }
    // Last, so that the dummy stands where this frame's work and state have moved the figure.
    mpDummy->setPosition(getPosition2D());
}

void Worker::setHighlighted(bool on, bool force)
{
    ActiveEntity::setHighlighted(on, force);
    // The pulse runs in the worker's own update: the hub must not update the
    // worker a second time each frame while it is highlighted.
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
}

// Switches states in a fixed order: the old state and its mode are told while they are still
// current, then the pointer changes, then the new state and its mode are told. Setting the state
// that is already current runs it through the same round again.
void Worker::setState(WorkerState* state)
{
    QOR_ASSERT(state != NULL);
    state->setWorker(this);
    // Stands in when there is no state, so the callbacks get a previous state that is not null. It
    // lives only for this call, so they must not keep the pointer.
    WorkerBlankState none;
    WorkerState* previous = mpState ? mpState : &none;
    previous->onDeactivate(state);
    if (WorkerStateMode* mode = previous->getMode())
        mode->onDeactivate(state);
    setCurrentState(state);
    // Cleared before onActivate, so a state used again starts undone and may still mark itself
    // done while it is activated.
    state->setDone(false);
    state->onActivate(previous);
    // The mode is asked for after onActivate, so one chosen there is activated too.
    if (WorkerStateMode* mode = state->getMode())
        mode->onActivate(previous);
}

// Queries

bool Worker::isWorking(bool ignoreWaiting) const
{
    if (!mpAssignment)
        return false;
    switch (mpAssignment->getKind())
    {
    case AK_REGULAR_WORK:
    case AK_COOKING:
        return true;
    case AK_ANIMAL_WORK:
        // Phase 1 of animal work counts as waiting: isWorking(true) is false there and
        // isWorking(false) true. isFree treats the same phase as free, so such a worker can be
        // working and free at once.
        return !(ignoreWaiting && mpAssignment->getWorkPhase() == 1);
    default:
        return false;
    }
}

bool Worker::isFree() const
{
    // A waiting assignment already claims him, even while the running one is only idling.
    if (!mQueue.empty())
        return false;
    if (!mpAssignment)
        return true;
    switch (mpAssignment->getKind())
    {
    case AK_FROM_HOUSE:
    case AK_GO_IDLE:
    case AK_IDLE:
        return true;
    case AK_ANIMAL_WORK:
        return mpAssignment->getWorkPhase() == 1;
    default:
        return false;
    }
}

bool Worker::isAbleToWork() const
{
    QOR_ASSERT(mpTraits != NULL);
    // The exhausted level equals the highest fatigue level, so a worker one level below it may
    // still work.
    return mpTraits->getFatigueLevel() < kExhaustedFatigueLevel;
}

bool Worker::isResting() const
{
    return getStateKind() == WS_RESTING;
}

int Worker::getStateKind() const
{
    return mStateKind;
}

void Worker::forgetState()
{
    // Drops the state without calling its onDeactivate, unlike setState.
    setCurrentState(nullptr);
}

// Keeps pointer, cached kind and resting count in step. Only a change into or out of resting is
// counted, so going from one resting state to another leaves the count alone. No state callbacks
// run here; setState makes those.
void Worker::setCurrentState(WorkerState* state)
{
    const bool wasResting = mStateKind == WS_RESTING;
    mpState = state;
    mStateKind = state ? state->getType() : WS_BLANK;
    const bool resting = mStateKind == WS_RESTING;
    if (mpManager && resting != wasResting)
        mpManager->countResting(resting ? 1 : -1);
}

void Worker::setManager(WorkManager* manager)
{
    // A resting worker takes his count along: going from one manager to another gives -1 at the
    // old and +1 at the new. Setting the same manager again adds up to nothing.
    if (mpManager && mStateKind == WS_RESTING)
        mpManager->countResting(-1);
    mpManager = manager;
    if (mpManager && mStateKind == WS_RESTING)
        mpManager->countResting(1);
}

bool Worker::isAssignmentAborted() const
{
    return mpAssignment && mpAssignment->isAborted();
}

Workplace* Worker::getCurrentWorkplace() const
{
    return mpAssignment ? mpAssignment->getWorkplace() : nullptr;
}

Ogre::Vector2 Worker::getPosition2D() const
{
    QOR_ASSERT(mpCharacter != NULL);
    const Ogre::Vector3& position = mpCharacter->getSceneNode()->getPosition();
    // The ground plane is x and z, so the 2D y is the scene's z and the height is dropped.
    return Ogre::Vector2(position.x, position.z);
}

Ogre::Vector2 Worker::getDirection2D() const
{
    QOR_ASSERT(mpCharacter != NULL);
    const Ogre::Vector3 direction = mpCharacter->getDirection();
    return Ogre::Vector2(direction.x, direction.z);
}

void Worker::setSelected(bool selected)
{
    mSelected = selected;
}

void Worker::setVisible(bool visible)
{
    // Kept here as well because intersects uses it: a hidden worker cannot be picked.
    mVisible = visible;
    if (mpCharacter)
        mpCharacter->setVisible(visible);
}

// The figure

float Worker::getAnimationLength(const std::string& name) const
{
    QOR_ASSERT(mpCharacter != NULL);
    // Activity types come from the design's files: one naming an animation the figure lacks is bad data.
    const Ogre::AnimationStateSet* states = mpCharacter->getBodyEntity()->getAllAnimationStates();
    if (!states || !states->hasAnimationState(name))
        QOR_THROW("Worker animation not found: " + name + " (figure " +
                  mpCharacter->getBodyEntity()->getMesh()->getName() + ")");
    return mpCharacter->getAnimationLength(name);
}

void Worker::makeAnimationStep(const ActivityProgressAnim& anim, AnimationStep& step) const
{
    step.name = anim.animName;
    step.inTransitionTime = anim.inTransitionTime;
    step.outTransitionTime = anim.outTransitionTime;
    step.cycleCount = static_cast<uint16_t>(anim.cycles);
    step.loop = false;
    step.fitTime = anim.walkDistPerCycle;
    // The step may be one that was filled before, so old marks go first; each copied mark starts
    // as not passed.
    step.marks.clear();
    for (const ActivityAnimMark& mark : anim.marks)
    {
        AnimationMark copy;
        copy.event = mark.event;
        copy.argument = mark.argument;
        copy.time = mark.time;
        copy.passed = false;
        step.marks.push_back(copy);
    }
}

void Worker::releaseTools()
{
    QOR_ASSERT(mpCharacter != NULL);
    destroyTool(mpCharacter->detachTool(true));
    destroyTool(mpCharacter->detachTool(false));
    destroyTool(mpCharacter->detachCarriedEntity());
}

// Effects and talk

namespace
{
// The values combine like bits, but playOn compares them whole, so EP_BOTH has its own branch
// there.
enum EffectParts
{
    EP_PARTICLES = 1,
    EP_SOUND = 2,
    EP_BOTH = 3,
};

void playOn(const Worker* worker, const std::string& templateName, int parts)
{
    // Without an effect manager or a figure nothing plays, and a null effect is passed over in
    // silence. The worker must have traits, since the effect is attached by his sex.
    EffectManager* effects = EffectManager::singlePtr();
    if (!effects || !worker->getCharacter())
        return;
    Ogre::SceneNode* node = worker->getCharacter()->getSceneNode();
    Effect* fx = effects->attachEffect(templateName, worker, node, worker->getTraits()->isMale());
    if (!fx)
        return;
    if (parts == EP_BOTH)
        fx->start();
    else if (parts == EP_SOUND)
        fx->startSound();
    else
        fx->startParticles();
}
} // namespace

void Worker::playEffect(const std::string& templateName)
{
    playOn(this, templateName, EP_BOTH);
}

void Worker::playSound(const std::string& templateName)
{
    playOn(this, templateName, EP_SOUND);
}

void Worker::playParticles(const std::string& templateName)
{
    playOn(this, templateName, EP_PARTICLES);
}

void Worker::say(const std::string& key, bool forced)
{
    // Only the bubble depends on the talk bubbles; the talk effect is played without them too.
    if (mpBubbles && mpCharacter)
        mpBubbles->say(speakerNode(), key, forced, kSayingSeconds);
    playEffect("talk");
}

Ogre::SceneNode* Worker::speakerNode() const
{
    // Over his head, clear of his figure; a figure without the node speaks from its feet.
    return mpCharacter->getBubbleNode() ? mpCharacter->getBubbleNode() : mpCharacter->getSceneNode();
}

void Worker::sayMood(bool quiet)
{
    if (isChildAge(mpTraits))
        return;
    const FarmHousing housing = sHousing ? *sHousing : FarmHousing();
    const std::string text = GameRules::getMoodAnimation(mpTraits, housing, quiet);
    // An empty text means there is nothing to say. A mood that is not quiet, as after a long
    // highlight, is said as forced.
    if (!text.empty())
        say(text, !quiet);
}

void Worker::sayRefusal(bool accepted)
{
    if (accepted)
        return;
    // The bubble tells the reason: "break" when he is too exhausted to work, "cancel" for any
    // other refusal.
    say(isAbleToWork() ? "cancel" : "break", true);
}

// ActiveEntity

void Worker::onHighlightChanged()
{
    // Losing the highlight before the delay is over cancels the mood, while a pop already begun
    // runs on to its end in update.
    if (!isHighlighted())
    {
        mMoodPending = false;
        return;
    }
    if (mpFader && mpCharacter)
    {
        mpFader->scaleIn(mpCharacter->getSceneNode(), kPopSeconds, ScaleFader::SC_SWELL);
        mPopping = true;
    }
    // A working worker keeps his mood to himself, and animal work counts here even in its waiting
    // phase. Each new highlight starts the full delay again.
    if (!mpAssignment || !isWorking(false))
    {
        mMoodPending = true;
        mMoodCountdown = kMoodDelay;
    }
}

bool Worker::intersects(const Ogre::Ray& ray)
{
    return mVisible && mpCharacter && mpCharacter->intersects(ray);
}

// Without a figure the depth is -1.
float Worker::getPickDepth(const Ogre::Ray& ray)
{
    return mpCharacter ? mpCharacter->pickDepth(ray) : -1.0f;
}

// The returned pointer refers to mHint, which the next call overwrites. Children show just their
// name; others get their role on a second line, as the bare key while no language is set.
const std::string* Worker::getTextHint()
{
    if (!mpTraits)
        return nullptr;
    if (isChildAge(mpTraits))
    {
        mHint = mpTraits->getName();
        return &mHint;
    }
    const std::string key = std::string("character/") + GameEnums::characterRoleName(mpTraits->getRole());
    mHint = mpTraits->getName() + "\n" + (sLanguage ? translate(*sLanguage, key) : key);
    return &mHint;
}

// Character::AnimationListener

void Worker::onAnimationEvent(Character* character, const std::string& name, const std::string& value)
{
    (void)character;
    // These three names are played by the worker himself, with the value as the effect template,
    // and do not reach the state. Other events go to the state and then to its mode, provided the
    // state is still current.
    if (name == "fx.play")
    {
        playEffect(value);
        return;
    }
    if (name == "sfx.play")
    {
        playSound(value);
        return;
    }
    if (name == "gfx.play")
    {
        playParticles(value);
        return;
    }
    WorkerState* state = mpState;
    if (!state)
        return;
    state->onAnimEvent(name, value);
    if (mpState == state && state->getMode())
        state->getMode()->onAnimEvent(name, value);
}

void Worker::onAnimationStepStarted(Character* character, const AnimationStep& step)
{
    (void)character;
    WorkerState* state = mpState;
    if (!state)
        return;
    state->onNotify(step);
    if (mpState == state && state->getMode())
        state->getMode()->onNotify(step);
}

void Worker::onAnimationBlockFinished(Character* character)
{
    (void)character;
    // The state checks its animation first and may switch states or end its work; the assignment
    // is then told the worker is idle, with or without a state.
    if (WorkerState* state = mpState)
    {
        state->checkAnimation();
        if (mpState == state && state->getMode())
            state->getMode()->checkAnimation();
    }
    if (mpAssignment)
        mpAssignment->onWorkerIdle();
}

// CharacterTraitsListener

void Worker::onSkillLevelUp(SkillType skill, int newLevel)
{
    (void)skill, (void)newLevel;
    playEffect("game_skillup");
}

void Worker::onFatigueLevelChanged(bool rose)
{
    // Only a rise in fatigue is shown; recovering passes without an effect.
    if (rose)
        playEffect("game_fatigueup");
}

void Worker::onFed(int moraleBonus)
{
    // The bonus becomes part of the key: a bonus of 2 says "food2".
    say("food" + std::to_string(moraleBonus), false);
}

void Worker::onAgeGroupChanged(AgeType newGroup, bool looksChanged)
{
    (void)newGroup;
    // Only notes whether the looks changed at the latest change of age group; the figure is not
    // altered here.
    mLooksChanged = looksChanged;
}

// Occludee

const OBB& Worker::getOcclusionBox()
{
    QOR_ASSERT(mpCharacter != NULL);
    return mpCharacter->getPickBox();
}

const std::vector<Ogre::Entity*>& Worker::getEntities()
{
    QOR_ASSERT(mpCharacter != NULL);
    // Body and head are gathered once and reused, with one queue group for each so that both lists
    // match by index.
    if (mOccludeeEntities.empty())
    {
        if (Ogre::Entity* body = mpCharacter->getBodyEntity())
            mOccludeeEntities.push_back(body);
        if (Ogre::Entity* head = mpCharacter->getHeadEntity())
            mOccludeeEntities.push_back(head);
        mOccludedQueues.assign(mOccludeeEntities.size(), Occludee::kOccludedQueueGroup);
    }
    // The hair is not in the returned list, so its render queue is set here on each call,
    // following whether the worker is occluded at that moment.
    if (Ogre::Entity* hair = mpCharacter->getHairEntity())
        hair->setRenderQueueGroup(isOccluded() ? kHairQueueOccluded : kHairQueueNormal);
    return mOccludeeEntities;
}

const std::vector<std::uint8_t>* Worker::getOccludedRenderQueueGroups()
{
    // Called for its side effect: it fills mOccludedQueues, which would be empty if the groups
    // were asked for first.
    getEntities();
    return &mOccludedQueues;
}

} // namespace Game
