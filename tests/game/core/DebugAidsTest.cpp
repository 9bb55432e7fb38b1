/*
 * Tests the debugging helpers without a window: statistics turned into text, axis lines attached
 * to a scene node, named on/off switches, and a text overlay driven by frame events. The axis
 * tests read the drawn lines back from the vertex buffer and end node and marker in either order,
 * since each can outlive the other. The overlay tests set a text, fire the hub's frame events and
 * look at the caption. Overlays, materials and switches live in process-wide singletons, so
 * fixtures and tests put back the state they depend on.
 */
#include "game/core/DebugAxes.h"
#include "game/core/DebugDrawRegistry.h"
#include "game/core/DebugOverlay.h"
#include "game/core/DebugStats.h"
#include "game/core/GameplayHub.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreHardwareBuffer.h>
#include <OgreManualObject.h>
#include <OgreMaterialManager.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreVertexIndexData.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayElement.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>

#include <gtest/gtest.h>

namespace
{

/// One vertex of a line object: where it is and its colour as stored.
struct LineVertex
{
    Ogre::Vector3 position;
    Ogre::RGBA colour;
};

// Copies the first section's vertices out of the hardware buffer, so the result stays valid after
// the unlock. Only the buffer bound to the position's source is locked, and the colour is read
// from the same vertex address; this holds while both elements share one source.
std::vector<LineVertex> readVertices(Ogre::ManualObject* lines)
{
    std::vector<LineVertex> vertices;
    const Ogre::VertexData* data = lines->getSections().at(0)->getRenderOperation()->vertexData;
    const Ogre::VertexElement* position = data->vertexDeclaration->findElementBySemantic(Ogre::VES_POSITION);
    const Ogre::VertexElement* colour = data->vertexDeclaration->findElementBySemantic(Ogre::VES_DIFFUSE);
    const Ogre::HardwareVertexBufferSharedPtr buffer = data->vertexBufferBinding->getBuffer(position->getSource());
    const unsigned char* base = static_cast<const unsigned char*>(buffer->lock(Ogre::HardwareBuffer::HBL_READ_ONLY));
    for (size_t i = 0; i < data->vertexCount; ++i)
    {
        const unsigned char* vertex = base + i * buffer->getVertexSize();
        const float* xyz = nullptr;
        const Ogre::RGBA* rgba = nullptr;
        // The call takes a non-const pointer, hence the cast; the memory is locked read-only and
        // is only read.
        position->baseVertexPointerToElement(const_cast<unsigned char*>(vertex), &xyz);
        colour->baseVertexPointerToElement(const_cast<unsigned char*>(vertex), &rgba);
        vertices.push_back({Ogre::Vector3(xyz[0], xyz[1], xyz[2]), *rgba});
    }
    buffer->unlock();
    return vertices;
}

// Packs a colour in the render system's preferred channel order, so that expected values can be
// compared with the raw vertex data as integers.
Ogre::RGBA stored(const Ogre::ColourValue& colour)
{
    return Ogre::VertexElement::convertColourValue(colour, Ogre::VertexElement::getBestColourVertexElementType());
}

class DebugAxesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        // The material manager outlives a single test, and creating a resource under a name
        // already taken would throw.
        if (!Ogre::MaterialManager::getSingleton().resourceExists("DevelAxes"))
            Ogre::MaterialManager::getSingleton().create("DevelAxes", Ogre::RGN_DEFAULT);
        mpScene = OrvalenTest::createTestScene();
        // The node's name matters: the tests look for its lines as "markerDebugAxes".
        mpNode = mpScene->getRootSceneNode()->createChildSceneNode("marker");
    }
    // Runs after the test body's locals are gone, so a marker declared there ends while the scene
    // still exists.
    void TearDown() override { OrvalenTest::clearScenes(); }

    Ogre::SceneManager* mpScene = nullptr;
    Ogre::SceneNode* mpNode = nullptr;
};

/** The overlay engine without a window, with the debug text overlay made
    by hand as the data would define it. */
class DebugOverlayTest : public ::testing::Test
{
protected:
    // The overlay system comes first, because it creates the manager that the following lines use.
    // Overlay and element are made only once and then shared by all tests of this fixture, so the
    // caption is blanked and the overlay hidden each time; otherwise one test would see what
    // another left.
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        if (!Ogre::OverlayManager::getSingletonPtr())
            new Ogre::OverlaySystem(); // lives as long as the test process
        Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
        if (!overlays.getByName("Core/DebugText"))
            overlays.create("Core/DebugText");
        if (!overlays.hasOverlayElement("MyDebugText"))
            overlays.createOverlayElement("Panel", "MyDebugText");
        overlays.getOverlayElement("MyDebugText")->setCaption("");
        overlays.getByName("Core/DebugText")->hide();
    }

    Ogre::OverlayElement* text() { return Ogre::OverlayManager::getSingleton().getOverlayElement("MyDebugText"); }
    Ogre::Overlay* overlay() { return Ogre::OverlayManager::getSingleton().getByName("Core/DebugText"); }

    // Built before the test body and destroyed after it, so it outlives each DebugOverlay there.
    // The overlay is never handed this hub, yet reacts to its frame events.
    Game::GameplayHub mHub;
};

} // namespace

// Numbers appear with six significant digits and no trailing zeros: 59.940063 gives "59.9401" and
// 60.0 gives "60". The best and worst rates carry their frame time in the same line.
TEST(DebugStats, TextsOfTheStatistics)
{
    Ogre::RenderTarget::FrameStats stats = {};
    stats.avgFPS = 59.940063f;
    stats.lastFPS = 60.0f;
    stats.bestFPS = 61.123456f;
    stats.bestFrameTime = 16;
    stats.worstFPS = 12.5f;
    stats.worstFrameTime = 80;
    stats.triangleCount = 123456;
    stats.batchCount = 42;

    const std::vector<std::string> expected = {
        "Average FPS: 59.9401",  "Current FPS: 60",        "Best FPS: 61.1235 16 ms",
        "Worst FPS: 12.5 80 ms", "Triangle Count: 123456", "Batch Count: 42",
    };
    EXPECT_EQ(Game::DebugStats::formatStatistics(stats), expected);
}

TEST_F(DebugAxesTest, AxisBitsChooseTheLinesDrawn)
{
    using Game::DebugAxes;
    const Ogre::RGBA red = stored(Ogre::ColourValue(1, 0, 0, 1));
    const Ogre::RGBA green = stored(Ogre::ColourValue(0, 1, 0, 1));
    const Ogre::RGBA blue = stored(Ogre::ColourValue(0, 0, 1, 1));
    struct Case
    {
        unsigned int axes;
        std::vector<LineVertex> expected;
    };
    // Each chosen axis adds two vertices, the origin and a point 3 units along it, in the order X,
    // Y, Z. DA_ALL therefore gives six vertices, DA_Z alone two, and X with Y four.
    const Case cases[] = {
        {DebugAxes::DA_ALL,
         {{Ogre::Vector3::ZERO, red},
          {Ogre::Vector3(3, 0, 0), red},
          {Ogre::Vector3::ZERO, green},
          {Ogre::Vector3(0, 3, 0), green},
          {Ogre::Vector3::ZERO, blue},
          {Ogre::Vector3(0, 0, 3), blue}}},
        {DebugAxes::DA_Z, {{Ogre::Vector3::ZERO, blue}, {Ogre::Vector3(0, 0, 3), blue}}},
        {DebugAxes::DA_X | DebugAxes::DA_Y,
         {{Ogre::Vector3::ZERO, red},
          {Ogre::Vector3(3, 0, 0), red},
          {Ogre::Vector3::ZERO, green},
          {Ogre::Vector3(0, 3, 0), green}}},
    };
    for (const Case& c : cases)
    {
        // Lives for one pass of the loop: its end removes "markerDebugAxes", which frees the name
        // for the next case.
        DebugAxes axes(mpNode, 3, c.axes);
        ASSERT_TRUE(mpScene->hasManualObject("markerDebugAxes"));
        Ogre::ManualObject* lines = mpScene->getManualObject("markerDebugAxes");
        EXPECT_EQ(lines->getParentSceneNode(), mpNode);
        EXPECT_EQ(lines->getRenderQueueGroup(), 100);
        EXPECT_EQ(lines->getSections().at(0)->getRenderOperation()->operationType, Ogre::RenderOperation::OT_LINE_LIST);
        EXPECT_EQ(lines->getSections().at(0)->getMaterialName(), "DevelAxes");
        EXPECT_EQ(mpNode->getListener(), &axes);
        EXPECT_TRUE(axes.isAttached());

        const std::vector<LineVertex> vertices = readVertices(lines);
        // Stops the test on a wrong count, as the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(vertices.size(), c.expected.size()) << std::hex << c.axes;
        for (size_t i = 0; i < vertices.size(); ++i)
        {
            EXPECT_EQ(vertices[i].position, c.expected[i].position) << std::hex << c.axes << " vertex " << i;
            EXPECT_EQ(vertices[i].colour, c.expected[i].colour) << std::hex << c.axes << " vertex " << i;
        }
    }
    EXPECT_FALSE(mpScene->hasManualObject("markerDebugAxes")) << "the lines go with the marker";
}

TEST_F(DebugAxesTest, MarkerGoneBeforeItsNode)
{
    {
        Game::DebugAxes axes(mpNode, 1, Game::DebugAxes::DA_X);
    }
    EXPECT_EQ(mpNode->getListener(), nullptr) << "a dead marker must not hear the node";
    EXPECT_FALSE(mpScene->hasManualObject("markerDebugAxes"));
    mpScene->destroySceneNode(mpNode); // would reach the dead marker otherwise
}

TEST_F(DebugAxesTest, NodeGoneBeforeItsMarker)
{
    // Declared outside any inner scope, so it is destroyed after the node. Taking the node out of
    // its parent does not delete it, yet the marker lets go at that point already; the later
    // destruction must find nothing left to do.
    Game::DebugAxes axes(mpNode, 1, Game::DebugAxes::DA_ALL);
    mpScene->getRootSceneNode()->removeChild(mpNode);
    EXPECT_FALSE(axes.isAttached());

    mpScene->destroySceneNode(mpNode);
    EXPECT_FALSE(axes.isAttached());
    // The marker's end must touch neither the node nor the lines it forgot.
}

TEST_F(DebugAxesTest, MarkersOnNodesWithoutNamesAndAMarkerThatFails)
{
    using Game::DebugAxes;
    // Nodes made without a name: each still gets its own lines.
    Ogre::SceneNode* first = mpScene->getRootSceneNode()->createChildSceneNode();
    Ogre::SceneNode* second = mpScene->getRootSceneNode()->createChildSceneNode();
    DebugAxes firstAxes(first, 1, DebugAxes::DA_X);
    DebugAxes secondAxes(second, 1, DebugAxes::DA_Y);
    EXPECT_EQ(first->numAttachedObjects(), 1u);
    EXPECT_EQ(second->numAttachedObjects(), 1u);

    // A second marker on the same named node can't name its lines; the
    // failure must leave the node with the marker it had.
    DebugAxes axes(mpNode, 1, DebugAxes::DA_X);
    // The scene refuses a second object called "markerDebugAxes" and throws. The listener is
    // checked afterwards because a half-built marker that had already registered itself would
    // leave the node pointing at a dead object.
    EXPECT_THROW(DebugAxes again(mpNode, 1, DebugAxes::DA_Y), Ogre::Exception);
    EXPECT_EQ(mpNode->getListener(), &axes);
    mpScene->destroySceneNode(mpNode); // would reach the failed marker otherwise
    EXPECT_FALSE(axes.isAttached());
}

// A name never set before, even the empty one, reads as off, and turning one switch on leaves the
// others alone.
TEST(DebugDrawRegistry, EverySwitchStartsOff)
{
    Game::DebugDrawRegistry& registry = Game::DebugDrawRegistry::single();
    for (const char* name : {"DrawLabel", "DummyRadius", "DummyRoute", ""})
        EXPECT_FALSE(registry.isDebugDrawOn(name)) << name;

    registry.setDebugDrawOn("DummyRoute", true);
    EXPECT_TRUE(registry.isDebugDrawOn("DummyRoute"));
    EXPECT_FALSE(registry.isDebugDrawOn("DummyRadius"));
    // The registry is shared by the whole process, so the switch is turned off again for whatever
    // runs later.
    registry.setDebugDrawOn("DummyRoute", false);
    EXPECT_FALSE(registry.isDebugDrawOn("DummyRoute"));
}

TEST_F(DebugOverlayTest, PendingTextReachesTheScreenBeforeTheNextFrame)
{
    Game::DebugOverlay debug;
    EXPECT_EQ(Game::DebugOverlay::singlePtr(), &debug);
    EXPECT_TRUE(overlay()->isVisible());

    // The text is only held here; the pre-frame event moves it into the caption.
    debug.setDebugText("route 12 nodes");
    EXPECT_EQ(text()->getCaption(), "") << "nothing before the frame";
    mHub.firePreFrame(0.04f);
    EXPECT_EQ(text()->getCaption(), "route 12 nodes");

    // Written once: a caption changed by someone else stays until new text comes.
    text()->setCaption("other");
    mHub.firePreFrame(0.04f);
    mHub.firePostFrame(0.04f);
    EXPECT_EQ(text()->getCaption(), "other");

    // An empty text counts as nothing pending: the caption keeps "other", so this call cannot be
    // used to clear the screen.
    debug.setDebugText("");
    mHub.firePreFrame(0.04f);
    EXPECT_EQ(text()->getCaption(), "other");
}

TEST_F(DebugOverlayTest, LeavesTheHubWhenDestroyed)
{
    {
        Game::DebugOverlay debug;
        // This text is still pending when the overlay dies at the end of the scope, so the events
        // fired below would show it if anything were still listening.
        debug.setDebugText("late");
    }
    EXPECT_EQ(Game::DebugOverlay::singlePtr(), nullptr);
    EXPECT_FALSE(overlay()->isVisible());
    mHub.firePreFrame(0.04f);
    mHub.firePostFrame(0.04f);
    EXPECT_EQ(text()->getCaption(), "");
}

// The first overlay must still be alive when the second is constructed; once it is destroyed the
// single pointer is null again, and a new one may be made.
TEST_F(DebugOverlayTest, OnlyOneAtATime)
{
    Game::DebugOverlay debug;
    EXPECT_ASSERTION(Game::DebugOverlay second, "mSingle == NULL");
}
