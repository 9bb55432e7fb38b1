/*
 * Runs the animated markers of the job system: a work icon driven by a small display state
 * machine, and a simpler query icon that only fades in and out. For the work icon, requests mostly
 * set flags and wake it; the hub then calls update(), which starts a due growth, advances the
 * fader and the spin, and puts the icon to sleep when nothing is left to do. The fader's end
 * callbacks move the state on, so growth and shrink never overlap. Pictures are texture frames in
 * material copies owned by each icon, made while the model is being instanced.
 */
#include "game/work/JobIcon.h"

#include "game/core/GameplayHub.h"
#include "game/core/OBB.h"
#include "game/design/GameEnums.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <utility>

namespace Game
{

const float JobIcon::kGrowSeconds = 0.5f;
const float JobIcon::kShrinkSeconds = 0.6f;
const float JobIcon::kSpinDegreesPerSecond = 80.0f;
const float JobIcon::kIdleIconScale = 1.5f;
// The workers mark needs a frame for each count up to this one, so raising it takes a texture with
// more frames, or setFrame() asserts.
const int JobIcon::kMaxFreePlaces = 4;
const char* const JobIcon::kModelFile = "misc_jobicon.model";
const char* const JobIcon::kPictureEntitySuffix = "icon";
const char* const JobIcon::kWorkersEntitySuffix = "workers";
const char* const JobIcon::kPicturePass = "icon";

namespace
{

/// Suffixes of the icon's own material copies, after the root node's name.
const char* const kWorkersMaterialSuffix = "num";
const char* const kIconMaterialSuffix = "icon";

// The length test must come first: with a text shorter than the ending, the unsigned subtraction
// would wrap to a huge position and compare() would throw.
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

JobIcon::JobIcon(Ogre::SceneNode* rootNode) : mpRootNode(rootNode), mFader(false)
{
    QOR_ASSERT(mpRootNode);
    mpBox.reset(OBB::fromSceneNode(mpRootNode));
    mFader.addListener(this);
    GameplayHub::single().addAnimable(this);
    applyVisibility();
    // A picture changed while the see-through look is worn shows once it is off again.
    setKeepTextureFrames(true);
    joinOcclusion(mShownAllowed);
}

// The icon leaves the occlusion, the hub and the fader before its entities go, so none of them can
// call into a half-destroyed icon.
JobIcon::~JobIcon()
{
    joinOcclusion(false);
    GameplayHub::single().removeAnimable(this);
    mFader.removeListener(this);
    mFader.clear();
    // A model whose instance failed has taken its entities with it already.
    Ogre::SceneManager* scene = mpRootNode->getCreator();
    // The stored pointers may dangle, so they are only compared, never followed, until the scene
    // finds an entity of the same name at the same address.
    const std::pair<Ogre::Entity*, std::string> entities[] = {{mpWorkersEntity, mWorkersEntityName},
                                                              {mpIconEntity, mIconEntityName}};
    for (const auto& entity : entities)
    {
        if (entity.first && scene->hasEntity(entity.second) && scene->getEntity(entity.second) == entity.first)
            scene->destroyEntity(entity.first);
    }
    for (const std::string& name : {mWorkersMaterial, mIconMaterial})
    {
        // An empty name means the copy was never made.
        if (!name.empty())
            Ogre::MaterialManager::getSingleton().remove(name,
                                                         Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    }
}

bool JobIcon::intersects(const Ogre::Ray& ray)
{
    // The node's box holds every entity of the icon, the kind picture's node included.
    return ray.intersects(mpRootNode->_getWorldAABB()).first;
}

bool JobIcon::isPickable()
{
    return mDisplay == DS_SHOWN && isDrawn();
}

// The current frame is kept in the material, so icons sharing one would all change picture
// together; the copy prevents that. The checks run before the clone, so a throw leaves no stray
// material and the entity untouched.
std::string JobIcon::copyMaterial(Ogre::Entity* entity, const std::string& name)
{
    Ogre::SubEntity* sub = entity->getSubEntity(0);
    const Ogre::MaterialPtr& original = sub->getMaterial();
    Ogre::Technique* technique = original->getNumTechniques() > 0 ? original->getTechnique(0) : nullptr;
    Ogre::Pass* pass = technique ? technique->getPass(kPicturePass) : nullptr;
    if (!pass || pass->getNumTextureUnitStates() == 0)
        QOR_THROW("Job icon material without a textured \"" + std::string(kPicturePass) + "\" pass: " +
                  original->getName() + (original->getOrigin().empty() ? "" : " in " + original->getOrigin()));
    Ogre::MaterialPtr copy = original->clone(name);
    sub->setMaterial(copy);
    return name;
}

void JobIcon::onEntityCreated(Ogre::SceneNode* node, Ogre::Entity* entity)
{
    // The copy comes first: a material that can't draw the icon leaves the icon without the entity.
    const std::string& name = entity->getName();
    if (endsWith(name, kWorkersEntitySuffix))
    {
        // The root node's name keeps the copies apart, so it must be unique among icons: a root
        // "j7" gives "j7num" here and "j7icon" for the picture.
        mWorkersMaterial = copyMaterial(entity, mpRootNode->getName() + kWorkersMaterialSuffix);
        mpWorkersEntity = entity;
        mWorkersEntityName = name;
    }
    else if (endsWith(name, kPictureEntitySuffix))
    {
        mIconMaterial = copyMaterial(entity, mpRootNode->getName() + kIconMaterialSuffix);
        mpIconEntity = entity;
        mIconEntityName = name;
        mpIconNode = node;
    }
    // The model comes after the icon: what it makes starts as the icon is drawn.
    entity->setVisible(mDrawn);
    // The cached lists may lack this entity; emptied, they are built again on the next request.
    mOccludeeEntities.clear();
    mOccludeeRenderQueueGroups.clear();
}

// Frames count from 0. The change goes to the material the entity wears, which must already be the
// icon's own copy.
void JobIcon::setFrame(Ogre::Entity* entity, int frame)
{
    Ogre::Pass* pass = entity->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(kPicturePass);
    Ogre::TextureUnitState* unit = pass->getTextureUnitState(0);
    QOR_ASSERT(frame >= 0 && static_cast<size_t>(frame) < unit->getNumFrames());
    unit->setCurrentFrame(static_cast<unsigned int>(frame));
}

// Only takes note of the type. An icon already on screen keeps its old picture, because the frame
// is exchanged only at the start of a growth.
void JobIcon::setWorkType(int workType)
{
    QOR_ASSERT(workType != W_NONE);
    mWorkType = workType;
    mWorkTypePending = true;
    mShowWanted = true;
    wake();
}

void JobIcon::setWorkerCount(int current, int maximum)
{
    // With 1 of 7 places taken, 6 are free, clamped to 4, which is frame 3. With 3 of 3 taken, or
    // more workers than places, the result is 0 and the mark is hidden.
    const int freePlaces = std::max(0, std::min(maximum - current, kMaxFreePlaces));
    if (mpWorkersEntity)
    {
        // The sub-entity is switched, not the entity, because applyVisibility() overwrites the
        // visible flag of every entity below the root node.
        mpWorkersEntity->getSubEntity(0)->setVisible(freePlaces > 0);
        if (freePlaces > 0)
            setFrame(mpWorkersEntity, freePlaces - 1);
    }
    // Remembered so that updatePicture() can set the same scale again.
    mIconScale = current < 1 ? kIdleIconScale : 1.0f;
    if (mpIconNode)
        mpIconNode->setScale(Ogre::Vector3(mIconScale));
}

void JobIcon::updatePicture()
{
    int frame = PF_WORK;
    if (GameEnums::isRestWork(mWorkType))
        frame = PF_REST;
    else if (GameEnums::isBabyCareWork(mWorkType))
        frame = PF_BABY_CARE;
    if (mpIconEntity)
        setFrame(mpIconEntity, frame);
    if (mpIconNode)
    {
        // The enlargement while nobody works outlives the new picture.
        mpIconNode->setOrientation(Ogre::Quaternion::IDENTITY);
        mpIconNode->setScale(Ogre::Vector3(mIconScale));
    }
    mWorkTypePending = false;
}

// In a state other than hidden this starts no growth, but the recorded wish cancels a hide that
// waits for the growth to end.
void JobIcon::show()
{
    mShowWanted = true;
    wake();
    if (mDisplay != DS_HIDDEN)
        return;
    mDisplay = DS_GROWING;
    // The picture is exchanged before the node becomes visible, so the old one is not seen
    // growing.
    if (mWorkTypePending)
        updatePicture();
    applyVisibility();
    mFader.scaleIn(mpRootNode, kGrowSeconds, ScaleFader::SC_BIG_OVERSHOOT);
}

// A growing icon only has the wish cleared here; onScaleInFinished() reads it and starts the
// shrink. On a hidden icon this keeps a pending work type from showing itself.
void JobIcon::hide(bool immediately)
{
    mShowWanted = false;
    wake();
    if (immediately)
    {
        // The running scaling is dropped first, so that its end cannot change the display state
        // later.
        mFader.clear();
        mDisplay = DS_HIDDEN;
        applyVisibility();
    }
    else if (mDisplay == DS_SHOWN)
    {
        startShrink();
    }
}

void JobIcon::startShrink()
{
    mDisplay = DS_SHRINKING;
    mFader.scaleOut(mpRootNode, kShrinkSeconds, ScaleFader::SC_BIG_OVERSHOOT);
}

// May start the shrink from inside the fader's own callback. If a new work type came during
// growth, the icon shrinks, becomes hidden, and the next update() grows it again with the new
// picture.
void JobIcon::onScaleInFinished(Ogre::Node* node)
{
    if (node != mpRootNode)
        return;
    mDisplay = DS_SHOWN;
    applyVisibility();
    // A hide that came while growing, or a new work type, needs the icon out again.
    if (!mShowWanted || mWorkTypePending)
        startShrink();
}

void JobIcon::onScaleOutFinished(Ogre::Node* node)
{
    if (node != mpRootNode)
        return;
    mDisplay = DS_HIDDEN;
    applyVisibility();
}

void JobIcon::setShown(bool allowed)
{
    wake();
    if (allowed != mShownAllowed)
        joinOcclusion(allowed);
    mShownAllowed = allowed;
    applyVisibility();
}

// The flag follows what the manager was really told, so repeated calls neither add nor remove the
// icon twice. Without a manager it stays unchanged.
void JobIcon::joinOcclusion(bool join)
{
    OcclusionManager* occlusion = OcclusionManager::singlePtr();
    if (join == mInOcclusion || occlusion == nullptr)
        return;
    if (join)
        occlusion->addOccludee(this, Occludee::OK_TRANSLUCENT, this);
    else
        occlusion->removeOccludee(this);
    mInOcclusion = join;
}

bool JobIcon::isDrawn() const
{
    return mDisplay != DS_HIDDEN && mShownAllowed;
}

void JobIcon::applyVisibility()
{
    mDrawn = isDrawn();
    mpRootNode->setVisible(mDrawn, true);
}

void JobIcon::update(float dt)
{
    if (mWorkTypePending && mShowWanted && !mFader.isScaling(mpRootNode))
        show();
    // May run the end callbacks, so the visibility and idle checks below must come after it.
    mFader.update(dt);
    // Scaled by the frame time: at 80 degrees per second, a step of 0.05 seconds turns the picture
    // by 4 degrees.
    if (mSpinning && mpIconNode)
        mpIconNode->yaw(Ogre::Degree(kSpinDegreesPerSecond * dt), Ogre::Node::TS_LOCAL);
    if (mDrawn != isDrawn())
        applyVisibility();
    if (isIdle())
        GameplayHub::single().sleepAnimable(this);
}

bool JobIcon::isIdle() const
{
    // A shown icon keeps a new work type for its next growth and waits for nothing.
    const bool showDue = mWorkTypePending && mShowWanted && mDisplay == DS_HIDDEN;
    // A condition that needs further updates must be listed here, or the icon falls asleep before
    // it is served. Stopping the spin needs no wake, since a spinning icon is still awake and goes
    // to sleep on its next update.
    return !showDue && mFader.isIdle() && !mSpinning && mDrawn == isDrawn();
}

void JobIcon::wake()
{
    GameplayHub::single().wakeAnimable(this);
}

void JobIcon::startSpinning()
{
    mSpinning = true;
    wake();
}

void JobIcon::setPosition(const Ogre::Vector3& position)
{
    mpRootNode->setPosition(position);
    // The box was computed once in the constructor and does not follow the node by itself.
    mpBox->setCentre(position);
}

const Ogre::Vector3& JobIcon::getPosition() const
{
    return mpRootNode->getPosition();
}

void JobIcon::setOrientation(const Ogre::Quaternion& orientation)
{
    mpRootNode->setOrientation(orientation);
}

const Ogre::Quaternion& JobIcon::getOrientation() const
{
    return mpRootNode->getOrientation();
}

void JobIcon::yaw(const Ogre::Radian& angle)
{
    mpRootNode->yaw(angle);
}

const std::vector<Ogre::Entity*>& JobIcon::getOccludeeEntities()
{
    if (mOccludeeEntities.empty())
    {
        for (Ogre::Entity* entity : {mpWorkersEntity, mpIconEntity})
        {
            if (entity)
                mOccludeeEntities.push_back(entity);
        }
    }
    return mOccludeeEntities;
}

// The groups are read anew on each call, in the order of the entity list, so they match it index
// by index. The next call overwrites the returned list.
const std::vector<Ogre::uint8>& JobIcon::getOccludeeRenderQueueGroups()
{
    mOccludeeRenderQueueGroups.clear();
    for (Ogre::Entity* entity : getOccludeeEntities())
        mOccludeeRenderQueueGroups.push_back(entity->getRenderQueueGroup());
    return mOccludeeRenderQueueGroups;
}

const float QueryIcon::kGrowSeconds = 0.6f;
const float QueryIcon::kShrinkSeconds = 0.5f;
const char* const QueryIcon::kMeshFile = "misc_emptyplanicon.mesh";

QueryIcon::QueryIcon(Ogre::SceneNode* node) : mpNode(node), mFader(true)
{
    QOR_ASSERT(mpNode);
    mpNode->setVisible(false, true);
    mFader.addListener(this);
}

QueryIcon::~QueryIcon()
{
    mFader.removeListener(this);
    mFader.clear();
    Ogre::SceneManager* scene = mpNode->getCreator();
    // Each detach shortens the list, so index 0 is taken until none is left. Destroying the node
    // alone would leave the attached objects in the scene.
    while (mpNode->numAttachedObjects() > 0)
        scene->destroyMovableObject(mpNode->detachObject(static_cast<unsigned short>(0)));
    scene->destroySceneNode(mpNode);
}

void QueryIcon::setVisible(bool visible)
{
    // A repeated request must not restart a fade that is already running.
    if (visible == mVisible)
        return;
    mVisible = visible;
    // An opposite fade still under way is removed first, so that two scalings do not work on the
    // node at once.
    while (mFader.isScaling(mpNode))
        mFader.removeNode(mpNode);
    if (visible)
    {
        if (mEnabled)
            mpNode->setVisible(true, true);
        mFader.scaleIn(mpNode, kGrowSeconds, ScaleFader::SC_BIG_OVERSHOOT);
    }
    else
    {
        // The node stays visible during the shrink; onScaleOutFinished() hides it.
        mFader.scaleOut(mpNode, kShrinkSeconds, ScaleFader::SC_BIG_OVERSHOOT);
    }
}

void QueryIcon::onScaleOutFinished(Ogre::Node* node)
{
    // The flag is checked too, so the end of a shrink cannot hide an icon that has been made
    // visible again.
    if (node == mpNode && !mVisible)
        mpNode->setVisible(false, true);
}

} // namespace Game
