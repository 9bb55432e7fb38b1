/*
 * Drives a unit of work in steps: a change raises a flag and tells the workplace that a step is
 * due, and the next update() walks the activities, counts and reports the newly finished ones and
 * ends the job when the counts meet. Workers draw on the same activity list through a nearest-spot
 * search, in which group reservations decide who may take what. Activities and groups point at one
 * another and are held by raw pointers, so deleting, reserving and loading must keep both lists
 * and the reservation map in step. The job must be installed at a workplace before its finished
 * activities are handled, because the workplace hears of them first.
 */
#include "game/work/Job.h"

#include "game/core/CheckedTextIArchive.h"
#include "game/core/GameplayHub.h"
#include "game/core/SavedCollection.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "game/entity/WorkplaceListener.h"
#include "game/work/Activity.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/vector.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <typeinfo>

namespace Game
{

namespace
{
/// The W_ name of a work type, or its number when it has none.
std::string workTypeText(int workType)
{
    const GameEnums::NameTable& names = GameEnums::gWorkTypes;
    for (const auto& entry : names)
        if (entry.second == workType)
            return entry.first;
    return std::to_string(workType);
}

/// Whether the number is one of the work types.
bool isWorkType(int workType)
{
    // Both ends count as valid, so W_NONE passes here; when loading, it is then up to
    // findAttributes() to refuse a type without a row.
    return workType >= W_NONE && workType <= W_LAST;
}

// Being finished runs ahead of being handled. If two activities of a group finish in one step,
// this is false while the first is handled and true for the second.
bool isEveryFinishHandled(const ActivityGroup& group)
{
    const std::vector<Activity*>& activities = group.getActivities();
    return std::all_of(activities.begin(), activities.end(), [](const Activity* a) { return a->isFinishHandled(); });
}
} // namespace

// Until serialize() has found the attribute row, getAttributes() asserts, and with it
// addActivity() and getMaxWorkers().
Job::Job() = default;

Job::Job(WorkType workType) : mWorkType(workType)
{
    findAttributes();
}

// Listeners are told first, while the activities and groups they may hold pointers to still exist.
Job::~Job()
{
    // A job taken off its workplace unfinished ends no walk of its own: whoever still watches it hears it go.
    mListeners.forEach([this](Listener* listener) { listener->onJobDestroyed(this); });
    deleteActivities();
    deleteGroups();
}

void Job::findAttributes()
{
    mpAttributes = GameDesignData::single().getRuleTables().findJobAttributes(mWorkType);
    if (!mpAttributes)
        QOR_THROW("No job attributes for work type: " + workTypeText(mWorkType));
}

const JobAttributes& Job::getAttributes() const
{
    QOR_ASSERT(mpAttributes != NULL);
    return *mpAttributes;
}

// Leaves the counts, the progress and the reservations alone; the callers reset what they need.
void Job::deleteActivities()
{
    for (Activity* activity : mActivities)
        delete activity;
    mActivities.clear();
    // The groups only point at the activities; none of them may outlive the list.
    for (ActivityGroup* group : mActGroups)
        group->forgetActivities();
}

void Job::deleteGroups()
{
    for (ActivityGroup* group : mActGroups)
        delete group;
    mActGroups.clear();
    // The map points at the groups just deleted; a remaining entry would make getReservedGroup()
    // return a dead group.
    mReservations.clear();
}

void Job::addActivity(Activity* activity)
{
    QOR_ASSERT_MSG(activity != NULL, act != NULL);
    activity->setOwner(this);
    mActivities.push_back(activity);
    // A new activity changes the counts and may itself be finished already, so the next update()
    // has to look again.
    mUnhandled = true;
    noteStepDue();
    if (!mOverride)
        ++mTasks;
    const int perActivity = getAttributes().amountPerActivity;
    // Each activity raises the limit: at 5 per activity, three activities give 15. A rate of zero
    // or less leaves the limit as it was set by other means.
    if (perActivity > 0)
        mCriticalLimit += perActivity;
}

// No step is marked due, since update() walks activities and a group alone gives it nothing to
// handle.
void Job::addActivityGroup(ActivityGroup* group)
{
    mActGroups.push_back(group);
}

void Job::clear()
{
    deleteActivities();
    deleteGroups();
    mCriticalLimit = 0;
    mCriticalAmount = 0;
}

// Groups, reservations and critical amounts stay. Both counts are now 0 and therefore equal, but
// update() returns early on an empty list, so the job does not finish from this.
void Job::clearActivities()
{
    deleteActivities();
    mTasks = 0;
    mFinTasks = 0;
    mProgress = 0.0f;
    mUnhandled = true;
    noteStepDue();
}

// Listeners are dropped without being called. The groups' reserved flags and the map must be
// cleared together: a flag left set would trip the assert in reserveGroup() and keep the group
// from all other workers.
void Job::reset()
{
    mListeners.clear();
    for (Activity* activity : mActivities)
        activity->reset();
    for (ActivityGroup* group : mActGroups)
        group->setReserved(false);
    mReservations.clear();
}

Activity* Job::getActivityByTag(int tag) const
{
    for (Activity* activity : mActivities)
        if (activity->getTag() == tag)
            return activity;
    return nullptr;
}

int Job::getMaxWorkers() const
{
    QOR_ASSERT(mWorkType != W_NONE);
    // The row decides from three facts: whether there are groups, how many are still open, and the
    // tasks left, such as 10 counted minus 4 finished, giving 6.
    return getAttributes().maxWorkersFor(!mActGroups.empty(), countOpenGroups(), mTasks - mFinTasks);
}

int Job::countOpenGroups() const
{
    int open = 0;
    for (const ActivityGroup* group : mActGroups)
        open += group->isFinished() ? 0 : 1;
    return open;
}

// The map has room for one group per worker, so a worker must give up his old group through
// releaseGroup() before he takes another.
void Job::reserveGroup(ActivityGroup* actGroup, Worker* worker)
{
    QOR_ASSERT(!actGroup->isReserved());
    actGroup->setReserved(true);
    mReservations[worker] = actGroup;
}

void Job::releaseGroup(Worker* worker)
{
    const auto it = mReservations.find(worker);
    if (it == mReservations.end())
        return;
    it->second->setReserved(false);
    mReservations.erase(it);
}

ActivityGroup* Job::getReservedGroup(Worker* worker) const
{
    const auto it = mReservations.find(worker);
    return it == mReservations.end() ? nullptr : it->second;
}

// The second search skips every reserved group, the worker's own included. While his group is
// untouched and no entry activity is ready, its other activities thus stay out of reach and he
// gets work from elsewhere in the job.
Activity* Job::findNextActivity(Worker* worker)
{
    if (mNoCash)
        return nullptr;
    QOR_ASSERT(worker != NULL);
    if (ActivityGroup* group = getReservedGroup(worker))
    {
        if (Activity* activity = findNextActivity(worker, group))
            return activity;
    }
    return findNextActivity(worker, nullptr);
}

Activity* Job::findNextActivity(Worker* worker, ActivityGroup* group)
{
    if (mNoCash)
        return nullptr;
    // An untouched group must be begun at its entry activities. Otherwise the whole job is walked
    // and the test below picks out the group's own.
    const std::vector<Activity*>& candidates =
        group && group->isUntouched() ? group->getEntryActivities() : mActivities;
    const Ogre::Vector2 workerPos = worker->getPosition2D();
    float bestDistance = std::numeric_limits<float>::infinity();
    Activity* best = nullptr;
    for (Activity* activity : candidates)
    {
        if (!activity->isReady())
            continue;
        const ActivityGroup* own = activity->getGroup();
        // With a group given, only membership counts, not the reserved flag, because the caller
        // passes the group the worker himself holds.
        const bool qualifies = group ? own == group : (!own || !own->isReserved());
        if (!qualifies)
            continue;
        for (const ActivitySpot* spot : activity->getSpots())
        {
            // Squared distances sort like real ones and save the root: 3 and 4 units compare as 9
            // and 16. On a tie the earlier activity stays, and one without spots is never chosen.
            const float distance = spot->getPosition().squaredDistance(workerPos);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = activity;
            }
        }
    }
    return best;
}

void Job::addListener(Listener* listener)
{
    QOR_ASSERT(listener != NULL);
    if (mWorkType == W_COOK)
    {
        QOR_LOG(QOR::classChannel(typeid(*this)), "cooking addListener: ", QOR::LL_REPORT);
        QOR_LOG(QOR::classChannel(typeid(*this)), QOR::classChannel(typeid(*listener)), QOR::LL_REPORT);
    }
    mListeners.add(listener);
}

void Job::removeListener(Listener* listener)
{
    QOR_ASSERT(listener != NULL);
    if (mWorkType == W_COOK)
    {
        QOR_LOG(QOR::classChannel(typeid(*this)), "cooking removeListener: ", QOR::LL_REPORT);
        QOR_LOG(QOR::classChannel(typeid(*this)), QOR::classChannel(typeid(*listener)), QOR::LL_REPORT);
    }
    mListeners.remove(listener);
}

// A job not yet installed has nobody to tell; mUnhandled stays set until its first update().
void Job::noteStepDue()
{
    if (mpPlace)
        mpPlace->noteStepDue();
}

// Only marks the work. The workplace and the listeners are called later from update(), not from
// within the activity that is just finishing.
void Job::noteActivityFinished()
{
    mUnhandled = true;
    noteStepDue();
}

void Job::update()
{
    // The test for an empty list also keeps a job without activities, whose counts are both 0,
    // from finishing at once.
    if (mFinished || mActivities.empty() || !mUnhandled)
        return;
    // Cleared before the walk: an activity that finishes while the owner
    // hears of another is handled at the next step, as it always was.
    mUnhandled = false;
    // By index: the owner may add activities while it hears of a finished one.
    for (std::size_t i = 0; i < mActivities.size(); ++i)
    {
        Activity* activity = mActivities[i];
        if (!activity->isFinished() || activity->isFinishHandled())
            continue;
        if (activity->isTask())
            ++mFinTasks;
        // Must be set before the handling: the group is reported when all its activities are
        // marked, so the last one would otherwise hold its own group back.
        activity->setFinishHandled();
        handleFinishedActivity(activity);
    }
    // A job that counts no tasks has no share to show; it must not divide by zero.
    mProgress = mTasks > 0 ? static_cast<float>(mFinTasks) / static_cast<float>(mTasks) : 0.0f;
    // With 3 of 4 tasks done the progress is 0.75 and the job goes on; the fourth ends it. A job
    // that has activities but counts no tasks ends at its next update, as 0 equals 0.
    if (mFinTasks == mTasks)
        finish();
}

void Job::handleFinishedActivity(Activity* activity)
{
    QOR_ASSERT(mpPlace != NULL);
    mpPlace->onActivityFinished(activity);
    // Activities of one group finished in the same step are handled one by one:
    // the group is reported with the last of them, once.
    ActivityGroup* group = activity->getGroup();
    if (group && group->isFinished() && isEveryFinishHandled(*group))
        mpPlace->onGroupFinished(group);
    mListeners.forEach([activity](Listener* listener) { listener->onActivityEnded(activity); });
    for (const Activity* trigAct : activity->getPrerequisites())
        QOR_ASSERT(trigAct->isFinished());
    // Waiting activities are checked last, after the workplace and the listeners have reacted.
    // Unlike the loop in update(), this one holds iterators, so checkPrerequisites() must not add
    // activities to the job.
    for (Activity* other : mActivities)
        if (other->isWaiting())
            other->checkPrerequisites();
}

void Job::finish()
{
    const auto channel = [this] { return QOR::classChannel(typeid(*this)); };
    QOR_LOG(channel(), "Job finished " + workTypeText(mWorkType) + " " + QOR::addressText(this), QOR::LL_REPORT);
    if (mFinished)
        QOR_LOG(channel(), "Job already finished!!!", QOR::LL_WARNING);
    // Set before anyone is told, so listeners already see a finished job with full progress, even
    // when finish() is called directly with tasks still open.
    mFinished = true;
    mProgress = 1.0f;
    noteStepDue();
    if (mListeners.size() > 0)
    {
        QOR_LOG(channel(), "mListeners: " + std::to_string(mListeners.size()), QOR::LL_REPORT);
        mListeners.forEach([this](Listener* listener) { listener->onJobEnded(this); });
    }
    // The hub event carries the icon's position, so the job must still be at a workplace with an
    // icon after the listeners have run.
    const bool hasIcon = mpPlace && mpPlace->getJobIcon();
    QOR_ASSERT_MSG(hasIcon, pJobIcon);
    GameplayHub::single().fireJobFinished(this, mWorkType, mpPlace->getJobIconPosition());
}

// Works in up to two rounds. With 4 activities, 5 per activity and 8 per item, the first limit is
// 20; meeting it warns and raises the limit to 32, and meeting that is final. Without an amount
// per item the first limit is final.
void Job::addCriticalAmount(int amount)
{
    if (mCriticalReached || amount == 0)
        return;
    QOR_ASSERT(mpPlace != NULL);
    mCriticalAmount += amount;
    const bool reached = mCriticalAmount >= mCriticalLimit;
    if (reached)
    {
        ++mCriticalRounds;
        const int followUp = getAttributes().amountPerItem;
        if (mCriticalRounds == 1 && followUp > 0)
        {
            // The first limit only warns; the job turns critical for good at the raised one.
            mCriticalLimit = static_cast<int>(mActivities.size()) * followUp;
            // The workplace hears true although mCriticalReached stays false, so later amounts are
            // still added.
            mpPlace->onJobCritical(this, true);
            return;
        }
        mCriticalReached = true;
        // Cuts off the excess: 30 plus 5 against a limit of 32 is kept as 32.
        mCriticalAmount = mCriticalLimit;
    }
    mpPlace->onJobCritical(this, reached);
}

float Job::getCriticalProgress() const
{
    if (mCriticalReached)
        return 1.0f;
    if (mCriticalLimit == 0)
        return 0.0f;
    return static_cast<float>(mCriticalAmount) / static_cast<float>(mCriticalLimit);
}

// The new count may already be met: with 3 tasks finished, setting 3 ends the job at the next
// update, which is why a step is marked due.
void Job::setTaskCount(int n)
{
    mTasks = n;
    mOverride = true;
    mUnhandled = true;
    noteStepDue();
}

void Job::onActivityProgress(Activity* activity)
{
    QOR_ASSERT(mpPlace != NULL);
    if (mpProgressListener)
        mpProgressListener->onActivityProgress(activity);
}

void Job::setWorkplace(Workplace* place)
{
    mpPlace = place;
    refreshProgressListener();
}

void Job::refreshProgressListener()
{
    // This is a copy, so it must be refreshed whenever the workplace's owner changes; otherwise
    // progress would go on to the former one.
    mpProgressListener = mpPlace ? mpPlace->getListener() : nullptr;
}

int Job::getRankPoints() const
{
    return getAttributes().rankPoints;
}

std::string Job::getNameKey() const
{
    return mNameKey.empty() ? "job/" + GameEnums::workTypeName(mWorkType) : mNameKey;
}

SkillType Job::getSkill() const
{
    return getAttributes().skill;
}

template <class Archive>
void Job::serialize(Archive& archive, unsigned int version)
{
    using boost::serialization::make_nvp;
    // Saving leaves the job as it is: each activity writes itself as a snapshot.
    int workType = mWorkType;
    SavedCollection<std::vector<Activity*>> activities(mActivities);
    SavedCollection<std::vector<ActivityGroup*>> groups(mActGroups);
    if (!Archive::is_loading::value)
    {
        // The loading branch must read the same fields in the same order. Reservations, listeners,
        // critical amounts and mNoCash are not written and start afresh in a loaded job.
        archive& make_nvp("workType", workType) & make_nvp("progress", mProgress) & make_nvp("finished", mFinished) &
            make_nvp("activities", activities) & make_nvp("actGroups", groups) & make_nvp("tasks", mTasks) &
            make_nvp("finTasks", mFinTasks) & make_nvp("override", mOverride);
        return;
    }
    SavedClaims& claims = SavedClaims::of(archive);
    claims.note(this);
    refuseNewerRecord(version, 0, "a job");
    try
    {
        // Read apart from the rest, so that a bad work type is refused before any activity or
        // group is loaded.
        archive& make_nvp("workType", workType);
        // Checked before it is cast: a number beyond the enumeration's values is undefined as one.
        if (!isWorkType(workType))
            QOR_THROW("Bad saved job of work type " + std::to_string(workType) + ": not a work type of the game");
        mWorkType = static_cast<WorkType>(workType);
        findAttributes();
        archive& make_nvp("progress", mProgress) & make_nvp("finished", mFinished) &
            make_nvp("activities", activities) & make_nvp("actGroups", groups) & make_nvp("tasks", mTasks) &
            make_nvp("finTasks", mFinTasks) & make_nvp("override", mOverride);
    }
    catch (...)
    {
        // What the lists hold goes with the job; what they name of others' stays theirs.
        keepClaimedOnly(claims);
        throw;
    }
    // Stands outside the try block because checkLoaded() prunes the lists itself before it throws;
    // pruning a second time would find the job's own entries already claimed.
    checkLoaded(claims);
    // The loaded activities may have finished before the save was taken.
    mUnhandled = true;
    noteStepDue();
}

void Job::keepClaimedOnly(SavedClaims& claims)
{
    // What another record owns, or this list names twice, is not this job's to delete.
    const auto dropUnclaimed = [&claims](auto& items) {
        // The test has an effect: it claims each entry for this job. A list naming A, B and A
        // again keeps A and B, since the second claim on A is refused.
        items.erase(std::remove_if(items.begin(), items.end(), [&claims](const void* p) { return !claims.claim(p); }),
                    items.end());
    };
    dropUnclaimed(mActivities);
    dropUnclaimed(mActGroups);
}

void Job::checkLoaded(SavedClaims& claims)
{
    // The sizes are taken before the pruning, so any dropped entry shows: 5 activities before and
    // 4 after make the load fail.
    const std::size_t activities = mActivities.size();
    const std::size_t groups = mActGroups.size();
    keepClaimedOnly(claims);
    const std::string job = "Bad saved job of work type " + std::to_string(mWorkType) + ": ";
    if (mActivities.size() != activities || mActGroups.size() != groups)
        QOR_THROW(job + "an activity or group is missing or not its own");
    // Compares addresses without looking into the activity, so it can be asked about a pointer
    // that belongs to another job.
    const auto isOwn = [this](const Activity* activity) {
        return std::find(mActivities.begin(), mActivities.end(), activity) != mActivities.end();
    };
    for (const Activity* activity : mActivities)
    {
        if (activity->getOwner() != this)
            QOR_THROW(job + "an activity of another job");
        if (!std::all_of(activity->getPrerequisites().begin(), activity->getPrerequisites().end(), isOwn))
            QOR_THROW(job + "a prerequisite of another job");
        if (activity->getGroup() &&
            std::find(mActGroups.begin(), mActGroups.end(), activity->getGroup()) == mActGroups.end())
            QOR_THROW(job + "an activity in a group of another job");
    }
    // The link is checked from this side too: an activity may name a proper group while a group
    // still lists a foreign activity, which isEveryFinishHandled() would then read.
    for (const ActivityGroup* group : mActGroups)
    {
        if (!std::all_of(group->getActivities().begin(), group->getActivities().end(), isOwn))
            QOR_THROW(job + "a group with an activity of another job");
    }
    if (!std::isfinite(mProgress) || mTasks < 0 || mFinTasks < 0)
        QOR_THROW(job + "bad progress or task counts");
}

// The template's body is in this source file, so each archive type used elsewhere needs its own
// line here, or the program does not link.
template void Job::serialize(boost::archive::text_oarchive&, unsigned int);
template void Job::serialize(CheckedTextIArchive&, unsigned int);

} // namespace Game
