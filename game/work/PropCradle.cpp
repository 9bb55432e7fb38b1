/*
 * Looks up the cradle's animations by key. The setup, placing and job handlers around that lookup
 * are empty, and the calls for a next job or an assignment return null.
 */
#include "game/work/PropCradle.h"

namespace Game
{

// Skeleton: filled in by the cradle work.

PropCradleEmpty::PropCradleEmpty() = default;
void PropCradleEmpty::setup() {}
void PropCradleEmpty::setBabyOnWay(bool) {}

PropCradle::PropCradle() = default;
PropCradle::~PropCradle() = default;
// An unknown key gives null and adds no entry, which a lookup with operator[] would do. The map
// holds plain pointers, so a caller must check the result before using it.
Ogre::AnimationState* PropCradle::getCradleAnimation(const std::string& key) const
{
    const auto it = mAnimations.find(key);
    return it == mAnimations.end() ? nullptr : it->second;
}
void PropCradle::onEntityCreated(Ogre::SceneNode*, Ogre::Entity*) {}
void PropCradle::onNodeAnimationStateCreated(Ogre::SceneNode*, Ogre::AnimationState*) {}
void PropCradle::setup() {}
void PropCradle::teardown() {}
void PropCradle::onPlaced() {}
void PropCradle::onUnplaced(PropPlace*) {}
void PropCradle::onWorkerArrived(Job*, Worker*) {}
void PropCradle::onActivityStarted(Activity*, Worker*) {}
void PropCradle::onActivityAnimEvent(Activity*, const std::string&, const std::string&) {}
Job* PropCradle::onJobFinished(Job*) { return nullptr; }
WorkerAssignment* PropCradle::createWorkerAssignment() { return nullptr; }
void PropCradle::update(float) {}
void PropCradle::startCrying() {}

} // namespace Game
