// The interface's drawing and what it computes, in one process:
//
// GuiLayer: a layer of 2,000 moving pictures and 50 text boxes (5,000
// glyphs), rebuilt and drawn every frame: the pictures go into one batch.
// Two references draw the same pictures and text in the same window with
// the engine's own means, and move every picture each frame as well:
// EngineBatched puts the 2,000 pictures into one manual object, rewritten
// each frame (a batch, as ours); EngineOverlays gives each picture an
// overlay panel of its own (2,000 renderables). Both draw the text with the
// engine's overlay text areas, one renderable each, as our text boxes are.
// Every side's frame must draw the same triangles (2 a picture, 2 a glyph),
// or its run is refused. The time per frame is the figure; the CPU column
// is the process's CPU time, the software renderer's threads included.
//
// TextLayout: the 50 text boxes wrap and lay out a new caption each pass,
// without drawing.
//
// AnimationCurves: 2,000 panes follow a layer animation of five curves each
// (position, rotation, scale and alpha, six keys a curve) through its
// frames: the curves evaluated and applied to the panes, no engine needed.

#include "bench/BenchEngine.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/LayoutAnimation.h"
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "gui/OgTextBox.h"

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
#include <vector>

namespace GuiLayerBench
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

float wave(int i, int frame)
{
    return 40.0f * std::sin(0.05f * static_cast<float>(frame + i));
}

/// What every side's frame must draw: 2 triangles a picture and 2 a glyph.
const std::size_t kFrameTriangles = 2 * (static_cast<std::size_t>(kPanes) + kTextBoxes * kGlyphsPerBox);

/** What the last frame drew: triangles and draw batches. A side whose frame
    drew other than every picture and every glyph did other work than the
    rest, and its run is refused. */
void reportFrame(benchmark::State& state, const Ogre::RenderWindow* window)
{
    const Ogre::RenderTarget::FrameStats& stats = window->getStatistics();
    state.counters["triangles"] = static_cast<double>(stats.triangleCount);
    state.counters["batches"] = static_cast<double>(stats.batchCount);
    if (stats.triangleCount != kFrameTriangles)
        state.SkipWithError(("the frame drew " + std::to_string(stats.triangleCount) + " triangles, not the " +
                             std::to_string(kFrameTriangles) + " of every picture and glyph")
                                .c_str());
}

/// The material the engine's references draw the pictures with: the gallery atlas, blended, unlit.
Ogre::MaterialPtr galleryMaterial(const std::string& name)
{
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
    Ogre::Pass* pass = material->getTechnique(0)->getPass(0);
    pass->setLightingEnabled(false);
    pass->setDepthCheckEnabled(false);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    pass->createTextureUnitState("gallery.dds");
    return material;
}

/// The references' text: 50 overlay text areas of the caption below the root panel.
void addTextAreas(Ogre::OverlayManager& manager, Ogre::OverlayContainer* root, const std::string& prefix)
{
    const std::string text = caption();
    for (int i = 0; i < kTextBoxes; ++i)
    {
        Ogre::TextAreaOverlayElement* area = static_cast<Ogre::TextAreaOverlayElement*>(
            manager.createOverlayElement("TextArea", prefix + std::to_string(i)));
        area->setMetricsMode(Ogre::GMM_PIXELS);
        area->setFontName("DejaVuSans");
        area->setCharHeight(24);
        area->setDimensions(780, 20);
        area->setPosition(10, 11.0f * static_cast<float>(i));
        area->setCaption(text);
        root->addChild(area);
    }
}

/// An overlay with a root panel the size of the layout, shown.
Ogre::OverlayContainer* overlayRoot(Ogre::OverlayManager& manager, const std::string& name)
{
    Ogre::Overlay* overlay = manager.create(name);
    Ogre::OverlayContainer* root =
        static_cast<Ogre::OverlayContainer*>(manager.createOverlayElement("Panel", name + "_root"));
    root->setMetricsMode(Ogre::GMM_PIXELS);
    root->setDimensions(kLayoutWidth, kLayoutHeight);
    overlay->add2D(root);
    overlay->show();
    return root;
}

/** The GUI library on a scene of its own in the window: the platform with
    its fonts and one layer of the gallery's atlas, sized as the layouts
    are, with an empty root; the window's viewports and the scene go with it. */
struct GuiStage
{
    GuiStage(Ogre::RenderWindow& window, const std::string& cameraName)
        : window(window), scene(Ogre::Root::getSingleton().createSceneManager())
    {
        Ogre::Viewport* viewport = window.addViewport(scene->createCamera(cameraName));
        platform.reset(new VelGui::GuiPlatformOgre(std::string(ORVALEN_DATA_DIR) + "/", nullptr, scene));
        platform->setViewport(viewport);
        platform->setSceneNode(scene->getRootSceneNode()->createChildSceneNode());
        platform->loadFonts();
        layer = static_cast<VelGui::OgLayer*>(platform->newLayer());
        layer->setAtlases({"gallery.dds"});
        layer->setSize(Ogre::Vector2(kLayoutWidth, kLayoutHeight));
        root = platform->createNull(layer);
        layer->setRoot(root);
    }
    ~GuiStage()
    {
        platform.reset();
        window.removeAllViewports();
        Ogre::Root::getSingleton().destroySceneManager(scene);
    }
    GuiStage(const GuiStage&) = delete;
    GuiStage& operator=(const GuiStage&) = delete;

    Ogre::RenderWindow& window;
    Ogre::SceneManager* scene;
    std::unique_ptr<VelGui::GuiPlatformOgre> platform;
    VelGui::OgLayer* layer = nullptr;
    VelGui::Element* root = nullptr;
};

void GuiLayer(benchmark::State& state)
{
    Ogre::OverlaySystem* overlays = nullptr;
    Ogre::RenderWindow* window = engine(overlays);
    if (!window)
    {
        state.SkipWithError("no display");
        return;
    }
    {
        GuiStage stage(*window, "gui_camera");
        VelGui::GuiPlatformOgre& platform = *stage.platform;
        VelGui::OgLayer* layer = stage.layer;
        VelGui::Element* root = stage.root;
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
                panes[static_cast<std::size_t>(i)]->setPosition(Ogre::Vector2(
                    static_cast<float>(i % 50) * 16 - 392 + wave(i, frame), static_cast<float>(i / 50) * 14 - 280));
            platform.update(0.016f);
            Ogre::Root::getSingleton().renderOneFrame();
        }
        reportFrame(state, window);
    }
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
    window->addViewport(scene->createCamera("overlay_camera"));
    Ogre::OverlayManager& manager = Ogre::OverlayManager::getSingleton();
    Ogre::MaterialPtr material = galleryMaterial("bench_gallery");
    Ogre::OverlayContainer* root = overlayRoot(manager, "bench_overlay");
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
    addTextAreas(manager, root, "bench_text");
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int i = 0; i < kPanes; ++i)
            panels[static_cast<std::size_t>(i)]->setPosition(static_cast<float>(i % 50) * 16 + 8 + wave(i, frame),
                                                             static_cast<float>(i / 50) * 14 + 20);
        Ogre::Root::getSingleton().renderOneFrame();
    }
    reportFrame(state, window);
    manager.destroyAllOverlayElements();
    manager.destroyAll();
    Ogre::MaterialManager::getSingleton().remove(material);
    scene->removeRenderQueueListener(overlays);
    window->removeAllViewports();
    Ogre::Root::getSingleton().destroySceneManager(scene);
}

/** Writes the pictures of a frame into the manual object as one batch of
    quads in clip space, at the layer positions GuiLayer gives its panes. */
void writeQuads(Ogre::ManualObject* quads, int frame)
{
    const float halfWidth = 12.0f / (kLayoutWidth / 2);
    const float halfHeight = 12.0f / (kLayoutHeight / 2);
    for (int i = 0; i < kPanes; ++i)
    {
        const float x = (static_cast<float>(i % 50) * 16 - 392 + wave(i, frame)) / (kLayoutWidth / 2);
        const float y = (static_cast<float>(i / 50) * 14 - 280) / (kLayoutHeight / 2);
        quads->position(x - halfWidth, y + halfHeight, 0.0f);
        quads->textureCoord(0.0f, 0.0f);
        quads->position(x - halfWidth, y - halfHeight, 0.0f);
        quads->textureCoord(0.0f, 1.0f);
        quads->position(x + halfWidth, y - halfHeight, 0.0f);
        quads->textureCoord(1.0f, 1.0f);
        quads->position(x + halfWidth, y + halfHeight, 0.0f);
        quads->textureCoord(1.0f, 0.0f);
        const Ogre::uint32 first = static_cast<Ogre::uint32>(i) * 4;
        quads->quad(first, first + 1, first + 2, first + 3);
    }
}

void EngineBatched(benchmark::State& state)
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
    window->addViewport(scene->createCamera("batched_camera"));
    Ogre::MaterialPtr material = galleryMaterial("bench_gallery_batched");
    Ogre::ManualObject* quads = scene->createManualObject("bench_quads");
    quads->setDynamic(true);
    quads->setUseIdentityProjection(true);
    quads->setUseIdentityView(true);
    quads->setRenderQueueGroup(Ogre::RENDER_QUEUE_OVERLAY - 1);
    quads->setBoundingBox(Ogre::AxisAlignedBox::BOX_INFINITE);
    quads->estimateVertexCount(static_cast<std::size_t>(kPanes) * 4);
    quads->estimateIndexCount(static_cast<std::size_t>(kPanes) * 6);
    quads->begin("bench_gallery_batched", Ogre::RenderOperation::OT_TRIANGLE_LIST);
    writeQuads(quads, 0);
    quads->end();
    scene->getRootSceneNode()->attachObject(quads);
    Ogre::OverlayManager& manager = Ogre::OverlayManager::getSingleton();
    addTextAreas(manager, overlayRoot(manager, "bench_batched_overlay"), "bench_batched_text");
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        quads->beginUpdate(0);
        writeQuads(quads, frame);
        quads->end();
        Ogre::Root::getSingleton().renderOneFrame();
    }
    reportFrame(state, window);
    manager.destroyAllOverlayElements();
    manager.destroyAll();
    scene->destroyManualObject(quads);
    Ogre::MaterialManager::getSingleton().remove(material);
    scene->removeRenderQueueListener(overlays);
    window->removeAllViewports();
    Ogre::Root::getSingleton().destroySceneManager(scene);
}

/// Two captions of a hundred glyphs in words, so that each new one wraps anew.
const char* const kWrappedCaptions[] = {
    "Harvest the orchard before the first frost and store the apples in the cellar until the market opens",
    "The cows wait at the gate of their corral for the milking while the sheep graze on the hill above it",
};

void TextLayout(benchmark::State& state)
{
    Ogre::OverlaySystem* overlays = nullptr;
    Ogre::RenderWindow* window = engine(overlays);
    if (!window)
    {
        state.SkipWithError("no display");
        return;
    }
    {
        GuiStage stage(*window, "text_camera");
        VelGui::GuiPlatformOgre& platform = *stage.platform;
        VelGui::OgLayer* layer = stage.layer;
        VelGui::Element* root = stage.root;
        std::vector<VelGui::OgTextBox*> boxes;
        for (int i = 0; i < kTextBoxes; ++i)
        {
            VelGui::TextElement* box = platform.createTextBox(layer);
            box->setFontName("DejaVuSans");
            box->setSize(Ogre::Vector2(300, 60));
            box->setPosition(Ogre::Vector2(0, 290 - 11.0f * static_cast<float>(i)));
            box->setText(kWrappedCaptions[0]);
            root->addChild(box);
            boxes.push_back(box->getTextBox());
        }
        // One drawn frame gives the boxes their size in the world.
        platform.update(0.016f);
        Ogre::Root::getSingleton().renderOneFrame();
        int pass = 0;
        int lines = 0;
        for (auto _ : state)
        {
            ++pass;
            for (VelGui::OgTextBox* box : boxes)
            {
                box->setCaption(kWrappedCaptions[pass % 2]);
                box->updateGeometry(false);
            }
            lines = boxes.front()->getLineBreaks() + 1;
        }
        state.counters["lines_per_box"] = lines;
        state.counters["glyphs"] =
            benchmark::Counter(static_cast<double>(kTextBoxes) * 100.0 * static_cast<double>(state.iterations()),
                               benchmark::Counter::kIsRate);
        if (lines < 2)
            state.SkipWithError("the captions did not wrap");
    }
}

const int kAnimationFrames = 120;
const int kKeysPerCurve = 6;

/// A curve through six keys over the animation's frames, its values shifted by the pane's number.
VelGui::AnimTarget curve(const char* name, int pane, float low, float high)
{
    VelGui::AnimTarget target;
    target.name = name;
    target.code = VelGui::animTargetFromName(name);
    for (int k = 0; k < kKeysPerCurve; ++k)
    {
        VelGui::AnimKey key;
        key.frame = static_cast<float>(k * kAnimationFrames / (kKeysPerCurve - 1));
        const float phase = static_cast<float>((k + pane) % kKeysPerCurve) / static_cast<float>(kKeysPerCurve - 1);
        key.value = low + (high - low) * phase;
        key.slope = (high - low) * 0.01f * static_cast<float>(k % 3 - 1);
        target.keys.push_back(key);
    }
    return target;
}

void AnimationCurves(benchmark::State& state)
{
    VelGui::LayoutAnimation animation;
    VelGui::AnimType* srt = animation.findType(VelGui::LayoutAnimation::kSrtType);
    VelGui::AnimType* colour = animation.findType(VelGui::LayoutAnimation::kColourType);
    VelGui::OgPane root;
    root.setName("root");
    std::vector<std::unique_ptr<VelGui::OgPane>> panes;
    for (int i = 0; i < kPanes; ++i)
    {
        const std::string name = "pane" + std::to_string(i);
        std::unique_ptr<VelGui::AnimContent> moves(new VelGui::AnimContent(name));
        moves->addTarget(curve("TranslateX", i, -392.0f, 392.0f));
        moves->addTarget(curve("TranslateY", i, -280.0f, 280.0f));
        moves->addTarget(curve("RotateZ", i, 0.0f, 360.0f));
        moves->addTarget(curve("ScaleX", i, 0.5f, 1.5f));
        srt->addContent(std::move(moves));
        std::unique_ptr<VelGui::AnimContent> fades(new VelGui::AnimContent(name));
        fades->addTarget(curve("PaneAlpha", i, 0.0f, 255.0f));
        colour->addContent(std::move(fades));
        panes.emplace_back(new VelGui::OgPane);
        panes.back()->setName(name);
        root.addChild(panes.back().get());
    }
    root.setLayoutAnimation(&animation);
    int frame = 0;
    for (auto _ : state)
    {
        root.setAnimationFrame(static_cast<float>(frame % (kAnimationFrames + 1)) + 0.5f);
        ++frame;
    }
    benchmark::DoNotOptimize(panes.back()->getAlpha());
    state.counters["curves"] =
        benchmark::Counter(5.0 * kPanes * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(GuiLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(EngineBatched)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(EngineOverlays)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();
BENCHMARK(TextLayout)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(AnimationCurves)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace GuiLayerBench
