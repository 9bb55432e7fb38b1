/*
 * Lights up a scene object by adding an extra additive pass to its materials and pulsing the alpha
 * of that pass. setHighlighted decides whether a request is honoured; startEffect gathers or
 * clones the materials, adds the passes and joins the gameplay hub, whose update calls then drive
 * the pulse. stopEffect undoes all of this and relies on the material map still holding what the
 * sub-entities wore when they were registered. Registration must therefore come before
 * highlighting, and mRegistered doubles as the sign that a switch-on succeeded.
 */
#include "game/entity/ActiveEntity.h"

#include "game/core/GameplayHub.h"
#include "game/present/PresentationHost.h"
#include "game/present/SkinnedPass.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgreMovableObject.h>
#include <OgrePass.h>
#include <OgreRay.h>
#include <OgreSphere.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

namespace Game
{

// The alpha runs from 0.21 up to 0.21 + 0.15 = 0.36 at half a pulse and back again.
const float ActiveEntity::kPulseBaseAlpha = 0.21f;
const float ActiveEntity::kPulseSwellAlpha = 0.15f;

namespace
{

// Marks the private copies, so that the destructor can tell them from shared materials by name
// alone.
const char* const kClonePrefix = "_clone_";
const char* const kMainPass = "main";
const char* const kHighlightPass = "highlight";
const char* const kHighlightProgram = "Highlight/ExtrudeVP";
const char* const kSkinnedHighlightProgram = "Highlight/ExtrudeSkinnedVP";
/// Lights the mesh where its texture is opaque; the plain one lights a mesh without a texture all over.
const char* const kHighlightFragment = "Highlight/ExtrudeFP";
const char* const kPlainHighlightFragment = "Highlight/ExtrudePlainFP";
/// Texels at or below this alpha are not drawn by the highlight.
const unsigned char kHighlightAlphaReject = 50;

} // namespace

// Does not go through stopEffect: that asks highlightsSharedMaterials, which is pure virtual and
// has no override left once the derived part is destroyed. The name prefix answers the question
// instead. The sub-entities are not touched here, as their owner may have destroyed them already.
ActiveEntity::~ActiveEntity()
{
    for (const Ogre::MaterialPtr& material : mHighlightMaterials)
    {
        if (material->getName().compare(0, std::string(kClonePrefix).size(), kClonePrefix) == 0)
            Ogre::MaterialManager::getSingleton().remove(material);
    }
    mHighlightMaterials.clear();
    // The hub may be gone before the last entity at shutdown, hence the test of its pointer.
    if (mRegistered && GameplayHub::singlePtr())
        GameplayHub::single().removeAnimable(this);
}

void ActiveEntity::addSubEntity(Ogre::SubEntity* subEntity)
{
    // The material worn at this moment becomes the key and is what stopEffect gives back, so call
    // this while the sub-entity wears its own material, not a highlight clone.
    mSubEntities[subEntity->getMaterial()].push_back(subEntity);
}

void ActiveEntity::addEntity(Ogre::Entity* ent)
{
    QOR_ASSERT(ent);
    for (unsigned int i = 0; i < ent->getNumSubEntities(); ++i)
        addSubEntity(ent->getSubEntity(i));
}

void ActiveEntity::clearEntities()
{
    // Must come before the clear: stopEffect walks the map to hand the original materials back.
    stopEffect();
    mSubEntities.clear();
}

void ActiveEntity::setHighlighted(bool on, bool force)
{
    // Switch-offs are refused here too, so a locked highlight stays as it is until a forced call
    // or the unlocking.
    if (!force && (!isHighlightable() || mHighlightLocked))
    {
        mHighlightWanted = on;
        return;
    }
    // Without this a repeated switch-on would clone the clones and add a second set of passes.
    if (on == mHighlighted)
        return;
    if (on)
    {
        startEffect();
        // A switch-on given up for a material without its main pass leaves the highlight off.
        if (!mRegistered)
            return;
        mHighlighted = true;
        onHighlightChanged();
    }
    else
    {
        // Calls onHighlightChanged itself, so this branch does not.
        stopEffect();
    }
}

void ActiveEntity::startEffect()
{
    const bool shared = highlightsSharedMaterials();
    // Materials are collected first and given their passes in a second loop, so that a failure
    // there finds the complete list to undo.
    for (const auto& entry : mSubEntities)
    {
        for (Ogre::SubEntity* subEntity : entry.second)
        {
            const Ogre::MaterialPtr& material = subEntity->getMaterial();
            if (material->getName() == "BaseWhite")
                QOR::logMessage("ActiveEntity::startEffect()", "Tried to highlight BaseWhite material!",
                                QOR::LL_WARNING);
            if (material->getName() == "SimpleShadow")
                continue;
            if (shared)
            {
                mHighlightMaterials.push_back(material);
                continue;
            }
            // The unique name keeps copies apart when several sub-entities or entities use the
            // same material.
            Ogre::MaterialPtr clone =
                material->clone(kClonePrefix + material->getName() + PresentationHost::single().getUniqueName(), true,
                                material->getGroup());
            subEntity->setMaterial(clone);
            mHighlightMaterials.push_back(clone);
        }
    }

    for (const Ogre::MaterialPtr& material : mHighlightMaterials)
    {
        if (!addHighlightPass(material))
        {
            QOR::logMessage("ActiveEntity", "Tried to highlight material without programable pass!", QOR::LL_WARNING);
            // Forgets the sub-entities as well, so the unsuitable material is not tried again at
            // the next request. It also empties the list this loop is walking, so the return must
            // follow at once.
            clearEntities();
            return;
        }
    }
    GameplayHub::single().addAnimable(this);
    mRegistered = true;
    mPulseTime = 0.0f;
}

bool ActiveEntity::addHighlightPass(const Ogre::MaterialPtr& material)
{
    // Ogre sorts out the supported techniques when a material loads, so getBestTechnique needs
    // this first.
    material->load();
    Ogre::Technique* technique = material->getBestTechnique(0);
    Ogre::Pass* main = technique ? technique->getPass(kMainPass) : nullptr;
    if (!main || !main->isProgrammable())
        return false;

    Ogre::Pass* pass = technique->createPass();
    pass->setSceneBlending(Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE);
    pass->setDepthFunction(Ogre::CMPF_LESS_EQUAL);
    pass->setAlphaRejectSettings(Ogre::CMPF_GREATER, kHighlightAlphaReject);
    // Alpha 0 to begin with; update sets the pulsing value.
    pass->setDiffuse(Ogre::ColourValue(1.0f, 1.0f, 1.0f, 0.0f));
    // A skinned figure's pass is handed the rest pose: the highlight must pose it too.
    pass->setVertexProgram(isSkinnedByProgram(*main) ? kSkinnedHighlightProgram : kHighlightProgram, true);
    const std::string texture =
        main->getNumTextureUnitStates() > 0 ? main->getTextureUnitState(0)->getTextureName() : std::string();
    if (texture.empty())
        pass->setFragmentProgram(kPlainHighlightFragment, true);
    else
    {
        pass->setFragmentProgram(kHighlightFragment, true);
        pass->createTextureUnitState(texture, 0);
    }
    // stopEffect finds the passes on shared materials by this name.
    pass->setName(kHighlightPass);
    mHighlightPasses.push_back(pass);
    return true;
}

void ActiveEntity::stopEffect()
{
    if (highlightsSharedMaterials())
    {
        for (const Ogre::MaterialPtr& material : mHighlightMaterials)
        {
            Ogre::Technique* technique = material->getTechnique(0);
            // Runs backwards because removing a pass shifts the later ones down: with main,
            // highlight, highlight it removes 2, then 1, and leaves 0.
            for (int i = static_cast<int>(technique->getNumPasses()) - 1; i >= 0; --i)
            {
                if (technique->getPass(static_cast<unsigned short>(i))->getName() == kHighlightPass)
                    technique->removePass(static_cast<unsigned short>(i));
            }
        }
    }
    else
    {
        // The originals go back before the clones are removed from the manager, so no sub-entity
        // is left wearing a removed material.
        for (const auto& entry : mSubEntities)
        {
            for (Ogre::SubEntity* subEntity : entry.second)
                subEntity->setMaterial(entry.first);
        }
        for (const Ogre::MaterialPtr& material : mHighlightMaterials)
            Ogre::MaterialManager::getSingleton().remove(material);
    }
    mHighlightMaterials.clear();
    mHighlightPasses.clear();
    const bool wasHighlighted = mHighlighted;
    mHighlighted = false;
    // An abandoned switch-on was never shown, so there is no change to tell.
    if (wasHighlighted)
        onHighlightChanged();
    if (mRegistered)
        GameplayHub::single().removeAnimable(this);
    mRegistered = false;
}

void ActiveEntity::update(float dt)
{
    if (!mHighlighted || mHighlightPasses.empty())
        return;
    // The phase restarts one call after it passes 1. At 1.02 the sine is slightly negative and the
    // alpha about 0.20, so the overshoot does not show as a jump.
    if (mPulseTime > 1.0f)
        mPulseTime = 0.0f;
    else
        mPulseTime += dt;
    const float alpha = kPulseBaseAlpha + kPulseSwellAlpha * std::sin(Ogre::Math::PI * mPulseTime);
    for (Ogre::Pass* pass : mHighlightPasses)
        pass->setDiffuse(Ogre::ColourValue(1.0f, 1.0f, 1.0f, alpha));
}

bool intersectsWorldBoundingBox(const Ogre::MovableObject* object, const Ogre::Ray& ray)
{
    // Passing true has Ogre derive the box from the object's current transform instead of
    // returning the stored one.
    return ray.intersects(object->getWorldBoundingBox(true)).first;
}

bool intersectsSphere(const Ogre::Sphere& sphere, const Ogre::Ray& ray)
{
    // A ray that starts inside the sphere counts as a hit.
    return ray.intersects(sphere).first;
}

} // namespace Game
