// The manager tool itself: made and destroyed, activated and deactivated with
// its panels, suspended under modal windows, its keys, the camera's drag and
// wheel, the tool switches and the baby question. What a click does is in
// ManagerToolClicks.cpp, the frame and the hover in ManagerToolHover.cpp, the
// selected worker and animal in ManagerToolSelecting.cpp.

#include "game/tool/ManagerTool.h"

#include "game/animal/Ghosts.h"
#include "game/building/Prop.h"
#include "game/building/PropCradle.h"
#include "game/building/PropManager.h"
#include "game/content/FlowerBedManager.h"
#include "game/core/Input.h"
#include "game/play/Farm.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/play/UIActivityFactory.h"
#include "game/terrain/Terrain.h"
#include "game/tool/ManagerToolUtility.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/View.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/CookingActivity.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/FlowActivities.h"
#include "game/ui/Interface.h"
#include "game/ui/JobLogActivity.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "gui/Cursor.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include <cmath>
#include <vector>

namespace Game
{

namespace
{
// Indices into mKeysHeld, shared by the key handlers and keyScrollDirection().
enum HeldKey
{
    HK_LEFT = 0,
    HK_RIGHT = 1,
    HK_UP = 2,
    HK_DOWN = 3,
};

// Gives the mKeysHeld index of an arrow key and -1 for any other key, so the result must be tested
// before it is used as an index.
int heldKeyIndex(int key)
{
    switch (key)
    {
    case OIS::KC_LEFT:
        return HK_LEFT;
    case OIS::KC_RIGHT:
        return HK_RIGHT;
    case OIS::KC_UP:
        return HK_UP;
    case OIS::KC_DOWN:
        return HK_DOWN;
    default:
        return -1;
    }
}

/// The kitchen indicator, opened on a view-model of the kitchen.
const char* const kCookIndicator = "tool_ind_cook";

/// The panels the tool keeps open while it is active.
const char* const kPanels[] = {"tool_manager_time", "tool_manager_jobs", "tool_manager_panel", "idling",
                               "tool_ind_cook"};

/// The place kind of an activation that looks at a ground point (the job log's).
const int kGoToPlace = 2;
/// The mover's refusal on a farm without animals.
const char* const kMoverDisabledMessage = "dialog/mover/disabled";

/// Hears the OK of the mover's refusal; there is nothing to do then.
class DisabledMover : public DialogListener
{
};

/// The prop that stands where a baby may come, and the question it asks.
const char* const kEmptyCradleProp = "cradle_empty";
const char* const kBabyQuestion = "dialog/baby";
}

// Builds the tool's marks in the scene that owns the view's camera node, which is why view must
// not be null. The camera mode comes only with init(); until then mpStrategyCamera is null, and
// isCameraActive(), isDragPanning(), onMouseMoved() and resetCamera() test for that.
ManagerTool::ManagerTool(View* view, int scrollingPercent) : mpView(view), mScrollingPercent(scrollingPercent)
{
    QOR_ASSERT(view);
    using namespace ManagerToolUtility;
    Ogre::SceneManager* scene = view->getCameraNode()->getCreator();
    DropIn destinationDrop;
    destinationDrop.from = Ogre::Vector3(0.0f, 2.0f, 0.0f);
    destinationDrop.duration = 0.2f;
    // This mark alone gets a life with a duration and a fade; the ring and the second mark get a
    // SimpleLife without times.
    mpDestination =
        std::make_shared<Selection>(scene, "misc_characterdestination.model", destinationDrop,
                                    std::unique_ptr<Life>(new TTLlife(kDestinationSeconds, kDestinationFadeSeconds)));
    // The ring copies the destination's drop, so it starts from the same offset of 2 units in y,
    // but takes 0.5 instead of 0.2 for it.
    DropIn ringDrop = destinationDrop;
    ringDrop.duration = 0.5f;
    mpRing = std::make_shared<Selection>(scene, "misc_characterselection.model", ringDrop,
                                         std::unique_ptr<Life>(new SimpleLife));
    mpRing->setScale(Ogre::Vector3(1.3f, 1.3f, 1.3f));
    mpSecondMark = std::make_shared<Selection>(scene, "misc_characterselection2.mesh", DropIn(),
                                               std::unique_ptr<Life>(new SimpleLife));
    // Ogre wants node names unique within a scene manager, so another tool can be built in the
    // same scene only after the destructor has destroyed this node.
    mpSelectedJobNode = scene->getRootSceneNode()->createChildSceneNode(kSelectedJobNode);
    mpSelectedJobNode->setVisible(false);
    mpDisabledMover = std::make_shared<DisabledMover>();
}

ManagerTool::~ManagerTool()
{
    // Matters when the tool is destroyed while still active: onDeactivate() has otherwise removed
    // the listener and cleared mListening.
    if (mListening && getInterface())
        getInterface()->getWidgetManager()->removeEventListener(this);
    if (mGhostsShown)
    {
        clearGhosts();
        GhostManager::single().setInterface(nullptr);
    }
    // The node belongs to the scene manager, so it is destroyed through its creator and not
    // deleted.
    mpSelectedJobNode->getCreator()->destroySceneNode(mpSelectedJobNode);
}

int ManagerTool::getType() const
{
    return TM_MANAGER;
}

// Must run before onActivate(), which uses mpStrategyCamera without testing it.
void ManagerTool::init()
{
    mpStrategyCamera.reset(new ManagerViewMode(mpView, mScrollingPercent));
    mpStrategyCamera->setTerrain(Terrain::singlePtr());
}

// Null while there is no farm, so callers test the result.
WorkManager* ManagerTool::workManager() const
{
    Farm* farm = getInterface()->getFarm();
    return farm ? farm->getWorkManager() : nullptr;
}

ScenarioState* ManagerTool::scenarioState() const
{
    return getInterface()->getScenarioState();
}

bool ManagerTool::isCameraActive() const
{
    return mpStrategyCamera && mpView->getActiveMode() == mpStrategyCamera.get();
}

bool ManagerTool::isDragPanning() const
{
    return mpStrategyCamera && mpStrategyCamera->isDragPanning();
}

// Without a cursor, or when the cursor lacks the state, the call changes nothing.
void ManagerTool::playCursor(const std::string& state)
{
    if (VelGui::Cursor* cursor = getInterface()->getCursor())
        if (cursor->hasState(state))
            cursor->playState(state);
}

// Opens a panel on the activity that belongs to it. An unknown name or a panel already shown is
// left alone, which also keeps a second CookIndicatorActivity from being made for an open
// indicator.
void ManagerTool::openPanel(const std::string& name)
{
    VelGui::Widget* panel = getInterface()->findWidget(name);
    if (!panel || panel->isShown())
        return;
    // The kitchen indicator follows the farm's kitchen through a view-model of its own, which it owns.
    if (name == kCookIndicator)
    {
        if (Farm* farm = getInterface()->getFarm())
            panel->open(new CookIndicatorActivity(farm), false);
        return;
    }
    // The bar and the idle counter run on the tool itself; it is what their
    // getActivitySecure<ManagerTool>() asks for.
    VelGui::UIActivity* activity = this;
    if (name == "tool_manager_time" || name == "tool_manager_jobs")
    {
        // The clock and the jobs show the farm's own view-models: without a farm they stay closed.
        UIActivityFactoryImpl* windows = getInterface()->getWindows();
        activity = nullptr;
        // Both branches are cast to the common base because the conditional operator needs one
        // type. A null pointer stays null through the cast and is caught by the test below.
        if (windows)
            activity = name == "tool_manager_time" ? static_cast<VelGui::UIActivity*>(windows->getFarmCommonActivity())
                                                   : static_cast<VelGui::UIActivity*>(windows->getJobLogActivity());
        if (!activity)
            return;
    }
    panel->open(activity, false);
}

JobLogActivity* ManagerTool::jobLog() const
{
    UIActivityFactoryImpl* windows = getInterface()->getWindows();
    return windows ? windows->getJobLogActivity() : nullptr;
}

void ManagerTool::closePanel(const std::string& name)
{
    VelGui::Widget* panel = getInterface()->findWidget(name);
    if (panel && panel->isShown())
        panel->close();
}

// Brings the tool up in steps: listeners, pick mask and cursor, scene aids, panels, the camera,
// and at the end the hover and selection pointers, which start empty. onDeactivate() takes back
// the listeners, the pick mask, the panels, the job log's glide and the ghosts' interface, so a
// new registration here needs its counterpart there.
void ManagerTool::onActivate(int forced)
{
    Interface* ui = getInterface();
    // The flag keeps a repeated activation from registering the tool twice.
    if (!mListening)
    {
        ui->getWidgetManager()->addEventListener(this);
        mListening = true;
        // A bare interface of the tests may have no catalog.
        mpCatalog = dynamic_cast<CatalogWidget*>(ui->findWidget("catalog"));
        if (mpCatalog)
            mpCatalog->addCatalogListener(this);
    }
    ui->setPickMask(kPickMask);
    playCursor("idle");
    if (Terrain* terrain = Terrain::singlePtr())
    {
        terrain->showRoadMarkers(true);
        terrain->setOverlayVisible(false);
    }
    if (WorkManager* work = workManager())
        work->setJobIconsVisible(true);
    for (const char* panel : kPanels)
        openPanel(panel);
    // The function captures this, so it must not stay in the log beyond the activation;
    // onDeactivate() replaces it with an empty one.
    if (JobLogActivity* log = jobLog())
        log->setCameraGlide([this](const Ogre::Vector2& place) { mpStrategyCamera->moveTo(place, false); });
    mpView->setViewMode(mpStrategyCamera.get(), forced != 0);
    // Activated from a job log row while another tool was up: the camera heads for the event.
    if (const ActivateToolPlaceParam* place = dynamic_cast<ActivateToolPlaceParam*>(getActivateParam()))
        if (place->mValue == kGoToPlace)
            mpStrategyCamera->moveTo(place->mPosition, false);
    if (VelGui::Cursor* cursor = ui->getCursor())
    {
        cursor->updateRay(mpView->getCamera());
        cursor->invalidate();
    }
    mpHoveredWorkplace = nullptr;
    mpHoveredBed = nullptr;
    mpSelectedWorker = nullptr;
    mGhostsShown = false;
    GhostManager::single().setInterface(ui);
    if (Farm* farm = ui->getFarm())
        if (FlowerBedManager* beds = farm->getFlowerBedManager())
            beds->setBedHelpersVisible(false);
}

// Takes down what onActivate() set up. The order counts where a step still uses a pointer that a
// later one clears, as with the hovered workplace and the catalog.
void ManagerTool::onDeactivate()
{
    Interface* ui = getInterface();
    if (JobLogActivity* log = jobLog())
        log->setCameraGlide(JobLogActivity::CameraGlide());
    // The spots are reset through the pointer, so this has to come before it is cleared further
    // down.
    if (mpHoveredWorkplace)
        mpHoveredWorkplace->resetWorkSpots();
    if (mListening)
    {
        ui->getWidgetManager()->removeEventListener(this);
        mListening = false;
        if (mpCatalog)
            mpCatalog->removeCatalogListener(this);
        mpCatalog = nullptr;
    }
    stopDragPan();
    clearGhosts();
    GhostManager::single().setInterface(nullptr);
    ui->setPickMask(0);
    for (const char* panel : kPanels)
        closePanel(panel);
    // These two are not in kPanels, as activation does not open them; they are closed by name in
    // case one was opened since.
    closePanel("tool_manager_worker");
    closePanel("tool_manager_animal");
    deselectWorker();
    deselectAnimal();
    hideSelectedJob();
    mpDestination->hide();
    ui->closeInfoWindows();
    mpHoveredWorkplace = nullptr;
    mpHoveredBed = nullptr;
    if (Farm* farm = ui->getFarm())
        if (FlowerBedManager* beds = farm->getFlowerBedManager())
            beds->setBedHelpersVisible(false);
}

// Does nothing unless a drag is running, so callers need no test of their own, not even before
// init().
void ManagerTool::stopDragPan()
{
    if (isDragPanning())
        mpStrategyCamera->stopDragPan(getInterface()->getCursor());
}

// While mSuspended is set, onMouseMoved() and onMouseReleased() return at once. Scrolling and a
// running drag are therefore ended here and not left to a later mouse event.
void ManagerTool::onModalBegin()
{
    mSavedSuspended = mSuspended;
    mSuspended = true;
    if (isCameraActive())
    {
        mpStrategyCamera->stopScrolling();
        if (isDragPanning())
        {
            // The right button's release goes to the window: the drag ends here, and picking comes back.
            stopDragPan();
            getInterface()->setPickMask(kPickMask);
        }
        playCursor("idle");
    }
    // Counts the open modal windows: with two of them it goes 1, 2, 1, 0, and onModalEnd() lets
    // time run again only at 0.
    ++mModalCount;
    if (mModalCount > 0)
    {
        if (ScenarioState* state = scenarioState())
            state->setTimeFrozen(true);
        getInterface()->closeInfoWindows();
    }
}

void ManagerTool::onModalEnd()
{
    --mModalCount;
    mSuspended = mSavedSuspended;
    if (mModalCount == 0)
        if (ScenarioState* state = scenarioState())
            state->setTimeFrozen(false);
}

// Receives the answer to askForBaby(); any result but DR_YES counts as no. The scenario and the
// empty cradle are told either answer, the listeners only a yes.
void ManagerTool::onDialogResult(int result)
{
    const bool yes = result == DR_YES;
    if (ScenarioState* state = scenarioState())
        state->updateMaternity(yes);
    const Farm* farm = getInterface()->getFarm();
    Prop* cradle = farm && farm->getPropManager() ? farm->getPropManager()->findProp(kEmptyCradleProp) : nullptr;
    QOR_ASSERT(cradle);
    if (auto* empty = cradle ? dynamic_cast<PropCradleEmpty*>(cradle->getController()) : nullptr)
        empty->setBabyOnWay(yes);
    // The loop runs over a copy, so a listener may change mListeners from its callback. One
    // removed meanwhile is still called in this round and must therefore still exist.
    if (yes)
        for (ManagerToolListener* listener : std::vector<ManagerToolListener*>(mListeners))
            listener->onBabyDialogConfirmed();
}

// Asks only while time runs, so not under a modal window that has frozen it. A question that
// cannot be asked is not kept for later: the caller has to try again. Passing this as the listener
// brings the answer to onDialogResult().
void ManagerTool::askForBaby()
{
    const ScenarioState* state = scenarioState();
    UIActivityFactory* windows = getInterface()->getUIActivityFactory();
    if (state && !state->isTimeFrozen() && windows)
        windows->openDialog(DialogActivity::DM_QUESTION, TextUtils::translate(kBabyQuestion), this);
}

// A null workplace clears the hover whatever it points to; otherwise only the hovered workplace
// itself does, so that no pointer to a removed one is kept.
void ManagerTool::onWorkplaceRemoved(Workplace* workplace)
{
    if (workplace == mpHoveredWorkplace || !workplace)
        mpHoveredWorkplace = nullptr;
}

// The right button's release ends the drag and sets the pick mask again, even if another camera
// mode is active. Releasing another button during a drag leaves the cursor as it is, since the
// drag is still going on.
void ManagerTool::onMouseReleased(int button)
{
    if (mSuspended)
        return;
    if (button == OIS::MB_Right)
    {
        if (isCameraActive())
        {
            stopDragPan();
            playCursor("idle");
        }
        getInterface()->setPickMask(kPickMask);
    }
    else if (!isDragPanning())
        playCursor("idle");
}

void ManagerTool::onMouseMoved(const OIS::MouseState& state)
{
    if (mSuspended || !mpStrategyCamera)
        return;
    mpStrategyCamera->dragPan(static_cast<float>(state.X.rel), static_cast<float>(state.Y.rel));
    Interface* ui = getInterface();
    if (isDragPanning() && ui->getInput() && ui->getCursor() && state.width > 0 && state.height > 0)
    {
        // The game's cursor stands still while the camera is dragged: the system's stays with it.
        const Ogre::Vector2 at = ui->getCursor()->getPosition();
        // The cursor's position is taken as a fraction of the window, with 1 falling on the last
        // pixel: at a width of 1024, 0.5 gives 1023 * 0.5 = 511.5, rounded to 512. The test for a
        // positive size above keeps width - 1 from going negative.
        ui->getInput()->holdPointer(static_cast<int>(std::lround(static_cast<float>(state.width - 1) * at.x)),
                                    static_cast<int>(std::lround(static_cast<float>(state.height - 1) * at.y)));
    }
    // Converted to float before the division, so a wheel step smaller than the divisor still zooms
    // a little.
    if (state.Z.rel != 0)
        mpStrategyCamera->zoomBy(static_cast<float>(state.Z.rel) / kWheelZoomDivisor);
}

bool ManagerTool::onKeyPressed(int key)
{
    const int held = heldKeyIndex(key);
    if (held >= 0)
    {
        mKeysHeld[held] = true;
        return false;
    }
    switch (key)
    {
    case OIS::KC_ESCAPE:
        // Without a selected worker, Escape is reported as unused.
        if (!mpSelectedWorker)
            return false;
        deselectWorker();
        return true;
    case OIS::KC_TAB:
        selectNextWorker();
        return false;
    case OIS::KC_U:
        deselectWorker();
        return false;
    case OIS::KC_I:
        selectNextSelectableWorker();
        return false;
    default:
        return false;
    }
}

void ManagerTool::onKeyReleased(int key)
{
    const int held = heldKeyIndex(key);
    if (held >= 0)
        mKeysHeld[held] = false;
}

// Opposite keys cancel out: left and right together give x = 0. Right and up give (1, 1), which is
// not normalised, so its length is about 1.41.
Ogre::Vector2 ManagerTool::keyScrollDirection() const
{
    return Ogre::Vector2((mKeysHeld[HK_RIGHT] ? 1.0f : 0.0f) - (mKeysHeld[HK_LEFT] ? 1.0f : 0.0f),
                         (mKeysHeld[HK_UP] ? 1.0f : 0.0f) - (mKeysHeld[HK_DOWN] ? 1.0f : 0.0f));
}

// The animal mover is refused here because it needs an animal to move; the panel reaches it
// through startMovingSelectedAnimal(). The deactivation parameter carries the type of the tool
// that is to follow.
void ManagerTool::switchToTool(int type, ActivateToolParam* param)
{
    const int tm = type;
    QOR_ASSERT(tm != TM_ANIMAL_MOVER);
    getInterface()->setToolMode(type, 0, param, new DeactivateToolParam(type));
}

void ManagerTool::showMoverDisabledDialog()
{
    // The dialog gets a bare pointer to the listener, while the tool's shared pointer keeps the
    // object alive; the listener must last as long as the dialog may report to it.
    if (UIActivityFactory* windows = getInterface()->getUIActivityFactory())
        windows->openDialog(0, TextUtils::translate(kMoverDisabledMessage), mpDisabledMover.get());
}

// Drops the selection, the hover and the marks first, which works even before init(). Only then
// does it need the camera, and it stops here if there is none.
void ManagerTool::resetCamera()
{
    deselectWorker();
    deselectAnimal();
    mpHoveredWorkplace = nullptr;
    mpRing->hide();
    mpSecondMark->hide();
    getInterface()->closeInfoWindows();
    if (!mpStrategyCamera)
        return;
    if (ScenarioState* state = scenarioState())
    {
        // The farm's own farthest view, where the season starts.
        mpView->setStartHeight(state->getScenario().getCameraHeight());
        // Height and place come from the scenario before resetView() runs; without a scenario
        // state only resetView() is called.
        mpStrategyCamera->moveTo(state->getScenario().getFarmOrigin(), true);
    }
    mpStrategyCamera->resetView();
}

} // namespace Game
