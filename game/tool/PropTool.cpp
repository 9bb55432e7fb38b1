/*
 * Carries one prop from its place or stack to a free place, with time frozen from activation to
 * deactivation. onActivate grabs the hovered prop, mouse moves and updates keep it under the
 * cursor, and a left click ends in put or putBack before the switch to the manager tool. The
 * grabbed prop and its source place or stack describe the hand together: grab fills them and
 * forgetHand clears them. init has to run before activation, because it makes the camera mode that
 * the handlers use.
 */
#include "game/tool/PropTool.h"

#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/building/PropManager.h"
#include "game/design/DesignRecords.h"
#include "game/entity/ActiveEntity.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/terrain/Terrain.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "gui/Cursor.h"
#include "gui/TextUtils.h"
#include "gui/Widget.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreSceneNode.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include <typeinfo>

namespace Game
{

namespace
{
/// The prop behind a prop's entity, or null for another entity.
Prop* propOf(ActiveEntity* ae)
{
    const auto* picked = dynamic_cast<PropActiveEntity*>(ae);
    return picked ? picked->getProp() : nullptr;
}

/// What logs "class " + the name: the name alone.
std::string className(const std::type_info& type)
{
    const std::string channel = QOR::classChannel(type);
    const std::string prefix = "class ";
    // A channel "class Foo" gives "Foo"; one without the prefix, even a shorter one, comes back
    // whole.
    return channel.compare(0, prefix.size(), prefix) == 0 ? channel.substr(prefix.size()) : channel;
}

void warn(const std::string& text)
{
    QOR::logMessage(QOR::classChannel<PropTool>(), text, QOR::LL_WARNING);
}
} // namespace

PropTool::PropTool(View* view, int scrollingPercent) : mpView(view), mScrollingPercent(scrollingPercent)
{
    QOR_ASSERT(view);
}

PropTool::~PropTool() = default;

bool PropTool::canPickUp(ActiveEntity* ae)
{
    QOR_ASSERT(ae);
    QOR_ASSERT(ae->getBindingId() == AB_PROP);
    if (!ae->isPickable())
        return false;
    Prop* prop = propOf(ae);
    if (!prop)
        return false;
    // For a stack only its filling counts, not whether the stack's own prop is movable, because
    // grab takes the prop that pop returns.
    if (IPropStack* stack = dynamic_cast<IPropStack*>(prop->getController()))
        return !stack->isEmpty();
    return prop->isMovable();
}

int PropTool::getType() const
{
    return TM_PROP;
}

void PropTool::init()
{
    mpCameraMode.reset(new ManagerViewMode(mpView, mScrollingPercent));
    mpCameraMode->setTerrain(Terrain::singlePtr());
}

void PropTool::onActivate(int forced)
{
    Interface* ui = getInterface();
    if (ScenarioState* state = ui->getScenarioState())
        state->setTimeFrozen(true);
    grab(ui->getHoveredEntity());
    QOR_ASSERT(mpGrabbedProp);
    // The manager is kept apart from the prop because the hand is normally empty by the time
    // onDeactivate has to hide the places again.
    mpPropManager = mpGrabbedProp->getManager();
    if (mpPropManager)
        mpPropManager->showFreePlaces(true, mpGrabbedProp->getPlaceMask());
    mpView->setViewMode(mpCameraMode.get(), forced != 0);
    if (VelGui::Widget* panel = ui->findWidget(kPanel))
        panel->open(this, false);
}

void PropTool::onDeactivate()
{
    Interface* ui = getInterface();
    if (ScenarioState* state = ui->getScenarioState())
        state->setTimeFrozen(false);
    ui->hideHint(VelGui::GUI_HINT_ENTITY);
    // Leaving during a right-button drag has to end the pan here, since the release will no longer
    // reach this tool's handler.
    if (isDragPanning())
        mpCameraMode->stopDragPan(ui->getCursor());
    if (mpGrabbedProp)
    {
        // Left by a switch from outside (the season's start, another tool): the prop goes home.
        warn("mpGrabbedProp set when deactivated");
        putBack();
    }
    if (mpPropManager)
        mpPropManager->showAllPlaces(false);
    mpPropManager = nullptr;
    VelGui::Widget* panel = ui->findWidget(kPanel);
    if (panel && panel->isShown())
        panel->close();
    ui->clearHint();
}

void PropTool::grab(ActiveEntity* ae)
{
    QOR_ASSERT(ae);
    QOR_ASSERT(!mpGrabbedProp);
    QOR_ASSERT(ae->getBindingId() == AB_PROP);
    Prop* prop = propOf(ae);
    QOR_ASSERT(prop);
    PropController* controller = prop->getController();
    if (IPropStack* stack = dynamic_cast<IPropStack*>(controller))
    {
        // Read before pop, so the warning tells the stack's state as it was before the attempt.
        const bool wasEmpty = stack->isEmpty();
        mpGrabbedProp = stack->pop();
        if (!mpGrabbedProp)
        {
            warn("Empty stack!");
            warn(std::string("Stack was empty: ") + (wasEmpty ? "1" : "0"));
            warn(className(typeid(*controller)));
            return;
        }
        mpSourceStack = stack;
        mpSourcePlace = nullptr;
    }
    else
    {
        if (!prop->isMovable())
            return;
        mpGrabbedProp = prop;
        // The place has to be noted before removeFromPlace below takes the prop off it; putBack
        // needs it to return the prop.
        mpSourcePlace = prop->getPlace();
        mpSourceStack = nullptr;
    }
    mpGrabbedProp->removeFromPlace();
    // From here on the picker offers prop places instead of props. A failed grab returns earlier
    // and leaves the mask alone, so another prop can still be clicked.
    getInterface()->setPickMask(kPickMask);
    playCursor("picking");
}

void PropTool::put(ActiveEntity* entity)
{
    QOR_ASSERT(mpGrabbedProp);
    PropPlace* place = dynamic_cast<PropPlace*>(entity);
    QOR_ASSERT(place);
    QOR_ASSERT(!place->getPlacedProp());
    mpGrabbedProp->place(place);
    // The stack refills only once its prop has found a place; putBack pushes the prop onto it
    // instead. This has to precede forgetHand, which clears the stack pointer.
    if (mpSourceStack)
        mpSourceStack->restock();
    forgetHand();
}

void PropTool::putBack()
{
    if (!mpGrabbedProp)
        return;
    // At most one source is set, as grab nulls the other. If the stack has been forgotten through
    // forgetProp, neither is left and the prop stays where it hangs.
    if (mpSourcePlace)
    {
        if (!mpSourcePlace->getPlacedProp())
            mpGrabbedProp->place(mpSourcePlace);
        else
            warn("The place the prop came from is taken: it stays where it hangs");
    }
    else if (mpSourceStack)
        mpSourceStack->push(mpGrabbedProp);
    forgetHand();
}

void PropTool::forgetHand()
{
    mpGrabbedProp = nullptr;
    mpSourcePlace = nullptr;
    mpSourceStack = nullptr;
}

void PropTool::forgetProp(Prop* prop)
{
    if (!prop)
        return;
    if (prop == mpGrabbedProp)
    {
        forgetHand();
        return;
    }
    // The stack's own prop goes: nothing can be pushed back onto it any more.
    const auto* stackController = dynamic_cast<const PropController*>(mpSourceStack);
    // The prop in hand stays there and can still be put on a free place; only the way back is
    // gone.
    if (stackController && stackController->getProp() == prop)
        mpSourceStack = nullptr;
}

bool PropTool::getGrabbedPropName(std::string& out) const
{
    if (!mpGrabbedProp)
        return false;
    out = mpGrabbedProp->getInfo()->name;
    return true;
}

void PropTool::onMousePressed(int button)
{
    Interface* ui = getInterface();
    if (button == OIS::MB_Right)
    {
        if (ui->isMouseOverGui())
            return;
        mpCameraMode->startDragPan(ui->getCursor());
        playCursor("dragging");
        return;
    }
    if (button != OIS::MB_Left)
        return;
    ActiveEntity* hovered = ui->getHoveredEntity();
    if (!mpGrabbedProp)
    {
        // Only a grab that failed leaves the hand empty here: another prop clicked is taken,
        // a click elsewhere leaves the tool that has nothing to carry.
        if (hovered && hovered->getBindingId() == AB_PROP && canPickUp(hovered))
            grab(hovered);
        else
            switchToManagerTool();
        return;
    }
    // Both branches empty the hand before the switch, so onDeactivate finds nothing to return and
    // logs no warning.
    if (hovered && hovered->getBindingId() == AB_PROP_PLACE && hovered->isPickable())
        put(hovered);
    else
        putBack();
    switchToManagerTool();
}

void PropTool::onMouseReleased(int button)
{
    if (button != OIS::MB_Right)
        return;
    if (isDragPanning())
        mpCameraMode->stopDragPan(getInterface()->getCursor());
    // Dragging replaced the cursor's picture, so it is chosen anew by whether a prop is still in
    // hand.
    playCursor(mpGrabbedProp ? "picking" : "idle");
}

bool PropTool::onKeyPressed(int key)
{
    if (key != OIS::KC_ESCAPE)
        return false;
    // Done before the switch, because onDeactivate treats a prop still in hand as an unexpected
    // exit and warns.
    putBack();
    switchToManagerTool();
    return true;
}

void PropTool::onEntityEnter(ActiveEntity* entity)
{
    // No hint comes up while the view is dragged, as the entities then pass under the cursor
    // without being aimed at.
    if (isDragPanning() || !entity || entity->getBindingId() != AB_PROP_PLACE)
        return;
    mPlaceHint.setText(TextUtils::translate(kPlaceHintKey));
    getInterface()->showHint(&mPlaceHint, VelGui::GUI_HINT_ENTITY);
}

void PropTool::onEntityLeave(ActiveEntity*)
{
    if (isDragPanning())
        return;
    getInterface()->hideHint(VelGui::GUI_HINT_ENTITY);
}

void PropTool::onMouseMoved(const OIS::MouseState& state)
{
    followCursor();
    mpCameraMode->dragPan(static_cast<float>(state.X.rel), static_cast<float>(state.Y.rel));
    // A relative wheel movement of 250 zooms by 0.5, one of -125 by -0.25.
    if (state.Z.rel != 0)
        mpCameraMode->zoomBy(static_cast<float>(state.Z.rel) / kWheelZoomDivisor);
}

void PropTool::update(float)
{
    if (VelGui::Cursor* cursor = getInterface()->getCursor())
        mpCameraMode->updateEdgeScroll(cursor);
    // The ground under a still cursor moves while the camera scrolls.
    followCursor();
}

void PropTool::followCursor()
{
    VelGui::Cursor* cursor = getInterface()->getCursor();
    if (!mpGrabbedProp || !cursor)
        return;
    // The derived position is in world space, like the terrain point, so the prop hangs right
    // whatever its node's parent is.
    mpGrabbedProp->getNode()->_setDerivedPosition(cursor->getTerrainPoint() + Ogre::Vector3(0.0f, kHangHeight, 0.0f));
}

bool PropTool::isDragPanning() const
{
    // The null test lets this be asked before init has made the camera mode.
    return mpCameraMode && mpCameraMode->isDragPanning();
}

void PropTool::playCursor(const char* state)
{
    if (VelGui::Cursor* cursor = getInterface()->getCursor())
        if (cursor->hasState(state))
            cursor->playState(state);
}

} // namespace Game
