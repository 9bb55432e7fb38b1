#pragma once

#include "game/present/PlanColours.h"
#include "game/terrain/TilePlanIcon.h"

#include <OgreColourValue.h>
#include <OgreMaterial.h>

namespace Game
{

/** A tile's plan icon: the construction entity of a tile-content kind on
    its own child node of the tile's node, turned a quarter to the right,
    whose colours the plan tool changes to show drafts, invalid places,
    resizing and the hovered tile. The first colour change gives the icon a
    private copy of its material (uniquely named), saving the colours it
    had; a new entity drops that copy. The colours come from the plan
    colours of the interface file, set once for all icons; one switch shows
    or hides every icon set afterwards (on while the plan tool is active).

    Made by the tile-content factory for a tile, owned by the tile; it
    destroys its node, its entity and its material copy. Modes: 0 normal,
    1 invalid, 2 first draft, 3 resize incomplete, 4 pointer above.
    Main thread only. */
class TileConstructionIcon : public TilePlanIcon
{
public:
    explicit TileConstructionIcon(Tile& tile);
    ~TileConstructionIcon() override;

    /// Replaces the shown entity (asserts "ico != NULL"), drops the private material, applies the switch.
    void setIcon(Ogre::Entity* ico, TileContentType kind) override;
    TileContentType getKind() const override { return mKind; }
    void setMode(int mode) override;
    Ogre::SceneNode* getNode() const override { return mpNode; }

    /** Copies the entity's material under its name + "_unique" and a unique
        number, and saves its main colour and darken alpha; asserts
        "mpIcon != NULL" and "mpIcon->getNumSubEntities() == 1". */
    void prepareMaterial();
    /// The resize colours blended by x, 0 to 1; the mode stays.
    void setResizeProgress(float x);

    int getMode() const { return mMode; }
    Ogre::Entity* getIcon() const { return mpIcon; }
    const Ogre::MaterialPtr& getPrivateMaterial() const { return mpMaterial; }

    /// The plan colours of every icon.
    static void setPlanColours(const PlanColours& colours);
    /// Shows or hides every icon entity set from now on.
    static void setIconsVisible(bool visible);

private:
    void dropMaterial();
    void setColours(const Ogre::ColourValue& main, const Ogre::ColourValue& darken);
    static const PlanColours::Colour& colour(PlanColours::Mode mode);

    Tile& mTile;                    ///< the tile (which owns the icon)
    Ogre::SceneNode* mpNode;        ///< child of the tile's node
    Ogre::Entity* mpIcon = nullptr; ///< the construction entity, or null
    Ogre::MaterialPtr mpMaterial;   ///< the private copy, or null
    Ogre::ColourValue mSavedColour; ///< the copy's main diffuse when made
    float mSavedDarkenAlpha = 1.0f; ///< the copy's darken diffuse alpha when made
    int mMode = 0;
    TileContentType mKind = TC_CLEAR; ///< whose construction entity is shown
};

} // namespace Game
