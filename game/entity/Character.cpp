/*
 * Assembles a figure from a body model, head, hair and shadow, and runs its animations, hand
 * tools, carried object and picking. setup must come first, since nearly everything else uses the
 * nodes and helpers it creates. Parts hang on the body's bones through the attachment set, while
 * carried objects and the bubble use child nodes of the root. Animation blocks wait in a queue
 * whose front listens to the blender; update advances the blender and faders, then tells the
 * listeners about a finished or looped front block and moves the queue on.
 */
#include "game/entity/Character.h"

#include "game/core/OBB.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "game/present/AnimationBlender.h"
#include "game/present/AnimationWeightFader.h"
#include "game/present/AttachmentSet.h"
#include "game/present/Model.h"
#include "game/present/PresentationHost.h"
#include "game/present/ScaleFader.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreAnimation.h>
#include <OgreAnimationState.h>
#include <OgreBone.h>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSkeletonInstance.h>
#include <OgreSubEntity.h>
#include <OgreTagPoint.h>
#include <OgreTechnique.h>

#include <cmath>

namespace Game
{

// Half sizes: the box is 0.6 wide, 1.8 high and 0.7 deep, and updatePickBox raises its centre by
// 0.9 so that it stands on the figure's position. The bubble height of 2.0 thus clears its top by
// 0.2.
const Ogre::Vector3 Character::kPickBoxHalfSizes(0.3f, 0.9f, 0.35f);
// Over the top of the pick box: a talk bubble grows up from its anchor, and
// one over the figure would take the click meant for him.
const float Character::kBubbleHeight = 2.0f;
const float Character::kToolScaleSeconds = 0.3f;

namespace
{

// Hair meshes carry this material on the part that is to take the hair colour; setup looks for it.
const char* const kHairColourSlot = "BaseWhite";
const char* const kHeadBone = "Biped Head";
const char* const kHeadPoint = "head";
const char* const kShadowPoint = "shadow";
const char* const kShadowMesh = "character_shadow1.mesh";
// Ogre draws lower groups first and puts entities in group 50 by default, so the shadow comes
// before them.
const Ogre::uint8 kShadowRenderQueue = 40;

// These ages have hair meshes without a hat variant, and setup asks their bodies for no "pose"
// animation.
bool isChild(AgeType age)
{
    return age == A_NEWBORN || age == A_BABY || age == A_CHILD;
}

const char* handPoint(int handType)
{
    switch (handType)
    {
    case Character::HT_RIGHT:
        return "right_hand";
    case Character::HT_LEFT:
        return "left_hand";
    case Character::HT_LEFT_WITH_BABY:
        return "left_hand_baby";
    default:
        return "right_hand_baby";
    }
}

/// Whether the object hangs on one of the entity's bones.
bool hangsOn(const Ogre::MovableObject* object, const Ogre::Entity* entity)
{
    // The tag point test must precede the cast below, as an object on a scene node has a parent of
    // another type.
    if (!object || !object->isAttached() || !object->isParentTagPoint())
        return false;
    return static_cast<const Ogre::TagPoint*>(object->getParentNode())->getParentEntity() == entity;
}

// Both left types share one tool slot, and all other types share the right one.
bool isLeftHand(int handType)
{
    return handType == Character::HT_LEFT || handType == Character::HT_LEFT_WITH_BABY;
}

} // namespace

// The remaining helpers need the body or head entity and are made in setup.
Character::Character(CharacterManager* manager) : mManager(manager), mScaleFader(new ScaleFader(false)) {}

Character::~Character()
{
    // The clones made by ownHeadMaterial are registered with Ogre's material manager, which would
    // keep them after the figure is gone.
    for (const Ogre::MaterialPtr& material : mHeadMaterials)
    {
        if (material)
            Ogre::MaterialManager::getSingleton().remove(material);
    }
    mHeadMaterials.clear();

    Ogre::SceneManager* scene = sceneManager();
    if (mAttachments)
    {
        // Tools belong to whoever handed them over: they leave the body before it goes.
        for (Ogre::Entity* entity : {mRightToolEntity, mLeftToolEntity, mHeadEntity, mHairEntity, mShadowEntity})
        {
            if (hangsOn(entity, mBodyEntity))
                mAttachments->detach(entity);
        }
    }
    if (mCarryNode)
    {
        // The carried entity is only taken off, not destroyed, because it belongs to whoever
        // handed it over.
        mCarryNode->detachAllObjects();
        scene->destroySceneNode(mCarryNode);
    }
    if (mBubbleNode)
        scene->destroySceneNode(mBubbleNode);
    mPickBox.reset();
    // The blender and the fader work on the body and head entities, so they go before the model
    // and before the head is destroyed below.
    mBlender.reset();
    mWeightFader.reset();
    mModel.reset();
    mAttachments.reset();
    mScaleFader.reset();
    // Only the entities created in setup are destroyed here; tools were detached above and stay
    // with their owners.
    for (Ogre::Entity* entity : {mHeadEntity, mHairEntity, mShadowEntity})
    {
        if (entity)
            scene->destroyEntity(entity);
    }
}

std::string Character::uniqueName()
{
    return PresentationHost::single().getUniqueName();
}

Ogre::SceneManager* Character::sceneManager() const
{
    return PresentationHost::single().getSceneManager();
}

// Takes ownership of the model, whose first entity must be the body with a skeleton. The traits
// are only read during the call. The names built from them must match existing meshes and
// materials.
void Character::setup(Model* model, const CharacterTraits* traits)
{
    QOR_ASSERT(model != NULL);
    QOR_ASSERT(traits != NULL);
    Ogre::SceneManager* scene = sceneManager();
    mModel.reset(model);
    mSceneNode = model->getRootNode();
    QOR_ASSERT(mSceneNode != NULL);
    QOR_ASSERT(!model->getEntities().empty());
    mBodyEntity = model->getEntities().front();

    const bool child = isChild(traits->getAgeGroup());
    const std::string& head = traits->getHead();
    mHeadEntity = scene->createEntity("head" + uniqueName(), "character_" + head + ".mesh");
    // With head a, hair b and hat c an adult gets character_a_b_c.mesh and a child
    // character_a_b.mesh.
    const std::string hairMesh = child
                                     ? "character_" + head + "_" + traits->getHair() + ".mesh"
                                     : "character_" + head + "_" + traits->getHair() + "_" + traits->getHat() + ".mesh";
    mHairEntity = scene->createEntity("hair" + uniqueName(), hairMesh);

    // A male with hair b and colour d gets the material character_mb_d. Hat materials are
    // recognised by the same character_m or character_f beginning.
    const std::string sexPrefix = std::string("character_") + (traits->isMale() ? "m" : "f");
    const std::string hairColour = sexPrefix + traits->getHair() + "_" + traits->getHairColour();
    for (unsigned i = 0; i < mHairEntity->getNumSubEntities(); ++i)
    {
        Ogre::SubEntity* part = mHairEntity->getSubEntity(i);
        const std::string& material = part->getMaterialName();
        if (material == kHairColourSlot)
        {
            part->setMaterialName(hairColour);
            mHairSubEntity = part;
        }
        else if (material.compare(0, sexPrefix.size(), sexPrefix) == 0)
            mHatSubEntity = part;
    }

    // Without clothes the body keeps the material that came with its mesh.
    if (!traits->getClothes().empty())
        mBodyEntity->setMaterialName("character_" + traits->getBody() + "_" + traits->getClothes());

    mShadowEntity = scene->createEntity("sha" + uniqueName(), kShadowMesh);
    mShadowEntity->setRenderQueueGroup(kShadowRenderQueue);

    // Both are children of the root node, so they move and turn with the figure but do not follow
    // its bones.
    mCarryNode = mSceneNode->createChildSceneNode();
    mBubbleNode = mSceneNode->createChildSceneNode();
    mBubbleNode->translate(Ogre::Vector3(0.0f, kBubbleHeight, 0.0f), Ogre::Node::TS_PARENT);

    mBlender.reset(new AnimationBlender(mBodyEntity));
    mBlender->play("idle1", true);

    QOR_ASSERT(mBodyEntity->hasSkeleton());
    mHeadBone = mBodyEntity->getSkeleton()->getBone(kHeadBone);

    mAttachments.reset(new AttachmentSet(mBodyEntity));
    mAttachments->load("character_" + traits->getBody() + ".attachments");
    mHeadNode = mAttachments->attach(kHeadPoint, mHeadEntity, true, Ogre::Quaternion::IDENTITY);
    mHairNode = mAttachments->attach(kHeadPoint, mHairEntity, true, Ogre::Quaternion::IDENTITY);
    mAttachments->attach(kShadowPoint, mShadowEntity, true, Ogre::Quaternion::IDENTITY);

    mWeightFader.reset(new AnimationWeightFader(mHeadEntity));
    mWeightFader->crossFade("happy", "angry");

    if (!child)
    {
        // Enabled at weight 0, the pose has no effect until its weight is raised. Ogre throws if
        // the body has no animation of this name.
        mPoseState = mBodyEntity->getAnimationState("pose");
        mPoseState->setEnabled(true);
        mPoseState->setWeight(0.0f);
    }

    mPickBox.reset(new OBB);
    mPickBox->setHalfSizes(kPickBoxHalfSizes);
    updatePickBox();
}

// Gives this figure its own copy of a head material at the first request and returns the same copy
// afterwards, so changes to it do not reach other figures. Null without a head or for a part out
// of range.
Ogre::MaterialPtr Character::ownHeadMaterial(unsigned part)
{
    if (!mHeadEntity || part >= mHeadEntity->getNumSubEntities())
        return Ogre::MaterialPtr();
    // The size is the same at every call, so earlier clones survive.
    mHeadMaterials.resize(mHeadEntity->getNumSubEntities());
    Ogre::MaterialPtr& own = mHeadMaterials[part];
    if (!own)
    {
        Ogre::SubEntity* subEntity = mHeadEntity->getSubEntity(part);
        const Ogre::MaterialPtr& shared = subEntity->getMaterial();
        own = shared->clone(shared->getName() + uniqueName());
        own->load();
        subEntity->setMaterial(own);
    }
    return own;
}

// Goes through ownHeadMaterial, so merely asking for the parameters clones the material. Returns
// null unless the first pass of the best technique has a fragment program.
Ogre::GpuProgramParametersSharedPtr Character::getHeadProgramParameters(unsigned part)
{
    const Ogre::MaterialPtr own = ownHeadMaterial(part);
    Ogre::Technique* technique = own ? own->getBestTechnique() : nullptr;
    Ogre::Pass* pass = technique && technique->getNumPasses() > 0 ? technique->getPass(0) : nullptr;
    if (pass && pass->isProgrammable() && pass->hasFragmentProgram())
        return pass->getFragmentProgramParameters();
    return Ogre::GpuProgramParametersSharedPtr();
}

void Character::setVisible(bool visible)
{
    mSceneNode->setVisible(visible, true);
}

// The pick box does not follow until the next update; the same holds for setDirection.
void Character::setPosition(const Ogre::Vector3& position)
{
    mSceneNode->setPosition(position);
}

// Maps the ground direction (x, y) to world x and z. (0, 1) gives angle 0 and faces +z, (1, 0)
// gives 90 degrees and faces +x. The length does not matter, and a zero vector faces +z.
void Character::setDirection(const Ogre::Vector2& direction)
{
    mSceneNode->setOrientation(
        Ogre::Quaternion(Ogre::Radian(std::atan2(direction.x, direction.y)), Ogre::Vector3::UNIT_Y));
}

// The inverse of setDirection, except that the result is a 3D vector. Flattening can leave it
// shorter than 1 if the node is tilted.
Ogre::Vector3 Character::getDirection() const
{
    Ogre::Vector3 direction = mSceneNode->getOrientation() * Ogre::Vector3::UNIT_Z;
    direction.y = 0.0f;
    return direction;
}

bool Character::intersects(const Ogre::Ray& ray) const
{
    // The box test takes a direction below a fixed size for parallel to a
    // face: it needs the direction at unit length.
    return OBB::intersectsRay(ray.getOrigin(), ray.getDirection().normalisedCopy(), getPickBox());
}

// Distance along the ray to the point nearest the box centre, not to the box surface. From the
// origin along (0, 0, 2) a centre at (0.2, 0.9, 5) gives 5, as the direction is normalised first.
// Negative when the centre lies behind the start.
float Character::pickDepth(const Ogre::Ray& ray) const
{
    return (getPickBox().getCentre() - ray.getOrigin()).dotProduct(ray.getDirection().normalisedCopy());
}

// Applies the centre and orientation noted by updatePickBox on the first query after it, so
// figures that nobody points at skip that work each frame.
const OBB& Character::getPickBox() const
{
    if (mPickBoxStale)
    {
        mPickBox->setCentre(mPickCentre);
        mPickBox->setOrientation(mPickOrientation);
        mPickBoxStale = false;
    }
    return *mPickBox;
}

void Character::updatePickBox()
{
    // With the node at height 1 the centre lies at 1.9 and the box spans 1.0 to 2.8.
    mPickCentre = mSceneNode->getPosition() + Ogre::Vector3(0.0f, kPickBoxHalfSizes.y, 0.0f);
    mPickOrientation = mSceneNode->getOrientation();
    mPickBoxStale = true;
}

// The tool stays the caller's property; the figure only remembers it and its tag point. The slot
// is chosen by side, so a tool in the plain left hand is replaced by one for the left hand with a
// baby.
void Character::attachTool(Ogre::Entity* entity, int handType, const Ogre::Quaternion& orientation, float scale,
                           const Ogre::Vector3& offset)
{
    QOR_ASSERT(entity != NULL);
    const bool left = isLeftHand(handType);
    Ogre::Entity*& held = left ? mLeftToolEntity : mRightToolEntity;
    Ogre::Node*& node = left ? mLeftToolNode : mRightToolNode;
    if (held)
    {
        QOR::logMessage(QOR::classChannel<Character>(), "tool not detached", QOR::LL_WARNING);
        // Forgotten but still hanging on the bone, the earlier tool would stay
        // in the hand for good: it goes before the new one comes.
        mScaleFader->removeNode(node);
        if (hangsOn(held, mBodyEntity))
            mAttachments->detach(held);
        held = nullptr;
        node = nullptr;
    }
    Ogre::TagPoint* point = mAttachments->attach(handPoint(handType), entity, true, orientation);
    // When the attachment fails the slot stays empty, and showTools, hideTools and detachTool
    // treat the hand as free.
    if (!point)
        return;
    point->setScale(Ogre::Vector3(scale));
    point->setPosition(offset);
    held = entity;
    node = point;
}

// Empties the hand and gives the tool back to the caller, or null if there was none. A tool that
// was already moved off the body is still returned, just not detached again.
Ogre::Entity* Character::detachTool(bool left)
{
    // Running fades hold tag points, so they are dropped before one is detached.
    mScaleFader->clear();
    Ogre::Entity*& held = left ? mLeftToolEntity : mRightToolEntity;
    Ogre::Node*& node = left ? mLeftToolNode : mRightToolNode;
    Ogre::Entity* tool = held;
    if (hangsOn(tool, mBodyEntity))
        mAttachments->detach(tool);
    held = nullptr;
    node = nullptr;
    return tool;
}

void Character::showTools()
{
    for (Ogre::Node* node : {mRightToolNode, mLeftToolNode})
    {
        if (node)
            mScaleFader->scaleIn(node, kToolScaleSeconds, ScaleFader::SC_LINEAR);
    }
}

// The tools shrink but stay attached and remembered; detachTool is still needed to free the hand.
void Character::hideTools()
{
    for (Ogre::Node* node : {mRightToolNode, mLeftToolNode})
    {
        if (node)
            mScaleFader->scaleOut(node, kToolScaleSeconds, ScaleFader::SC_LINEAR);
    }
}

// The offset's x and y become x and z in the figure's own frame, at the height of its root. Only
// one entity is remembered, so take the previous one off with detachCarriedEntity first.
void Character::attachEntityAt(Ogre::Entity* entity, const Ogre::Vector2& offset)
{
    QOR_ASSERT(entity != NULL);
    mCarryNode->attachObject(entity);
    mCarriedEntity = entity;
    mCarryNode->setPosition(offset.x, 0.0f, offset.y);
}

Ogre::Entity* Character::detachCarriedEntity()
{
    Ogre::Entity* carried = mCarriedEntity;
    if (carried)
        mCarryNode->detachObject(carried);
    mCarriedEntity = nullptr;
    return carried;
}

// mHairEntity is kept, so the destructor still destroys the hair while it is off the head.
void Character::detachHair()
{
    if (hangsOn(mHairEntity, mBodyEntity))
        mAttachments->detach(mHairEntity);
}

// Leaves mHairEntity alone, so passing another entity does not hand over its ownership.
void Character::attachHair(Ogre::Entity* entity)
{
    mHairNode = mAttachments->attach(kHeadPoint, entity, true, Ogre::Quaternion::IDENTITY);
}

// The body must have an animation of this name; the assertion covers both a missing state set and
// an unknown name.
float Character::getAnimationLength(const std::string& name) const
{
    Ogre::AnimationStateSet* states = mBodyEntity->getAllAnimationStates();
    Ogre::AnimationState* as = states && states->hasAnimationState(name) ? states->getAnimationState(name) : nullptr;
    QOR_ASSERT(as);
    return as->getLength();
}

// Scales the speed by fitTime over the animation's length: a length of 2, a fitTime of 1 and a
// speed of 1.5 give 0.75.
void Character::setMoveSpeedFromAnimation(const std::string& name, float fitTime, float speed)
{
    const float length = getAnimationLength(name);
    // An animation without length cannot be fitted to: the figure stands.
    mMoveSpeed = length > 0.0f ? fitTime / length * speed : 0.0f;
}

void Character::addAnimationListener(AnimationListener* listener)
{
    mAnimationListeners.add(listener);
}

void Character::removeAnimationListener(AnimationListener* listener)
{
    mAnimationListeners.remove(listener);
}

void Character::notifyAnimationEvent(const std::string& name, const std::string& value)
{
    mAnimationListeners.forEach(
        [this, &name, &value](AnimationListener* listener) { listener->onAnimationEvent(this, name, value); });
}

void Character::notifyAnimationStepStarted(const AnimationStep& step)
{
    mAnimationListeners.forEach(
        [this, &step](AnimationListener* listener) { listener->onAnimationStepStarted(this, step); });
}

void Character::notifyBlockFinished()
{
    mAnimationListeners.forEach([this](AnimationListener* listener) { listener->onAnimationBlockFinished(this); });
}

AnimationBlock& Character::front()
{
    QOR_ASSERT(!mAnimationBlockQueue.empty());
    return mAnimationBlockQueue.front();
}

const AnimationBlock& Character::getFrontAnimationBlock() const
{
    QOR_ASSERT(!mAnimationBlockQueue.empty());
    return mAnimationBlockQueue.front();
}

// Stores a copy and points that copy at this figure. Nothing starts here: a block pushed onto an
// empty queue needs startAnimationBlock, while later ones are started by update when their turn
// comes.
void Character::pushAnimationBlock(const AnimationBlock& block)
{
    mAnimationBlockQueue.push_back(block);
    mAnimationBlockQueue.back().setCharacter(this);
}

void Character::startAnimationBlock()
{
    AnimationBlock& block = front();
    // Registered before the start, so that the block can hear whatever the blender reports from
    // then on.
    mBlender->addListener(&block);
    block.start();
}

// The front block is already listening to the blender, so it is started without being registered
// again.
void Character::resumeAnimationBlock()
{
    front().start();
}

void Character::stopAnimationBlock(bool reportEarly)
{
    front().stop(reportEarly);
}

void Character::popAnimationBlock()
{
    // The blender holds the address of the queued block, so it must forget it before the pop
    // destroys the block.
    mBlender->removeListener(&front());
    mAnimationBlockQueue.pop_front();
}

// Keeps just the newest block. From A, B, C only C remains, listening to the blender but not
// started; resumeAnimationBlock starts it without a second registration. With fewer than two
// blocks nothing changes, so a lone front block is not registered twice.
void Character::dropQueuedAnimationBlocks()
{
    if (mAnimationBlockQueue.size() < 2)
        return;
    while (mAnimationBlockQueue.size() > 1)
    {
        mBlender->removeListener(&mAnimationBlockQueue.front());
        mAnimationBlockQueue.pop_front();
    }
    mBlender->addListener(&mAnimationBlockQueue.front());
}

void Character::update(float dt)
{
    updatePickBox();
    // Runs before the queue is examined, since the front block listens to the blender and its
    // state decides what happens below.
    mBlender->update(dt);
    mWeightFader->update(dt);
    mScaleFader->update(dt);
    if (mAnimationBlockQueue.empty())
        return;

    // The listeners may change the queue while they hear the end, so the
    // front is looked up again after them.
    if (mAnimationBlockQueue.front().isFinished())
    {
        notifyBlockFinished();
        if (!mAnimationBlockQueue.empty())
            popAnimationBlock();
        if (!mAnimationBlockQueue.empty())
            startAnimationBlock();
    }
    else if (mAnimationBlockQueue.front().hasLooped())
    {
        // The end of a loop is where listeners can end a looping block: if they stop it, the queue
        // moves on, otherwise the block starts over.
        notifyBlockFinished();
        if (mAnimationBlockQueue.empty())
            return;
        if (!mAnimationBlockQueue.front().isStopped())
        {
            resumeAnimationBlock();
            return;
        }
        popAnimationBlock();
        if (!mAnimationBlockQueue.empty())
            startAnimationBlock();
    }
}

} // namespace Game
