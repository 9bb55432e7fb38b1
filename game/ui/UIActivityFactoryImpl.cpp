/*
 * Puts the game's windows on screen. The openers make a view-model and pass it to openWindow,
 * which finds the widget by name and hands the view-model over, or deletes it when the window is
 * missing or already up. The toggles close a window that is up and open one that is not. The
 * constructor also makes two view-models that no window owns and registers the job log with the
 * farm's scenario state, so releaseFarmActivities must run while a state that still lists the log
 * is alive.
 */
#include "game/ui/UIActivityFactoryImpl.h"

#include "game/building/Kitchen.h"
#include "game/play/Farm.h"
#include "game/play/PlayInterface.h"
#include "game/play/ScenarioState.h"
#include "game/ui/AnimalInfoActivity.h"
#include "game/ui/CatalogActivity.h"
#include "game/ui/CharacterInfoActivity.h"
#include "game/ui/CookingActivity.h"
#include "game/ui/EndOfYearActivity.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/FinanceActivity.h"
#include "game/ui/FlowActivities.h"
#include "game/ui/GoalsActivity.h"
#include "game/ui/HireActivity.h"
#include "game/ui/HomeActivity.h"
#include "game/ui/JobInfoActivity.h"
#include "game/ui/JobLogActivity.h"
#include "game/ui/NewSeasonWidget.h"
#include "game/ui/SelectionTool.h"
#include "game/ui/TileContentInfoActivity.h"
#include "game/ui/WindowHost.h"
#include "gui/TextUtils.h"
#include "gui/Widget.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

namespace Game
{

namespace
{
/// The day phases the cooking request tells apart: the morning, and the day before or after the meal.
const int kPhaseBeforeCooking = 0;
const int kPhaseBeforeMeal = 1;
/// A dialog with OK alone.
const int kMessageDialog = 0;
}

// The farm must have its scenario state by now, because the body goes through getState, which
// asserts it.
UIActivityFactoryImpl::UIActivityFactoryImpl(Farm& farm, WindowHost& ui)
    : mFarm(farm)
    , mUi(ui)
    , mpFarmCommon(new FarmCommonActivity(&farm))
    , mpJobLog(new JobLogActivity(ui.getPlayInterface(), kJobLogRows))
{
    // The scenario gets a bare pointer to the log, which stays ours. releaseFarmActivities takes
    // it back.
    getState().addScenarioListener(mpJobLog.get());
}

UIActivityFactoryImpl::~UIActivityFactoryImpl()
{
    // Does nothing when the interface has released the view-models before: both pointers are null
    // by then and the farm is not touched, so it may be gone already.
    releaseFarmActivities();
}

// For callers that cannot go on without a scenario: the assertion stands before the dereference.
// Release asks the farm directly instead, since the state may be gone by then.
ScenarioState& UIActivityFactoryImpl::getState() const
{
    ScenarioState* state = mFarm.getState();
    QOR_ASSERT(state != NULL);
    return *state;
}

// May be called more than once: a second call finds no log and resets a null pointer.
void UIActivityFactoryImpl::releaseFarmActivities()
{
    if (mpJobLog)
    {
        // The log leaves the listeners before it is deleted, or the scenario would keep a pointer
        // to freed memory. Without a state there is no list to leave.
        if (ScenarioState* state = mFarm.getState())
            state->removeScenarioListener(mpJobLog.get());
        mpJobLog.reset();
    }
    mpFarmCommon.reset();
}

VelGui::Widget* UIActivityFactoryImpl::findWindow(const std::string& name) const
{
    return mUi.findWidget(name);
}

// Owns the activity until the widget takes it, so both early returns delete it. A caller that gets
// false can't tell a missing window from one already up.
bool UIActivityFactoryImpl::openWindow(const std::string& name, std::unique_ptr<VelGui::UIActivity> activity,
                                       bool modal)
{
    VelGui::Widget* widget = findWindow(name);
    if (!widget)
        return false;
    // A window that is up may hold a view-model of its own: it goes on showing that one.
    if (widget->isShown())
    {
        QOR::logMessage(QOR::classChannel<UIActivityFactoryImpl>(), "Window already open: " + name, QOR::LL_DEBUG);
        return false;
    }
    // The season's banner is drawn above the windows of its layer: it goes before a modal one comes (the farm's
    // goal reached in the first seconds of a season), never to stand over it.
    if (modal && mUi.getPlayInterface().isWindowVisible("newseason"))
        if (auto* banner = dynamic_cast<NewSeasonWidget*>(findWindow("newseason")))
            banner->putAway();
    // release() ends our ownership at the moment the widget gets the pointer; keeping it here as
    // well would delete the view-model under an open window.
    widget->open(activity.release(), modal);
    return true;
}

// Both year records go to the view-model by address, not as copies made here. False means that the
// window was missing or already up, so this year's figures were not put on it.
bool UIActivityFactoryImpl::openEndOfYear(const FiscalYearStats& thisYear, const YearComparison& comparison)
{
    return openWindow(
        "EoY",
        std::unique_ptr<VelGui::UIActivity>(new EndOfYearActivity(&getState(), &thisYear, &comparison, mUi.getInput())),
        true);
}

// Needs a scenario state, like the completed window below: the view-model is built before the
// window is looked up, so getState asserts even when nothing will open.
bool UIActivityFactoryImpl::openScenarioFailed()
{
    return openWindow("scenario_fail", std::unique_ptr<VelGui::UIActivity>(new ScenarioFailedActivity(getState())),
                      true);
}

bool UIActivityFactoryImpl::openScenarioCompleted()
{
    return openWindow("scenario_complete",
                      std::unique_ptr<VelGui::UIActivity>(new ScenarioCompletedActivity(getState())), true);
}

// Does not go through openWindow, as the banner takes no view-model: its season and text are set
// on the widget itself, and a banner already up is simply set again.
void UIActivityFactoryImpl::showNewSeason(bool spring)
{
    auto* banner = dynamic_cast<NewSeasonWidget*>(findWindow("newseason"));
    // Null both when the window is not made and when the widget of that name is of another class.
    if (!banner)
        return;
    banner->setSeason(spring);
    // The key ends in the season: true gives "win/newseason/spring", false "win/newseason/summer".
    banner->setText(TextUtils::translate(std::string("win/newseason/") + (spring ? "spring" : "summer")));
    banner->show(false);
}

void UIActivityFactoryImpl::openIngameMenu()
{
    openWindow("ingame_menu", std::unique_ptr<VelGui::UIActivity>(new IngameMenuActivity(mUi.getPlayInterface())),
               true);
}

// One dialog at a time: while "dialog" is up, a further call leaves the first text and listener in
// place and drops the new ones.
void UIActivityFactoryImpl::openDialog(int mode, const std::string& text, DialogListener* listener)
{
    openWindow("dialog", std::unique_ptr<VelGui::UIActivity>(new DialogActivity(mode, text, listener)), true);
}

// The activity stays the caller's, so it must not be marked as widget-owned, and it must outlive
// the window's use of it. The other info windows close even when "rank" is not made yet.
void UIActivityFactoryImpl::toggleRank(VelGui::UIActivity* activity)
{
    QOR_ASSERT(activity != NULL && !activity->isWidgetOwned());
    mUi.closeOtherInfoWindows("rank");
    VelGui::Widget* widget = findWindow("rank");
    if (!widget)
        return;
    if (widget->isShown())
        widget->close();
    else
        widget->open(activity, false);
}

// A null tool does nothing at all, not even close the window. The selection matters for opening
// alone, so the window can still be closed after the worker is deselected. Unlike the job and tile
// windows, this one does not ask the host to close the others.
void UIActivityFactoryImpl::toggleCharacterInfo(SelectionTool* tool)
{
    VelGui::Widget* widget = findWindow("character_info");
    if (!widget || !tool)
        return;
    if (widget->isShown())
        widget->close();
    else if (tool->getSelectedWorkerTraits())
        widget->open(new CharacterInfoActivity(tool, mFarm.getWorkManager()), false);
}

// Works as toggleCharacterInfo does, with the tool's selected animal deciding whether the window
// may open.
void UIActivityFactoryImpl::toggleAnimalInfo(SelectionTool* tool)
{
    VelGui::Widget* widget = findWindow("animal_info");
    if (!widget || !tool)
        return;
    if (widget->isShown())
        widget->close();
    else if (tool->getSelectedAnimal())
        widget->open(new AnimalInfoActivity(tool, mFarm.getAnimalManager()), false);
}

// With job A shown, a call for A closes the window and stops; a call for B closes it and opens it
// again on B. A null tool still closes the other info windows, then changes nothing more.
void UIActivityFactoryImpl::openJobInfo(SelectionTool* tool, Job* pJob)
{
    QOR_ASSERT(pJob);
    mUi.closeOtherInfoWindows("job_info");
    VelGui::Widget* widget = findWindow("job_info");
    if (!widget || !tool)
        return;
    if (widget->isShown())
    {
        // Read before close(), because the view-model belongs to the open window and may be gone
        // once that closes.
        const Job* shown = widget->getActivitySecure<JobInfoActivity>()->getJob();
        widget->close();
        if (shown == pJob)
            return;
    }
    widget->open(new JobInfoActivity(&mFarm, tool, pJob), false);
}

// The activity is made by the caller even when the call ends up closing the window; it is then
// deleted on return.
void UIActivityFactoryImpl::toggleInfoWindow(const std::string& name, std::unique_ptr<VelGui::UIActivity> activity)
{
    mUi.closeOtherInfoWindows(name);
    VelGui::Widget* widget = findWindow(name);
    if (!widget)
        return;
    if (widget->isShown())
        widget->close();
    else
        widget->open(activity.release(), false);
}

void UIActivityFactoryImpl::toggleGoals()
{
    toggleInfoWindow("tool_manager_goals", std::unique_ptr<VelGui::UIActivity>(new GoalsActivity(&getState())));
}

void UIActivityFactoryImpl::toggleFinance()
{
    toggleInfoWindow("tool_manager_finance", std::unique_ptr<VelGui::UIActivity>(new FinanceActivity(&mFarm)));
}

void UIActivityFactoryImpl::openCatalog()
{
    openWindow("catalog", std::unique_ptr<VelGui::UIActivity>(new CatalogActivity(&mFarm, true)), true);
}

void UIActivityFactoryImpl::openCatalogWithItem(TileContent* content)
{
    std::unique_ptr<CatalogActivity> activity(new CatalogActivity(&mFarm, false));
    // The target is set before the window opens. If the catalog is up already, openWindow deletes
    // this view-model and the target with it, and the catalog stays on what it showed.
    if (content)
        activity->setTarget(content);
    openWindow("catalog", std::move(activity), true);
}

void UIActivityFactoryImpl::toggleTileContentInfo(TileContent* content)
{
    mUi.closeOtherInfoWindows("tile_content");
    VelGui::Widget* widget = findWindow("tile_content");
    if (!widget)
        return;
    if (widget->isShown())
    {
        // Compared before close(), as the view-model asked may not survive it. The same content
        // makes the call a toggle, another one makes it a switch.
        const bool same = widget->getActivitySecure<TileContentInfoActivity>()->getTarget() == content;
        widget->close();
        if (same)
            return;
    }
    widget->open(new TileContentInfoActivity(&mFarm, content), false);
}

void UIActivityFactoryImpl::openHome()
{
    openWindow("tool_manager_home", std::unique_ptr<VelGui::UIActivity>(new HomeActivity(&mFarm)), true);
}

void UIActivityFactoryImpl::openHire(Guest* guest)
{
    // Checked here because the guest is dereferenced on the next line to make a reference.
    QOR_ASSERT(guest != NULL);
    openWindow("hire", std::unique_ptr<VelGui::UIActivity>(new HireActivity(mFarm, *guest)), true);
}

// Phase 0 gets the early message whatever the kitchen holds. In phase 1 a missing kitchen counts
// as nobody left: no kitchen or 0 diners gives the done message, 3 diners open the window. Other
// phases open it without looking at the diners.
void UIActivityFactoryImpl::openCooking()
{
    const int phase = getState().getDayPhase();
    const Kitchen* kitchen = mFarm.getKitchen();
    if (phase == kPhaseBeforeCooking)
    {
        openDialog(kMessageDialog, TextUtils::translate("win/cooking/early"), nullptr);
        return;
    }
    if (phase == kPhaseBeforeMeal && (!kitchen || kitchen->getDinersLeft() <= 0))
    {
        openDialog(kMessageDialog, TextUtils::translate("win/cooking/done"), nullptr);
        return;
    }
    openWindow("cooking", std::unique_ptr<VelGui::UIActivity>(new CookingActivity(&mFarm)), true);
}

} // namespace Game
