#include "game/app/InterfaceBuilder.h"

#include "game/tool/DebugTool.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/PlanTool.h"
#include "game/tool/PlanToolWidget.h"
#include "game/tool/View.h"
#include "game/ui/EndOfYearStatsWidget.h"
#include "game/ui/IncomeWidgetImpl.h"
#include "game/ui/Interface.h"
#include "game/ui/StatusWidgetImpl.h"
#include "gui/Cursor.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/Hint.h"
#include "gui/OgLayer.h"
#include "gui/Widget.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

namespace Game
{

namespace
{
/// The atlases of the layers: the windows' layer draws the main atlas too.
const char* const kMainAtlas = "interface_main.dds";
const char* const kWindowsAtlas = "interface_windows.dds";
const char* const kPortraitsAtlas = "interface_portraits";

const int kTalkBubbles = 5;
const int kTalkBubbleStep = 3;
}

const char* const InterfaceBuilder::kCursorFile = "ui/cursors/cursor_hand.xml";
const char* const InterfaceBuilder::kHintMapFile = "ui/interface/hintmap.txt";
const char* const InterfaceBuilder::kMainLayout = "ui/interface/interface_main";
const char* const InterfaceBuilder::kWindowsLayout = "ui/interface/interface_windows";

const std::vector<InterfaceBuilder::WidgetRow>& InterfaceBuilder::widgetRows()
{
    // Rows 1 to 21 on the main layer (and the goals' clone), then 22 to 31 on the windows' layers.
    static const std::vector<WidgetRow> rows = {
        // The HUD's status panel and floating income.
        {"ind_status", LK_MAIN, "status", [](Interface& ui) { return new StatusWidgetImpl(ui); }},
        {"ind_income", LK_MAIN, "income",
         [](Interface& ui) { return new IncomeWidgetImpl(ui.getWorldGuiRegistry()); }},
        // The end-of-year statistics.
        {"yearend", LK_WINDOWS, "EoY", [](Interface&) { return new EndOfYearStatsWidget(); }},
        // Row 17: the plan tool's panel.
        {"pnl_planicons", LK_MAIN, "tool_plan", [](Interface&) { return new PlanToolWidget(); }},
    };
    return rows;
}

InterfaceBuilder::InterfaceBuilder(VelGui::GuiPlatformOgre* gui, Ogre::SceneManager* sceneManager, Input* input,
                                   int scrollingPercent)
    : mpGui(gui)
    , mpSceneManager(sceneManager)
    , mpInput(input)
    , mScrollingPercent(scrollingPercent)
{
    QOR_ASSERT(gui != NULL);
}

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
    for (size_t i = 0; i < batchOrders.size() && i < atlases.size(); ++i)
        layer->getRenderableLayer(static_cast<int>(i))->priority = batchOrders[i];
    return layer;
}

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
    for (size_t i = 0; i < batchOrders.size(); ++i)
        layer->getRenderableLayer(static_cast<int>(i))->priority = batchOrders[i];
    return layer;
}

void InterfaceBuilder::bindWidgets(bool windows)
{
    for (const WidgetRow& row : widgetRows())
    {
        if ((row.layer == LK_WINDOWS || row.layer == LK_NEWLAYER) != windows)
            continue;
        VelGui::Layer* layer = mpMainLayer;
        if (row.layer == LK_GOALS)
            layer = mpGoalsLayer;
        else if (row.layer == LK_WINDOWS)
            layer = mpWindowsLayer;
        else if (row.layer == LK_NEWLAYER)
            layer = mpNewLayer;
        VelGui::Element* root = findElement(layer, row.rootElement);
        std::unique_ptr<VelGui::Widget> widget(row.make(*mpInterface));
        widget->setRootElement(root);
        mpGui->getWidgetManager().addWidget(widget.release());
    }
}

std::unique_ptr<Interface> InterfaceBuilder::build()
{
    std::unique_ptr<View> view(new View(mpSceneManager));
    mpView = view.get();
    std::unique_ptr<Interface> ui(new Interface(mpGui, std::move(view), mpInput));
    mpInterface = ui.get();

    mpMainLayer = loadLayer(kMainLayout, {kMainAtlas, kPortraitsAtlas}, kMainPriority, {0, 1});
    mpGoalsLayer = cloneLayer(mpMainLayer, "con_goals", kGoalsPriority, {1, 0});
    bindWidgets(false);
    cloneLayer(mpMainLayer, "hint_layer", kHintPriority, {1, 0});
    cloneLayer(mpMainLayer, "tutorial_left", kTutorialPriority, {1, 0});
    for (int i = 1; i <= kTalkBubbles; ++i)
        cloneLayer(mpMainLayer, "ind_bbl" + std::to_string(i), kTalkBubblePriority + kTalkBubbleStep * (i - 1),
                   {1, 0});

    // The cursor measures itself against the main layer, on a layer of its own above every window.
    VelGui::Layer* cursorLayer = mpGui->newLayer();
    cursorLayer->setName("cursor");
    cursorLayer->setSize(mpMainLayer->getSize());
    static_cast<VelGui::OgLayer*>(cursorLayer)->priority = kCursorPriority;
    std::unique_ptr<VelGui::OgCursor> cursor(new VelGui::OgCursor(mpMainLayer->getSize()));
    cursor->load(mpGui->getDataPath() + kCursorFile, cursorLayer);
    cursor->playState("pointing");
    ui->setCursor(std::move(cursor));

    mpWindowsLayer =
        loadLayer(kWindowsLayout, {kMainAtlas, kWindowsAtlas, kPortraitsAtlas}, kWindowsPriority, {2, 0, 1});
    mpNewLayer = cloneLayer(mpWindowsLayer, "newlayer", kNewLayerPriority, {1, 0});
    bindWidgets(true);
    mpGui->getHintManager().loadHintMap(mpGui->getDataPath() + kHintMapFile);
    return ui;
}

void InterfaceBuilder::createTools()
{
    QOR_ASSERT(mpInterface);
    // The animal mover and flower tools join here, in that order, before the plan tool, and the prop
    // tool after the manager tool, as they come.
    mpInterface->registerTool(std::unique_ptr<ToolMode>(new PlanTool(mpView)));
    mpInterface->registerTool(std::unique_ptr<ToolMode>(new ManagerTool(mpView, mScrollingPercent)));
    mpInterface->registerTool(std::unique_ptr<ToolMode>(new DebugTool(mpView)));
}

} // namespace Game
