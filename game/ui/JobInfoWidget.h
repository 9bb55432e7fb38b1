#pragma once

#include "game/core/Animable.h"
#include "game/ui/InfoWindows.h"
#include "game/work/Job.h"
#include "gui/Widget.h"

namespace VelGui
{
class PictureElement;
class TextElement;
}

namespace Game
{
class Button;
class JobInfoActivity;

/** The job window ("job_info"): one job's work, skill, difficulty, workers,
    progress and what its critical work does, followed live while open, and
    the button that sends an idle worker standing near the job's icon. Shows
    a JobInfoActivity, which it owns while open. Made by the interface
    builder, owned by the widget manager; while open it is on the gameplay
    hub's frame list and among its job's listeners, and it closes itself
    when the job ends or is deleted. Main thread only. */
class JobInfoWidget : public VelGui::Widget, public Animable, public Job::Listener
{
public:
    /// How often the send button asks again whether a worker can be sent, in seconds.
    static constexpr float kSendCheckSeconds = 1.0f;

    JobInfoWidget() : mFrames(this) {}
    ~JobInfoWidget() override;

    std::string getName() const override { return "job_info"; }
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onShown() override;
    void onControlClicked(VelGui::Control* control) override;
    void update(float dt) override;

    // Job::Listener
    void onActivityEnded(Activity* activity) override;
    void onJobEnded(Job* job) override;
    void onJobDestroyed(Job* job) override;

    Button* getSendButton() const { return mpSend; }

private:
    JobInfoActivity& activity() const;
    /// The workers' text and both bars.
    void refreshProgress();
    void refreshSendButton();

    FrameRegistration mFrames;
    Job* mpListenedJob = nullptr; ///< the job heard while open; not owned
    float mSendTimer = 0.0f;      ///< seconds to the next check of the send button
    Button* mpSend = nullptr;     ///< owned by the widget
    VelGui::PictureElement* mpSkillIcon = nullptr;
    VelGui::TextElement* mpName = nullptr;
    VelGui::TextElement* mpSkill = nullptr;
    VelGui::TextElement* mpWorkers = nullptr;
    VelGui::Element* mpFinishedBar = nullptr;
    VelGui::TextElement* mpDifficulty = nullptr;
    VelGui::TextElement* mpCritical = nullptr;
    VelGui::TextElement* mpCriticalCaption = nullptr;
    VelGui::Element* mpCriticalIcon = nullptr;
    VelGui::Element* mpProgressBar = nullptr;
};

} // namespace Game
