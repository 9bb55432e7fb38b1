#pragma once

#include "game/content/AreaServices.h"
#include "game/core/Animable.h"
#include "game/entity/ActiveEntity.h"
#include "game/entity/WorkplaceListener.h"

#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace Game
{
class Fishpond;
class SimpleAnimBlender;
class TileContentFactory;
class WaterArea;
class WaterAreaManager;
class WorkManager;
class Workplace;

/** The fishpond of one scenario area as the scenario places it: the scene
    node that carries the workplace's job icon and the node of the fishing
    spot, where the fisher sits facing the water along the node's +Z. A
    plain record, filled by the scenario play. */
struct FishpondRecord
{
    int areaId = -1;
    std::string workplaceNode; ///< the workplace's node in the farm scene
    std::string spotNode;      ///< the fishing spot's node in the farm scene
};

/** The place at a fishpond where the fisher sits: the marker of the spot
    and its shadow on the spot's node, and the rod while a cast runs. The
    rod goes into the fisher's hand, which keeps it (the worker puts his
    tools away himself); the spot plays the rod's animations beside the
    fisher's own while it is active.

    States: idle, or active from the start of a cast to its end (or until
    the cast is given up or the rod is gone). Owned by its fishpond;
    registered with the gameplay hub from construction to destruction.
    Main thread only. */
class FishingSpot : public Animable
{
public:
    /// The rod's animation shown before the cast's own fades in.
    static const char* const kRodRestAnimation;
    /// The one cast animation that loops.
    static const char* const kRodLoopAnimation;

    /// The marker and its shadow are the fishpond's factory's; the spot destroys them with itself.
    FishingSpot(Fishpond& owner, Ogre::SceneNode* node, Ogre::Entity* marker, Ogre::Entity* shadow);
    ~FishingSpot() override;
    FishingSpot(const FishingSpot&) = delete;
    FishingSpot& operator=(const FishingSpot&) = delete;

    /// While active the rod's animations advance by dt; a rod that is gone ends the cast.
    void update(float dt) override;

    /** A cast begins: a new rod goes into the fisher's right hand (whatever
        that hand held is put away) and plays the activity's first progress
        animation, looped for "fishing-idle". Asserts the worker. */
    void beginActivity(const Activity* activity, Worker* worker);
    /// The cast is over: the rod's animations stop; the rod stays with the fisher.
    void endActivity();
    /// An activity spot on the node's ground position, facing the ground projection of the node's +Z.
    ActivitySpot* makeSpot() const;

    Fishpond& getOwner() const { return mOwner; }
    Ogre::SceneNode* getNode() const { return mpNode; }
    Ogre::Entity* getMarker() const { return mpMarker; }
    bool isActive() const { return mActive; }
    /// The name of the rod of the running or last cast; empty before the first.
    const std::string& getRodName() const { return mRodName; }
    const SimpleAnimBlender* getRodBlender() const { return mpRodBlender.get(); }

private:
    Fishpond& mOwner;                                ///< whose spot it is
    Ogre::SceneNode* mpNode;                         ///< the scenario's spot node; not owned
    Ogre::Entity* mpMarker;                          ///< owned
    Ogre::Entity* mpShadow;                          ///< owned
    bool mActive = false;                            ///< a cast runs
    std::string mRodName;                            ///< of the rod in the fisher's hand
    std::unique_ptr<SimpleAnimBlender> mpRodBlender; ///< while active
};

/** A fixed fishing place of a farm area, given by the scenario: a worker
    sits at its fishing spot and catches fish, cast after cast, while the
    area is open. The fishpond is the listener of its own workplace (of type
    WT_FISHPOND) and can be picked while the area is open. Its water, with
    the fish, is the water area of the same field set.

    The fishing job (W_HARVEST_FISH) never runs out: it is posted when the
    area opens (and at each season start when there is none) and each
    finished job is followed by the next. A worker's first arrival lays out
    three casts, each a start, a wait and a catch; only the catches count,
    so the job ends after three of them, and each catch brings the income
    of the design content "fish". A worker who leaves takes the casts with
    him: the next one starts the three afresh.

    Made by the fishpond manager when the farm is built and never saved.
    The fishpond removes its workplace from the work manager when it goes,
    so it goes before it. Main thread only. */
class Fishpond : public WorkplaceListener, public ActiveEntity, public AreaWorkplaceSite
{
public:
    /// The pick layer of scenario-placed workplaces.
    static constexpr int kPickLayer = 20;
    /// The activity of a cast that lands a fish.
    static const char* const kCatchActivity;
    /// How many casts one fishing job takes.
    static const int kCastsPerJob = 3;

    /// The fishpond of the area with the id; its work goes through the work manager, its marker from the factory.
    Fishpond(int id, WorkManager& work, TileContentFactory& factory);
    ~Fishpond() override;

    /// Keeps it and becomes its listener.
    void setWorkplace(Workplace* workplace);
    void setWaterArea(WaterArea* water) { mpWaterArea = water; }
    /// Registers the fishpond for picking with the work manager's picking registry, if any.
    void registerPicking();
    /** The fishing spot on the scene node of the name: its marker, the spot,
        and an entrance at the node linked to the paths and roads nearer than
        1 unit, facing across the way in. A node the scene does not have
        throws QOR::Exception naming it; a spot that no path reaches asserts
        "nn->numLinks() > 0". */
    void createFishingSpot(Ogre::SceneManager* scene, const std::string& nodeName);

    /// The area opens or closes; an open area without a job gets one.
    void setAvailable(bool available);
    void setUnlocked(bool unlocked) override { setAvailable(unlocked); }
    /// Posts a job when the area is open and there is none.
    void postJob();

    // What the workplace reports
    /// Lays out the three casts the first time a worker comes.
    void onWorkerArrived(Job* job, Worker* worker) override;
    /// The rod comes out for the cast.
    void onActivityStarted(Activity* activity, Worker* worker) override;
    /// A catch pays the income of a fish; every end of a cast stops the rod.
    void onActivityFinished(Activity* activity) override;
    /// The next fishing job.
    Job* onJobFinished(Job* job) override;
    void onJobCancelled(Job* job) override;
    /// The casts are cleared, counts and all, for the next worker.
    void onWorkerLeft(Worker* worker) override;
    /// A regular-work assignment; none when full or without a workplace.
    WorkerAssignment* createWorkerAssignment() override;

    // Picking
    /// The ray hits the world box of the spot's marker.
    bool intersects(const Ogre::Ray& ray) override;
    bool isHighlightable() override { return mAvailable; }
    bool isPickable() override { return mAvailable; }
    int getBindingId() override { return AB_FISHPOND; }
    void* getOwner() override { return mpWorkplace; }
    bool highlightsSharedMaterials() override { return false; }

    int getId() const { return mId; }
    Workplace* getWorkplace() const { return mpWorkplace; }
    FishingSpot* getFishingSpot() const { return mpFishingSpot.get(); }
    WaterArea* getWaterArea() const { return mpWaterArea; }
    bool isAvailable() const { return mAvailable; }

private:
    int mId;                                    ///< the scenario area's id
    WorkManager& mWork;                         ///< makes and removes the workplace
    TileContentFactory& mFactory;               ///< makes the spot's marker
    Workplace* mpWorkplace = nullptr;           ///< the work manager's; null until set
    std::unique_ptr<FishingSpot> mpFishingSpot; ///< owned; null until made
    WaterArea* mpWaterArea = nullptr;           ///< the water-area manager's
    bool mAvailable = false;                    ///< the farm area is open
    bool mPickRegistered = false;               ///< in the game interface's picking
};

/** The fishponds of every scenario area that has one. Made with the farm,
    which hands it the scenario's fishponds when the farm is built (after
    the water areas, before the bushes) and tells it of every season start;
    the farm areas reach an area's fishpond through it. Owns the fishponds
    and deletes them with itself, before the work manager goes.
    Main thread only. */
class FishpondManager
{
public:
    /// Fishponds work through the work manager, take their markers from the factory and their water from the manager.
    FishpondManager(WorkManager& work, TileContentFactory& factory, WaterAreaManager& water, Ogre::SceneManager* scene);
    ~FishpondManager();
    FishpondManager(const FishpondManager&) = delete;
    FishpondManager& operator=(const FishpondManager&) = delete;

    /** A fishpond for every record, in order: its water (the water area of
        the field set numbered as the area), the workplace on the record's
        node, picking and the fishing spot. A record of an area that has a
        fishpond already or naming a node the scene does not have throws
        QOR::Exception naming it, an area without water throws "Bad fieldset
        id! Fishpond misplaced in scenario?"; the fishponds made before stay. */
    void createFishponds(const std::vector<FishpondRecord>& records);
    /// Every fishpond posts its job if it can, in list order.
    void onSeasonStarted();
    /// The fishpond of the area; none throws QOR::Exception "Fishpond not found id: " + id.
    Fishpond* getFishpond(int id) const;
    /// The fishpond of the area, or null.
    Fishpond* findFishpond(int id) const;
    const std::vector<std::unique_ptr<Fishpond>>& getList() const { return mFishponds; }

private:
    WorkManager& mWork;
    TileContentFactory& mFactory;
    WaterAreaManager& mWater;
    Ogre::SceneManager* mpScene;                       ///< the farm scene with the fishponds' nodes
    std::vector<std::unique_ptr<Fishpond>> mFishponds; ///< in the order made
};

} // namespace Game
