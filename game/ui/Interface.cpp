#include "game/ui/Interface.h"

#include "game/core/Input.h"
#include "game/entity/ActiveEntity.h"
#include "game/play/Farm.h"
#include "game/play/HudWidgets.h"
#include "game/play/PlayManagerTool.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/ui/CriticalNotice.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/InterfaceView.h"
#include "game/ui/InterfaceViewpoint.h"
#include "game/ui/JobLogActivity.h"
#include "game/ui/PortraitRenderer.h"
#include "game/ui/TalkBubblePool.h"
#include "game/ui/ToolMode.h"
#include "game/ui/TutorialHintWidget.h"
#include "game/ui/TutorialWidgetsManager.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "game/ui/WorldGuiRegistry.h"
#include "gui/Cursor.h"
#include "gui/Hint.h"
#include "gui/OgPane.h"
#include "gui/Widget.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <OgreCamera.h>

#include <algorithm>

namespace Game
{

namespace
{
const std::vector<ActiveEntity*> kNoPickables;

/// Input library key codes the interface itself acts on.
const int kKeyEscape = OIS::KC_ESCAPE;
const int kKeyFastForward = OIS::KC_T;
const int kKeyDebugTool = OIS::KC_F12;

/// The blank mouse state a touch moves the cursor with.
const int kTouchAreaSize = 50;

/// The info windows that close together.
const char* const kInfoWindows[] = {"character_info", "animal_info", "tool_manager_goals", "tool_manager_finance",
                                    "job_info",       "rank",        "tile_content",       "tool_manager_worker"};
/** The info windows that give way when another of them opens: the worker's
    and the animal's windows and the worker panel stay, they follow the
    selection. */
const char* const kExclusiveInfoWindows[] = {"rank", "tool_manager_goals", "tool_manager_finance", "job_info",
                                             "tile_content"};
/// The windows that Escape closes before it opens the in-game menu: the info windows and the environment's.
const char* const kEscapableInfoWindows[] = {"rank",        "tool_manager_goals", "tool_manager_finance",
                                             "job_info",    "tile_content",       "character_info",
                                             "animal_info", "environment"};

/// The cursor's ray and the mouse ray cast again from the camera through the cursor where it stands.
void aimMouseRay(VelGui::Cursor* cursor, Ogre::Camera* camera, Ogre::Ray& mouseRay)
{
    if (!cursor)
        return;
    cursor->updateRay(camera);
    if (camera)
        mouseRay = camera->getCameraToViewportRay(cursor->getPosition().x, cursor->getPosition().y);
}

bool isShownElement(const VelGui::Element* element)
{
    return element && element->isVisible();
}

void logMissingWindow(const std::string& name)
{
    QOR::logMessage(QOR::classChannel<Interface>(), "No window \"" + name + "\" yet: skipped", QOR::LL_DEBUG);
}
}

Interface::Interface(VelGui::GuiPlatform* gui, std::unique_ptr<InterfaceView> view, Input* input)
    : mpGui(gui), mpInput(input), mpView(std::move(view))
{
    QOR_ASSERT(gui != NULL);
    QOR_ASSERT(mpView);
    mpViewpoint.reset(new InterfaceViewpoint(*this));
    mpWorldGui.reset(new WorldGuiRegistry(*mpView, *gui));
    mpTalkBubbles.reset(new TalkBubblePool(*mpWorldGui));
    mpCriticalNotices.reset(new CriticalNoticeManager(*mpWorldGui));
}

Interface::~Interface()
{
    listen(false);
    connectViewpoint(nullptr);
    // The tools' camera modes go before the view they move.
    mToolModes.clear();
    // The bubbles outlive the interface in the widget manager: they let go of their anchors first.
    mpTalkBubbles->hideAll();
    mpTalkBubbles.reset();
    mpCriticalNotices.reset();
    mpTutorialWidgets.reset();
    mpWorldGui.reset();
    mpView.reset();
    mpFactory.reset();
    mpPortraits.reset();
    if (mpCursor)
        mpGui->getHintManager().setCursor(nullptr);
    mpCursor.reset();
}

void Interface::setCursor(std::unique_ptr<VelGui::Cursor> cursor)
{
    QOR_ASSERT(!mpCursor);
    mpCursor = std::move(cursor);
    mpGui->getHintManager().setCursor(mpCursor.get());
}

void Interface::setTutorialWidgetsManager(std::unique_ptr<TutorialWidgetsManager> widgets)
{
    mpTutorialWidgets = std::move(widgets);
}

void Interface::setUIActivityFactory(std::unique_ptr<UIActivityFactory> factory)
{
    // The factory changes under a farm that stays: only the factory's own windows let go.
    releaseFactoryActivities();
    resetHover();
    mpWindows = nullptr;
    mpFactory = std::move(factory);
}

void Interface::createPortraitManager(Ogre::SceneManager* scene)
{
    QOR_ASSERT(!mpPortraits);
    QOR::logMessage(QOR::classChannel<Interface>(), "Loading portraits", QOR::LL_SYSTEM);
    std::unique_ptr<PortraitRenderer> portraits(new PortraitRenderer(scene));
    portraits->loadScene();
    mpPortraits = std::move(portraits);
}

PortraitManager* Interface::getPortraitManager()
{
    return mpPortraits.get();
}

void Interface::registerTool(std::unique_ptr<ToolMode> tool)
{
    const ToolMode* tm = tool.get();
    QOR_ASSERT(tm != NULL);
    const int type = tool->getType();
    auto found = mToolModes.find(type);
    if (found != mToolModes.end() && found->second.get() == mpActiveTool)
    {
        // The replaced tool goes; it first undoes what its activation set up.
        mpActiveTool->deactivate(nullptr);
        mpActiveTool = nullptr;
        mPickMask = 0;
    }
    ToolMode* registered = (mToolModes[type] = std::move(tool)).get();
    registered->setInterface(this, this);
    registered->init();
}

void Interface::releaseFarmActivities()
{
    releaseFactoryActivities();
    // Every other window still open owns a view-model made on the farm (the cooking window's, the
    // year's, a dialog's ...): it closes, and its view-model goes, while the farm is still there. The
    // modal ones close from the top down, as they were opened over one another.
    VelGui::WidgetManager& widgets = mpGui->getWidgetManager();
    while (VelGui::Widget* top = widgets.getExclusiveTop())
    {
        if (!top->getActivity())
            break;
        top->close();
    }
    const std::vector<VelGui::Widget*> all = widgets.getWidgets();
    for (VelGui::Widget* widget : all)
        if (widget->isShown() && !widget->isModal() && widget->getActivity())
            widget->close();
    resetHover();
}

void Interface::releaseFactoryActivities()
{
    // The windows over the farm's workers, animals, jobs and scenario close before the farm goes.
    closeInfoWindows();
    closeWindow("environment");
    if (mpWindows)
    {
        // The windows that show the factory's own view-models close and let go of them before they go.
        const VelGui::UIActivity* common = mpWindows->getFarmCommonActivity();
        const VelGui::UIActivity* jobLog = mpWindows->getJobLogActivity();
        for (VelGui::Widget* widget : mpGui->getWidgetManager().getWidgets())
        {
            const VelGui::UIActivity* activity = widget->getActivity();
            if (!activity || (activity != common && activity != jobLog))
                continue;
            if (widget->isShown())
                widget->close();
            widget->detachActivity();
        }
        mpWindows->releaseFarmActivities();
    }
}

void Interface::listen(bool on)
{
    if (!mpInput)
        return;
    if (on)
    {
        mpInput->addKeyListener(this);
        mpInput->addMouseListener(this);
        mpInput->addMultiTouchListener(this);
    }
    else
    {
        mpInput->removeKeyListener(this);
        mpInput->removeMouseListener(this);
        mpInput->removeMultiTouchListener(this);
    }
}

void Interface::setActive(bool on)
{
    if (on)
        QOR_ASSERT(mpActiveTool);
    mpHovered = nullptr;
    if (on == mActive)
        return;
    mActive = on;
    listen(on);
    if (on)
    {
        if (mpCursor)
        {
            mpCursor->moveBy(Ogre::Vector2::ZERO);
            mpCursor->updateRay(mpView->getCamera());
        }
        // The HUD's status panel shows the farm's common view-model.
        VelGui::Widget* status = findWidget("status");
        FarmCommonActivity* common = mpWindows ? mpWindows->getFarmCommonActivity() : nullptr;
        if (status && common && !status->isShown())
            status->open(common, false);
    }
    else
        closeWindow("status");
}

VelGui::Widget* Interface::getWidget(const std::string& name) const
{
    VelGui::Widget* widget = mpGui->getWidgetManager().findWidget(name);
    if (!widget)
        QOR_THROW("Unknown widget: " + name);
    return widget;
}

VelGui::Widget* Interface::findWidget(const std::string& name) const
{
    VelGui::Widget* widget = mpGui->getWidgetManager().findWidget(name);
    if (!widget)
        logMissingWindow(name);
    return widget;
}

VelGui::Element* Interface::findGuiElement(const std::string& name) const
{
    const std::vector<VelGui::Layer*>& layers = mpGui->getLayers();
    VelGui::Element* root = layers.empty() ? nullptr : layers.front()->getRoot();
    return root ? root->findChild(name, true, false) : nullptr;
}

void Interface::closeWindow(const std::string& name)
{
    VelGui::Widget* widget = findWidget(name);
    if (widget && widget->isShown())
        widget->close();
}

bool Interface::isMouseOverGui() const
{
    return isModalWindowOpen() || isShownElement(mpHoveredElement);
}

VelGui::WidgetManager* Interface::getWidgetManager()
{
    return &mpGui->getWidgetManager();
}

bool Interface::isModalWindowOpen() const
{
    return mpGui->getWidgetManager().hasExclusive();
}

ToolMode* Interface::getToolMode(int toolMode) const
{
    QOR_ASSERT(mToolModes.find(toolMode) != mToolModes.end());
    return mToolModes.find(toolMode)->second.get();
}

bool Interface::hasToolMode(int type) const
{
    return mToolModes.count(type) != 0;
}

int Interface::getActiveToolType() const
{
    return mpActiveTool ? mpActiveTool->getType() : TM_NULL;
}

void Interface::setToolMode(int type, int argument, ActivateToolParam* activate, DeactivateToolParam* deactivate)
{
    // The records are the tools' from here on, also when no tool reads them.
    std::unique_ptr<ActivateToolParam> activateParam(activate);
    std::unique_ptr<DeactivateToolParam> deactivateParam(deactivate);
    if (mpActiveTool && mpActiveTool->getType() == type)
        return;
    // A tool the game does not have (yet) leaves the active one in charge: nothing is switched off.
    if (type != TM_NULL && !hasToolMode(type))
    {
        QOR::logMessage(QOR::classChannel<Interface>(),
                        std::string("No tool registered for ") + getToolModeName(type) + ": the tool stays",
                        QOR::LL_WARNING);
        return;
    }
    if (mpActiveTool)
        mpActiveTool->deactivate(std::move(deactivateParam));
    // What was said belongs to the tool that is going.
    mpTalkBubbles->hideAll();
    if (type != TM_NULL)
    {
        mpActiveTool = getToolMode(type);
        mpActiveTool->activate(argument, std::move(activateParam));
    }
    else
    {
        mpActiveTool = nullptr;
        mPickMask = 0;
    }
    QOR::logMessage(QOR::classChannel<Interface>(), std::string("Tool mode activated: ") + getToolModeName(type),
                    QOR::LL_REPORT);
    for (InterfaceListener* listener : std::vector<InterfaceListener*>(mListeners))
        listener->onToolModeActivated(type);
}

void Interface::addPickable(ActiveEntity* ent, int layer)
{
    QOR_ASSERT(ent != NULL);
    std::vector<ActiveEntity*>& list = mPickables[layer];
    if (std::find(list.begin(), list.end(), ent) == list.end())
        list.push_back(ent);
}

void Interface::removePickable(ActiveEntity* entity)
{
    // Out of every layer: an entity registered in two layers must not stay behind in one once deleted.
    for (auto layer = mPickables.begin(); layer != mPickables.end();)
    {
        std::vector<ActiveEntity*>& list = layer->second;
        list.erase(std::remove(list.begin(), list.end(), entity), list.end());
        layer = list.empty() ? mPickables.erase(layer) : std::next(layer);
    }
    if (entity == mpHovered)
        mpHovered = nullptr;
}

const std::vector<ActiveEntity*>& Interface::getPickables(int layer) const
{
    const auto found = mPickables.find(layer);
    return found == mPickables.end() ? kNoPickables : found->second;
}

ActiveEntity* Interface::pickEntity(const Ogre::Ray& ray) const
{
    for (const auto& layer : mPickables)
    {
        // Of figures standing one behind another, the nearest is the one under the pointer.
        ActiveEntity* nearest = nullptr;
        float nearestDepth = 0.0f;
        for (ActiveEntity* entity : layer.second)
        {
            if (!entity->isPickable() || (entity->getBindingId() & mPickMask) == 0 || !entity->intersects(ray))
                continue;
            const float depth = entity->getPickDepth(ray);
            if (depth < 0.0f && !nearest)
                return entity;
            if (depth >= 0.0f && (!nearest || depth < nearestDepth))
            {
                nearest = entity;
                nearestDepth = depth;
            }
        }
        if (nearest)
            return nearest;
    }
    return nullptr;
}

void Interface::resetHover()
{
    if (mpHovered)
    {
        mpHovered->setHighlighted(false, false);
        mpHovered = nullptr;
    }
    mpGui->getHintManager().cancelHintUnlessEffects(VelGui::GUI_HINT_ENTITY);
}

void Interface::clearHover(ActiveEntity* entity)
{
    if (!entity || entity != mpHovered)
        return;
    resetHover();
    // A hint of the entity still waiting for its delay would read what goes with it.
    VelGui::HintManager& hints = mpGui->getHintManager();
    if (!hints.getActiveBubble() && hints.getPendingProvider())
        hints.cancelHint(VelGui::GUI_HINT_ENTITY);
}

void Interface::showHint(VelGui::HintProvider* hint, int type)
{
    VelGui::HintManager& hints = mpGui->getHintManager();
    if (hints.hasBubble(hint->getBubbleName()))
        hints.requestBubble(hint, type);
    else
        QOR::logMessage(QOR::classChannel<Interface>(), "No bubble \"" + hint->getBubbleName() + "\" yet: hint skipped",
                        QOR::LL_DEBUG);
}

void Interface::hideHint(int type)
{
    mpGui->getHintManager().cancelHint(type);
}

void Interface::clearHint()
{
    mpGui->getHintManager().hideBubble();
}

void Interface::updateHover()
{
    if (isModalWindowOpen() || isShownElement(mpHoveredElement))
        return;
    ActiveEntity* candidate = pickEntity(mMouseRay);
    if (mpHovered && candidate != mpHovered)
    {
        mpHovered->setHighlighted(false, false);
        if (mpHovered->getTextHint())
            hideHint(VelGui::GUI_HINT_ENTITY);
        if (!candidate)
        {
            ActiveEntity* left = mpHovered;
            mpHovered = nullptr;
            if (mpActiveTool)
                mpActiveTool->onEntityLeave(left);
            return;
        }
    }
    if (!candidate)
        return;
    if (candidate != mpHovered)
    {
        candidate->setHighlighted(true, false);
        if (const std::string* text = candidate->getTextHint())
        {
            VelGui::HintManager& hints = mpGui->getHintManager();
            hints.getTextHint().setText(*text);
            showHint(&hints.getTextHint(), VelGui::GUI_HINT_ENTITY);
        }
        mpHovered = candidate;
        if (mpActiveTool)
            mpActiveTool->onEntityEnter(candidate);
    }
}

void Interface::keepBubblesClearOfTheHud()
{
    // The panels whose buttons stay at hand in play and in the tools: a bubble over one hides them from the
    // player's clicks.
    static const char* const kHudPanels[] = {"ind_status",    "pnl_time",       "pnl_mainicons",  "ind_work",
                                             "con_charidl",   "ind_cook",       "con_char",       "con_anim",
                                             "pnl_planicons", "pnl_moveicons1", "pnl_flowicons1", "pnl_propmode1"};
    // The plates the tools' panels show above themselves: the flower tool's pack name, the plan tool's
    // refusal and its area lock.
    static const char* const kPanelPlates[] = {"fm_hint", "pm_hint", "fslock"};
    // Found once for the layer they hang from, not at every frame.
    const std::vector<VelGui::Layer*>& layers = mpGui->getLayers();
    const VelGui::Element* root = layers.empty() ? nullptr : layers.front()->getRoot();
    if (root != mpHudRoot)
    {
        mpHudRoot = root;
        mHudPanels.clear();
        if (root)
        {
            for (const char* name : kHudPanels)
                if (const VelGui::Element* panel = root->findChild(name, false, false))
                    mHudPanels.push_back(panel);
            for (const char* name : kPanelPlates)
                if (const VelGui::Element* plate = root->findChild(name, true, false))
                    mHudPanels.push_back(plate);
        }
    }
    std::vector<VelGui::LayerRect> panels;
    for (const VelGui::Element* panel : mHudPanels)
    {
        // Shown with every panel it hangs from; placed from its parents' places and scales.
        bool shown = true;
        Ogre::Vector2 centre = panel->getPosition();
        Ogre::Vector2 scale = panel->getPane()->getScale();
        for (const VelGui::Element* parent = panel->getParent(); parent && shown; parent = parent->getParent())
        {
            shown = parent->isVisible() || !parent->getParent();
            if (!parent->getParent())
                break;
            centre = parent->getPosition() + parent->getPane()->getScale() * centre;
            scale *= parent->getPane()->getScale();
        }
        if (!shown || !panel->isVisible())
            continue;
        const Ogre::Vector2 half = panel->getSize() * scale * 0.5f;
        panels.push_back({centre.x - half.x, centre.x + half.x, centre.y - half.y, centre.y + half.y});
    }
    // The tutorial's lesson, where it was last drawn (its layout holds it by a corner and its animations grow and
    // shrink it): a world hint hanging from the pointer just above it would cover its text.
    const TutorialHintWidget* lesson = mpTutorialWidgets ? mpTutorialWidgets->getTextWidget() : nullptr;
    const VelGui::Element* plate = lesson && lesson->isShown() ? lesson->getBubble() : nullptr;
    if (plate && plate->isVisible())
    {
        const VelGui::OgPane* pane = plate->getPane();
        const Ogre::Vector2 half = pane->getWorldSize() * 0.5f;
        const Ogre::Vector2 centre = pane->getWorldPosition() - pane->getAnchor() * half;
        panels.push_back({centre.x - half.x, centre.x + half.x, centre.y - half.y, centre.y + half.y});
    }
    mpTalkBubbles->setKeepClear(panels);
    mpGui->getHintManager().setKeepClear(panels);
}

void Interface::update(float dt)
{
    mpView->update(dt);
    keepBubblesClearOfTheHud();
    mpWorldGui->update(dt);
    if (mpTutorialWidgets)
        mpTutorialWidgets->update(dt);
    mpTalkBubbles->update(dt);
    aimMouseRay(mpCursor.get(), mpView->getCamera(), mMouseRay);
    if (mpCursor)
        mpCursor->getGroundPoint(0.0f);
    // A window that opened or closed under a pointer at rest changes what it stands over all the same: the
    // hint of the world behind a new window goes, and a gone button's hint with it.
    if (mPointerKnown)
        pickHoveredElement(mpCursor ? mpCursor->getPosition() : mPointer);
    updateHover();
    mpGui->update(dt);
    mpGui->getHintManager().update(dt);
    if (mpActiveTool)
        mpActiveTool->update(dt);
}

void Interface::setFarm(Farm* farm)
{
    if (farm == mpFarm)
        return;
    connectViewpoint(farm);
    if (mpWindows)
    {
        // The windows of the farm that goes let go of it, and their factory with them.
        releaseFarmActivities();
        mpWindows = nullptr;
        mpFactory.reset();
    }
    mpFarm = farm;
    for (auto& tool : mToolModes)
        tool.second->onFarmChanged(farm);
    if (!farm)
    {
        mpHovered = nullptr;
        // The farm's workers go with it: a later redraw must not reach them.
        if (mpPortraits)
            mpPortraits->forgetWorkers();
        return;
    }
    mpWindows = new UIActivityFactoryImpl(*farm, *this);
    mpFactory.reset(mpWindows);
}

void Interface::connectViewpoint(Farm* farm)
{
    if (ScenarioState* state = mpFarm ? mpFarm->getState() : nullptr)
        state->setWeatherViewpoint(nullptr);
    if (mpFarm || farm)
        WorkerTask::IdleTask::setViewpoint(farm ? mpViewpoint.get() : nullptr);
    if (ScenarioState* state = farm ? farm->getState() : nullptr)
        state->setWeatherViewpoint(mpViewpoint.get());
}

ScenarioState* Interface::getScenarioState() const
{
    ScenarioState* farmState = mpFarm ? mpFarm->getState() : nullptr;
    return farmState ? farmState : mpScenarioState;
}

void Interface::showCursor()
{
    if (mpCursor)
        mpCursor->setVisible(true);
}

bool Interface::isWindowVisible(const std::string& name) const
{
    const VelGui::Widget* widget = mpGui->getWidgetManager().findWidget(name);
    return widget && widget->isShown();
}

void Interface::showCriticalNotice(const Ogre::Vector3& position, const std::string& picture, const std::string& text)
{
    if (text.empty())
        mpCriticalNotices->showNotice(position, picture);
    else
        mpCriticalNotices->showNoticeWithText(position, picture, text);
}

PlayManagerTool* Interface::getManagerTool()
{
    auto found = mToolModes.find(TM_MANAGER);
    return found == mToolModes.end() ? nullptr : dynamic_cast<PlayManagerTool*>(found->second.get());
}

IncomeWidget* Interface::getIncomeWidget()
{
    return dynamic_cast<IncomeWidget*>(mpGui->getWidgetManager().findWidget("income"));
}

StatusWidget* Interface::getStatusWidget()
{
    return dynamic_cast<StatusWidget*>(mpGui->getWidgetManager().findWidget("status"));
}

void Interface::clearWorldGuiRegistry()
{
    // Whoever still shows lets go of his entry before it goes.
    mpTalkBubbles->hideAll();
    mpCriticalNotices->hideAll();
    mpWorldGui->clear();
}

void Interface::hideTalkBubbles()
{
    mpTalkBubbles->hideAll();
}

TalkBubbles* Interface::getTalkBubbles()
{
    return mpTalkBubbles.get();
}

void Interface::closeInfoWindows()
{
    for (const char* name : kInfoWindows)
        closeWindow(name);
}

bool Interface::closeEscapableWindows()
{
    bool closed = false;
    for (const char* name : kEscapableInfoWindows)
    {
        VelGui::Widget* widget = findWidget(name);
        if (widget && widget->isShown())
        {
            widget->close();
            closed = true;
        }
    }
    return closed;
}

void Interface::closeOtherInfoWindows(const std::string& keep)
{
    for (const char* name : kExclusiveInfoWindows)
        if (name != keep)
            closeWindow(name);
}

void Interface::forgetWorker(Worker* worker)
{
    if (!worker)
        return;
    if (mpHovered && mpHovered->getOwner() == static_cast<void*>(worker))
        mpHovered = nullptr;
    PlayManagerTool* manager = getManagerTool();
    if (manager && manager->getSelectedWorker() == worker)
        manager->forgetSelectedWorker();
}

void Interface::notifyWorkplaceRemoved(Workplace* workplace)
{
    if (mpActiveTool)
        mpActiveTool->onWorkplaceRemoved(workplace);
}

void Interface::notifyPropRemoved(Prop* prop)
{
    // Only the active tool can hold a prop: the prop tool lets go of it when it leaves.
    if (mpActiveTool)
        mpActiveTool->onPropRemoved(prop);
}

Worker* Interface::getSelectedWorker() const
{
    auto found = mToolModes.find(TM_MANAGER);
    const PlayManagerTool* manager =
        found == mToolModes.end() ? nullptr : dynamic_cast<const PlayManagerTool*>(found->second.get());
    return manager ? manager->getSelectedWorker() : nullptr;
}

void Interface::deselectWorker()
{
    if (PlayManagerTool* manager = getManagerTool())
        manager->deselectWorker();
}

bool Interface::keyPressed(const OIS::KeyEvent& arg)
{
    const int key = arg.key;
    VelGui::WidgetManager& widgets = mpGui->getWidgetManager();
    if (key != kKeyEscape)
    {
        // A modal window has the keys: the farm behind it hears none (Tab would select a worker under the
        // year's window and move the camera to him). Asked before the window hears the key, which may close it.
        const bool modal = widgets.hasExclusive();
        VelGui::KeyEvent event;
        event.key = key;
        event.text = arg.text;
        widgets.onKeyPressed(event);
        if (mpActiveTool && !modal)
            mpActiveTool->onKeyPressed(key);
    }
    else if (widgets.hasExclusive())
    {
        VelGui::Widget* top = widgets.getExclusiveTop();
        if (top->closableByEscape())
            top->close();
    }
    else if (mpActiveTool && !mpActiveTool->onKeyPressed(key))
    {
        // One Escape does one thing: an open info window goes first, the in-game menu only over a bare farm.
        if (!closeEscapableWindows())
        {
            if (mpFactory)
                mpFactory->openIngameMenu();
            else
                logMissingWindow("ingame_menu");
        }
    }
    ScenarioState* state = getScenarioState();
    if (key == kKeyFastForward && state)
        state->setFastForward(!state->isFastForward());
    if (key == kKeyDebugTool)
    {
        // Between the manager and the debug tool only, and only to a tool the interface has.
        const int type = getActiveToolType();
        const int other = type == TM_DEBUG ? TM_MANAGER : (type == TM_MANAGER ? TM_DEBUG : TM_NULL);
        if (other != TM_NULL && hasToolMode(other))
            setToolMode(other, 0, nullptr, nullptr);
    }
    return true;
}

bool Interface::keyReleased(const OIS::KeyEvent& arg)
{
    if (mpActiveTool)
        mpActiveTool->onKeyReleased(arg.key);
    return true;
}

void Interface::onMouseMoved(const OIS::MouseState& state)
{
    Ogre::Vector2 position;
    if (mpInput)
        position = mpInput->getAbsolutePosition();
    else if (state.width > 0 && state.height > 0)
        position = Ogre::Vector2(static_cast<float>(state.X.abs) / static_cast<float>(state.width),
                                 static_cast<float>(state.Y.abs) / static_cast<float>(state.height));
    if (mpCursor)
        mpCursor->setPosition(position);
    // The tool hears the move, and maybe a click, before the next frame: it aims through the pointer's new place.
    aimMouseRay(mpCursor.get(), mpView->getCamera(), mMouseRay);
    const Ogre::Vector2 at = mpCursor ? mpCursor->getPosition() : position;
    VelGui::WidgetManager& widgets = mpGui->getWidgetManager();
    widgets.onMouseMoved(at.x, at.y);
    // The widget manager speaks only to the modal window: the tutorial's bubble still reacts to the mouse.
    if (mpTutorialWidgets && widgets.hasExclusive())
        mpTutorialWidgets->onMouseMoved(at.x, at.y);

    mPointer = at;
    mPointerKnown = true;
    pickHoveredElement(at);
    if (mpActiveTool)
        mpActiveTool->onMouseMoved(state);
}

void Interface::pickHoveredElement(const Ogre::Vector2& at)
{
    VelGui::Element* previous = mpHoveredElement;
    mpHoveredElement = nullptr;
    for (VelGui::Layer* layer : mpGui->getLayers())
        if ((mpHoveredElement = layer->pickAtScreenPoint(at.x, at.y)) != nullptr)
            break;
    VelGui::HintManager& hints = mpGui->getHintManager();
    if (mpHoveredElement && mpHoveredElement != previous && mpHoveredElement->isVisible())
    {
        if (mpHovered)
        {
            mpHovered->setHighlighted(false, false);
            mpHovered = nullptr;
        }
        hints.cancelHintUnlessEffects(VelGui::GUI_HINT_ENTITY);
        hints.cancelHint(VelGui::GUI_HINT_ELEMENT);
        if (hints.hasBubble(hints.getTextHint().getBubbleName()))
            hints.showHint(mpHoveredElement, VelGui::GUI_HINT_ELEMENT);
    }
    if (previous && !mpHoveredElement)
        hints.cancelHint(VelGui::GUI_HINT_ELEMENT);
}

bool Interface::mouseMoved(const OIS::MouseEvent& arg)
{
    onMouseMoved(arg.state);
    return true;
}

void Interface::onMousePressed(int button)
{
    VelGui::WidgetManager& widgets = mpGui->getWidgetManager();
    if (!widgets.hasExclusive() && !isShownElement(mpHoveredElement) && mpActiveTool)
    {
        // A press in the frame the pointer moved finds what stands under it now.
        updateHover();
        mpActiveTool->onMousePressed(button);
    }
    if (button == OIS::MB_Left)
        widgets.onMousePressed();
    if (mpCursor)
        widgets.onMouseMoved(mpCursor->getPosition().x, mpCursor->getPosition().y);
}

bool Interface::mousePressed(const OIS::MouseEvent&, OIS::MouseButtonID id)
{
    onMousePressed(id);
    return true;
}

bool Interface::mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID id)
{
    if (mpActiveTool)
        mpActiveTool->onMouseReleased(id);
    mpGui->getWidgetManager().onMouseReleased();
    return true;
}

namespace
{
OIS::MouseState blankMouseState()
{
    OIS::MouseState state;
    state.width = kTouchAreaSize;
    state.height = kTouchAreaSize;
    return state;
}
}

bool Interface::touchMoved(const OIS::MultiTouchEvent&)
{
    onMouseMoved(blankMouseState());
    return true;
}

bool Interface::touchPressed(const OIS::MultiTouchEvent&)
{
    onMouseMoved(blankMouseState());
    return true;
}

bool Interface::touchReleased(const OIS::MultiTouchEvent&)
{
    onMouseMoved(blankMouseState());
    onMousePressed(OIS::MB_Left);
    return true;
}

bool Interface::touchCancelled(const OIS::MultiTouchEvent&)
{
    return true;
}

void interfaceSellContent(Interface* pInterface, const ContentTypeInfo* item, int count, bool roundNicely)
{
    QOR_ASSERT(pInterface);
    sellContentItems(pInterface->getScenarioState(), item, count, roundNicely);
}

} // namespace Game
