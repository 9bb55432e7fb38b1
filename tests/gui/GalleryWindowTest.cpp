/*
 * Drives the GUI platform through a real Ogre window, from loading a layout to counting the pixels
 * it draws. The fixture loads the gallery layout with its fonts and cursors before a test and
 * takes everything down afterwards in dependency order. Tests either bind widget classes to the
 * gallery's windows or show an element directly, then step time with run() so that animations,
 * hints and text layout settle before anything is checked. Some checks read state from the text
 * boxes, layers and materials, others compare rendered images. The closing tests cover atlas and
 * cursor refusals and the one-time use of animations and layouts read ahead.
 */
#include "game/core/GameplayHub.h"
#include "gui/Control.h"
#include "gui/Cursor.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/Hint.h"
#include "gui/LayoutAnimation.h"
#include "gui/OgLayer.h"
#include "gui/OgTextBox.h"
#include "gui/Widget.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <Ogre.h>
#include <Overlay/OgreFontManager.h>
#include <Overlay/OgreOverlaySystem.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

using namespace VelGui;

namespace
{
// GUI time that one pass of run() advances. Frame counts in the tests translate through it:
// run(20) is 0.8 seconds and run(30) is 1.2 seconds, whatever the real time taken.
const float kFrameSeconds = 0.04f;
/// Modal windows draw on a layer of their own above the main one, as the game's windows do.
const int kModalLayerPriority = 60;

// Keeps pointers to the controls that the tests press, fill and query. They stay null until
// onCreate() has run, so bindWindows() has to come before a test uses them.
class MainWindow : public Widget
{
public:
    void onCreate() override
    {
        ok = Game::createButton(this, "gallery_btn_ok", 1);
        Game::createTab(this, "tab_btn_first", 2);
        Game::createTab(this, "tab_btn_second", 3);
        Game::createTouchableArea(this, "gallery_area", 4);
        slider = Game::createSlider(this, "slider_value", "btn_less", "btn_more", 5);
        // Unlike the controls above, the edit field is assembled by hand: it is added to the
        // window first, then given its background and text elements out of the window's own tree.
        // WrappedTextReadsBackAsTyped looks up the same edit_text element to see how the typed
        // text was laid out.
        edit = new Edit();
        addControl(edit);
        edit->setBackground(getRootElement()->findChild("edit_bg", true, false));
        edit->setTextElement(getRootElement()->findChild("edit_text", true, false));
    }
    Game::Button* ok = nullptr;
    Game::Slider* slider = nullptr;
    Edit* edit = nullptr;
};

class ModalWindow : public Widget
{
public:
    void onCreate() override { Game::createButton(this, "btn_close", 1); }
};

// Shows a text hint in the gallery's hint_label element. The label is looked up once in
// onCreate(), and fill() then only replaces its text.
class TextBubble : public HintBubble
{
public:
    void onCreate() override { mpLabel = toTextElement(getRootElement()->findChild("hint_label", true, false)); }
    void fill() override
    {
        // A provider of another type, or none, makes the cast yield null and leaves the label's
        // text as it was.
        if (const Game::TextHint* hint = dynamic_cast<const Game::TextHint*>(getProvider()))
            mpLabel->setText(hint->getText());
    }
    TextElement* mpLabel = nullptr;
};

/// Pixels of the window that differ from the background, after one frame.
int drawnPixels(Ogre::RenderWindow& window)
{
    const Ogre::Image box = OrvalenTest::renderWindowImage(window);
    const unsigned width = window.getWidth();
    const unsigned height = window.getHeight();
    int drawn = 0;
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
        {
            const Ogre::ColourValue c = box.getColourAt(x, y, 0);
            // The small threshold keeps near-black pixels out of the count. With 8-bit channels a
            // sum of 12 (0.047) still counts as background and 13 (0.051) counts as drawn. This
            // relies on the black viewport background chosen in SetUp().
            if (c.r + c.g + c.b > 0.05f)
                ++drawn;
        }
    return drawn;
}

// Owns the Ogre and GUI objects a test needs. The raw pointers refer to objects that live in Ogre,
// the platform or its widgets and are not deleted here; the unique_ptr members are reset by hand
// in TearDown(), because their order matters.
class GalleryWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = &OrvalenTest::ogreWindow();
        // The overlay system creates Ogre's font manager, which reads font definition scripts. It
        // must therefore exist before initialiseResourceGroup() parses the scripts of the groups
        // below.
        overlays.reset(new Ogre::OverlaySystem());
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.addResourceLocation(OrvalenTest::dataDir() + "/ui/fonts", "FileSystem", "Fonts");
        groups.addResourceLocation(OrvalenTest::dataDir() + "/ui/interface", "FileSystem", "GuiTest");
        groups.addResourceLocation(OrvalenTest::dataDir() + "/ui/cursors", "FileSystem", "GuiTest");
        groups.initialiseResourceGroup("Fonts");
        groups.initialiseResourceGroup("GuiTest");

        scene = OrvalenTest::createTestScene();
        Ogre::Camera* camera = scene->createCamera("camera");
        viewport = window->addViewport(camera);
        // drawnPixels() measures against this colour, so a different background would make the
        // whole window count as drawn.
        viewport->setBackgroundColour(Ogre::ColourValue::Black);
        platform.reset(new GuiPlatformOgre(OrvalenTest::dataDir() + "/", nullptr, scene));
        platform->setViewport(viewport);
        platform->setSceneNode(scene->getRootSceneNode()->createChildSceneNode("VelGui"));
        platform->loadFonts();
        layer = platform->loadLayer("ui/interface/gallery", "ui/interface/gallery", {"gallery.dds"});
    }

    void TearDown() override
    {
        // The cursor was loaded onto one of the platform's layers, so it goes before the platform,
        // and the platform goes before the scene and viewport it was given. The overlay system is
        // last because destroying the groups removes their fonts from the font manager it holds.
        cursor.reset();
        platform.reset();
        window->removeAllViewports();
        OrvalenTest::clearScenes();
        Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.destroyResourceGroup("GuiTest");
        groups.destroyResourceGroup("Fonts");
        overlays.reset();
    }

    /// Binds the gallery's windows: the modal one on its own layer, cloned from the gallery's.
    void bindWindows()
    {
        // Both widgets are added to the manager before they get a root element. Callers make a
        // GameplayHub before calling this.
        main = new MainWindow();
        modal = new ModalWindow();
        WidgetManager& widgets = platform->getWidgetManager();
        widgets.addWidget(main);
        widgets.addWidget(modal);
        main->setRootElement(layer->getRoot()->findChild("window_main", false, false));
        // The modal window is looked up in the clone, not in the gallery's layer. Its elements are
        // thus separate objects from those under layer, and the clone's priority can lift them
        // above the main window without moving anything else.
        modalLayer = platform->cloneLayer(layer, "window_modal");
        modalLayer->priority = kModalLayerPriority;
        modal->setRootElement(modalLayer->getRoot()->findChild("window_modal", false, false));
    }

    void run(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The GUI and then the hints are advanced before rendering, so the frame drawn shows
            // the state just reached. After run() returns, the checks see the same state as the
            // last frame.
            platform->update(kFrameSeconds);
            platform->getHintManager().update(kFrameSeconds);
            Ogre::Root::getSingleton().renderOneFrame();
        }
    }

    Ogre::RenderWindow* window = nullptr;
    std::unique_ptr<Ogre::OverlaySystem> overlays;
    Ogre::SceneManager* scene = nullptr;
    Ogre::Viewport* viewport = nullptr;
    std::unique_ptr<GuiPlatformOgre> platform;
    OgLayer* layer = nullptr;
    OgLayer* modalLayer = nullptr;
    MainWindow* main = nullptr;
    ModalWindow* modal = nullptr;
    std::unique_ptr<OgCursor> cursor;
};

/// The window's pixels inside a rectangle given in pixels from the window's centre.
std::vector<Ogre::ColourValue> pixelsAround(Ogre::RenderWindow& window, int halfWidth, int halfHeight)
{
    const Ogre::Image box = OrvalenTest::renderWindowImage(window);
    const unsigned width = window.getWidth();
    const unsigned height = window.getHeight();
    std::vector<Ogre::ColourValue> inside;
    // Both ranges are half open, giving 4 * halfWidth * halfHeight pixels, row by row, so two
    // results of equal size can be compared index by index. The half sizes must not exceed half
    // the window: the sums below are unsigned, and while 160 + (-40) correctly gives 120, a larger
    // negative offset would wrap to a huge coordinate.
    for (int y = -halfHeight; y < halfHeight; ++y)
        for (int x = -halfWidth; x < halfWidth; ++x)
            inside.push_back(box.getColourAt(width / 2 + x, height / 2 + y, 0));
    return inside;
}
}

TEST_F(GalleryWindow, TheGalleryIsBuiltAnimatedAndDrawn)
{
    // Being local, the hub outlives the whole test body but is gone before TearDown() destroys the
    // platform and its widgets.
    Game::GameplayHub hub;
    bindWindows();
    WidgetManager& widgets = platform->getWidgetManager();
    TextBubble* bubble = new TextBubble();
    bubble->setRootElement(layer->getRoot()->findChild("hint_text", false, false));
    HintManager& hints = platform->getHintManager();
    hints.addBubble(bubble);
    // The gallery is the GUI tests' own: its hints are not the game's.
    hints.setHintMaps(VelGui::parseHintMap("gallery_stars hint/gallery/stars\ngallery_btn_ok hint/gallery/ok\n"
                                           "tab_btn_first hint/gallery/tab\n",
                                           "gallery hints"));
    EXPECT_EQ(drawnPixels(*window), 0) << "every window starts hidden";
    cursor.reset(new OgCursor(layer->getSize()));
    cursor->load(OrvalenTest::dataDir() + "/ui/cursors/cursor_hand.xml", layer);
    cursor->setState("idle");
    cursor->setState("pointing");
    hints.setCursor(cursor.get());
    // Taken while both windows are still hidden, so whatever is counted here comes from the cursor
    // alone.
    const int cursorOnly = drawnPixels(*window);
    EXPECT_GT(cursorOnly, 0) << "the cursor is drawn";
    main->show(false);
    modal->show(true);
    EXPECT_EQ(widgets.getExclusiveTop(), modal);
    // These 0.8 seconds let the opening animation finish. The pixel counts below need a picture at
    // rest, or two frames could differ merely by movement.
    run(20);
    EXPECT_EQ(cursor->getStateName(), "pointing");
    EXPECT_FALSE(main->getRootElement()->getCurrentAnimation()) << "a_show has ended";

    const int shown = drawnPixels(*window);
    // A tenth of the 320 x 240 window is 7680 pixels.
    EXPECT_GT(shown, 320 * 240 / 10) << "the windows cover a good part of the screen";
    EXPECT_FALSE(layer->isMarkedForRebuild());
    EXPECT_EQ(drawnPixels(*window), shown) << "an unchanged layer is drawn again, not dropped";

    // The modal window goes; the main one takes the mouse and shows the button's hint.
    modal->hide(true);
    run(20);
    EXPECT_FALSE(modal->getRootElement()->isVisible());
    // Mouse positions are fractions of the window, while the layout is 800 x 600 units. A point
    // 100 units off the centre on both axes becomes x = 0.375 and y = 0.667, which is where the OK
    // button is expected.
    const float x = 0.5f - 100.0f / 800.0f;
    const float y = 0.5f + 100.0f / 600.0f;
    // The cursor's picture and the widgets' mouse handling are told of the position separately;
    // both calls are needed for the hover and the hint to agree.
    cursor->setPosition(Ogre::Vector2(x, y));
    widgets.onMouseMoved(x, y);
    EXPECT_TRUE(main->ok->isHovered());
    EXPECT_EQ(cursor->getStateName(), "hint");
    // The cursor changes to its hint state at once, but the bubble is checked only after 1.2
    // seconds of updates. The label is then expected to hold the value the hint map above gives
    // for gallery_btn_ok.
    run(30);
    EXPECT_EQ(hints.getActiveBubble(), bubble);
    EXPECT_EQ(bubble->mpLabel->getText(), "hint/gallery/ok");
    EXPECT_TRUE(isElementAnimationPlaying(main->ok->getRoot(), "a_hover"));
    widgets.onMousePressed();
    EXPECT_TRUE(main->ok->isFocused());
    EXPECT_GT(drawnPixels(*window), 0);

    main->slider->setValueText("7");
    main->edit->setText("typed");
    run(2);
    EXPECT_GT(drawnPixels(*window), 0);
}

TEST_F(GalleryWindow, GlyphsAdvanceByTheMeasuredWidth)
{
    TextElement* title = toTextElement(layer->getRoot()->findChild("title", true, false));
    showElement(layer->getRoot()->findChild("window_main", false, false));
    run(30);
    OgTextBox* box = title->getTextBox();
    ASSERT_TRUE(box->getFont());
    // The measured width depends on the scale the box is drawn at, so the scale is read once the
    // window has had 30 frames to settle. It is used again for the second caption, as the box
    // itself doesn't change size.
    const float scale = box->getWorldScale().x;
    const float measured = measureLine(box->getCodePoints(), 0, box->glyphMetrics(), scale);
    // Rules out an empty or collapsed caption, for which the comparisons below would hold
    // trivially.
    EXPECT_GT(measured, 50.0f);
    EXPECT_NEAR(box->getLastLineAdvance(), measured, 0.01f);
    EXPECT_NEAR(box->getDrawnRight() - box->getDrawnLeft(), measured, 0.01f)
        << "the glyph quads span the measured width without gaps or overlaps";
    // Centred in its box: the quads' middle lies on the box's middle, within the rounding of one pixel.
    EXPECT_NEAR((box->getDrawnRight() + box->getDrawnLeft()) / 2, 0.0f, 1.0f);

    title->setText("A wider caption");
    run(1);
    EXPECT_NEAR(box->getLastLineAdvance(), measureLine(box->getCodePoints(), 0, box->glyphMetrics(), scale), 0.01f);
}

/// Pixels of the window far redder than green or blue.
int redPixels(Ogre::RenderWindow& window)
{
    const Ogre::Image box = OrvalenTest::renderWindowImage(window);
    int red = 0;
    for (unsigned y = 0; y < window.getHeight(); ++y)
        for (unsigned x = 0; x < window.getWidth(); ++x)
        {
            const Ogre::ColourValue c = box.getColourAt(x, y, 0);
            // Comparing red with the stronger of the other channels keeps bright neutral pixels
            // out: white gives 1 - 1 = 0 and any grey gives 0, while pure red gives 1 and pure
            // blue gives -1.
            if (c.r - std::max(c.g, c.b) > 0.3f)
                ++red;
        }
    return red;
}

TEST_F(GalleryWindow, ATextsShadowIsDrawnInItsColourBesideTheGlyphs)
{
    // The text programs take the shadow's colour and strength by name.
    TextElement* title = toTextElement(layer->getRoot()->findChild("title", true, false));
    showElement(layer->getRoot()->findChild("window_main", false, false));
    title->setText("Shadowed");
    run(30);
    // The gallery's own pictures may hold red pixels, so they are counted first and the shadow is
    // judged by what it adds.
    const int withoutShadow = redPixels(*window);
    title->setShadow(Ogre::ColourValue::Red);
    run(2);
    EXPECT_GT(redPixels(*window), withoutShadow + 20) << "the glyphs' shadow in red";
    title->setShadow(Ogre::ColourValue::Blue);
    run(2);
    // At most, rather than equal: a blue shadow lying over a reddish pixel can lower the count
    // below the baseline.
    EXPECT_LE(redPixels(*window), withoutShadow) << "a new colour replaces the red";
}

/// A text box makes its vertices when it is first laid out: one never shown holds none.
TEST_F(GalleryWindow, ATextBoxMakesItsVerticesWhenFirstLaidOut)
{
    TextElement* title = toTextElement(layer->getRoot()->findChild("title", true, false));
    OgTextBox* box = title->getTextBox();
    Ogre::RenderOperation op;
    // No frame has been run since SetUp() loaded the layer, so the text box has not been laid out
    // yet.
    box->getRenderOperation(op);
    EXPECT_FALSE(op.vertexData->vertexBufferBinding->isBufferBound(0));

    // Shown empty, it draws nothing.
    title->setText("");
    showElement(layer->getRoot()->findChild("window_main", false, false));
    run(2);
    box->getRenderOperation(op);
    // The buffer is bound even for an empty text; only the count is zero. The assertion also
    // guards the getBuffer(0) call further down.
    ASSERT_TRUE(op.vertexData->vertexBufferBinding->isBufferBound(0));
    EXPECT_EQ(op.vertexData->vertexCount, 0u);

    // A longer text than the first vertices hold grows them.
    const std::string text(100, 'x');
    title->setText(text);
    run(2);
    // The operation is fetched again because growing may have replaced the buffer. The buffer may
    // hold more vertices than are drawn, but fewer would make the draw read past its end.
    box->getRenderOperation(op);
    EXPECT_GT(op.vertexData->vertexCount, 0u);
    EXPECT_GE(op.vertexData->vertexBufferBinding->getBuffer(0)->getNumVertices(), op.vertexData->vertexCount);
}

/** A software renderer builds a pipeline for every vertex program and
    vertex layout it meets: the pictures draw with the text boxes' program
    and layout, and look as the fixed-function technique draws them. */
TEST_F(GalleryWindow, PicturesDrawAsTextsDoAndLookAsWithoutTheirPrograms)
{
    TextElement* title = toTextElement(layer->getRoot()->findChild("title", true, false));
    showElement(layer->getRoot()->findChild("window_main", false, false));
    title->setText("Pictures and text");
    run(30);
    RenderableLayer* pictures = layer->getRenderableLayer(0);
    OgTextBox* box = title->getTextBox();
    const Ogre::Pass* picturePass = pictures->getMaterial()->getBestTechnique()->getPass(0);
    const Ogre::Pass* textPass = box->getMaterial()->getBestTechnique()->getPass(0);
    // Without a vertex program there would be no name to compare on the next line, so the test
    // stops here.
    ASSERT_TRUE(picturePass->hasVertexProgram());
    EXPECT_EQ(picturePass->getVertexProgramName(), textPass->getVertexProgramName());
    Ogre::RenderOperation pictureOp;
    Ogre::RenderOperation textOp;
    pictures->getRenderOperation(pictureOp);
    box->getRenderOperation(textOp);
    const Ogre::VertexDeclaration::VertexElementList& pictureLayout =
        pictureOp.vertexData->vertexDeclaration->getElements();
    const Ogre::VertexDeclaration::VertexElementList& textLayout = textOp.vertexData->vertexDeclaration->getElements();
    // The lists are compared element by element, so the order, offsets, types and meanings must
    // all match, not just the set of elements.
    EXPECT_TRUE(pictureLayout == textLayout);

    // A layer made once the texts' programs are loaded draws as well: the
    // same window again, drawn over the first.
    OgLayer* later = platform->loadLayer("ui/interface/gallery", "ui/interface/gallery", {"gallery.dds"});
    showElement(later->getRoot()->findChild("window_main", false, false));
    run(30);
    // Taken before any material is altered, with both copies of the window at rest; the later
    // image must differ from it in nothing but the technique used.
    const Ogre::Image programmed = OrvalenTest::renderWindowImage(*window);
    for (OgLayer* each : {layer, later})
    {
        Ogre::Material& material = *each->getRenderableLayer(0)->getMaterial();
        // The first technique is the one with programs and the second is fixed-function. Finding
        // two in both passes of the loop also shows that the layers don't share one material,
        // since the first pass removes a technique.
        ASSERT_EQ(material.getNumTechniques(), 2u);
        material.removeTechnique(0);
        // Removing a technique leaves the material to be compiled again before getBestTechnique()
        // can pick from what remains.
        material.compile();
        ASSERT_FALSE(material.getBestTechnique()->getPass(0)->hasVertexProgram());
    }
    const Ogre::Image fixedFunction = OrvalenTest::renderWindowImage(*window);
    ASSERT_EQ(programmed.getSize(), fixedFunction.getSize());
    EXPECT_EQ(std::memcmp(programmed.getData(), fixedFunction.getData(), programmed.getSize()), 0);
    // Two blank images would also be equal byte for byte, so the window must still cover more than
    // 7680 pixels.
    EXPECT_GT(drawnPixels(*window), 320 * 240 / 10);
}

TEST_F(GalleryWindow, AFontIsLoadedOnlyOnceATextAsksForIt)
{
    // Loading a font draws all its glyphs: the game's start pays only for the fonts it shows.
    Ogre::FontManager& fonts = Ogre::FontManager::getSingleton();
    EXPECT_TRUE(fonts.getByName("DejaVuSans", "Fonts")->isLoaded()) << "the gallery's texts are in it";
    EXPECT_FALSE(fonts.getByName("DejaVuSans_Cyrillic", "Fonts")->isLoaded()) << "no text asked for it";

    OgFontManager& manager = platform->getFontManager();
    // Looking the font up must not load it, which the next check confirms. Asking for a shadow
    // material is what triggers the load, so the order of these checks matters.
    FontData* cyrillic = manager.findFontData("DejaVuSans_Cyrillic");
    ASSERT_TRUE(cyrillic);
    EXPECT_FALSE(cyrillic->isLoaded());
    EXPECT_TRUE(
        cyrillic->getShadowMaterial(Ogre::ColourValue::Black)->getTechnique(0)->getPass(0)->hasFragmentProgram())
        << "a shadow's clone is made of the loaded font's material";
    EXPECT_TRUE(fonts.getByName("DejaVuSans_Cyrillic", "Fonts")->isLoaded());
}

TEST_F(GalleryWindow, TheModalWindowCoversTheMainWindowsTexts)
{
    Game::GameplayHub hub;
    bindWindows();
    // Wide, dense glyphs fill the controls, so that any text drawn above the modal window would
    // alter many pixels.
    main->edit->setText("WWWWWWWWWWWW");
    main->slider->setValueText("8888");
    // The modal window is shown first and the main one only after the reference picture is taken.
    // The main window is thus the latest shown, and only the layers' priority keeps it underneath.
    modal->show(true);
    run(20);
    // The modal window is 220 x 160 of the 800 x 600 layout; the test window is 320 x 240.
    const int halfWidth = 220 * 320 / 800 / 2 - 4;
    const int halfHeight = 160 * 240 / 600 / 2 - 4;
    const std::vector<Ogre::ColourValue> alone = pixelsAround(*window, halfWidth, halfHeight);
    main->show(false);
    run(20);
    const std::vector<Ogre::ColourValue> over = pixelsAround(*window, halfWidth, halfHeight);
    ASSERT_EQ(over.size(), alone.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < over.size(); ++i)
        if (over[i] != alone[i])
            ++differing;
    EXPECT_EQ(differing, 0u) << "nothing of the main window shows through the modal one";
}

TEST_F(GalleryWindow, WrappedTextReadsBackAsTyped)
{
    Game::GameplayHub hub;
    bindWindows();
    main->show(false);
    run(20);
    const std::string typed = "hello world again and more";
    for (char c : typed)
    {
        // The key value is the same for all characters; the text field is what carries the one
        // typed.
        KeyEvent key;
        key.key = 1;
        key.text = static_cast<unsigned char>(c);
        main->edit->onKeyPressed(key);
        // A frame after each key lets the box lay out and wrap the text while it is still being
        // typed, so later keys are added to a text that already has line breaks.
        run(1);
    }
    OgTextBox* box = toTextElement(main->getRootElement()->findChild("edit_text", true, false))->getTextBox();
    EXPECT_GT(box->getLineBreaks(), 0) << "too long for the field: shown on more lines";
    // A break is shown as code point 13, a carriage return, in the box's own copy of the text. The
    // count must match the breaks reported, and getText() below must return the 26 typed
    // characters without them.
    EXPECT_EQ(std::count(box->getShownCodePoints().begin(), box->getShownCodePoints().end(), 13u),
              box->getLineBreaks());
    EXPECT_EQ(main->edit->getText(), typed);
    main->edit->setText("short");
    run(1);
    EXPECT_EQ(box->getLineBreaks(), 0);
    EXPECT_EQ(main->edit->getText(), "short");
}

TEST_F(GalleryWindow, AnAtlasWhoseTextureIsMissingIsRefusedUnlessItHasNoPicturesYet)
{
    OgLayer* other = static_cast<OgLayer*>(platform->newLayer());
    EXPECT_EQ(OrvalenTest::qorMessage([&] { other->setAtlases({"gallery.png"}); }),
              "Could not find the atlas texture gallery.png of " + OrvalenTest::dataDir() +
                  "/ui/interface/gallery.txt");
    // The workers' portraits are drawn into their texture in play: until then its atlas names no picture.
    OgLayer* portraits = static_cast<OgLayer*>(platform->newLayer());
    EXPECT_NO_THROW(portraits->setAtlases({"interface_portraits"}));
}

TEST_F(GalleryWindow, CursorStatesPastTheFlipBookAreRefused)
{
    // The states are described in memory, so no cursor file is read. endFrame is the last frame
    // shown, counted from 0: with the material's 4 frames, 3 is the highest accepted and 4 is
    // refused.
    CursorFileInfo info;
    info.file = "c.xml";
    info.material = "cursor_hand";
    for (const char* name : {"pointing", "idle", "hint", "work"})
    {
        CursorStateInfo state;
        state.name = name;
        state.endFrame = 3;
        info.states.push_back(state);
    }
    // The last state added is work, which is why the message names it.
    info.states.back().endFrame = 4;
    cursor.reset(new OgCursor(layer->getSize()));
    EXPECT_EQ(OrvalenTest::qorMessage([&] { cursor->load(info, layer); }),
              "Bad cursor file c.xml: state work shows frames past the 4 of material cursor_hand");
    // The same cursor object is used again, so a refused load must leave it able to take a
    // corrected description.
    info.states.back().endFrame = 3;
    cursor->load(info, layer);
    EXPECT_TRUE(cursor->hasState("work"));
}

TEST_F(GalleryWindow, ALayoutAnimationReadAheadIsTakenInsteadOfTheFileAndOnlyOnce)
{
    // The map's key must equal the path the platform builds for itself when loading, so it is made
    // by the platform's own function from the same data directory, with its trailing slash.
    const std::string file =
        GuiPlatformOgre::animationFileOf(OrvalenTest::dataDir() + "/", "ui/interface/gallery", true);
    // What was read stands for the file: an animation without types animates no pane.
    std::map<std::string, std::unique_ptr<LayoutAnimation>> read;
    read[file].reset(new LayoutAnimation());
    platform->adoptReadAnimations(std::move(read));

    // Loads a new layer on each call, since only loading consults what was read ahead. It also
    // returns false if the window isn't found; the second call's true result shows that the lookup
    // works and that the first false came from the empty animation.
    const auto windowAnimated = [&] {
        OgLayer* loaded = platform->loadLayer("ui/interface/gallery", "ui/interface/gallery", {"gallery.dds"});
        const Element* window = loaded->getRoot()->findChild("window_main", true, false);
        return window && window->getPane()->getSrtContent() != nullptr;
    };
    EXPECT_FALSE(windowAnimated());
    // The next load reads the file again.
    EXPECT_TRUE(windowAnimated());
}

TEST_F(GalleryWindow, ALayoutReadAheadIsBuiltFromWhatWasReadAndOnlyOnce)
{
    const std::string file = GuiPlatformOgre::layoutFileOf(OrvalenTest::dataDir() + "/", "ui/interface/gallery", true);
    LayoutDesc read = readLayoutFile(file);
    // front() on an empty list is undefined, so a layout without panes must stop the test here.
    ASSERT_FALSE(read.panes.empty());
    const std::string paneName = read.panes.front().name;
    const Ogre::Vector2 asWritten = read.panes.front().position;
    // What was read stands for the file: a change to it shows in the build.
    const Ogre::Vector2 moved = asWritten + Ogre::Vector2(17.0f, -9.0f);
    read.panes.front().position = moved;
    platform->adoptReadLayouts({{file, read}});

    const auto positionIn = [&](OgLayer* built) {
        // The first pane may be the root itself, which a search among its children would not
        // return, so the root's name is checked first.
        const Element* pane = built->getRoot()->getName() == paneName
                                  ? built->getRoot()
                                  : built->getRoot()->findChild(paneName, true, false);
        // A pane that isn't found yields a position far from both expected ones, so the comparison
        // fails instead of dereferencing null.
        return pane ? pane->getPosition() : Ogre::Vector2(-1e9f, -1e9f);
    };
    EXPECT_EQ(positionIn(platform->buildLayout("ui/interface/gallery", {"gallery.dds"})), moved);
    // The next build reads the file again.
    EXPECT_EQ(positionIn(platform->buildLayout("ui/interface/gallery", {"gallery.dds"})), asWritten);
}
