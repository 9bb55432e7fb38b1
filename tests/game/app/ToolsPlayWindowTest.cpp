// The player's tools beside the manager tool, played through the input
// service in this process on a display and on frames of a fixed time: the
// plan tool, the prop tool, the animal mover and the flower tool.

#include "game/animal/Animal.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalManager.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Boundary.h"
#include "game/animal/Corral.h"
#include "game/animal/Ghosts.h"
#include "game/animal/GoAnimalWorkAssignment.h"
#include "game/app/AppRoot.h"
#include "game/app/EnginePlayServices.h"
#include "game/app/InterfaceBuilder.h"
#include "game/app/Run.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/building/Building.h"
#include "game/building/GuestManager.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/building/PropCradle.h"
#include "game/building/PropManager.h"
#include "game/content/Area.h"
#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/Input.h"
#include "game/core/ReplayManager.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/entity/PortraitManager.h"
#include "game/play/DialogListener.h"
#include "game/play/Farm.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioExecutorImpl.h"
#include "game/play/ScenarioGoal.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/play/UIActivityFactory.h"
#include "game/present/EffectManager.h"
#include "game/present/Model.h"
#include "game/present/PresentationHost.h"
#include "game/present/ScreenFader.h"
#include "game/present/SoundManager.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TilePlanIcon.h"
#include "game/tool/AnimalMoverTool.h"
#include "game/tool/FlowerTool.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/ManagerToolUtility.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/MoverToolWidget.h"
#include "game/tool/NodeViewMode.h"
#include "game/tool/PlanTool.h"
#include "game/tool/PropTool.h"
#include "game/tool/View.h"
#include "game/ui/CatalogActivity.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/CookingActivity.h"
#include "game/ui/EndOfYearStatsWidget.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/FinanceActivity.h"
#include "game/ui/GoalsActivity.h"
#include "game/ui/HintProviders.h"
#include "game/ui/HireWidget.h"
#include "game/ui/HomeActivity.h"
#include "game/ui/Interface.h"
#include "game/ui/JobInfoActivity.h"
#include "game/ui/JobInfoWidget.h"
#include "game/ui/JobLogActivity.h"
#include "game/ui/TalkBubblePool.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "game/ui/WorldGuiRegistry.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "gui/Control.h"
#include "gui/Cursor.h"
#include "gui/Element.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/Hint.h"
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "gui/TextUtils.h"
#include "gui/Widget.h"
#include "platform/Desktop.h"
#include "qor/QorException.h"
#include "tests/game/app/GameProcess.h"
#include "tests/game/app/PlayRunTools.h"
#include "tests/game/app/PlayedFarm.h"
#include "tests/game/app/PlayedGame.h"

#include <Ogre.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// A named namespace: the folder's window tests are built as one batch.
namespace ToolsPlayTests
{

namespace fs = std::filesystem;
using namespace OrvalenTest;

/// The plan tool of the frame's interface while it is the active tool, else null.
Game::PlanTool* activePlanTool(PlayFrame& frame)
{
    Game::EnginePlayServices* services = frame.services();
    Game::Interface* ui = services ? services->getInterface() : nullptr;
    return ui && ui->getActiveToolType() == Game::TM_PLAN ? static_cast<Game::PlanTool*>(ui->getToolMode(Game::TM_PLAN))
                                                          : nullptr;
}

/** Two free tiles side by side in the plan tool's current area, both in the
    window and clear of its edges, the pair nearest the area's middle first.
    Empty when there are none. */
std::vector<Game::Tile*> freePairInView(const Game::PlanTool& tool, const Pointer& pointer)
{
    const std::vector<Game::Tile*>& tiles = tool.getCurrentArea()->getFieldSet()->getTiles();
    const Ogre::Vector3 middle = Game::TileContentPlan::getTilesCenter(tiles);
    const auto usable = [&](const Game::Tile* tile) {
        const Ogre::Vector2 at = pointer.pixel(tile->getNode()->_getDerivedPosition());
        const float margin = 0.1f * static_cast<float>(pointer.height());
        return !tile->getPlan() && at.x > margin && at.y > margin &&
               at.x < static_cast<float>(pointer.width()) - margin &&
               at.y < static_cast<float>(pointer.height()) - margin;
    };
    std::vector<Game::Tile*> best;
    float nearest = std::numeric_limits<float>::max();
    for (Game::Tile* tile : tiles)
    {
        Game::Tile* next = tile->getNeighbour(0);
        if (!next || !usable(tile) || !usable(next))
            continue;
        const float distance = tile->getNode()->_getDerivedPosition().distance(middle);
        if (distance < nearest)
        {
            nearest = distance;
            best = {tile, next};
        }
    }
    return best;
}

/// The world point on the tile a little towards the other, so that a new plan's second tile is that one.
Ogre::Vector3 towards(const Game::Tile& tile, const Game::Tile& other)
{
    const Ogre::Vector3 at = tile.getNode()->_getDerivedPosition();
    return at + (other.getNode()->_getDerivedPosition() - at) * 0.2f;
}

/// The resize arrows' materials the engine holds: the plain one and the two clones the arrows make.
int resizeArrowMaterials()
{
    int count = 0;
    for (const auto& resource : Ogre::MaterialManager::getSingleton().getResourceIterator())
        if (resource.second->getName().compare(0, 16, "misc_resizearrow") == 0)
            ++count;
    return count;
}

TEST(PlanToolPlay, AFieldDrawnByDragIsPaidPutAndWorkedOnEscapeDropsADrawingAndRestartsLeakNothing)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("plantool");
    PlaySteps steps{2 * kStepFrames};
    const auto ui = [](PlayFrame& frame) -> Game::Interface& { return *frame.services()->getInterface(); };
    const auto sounds = []() -> Game::SoundManager& { return Game::PresentationHost::single().getSoundManager(); };

    // What the camera showed once it arrived at the first area.
    float eyeAboveArea = 0.0f;
    bool areaMiddleInView = false;
    // The field drawn, put and worked on.
    std::vector<Game::Tile*> tiles;
    bool fieldTabChose = false;
    bool previewed = false;
    bool drawing = false;
    int drawnTiles = 0;
    int cashBefore = 0;
    int cashAfter = 0;
    int price = 0;
    bool soundBefore = true;
    bool soundAfter = false;
    Game::TileContentPlan* put = nullptr; ///< gone with the farm at the restart
    int putType = -1;
    bool jobPosted = false;
    bool iconsShown = false;
    std::vector<std::string> missingProductIcons;
    bool worked = false;
    // The drawing dropped by Escape.
    int cashAtEscape = 0;
    int activeAfterEscape = -1;
    bool droppedFree = false;
    int cashAfterDrop = -1;
    // The restarts, each with the plan tool built.
    const Game::Farm* lastFarm = nullptr; ///< compared only
    std::vector<int> arrowMaterials;
    int restarts = 0;

    const auto enterPlanTool = [&](PlayFrame& frame) {
        if (!playing(frame) || frame.farm() == lastFarm)
            return false;
        keepStatusPanelAway(ui(frame));
        // The tool bar's plan button switches so, with the camera gliding.
        ui(frame).setToolMode(Game::TM_PLAN, 0, nullptr, nullptr);
        return true;
    };
    const auto arrived = [&](PlayFrame& frame) {
        Game::PlanTool* tool = activePlanTool(frame);
        return tool && tool->getCurrentArea() && tool->getNodeCamera()->getProgress() >= 1.0f;
    };
    steps.add("plan tool", enterPlanTool);
    steps.add("arrived", [&](PlayFrame& frame) {
        if (!arrived(frame))
            return false;
        Game::PlanTool& tool = *activePlanTool(frame);
        Pointer pointer{frame.root};
        const Ogre::Camera& camera = *frame.root.getViewport()->getCamera();
        const Ogre::Vector3 middle =
            Game::TileContentPlan::getTilesCenter(tool.getCurrentArea()->getFieldSet()->getTiles());
        eyeAboveArea = camera.getDerivedPosition().y - middle.y;
        const Ogre::Vector2 at = pointer.pixel(middle);
        areaMiddleInView = (camera.getViewMatrix() * middle).z < 0.0f && at.x >= 0.0f && at.y >= 0.0f &&
                           at.x < static_cast<float>(pointer.width()) && at.y < static_cast<float>(pointer.height());
        tiles = freePairInView(tool, pointer);
        if (tiles.empty())
            frame.root.quit();
        return true;
    });
    // A drawing that Escape drops: the tool goes, the land stays free and the cash whole.
    steps.add("field tab", [&](PlayFrame& frame) { return clickGui(frame, "btn2_field"); });
    // The pointer leaves the panel for the first tile; the tool previews once the interface sees it over the world.
    const auto hovered = [&](PlayFrame& frame) {
        Pointer{frame.root}.aim(towards(*tiles[0], *tiles[1]));
        return activePlanTool(frame)->getCandidate().getTiles() == tiles;
    };
    steps.add("aim", [&](PlayFrame& frame) {
        Game::PlanTool& tool = *activePlanTool(frame);
        fieldTabChose = tool.getPlanType() == Game::TC_FIELD;
        tool.setPlanType(Game::TC_FIELD);
        Pointer{frame.root}.aim(towards(*tiles[0], *tiles[1]));
        return true;
    });
    steps.add("hover", hovered);
    const auto pressAndDrag = [&](PlayFrame& frame) {
        Pointer{frame.root}.button(OIS::MB_Left, true);
        drawing = activePlanTool(frame)->getState() == Game::PlanTool::ST_DRAWING;
        Pointer{frame.root}.aim(tiles[1]->getNode()->_getDerivedPosition());
        return true;
    };
    steps.add("press", pressAndDrag);
    steps.add("escape", [&](PlayFrame& frame) {
        if (activePlanTool(frame)->getNewPlan().getSize() != 2)
            return false;
        cashAtEscape = frame.state()->getCash();
        Pointer{frame.root}.key(OIS::KC_ESCAPE);
        activeAfterEscape = ui(frame).getActiveToolType();
        Pointer{frame.root}.button(OIS::MB_Left, false);
        droppedFree = !tiles[0]->getPlan() && !tiles[1]->getPlan();
        cashAfterDrop = frame.state()->getCash();
        return true;
    });
    // The same drawing let go: the field is put, paid for and built.
    steps.add("plan tool again", [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        ui(frame).setToolMode(Game::TM_PLAN, 0, nullptr, nullptr);
        return true;
    });
    steps.add("field tab again", [&](PlayFrame& frame) { return arrived(frame) && clickGui(frame, "btn2_field"); });
    steps.add("aim again", [&](PlayFrame& frame) {
        previewed = activePlanTool(frame)->getPlanType() == Game::TC_FIELD;
        activePlanTool(frame)->setPlanType(Game::TC_FIELD);
        Pointer{frame.root}.aim(towards(*tiles[0], *tiles[1]));
        return true;
    });
    steps.add("hover again", hovered);
    steps.add("press again", pressAndDrag);
    steps.add("release", [&](PlayFrame& frame) {
        Game::PlanTool& tool = *activePlanTool(frame);
        drawnTiles = tool.getNewPlan().getSize();
        cashBefore = frame.state()->getCash();
        price = 2 * Game::PlanTileSet::getTilePrice(Game::TC_FIELD);
        soundBefore = sounds().isPlaying(Game::PlanTool::kPutSound);
        Pointer{frame.root}.button(OIS::MB_Left, false);
        soundAfter = sounds().isPlaying(Game::PlanTool::kPutSound);
        cashAfter = frame.state()->getCash();
        put = tiles[0]->getPlan() == tiles[1]->getPlan() ? tiles[0]->getPlan() : nullptr;
        putType = put ? put->getType() : -1;
        jobPosted = put && put->getWorkplace() && put->getWorkplace()->getJob() &&
                    put->getWorkplace()->getJob()->getWorkType() == Game::W_BUILD_FIELD;
        iconsShown = put && std::all_of(tiles.begin(), tiles.end(), [](const Game::Tile* tile) {
                         Ogre::SceneNode* node = tile->getPlanIcon()->getNode();
                         return tile->getPlanIcon()->getKind() == Game::TC_FIELD && node->numAttachedObjects() > 0 &&
                                node->getAttachedObject(0)->getVisible();
                     });
        // Every plan with an item floats its product over it.
        for (Game::TileContentPlan* plan : frame.farm()->getTileContentManager()->getPlans())
        {
            const Game::TileContent* content = plan->getContent();
            if (content && content->hasProductIcon() && content->getProperties() &&
                content->getProperties()->getItem() && !tool.getProductIcons().find(plan))
                missingProductIcons.push_back(content->getProperties()->getItem()->name);
        }
        Pointer{frame.root}.key(OIS::KC_ESCAPE);
        return true;
    });
    // A worker sent to the build job, as the manager tool's order does; the farm runs fast meanwhile.
    steps.add("order", [&](PlayFrame& frame) {
        Game::ManagerTool* manager = frame.managerTool();
        if (!put)
            frame.root.quit();
        if (!put || !manager)
            return false;
        for (Game::Worker* worker : frame.farm()->getWorkManager()->getWorkers())
        {
            std::string reason;
            if (!worker->getTraits()->isChild() && put->getWorkplace()->getJob() &&
                frame.farm()->getWorkManager()->canWorkerDoJob(worker, put->getWorkplace()->getJob(), reason) &&
                manager->orderToWorkplace(worker, put->getWorkplace()))
            {
                frame.state()->setFastForward(true);
                return true;
            }
        }
        return false;
    });
    // The whole build takes its two dozen activities (the field's own tests see it to the end): the
    // first one done shows the worker at it.
    steps.add("at work", [&](PlayFrame& frame) {
        const Game::Job* job = put->getWorkplace()->getJob();
        if (!job || job->getProgress() <= 0.0f)
            return false;
        worked = job->getWorkType() == Game::W_BUILD_FIELD;
        frame.state()->setFastForward(false);
        return true;
    });
    // Play restarted twice with the plan tool built, and left with it active.
    const auto restart = [&](PlayFrame& frame) {
        arrowMaterials.push_back(resizeArrowMaterials());
        lastFarm = frame.farm();
        ui(frame).setExitRequest(Game::Interface::ER_RESTART);
        ++restarts;
        return true;
    };
    steps.add("restart", restart);
    for (const char* round : {"first", "second"})
    {
        steps.add(std::string("plan tool after the ") + round + " restart", enterPlanTool);
        steps.add(std::string("arrived after the ") + round + " restart", [&](PlayFrame& frame) {
            if (!arrived(frame))
                return false;
            return restarts < 2 ? restart(frame) : (arrowMaterials.push_back(resizeArrowMaterials()), true);
        });
    }
    steps.add("leave", [&](PlayFrame& frame) {
        frame.root.quit();
        return true;
    });
    EngineFrames frames([&](PlayFrame& frame) { steps.play(frame); });
    const int result = game.run([&](PlayFrame& frame) { frames.hookOnto(frame); });

    EXPECT_EQ(result, 0);
    // The camera came to look down on the area, not along the ground from its field set's node.
    EXPECT_GT(eyeAboveArea, 5.0f);
    EXPECT_TRUE(areaMiddleInView) << "the area's middle shows in the window";
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_TRUE(fieldTabChose) << "the panel's field tab chooses the field";
    EXPECT_TRUE(previewed) << "and again after the tool was left";
    EXPECT_TRUE(drawing);
    EXPECT_EQ(drawnTiles, 2);
    EXPECT_TRUE(put) << "the field stands over both tiles";
    EXPECT_EQ(putType, Game::TC_FIELD);
    EXPECT_GT(price, 0);
    EXPECT_EQ(cashAfter, cashBefore - price);
    EXPECT_FALSE(soundBefore);
    EXPECT_TRUE(soundAfter) << "the put sound plays";
    EXPECT_TRUE(jobPosted) << "the build job is posted for the workers";
    EXPECT_TRUE(iconsShown) << "the new field's tiles show its plan icon";
    EXPECT_EQ(missingProductIcons, std::vector<std::string>{}) << "plans whose item floats no product";
    EXPECT_TRUE(worked) << "a worker is building the field";
    EXPECT_EQ(activeAfterEscape, Game::TM_MANAGER);
    EXPECT_TRUE(droppedFree) << "Escape dropped the drawing";
    EXPECT_EQ(cashAfterDrop, cashAtEscape);
    // The arrows' clones go with their tool: each restart made them again without a clash.
    ASSERT_EQ(arrowMaterials.size(), 3u);
    EXPECT_GT(arrowMaterials.front(), 0);
    EXPECT_EQ(arrowMaterials, std::vector<int>(3, arrowMaterials.front()));
    EXPECT_FALSE(OrvalenTest::contains(game.runLog(), "No product icon model")) << game.runLog();
}

/// What the prop play below saw at each step.
struct PropPlay
{
    Game::Prop* firstBucket = nullptr;
    bool firstTaken = false;  ///< the click on the well's bucket gave the prop tool the bucket
    std::string panelName;    ///< what the prop tool's panel named the bucket in hand
    std::string bucketName;   ///< the bucket's name in the game's language
    bool panelClosed = false; ///< the panel went with the tool
    bool placeHinted = false; ///< the free place said where to put it
    bool firstPut = false;    ///< on the free place, the manager tool back
    bool restocked = false;   ///< the well hung a new bucket
    Game::Prop* secondBucket = nullptr;
    bool groundReturned = false; ///< a click off the places hung it back on the well
    bool f12Ignored = false;     ///< F12 left the prop tool as it was
    Game::Prop* thirdBucket = nullptr;
    bool seasonChanged = false;
    bool backOnWell = false;     ///< the season's start brought the manager tool and the bucket home
    bool heldBucketKept = false; ///< no bucket was lost or made by the season's start
};

TEST(PropToolPlay, TheWellsBucketGoesToAParkOrBackAndTheSeasonsStartReturnsTheOneInHand)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("proptool");
    PlaySteps steps{kStepFrames};
    PropPlay seen;
    Game::Prop* well = nullptr;
    Game::PropPlace* freePlace = nullptr;
    int startSeason = -1;
    size_t bucketsInHand = 0;

    const auto wellOf = [&](PlayFrame&) { return dynamic_cast<Game::PropWell*>(well->getController()); };
    const auto interfaceOf = [](PlayFrame& frame) -> Game::Interface& { return *frame.services()->getInterface(); };
    const auto propTool = [&](PlayFrame& frame) {
        return static_cast<Game::PropTool*>(interfaceOf(frame).getToolMode(Game::TM_PROP));
    };
    const auto buckets = [](PlayFrame& frame) {
        std::list<Game::Prop*> found;
        frame.farm()->getPropManager()->findPropsOfType("bucket", found);
        return found.size();
    };
    const auto lookAt = [](Game::ManagerViewMode& camera, const Ogre::Vector3& at) {
        camera.moveTo(Ogre::Vector2(at.x, at.z), true);
    };
    // The pointer over the bucket on the well's rim until the well is hovered, then a click.
    const auto clickBucket = [&](PlayFrame& frame) {
        Game::Prop* bucket = wellOf(frame)->getStackedBucket();
        if (!bucket)
            return false;
        return clickEntity(frame, well->getActiveEntity(),
                           bucket->getNode()->_getDerivedPosition() + Ogre::Vector3(0.0f, 0.2f, 0.0f));
    };
    const auto toWell = [&](PlayFrame& frame) {
        Game::ManagerTool* manager = frame.managerTool();
        if (!manager)
            return false;
        lookAt(*manager->getStrategyCamera(), well->getNode()->_getDerivedPosition());
        return true;
    };

    steps.add("a park beside the well", [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        Game::Farm& farm = *frame.farm();
        well = farm.getPropManager()->findProp("well");
        Game::TileContent* park = standingContent(farm, Game::TC_PARK, {{1, 1}}, "park_bench");
        for (Game::PropPlace* place : farm.getPropManager()->getPropPlaces())
            if (place->getPlaceType() == Game::PPT_PARK && !place->getPlacedProp())
                freePlace = place;
        if (!well || !park || !freePlace || !wellOf(frame)->getStackedBucket())
        {
            frame.root.quit();
            return false;
        }
        keepStatusPanelAway(interfaceOf(frame));
        frame.managerTool()->getStrategyCamera()->setScrollingEnabled(false);
        startSeason = frame.state()->getSeason();
        return toWell(frame);
    });
    steps.add("click the well's bucket", [&](PlayFrame& frame) {
        seen.firstBucket = wellOf(frame)->getStackedBucket();
        return clickBucket(frame);
    });
    steps.add("to the park", [&](PlayFrame& frame) {
        seen.firstTaken = interfaceOf(frame).getActiveToolType() == Game::TM_PROP &&
                          propTool(frame)->getGrabbedProp() == seen.firstBucket;
        if (!seen.firstTaken)
        {
            frame.root.quit();
            return false;
        }
        if (interfaceOf(frame).isWindowVisible(Game::PropTool::kPanel))
            seen.panelName = guiText(interfaceOf(frame), "prop_name_txt");
        seen.bucketName = TextUtils::translate("prop/bucket");
        propTool(frame)->getCameraMode()->setScrollingEnabled(false);
        lookAt(*propTool(frame)->getCameraMode(), freePlace->getNode()->_getDerivedPosition());
        return true;
    });
    steps.add("click the free place", [&](PlayFrame& frame) {
        Pointer{frame.root}.aim(freePlace->getNode()->_getDerivedPosition());
        if (interfaceOf(frame).getHoveredEntity() != freePlace)
            return false;
        seen.placeHinted = propTool(frame)->getPlaceHint().getText() == TextUtils::translate("hint/placeit");
        Pointer{frame.root}.click();
        seen.firstPut =
            interfaceOf(frame).getActiveToolType() == Game::TM_MANAGER && seen.firstBucket->getPlace() == freePlace;
        Game::Prop* hung = wellOf(frame)->getStackedBucket();
        seen.restocked = hung && hung != seen.firstBucket;
        seen.panelClosed = !interfaceOf(frame).isWindowVisible(Game::PropTool::kPanel);
        return toWell(frame);
    });
    steps.add("click the new bucket", [&](PlayFrame& frame) {
        seen.secondBucket = wellOf(frame)->getStackedBucket();
        return clickBucket(frame);
    });
    steps.add("click the ground", [&](PlayFrame& frame) {
        if (interfaceOf(frame).getActiveToolType() != Game::TM_PROP)
        {
            frame.root.quit();
            return false;
        }
        // Off the well and the places: a step aside on the terrain.
        const Ogre::Vector3 at = well->getNode()->_getDerivedPosition();
        Pointer{frame.root}.aim(frame.farm()->getTerrain()->getTerrainPoint(Ogre::Vector2(at.x + 4.0f, at.z + 4.0f)));
        if (interfaceOf(frame).getHoveredEntity())
            return false;
        Pointer{frame.root}.click();
        seen.groundReturned = interfaceOf(frame).getActiveToolType() == Game::TM_MANAGER &&
                              wellOf(frame)->getStackedBucket() == seen.secondBucket && !seen.secondBucket->getPlace();
        return toWell(frame);
    });
    steps.add("take it once more", [&](PlayFrame& frame) {
        seen.thirdBucket = wellOf(frame)->getStackedBucket();
        return clickBucket(frame);
    });
    steps.add("F12, then the season's end", [&](PlayFrame& frame) {
        if (interfaceOf(frame).getActiveToolType() != Game::TM_PROP)
        {
            frame.root.quit();
            return false;
        }
        Pointer{frame.root}.key(OIS::KC_F12);
        seen.f12Ignored = interfaceOf(frame).getActiveToolType() == Game::TM_PROP &&
                          propTool(frame)->getGrabbedProp() == seen.thirdBucket;
        bucketsInHand = buckets(frame);
        // The season ends as the time panel's skip ends it; the next one starts behind the fade.
        frame.state()->skipSeason();
        return true;
    });
    steps.add("the next season", [&](PlayFrame& frame) {
        if (frame.state()->getSeason() == startSeason || interfaceOf(frame).getActiveToolType() != Game::TM_MANAGER)
            return false;
        seen.seasonChanged = true;
        seen.backOnWell = wellOf(frame)->getStackedBucket() == seen.thirdBucket && !seen.thirdBucket->getPlace() &&
                          !propTool(frame)->getGrabbedProp();
        // The bucket on the park's place goes with the season; the one in hand is not lost.
        seen.heldBucketKept = buckets(frame) == bucketsInHand - 1;
        frame.root.quit();
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(well && freePlace) << "the first story's farm has a well, and a park beside it a free place\n"
                                   << game.runLog();
    EXPECT_TRUE(seen.firstTaken) << "a click on the well's bucket takes the prop tool";
    EXPECT_FALSE(seen.bucketName.empty());
    EXPECT_EQ(seen.panelName, seen.bucketName) << "the panel names the prop in hand";
    EXPECT_TRUE(seen.panelClosed);
    EXPECT_TRUE(seen.placeHinted);
    EXPECT_TRUE(seen.firstPut) << "a click on a free place puts it there";
    EXPECT_TRUE(seen.restocked) << "the well hangs a new bucket";
    EXPECT_TRUE(seen.groundReturned) << "a click on the ground hangs it back on the well";
    EXPECT_TRUE(seen.f12Ignored) << "F12 does nothing in the prop tool";
    EXPECT_TRUE(seen.seasonChanged);
    EXPECT_TRUE(seen.backOnWell) << "the season's start returns the bucket in hand to the well";
    EXPECT_TRUE(seen.heldBucketKept);
    EXPECT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
}

// ---------------------------------------------------------------- The animal mover, by input

/** Adds the steps that click the cow in the manager tool and hand the
    selected cow to the animal mover, as the animal panel's move button
    does; the second is done once the mover is active. */
void addCowIntoMover(FarmSteps& steps, const std::string& name, const std::function<Game::Animal*()>& cow)
{
    steps.add("look at " + name, [cow](FarmTurn& turn) {
        if (!turn.tool || turn.ui.isModalWindowOpen())
            return false;
        turn.camera().setScrollingEnabled(false);
        turn.camera().moveTo(cow()->getPosition(), true);
        return true;
    });
    steps.add("hand " + name + " to the mover", 60, [cow](FarmTurn& turn) {
        Game::Animal* animal = cow();
        if (!turn.tool || turn.ui.isModalWindowOpen())
            return false;
        if (turn.ui.getHoveredEntity() != animal->getActiveEntity() || turn.tool->getSelectedAnimal() == animal)
        {
            turn.pointer.aim(middleOf(*animal));
            // A cow selected before this click is clicked no more: its window would open.
            if (turn.tool->getSelectedAnimal() == animal)
                turn.tool->deselectAnimal();
            return false;
        }
        turn.pointer.click();
        if (turn.tool->getSelectedAnimal() != animal)
            return false;
        turn.tool->startMovingSelectedAnimal();
        return turn.ui.getActiveToolType() == Game::TM_ANIMAL_MOVER;
    });
}

Game::AnimalMoverTool* moverTool(PlayFrame& frame)
{
    Game::EnginePlayServices* services = frame.services();
    Game::Interface* ui = services ? services->getInterface() : nullptr;
    return ui && ui->getActiveToolType() == Game::TM_ANIMAL_MOVER
               ? static_cast<Game::AnimalMoverTool*>(ui->getToolMode(Game::TM_ANIMAL_MOVER))
               : nullptr;
}

/// The animals with traits (those the player keeps and the farm saves) of every yard.
int keptAnimals()
{
    int count = 0;
    for (const auto& yard : Game::AnimalYardManager::single().getYards())
    {
        std::vector<Game::Animal*> animals;
        yard->collectAnimals(animals, true);
        count += static_cast<int>(animals.size());
    }
    return count;
}

/// Whether the world point shows inside the window.
bool onScreen(const Pointer& pointer, const Ogre::Vector3& world)
{
    const Ogre::Vector2 at = pointer.pixel(world);
    return at.x > 20.0f && at.y > 20.0f && at.x < static_cast<float>(pointer.width() - 20) &&
           at.y < static_cast<float>(pointer.height() - 120);
}

/** Once the mover's camera has arrived, the test looks down at the point
    from above and behind: the field sets' nodes it glides to do not frame
    the field sets yet. True once looked at. */
bool lookDownAt(PlayFrame& frame, Game::AnimalMoverTool* mover, const Ogre::Vector3& point, float distance)
{
    if (mover->getNodeCamera()->getProgress() < 1.0f)
        return false;
    Game::View& view = *frame.services()->getView();
    const Ogre::Vector3 eye = point + Ogre::Vector3(0.0f, 1.1f, 0.9f) * std::max(distance, 12.0f);
    const Ogre::Vector3 back = (eye - point).normalisedCopy();
    const Ogre::Vector3 right = Ogre::Vector3::UNIT_Y.crossProduct(back).normalisedCopy();
    const Ogre::Vector3 up = back.crossProduct(right);
    const Ogre::Quaternion node = view.getCameraNode()->getOrientation();
    view.setCameraOrientation(node.Inverse() * Ogre::Quaternion(right, up, back));
    view.setNodePosition(eye - node * view.getCameraRelativePosition());
    return true;
}

/// What the mover did with two cows lifted out of one corral and put into another.
struct MoverDropPlay
{
    Game::Animal* held = nullptr; ///< the cow handed over by the manager tool
    int heldAfterClick = 0;       ///< after the second cow was clicked in the mover
    bool firstInTarget = false;   ///< the first dropped stands in the target corral
    int heldAfterFirstDrop = -1;
    int toolAfterFirstDrop = -1;
    bool secondInTarget = false;
    int toolAfterLastDrop = -1;
    bool walked = false; ///< the first moved off its drop point inside the target
};

TEST(MoverPlay, TwoCowsLiftedOneDroppedIntoACorralWithRoomWalksThereAndTheLastDropGoesBackToTheManagerTool)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("moverdrop");
    // Frames of a fixed time, so that the herd's choices come out the same at every run.
    OrvalenTest::ReplayWriter replay;
    addFrames(replay, 4000, 0.05f);
    game.writeReplay("drop", replay);
    MoverDropPlay seen;
    Game::Corral* from = nullptr;
    Game::Corral* into = nullptr;
    Game::Animal* cows[2] = {nullptr, nullptr};
    Ogre::Vector2 dropped = Ogre::Vector2::ZERO;
    FarmSteps steps(FarmSteps::ANY_TOOL);
    // A free point of the target's yard, on screen (else the next field set is looked at).
    const auto aimIntoTarget = [&](FarmTurn& turn, Game::Animal* cow) {
        Ogre::Vector2 free;
        if (!Game::Animal::findFreePosition(cow->getRadius() * 1.5f, &free, into->getAnimalYard(), false))
            return false;
        const Ogre::Vector3 world(free.x, into->getHeight(), free.y);
        if (!onScreen(turn.pointer, world))
            return false;
        turn.pointer.aim(world);
        return true;
    };
    /* Drops the cow at a free point of the target: aimed in one frame, the
       click in the next, unless the pointer found another animal there or
       the point was taken after all. */
    const auto dropIntoTarget = [&](Game::Animal* const& cow) {
        return [&, aimed = false](FarmTurn& turn) mutable {
            Game::AnimalMoverTool* mover = moverTool(turn.frame);
            if (!aimed)
            {
                aimed = mover && aimIntoTarget(turn, cow);
                return false;
            }
            aimed = false;
            // Over another animal the click would take that one.
            if (turn.ui.getHoveredEntity())
                return false;
            turn.pointer.click();
            return cow->getYard() && cow->getYard()->getHome() == into && cow->isVisible();
        };
    };
    steps.add("two cows in a corral and another corral", [&](FarmTurn& turn) {
        keepStatusPanelAway(turn.ui);
        from = standingCorral(*turn.farm);
        into = standingCorral(*turn.farm);
        if (!from || !into || !standingAnimals(turn.ui, *from->getPlan(), "cow_brown", cows))
        {
            turn.quit();
            return false;
        }
        return true;
    });
    addCowIntoMover(steps, "the first cow", [&] { return cows[0]; });
    steps.add("both corrals in sight", [&](FarmTurn& turn) {
        Game::AnimalMoverTool* mover = moverTool(turn.frame);
        seen.held = mover && !mover->getHeldAnimals().empty() ? mover->getHeldAnimals()[0] : nullptr;
        // Once the mover's camera has glided to the nearest field set.
        const Ogre::Vector3 a = Game::TileContentPlan::getTilesCenter(from->getPlan()->getTiles());
        const Ogre::Vector3 b = Game::TileContentPlan::getTilesCenter(into->getPlan()->getTiles());
        return mover && lookDownAt(turn.frame, mover, (a + b) * 0.5f, a.distance(b) + 8.0f);
    });
    steps.add("lift the second cow", 60, [&](FarmTurn& turn) {
        if (!turn.clickWhen(turn.ui.getHoveredEntity() == cows[1]->getActiveEntity(),
                            [&] { return middleOf(*cows[1]); }))
            return false;
        seen.heldAfterClick = moverTool(turn.frame)->getHeldAnimalCount();
        for (Game::Animal* cow : cows)
            cow->unlockMovement();
        return true;
    });
    steps.add("drop the first into the other corral", 600, dropIntoTarget(cows[0]));
    steps.add("the first dropped", [&](FarmTurn& turn) {
        seen.firstInTarget = true;
        seen.heldAfterFirstDrop = moverTool(turn.frame) ? moverTool(turn.frame)->getHeldAnimalCount() : -1;
        seen.toolAfterFirstDrop = turn.ui.getActiveToolType();
        return true;
    });
    steps.add("drop the second", 600, dropIntoTarget(cows[1]));
    steps.add("the second dropped", [&](FarmTurn& turn) {
        seen.secondInTarget = true;
        seen.toolAfterLastDrop = turn.ui.getActiveToolType();
        dropped = cows[0]->getPosition();
        return true;
    });
    steps.add("the first walks about", [&](FarmTurn& turn) {
        // Time runs again: the first cow walks about its new corral, after an idle or two.
        if (!turn.farm->getState()->isFastForward())
            turn.farm->getState()->setFastForward(true);
        if (cows[0]->getPosition().distance(dropped) <= 0.5f)
            return false;
        seen.walked = cows[0]->getYard() && cows[0]->getYard()->getHome() == into;
        return true;
    });
    steps.leave();
    const int result = steps.run(game, "quick profiles.db drop");
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(from && into) << "two corrals on free tiles\n" << game.runLog();
    EXPECT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_EQ(seen.held, cows[0]) << "the mover takes the selected cow over";
    EXPECT_EQ(seen.heldAfterClick, 2) << "a click on the second cow lifts it too";
    EXPECT_TRUE(seen.firstInTarget) << "the first lifted is the first dropped, where the click was";
    EXPECT_EQ(seen.heldAfterFirstDrop, 1);
    EXPECT_EQ(seen.toolAfterFirstDrop, Game::TM_ANIMAL_MOVER) << "a cow still in hand keeps the tool";
    EXPECT_TRUE(seen.secondInTarget);
    EXPECT_EQ(seen.toolAfterLastDrop, Game::TM_MANAGER) << "the last drop goes back to the manager tool";
    EXPECT_TRUE(seen.walked) << "the dropped cow walks about the corral it was put into";
}

TEST(MoverPlay, AYearEndSaveWithACowInTheMoversHandsKeepsEveryAnimalInTheSavedFarm)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("moversave");
    // A year and more in whole seconds; fast-forward triples them.
    OrvalenTest::ReplayWriter replay;
    addFrames(replay, 700, 1.0f);
    game.writeReplay("year", replay);

    Game::Corral* corral = nullptr;
    Game::Animal* cow = nullptr;
    bool held = false;       ///< the mover held the cow through summer
    bool valued = false;     ///< the year was valued (its save under way or done)
    bool homeAtSave = false; ///< the cow stood in its corral again when the year was saved
    int toolAtSave = -1;
    int animalsBefore = -1; ///< kept on the farm as the cow was handed to the mover
    int animalsAtSave = -1;
    // The year's replay runs out before a step could wait longer.
    FarmSteps steps(FarmSteps::ANY_TOOL, kPlayedFrames);
    steps.add("summer", [&](FarmTurn& turn) {
        // After its start brought the manager tool back.
        Game::ScenarioState& state = *turn.farm->getState();
        if (state.getSeason() != kSummer || state.isTimeFrozen() || turn.ui.isModalWindowOpen() || !turn.tool)
        {
            if (!state.isFastForward())
                state.setFastForward(true);
            return false;
        }
        state.setFastForward(false);
        keepStatusPanelAway(turn.ui);
        corral = standingCorral(*turn.farm);
        cow = corral ? Game::AnimalFactory::single().createAnimalOfSpecies(&turn.ui, corral->getPlan(), "cow_brown")
                     : nullptr;
        if (!cow)
        {
            turn.quit();
            return false;
        }
        cow->lockMovement();
        return true;
    });
    addCowIntoMover(steps, "the cow", [&] { return cow; });
    steps.add("on to the year's end", [&](FarmTurn& turn) {
        held = moverTool(turn.frame)->getHeldAnimalCount() == 1 && !cow->getYard();
        animalsBefore = keptAnimals() + 1;
        // The clock runs on with the cow in hand, to the year's end.
        turn.farm->getState()->setTimeFrozen(false);
        turn.farm->getState()->setFastForward(true);
        return true;
    });
    steps.add("the year valued", [&](FarmTurn& turn) {
        if (turn.farm->getState()->getFarmValues().empty())
            return false;
        valued = true;
        toolAtSave = turn.ui.getActiveToolType();
        homeAtSave = cow->getYard() && cow->getYard()->getHome() == corral && cow->isVisible();
        animalsAtSave = keptAnimals();
        return true;
    });
    steps.add("saved", [&](FarmTurn& turn) { return turn.frame.profile() && !turn.frame.profile()->isSaving(); });
    steps.leave();
    const int result = steps.run(game, "quick profiles.db year");
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(held) << "the mover held the cow\n" << game.runLog();
    ASSERT_TRUE(valued) << "the year ended";
    EXPECT_EQ(toolAtSave, Game::TM_MANAGER) << "the year's end brings the manager tool back";
    EXPECT_TRUE(homeAtSave) << "the cow in hand went back to its corral before the save";

    // The saved farm holds every animal, the cow among them.
    const std::string stored = game.folder().userFile("replays/year-profiles.db");
    fs::copy_file(game.playedDatabase(), stored, fs::copy_options::overwrite_existing);
    OrvalenTest::ReplayWriter glance;
    addFrames(glance, 3, 0.02f);
    game.writeReplay("year", glance);
    int loaded = -1;
    EXPECT_EQ(game.run("quick profiles.db year",
                       [&](PlayFrame& frame) {
                           if (!frame.state() || loaded >= 0)
                               return;
                           loaded = keptAnimals();
                           frame.root.quit();
                       }),
              0);
    EXPECT_GE(animalsAtSave, animalsBefore) << "no animal was lost in hand";
    EXPECT_EQ(loaded, animalsAtSave);
}

/// What the mover's panel showed and did for two cows held, a "no", a "yes", and a cow still held at the end.
struct MoverSalePlay
{
    std::vector<int> cells;   ///< the panel's codes with both cows held
    bool cellsShown = false;  ///< the first two cells visible, the third not
    std::string value;        ///< the value shown
    int price = 0;            ///< what both cows sell for
    std::string closePicture; ///< the close button's picture with cows held
    std::string question;
    std::string expectedQuestion; ///< in the game's language
    std::string cursorAfterNo;
    int heldAfterNo = -1;
    int toolAfterNo = -1;
    int earned = -1; ///< the cash the "yes" brought
    int heldAfterYes = -1;
    int toolAfterYes = -1;
    int cowsLeft = -1;         ///< in the corral they were lifted from
    bool heldAtTheEnd = false; ///< a third cow in hand as play ends
};

TEST(MoverPlay, TheClosedPanelSellsTheHeldCowsForTheirPriceAfterYesAndNoKeepsTheToolPicking)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("moversale");
    MoverSalePlay seen;
    Game::Corral* corral = nullptr;
    Game::Animal* cows[3] = {nullptr, nullptr, nullptr};
    int cash = 0;
    FarmSteps steps(FarmSteps::ANY_TOOL);
    Game::MoverToolWidget* panel = nullptr;
    steps.add("three cows in a corral", [&](FarmTurn& turn) {
        keepStatusPanelAway(turn.ui);
        corral = standingCorral(*turn.farm);
        panel = dynamic_cast<Game::MoverToolWidget*>(turn.ui.findWidget("tool_mover"));
        if (!corral || !panel || !standingAnimals(turn.ui, *corral->getPlan(), "cow_brown", cows))
        {
            turn.quit();
            return false;
        }
        return true;
    });
    addCowIntoMover(steps, "the first cow", [&] { return cows[0]; });
    steps.add("the second cow in sight", [&](FarmTurn& turn) {
        Game::AnimalMoverTool* mover = moverTool(turn.frame);
        return mover && lookDownAt(turn.frame, mover, cows[1]->getWorldPosition(), 0.0f);
    });
    steps.add("lift the second cow", 60, [&](FarmTurn& turn) {
        return turn.clickWhen(turn.ui.getHoveredEntity() == cows[1]->getActiveEntity(),
                              [&] { return middleOf(*cows[1]); });
    });
    steps.add("the panel, then its close button", [&](FarmTurn& turn) {
        if (!turn.settled("tool_mover"))
            return false;
        Game::AnimalMoverTool* mover = moverTool(turn.frame);
        for (int cell = 0; cell < Game::MoverToolWidget::kCells; ++cell)
            seen.cells.push_back(panel->getCellCode(cell));
        seen.cellsShown = turn.shown("tool_mover", "mov_ico1") && turn.shown("tool_mover", "mov_ico2") &&
                          !turn.shown("tool_mover", "mov_ico3");
        seen.value = turn.text("tool_mover", "mov_value_val");
        seen.price = mover ? mover->getHeldAnimalsPrice() : -1;
        const auto* close =
            dynamic_cast<const VelGui::PictureElement*>(windowElement(turn.ui, "tool_mover", "btn_movclose_img"));
        seen.closePicture = close ? close->getPicture() : "";
        return turn.clickOrEnd("tool_mover", "btn_movclose");
    });
    steps.add("no", [&](FarmTurn& turn) {
        if (!turn.settled("dialog"))
            return false;
        Game::AnimalMoverTool* mover = moverTool(turn.frame);
        seen.question = turn.text("dialog", "dlg_simple_txt");
        seen.expectedQuestion = TextUtils::translate("dialog/mover/exit");
        turn.click("dialog", "btnt_dlgno");
        seen.cursorAfterNo = turn.ui.getCursor()->getStateName();
        seen.heldAfterNo = mover ? mover->getHeldAnimalCount() : -1;
        seen.toolAfterNo = turn.ui.getActiveToolType();
        return true;
    });
    steps.add("the close button again", [&](FarmTurn& turn) {
        if (isWindowSettled(turn.ui, "dialog") || !turn.settled("tool_mover"))
            return false;
        return turn.clickOrEnd("tool_mover", "btn_movclose");
    });
    steps.add("yes", [&](FarmTurn& turn) {
        if (!turn.settled("dialog"))
            return false;
        cash = turn.farm->getState()->getCash();
        turn.click("dialog", "btnt_dlgyes");
        seen.earned = turn.farm->getState()->getCash() - cash;
        seen.heldAfterYes =
            static_cast<Game::AnimalMoverTool*>(turn.ui.getToolMode(Game::TM_ANIMAL_MOVER))->getHeldAnimalCount();
        seen.toolAfterYes = turn.ui.getActiveToolType();
        seen.cowsLeft = corral->getAnimalCount();
        return true;
    });
    // Play ends with the third cow in hand: it goes home with the rest of the farm.
    addCowIntoMover(steps, "the third cow", [&] { return cows[2]; });
    steps.add("the third in hand", [&](FarmTurn& turn) {
        seen.heldAtTheEnd = moverTool(turn.frame)->getHeldAnimalCount() == 1;
        return true;
    });
    steps.leave();
    const int result = steps.run(game);
    EXPECT_EQ(result, 0);
    ASSERT_NE(corral, nullptr) << game.runLog();
    EXPECT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_EQ(seen.cells, (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0})) << "a cow's cell for each cow in hand";
    EXPECT_TRUE(seen.cellsShown);
    EXPECT_GT(seen.price, 0);
    EXPECT_EQ(seen.value, std::to_string(seen.price));
    EXPECT_EQ(seen.closePicture, "interface_topicon_ico_sell") << "with cows in hand the button sells";
    EXPECT_FALSE(seen.expectedQuestion.empty());
    EXPECT_EQ(seen.question, seen.expectedQuestion) << "the close button asks first";
    EXPECT_EQ(seen.cursorAfterNo, "picking") << "no goes back to picking";
    EXPECT_EQ(seen.heldAfterNo, 2);
    EXPECT_EQ(seen.toolAfterNo, Game::TM_ANIMAL_MOVER);
    EXPECT_EQ(seen.earned, seen.price) << "yes sells the cows for their price";
    EXPECT_EQ(seen.heldAfterYes, 0);
    EXPECT_EQ(seen.toolAfterYes, Game::TM_MANAGER) << "and leaves the tool";
    EXPECT_EQ(seen.cowsLeft, 1) << "the sold cows are gone, the third still grazes";
    EXPECT_TRUE(seen.heldAtTheEnd);
}

// ---------------------------------------------------------------- The flower tool, by input

/// The window's picture of the scene as it stands now: drawn again and read back before it is shown.
std::vector<std::uint8_t> drawnPicture(Game::AppRoot& root)
{
    Ogre::RenderTarget* target = root.getViewport()->getTarget();
    target->update(false);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(target->getWidth()) * target->getHeight() * 4);
    const Ogre::PixelBox picture(target->getWidth(), target->getHeight(), 1, Ogre::PF_BYTE_RGBA, pixels.data());
    target->copyContentsToMemory(Ogre::Box(0, 0, target->getWidth(), target->getHeight()), picture,
                                 Ogre::RenderTarget::FB_BACK);
    return pixels;
}

/** The bed's spots whose marker shows on screen: the window's picture with
    the spot markers and the one without them differ where the ground under
    the spot's centre is drawn. */
int spotsMarkedOnScreen(Game::AppRoot& root, const Game::FlowerToolHelpers& markers, const Game::FlowerBed& bed)
{
    // Far above what the picture's noise changes of a pixel's red, green and blue together.
    const int kMarkedChange = 24;
    std::vector<Game::Model*> shown;
    for (const char* kind : {"empty", "occupied"})
        for (int i = 0; i < markers.countShown(kind); ++i)
            shown.push_back(markers.getPool(kind)[static_cast<std::size_t>(i)]);
    const std::vector<std::uint8_t> marked = drawnPicture(root);
    for (Game::Model* model : shown)
        model->getRootNode()->setVisible(false, true);
    const std::vector<std::uint8_t> bare = drawnPicture(root);
    for (Game::Model* model : shown)
        model->getRootNode()->setVisible(true, true);

    const Pointer pointer{root};
    const Ogre::Viewport* viewport = root.getViewport();
    const int width = static_cast<int>(viewport->getTarget()->getWidth());
    const int height = static_cast<int>(viewport->getTarget()->getHeight());
    int seen = 0;
    for (const Game::FlowerSpot* spot : bed.getSpots())
    {
        const Ogre::Vector2 at = pointer.pixel(bed.groundPoint(spot->position));
        const long x = std::lround(at.x) + viewport->getActualLeft();
        const long y = std::lround(at.y) + viewport->getActualTop();
        if (x < 0 || y < 0 || x >= width || y >= height)
            continue;
        const std::size_t first =
            (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        int change = 0;
        for (std::size_t channel = 0; channel < 3; ++channel)
            change += std::abs(static_cast<int>(marked[first + channel]) - static_cast<int>(bare[first + channel]));
        if (change > kMarkedChange)
            ++seen;
    }
    return seen;
}

/// What the flower tool showed and did, from the click on a bed to its close button.
struct FlowerPlay
{
    std::string hoverCursor; ///< the cursor's state over the bed before the click
    std::string hoverHint;   ///< the hint's text then
    std::string expectedHoverHint;
    bool opened = false;        ///< the click on the bed switched to the flower tool
    bool atTheBed = false;      ///< at the bed clicked
    bool frozen = false;        ///< the farm's time stands while the tool is active
    int spots = -1;             ///< the bed's spots, all free when the tool arrives
    int spotsMarked = -1;       ///< those whose marker the window shows over the ground
    bool catalogOpened = false; ///< by the click on an empty pack
    std::string packText;       ///< the first pack's count after the purchase
    std::string packPicture;
    int flowersBefore = -1;
    int flowersAfter = -1;
    bool planted = false;           ///< the spot clicked holds a full-grown flower
    bool nextShowsOtherBed = false; ///< the next arrow moved on to another bed, with a marker on each spot
    bool previousShowsBed = false;  ///< the previous arrow came back, the bed shown one model at a time
    bool batchedAfter = false;      ///< the bed is batched again after leaving
    int toolAfterClose = -1;
    bool frozenAfterClose = true;
};

TEST(FlowerToolPlay, AClickOnABedOpensTheToolThereSeedsBoughtInTheCatalogArePlantedTheArrowsStepAndCloseGivesTimeBack)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("flowertool");
    FlowerPlay seen;
    Game::FlowerBed* bed = nullptr;
    Game::FlowerSpot* spot = nullptr;
    PlaySteps steps{2 * kStepFrames};
    int tries = 0;
    auto ui = [](PlayFrame& frame) -> Game::Interface& { return *frame.services()->getInterface(); };
    auto flowerTool = [&](PlayFrame& frame) {
        return static_cast<Game::FlowerTool*>(ui(frame).getToolMode(Game::TM_FLOWER));
    };
    auto bedPoint = [&]() { return Ogre::Vector3(bed->getPosition().x, bed->getBedHeight(), bed->getPosition().y); };
    steps.add("look at a bed", [&](PlayFrame& frame) {
        Game::ManagerTool* tool = frame.managerTool();
        if (!frame.farm() || !tool)
            return false;
        keepStatusPanelAway(ui(frame));
        tool->getStrategyCamera()->setScrollingEnabled(false);
        // The first area's second bed, in a corner by the west path where no content stands.
        const std::vector<Game::FlowerBed*>& beds = frame.farm()->getFlowerBedManager()->getFlowerBed(1);
        if (beds.size() < 2)
        {
            frame.root.quit();
            return false;
        }
        bed = beds[1];
        tool->getStrategyCamera()->moveTo(bed->getPosition(), true);
        seen.flowersBefore = frame.farm()->getFlowerBedManager()->getFlowerCount();
        return true;
    });
    steps.add("point at it", [&](PlayFrame& frame) {
        Pointer{frame.root}.aim(bedPoint());
        return true;
    });
    steps.add("click it", [&](PlayFrame& frame) {
        Game::ManagerTool* tool = frame.managerTool();
        if (!tool)
            return false;
        if (ui(frame).getHoveredEntity() || tool->getHoveredWorkplace() || tool->findFlowerBedUnderCursor() != bed)
        {
            if (++tries > 200)
                frame.root.quit();
            Pointer{frame.root}.aim(bedPoint() + Ogre::Vector3(0.1f * (tries % 5), 0.0f, 0.1f * (tries % 3)));
            return false;
        }
        // Over the bed the hand and the hint tell that a click opens the flower tool.
        seen.hoverCursor = ui(frame).getCursor()->getStateName();
        seen.hoverHint = tool->getTextHint().getText();
        seen.expectedHoverHint = TextUtils::translateWithValues("hint/flowerbed", {});
        Pointer{frame.root}.click();
        seen.opened = ui(frame).getActiveToolType() == Game::TM_FLOWER;
        seen.atTheBed = seen.opened && flowerTool(frame)->getCurrentFlowerBed() == bed;
        seen.frozen = frame.state()->isTimeFrozen();
        return true;
    });
    steps.add("arrive", [&](PlayFrame& frame) {
        if (flowerTool(frame)->getCamera()->getProgress() < 1.0f || !isWindowSettled(ui(frame), "tool_flower_menu"))
            return false;
        seen.spots = static_cast<int>(bed->getSpots().size());
        // The hand that clicked the bed stays where it was and may cover a spot: it is left out of the pictures.
        ui(frame).getCursor()->setVisible(false);
        seen.spotsMarked = spotsMarkedOnScreen(frame.root, flowerTool(frame)->getHelpers(), *bed);
        ui(frame).getCursor()->setVisible(true);
        return true;
    });
    steps.add("open the catalog", [&](PlayFrame& frame) {
        if (!clickWindowElement(Pointer{frame.root}, ui(frame), "tool_flower_menu", "btn2_flow1"))
            return false;
        return true;
    });
    steps.add("choose roses", [&](PlayFrame& frame) {
        if (!isWindowSettled(ui(frame), "catalog"))
            return false;
        seen.catalogOpened = true;
        auto* catalog = dynamic_cast<Game::CatalogWidget*>(ui(frame).findWidget("catalog"));
        const int slot = catalog ? catalogSlotOf(*catalog, "rose_red") : -1;
        if (slot < 0 ||
            !clickWindowElement(Pointer{frame.root}, ui(frame), "catalog", "cat_slot" + std::to_string(slot + 1)))
        {
            frame.root.quit();
            return false;
        }
        return true;
    });
    steps.add("three packs", [&](PlayFrame& frame) {
        return clickWindowElement(Pointer{frame.root}, ui(frame), "catalog", "btnt_fnum2");
    });
    steps.add("buy", [&](PlayFrame& frame) {
        return clickWindowElement(Pointer{frame.root}, ui(frame), "catalog", "btnt_catbuy");
    });
    steps.add("see the pack", [&](PlayFrame& frame) {
        if (ui(frame).findWidget("catalog")->isShown())
            return false;
        seen.packText = windowText(ui(frame), "tool_flower_menu", "btn2_flow1_txt");
        const auto* picture =
            dynamic_cast<const VelGui::PictureElement*>(windowElement(ui(frame), "tool_flower_menu", "btn2_flow1_img"));
        seen.packPicture = picture ? picture->getPicture() : "";
        // A free spot of the bed, away from its edge.
        for (Game::FlowerSpot* candidate : bed->getSpots())
            if (!spot && !candidate->isOccupied())
                spot = candidate;
        tries = 0;
        return spot != nullptr;
    });
    steps.add("aim at a spot", [&](PlayFrame& frame) {
        Pointer{frame.root}.aim(Ogre::Vector3(spot->position.x, bed->getBedHeight(), spot->position.y));
        return true;
    });
    steps.add("plant", [&](PlayFrame& frame) {
        if (ui(frame).isMouseOverGui())
        {
            if (++tries > 50)
                frame.root.quit();
            return false;
        }
        Pointer{frame.root}.click();
        seen.planted = spot->flower && spot->flower->getPhase() >= 1.0f;
        seen.flowersAfter = frame.farm()->getFlowerBedManager()->getFlowerCount();
        return true;
    });
    steps.add("next bed", [&](PlayFrame& frame) {
        if (!clickWindowElement(Pointer{frame.root}, ui(frame), "tool_flower_menu", "btn_flonext"))
            return false;
        const Game::FlowerTool* tool = flowerTool(frame);
        const Game::FlowerBed* other = tool->getCurrentFlowerBed();
        const Game::FlowerToolHelpers& markers = tool->getHelpers();
        seen.nextShowsOtherBed =
            other && other != bed && bed->isBatched() &&
            markers.countShown("empty") + markers.countShown("occupied") == static_cast<int>(other->getSpots().size());
        return true;
    });
    steps.add("previous bed", [&](PlayFrame& frame) {
        if (!clickWindowElement(Pointer{frame.root}, ui(frame), "tool_flower_menu", "btn_floprev"))
            return false;
        seen.previousShowsBed = flowerTool(frame)->getCurrentFlowerBed() == bed && !bed->isBatched() &&
                                flowerTool(frame)->getHelpers().countShown("occupied") == 1;
        return true;
    });
    steps.add("close", [&](PlayFrame& frame) {
        if (!clickWindowElement(Pointer{frame.root}, ui(frame), "tool_flower_menu", "btn_floclose"))
            return false;
        seen.toolAfterClose = ui(frame).getActiveToolType();
        seen.frozenAfterClose = frame.state()->isTimeFrozen();
        seen.batchedAfter = bed->isBatched();
        frame.root.quit();
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    EXPECT_EQ(seen.hoverCursor, "flowerbed");
    EXPECT_FALSE(seen.expectedHoverHint.empty());
    EXPECT_EQ(seen.hoverHint, seen.expectedHoverHint);
    EXPECT_TRUE(seen.opened) << "a click on a flower bed opens the flower tool";
    EXPECT_TRUE(seen.atTheBed);
    EXPECT_TRUE(seen.frozen);
    EXPECT_GT(seen.spots, 0);
    EXPECT_EQ(seen.spotsMarked, seen.spots) << "every spot's marker is drawn over the ground";
    EXPECT_TRUE(seen.catalogOpened) << "an empty pack opens the catalog";
    EXPECT_EQ(seen.packText, "30") << "three packs of ten seeds";
    EXPECT_EQ(seen.packPicture, "interface_icon_rose_red");
    EXPECT_TRUE(seen.planted);
    EXPECT_EQ(seen.flowersAfter, seen.flowersBefore + 1) << "the environment counts the flower";
    EXPECT_TRUE(seen.nextShowsOtherBed);
    EXPECT_TRUE(seen.previousShowsBed);
    EXPECT_EQ(seen.toolAfterClose, Game::TM_MANAGER);
    EXPECT_FALSE(seen.frozenAfterClose) << "leaving the tool gives time back";
    EXPECT_TRUE(seen.batchedAfter);
}

} // namespace ToolsPlayTests
