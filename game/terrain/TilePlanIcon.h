#pragma once

#include "game/design/GameEnums.h"
#include "qor/QorSingleton.h"

#include <OgrePrerequisites.h>

#include <memory>

namespace Game
{

class Tile;
class TileContentPlan;

/** The flat marker on a tile that shows, while the player plans, what is
    planned there: a construction entity of a tile-content kind on its own
    child node of the tile's node. The tile contents implement it (their
    entities, materials and plan colours); the terrain only asks for the
    operations below. The tile owns its icon and deletes it with itself;
    the icon destroys its node and entity in its destructor.

    The icon remembers the plan it shows: the tile hands it over with every
    change of plan and takes it back when the plan goes, so the pointer is
    never left behind a deleted plan. Main thread only. */
class TilePlanIcon
{
public:
    virtual ~TilePlanIcon() = default;
    TilePlanIcon(const TilePlanIcon&) = delete;
    TilePlanIcon& operator=(const TilePlanIcon&) = delete;

    /** Shows the entity for the kind in place of the one shown before, which
        it destroys, and applies the shared show-or-hide switch of the plan
        icons to its node. Asserts "ico != NULL". */
    virtual void setIcon(Ogre::Entity* ico, TileContentType kind) = 0;
    /// The kind given with the last setIcon.
    virtual TileContentType getKind() const = 0;
    /// The icon's look for a planning mode; 0 is the normal look.
    virtual void setMode(int mode) = 0;
    /// The icon's own node, a child of the tile's node.
    virtual Ogre::SceneNode* getNode() const = 0;

    /// The plan the icon shows (not owned), or null.
    TileContentPlan* getPlan() const { return mpPlan; }
    void setPlan(TileContentPlan* pPlan) { mpPlan = pPlan; }

protected:
    TilePlanIcon() = default;

private:
    TileContentPlan* mpPlan = nullptr; ///< the plan on the icon's tile, or null
};

/** What the tiles ask of the tile contents for their plan icons: the icon
    itself, its construction entities and the kind of a plan. The terrain
    lies below the tile contents and cannot include them, so their factory
    implements this interface and is its single instance while it lives
    (from the tile-content manager's construction to its destruction).
    Main thread only. */
class TileContentServices : public QOR::Singleton<TileContentServices>
{
public:
    virtual ~TileContentServices() = default;

    /** A new icon on the tile, showing nothing yet, with the icon kind
        (the tile passes TC_CLEAR). */
    virtual std::unique_ptr<TilePlanIcon> createPlanIcon(Tile& tile, TileContentType kind) = 0;
    /// A new construction entity for a tile-content kind, not attached; the caller hands it to an icon.
    virtual Ogre::Entity* createConstructionEntity(TileContentType kind) = 0;
    /// The tile-content type of a plan.
    virtual TileContentType getContentType(const TileContentPlan& plan) const = 0;

protected:
    TileContentServices() = default;
};

} // namespace Game
