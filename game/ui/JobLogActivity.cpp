/*
 * Keeps a list of farm events that fade with time and hands the newest of them to its listeners as
 * rows. Finished jobs and marked posted ones are appended with a text, a place and an icon; each
 * frame ages the list and drops what is too old, and a new season empties it. All these paths end
 * in notify, which builds the rows anew. Events are stored oldest first, while rows run newest
 * first. Going to an event moves the view to the place stored with it.
 */
#include "game/ui/JobLogActivity.h"

#include "game/content/TileContent.h"
#include "game/core/GameplayHub.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "game/play/PlayInterface.h"
#include "game/play/ToolModeType.h"
#include "game/ui/ToolMode.h"
#include "game/work/Job.h"
#include "game/work/Workplace.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <algorithm>

namespace Game
{

namespace
{
/// The place kind of the manager tool's activation: go to a ground point.
const int kGoToPlace = 2;
/// How much faster the recent events after the newest age.
const float kRecentAgeing = 1.5f;
} // namespace

void JobLogEventManager::add(const std::string& text, const Ogre::Vector2& position, const std::string& icon)
{
    JobLogEvent event;
    event.text = text;
    event.position = position;
    event.icon = icon;
    mJobLogEvents.push_back(event);
}

void JobLogEventManager::age(float dt)
{
    const int count = static_cast<int>(mJobLogEvents.size());
    for (int i = 0; i < count; ++i)
    {
        // Rank 0 is the newest event. With five events and mRecentCount at 3, indices 2 and 3 have
        // ranks 2 and 1 and age by 0.15 for a step of 0.1; the others age by 0.1.
        const int rank = count - 1 - i;
        const bool recent = rank >= 1 && rank < mRecentCount;
        mJobLogEvents[i].age += recent ? kRecentAgeing * dt : dt;
    }
    const float maxAge = mMaxAge;
    // Events can expire out of order because some age faster, so the whole list is searched and
    // not just its front. The order of the rest is kept, since ranks are derived from it.
    mJobLogEvents.erase(std::remove_if(mJobLogEvents.begin(), mJobLogEvents.end(),
                                       [maxAge](const JobLogEvent& e) { return e.age > maxAge; }),
                        mJobLogEvents.end());
}

std::vector<JobLogRow> JobLogEventManager::buildRows(int count) const
{
    std::vector<JobLogRow> rows;
    const int size = static_cast<int>(mJobLogEvents.size());
    // Five events and a count of 3 give indices 4, 3 and 2 as ranks 0, 1 and 2. A shorter list
    // gives fewer rows, an empty one none.
    for (int rank = 0; rank < count && rank < size; ++rank)
    {
        const JobLogEvent& event = mJobLogEvents[size - 1 - rank];
        rows.push_back(JobLogRow{rank, event.text, event.icon});
    }
    return rows;
}

const Ogre::Vector2& JobLogEventManager::getEventPosition(std::size_t index) const
{
    // The index follows storage order, from the oldest event at 0. The reference returned holds
    // only until the list next changes.
    QOR_ASSERT(index < mJobLogEvents.size());
    return mJobLogEvents[index].position;
}

JobLogActivity::JobLogActivity(PlayInterface& ui, int rowCount)
    : mpEvents(std::make_shared<JobLogEventManager>(kMaxEventAge, kRecentEvents)), mRowCount(rowCount), mUi(ui)
{
    GameplayHub::single().addGameplayListener(this);
    GameplayHub::single().addAnimable(this);
}

JobLogActivity::~JobLogActivity()
{
    // The hub may already be gone when the activity is destroyed, hence the pointer that can be
    // null.
    if (GameplayHub* hub = GameplayHub::singlePtr())
    {
        hub->removeGameplayListener(this);
        hub->removeAnimable(this);
    }
}

bool JobLogActivity::opensCropChoice(const Job* job)
{
    if (!job || job->getWorkType() != W_WEED_PATCH || !job->getWorkplace())
        return false;
    // The patch still counts as weedy here: it clears that once the workplace takes the finished job back.
    const auto* patch = dynamic_cast<const TileContent*>(job->getWorkplace()->getListener());
    // The cast gives null when the listener is missing or is no tile content, and the job then
    // gets the ordinary finish text. Otherwise the patch must be operational, have no properties
    // yet and accept some.
    return patch && patch->isOperational() && !patch->getProperties() && patch->acceptsProperties();
}

void JobLogActivity::onJobFinished(Job* job, int workType, const Ogre::Vector2& position)
{
    const std::string text = opensCropChoice(job)
                                 ? TextUtils::translate("common/job/weeded/crop")
                                 : TextUtils::translate("common/job/finish") + " " +
                                       TextUtils::translate("job/" + GameEnums::workTypeName(workType));
    mpEvents->add(text, position, "interface_goalsalert");
    notify();
}

void JobLogActivity::onJobPosted(int workType, const std::string& nameKey, const Ogre::Vector2& iconPosition)
{
    // Only the work the design marks for the log says it started; the rest would drown the panel.
    GameDesignData* design = GameDesignData::singlePtr();
    const JobAttributes* attributes =
        design ? design->getRuleTables().findJobAttributes(static_cast<WorkType>(workType)) : nullptr;
    // Without design data, or without attributes for this work type, nothing is logged.
    if (!attributes || !attributes->logged)
        return;
    const std::string text = TextUtils::translate("common/job/start") + " " + TextUtils::translate(nameKey);
    mpEvents->add(text, iconPosition, "interface_familyalert");
    notify();
}

void JobLogActivity::update(float dt)
{
    mpEvents->age(dt);
    notify();
}

void JobLogActivity::onSeasonStarted(const SeasonInfo& /*season*/)
{
    mpEvents->clear();
    notify();
}

const Ogre::Vector2& JobLogActivity::getEventPosition(std::size_t index) const
{
    return mpEvents->getEventPosition(index);
}

void JobLogActivity::goToEvent(std::size_t index)
{
    // Copied, because a reference into the list would dangle if the event were dropped while the
    // view is being moved.
    const Ogre::Vector2 position = getEventPosition(index);
    // The glide is used when one is set; otherwise the manager tool is activated with the place.
    if (mCameraGlide)
        mCameraGlide(position);
    else
        mUi.setToolMode(TM_MANAGER, 0, new ActivateToolPlaceParam(kGoToPlace, position), nullptr);
}

void JobLogActivity::notify()
{
    const std::vector<JobLogRow> rows = mpEvents->buildRows(mRowCount);
    // Walking a copy lets a listener add or remove listeners during its call without breaking the
    // loop; changes take effect at the next notify.
    const std::vector<JobLogNamespace::JobLogListener*> listeners = getListeners();
    for (JobLogNamespace::JobLogListener* listener : listeners)
        listener->onJobLogChanged(rows);
}

} // namespace Game
