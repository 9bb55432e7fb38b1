#pragma once

#include "gui/Widget.h"

#include <string>

namespace Game
{
class Farm;
class Job;
class SelectionTool;
class Worker;

/** The job window's view-model: one job as the window shows it (its work,
    progress, workers, skill, difficulty and what its critical work does)
    and the order that sends an idle worker standing near its icon there.
    Owned by its window, which closes when the job ends: the job outlives
    the activity. Main thread only. */
class JobInfoActivity : public VelGui::UIActivity
{
public:
    /// Squared ground distance from the job's icon within which an idle worker counts as nearby (17.32 units).
    static constexpr float kNearbySquaredDistance = 300.0f;

    /// The farm, the tool and the job (asserts "mpJob") are not owned.
    JobInfoActivity(Farm* farm, SelectionTool* tool, Job* job);

    Job* getJob() const { return mpJob; }
    /// The job's name (Job::getNameKey), translated.
    std::string getJobNameText() const;
    /// The job's progress, 0..1.
    float getProgress() const;
    /// The share of the job's counted activities that are finished, 0..1 (0 while it counts none).
    float getFinishedShare() const;
    /// 1 once the job finished, else 0.
    float getFinishValue() const;
    /// The workers assigned to its workplace " / " the most it takes.
    std::string getWorkersText() const;
    /// The large picture of the job's skill.
    std::string getSkillIconName() const;
    std::string getSkillText() const;
    std::string getDifficultyText() const;
    /// Critical work on the job does something to its content.
    bool hasCriticalEffect() const;
    std::string getCriticalCaptionText() const;
    std::string getCriticalText() const;

    /** The workplace takes another worker and an idle worker stands within
        kNearbySquaredDistance of the icon (for a meal, one not yet fed this
        season). */
    bool hasIdleWorkerNearby() const;
    /// Sends the first idle worker near the icon that the tool's order takes.
    void assignIdleWorkerNearby();

private:
    /// Whether the worker idles within reach of the job's icon.
    bool isIdleNearby(const Worker& worker) const;

    SelectionTool* mpTool; ///< not owned
    Job* mpJob;            ///< not owned
    Farm* mpFarm;          ///< not owned
};

} // namespace Game
