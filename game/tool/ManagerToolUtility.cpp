/*
 * Puts a model on a scene node as a mark and runs its drop, slow turn and fading. A mark is built
 * hidden; show() restarts its drop and its life, and update() has to be called each frame to
 * advance them. The life decides when the mark ends and gives the alpha for fading out, while the
 * drop gives the alpha for fading in. Both go through the alpha holder, which scales each pass's
 * base alpha and takes up a changed technique when occlusion ends.
 */
#include "game/tool/ManagerToolUtility.h"

#include "game/core/OBB.h"
#include "game/present/Model.h"
#include "qor/QorAssert.h"

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cmath>

namespace Game
{
namespace ManagerToolUtility
{

namespace
{
// Each table needs one entry per pass, matching the counts 5 and 6 that setTechnique() tests for.
const float kFivePassAlphas[] = {1.0f, 1.0f, 0.4f, 0.3f, 0.1f};
const float kSixPassAlphas[] = {1.0f, 1.0f, 1.0f, 0.4f, 0.3f, 0.1f};
/// Half sizes of the occlusion box.
const Ogre::Vector3 kBoxHalfSize(0.3f, 0.3f, 0.3f);
/// Where the drop's progress formula starts: k = ln(t + kDropShift) + 1.
const float kDropShift = 0.2f;

void setPassAlpha(Ogre::Pass* pass, float alpha)
{
    // This changes the pass itself, so everything drawn with the same material shows the new
    // alpha.
    Ogre::ColourValue diffuse = pass->getDiffuse();
    diffuse.a = alpha;
    pass->setDiffuse(diffuse);
}

/** The technique the first sub-entity draws with: the material's best, or
    its first while it has not been compiled for a render system. */
Ogre::Technique* drawnTechnique(Ogre::Entity* entity)
{
    const Ogre::MaterialPtr& material = entity->getSubEntity(0)->getMaterial();
    Ogre::Technique* technique = material->getBestTechnique();
    if (!technique && material->getNumTechniques() > 0)
        technique = material->getTechnique(0);
    return technique;
}

/// A name no other bare-mesh mark has.
std::string uniqueMeshName()
{
    // The counter is never set back, because the scene manager rejects a second entity of the same
    // name.
    static unsigned int next = 0;
    return "CharSel2_" + std::to_string(next++);
}
}

AlphaHolder::AlphaHolder(Ogre::Technique* pTechnique)
{
    QOR_ASSERT(pTechnique);
    setTechnique(pTechnique, false);
}

void AlphaHolder::setAlpha(float x)
{
    // At x = 0.5 a technique of five passes gets 0.5, 0.5, 0.2, 0.15 and 0.05.
    for (unsigned short i = 0; i < mpTechnique->getNumPasses() && i < mBaseAlphas.size(); ++i)
        setPassAlpha(mpTechnique->getPass(i), x * mBaseAlphas[i]);
}

void AlphaHolder::restore()
{
    setAlpha(1.0f);
}

void AlphaHolder::setTechnique(Ogre::Technique* pTechnique, bool restoreOld)
{
    // Taking the same technique again must not read its alphas anew: a pass of 0.8 faded to half
    // would then have 0.4 as its full strength.
    if (pTechnique == mpTechnique)
        return;
    if (restoreOld && mpTechnique)
        restore();
    mpTechnique = pTechnique;
    mBaseAlphas.clear();
    if (!mpTechnique)
        return;
    const unsigned short passes = mpTechnique->getNumPasses();
    if (passes == 5)
        mBaseAlphas.assign(std::begin(kFivePassAlphas), std::end(kFivePassAlphas));
    else if (passes == 6)
        mBaseAlphas.assign(std::begin(kSixPassAlphas), std::end(kSixPassAlphas));
    else
        for (unsigned short i = 0; i < passes; ++i)
            mBaseAlphas.push_back(mpTechnique->getPass(i)->getDiffuse().a);
}

void SimpleLife::restart()
{
    mDead = false;
    mFading = false;
    mAlpha = 1.0f;
}

void TTLlife::restart()
{
    mRemaining = mTimeToLive;
    mDead = false;
    mFading = false;
    mAlpha = 1.0f;
}

// With 3 seconds to live and a fade of 1, the alpha is 0.5 when 0.5 seconds remain. The update
// that crosses into the fade only sets the flag; the alpha starts falling on the next. A fade time
// of 0 never reaches the division, as the life ends first.
void TTLlife::update(float dt)
{
    if (mDead)
        return;
    mRemaining -= dt;
    if (mRemaining <= 0.0f)
        end();
    else if (mFading)
        mAlpha = mRemaining / mFadeTime;
    else if (mRemaining < mFadeTime)
        mFading = true;
}

// The logarithm is below 0 until t is about 0.17, so the model hangs at first. At t = 0.5 the
// progress is about 0.64, and at t = 0.8 it reaches 1: the model lands before its time is up.
float Selection::dropProgress(float t)
{
    return std::min(std::max(std::log(t + kDropShift) + 1.0f, 0.0f), 1.0f);
}

Selection::Selection(Ogre::SceneManager* sceneManager, const std::string& modelName, const DropIn& dropIn,
                     std::unique_ptr<Life> life)
    : mpSceneManager(sceneManager), mDropIn(dropIn), mpLife(std::move(life))
{
    QOR_ASSERT(sceneManager);
    QOR_ASSERT(mpLife);
    Ogre::SceneNode* root = sceneManager->getRootSceneNode();
    const std::string mesh = ".mesh";
    // The name must be longer than the ending, so a bare ".mesh" is loaded as a model file.
    if (modelName.size() > mesh.size() && modelName.compare(modelName.size() - mesh.size(), mesh.size(), mesh) == 0)
    {
        Ogre::Entity* entity = sceneManager->createEntity(uniqueMeshName(), modelName);
        Ogre::SceneNode* node = root->createChildSceneNode();
        node->attachObject(entity);
        mpModel.reset(new Model(node, entity, false));
    }
    else
        mpModel.reset(createModelFromFile(sceneManager, modelName));

    mpNode = root->createChildSceneNode();
    Ogre::SceneNode* modelNode = mpModel->getRootNode();
    // A scene node can have only one parent, so the model is detached before it goes under the
    // mark's node.
    if (Ogre::SceneNode* parent = modelNode->getParentSceneNode())
        parent->removeChild(modelNode);
    mpNode->addChild(modelNode);
    mpNode->setVisible(false);

    QOR_ASSERT(!mpModel->getEntities().empty());
    Ogre::Entity* first = mpModel->getEntities().front();
    mpAlphaHolder.reset(new AlphaHolder(drawnTechnique(first)));

    mpBox.reset(OBB::fromSceneNode(modelNode));
    mpBox->setHalfSizes(kBoxHalfSize);
    // Registered last, when the box and the model that the occludee methods return exist.
    if (OcclusionManager* occlusion = OcclusionManager::singlePtr())
        occlusion->addOccludee(this, OK_RIM, nullptr);
}

Selection::~Selection()
{
    // Unregistered first, so no occlusion call reaches a mark that is being taken apart.
    if (OcclusionManager* occlusion = OcclusionManager::singlePtr())
        occlusion->removeOccludee(this);
    // The material can outlive the mark, so its passes get their full alphas back.
    mpAlphaHolder->restore();
    Ogre::SceneNode* modelNode = mpModel->getRootNode();
    mpNode->removeChild(modelNode);
    // The model's node goes back under the root, so that it is no longer a child of mpNode when
    // either is destroyed.
    mpSceneManager->getRootSceneNode()->addChild(modelNode);
    mpModel.reset();
    mpSceneManager->destroySceneNode(mpNode);
}

bool Selection::isShown() const
{
    return mShown;
}

void Selection::show(const Ogre::Vector3& position)
{
    mShown = true;
    mpNode->setVisible(true);
    setPosition(position);
    mDropIn.remaining = mDropIn.duration;
    // A duration of 0 leaves the drop off, which also keeps update() from dividing by it; the
    // model then stays at the drop's start offset.
    mDropIn.running = mDropIn.duration != 0.0f;
    mpModel->getRootNode()->setPosition(mDropIn.from);
    mpLife->restart();
}

void Selection::update(float dt)
{
    mpLife->update(dt);
    if (mpLife->isDead())
    {
        mShown = false;
        mpNode->setVisible(false);
        return;
    }
    if (mpLife->isFading())
        mpAlphaHolder->setAlpha(mpLife->getAlpha());
    mpNode->yaw(Ogre::Radian(dt * kTurnSpeed));
    if (!mDropIn.running)
        return;
    mDropIn.remaining -= dt;
    if (mDropIn.remaining <= 0.0f)
    {
        mDropIn.remaining = 0.0f;
        mDropIn.running = false;
    }
    // With a duration of 2 and 0.5 remaining, t is 0.75: the alpha is 0.75 and the model has
    // covered about 95 % of the way. The last step has t = 1, so it ends exactly at the target and
    // at full alpha. While the drop runs, its alpha overrides the life's.
    const float t = 1.0f - mDropIn.remaining / mDropIn.duration;
    mpAlphaHolder->setAlpha(t);
    mpModel->getRootNode()->setPosition(mDropIn.from + (mDropIn.to - mDropIn.from) * dropProgress(t));
}

void Selection::hide()
{
    // Ending the life makes later updates return early until show() restarts it.
    mpLife->end();
    mShown = false;
    mpNode->setVisible(false);
}

void Selection::setScale(const Ogre::Vector3& scale)
{
    mpNode->setScale(scale);
}

void Selection::setPosition(const Ogre::Vector3& position)
{
    mpNode->setPosition(position);
    // The box is no child of the node, so it has to be moved along by hand.
    mpBox->setCentre(position);
}

const OBB& Selection::getOcclusionBox()
{
    return *mpBox;
}

const std::vector<Ogre::Entity*>& Selection::getEntities()
{
    return mpModel->getEntities();
}

void Selection::onOcclusionChanged(bool occluded)
{
    if (occluded)
        mpAlphaHolder->restore();
    else
    {
        // The look came back: the entity may wear another technique now.
        Ogre::Entity* first = mpModel->getEntities().front();
        // If the technique differs, the old one gets its alphas back before the holder lets go of
        // it.
        mpAlphaHolder->setTechnique(drawnTechnique(first), true);
    }
}

} // namespace ManagerToolUtility
} // namespace Game
