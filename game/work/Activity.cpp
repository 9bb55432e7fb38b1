/*
 * Runs units of work through their states: waiting for prerequisites, ready, in progress,
 * finished. An activity is started by tryStart or takeSpot, given its seconds by setTime and
 * counted down by update, which reports to the owning job and finishes it at zero. Groups answer
 * questions about several activities together. The rest works out durations from a worker's
 * animations, places spots in the world, and saves and loads all this with checks that refuse a
 * damaged record.
 */
#include "game/work/Activity.h"

#include "game/core/CheckedTextIArchive.h"
#include "game/core/SavedCollection.h"
#include "game/design/ActivityTypes.h"
#include "game/design/GameDesignData.h"
#include "game/present/AnimationBlock.h"
#include "game/work/Job.h"
#include "game/work/Worker.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <OgreNode.h>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace Game
{

namespace
{
} // namespace

ActivitySpot::ActivitySpot(const Ogre::Vector2& position, const Ogre::Vector2& direction)
    : mPosition(position), mDirection(direction)
{
}

// One function for both directions: the & operator writes to a saving archive and reads from a
// loading one, so the order of the fields is the format.
template <class Archive>
void ActivitySpot::serialize(Archive& archive, unsigned int version)
{
    using boost::serialization::make_nvp;
    if (Archive::is_loading::value)
    {
        SavedClaims::of(archive).note(this);
        refuseNewerRecord(version, 0, "an activity spot");
    }
    archive& make_nvp("pos_x", mPosition.x) & make_nvp("pos_y", mPosition.y) & make_nvp("dir_x", mDirection.x) &
        make_nvp("dir_y", mDirection.y);
    // Checked after reading, since a coordinate that is not a number would make the distance
    // comparisons in takeSpot fail without a sign.
    if (Archive::is_loading::value && (!std::isfinite(mPosition.x) || !std::isfinite(mPosition.y) ||
                                       !std::isfinite(mDirection.x) || !std::isfinite(mDirection.y)))
        QOR_THROW("Bad saved activity spot: a coordinate is not finite");
}

Activity::Activity() = default;

// The walking distance and planned time start as the type's values and are the activity's own from
// then on; they are saved with it.
Activity::Activity(const ActivityTypeInfo* info) : mpInfo(info)
{
    QOR_ASSERT(info != NULL);
    mWalkDist = info->walkDist;
    mTimePlan = info->timePlan;
}

// The spots are the activity's to delete. Prerequisites, job and group are merely pointed to.
Activity::~Activity()
{
    for (ActivitySpot* spot : mSpots)
        delete spot;
}

// Takes over the spot, which must come from new and be deleted by nobody else.
void Activity::addSpot(ActivitySpot* spot)
{
    mSpots.push_back(spot);
}

// Later spots move down by one index, and a pointer that takeSpot returned for this spot is no
// longer valid.
void Activity::removeSpot(std::size_t index)
{
    QOR_ASSERT(index < mSpots.size());
    delete mSpots[index];
    mSpots.erase(mSpots.begin() + static_cast<std::ptrdiff_t>(index));
}

// Sets the activity waiting even if the prerequisite has finished already; checkPrerequisites has
// to be called to make it ready. Null is ignored and leaves the state alone.
void Activity::addPrerequisite(Activity* activity)
{
    if (!activity)
        return;
    mTriggers.push_back(activity);
    mState = AS_WAITING;
}

// Frees an activity that was waiting; one in progress or finished keeps its state.
void Activity::clearPrerequisites()
{
    mTriggers.clear();
    if (mState == AS_WAITING)
        mState = AS_READY;
}

// Has to be called from outside: a prerequisite that finishes tells its job, not the activities
// waiting for it. With an empty list the test holds, so a waiting activity without prerequisites
// becomes ready.
void Activity::checkPrerequisites()
{
    if (mState != AS_WAITING)
        return;
    const bool allFinished =
        std::all_of(mTriggers.begin(), mTriggers.end(), [](const Activity* trigger) { return trigger->isFinished(); });
    if (allFinished)
        mState = AS_READY;
}

// Keeps a copy, so the spot passed in may be deleted afterwards.
void Activity::setStartSpot(const ActivitySpot& spot)
{
    mStartSpot = spot;
    mHasStartSpot = true;
}

// Sets the total and the time left together, so progress starts again from 0.
void Activity::setTime(float t)
{
    mUnfTime = t;
    mTime = t;
}

// Starts work that needs no spot. A second call returns false, as the state is no longer ready, so
// two workers can't both start it.
bool Activity::tryStart()
{
    if (mState != AS_READY)
        return false;
    mState = AS_PROGRESS;
    return true;
}

// Picks the spot nearest to the worker and starts the activity in the same step, so a second
// worker gets null. The spot remains the activity's. On equal distances the earlier one wins: 5, 3
// and 3 give the second.
ActivitySpot* Activity::takeSpot(const Ogre::Vector2& workerPos)
{
    if (mState != AS_READY || mSpots.empty())
        return nullptr;
    ActivitySpot* best = mSpots.front();
    if (mSpots.size() > 1)
    {
        float bestDistance = std::numeric_limits<float>::infinity();
        for (ActivitySpot* spot : mSpots)
        {
            const float distance = spot->getPosition().distance(workerPos);
            if (distance < bestDistance)
            {
                bestDistance = distance;
                best = spot;
            }
        }
    }
    mState = AS_PROGRESS;
    return best;
}

// The job hears of progress after the time has gone down and before the finish, so on the last
// step it gets both calls, the first with 0 seconds left. An activity in progress whose time left
// is 0 finishes at its next update unless the job sets a time in that call.
void Activity::update(float dt)
{
    if (mState != AS_PROGRESS)
        return;
    // Held at exactly 0, which lets the test below compare for equality: 0.3 seconds left and a
    // step of 0.5 give 0, not -0.2.
    mUnfTime = std::max(0.0f, mUnfTime - dt);
    if (mpOwner)
        mpOwner->onActivityProgress(this);
    if (mUnfTime == 0.0f)
        finish();
}

// Does not look at the state, so it can also end an activity early or one never started.
void Activity::finish()
{
    if (mpInfo)
        QOR_LOG(mpInfo->name,
                "finished " + mpInfo->name + " " + QOR::addressText(this) + " job: " + QOR::addressText(mpOwner),
                QOR::LL_REPORT);
    // The state changes before the job is told, so the job finds this activity finished when it
    // looks at its activities.
    mState = AS_FINISHED;
    mUnfTime = 0.0f;
    if (mpOwner)
        mpOwner->noteActivityFinished();
}

// Gives the work back as ready but keeps its times, where reset clears them. Must be called on an
// activity in progress.
void Activity::abort()
{
    QOR_ASSERT(mState == AS_PROGRESS);
    mState = AS_READY;
}

// Does nothing outside progress, so waiting and finished activities keep their state and times.
// After it a new start needs setTime again.
void Activity::reset()
{
    if (mState != AS_PROGRESS)
        return;
    mState = AS_READY;
    mUnfTime = 0.0f;
    mTime = 0.0f;
}

// The share of the planned time already worked: 10 seconds planned and 6 left give 1 - 6/10 = 0.4.
// Waiting and ready count as 0 whatever times they hold.
float Activity::getProgress() const
{
    switch (mState)
    {
    case AS_PROGRESS:
        // An activity put into progress before its time was planned has done nothing yet.
        return mTime > 0.0f ? 1.0f - mUnfTime / mTime : 0.0f;
    case AS_FINISHED:
        return 1.0f;
    default:
        return 0.0f;
    }
}

// Does more than measure: it fills the step from the animation and adds it to the block, in that
// order. The result is length times cycles, so 2 seconds at 3 cycles give 6.
float Activity::getCycleDuration(const Worker* worker, const ActivityProgressAnim& anim, AnimationStep& step,
                                 AnimationBlock& block) const
{
    worker->makeAnimationStep(anim, step);
    block.addStep(step);
    return worker->getAnimationLength(anim.animName) * static_cast<float>(anim.cycles);
}

float Activity::getNonFatigueDuration(const Worker* worker) const
{
    QOR_ASSERT(mpInfo != NULL);
    float seconds = 0.0f;
    for (const auto& anim : mpInfo->progressAnims)
    {
        if (anim->type != ActivityProgressAnim::AT_FATIGUE)
            seconds += worker->getAnimationLength(anim->animName) * static_cast<float>(anim->cycles);
    }
    return seconds;
}

// Walking is counted in whole rounds, rounded up. With 4 units a cycle, a distance of 10 takes 3
// rounds; at 9 seconds a round that is 27. The first animation with a walking distance sets the
// measure.
float Activity::getWalkingDuration(const Worker* worker, float distance) const
{
    QOR_ASSERT(mpInfo != NULL);
    float perCycle = 0.0f;
    for (const auto& anim : mpInfo->progressAnims)
    {
        if (anim->walkDistPerCycle != 0.0f)
        {
            perCycle = anim->walkDistPerCycle;
            break;
        }
    }
    // Stops here rather than divide by zero below.
    if (perCycle == 0.0f)
        QOR_THROW("Activity type without a walking animation: " + mpInfo->name);
    return getNonFatigueDuration(worker) * std::ceil(distance / perCycle);
}

template <class Archive>
void Activity::save(Archive& archive, unsigned int /*version*/) const
{
    using boost::serialization::make_nvp;
    // Work under way is not saved: it starts again from the beginning after a load.
    const bool inProgress = mState == AS_PROGRESS;
    std::string type = mpInfo ? mpInfo->name : std::string();
    // With 6 of 10 seconds left, the record says ready with both times 0, the same as after reset.
    int state = inProgress ? AS_READY : mState;
    float unfTime = inProgress ? 0.0f : mUnfTime;
    float time = inProgress ? 0.0f : mTime;
    std::vector<Activity*> triggers = mTriggers;
    std::vector<ActivitySpot*> spots = mSpots;
    Job* owner = mpOwner;
    ActivityGroup* group = mpGroup;
    SavedCollection<std::vector<Activity*>> savedTriggers(triggers);
    SavedCollection<std::vector<ActivitySpot*>> savedSpots(spots);
    // A text archive stores the values without their names, so load must read them in exactly this
    // order and with matching types.
    archive << make_nvp("type", type) << make_nvp("state", state) << make_nvp("triggers", savedTriggers)
            << make_nvp("owner", owner) << make_nvp("isTask", mIsTask) << make_nvp("unfTime", unfTime)
            << make_nvp("time", time) << make_nvp("walkDist", mWalkDist) << make_nvp("timePlan", mTimePlan)
            << make_nvp("tag", mTag) << make_nvp("finEvt", mFinEvt) << make_nvp("spots", savedSpots)
            << make_nvp("group", group);
}

// Reads what save wrote, then checks it before the activity can be used. An exception leaves the
// object partly filled, so its spots are put in order first: the destructor deletes whatever
// mSpots holds.
template <class Archive>
void Activity::load(Archive& archive, unsigned int version)
{
    using boost::serialization::make_nvp;
    SavedClaims& claims = SavedClaims::of(archive);
    claims.note(this);
    refuseNewerRecord(version, 0, "an activity");
    std::string type;
    int state = 0;
    archive >> make_nvp("type", type) >> make_nvp("state", state);
    mpInfo = GameDesignData::single().getActivityType(type);
    // Checked as a number before the cast, so that no value outside the states gets into mState.
    if (state < AS_WAITING || state > AS_FINISHED)
        QOR_THROW("Bad saved activity " + type + ": state " + std::to_string(state));
    mState = static_cast<ActivityState>(state);
    SavedCollection<std::vector<Activity*>> triggers(mTriggers);
    SavedCollection<std::vector<ActivitySpot*>> spots(mSpots);
    // The spots read are the activity's; one that another activity holds stays that one's.
    const auto keepOwnSpots = [this, &claims] {
        const std::size_t read = mSpots.size();
        // Spots claimed by another activity are dropped from the list, or both destructors would
        // delete them. The result tells whether the list came through whole.
        mSpots.erase(std::remove_if(mSpots.begin(), mSpots.end(),
                                    [&claims](const ActivitySpot* spot) { return !claims.claim(spot); }),
                     mSpots.end());
        return mSpots.size() == read;
    };
    try
    {
        archive >> make_nvp("triggers", triggers) >> make_nvp("owner", mpOwner) >> make_nvp("isTask", mIsTask) >>
            make_nvp("unfTime", mUnfTime) >> make_nvp("time", mTime) >> make_nvp("walkDist", mWalkDist) >>
            make_nvp("timePlan", mTimePlan) >> make_nvp("tag", mTag) >> make_nvp("finEvt", mFinEvt) >>
            make_nvp("spots", spots) >> make_nvp("group", mpGroup);
    }
    catch (...)
    {
        // A failure halfway may come after the spots were read, so they are sorted out here too.
        // The result doesn't matter, as the load fails anyway.
        keepOwnSpots();
        throw;
    }
    if (!keepOwnSpots())
        QOR_THROW("Bad saved activity " + type + ": a spot is missing or another's");
    claims.expect(mpOwner, "an activity");
    claims.expect(mpGroup, "an activity");
    // An infinite time left would never count down to 0 and the activity would never finish; a
    // negative time or distance has no meaning here.
    for (const float seconds : {mUnfTime, mTime, mWalkDist, mTimePlan})
    {
        if (!std::isfinite(seconds) || seconds < 0.0f)
            QOR_THROW("Bad saved activity " + type + ": a time or distance of " + std::to_string(seconds));
    }
    // checkPrerequisites calls each prerequisite without testing for null.
    if (std::find(mTriggers.begin(), mTriggers.end(), nullptr) != mTriggers.end())
        QOR_THROW("Bad saved activity " + type + ": a prerequisite is missing");
}

// Links both ways: the group lists the activity and the activity points back to the group. The
// activity must not be null.
void ActivityGroup::addActivity(Activity* activity)
{
    mActivities.push_back(activity);
    activity->setGroup(this);
}

// Adds to the entry list alone. isFinished and getActivityByTag don't look there, so an entry
// activity needs addActivity as well to count for them.
void ActivityGroup::addEntryActivity(Activity* activity)
{
    mEntryActivities.push_back(activity);
}

// Lets go of the pointers without deleting the activities.
void ActivityGroup::forgetActivities()
{
    mActivities.clear();
    mEntryActivities.clear();
}

// An empty group is not finished; without the first test all_of would say it is.
bool ActivityGroup::isFinished() const
{
    return !mActivities.empty() &&
           std::all_of(mActivities.begin(), mActivities.end(), [](const Activity* a) { return a->isFinished(); });
}

// Asks about the entry activities alone, and whether one has finished: work in progress still
// leaves the group untouched. Without entry activities the answer is false.
bool ActivityGroup::isUntouched() const
{
    return !mEntryActivities.empty() && std::none_of(mEntryActivities.begin(), mEntryActivities.end(),
                                                     [](const Activity* a) { return a->isFinished(); });
}

// When several share the tag, the one added first is returned.
Activity* ActivityGroup::getActivityByTag(int tag) const
{
    for (Activity* activity : mActivities)
        if (activity->getTag() == tag)
            return activity;
    return nullptr;
}

template <class Archive>
void ActivityGroup::serialize(Archive& archive, unsigned int version)
{
    using boost::serialization::make_nvp;
    if (Archive::is_loading::value)
    {
        SavedClaims::of(archive).note(this);
        refuseNewerRecord(version, 0, "an activity group");
    }
    // The entry activities are not in the record, so a group just made by loading has none and
    // isUntouched is false until they are added again.
    SavedCollection<std::vector<Activity*>> activities(mActivities);
    archive& make_nvp("grp", activities) & make_nvp("tag", mTag);
    // The group's methods call their activities without testing for null, so a gap in the list is
    // refused here.
    if (Archive::is_loading::value && std::find(mActivities.begin(), mActivities.end(), nullptr) != mActivities.end())
        QOR_THROW("Bad saved activity group " + std::to_string(mTag) + ": an activity is missing");
}

// The 2D y is the world's z. The last component of 1 lets the node's position count: for a node at
// (10, 0, 5), neither turned nor scaled, local (1, 2) becomes (11, 7). The height is dropped.
void makeSpotPosition(const Ogre::Node* node, const Ogre::Vector2& localXZ, ActivitySpot& spot)
{
    const Ogre::Vector4 world = node->_getFullTransform() * Ogre::Vector4(localXZ.x, 0.0f, localXZ.y, 1.0f);
    spot.setPosition(Ogre::Vector2(world.x, world.z));
}

// The last component of 0 leaves the node's position out, so it is turned and scaled but not
// moved. The length is not brought back to 1: a node scaled by 2 turns (1, 0) into (2, 0).
void makeSpotDirection(const Ogre::Node* node, const Ogre::Vector2& localDir, ActivitySpot& spot)
{
    const Ogre::Vector4 world = node->_getFullTransform() * Ogre::Vector4(localDir.x, 0.0f, localDir.y, 0.0f);
    spot.setDirection(Ogre::Vector2(world.x, world.z));
}

// The archive the farm is saved in: text, read back through the checked reader.
template void ActivitySpot::serialize(boost::archive::text_oarchive&, unsigned int);
// The template bodies are in this source file, so a further archive type needs its own lines here
// or it won't link.
template void ActivitySpot::serialize(CheckedTextIArchive&, unsigned int);
template void ActivityGroup::serialize(boost::archive::text_oarchive&, unsigned int);
template void ActivityGroup::serialize(CheckedTextIArchive&, unsigned int);
// Activity has separate halves for writing and reading, so each is made for its one archive.
template void Activity::save(boost::archive::text_oarchive&, unsigned int) const;
template void Activity::load(CheckedTextIArchive&, unsigned int);

} // namespace Game
