/*
 * Links props with the places they stand on and with the entity and controller attached to them. A
 * prop and a place each hold a pointer to the other, set by separate calls. The geometry and
 * picking queries answer with fixed values: zero vectors, the identity rotation, or no hit.
 */
#include "game/work/Prop.h"

#include "game/core/OBB.h"
#include "game/work/PropControllers.h"

namespace Game
{

// Skeleton: filled in by the props work.

PropActiveEntity::PropActiveEntity(Prop* prop) : mpProp(prop) {}
PropActiveEntity::~PropActiveEntity() = default;
void PropActiveEntity::createPickBox(float) {}
bool PropActiveEntity::intersects(const Ogre::Ray&) { return false; }
const std::string* PropActiveEntity::getTextHint() { return nullptr; }

PropPlace::PropPlace(Ogre::SceneNode* node, bool ownsNode, int placeType)
    : mpNode(node), mPlaceType(placeType), mOwnsNode(ownsNode)
{
}
PropPlace::~PropPlace() = default;
void PropPlace::setPlacedProp(Prop* prop) { mpPlacedProp = prop; }
// The flag set here is the one isPickable() reads, so hiding the marker also takes the place out
// of picking.
void PropPlace::setMarkerVisible(bool visible) { mEnabled = visible; }
Ogre::Vector2 PropPlace::getPosition2D() const { return Ogre::Vector2::ZERO; }
Ogre::Quaternion PropPlace::getOrientation() const { return Ogre::Quaternion::IDENTITY; }
void PropPlace::destroyNode() { mpNode = nullptr; }
bool PropPlace::intersects(const Ogre::Ray&) { return false; }
bool PropPlace::isPickable() { return mEnabled && !mpPlacedProp; }

Prop::Prop(const PropTypeInfo* info, Ogre::SceneNode* node, bool ownsNode) : mpInfo(info), mpNode(node), mOwnsNode(ownsNode) {}
Prop::~Prop() = default;
// Sets the prop's side of the link only; the place learns of the prop through setPlacedProp().
void Prop::place(PropPlace* place) { mpPlace = place; }
void Prop::removeFromPlace() { mpPlace = nullptr; }
void Prop::detach() {}
void Prop::setVisible(bool) {}
int Prop::getActionPointCount() const { return 0; }
Ogre::Vector2 Prop::getActionPoint(int) const { return Ogre::Vector2::ZERO; }
// The prop takes the entity over and lets go of the one it held before.
void Prop::setActiveEntity(PropActiveEntity* entity) { mpActiveEntity.reset(entity); }
void Prop::setController(PropController* controller) { mpController.reset(controller); }

} // namespace Game
