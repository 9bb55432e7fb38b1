#pragma once

#include "game/core/ListenerManager.h"
#include "game/entity/ActiveEntity.h"
#include "game/entity/WorkplaceListener.h"
#include "game/present/AlphaFader.h"
#include "game/work/HouseDoors.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class AnimationState;
class Entity;
class SceneNode;
}

namespace Game
{
class Building;
class BuildingPart;
class Door;
class FarmServices;
class Model;
class NavGraph;
class Workplace;

/// Hears a part of the farmhouse change its models.
class BuildingPartListener
{
public:
    virtual ~BuildingPartListener() = default;
    /// The part is about to change its models.
    virtual void onPartUnloading(BuildingPart* part) = 0;
    /// The part's new state is in place.
    virtual void onPartLoaded(BuildingPart* part) = 0;
};

/// The kitchen's bell, rung when a meal is ready.
class BuildingBell
{
public:
    /// Asserts the entity and its "bell" animation of some length.
    explicit BuildingBell(Ogre::Entity* bellEntity);
    /// Rings for about that long: a whole number of swings, none below half a swing.
    void ring(float seconds);
    void update(float dt);
    bool isRinging() const { return mTimeLeft > 0.0f; }
    Ogre::AnimationState* getAnimationState() const { return mpAnimationState; }

private:
    Ogre::Entity* mpBellEntity;             ///< the bell's entity, on the kitchen model's "bell" node; not owned
    Ogre::AnimationState* mpAnimationState; ///< its "bell" animation
    float mTimeLeft = 0.0f;                 ///< seconds of ringing left
};

/** One swappable part of the farmhouse, the house or the kitchen: it shows
    one model per upgrade state (a main model and add-ons) and changes state
    by fading the old main model out and the new one in. The house part
    carries the front doors, the kitchen part the bell. States are counted
    from 1; level 0 means nothing is loaded yet. Owned by its building. */
class BuildingPart : public AlphaFader::Listener, public ListenerManager<BuildingPartListener>
{
public:
    /// A state of the part: its name and type (0 main, 1 add-on).
    struct UpgradeState
    {
        std::string name;
        int type = 0;
    };

    BuildingPart(Building* building, int id, const std::string& name, bool hasDoor, bool hasBell);
    virtual ~BuildingPart();
    BuildingPart(const BuildingPart&) = delete;
    BuildingPart& operator=(const BuildingPart&) = delete;

    /// Appends a state, in order of first use in the layout.
    void addUpgradeState(const std::string& name, int type);
    const std::vector<UpgradeState>& getUpgradeStates() const { return mUpgradeStates; }
    /// The name of state level (1-based); asserts the range.
    const std::string& getUpgradeName(int level) const;
    /// The 0-based index of the state of that name; asserts it is there.
    int getLevelIndex(const std::string& name) const;
    /// The number of states applied; asserts one was.
    int getCurrentLevel() const;
    /// mCurrentLevel without the check (0 when nothing is loaded).
    int getLoadedLevel() const { return mCurrentLevel; }
    int getNextAvailableLevel() const { return mCurrentLevel + 1; }
    bool isAtLastState() const { return mCurrentLevel >= int(mUpgradeStates.size()); }

    /// Stores the upgrade to come; asserts it is the next state.
    void startUpgrade(const std::string& name);
    /// Loads the next state, which must be the named one.
    void upgradeTo(const std::string& upgradeName, bool fade);
    const std::string& getPendingUpgrade() const { return mUpgradeName; }
    void clearPendingUpgrade() { mUpgradeName.clear(); }
    bool isUpgrading() const { return mUpgrading; }
    void setUpgrading(bool upgrading) { mUpgrading = upgrading; }

    int getId() const { return mId; }
    const std::string& getName() const { return mName; }
    Building* getBuilding() const { return mpBuilding; }
    /// The main model of the current state, or null.
    Model* getCurrentModel() const { return mpCurrentModel; }
    /// Main model first, then the add-ons.
    const std::vector<Model*>& getCurrentModels() const { return mCurrentModels; }
    /// Replaced main models still fading out.
    std::size_t getFadingModelCount() const { return mFadingModels.size(); }
    /// The "pick" nodes of the current models.
    const std::vector<Ogre::SceneNode*>& getPickNodes() const { return mPickNodes; }

    void setDoorsOpening(float seconds);
    /// Where the doors are (the left one, else the right one); the part's building's position without doors.
    Ogre::Vector3 getDoorPosition() const;
    Door* getLeftDoor() const { return mpLeftDoor.get(); }
    Door* getRightDoor() const { return mpRightDoor.get(); }
    void ringBell(float seconds);
    BuildingBell* getBell() const { return mpBell.get(); }
    /// The doors and the bell advance.
    void update(float dt);

    void onFadeOutFinished(Ogre::Entity* entity) override;

private:
    /// The part's fader, made on first use and registered with the gameplay hub.
    AlphaFader& fader();
    void loadState(const UpgradeState& state, bool fade);
    void rebuildModelLists();

    Model* mpCurrentModel = nullptr;          ///< owned
    std::vector<Model*> mAddOnModels;         ///< owned, load order
    std::vector<Model*> mCurrentModels;       ///< main model first, then the add-ons; not owned
    std::vector<Ogre::SceneNode*> mPickNodes; ///< the current models' "pick" nodes
    std::vector<UpgradeState> mUpgradeStates; ///< in order of first use in the layout
    std::vector<Model*> mFadingModels;        ///< owned until their fade ends
    Building* mpBuilding;                     ///< owns the part
    std::unique_ptr<AlphaFader> mpFader;      ///< fades the main models; made on first use
    int mId;                                  ///< 0 house, 1 kitchen
    std::string mName;                        ///< "house" or "kitchen"
    bool mUpgrading = false;                  ///< a started upgrade will load the next state
    std::string mUpgradeName;                 ///< the state the running upgrade loads
    int mCurrentLevel = 0;                    ///< states applied so far; 0 before the first
    std::unique_ptr<Door> mpLeftDoor;         ///< on the main model's "door_left", or null
    std::unique_ptr<Door> mpRightDoor;        ///< on the main model's "door_right", or null
    bool mHasDoor;                            ///< the house part: the doors of its main model
    bool mHasBell;                            ///< the kitchen part: the bell of its main model
    std::unique_ptr<BuildingBell> mpBell;     ///< on the main model's "bell", or null
};

/// The building site of an upgrade, picked as the upgrade workplace.
class Scaffold : public ActiveEntity
{
public:
    Scaffold() = default;
    void setWorkplace(Workplace* workplace) { mpWorkplace = workplace; }
    Workplace* getWorkplace() const { return mpWorkplace; }
    void addPickEntity(Ogre::Entity* entity) { mPickEntities.push_back(entity); }
    /// Forgets the pick entities and the highlight entities.
    void forgetEntities();
    const std::vector<Ogre::Entity*>& getPickEntities() const { return mPickEntities; }

    bool intersects(const Ogre::Ray& ray) override;
    bool isHighlightable() override { return true; }
    bool isPickable() override;
    int getBindingId() override { return AB_SCAFFOLD; }
    void* getOwner() override { return mpWorkplace; }
    bool highlightsSharedMaterials() override { return false; }

private:
    Workplace* mpWorkplace = nullptr;         ///< the upgrade workplace it stands for; not owned
    std::vector<Ogre::Entity*> mPickEntities; ///< the site's "pick_..." entities; not owned
};

/** The farmhouse: the house part (id 0, with the front doors) and the
    kitchen part (id 1, with the bell), climbing the upgrade levels of its
    layout file. An upgrade is a W_BUILD_HOUSE job that workers do at the
    building site; its end loads the parts' next states. The farm builder
    sets the node and model name, reads the layout and registers the
    building and its scaffold for picking; both leave picking (the hover
    first) when the building is deleted. Owned by the farm.

    Each level is idle (the next site's model prepared out of the scene, no
    job at the site's workplace), upgrading (the job posted, the site in the
    scene, the changing parts flagged) or finished (the site leaves the
    scene and its job icon goes, then the parts load their new states, the
    level rises and the next site is prepared). The last level has no site.
    The site's work spots are the children of its model whose names begin
    with "workspot", numbered from 0 in child order; each activity of the
    job carries its spot's number. */
class Building : public WorkplaceListener, public ActiveEntity, public BuildingPartListener, public HouseDoors
{
public:
    /// One level: the house state, the kitchen state and the site's model.
    struct UpgradeRow
    {
        std::string house;
        std::string kitchen;
        std::string upgradeModel;
    };

    Building();
    ~Building() override;

    void setFarm(FarmServices* farm) { mpFarm = farm; }
    FarmServices* getFarm() const { return mpFarm; }
    void setNode(Ogre::SceneNode* node) { mpNode = node; }
    Ogre::SceneNode* getNode() const { return mpNode; }
    /// Where the family lines up to be counted; a node of the farm scene.
    void setLineupNode(Ogre::SceneNode* node) { mpLineupNode = node; }
    Ogre::SceneNode* getLineupNode() const { return mpLineupNode; }
    /// Where the children play; a node of the farm scene.
    void setPlaygroundNode(Ogre::SceneNode* node) { mpPlaygroundNode = node; }
    Ogre::SceneNode* getPlaygroundNode() const { return mpPlaygroundNode; }
    void setModelName(const std::string& name) { mModelName = name; }
    const std::string& getModelName() const { return mModelName; }

    /** Reads the model name's ".xml" layout from the default resource
        group: positions and upgrade rows (see FarmhouseLayout). A missing
        or broken file, an upgrade entry that no path or road reaches (once
        the navigation graph is there) or a kitchen state whose main model
        has no swinging bell throws QOR::Exception naming the file; the
        building is then left as it was. */
    void loadLayout();

    BuildingPart* getPart(int id) const;
    const std::vector<UpgradeRow>& getUpgradeRows() const { return mUpgrades; }
    int getLevel() const { return mLevel; }
    bool isMaxLevel() const;
    bool isUpgrading() const;
    /// Starts the upgrade to the level (the current level + 1).
    void upgrade(int level);
    /// Applies a level at once (after building or loading the farm).
    void setLevel(int level);
    /** Before a loaded farm's level is applied: refuses with QOR::Exception
        ("Bad saved farm: ...") a level the farmhouse has no row for, and a
        part saved as upgrading that the next level does not move on by one
        state (none follows, or it keeps the part as it is). */
    void checkSavedLevel(int level) const;
    /// After loading: shows a running upgrade again.
    void resumeUpgrade();
    /// A saved upgrade workplace comes back: listener, scaffold and entry.
    void restoreWorkplace(Workplace* workplace);
    Workplace* getWorkplace() const { return mpWorkplace; }
    Scaffold* getScaffold() const { return mpScaffold.get(); }
    Model* getUpgradeModel() const { return mpUpgradeModel.get(); }
    Ogre::SceneNode* getIconNode() const { return mpIconNode; }
    /** Per frame from the farm: the parts' doors and bell, and the
        highlight's pulse (the hub never updates the building, as for a
        worker). */
    void update(float dt) override;

    const Ogre::Vector3& getUpgradeEntry() const { return mUpgradeEntry; }
    const Ogre::Vector3& getDoorEntry() const { return mDoorEntry; }
    const Ogre::Vector3& getKitchenJobIconPosition() const { return mKitchenJobIconPosition; }

    /// The manager tool widens picking to the kitchen part.
    void setPickKitchen(bool on) { mPickKitchen = on; }

    // HouseDoors: what the workers use of the house, its doors and where it stands
    Ogre::Vector3 getDoorPosition() const override;
    void setDoorsOpening(float seconds) override;
    Ogre::Vector3 getPosition() const override;
    Ogre::Quaternion getOrientation() const override;

    // ActiveEntity
    void onHighlightChanged() override;
    /// As the base, but the pulse runs in update.
    void setHighlighted(bool on, bool force) override;
    bool intersects(const Ogre::Ray& ray) override;
    bool isHighlightable() override { return true; }
    bool isPickable() override { return true; }
    int getBindingId() override { return AB_BUILDING; }
    void* getOwner() override;
    bool highlightsSharedMaterials() override { return false; }

    // BuildingPartListener
    void onPartUnloading(BuildingPart* part) override;
    void onPartLoaded(BuildingPart* part) override;

    // WorkplaceListener of the upgrade workplace
    void onWorkerArrived(Job* job, Worker* worker) override;
    void onActivityFinished(Activity* activity) override;
    Job* onJobFinished(Job* job) override;
    void onWorkerAdded(int workplaceType, Worker* worker) override;
    WorkerAssignment* createWorkerAssignment() override;

    /// Saves "mpWorkplace" and each part's "partUpgrading<id>".
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

private:
    /// The fader of the work spots, made on first use and registered with the gameplay hub.
    AlphaFader& fader();
    void addUpgradeEntry();
    void fillBuildJob(Job* job, int level);
    /// The n-th work spot node of the upgrade model, or null.
    Ogre::SceneNode* getWorkSpot(int number) const;
    void createUpgradeModel();
    /// The farm's navigation graph, else the terrain's; null before either is there.
    NavGraph* findNavGraph() const;

    FarmServices* mpFarm = nullptr;                              ///< the farm the building belongs to; not owned
    Ogre::SceneNode* mpLineupNode = nullptr;                     ///< of the farm scene; not owned
    Ogre::SceneNode* mpPlaygroundNode = nullptr;                 ///< of the farm scene; not owned
    Ogre::Vector3 mUpgradeEntry = Ogre::Vector3::ZERO;           ///< world; the site's entrance
    Ogre::Vector3 mDoorEntry = Ogre::Vector3::ZERO;              ///< world; the kitchen workplace's entrance
    Ogre::Vector3 mKitchenJobIconPosition = Ogre::Vector3::ZERO; ///< world, just above the ground
    Ogre::SceneNode* mpNode = nullptr; ///< the building's node, set by the farm builder; not owned
    std::string mModelName;            ///< prefix of its layout and model files
    std::vector<UpgradeRow> mUpgrades; ///< one row per level
    std::unique_ptr<Model>
        mpUpgradeModel; ///< the next level's site, in the scene while it is built; null at the last level
    Ogre::SceneNode* mpIconNode = nullptr; ///< the site model's "jobicon" node
    int mLevel = -1;                       ///< the row reached; -1 before the first
    bool mPickKitchen = false;             ///< picking reaches the kitchen part too
    std::unique_ptr<Scaffold> mpScaffold;
    std::unique_ptr<AlphaFader> mpFader;                  ///< fades the finished work spots; made on first use
    bool mDestroying = false;                             ///< set while the destructor runs
    Workplace* mpWorkplace = nullptr;                     ///< the site's workplace, owned by the work manager, or null
    std::map<int, std::unique_ptr<BuildingPart>> mpParts; ///< 0 the house, 1 the kitchen
};

} // namespace Game
