#include "game/ui/TutorialHintWidget.h"

#include "game/ui/TutorialOkWidget.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/OgPane.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <vector>

namespace Game
{

namespace
{
/// The button's two pictures keep these names whatever the side.
const char* const kButtonIdle = "btn_tut_lt_idl";
const char* const kButtonHover = "btn_tut_lt_hov";
const char* const kNextPicture = "interface_context_next";
const char* const kNextHoverPicture = "interface_context_nexthov";
const char* const kClosePicture = "interface_context_close";
const char* const kCloseHoverPicture = "interface_context_closehov";
const char* const kHideBubble = "a_hidebubble";
const char* const kShowBubble = "a_showbubble";
const int kButtonTag = 0;
/// What the collapsed bubble says under its caption.
const char* const kCollapsedKey = "tutorial/collapsed";
/** Where the collapsed bubble shows its caption and its line, the middles
    of their boxes from the bubble's bottom left corner, in the layer's
    units as the player sees them: the caption along the top of the plate,
    the line's first row below it. */
const Ogre::Vector2 kCollapsedCaptionAt(169.0f, 52.0f);
const Ogre::Vector2 kCollapsedLineAt(195.0f, -36.0f);
} // namespace

bool TutorialHintWidget::hitTest(float x, float y)
{
    return getRootElement() && getRootElement()->containsPoint(x, y);
}

void TutorialHintWidget::onCreate()
{
    const std::string prefix = std::string("tut_") + tutorialSide(mSide) + "t";
    VelGui::Element* root = getRootElement();
    root->setVisible(false);
    mpBubble = requireTutorialElement(root, prefix);
    requireTutorialElement(root, "btn_" + prefix);
    mpButton = createButton(this, "btn_" + prefix, kButtonTag);
    mpCaption = VelGui::toTextElement(requireTutorialElement(root, prefix + "_txt1"));
    mpText = VelGui::toTextElement(requireTutorialElement(root, prefix + "_txt2"));
    // Both looks are pictures of the layer: a layout without them is refused now, not at the first task.
    requireTutorialElement(root, kButtonIdle);
    requireTutorialElement(root, kButtonHover);
    mOpenCaptionAt = mpCaption->getPosition();
    mOpenLineAt = mpText->getPosition();
    mOpenCaptionScale = mpCaption->getPane()->getScale();
    mOpenLineScale = mpText->getPane()->getScale();
}

void TutorialHintWidget::onControlClicked(VelGui::Control* control)
{
    if (control == mpButton)
        collapse();
}

void TutorialHintWidget::onMouseEnter()
{
    if (!mCollapsed)
        return;
    getRootElement()->playAnimation(kShowBubble, false);
    mShownByHover = true;
    showCollapsedLook(false);
}

void TutorialHintWidget::onMouseLeave()
{
    if (!mShownByHover)
        return;
    getRootElement()->playAnimation(kHideBubble, false);
    mShownByHover = false;
    showCollapsedLook(true);
}

void TutorialHintWidget::onShown()
{
    mCollapsed = false;
    mShownByHover = false;
    mUnderModal = false;
    showCollapsedLook(false);
    mpButton->setVisible(true);
    mpButton->setEnabled(true);
}

void TutorialHintWidget::setTexts(const std::string& caption, const std::string& text)
{
    mLineText = text;
    showCollapsedLook(false);
    mpCaption->setText(caption);
    mpText->setText(text);
    mpCaption->setVisible(true);
    mpText->setVisible(true);
    // The bubble is left to the widget's show: made visible here, it would skip its show animation
    // and stay at the faded end of its last hide.
}

void TutorialHintWidget::setNextLook(bool next)
{
    VelGui::Element* root = getRootElement();
    VelGui::toPictureElement(root->findInLayer(kButtonIdle))->setPicture(next ? kNextHoverPicture : kCloseHoverPicture);
    VelGui::toPictureElement(root->findInLayer(kButtonHover))->setPicture(next ? kNextPicture : kClosePicture);
}

void TutorialHintWidget::collapse()
{
    if (mCollapsed)
        return;
    getRootElement()->playAnimation(kHideBubble, false);
    mCollapsed = true;
    mShownByHover = false;
    mpButton->setEnabled(false);
    mpButton->setVisible(false);
    showCollapsedLook(true);
    // The bubble stays on screen, shrunk: for its listeners the text was closed all the same.
    const std::vector<VelGui::WidgetListener*> listeners = getListeners();
    for (VelGui::WidgetListener* listener : listeners)
        listener->onWidgetHidden(this);
    onHidden();
}

void TutorialHintWidget::collapseUnderModal()
{
    if (mCollapsed)
        return;
    getRootElement()->playAnimation(kHideBubble, false);
    mCollapsed = true;
    mShownByHover = false;
    mUnderModal = true;
    mpButton->setEnabled(false);
    mpButton->setVisible(false);
    showCollapsedLook(true);
}

void TutorialHintWidget::openAfterModal()
{
    if (!mUnderModal)
        return;
    if (!mShownByHover)
        getRootElement()->playAnimation(kShowBubble, false);
    mCollapsed = false;
    mShownByHover = false;
    mUnderModal = false;
    mpButton->setVisible(true);
    mpButton->setEnabled(true);
    showCollapsedLook(false);
}

void TutorialHintWidget::update(float dt)
{
    if (mCollapsedLook)
        keepCollapsedLookReadable();
    // A timed text counts its time only while it is open to be read.
    runTutorialTimer(*this, mpBubble, mTimer, mCollapsed ? 0.0f : dt);
}

void TutorialHintWidget::showCollapsedLook(bool collapsed)
{
    if (collapsed == mCollapsedLook)
        return;
    mCollapsedLook = collapsed;
    if (collapsed)
    {
        mpText->setText(TextUtils::translate(kCollapsedKey));
        keepCollapsedLookReadable();
        return;
    }
    mpText->setText(mLineText);
    mpCaption->setPosition(mOpenCaptionAt);
    mpText->setPosition(mOpenLineAt);
    mpCaption->setScale(mOpenCaptionScale);
    mpText->setScale(mOpenLineScale);
}

void TutorialHintWidget::keepCollapsedLookReadable()
{
    // The plate shrinks with the layout's animation, and everything on it
    // with it: the caption and the line keep the size they have open, and
    // stand where the shrunk plate has room for them.
    const Ogre::Vector2 plate = mpBubble->getPane()->getScale();
    if (plate.x <= 0.0f || plate.y <= 0.0f)
        return;
    mpCaption->setScale(mOpenCaptionScale / plate);
    mpText->setScale(mOpenLineScale / plate);
    mpCaption->setPosition(kCollapsedCaptionAt / plate);
    mpText->setPosition(kCollapsedLineAt / plate);
}

} // namespace Game
