#pragma once

#include "game/entity/ActiveEntity.h"
#include "game/present/Occlusion.h"
#include "game/present/ScaleFader.h"
#include "platform/ModelFile.h"

#include <OgrePrerequisites.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

class OBB;

namespace Game
{

class Workplace;

/** The small model over a workplace that has a job: its kind picture tells
    the job's kind (ordinary work, rest, baby care), its workers mark how
    many more workers the job takes (one to four or more). It grows in when
    a job comes and shrinks out when it goes, turns its kind picture while
    the workplace shows its work spots, and can be picked while shown.

    The work manager creates it on a node of its own, instances the model
    "misc_jobicon.model" under that node with the icon as the instance's
    callback and hands it to the workplace, which owns and deletes it and
    drives it. The icon owns copies of its two materials.

    Display states: hidden -> (show) growing in -> (growth ends) shown ->
    (hide) shrinking out -> (shrink ends) hidden; hide(true) goes to hidden
    from any state at once. A hide asked for while the icon grows in is kept
    and carried out when the growth ends. A new work type is drawn the next
    time the icon grows in; a hidden icon given one shows itself on its next
    update unless a hide came after it. While idle (in none of the moving
    states, not spinning, not waiting to show) the icon sleeps out of the
    hub's walk; every request wakes it. Main thread only. */
class JobIcon : public ActiveEntity,
                public SceneFiles::ModelInstanceCallback,
                public ScaleFader::Listener,
                public Occludee
{
public:
    /// The icon's display states.
    enum Display
    {
        DS_HIDDEN = 0,
        DS_GROWING = 1,
        DS_SHRINKING = 2,
        DS_SHOWN = 3,
    };

    /// The frames of the kind picture.
    enum PictureFrame
    {
        PF_WORK = 1,
        PF_REST = 2,
        PF_BABY_CARE = 3,
    };

    static const float kGrowSeconds;               ///< length of the growth when shown
    static const float kShrinkSeconds;             ///< length of the shrink when hidden
    static const float kSpinDegreesPerSecond;      ///< turn of the kind picture while spinning
    static const float kIdleIconScale;             ///< kind picture's scale while nobody works there
    static const int kMaxFreePlaces;               ///< the workers mark counts up to this many
    static const char* const kModelFile;           ///< the model the work manager instances
    static const char* const kPictureEntitySuffix; ///< ending of the kind picture entity's name
    static const char* const kWorkersEntitySuffix; ///< ending of the workers mark entity's name
    static const char* const kPicturePass;         ///< the pass whose texture unit 0 has the frames

    /// The root node is the icon's own; the icon does not destroy it.
    explicit JobIcon(Ogre::SceneNode* rootNode);
    ~JobIcon() override;

    JobIcon(const JobIcon&) = delete;
    JobIcon& operator=(const JobIcon&) = delete;

    // ActiveEntity
    void update(float dt) override;
    void onHighlightChanged() override {}
    bool intersects(const Ogre::Ray& ray) override;
    bool isHighlightable() override { return false; }
    /// Only a shown icon that is drawn can be picked.
    bool isPickable() override;
    int getBindingId() override { return AB_JOB_ICON; }
    bool highlightsSharedMaterials() override { return true; }

    // SceneFiles::ModelInstanceCallback: takes the workers mark and the kind picture.
    void onEntityCreated(Ogre::SceneNode* node, Ogre::Entity* entity) override;

    // ScaleFader::Listener
    void onScaleInFinished(Ogre::Node* node) override;
    void onScaleOutFinished(Ogre::Node* node) override;

    /// The job's work type (not W_NONE); drawn the next time the icon grows in.
    void setWorkType(int workType);
    int getWorkType() const { return mWorkType; }
    bool isWorkTypePending() const { return mWorkTypePending; }
    /// Shows the free places (maximum - current, up to four) and enlarges the picture while nobody works.
    void setWorkerCount(int current, int maximum);

    /// Grows the icon in; only a hidden icon.
    void show();
    /// Hides at once, or shrinks the icon out (a growing icon when its growth ends).
    void hide(bool immediately);
    /// Whether the work manager lets job icons be drawn; the display state is kept either way.
    void setShown(bool allowed);
    bool isShownAllowed() const { return mShownAllowed; }
    /// Fully grown in.
    bool isShown() const { return mDisplay == DS_SHOWN; }
    Display getDisplay() const { return mDisplay; }

    void startSpinning();
    void stopSpinning() { mSpinning = false; }
    bool isSpinning() const { return mSpinning; }

    /// Moves the root node and the box.
    void setPosition(const Ogre::Vector3& position);
    const Ogre::Vector3& getPosition() const;
    void setOrientation(const Ogre::Quaternion& orientation);
    const Ogre::Quaternion& getOrientation() const;
    void yaw(const Ogre::Radian& angle);

    void setWorkplace(Workplace* workplace) { mpWorkplace = workplace; }
    Workplace* getWorkplace() const { return mpWorkplace; }

    Ogre::SceneNode* getRootNode() const { return mpRootNode; }
    Ogre::SceneNode* getIconNode() const { return mpIconNode; }
    Ogre::Entity* getWorkersEntity() const { return mpWorkersEntity; }
    Ogre::Entity* getIconEntity() const { return mpIconEntity; }
    /// The box the occlusion drawing tests; its centre follows setPosition.
    const OBB& getOcclusionBox() override { return *mpBox; }
    /// The entities the occlusion drawing makes see-through (built on first request).
    const std::vector<Ogre::Entity*>& getEntities() override { return getOccludeeEntities(); }
    const std::vector<Ogre::Entity*>& getOccludeeEntities();
    /// See-through, the icon stays in the render-queue groups its entities report.
    const std::vector<std::uint8_t>* getOccludedRenderQueueGroups() override { return &getOccludeeRenderQueueGroups(); }
    const std::vector<Ogre::uint8>& getOccludeeRenderQueueGroups();
    /// Whether the icon takes part in the occlusion drawing now.
    bool isInOcclusion() const { return mInOcclusion; }

private:
    /// The picture of the work type, unturned and at the scale of the worker count.
    void updatePicture();
    /// Draws the root node and its children exactly when the visibility rule says so.
    void applyVisibility();
    bool isDrawn() const;
    /// Nothing to grow, shrink, turn or draw anew: an update would change nothing.
    bool isIdle() const;
    /// The icon is updated by the hub again.
    void wake();
    void startShrink();
    /// Joins or leaves the occlusion drawing, when there is one.
    void joinOcclusion(bool join);
    /// The frame shown by texture unit 0 of the "icon" pass of the entity's material.
    void setFrame(Ogre::Entity* entity, int frame);
    /// Gives the entity's first sub-entity a copy of its material under the name; returns the copy's name.
    std::string copyMaterial(Ogre::Entity* entity, const std::string& name);

    bool mShownAllowed = true;     ///< the work manager lets job icons be drawn
    bool mInOcclusion = false;     ///< listed with the occlusion manager
    int mWorkType = 0;             ///< W_* type of the job
    bool mWorkTypePending = false; ///< the picture must be updated when the icon next grows in
    bool mShowWanted = false;      ///< the last request was to show (a show or a new work type)
    Display mDisplay = DS_HIDDEN;
    Ogre::SceneNode* mpRootNode;                         ///< the icon's node, not owned
    Ogre::SceneNode* mpIconNode = nullptr;               ///< the kind picture's node
    Ogre::Entity* mpWorkersEntity = nullptr;             ///< shows the free places
    Ogre::Entity* mpIconEntity = nullptr;                ///< shows the kind
    std::string mWorkersEntityName;                      ///< to tell whether the entity still exists
    std::string mIconEntityName;                         ///< to tell whether the entity still exists
    float mIconScale = 1.0f;                             ///< the kind picture's scale for the last worker count
    std::string mWorkersMaterial;                        ///< name of the workers mark's own material
    std::string mIconMaterial;                           ///< name of the kind picture's own material
    ScaleFader mFader;                                   ///< the icon's own, updated by the icon
    bool mSpinning = false;                              ///< the kind picture turns
    Workplace* mpWorkplace = nullptr;                    ///< not owned
    bool mDrawn = false;                                 ///< the visibility last applied to the nodes
    std::vector<Ogre::Entity*> mOccludeeEntities;        ///< built on first request
    std::vector<Ogre::uint8> mOccludeeRenderQueueGroups; ///< one per occludee entity
    std::unique_ptr<OBB> mpBox;                          ///< from the root node at construction
};

/** The plain model over a planned tile content that asks the player for a
    choice: it fades in when made visible and fades out, its node hidden
    once the shrink has ended. The work manager creates the node below the
    scene root with "misc_emptyplanicon.mesh" attached; the icon owns the
    node and what is attached to it from then on. A disabled icon keeps its
    node hidden when it becomes visible. Main thread only. */
class QueryIcon final : public ScaleFader::Listener
{
public:
    static const float kGrowSeconds;    ///< length of the growth when made visible
    static const float kShrinkSeconds;  ///< length of the shrink when made invisible
    static const char* const kMeshFile; ///< the mesh the work manager attaches

    /// Takes the node over and hides it.
    explicit QueryIcon(Ogre::SceneNode* node);
    ~QueryIcon();

    QueryIcon(const QueryIcon&) = delete;
    QueryIcon& operator=(const QueryIcon&) = delete;

    void setVisible(bool visible);
    bool isVisible() const { return mVisible; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isEnabled() const { return mEnabled; }
    Ogre::SceneNode* getNode() const { return mpNode; }
    const ScaleFader& getFader() const { return mFader; }

    void onScaleOutFinished(Ogre::Node* node) override;

private:
    Ogre::SceneNode* mpNode; ///< owned, with its attached model
    bool mEnabled = true;
    bool mVisible = false;
    ScaleFader mFader; ///< registered with the gameplay hub
};

} // namespace Game
