/*
 * Runs the player's side of a scenario: it turns keyboard and mouse events into camera motion,
 * moves the cursor and keeps the lists of entities that can be picked. The listener methods only
 * change the strategy camera's state or the cursor's place; update then applies this once per
 * frame, camera first, cursor ray second, GUI last. Input arrives between setActive(true) and
 * setActive(false). InterfaceBuilder's build makes the interface with its cursor, and createTools
 * later gives the camera its terrain, so the two must run in that order.
 */
#include "game/app/GameInterface.h"

#include "game/core/Input.h"
#include "game/entity/ActiveEntity.h"
#include "game/work/Worker.h"
#include "game/terrain/Terrain.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/View.h"
#include "gui/Cursor.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/Widget.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreMath.h>
#include <OgreViewport.h>

#include <algorithm>

namespace Game
{

namespace
{
/// The wheel's units of one notch.
const float kWheelNotch = 120.0f;
// getPickables returns a reference, so the answer for an unknown layer needs an object that
// outlives the call.
const std::vector<ActiveEntity*> kNoPickables;

// Indices into mKeyScroll, which has exactly four places; a new direction needs a larger array
// too.
enum KeyScroll
{
    KS_LEFT = 0,
    KS_RIGHT = 1,
    KS_UP = 2,
    KS_DOWN = 3,
};
}

const float GameInterface::kZoomPerWheelNotch = 0.1f;

// mpView is declared before mpStrategyCamera in the class, so the View already exists when the
// camera mode is built on it. Swapping the declarations would hand the mode a null View.
GameInterface::GameInterface(VelGui::GuiPlatformOgre* gui, Ogre::SceneManager* sceneManager, Input* input,
                             int scrollingPercent)
    : mpGui(gui)
    , mpInput(input)
    , mpView(new View(sceneManager))
    , mpStrategyCamera(new ManagerViewMode(mpView.get(), scrollingPercent))
{
}

// The listeners must be taken off while the object is still whole, and setActive(false) also calls
// the strategy camera, so this comes before anything is released.
GameInterface::~GameInterface()
{
    if (mActive)
        setActive(false);
    // The View forgets its mode before the mode goes.
    mpStrategyCamera.reset();
    mpCursor.reset();
    mpView.reset();
}

// Takes ownership. The assertion refuses a second cursor, as others may hold the pointer from
// getCursor.
void GameInterface::setCursor(std::unique_ptr<VelGui::Cursor> cursor)
{
    QOR_ASSERT(!mpCursor);
    mpCursor = std::move(cursor);
}

void GameInterface::setActive(bool on)
{
    // Stands before the early return, so a repeated call with the same value still drops the
    // hover.
    resetHover();
    // Without this a second setActive(true) would register the listeners again.
    if (on == mActive)
        return;
    mActive = on;
    if (on)
    {
        if (mpInput)
        {
            mpInput->addKeyListener(this);
            mpInput->addMouseListener(this);
        }
        // Switching on again with the strategy camera still as the View's mode skips this block,
        // so the player finds the camera where it was left.
        if (mpView->getActiveMode() != mpStrategyCamera.get())
        {
            mpView->setViewMode(mpStrategyCamera.get(), true);
            mpStrategyCamera->resetView();
            const Terrain* terrain = Terrain::singlePtr();
            // The polygon must have corners, because their number is the divisor below.
            if (terrain && !terrain->getBoundaryPolygon().empty())
            {
                // The middle is the mean of the corners, not the centre of the area. Corners
                // (0,0), (40,0), (40,20) and (0,20) add up to (80,40), and divided by 4 give
                // (20,10).
                Ogre::Vector2 middle = Ogre::Vector2::ZERO;
                for (const Ogre::Vector2& corner : terrain->getBoundaryPolygon())
                    middle += corner;
                mpStrategyCamera->moveTo(middle / static_cast<float>(terrain->getBoundaryPolygon().size()), true);
            }
        }
        if (mpCursor)
        {
            mpCursor->moveBy(Ogre::Vector2::ZERO);
            // Done after the camera is placed, so the ray fits the new view before the first
            // update.
            mpCursor->updateRay(mpView->getCamera());
        }
    }
    else
    {
        if (mpInput)
        {
            mpInput->removeKeyListener(this);
            mpInput->removeMouseListener(this);
        }
        mpStrategyCamera->stopScrolling();
    }
}

void GameInterface::update(float dt)
{
    // The edge scroll is set before the View's update, so it moves the camera in this same frame.
    // The View and the GUI are updated even while the interface is inactive.
    if (mActive && mpCursor && mpView->getActiveMode() == mpStrategyCamera.get())
        mpStrategyCamera->updateEdgeScroll(mpCursor.get());
    mpView->update(dt);
    // The ray depends on the camera, so it is renewed after the camera has moved.
    if (mpCursor)
        mpCursor->updateRay(mpView->getCamera());
    if (mpGui)
        mpGui->update(dt);
}

void GameInterface::releaseFarmActivities()
{
    // No window keeps an activity over the farm yet; the farm itself is let go of.
    resetHover();
}

void GameInterface::setToolMode(int type, int, ActivateToolParam* activate, DeactivateToolParam* deactivate)
{
    // No tool would take the parameters over yet.
    QOR_ASSERT(!activate && !deactivate);
    mToolMode = type;
    QOR::logMessage(QOR::classChannel<GameInterface>(), "Tool mode activated: " + std::to_string(type), QOR::LL_DEBUG);
}

VelGui::WidgetManager* GameInterface::getWidgetManager()
{
    return mpGui ? &mpGui->getWidgetManager() : nullptr;
}

bool GameInterface::isModalWindowOpen() const
{
    return false;
}

PortraitManager* GameInterface::getPortraitManager()
{
    return nullptr;
}

UIActivityFactory* GameInterface::getUIActivityFactory()
{
    return nullptr;
}

ManagerTool* GameInterface::getManagerTool()
{
    return nullptr;
}

IncomeWidget* GameInterface::getIncomeWidget()
{
    return nullptr;
}

StatusWidget* GameInterface::getStatusWidget()
{
    return nullptr;
}

OnlineRequests* GameInterface::getOnlineRequests()
{
    return nullptr;
}

void GameInterface::clearWorldGuiRegistry()
{
}

void GameInterface::hideTalkBubbles()
{
}

void GameInterface::closeInfoWindows()
{
}

void GameInterface::clearHoveredEntity()
{
    // Drops the pointer without calling the entity, so its highlight stays as it is; resetHover is
    // the variant that switches it off.
    mpHovered = nullptr;
}

void GameInterface::forgetWorker(Worker* worker)
{
    // The cast makes both sides the same pointer type for the comparison. As in
    // clearHoveredEntity, the highlight is not touched.
    if (worker && static_cast<ActiveEntity*>(worker) == mpHovered)
        mpHovered = nullptr;
}

void GameInterface::requestExit(int request)
{
    mExitRequest = request;
}

// Looks up with find, so asking for an unknown layer does not create one. The reference shows
// later changes: addPickable and removePickable alter the same list, so neither may be called
// while iterating over it.
const std::vector<ActiveEntity*>& GameInterface::getPickables(int layer) const
{
    const auto found = mPickables.find(layer);
    return found == mPickables.end() ? kNoPickables : found->second;
}

void GameInterface::setFarm(Farm* farm)
{
    mpFarm = farm;
    if (!farm)
        resetHover();
}

void GameInterface::showCursor()
{
    if (mpCursor)
        mpCursor->setVisible(true);
}

bool GameInterface::isWindowVisible(const std::string&) const
{
    return false;
}

void GameInterface::showCriticalNotice(const Ogre::Vector3&, const std::string&, const std::string&)
{
}

TutorialWidgetsManager* GameInterface::getTutorialWidgetsManager()
{
    return nullptr;
}

void GameInterface::addPickable(ActiveEntity* entity, int layer)
{
    QOR_ASSERT(entity);
    std::vector<ActiveEntity*>& list = mPickables[layer];
    // An entity is listed once per layer, but may stand in several layers.
    if (std::find(list.begin(), list.end(), entity) == list.end())
        list.push_back(entity);
}

// Takes the entity out of every layer, keeping the order of the rest; an unregistered one changes
// nothing. The hover is separate and is dropped by clearHover.
void GameInterface::removePickable(ActiveEntity* entity)
{
    for (auto& layer : mPickables)
        layer.second.erase(std::remove(layer.second.begin(), layer.second.end(), entity), layer.second.end());
}

void GameInterface::notifyWorkplaceRemoved(Workplace*)
{
}

void GameInterface::clearHover(ActiveEntity* entity)
{
    if (entity && entity == mpHovered)
        resetHover();
}

void GameInterface::notifyPropRemoved(Prop*)
{
}

Worker* GameInterface::getSelectedWorker() const
{
    return nullptr;
}

void GameInterface::deselectWorker()
{
}

void GameInterface::resetHover()
{
    if (!mpHovered)
        return;
    // Calls into the entity, which must therefore still be alive.
    mpHovered->setHighlighted(false, false);
    mpHovered = nullptr;
}

bool GameInterface::keyPressed(const OIS::KeyEvent& arg)
{
    switch (arg.key)
    {
    case OIS::KC_LEFT: mKeyScroll[KS_LEFT] = true; break;
    case OIS::KC_RIGHT: mKeyScroll[KS_RIGHT] = true; break;
    case OIS::KC_UP: mKeyScroll[KS_UP] = true; break;
    case OIS::KC_DOWN: mKeyScroll[KS_DOWN] = true; break;
    // Other keys leave before updateKeyScroll, which with no arrow held would stop the camera's
    // scrolling.
    default: return true;
    }
    updateKeyScroll();
    return true;
}

bool GameInterface::keyReleased(const OIS::KeyEvent& arg)
{
    switch (arg.key)
    {
    case OIS::KC_LEFT: mKeyScroll[KS_LEFT] = false; break;
    case OIS::KC_RIGHT: mKeyScroll[KS_RIGHT] = false; break;
    case OIS::KC_UP: mKeyScroll[KS_UP] = false; break;
    case OIS::KC_DOWN: mKeyScroll[KS_DOWN] = false; break;
    default: return true;
    }
    updateKeyScroll();
    return true;
}

// Opposite keys cancel out: left and right together give 0, and if nothing else is held the
// scrolling stops. Right and up give (1, 1), passed on without normalising.
void GameInterface::updateKeyScroll()
{
    const Ogre::Vector2 direction((mKeyScroll[KS_RIGHT] ? 1.0f : 0.0f) - (mKeyScroll[KS_LEFT] ? 1.0f : 0.0f),
                                  (mKeyScroll[KS_UP] ? 1.0f : 0.0f) - (mKeyScroll[KS_DOWN] ? 1.0f : 0.0f));
    if (direction == Ogre::Vector2::ZERO)
        mpStrategyCamera->stopScrolling();
    else
        mpStrategyCamera->setScrollDirection(direction);
}

bool GameInterface::mouseMoved(const OIS::MouseEvent& arg)
{
    const OIS::MouseState& state = arg.state;
    // During a drag the motion goes to the camera and the cursor keeps its place.
    if (mpStrategyCamera->isDragPanning())
        mpStrategyCamera->dragPan(static_cast<float>(state.X.rel), static_cast<float>(state.Y.rel));
    else if (mpCursor && state.width > 0 && state.height > 0 && (state.X.rel != 0 || state.Y.rel != 0))
    {
        // The cursor follows the mouse's own motion from the middle of the
        // window; the input library's absolute place starts at a corner.
        const Ogre::Vector2 moved =
            mpCursor->getPosition() + Ogre::Vector2(static_cast<float>(state.X.rel) / static_cast<float>(state.width),
                                                    static_cast<float>(state.Y.rel) / static_cast<float>(state.height));
        // Positions are fractions of the window. In one 800 wide, 8 units to the right add 0.01;
        // from 0.995 the sum 1.005 is cut to 1.
        mpCursor->setPosition(Ogre::Vector2(Ogre::Math::Clamp(moved.x, 0.0f, 1.0f), Ogre::Math::Clamp(moved.y, 0.0f, 1.0f)));
    }
    // Two notches arrive as 240, so 240 / 120 * 0.1 zooms by 0.2; a negative value zooms the other
    // way. This works during a drag too.
    if (state.Z.rel != 0)
        mpStrategyCamera->zoomBy(static_cast<float>(state.Z.rel) / kWheelNotch * kZoomPerWheelNotch);
    return true;
}

bool GameInterface::mousePressed(const OIS::MouseEvent&, OIS::MouseButtonID id)
{
    if (id == OIS::MB_Middle)
        mpStrategyCamera->startDragPan(mpCursor.get());
    return true;
}

bool GameInterface::mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID id)
{
    // A release without a drag under way, such as when the press came before the listener was
    // added, is ignored.
    if (id == OIS::MB_Middle && mpStrategyCamera->isDragPanning())
        mpStrategyCamera->stopDragPan(mpCursor.get());
    return true;
}

const char* const InterfaceBuilder::kCursorFile = "ui/cursors/cursor_hand.xml";

InterfaceBuilder::InterfaceBuilder(VelGui::GuiPlatformOgre* gui, Ogre::SceneManager* sceneManager, Input* input,
                                   int scrollingPercent)
    : mpGui(gui)
    , mpSceneManager(sceneManager)
    , mpInput(input)
    , mScrollingPercent(scrollingPercent)
{
    QOR_ASSERT(gui != NULL);
}

std::unique_ptr<GameInterface> InterfaceBuilder::build()
{
    std::unique_ptr<GameInterface> ui(new GameInterface(mpGui, mpSceneManager, mpInput, mScrollingPercent));
    // The cursor is measured against its layer, as large as the viewport.
    VelGui::Layer* layer = mpGui->newLayer();
    layer->setName("cursor");
    // Stays at 1 by 1 when the platform has no viewport.
    Ogre::Vector2 size(1.0f, 1.0f);
    if (const Ogre::Viewport* viewport = mpGui->getViewport())
        size = Ogre::Vector2(static_cast<float>(viewport->getActualWidth()),
                             static_cast<float>(viewport->getActualHeight()));
    layer->setSize(size);
    std::unique_ptr<VelGui::OgCursor> cursor(new VelGui::OgCursor(size));
    cursor->load(mpGui->getDataPath() + kCursorFile, layer);
    cursor->playState("pointing");
    ui->setCursor(std::move(cursor));
    // A plain pointer for createTools; the caller must keep the returned interface alive until
    // then.
    mpInterface = ui.get();
    return ui;
}

void InterfaceBuilder::createTools()
{
    QOR_ASSERT(mpInterface);
    // The strategy camera stands in for the tools: it keeps inside the farm's camera limits.
    mpInterface->getStrategyCamera().setTerrain(Terrain::singlePtr());
}

} // namespace Game
