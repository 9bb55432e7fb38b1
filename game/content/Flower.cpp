/*
 * Grows a planted flower and swaps the materials it shows. Growth counts simulation steps, turns
 * them into a phase from 0 to 1 and shows the phase as the bloom's width. For the looks, the main
 * entity's first material is kept as the base; the carried and highlight looks are clones of it,
 * made when first asked for and shown on the whole entity. Whoever drops a clone puts the base
 * back first. The FlowerLooks functions hold no state, so the flower bed's decorations use them as
 * well.
 */
#include "game/content/Flower.h"

#include "game/present/Model.h"
#include "qor/QorAssert.h"
#include "qor/QorRandom.h"

#include <OgreEntity.h>
#include <OgreGpuProgramManager.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgrePass.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <cctype>

namespace Game
{

// A flower with a grow-up time of 1 that starts at phase 0 needs about 1250 steps, which is 50 s
// at 0.04 s a step.
const float Flower::kGrowthPerStep = 0.0008f;

namespace
{
/// The smallest share of its full width a bloom shows at phase 0.
const float kBloomBaseScale = 0.25f;
/// A planted flower turns by at most this much either way.
const float kFlowerTurnDegrees = 45.0f;
/// Texels at or below this alpha are not drawn by a flower's highlight.
const unsigned char kFlowerHighlightAlphaReject = 50;
// Both suffixes are appended to the entity's name, so the clones of two flowers differ in name as
// long as their entities do.
const char* const kFlowerTransparentSuffix = "_FTTmatCl";
const char* const kFlowerHighlightSuffix = "matClone";
} // namespace

namespace FlowerLooks
{

namespace
{
/// The technique the material draws with: its best once loaded, else its first.
Ogre::Technique* drawingTechnique(const Ogre::MaterialPtr& material)
{
    Ogre::Technique* technique = material->isLoaded() ? material->getBestTechnique() : nullptr;
    // A loaded material can still have no supported technique, so the first one stands in here
    // too. Without any technique the result is null, which both callers check.
    if (!technique && material->getNumTechniques() > 0)
        technique = material->getTechnique(0);
    return technique;
}
} // namespace

Ogre::MaterialPtr makeTransparentClone(Ogre::Entity* entity, const Ogre::MaterialPtr& base,
                                       const std::string& cloneName)
{
    QOR_ASSERT(entity && base);
    Ogre::MaterialPtr clone = base->clone(cloneName);
    if (Ogre::Technique* technique = drawingTechnique(clone))
    {
        if (technique->getNumPasses() > 0)
        {
            Ogre::Pass* pass = technique->getPass(0);
            Ogre::ColourValue diffuse = pass->getDiffuse();
            // The change is made on the clone's own pass, so other users of the base material keep
            // their look.
            diffuse.a = kCarriedAlpha;
            pass->setDiffuse(diffuse);
            pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
            // A see-through surface that wrote depth would hide whatever is drawn behind it later.
            pass->setDepthWriteEnabled(false);
        }
    }
    showMaterial(entity, clone);
    return clone;
}

// Unlike makeTransparentClone this does not put the clone on an entity; the caller does that with
// showMaterial.
Ogre::MaterialPtr makeHighlightClone(const Ogre::MaterialPtr& base, const std::string& cloneName)
{
    QOR_ASSERT(base);
    Ogre::MaterialPtr clone = base->clone(cloneName);
    Ogre::Technique* technique = drawingTechnique(clone);
    if (!technique)
        return clone;
    // Taken before createPass: in a technique without passes the new pass would otherwise be pass
    // 0 and be asked for its own texture.
    const Ogre::Pass* first = technique->getNumPasses() > 0 ? technique->getPass(0) : nullptr;
    Ogre::Pass* pass = technique->createPass();
    // The pass adds its colour times its alpha to what is already there, so it can brighten the
    // flower but not darken it.
    pass->setSceneBlending(Ogre::SBF_SOURCE_ALPHA, Ogre::SBF_ONE);
    // Less-or-equal lets the pass draw over the surface the first pass has just put at the same
    // depth.
    pass->setDepthFunction(Ogre::CMPF_LESS_EQUAL);
    pass->setAlphaRejectSettings(Ogre::CMPF_GREATER, kFlowerHighlightAlphaReject);
    // Without the highlight programs (an engine run headless reads no program scripts) the pass draws without them.
    Ogre::GpuProgramManager* programs = Ogre::GpuProgramManager::getSingletonPtr();
    if (programs && programs->resourceExists("Highlight/ExtrudeVP") && programs->resourceExists("Highlight/ExtrudeFP"))
    {
        pass->setVertexProgram("Highlight/ExtrudeVP", true);
        pass->setFragmentProgram("Highlight/ExtrudeFP", true);
    }
    Ogre::TextureUnitState* unit = pass->createTextureUnitState();
    if (first && first->getNumTextureUnitStates() > 0)
        unit->setTextureName(first->getTextureUnitState(0)->getTextureName());
    pass->setDiffuse(Ogre::ColourValue(1.0f, 1.0f, 1.0f, 0.5f));
    return clone;
}

void releaseLookMaterial(Ogre::MaterialPtr& material)
{
    if (!material)
        return;
    // The manager gives up its reference here; an entity that still shows the material holds
    // another, which is why callers switch the entity back to its base first.
    if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr())
        materials->remove(material);
    material.reset();
}

void showMaterial(Ogre::Entity* entity, const Ogre::MaterialPtr& material)
{
    if (!entity || !material)
        return;
    for (unsigned i = 0; i < entity->getNumSubEntities(); ++i)
        entity->getSubEntity(i)->setMaterial(material);
}

// Reads one digit: a name ending in "_3" gives 3, one ending in "12" gives 2. The cast is needed
// because isdigit is undefined for negative char values.
int colourOfMaterial(const std::string& materialName)
{
    if (materialName.empty() || !std::isdigit(static_cast<unsigned char>(materialName.back())))
        return 0;
    return materialName.back() - '0';
}

} // namespace FlowerLooks

Flower::Flower() = default;

Flower::~Flower()
{
    releaseModels();
}

void Flower::releaseModels()
{
    // The models share the main node; the bloom's node hangs below it, so it goes first.
    if (Ogre::Entity* entity = getEntity())
        FlowerLooks::showMaterial(entity, mBaseMaterial);
    // The entity is back on its base material by now, so neither clone is in use on it when it is
    // removed.
    FlowerLooks::releaseLookMaterial(mTransparentMaterial);
    FlowerLooks::releaseLookMaterial(mHighlightMaterial);
    delete mpBloom;
    delete mpShadow;
    delete mpMain;
    mpBloom = mpShadow = mpMain = nullptr;
    mpNode = nullptr;
}

// The models must be new ones, because those held so far are deleted before the new ones are
// stored.
void Flower::setModels(Model* main, Model* bloom, Model* shadow)
{
    QOR_ASSERT(main && bloom && shadow);
    releaseModels();
    mpMain = main;
    mpBloom = bloom;
    mpShadow = shadow;
    mpNode = main->getRootNode();
    Ogre::Entity* entity = getEntity();
    // The first sub-entity speaks for the whole entity: showMaterial later gives this one material
    // to all sub-entities. Without a sub-entity the base stays null and the look methods do
    // nothing.
    mBaseMaterial =
        entity && entity->getNumSubEntities() > 0 ? entity->getSubEntity(0)->getMaterial() : Ogre::MaterialPtr();
    // A new bloom comes at its own scale, so the phase the flower already has is applied to it
    // again.
    setPhase(mPhase);
}

Ogre::Entity* Flower::getEntity() const
{
    return mpMain && !mpMain->getEntities().empty() ? mpMain->getEntities().front() : nullptr;
}

void Flower::setContentInfo(const ContentTypeInfo* info)
{
    mpContentTypeInfo = info;
    QOR_ASSERT(mpContentTypeInfo);
}

void Flower::setColourFromMaterial(const std::string& materialName)
{
    QOR_ASSERT_MSG(!mFlowerName.empty(), "flower name must be set before flower color");
    mColour = FlowerLooks::colourOfMaterial(materialName);
}

void Flower::setPosition(const Ogre::Vector3& position)
{
    if (mpNode)
        mpNode->setPosition(position);
}

void Flower::setPhase(float phase)
{
    // Stored before the bloom is checked, so a flower without models keeps its phase until
    // setModels can show it.
    mPhase = phase;
    if (!mpBloom)
        return;
    // Phase 0 gives a width of 0.25, phase 0.5 gives 0.625 and phase 1 gives 1; the height stays
    // at 1.
    const float side = kBloomBaseScale + (1.0f - kBloomBaseScale) * phase;
    mpBloom->setScale(Ogre::Vector3(side, 1.0f, side));
}

void Flower::startGrowing()
{
    mStartPhase = mPhase;
    mElapsed = 0.0f;
    mElapsedSteps = 0;
    mTargetPhase = 1.0f;
    mGrowing = true;
    // What is left to grow, as a share of the full time: at phase 0.25 with a grow-up time of 2
    // this is 1.5 units. At phase 1 it is 0, and the next update ends the growth.
    mDuration = (1.0f - mPhase) * mGrowUp;
}

void Flower::update()
{
    if (!mGrowing)
        return;
    // Counted in whole steps: summing the step's share would drift short of the end.
    ++mElapsedSteps;
    mElapsed = static_cast<float>(static_cast<double>(mElapsedSteps) * kGrowthPerStep);
    float phase = mTargetPhase;
    // Halfway through the duration, a flower that began at 0.2 stands at 0.6. Once the time is up
    // the phase is set to the target itself, without rounding error, and a duration of 0 is never
    // divided by.
    if (mDuration > mElapsed)
        phase = mStartPhase + (mTargetPhase - mStartPhase) * mElapsed / mDuration;
    else
        mGrowing = false;
    setPhase(phase);
}

void Flower::setTargetPhase(float targetPhase)
{
    QOR_ASSERT(targetPhase >= 0.0f && targetPhase <= 1.0f);
    // One phase is remembered, so a second call before restorePhase overwrites the first. The end
    // of growth, mTargetPhase, is not touched.
    mPreviousPhase = mPhase;
    setPhase(targetPhase);
    mGrowing = false;
}

void Flower::restorePhase()
{
    // Growth stays stopped; the caller starts it again, as FlowerBed::rebuildGeometry does.
    setPhase(mPreviousPhase);
}

void Flower::randomizeAndGrow()
{
    // The turn is added to the node's present orientation, so repeated calls add up. Shadow and
    // bloom turn along, as they hang on the same node or below it.
    if (mpNode)
        mpNode->yaw(Ogre::Degree(QOR::randFloat(-kFlowerTurnDegrees, kFlowerTurnDegrees)));
    startGrowing();
}

void Flower::makeTransparent()
{
    Ogre::Entity* entity = getEntity();
    if (!entity || !mBaseMaterial)
        return;
    if (mTransparentMaterial)
    {
        FlowerLooks::showMaterial(entity, mTransparentMaterial);
        return;
    }
    mTransparentMaterial =
        FlowerLooks::makeTransparentClone(entity, mBaseMaterial, entity->getName() + kFlowerTransparentSuffix);
}

void Flower::setHighlighted(bool highlighted)
{
    Ogre::Entity* entity = getEntity();
    if (!entity || !mBaseMaterial)
        return;
    if (!highlighted)
    {
        // This ends the see-through look as well, since the base material replaces whatever the
        // entity shows.
        FlowerLooks::showMaterial(entity, mBaseMaterial);
        return;
    }
    if (!mHighlightMaterial)
        mHighlightMaterial = FlowerLooks::makeHighlightClone(mBaseMaterial, entity->getName() + kFlowerHighlightSuffix);
    FlowerLooks::showMaterial(entity, mHighlightMaterial);
}

void Flower::releaseHighlight()
{
    if (mHighlightMaterial)
    {
        // The entity must not keep showing a material that is gone.
        Ogre::Entity* entity = getEntity();
        // The base is put back only if the highlight is on show, so a flower in its see-through
        // look keeps that look.
        if (entity && entity->getNumSubEntities() > 0 && entity->getSubEntity(0)->getMaterial() == mHighlightMaterial)
            FlowerLooks::showMaterial(entity, mBaseMaterial);
    }
    FlowerLooks::releaseLookMaterial(mHighlightMaterial);
}

} // namespace Game
