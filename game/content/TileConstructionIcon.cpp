/*
 * Shows a construction entity on a tile and tints it by changing the diffuse colours of two
 * material passes, "main" and "darken". setIcon installs the entity, and the first call that needs
 * a tint clones its material through prepareMaterial, so other users of the original keep their
 * colours. setMode and setResizeProgress then write colours into that clone, taken from one
 * palette shared by all icons. Installing another entity discards the clone, and the tint has to
 * be set again.
 */
#include "game/content/TileConstructionIcon.h"

#include "game/content/TileContentFactory.h"
#include "game/present/PresentationHost.h"
#include "game/terrain/FieldSet.h"
#include "qor/QorAssert.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

namespace Game
{

namespace
{
// Read at the moment an icon is coloured: a new palette reaches an existing icon with its next
// setMode or setResizeProgress.
PlanColours gPlanColours;
bool gIconsVisible = false;

// Looks in the first technique only. Null when the technique or the pass is missing, which callers
// treat as nothing to colour.
Ogre::Pass* passOf(const Ogre::MaterialPtr& material, const char* name)
{
    Ogre::Technique* technique = material->getTechnique(0);
    return technique ? technique->getPass(name) : nullptr;
}

Ogre::ColourValue withAlpha(Ogre::ColourValue colour, float alpha)
{
    colour.a = alpha;
    return colour;
}
} // namespace

TileConstructionIcon::TileConstructionIcon(Tile& tile) : mTile(tile), mpNode(tile.getNode()->createChildSceneNode())
{
    mpNode->yaw(Ogre::Radian(-Ogre::Math::HALF_PI), Ogre::Node::TS_LOCAL);
}

TileConstructionIcon::~TileConstructionIcon()
{
    // Material and entity go before the node they hang on. At this point the factory may already
    // be gone, in which case the scene manager destroys the entity directly.
    dropMaterial();
    if (mpIcon)
    {
        if (TileContentFactory* factory = TileContentFactory::singlePtr())
            factory->destroyConstructionEntity(mpIcon);
        else
            mpNode->getCreator()->destroyEntity(mpIcon);
    }
    mpNode->getCreator()->destroySceneNode(mpNode);
}

void TileConstructionIcon::setPlanColours(const PlanColours& colours)
{
    gPlanColours = colours;
}

void TileConstructionIcon::setIconsVisible(bool visible)
{
    gIconsVisible = visible;
}

const PlanColours::Colour& TileConstructionIcon::colour(PlanColours::Mode mode)
{
    return gPlanColours.getModeColour(mode);
}

// Takes over the entity, which must not be the one already shown, since that one is destroyed
// first. mMode is left alone, so the new entity keeps its own colours until the next setMode call.
void TileConstructionIcon::setIcon(Ogre::Entity* ico, TileContentType kind)
{
    mKind = kind;
    QOR_ASSERT(ico != NULL);
    if (mpIcon)
    {
        if (TileContentFactory* factory = TileContentFactory::singlePtr())
            factory->destroyConstructionEntity(mpIcon);
        else
            mpNode->getCreator()->destroyEntity(mpIcon);
    }
    mpIcon = nullptr;
    dropMaterial();
    mpIcon = ico;
    mpNode->attachObject(ico);
    mpNode->setVisible(gIconsVisible, true);
}

void TileConstructionIcon::dropMaterial()
{
    if (!mpMaterial)
        return;
    // Copied out because the manager removes the material by name after our pointer to it is
    // released.
    const std::string name = mpMaterial->getName();
    mpMaterial.reset();
    Ogre::MaterialManager::getSingleton().remove(name, Ogre::RGN_DEFAULT);
}

void TileConstructionIcon::prepareMaterial()
{
    QOR_ASSERT(mpIcon != NULL);
    QOR_ASSERT(mpIcon->getNumSubEntities() == 1);
    Ogre::SubEntity* sub = mpIcon->getSubEntity(0);
    const Ogre::MaterialPtr& original = sub->getMaterial();
    // The unique suffix keeps the clones of several icons apart, as material names must not repeat
    // within a resource group.
    mpMaterial = original->clone(original->getName() + "_unique" + uniqueEngineName("_"));
    sub->setMaterial(mpMaterial);
    // White and full alpha stand in when the material lacks one of the passes.
    mSavedColour = Ogre::ColourValue::White;
    mSavedDarkenAlpha = 1.0f;
    if (Ogre::Pass* main = passOf(mpMaterial, "main"))
        mSavedColour = main->getDiffuse();
    if (Ogre::Pass* darken = passOf(mpMaterial, "darken"))
        mSavedDarkenAlpha = darken->getDiffuse().a;
}

void TileConstructionIcon::setColours(const Ogre::ColourValue& main, const Ogre::ColourValue& darken)
{
    if (Ogre::Pass* pass = passOf(mpMaterial, "main"))
        pass->setDiffuse(main);
    if (Ogre::Pass* pass = passOf(mpMaterial, "darken"))
        pass->setDiffuse(darken);
}

void TileConstructionIcon::setMode(int mode)
{
    // Mode 0 needs no clone: an icon that was never tinted still shows its original colours, so
    // only the mode is recorded.
    if (!mpMaterial && mode != 0 && mpIcon)
        prepareMaterial();
    if (!mpMaterial)
    {
        mMode = mode;
        return;
    }
    switch (mode)
    {
    case 0:
        setColours(mSavedColour, withAlpha(mSavedColour, mSavedDarkenAlpha));
        break;
    case 1:
        setColours(colour(PlanColours::PCM_INVALID).main, colour(PlanColours::PCM_INVALID).darken);
        break;
    case 2:
        setColours(colour(PlanColours::PCM_FIRST_DRAFT).main, colour(PlanColours::PCM_FIRST_DRAFT).darken);
        break;
    case 3:
        setColours(colour(PlanColours::PCM_RESIZE_INCOMPLETE).main, colour(PlanColours::PCM_RESIZE_INCOMPLETE).darken);
        break;
    case 4:
    {
        const TileContentType onTile = mTile.getContentType();
        Ogre::ColourValue base = mSavedColour;
        Ogre::ColourValue baseDarken = withAlpha(mSavedColour, mSavedDarkenAlpha);
        // When the tile holds content of another kind, the hover tint is laid over the colour of
        // that content's construction material instead of this icon's own.
        if (onTile != TC_WILD && onTile != mKind)
        {
            Ogre::MaterialPtr other = Ogre::MaterialManager::getSingleton().getByName(
                TileContentFactory::getConstructionMaterial(onTile), Ogre::RGN_DEFAULT);
            QOR_ASSERT(other);
            Ogre::Pass* main = passOf(other, "main");
            base = main ? main->getDiffuse() : Ogre::ColourValue::White;
            baseDarken = base;
        }
        const PlanColours::Colour& above = colour(PlanColours::PCM_CURSOR_ABOVE);
        // The tint is added per channel: a base of 0.5 and a tint of 0.2 give 0.7.
        setColours(base + above.main, baseDarken + above.darken);
        break;
    }
    default:
        break;
    }
    mMode = mode;
}

// Linear blend: from 0.2 to 0.6 with x at 0.25 gives 0.3. x is not clamped, so the caller keeps it
// within 0 to 1.
void TileConstructionIcon::setResizeProgress(float x)
{
    if (!mpMaterial && mpIcon)
        prepareMaterial();
    if (!mpMaterial)
        return;
    const PlanColours::Colour& from = colour(PlanColours::PCM_RESIZE_INCOMPLETE);
    const PlanColours::Colour& to = colour(PlanColours::PCM_RESIZE_COMPLETE);
    setColours(from.main + (to.main - from.main) * x, from.darken + (to.darken - from.darken) * x);
}

} // namespace Game
