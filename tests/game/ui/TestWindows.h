#pragma once

// Plain windows of a small test layout, registered with a GUI platform's
// widget manager: what the interface and the window factory open and close.

#include "game/ui/InterfaceView.h"
#include "game/ui/NewSeasonWidget.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/OgLayer.h"
#include "gui/RlytBuilder.h"
#include "gui/Widget.h"
#include "tests/gui/GuiFixture.h"

#include <string>
#include <vector>

namespace UiTest
{

/// The camera the interface casts its mouse ray from, standing still.
class StillView : public Game::InterfaceView
{
public:
    explicit StillView(Ogre::Camera* camera) : mpCamera(camera) {}
    void update(float) override { ++updates; }
    Ogre::Camera* getCamera() const override { return mpCamera; }

    Ogre::Camera* mpCamera;
    int updates = 0;
};

/// A window of the test layout, modal or not, closable by Escape or not.
class TestWindow : public VelGui::Widget
{
public:
    TestWindow(const std::string& name, bool closable) : mName(name), mClosable(closable) {}
    void onCreate() override {}
    std::string getName() const override { return mName; }
    bool closableByEscape() override { return mClosable; }
    void onOpen() override { log.push_back("open"); }
    void onClose() override { log.push_back("close"); }

    std::string mName;
    bool mClosable;
    std::vector<std::string> log;
};

/// A window of the name on a layer of its own, registered with the platform's widget manager (which owns it).
inline TestWindow* addTestWindow(VelGui::GuiPlatformOgre& gui, const std::string& name, bool closable)
{
    using namespace GuiTest;
    VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(gui.newLayer());
    layer->setAtlases({kAtlas});
    VelGui::RlytBuilder builder(&gui, nullptr);
    builder.setLayer(layer);
    builder.build(VelGui::parseLayout(
                      layout(pane("Picture", name, 200, 100, 0, 0,
                                  picture("panel") + userData(anim("a_show", "0 10 1") + anim("a_hide", "10 20 1"))) +
                                 pane("TextBox", name + "_text", 100, 20),
                             node(name, node(name + "_text"))),
                      name + ".ui"),
                  name + ".ui");
    TestWindow* window = new TestWindow(name, closable);
    window->setRootElement(layer->getRoot()->findChild(name, true, false));
    gui.getWidgetManager().addWidget(window);
    return window;
}

/** The season's banner on a layer of its own, its picture showing in, changing and hiding, with its text and
    its two season pictures; registered with the platform's widget manager (which owns it). */
inline Game::NewSeasonWidget* addSeasonBanner(VelGui::GuiPlatformOgre& gui)
{
    using namespace GuiTest;
    VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(gui.newLayer());
    layer->setAtlases({kAtlas});
    const std::string panes =
        pane("Picture", "newseason", 200, 100, 0, 0,
             picture("panel") + userData(anim("a_show", "0 10 1") + anim("a_hide", "10 20 1") +
                                         anim(Game::NewSeasonWidget::kSeasonChangeAnimation, "20 30 1"))) +
        pane("TextBox", "newseason_txt1", 100, 20) +
        pane("Picture", "newseason_spring", 20, 20, 0, 0, picture("panel")) +
        pane("Picture", "newseason_summer", 20, 20, 0, 0, picture("panel"));
    VelGui::RlytBuilder builder(&gui, nullptr);
    builder.setLayer(layer);
    builder.build(
        VelGui::parseLayout(layout(panes, node("newseason", node("newseason_txt1") + node("newseason_spring") +
                                                                node("newseason_summer"))),
                            "newseason.ui"),
        "newseason.ui");
    auto* banner = new Game::NewSeasonWidget;
    banner->setRootElement(layer->getRoot()->findChild("newseason", true, false));
    gui.getWidgetManager().addWidget(banner);
    return banner;
}

} // namespace UiTest
