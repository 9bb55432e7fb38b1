#pragma once

#include "game/entity/ActiveEntity.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>
#include <string>

class OBB;

namespace Ogre
{
class Entity;
class SceneNode;
}

namespace Game
{
class Prop;
class PropController;
class PropManager;
class PropTypeInfo;
class HoverText;
class Workplace;

/// The place types, one bit each; a prop's place mask is a sum of them.
enum PropPlaceType
{
    PPT_EATING = 1, ///< the eating place, "foodplate_eat"
    PPT_BABY = 2,   ///< the baby spot, "babyspot"
    PPT_PARK = 4,   ///< the prop places of parks
};

/// What the player picks of a prop.
class PropActiveEntity : public ActiveEntity
{
public:
    /// Asserts the prop.
    explicit PropActiveEntity(Prop* prop);
    ~PropActiveEntity() override;

    Prop* getProp() const { return mpProp; }
    void setHighlightable(bool on) { mHighlightable = on; }
    void setPickable(bool on) { mPickable = on; }
    void setBindingId(int id) { mBindingId = id; }
    /// The hint said while hovered, or null; not owned.
    void setTextHint(HoverText* hint) { mpTextHint = hint; }
    HoverText* getHint() const { return mpTextHint; }
    /// Once only: picking then tests a box of that half size around the prop's node.
    void createPickBox(float halfSize);
    const OBB* getPickBox() const { return mpPickBox.get(); }

    bool intersects(const Ogre::Ray& ray) override;
    bool isHighlightable() override { return mHighlightable; }
    bool isPickable() override { return mPickable; }
    int getBindingId() override { return mBindingId; }
    const std::string* getTextHint() override;
    bool highlightsSharedMaterials() override { return false; }

private:
    Prop* mpProp;
    bool mHighlightable = true;
    bool mPickable = true;
    int mBindingId = AB_PROP;
    HoverText* mpTextHint = nullptr;
    std::unique_ptr<OBB> mpPickBox;
};

/** A fixed spot where a prop can stand, marked by a drop-spot marker
    while the player carries a prop that fits. Some places are also
    workplaces (see PropManager::registerPlace). */
class PropPlace : public ActiveEntity
{
public:
    PropPlace(Ogre::SceneNode* node, bool ownsNode, int placeType);
    ~PropPlace() override;

    Ogre::SceneNode* getNode() const { return mpNode; }
    /// The drop-spot marker the prop manager hung on the node, or null.
    Ogre::Entity* getMarker() const { return mpMarker; }
    void setMarker(Ogre::Entity* marker) { mpMarker = marker; }
    int getPlaceType() const { return mPlaceType; }
    Prop* getPlacedProp() const { return mpPlacedProp; }
    /// Asserts no prop stands here; moves the prop's node onto the place.
    void setPlacedProp(Prop* prop);
    void clearPlacedProp() { mpPlacedProp = nullptr; }
    Workplace* getWorkplace() const { return mpWorkplace; }
    void setWorkplace(Workplace* workplace) { mpWorkplace = workplace; }
    bool isEnabled() const { return mEnabled; }
    /// Stores the flag; the marker shows exactly while the place is pickable.
    void setMarkerVisible(bool visible);
    Ogre::Vector2 getPosition2D() const;
    Ogre::Quaternion getOrientation() const;
    /// Destroys the node when the place owns it; forgets it either way.
    void destroyNode();

    bool intersects(const Ogre::Ray& ray) override;
    bool isHighlightable() override { return true; }
    /// Enabled, free, and its workplace (a park's, say) runs no job that a prop would collide with.
    bool isPickable() override;
    int getBindingId() override { return AB_PROP_PLACE; }
    bool highlightsSharedMaterials() override { return false; }

private:
    Ogre::SceneNode* mpNode;
    Ogre::Entity* mpMarker = nullptr; ///< made by the prop manager, destroyed with the place
    int mPlaceType;
    Prop* mpPlacedProp = nullptr;
    Workplace* mpWorkplace = nullptr;
    bool mOwnsNode;
    bool mEnabled = true;
};

/** A movable object of the farm that is not a tile content: the well and
    its bucket, the food stack and the plates, the cradles, decorations. A
    node with the type's mesh or model, an optional pickable entity, an
    optional controller and the place it stands on. Made and deleted by
    the prop manager. */
class Prop
{
public:
    /// Asserts the type.
    Prop(const PropTypeInfo* info, Ogre::SceneNode* node, bool ownsNode);
    virtual ~Prop();
    Prop(const Prop&) = delete;
    Prop& operator=(const Prop&) = delete;

    /// Asserts the prop stands nowhere; the place takes it, then the controller hears it.
    void place(PropPlace* place);
    /// Off its place (if any); the controller hears it with the old place.
    void removeFromPlace();
    /// Before deletion: the controller's teardown, and the place freed.
    void detach();
    void setVisible(bool visible);
    int getActionPointCount() const;
    /// Action point i in world x/z.
    Ogre::Vector2 getActionPoint(int i) const;

    const PropTypeInfo* getInfo() const { return mpInfo; }
    Ogre::SceneNode* getNode() const { return mpNode; }
    PropActiveEntity* getActiveEntity() const { return mpActiveEntity.get(); }
    void setActiveEntity(PropActiveEntity* entity);
    PropController* getController() const { return mpController.get(); }
    void setController(PropController* controller);
    PropPlace* getPlace() const { return mpPlace; }
    PropManager* getManager() const { return mpManager; }
    void setManager(PropManager* manager) { mpManager = manager; }
    bool isMovable() const { return mMovable; }
    void setMovable(bool movable) { mMovable = movable; }
    int getPlaceMask() const { return mPlaceMask; }
    void setPlaceMask(int mask) { mPlaceMask = mask; }

private:
    const PropTypeInfo* mpInfo;
    Ogre::SceneNode* mpNode;
    bool mOwnsNode;
    std::unique_ptr<PropActiveEntity> mpActiveEntity;
    std::unique_ptr<PropController> mpController;
    PropPlace* mpPlace = nullptr;
    PropManager* mpManager = nullptr;
    bool mMovable = true;
    int mPlaceMask = 0;
};

} // namespace Game
