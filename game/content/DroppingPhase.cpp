/*
 * Turns one dropping clock into a thinning tree and growing piles of fruit around it. Fruit counts
 * must be set before the duration; setup then makes the falling fruit, the prototypes and the
 * piles, and update runs the clock down. Tree and piles follow the clock separately: the tree
 * gives up a fruit when the time left calls for fewer than it holds, while updateAreas fills the
 * piles to the elapsed share. Shown pile models go into a static batch, which has to be dissolved
 * before those models change or are deleted.
 */
#include "game/content/DroppingPhase.h"

#include "game/content/OrchardTree.h"
#include "game/content/TileContentFactory.h"
#include "game/core/OgreUtils.h"
#include "game/present/EffectManager.h"
#include "game/present/GeometryBuilder.h"
#include "game/present/Model.h"
#include "game/present/TagPoints.h"
#include "qor/QorAssert.h"
#include "qor/QorRandom.h"

#include <OgreEntity.h>
#include <OgreGpuProgramParams.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <cmath>

namespace Game
{

namespace
{
/// Ground fruit model variants and how many models each has.
const int kPileSmallVariant = 1;
const int kPileSmallCount = 2;
const int kPileBigVariant = 2;
const int kPileBigCount = 4;
const int kPileMediumVariant = 3;
const int kPileMediumCount = 4;
/// The first ring of piles lies this far from the tree, each further ring this much farther out.
const float kPileFirstRing = 1.5f;
const float kPileRingStep = 0.75f;
const float kPileRingJitter = 0.5f;
/// How far the models of a pile spread around its place.
const float kPileBigSpread = 0.5f;
const float kPileSmallSpread = 1.0f;
const float kPileMediumSpread = 0.5f;
/// Small and medium models of a pile by its class: a poor pile is thinner.
const int kPilePoorSmall = 3;
const int kPilePoorMedium = 1;
// A poor pile gets 3 + 1 = 4 models and any other 6 + 5 = 11, so its share shows in steps of a
// quarter or an eleventh.
const int kPileFullSmall = 6;
const int kPileFullMedium = 5;
/// The pile classes.
const int kPilePoorClass = 1;
const int kPileNormalClass = 2;
const int kPileBigClass = 3;

void showPileModel(Model* model, bool shown)
{
    if (model && model->getRootNode())
        model->getRootNode()->setVisible(shown, true);
}

void destroyPileModel(Model* model)
{
    delete model;
}
} // namespace

// --- DropArea -------------------------------------------------------------------

DropArea::~DropArea()
{
    // The glow is destroyed through the instanciator, which therefore has to outlive a pile that
    // still glows.
    clearBigYieldEffect();
    clearModels();
}

void DropArea::showFraction(float fraction)
{
    phase = fraction;
    const std::size_t n = models.size();
    batched.resize(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        // With 4 models a share of 0.5 shows models 0 and 1 (limits 0 and 0.25) but not model 2; a
        // share of 0 shows none.
        const bool shown = fraction > static_cast<float>(i) / static_cast<float>(n);
        showPileModel(models[i], shown);
        batched[i] = shown;
    }
}

void DropArea::fill(float fraction)
{
    showFraction(fraction);
    bigBatched = fraction >= 1.0f;
    showPileModel(bigModel, bigBatched);
}

void DropArea::setRemaining(float fraction)
{
    showFraction(fraction);
    showPileModel(bigModel, fraction > 0.0f);
}

void DropArea::createBigYieldEffect(const Ogre::SceneNode* orchardNode)
{
    // A pile that already glows is left alone, so a repeated call starts no second effect.
    if (quality != kPileBigClass || !effects || effect)
        return;
    effect = effects->createEffect("bigyield_fruit");
    // Ogre's conversion is not a const method, since it may update the node's cached transform;
    // hence the cast.
    effect->setPosition(const_cast<Ogre::SceneNode*>(orchardNode)->convertLocalToWorldPosition(pick));
    effect->start();
}

void DropArea::clearBigYieldEffect()
{
    if (effect && effects)
        effects->destroyEffect(effect);
    effect = nullptr;
}

void DropArea::clearModels()
{
    // Models and marks are emptied together because updateAreas reads both with one index. The
    // place, class and share stay, so setup can rebuild a kept pile.
    destroyPileModel(bigModel);
    bigModel = nullptr;
    for (Model* model : models)
        destroyPileModel(model);
    models.clear();
    batched.clear();
    bigBatched = false;
}

// --- DroppingPhase ------------------------------------------------------------------

DroppingPhase::DroppingPhase(OrchardTree& owner) : mOwner(owner) {}

DroppingPhase::~DroppingPhase()
{
    reset();
}

void DroppingPhase::setFruitCounts(int n)
{
    mGrownFruits = n;
    mOnTreeFruits = n;
}

void DroppingPhase::setDuration(float seconds)
{
    // Needs setFruitCounts first. The time left starts at the full duration and counts down to 0.
    QOR_ASSERT(mGrownFruits > 0);
    mDroppingDuration = seconds;
    mDroppingTimeout = seconds;
}

DropArea& DroppingPhase::getDropArea(int index) const
{
    QOR_ASSERT(index >= 0 && index < static_cast<int>(mDropAreas.size()));
    return *mDropAreas[index];
}

// Works in the orchard node's frame with the tree at the origin, so a position is also the
// direction away from the tree. The caller owns the model.
Model* DroppingPhase::randomModel(const std::vector<ModelPrototype*>& list, const Ogre::Vector3& centre, float spread,
                                  bool faceTree)
{
    QOR_ASSERT(!list.empty());
    ModelPrototype* prototype = list[QOR::randInt(0, static_cast<int>(list.size()) - 1)];
    Model* model = prototype->createModel();
    Ogre::Vector3 position = centre;
    if (spread > 0.0f)
    {
        position.x += QOR::randFloat(-spread, spread);
        position.z += QOR::randFloat(-spread, spread);
    }
    Ogre::SceneNode* root = model->getRootNode();
    // At the origin there is no direction to turn to, and the model keeps the orientation it was
    // made with.
    if (faceTree && (position.x != 0.0f || position.z != 0.0f))
    {
        const Ogre::Vector2 away = Ogre::Vector2(position.x, position.z).normalisedCopy();
        root->setOrientation(OgreUtils::getHeadingQuaternion(-away));
    }
    // Ground fruit wears the falling fruit's material, so setup has to make that entity before any
    // pile.
    if (mpFallingEntity && mpFallingEntity->getNumSubEntities() > 0)
    {
        for (Ogre::Entity* entity : model->getEntities())
            entity->setMaterial(mpFallingEntity->getSubEntity(0)->getMaterial());
    }
    // An Ogre node can have only one parent, so the root leaves its old one first.
    if (root->getParent())
        root->getParent()->removeChild(root);
    root->setPosition(position);
    mOwner.getParentNode()->addChild(root);
    return model;
}

void DroppingPhase::setup(bool restored, TagPoints* fruits, const std::string& kindName, int stage,
                          const std::map<int, int>& amounts)
{
    (void)stage;
    QOR_ASSERT(fruits->getSize() > 0);
    const auto amountOf = [&amounts](int quality) {
        const auto it = amounts.find(quality);
        return it == amounts.end() ? 0 : it->second;
    };
    const int total = amountOf(kPilePoorClass) + amountOf(kPileNormalClass) + amountOf(kPileBigClass);
    int poorLeft = amountOf(kPilePoorClass);
    int bigLeft = amountOf(kPileBigClass);

    mFalling = false;
    mpFruits = fruits;
    destroyFalling();
    if (!mpGroundBatch)
    {
        mpGroundBatch.reset(new StaticGeometryBuilder);
        // The batch may be made after setVisible was called, so it takes over the stored state.
        mpGroundBatch->setVisible(mVisible);
    }
    // The batch has to let go of the old pile models before clearModels deletes them below.
    dissolveBatch();
    TileContentFactory& factory = TileContentFactory::single();
    Ogre::SceneManager* scene = mOwner.getParentNode()->getCreator();
    // The falling fruit hangs under the scene root, so its position is in world coordinates.
    mpFallingNode = scene->getRootSceneNode()->createChildSceneNode();
    mpFallingEntity = factory.createFruitEntity(kindName);
    const Ogre::MaterialPtr material = fruits->getMaterial();
    if (material)
    {
        mpFallingEntity->setMaterial(material);
        Ogre::Technique* technique = material->getBestTechnique();
        Ogre::Pass* pass = technique && technique->getNumPasses() > 0 ? technique->getPass(0) : nullptr;
        if (pass && pass->hasFragmentProgram())
        {
            Ogre::GpuProgramParametersSharedPtr params = pass->getFragmentProgramParameters();
            // The constant is looked up first because setting one the program does not declare
            // raises an error in Ogre.
            if (params->_findNamedConstantDefinition("blend", false))
                params->setNamedConstant("blend", Ogre::Vector4(1, 0, 0, 0));
        }
    }
    mpFallingNode->attachObject(mpFallingEntity);
    mpFallingEntity->setVisible(false);

    clearPrototypes();
    factory.createGroundFruitModels(kindName, kPileSmallVariant, kPileSmallCount, mSmallModels);
    factory.createGroundFruitModels(kindName, kPileBigVariant, kPileBigCount, mBigModels);
    factory.createGroundFruitModels(kindName, kPileMediumVariant, kPileMediumCount, mMediumModels);

    // Piles already in the list keep their objects and their main model's place; with an empty
    // list new ones are made.
    const bool reuse = !mDropAreas.empty();
    const Ogre::Vector3 ringBase[4] = {Ogre::Vector3(kPileFirstRing, 0, 0), Ogre::Vector3(-kPileFirstRing, 0, 0),
                                       Ogre::Vector3(0, 0, kPileFirstRing), Ogre::Vector3(0, 0, -kPileFirstRing)};
    for (int i = 0; i < total; ++i)
    {
        if (!reuse)
            mDropAreas.emplace_back(new DropArea);
        // Kept piles are not added to, so the loop ends where the list does, even if the amounts
        // ask for more.
        if (i >= static_cast<int>(mDropAreas.size()))
            break;
        DropArea& area = *mDropAreas[i];
        area.effects = mOwner.getEffects();
        area.clearModels();
        // The remainder picks the side and the quotient the ring: pile 5 starts at x = -1.5, moves
        // out by 0.75 to -2.25 and is then jittered by up to 0.5 in x and z. Piles 0 to 3 get no
        // jitter.
        Ogre::Vector3 position = ringBase[i % 4];
        const float ring = static_cast<float>(i / 4) * kPileRingStep;
        if (ring != 0.0f)
        {
            position += position.normalisedCopy() * ring;
            position += Ogre::Vector3(QOR::randFloat(-kPileRingJitter, kPileRingJitter), 0,
                                      QOR::randFloat(-kPileRingJitter, kPileRingJitter));
        }
        // Zero spread puts a kept pile's main model exactly on its stored place; a new pile stores
        // the place its random spread led to.
        area.bigModel = reuse ? randomModel(mBigModels, area.pick, 0.0f, true)
                              : randomModel(mBigModels, position, kPileBigSpread, true);
        area.pick = area.bigModel->getRootNode()->getPosition();
        int small = kPileFullSmall;
        int medium = kPileFullMedium;
        // Poor piles are dealt first, then big ones, and the rest are normal: 2 poor, 3 normal and
        // 1 big make piles 0 and 1 poor, 2 big and 3 to 5 normal.
        if (poorLeft >= 1)
        {
            --poorLeft;
            area.quality = kPilePoorClass;
            small = kPilePoorSmall;
            medium = kPilePoorMedium;
        }
        else if (bigLeft >= 1)
        {
            --bigLeft;
            area.quality = kPileBigClass;
        }
        else
            area.quality = kPileNormalClass;
        for (int k = 0; k < small; ++k)
            area.models.push_back(randomModel(mSmallModels, position, kPileSmallSpread, false));
        for (int k = 0; k < medium; ++k)
            area.models.push_back(randomModel(mMediumModels, position, kPileMediumSpread, false));
    }

    if (restored)
    {
        // The tree shows what is still on it, the piles what lay on the ground.
        if (mFinished)
        {
            fruits->showFirst(0);
            // Each pile gets its own share back; updateAreas would fill them all to one common
            // share and lose what was picked.
            for (const std::unique_ptr<DropArea>& area : mDropAreas)
                area->setRemaining(area->phase);
            return;
        }
        fruits->showFirst(static_cast<unsigned>(std::max(mOnTreeFruits, 0)));
    }
    else
        fruits->showFirst(static_cast<unsigned>(std::max(mOnTreeFruits, 0)));
    // With 30 seconds in all and 12 left the progress is 0.6, and a pile of 11 shows models 0 to
    // 6, since 6/11 lies below 0.6 and 7/11 above.
    const float progress = mDroppingDuration > 0.0f ? 1.0f - mDroppingTimeout / mDroppingDuration : 0.0f;
    updateAreas(progress);
}

void DroppingPhase::updateAreas(float progress)
{
    // The batch is made from scratch each time, so the models come back before their visibility
    // and marks change.
    dissolveBatch();
    for (const std::unique_ptr<DropArea>& area : mDropAreas)
    {
        area->fill(progress);
        for (std::size_t i = 0; i < area->models.size(); ++i)
        {
            if (area->batched[i])
                mpGroundBatch->addModel(area->models[i]);
        }
        if (area->bigBatched)
            mpGroundBatch->addModel(area->bigModel);
    }
    // Without a built batch the dissolved mark stays set, and getBatchedModels reports nothing.
    if (!mpGroundBatch->build(true))
        return;
    mpGroundBatch->detachModels();
    mBatchDissolved = false;
}

void DroppingPhase::dissolveBatch()
{
    if (mBatchDissolved || !mpGroundBatch)
        return;
    mpGroundBatch->restoreModels();
    mpGroundBatch->clear();
    mBatchDissolved = true;
}

std::vector<Model*> DroppingPhase::getBatchedModels() const
{
    return mpGroundBatch && !mBatchDissolved ? mpGroundBatch->getModels() : std::vector<Model*>();
}

void DroppingPhase::update(float dt)
{
    // A phase without a dropping time has nothing to spread its fruit over: all of it is down.
    const bool timeless = mDroppingDuration <= 0.0f;
    // A timed phase stops when its clock has run out; a timeless one has no clock to tell, so
    // mFinished keeps it from finishing again each frame.
    if (timeless ? mFinished != 0 : mDroppingTimeout <= 0.0f && !mFalling)
        return;
    mDroppingTimeout -= dt;
    if (mDroppingTimeout <= 0.0f || timeless)
    {
        mDroppingTimeout = 0.0f;
        // A fruit still in the air when time runs out is hidden, as the piles are completed at
        // once.
        if (mFalling)
        {
            mpFallingEntity->setVisible(false);
            mFalling = false;
        }
        if (mpFruits)
            mpFruits->showFirst(0);
        updateAreas(1.0f);
        for (const std::unique_ptr<DropArea>& area : mDropAreas)
            area->createBigYieldEffect(mOwner.getParentNode());
        // Set before the tree is told, so that its reaction already finds the phase finished.
        mFinished = 1;
        mOwner.onFruitDropped();
        return;
    }
    if (mFalling)
    {
        mpFallingNode->translate(0, -kFallSpeed * dt, 0);
        if (mpFallingNode->getPosition().y <= mOwner.getParentNode()->_getDerivedPosition().y)
        {
            mpFallingEntity->setVisible(false);
            mFalling = false;
            updateAreas(1.0f - mDroppingTimeout / mDroppingDuration);
            // The count drops on landing, not on leaving the tree, so a phase saved in mid-fall
            // still has this fruit on the tree.
            --mOnTreeFruits;
        }
        return;
    }
    // With 10 grown fruits, 30 seconds in all and 26 left, 8.67 rounds down to 8; a tree holding
    // 10 is behind and drops one. Since a falling fruit returns early above, late fruits follow
    // one after another.
    const int due =
        static_cast<int>(std::floor(mDroppingTimeout / mDroppingDuration * static_cast<float>(mGrownFruits)));
    if (due >= mOnTreeFruits || !mpFruits)
        return;
    Ogre::Vector3 from;
    if (!mpFruits->takeVisible(from))
        return;
    mpFallingNode->setPosition(from);
    mpFallingEntity->setVisible(mVisible);
    mFalling = true;
    QOR_ASSERT(mOnTreeFruits > 0);
}

void DroppingPhase::setPickProgress(int index, float progress)
{
    // Picking 0.25 of a pile leaves 0.75, which shows 3 of 4 models.
    getDropArea(index).setRemaining(1.0f - progress);
}

void DroppingPhase::setVisible(bool visible)
{
    mVisible = visible;
    // Showing the orchard must not reveal the idle fruit, so it also has to be falling.
    if (mpFallingEntity)
        mpFallingEntity->setVisible(visible && mFalling);
    if (mpGroundBatch)
        mpGroundBatch->setVisible(visible);
}

void DroppingPhase::destroyFalling()
{
    if (mpFallingEntity)
        mpFallingEntity->_getManager()->destroyEntity(mpFallingEntity);
    mpFallingEntity = nullptr;
    if (mpFallingNode)
        mpFallingNode->getCreator()->destroySceneNode(mpFallingNode);
    mpFallingNode = nullptr;
}

void DroppingPhase::clearPrototypes()
{
    for (std::vector<ModelPrototype*>* list : {&mSmallModels, &mBigModels, &mMediumModels})
    {
        for (ModelPrototype* prototype : *list)
            delete prototype;
        list->clear();
    }
}

void DroppingPhase::reset()
{
    destroyFalling();
    clearPrototypes();
    // The batch gives the pile models back before they go.
    dissolveBatch();
    // Deleting the piles also ends their glow and deletes their models; the emptied batch object
    // stays for the next setup.
    mDropAreas.clear();
    mpFruits = nullptr;
    mFalling = false;
    mDroppingDuration = 0.0f;
    mDroppingTimeout = 0.0f;
    mGrownFruits = 0;
    mOnTreeFruits = 0;
    mFinished = 0;
}

} // namespace Game
