#pragma once

#include "game/core/Animable.h"
#include "game/core/GameplayListener.h"
#include "game/core/ListenerManager.h"
#include "game/core/ScenarioListener.h"
#include "gui/Widget.h"

#include <OgreVector.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
class PlayInterface;

/// One work event of the jobs panel: how long it has been shown, its text, where it happened and its picture.
struct JobLogEvent
{
    float age = 0.0f;                             ///< seconds
    std::string text;                             ///< already translated
    Ogre::Vector2 position = Ogre::Vector2::ZERO; ///< ground point (x, z)
    std::string icon;
};

/// A row of the jobs panel: 0 is the newest event.
struct JobLogRow
{
    int index = 0;
    std::string text;
    std::string icon;
};

/** The recent work events, oldest first. The newest stays longest; the
    next few fade faster; none outlives the maximum age. Main thread only. */
class JobLogEventManager
{
public:
    JobLogEventManager(float maxAge, int recentCount) : mMaxAge(maxAge), mRecentCount(recentCount) {}

    void add(const std::string& text, const Ogre::Vector2& position, const std::string& icon);
    /** Ages every event by dt seconds, the second to the recent count's
        newest 1.5 times as fast, then drops those older than the maximum age. */
    void age(float dt);
    void clear() { mJobLogEvents.clear(); }
    /// The newest events first, at most count of them.
    std::vector<JobLogRow> buildRows(int count) const;
    /// The position of the event at the index of the list (oldest first).
    const Ogre::Vector2& getEventPosition(std::size_t index) const;
    const std::vector<JobLogEvent>& getEvents() const { return mJobLogEvents; }

private:
    float mMaxAge;
    int mRecentCount;
    std::vector<JobLogEvent> mJobLogEvents; ///< oldest first
};

namespace JobLogNamespace
{
/// Hears the jobs panel's rows whenever the log changes.
class JobLogListener
{
public:
    virtual ~JobLogListener() = default;
    virtual void onJobLogChanged(const std::vector<JobLogRow>& rows) = 0;
};
} // namespace JobLogNamespace

/** The jobs panel's view-model: the log of started and finished work that fades out,
    emptied when a season starts, each row a way to move the camera to
    where the work was done. Registers itself with the gameplay hub for the
    work events and the frame's ageing; whoever makes it registers it with
    the scenario state for the season start. Not owned by a window. Main
    thread only. */
class JobLogActivity : public VelGui::UIActivity,
                       public GameplayListener,
                       public ListenerManager<JobLogNamespace::JobLogListener>,
                       public Animable,
                       public ScenarioListener
{
public:
    /// The camera glide of the manager tool's view: moves the camera to a ground point.
    using CameraGlide = std::function<void(const Ogre::Vector2&)>;

    static constexpr float kMaxEventAge = 30.0f;
    static constexpr int kRecentEvents = 4;

    JobLogActivity(PlayInterface& ui, int rowCount = kRecentEvents);
    ~JobLogActivity() override;
    JobLogActivity(const JobLogActivity&) = delete;
    JobLogActivity& operator=(const JobLogActivity&) = delete;
    bool isWidgetOwned() const override { return false; }

    // GameplayListener
    /** Finished work says so at its icon; a patch's spring weeding says instead
        that the patch's crop may be chosen now. */
    void onJobFinished(Job* job, int workType, const Ogre::Vector2& position) override;
    /// A job of a work type the design logs says it started, at its icon.
    void onJobPosted(int workType, const std::string& nameKey, const Ogre::Vector2& iconPosition) override;
    // Animable
    void update(float dt) override;
    // ScenarioListener
    void onSeasonStarted(const SeasonInfo& season) override;

    /// Set by the manager tool while it is active; empty otherwise.
    void setCameraGlide(CameraGlide glide) { mCameraGlide = std::move(glide); }
    const Ogre::Vector2& getEventPosition(std::size_t index) const;
    /** Moves the camera to the event at the index of the event list: a glide
        of the manager's view when it is active, else the manager tool is
        activated at that place. */
    void goToEvent(std::size_t index);
    void addJobLogListener(JobLogNamespace::JobLogListener* listener) { addListener(listener); }
    void removeJobLogListener(JobLogNamespace::JobLogListener* listener) { removeListener(listener); }
    const JobLogEventManager& getEventManager() const { return *mpEvents; }

private:
    /// The finished job is a built patch's weeding in spring, with no crop chosen yet.
    static bool opensCropChoice(const Job* job);
    void notify();

    std::shared_ptr<JobLogEventManager> mpEvents;
    CameraGlide mCameraGlide;
    int mRowCount;
    PlayInterface& mUi;
};

} // namespace Game
