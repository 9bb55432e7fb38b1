#pragma once

#include "game/content/AreaServices.h"
#include "game/entity/ActiveEntity.h"
#include "game/entity/WorkplaceListener.h"
#include "game/present/Model.h"

#include <OgrePrerequisites.h>

#include <memory>
#include <string>
#include <vector>

namespace Game
{
class Bushes;
class TileContentFactory;
class WorkManager;
class Workplace;

/// One cluster of berry bushes as the scenario places it: a node of the farm scene and the cluster's look.
struct BushCluster
{
    std::string nodeName; ///< the scene node the cluster stands on
    int variant = 1;      ///< "vegetable_strawbery_cluster" + variant + ".model"
};

/** The berry bushes of one scenario area: the scene node that carries the
    workplace's job icon and the clusters. A plain record, filled by the
    scenario play. */
struct BushesRecord
{
    int areaId = -1;
    std::string nodeName;              ///< the workplace's node in the farm scene
    std::vector<BushCluster> clusters; ///< in the scenario's order
};

/** One cluster of berry bushes: the instance of its model on the cluster's
    node in the farm scene and the berry entities that the model's berry
    nodes carry. Berry nodes are the nodes whose name ends in a digit d;
    each gets the fruit entity "vegetable_strawbery_fruits" + d. The berries
    are shown while ripe and go one by one as a worker picks them.

    Owned by its bushes; it destroys its berries, and the model its nodes
    and entities. Main thread only. */
class BushSpot : public Model
{
public:
    /// The kind of vegetable fruit the clusters carry.
    static const char* const kFruitName;

    /** Loads the cluster's model file and places its instance, named
        instanceName, on the node; the model's entities other than shadows
        become highlight entities of the bushes. A missing file or mesh
        throws QOR::Exception naming it. */
    BushSpot(Bushes& owner, Ogre::SceneNode* node, const std::string& modelFile, const std::string& instanceName);
    ~BushSpot() override;

    /// Shows the first `count` berries in list order and hides the rest.
    void showBerries(std::size_t count);
    Ogre::SceneNode* getNode() const { return mpNode; }
    const std::vector<Ogre::Entity*>& getBerries() const { return mBerries; }
    /// How many berries are shown.
    std::size_t countShownBerries() const;

    // Model file instance callbacks.
    void onSceneNodeCreated(Ogre::SceneNode* node) override;
    void onEntityCreated(Ogre::SceneNode* node, Ogre::Entity* entity) override;

private:
    Bushes& mOwner;                      ///< the bushes of the cluster's area
    Ogre::SceneNode* mpNode;             ///< the cluster's place in the farm scene; not owned
    std::vector<Ogre::Entity*> mBerries; ///< owned, in the order their nodes were made
};

/** The berry bushes of one farm area, a fixed place the scenario gives
    where a worker picks strawberries once a year. The bushes are the
    listener of their own workplace (of type WT_BUSHES) and can be picked
    while a picking job is set.

    States: ripe or not (berries shown at a summer start, cleared when a
    cluster is picked); unlocked or not (the area is open). A picking job
    (W_HARVEST_BUSH) is posted when the bushes are ripe in an open area:
    at a summer start or when the area opens later that summer. Each
    cluster takes three activities (start, picking, end); the picking one is
    tagged with the cluster's index, and each picked cluster brings the
    income of the design content "berry".

    Made by the bushes manager from the scenario when the farm is built and
    never saved. The bushes remove their workplace from the work manager
    when they go, so they go before it. Main thread only. */
class Bushes : public WorkplaceListener, public ActiveEntity, public AreaWorkplaceSite
{
public:
    /// The pick layer of scenario-placed workplaces.
    static constexpr int kPickLayer = 20;
    /// What the picking activity is called; its tag is the cluster's index.
    static const char* const kPickingActivity;

    /// The bushes of the area with the id; their work goes through the work manager, their berries from the factory.
    Bushes(int id, WorkManager& work, TileContentFactory& factory);
    ~Bushes() override;

    /** The name of the model instance of a cluster: the area and the
        cluster kept apart, so that no two clusters of any areas share it. */
    static std::string instanceName(int areaId, int cluster);

    /** A spot per cluster on the scene node of its name, in list order. A
        node the scene does not have throws QOR::Exception naming it. */
    void createSpots(const std::vector<BushCluster>& clusters, Ogre::SceneManager* scene);
    /// Keeps the workplace and becomes its listener.
    void setWorkplace(Workplace* workplace);
    /** An entrance at the mean ground position of the clusters, linked to
        the paths and roads nearer than 4 units; asserts "nn->numLinks() > 0"
        and that there are clusters. */
    void createEntry();
    /// Registers the bushes for picking with the work manager's picking registry, if any.
    void registerPicking();

    /// Opening the area posts the picking job when the bushes are ripe and the workplace has none.
    void setUnlocked(bool unlocked) override;
    /** Summer (1) makes the bushes ripe and shows every berry, spring hides
        them; a job left from before is dropped, and in an open area a
        summer start posts a fresh picking job. */
    void onSeasonStarted(int season);

    // What the workplace reports
    /// Lays out the job's activities the first time a worker comes.
    void onWorkerArrived(Job* job, Worker* worker) override;
    /// The cluster being picked shows the berries still left.
    void onActivityProgress(Activity* activity) override;
    /// A picked cluster pays the berries' income, hides its berries and leaves the bushes unripe.
    void onActivityFinished(Activity* activity) override;
    /// No follow-up job.
    Job* onJobFinished(Job* job) override;
    /// A regular-work assignment; none without a job or when full.
    WorkerAssignment* createWorkerAssignment() override;

    // Picking
    /// The ray hits the world box of a cluster.
    bool intersects(const Ogre::Ray& ray) override;
    bool isHighlightable() override { return hasJob(); }
    bool isPickable() override { return hasJob(); }
    int getBindingId() override { return AB_BUSHES; }
    void* getOwner() override { return mpWorkplace; }
    bool highlightsSharedMaterials() override { return false; }

    int getId() const { return mId; }
    Workplace* getWorkplace() const { return mpWorkplace; }
    const std::vector<std::unique_ptr<BushSpot>>& getSpots() const { return mSpots; }
    bool isUnlocked() const { return mUnlocked; }
    bool isRipe() const { return mRipe; }
    TileContentFactory& getFactory() const { return mFactory; }

private:
    bool hasJob() const;
    /// Sets a new picking job on the workplace.
    void postJob();
    /// The cluster a picking activity works on, or null for another activity or an unknown tag.
    BushSpot* pickedSpot(const Activity* activity) const;

    int mId;                                       ///< the scenario area's id
    WorkManager& mWork;                            ///< makes and removes the workplace
    TileContentFactory& mFactory;                  ///< makes the berries
    Workplace* mpWorkplace = nullptr;              ///< the work manager's; null until set
    std::vector<std::unique_ptr<BushSpot>> mSpots; ///< the clusters, owned
    bool mUnlocked = false;                        ///< the farm area is open
    bool mRipe = false;                            ///< berries are on the bushes
    bool mPickRegistered = false;                  ///< in the game interface's picking
};

/** The berry bushes of every scenario area that has them. Made with the
    farm, which hands it the scenario's bushes when the farm is built and
    tells it of every season start; the farm areas reach an area's bushes
    through it. Owns the bushes and deletes them with itself, before the
    work manager goes. Main thread only. */
class BushesManager
{
public:
    /// Bushes work through the work manager and take their berries from the factory, in the scene.
    BushesManager(WorkManager& work, TileContentFactory& factory, Ogre::SceneManager* scene);
    ~BushesManager();
    BushesManager(const BushesManager&) = delete;
    BushesManager& operator=(const BushesManager&) = delete;

    /** Bushes for every record, in order: the clusters, the workplace on
        the record's node, picking and the entrance. A record without
        clusters, of an area that has bushes already, or naming a node the
        scene does not have throws QOR::Exception naming it; the bushes made
        before stay. */
    void createBushes(const std::vector<BushesRecord>& records);
    /// Every bushes' season start, in list order.
    void onSeasonStarted(int season);
    /// The bushes of the area; none throws QOR::Exception "Bushes not found id: " + id.
    Bushes* getBushes(int id) const;
    /// The bushes of the area, or null.
    Bushes* findBushes(int id) const;
    const std::vector<std::unique_ptr<Bushes>>& getList() const { return mBushes; }

private:
    WorkManager& mWork;
    TileContentFactory& mFactory;
    Ogre::SceneManager* mpScene;                  ///< the farm scene with the bushes' nodes
    std::vector<std::unique_ptr<Bushes>> mBushes; ///< in the order made
};

} // namespace Game
