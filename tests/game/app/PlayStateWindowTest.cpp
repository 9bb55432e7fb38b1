// The play state on the real engine: the quick run plays the first
// scenario in this process, restarts it and ends through the interface's
// exit requests.

#include "game/app/AppRoot.h"
#include "game/app/EnginePlayServices.h"
#include "game/app/Run.h"
#include "game/app/SessionPlayState.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "game/ui/InterfaceViewpoint.h"
#include "game/ui/PortraitRenderer.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "gui/OgLayer.h"
#include "tests/game/app/GameProcess.h"

#include <OgreCamera.h>
#include <OgreImage.h>
#include <OgreTexture.h>
#include <OgreViewport.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

/** The quick run, with a journal of the farm it plays: after a few frames it
    asks for a restart, a few frames later for the way back to the menu. */
class RequestingRun : public Game::QuickRun
{
public:
    static constexpr int kRestartFrame = 3;
    static constexpr int kLeaveFrame = 6;

    void update(float dt) override
    {
        ++frames;
        Game::EnginePlayServices& services = playServices();
        if (frames == kRestartFrame || frames == kRestartFrame + 1)
            portraitChecks.push_back(checkPortraits(services));
        if (frames == kRestartFrame)
        {
            clockBeforeRestart = services.getFarm()->getState()->getClock();
            services.getInterface()->setExitRequest(Game::Interface::ER_RESTART);
        }
        if (frames == kRestartFrame + 1)
        {
            // The new farm and its interface live in the fresh scene.
            clockAfterRestart = services.getFarm()->getState()->getClock();
            cameraOnNewScene =
                services.getInterface()->getView().getCamera() == Game::AppRoot::single().getViewport()->getCamera();
            // The new farm's rain follows the interface's camera.
            Game::WeatherViewpoint* rainView = services.getFarm()->getState()->getWeatherViewpoint();
            const Ogre::Camera* camera = services.getInterface()->getView().getCamera();
            rainFollowsTheCamera = rainView == &services.getInterface()->getViewpoint() && camera &&
                                   rainView->getCameraPosition() == camera->getDerivedPosition() &&
                                   rainView->getCameraOrientation() == camera->getDerivedOrientation();
        }
        if (frames == kLeaveFrame)
            services.getInterface()->setExitRequest(Game::Interface::ER_MAIN_MENU);
        QuickRun::update(dt);
    }

    Game::EnginePlayServices& playServices() const
    {
        auto* play = static_cast<Game::SessionPlayState*>(getSessionManager()->getState("play"));
        return static_cast<Game::EnginePlayServices&>(play->getServices());
    }

    /** What is wrong with the portraits of the farm played: the executor's
        are the interface's, on the main and windows layers, one per pose
        for every grown-up worker of this farm and none for another's. */
    static std::string checkPortraits(Game::EnginePlayServices& services)
    {
        Game::Interface* ui = services.getInterface();
        Game::PortraitRenderer* portraits = ui->getPortraitRenderer();
        if (!portraits || ui->getPortraitManager() != portraits)
            return "the interface has no portraits";
        if (portraits->getPortraitLayers().size() != 2u)
            return std::to_string(portraits->getPortraitLayers().size()) + " portrait layers";
        std::size_t grownUps = 0;
        for (const Game::Worker* worker : services.getFarm()->getWorkManager()->getWorkers())
        {
            if (worker->getTraits()->getAgeGroup() == Game::A_CHILD)
                continue;
            ++grownUps;
            for (const char* pose : {"", "cook"})
            {
                const std::string key = portraits->getPortraitKey(worker, pose);
                for (const VelGui::RenderableLayer* layer : portraits->getPortraitLayers())
                    if (key.empty() || !layer->hasAtlasTexture(key))
                        return worker->getTraits()->getName() + " has no portrait \"" + pose + "\" on a layer";
            }
        }
        if (grownUps == 0 || portraits->getPortraits().size() != 2 * grownUps)
            return std::to_string(portraits->getPortraits().size()) + " portraits for " + std::to_string(grownUps) +
                   " grown-up workers";
        // Each cell shows its figure: a good part of it drawn, not all.
        Ogre::Image image;
        portraits->getTexture()->convertToImage(image);
        const int size = static_cast<int>(image.getWidth());
        for (const auto& portrait : portraits->getPortraits())
        {
            const Game::PortraitCell& cell = portrait.second.cell;
            const int x0 = static_cast<int>(cell.x * size + 0.5f);
            const int y0 = static_cast<int>(cell.y * size + 0.5f);
            const int side = static_cast<int>(cell.width * size + 0.5f);
            int drawn = 0;
            for (int y = y0; y < y0 + side; ++y)
                for (int x = x0; x < x0 + side; ++x)
                    drawn += image.getColourAt(x, y, 0).a > 0.0f ? 1 : 0;
            if (drawn < side * side / 10 || drawn == side * side)
                return "portrait " + portrait.first + " has " + std::to_string(drawn) + " pixels drawn";
        }
        return "";
    }

    int frames = 0;
    std::vector<std::string> portraitChecks; ///< on the first farm, then on the restarted one
    float clockBeforeRestart = 0.0f;
    float clockAfterRestart = -1.0f;
    bool cameraOnNewScene = false;
    bool rainFollowsTheCamera = false;
};

TEST(PlayState, RestartsTheScenarioOnAFreshSceneAndEndsTheQuickRunWithoutAMenu)
{
    // The GL library and its driver stay loaded after the engine goes, so
    // that what they keep is not taken for leaks of ours.
    ASSERT_NE(dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE), nullptr);
    const std::string driver = OrvalenTest::softwareGlDriver();
    if (!driver.empty())
    {
        ASSERT_NE(dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE), nullptr) << driver;
    }
    OrvalenTest::GameFolder folder("playstate");
    // Frames of 1/20 s: each steps the farm at least once.
    folder.writeUserFile("appconfig.cfg", "[ogre]\nfullscreen=false\nvsync=false\n[user]\nfps_limit=20\n");
    const fs::path workingFolder = fs::current_path();
    fs::current_path(folder.binDir());
    {
        Game::AppRoot root(folder.userDir() + "/", "../../");
        RequestingRun* run = new RequestingRun();
        root.getRunManager().addRun(run);
        root.init("quick");
        // Going back to the menu without one ends the program as a closed window does.
        EXPECT_EQ(root.run(), 0);
        EXPECT_EQ(run->frames, RequestingRun::kLeaveFrame);
        EXPECT_GT(run->clockBeforeRestart, 0.0f) << "the farm was stepped";
        EXPECT_LT(run->clockAfterRestart, run->clockBeforeRestart) << "the restarted scenario begins again";
        EXPECT_TRUE(run->cameraOnNewScene);
        EXPECT_TRUE(run->rainFollowsTheCamera);
        EXPECT_EQ(run->portraitChecks, std::vector<std::string>(2, ""));
    }
    fs::current_path(workingFolder);
    const std::string log = OrvalenTest::readFile(folder.userFile("Run.log"));
    size_t builds = 0;
    for (size_t at = log.find("Building complete. Entering loop..."); at != std::string::npos;
         at = log.find("Building complete. Entering loop...", at + 1))
        ++builds;
    EXPECT_EQ(builds, 2u) << log;
}

} // namespace
