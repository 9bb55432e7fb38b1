// The strategy camera over every bundled story farm, as the HUD covers the
// window: where a season starts looking, and whether the farm's camera
// limits let every part of the farm come out from under the panels.

#include "game/building/Building.h"
#include "game/core/Input.h"
#include "game/entity/Character.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "tests/game/play/FarmFixture.h"
#include "tests/game/tool/MarkMaterials.h"
#include "tests/game/tool/ViewFixture.h"
#include "tests/game/ui/HudLayout.h"

#include <OIS/OISKeyboard.h>
#include <OgreCamera.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/// A panel of the HUD, as a share of the window from its top left corner.
struct HudPanel
{
    const char* name;
    float left, top, right, bottom;
};

/** The panels over the farm while the manager tool is active, where the
    in-game layout (1280 x 1024 units over the whole window) puts them. */
const HudPanel kHudPanels[] = {
    {"the status panel", 0.0f, 0.0f, 0.27f, 0.12f},
    {"the jobs panel", 0.25f, 0.0f, 0.75f, 0.08f},
    {"the clock", 0.84f, 0.0f, 1.0f, 0.18f},
    {"the kitchen indicator", 0.87f, 0.16f, 1.0f, 0.35f},
    {"the selected worker", 0.0f, 0.74f, 0.26f, 0.88f},
    {"the idle workers", 0.91f, 0.75f, 0.98f, 0.84f},
    {"the tool bar", 0.22f, 0.86f, 0.78f, 1.0f},
};
/// How far inside the window's edges a part must show, where edge scrolling starts.
const float kWindowMargin = 0.02f;
/// The game's window by default: 1280 x 720.
const float kWindowAspect = 16.0f / 9.0f;

/** A story scenario's farm, built headless and started, with the in-game
    interface over it and the manager tool active on a camera of the game
    window's shape. */
class ManagerCameraFarm : public PlayTest::FarmScene, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        FarmScene::SetUp();
        ToolTest::useMarkMaterials();
        build(GetParam());
        mpBuilder->startUp();
        layer = UiTest::BundledLayer::mainInterface(mScene, &mLanguage);
        camera = mScene->createCamera("StartCamera");
        camera->setAspectRatio(kWindowAspect);
        view = new Game::View(mScene);
        view->setCamera(camera);
        view->resetCamera();
        gameUi.reset(new Game::Interface(layer->gui.get(), std::unique_ptr<Game::InterfaceView>(view), &input));
        // The pointer rests in the middle of the window, away from the edges that scroll.
        gameUi->setCursor(std::unique_ptr<VelGui::Cursor>(new ViewTest::CursorDouble));
        gameUi->setFarm(mpFarm.get());
        tool = new Game::ManagerTool(view, 100);
        gameUi->registerTool(std::unique_ptr<Game::ToolMode>(tool));
        gameUi->setToolMode(Game::TM_MANAGER, 1, nullptr, nullptr);
        gameUi->setActive(true);
        gameUi->update(0.02f);
    }
    void TearDown() override
    {
        gameUi.reset();
        layer.reset();
        if (camera)
            mScene->destroyCamera(camera);
        FarmScene::TearDown();
    }

    /// Where the world point shows in the window, (0, 0) its top left corner and (1, 1) its bottom right.
    Ogre::Vector2 onScreen(const Ogre::Vector3& world) const
    {
        // The scene's nodes take their new places as a drawn frame has them do.
        mScene->getRootSceneNode()->_update(true, false);
        const Ogre::Vector3 projected = camera->getProjectionMatrix() * (camera->getViewMatrix() * world);
        return Ogre::Vector2((projected.x + 1.0f) * 0.5f, (1.0f - projected.y) * 0.5f);
    }
    /// Empty when the point shows in the window clear of the HUD, else where it shows and what covers it.
    std::string hiddenByHud(const Ogre::Vector3& world) const
    {
        const Ogre::Vector2 at = onScreen(world);
        std::ostringstream text;
        text << "shows at (" << at.x << ", " << at.y << ")";
        if (at.x < kWindowMargin || at.x > 1.0f - kWindowMargin || at.y < kWindowMargin || at.y > 1.0f - kWindowMargin)
            return text.str() + " at the window's edge or past it";
        for (const HudPanel& panel : kHudPanels)
            if (at.x >= panel.left && at.x <= panel.right && at.y >= panel.top && at.y <= panel.bottom)
                return text.str() + " under " + panel.name;
        return std::string();
    }
    /// The ground point the strategy camera looks at to show the world point in the middle of the window.
    Ogre::Vector2 groundTargetShowing(const Ogre::Vector3& world) const
    {
        const Ogre::Vector3 direction = view->getViewDirection();
        const Ogre::Vector3 onPlane = world + direction * (world.y / -direction.y);
        return Ogre::Vector2(onPlane.x, onPlane.z);
    }

    /// The parts of the farm the player looks after: the house, the family's line-up and every tile.
    std::vector<std::pair<std::string, Ogre::Vector3>> farmParts() const
    {
        std::vector<std::pair<std::string, Ogre::Vector3>> parts;
        const Game::Building* house = mpFarm->getBuilding();
        parts.emplace_back("the farmhouse", house->getNode()->_getDerivedPosition());
        parts.emplace_back("the line-up", house->getLineupNode()->_getDerivedPosition());
        for (const Game::FieldSet* set : mpFarm->getTerrain()->getFieldSets())
            for (const Game::Tile* tile : set->getTiles())
                parts.emplace_back("a tile of field set " + std::to_string(set->getId()),
                                   tile->getNode()->_getDerivedPosition());
        return parts;
    }

    Game::Input input;
    std::unique_ptr<UiTest::BundledLayer> layer;
    Ogre::Camera* camera = nullptr;
    Game::View* view = nullptr;
    std::unique_ptr<Game::Interface> gameUi;
    Game::ManagerTool* tool = nullptr;
};

TEST_P(ManagerCameraFarm, ASeasonStartsOnTheFarmhouseAndTheFamilyClearOfTheHud)
{
    const Ogre::Vector2 origin = mpFarm->getState()->getScenario().getFarmOrigin();
    tool->getStrategyCamera()->moveTo(origin + Ogre::Vector2(40.0f, -30.0f), true);
    tool->resetCamera();
    gameUi->update(0.02f);
    ViewTest::expectNear(tool->getStrategyCamera()->getGroundTarget(), origin, 1e-3f);
    const Game::Building* house = mpFarm->getBuilding();
    const Ogre::Vector3 door = house->getNode()->_getDerivedPosition();
    EXPECT_EQ(hiddenByHud(door), "") << "the farmhouse";
    EXPECT_EQ(hiddenByHud(door + Ogre::Vector3(0.0f, 6.0f, 0.0f)), "") << "the farmhouse's roof";
    EXPECT_EQ(hiddenByHud(house->getLineupNode()->_getDerivedPosition()), "") << "the family's line-up";
}

TEST_P(ManagerCameraFarm, TheLimitsLetEveryPartOfTheFarmComeClearOfTheHud)
{
    Game::ManagerViewMode& strategy = *tool->getStrategyCamera();
    for (const auto& part : farmParts())
    {
        strategy.moveTo(groundTargetShowing(part.second), true);
        gameUi->update(0.02f);
        EXPECT_EQ(hiddenByHud(part.second), "") << part.first;
    }
}

TEST_P(ManagerCameraFarm, TabGlidesUntilTheNextWorkerShowsClearOfTheHud)
{
    // One worker stands at the family's line-up, the other at each point of the ways he walks in turn, the camera far
    // out and near in: Tab selects the one and then the other, and each time the camera glides until the
    // selected worker shows where the player can see him.
    Game::ManagerViewMode& strategy = *tool->getStrategyCamera();
    Game::WorkManager& work = *mpFarm->getWorkManager();
    for (const char* name : {"Hand1", "Hand2"})
    {
        mTraits.push_back(labourer());
        mTraits.back()->setName(name);
        mTraits.back()->setRole(Game::CR_LABOURER);
        work.createWorker(mTraits.back().get());
    }
    const auto standAt = [this](Game::Worker& worker, Ogre::Vector3 place) {
        place.y = mpFarm->getTerrain()->getHeight(Ogre::Vector2(place.x, place.z));
        worker.getCharacter()->setPosition(place);
        return place;
    };
    const Ogre::Vector3 lineup = mpFarm->getBuilding()->getLineupNode()->_getDerivedPosition();
    const std::vector<Game::NavNode*>& ways = mpFarm->getTerrain()->getNavGraph().getNodes();
    ASSERT_FALSE(ways.empty());
    tool->resetCamera();
    const auto settle = [&] {
        for (int frame = 0;
             frame < 600 && (strategy.isMoving() || strategy.getZoomFraction() != strategy.getZoomTarget()); ++frame)
            gameUi->update(0.05f);
    };
    for (const float zoom : {0.0f, 1.0f})
        for (const Game::NavNode* way : ways)
            for (const bool home : {true, false})
            {
                strategy.setZoom(zoom);
                settle();
                Game::Worker* next = work.getNextWorker(tool->getSelectedWorker());
                ASSERT_NE(next, nullptr);
                const Ogre::Vector3 place =
                    standAt(*next, home ? lineup : Ogre::Vector3(way->getPosition().x, 0.0f, way->getPosition().y));
                input.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_TAB, 0));
                ASSERT_EQ(tool->getSelectedWorker(), next);
                settle();
                // His chest, half way up his figure.
                EXPECT_EQ(hiddenByHud(place + Ogre::Vector3(0.0f, 0.9f, 0.0f)), "")
                    << "the worker at " << place << (home ? ", the line-up" : ", on his ways") << ", zoom " << zoom;
            }
}

INSTANTIATE_TEST_SUITE_P(StoryFarms, ManagerCameraFarm, ::testing::Values("greenvale_1", "greenvale_2", "greenvale_3"));

} // namespace
