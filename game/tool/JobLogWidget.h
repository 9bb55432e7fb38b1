#pragma once

#include "game/ui/JobLogActivity.h"
#include "gui/Widget.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Game
{
class Button;

/** The manager tool's jobs panel ("tool_manager_jobs" on "ind_work"): the
    newest work events in four rows, the newest in the highest row used and
    the oldest in row 0; a click on a row moves the camera to where its
    work was done. It listens to the job log, its activity (not owned),
    from open to close. Made by the interface builder, owned by the widget
    manager. Main thread only. */
class JobLogWidget : public VelGui::Widget, public JobLogNamespace::JobLogListener
{
public:
    static const char* const kName; ///< "tool_manager_jobs"
    /// Rows of the panel.
    static constexpr int cBarNum = 4;

    /** The index in the log's event list (oldest first) of the event that
        stands in the slot when the log holds that many events and the panel
        shows that many rows: the newest rows fill the slots from the top
        row used down to slot 0. */
    static std::size_t eventIndexOfSlot(int slot, int rowsShown, std::size_t eventCount);

    std::string getName() const override { return kName; }
    void onCreate() override;
    void onControlClicked(VelGui::Control* control) override;
    void onOpen() override;
    void onClose() override;

    // JobLogListener
    void onJobLogChanged(const std::vector<JobLogRow>& rows) override;

    int getRowsShown() const { return mRowsShown; }

private:
    JobLogActivity* activity() const;
    VelGui::Element* row(int slot) const;

    Button* mpButtons[cBarNum] = {}; ///< owned by the widget
    int mRowsShown = 0;              ///< rows of the last change heard
};

} // namespace Game
