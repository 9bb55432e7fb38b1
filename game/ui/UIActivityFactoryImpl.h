#pragma once

#include "game/play/UIActivityFactory.h"

#include <memory>
#include <string>

namespace VelGui
{
class UIActivity;
class Widget;
}

namespace Game
{
class Farm;
class FarmCommonActivity;
class Job;
class JobLogActivity;
class ScenarioState;
class SelectionTool;
class TileContent;
class WindowHost;

/** The one place that opens the game's windows: each operation makes the
    view-model its window shows and opens the window by name through the
    interface, modal or not; the info windows are toggles. A window that is
    up already keeps what it shows: the new view-model is deleted, never
    handed to it. Owns the HUD's farm common activity and the jobs panel's
    log, which are not owned by any window, until the interface releases
    them. Made by the interface when it gets its farm and owned by it; the
    farm outlives it or is let go of first. Main thread only. */
class UIActivityFactoryImpl : public UIActivityFactory
{
public:
    /// Rows the jobs panel shows of the work log.
    static const int kJobLogRows = 4;

    /// Over the farm whose windows the interface (owns us) shows; registers the job log for the season starts.
    UIActivityFactoryImpl(Farm& farm, WindowHost& ui);
    ~UIActivityFactoryImpl() override;
    UIActivityFactoryImpl(const UIActivityFactoryImpl&) = delete;
    UIActivityFactoryImpl& operator=(const UIActivityFactoryImpl&) = delete;

    // The executor's windows. A window not made yet opens nothing: false, or a debug line.
    bool openEndOfYear(const FiscalYearStats& thisYear, const YearComparison& comparison) override;
    bool openScenarioFailed() override;
    bool openScenarioCompleted() override;
    void showNewSeason(bool spring) override;
    void openIngameMenu() override;
    void openDialog(int mode, const std::string& text, DialogListener* listener) override;

    /** Closes the other info windows; then closes "rank" when it is up (the
        activity is not used), else opens it on the activity, which is not
        widget-owned (the caller's). */
    void toggleRank(VelGui::UIActivity* activity);
    /** "character_info" closes when it is up, else opens on a new view-model
        of the tool's selected worker (nothing without one). */
    void toggleCharacterInfo(SelectionTool* tool);
    /// "animal_info" the same over the tool's selected animal.
    void toggleAnimalInfo(SelectionTool* tool);
    /** The other info windows close; "job_info" up on this job closes (a
        toggle), up on another closes and opens again on this one, else opens
        on it. A null job fails the assertion "pJob". */
    void openJobInfo(SelectionTool* tool, Job* pJob);
    /// Closes the other info windows, then closes the goals window when it is up, else opens it.
    void toggleGoals();
    /// Closes the other info windows, then closes the finance window when it is up, else opens it.
    void toggleFinance();
    /// The catalog, browsing every section: nothing can be bought.
    void openCatalog();
    /// The catalog for the content (its section only), or without one for the flower seed packs.
    void openCatalogWithItem(TileContent* content);
    /** Closes the other info windows; then the content's window closes when
        it shows that content, opens anew on it when it shows another, and
        opens on it when it is not up. Not modal. */
    void toggleTileContentInfo(TileContent* content);
    /// The modal house-upgrade window.
    void openHome();
    /// The modal "hire" window over the labourer (asserts "guest != NULL").
    void openHire(Guest* guest) override;
    /** Day phase 0: the message "win/cooking/early"; phase 1 with nobody
        left to cook for: "win/cooking/done"; else the modal "cooking"
        window on a new view-model of the kitchen. */
    void openCooking() override;

    /// The HUD's view-model; null once released.
    FarmCommonActivity* getFarmCommonActivity() const { return mpFarmCommon.get(); }
    /// The jobs panel's log; null once released.
    JobLogActivity* getJobLogActivity() const { return mpJobLog.get(); }
    /** Deletes the two view-models no window owns (the job log leaves the
        scenario's listeners first). The interface calls it once the windows
        showing them are closed; the factory then opens only windows that
        make their own. */
    void releaseFarmActivities();

protected:
    /** Opens the window of the name on the activity, modal or not, unless
        the window is up already: then the activity is deleted and the
        window keeps what it shows. Returns whether it opened. A window not
        made yet is skipped with a debug line (false). */
    bool openWindow(const std::string& name, std::unique_ptr<VelGui::UIActivity> activity, bool modal);
    /// The window of the name, or null with a debug line when it is not made yet.
    VelGui::Widget* findWindow(const std::string& name) const;
    Farm& getFarm() const { return mFarm; }
    WindowHost& getHost() const { return mUi; }
    ScenarioState& getState() const;
    /// Closes the other info windows; then closes the window of the name when it is up, else opens it on the activity.
    void toggleInfoWindow(const std::string& name, std::unique_ptr<VelGui::UIActivity> activity);

private:
    Farm& mFarm;                                      ///< not owned
    WindowHost& mUi;                                  ///< the interface: owns us
    std::unique_ptr<FarmCommonActivity> mpFarmCommon; ///< the HUD's; null once released
    std::unique_ptr<JobLogActivity> mpJobLog;         ///< the jobs panel's; null once released
};

} // namespace Game
