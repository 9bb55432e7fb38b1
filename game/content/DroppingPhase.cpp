#include "game/content/DroppingPhase.h"

#include "game/content/OrchardTree.h"
#include "game/content/TileContentFactory.h"
#include "game/core/OgreUtils.h"
#include "game/present/EffectManager.h"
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
const int kSmallVariant = 1;
const int kSmallCount = 2;
const int kBigVariant = 2;
const int kBigCount = 4;
const int kMediumVariant = 3;
const int kMediumCount = 4;
/// The first ring of piles lies this far from the tree, each further ring this much farther out.
const float kFirstRing = 1.5f;
const float kRingStep = 0.75f;
const float kRingJitter = 0.5f;
/// How far the models of a pile spread around its place.
const float kBigSpread = 0.5f;
const float kSmallSpread = 1.0f;
const float kMediumSpread = 0.5f;
/// Small and medium models of a pile by its class: a poor pile is thinner.
const int kPoorSmall = 3;
const int kPoorMedium = 1;
const int kFullSmall = 6;
const int kFullMedium = 5;
/// The pile classes.
const int kPoorClass = 1;
const int kNormalClass = 2;
const int kBigClass = 3;

void showModel(Model* model, bool shown)
{
    if (model && model->getRootNode())
        model->getRootNode()->setVisible(shown, true);
}

void destroyModel(Model* model)
{
    delete model;
}
} // namespace

// --- DropArea -------------------------------------------------------------------

DropArea::~DropArea()
{
    clearBigYieldEffect();
    clearModels();
}

void DropArea::showFraction(float fraction)
{
    phase = fraction;
    const std::size_t n = models.size();
    for (std::size_t i = 0; i < n; ++i)
        showModel(models[i], fraction > static_cast<float>(i) / static_cast<float>(n));
}

void DropArea::fill(float fraction)
{
    showFraction(fraction);
    showModel(bigModel, fraction >= 1.0f);
}

void DropArea::setRemaining(float fraction)
{
    showFraction(fraction);
    showModel(bigModel, fraction > 0.0f);
}

void DropArea::createBigYieldEffect(const Ogre::SceneNode* orchardNode)
{
    if (quality != kBigClass || !effects || effect)
        return;
    effect = effects->createEffect("bigyield_fruit");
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
    destroyModel(bigModel);
    bigModel = nullptr;
    for (Model* model : models)
        destroyModel(model);
    models.clear();
}

// --- DroppingPhase ------------------------------------------------------------------

DroppingPhase::DroppingPhase(OrchardTree& owner) : mOwner(owner)
{
}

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
    QOR_ASSERT(mGrownFruits > 0);
    mDroppingDuration = seconds;
    mDroppingTimeout = seconds;
}

DropArea& DroppingPhase::getDropArea(int index) const
{
    QOR_ASSERT(index >= 0 && index < static_cast<int>(mDropAreas.size()));
    return *mDropAreas[index];
}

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
    if (faceTree && (position.x != 0.0f || position.z != 0.0f))
    {
        const Ogre::Vector2 away = Ogre::Vector2(position.x, position.z).normalisedCopy();
        root->setOrientation(OgreUtils::getHeadingQuaternion(-away));
    }
    if (mpFallingEntity && mpFallingEntity->getNumSubEntities() > 0)
    {
        for (Ogre::Entity* entity : model->getEntities())
            entity->setMaterial(mpFallingEntity->getSubEntity(0)->getMaterial());
    }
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
    const int total = amountOf(kPoorClass) + amountOf(kNormalClass) + amountOf(kBigClass);
    int poorLeft = amountOf(kPoorClass);
    int bigLeft = amountOf(kBigClass);

    mFalling = false;
    mpFruits = fruits;
    destroyFalling();
    TileContentFactory& factory = TileContentFactory::single();
    Ogre::SceneManager* scene = mOwner.getParentNode()->getCreator();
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
            if (params->_findNamedConstantDefinition("blend", false))
                params->setNamedConstant("blend", Ogre::Vector4(1, 0, 0, 0));
        }
    }
    mpFallingNode->attachObject(mpFallingEntity);
    mpFallingEntity->setVisible(false);

    clearPrototypes();
    factory.createGroundFruitModels(kindName, kSmallVariant, kSmallCount, mSmallModels);
    factory.createGroundFruitModels(kindName, kBigVariant, kBigCount, mBigModels);
    factory.createGroundFruitModels(kindName, kMediumVariant, kMediumCount, mMediumModels);

    const bool reuse = !mDropAreas.empty();
    const Ogre::Vector3 ringBase[4] = {Ogre::Vector3(kFirstRing, 0, 0), Ogre::Vector3(-kFirstRing, 0, 0),
                                       Ogre::Vector3(0, 0, kFirstRing), Ogre::Vector3(0, 0, -kFirstRing)};
    for (int i = 0; i < total; ++i)
    {
        if (!reuse)
            mDropAreas.emplace_back(new DropArea);
        if (i >= static_cast<int>(mDropAreas.size()))
            break;
        DropArea& area = *mDropAreas[i];
        area.effects = mOwner.getEffects();
        area.clearModels();
        Ogre::Vector3 position = ringBase[i % 4];
        const float ring = static_cast<float>(i / 4) * kRingStep;
        if (ring != 0.0f)
        {
            position += position.normalisedCopy() * ring;
            position += Ogre::Vector3(QOR::randFloat(-kRingJitter, kRingJitter), 0,
                                      QOR::randFloat(-kRingJitter, kRingJitter));
        }
        area.bigModel = reuse ? randomModel(mBigModels, area.pick, 0.0f, true)
                              : randomModel(mBigModels, position, kBigSpread, true);
        area.pick = area.bigModel->getRootNode()->getPosition();
        int small = kFullSmall;
        int medium = kFullMedium;
        if (poorLeft >= 1)
        {
            --poorLeft;
            area.quality = kPoorClass;
            small = kPoorSmall;
            medium = kPoorMedium;
        }
        else if (bigLeft >= 1)
        {
            --bigLeft;
            area.quality = kBigClass;
        }
        else
            area.quality = kNormalClass;
        for (int k = 0; k < small; ++k)
            area.models.push_back(randomModel(mSmallModels, position, kSmallSpread, false));
        for (int k = 0; k < medium; ++k)
            area.models.push_back(randomModel(mMediumModels, position, kMediumSpread, false));
    }

    if (restored)
    {
        // The tree shows what is still on it, the piles what lay on the ground.
        if (mFinished)
        {
            fruits->showFirst(0);
            for (const std::unique_ptr<DropArea>& area : mDropAreas)
                area->setRemaining(area->phase);
            return;
        }
        fruits->showFirst(static_cast<unsigned>(std::max(mOnTreeFruits, 0)));
    }
    else
        fruits->showFirst(static_cast<unsigned>(std::max(mOnTreeFruits, 0)));
    const float progress = mDroppingDuration > 0.0f ? 1.0f - mDroppingTimeout / mDroppingDuration : 0.0f;
    updateAreas(progress);
}

void DroppingPhase::updateAreas(float progress)
{
    for (const std::unique_ptr<DropArea>& area : mDropAreas)
        area->fill(progress);
}

void DroppingPhase::update(float dt)
{
    if (mDroppingTimeout <= 0.0f && !mFalling)
        return;
    mDroppingTimeout -= dt;
    if (mDroppingTimeout <= 0.0f)
    {
        mDroppingTimeout = 0.0f;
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
            --mOnTreeFruits;
        }
        return;
    }
    const int due = static_cast<int>(std::floor(mDroppingTimeout / mDroppingDuration * static_cast<float>(mGrownFruits)));
    if (due >= mOnTreeFruits || !mpFruits)
        return;
    Ogre::Vector3 from;
    if (!mpFruits->takeVisible(from))
        return;
    mpFallingNode->setPosition(from);
    mpFallingEntity->setVisible(true);
    mFalling = true;
    QOR_ASSERT(mOnTreeFruits > 0);
}

void DroppingPhase::setPickProgress(int index, float progress)
{
    getDropArea(index).setRemaining(1.0f - progress);
}

void DroppingPhase::setVisible(bool visible)
{
    if (mpFallingEntity)
        mpFallingEntity->setVisible(visible && mFalling);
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
