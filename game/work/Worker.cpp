#include "game/work/Worker.h"

#include "game/core/OBB.h"
#include "game/present/ScaleFader.h"
#include "game/terrain/Dummy.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerState.h"

namespace Game
{

const float Worker::kDummyRadius = 0.3f;
const int Worker::kExhaustedFatigueLevel = 3;

Worker::Worker(Character* chr, CharacterTraits* traits, TalkBubbles* bubbles)
    : mpCharacter(chr), mpTraits(traits), mpBubbles(bubbles), mpDummy(new Dummy(kDummyRadius))
{
}

Worker::Worker() : mpDummy(new Dummy(kDummyRadius)) {}

Worker::~Worker()
{
    mpState = nullptr;
    mQueue.clear();
    mpAssignment.reset();
}

void Worker::pushAssignment(WorkerAssignment* wa)
{
    mQueue.clear();
    wa->setWorker(this);
    mQueue.emplace_back(wa);
}

void Worker::cancelAssignment(bool silent)
{
    if (mpAssignment)
        mpAssignment->abort(silent);
}

void Worker::clearAssignments()
{
    mpState = nullptr;
    mQueue.clear();
    mpAssignment.reset();
}

WorkerAssignment* Worker::createIdleAssignment() { return new IdleAssignment(); }

WorkerAssignment* Worker::goFromHouse(const Ogre::Vector2& target, int count, Building* house)
{
    return new GoFromHouseAssignment(target, count, house);
}

void Worker::update(float dt) { (void)dt; }

void Worker::setState(WorkerState* state)
{
    WorkerState* previous = mpState;
    if (previous)
        previous->onDeactivate(state);
    mpState = state;
    state->setWorker(this);
    state->onActivate(previous);
}

bool Worker::isWorking(bool ignoreWaiting) const
{
    (void)ignoreWaiting;
    return false;
}

bool Worker::isFree() const { return true; }
bool Worker::isAbleToWork() const { return true; }
bool Worker::isResting() const { return false; }
int Worker::getStateKind() const { return mpState ? mpState->getType() : WS_BLANK; }
bool Worker::isAssignmentAborted() const { return mpAssignment && mpAssignment->isAborted(); }
Workplace* Worker::getCurrentWorkplace() const { return mpAssignment ? mpAssignment->getWorkplace() : nullptr; }
Ogre::Vector2 Worker::getPosition2D() const { return Ogre::Vector2::ZERO; }
Ogre::Vector2 Worker::getDirection2D() const { return Ogre::Vector2::UNIT_Y; }
void Worker::setSelected(bool selected) { mSelected = selected; }
void Worker::setVisible(bool visible) { mVisible = visible; }

float Worker::getAnimationLength(const std::string& name) const
{
    (void)name;
    return 0.0f;
}

void Worker::restartAnimationBlock(bool reportEarly) { (void)reportEarly; }
void Worker::pushAnimationBlock(const AnimationBlock& block) { (void)block; }

void Worker::makeAnimationStep(const ActivityProgressAnim& anim, AnimationStep& step) const
{
    (void)anim, (void)step;
}

void Worker::releaseTools() {}
void Worker::playEffect(const std::string& templateName) { (void)templateName; }
void Worker::playSound(const std::string& templateName) { (void)templateName; }
void Worker::playParticles(const std::string& templateName) { (void)templateName; }
void Worker::say(const std::string& key, bool forced) { (void)key, (void)forced; }
void Worker::sayMood(bool quiet) { (void)quiet; }
void Worker::sayRefusal(bool accepted) { (void)accepted; }
void Worker::onHighlightChanged() {}

bool Worker::intersects(const Ogre::Ray& ray)
{
    (void)ray;
    return false;
}

const std::string* Worker::getTextHint() { return &mHint; }

void Worker::onAnimationEvent(Character* character, const std::string& name, const std::string& value)
{
    (void)character, (void)name, (void)value;
}

void Worker::onAnimationStepStarted(Character* character, const AnimationStep& step) { (void)character, (void)step; }
void Worker::onAnimationBlockFinished(Character* character) { (void)character; }
void Worker::onSkillLevelUp(SkillType skill, int newLevel) { (void)skill, (void)newLevel; }
void Worker::onFatigueLevelChanged(bool rose) { (void)rose; }
void Worker::onFed(int moraleBonus) { (void)moraleBonus; }
void Worker::onAgeGroupChanged(AgeType newGroup, bool looksChanged) { (void)newGroup, (void)looksChanged; }

const OBB& Worker::getOcclusionBox()
{
    static const OBB kNone;
    return kNone;
}

const std::vector<Ogre::Entity*>& Worker::getEntities() { return mOccludeeEntities; }
const std::vector<std::uint8_t>* Worker::getOccludedRenderQueueGroups() { return &mOccludedQueues; }

void Worker::startNextAssignment() {}

} // namespace Game
