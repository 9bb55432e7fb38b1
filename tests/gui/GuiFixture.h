#pragma once

// A GUI platform on the engine without a window: layers, panes, pictures
// and their atlases work; fonts and drawing need the window tests.

#include "gui/GuiPlatformOgre.h"
#include "gui/OgLayer.h"
#include "gui/RlytBuilder.h"
#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace GuiTest
{

/// The gallery's atlas, which every small layout of the tests draws from.
const char* const kAtlas = "gallery.dds";

/** One pane of a small layout: kind, name, size, position, the pane's
    children elements after "size" (picture, user data), as layout text. */
inline std::string pane(const std::string& kind, const std::string& name, float w, float h, float x = 0, float y = 0,
                        const std::string& rest = "", const std::string& attrs = "",
                        const std::string& anchor = "horizontal=\"Center\" vertical=\"Center\"", float angle = 0)
{
    return "<pane kind=\"" + kind + "\" name=\"" + name + "\"" + attrs + "><comment/><anchor " + anchor +
           "/><translate x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
           "\" z=\"0\"/><rotate x=\"0\" y=\"0\" z=\"" + std::to_string(angle) +
           "\"/><scale x=\"1\" y=\"1\"/><size x=\"" + std::to_string(w) + "\" y=\"" + std::to_string(h) + "\"/>" +
           rest + "</pane>";
}

inline std::string picture(const std::string& texture)
{
    return "<picture><material><texMap name=\"" + texture + "\"/></material></picture>";
}

/// User data: the atlas and the animations given as "a_name start end speed;..." pairs.
inline std::string userData(const std::string& entries)
{
    return "<userData><entry key=\"atlas\">" + std::string(kAtlas) + "</entry>" + entries + "</userData>";
}

inline std::string anim(const std::string& name, const std::string& frames)
{
    return "<entry key=\"" + name + "\">" + frames + "</entry>";
}

/// A whole layout of 800 x 600 from its panes and its tree (nodes under the root).
inline std::string layout(const std::string& panes, const std::string& tree)
{
    return "<doc><head/><body><layout><paneSet>" + panes + "</paneSet><tree><node name=\"RootPane\">" + tree +
           "</node></tree><groups/><screen><size x=\"800\" y=\"600\"/></screen></layout></body></doc>";
}

inline std::string node(const std::string& name, const std::string& children = "")
{
    return "<node name=\"" + name + "\">" + children + "</node>";
}

/// A platform without a viewport; layers are built from layout text.
class GuiFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        mScene = OrvalenTest::createTestScene();
        mPlatform.reset(new VelGui::GuiPlatformOgre(OrvalenTest::dataDir() + "/", nullptr, mScene));
        mPlatform->setSceneNode(mScene->getRootSceneNode()->createChildSceneNode("VelGui"));
    }

    void TearDown() override
    {
        mPlatform.reset();
        OrvalenTest::clearScenes();
    }

    /// A layer on the gallery atlas built from the layout text.
    VelGui::OgLayer* build(const std::string& text, const std::string& file = "test.ui")
    {
        VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(mPlatform->newLayer());
        layer->setAtlases({kAtlas});
        VelGui::RlytBuilder builder(mPlatform.get(), nullptr);
        builder.setLayer(layer);
        builder.build(VelGui::parseLayout(text, file), file);
        layer->fillQueue(nullptr); // world transforms, as a frame would
        return layer;
    }

    Ogre::SceneManager* mScene = nullptr;
    std::unique_ptr<VelGui::GuiPlatformOgre> mPlatform;
};

} // namespace GuiTest
