#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <boost/serialization/version.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Game
{
class Activity;
class ActivityGroup;
class ActivitySpot;
class Job;
class JobIcon;
class NavNode;
class PickableRegistry;
class QueryIcon;
class WorkManager;
class Worker;
class WorkerAssignment;
class WorkerStateMode;
class WorkplaceListener;

/** A way onto a workplace: a navigation node linked into the farm's graph
    and eight waiting spots in a line across the way in, where workers wait
    their turn. Owned by its workplace; owns its node. Main thread only. */
class Entry
{
public:
    /// Spots along the line across the entry, alternating sides.
    static const int kWaitingSpots = 8;
    /// Between two neighbouring waiting spots.
    static const float kSpotSpacing;
    /// Squared distance within which a worker stands at his waiting spot.
    static const float kAtSpotSquaredDistance;

    /// An entry facing along the orientation; asserts "nn != NULL".
    Entry(NavNode* nn, const Ogre::Quaternion& orientation, float weight, const Ogre::Vector2& offset);
    /// An entry without an orientation: workers wait facing their own way; asserts "nn != NULL".
    Entry(NavNode* nn, float weight, const Ogre::Vector2& offset);
    virtual ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    NavNode* getNavNode() const { return mpNavNode; }
    /// At least one node linked to the entry's node is enabled.
    bool isAvailable() const;
    /// The node's ground position.
    const Ogre::Vector2& getPosition() const;
    /// The orientation's X axis on the ground, normalised; asserts "!mOrientNotSet".
    Ogre::Vector2 getDirection() const;
    /// The worker's facing when the entry has no orientation, else the entry's direction.
    Ogre::Vector2 getDirection(const Worker* worker) const;
    bool isOrientationSet() const { return !mOrientNotSet; }
    float getWeight() const { return mWeight; }

    /** The worker's waiting spot: the one he holds, else the first free
        one, else (all eight taken) a random one, whose former occupant
        loses it. Its index goes to `index`. */
    const Ogre::Vector2& takeWaitingSpot(Worker* worker, int& index);
    /// The position of the worker's waiting spot; asserts "pWorker".
    const Ogre::Vector2& getWaitPosition(Worker* worker);
    /// Half the waiting direction for a worker behind the first row (spot index 2 or more), else zero.
    Ogre::Vector2 getWaitOffset(Worker* worker);
    /// The worker stands at his waiting spot; asserts "pWorker".
    bool isWorkerAtWaitPosition(Worker* worker);
    /// Every waiting spot becomes free.
    void releaseSpots();
    /// Who waits at the spot, or null.
    Worker* getSpotOccupant(int index) const { return mSpots[index].occupant; }
    const Ogre::Vector2& getSpotPosition(int index) const { return mSpots[index].position; }

private:
    struct WaitingSpot
    {
        Ogre::Vector2 position = Ogre::Vector2::ZERO;
        Worker* occupant = nullptr; ///< not owned
    };

    void buildSpots(const Ogre::Vector2& offset);

    NavNode* mpNavNode;                            ///< owned; linked into the graph
    std::array<WaitingSpot, kWaitingSpots> mSpots; ///< built once
    bool mOrientNotSet;                            ///< made without an orientation
    Ogre::Quaternion mOrientation = Ogre::Quaternion::IDENTITY;
    float mWeight; ///< the owner's value, kept for it
};

/** A place where workers do work: a planned tile content, the farmhouse,
    the kitchen, a fishpond, a berry bush patch, the animal work of a
    corral or a coop, or a prop with a controller. It holds the place's
    current job, the entries through which workers reach it, the workers
    assigned to it, how many of them stand on the place, its job icon and,
    for tile contents, its query icon. It reports every worker and job
    event to its owner through the owner's WorkplaceListener, and asks the
    owner for follow-up jobs and worker assignments.

    Created, stepped, reset and deleted by the work manager; owns its job,
    entries and icons. A workplace whose listener is cleared (a prop whose
    use ended) goes on without telling anyone: it answers "no follow-up
    job" and "no assignment". Whoever may hold on to a workplace past its
    removal (a queued assignment, a prop's lease) keeps its id and asks the
    work manager by that id whether it still exists: a new workplace can be
    made at a removed one's address. Main thread only. */
class Workplace
{
public:
    /// Tells workplaces apart over the whole run: never 0, never given twice.
    using Id = std::uint64_t;

    /// The kinds of workplace; the owner that creates each.
    enum Type
    {
        WT_TILE_CONTENT = 1,
        WT_BUILDING = 2,
        WT_KITCHEN = 3,
        WT_FISHPOND = 4,
        WT_BUSHES = 5,
        WT_ANIMAL_WORK = 6,
        WT_PROP = 7,
    };

    /// An empty workplace for loading.
    Workplace();
    /** A workplace of the type (1 to 7) whose job icon stands on the
        owner's node of that name; `picking` is where the icon is
        registered for the mouse, or null. */
    Workplace(int type, const std::string& nodeName, WorkManager* manager, PickableRegistry* picking);
    virtual ~Workplace();
    Workplace(const Workplace&) = delete;
    Workplace& operator=(const Workplace&) = delete;

    // The job.
    /** Installs and posts the job (taken over). A workplace that has a job
        already throws QOR::Exception "Trying to replace job: " with its W_
        name and keeps it; the caller keeps the new one then. */
    void setJob(Job* job);
    /** Installs the job, or none, without posting it; the icon follows. The
        job takes the manager's next posting order (0 without a manager). */
    void assignJob(Job* job);
    /// When the current job was installed, in the manager's posting order: a lower one has waited longer.
    std::uint64_t getJobPostOrder() const { return mJobPostOrder; }
    /// The job when its work type is saved and it has activities, else null.
    Job* getSavedJob() const;
    /// Cancels every worker's assignment, tells the owner, deletes the job and hides the icon at once.
    void removeJob();
    /// Once per fixed step: works the job and moves on to the follow-up when it finished.
    void step();
    /** The job has something for the next step (an activity finished, its
        counts changed, it finished): the manager steps the workplace then.
        Only a step after such a note can do anything. */
    void noteStepDue();
    /// Where the manager's fixed step takes the workplace among the others; 0 while it steps none.
    std::uint64_t getStepOrder() const { return mStepOrder; }
    void setStepOrder(std::uint64_t order) { mStepOrder = order; }
    /// The job finished: the owner's follow-up, if any, takes its place; the old job is deleted.
    void advanceJob();
    /// The worker's next activity; null without a job or when it finished.
    Activity* findNextActivity(Worker* worker);
    /// No job, or the assigned workers reach the job's maximum.
    bool isFull() const;
    /// The owner's assignment for a worker sent here (owned by the caller); null without an owner.
    WorkerAssignment* createWorkerAssignment();
    /// A new regular-work assignment here (owned by the caller); null without a job or when full.
    WorkerAssignment* createRegularWorkAssignment();

    // The workers.
    void addWorker(Worker* worker);
    void removeWorker(Worker* worker);
    void onWorkerArrived(Worker* worker);
    void onWorkerLeft(Worker* worker);
    /// For a new day: a saved job is kept and reset, any other removed; no workers, free waiting spots.
    void resetForNewDay();

    // Reports of jobs, assignments and states, passed on to the owner.
    void onActivityProgress(Activity* activity);
    void onActivityStarted(Activity* activity, Worker* worker);
    void onWorkerAtSpot(Activity* activity, Worker* worker, ActivitySpot* spot);
    void onActivityFinished(Activity* activity);
    void onGroupFinished(ActivityGroup* group);
    void onActivityAnimEvent(Activity* activity, const std::string& name, const std::string& argument);
    void bindActivityMode(Activity* activity, WorkerStateMode* mode);
    void refreshWorkSpots();
    void resetWorkSpots();
    /// The job's critical amount grew; when reached the gameplay hub hears it too.
    void onJobCritical(Job* job, bool reached);

    // The entries.
    /// Takes the entry over and registers its node as an entrance of the terrain's graph.
    void addEntry(Entry* en);
    /// Unregisters, unlinks and deletes every entry.
    void removeEntries();
    /// The entry nearest the point; null without entries.
    Entry* getClosestEntry(const Ogre::Vector2& point) const;
    /// The available entry nearest the point and nearer than 666; asserts "mEntries.size() != 0".
    Entry* getClosestAvailableEntry(const Ogre::Vector2& point) const;
    /// The available entry nearest the point, or null.
    Entry* getNearestAvailableEntry(const Ogre::Vector2& point) const;
    /// The available entries nearer the point than 666, nearest first; equally near ones in the list's order.
    std::vector<Entry*> getAvailableEntriesByDistance(const Ogre::Vector2& point) const;
    const std::vector<Entry*>& getEntries() const { return mEntries; }

    // The icons.
    /// Takes the icon over; asserts "icon != NULL" and "mpJobIcon == NULL".
    void setJobIcon(JobIcon* icon);
    /// Takes the icon over; asserts "icon != NULL" and "mpQueryIcon == NULL".
    void setQueryIcon(QueryIcon* icon);
    /// Puts the job icon there, turned a quarter to the right; asserts "mpJobIcon != NULL".
    void placeJobIcon(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    void placeQueryIcon(const Ogre::Vector3& position, const Ogre::Quaternion& orientation);
    /// With a job, the icon shows its work type and no workers of its maximum.
    void updateJobIcon();
    /// Takes the icon out of picking and deletes it; the workplace has none afterwards.
    void destroyJobIcon();
    void setQueryIconVisible(bool visible);
    bool isQueryIconVisible() const;
    JobIcon* getJobIcon() const { return mpJobIcon; }
    QueryIcon* getQueryIcon() const { return mpQueryIcon; }
    /// The job icon's ground position in the world, wherever its node hangs; asserts "mpJobIcon".
    Ogre::Vector2 getJobIconPosition() const;

    int getType() const { return mType; }
    Id getId() const { return mId; }
    Job* getJob() const { return mpJob; }
    const std::string& getNodeName() const { return mNodeName; }
    WorkManager* getManager() const { return mpManager; }
    /// A loaded workplace joins its manager and the manager's picking.
    void setManager(WorkManager* manager, PickableRegistry* picking)
    {
        mpManager = manager;
        mpPicking = picking;
    }
    WorkplaceListener* getListener() const { return mpListener; }
    /// The owner; null when its use of the workplace ended.
    void setListener(WorkplaceListener* listener);
    const std::vector<Worker*>& getWorkers() const { return mWorkers; }
    int getNumWorkersOnPlace() const { return mNumWorkersOnPlace; }

    /// Saves the type, the saved job and the node name; a loaded job is installed with assignJob.
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

private:
    /// The icon shows the assigned workers of the job's maximum.
    void refreshWorkerCount();
    void deleteEntries();

    const Id mId;                     ///< unique in the run; not saved
    int mType = 0;                    ///< one of Type
    Job* mpJob = nullptr;             ///< owned, or null
    std::string mNodeName;            ///< the owner's node carrying the job icon; empty once the icon is destroyed
    WorkManager* mpManager = nullptr; ///< created it
    std::uint64_t mStepOrder = 0;     ///< given by the manager when it lists the workplace
    std::uint64_t mJobPostOrder = 0;  ///< the manager's posting order of the current job; not saved
    std::vector<Entry*> mEntries;     ///< owned
    JobIcon* mpJobIcon = nullptr;     ///< owned, or null
    QueryIcon* mpQueryIcon = nullptr; ///< owned, or null
    WorkplaceListener* mpListener = nullptr; ///< the owner; not owned; null once its use ended
    int mNumWorkersOnPlace = 0;              ///< arrived and not left; never below 0
    std::vector<Worker*> mWorkers;           ///< assigned, in the order added; not owned
    PickableRegistry* mpPicking = nullptr;   ///< where the job icon can be picked; not owned
};

} // namespace Game

BOOST_CLASS_VERSION(Game::Workplace, 0)
