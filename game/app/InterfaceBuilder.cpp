/*
 * Assembles the in-game interface from two layouts: it loads them as layers, clones single
 * elements onto layers of their own, and binds a widget or bubble to each named element. build
 * does this in a fixed order, since each binding step needs its layer to exist. New widgets and
 * hint bubbles are held by a unique_ptr until their root element is set, then released to the GUI
 * platform's managers. The builder keeps plain pointers to the interface and its View, which
 * createTools uses afterwards, so the interface that build returned must still be alive then.
 */
#include "game/app/InterfaceBuilder.h"

#include "game/tool/AnimalMoverTool.h"
#include "game/tool/DebugTool.h"
#include "game/tool/FlowerMenuWidget.h"
#include "game/tool/FlowerTool.h"
#include "game/tool/IdlingWidget.h"
#include "game/tool/JobLogWidget.h"
#include "game/tool/ManagerPanelWidget.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/MoverToolWidget.h"
#include "game/tool/PlanTool.h"
#include "game/tool/PlanToolWidget.h"
#include "game/tool/PropTool.h"
#include "game/tool/PropToolWidget.h"
#include "game/tool/SelectedAnimalWidget.h"
#include "game/tool/SelectedWorkerWidget.h"
#include "game/tool/TimeWidget.h"
#include "game/tool/View.h"
#include "game/ui/AnimalDetailInfoWidget.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/CharacterInfoWidget.h"
#include "game/ui/CookingWidget.h"
#include "game/ui/CriticalNotice.h"
#include "game/ui/DialogWidget.h"
#include "game/ui/EndOfYearStatsWidget.h"
#include "game/ui/EnvironmentWidget.h"
#include "game/ui/FinanceWidget.h"
#include "game/ui/GoalsWidget.h"
#include "game/ui/HintBubbles.h"
#include "game/ui/HireWidget.h"
#include "game/ui/HomeWidget.h"
#include "game/ui/IncomeWidgetImpl.h"
#include "game/ui/IngameMenuWidget.h"
#include "game/ui/Interface.h"
#include "game/ui/JobInfoWidget.h"
#include "game/ui/KitchenIndicatorWidget.h"
#include "game/ui/NewSeasonWidget.h"
#include "game/ui/PortraitRenderer.h"
#include "game/ui/RankWidget.h"
#include "game/ui/ScenarioCompleteWidget.h"
#include "game/ui/ScenarioFailWidget.h"
#include "game/ui/StatusWidgetImpl.h"
#include "game/ui/TalkBubblePool.h"
#include "game/ui/TileContentWidget.h"
#include "game/ui/TutorialHintWidget.h"
#include "game/ui/TutorialOkWidget.h"
#include "game/ui/TutorialWidgetsManager.h"
#include "gui/Cursor.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/Hint.h"
#include "gui/OgLayer.h"
#include "gui/Widget.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <OgreRoot.h>

#include <memory>
#include <utility>

namespace Game
{

namespace
{
/// The atlases of the layers: the windows' layer draws the main atlas too.
const char* const kMainAtlas = "interface_main.dds";
const char* const kWindowsAtlas = "interface_windows.dds";
const char* const kPortraitsAtlas = "interface_portraits";

// The layout's elements are numbered from 1, so this count stands for "ind_bbl1" to "ind_bbl5".
const int kTalkBubbles = 5;
// The distance in layer priority from one talk bubble to the next.
const int kTalkBubbleStep = 3;
// There are two kinds, so at most ten notices are made.
const int kNoticesOfAKind = 5;

/// The hint bubbles of a layer: the root element each is bound to and how it is made.
struct BubbleRow
{
    const char* rootElement;
    // Returns a new object that the caller owns; bindBubbles wraps it at once.
    std::function<VelGui::HintBubble*()> make;
};

/// On the main layer, bound where the table of windows reaches the character's info window.
const BubbleRow kMainBubbles[] = {
    {"con_tileinf", [] { return new ContentHintBubble(); }},
    {"con_fieldset", [] { return new FitnessHintBubble(); }},
};
/// The main layer's element that comes before the main bubbles' place in the table.
const char* const kAfterMainBubbles = "con_charinfo";

/// On the hint layer, above everything else.
const BubbleRow kHintLayerBubbles[] = {
    {"con_action", [] { return new TextHintBubble(); }},   {"con_thought", [] { return new EffectsHintBubble(); }},
    {"con_jobhint", [] { return new JobHintBubble(); }},   {"con_tchint", [] { return new TileContentHintBubble(); }},
    {"con_tchint", [] { return new AnimalHintBubble(); }}, {"con_tchint", [] { return new WorkerHintBubble(); }},
};
}

// The cursor and hint map paths are joined to the platform's data path in build, while the two
// layout names are passed to the platform as they stand.
const char* const InterfaceBuilder::kCursorFile = "ui/cursors/cursor_hand.xml";
const char* const InterfaceBuilder::kHintMapFile = "ui/interface/hintmap.txt";
const char* const InterfaceBuilder::kMainLayout = "ui/interface/interface_main";
const char* const InterfaceBuilder::kWindowsLayout = "ui/interface/interface_windows";

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. The order of the rows is the order in which bindWidgets adds the widgets to the manager,
// and the layer kind decides in which of its two passes a row is bound. A new row needs an element
// of that name on the chosen layer, or build throws.
const std::vector<InterfaceBuilder::WidgetRow>& InterfaceBuilder::widgetRows()
{
    // Rows 1 to 21 on the main layer (and the goals' clone), then 22 to 31 on the windows' layers.
    static const std::vector<WidgetRow> rows = {
        // The HUD: the status panel and the floating income (rows 1, 2).
        {"ind_status", LK_MAIN, "status", [](Interface& ui) { return new StatusWidgetImpl(ui); }},
        {"ind_income", LK_MAIN, "income", [](Interface& ui) { return new IncomeWidgetImpl(ui.getWorldGuiRegistry()); }},
        // The info windows (rows 3 to 6).
        {"con_rank", LK_MAIN, "rank", [](Interface&) -> VelGui::Widget* { return new RankWidget; }},
        {"con_fininfo", LK_MAIN, "tool_manager_finance",
         [](Interface&) -> VelGui::Widget* { return new FinanceWidget; }},
        {"con_jobinfo", LK_MAIN, "job_info", [](Interface&) -> VelGui::Widget* { return new JobInfoWidget; }},
        {"con_morbon", LK_MAIN, "environment", [](Interface&) -> VelGui::Widget* { return new EnvironmentWidget; }},
        // The animal mover's panel and the flower tool's menu (rows 7, 8).
        {"pnl_moveicons1", LK_MAIN, "tool_mover", [](Interface&) -> VelGui::Widget* { return new MoverToolWidget; }},
        {"pnl_flowicons1", LK_MAIN, "tool_flower_menu",
         [](Interface&) -> VelGui::Widget* { return new FlowerMenuWidget; }},
        // The manager tool's bar and the prop tool's panel (rows 9, 10).
        {"pnl_mainicons", LK_MAIN, "tool_manager_panel",
         [](Interface&) -> VelGui::Widget* { return new ManagerPanelWidget; }},
        {"pnl_propmode2", LK_MAIN, "tool_prop", [](Interface&) -> VelGui::Widget* { return new PropToolWidget; }},
        // The manager tool's clock and jobs, the selected worker's and animal's panels (rows 11 to 14).
        {"pnl_time", LK_MAIN, "tool_manager_time", [](Interface&) -> VelGui::Widget* { return new TimeWidget; }},
        {"ind_work", LK_MAIN, "tool_manager_jobs", [](Interface&) -> VelGui::Widget* { return new JobLogWidget; }},
        {"con_char", LK_MAIN, "tool_manager_worker",
         [](Interface&) -> VelGui::Widget* { return new SelectedWorkerWidget; }},
        {"con_anim", LK_MAIN, "tool_manager_animal",
         [](Interface&) -> VelGui::Widget* { return new SelectedAnimalWidget; }},
        // The goals and the tile content (rows 15, 16) and the plan tool's panel (17).
        {"con_goals", LK_GOALS, "tool_manager_goals", [](Interface&) -> VelGui::Widget* { return new GoalsWidget; }},
        {"con_tcinfo", LK_MAIN, "tile_content",
         [](Interface& ui) -> VelGui::Widget* { return new TileContentWidget(ui); }},
        {"pnl_planicons", LK_MAIN, "tool_plan", [](Interface&) { return new PlanToolWidget(); }},
        // The character and animal windows (rows 18, 19).
        {"con_charinfo", LK_MAIN, "character_info",
         [](Interface&) -> VelGui::Widget* { return new CharacterInfoWidget; }},
        {"con_aniinfo", LK_MAIN, "animal_info",
         [](Interface&) -> VelGui::Widget* { return new AnimalDetailInfoWidget; }},
        // The idle workers' counter and the kitchen indicator (rows 20, 21).
        {"con_charidl", LK_MAIN, "idling", [](Interface&) -> VelGui::Widget* { return new IdlingWidget; }},
        {"ind_cook", LK_MAIN, "tool_ind_cook",
         [](Interface&) -> VelGui::Widget* { return new KitchenIndicatorWidget; }},
        // The dialog and the hire window, drawn above the other windows (rows 22, 23).
        {"dlg_simple", LK_NEWLAYER, "dialog", [](Interface&) -> VelGui::Widget* { return new DialogWidget; }},
        {"hirework", LK_NEWLAYER, "hire", [](Interface&) -> VelGui::Widget* { return new HireWidget; }},
        // The catalog, the cooking window, the year's statistics, the outcomes, the house upgrade, the menu
        // and the banner (24 to 31).
        {"catalog", LK_WINDOWS, "catalog", [](Interface&) -> VelGui::Widget* { return new CatalogWidget; }},
        {"cooking", LK_WINDOWS, "cooking", [](Interface& ui) -> VelGui::Widget* { return new CookingWidget(ui); }},
        {"yearend", LK_WINDOWS, "EoY", [](Interface&) { return new EndOfYearStatsWidget(); }},
        {"scenfail", LK_WINDOWS, "scenario_fail", [](Interface&) -> VelGui::Widget* { return new ScenarioFailWidget; }},
        {"scensucc", LK_WINDOWS, "scenario_complete",
         [](Interface&) -> VelGui::Widget* { return new ScenarioCompleteWidget; }},
        {"houseupg", LK_WINDOWS, "tool_manager_home",
         [](Interface& ui) -> VelGui::Widget* { return new HomeWidget(ui); }},
        {"igmenu", LK_WINDOWS, "ingame_menu", [](Interface&) -> VelGui::Widget* { return new IngameMenuWidget; }},
        {"newseason", LK_WINDOWS, "newseason", [](Interface&) -> VelGui::Widget* { return new NewSeasonWidget; }},
    };
    return rows;
}

InterfaceBuilder::InterfaceBuilder(VelGui::GuiPlatformOgre* gui, Ogre::SceneManager* sceneManager, Input* input,
                                   int scrollingPercent)
    : mpGui(gui), mpSceneManager(sceneManager), mpInput(input), mScrollingPercent(scrollingPercent)
{
    // The platform is used without further checks by the other methods.
    QOR_ASSERT(gui != NULL);
}

// Never answers null, so callers use the result unchecked. A null layer, a layer without a root
// and an unknown name all end in the same exception, which names the element. This also catches a
// null from cloneLayer.
VelGui::Element* InterfaceBuilder::findElement(VelGui::Layer* layer, const std::string& name)
{
    VelGui::Element* element = layer && layer->getRoot() ? layer->getRoot()->findChild(name, true, false) : nullptr;
    if (!element)
        QOR_THROW("Element missing: " + name);
    return element;
}

VelGui::OgLayer* InterfaceBuilder::loadLayer(const std::string& layout, const std::vector<std::string>& atlases,
                                             int priority, const std::vector<int>& batchOrders)
{
    VelGui::OgLayer* layer = mpGui->loadLayer(layout, layout, atlases);
    layer->priority = priority;
    // Entry i is the draw priority of renderable layer i, matched by position with atlas i; the
    // shorter list ends the loop. For the windows' layout {2, 0, 1} gives the main atlas 2, the
    // windows' atlas 0 and the portraits 1.
    for (size_t i = 0; i < batchOrders.size() && i < atlases.size(); ++i)
        layer->getRenderableLayer(static_cast<int>(i))->priority = batchOrders[i];
    return layer;
}

// Copies one named element of the source onto a new layer, so that it gets a draw priority of its
// own. A missing element is logged and answered with null; the binding step that follows then
// throws through findElement.
VelGui::OgLayer* InterfaceBuilder::cloneLayer(VelGui::OgLayer* source, const std::string& name, int priority,
                                              const std::vector<int>& batchOrders)
{
    if (!source->getRoot() || !source->getRoot()->findChild(name, true, false))
    {
        QOR::logMessage(QOR::classChannel<InterfaceBuilder>(), "No element \"" + name + "\" yet: no layer cloned",
                        QOR::LL_DEBUG);
        return nullptr;
    }
    VelGui::OgLayer* layer = mpGui->cloneLayer(source, name);
    layer->setName(name);
    layer->priority = priority;
    // Here no atlas list bounds the loop, so batchOrders must not have more entries than the clone
    // has renderable layers. Layers past the end of the list are left as cloned.
    for (size_t i = 0; i < batchOrders.size(); ++i)
        layer->getRenderableLayer(static_cast<int>(i))->priority = batchOrders[i];
    return layer;
}

namespace
{
/// Binds each bubble of the rows to its element of the layer and hands it to the hint manager.
template <size_t N>
void bindBubbles(VelGui::GuiPlatformOgre& gui, VelGui::Layer* layer, const BubbleRow (&rows)[N])
{
    // Rows may share an element: three rows of the hint layer name "con_tchint", so those three
    // bubbles are bound to one root.
    for (const BubbleRow& row : rows)
    {
        // Looked up before the bubble is made, so a missing element throws before anything is
        // created for this row.
        VelGui::Element* root = InterfaceBuilder::findElement(layer, row.rootElement);
        std::unique_ptr<VelGui::HintBubble> bubble(row.make());
        bubble->setRootElement(root);
        // From here on the hint manager holds the bubble.
        gui.getHintManager().addBubble(bubble.release());
    }
}
}

// Needs mpMainLayer; bindWidgets calls it partway through its first pass.
void InterfaceBuilder::bindMainBubbles()
{
    bindBubbles(*mpGui, mpMainLayer, kMainBubbles);
}

// Binds the rows of one group per call: false for the main and goals layers, true for the windows'
// layer and the new layer. Two passes are needed because build loads the windows' layers only
// after the main ones are bound.
void InterfaceBuilder::bindWidgets(bool windows)
{
    // Starts as true in the windows' pass, so the main bubbles are bound in the first pass alone
    // and not twice.
    bool mainBubbles = windows;
    for (const WidgetRow& row : widgetRows())
    {
        // The comparison skips rows of the other group. "catalog" is a windows' row, so with
        // windows false it reads true != false and is passed over; "con_goals" is passed over in
        // the second pass.
        if ((row.layer == LK_WINDOWS || row.layer == LK_NEWLAYER) != windows)
            continue;
        // Reached just before the "con_charinfo" row is bound, so the bubbles come after the
        // seventeen rows above it. The std::string makes this a comparison of text, not of
        // addresses.
        if (!mainBubbles && std::string(row.rootElement) == kAfterMainBubbles)
        {
            bindMainBubbles();
            mainBubbles = true;
        }
        // The main layer is the default; the other three kinds replace it.
        VelGui::Layer* layer = mpMainLayer;
        if (row.layer == LK_GOALS)
            layer = mpGoalsLayer;
        else if (row.layer == LK_WINDOWS)
            layer = mpWindowsLayer;
        else if (row.layer == LK_NEWLAYER)
            layer = mpNewLayer;
        VelGui::Element* root = findElement(layer, row.rootElement);
        std::unique_ptr<VelGui::Widget> widget(row.make(*mpInterface));
        // The root is set before the widget manager receives the widget, so the manager is never
        // handed an unbound one.
        widget->setRootElement(root);
        mpGui->getWidgetManager().addWidget(widget.release());
    }
    // Applies if the table has no "con_charinfo" row: the bubbles then follow the last main row.
    if (!mainBubbles)
        bindMainBubbles();
}

void InterfaceBuilder::bindTutorial(VelGui::OgLayer* layer)
{
    // The left side's bubble and acknowledgement; the widget manager owns them.
    VelGui::Element* textRoot = findElement(layer, "tut_lt");
    // Both roots are found before either widget is made, so a layout lacking one of them adds
    // neither.
    VelGui::Element* okRoot = findElement(layer, "tut_ln");
    std::unique_ptr<TutorialHintWidget> text(new TutorialHintWidget(1));
    text->setRootElement(textRoot);
    std::unique_ptr<TutorialOkWidget> ok(new TutorialOkWidget(1));
    ok->setRootElement(okRoot);
    // Plain pointers are taken now because release empties the unique_ptrs; the tutorial manager
    // below needs both widgets after they have been handed over.
    TutorialHintWidget* textWidget = text.get();
    TutorialOkWidget* okWidget = ok.get();
    mpGui->getWidgetManager().addWidget(text.release());
    mpGui->getWidgetManager().addWidget(ok.release());
    std::unique_ptr<TutorialWidgetsManager> manager(
        new TutorialWidgetsManager(textWidget, okWidget, &mpGui->getWidgetManager()));
    manager->drawUnderModalWindows(kTutorialUnderModalPriority);
    // The interface owns the tutorial manager, while the two widgets it points to belong to the
    // widget manager.
    mpInterface->setTutorialWidgetsManager(std::move(manager));
}

void InterfaceBuilder::bindTalkBubbles()
{
    for (int i = 1; i <= kTalkBubbles; ++i)
    {
        const std::string name = "ind_bbl" + std::to_string(i);
        // Each bubble gets a layer and a priority of its own: the first has kTalkBubblePriority,
        // the second 3 more, the fifth 3 * 4 = 12 more. Two bubbles thus never share a priority.
        VelGui::OgLayer* layer = cloneLayer(mpMainLayer, name, kTalkBubblePriority + kTalkBubbleStep * (i - 1), {1, 0});
        VelGui::Element* root = findElement(layer, name);
        std::unique_ptr<TalkBubbleWidget> bubble(
            new TalkBubbleWidget(mpInterface->getWorldGuiRegistry(), mpInterface->getTalkBubblePool(), i));
        bubble->setRootElement(root);
        // The pool gets a plain pointer and must be served before release, after which get would
        // answer null. The widget manager is the one that takes the bubble over.
        mpInterface->getTalkBubblePool().addBubble(bubble.get());
        mpGui->getWidgetManager().addWidget(bubble.release());
    }
}

// The notices stay on the main layer without being cloned. Names are formed from kind and number,
// "ind_bblb1" to "ind_bblb5" first, then "ind_bbla1" to "ind_bbla5".
void InterfaceBuilder::bindCriticalNotices()
{
    for (const char* kind : {"ind_bblb", "ind_bbla"})
        for (int i = 1; i <= kNoticesOfAKind; ++i)
        {
            const std::string name = kind + std::to_string(i);
            VelGui::Element* root =
                mpMainLayer->getRoot() ? mpMainLayer->getRoot()->findChild(name, true, false) : nullptr;
            // A layout may hold fewer notices than the count allows, so a missing one is logged
            // and skipped, where findElement would throw.
            if (!root)
            {
                QOR::logMessage(QOR::classChannel<InterfaceBuilder>(), "No notice \"" + name + "\": skipped",
                                QOR::LL_DEBUG);
                continue;
            }
            // The flag is true for the "ind_bbla" kind.
            mpInterface->getCriticalNotices().add(new CriticalNotice(root, std::string(kind) == "ind_bbla"));
        }
}

// The order matters: the interface comes first because widgets are made with a reference to it,
// then the main layer and its clones, then the windows' layer and its clone. A required element
// that is missing ends the build with an exception.
std::unique_ptr<Interface> InterfaceBuilder::build()
{
    std::unique_ptr<View> view(new View(mpSceneManager));
    // Kept before the move, which leaves the local pointer empty; createTools passes it to the
    // tools.
    mpView = view.get();
    std::unique_ptr<Interface> ui(new Interface(mpGui, std::move(view), mpInput));
    mpInterface = ui.get();
    // The portraits are drawn by the render system: a game without one goes without them.
    if (mpSceneManager && Ogre::Root::getSingletonPtr() && Ogre::Root::getSingleton().getRenderSystem())
        ui->createPortraitManager(mpSceneManager);

    mpMainLayer = loadLayer(kMainLayout, {kMainAtlas, kPortraitsAtlas}, kMainPriority, {0, 1});
    // Null when no portrait manager was created above; the layer then simply is not registered for
    // portraits.
    if (PortraitRenderer* portraits = ui->getPortraitRenderer())
        portraits->addPortraitLayer(mpMainLayer);
    // Must precede bindWidgets(false), whose "con_goals" row is bound on this layer.
    mpGoalsLayer = cloneLayer(mpMainLayer, "con_goals", kGoalsPriority, {1, 0});
    bindWidgets(false);
    // The hint bubbles, the tutorial and the talk bubbles each get clones of the main layer with
    // the batch order {1, 0}, the reverse of the {0, 1} the main layer was loaded with.
    VelGui::OgLayer* hintLayer = cloneLayer(mpMainLayer, "hint_layer", kHintPriority, {1, 0});
    bindBubbles(*mpGui, hintLayer, kHintLayerBubbles);
    bindTutorial(cloneLayer(mpMainLayer, "tutorial_left", kTutorialPriority, {1, 0}));
    bindTalkBubbles();
    bindCriticalNotices();

    // The cursor measures itself against the main layer, on a layer of its own above every window.
    VelGui::Layer* cursorLayer = mpGui->newLayer();
    cursorLayer->setName("cursor");
    // The layer and the cursor take the same size, so both measure in the main layer's units.
    cursorLayer->setSize(mpMainLayer->getSize());
    // newLayer answers the base type, which is why the cast is needed to reach the priority. It is
    // unchecked and relies on this platform making OgLayer objects.
    static_cast<VelGui::OgLayer*>(cursorLayer)->priority = kCursorPriority;
    std::unique_ptr<VelGui::OgCursor> cursor(new VelGui::OgCursor(mpMainLayer->getSize()));
    cursor->load(mpGui->getDataPath() + kCursorFile, cursorLayer);
    cursor->playState("pointing");
    ui->setCursor(std::move(cursor));

    mpWindowsLayer =
        loadLayer(kWindowsLayout, {kMainAtlas, kWindowsAtlas, kPortraitsAtlas}, kWindowsPriority, {2, 0, 1});
    if (PortraitRenderer* portraits = ui->getPortraitRenderer())
        portraits->addPortraitLayer(mpWindowsLayer);
    // The dialog and hire rows are bound on this clone, so it must exist before bindWidgets(true).
    mpNewLayer = cloneLayer(mpWindowsLayer, "newlayer", kNewLayerPriority, {1, 0});
    bindWidgets(true);
    // Loaded last, when the widgets and hint bubbles of both passes are in place.
    mpGui->getHintManager().loadHintMap(mpGui->getDataPath() + kHintMapFile);
    return ui;
}

// Needs a finished build. The interface takes ownership of each tool, and the tools work on the
// View that the interface owns too.
void InterfaceBuilder::createTools()
{
    QOR_ASSERT(mpInterface);
    // Registered in this order: the animal mover, flower, plan, manager, prop and debug tools.
    mpInterface->registerTool(std::unique_ptr<ToolMode>(new AnimalMoverTool(mpView)));
    mpInterface->registerTool(std::unique_ptr<ToolMode>(new FlowerTool(mpView)));
    mpInterface->registerTool(std::unique_ptr<ToolMode>(new PlanTool(mpView)));
    // The manager and prop tools also take the user's scrolling setting; the other four get the
    // View alone.
    mpInterface->registerTool(std::unique_ptr<ToolMode>(new ManagerTool(mpView, mScrollingPercent)));
    mpInterface->registerTool(std::unique_ptr<ToolMode>(new PropTool(mpView, mScrollingPercent)));
    mpInterface->registerTool(std::unique_ptr<ToolMode>(new DebugTool(mpView)));
}

} // namespace Game
