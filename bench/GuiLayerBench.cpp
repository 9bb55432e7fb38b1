// A layer of 2,000 animated pictures and 50 text boxes (5,000 glyphs),
// rebuilt and drawn every frame, against the engine's own overlays drawing
// the same panels and text in the same window. Both sides move every panel
// each frame and draw one frame; the time per frame is the figure.

#include "bench/BenchEngine.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/OgLayer.h"

#include <Ogre.h>
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayContainer.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>
#include <Overlay/OgreTextAreaOverlayElement.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

const int kPanes = 2000;
const int kTextBoxes = 50;
const int kGlyphsPerBox = 100;
const float kLayoutWidth = 800.0f;
const float kLayoutHeight = 600.0f;

std::string caption()
{
    std::string text;
    while (text.size() < static_cast<std::size_t>(kGlyphsPerBox))
        text += "Harvest0123";
    return text.substr(0, kGlyphsPerBox);
}

/// The window, the overlay system and the interface's resources, once.
Ogre::RenderWindow* engine(Ogre::OverlaySystem*& overlays)
{
    static Ogre::OverlaySystem* sOverlays = nullptr;
    Ogre::RenderWindow* window = OrvalenBench::windowEngine(800, 600, {});
    if (window && !sOverlays)
    {
        sOverlays = new Ogre::OverlaySystem();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.addResourceLocation(std::string(ORVALEN_DATA_DIR) + "/ui/fonts", "FileSystem", "Fonts");
        groups.addResourceLocation(std::string(ORVALEN_DATA_DIR) + "/ui/interface", "FileSystem", "Interface");
        groups.initialiseResourceGroup("Fonts");
        groups.initialiseResourceGroup("Interface");
    }
    overlays = sOverlays;
    return window;
}

float wave(int i, int frame) { return 40.0f * std::sin(0.05f * static_cast<float>(frame + i)); }

void GuiLayer(benchmark::State& state)
{
    Ogre::OverlaySystem* overlays = nullptr;
    Ogre::RenderWindow* window = engine(overlays);
    if (!window)
    {
        state.SkipWithError("no display");
        return;
    }
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
    Ogre::Viewport* viewport = window->addViewport(scene->createCamera("gui_camera"));
    {
        VelGui::GuiPlatformOgre platform(std::string(ORVALEN_DATA_DIR) + "/", nullptr, scene);
        platform.setViewport(viewport);
        platform.setSceneNode(scene->getRootSceneNode()->createChildSceneNode());
        platform.loadFonts();
        VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(platform.newLayer());
        layer->setAtlases({"gallery.dds"});
        layer->setSize(Ogre::Vector2(kLayoutWidth, kLayoutHeight));
        VelGui::Element* root = platform.createNull(layer);
        layer->setRoot(root);
        std::vector<VelGui::Element*> panes;
        for (int i = 0; i < kPanes; ++i)
        {
            VelGui::PictureElement* picture = platform.createPicture(layer);
            picture->setPicture(i % 2 ? "button" : "star_full");
            picture->setSize(Ogre::Vector2(24, 24));
            root->addChild(picture);
            panes.push_back(picture);
        }
        const std::string text = caption();
        for (int i = 0; i < kTextBoxes; ++i)
        {
            VelGui::TextElement* box = platform.createTextBox(layer);
            box->setFontName("DejaVuSans");
            box->setSize(Ogre::Vector2(780, 20));
            box->setPosition(Ogre::Vector2(0, 290 - 11.0f * static_cast<float>(i)));
            box->setText(text);
            root->addChild(box);
        }
        int frame = 0;
        for (auto _ : state)
        {
            ++frame;
            for (int i = 0; i < kPanes; ++i)
                panes[static_cast<std::size_t>(i)]->setPosition(
                    Ogre::Vector2(static_cast<float>(i % 50) * 16 - 392 + wave(i, frame),
                                  static_cast<float>(i / 50) * 14 - 280));
            platform.update(0.016f);
            Ogre::Root::getSingleton().renderOneFrame();
        }
    }
    window->removeAllViewports();
    Ogre::Root::getSingleton().destroySceneManager(scene);
}

void EngineOverlays(benchmark::State& state)
{
    Ogre::OverlaySystem* overlays = nullptr;
    Ogre::RenderWindow* window = engine(overlays);
    if (!window)
    {
        state.SkipWithError("no display");
        return;
    }
    Ogre::SceneManager* scene = Ogre::Root::getSingleton().createSceneManager();
    scene->addRenderQueueListener(overlays);
    Ogre::Viewport* viewport = window->addViewport(scene->createCamera("overlay_camera"));
    (void)viewport;
    Ogre::OverlayManager& manager = Ogre::OverlayManager::getSingleton();
    Ogre::MaterialPtr material =
        Ogre::MaterialManager::getSingleton().create("bench_gallery", Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    pass->createTextureUnitState("gallery.dds");
    Ogre::Overlay* overlay = manager.create("bench_overlay");
    Ogre::OverlayContainer* root =
        static_cast<Ogre::OverlayContainer*>(manager.createOverlayElement("Panel", "bench_root"));
    root->setMetricsMode(Ogre::GMM_PIXELS);
    root->setDimensions(kLayoutWidth, kLayoutHeight);
    overlay->add2D(root);
    std::vector<Ogre::OverlayElement*> panels;
    for (int i = 0; i < kPanes; ++i)
    {
        Ogre::OverlayElement* panel = manager.createOverlayElement("Panel", "bench_panel" + std::to_string(i));
        panel->setMetricsMode(Ogre::GMM_PIXELS);
        panel->setDimensions(24, 24);
        panel->setMaterialName("bench_gallery");
        root->addChild(panel);
        panels.push_back(panel);
    }
    const std::string text = caption();
    for (int i = 0; i < kTextBoxes; ++i)
    {
        Ogre::TextAreaOverlayElement* area = static_cast<Ogre::TextAreaOverlayElement*>(
            manager.createOverlayElement("TextArea", "bench_text" + std::to_string(i)));
        area->setMetricsMode(Ogre::GMM_PIXELS);
        area->setFontName("DejaVuSans");
        area->setCharHeight(24);
        area->setDimensions(780, 20);
        area->setPosition(10, 11.0f * static_cast<float>(i));
        area->setCaption(text);
        root->addChild(area);
    }
    overlay->show();
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int i = 0; i < kPanes; ++i)
            panels[static_cast<std::size_t>(i)]->setPosition(static_cast<float>(i % 50) * 16 + 8 + wave(i, frame),
                                                             static_cast<float>(i / 50) * 14 + 20);
        Ogre::Root::getSingleton().renderOneFrame();
    }
    manager.destroyAllOverlayElements();
    manager.destroy(overlay);
    Ogre::MaterialManager::getSingleton().remove(material);
    scene->removeRenderQueueListener(overlays);
    window->removeAllViewports();
    Ogre::Root::getSingleton().destroySceneManager(scene);
}

} // namespace

BENCHMARK(GuiLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(EngineOverlays)->Unit(benchmark::kMillisecond)->MinTime(2.0);
