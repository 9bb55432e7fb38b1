// The tutorial's text bubble and acknowledgement on the layout the game
// ships: what a task shows, how the bubble collapses, times out and reacts
// to the mouse, and what the tutorial hears back.

#include "game/core/Language.h"
#include "game/ui/TutorialHintWidget.h"
#include "game/ui/TutorialOkWidget.h"
#include "game/ui/TutorialWidgetsManager.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "gui/TextUtils.h"
#include "qor/QorException.h"
#include "tests/game/ui/HudLayout.h"
#include "tests/game/ui/TestWindows.h"
#include "tests/gui/GuiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace Game;

namespace
{

/// Counts what the widgets report.
class TutorialHeard : public TutorialWidgetsListener
{
public:
    void onTutorialClosed() override { ++closed; }
    void onTutorialNext() override { ++next; }

    int closed = 0;
    int next = 0;
};

/// Both widgets bound on the main layout as the interface builder binds them, under their manager.
class TutorialWidgetsTest : public GuiTest::GuiFixture
{
protected:
    static constexpr float kFrame = 0.05f;

    void SetUp() override
    {
        GuiFixture::SetUp();
        mLanguage.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
        mLanguage.setLanguage("EN-UK");
        TextUtils::setLanguage(&mLanguage);
        mLayer = UiTest::BundledLayer::mainInterface(mScene, &mLanguage);
        // The bubble's grow and shrink are the layout's key frames, as in the game.
        mLayer->gui->loadLayerAnimation(mLayer->layer, "ui/interface/interface_main");
        mText = mLayer->bind(new TutorialHintWidget(1), "tut_lt");
        mOk = mLayer->bind(new TutorialOkWidget(1), "tut_ln");
        mWidgets.reset(new TutorialWidgetsManager(mText, mOk, &mLayer->gui->getWidgetManager()));
        mWidgets->addListener(&mHeard);
    }
    void TearDown() override
    {
        mWidgets.reset();
        mLayer.reset();
        TextUtils::setLanguage(nullptr);
        GuiFixture::TearDown();
    }

    /// Frames of the tutorial and of the layer's animations, for the seconds.
    void play(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame)
        {
            mWidgets->update(kFrame);
            mLayer->frames(1, kFrame);
        }
        // The world transforms the mouse is held against, as a frame's drawing leaves them.
        mLayer->layer->fillQueue(nullptr);
    }
    /// The bubble's scale as its animation left it.
    float bubbleScale() const { return mLayer->element("tut_lt")->getPane()->getScale().x; }
    /** The collapsed plate shows the caption and the line that says it opens, at the sizes the open bubble
        gives them, and both start on the plate. */
    void collapsedPlateReads(const std::string& caption, const Ogre::Vector2& captionScale,
                             const Ogre::Vector2& lineScale)
    {
        EXPECT_EQ(mText->getCaption()->getText(), caption);
        EXPECT_EQ(mText->getText()->getText(), "Point here to read it.");
        EXPECT_TRUE(mText->getCaption()->isVisible());
        const Ogre::Vector2 shownCaption = mText->getCaption()->getPane()->getWorldScale();
        const Ogre::Vector2 shownLine = mText->getText()->getPane()->getWorldScale();
        EXPECT_NEAR(shownCaption.x, captionScale.x, 1e-3f);
        EXPECT_NEAR(shownCaption.y, captionScale.y, 1e-3f);
        EXPECT_NEAR(shownLine.x, lineScale.x, 1e-3f);
        EXPECT_NEAR(shownLine.y, lineScale.y, 1e-3f);
        // The left end of each text's first row lies on the plate.
        const VelGui::OgPane* plate = mLayer->element("tut_lt")->getPane();
        for (const VelGui::TextElement* text : {mText->getCaption(), mText->getText()})
        {
            const VelGui::OgPane* pane = text->getPane();
            const Ogre::Vector2 half = pane->getSize() * pane->getWorldScale() * 0.5f;
            const Ogre::Vector2 rowStart = pane->getWorldPosition() + Ogre::Vector2(-half.x + 8.0f, half.y - 8.0f);
            EXPECT_TRUE(plate->containsPoint(rowStart)) << text->getName() << " at " << rowStart;
        }
    }
    std::string picture(const std::string& name) const
    {
        return VelGui::toPictureElement(mLayer->element(name))->getPicture();
    }
    /// A screen point on the bubble both open and collapsed: the collapsed plate's centre by its bottom left corner.
    static float bubbleX() { return (640.0f + 30.0f) / 1280.0f; }
    static float bubbleY() { return (512.0f + 343.0f) / 1024.0f; }

    Language mLanguage;
    std::unique_ptr<UiTest::BundledLayer> mLayer;
    TutorialHintWidget* mText = nullptr;
    TutorialOkWidget* mOk = nullptr;
    std::unique_ptr<TutorialWidgetsManager> mWidgets;
    TutorialHeard mHeard;
};

TEST_F(TutorialWidgetsTest, ATaskShowsItsTranslatedTextsWithItsTimerAndButtonLook)
{
    const struct
    {
        const char* caption;
        const char* text;
        bool timed;
        bool next;
        const char* shownCaption;
        const char* shownText;
        float timer;
        const char* idle;
        const char* hover;
    } cases[] = {
        {"welcome", "camera", false, true, "Welcome to the farm",
         "The arrow keys and the window's edges move the view, "
         "the wheel zooms and the right button drags it.",
         0.0f, "interface_context_nexthov", "interface_context_next"},
        {"debt", "", true, false, "In debt", "", 25.0f, "interface_context_closehov", "interface_context_close"},
        {"", "goals", false, false, "",
         "Here are the farm's goals: reach the main goal before its years run out. The current task and "
         "the trophy bring money and rank points too, as each goal's row shows.",
         0.0f, "interface_context_closehov", "interface_context_close"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.caption) + "/" + c.text);
        mWidgets->showTask(c.caption, c.text, c.timed, c.next);
        EXPECT_TRUE(mText->isShown());
        EXPECT_FALSE(mText->isModal());
        EXPECT_EQ(mText->getCaption()->getText(), c.shownCaption);
        EXPECT_EQ(mText->getText()->getText(), c.shownText);
        EXPECT_FLOAT_EQ(mText->getTimer(), c.timer);
        EXPECT_EQ(picture("btn_tut_lt_idl"), c.idle);
        EXPECT_EQ(picture("btn_tut_lt_hov"), c.hover);
        EXPECT_TRUE(mText->getButton()->getRoot()->isVisible());
        EXPECT_TRUE(mText->getButton()->isEnabled());
    }
    // A task after a task replaces it without a word to the tutorial.
    EXPECT_EQ(mHeard.closed, 0);
    EXPECT_EQ(mHeard.next, 0);
}

TEST_F(TutorialWidgetsTest, ATimedTextClosesItselfAfter25SecondsAndReportsItOnce)
{
    mWidgets->showTask("debt", "debt", true, false);
    play(24.9f);
    EXPECT_TRUE(mText->isShown());
    EXPECT_EQ(mHeard.closed, 0);
    play(0.2f);
    EXPECT_FALSE(mText->isShown());
    EXPECT_FLOAT_EQ(mText->getTimer(), 0.0f);
    play(30.0f);
    EXPECT_EQ(mHeard.closed, 1);
    EXPECT_EQ(mHeard.next, 0);
    EXPECT_FALSE(mText->getRootElement()->isVisible());
}

TEST_F(TutorialWidgetsTest, TheButtonCollapsesTheBubbleToAPlateThatReadsItsCaptionAndReportsTheCloseOnce)
{
    UiTest::TestWindow* dialog = UiTest::addTestWindow(*mLayer->gui, "dialog", true);
    mWidgets->showTask("welcome", "welcome", false, true);
    play(1.0f);
    const Ogre::Vector2 openCaption = mText->getCaption()->getPane()->getWorldScale();
    const Ogre::Vector2 openLine = mText->getText()->getPane()->getWorldScale();
    mText->onControlClicked(mText->getButton());
    EXPECT_EQ(mHeard.closed, 1);
    EXPECT_TRUE(mText->isShown());
    EXPECT_TRUE(mText->isCollapsed());
    EXPECT_EQ(mLayer->playing("tut_lt"), "a_hidebubble");
    EXPECT_FALSE(mText->getButton()->getRoot()->isVisible());
    EXPECT_FALSE(mText->getButton()->isEnabled());
    play(1.0f);
    EXPECT_TRUE(mText->getRootElement()->isVisible());
    EXPECT_LT(bubbleScale(), 1.0f) << "collapsed, the bubble is a plate";
    collapsedPlateReads("Welcome to the farm", openCaption, openLine);

    // Collapsed, neither the button nor a modal window reports again.
    mText->onControlClicked(mText->getButton());
    dialog->show(true);
    dialog->hide(false);
    EXPECT_TRUE(mText->isCollapsed()) << "a read lesson stays small";
    EXPECT_EQ(mHeard.closed, 1);
    EXPECT_EQ(mHeard.next, 0);
    // A modal window while no text is shown leaves the bubble alone.
    mWidgets->hideAll();
    mHeard = TutorialHeard();
    dialog->show(true);
    dialog->hide(false);
    EXPECT_EQ(mHeard.closed, 0);
}

TEST_F(TutorialWidgetsTest, AWindowOpenedOverAnOpenLessonLeavesItUnreadAndItsTimeStandsTillItOpensAgain)
{
    // The summer's lesson went within seconds once: the first window over it counted as reading it.
    UiTest::TestWindow* dialog = UiTest::addTestWindow(*mLayer->gui, "dialog", true);
    mWidgets->showTask("summer", "summer", true, false);
    play(1.0f);
    const Ogre::Vector2 openCaption = mText->getCaption()->getPane()->getWorldScale();
    const Ogre::Vector2 openLine = mText->getText()->getPane()->getWorldScale();
    const std::string lesson = mText->getText()->getText();
    dialog->show(true);
    EXPECT_TRUE(mText->isCollapsed());
    EXPECT_EQ(mHeard.closed, 0) << "the lesson is not read: it is not closed";
    play(40.0f);
    EXPECT_TRUE(mText->isShown()) << "its time runs only while it is open";
    collapsedPlateReads("Summer", openCaption, openLine);

    dialog->hide(false);
    EXPECT_FALSE(mText->isCollapsed());
    EXPECT_EQ(mText->getText()->getText(), lesson);
    EXPECT_TRUE(mText->getButton()->getRoot()->isVisible());
    play(1.0f);
    EXPECT_FLOAT_EQ(bubbleScale(), 1.0f);
    EXPECT_EQ(mText->getCaption()->getPane()->getWorldScale(), openCaption) << "open, the texts have their own size";
    // Open for a second before the window, and one since.
    play(22.5f);
    EXPECT_TRUE(mText->isShown());
    play(1.0f);
    EXPECT_FALSE(mText->isShown()) << "25 seconds open, the timed lesson closes";
    EXPECT_EQ(mHeard.closed, 1);
}

TEST_F(TutorialWidgetsTest, WhileAModalWindowIsUpTheBubbleDrawsUnderIt)
{
    // The collapsed plate once lay over the catalog's face.
    const int own = 50;
    const int under = 4;
    const int windows = 40;
    mLayer->layer->priority = own;
    UiTest::TestWindow* catalog = UiTest::addTestWindow(*mLayer->gui, "catalog", true);
    UiTest::TestWindow* question = UiTest::addTestWindow(*mLayer->gui, "question", true);
    static_cast<VelGui::OgLayer*>(catalog->getRootElement()->getLayer())->priority = windows;
    mWidgets->drawUnderModalWindows(under);
    mWidgets->showTask("welcome", "welcome", false, true);
    EXPECT_EQ(mLayer->layer->priority, own) << "no modal window: the bubble keeps its place above the windows";

    catalog->show(true);
    question->show(true);
    question->hide(false);
    EXPECT_EQ(mLayer->layer->priority, under);
    EXPECT_LT(mLayer->layer->priority + VelGui::kTextPriority, windows + VelGui::kBatchPriority)
        << "the bubble's texts too draw under the window's pictures";
    catalog->hide(false);
    EXPECT_EQ(mLayer->layer->priority, own);
}

TEST_F(TutorialWidgetsTest, ATaskThatComesUnderAModalWindowWaitsSmallAndOpensWhenTheWindowGoes)
{
    UiTest::TestWindow* dialog = UiTest::addTestWindow(*mLayer->gui, "dialog", true);
    UiTest::TestWindow* question = UiTest::addTestWindow(*mLayer->gui, "question", true);
    dialog->show(true);
    mWidgets->showTask("welcome", "welcome", false, true);
    EXPECT_TRUE(mText->isShown());
    EXPECT_TRUE(mText->isCollapsed());
    EXPECT_FALSE(mText->getButton()->getRoot()->isVisible());
    play(1.0f);
    EXPECT_LT(bubbleScale(), 1.0f);
    // A second modal window over the first, and its going, change nothing.
    question->show(true);
    question->hide(false);
    EXPECT_TRUE(mText->isCollapsed());
    EXPECT_EQ(mHeard.closed, 0) << "the task was not read: it is not closed";

    dialog->hide(false);
    EXPECT_FALSE(mText->isCollapsed());
    EXPECT_TRUE(mText->getButton()->getRoot()->isVisible());
    EXPECT_TRUE(mText->getButton()->isEnabled());
    play(1.0f);
    EXPECT_FLOAT_EQ(bubbleScale(), 1.0f);
    EXPECT_EQ(mHeard.closed, 0);
    // Open again, the next modal window shrinks it once more, still unread.
    dialog->show(true);
    EXPECT_TRUE(mText->isCollapsed());
    EXPECT_EQ(mHeard.closed, 0);
    dialog->hide(false);
    EXPECT_FALSE(mText->isCollapsed());
}

TEST_F(TutorialWidgetsTest, TheMouseOverTheCollapsedBubbleBringsItBackWhileItStays)
{
    mWidgets->showTask("welcome", "welcome", false, true);
    play(1.0f);
    // Open, the bubble does not react to the mouse.
    mWidgets->onMouseMoved(bubbleX(), bubbleY());
    EXPECT_FALSE(mText->isShownByHover());
    EXPECT_EQ(mLayer->playing("tut_lt"), "");
    mWidgets->onMouseMoved(0.9f, 0.1f);

    mText->collapse();
    play(1.0f);
    mWidgets->onMouseMoved(bubbleX(), bubbleY());
    EXPECT_TRUE(mText->isShownByHover());
    EXPECT_EQ(mLayer->playing("tut_lt"), "a_showbubble");
    play(1.0f);
    mWidgets->onMouseMoved(0.9f, 0.1f);
    EXPECT_FALSE(mText->isShownByHover());
    EXPECT_EQ(mLayer->playing("tut_lt"), "a_hidebubble");
    EXPECT_EQ(mHeard.closed, 1);
}

TEST_F(TutorialWidgetsTest, TheAcknowledgementRunsOneAndAHalfSecondsThenReportsNext)
{
    mWidgets->showTask("welcome", "welcome", false, true);
    mWidgets->showOk();
    // The text it replaces is reported closed.
    EXPECT_EQ(mHeard.closed, 1);
    EXPECT_FALSE(mText->isShown());
    EXPECT_TRUE(mOk->isShown());
    EXPECT_FALSE(mOk->isModal());
    play(1.4f);
    EXPECT_TRUE(mOk->isShown());
    EXPECT_EQ(mHeard.next, 0);
    play(0.2f);
    EXPECT_FALSE(mOk->isShown());
    play(2.0f);
    EXPECT_EQ(mHeard.next, 1);
    EXPECT_EQ(mHeard.closed, 1);
}

TEST_F(TutorialWidgetsTest, ATaskShownWhileTheAcknowledgementRunsHidesItWithoutNext)
{
    mWidgets->showOk();
    play(0.5f);
    mWidgets->showTask("camera", "camera", false, false);
    EXPECT_FALSE(mOk->isShown());
    EXPECT_TRUE(mText->isShown());
    play(3.0f);
    EXPECT_EQ(mHeard.next, 0);
    EXPECT_EQ(mHeard.closed, 0);
    EXPECT_TRUE(mText->isShown());
}

TEST_F(TutorialWidgetsTest, TheManagerLeavesTheWidgetsAndTheWindowEventsWhenItGoes)
{
    const std::vector<VelGui::WidgetEventListener*>& events = mLayer->gui->getWidgetManager().getEventListeners();
    ASSERT_NE(std::find(events.begin(), events.end(), mWidgets.get()), events.end());
    const VelGui::WidgetEventListener* gone = mWidgets.get();
    mWidgets.reset();
    EXPECT_TRUE(mText->getListeners().empty());
    EXPECT_TRUE(mOk->getListeners().empty());
    EXPECT_EQ(std::find(events.begin(), events.end(), gone), events.end());
    // The widgets live on in the widget manager: hiding them reaches nobody.
    mText->show(false);
    mText->hide(true);
    UiTest::addTestWindow(*mLayer->gui, "dialog", true)->show(true);
    EXPECT_EQ(mHeard.closed, 0);
}

TEST_F(TutorialWidgetsTest, ALayoutWithoutAnElementOfTheBubbleIsRefusedByName)
{
    using namespace GuiTest;
    VelGui::OgLayer* layer =
        build(layout(pane("Picture", "tut_lt", 400, 200, 0, 0,
                          GuiTest::picture("panel") + userData(anim("a_show", "0 10 1") + anim("a_hide", "10 20 1"))) +
                         pane("TextBox", "tut_lt_txt1", 300, 20),
                     node("tut_lt", node("tut_lt_txt1"))));
    TutorialHintWidget text(1);
    try
    {
        text.setRootElement(layer->getRoot()->findChild("tut_lt", true, false));
        FAIL() << "a bubble without its button was taken";
    }
    catch (const QOR::Exception& e)
    {
        EXPECT_EQ(std::string(e.what()).substr(0, 27), "Element missing: btn_tut_lt");
    }
}

} // namespace

TEST_F(TutorialWidgetsTest, ABubbleClosedByItsButtonComesBackWholeWithTheNextTask)
{
    // As the tutorial answers: the closed text goes, the acknowledgement runs, then the next task shows.
    struct Lessons : TutorialWidgetsListener
    {
        TutorialWidgetsManager* widgets = nullptr;
        bool closed = false;
        bool next = false;
        void onTutorialClosed() override
        {
            if (closed)
                return;
            closed = true;
            widgets->hideText(false);
            widgets->showOk();
        }
        void onTutorialNext() override
        {
            if (next)
                return;
            next = true;
            widgets->showTask("camera", "camera", false, false);
        }
    } lessons;
    lessons.widgets = mWidgets.get();
    mWidgets->addListener(&lessons);
    mWidgets->showTask("welcome", "welcome", false, true);
    play(1.0f);
    mText->onControlClicked(mText->getButton());
    play(3.0f);
    mWidgets->removeListener(&lessons);

    ASSERT_TRUE(lessons.next);
    EXPECT_TRUE(mText->isShown());
    EXPECT_FALSE(mText->isCollapsed());
    // The bubble grew in again: it stands at the end of its show, not at the end of its hide (faded out).
    const VelGui::ElementAnimation* show = mText->getRootElement()->findAnimation("a_show");
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(mText->getRootElement()->isVisible());
    EXPECT_FLOAT_EQ(mText->getRootElement()->getPane()->getAnimationFrame(), show->endFrame);
}
