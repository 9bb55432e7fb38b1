/*
 * Turns keyboard and mouse events into state on a DebugViewMode, which moves the camera later in
 * its own update. Two kinds of input take different routes: arrow and page keys set a direction
 * that lasts until another replaces it, while W, A, S, D and the mouse fill a Flight record that
 * counts only while held or until consumed. Activation and deactivation work as a pair, the first
 * saving the camera and panel state that the second puts back. The view mode is created in init,
 * so init has to run before activation or any input handler.
 */
#include "game/tool/DebugTool.h"

#include "game/content/TileContentManager.h"
#include "game/play/Farm.h"
#include "game/play/ToolModeType.h"
#include "game/present/Occlusion.h"
#include "game/present/PresentationHost.h"
#include "game/tool/DebugViewMode.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "game/work/WorkManager.h"
#include "gui/Cursor.h"
#include "gui/OgPane.h"
#include "gui/Widget.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

namespace Game
{

const char* const DebugTool::kSkyName = "skybox";
const char* const DebugTool::kSkyMesh = "env_sky.mesh";

namespace
{
/// The element of the first GUI layer that frames the top of the screen.
const char* const kTopPanel = "paneltop1";
}

DebugTool::DebugTool(View* view) : mpView(view)
{
    QOR_ASSERT(view);
}

DebugTool::~DebugTool() = default;

int DebugTool::getType() const
{
    return TM_DEBUG;
}

void DebugTool::init()
{
    // A repeated init keeps the existing view mode, and with it the move and turn speeds already
    // set.
    if (!mpViewMode)
        mpViewMode.reset(new DebugViewMode(mpView));
}

void DebugTool::onActivate(int)
{
    Interface* ui = getInterface();
    QOR_ASSERT(ui != NULL);
    ui->setPickMask(0);
    mpView->setViewMode(mpViewMode.get(), true);
    setStatusVisible(false);
    if (OcclusionManager* occlusion = OcclusionManager::singlePtr())
        occlusion->setEnabled(false);
    if (PresentationHost* host = PresentationHost::singlePtr())
    {
        host->setOverlaysHidden(true);
        host->setDebugView(true);
    }
    setWorldGuiVisible(false);
    Ogre::Camera* camera = mpView->getCamera();
    // Both values are read before the near clip is overwritten below. The field of view is not
    // changed here, but the comma and period keys change it while the tool is active.
    mSavedNearClip = camera->getNearClipDistance();
    mSavedFieldOfView = camera->getFOVy();
    camera->setNearClipDistance(kNearClip);
    // Ogre refuses a second scene node or entity under a name already in use, so the flag keeps
    // later activations from creating the sky again.
    if (!mSkyBoxCreated)
        addSkyBox();
}

void DebugTool::onDeactivate()
{
    setStatusVisible(true);
    if (OcclusionManager* occlusion = OcclusionManager::singlePtr())
        occlusion->setEnabled(true);
    if (PresentationHost* host = PresentationHost::singlePtr())
    {
        host->setOverlaysHidden(false);
        host->setDebugView(false);
    }
    setWorldGuiVisible(true);
    Ogre::Camera* camera = mpView->getCamera();
    camera->setNearClipDistance(mSavedNearClip);
    camera->setFOVy(mSavedFieldOfView);
    // Keys held when the tool goes are not held when it comes back.
    mpViewMode->getFlight() = DebugViewMode::Flight();
    mControlHeld = false;
}

void DebugTool::addSkyBox()
{
    Ogre::SceneManager* scene = mpView->getCameraNode()->getCreator();
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(kSkyName);
    Ogre::Entity* sky = scene->createEntity(kSkyName, kSkyMesh);
    sky->setRenderQueueGroup(kSkyRenderQueue);
    node->attachObject(sky);
    mSkyBoxCreated = true;
}

// Hiding rebuilds the saved list from what is visible at that moment, so each hide needs its show
// before the next hide; a second hide in a row would record the hidden state as the one to
// restore. Without a status widget or root element nothing happens. The list holds plain pointers,
// so the panes must still exist when they are shown again.
void DebugTool::setStatusVisible(bool visible)
{
    VelGui::Widget* status = getInterface()->findWidget("status");
    VelGui::Element* root = status ? status->getRootElement() : nullptr;
    if (!root)
        return;
    if (!visible)
    {
        // Showing a pane shows everything under it: each pane's own state is kept to give back.
        mStatusPanes.clear();
        std::vector<VelGui::OgPane*> open{root->getPane()};
        while (!open.empty())
        {
            VelGui::OgPane* pane = open.back();
            open.pop_back();
            mStatusPanes.emplace_back(pane, pane->isVisible());
            const std::vector<VelGui::OgPane*>& children = pane->getChildren();
            // Children go on the stack in reverse so that the first is popped first, which lists
            // every parent ahead of its descendants. A root R with children A and B, where A holds
            // A1, is listed as R, A, A1, B.
            open.insert(open.end(), children.rbegin(), children.rend());
        }
        root->setVisible(false);
        return;
    }
    // Parents before their children, as they were listed.
    for (const auto& pane : mStatusPanes)
        pane.first->setVisible(pane.second);
    mStatusPanes.clear();
}

void DebugTool::setWorldGuiVisible(bool visible)
{
    Interface* ui = getInterface();
    // The farm and its managers may be absent, and the top panel and cursor are still switched
    // then.
    if (Farm* farm = ui->getFarm())
    {
        if (TileContentManager* contents = farm->getTileContentManager())
            contents->setProgressBarsVisible(visible);
        if (WorkManager* work = farm->getWorkManager())
            work->setJobIconsVisible(visible);
    }
    if (VelGui::Element* top = ui->findGuiElement(kTopPanel))
        top->setVisible(visible);
    if (VelGui::Cursor* cursor = ui->getCursor())
        cursor->setVisible(visible);
}

// Returns whether the key is one of the tracked five, even if its state stays the same.
bool DebugTool::trackHeldKey(int key, bool down)
{
    DebugViewMode::Flight& flight = mpViewMode->getFlight();
    switch (key)
    {
    case OIS::KC_LCONTROL:
        mControlHeld = down;
        return true;
    case OIS::KC_W:
        flight.keyW = down;
        return true;
    case OIS::KC_A:
        flight.keyA = down;
        return true;
    case OIS::KC_S:
        flight.keyS = down;
        return true;
    case OIS::KC_D:
        flight.keyD = down;
        return true;
    default:
        return false;
    }
}

bool DebugTool::onKeyPressed(int key)
{
    // Tracking comes first, so a press of Control already counts as held when the branch below is
    // chosen.
    trackHeldKey(key, true);
    DebugViewMode& mode = *mpViewMode;
    if (mControlHeld)
    {
        switch (key)
        {
        case OIS::KC_LBRACKET:
            mode.setTurnSpeed(mode.getTurnSpeed() - kTurnSpeedStep);
            break;
        case OIS::KC_RBRACKET:
            mode.setTurnSpeed(mode.getTurnSpeed() + kTurnSpeedStep);
            break;
        case OIS::KC_SPACE:
            mode.setTurnDirection(DebugViewMode::TURN_NONE);
            break;
        case OIS::KC_UP:
            mode.setTurnDirection(DebugViewMode::PITCH_UP);
            break;
        case OIS::KC_DOWN:
            mode.setTurnDirection(DebugViewMode::PITCH_DOWN);
            break;
        case OIS::KC_RIGHT:
            mode.setTurnDirection(DebugViewMode::YAW_LEFT);
            break;
        case OIS::KC_LEFT:
            mode.setTurnDirection(DebugViewMode::YAW_RIGHT);
            break;
        default:
            break;
        }
    }
    else
    {
        Ogre::Camera* camera = mpView->getCamera();
        switch (key)
        {
        case OIS::KC_LBRACKET:
            mode.setMoveSpeed(mode.getMoveSpeed() - kMoveSpeedStep);
            break;
        case OIS::KC_RBRACKET:
            mode.setMoveSpeed(mode.getMoveSpeed() + kMoveSpeedStep);
            break;
        case OIS::KC_COMMA:
        case OIS::KC_PERIOD:
        {
            const float step = key == OIS::KC_COMMA ? -kFieldOfViewStep : kFieldOfViewStep;
            // One press changes the angle by 0.05 radians, about 2.9 degrees: from 45 degrees,
            // comma gives roughly 42.1. The log shows the camera's resulting value in degrees.
            camera->setFOVy(camera->getFOVy() + Ogre::Radian(step));
            if (QOR::Log* log = QOR::Log::singlePtr())
                log->print(camera->getFOVy().valueDegrees());
            break;
        }
        case OIS::KC_SPACE:
            mode.setMoveDirection(DebugViewMode::MOVE_NONE);
            break;
        case OIS::KC_RIGHT:
            mode.setMoveDirection(DebugViewMode::MOVE_RIGHT);
            break;
        case OIS::KC_LEFT:
            mode.setMoveDirection(DebugViewMode::MOVE_LEFT);
            break;
        case OIS::KC_PGUP:
            mode.setMoveDirection(DebugViewMode::MOVE_UP);
            break;
        case OIS::KC_PGDOWN:
            mode.setMoveDirection(DebugViewMode::MOVE_DOWN);
            break;
        case OIS::KC_UP:
            mode.setMoveDirection(DebugViewMode::MOVE_FORWARD);
            break;
        case OIS::KC_DOWN:
            mode.setMoveDirection(DebugViewMode::MOVE_BACKWARD);
            break;
        default:
            break;
        }
    }
    // Tested after both branches, so Escape leaves the tool with or without Control. The steering
    // keys return false although they were acted on.
    if (key == OIS::KC_ESCAPE)
    {
        getInterface()->setToolMode(TM_MANAGER, 0, nullptr, nullptr);
        return true;
    }
    return false;
}

void DebugTool::onKeyReleased(int key)
{
    // Releasing an arrow or page key does not stop the camera, as only the tracked keys react
    // here; Space clears the direction.
    trackHeldKey(key, false);
}

void DebugTool::onMousePressed(int button)
{
    DebugViewMode::Flight& flight = mpViewMode->getFlight();
    if (button == OIS::MB_Left)
        flight.leftButton = true;
    else if (button == OIS::MB_Right)
        flight.rightButton = true;
}

void DebugTool::onMouseReleased(int button)
{
    DebugViewMode::Flight& flight = mpViewMode->getFlight();
    if (button == OIS::MB_Left)
        flight.leftButton = false;
    else if (button == OIS::MB_Right)
        flight.rightButton = false;
}

void DebugTool::onMouseMoved(const OIS::MouseState& state)
{
    DebugViewMode::Flight& flight = mpViewMode->getFlight();
    // Motion is summed because several events can arrive before one update, and DebugViewMode::fly
    // zeroes the sums after using them. Two events of 3 and 5 give 8, which pans 0.8 units with
    // the left button held or yaws -1.04 degrees with the right. Motion with neither button held
    // is discarded at the next update.
    flight.relativeX += static_cast<float>(state.X.rel);
    flight.relativeY += static_cast<float>(state.Y.rel);
    flight.wheel += static_cast<float>(state.Z.rel);
}

} // namespace Game
