#pragma once

#include "game/core/ListenerManager.h"
#include "game/play/DialogListener.h"
#include "game/play/PlayManagerTool.h"
#include "game/ui/CatalogListener.h"
#include "game/ui/HintProviders.h"
#include "game/ui/JobHint.h"
#include "game/ui/SelectionTool.h"
#include "game/ui/ToolMode.h"
#include "gui/Hint.h"
#include "gui/Widget.h"

#include <memory>
#include <string>

namespace Ogre
{
class Ray;
class SceneNode;
}

namespace Game
{
class FlowerBed;
class ActivateToolParam;
class Animal;
class CatalogWidget;
class Job;
class JobLogActivity;
class ManagerViewMode;
class NavNode;
class TileContentPlan;
namespace ManagerToolUtility
{
class Selection;
}
class ScenarioState;
class View;
class WorkManager;

/// Hears the manager tool's selection and the baby question: the tutorial does.
class ManagerToolListener
{
public:
    virtual void onWorkerSelected() = 0;
    virtual void onWorkerDeselected() = 0;
    /// The player answered yes to "dialog/baby".
    virtual void onBabyDialogConfirmed() = 0;

protected:
    ~ManagerToolListener() = default;
};

/** The default tool: the player looks over the farm with the strategy
    camera (arrow keys and the window's edges scroll, the wheel zooms, the
    right button drags), selects a worker or an animal and sends the
    selected worker to a workplace or a spot on the ground; while a modal
    window is up the tool is suspended and the scenario's clock stands.

    States: inactive; active; active and suspended (a modal window is up);
    besides these, drag panning (right button held), a worker selected, an
    animal selected. Made by the interface builder, owned by the interface;
    owns its strategy camera. Main thread only. */
class ManagerTool : public ToolMode,
                    public PlayManagerTool,
                    public CatalogListener,
                    public SelectionTool,
                    public VelGui::WidgetEventListener,
                    public DialogListener,
                    public ListenerManager<ManagerToolListener>
{
public:
    /// Every kind the tool picks: all from 1 to 0x4000 but resize arrows, prop places and 1024.
    static constexpr int kPickMask = 31647;
    /// How far from the navigation graph a ground order may lie, in units.
    static constexpr float kGroundOrderReach = 5.0f;
    /// The wheel's zoom: its relative movement divided by this.
    static constexpr float kWheelZoomDivisor = 500.0f;
    /// The destination mark's life and fade-out, in seconds.
    static constexpr float kDestinationSeconds = 1.5f;
    static constexpr float kDestinationFadeSeconds = 0.5f;
    /// How far the selection marks stand in front of the selected worker, and over the selected animal.
    static constexpr float kMarkLead = 0.2f;
    /// The effect where a ground order sends the worker, and how far over the ground it rises.
    static constexpr const char* kGroundOrderEffect = "game_nop";
    static constexpr float kGroundEffectRaise = 0.1f;
    /// The scene node that stands at the job icon of the workplace hovered.
    static constexpr const char* kSelectedJobNode = "selectedjob";

    /** The camera of the view (not owned); the user's scrolling setting (100
        = normal). The marks are made in the view's scene from the models. */
    ManagerTool(View* view, int scrollingPercent);
    ~ManagerTool() override;

    // ToolMode
    int getType() const override;
    void init() override;
    void onMousePressed(int button) override;
    void onMouseReleased(int button) override;
    /// Escape (used only with a worker selected), Tab, U, I; the arrow keys steer the camera.
    bool onKeyPressed(int key) override;
    void onKeyReleased(int key) override;
    void onEntityEnter(ActiveEntity* entity) override;
    void onEntityLeave(ActiveEntity* entity) override;
    void onMouseMoved(const OIS::MouseState& state) override;
    void update(float dt) override;
    void onWorkplaceRemoved(Workplace* workplace) override;

    // The catalog: heard while active, acted on by nobody here.
    void onCatalogItemBought(const ContentTypeInfo*, int) override {}
    void onCatalogClosed() override {}
    void onCatalogContentCleared() override {}
    void onCatalogOpened() override {}

    // WidgetEventListener
    /// Suspends the tool and freezes the clock; a drag of the camera ends.
    void onModalBegin() override;
    /// The last modal window closed: the clock runs again.
    void onModalEnd() override;

    /** DialogListener: the answer to the baby question. The maternity hears
        it, the empty cradle's hint says whether a baby is on its way, and a
        yes goes to the listeners. */
    void onDialogResult(int result) override;

    // PlayManagerTool and SelectionTool
    Worker* getSelectedWorker() const override { return mpSelectedWorker; }
    void selectWorker(Worker* worker) override { selectWorker(worker, false, false); }
    void deselectWorker() override;
    /** Forgets the selected worker without touching him (he is going away):
        his panel and the marks under him go with the selection. */
    void forgetSelectedWorker() override;
    void sendWorkerToPoint(Worker* worker, const Ogre::Vector3& point) override;
    void resetCamera() override;

    /** Selects the worker: flagged, told to the listeners, his panel opened
        (or, clicked again with toggleInfo, his info window toggled); with
        focus the camera glides to him. True when the panel opened or the
        info window was toggled. */
    bool selectWorker(Worker* pWorker, bool toggleInfo, bool focus) override;
    CharacterTraits* getSelectedWorkerTraits() const override;
    /// Selects the worker after the selected one (Tab).
    void selectNextWorker();
    /// Selects the next worker that can be selected (I).
    void selectNextSelectableWorker();
    void focusSelectedWorker() override;
    /// The camera glides to the selected animal.
    void focusSelectedAnimal() override;
    /** Switches to the animal mover tool and hands it the selected animal,
        when there is one, which it lifts out of its yard. */
    void startMovingSelectedAnimal() override;
    /// The flower tool opens at the bed (a place parameter at its position).
    void switchToFlowerTool(FlowerBed* bed) { switchToFlowerTool(*getInterface(), bed); }
    /// The enabled flower bed under the cursor, or null.
    FlowerBed* findFlowerBedUnderCursor() const { return findFlowerBedUnderCursor(*getInterface()); }
    /// The flower tool opens at the bed, from whichever tool: the plan tool's clicks on beds too.
    static void switchToFlowerTool(Interface& ui, FlowerBed* bed);
    /// The enabled flower bed under the interface's cursor, or null.
    static FlowerBed* findFlowerBedUnderCursor(const Interface& ui);
    /// The flower bed the pointer is over in this tool (with no worker selected), or null.
    FlowerBed* getHoveredFlowerBed() const { return mpHoveredBed; }
    /** Asks for a switch to the tool of the type (not the animal mover,
        assertion "tm != TM_ANIMAL_MOVER"), with the parameter (may be null,
        taken over) and a deactivation record that names the type. */
    void switchToTool(int type, ActivateToolParam* param = nullptr);
    /// The message that the mover has no animals to move, answered by OK alone.
    void showMoverDisabledDialog();
    /// Whether the farm keeps any animal.
    bool hasAnimals() const;
    /// The grown workers who have nothing to do.
    int countGrownWorkers() const;
    /// The selected worker's name (one must be selected: assertion "mpSelectedWorker").
    std::string getSelectedWorkerName() const;
    /** The name the selected worker's plain portrait is shown by (assertion
        "mpSelectedWorker"); empty without a portrait manager. */
    std::string getSelectedWorkerKey() const;
    /// The selected animal's picture: "interface_icon_" and its catalog picture (assertion "mpSelectedAnimal").
    std::string getSelectedAnimalIconName() const;
    /// The selected animal's grade, 0..6 (assertion "mpSelectedAnimal").
    int getSelectedAnimalFitness() const;
    bool isSelectedAnimalMale() const;
    /// Species and variant of the selected animal, joined by "_" (assertion "mpSelectedAnimal").
    std::string getSelectedAnimalTypeName() const;
    /** Sells the selected animal, if any: its price comes in as livestock
        income, the selection and its panel go, and the animal leaves its
        yard and the farm. */
    void sellSelectedAnimal();
    /// The character window of the selected worker opens, or closes when it is open.
    void toggleWorkerInfo();
    /// The animal window of the selected animal opens, or closes when it is open.
    void toggleAnimalInfo();
    /** Sends the worker to the workplace's job when the work manager agrees;
        a refusal ("nocash", "hadfood", "exhausted") is said in his talk bubble. */
    bool orderToWorkplace(Worker* worker, Workplace* workplace) override;
    /** Sends the worker to tend the animal in its corral, when the animal is
        not held and its work has a job that nobody is at; a worker already
        caring for that corral's herd only turns to the animal. The
        destination mark shows at the point clicked. False when the animal does not
        qualify. */
    bool orderToAnimal(Worker* worker, Animal* animal, const Ogre::Vector3& clicked);
    /** The ghosts of the free places of a built corral that holds animals,
        as many as its species and size take; the ghosts count as shown in
        any case. */
    void showCorralGhosts(TileContentPlan* pTileContentPlan);
    /// The ghosts shown go.
    void clearGhosts();
    bool areGhostsShown() const { return mGhostsShown; }
    /// A new animal is selected; the selected one clicked again toggles its window.
    void selectAnimal(Animal* pAnimal) override;
    void deselectAnimal();
    Animal* getSelectedAnimal() const override { return mpSelectedAnimal; }
    Workplace* getHoveredWorkplace() const { return mpHoveredWorkplace; }
    /** The corral animal whose job icon belongs to the workplace, when the
        ray meets the animal too (a click there selects the animal); else null. */
    Animal* animalBehindIcon(Workplace* workplace, const Ogre::Ray& ray) const;
    ManagerViewMode* getStrategyCamera() const { return mpStrategyCamera.get(); }
    bool isSuspended() const { return mSuspended; }
    const JobHint& getJobHint() const { return mJobHint; }
    const TileContentHint& getTileContentHint() const { return mTileContentHint; }
    const AnimalInfoHint& getAnimalInfoHint() const { return mAnimalInfoHint; }
    const WorkerHint& getWorkerHint() const { return mWorkerHint; }
    const DynamicTextHint& getTextHint() const { return mTextHint; }
    ManagerToolUtility::Selection& getDestinationMark() const { return *mpDestination; }
    ManagerToolUtility::Selection& getSelectionRing() const { return *mpRing; }
    ManagerToolUtility::Selection& getSecondMark() const { return *mpSecondMark; }
    int getModalCount() const { return mModalCount; }
    bool isHouseHighlighted() const { return mHouseHighlighted; }
    /// Shown at the job icon of the workplace hovered.
    Ogre::SceneNode* getSelectedJobNode() const { return mpSelectedJobNode; }
    bool isSelectedJobShown() const { return mSelectedJobShown; }

protected:
    void onActivate(int forced) override;
    void onDeactivate() override;

private:
    /// Whether the strategy camera is the view's active mode.
    bool isCameraActive() const;
    bool isDragPanning() const;
    void playCursor(const std::string& state);
    void stopDragPan();
    /// The scroll direction of the arrow keys held down.
    Ogre::Vector2 keyScrollDirection() const;
    /** The catalog on the content under the cursor (see pickPlan) when its
        choice may change now, or when its workplace asks for one (the worker
        selection is then dropped); false when it did not open. */
    bool openCatalogOnPlan(ActiveEntity* hovered);
    /** The plan under the cursor, or null; over an animal of a corral or a
        coop, the plan of its home (the ground seen behind it may lie outside
        the fence). */
    TileContentPlan* pickPlan(ActiveEntity* hovered) const;
    /** The workplace under the cursor: the plan's, else what the work
        manager picks (the hovered entity's or a prop place's), else a
        hovered job icon's. */
    Workplace* pickWorkplace(ActiveEntity* entity, TileContentPlan* plan) const;
    /// The hint of a workplace newly hovered: the order's for a selected worker, else what the plan is.
    void hintWorkplace(Workplace* workplace, TileContentPlan* plan);
    /// The translated text of the key in the text hint.
    void showTextHint(const std::string& key);
    /// The text as it stands in the text hint.
    void showTextHintText(const std::string& text);
    /// The job's order for the selected worker, with the cursor's "work" state.
    void showJobHint(const Job& job);
    /// What the plan's content is, grows and how far; as the product of a workplace with the flag.
    void showTileContentHint(TileContentPlan* plan, bool product);
    /// The hovered worker's name, role, fatigue and hunger; a child's name alone.
    void showWorkerHint(Worker* worker);
    /// The click with a worker selected: his order.
    void orderSelectedWorker(ActiveEntity* entity);
    /// The marks under the selected worker or animal follow him.
    void placeMarks();
    /// The "selectedjob" node to the newly hovered workplace's job icon; hidden off workplaces and entities.
    void markSelectedJob(Workplace* workplace, ActiveEntity* entity);
    void hideSelectedJob();
    /** A walk to the point when the navigation graph reaches near it (its
        node nearest the point is returned), else an idle where he stands (null). */
    const NavNode* sendToPoint(Worker* worker, const Ogre::Vector3& point);
    /** With a worker selected and the house or the kitchen hovered, both
        are lit; lit so and left, the one not hovered goes dark again. */
    void highlightHouse(ActiveEntity* entity);
    /** The flower bed under the pointer with no entity hovered and no worker
        selected: a new one plays the cursor state "flowerbed" with the hint
        "hint/flowerbed", losing it hides the hint unless the pointer went
        on to an entity or a workplace, whose hint stands. */
    void hoverFlowerBed(ActiveEntity* entity, const Workplace* workplace);
    /// The dust of a ground order where the walk ends, for the worker.
    static void playGroundEffect(Worker* worker, const Ogre::Vector3& at);
    WorkManager* workManager() const;
    /// The farm's job log, or null without a farm.
    JobLogActivity* jobLog() const;
    ScenarioState* scenarioState() const;
    /// The panel opens on its view-model: the HUD's for the clock, the job log's for the jobs, else the tool.
    void openPanel(const std::string& name);
    void closePanel(const std::string& name);
    /// The hire window over the guest clicked.
    void openHireWindow(ActiveEntity* entity);
    /// The baby question at the empty cradle, unless the clock is frozen.
    void askForBaby();

    Animal* mpSelectedAnimal = nullptr;      ///< or null
    Worker* mpSelectedWorker = nullptr;      ///< or null
    Workplace* mpHoveredWorkplace = nullptr; ///< or null
    FlowerBed* mpHoveredBed = nullptr;       ///< the bed under the pointer with nothing else hovered; compared only
    View* mpView;                            ///< not owned
    int mScrollingPercent;
    std::unique_ptr<ManagerViewMode> mpStrategyCamera; ///< made by init
    bool mSuspended = false;
    bool mSavedSuspended = false;
    int mModalCount = 0;                                          ///< modal windows up
    bool mKeysHeld[4] = {false, false, false, false};             ///< left, right, up, down
    bool mListening = false;                                      ///< in the widget manager's event listeners
    CatalogWidget* mpCatalog = nullptr;                           ///< the catalog we listen to while active, or null
    DynamicTextHint mTextHint;                                    ///< plain text hints
    JobHint mJobHint;                                             ///< the order over a workplace
    TileContentHint mTileContentHint;                             ///< the content hovered
    AnimalInfoHint mAnimalInfoHint;                               ///< the animal hovered
    WorkerHint mWorkerHint;                                       ///< the worker hovered
    std::shared_ptr<ManagerToolUtility::Selection> mpDestination; ///< where an order goes, for a while
    std::shared_ptr<ManagerToolUtility::Selection> mpRing;        ///< under the selected character
    std::shared_ptr<ManagerToolUtility::Selection> mpSecondMark;  ///< beside the ring
    std::shared_ptr<DialogListener> mpDisabledMover;              ///< hears the mover's refusal, and ignores it
    Ogre::SceneNode* mpSelectedJobNode;                           ///< owned: destroyed with the tool
    bool mSelectedJobShown = false;                               ///< the "selectedjob" node stands at a job icon
    bool mHouseHighlighted = false; ///< the house and kitchen are lit for the selected worker
    bool mGhostsShown = false;      ///< the corral ghosts were shown since the last clear
};

} // namespace Game
