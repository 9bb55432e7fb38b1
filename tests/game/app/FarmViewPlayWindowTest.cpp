// What a new player sees of the farm, played through the input service as
// he plays it (PlayedGame.h): the farthest view at a season's start, the
// free places for a prop in hand, and the tutorial's bubble under windows.

#include "game/building/Building.h"
#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/building/PropManager.h"
#include "game/content/Bushes.h"
#include "game/content/Fishpond.h"
#include "game/content/Park.h"
#include "game/content/TileContentPlan.h"
#include "game/play/Farm.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "game/tool/ManagerTool.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/PropTool.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "game/ui/TutorialHintWidget.h"
#include "game/ui/TutorialWidgetsManager.h"
#include "gui/Element.h"
#include "gui/Hint.h"
#include "gui/OgPane.h"
#include "gui/OgTextBox.h"
#include "gui/TextUtils.h"
#include "gui/Widget.h"
#include "tests/game/app/PlayedFarm.h"
#include "tests/game/app/PlayedGame.h"

#include <Ogre.h>
#include <gtest/gtest.h>
#include <ois/OISKeyboard.h>

#include <algorithm>
#include <string>
#include <vector>

// A named namespace: the folder's window tests are built as one batch.
namespace FarmViewPlay
{

using namespace OrvalenTest;

/// A point of the farm the player should see, and what it belongs to.
struct Landmark
{
    // Many points share one name, and the test reports by name, so a field set with ten tiles off
    // the picture still gives one failure.
    std::string what;
    Ogre::Vector3 at;
};

/// The farmhouse's corners and the first area's contents: its field set's tile corners, its bushes and pond.
std::vector<Landmark> houseAndFirstArea(Game::Farm& farm)
{
    // Contents the farm lacks add no mark, so the list's length tells how much was really found.
    // Neighbouring tiles repeat the corners they share.
    std::vector<Landmark> marks;
    // Starts as a null box that merging grows; it stays null if neither part has a pick node.
    Ogre::AxisAlignedBox house;
    // The house itself and its kitchen.
    for (int part : {0, 1})
        for (const Ogre::SceneNode* node : farm.getBuilding()->getPart(part)->getPickNodes())
            house.merge(node->_getWorldAABB());
    // A null box has no corners to ask for, hence the check. A filled one gives eight marks.
    if (!house.isNull())
        for (const Ogre::Vector3& corner : house.getAllCorners())
            marks.push_back({"the farmhouse", corner});
    // The id ties the area to its field set, bushes and pond below; the scenario must have at
    // least one area, or front() has nothing to return.
    const int firstArea = farm.getScenario().getAreas().front()->getId();
    for (Game::FieldSet* set : farm.getTerrain()->getFieldSets())
        if (set->getId() == firstArea)
            for (const Game::Tile* tile : set->getTiles())
                for (int corner = 0; corner < 4; ++corner)
                    marks.push_back({"a tile of the first field set", tile->getCorner(corner)});
    // The cast gives null both for no bushes and for another type, and the area then simply adds
    // no bush marks.
    if (auto* bushes = dynamic_cast<Game::Bushes*>(farm.getBushesOfArea(firstArea)))
        for (const auto& spot : bushes->getSpots())
            marks.push_back({"the berry bushes", spot->getNode()->_getDerivedPosition()});
    if (auto* pond = dynamic_cast<Game::Fishpond*>(farm.getFishpondOfArea(firstArea)))
        if (pond->getFishingSpot())
            marks.push_back({"the fishpond", pond->getFishingSpot()->getNode()->_getDerivedPosition()});
    return marks;
}

/// What the farthest view showed of the farm.
struct FarView
{
    // Each name is held once, in the order in which it was first found off the picture.
    std::vector<std::string> outside; ///< landmarks off the picture
    size_t landmarks = 0;
    float zoomLevel = -1.0f;
    Ogre::Vector2 groundTarget;
    Ogre::Vector2 origin;
    float nearHeight = -1.0f; ///< the camera's height zoomed in all the way
};

// The steps run inside the game's frames and only record into seen; the expectations are checked
// after the game has ended. A step that returns false is still waiting, one that returns true is
// done.
TEST(FarmViewPlay, TheFarthestViewShowsTheFarmhouseAndTheFirstAreasContentsAtOnce)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("farview");
    FarView seen;
    PlaySteps steps{kStepFrames};

    steps.add("the season's first view", [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        Game::ManagerViewMode& camera = *frame.managerTool()->getStrategyCamera();
        // With scrolling off, the pointer cannot shift the view while it is being measured.
        camera.setScrollingEnabled(false);
        // A camera still on its way would give a passing view instead of the one the season starts
        // with.
        if (camera.isMoving())
            return false;
        // Everything about the first view is read before the zoom is changed at the end of this
        // step.
        seen.zoomLevel = camera.getZoomLevel();
        seen.groundTarget = camera.getGroundTarget();
        seen.origin = frame.farm()->getScenario().getFarmOrigin();
        const Pointer pointer(frame.root);
        const Ogre::Camera& eye = *frame.root.getViewport()->getCamera();
        const std::vector<Landmark> marks = houseAndFirstArea(*frame.farm());
        seen.landmarks = marks.size();
        for (const Landmark& mark : marks)
        {
            const Ogre::Vector2 at = pointer.pixel(mark.at);
            // A point behind the eye can still project to a pixel within the picture. The positive
            // dot product with the view direction keeps such a point from counting as seen.
            const bool before = eye.getDerivedDirection().dotProduct(mark.at - eye.getDerivedPosition()) > 0.0f;
            // Pixels run from 0 to width - 1: at a width of 640, x = 639 is still on the picture
            // and 639.5 is off it.
            const bool off =
                !before || at.x < 0.0f || at.y < 0.0f || at.x > pointer.width() - 1 || at.y > pointer.height() - 1;
            if (off && std::find(seen.outside.begin(), seen.outside.end(), mark.what) == seen.outside.end())
                seen.outside.push_back(mark.what);
        }
        // The two scales run opposite ways: the zoom level read above is 1 at the farthest, while
        // the zoom fraction awaited in the next step reaches 1 at the nearest.
        camera.setZoom(1.0f);
        return true;
    });
    steps.add("zoomed in all the way", [&](PlayFrame& frame) {
        Game::ManagerViewMode& camera = *frame.managerTool()->getStrategyCamera();
        // The zoom may take several frames, so the height is read only once it has arrived.
        if (camera.getZoomFraction() < 1.0f)
            return false;
        // This is the camera's world height, not its height over the ground below it.
        seen.nearHeight = frame.root.getViewport()->getCamera()->getDerivedPosition().y;
        return true;
    });
    steps.add("leave", [](PlayFrame& frame) {
        frame.root.quit();
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    // Stops here if a step never finished, since seen would then still hold its starting values
    // and the checks below would only repeat that failure.
    ASSERT_TRUE(steps.allDone()) << steps.reached();
    EXPECT_FLOAT_EQ(seen.zoomLevel, 1.0f) << "a season starts at the farthest zoom";
    // Had the camera's limits pushed the view aside, its ground target would differ from the
    // scenario's farm origin.
    EXPECT_LT(seen.groundTarget.distance(seen.origin), 0.01f)
        << "the farm's view point lies within the camera's limits: " << seen.groundTarget << " " << seen.origin;
    // The house accounts for eight marks at most, so a ninth proves that something of the first
    // area was looked at too.
    EXPECT_GT(seen.landmarks, 8u);
    for (const std::string& what : seen.outside)
        ADD_FAILURE() << what << " lies off the farthest view";
    EXPECT_NEAR(seen.nearHeight, 8.0f, 1.0f) << "zoomed in, the camera stands as near as on every farm";
}

/// What the player saw of a bench park's free place with the well's bucket in hand.
struct ParkPlacePlay
{
    bool bucketInHand = false;
    bool markerShown = false;
    // Stays at -1 when the place has no marker, which fails the check for a rise of 0.5.
    float markerRise = -1.0f; ///< how high the marker stands over the ground under it
    float insideBy = -1.0f;   ///< how far the place lies inside the park's border
    bool markerOnScreen = false;
    bool benchHovered = false; ///< the click on the bench found no place under it
    bool backOnWell = false;   ///< that click hung the bucket on the well again
    bool managerAgain = false;
    std::string wellHint;         ///< the text of the hint over the well
    int wellHintLines = 0;        ///< the lines it takes in its box
    float wellHintBelowBy = 0.0f; ///< how far its last line ends above the inside of its plate's rim
};

/// A pane's extent on its layer: left, right, bottom, top.
struct Extent
{
    float left;
    float right;
    float bottom;
    float top;
};

Extent extentOf(const VelGui::OgPane& pane)
{
    // The anchor counts in half sizes from the centre, so taking it off the position gives the
    // centre. A pane of 40 by 20 at (10, 100) with anchor (-1, 1) has its centre at (30, 90) and
    // reaches from 10 to 50 across and from 80 to 100 upwards.
    const Ogre::Vector2 half = pane.getWorldSize() * 0.5f;
    const Ogre::Vector2 centre = pane.getWorldPosition() - pane.getAnchor() * half;
    return {centre.x - half.x, centre.x + half.x, centre.y - half.y, centre.y + half.y};
}

/** How far the last line of a top-aligned text ends above the inside of the rim of the plate it
    stands on (less than nothing: the text runs over the rim or off the plate). */
float textAbovePlateRim(const VelGui::TextElement& text, const VelGui::OgPane& plate, float rimShare)
{
    const VelGui::OgTextBox& box = *text.getTextBox();
    const float scale = text.getPane()->getWorldScale().y;
    // The box counts breaks, not lines: a text without a break is one line.
    const float lines = static_cast<float>(box.getLineBreaks() + 1);
    // There is one gap fewer than there are lines. Three lines of height 20 with a space of 4, at
    // scale 0.5, take (60 + 8) * 0.5 = 34.
    const float drawn = (lines * static_cast<float>(box.getMetrics().lineHeight) +
                         (lines - 1.0f) * static_cast<float>(box.getLineSpace())) *
                        scale;
    const Extent inBox = extentOf(*text.getPane());
    const Extent on = extentOf(plate);
    // The rim is a share of the plate's height, measured from its bottom. For a plate from 0 to
    // 200 and a share of 0.05 the inside begins at 10; a text that starts at 60 and takes 34 ends
    // at 26, so 16 is left.
    return (inBox.top - drawn) - (on.bottom + (on.top - on.bottom) * rimShare);
}

// One bucket is followed from the well into the hand and back. The props found in the first steps
// are kept outside the lambdas, because the later steps compare against the same objects.
TEST(FarmViewPlay, WithTheBucketInHandTheParksFreePlaceShowsPlainlyInsideItAndAClickElsewhereHangsItBack)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("parkplace");
    ParkPlacePlay seen;
    PlaySteps steps{kStepFrames};
    Game::Prop* well = nullptr;
    Game::Prop* bucket = nullptr;
    Game::Park* park = nullptr;

    // Reads the controller anew at each call and goes through well, so it may be called only once
    // well is set.
    const auto wellOf = [&] { return dynamic_cast<Game::PropWell*>(well->getController()); };
    const auto propTool = [](PlayFrame& frame) {
        return static_cast<Game::PropTool*>(frame.ui()->getToolMode(Game::TM_PROP));
    };
    // The camera moves over the ground plane, so the world's z becomes the second coordinate and
    // the height is dropped.
    const auto lookAt = [](Game::ManagerViewMode& camera, const Ogre::Vector3& at) {
        camera.moveTo(Ogre::Vector2(at.x, at.z), true);
    };

    steps.add("a bench park beside the well", [&](PlayFrame& frame) {
        if (!playing(frame))
            return false;
        Game::Farm& farm = *frame.farm();
        well = farm.getPropManager()->findProp("well");
        park = dynamic_cast<Game::Park*>(standingContent(farm, Game::TC_PARK, {{1, 1}}, "park_bench"));
        // The order matters: wellOf() goes through well, which must be known not to be null by
        // then. If anything is missing the game quits with this step undone, and the check of
        // allDone() reports it instead of a later step using a null pointer.
        if (!well || !park || !park->getPropPlace() || !wellOf()->getStackedBucket())
        {
            frame.root.quit();
            return false;
        }
        keepStatusPanelAway(*frame.ui());
        frame.managerTool()->getStrategyCamera()->setScrollingEnabled(false);
        lookAt(*frame.managerTool()->getStrategyCamera(), well->getNode()->_getDerivedPosition());
        return true;
    });
    steps.add("point at the well's bucket", [&](PlayFrame& frame) {
        Pointer(frame.root)
            .aim(wellOf()->getStackedBucket()->getNode()->_getDerivedPosition() + Ogre::Vector3(0.0f, 0.2f, 0.0f));
        return true;
    });
    // Lives outside the step so that the count lasts from frame to frame.
    int hintFrames = 0;
    steps.add("the well's hint, drawn", 600, [&](PlayFrame& frame) {
        // The hint shows after the pointer rests; its lines are laid out when it is first drawn.
        VelGui::HintBubble* bubble = frame.services()->getGuiPlatform()->getHintManager().getActiveBubble();
        // Other kinds of bubble may be active, and only this one is taken to hold the text element
        // looked up below.
        if (!bubble || bubble->getName() != "hint_text")
            return false;
        const auto* text = VelGui::toTextElement(bubble->getRootElement()->findInLayer("con_action_txt"));
        // The count rises only on frames whose text matches, as the comparison comes first. The
        // first two matches still wait, and the third goes on to measure.
        if (text->getText() != TextUtils::translate("prop/well/hint") || ++hintFrames < 3)
            return false;
        seen.wellHint = text->getText();
        seen.wellHintLines = text->getTextBox()->getLineBreaks() + 1;
        seen.wellHintBelowBy = textAbovePlateRim(*text, *bubble->getRootElement()->getPane(), 0.05f);
        return true;
    });
    steps.add("click the well's bucket", [&](PlayFrame& frame) {
        // Remembered before the click, while the well still holds it, to recognise the same bucket
        // in the hand and later on the well.
        bucket = wellOf()->getStackedBucket();
        return clickEntity(frame, well->getActiveEntity(),
                           bucket->getNode()->_getDerivedPosition() + Ogre::Vector3(0.0f, 0.2f, 0.0f));
    });
    steps.add("to the park", [&](PlayFrame& frame) {
        // Both parts are needed: the prop tool is active, and what it holds is this very bucket
        // and not some other prop.
        seen.bucketInHand =
            frame.ui()->getActiveToolType() == Game::TM_PROP && propTool(frame)->getGrabbedProp() == bucket;
        if (!seen.bucketInHand)
        {
            frame.root.quit();
            return false;
        }
        // The prop tool is asked for its own camera mode, so scrolling is switched off here as
        // well as on the manager's.
        propTool(frame)->getCameraMode()->setScrollingEnabled(false);
        lookAt(*propTool(frame)->getCameraMode(), park->getPlan()->getContentPosition());
        return true;
    });
    steps.add("the park's free place", [&](PlayFrame& frame) {
        const Game::PropPlace& place = *park->getPropPlace();
        const Ogre::Entity* marker = place.getMarker();
        // The marker must exist, be visible, and its place must hang in the scene: a node without
        // a parent is not drawn, whatever its entity says.
        seen.markerShown = marker && marker->isVisible() && place.getNode()->getParentSceneNode();
        const Ogre::Vector3 at = place.getNode()->_getDerivedPosition();
        // Measured from the top of the marker's box to the terrain under the place: a top at 3.2
        // over ground at 2.5 rises 0.7.
        if (marker)
            seen.markerRise = marker->getWorldBoundingBox(true).getMaximum().y -
                              frame.farm()->getTerrain()->getHeight(Ogre::Vector2(at.x, at.z));
        // The bounds start inside out, so the first corner sets both. The y of these vectors holds
        // the world's z.
        Ogre::Vector2 low(1e9f, 1e9f);
        Ogre::Vector2 high(-1e9f, -1e9f);
        for (const Game::Tile* tile : park->getPlan()->getTiles())
            for (int corner = 0; corner < 4; ++corner)
            {
                const Ogre::Vector3 c = tile->getCorner(corner);
                low.makeFloor(Ogre::Vector2(c.x, c.z));
                high.makeCeil(Ogre::Vector2(c.x, c.z));
            }
        // The smallest of the distances to the four sides, negative once the place is outside. In
        // a park from 0 to 10 both ways, a place at x = 3, z = 8 gives min(3, 7, 8, 2) = 2.
        seen.insideBy = std::min({at.x - low.x, high.x - at.x, at.z - low.y, high.y - at.z});
        const Pointer pointer(frame.root);
        const Ogre::Vector2 pixel = pointer.pixel(at);
        seen.markerOnScreen =
            pixel.x > 0.0f && pixel.y > 0.0f && pixel.x < pointer.width() - 1 && pixel.y < pointer.height() - 1;
        return true;
    });
    const auto bench = [&] { return park->getPlan()->getContentPosition() + Ogre::Vector3(0.0f, 0.45f, 0.0f); };
    steps.add("point at the bench", [&](PlayFrame& frame) {
        // The bench in the park's middle: no place there.
        Pointer(frame.root).aim(bench());
        return true;
    });
    steps.add("click the bench", [&](PlayFrame& frame) {
        const Pointer pointer(frame.root);
        // Aims again because the pixel depends on the camera, which may have moved since the step
        // before.
        pointer.aim(bench());
        // Must be read before the click, which is expected to change the active tool.
        seen.benchHovered = frame.ui()->getHoveredEntity() != park->getPropPlace();
        pointer.click();
        seen.managerAgain = frame.ui()->getActiveToolType() == Game::TM_MANAGER;
        // The bucket has to be the same one and to stand on no prop place, so a bucket put down in
        // the park would not pass.
        seen.backOnWell = wellOf()->getStackedBucket() == bucket && !bucket->getPlace();
        frame.root.quit();
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    // A hint on a single line would say little about whether the plate has room for wrapped text.
    EXPECT_GE(seen.wellHintLines, 2) << "the well's hint wraps in its box: " << seen.wellHint;
    EXPECT_GE(seen.wellHintBelowBy, 0.0f)
        << "the plate under the well's hint holds its " << seen.wellHintLines << " lines: " << seen.wellHint;
    EXPECT_TRUE(seen.bucketInHand);
    EXPECT_TRUE(seen.markerShown) << "the free place of the park shows while the bucket is held";
    EXPECT_GE(seen.markerRise, 0.5f) << "its marker stands up over the grass, not flat in it";
    EXPECT_GE(seen.insideBy, 1.0f) << "the place lies well inside the park, clear of a neighbour's fence";
    EXPECT_TRUE(seen.markerOnScreen);
    EXPECT_TRUE(seen.benchHovered);
    EXPECT_TRUE(seen.managerAgain);
    EXPECT_TRUE(seen.backOnWell) << "a click off the places hangs the bucket on the well again";
}

/// What the tutorial's bubble showed as a window opened over its lesson and closed again.
struct LessonPlay
{
    std::string openCaption; ///< the lesson's caption, open
    std::string openText;
    Ogre::Vector2 openCaptionScale; ///< as the player sees it
    bool collapsedUnread = false;   ///< under the window: small, not closed
    std::string collapsedCaption;
    std::string collapsedLine;
    std::string collapsedLineExpected; ///< in the game's language
    Ogre::Vector2 collapsedCaptionScale;
    bool reopened = false; ///< the window gone, the same lesson opens again
    std::string reopenedText;
};

// The lesson is recorded three times: open, small under the catalog, and open again. The later
// readings are compared with the first, so no text of the lesson is written into the test.
TEST(FarmViewPlay, ALessonUnderAWindowWaitsSmallWithItsCaptionReadableAndOpensAgainUnread)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    PlayedGame game("lesson");
    // This play has the tutorial on, as a new player has it.
    game.folder().writeUserFile("appconfig.cfg", "[ogre]\nfullscreen=false\nvsync=false\nscreen_width=640\n"
                                                 "screen_height=480\n[user]\nfps_limit=1000\ntutorial=true\n");
    LessonPlay seen;
    PlaySteps steps{kStepFrames};
    // Gives null while there is no tutorial manager. It reads the interface itself, so the first
    // step checks that before calling it.
    const auto bubble = [](PlayFrame& frame) {
        Game::TutorialWidgetsManager* tutorial = frame.ui()->getTutorialWidgetsManager();
        return tutorial ? tutorial->getTextWidget() : nullptr;
    };

    steps.add("the first lesson shows", [&](PlayFrame& frame) {
        Game::TutorialHintWidget* text = frame.ui() ? bubble(frame) : nullptr;
        // Waits out the showing animation, since a caption still growing would give the wrong
        // scale to compare with later. An open modal window would likewise not show the lesson in
        // its open state.
        if (!frame.managerTool() || !text || !text->isShown() || text->isCollapsed() ||
            VelGui::isElementAnimationPlaying(text->getRootElement(), "a_show") || frame.ui()->isModalWindowOpen())
            return false;
        seen.openCaption = text->getCaption()->getText();
        seen.openText = text->getText()->getText();
        seen.openCaptionScale = text->getCaption()->getPane()->getWorldScale();
        return !seen.openCaption.empty();
    });
    steps.add("open the catalog", [&](PlayFrame& frame) {
        clickGui(frame, "btn2_catwind");
        // The step is judged by the window having settled, not by whether the click found its
        // button.
        return isWindowSettled(*frame.ui(), "catalog");
    });
    steps.add("the lesson waits under it", [&](PlayFrame& frame) {
        Game::TutorialHintWidget* text = bubble(frame);
        // While the bubble is still shrinking its caption's scale is not yet final.
        if (VelGui::isElementAnimationPlaying(text->getRootElement(), "a_hidebubble"))
            return false;
        // Still shown but collapsed is what tells a waiting lesson from a closed one; being under
        // a modal window gives the reason.
        seen.collapsedUnread = text->isShown() && text->isCollapsed() && text->isUnderModal();
        seen.collapsedCaption = text->getCaption()->getText();
        seen.collapsedLine = text->getText()->getText();
        seen.collapsedLineExpected = TextUtils::translate("tutorial/collapsed");
        seen.collapsedCaptionScale = text->getCaption()->getPane()->getWorldScale();
        return true;
    });
    steps.add("close the catalog", [&](PlayFrame& frame) {
        if (frame.ui()->isWindowVisible("catalog"))
        {
            Pointer(frame.root).key(OIS::KC_ESCAPE);
            // The button is tried only if Escape left the window visible. The step then returns
            // false either way, so a later frame confirms that the window is gone.
            if (frame.ui()->isWindowVisible("catalog"))
                clickGui(frame, "btn_catcls");
            return false;
        }
        return true;
    });
    steps.add("the lesson opens again", [&](PlayFrame& frame) {
        Game::TutorialHintWidget* text = bubble(frame);
        // Read once, without waiting: the lesson must be open by the first frame this step gets
        // after the catalog is gone.
        seen.reopened = text->isShown() && !text->isCollapsed();
        seen.reopenedText = text->getText()->getText();
        frame.root.quit();
        return true;
    });
    const int result = game.run([&](PlayFrame& frame) { steps.play(frame); });

    EXPECT_EQ(result, 0);
    ASSERT_TRUE(steps.allDone()) << steps.reached() << "\n" << game.runLog();
    EXPECT_TRUE(seen.collapsedUnread) << "a window does not read the lesson for the player";
    EXPECT_EQ(seen.collapsedCaption, seen.openCaption) << "the waiting plate names its lesson";
    // Without this, two empty strings would pass the comparison that follows.
    EXPECT_FALSE(seen.collapsedLineExpected.empty());
    EXPECT_EQ(seen.collapsedLine, seen.collapsedLineExpected) << "and says how to open it";
    EXPECT_NEAR(seen.collapsedCaptionScale.x, seen.openCaptionScale.x, 1e-3f) << "its caption as large as open";
    EXPECT_NEAR(seen.collapsedCaptionScale.y, seen.openCaptionScale.y, 1e-3f);
    EXPECT_TRUE(seen.reopened) << "the window gone, the lesson opens again";
    // The full lesson text has to be back, not the short line shown while it was collapsed.
    EXPECT_EQ(seen.reopenedText, seen.openText);
}

} // namespace FarmViewPlay
