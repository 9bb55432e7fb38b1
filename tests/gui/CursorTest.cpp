/*
 * Exercises the animated cursor from its frame counter up to its place on the terrain.
 * FrameStepper is driven by a table of runs, and parseCursorFile by the game's own file and by
 * broken texts whose messages are checked. The fixture then loads the parsed states into an
 * OgCursor on an empty layer, where platform updates advance its picture through states and
 * transitions. The last tests cover positions, cached ray intersections and the checks made at
 * loading. A ray has to be set before a ground point is asked for.
 */
#include "gui/Cursor.h"

#include "game/core/TerrainFace.h"
#include "game/terrain/Terrain.h"
#include "gui/OgAnimPicture.h"
#include "qor/QorLog.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreMaterialManager.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace VelGui;
using namespace GuiTest;

TEST(FrameStepper, StepsOneFrameAtATime)
{
    struct Case
    {
        const char* what;
        int first, last;
        float rate;
        bool loop;
        float dt;
        std::vector<int> frames; ///< after each update
        // A range of one frame, a loop and a rate of 0 report no end within their updates, hence
        // -1.
        int finishedAt;          ///< the update that ends the run, or -1
    } cases[] = {
        {"one frame only", 4, 4, 10, false, 0.5f, {4, 4, 4}, -1},
        {"backwards", 8, 3, 10, false, 0.1f, {7, 6, 5, 4, 3, 3}, 5},
        {"slow updates advance one frame each", 0, 5, 10, false, 0.25f, {1, 2, 3}, -1},
        {"a loop", 0, 3, 10, true, 0.1f, {1, 2, 3, 0, 1, 2}, -1},
        {"rate 0 stays on the first frame", 2, 6, 0, true, 100.0f, {2, 2}, -1},
    };
    for (const Case& c : cases)
    {
        FrameStepper stepper;
        stepper.setRange(c.first, c.last);
        stepper.setFrameRate(c.rate);
        stepper.play(c.loop);
        // Holds the index of the last update that returned true, and stays at -1 if none did.
        int finished = -1;
        for (std::size_t i = 0; i < c.frames.size(); ++i)
        {
            if (stepper.update(c.dt))
                finished = static_cast<int>(i);
            EXPECT_EQ(stepper.getFrame(), c.frames[i]) << c.what << " update " << i;
        }
        EXPECT_EQ(finished, c.finishedAt) << c.what;
    }
}

TEST(CursorFile, ReadsTheGamesCursor)
{
    std::ifstream in(OrvalenTest::dataDir() + "/ui/cursors/cursor_hand.xml");
    std::stringstream text;
    text << in.rdbuf();
    const CursorFileInfo info = parseCursorFile(text.str(), "cursor_hand.xml");
    EXPECT_EQ(info.material, "cursor_hand");
    EXPECT_EQ(info.sizeX, 32);
    EXPECT_EQ(info.fingertipX, 6);
    // Fatal, because the states are indexed up to 2 right below.
    ASSERT_GE(info.states.size(), 4u);
    EXPECT_EQ(info.states[2].name, "idle_to_pointing");
    EXPECT_FALSE(info.states[2].loop);
    EXPECT_TRUE(info.states[0].loop);
    for (const char* state : {"idle", "pointing", "hint", "dragging", "work", "flowerbed", "scroll_left",
                              "scroll_right", "scroll_up", "scroll_down"})
        EXPECT_TRUE(std::any_of(info.states.begin(), info.states.end(), [&](const CursorStateInfo& s) {
            return s.name == state;
        })) << state;
}

TEST(CursorFile, ATextEndingInsideACharacterIsNotReadPastItsEnd)
{
    std::ifstream in(OrvalenTest::dataDir() + "/ui/cursors/cursor_hand.xml");
    std::stringstream good;
    good << in.rdbuf();
    // The text ends inside a three-byte character of a comment; the bytes
    // after it in memory would close the comment before a good document, as
    // the parser steps over a character by its lead byte alone.
    std::string text = "<!--\xec" + std::string("\0\0-->", 5) + good.str();
    // Keeps "<!--" and the lead byte; shrinking a string leaves the later bytes in its buffer. A
    // step of three bytes from index 4 would land on index 7, exactly where "-->" starts.
    text.resize(5);
    // rfind with position 0 matches only at the start, so this tests for a prefix.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { parseCursorFile(text, "c.xml"); }).rfind("Bad cursor file c.xml: ", 0), 0u);
}

TEST(CursorFile, RefusesBadFilesNamingThem)
{
    // A complete opening tag, so that the cases built on it fail on their states and not on the
    // set's own attributes.
    const std::string set = "<c material=\"m\" sizeX=\"8\" sizeY=\"8\" fingertipX=\"0\" fingertipY=\"0\">";
    const std::pair<std::string, const char*> cases[] = {
        {"<c material=\"m\"", "Bad cursor file c.xml: "},
        {set + "</c>", "no cursor states"},
        {"<c sizeX=\"8\"/>", "a cursor set lacks \"material\""},
        {set + "<s name=\"a\" startFrame=\"0\" endFrame=\"x\" frameRate=\"1\" loop=\"true\"/></c>",
         "state a has a bad \"endFrame\": 'x'"},
        {set + "<s name=\"a\" startFrame=\"-1\" endFrame=\"0\" frameRate=\"1\" loop=\"true\"/></c>",
         "bad \"startFrame\""},
        {set + "<s name=\"a\" startFrame=\"0\" endFrame=\"0\" frameRate=\"1\"/></c>", "state a lacks \"loop\""},
        {set + "<s startFrame=\"0\"/></c>", "a state lacks \"name\""},
        {set + "<s name=\"a\" startFrame=\"0\" endFrame=\"0\" frameRate=\"1\" loop=\"true\"/>"
               "<s name=\"a\" startFrame=\"0\" endFrame=\"0\" frameRate=\"1\" loop=\"true\"/></c>",
         "state a is named twice"},
    };
    for (const auto& c : cases)
    {
        const std::string message = OrvalenTest::qorMessage([&] { parseCursorFile(c.first, "c.xml"); });
        // A part of the message is enough. Where several attributes are missing, the expected text
        // shows which is reported first: "material" for a set, "name" for a state.
        EXPECT_NE(message.find(c.second), std::string::npos) << c.first << ": " << message;
    }
    // No layer is needed here, as the missing file ends the load before one is used.
    OgCursor cursor(Ogre::Vector2(800, 600));
    EXPECT_EQ(OrvalenTest::qorMessage([&] { cursor.load("/nonexistent/cursor.xml", nullptr); }),
              "File not found: /nonexistent/cursor.xml");
}

namespace
{
// Gives each test a cursor with the game's real states on an empty layer of an 800 x 600 screen.
class CursorTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The material manager outlives a single test, and creating the same name twice in a group
        // throws.
        if (!Ogre::MaterialManager::getSingleton().resourceExists("test_cursor"))
            Ogre::MaterialManager::getSingleton().create("test_cursor", "General");
        layer = build(layout("", ""));
        std::ifstream in(OrvalenTest::dataDir() + "/ui/cursors/cursor_hand.xml");
        std::stringstream text;
        text << in.rdbuf();
        CursorFileInfo info = parseCursorFile(text.str(), "cursor_hand.xml");
        // Loading refuses an unknown material, so the file's own is swapped for the one made
        // above.
        info.material = "test_cursor";
        cursor.reset(new OgCursor(Ogre::Vector2(800, 600)));
        cursor->load(info, layer);
    }

    void TearDown() override
    {
        // The cursor's element sits on a layer of the base fixture, so the cursor goes before that
        // is torn down.
        cursor.reset();
        GuiFixture::TearDown();
    }

    OgAnimPicture* picture() const { return cursor->getElement()->getAnimPicture(); }

    OgLayer* layer = nullptr;
    std::unique_ptr<OgCursor> cursor;
};
}

// Asking for "pointing" plays "idle_to_pointing" first, while the target is already "pointing". A
// new request is judged from that target and not from the state on display, so "idle" is dropped.
TEST_F(CursorTest, TransitionsLeadToTheirTarget)
{
    cursor->setState("idle");
    EXPECT_EQ(cursor->getStateName(), "idle");
    cursor->setState("pointing");
    EXPECT_EQ(cursor->getStateName(), "idle_to_pointing");
    cursor->setState("idle");
    EXPECT_EQ(cursor->getTargetState(), "pointing") << "no way back from pointing: ignored";
    mPlatform->update(0.2f);
    EXPECT_EQ(picture()->getCurrentFrame(), 1);
    mPlatform->update(0.2f);
    EXPECT_EQ(cursor->getStateName(), "pointing") << "the transition ended in its target";
    // Changes of state reuse the cursor's one animated picture instead of adding more to the
    // platform.
    EXPECT_EQ(mPlatform->getAnimPictures().size(), 1u);
}

TEST_F(CursorTest, TheSameStateTwicePlaysOnce)
{
    cursor->setState("hint");
    mPlatform->update(0.3f);
    EXPECT_EQ(picture()->getCurrentFrame(), 3);
    // Callers may repeat a request while the state runs; the frame reached has to survive it.
    cursor->setState("hint");
    EXPECT_EQ(picture()->getCurrentFrame(), 3) << "not restarted";
    // An unknown state is a programming error here and trips an assertion; the second argument is
    // the text of the failed condition.
    EXPECT_ASSERTION(cursor->playState("nothing"), "!\"Can't find.\"");
}

TEST_F(CursorTest, PositionsClampButTheLayerPositionDoesNot)
{
    // Positions are fractions of the screen with y running down, and are held to 0 .. 1.
    cursor->setPosition(Ogre::Vector2(1.2f, -0.1f));
    EXPECT_EQ(cursor->getPosition(), Ogre::Vector2(1.0f, 0.0f));
    // The layer position is in pixels from the screen's centre with y up, taken from the unclamped
    // values: (1.2 - 0.5) * 800 = 560 and (0.5 + 0.1) * 600 = 360.
    EXPECT_NEAR(cursor->getLayerPosition().x, 560.0f, 1e-3f);
    EXPECT_NEAR(cursor->getLayerPosition().y, 360.0f, 1e-3f);
    // The picture is shifted so that its fingertip, and not its corner, lies on the position: 6
    // pixels of 800 to the left and 2 of 600 up.
    const Ogre::Vector2 fingertip(-6.0f / 800.0f, -2.0f / 600.0f);
    EXPECT_EQ(cursor->getElement()->getPosition(), Ogre::Vector2(1.0f, 0.0f) + fingertip);
}

TEST_F(CursorTest, GroundPointsAreComputedOncePerMove)
{
    // An origin at negative infinity marks a cursor that has had no ray yet.
    EXPECT_ASSERTION(cursor->getGroundPoint(0), "mCursorRay.getOrigin().x != Math::NEG_INFINITY");
    cursor->setRay(Ogre::Ray(Ogre::Vector3(10, 10, 5), Ogre::Vector3(0, -1, 0)));
    // The ray falls straight down onto (10, 0, 5); the ground point keeps x and z.
    EXPECT_EQ(cursor->getGroundPoint(0), Ogre::Vector2(10, 5));
    cursor->getGroundPoint(0);
    EXPECT_EQ(cursor->getIntersections(), 1);
    cursor->getGroundPoint(2);
    EXPECT_EQ(cursor->getIntersections(), 2) << "another height intersects again";
    cursor->setLocked(true);
    // The ray is not set anew: the move alone discards the remembered point, even though the lock
    // holds the position.
    cursor->moveBy(Ogre::Vector2(0.1f, 0.1f));
    EXPECT_EQ(cursor->getPosition(), Ogre::Vector2(0.5f, 0.5f)) << "locked";
    cursor->getGroundPoint(2);
    EXPECT_EQ(cursor->getIntersections(), 3) << "moving while locked still makes the points stale";
    const Ogre::Vector3 terrain = cursor->getTerrainPoint();
    EXPECT_EQ(terrain, Ogre::Vector3(10, 0, 5)) << "no terrain: the ground at height 0";
    cursor->getTerrainPoint();
    // The two terrain calls add one intersection between them, as the second is answered from the
    // first.
    EXPECT_EQ(cursor->getIntersections(), 4);
}

TEST_F(CursorTest, ThePointerPastTheTerrainsEdgeLiesOnTheGroundPlaneWithoutAWarning)
{
    // A terrain over (0, 0) .. (10, 10) at height 2.
    Game::Terrain terrain;
    auto* a = new Game::TerrainFace;
    // The two triangles share the diagonal from (0, 0) to (10, 10), and the first ray, at (5, 5),
    // strikes exactly on it.
    a->set(Ogre::Vector3(0, 2, 0), Ogre::Vector3(10, 2, 0), Ogre::Vector3(10, 2, 10));
    auto* b = new Game::TerrainFace;
    b->set(Ogre::Vector3(0, 2, 0), Ogre::Vector3(10, 2, 10), Ogre::Vector3(0, 2, 10));
    terrain.addFace(a);
    terrain.addFace(b);
    // The tree is built once both faces are in, over a box that encloses their height of 2.
    terrain.buildQuadTree(Ogre::AxisAlignedBox(0, 0, 0, 10, 4, 10));

    const std::string path = OrvalenTest::makeTempDir("cursor_log") + "/Run.log";
    {
        // The block ends the log's life before its file is read. Neither the log nor the terrain
        // is handed to the cursor.
        QOR::Log log(path.c_str());
        cursor->setRay(Ogre::Ray(Ogre::Vector3(5, 10, 5), Ogre::Vector3(0, -1, 0)));
        EXPECT_EQ(cursor->getTerrainPoint(), Ogre::Vector3(5, 2, 5)) << "on the terrain";
        cursor->setRay(Ogre::Ray(Ogre::Vector3(10.5f, 10, 5), Ogre::Vector3(0, -1, 0)));
        // Half a unit outside, the height is that of the ground plane, 0, and not the terrain's 2.
        EXPECT_EQ(cursor->getTerrainPoint(), Ogre::Vector3(10.5f, 0, 5)) << "just past its edge";
    }
    for (const std::string& line : OrvalenTest::readLines(path))
        EXPECT_EQ(line.find("Face not found"), std::string::npos) << line;
}

TEST_F(CursorTest, CursorFilesTheCursorCannotShowAreRefusedWhenLoaded)
{
    // Frames past a material's flip-book need textures, and so a window: the gallery's test has them.
    const auto withState = [](const char* name, int start, int end) {
        CursorFileInfo info;
        info.file = "c.xml";
        info.material = "test_cursor";
        for (const char* state : {"pointing", "idle", "hint"})
        {
            CursorStateInfo s;
            s.name = state;
            info.states.push_back(s);
        }
        CursorStateInfo s;
        s.name = name;
        s.startFrame = start;
        s.endFrame = end;
        info.states.push_back(s);
        return info;
    };
    CursorFileInfo unknownMaterial = withState("work", 0, 3);
    unknownMaterial.material = "no_such_material";
    CursorFileInfo noHint = withState("work", 0, 3);
    // Index 2 is "hint".
    noHint.states.erase(noHint.states.begin() + 2);
    const std::pair<CursorFileInfo, const char*> cases[] = {
        {unknownMaterial, "Bad cursor file c.xml: unknown material 'no_such_material'"},
        {noHint, "Bad cursor file c.xml: no state \"hint\""},
        {withState("dragging", 0, 0), "Bad cursor file c.xml: no state \"work\""},
    };
    for (const auto& c : cases)
    {
        OgCursor other(Ogre::Vector2(800, 600));
        // States asked for here are checked by the load that follows, so this has to come first.
        other.requireStates({"work"});
        EXPECT_EQ(OrvalenTest::qorMessage([&] { other.load(c.first, layer); }), c.second);
        // A refused load leaves the cursor without an element.
        EXPECT_FALSE(other.getElement()) << c.second;
    }
    OgCursor fine(Ogre::Vector2(800, 600));
    fine.load(withState("work", 0, 3), layer);
    EXPECT_TRUE(fine.hasState("work"));
}
