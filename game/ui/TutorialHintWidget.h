#pragma once

#include "gui/Widget.h"

#include <OgreVector.h>

#include <string>

namespace VelGui
{
class TextElement;
}

namespace Game
{
class Button;

/** The tutorial's text bubble: a caption, a text and one button, which
    reads "next" or "close" by the task. A click on the button collapses the
    bubble: the widget tells its listeners it was hidden although it stays
    on screen, shrunk to a plate that shows the caption and says that
    pointing at it opens the text, and hovering it brings the bubble back
    while the mouse stays. A timed bubble hides by itself once it has been
    open for its time.

    States: hidden; shown (bubble open); shown and collapsed (with or
    without the hover's look), closed for the tutorial or waiting under a
    modal window to open again. Bound by the interface builder to "tut_lt"
    (the left side) or "tut_rt"; owned by the widget manager. Main thread
    only. */
class TutorialHintWidget : public VelGui::Widget
{
public:
    /// Non-zero side: the left-side elements ("l"), zero: the right-side ones ("r").
    explicit TutorialHintWidget(int side) : mSide(side) {}

    bool hitTest(float x, float y) override;
    std::string getName() const override { return "tutorial_text"; }
    void onCreate() override;
    void onControlClicked(VelGui::Control* control) override;
    void onMouseEnter() override;
    void onMouseLeave() override;
    void onShown() override;

    /// The caption and text as they are shown, already translated.
    void setTexts(const std::string& caption, const std::string& text);
    /// The button's look: "next" or "close".
    void setNextLook(bool next);
    /// Seconds until the bubble hides by itself; 0 never.
    void setTimer(float seconds) { mTimer = seconds; }
    float getTimer() const { return mTimer; }
    /** Shrinks the open bubble and tells the listeners it was hidden; the
        widget stays shown. Nothing when collapsed already. */
    void collapse();
    /** Shrinks the bubble of a task shown under a modal window, without a
        word to the listeners: the task is not read yet. */
    void collapseUnderModal();
    /// Opens again a bubble shrunk under a modal window, now that the last one went.
    void openAfterModal();
    /// Keeps the moving bubble drawn and counts the timer down while the text is open.
    void update(float dt);

    bool isCollapsed() const { return mCollapsed; }
    bool isShownByHover() const { return mShownByHover; }
    bool isUnderModal() const { return mUnderModal; }
    Button* getButton() const { return mpButton; }
    VelGui::Element* getBubble() const { return mpBubble; }
    VelGui::TextElement* getCaption() const { return mpCaption; }
    VelGui::TextElement* getText() const { return mpText; }

private:
    /** Collapsed, the plate shows the caption readable and a line saying
        that pointing at it opens the text; open, the task's own text. */
    void showCollapsedLook(bool collapsed);
    /// The caption and the line at their open size on the plate as its animation shrinks it.
    void keepCollapsedLookReadable();

    int mSide;
    VelGui::Element* mpBubble = nullptr;      ///< "tut_<s>t", not owned
    Button* mpButton = nullptr;               ///< owned as a control
    VelGui::TextElement* mpCaption = nullptr; ///< "tut_<s>t_txt1", not owned
    VelGui::TextElement* mpText = nullptr;    ///< "tut_<s>t_txt2", not owned
    bool mCollapsed = false;
    bool mShownByHover = false;   ///< collapsed, with the bubble brought back by the mouse
    bool mUnderModal = false;     ///< collapsed unread under a modal window, opens when it goes
    float mTimer = 0.0f;          ///< seconds left; 0 when untimed
    bool mCollapsedLook = false;  ///< the caption and the collapsed line on the shrunk plate
    std::string mLineText;        ///< the task's text, shown while open
    Ogre::Vector2 mOpenCaptionAt; ///< the layout's places and scales of the caption and text
    Ogre::Vector2 mOpenLineAt;
    Ogre::Vector2 mOpenCaptionScale;
    Ogre::Vector2 mOpenLineScale;
};

} // namespace Game
