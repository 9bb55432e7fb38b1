#pragma once

#include "game/core/WalkList.h"
#include "game/present/AnimationBlock.h"

#include <OgreMaterial.h>
#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class OBB;

namespace Game
{

class AnimationBlender;
class AnimationWeightFader;
class AttachmentSet;
class CharacterManager;
class CharacterTraits;
class Model;
class ScaleFader;

/** The visible figure of a person on the farm: a body model with a head,
    hair (or a hat) and a shadow chosen by the person's traits. It plays a
    queue of animation blocks through its blender, holds tools in its hands,
    can carry an object, has a pick box kept over it and a node above its
    head for talk bubbles, and tells its listeners about its animations.

    Created, updated once a frame and destroyed by the character manager;
    the person's owner (a worker, a labourer for hire) drives it. The queue
    is empty after setup, with the blender playing "idle1"; the front block
    is the one playing, and a started block is registered with the blender
    until it is popped or dropped. Main thread only. */
class Character : public AnimationBlockCharacter
{
public:
    /// Hears the events of the figure's animations; not owned.
    class AnimationListener
    {
    public:
        virtual ~AnimationListener() = default;
        /// The playing animation passed one of the marks of its step.
        virtual void onAnimationEvent(Character* character, const std::string& name, const std::string& value)
        {
            (void)character, (void)name, (void)value;
        }
        /// A step of the front block started playing.
        virtual void onAnimationStepStarted(Character* character, const AnimationStep& step)
        {
            (void)character, (void)step;
        }
        /// The front block ended: finished, or looped.
        virtual void onAnimationBlockFinished(Character* character) { (void)character; }
    };

    /// The hands a tool is held in.
    enum HandType
    {
        HT_RIGHT = 0,
        HT_LEFT = 1,
        HT_LEFT_WITH_BABY = 2,
        HT_RIGHT_WITH_BABY = 3,
    };

    static const Ogre::Vector3 kPickBoxHalfSizes; ///< (0.3, 0.9, 0.35)
    static const float kBubbleHeight;             ///< 2 units above the origin, over the head
    static const float kToolScaleSeconds;         ///< 0.3 s to show or hide the tools

    explicit Character(CharacterManager* manager);
    virtual ~Character();
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    /** Builds the figure from the model (taken over) and the traits (read
        only). Missing meshes, attachment files or the head bone reach the
        caller as engine or loader errors. */
    void setup(Model* model, const CharacterTraits* traits);
    /// Shows or hides the body with everything hung on it.
    void setVisible(bool visible);
    void setPosition(const Ogre::Vector3& position);
    /// Turns about the up axis to face the ground direction; (0, 1) faces +Z.
    void setDirection(const Ogre::Vector2& direction);
    /// +Z turned by the node's orientation, flattened to the ground (not normalised).
    Ogre::Vector3 getDirection() const;

    bool intersects(const Ogre::Ray& ray) const;
    /// How far along the ray the middle of the pick box lies.
    float pickDepth(const Ogre::Ray& ray) const;
    /// The box over the figure where the last update of the box found it.
    const OBB& getPickBox() const;
    /** Takes the figure's place and turn for the box; the box itself is
        set when a pick or a test asks for it, as most frames none does. */
    void updatePickBox();

    /** Hangs the tool in the hand; a hand that still holds a tool logs a
        warning, and that earlier tool is detached first. */
    void attachTool(Ogre::Entity* entity, int handType, const Ogre::Quaternion& orientation, float scale,
                    const Ogre::Vector3& offset);
    /// Drops every running tool scale, then takes the tool from the hand; null when it was empty.
    Ogre::Entity* detachTool(bool left);
    void showTools();
    void hideTools();

    void attachEntityAt(Ogre::Entity* entity, const Ogre::Vector2& offset);
    Ogre::Entity* getCarriedEntity() const { return mCarriedEntity; }
    Ogre::Entity* detachCarriedEntity();

    void detachHair();
    void attachHair(Ogre::Entity* entity);

    /// Seconds of the body's animation; asserts that it exists.
    float getAnimationLength(const std::string& name) const;
    void setMoveSpeedFromAnimation(const std::string& name, float fitTime, float speed) override;
    float getMoveSpeed() const { return mMoveSpeed; }

    void addAnimationListener(AnimationListener* listener);
    void removeAnimationListener(AnimationListener* listener);
    void notifyAnimationEvent(const std::string& name, const std::string& value) override;
    void notifyAnimationStepStarted(const AnimationStep& step) override;
    void notifyBlockFinished();

    void pushAnimationBlock(const AnimationBlock& block);
    void startAnimationBlock();
    void resumeAnimationBlock();
    void stopAnimationBlock(bool reportEarly);
    void popAnimationBlock();
    /// Keeps only the most recently pushed block, registered with the blender but not started.
    void dropQueuedAnimationBlocks();
    size_t getAnimationBlockCount() const { return mAnimationBlockQueue.size(); }
    const AnimationBlock& getFrontAnimationBlock() const;

    void update(float dt);

    AnimationBlender* getAnimationBlender() override { return mBlender.get(); }
    CharacterManager* getManager() const { return mManager; }
    Ogre::SceneNode* getSceneNode() const { return mSceneNode; }
    Ogre::SceneNode* getBubbleNode() const { return mBubbleNode; }
    Model* getModel() const { return mModel.get(); }
    Ogre::Entity* getBodyEntity() const { return mBodyEntity; }
    Ogre::Entity* getHeadEntity() const { return mHeadEntity; }
    Ogre::Entity* getHairEntity() const { return mHairEntity; }
    Ogre::Entity* getShadowEntity() const { return mShadowEntity; }
    Ogre::SubEntity* getHatSubEntity() const { return mHatSubEntity; }
    Ogre::SubEntity* getHairSubEntity() const { return mHairSubEntity; }
    Ogre::Node* getHairNode() const { return mHairNode; }
    Ogre::Bone* getHeadBone() const { return mHeadBone; }
    Ogre::Entity* getToolEntity(bool left) const { return left ? mLeftToolEntity : mRightToolEntity; }
    Ogre::Node* getToolNode(bool left) const { return left ? mLeftToolNode : mRightToolNode; }
    Ogre::AnimationState* getPoseState() const { return mPoseState; }
    /** The head part's material for this figure alone. Heads of one look
        share their mesh's materials, so that a crowd draws its faces with a
        few passes; the first call copies the part's material, puts the copy
        on the part and keeps it until the figure goes, and later calls return
        the same copy. Parts past the head's last give null. */
    Ogre::MaterialPtr ownHeadMaterial(unsigned part);
    /// The fragment-program parameters of the main pass of the part's own
    /// material (made as by ownHeadMaterial); null when that pass has none.
    Ogre::GpuProgramParametersSharedPtr getHeadProgramParameters(unsigned part);
    /// The figure's own head materials by part; null where a part wears the shared one.
    const std::vector<Ogre::MaterialPtr>& getHeadMaterials() const { return mHeadMaterials; }
    AnimationWeightFader* getWeightFader() const { return mWeightFader.get(); }
    ScaleFader& getScaleFader() const { return *mScaleFader; }

private:
    static std::string uniqueName();
    Ogre::SceneManager* sceneManager() const;
    AnimationBlock& front();

    CharacterManager* mManager;                                     ///< creates, updates and destroys the figure
    Ogre::SceneNode* mSceneNode = nullptr;                          ///< the body model's root; the figure's place
    Ogre::SceneNode* mBubbleNode = nullptr;                         ///< anchor of talk bubbles above the head
    std::unique_ptr<OBB> mPickBox;                                  ///< kept over the figure for picking
    Ogre::Vector3 mPickCentre = Ogre::Vector3::ZERO;                ///< the box's centre at its last update
    Ogre::Quaternion mPickOrientation = Ogre::Quaternion::IDENTITY; ///< the figure's turn at the box's last update
    mutable bool mPickBoxStale = false;                             ///< the box lags behind the two above
    std::unique_ptr<Model> mModel;                                  ///< the body model; owned
    Ogre::Entity* mBodyEntity = nullptr;                            ///< the model's first entity
    Ogre::Entity* mHeadEntity = nullptr;                            ///< owned
    Ogre::Entity* mHairEntity = nullptr;                            ///< owned
    Ogre::Entity* mShadowEntity = nullptr;                          ///< owned
    Ogre::SubEntity* mHatSubEntity = nullptr;                       ///< the hair's hat part, or null
    Ogre::SubEntity* mHairSubEntity = nullptr;                      ///< the hair's part in the hair colour, or null
    Ogre::Node* mHeadNode = nullptr;                                ///< where the head hangs
    Ogre::Node* mHairNode = nullptr;                                ///< where the hair hangs
    Ogre::Bone* mHeadBone = nullptr;                                ///< "Biped Head" of the body's skeleton
    Ogre::Entity* mRightToolEntity = nullptr;                       ///< not owned; null for an empty hand
    Ogre::Node* mRightToolNode = nullptr;
    Ogre::Entity* mLeftToolEntity = nullptr; ///< not owned; null for an empty hand
    Ogre::Node* mLeftToolNode = nullptr;
    std::unique_ptr<AttachmentSet> mAttachments;   ///< the body's attachment points
    Ogre::SceneNode* mCarryNode = nullptr;         ///< holds the carried object
    Ogre::Entity* mCarriedEntity = nullptr;        ///< not owned; or null
    Ogre::AnimationState* mPoseState = nullptr;    ///< "pose" of an adult body; null for children
    std::vector<Ogre::MaterialPtr> mHeadMaterials; ///< by head part: the figure's own copy, made on demand, or null
    std::unique_ptr<AnimationBlender> mBlender;    ///< of the body entity
    std::unique_ptr<AnimationWeightFader> mWeightFader; ///< the head's "happy"/"angry" pose pair
    std::unique_ptr<ScaleFader> mScaleFader;            ///< shows and hides the tools; updated here
    float mMoveSpeed = 0.0f;                            ///< units per second matched to the walk animation
    std::deque<AnimationBlock> mAnimationBlockQueue;    ///< the front block plays
    WalkList<AnimationListener> mAnimationListeners;    ///< in registration order; not owned
};

} // namespace Game
