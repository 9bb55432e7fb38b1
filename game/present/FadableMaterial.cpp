/*
 * Gives one entity a material of its own, so that its opacity can change without touching others
 * that use the same source material. The constructor clones or borrows the material and records
 * its diffuse colour, setAlpha rewrites the clone's diffuse from that record, and destroy lets the
 * clone go. After destroy the clone pointer is null, so setAlpha and a second destroy do nothing.
 */
#include "game/present/FadableMaterial.h"

#include "game/present/MaterialClonePool.h"
#include "game/present/PresentationHost.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

namespace Game
{

namespace
{
Ogre::Pass* firstPass(const Ogre::MaterialPtr& material)
{
    // When no technique is supported, as without a usable render system, the first declared one
    // still holds a colour to read and write.
    Ogre::Technique* technique = material->getBestTechnique();
    if (!technique)
        technique = material->getTechnique(0);
    return technique->getPass(0);
}
}

FadableMaterial::FadableMaterial(Ogre::Entity* entity, MaterialClonePool* pool)
{
    const Ogre::MaterialPtr& source = entity->getSubEntity(0)->getMaterial();
    // Named apart, so that one entity may carry more than one in its life.
    mClone = pool ? pool->take(source)
                  : source->clone(entity->getName() + "_AFOmatCl" + PresentationHost::single().getUniqueName(), true,
                                  source->getGroup());
    entity->setMaterial(mClone);
    mBaseColour = firstPass(mClone)->getDiffuse();
}

void FadableMaterial::setAlpha(float factor)
{
    if (!mClone)
        return;
    Ogre::ColourValue colour = mBaseColour;
    // Scaled from the recorded colour, so calls do not compound: base alpha 0.8 with factor 0.5
    // gives 0.4, however often it is repeated.
    colour.a = mBaseColour.a * factor;
    firstPass(mClone)->setDiffuse(colour);
}

void FadableMaterial::destroy(MaterialClonePool* pool)
{
    if (!mClone)
        return;
    // Must match the constructor: a clone taken from a pool goes back to a pool.
    if (pool)
        pool->giveBack(mClone);
    else
        Ogre::MaterialManager::getSingleton().remove(mClone->getHandle());
    mClone.reset();
}

} // namespace Game
