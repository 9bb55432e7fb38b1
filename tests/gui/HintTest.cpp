/*
 * Checks how a hint travels from a hovered element or entity to a bubble on the layer. The fixture
 * joins a small layer, a recording cursor, a map from names to text keys and two counting bubbles
 * to the platform's hint manager. A request first becomes pending, and update() with hand-fed
 * seconds turns it into the active bubble once its delay has passed, so no real clock is involved.
 * The last four tests work without the fixture and check the placement arithmetic and the map
 * parser on plain values.
 */
#include "gui/Cursor.h"
#include "gui/Element.h"
#include "gui/Hint.h"
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

using namespace VelGui;
using namespace GuiTest;

namespace
{
/// A cursor that only records its states: the hint manager's view of it.
class StateCursor : public Cursor
{
public:
    StateCursor() : Cursor(Ogre::Vector2(800, 600)) {}
    bool hasState(const std::string&) const override { return true; }
    void load(const std::string&, Layer*) override {}
    void setState(const std::string& name) override { mStateName = name; }
    void playState(const std::string& name) override { mStateName = name; }
    // Maps the pointer's 0 to 1 screen range, y down, to layer units around the middle, y up:
    // (0.5, 0.5) gives (0, 0) and (1, 0) gives the top right corner (400, 300). The factors are
    // half of the 800 x 600 passed by the constructor, so both must change together.
    void onPositionChanged(const Ogre::Vector2& p) override
    {
        mLayerPosition = Ogre::Vector2((2 * p.x - 1) * 400, (1 - 2 * p.y) * 300);
    }
    void setVisible(bool) override {}
    bool isVisible() const override { return true; }
    Ogre::Vector2 getGroundPoint(float) override { return Ogre::Vector2::ZERO; }
    Ogre::Vector3 getTerrainPoint() override { return Ogre::Vector3::ZERO; }
};

// Counts the manager's calls instead of filling in content, so a test can tell the first fill from
// a later refresh.
class Bubble : public HintBubble
{
public:
    void onCreate() override {}
    void fill() override { ++fills; }
    void refresh() override { ++refreshes; }
    int fills = 0;
    int refreshes = 0;
};

// Gives the name of the pane that `entity` has as its root element, so a request with this
// provider ends in that bubble and not in `text`.
struct EntityHint : HintProvider
{
    std::string getBubbleName() const override { return "hint_entity"; }
};

// The first two panes are the bubbles, with their show and hide animations; the other two are
// hover targets. Their names decide the hint map they belong to: "gallery_btn_ok" contains "btn"
// and counts as a control, "stars" as an element. SetUp repeats all four names as tree nodes.
const std::string kBubbles =
    pane("Null", "hint_text", 200, 60, 0, 0, userData(anim("a_show", "0 5 1") + anim("a_hide", "5 10 1"))) +
    pane("Null", "hint_entity", 100, 40, 0, 0, userData(anim("a_show", "0 5 1") + anim("a_hide", "5 10 1"))) +
    pane("Null", "gallery_btn_ok", 40, 20) + pane("Null", "stars", 40, 20);

class HintTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, as build() and hints() both reach through the platform it creates.
        GuiFixture::SetUp();
        layer =
            build(layout(kBubbles, node("hint_text") + node("hint_entity") + node("gallery_btn_ok") + node("stars")));
        // The cursor is passed by address. It is a member of the fixture, so it outlives the
        // platform, which TearDown resets before the members are destroyed.
        hints().setCursor(&cursor);
        hints().setHintMaps(parseHintMap("gallery_btn_ok hint/ok stars hint/stars", "map.txt"));
        text = new Bubble();
        entity = new Bubble();
        text->setRootElement(layer->getRoot()->findChild("hint_text", false, false));
        entity->setRootElement(layer->getRoot()->findChild("hint_entity", false, false));
        hints().addBubble(text);
        hints().addBubble(entity);
        cursor.setPosition(Ogre::Vector2(0.5f, 0.5f));
    }

    HintManager& hints() { return mPlatform->getHintManager(); }
    Element* element(const std::string& name) { return layer->getRoot()->findChild(name, false, false); }

    OgLayer* layer = nullptr;
    StateCursor cursor;
    Bubble* text = nullptr;
    Bubble* entity = nullptr;
    EntityHint hoveredEntity;
};
}

TEST_F(HintTest, ControlHintsWaitASecondAndOutrankEntities)
{
    hints().showHint(element("gallery_btn_ok"), GUI_HINT_CONTROL);
    EXPECT_EQ(cursor.getStateName(), "hint");
    EXPECT_EQ(hints().getTextHint().getText(), "hint/ok") << "without a language the key shows";
    hints().update(0.9f);
    EXPECT_FALSE(hints().getActiveBubble());
    // 0.9 + 0.2 = 1.1 s passes the one-second wait, which 0.9 s alone did not.
    hints().update(0.2f);
    ASSERT_EQ(hints().getActiveBubble(), text);
    EXPECT_EQ(text->fills, 1);
    EXPECT_EQ(hints().getShownType(), GUI_HINT_CONTROL);

    hints().requestBubble(&hoveredEntity, GUI_HINT_ENTITY);
    EXPECT_EQ(hints().getActiveBubble(), text) << "an entity does not replace a control hint";
    EXPECT_EQ(hints().getPendingProvider(), &hints().getTextHint());
}

TEST_F(HintTest, EntityHintsWaitATenthAndRestartOnTheNextEntity)
{
    EntityHint other;
    hints().requestBubble(&hoveredEntity, GUI_HINT_ENTITY);
    hints().update(0.11f);
    ASSERT_EQ(hints().getActiveBubble(), entity);
    EXPECT_EQ(entity->getProvider(), &hoveredEntity);
    hints().requestBubble(&other, GUI_HINT_ENTITY);
    EXPECT_FALSE(hints().getActiveBubble()) << "the first bubble goes at once";
    EXPECT_FALSE(entity->isShown());
    // The wait starts again with the second entity: counted from the first request, 0.11 + 0.05 s
    // would already show it. It appears only when the new count reaches 0.05 + 0.06 = 0.11 s, past
    // the tenth.
    hints().update(0.05f);
    EXPECT_FALSE(hints().getActiveBubble());
    hints().update(0.06f);
    EXPECT_EQ(entity->getProvider(), &other);
}

TEST_F(HintTest, AShownBubbleLetsThePointerThroughToWhatItTellsAbout)
{
    // A worker's hint over the pointer once took the click meant for the worker.
    hints().requestBubble(&hoveredEntity, GUI_HINT_ENTITY);
    hints().update(0.2f);
    ASSERT_EQ(hints().getActiveBubble(), entity);
    Element* shown = element("hint_entity");
    ASSERT_TRUE(shown->isVisible());
    // Renews the world transforms now that the bubble is shown, since the point below is taken
    // from its world position.
    layer->fillQueue(nullptr);
    // A point on the bubble, off the layer root's middle.
    const Ogre::Vector2 at = shown->getPane()->getWorldPosition();
    bool found = false;
    Ogre::Vector2 on;
    // Takes the first point that the bubble itself contains; a point outside it would let the pick
    // check pass without proving anything.
    for (const Ogre::Vector2& offset :
         {Ogre::Vector2(20, -10), Ogre::Vector2(-20, 10), Ogre::Vector2(20, 10), Ogre::Vector2(-20, -10)})
        if (!found && shown->containsPoint(at.x + offset.x, at.y + offset.y))
        {
            on = at + offset;
            found = true;
        }
    ASSERT_TRUE(found);
    // Turns the layer point back into the 0 to 1 screen form, the reverse of StateCursor's
    // mapping: (20, -10) on 800 x 600 becomes about (0.525, 0.517).
    const Ogre::Vector2& size = layer->getSize();
    const float x = on.x / size.x + 0.5f;
    const float y = 0.5f - on.y / size.y;
    EXPECT_NE(layer->pickAtScreenPoint(x, y), shown);
    EXPECT_TRUE(element("stars")->getPane()->isPickable()) << "other elements still take the pointer";
}

TEST_F(HintTest, ChangedProvidersRefreshTheirBubble)
{
    hints().requestBubble(&hoveredEntity, GUI_HINT_ENTITY);
    hints().update(0.2f);
    // The flag sits on the provider and update() clears it after the refresh, so one change does
    // not refresh the bubble again on every later frame.
    hoveredEntity.setChanged(true);
    hints().update(0.01f);
    EXPECT_EQ(entity->refreshes, 1);
    EXPECT_FALSE(hoveredEntity.isChanged());
}

TEST_F(HintTest, CancellingNeedsTheRequestedType)
{
    hints().showHint(element("stars"), GUI_HINT_ELEMENT);
    hints().cancelHint(GUI_HINT_CONTROL);
    EXPECT_EQ(hints().getPendingProvider(), &hints().getTextHint()) << "another type changes nothing";
    hints().cancelHintUnlessEffects(GUI_HINT_ELEMENT);
    EXPECT_TRUE(hints().getPendingProvider()) << "without a bubble a pending request survives";
    hints().cancelHint(GUI_HINT_ELEMENT);
    EXPECT_FALSE(hints().getPendingProvider());
    EXPECT_EQ(hints().getShownType(), GUI_HINT_NONE);
    EXPECT_EQ(cursor.getStateName(), "hint") << "cancelling leaves the cursor alone";

    // This element is on the layer, but SetUp's map has no key for it.
    hints().showHint(element("hint_entity"), GUI_HINT_ELEMENT);
    EXPECT_FALSE(hints().getPendingProvider()) << "a name missing from the map shows nothing";
    // showHint() takes only the two element types; entities go through requestBubble() with their
    // own provider. The expected text is the asserted condition itself, so rewording that
    // condition breaks this check.
    EXPECT_ASSERTION(hints().showHint(element("stars"), GUI_HINT_ENTITY),
                     "hintType == VelGui::GUI_HINT_ELEMENT || hintType == VelGui::GUI_HINT_CONTROL");
    hints().requestBubble(&hoveredEntity, GUI_HINT_ENTITY);
    hints().update(0.2f);
    // Hiding a shown bubble does set the cursor back, unlike cancelHint() above.
    hints().hideBubble();
    EXPECT_EQ(cursor.getStateName(), "idle");
}

// The result is the bubble's top left corner in layer units, y up. At the right edge 350 + 200
// would pass 400, so x becomes 400 - 200 = 200; at the bottom -290 - 60 would pass -300, so y
// becomes -300 + 60 = -240. An origin of 50 takes that much more room: 400 - 200 - 50 = 150.
TEST(HintManager, BubblesStayInsideTheRightAndBottomEdges)
{
    const Ogre::Vector2 layer(800, 600);
    const Ogre::Vector2 bubble(200, 60);
    struct Case
    {
        const char* what;
        Ogre::Vector2 cursor;
        Ogre::Vector2 origin;
        Ogre::Vector2 expected;
    } cases[] = {
        {"in the middle", {0, 0}, {0, 0}, {0, 0}},
        {"at the right edge", {350, 0}, {0, 0}, {200, 0}},
        {"at the bottom edge", {0, -290}, {0, 0}, {0, -240}},
        {"at the left and top edges: not moved", {-400, 300}, {0, 0}, {-400, 300}},
        {"an origin moves the edge", {250, 0}, {50, 0}, {150, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HintManager::placeBubble(c.cursor, layer, bubble, c.origin), c.expected) << c.what;
}

// The rectangles are given as left, right, bottom, top. A bubble hanging from (-100, -180) would
// reach down to -240, into the tool bar that ends at -220, so it stands on the cursor with its top
// at -180 + 60 = -120. From (-100, -250) standing on the cursor still overlaps the bar, so it
// rests on the bar's top: -220 + 60 = -160.
TEST(HintManager, BubblesStayClearOfThePanelsTheyAreToldOf)
{
    const Ogre::Vector2 layer(800, 600);
    const Ogre::Vector2 bubble(200, 60);
    // A clock at the top right, a tool bar at the bottom and a panel standing on it at the bottom right.
    const std::vector<LayerRect> panels = {{200, 400, 180, 300}, {-200, 200, -300, -220}, {200, 400, -300, -150}};
    struct Case
    {
        const char* what;
        Ogre::Vector2 cursor;
        Ogre::Vector2 expected;
    } cases[] = {
        {"clear of every panel: under the cursor", {-300, 100}, {-300, 100}},
        {"over the tool bar: stands on the cursor", {-100, -180}, {-100, -120}},
        {"on the tool bar itself: on top of it", {-100, -250}, {-100, -160}},
        {"over the clock: under it", {250, 250}, {200, 180}},
        {"over the panel beside the tool bar: above it", {100, -120}, {100, -60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HintManager::placeBubbleClear(c.cursor, layer, bubble, Ogre::Vector2::ZERO, panels), c.expected)
            << c.what;
}

// The result is an offset, not a position. The box's top at 260 goes down to the first panel's
// bottom at 220, which is -40; it then overlaps the second panel and goes on to 170, so the moves
// add up to -90. Panels that only share its height, not its width, leave it alone.
TEST(HintManager, ABoxMovesOffAPanelTowardTheMiddleAndOffTheOneItLandsOn)
{
    const LayerRect box{-50, 50, 200, 260};
    EXPECT_EQ(moveClearOf(box, {}), Ogre::Vector2::ZERO);
    EXPECT_EQ(moveClearOf(box, {{-300, -100, 150, 300}}), Ogre::Vector2::ZERO) << "beside the panel";
    EXPECT_EQ(moveClearOf(box, {{0, 100, 220, 300}}), Ogre::Vector2(0, -40)) << "down below a panel of the top";
    EXPECT_EQ(moveClearOf(box, {{0, 100, 220, 300}, {-100, 0, 170, 221}}), Ogre::Vector2(0, -90))
        << "and again below the one under it";
    EXPECT_EQ(moveClearOf({-50, 50, -260, -200}, {{0, 100, -300, -220}}), Ogre::Vector2(0, 40))
        << "up above a panel of the bottom";
}

// Names and keys alternate, parted by any mix of spaces, tabs and line breaks, so an odd number of
// words leaves the last name without a key and is refused.
TEST(HintManager, HintMapsSortNamesByKind)
{
    const HintMaps maps = parseHintMap("gallery_btn_ok key/ok\n  mybtnx key/x\tstars key/a\nstars key/b\n", "m.txt");
    EXPECT_EQ(maps.controls.at("gallery_btn_ok"), "key/ok");
    EXPECT_EQ(maps.controls.at("mybtnx"), "key/x") << "\"btn\" anywhere in the name";
    EXPECT_EQ(maps.elements.at("stars"), "key/b") << "a later pair replaces";
    EXPECT_EQ(OrvalenTest::qorMessage([] { parseHintMap("a key b", "m.txt"); }),
              "Bad hint map m.txt: element b has no text key");
    HintManager manager;
    EXPECT_NE(OrvalenTest::qorMessage([&] {
                  manager.loadHintMap("/nonexistent/hintmap.txt");
              }).find("Hint map /nonexistent/hintmap.txt"),
              std::string::npos);
}
