/*
 * Draws a planted orchard tree and runs its year, from blossoms through growing and dropping fruit
 * to the harvest request. Entering a phase tears down the visuals, sets the state and builds them
 * anew for the current stage; update then advances the blossoms, the fruit or the drop, depending
 * on that state. Showing or hiding blossoms and fruit triggers a rebuild of their batch, which
 * hands its new material back to the growth phase so that the blend keeps moving. Order matters
 * throughout: the batch is dissolved before its models are destroyed, and the models before the
 * tree entity they hang on.
 */
#include "game/content/OrchardTree.h"

#include "game/content/ContentScenario.h"
#include "game/content/Orchard.h"
#include "game/content/TileContentCommon.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/OBB.h"
#include "game/design/GameDesignData.h"
#include "game/design/RuleTables.h"
#include "game/present/AttachmentSet.h"
#include "game/present/EffectManager.h"
#include "game/present/InstancedGeometryBuilder.h"
#include "game/present/Model.h"
#include "game/present/ScaleFader.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTagPoint.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cmath>

namespace Game
{

namespace
{
const char* const kOrchardBlend = "blend";
/// The tag points grow with the blossoms and fruit, from these shares on.
const float kOrchardBlossomScaleLead = 0.1f;
const float kOrchardFruitScaleLead = 0.4f;
/// A new year's blossoms start a third grown.
const float kOrchardBlossomStart = 0.3f;
/// A loaded tree whose fruit was dropping shows its fruit this far grown.
const float kOrchardDroppedFruitGrowth = 0.3f;
const int kOrchardScaleCurve = 2;

/// The programs' parameters of the material's best technique's first pass, when it has that program.
Ogre::GpuProgramParametersSharedPtr orchardProgramParameters(const Ogre::MaterialPtr& material, bool fragment)
{
    if (!material)
        return Ogre::GpuProgramParametersSharedPtr();
    // The best technique is known once the material is loaded and compiled, so loading comes
    // first.
    material->load();
    Ogre::Technique* technique = material->getBestTechnique();
    if (!technique || technique->getNumPasses() == 0)
        return Ogre::GpuProgramParametersSharedPtr();
    Ogre::Pass* pass = technique->getPass(0);
    // Ogre has no parameters to give for a pass without the program, so its presence is checked
    // first; the null result is what the setters below skip.
    if (fragment)
        return pass->hasFragmentProgram() ? pass->getFragmentProgramParameters()
                                          : Ogre::GpuProgramParametersSharedPtr();
    return pass->hasVertexProgram() ? pass->getVertexProgramParameters() : Ogre::GpuProgramParametersSharedPtr();
}

/// Sets "blend" where the program declares it; a material drawn without programs has nothing to set.
void setOrchardBlend(const Ogre::GpuProgramParametersSharedPtr& params, const Ogre::Vector4& value)
{
    // The lookup is told not to throw, whereas setNamedConstant would throw for a name the program
    // doesn't declare.
    if (params && params->_findNamedConstantDefinition(kOrchardBlend, false))
        params->setNamedConstant(kOrchardBlend, value);
}

// The overgrowth sets a plain float on a vertex program, while growth goes as the x of a Vector4
// to a fragment program.
void setOrchardBlend(const Ogre::GpuProgramParametersSharedPtr& params, float value)
{
    if (params && params->_findNamedConstantDefinition(kOrchardBlend, false))
        params->setNamedConstant(kOrchardBlend, value);
}
} // namespace

// --- GrowthPhase ----------------------------------------------------------------

GrowthPhase::GrowthPhase(OrchardTree& tree, bool fruit) : mTree(tree), mFruit(fruit) {}

// Forgets growth and count as well as the material, so values given to restore must come after a
// clear and before bind. The tag points stay bound.
void GrowthPhase::clear()
{
    mMaterial.reset();
    mParams.reset();
    mGrowth = 0.0f;
    mGrown = 0;
    mAnimating = false;
}

// Only stores the values, clamped: a growth of 1.3 becomes 1 and a count of -2 becomes 0. Nothing
// is shown until bind applies them.
void GrowthPhase::restore(float growth, int grown)
{
    mGrowth = std::max(0.0f, std::min(growth, 1.0f));
    mGrown = std::max(grown, 0);
}

// Keeps the count the tag points report as shown, or 0 without tag points. For fruit this count
// later decides in onFruitRipe whether there is anything to drop.
int GrowthPhase::showFraction(float fraction)
{
    mGrown = mpTagPoints ? static_cast<int>(mpTagPoints->showFraction(fraction)) : 0;
    return mGrown;
}

void GrowthPhase::apply()
{
    // Runs on every apply at full growth, so onBlossomed can be called more than once for the same
    // blossoms.
    if (!mFruit && mGrowth >= 1.0f)
        mTree.onBlossomed();
    setOrchardBlend(mParams, Ogre::Vector4(mGrowth, 0, 0, 0));
    if (mpTagPoints)
    {
        // The lead keeps new growth from starting at size zero, and the cap ends it early: fruit
        // at growth 0 has scale 0.4 and is full size from 0.6 on, blossoms from 0.9 on.
        const float scale = std::min(mGrowth + (mFruit ? kOrchardFruitScaleLead : kOrchardBlossomScaleLead), 1.0f);
        mpTagPoints->setScale(scale, scale, scale);
    }
}

void GrowthPhase::setGrowth(float growth)
{
    mGrowth = std::max(0.0f, std::min(growth, 1.0f));
    // Ripeness is reported before the blend and scale are applied. The tree ignores the report
    // unless its state is TS_FRUIT_GROWING, so setting 1 again does no harm.
    if (mFruit && mGrowth >= 1.0f)
        mTree.onFruitRipe();
    apply();
}

void GrowthPhase::update(float dt)
{
    if (!mAnimating)
        return;
    // Durations are counted in units of kSecondsPerDuration, not in seconds.
    mElapsed += dt / kSecondsPerDuration;
    if (mElapsed < mDuration)
    {
        // Linear from the start value to 1: with start 0.3 and duration 1.4, an elapsed 0.7 gives
        // 0.3 + 0.5 * 0.7 = 0.65.
        mGrowth = mStart + mElapsed / mDuration * (1.0f - mStart);
        apply();
        return;
    }
    // The last step lands exactly on 1. Fruit goes through setGrowth because that reports
    // ripeness, while apply alone is enough to report full blossoms.
    if (mFruit)
        setGrowth(1.0f);
    else
    {
        mGrowth = 1.0f;
        apply();
    }
    mAnimating = false;
}

// Only sets up the run; mGrowth keeps its value until the next update. A duration of 0 is never
// divided by, as update then finishes at once.
void GrowthPhase::animate(float start, float duration)
{
    mStart = start;
    mElapsed = 0.0f;
    mDuration = duration;
    mAnimating = true;
}

// Takes up growth where mGrowth and mGrown stand, either cleared or restored, and starts the
// animation for the rest. Callers wanting another course override it afterwards with showFraction,
// setGrowth, animate or stop.
void GrowthPhase::bind(TagPoints* tagPoints)
{
    mpTagPoints = tagPoints;
    mMaterial = tagPoints && tagPoints->getSize() > 0 ? tagPoints->getMaterial() : Ogre::MaterialPtr();
    mParams = orchardProgramParameters(mMaterial, true);
    if (!mFruit)
    {
        mGrown = tagPoints ? static_cast<int>(tagPoints->showFirst(static_cast<unsigned>(mGrown))) : 0;
        mGrowth = std::max(0.0f, std::min(mGrowth, 1.0f));
        apply();
        // The time shrinks with what is left to grow, so a restored phase keeps its pace: from 0
        // it takes 2 units, from 0.3 it takes 1.4.
        animate(mGrowth, 2.0f * (1.0f - mGrowth));
        return;
    }
    mGrowth = std::max(0.0f, std::min(mGrowth, 1.0f));
    // Fruit restored as ripe starts its drop from here, with the restored count, before showFirst
    // replaces that count.
    if (mGrowth >= 1.0f)
        mTree.onFruitRipe();
    apply();
    mGrown = tagPoints ? static_cast<int>(tagPoints->showFirst(static_cast<unsigned>(mGrown))) : 0;
    animate(mGrowth, mTree.getOwner().getRipeningFactor() * (1.0f - mGrowth));
}

// Moves the blend to the material of a rebuilt batch without touching growth or the running
// animation. Blossoms set the blend directly instead of calling apply, which at full growth would
// report onBlossomed again for a mere rebuild.
void GrowthPhase::rebind(const Ogre::MaterialPtr& material)
{
    mMaterial = material;
    mParams = orchardProgramParameters(material, true);
    // A batch built anew copies its material from the unbatched one, whose blend stopped at the last rebind.
    if (mFruit)
        apply();
    else
        setOrchardBlend(mParams, Ogre::Vector4(mGrowth, 0, 0, 0));
}

// --- OverGrowing ----------------------------------------------------------------

void OverGrowing::bind(Ogre::Entity* treeEntity, const std::string& kindName, int stage)
{
    // The second sub-entity carries the branches. Its material is cloned so that the blend changes
    // this tree alone, not others sharing the material; a mesh with one sub-entity has no blend to
    // drive and shows overgrowth by the extra branches only.
    QOR_ASSERT(treeEntity != NULL);
    if (treeEntity->getNumSubEntities() > 1)
    {
        Ogre::SubEntity* branches = treeEntity->getSubEntity(1);
        const Ogre::MaterialPtr& own = branches->getMaterial();
        mClone = own->clone("clone_" + mTree.getParentNode()->getName() + own->getName());
        branches->setMaterial(mClone);
        mParams = orchardProgramParameters(mClone, false);
    }
    TileContentFactory::single().createBranches(kindName, stage, mBranches);
    for (Ogre::Entity* branch : mBranches)
    {
        // The branches hang on the orchard's node, not the tree's, so removing the tree node
        // doesn't take them away; clear has to detach them itself.
        mTree.getParentNode()->attachObject(branch);
        branch->setVisible(false);
    }
    mShown = 0;
    const float value = mOvergrowth;
    // No real share is -1, so the equality test in setOvergrowth can't skip the first apply on the
    // new branches.
    mOvergrowth = -1.0f; // whatever was shown before, show it again
    setOvergrowth(value);
}

void OverGrowing::setOvergrowth(float value)
{
    if (value == mOvergrowth)
        return;
    mOvergrowth = value;
    apply();
}

void OverGrowing::apply()
{
    setOrchardBlend(mParams, mOvergrowth);
    const int count = static_cast<int>(mBranches.size());
    // With 4 branches and an overgrowth of 0.5, n is 2, and the loop shows those at shares 0 and
    // 0.25 but not at 0.5. Without branches n equals mShown at 0, so the division by count isn't
    // reached.
    const int n = static_cast<int>(std::floor(mOvergrowth * static_cast<float>(count)));
    if (n == mShown)
        return;
    mShown = 0;
    for (int i = 0; i < count; ++i)
    {
        const bool shown = mOvergrowth > static_cast<float>(i) / static_cast<float>(count);
        mBranches[i]->setVisible(shown);
        mShown += shown ? 1 : 0;
    }
}

// Undoes bind. The overgrowth returns to 0 too, so after a rebuild it has to be set again to show.
void OverGrowing::clear()
{
    // The manager would otherwise keep the clone, and a later bind with the same node and material
    // names would fail on the duplicate name.
    if (mClone)
        Ogre::MaterialManager::getSingleton().remove(mClone);
    mClone.reset();
    mParams.reset();
    for (Ogre::Entity* branch : mBranches)
    {
        if (branch->getParentSceneNode())
            branch->detachFromParent();
        branch->_getManager()->destroyEntity(branch);
    }
    mBranches.clear();
    mOvergrowth = 0.0f;
    mShown = 0;
}

// --- OrchardTreeStaticGeom ------------------------------------------------------

OrchardTreeStaticGeom::OrchardTreeStaticGeom(OrchardTree& tree, Listener& listener)
    : mTree(tree), mListener(listener), mpBuilder(new InstancedGeometryBuilder)
{
}

OrchardTreeStaticGeom::~OrchardTreeStaticGeom()
{
    dissolve();
}

void OrchardTreeStaticGeom::onTagPointsChanged(TagPoints* tagPoints)
{
    (void)tagPoints;
    // While held, changes are ignored and not remembered one by one; release rebuilds from
    // whatever is visible then.
    if (!mHeld)
        rebuild();
}

void OrchardTreeStaticGeom::release()
{
    mHeld = false;
    rebuild();
}

// Puts the models back first, then empties the builder, and destroys the batch's materials last,
// when the batch no longer needs them. Also run at the start of each rebuild.
void OrchardTreeStaticGeom::dissolve()
{
    mpBuilder->restoreModels();
    mpBuilder->clear();
    mpBuilder->destroyInstancedMaterials();
}

void OrchardTreeStaticGeom::rebuild()
{
    dissolve();
    // Relies on the order of the states: up to TS_BLOSSOMED the blossoms are batched, after it the
    // fruit. The tree must therefore set its state before the batch is rebuilt.
    const bool blossoms = mTree.getState() <= OrchardTree::TS_BLOSSOMED;
    for (MovableModel* movable : blossoms ? mTree.getBlossomModels() : mTree.getFruitModels())
    {
        Model* model = movable->getModel();
        // The first entity's visible flag tells whether a model is on show; hidden blossoms and
        // fruit stay out of the batch.
        if (!model->getEntities().front()->getVisible())
            continue;
        model->clearInstancedObjects();
        mpBuilder->addModel(model);
    }
    // The models stand in the scene until their batch does.
    if (!mpBuilder->build(true))
        return;
    // With the batch standing, the single models leave the scene, or they would be drawn twice.
    mpBuilder->detachModels();
    const std::vector<Ogre::MaterialPtr>& made = mpBuilder->getCreatedMaterials();
    if (made.empty())
        return;
    // The batch draws with its own material, so the growth phase must now drive that one instead
    // of the copy on the models.
    if (blossoms)
        mListener.onBlossomMaterial(made.front());
    else
        mListener.onFruitMaterial(made.front());
}

void OrchardTreeStaticGeom::setVisible(bool visible)
{
    mpBuilder->setVisible(visible);
}

// --- OrchardTree ----------------------------------------------------------------

OrchardTree::OrchardTree(Orchard& owner, Ogre::SceneNode* parentNode)
    : mOwner(owner)
    , mpParentNode(parentNode)
    , mGrowthPhase(*this, false)
    , mFruitGrowthPhase(*this, true)
    , mDropping(*this)
    , mOverGrowing(*this)
    , mpScaleFader(new ScaleFader(false))
{
    QOR_ASSERT(parentNode != NULL);
    // The tree node has no parent until buildVisuals hangs it below the orchard's node. Blossoms
    // and fruit get a node of their own under the scene root, since their models are placed from
    // the tag points.
    mpTreeNode = parentNode->getCreator()->createSceneNode();
    mpTreeNode->yaw(Ogre::Degree(180));
    mpTagModelsNode = parentNode->getCreator()->getRootSceneNode()->createChildSceneNode();
    mpStaticGeom.reset(new OrchardTreeStaticGeom(*this, *this));
    mFruitTagPoints.addListener(mpStaticGeom.get());
    mBlossomTagPoints.addListener(mpStaticGeom.get());
    if (EffectManager* effects = EffectManager::singlePtr())
        mpEffects.reset(new EffectInstanciator(*effects));
    // Registered last, when the nodes, batch and fader that update relies on exist.
    GameplayHub::single().addAnimable(this);
}

OrchardTree::~OrchardTree()
{
    // Needs the batch, the tag points and both nodes, so it comes before any of them go.
    clearVisuals();
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
    if (OcclusionManager* occlusion = OcclusionManager::singlePtr())
        occlusion->removeOccluder(this);
    // The fader may still be scaling the tree node destroyed below.
    mpScaleFader->clear();
    mpEffects.reset();
    // Both sets of tag points hold the batch as a listener, so it is removed from them before it
    // is deleted.
    mFruitTagPoints.removeListener(mpStaticGeom.get());
    mBlossomTagPoints.removeListener(mpStaticGeom.get());
    mpStaticGeom.reset();
    mpTagModelsNode->getCreator()->destroySceneNode(mpTagModelsNode);
    mpTreeNode->getCreator()->destroySceneNode(mpTreeNode);
}

// Expects cleared visuals and the right state and stage. Hidden models are hung on the tree's
// attachment points first, then the phases show as many as their counts say, and the batch is
// built at the end.
void OrchardTree::buildVisuals(bool restored)
{
    const std::string kind = mOwner.getTreeKindName();
    TileContentFactory& factory = TileContentFactory::single();
    AttachmentSet* attachments = nullptr;
    OBB* box = nullptr;
    mpTreeEnt = factory.createTree(kind, mStage, attachments, mpShadowEnt, box);
    mpAttachments.reset(attachments);
    mpBox.reset(box);
    mPosition = mpParentNode->_getDerivedPosition();

    // Fruit and blossoms wear copies of their materials, which their growth drives.
    const std::string materialName = TileContentCommon::GetMaterialName(mOwner.getProperties()->getItem());
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(materialName);
    if (!material)
        QOR_THROW("Can't find the fruit material: " + materialName);
    // The phases show and hide while they bind: the batch is built once, when all stands.
    mpStaticGeom->hold();
    mFruitMaterial = material->clone(mpTreeEnt->getName() + "_fruMatCl");
    for (const Attachment& point : mpAttachments->getAttachments())
    {
        Ogre::Entity* fruit = factory.createFruitEntity(kind);
        fruit->setMaterial(mFruitMaterial);
        hangModel(fruit, point.name, false, mFruitModels, mFruitTagPoints);
    }
    for (const Attachment& point : mpAttachments->getAttachments())
    {
        Ogre::Entity* bloom = factory.createBloomEntity(kind);
        // One copy, taken from the first bloom, serves all blossoms of the tree, so a single blend
        // value drives them together.
        if (!mBlossomMaterial && bloom->getNumSubEntities() > 0)
            mBlossomMaterial = bloom->getSubEntity(0)->getMaterial()->clone(mpTreeEnt->getName() + "_bloMatCl");
        if (mBlossomMaterial)
            bloom->setMaterial(mBlossomMaterial);
        hangModel(bloom, point.name, true, mBlossomModels, mBlossomTagPoints);
    }

    if (mpTreeEnt->hasAnimationState("wind"))
    {
        mpWind = mpTreeEnt->getAnimationState("wind");
        mpWind->setEnabled(true);
        mpWind->setWeight(1.0f);
        // A random start keeps neighbouring trees from swaying in step.
        mpWind->setTimePosition(QOR::randFloat(0.0f, mpWind->getLength()));
    }

    mOverGrowing.bind(mpTreeEnt, kind, mStage);
    mGrowthPhase.bind(&mBlossomTagPoints);
    mFruitGrowthPhase.bind(&mFruitTagPoints);
    // Also reached when the fruit bind above found ripe fruit and moved the state to TS_DROPPING.
    // The growth stays at the value set here, because update runs the drop and not the growth in
    // these states.
    if (mState == TS_DROPPING || mState == TS_HARVEST)
    {
        mFruitGrowthPhase.bind(&mFruitTagPoints);
        mDropping.setup(restored, &mFruitTagPoints, kind, mStage, mOwner.getProduceAmounts());
        mFruitGrowthPhase.setGrowth(kOrchardDroppedFruitGrowth);
    }

    mpTreeNode->attachObject(mpTreeEnt);
    mpTreeNode->attachObject(mpShadowEnt);
    if (!mpTreeNode->getParent())
        mpParentNode->addChild(mpTreeNode);
    // The tag points can give true positions only now that the tree hangs in the scene, and the
    // models must be in place before release builds the batch from them.
    syncTagModels();
    mpStaticGeom->release();
}

// Creates a hidden model under the shared node and ties it to a tag point of the tree. The movable
// owns the model, and the list owns the movable until destroyTagModels.
void OrchardTree::hangModel(Ogre::Entity* entity, const std::string& point, bool turned,
                            std::vector<MovableModel*>& models, TagPoints& tagPoints)
{
    entity->setVisible(false);
    Ogre::SceneNode* node = mpTagModelsNode->createChildSceneNode();
    node->attachObject(entity);
    MovableModel* movable = new MovableModel;
    movable->setModel(new Model(node, entity, false));
    models.push_back(movable);
    Ogre::TagPoint* tag = mpAttachments->attach(point, movable, turned, Ogre::Quaternion::IDENTITY);
    tagPoints.addEntity(entity, tag);
}

void OrchardTree::syncTagModels()
{
    for (const std::vector<MovableModel*>* models : {&mFruitModels, &mBlossomModels})
    {
        for (MovableModel* movable : *models)
        {
            // The tag point learns where its tree stands now, and tells its model.
            if (Ogre::Node* tag = movable->getParentNode())
                tag->_update(true, true);
            movable->syncModel();
        }
    }
}

void OrchardTree::destroyTagModels(std::vector<MovableModel*>& models, TagPoints& tagPoints)
{
    // The tag points let go of the entities before these are deleted with their models.
    tagPoints.clear();
    for (MovableModel* movable : models)
    {
        if (mpTreeEnt && movable->isAttached())
            mpTreeEnt->detachObjectFromBone(movable);
        delete movable; // with its model, the model's node and entity
    }
    models.clear();
}

void OrchardTree::onBlossomMaterial(const Ogre::MaterialPtr& material)
{
    if (mState == TS_BLOSSOMING || mState == TS_BLOSSOMED)
        mGrowthPhase.rebind(material);
}

void OrchardTree::onFruitMaterial(const Ogre::MaterialPtr& material)
{
    if (mState >= TS_FRUIT_GROWING && mState <= TS_HARVEST)
        mFruitGrowthPhase.rebind(material);
}

// Returns the tree to a bare node, keeping state and stage. Can be called with nothing built, as
// on the first phase.
void OrchardTree::clearVisuals()
{
    // The batch gives its models back before they go.
    mpStaticGeom->dissolve();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (mFruitMaterial)
        materials.remove(mFruitMaterial);
    mFruitMaterial.reset();
    if (mBlossomMaterial)
        materials.remove(mBlossomMaterial);
    mBlossomMaterial.reset();
    destroyTagModels(mFruitModels, mFruitTagPoints);
    destroyTagModels(mBlossomModels, mBlossomTagPoints);
    mGrowthPhase.clear();
    mFruitGrowthPhase.clear();
    mDropping.reset();
    mOverGrowing.clear();
    if (mpTreeEnt)
    {
        // The node itself is kept for the next buildVisuals and goes in the destructor.
        if (mpTreeNode->getParent())
            mpTreeNode->getParent()->removeChild(mpTreeNode);
        Ogre::SceneManager* scene = mpTreeEnt->_getManager();
        mpTreeEnt->detachFromParent();
        mpShadowEnt->detachFromParent();
        scene->destroyEntity(mpTreeEnt);
        scene->destroyEntity(mpShadowEnt);
        mpTreeEnt = nullptr;
        mpShadowEnt = nullptr;
    }
    mpAttachments.reset();
    mpBox.reset();
    mpWind = nullptr;
}

void OrchardTree::enterBlossomPhase()
{
    clearVisuals();
    mState = TS_BLOSSOMING;
    buildVisuals(false);
    // A stage that bears no fruit shows no blossoms either, and both phases are stopped.
    if (GameDesignData::single().getRuleTables().getOrchardLevel(mStage).second != 0)
    {
        mGrowthPhase.showFraction(1.0f);
        mGrowthPhase.setGrowth(kOrchardBlossomStart);
        mGrowthPhase.animate(kOrchardBlossomStart, 2.0f * (1.0f - kOrchardBlossomStart));
    }
    else
    {
        mGrowthPhase.showFraction(0.0f);
        mGrowthPhase.stop();
        mFruitGrowthPhase.stop();
    }
}

void OrchardTree::enterFruitPhase()
{
    clearVisuals();
    mState = TS_FRUIT_GROWING;
    buildVisuals(false);
    mGrowthPhase.stop();
    const int total = getProduceTotal();
    // Without produce the phase stops, so growth never reaches 1 and no drop or harvest follows.
    // The tree stays in TS_FRUIT_GROWING until another phase is entered.
    if (total == 0)
    {
        mFruitGrowthPhase.showFraction(0.0f);
        mFruitGrowthPhase.stop();
        return;
    }
    const int stageFruit = GameDesignData::single().getRuleTables().getOrchardLevel(mStage).second;
    // The share of the stage's fruit to show: a total of 6 where the stage bears 8 shows 0.75 of
    // the tag points.
    const float fraction = stageFruit == 0 ? 0.0f : static_cast<float>(total) / static_cast<float>(stageFruit);
    mFruitGrowthPhase.showFraction(fraction);
    mFruitGrowthPhase.setGrowth(0.0f);
    mFruitGrowthPhase.animate(0.0f, mOwner.getRipeningFactor());
}

void OrchardTree::onFruitRipe()
{
    if (mState != TS_FRUIT_GROWING)
        return;
    const int n = mFruitGrowthPhase.getGrown();
    mDropping.setFruitCounts(n);
    mState = TS_RIPE;
    // A ripe tree showing no fruit stays in TS_RIPE, and no harvest is requested.
    if (n == 0)
        return;
    mDropping.setup(false, &mFruitTagPoints, mOwner.getTreeKindName(), mStage, mOwner.getProduceAmounts());
    mDropping.setDuration(DroppingPhase::kDropSecondsPerStage * static_cast<float>(mStage) +
                          DroppingPhase::kBaseDropSeconds);
    mState = TS_DROPPING;
}

void OrchardTree::onFruitDropped()
{
    // Set before the request, so the orchard already finds the tree in TS_HARVEST.
    mState = TS_HARVEST;
    mOwner.requestHarvest();
}

// Changes the number only; the tree keeps its old mesh until the next phase rebuilds the visuals.
// At kMaxStage it stays there.
void OrchardTree::stageUp()
{
    QOR_ASSERT(mpTreeEnt != NULL);
    mStage = std::min(mStage + 1, kMaxStage);
}

void OrchardTree::scaleIn()
{
    mpScaleFader->scaleIn(mpTreeNode, kScaleInSeconds, kOrchardScaleCurve);
}

void OrchardTree::clearDropAreaEffect(int index)
{
    mDropping.getDropArea(index).clearBigYieldEffect();
}

int OrchardTree::getDropAreaClass(int index) const
{
    return mDropping.getDropArea(index).quality;
}

int OrchardTree::getProduceTotal() const
{
    int total = 0;
    for (const auto& amount : mOwner.getProduceAmounts())
    {
        // Amounts under key 0 don't count: {0: 5, 3: 4, 7: 2} gives 6.
        if (amount.first != 0)
            total += amount.second;
    }
    return total;
}

void OrchardTree::setVisible(bool visible)
{
    // The tree hangs below the orchard's node, which the orchard shows or hides itself; the
    // blossoms, fruit and piles stand apart from it.
    mDropping.setVisible(visible);
    mpStaticGeom->setVisible(visible);
    // The node leaves the scene instead of being hidden, since hiding it would overwrite the
    // visible flags of the single models, which tell the batch what to include.
    if (visible && !mpTagModelsNode->getParent())
        mpTagModelsNode->getCreator()->getRootSceneNode()->addChild(mpTagModelsNode);
    else if (!visible && mpTagModelsNode->getParent())
        mpTagModelsNode->getParent()->removeChild(mpTagModelsNode);
}

void OrchardTree::update(float dt)
{
    const TileContentManager* manager = mOwner.getManager();
    // Frozen time halts the fader, wind, growth and drop alike; an orchard without a manager runs
    // on.
    if (manager && manager->getScenario().isTimeFrozen())
        return;
    // Runs before the check for a tree entity, as it scales the node, which outlives the visuals.
    mpScaleFader->update(dt);
    if (!mpTreeEnt)
        return;
    if (mpWind)
        mpWind->addTime(dt);
    switch (mState)
    {
    case TS_BLOSSOMING:
    case TS_BLOSSOMED:
        mGrowthPhase.update(dt);
        break;
    case TS_FRUIT_GROWING:
    case TS_RIPE:
        mFruitGrowthPhase.update(dt);
        break;
    default:
        mDropping.update(dt);
        break;
    }
}

} // namespace Game
