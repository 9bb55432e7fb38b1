/*
 * Owns the farm's workplaces and workers and runs their day. Workplaces come from
 * createWorkplace() or from a saved record, which needs restoreWorkplaces() afterwards to give
 * them their icons. The fixed step() serves only the workplaces noted as due, in the order they
 * were listed, while update() moves the workers each frame. Workers point at jobs and workplaces
 * through their assignments, so the clearing paths end assignments before they delete what those
 * point at. Picking, occlusion and the step list hold plain pointers and have to be told before a
 * deletion.
 */
#include "game/work/WorkManager.h"

#include "game/core/CheckedTextIArchive.h"
#include "game/core/SavedCollection.h"

#include "game/design/GameEnums.h"
#include "game/entity/ActiveEntity.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterManager.h"
#include "game/entity/CharacterTraits.h"
#include "game/present/Occlusion.h"
#include "game/present/PresentationHost.h"
#include "game/terrain/Route.h"
#include "game/work/Activity.h"
#include "game/work/GoRegularWorkAssignment.h"
#include "game/work/IdleWorkRules.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/PickableRegistry.h"
#include "game/work/WorkManagerListener.h"
#include "game/work/Worker.h"
#include "game/work/WorkerState.h"
#include "game/work/Workplace.h"
#include "game/work/WorkplaceSites.h"
#include "platform/ModelFile.h"
#include "qor/QorAssert.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/nvp.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace Game
{

// At 0.04 seconds a step, 25 steps make one second; step() hands this same length to the fatigue
// recovery of resting workers.
const float WorkManager::kStepSeconds = 0.04f;
const int WorkManager::kWorkerPickLayer = 0;
const int WorkManager::kJobIconPickLayer = 20;

namespace
{

/** Ends every assignment of the worker. The current state leaves first, as
    it would for any next state (an activity stops listening to its job);
    the assignments that own the states go after it. */
void standDown(Worker* worker)
{
    // An activity taken and not finished goes back to the job, its time left kept, for the next worker.
    const auto* regular = dynamic_cast<const GoRegularWorkAssignment*>(worker->getCurrentAssignment());
    // Fetched before the assignments are cleared, since the worker cannot be asked for it
    // afterwards.
    Activity* held = regular ? regular->getActivity() : nullptr;
    if (worker->getCurrentState())
    {
        // The blank state lives on the stack, so forgetState() must run before this block ends;
        // otherwise the worker would keep a pointer to a dead object. It stands in while
        // clearAssignments() removes the assignments whose states the worker was using.
        WorkerBlankState parked;
        worker->setState(&parked);
        worker->clearAssignments();
        worker->forgetState();
    }
    else
    {
        worker->clearAssignments();
    }
    // Done last, when the worker no longer listens to the activity. One that is already finished,
    // or was never begun, is left alone.
    if (held && held->isInProgress())
        held->abort();
}

} // namespace

WorkManager::WorkManager(WorkManagerListener* listener, RouteManager* routes, PickableRegistry* picking,
                         TalkBubbles* bubbles)
    : mpListener(listener), mpRoutes(routes), mpPicking(picking), mpBubbles(bubbles)
{
}

WorkManager::~WorkManager()
{
    // The assignments end while the listener (the kitchen) and every job and workplace they hold on to still exist.
    for (Worker* worker : mWorkers)
        standDown(worker);
    // All workers have stood down by now, and none of the deletions below can reach the listener
    // any more.
    mpListener.reset();
    // forgetWorker() takes the worker out of mWorkers, so the loop takes the front one until the
    // list is empty instead of walking it.
    while (!mWorkers.empty())
        forgetWorker(mWorkers.front());
    // The step list holds plain pointers to the workplaces deleted next.
    mStepDue.clear();
    for (Workplace* workplace : mWorkplaces)
        delete workplace;
    mWorkplaces.clear();
    mWorkplaceIds.clear();
}

// ---------------------------------------------------------------------------
// Workplaces

Workplace* WorkManager::createWorkplace(int type, Ogre::SceneNode* node)
{
    // Held until it is listed, so a workplace whose icons cannot be made is not lost.
    std::unique_ptr<Workplace> workplace(new Workplace(type, node ? node->getName() : std::string(), this, mpPicking));
    createJobIcon(workplace.get(), node);
    if (type == Workplace::WT_TILE_CONTENT)
        createQueryIcon(workplace.get());
    mWorkplaces.push_back(workplace.get());
    mWorkplaceIds.insert(workplace->getId());
    // A new workplace is due at once, so its first step comes without anyone noting it.
    listForSteps(workplace.get());
    return workplace.release();
}

// Makes the icon below the given node, or below the scene's root when there is none, and hands it
// to the workplace. Until that hand-over a local owner holds the icon, so it is freed if the model
// instance cannot be made.
JobIcon* WorkManager::createJobIcon(Workplace* workplace, Ogre::SceneNode* node)
{
    QOR_ASSERT(workplace != NULL);
    Ogre::SceneManager* scene = sceneOf(node);
    Ogre::SceneNode* parent = node ? node : scene->getRootSceneNode();
    // The model is loaded on the first call and shared by later icons. It is kept only after a
    // successful load, so a failed one leaves the member empty and the next call tries again.
    if (!mpJobIconModel)
    {
        std::unique_ptr<SceneFiles::ModelFile> model(new SceneFiles::ModelFile);
        model->load(JobIcon::kModelFile);
        mpJobIconModel = std::move(model);
    }
    Ogre::SceneNode* iconNode = parent->createChildSceneNode("jobicon_" + uniqueEngineName(""));
    std::unique_ptr<JobIcon> owned(new JobIcon(iconNode));
    mpJobIconModel->createInstance(scene, iconNode->getName(), owned.get(), nullptr, Ogre::RGN_DEFAULT, iconNode);
    JobIcon* icon = owned.get();
    workplace->setJobIcon(owned.release());
    if (mpPicking)
        mpPicking->addPickable(icon, kJobIconPickLayer);
    // An icon made while the icons are switched off starts hidden like the rest.
    icon->setShown(mJobIconsShown);
    icon->setWorkplace(workplace);
    return icon;
}

void WorkManager::createQueryIcon(Workplace* workplace)
{
    QOR_ASSERT(workplace != NULL);
    Ogre::SceneManager* scene = sceneOf(nullptr);
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode();
    node->attachObject(scene->createEntity("queryicon_" + uniqueEngineName(""), QueryIcon::kMeshFile));
    workplace->setQueryIcon(new QueryIcon(node));
}

// Unlists the workplace first, then stops the workers who use it, and deletes it last. It must be
// one of this manager's workplaces.
void WorkManager::removeWorkplace(Workplace* wp)
{
    QOR_ASSERT(wp != NULL);
    const auto it = std::find(mWorkplaces.begin(), mWorkplaces.end(), wp);
    QOR_ASSERT(it != mWorkplaces.end());
    mWorkplaces.erase(it);
    mWorkplaceIds.erase(wp->getId());
    mStepDue.erase(wp->getStepOrder());
    // With order 0 noteStepDue() ignores the workplace, so nothing that happens during the removal
    // can put it back on the step list.
    wp->setStepOrder(0);
    // Fetched now because the icon goes with the workplace, while its node has to be destroyed
    // afterwards.
    Ogre::SceneNode* iconNode = wp->getJobIcon() ? wp->getJobIcon()->getRootNode() : nullptr;
    if (mpPicking)
        mpPicking->notifyWorkplaceRemoved(wp);
    // Whoever walks to it, works there or walks out of it stops where he stands: those it
    // lists, and those it let go of when its job went who still walk out of it.
    std::vector<Worker*> told = wp->getWorkers();
    // A copy, so the callbacks may change the workplace's own list. A listed worker comes up
    // twice, but his current assignment is read afresh each time and is told again only if it
    // still uses the workplace.
    told.insert(told.end(), mWorkers.begin(), mWorkers.end());
    for (Worker* worker : told)
    {
        WorkerAssignment* assignment = worker->getCurrentAssignment();
        if (assignment && assignment->usesWorkplace(wp->getId()))
            assignment->onWorkplaceRemoved(wp);
    }
    // Its entries leave the terrain's graph and its icon leaves picking as it goes.
    delete wp;
    // The icon leaves its own node to whoever made it.
    if (iconNode)
    {
        iconNode->removeAndDestroyAllChildren();
        iconNode->getCreator()->destroySceneNode(iconNode);
    }
}

bool WorkManager::hasWorkplace(Workplace::Id id) const
{
    // Id 0 stands for no workplace and is answered with false before the set is looked at.
    return id != 0 && mWorkplaceIds.count(id) != 0;
}

// Takes out of the list the workplaces whose type has no kind flag. Only the list entries go; the
// workplaces themselves are not deleted, and serialize() passes a copy so that they stay listed
// here.
void WorkManager::keepSavedWorkplaces(std::list<Workplace*>& workplaces)
{
    for (auto it = workplaces.begin(); it != workplaces.end();)
    {
        if (GameEnums::workplaceKindFlag((*it)->getType()))
            ++it;
        else
            it = workplaces.erase(it);
    }
}

// Second half of loading, for when the scene exists: serialize() reads the workplaces without
// icons, and this makes them.
void WorkManager::restoreWorkplaces()
{
    for (Workplace* workplace : mWorkplaces)
    {
        workplace->setManager(this, mpPicking);
        // A workplace that has its icon is passed over, so a repeated call makes no second one.
        if (workplace->getJobIcon())
            continue;
        Ogre::SceneNode* node = nullptr;
        if (!workplace->getNodeName().empty())
        {
            Ogre::SceneManager* scene = sceneOf(nullptr);
            // A saved node name that the scene does not have leaves the node null, and the icon
            // then hangs on the scene's root.
            if (scene->hasSceneNode(workplace->getNodeName()))
                node = scene->getSceneNode(workplace->getNodeName());
        }
        createJobIcon(workplace, node);
        if (workplace->getType() == Workplace::WT_TILE_CONTENT && !workplace->getQueryIcon())
            createQueryIcon(workplace);
    }
}

// Returns the first match in list order, not the nearest one. The distance is measured to the job
// icon and must be strictly smaller: with a distance of 3 the limit is 9 squared, so an icon
// exactly 3 away is not found. Full workplaces and those without an icon or a job of this type are
// passed over.
Workplace* WorkManager::findWorkplaceNear(const Ogre::Vector2& position, float distance, int workType) const
{
    const float squaredRadius = distance * distance;
    for (Workplace* workplace : mWorkplaces)
    {
        const Job* job = workplace->getJob();
        if (!job || job->getWorkType() != workType || workplace->isFull() || !workplace->getJobIcon())
            continue;
        if (workplace->getJobIconPosition().squaredDistance(position) < squaredRadius)
            return workplace;
    }
    return nullptr;
}

Workplace* WorkManager::pickWorkplace(const Ogre::Ray& ray, ActiveEntity* hovered) const
{
    // A planned workplace under the ray wins over the hovered entity, and prop sites are asked
    // last.
    if (Workplace* planned = mpSites ? mpSites->pickPlanWorkplace(ray) : nullptr)
        return planned;
    // What an entity stands for is only taken when it is one of ours: the owner is an untyped pointer.
    if (const void* owner = hovered ? hovered->getOwner() : nullptr)
        for (Workplace* workplace : mWorkplaces)
            if (workplace == owner)
                return workplace;
    return mpSites ? mpSites->pickPropSiteWorkplace(ray) : nullptr;
}

void WorkManager::setJobIconsVisible(bool shown)
{
    mJobIconsShown = shown;
    for (Workplace* workplace : mWorkplaces)
    {
        if (workplace->getJobIcon())
            workplace->getJobIcon()->setShown(shown);
    }
}

// ---------------------------------------------------------------------------
// Workers

Worker* WorkManager::createWorker(CharacterTraits* traits, Character* character)
{
    QOR_ASSERT(traits != NULL);
    // Without a figure from the caller one is made from the traits, which needs the character
    // manager to be set.
    if (!character)
    {
        QOR_ASSERT(mpCharacters != NULL);
        character = mpCharacters->createCharacter(traits);
    }
    Worker* worker = new Worker(character, traits, mpBubbles);
    worker->setManager(this);
    if (mpPicking)
        mpPicking->addPickable(worker, kWorkerPickLayer);
    mWorkers.push_back(worker);
    mUpdated.add(worker);
    // The occlusion manager may be absent; the worker then simply has no rim.
    if (OcclusionManager* occlusion = OcclusionManager::singlePtr())
        occlusion->addOccludee(worker, Occludee::OK_RIM, worker);
    return worker;
}

void WorkManager::releaseFromWork(Worker* worker)
{
    // Standing on a workplace, he is gone from it before his assignment goes.
    if (WorkerAssignment* assignment = worker->getCurrentAssignment())
        assignment->onWorkerRemoved();
    standDown(worker);
    // What an assignment left behind must not keep the worker once he is gone.
    for (Workplace* workplace : mWorkplaces)
    {
        const std::vector<Worker*>& listed = workplace->getWorkers();
        if (std::find(listed.begin(), listed.end(), worker) != listed.end())
            workplace->removeWorker(worker);
        // The job is asked to release him even when the workplace does not list him.
        if (Job* job = workplace->getJob())
            job->releaseGroup(worker);
    }
}

// Takes the worker out of everything that holds a plain pointer to him and deletes him. It does
// not end his assignments, so callers must do that first, through standDown() or
// releaseFromWork().
void WorkManager::forgetWorker(Worker* worker)
{
    if (mpPicking)
        mpPicking->forgetPickable(worker);
    if (OcclusionManager* occlusion = OcclusionManager::singlePtr())
        occlusion->removeOccludee(worker);
    if (Character* character = worker->getCharacter())
        character->removeAnimationListener(worker);
    mWorkers.remove(worker);
    mUpdated.remove(worker);
    delete worker;
}

void WorkManager::removeWorker(Worker* worker, bool keepTraits)
{
    QOR_ASSERT(worker != NULL);
    QOR_ASSERT(std::find(mWorkers.begin(), mWorkers.end(), worker) != mWorkers.end());
    releaseFromWork(worker);
    // Both pointers are read now, because the worker they are asked from is gone after
    // forgetWorker().
    Character* character = worker->getCharacter();
    CharacterTraits* traits = worker->getTraits();
    // The worker goes before his figure and traits: his own cleaning up still reaches both.
    forgetWorker(worker);
    if (character)
        character->getManager()->destroyCharacter(character);
    // With keepTraits set, or with no dropper installed, the traits are left as they are for
    // whoever holds them.
    if (!keepTraits && mTraitsDropper)
        mTraitsDropper(traits);
}

void WorkManager::dismissLabourers()
{
    for (;;)
    {
        // The search starts afresh after each removal, because removeWorker() takes the entry this
        // iterator points at out of the list.
        const auto it = std::find_if(mWorkers.begin(), mWorkers.end(), [](const Worker* worker) {
            return worker->getTraits()->getRole() == CR_LABOURER;
        });
        if (it == mWorkers.end())
            return;
        removeWorker(*it, false);
    }
}

Worker* WorkManager::findWorkerByTraits(const CharacterTraits* traits) const
{
    for (Worker* worker : mWorkers)
    {
        if (worker->getTraits() == traits)
            return worker;
    }
    return nullptr;
}

bool WorkManager::isBrowsable(const Worker* worker)
{
    const CharacterTraits* traits = worker->getTraits();
    return worker->isVisible() && !traits->isUnpickable() && !traits->isChild();
}

Worker* WorkManager::getNextWorker(Worker* worker) const
{
    if (mWorkers.empty())
        return nullptr;
    // Null counts as the front worker, and the search begins behind him: of A, B and C it tries B,
    // then C, and falls back on A.
    if (!worker)
    {
        worker = mWorkers.front();
        if (mWorkers.size() == 1)
            return worker;
    }
    auto it = std::find(mWorkers.begin(), mWorkers.end(), worker);
    if (it == mWorkers.end())
        return nullptr;
    // Once round the others; the given worker is the answer when none of them will do.
    for (std::size_t i = 1; i < mWorkers.size(); ++i)
    {
        // Stepping past the end goes on at the front: from C in A, B, C the loop tries A and then
        // B, two steps for three workers.
        if (++it == mWorkers.end())
            it = mWorkers.begin();
        if (isBrowsable(*it))
            return *it;
    }
    return worker;
}

Worker* WorkManager::getPreviousWorker(Worker* pWorker) const
{
    QOR_ASSERT(pWorker);
    auto it = std::find(mWorkers.begin(), mWorkers.end(), pWorker);
    if (it == mWorkers.end())
        return nullptr;
    for (std::size_t i = 1; i < mWorkers.size(); ++i)
    {
        // The wrap comes before the step back, since an iterator at the beginning must not be
        // decremented.
        if (it == mWorkers.begin())
            it = mWorkers.end();
        --it;
        if (isBrowsable(*it))
            return *it;
    }
    return pWorker;
}

Worker* WorkManager::getNextSelectableWorker(Worker* worker) const
{
    Worker* candidate = worker;
    // getNextWorker() goes round without an end of its own, so this bound is what stops the search
    // when nobody is free.
    for (std::size_t i = 0; i <= mWorkers.size(); ++i)
    {
        candidate = getNextWorker(candidate);
        if (!candidate)
            return nullptr;
        if (candidate->isFree())
            return candidate;
    }
    return nullptr;
}

// Counts only workers who are free at the moment; a grown worker who is not free is left out, as
// are children.
int WorkManager::countGrownWorkers() const
{
    return static_cast<int>(std::count_if(mWorkers.begin(), mWorkers.end(), [](const Worker* worker) {
        return worker->isFree() && !worker->getTraits()->isChild();
    }));
}

// WS_BLANK as the state kind admits workers in any state; those with no state at all are skipped.
// The distance handed back is squared: a worker 3 units off on one axis and 4 on the other gives
// 25. When nobody fits, the result is null and the distance infinite. Of two equally near, the
// first in the list is taken.
Worker* WorkManager::findClosestWorker(const Worker* worker, float* pClosestDist, int stateKind) const
{
    QOR_ASSERT(pClosestDist);
    Worker* closest = nullptr;
    float closestSquared = std::numeric_limits<float>::infinity();
    const Ogre::Vector2 from = worker->getPosition2D();
    for (Worker* other : mWorkers)
    {
        const WorkerState* state = other->getCurrentState();
        if (other == worker || !state || (stateKind != WS_BLANK && state->getType() != stateKind))
            continue;
        const float squared = other->getPosition2D().squaredDistance(from);
        if (squared < closestSquared)
        {
            closestSquared = squared;
            closest = other;
        }
    }
    *pClosestDist = closestSquared;
    return closest;
}

Worker* WorkManager::findClosestWalkingWorker(const Worker* worker, float* pClosestDist) const
{
    return findClosestWorker(worker, pClosestDist, WS_WALK_NAV);
}

bool WorkManager::hasWorkingWorker() const
{
    return std::any_of(mWorkers.begin(), mWorkers.end(),
                       [](const Worker* worker) { return worker->isWorking(true) && worker->isAbleToWork(); });
}

// Missing cash refuses any job, even rest. After that, caring for a baby and resting are open to
// exhausted workers, and eating depends only on whether he was fed this season. The reason is
// written only on a refusal, so it means nothing after true.
bool WorkManager::canWorkerDoJob(Worker* worker, Job* job, std::string& reason) const
{
    if (job->isNoCash())
    {
        reason = "nocash";
        return false;
    }
    const int workType = job->getWorkType();
    if (workType == W_CARE_BABY || workType == W_REST)
        return true;
    if (workType == W_EAT)
    {
        if (!worker->getTraits()->wasFedThisSeason())
            return true;
        reason = "hadfood";
        return false;
    }
    const bool fresh = worker->getTraits()->getFatigueLevel() < Worker::kExhaustedFatigueLevel;
    // The fatigue limit used here must agree with the worker's own isAbleToWork(), which
    // hasWorkingWorker() relies on.
    QOR_ASSERT(fresh == worker->isAbleToWork());
    if (!fresh)
        reason = "exhausted";
    return fresh;
}

// Lower ranks are taken first. A hungry worker puts eating at 0 and cooking at 1, ahead of sowing
// and planting at 2; for a fed one cooking is ordinary work at 3. Fishing and bushes at 4 and rest
// at 5 come after ordinary work.
int WorkManager::rankIdleWork(const Job& job, bool hungry)
{
    switch (job.getWorkType())
    {
    case W_EAT:
        return hungry ? 0 : 3;
    case W_COOK:
        return hungry ? 1 : 3;
    case W_SOW_FIELD:
    case W_SOW_FIELD_EXTRA:
    case W_PLANT_PATCH:
        return 2;
    case W_HARVEST_FISH:
    case W_HARVEST_BUSH:
        return 4;
    case W_REST:
        return 5;
    default:
        return 3;
    }
}

// Each key decides only when those before it are equal: rank, then nobody there yet, then the
// lower post order, then the distance. A rank 2 job with people at it still goes before an empty
// rank 3 job. Two equal choices answer false both ways, as the sort requires.
bool WorkManager::idleWorkBefore(const IdleWorkChoice& a, const IdleWorkChoice& b)
{
    if (a.rank != b.rank)
        return a.rank < b.rank;
    if (a.taken != b.taken)
        return !a.taken;
    if (a.postOrder != b.postOrder)
        return a.postOrder < b.postOrder;
    return a.squaredDistance < b.squaredDistance;
}

// Gathers the workplaces the worker could serve, sorts them, and only then looks for routes, so
// the search for a way runs no further than the first workplace that can be reached and yields an
// assignment. Children get none, nor does anyone while the clock stands. Null means there is
// nothing for him to do.
WorkerAssignment* WorkManager::createIdleWork(Worker* worker)
{
    QOR_ASSERT(worker != NULL);
    CharacterTraits* traits = worker->getTraits();
    if (!mpIdleWorkRules || !mpRoutes || !traits || traits->isChild() || !mpIdleWorkRules->isClockRunning())
        return nullptr;
    struct Candidate
    {
        IdleWorkChoice choice;
        Workplace* workplace;
    };
    const Ogre::Vector2 from = worker->getPosition2D();
    const bool hungry = !traits->wasFedThisSeason();
    std::vector<Candidate> candidates;
    for (Workplace* workplace : mWorkplaces)
    {
        Job* job = workplace->getJob();
        // An animal's own care has no assignment of its own: the player sends a worker to the animal.
        if (!job || workplace->isFull() || workplace->getType() == Workplace::WT_ANIMAL_WORK)
            continue;
        // Null when no entry is available, which rules the workplace out before any route is
        // tried. The distance used in sorting is measured to this entry in a straight line.
        const Entry* entry = workplace->getNearestAvailableEntry(from);
        std::string reason;
        if (!entry || !canWorkerDoJob(worker, job, reason) || !mpIdleWorkRules->isOnOpenLand(*workplace))
            continue;
        IdleWorkChoice choice;
        choice.rank = rankIdleWork(*job, hungry);
        choice.taken = !workplace->getWorkers().empty();
        choice.postOrder = workplace->getJobPostOrder();
        choice.squaredDistance = entry->getPosition().squaredDistance(from);
        candidates.push_back(Candidate{choice, workplace});
    }
    // Equal ones in creation order, so that a replay takes the same.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return idleWorkBefore(a.choice, b.choice); });
    for (const Candidate& candidate : candidates)
    {
        bool reached = false;
        // One blocked entry does not rule the workplace out: the others are tried, nearest first,
        // until one can be reached.
        for (const Entry* entry : candidate.workplace->getAvailableEntriesByDistance(from))
        {
            // The route serves only as a test and is freed here. One without points counts as no
            // way.
            const std::unique_ptr<Route> route(mpRoutes->findRoute(from, entry->getPosition(), false));
            reached = route && !route->getPoints().empty();
            if (reached)
                break;
        }
        if (!reached)
            continue;
        // A workplace may still decline with null, and the next candidate gets its turn.
        if (WorkerAssignment* assignment = candidate.workplace->createWorkerAssignment())
            return assignment;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The day

void WorkManager::resetDay()
{
    // The workers let go first, so no assignment outlives the job it listens to.
    for (Worker* worker : mWorkers)
    {
        standDown(worker);
        worker->releaseTools();
    }
    for (Workplace* workplace : mWorkplaces)
        workplace->resetForNewDay();
    // Told last, when the workers have stood down and the workplaces are already reset.
    if (mpListener)
        mpListener->onWorkDayReset();
}

void WorkManager::wakeWorkers()
{
    for (Worker* worker : mWorkers)
    {
        worker->setSelected(false);
        worker->setVisible(true);
        CharacterTraits* traits = worker->getTraits();
        // Only workers marked unpickable are registered again, so those still in picking are not
        // added twice.
        if (!traits->isUnpickable())
            continue;
        traits->setUnpickable(false);
        if (mpPicking)
            mpPicking->addPickable(worker, kWorkerPickLayer);
    }
}

// ---------------------------------------------------------------------------
// Ticks

void WorkManager::step()
{
    // Through the frame's list and the kind kept beside each state, and only
    // while someone rests: on a large farm every other look into a worker
    // misses the cache.
    if (mRestingWorkers > 0)
    {
        mUpdated.forEach([](Worker* worker) {
            if (worker->getStateKind() == WS_RESTING)
                worker->getTraits()->recoverFatigue(kStepSeconds);
        });
    }
    // Most jobs have nothing to handle in a step: only those that said so
    // are looked at. Looked up again after each step, which may list,
    // note or remove workplaces.
    std::uint64_t next = 0;
    // Entries run in rising order, and the search goes on from the number after the last one. If
    // workplace 3 notes workplace 5 it is served in this same step, but if it notes 2 or itself
    // that waits for the next step, so the loop cannot circle.
    for (auto due = mStepDue.begin(); due != mStepDue.end(); due = mStepDue.lower_bound(next))
    {
        Workplace* workplace = due->second;
        next = due->first + 1;
        // Erased before the call, so that the workplace can note itself again from within its own
        // step and stay noted.
        mStepDue.erase(due);
        workplace->step();
    }
    if (mpListener)
        mpListener->onWorkStep();
}

void WorkManager::noteStepDue(Workplace* workplace)
{
    QOR_ASSERT(workplace != NULL);
    // Order 0 marks a workplace that is not listed, and one under another manager has no place in
    // this list; both are ignored without an error.
    if (workplace->getStepOrder() != 0 && workplace->getManager() == this)
        mStepDue.emplace(workplace->getStepOrder(), workplace);
}

// The number only goes up, so workplaces step in the order they were listed and a removed one's
// number is not given out again.
void WorkManager::listForSteps(Workplace* workplace)
{
    workplace->setStepOrder(++mLastStepOrder);
    mStepDue.emplace(mLastStepOrder, workplace);
}

void WorkManager::update(float dt)
{
    mUpdated.forEach([dt](Worker* worker) { worker->update(dt); });
}

// ---------------------------------------------------------------------------
// Saving

template <class Archive>
void WorkManager::serialize(Archive& archive, unsigned int version)
{
    if (Archive::is_loading::value)
        refuseNewerRecord(version, 0, "the workplaces");
    using boost::serialization::make_nvp;
    std::list<Workplace*> workplaces;
    if (Archive::is_saving::value)
    {
        // A copy of the pointers, so the filtering does not shorten the manager's own list.
        workplaces = mWorkplaces;
        keepSavedWorkplaces(workplaces);
    }
    SavedCollection<std::list<Workplace*>> saved(workplaces);
    if (Archive::is_saving::value)
    {
        archive& make_nvp("workplaces", saved);
        return;
    }
    // Until they are listed the workplaces read are this record's to free; one named twice is freed once.
    SavedClaims& claims = SavedClaims::of(archive);
    std::vector<Workplace*> mine;
    try
    {
        archive& make_nvp("workplaces", saved);
        for (Workplace* workplace : workplaces)
        {
            // A repeated pointer fails its second claim. For a record naming A twice, A goes into
            // mine once, the second A throws, and the handler below deletes A once.
            if (!workplace || !claims.claim(workplace))
                QOR_THROW("Bad saved workplaces: one is missing or named twice");
            mine.push_back(workplace);
        }
    }
    catch (...)
    {
        // The error may come before or part way through the claiming, so what is left is claimed
        // here. Those already in mine are refused and not added again.
        for (Workplace* workplace : workplaces)
        {
            if (claims.claim(workplace))
                mine.push_back(workplace);
        }
        for (Workplace* workplace : mine)
            delete workplace;
        throw;
    }
    // Reached only when the whole record was read, so a failed load leaves the manager's lists
    // untouched. The icons are not made here but in restoreWorkplaces().
    for (Workplace* workplace : workplaces)
    {
        workplace->setManager(this, mpPicking);
        mWorkplaceIds.insert(workplace->getId());
        listForSteps(workplace);
    }
    // Moves the entries behind the workplaces already listed, without copying.
    mWorkplaces.splice(mWorkplaces.end(), workplaces);
}

// The template's body is in this source file, so each archive type used elsewhere has to be
// instantiated here; another one would fail to link.
template void WorkManager::serialize(boost::archive::text_oarchive&, unsigned int);
template void WorkManager::serialize(CheckedTextIArchive&, unsigned int);

} // namespace Game
