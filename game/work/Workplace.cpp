/*
 * Keeps a workplace's job, assigned workers, entries and icons in step with each other. A job
 * comes in through setJob, which also posts it, or through assignJob, which only installs it; step
 * then updates it and, once it has finished, advanceJob asks the listener for a follow-up. Events
 * from jobs and workers pass through the workplace to the listener, which may be null. An Entry
 * wraps a navigation node and hands out the waiting spots beside it. The job icon and the listener
 * must be in place before setJob, and the terrain must exist while entries are added or removed.
 */
#include "game/work/Workplace.h"

#include "game/core/CheckedTextIArchive.h"
#include "game/core/SavedCollection.h"

#include "game/core/GameplayHub.h"
#include "game/design/RuleTables.h"
#include "game/entity/WorkplaceListener.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/work/GoRegularWorkAssignment.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/PickableRegistry.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"

#include <OgreSceneNode.h>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game
{

namespace
{
/// Entries this far or farther count as out of reach.
const float kEntryReach = 666.0f;
/// The job icon faces a quarter turn away from its node.
const Ogre::Degree kJobIconYaw(-90.0f);

// Drops the height, so world Z becomes the y of the 2D vector: (3, 7, 5) gives (3, 5).
Ogre::Vector2 ground(const Ogre::Vector3& v)
{
    return Ogre::Vector2(v.x, v.z);
}

NavGraph& terrainGraph()
{
    return Terrain::single().getNavGraph();
}

Workplace::Id nextWorkplaceId()
{
    // A plain counter without a lock, hence the single thread. Counting up before returning makes
    // the first id 1.
    static Workplace::Id sLast = 0;
    return ++sLast;
}

} // namespace

// ---------------------------------------------------------------------------
// Entry

const float Entry::kSpotSpacing = 0.85f;
// The square of half a unit, to be compared with squared distances only.
const float Entry::kAtSpotSquaredDistance = 0.25f;

// The spots are worked out once, from the node's position at this moment; moving the node later
// does not move them.
Entry::Entry(NavNode* nn, const Ogre::Quaternion& orientation, float weight, const Ogre::Vector2& offset)
    : mpNavNode(nn), mOrientNotSet(false), mOrientation(orientation), mWeight(weight)
{
    QOR_ASSERT(nn != NULL);
    buildSpots(offset);
}

// The orientation stays at identity here, so the spots line up along world Z. mOrientNotSet keeps
// that identity from being taken for a real direction.
Entry::Entry(NavNode* nn, float weight, const Ogre::Vector2& offset)
    : mpNavNode(nn), mOrientNotSet(true), mWeight(weight)
{
    QOR_ASSERT(nn != NULL);
    buildSpots(offset);
}

Entry::~Entry()
{
    // While the terrain exists, removeEntries takes the node out of the graph and unlinks it
    // before the entry is deleted.
    delete mpNavNode;
}

void Entry::buildSpots(const Ogre::Vector2& offset)
{
    const Ogre::Vector3 across = mOrientation * Ogre::Vector3::UNIT_Z;
    const Ogre::Vector2 step = ground(across) * kSpotSpacing;
    for (int i = 1; i <= kWaitingSpots; ++i)
    {
        // -1, +1, -2, +2, ...: a line across the way in, alternating sides.
        const int k = (i % 2 == 1) ? -((i + 1) / 2) : (i + 1) / 2;
        // k is never 0, so the middle of the line stays free. With eight spots k ends at -4 and
        // +4, which is 4 * 0.85 = 3.4 units to each side for a level orientation. Lower indices
        // lie nearer the middle; takeWaitingSpot and getWaitOffset rely on that order.
        mSpots[i - 1].position = mpNavNode->getPosition() + offset + step * static_cast<float>(k);
    }
}

// The entry's own node is not asked whether it is enabled. A node without links makes the entry
// unavailable.
bool Entry::isAvailable() const
{
    const std::vector<NavNode*>& links = mpNavNode->viewLinks();
    return std::any_of(links.begin(), links.end(), [](const NavNode* n) { return n->isEnabled(); });
}

const Ogre::Vector2& Entry::getPosition() const
{
    return mpNavNode->getPosition();
}

// The X axis points along the way in, at right angles to the Z axis on which buildSpots lays the
// spots.
Ogre::Vector2 Entry::getDirection() const
{
    QOR_ASSERT(!mOrientNotSet);
    return ground(mOrientation * Ogre::Vector3::UNIT_X).normalisedCopy();
}

// The worker is read only when the entry has no orientation, and must not be null then.
Ogre::Vector2 Entry::getDirection(const Worker* worker) const
{
    return mOrientNotSet ? worker->getDirection2D() : getDirection();
}

// The worker must not be null, because a null occupant marks a free spot. The returned reference
// points into mSpots and lasts as long as the entry.
const Ogre::Vector2& Entry::takeWaitingSpot(Worker* worker, int& index)
{
    QOR_ASSERT(!mSpots.empty());
    // The spot already held is looked for first, so that repeated calls give the same answer.
    // Without this pass a worker holding spot 0 would take spot 1 as well on his next call.
    for (int i = 0; i < kWaitingSpots; ++i)
    {
        if (mSpots[i].occupant == worker)
        {
            index = i;
            return mSpots[i].position;
        }
    }
    for (int i = 0; i < kWaitingSpots; ++i)
    {
        if (!mSpots[i].occupant)
        {
            mSpots[i].occupant = worker;
            index = i;
            return mSpots[i].position;
        }
    }
    // A draw of 0.4 gives 3.2 and so spot 3; the minimum keeps a draw of exactly 1 from giving
    // index 8. The displaced worker is not told: his next call looks for a spot again and may push
    // out someone else.
    index = std::min(static_cast<int>(std::floor(QOR::rand01() * kWaitingSpots)), kWaitingSpots - 1);
    mSpots[index].occupant = worker;
    return mSpots[index].position;
}

// Not a mere query: the first call claims a spot for the worker.
const Ogre::Vector2& Entry::getWaitPosition(Worker* worker)
{
    QOR_ASSERT_MSG(worker != nullptr, pWorker);
    int index = 0;
    return takeWaitingSpot(worker, index);
}

// Claims a spot too if the worker has none yet.
Ogre::Vector2 Entry::getWaitOffset(Worker* worker)
{
    int index = 0;
    takeWaitingSpot(worker, index);
    // Indices 0 and 1 are the two spots nearest the middle, k = -1 and k = +1.
    if (index < 2)
        return Ogre::Vector2::ZERO;
    return getDirection(worker) * 0.5f;
}

// Also claims a spot, so a worker who lost his is measured against the new one. The limit itself
// does not count: 0.4 units away gives 0.16 and is there, 0.5 gives 0.25 and is not.
bool Entry::isWorkerAtWaitPosition(Worker* worker)
{
    QOR_ASSERT_MSG(worker != nullptr, pWorker);
    int index = 0;
    const Ogre::Vector2& spot = takeWaitingSpot(worker, index);
    return spot.squaredDistance(worker->getPosition2D()) < kAtSpotSquaredDistance;
}

// removeWorker and onWorkerLeft leave the spots alone, so a worker who has gone stays an occupant
// until he is displaced or this runs.
void Entry::releaseSpots()
{
    for (WaitingSpot& spot : mSpots)
        spot.occupant = nullptr;
}

// ---------------------------------------------------------------------------
// Workplace

Workplace::Workplace() : mId(nextWorkplaceId()) {}

// Starts without job, icons or listener; setJobIcon and setListener have to follow before setJob.
Workplace::Workplace(int type, const std::string& nodeName, WorkManager* manager, PickableRegistry* picking)
    : mId(nextWorkplaceId()), mType(type), mNodeName(nodeName), mpManager(manager), mpPicking(picking)
{
}

// Deletes the job without cancelling assignments or telling the listener; removeJob is the one
// that does both.
Workplace::~Workplace()
{
    if (Terrain::singlePtr())
        removeEntries();
    else
        deleteEntries(); // the graph is gone with the terrain: nothing left to unlink from
    delete mpJob;
    // However the workplace goes (removed, or with the farm), its icon leaves picking and the hover first.
    destroyJobIcon();
    delete mpQueryIcon;
}

void Workplace::setJob(Job* job)
{
    QOR_ASSERT(job != NULL);
    // Checked before anything changes, so after the exception both the old job and the caller's
    // new one are as they were.
    if (mpJob)
        QOR_THROW("Trying to replace job: " + GameEnums::workTypeName(mpJob->getWorkType()));
    QOR_ASSERT(mpListener != NULL);
    assignJob(job);
    JobIcon* pJobIcon = mpJobIcon;
    QOR_ASSERT(pJobIcon);
    GameplayHub::single().fireJobPosted(job->getWorkType(), job->getNameKey(), getJobIconPosition());
    mpListener->onJobStarted(job);
    // onJobStarted can lead back to removeJob or advanceJob, which delete the job. Its maximum is
    // therefore read only while it is still the installed one.
    if (mpJob == job)
        pJobIcon->setWorkerCount(0, job->getMaxWorkers());
}

// Overwrites the job pointer without deleting the former job, so the field must be empty or its
// job held elsewhere; advanceJob clears it first and keeps the old job itself. During loading
// there is neither manager nor icon, and only the job and its link back are set.
void Workplace::assignJob(Job* job)
{
    mpJob = job;
    if (job)
    {
        // A follow-up job gets a number of its own, so its waiting time does not count from the
        // job before it.
        mJobPostOrder = mpManager ? mpManager->nextJobPostOrder() : 0;
        job->setWorkplace(this);
        noteStepDue();
    }
    if (!mpJobIcon)
        return;
    // A shown icon shrinks out first; it grows in again with the new work by itself.
    mpJobIcon->hide(false);
    if (!job)
        return;
    mpJobIcon->setWorkType(job->getWorkType());
    mpJobIcon->setWorkerCount(0, job->getMaxWorkers());
    mpJobIcon->show();
}

// Decides both what serialize writes and what resetForNewDay keeps, so a change here alters saved
// games and the turn of the day together.
Job* Workplace::getSavedJob() const
{
    if (mpJob && mpJob->getAttributes().serializable && mpJob->hasActivities())
        return mpJob;
    return nullptr;
}

void Workplace::removeJob()
{
    // Cancelling an assignment takes its worker off the list, so the walk is over a copy.
    const std::vector<Worker*> workers = std::move(mWorkers);
    // A moved-from vector has no promised content, so it is emptied explicitly. If a cancelled
    // assignment calls removeWorker, that finds nothing to erase but still tells the listener.
    mWorkers.clear();
    for (Worker* worker : workers)
        worker->cancelAssignment(false);
    // The listener hears of it while the job still exists; it must not keep the pointer beyond the
    // call.
    if (mpListener)
        mpListener->onJobCancelled(mpJob);
    delete mpJob;
    mpJob = nullptr;
    if (mpJobIcon)
        mpJobIcon->hide(true);
}

void Workplace::setListener(WorkplaceListener* listener)
{
    mpListener = listener;
    if (mpJob && mpJob->getWorkplace() == this)
        mpJob->refreshProgressListener();
}

// A loaded workplace has no manager until setManager, so the assignJob of loading notes nothing.
void Workplace::noteStepDue()
{
    if (mpManager)
        mpManager->noteStepDue(this);
}

void Workplace::step()
{
    if (!mpJob)
        return;
    mpJob->update();
    // The update can lead back to removeJob, which clears mpJob, so the pointer is tested again.
    if (mpJob && mpJob->isFinished())
        advanceJob();
}

void Workplace::advanceJob()
{
    Job* old = mpJob;
    // Cleared before the listener is asked, so that it may call setJob from onJobFinished; with
    // the old job still in place setJob would throw. getJob therefore returns null during that
    // call.
    mpJob = nullptr;
    Job* next = mpListener ? mpListener->onJobFinished(old) : nullptr;
    if (next)
    {
        // The owner hears of the follow-up before the workplace holds it.
        if (mpListener)
            mpListener->onJobStarted(next);
        // A listener that hands over a follow-up must not have installed another job on the side,
        // since assignJob would overwrite it.
        QOR_ASSERT((next == NULL) || (mpJob == NULL));
        assignJob(next);
    }
    else if (!mpJob)
    {
        // Reached only when no follow-up came and the listener installed nothing itself; the call
        // then just hides the icon.
        assignJob(nullptr);
    }
    // Deleted last, because the listener receives the old job in onJobFinished and may still use
    // it while making the next one.
    delete old;
}

Activity* Workplace::findNextActivity(Worker* worker)
{
    // A finished job stays installed until the next step replaces it; workers asking in between
    // get nothing.
    if (!mpJob || mpJob->isFinished())
        return nullptr;
    return mpJob->findNextActivity(worker);
}

// Counts assigned workers, including those still on their way: with a maximum of 3, three assigned
// and one arrived is full.
bool Workplace::isFull() const
{
    // At or past the maximum: a maximum that shrank below the workers there lets nobody else in.
    return !mpJob || static_cast<int>(mWorkers.size()) >= mpJob->getMaxWorkers();
}

WorkerAssignment* Workplace::createWorkerAssignment()
{
    return mpListener ? mpListener->createWorkerAssignment() : nullptr;
}

WorkerAssignment* Workplace::createRegularWorkAssignment()
{
    if (isFull())
        return nullptr;
    return new GoRegularWorkAssignment(this);
}

// Neither the maximum nor a duplicate is checked here; callers ask isFull beforehand.
void Workplace::addWorker(Worker* worker)
{
    mWorkers.push_back(worker);
    refreshWorkerCount();
    if (mpListener)
        mpListener->onWorkerAdded(mType, worker);
}

// Erases every occurrence and keeps the order of the rest. The count of workers on the place is
// separate and changes in onWorkerLeft.
void Workplace::removeWorker(Worker* worker)
{
    mWorkers.erase(std::remove(mWorkers.begin(), mWorkers.end(), worker), mWorkers.end());
    refreshWorkerCount();
    if (mpListener)
        mpListener->onWorkerRemoved(worker);
}

void Workplace::onWorkerArrived(Worker* worker)
{
    ++mNumWorkersOnPlace;
    // For a job without activities the listener gets this extra call first. It may clear the
    // listener or the job, so the listener is tested again below, and onWorkerEntered can receive
    // a null job.
    if (mpListener && mpJob && !mpJob->hasActivities())
        mpListener->onWorkerArrived(mpJob, worker);
    if (mpListener)
        mpListener->onWorkerEntered(mpJob, worker);
}

// Needs an earlier onWorkerArrived since the last resetForNewDay, which sets the count to 0.
void Workplace::onWorkerLeft(Worker* worker)
{
    --mNumWorkersOnPlace;
    QOR_ASSERT(mNumWorkersOnPlace >= 0);
    if (mpListener)
        mpListener->onWorkerLeft(worker);
}

void Workplace::resetForNewDay()
{
    mNumWorkersOnPlace = 0;
    // The job goes first: removing it cancels the assignments of the workers still listed.
    if (mpJob)
    {
        if (getSavedJob())
        {
            mpJob->reset();
            // The count is given as 0 directly, because mWorkers is emptied only further down and
            // refreshWorkerCount would still show the old workers.
            if (mpJobIcon)
                mpJobIcon->setWorkerCount(0, mpJob->getMaxWorkers());
        }
        else
        {
            removeJob();
        }
    }
    // With a kept job the workers are simply forgotten; their assignments are not cancelled here.
    mWorkers.clear();
    for (Entry* entry : mEntries)
        entry->releaseSpots();
}

void Workplace::onActivityProgress(Activity* activity)
{
    if (mpListener)
        mpListener->onActivityProgress(activity);
}

void Workplace::onActivityStarted(Activity* activity, Worker* worker)
{
    if (mpListener)
        mpListener->onActivityStarted(activity, worker);
}

void Workplace::onWorkerAtSpot(Activity* activity, Worker* worker, ActivitySpot* spot)
{
    if (mpListener)
        mpListener->onWorkerAtSpot(activity, worker, spot);
}

void Workplace::onActivityFinished(Activity* activity)
{
    if (mpListener)
        mpListener->onActivityFinished(activity);
    // The listener may have removed the job or the icon by now; refreshWorkerCount tests both.
    refreshWorkerCount();
}

void Workplace::onGroupFinished(ActivityGroup* group)
{
    refreshWorkerCount();
    if (mpListener)
        mpListener->onProductDone(group);
}

void Workplace::onActivityAnimEvent(Activity* activity, const std::string& name, const std::string& argument)
{
    if (mpListener)
        mpListener->onActivityAnimEvent(activity, name, argument);
}

void Workplace::bindActivityMode(Activity* activity, WorkerStateMode* mode)
{
    if (mpListener)
        mpListener->bindActivityMode(activity, mode);
}

void Workplace::refreshWorkSpots()
{
    if (!mpListener)
        return;
    mpListener->refreshWorkSpots();
    if (mpJobIcon)
        mpJobIcon->startSpinning();
}

// Stops the spinning that refreshWorkSpots started. Without a listener neither method touches the
// icon.
void Workplace::resetWorkSpots()
{
    if (!mpListener)
        return;
    mpListener->resetWorkSpots();
    if (mpJobIcon)
        mpJobIcon->stopSpinning();
}

// The listener hears of every call, the gameplay hub only when the critical amount is reached.
void Workplace::onJobCritical(Job* job, bool reached)
{
    QOR_ASSERT(mpJobIcon);
    if (mpListener)
        mpListener->onJobCritical(job, reached);
    if (reached)
        GameplayHub::single().fireJobCritical(job, job->getWorkType(), getJobIconPosition());
}

void Workplace::addEntry(Entry* en)
{
    QOR_ASSERT(en != NULL);
    QOR_ASSERT(en->getNavNode() != NULL);
    // The node has to be linked beforehand: isAvailable looks only at the linked nodes.
    QOR_ASSERT(en->getNavNode()->numLinks() > 0);
    terrainGraph().addEntryNode(en->getNavNode());
    mEntries.push_back(en);
}

void Workplace::removeEntries()
{
    NavGraph& graph = terrainGraph();
    for (Entry* entry : mEntries)
    {
        graph.removeEntryNode(entry->getNavNode());
        // Unlinked before the entries are deleted, so that no neighbour keeps a link to a deleted
        // node.
        entry->getNavNode()->unlinkAll();
    }
    deleteEntries();
}

// Leaves the graph untouched, so while the terrain exists removeEntries is the way to go.
void Workplace::deleteEntries()
{
    for (Entry* entry : mEntries)
        delete entry;
    mEntries.clear();
}

// Ignores availability. Squared distances give the same order without a square root, and of
// equally near entries the first in the list wins.
Entry* Workplace::getClosestEntry(const Ogre::Vector2& point) const
{
    Entry* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Entry* entry : mEntries)
    {
        const float distance = entry->getPosition().squaredDistance(point);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = entry;
        }
    }
    return best;
}

Entry* Workplace::getClosestAvailableEntry(const Ogre::Vector2& point) const
{
    QOR_ASSERT(mEntries.size() != 0);
    Entry* best = nullptr;
    float bestDistance = kEntryReach;
    for (Entry* entry : mEntries)
    {
        if (!entry->isAvailable())
            continue;
        // A true distance, since kEntryReach is a length: comparing squared values with 666 would
        // end the reach at about 25.8 units.
        const float distance = entry->getPosition().distance(point);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = entry;
        }
    }
    return best;
}

// Unlike getClosestAvailableEntry it has no limit of reach and accepts an empty list.
Entry* Workplace::getNearestAvailableEntry(const Ogre::Vector2& point) const
{
    Entry* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Entry* entry : mEntries)
    {
        if (!entry->isAvailable())
            continue;
        const float distance = entry->getPosition().squaredDistance(point);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = entry;
        }
    }
    return best;
}

std::vector<Entry*> Workplace::getAvailableEntriesByDistance(const Ogre::Vector2& point) const
{
    std::vector<std::pair<float, Entry*>> near;
    for (Entry* entry : mEntries)
    {
        const float distance = entry->getPosition().distance(point);
        if (entry->isAvailable() && distance < kEntryReach)
            near.emplace_back(distance, entry);
    }
    // Compares distances only, since comparing whole pairs would order ties by address. Entries A,
    // B, C at 5, 3, 5 come out as B, A, C, and the first is the one getClosestAvailableEntry would
    // choose.
    std::stable_sort(
        near.begin(), near.end(),
        [](const std::pair<float, Entry*>& a, const std::pair<float, Entry*>& b) { return a.first < b.first; });
    std::vector<Entry*> entries;
    entries.reserve(near.size());
    for (const auto& item : near)
        entries.push_back(item.second);
    return entries;
}

// A job installed earlier does not show on the new icon by itself; updateJobIcon passes it on.
void Workplace::setJobIcon(JobIcon* icon)
{
    QOR_ASSERT(icon != NULL);
    QOR_ASSERT(mpJobIcon == NULL);
    mpJobIcon = icon;
}

void Workplace::setQueryIcon(QueryIcon* icon)
{
    QOR_ASSERT(icon != NULL);
    QOR_ASSERT(mpQueryIcon == NULL);
    mpQueryIcon = icon;
}

void Workplace::placeJobIcon(const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    QOR_ASSERT(mpJobIcon != NULL);
    mpJobIcon->setPosition(position);
    mpJobIcon->setOrientation(orientation);
    // Comes after setOrientation, which would otherwise overwrite the quarter turn.
    mpJobIcon->yaw(kJobIconYaw);
}

void Workplace::placeQueryIcon(const Ogre::Vector3& position, const Ogre::Quaternion& orientation)
{
    if (!mpQueryIcon)
        return;
    Ogre::SceneNode* node = mpQueryIcon->getNode();
    node->setPosition(position);
    node->setOrientation(orientation);
    node->yaw(kJobIconYaw);
}

// Shows 0 workers whatever mWorkers holds, and does not make a hidden icon appear;
// refreshWorkerCount gives the real number.
void Workplace::updateJobIcon()
{
    if (!mpJob || !mpJobIcon)
        return;
    mpJobIcon->setWorkType(mpJob->getWorkType());
    mpJobIcon->setWorkerCount(0, mpJob->getMaxWorkers());
}

void Workplace::destroyJobIcon()
{
    // Cleared even when there is no icon, so a workplace saved after this has an empty node name.
    mNodeName.clear();
    if (!mpJobIcon)
        return;
    // Picking has to let go of the icon while the pointer is still valid.
    if (mpPicking)
        mpPicking->forgetPickable(mpJobIcon);
    delete mpJobIcon;
    // Forgotten at once, so that nothing reaches the deleted icon and the destructor does not delete it again.
    mpJobIcon = nullptr;
}

void Workplace::setQueryIconVisible(bool visible)
{
    if (mpQueryIcon)
        mpQueryIcon->setVisible(visible);
}

bool Workplace::isQueryIconVisible() const
{
    return mpQueryIcon && mpQueryIcon->isVisible();
}

Ogre::Vector2 Workplace::getJobIconPosition() const
{
    QOR_ASSERT(mpJobIcon);
    // The icon of a fishpond, bushes, a prop or a building hangs below its scene node: its own position is
    // the node's offset, and only the world's position says where the work is.
    return ground(mpJobIcon->getRootNode()->_getDerivedPosition());
}

void Workplace::refreshWorkerCount()
{
    if (mpJobIcon && mpJob)
        mpJobIcon->setWorkerCount(static_cast<int>(mWorkers.size()), mpJob->getMaxWorkers());
}

// One body for both directions. The order type, job, nodeName is the text format itself, so
// reordering the statements would break existing saves.
template <class Archive>
void Workplace::serialize(Archive& archive, unsigned int version)
{
    using boost::serialization::make_nvp;
    // A job that is not to be saved is written as null, so the workplace loads without one.
    Job* job = Archive::is_saving::value ? getSavedJob() : nullptr;
    if (Archive::is_loading::value)
    {
        SavedClaims::of(archive).note(this);
        // Comes before the first field is read, as a newer record could be laid out differently.
        refuseNewerRecord(version, 0, "a workplace");
    }
    archive& make_nvp("type", mType);
    // Only types 1 and 2 are accepted from an archive; a 4, for example, throws.
    if (Archive::is_loading::value && mType != WT_TILE_CONTENT && mType != WT_BUILDING)
        QOR_THROW("Bad saved workplace: type " + std::to_string(static_cast<int>(mType)));
    archive& make_nvp("job", job);
    if (Archive::is_loading::value)
        SavedClaims::of(archive).expect(job, "a workplace");
    // A job that another workplace of the archive holds stays that one's.
    if (Archive::is_loading::value && job && !SavedClaims::of(archive).claim(job))
        QOR_THROW("Bad saved workplace: its job belongs to another workplace");
    // Installed only after the claim succeeded. If a check above throws, mpJob is still null and
    // the destructor does not delete a job that another workplace owns.
    if (Archive::is_loading::value)
        assignJob(job);
    archive& make_nvp("nodeName", mNodeName);
}

// The template's body is visible only in this source file, so each archive type in use must be
// instantiated here; another one would fail to link.
template void Workplace::serialize(boost::archive::text_oarchive&, unsigned int);
template void Workplace::serialize(CheckedTextIArchive&, unsigned int);

} // namespace Game
