#pragma once

#include "game/core/WalkList.h"
#include "game/work/JobFactory.h"
#include "game/work/Workplace.h"

#include <OgreVector.h>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>

namespace Ogre
{
class Ray;
class SceneNode;
}

namespace SceneFiles
{
class ModelFile;
}

namespace Game
{
class ActiveEntity;
class Character;
class CharacterManager;
class CharacterTraits;
class IdleWorkRules;
class Job;
class JobIcon;
class PickableRegistry;
class RouteManager;
class TalkBubbles;
class Worker;
class WorkManagerListener;
class WorkplaceSites;
class WorkerAssignment;
class Workplace;
namespace WorkerTask
{
class ChildSurroundings;
}

/** The farm's workforce and workplaces: creates and removes workers and
    workplaces (with their job and query icons), steps the workplaces and
    its listener (the farm's kitchen) on the fixed step, updates the
    workers every frame, runs the day's resets, decides whether a worker may
    take a job and answers questions about workers and workplaces. Owns the
    workers, the workplaces, the job factory and the listener. Main thread
    only. */
class WorkManager
{
public:
    /** Searching routes with the route manager; takes the listener over
        (the farm's kitchen, which the farm makes; may be null). The picking
        registry and talk bubbles of the game interface may be null. */
    WorkManager(WorkManagerListener* listener, RouteManager* routes, PickableRegistry* picking = nullptr,
                TalkBubbles* bubbles = nullptr);
    virtual ~WorkManager();
    WorkManager(const WorkManager&) = delete;
    WorkManager& operator=(const WorkManager&) = delete;

    // Workplaces
    Workplace* createWorkplace(int type, Ogre::SceneNode* node);
    JobIcon* createJobIcon(Workplace* workplace, Ogre::SceneNode* node);
    void createQueryIcon(Workplace* workplace);
    /** Tells every worker whose assignment uses it, takes it out of
        picking and deletes it with its job, entries and icons. */
    void removeWorkplace(Workplace* wp);
    /** Whether the workplace with the id is still held. Asked by id, never
        by address: a new workplace may be made where a removed one was. */
    bool hasWorkplace(Workplace::Id id) const;
    /// Removes every workplace of a type that is not saved; throws for unknown types.
    static void keepSavedWorkplaces(std::list<Workplace*>& workplaces);
    /// After loading: the loaded workplaces get their icons back.
    void restoreWorkplaces();
    /// The first workplace in creation order within the distance whose job has the work type.
    Workplace* findWorkplaceNear(const Ogre::Vector2& position, float distance, int workType) const;
    /** The workplace the player points at: that of the plan the ray hits,
        else the one the hovered entity stands for (its owner, when that is
        one of these workplaces: the kitchen, the house, bushes, a
        fishpond, a building site), else that of the prop place whose prop
        the ray hits; null for none. Without sites only the hovered entity
        counts. */
    Workplace* pickWorkplace(const Ogre::Ray& ray, ActiveEntity* hovered) const;
    /// What the ray finds above the work library: the farm's plans and prop places (not owned; may be null).
    void setWorkplaceSites(const WorkplaceSites* sites) { mpSites = sites; }
    void setJobIconsVisible(bool shown);
    bool areJobIconsShown() const { return mJobIconsShown; }

    // Workers
    /** A new worker for the traits (asserts them); without a character the
        character manager makes one for the traits (asserts there is one). */
    Worker* createWorker(CharacterTraits* traits, Character* character = nullptr);
    /** Takes the worker away with its figure; unless the traits are kept,
        they are handed to the traits' keeper (see setTraitsDropper). The
        worker's assignments end first, so no job, workplace or reservation
        keeps him. */
    void removeWorker(Worker* worker, bool keepTraits);
    void dismissLabourers();
    Worker* findWorkerByTraits(const CharacterTraits* traits) const;
    Worker* getNextWorker(Worker* worker) const;
    Worker* getPreviousWorker(Worker* pWorker) const;
    Worker* getNextSelectableWorker(Worker* worker) const;
    int countGrownWorkers() const;
    Worker* findClosestWorker(const Worker* worker, float* pClosestDist, int stateKind) const;
    Worker* findClosestWalkingWorker(const Worker* worker, float* pClosestDist) const;
    bool hasWorkingWorker() const;
    /// Whether the worker may take the job; the reason key to say when not.
    bool canWorkerDoJob(Worker* worker, Job* job, std::string& reason) const;
    /** The work a grown worker who has idled long enough takes up by
        himself (owned by the caller), or null. Of the workplaces with a
        job that is not full, on open land, whose job he may take
        (canWorkerDoJob) and that have an available entry, he takes the
        first in the order of idleWorkBefore whose entry a route from where
        he stands reaches and whose owner gives an assignment. The animals'
        own care in a corral is left to the player. Nothing without the
        farm's rules or while its time stands. */
    WorkerAssignment* createIdleWork(Worker* worker);

    /** How an idle worker picks among the posted work; the one place where
        the rule is written down:
        1. A worker who has not eaten this season sees to his meal first:
           where it is served, else where it is cooked.
        2. Then the season's sowing and planting, which the summer takes
           away when it is left half done.
        3. Then the other work the season, the animals or the player's plans
           ask for: tending, harvest, a coop's or corral's visit, building,
           ploughing, clearing, cooking, a baby's care.
        4. Then one more round of a chore that is always open: another catch
           at the pond, more berries.
        5. Last a rest at a placed bucket, which a fresh worker does not need.
        Within a class, a place nobody works at yet comes before one where
        others work already, and then the job that was posted first (it has
        waited longest), so that the hands spread over what the farm asks
        for; only then the nearer one. Jobs posted in the same order (those
        loaded with a saved farm) keep the workplaces' creation order, so a
        replay takes the same. The class of a posted job for a worker, 0
        first. */
    static int rankIdleWork(const Job& job, bool hungry);
    /// One idle work candidate: its class (rankIdleWork), whether others work there, when posted, how far.
    struct IdleWorkChoice
    {
        int rank = 0;
        bool taken = false;
        std::uint64_t postOrder = 0;
        float squaredDistance = 0.0f;
    };
    /// Whether the idle worker takes `a` before `b` (strictly; equal ones keep their order).
    static bool idleWorkBefore(const IdleWorkChoice& a, const IdleWorkChoice& b);
    /// The next number for a posted job's place in the posting order; never 0.
    std::uint64_t nextJobPostOrder() { return ++mLastJobPostOrder; }
    /** What the idle workers ask of the farm (not owned; must outlive the
        workers' idling); without it no worker takes up work by himself. */
    void setIdleWorkRules(const IdleWorkRules* rules) { mpIdleWorkRules = rules; }
    const IdleWorkRules* getIdleWorkRules() const { return mpIdleWorkRules; }

    // The day
    void resetDay();
    void wakeWorkers();

    // Ticks
    /** One fixed step of 0.04 s: the resting workers recover, and the
        workplaces whose job noted something since their last step handle
        it, in the order the workplaces were listed; one noted during the
        walk is reached by it when it comes later in that order. */
    void step();
    /// A worker with this manager began (+1) or stopped (-1) resting.
    void countResting(int change) { mRestingWorkers += change; }
    /// The workplace's job has something for the next step; a workplace this manager does not list is ignored.
    void noteStepDue(Workplace* workplace);
    /// Once a frame.
    void update(float dt);

    // Parts
    WorkManagerListener* getListener() const { return mpListener.get(); }
    const std::list<Workplace*>& getWorkplaces() const { return mWorkplaces; }
    const std::list<Worker*>& getWorkers() const { return mWorkers; }
    JobFactory& getJobFactory() { return mJobFactory; }
    RouteManager* getRouteManager() const { return mpRoutes; }
    PickableRegistry* getPicking() const { return mpPicking; }
    /// The farm's character manager, which makes and destroys the workers' figures.
    void setCharacterManager(CharacterManager* characters) { mpCharacters = characters; }
    CharacterManager* getCharacterManager() const { return mpCharacters; }
    /** Who takes the traits of a removed worker that are not kept (the
        scenario state drops and deletes them); without one they stay with
        their owner. */
    void setTraitsDropper(std::function<void(CharacterTraits*)> dropper) { mTraitsDropper = std::move(dropper); }
    /// Seconds an idle worker who has not eaten waits before looking for food.
    float getEatingInterval() const { return mEatingInterval; }
    void setEatingInterval(float seconds) { mEatingInterval = seconds; }
    /** Where the children play: the farm scene's playground node, whose box
        they wander in, and what they notice around them. Set by the farm
        builder (see requirePlayground); without a playground a child idles
        where it stands, without surroundings it notices only workers and
        jobs. Neither is owned; both must outlive the children's tasks. */
    void setPlayground(const Ogre::SceneNode* playground) { mpPlayground = playground; }
    const Ogre::SceneNode* getPlayground() const { return mpPlayground; }
    void setChildSurroundings(const WorkerTask::ChildSurroundings* surroundings) { mpChildSurroundings = surroundings; }
    const WorkerTask::ChildSurroundings* getChildSurroundings() const { return mpChildSurroundings; }

    /// Saves "workplaces", those of the saved types; loaded ones are appended (see restoreWorkplaces).
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

    /// Length of one fixed step.
    static const float kStepSeconds;
    /// The pick layers of the game interface.
    static const int kWorkerPickLayer;
    static const int kJobIconPickLayer;

private:
    /// Out of picking, occlusion and the figure's listeners, out of the list, deleted; the figure and traits stay.
    void forgetWorker(Worker* worker);
    /// Ends the worker's assignments and takes him off any workplace or job that still lists him.
    void releaseFromWork(Worker* worker);
    /// Gives the workplace the next step order; its job may have something for the next step.
    void listForSteps(Workplace* workplace);
    /// Whether the player may step to the worker when going through the workers.
    static bool isBrowsable(const Worker* worker);

    std::list<Workplace*> mWorkplaces; ///< owned, in creation order
    std::unordered_set<Workplace::Id>
        mWorkplaceIds; ///< of mWorkplaces, for the assignments that ask whether theirs is still there
    /// Listed workplaces whose job has something for the next step, by their step order.
    std::map<std::uint64_t, Workplace*> mStepDue;
    std::uint64_t mLastStepOrder = 0;    ///< given to the workplace listed last
    std::uint64_t mLastJobPostOrder = 0; ///< given to the job installed last; not saved
    int mRestingWorkers = 0;             ///< workers with this manager whose state is resting
    std::list<Worker*> mWorkers;         ///< owned, in creation order
    WalkList<Worker> mUpdated;           ///< the same, as the frame walks them while an update may remove some
    JobFactory mJobFactory;
    std::unique_ptr<WorkManagerListener> mpListener; ///< owned; may be null
    bool mJobIconsShown = true;
    RouteManager* mpRoutes;
    PickableRegistry* mpPicking;
    TalkBubbles* mpBubbles;
    float mEatingInterval = 60.0f;
    std::function<void(CharacterTraits*)> mTraitsDropper;
    CharacterManager* mpCharacters = nullptr;                           ///< not owned; may be null
    const WorkplaceSites* mpSites = nullptr;                            ///< not owned; may be null
    const IdleWorkRules* mpIdleWorkRules = nullptr;                     ///< not owned; may be null
    const Ogre::SceneNode* mpPlayground = nullptr;                      ///< not owned; may be null
    const WorkerTask::ChildSurroundings* mpChildSurroundings = nullptr; ///< not owned; may be null
    std::unique_ptr<SceneFiles::ModelFile> mpJobIconModel;              ///< read on the first job icon
};

} // namespace Game
