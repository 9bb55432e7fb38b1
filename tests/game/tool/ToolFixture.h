#pragma once

// A tool's stage: the in-game interface over a real GUI platform, widget
// manager and input service, with the game's view on a headless scene and a
// cursor double. The tests register and activate their tools.

#include "game/core/Input.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "gui/GuiPlatformOgre.h"
#include "tests/game/play/PlayFixture.h"
#include "tests/game/tool/MarkMaterials.h"
#include "tests/game/tool/ViewFixture.h"
#include "tests/game/ui/TestWindows.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/PlayerInput.h"

#include <OgreCamera.h>
#include <OgreSceneManager.h>

#include <memory>
#include <string>

namespace ToolTest
{

class ToolInterfaceTest : public PlayTest::PlayFixture
{
protected:
    void SetUp() override
    {
        PlayFixture::SetUp();
        OrvalenTest::headlessOgre();
        useMarkMaterials(); // the manager tool's marks
        OrvalenTest::findInterfaceAtlases();
        scene = OrvalenTest::createTestScene();
        camera = scene->createCamera("Camera");
        gui.reset(new VelGui::GuiPlatformOgre(OrvalenTest::dataDir() + "/", nullptr, scene));
        gui->setSceneNode(scene->getRootSceneNode()->createChildSceneNode());
        view = new Game::View(scene);
        view->setCamera(camera);
        view->resetCamera();
        ui.reset(new Game::Interface(gui.get(), std::unique_ptr<Game::InterfaceView>(view), &input));
        cursor = makeCursor();
        ui->setCursor(std::unique_ptr<VelGui::Cursor>(cursor));
        ui->setScenarioState(&makeState());
    }

    void TearDown() override
    {
        ui.reset();
        gui.reset();
        OrvalenTest::clearScenes();
        PlayFixture::TearDown();
    }

    /// The cursor the interface gets; the fixture keeps a pointer to it.
    virtual ViewTest::CursorDouble* makeCursor() { return new ViewTest::CursorDouble; }

    /// A window of the test layout, registered with the widget manager.
    UiTest::TestWindow* addWindow(const std::string& name, bool closable = true)
    {
        return UiTest::addTestWindow(*gui, name, closable);
    }

    /// The player's hands on the fixture's input service, as the played tests have them.
    OrvalenTest::PlayerInput player() { return OrvalenTest::PlayerInput(input); }
    void key(OIS::KeyCode code, bool down) { player().key(code, down); }
    void button(OIS::MouseButtonID id, bool down) { player().button(id, down); }

    Ogre::SceneManager* scene = nullptr;
    Ogre::Camera* camera = nullptr;
    Game::Input input;
    std::unique_ptr<VelGui::GuiPlatformOgre> gui;
    Game::View* view = nullptr;
    std::unique_ptr<Game::Interface> ui;
    ViewTest::CursorDouble* cursor = nullptr;
};

} // namespace ToolTest
