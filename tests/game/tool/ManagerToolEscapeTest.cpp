// Escape in the manager tool on the bundled farm, without a window: it drops
// the selected worker and is used, or is left to the interface's in-game menu.

#include "game/core/Input.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "gui/GuiPlatformOgre.h"
#include "tests/game/play/ExecutorFixture.h"
#include "tests/game/play/FarmFixture.h"
#include "tests/game/tool/MarkMaterials.h"
#include "tests/game/tool/ViewFixture.h"
#include "tests/game/ui/HudLayout.h"

#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

/// The manager tool active under the in-game interface over the first story's farm and its family.
class ManagerToolEscape : public PlayTest::FarmScene
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the builder, the farm and the scene used below come
        // from it.
        FarmScene::SetUp();
        ToolTest::useMarkMaterials();
        build();
        mpBuilder->startUp();
        mpFarm->getState()->introduceCharacters();
        layer = UiTest::BundledLayer::mainInterface(mScene, &mLanguage);
        Ogre::Camera* camera = mScene->createCamera("EscapeCamera");
        camera->setAspectRatio(1.25f);
        // The view stays reachable through this raw pointer, but the interface takes ownership of
        // it when it is built below. The camera has to be in place before `resetCamera`.
        view = new Game::View(mScene);
        view->setCamera(camera);
        view->resetCamera();
        // The interface is given the bundled layer's gui and the input as plain pointers, so both
        // must outlive it.
        ui.reset(new Game::Interface(layer->gui.get(), std::unique_ptr<Game::InterfaceView>(view), &input));
        ui->setCursor(std::unique_ptr<VelGui::Cursor>(new ViewTest::CursorDouble));
        ui->setFarm(mpFarm.get());
        // The assignment inside the argument keeps a raw pointer to the recorder while the
        // interface takes ownership. The test reads the opened windows through it.
        ui->setUIActivityFactory(std::unique_ptr<Game::UIActivityFactory>(windows = new PlayTest::RecordingWindows));
        ui->registerTool(std::unique_ptr<Game::ToolMode>(tool = new Game::ManagerTool(view, 100)));
        ui->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
        worker = mpFarm->getWorkManager()->getWorkers().front();
    }
    void TearDown() override
    {
        // `ui` is still null if the set-up stopped before building it. Otherwise the manager tool
        // is left while the view, the farm and the worker it works on still exist.
        if (ui)
            ui->setToolMode(Game::TM_NULL, 0, nullptr, nullptr);
        // The interface goes before the layer whose gui it was given, and both go before the scene
        // that holds the camera and the view. After this line `view`, `windows` and `tool` dangle.
        ui.reset();
        layer.reset();
        FarmScene::TearDown();
    }

    Game::Input input;
    std::unique_ptr<UiTest::BundledLayer> layer;
    Game::View* view = nullptr;
    std::unique_ptr<Game::Interface> ui;
    PlayTest::RecordingWindows* windows = nullptr; ///< owned by the interface
    Game::ManagerTool* tool = nullptr;             ///< owned by the interface
    Game::Worker* worker = nullptr;
};

TEST_F(ManagerToolEscape, EscapeDropsASelectedWorkerElseTheInterfaceOpensTheMenu)
{
    struct Case
    {
        const char* what;
        bool selected;
        bool used;
        std::vector<std::string> windowsOpened; ///< by the same key through the interface
    };
    // The second case relies on the first: nobody is selected there only because each Escape of
    // the first case dropped the worker.
    const Case cases[] = {
        {"a worker selected", true, true, {}},
        {"nobody selected", false, false, {"ingameMenu"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The key goes to the tool alone first, where its return value shows whether it was used,
        // and then through the interface, where the recorded windows show what an unused key leads
        // to.
        for (bool throughInterface : {false, true})
        {
            // Selected anew in each round, because the Escape of the round before has already
            // dropped him.
            if (c.selected)
                tool->selectWorker(worker, false, false);
            // Cleared after the selection, so that only calls recorded from the key press on are
            // compared.
            windows->calls.clear();
            if (throughInterface)
                ui->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
            else
            {
                EXPECT_EQ(tool->onKeyPressed(OIS::KC_ESCAPE), c.used);
            }
            // Holds in both cases and on both ways. The tool's pointer and the worker's own flag
            // are checked separately, since either could be left behind.
            EXPECT_EQ(tool->getSelectedWorker(), nullptr);
            EXPECT_FALSE(worker->isSelected());
            if (throughInterface)
            {
                EXPECT_EQ(windows->calls, c.windowsOpened);
            }
            // Asking for the menu does not leave the manager tool: the recorder notes the request
            // and the mode stays as it was.
            EXPECT_EQ(ui->getActiveToolType(), Game::TM_MANAGER);
        }
    }
}

} // namespace
