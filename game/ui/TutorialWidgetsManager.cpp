/*
 * Drives the tutorial's text bubble and acknowledgement mark and turns their hiding into events
 * for its listeners. Tasks call showTask, hideText and showOk; a hide with true comes back through
 * onWidgetHidden, which tells the listeners which of the two went, while a hide with false stays
 * silent. The modal callbacks shrink and reopen the bubble and, once drawUnderModalWindows was
 * called, switch the layer's priority.
 */
#include "game/ui/TutorialWidgetsManager.h"

#include "game/ui/TutorialHintWidget.h"
#include "game/ui/TutorialOkWidget.h"
#include "gui/Element.h"
#include "gui/OgLayer.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <vector>

namespace Game
{

TutorialWidgetsManager::TutorialWidgetsManager(TutorialHintWidget* text, TutorialOkWidget* ok,
                                               VelGui::WidgetManager* widgets)
    : mpTutorialWidgetLeft(text), mpTutorialOkWidgetLeft(ok), mpWidgets(widgets)
{
    QOR_ASSERT(mpTutorialWidgetLeft);
    QOR_ASSERT(mpTutorialOkWidgetLeft);
    mpTutorialWidgetLeft->addListener(this);
    mpTutorialOkWidgetLeft->addListener(this);
    if (mpWidgets)
        mpWidgets->addEventListener(this);
}

TutorialWidgetsManager::~TutorialWidgetsManager()
{
    // The widgets and their manager outlive the interface that owns us.
    mpTutorialWidgetLeft->removeListener(this);
    mpTutorialOkWidgetLeft->removeListener(this);
    if (mpWidgets)
        mpWidgets->removeEventListener(this);
}

void TutorialWidgetsManager::showTask(const std::string& captionKey, const std::string& textKey, bool timed, bool next)
{
    // Both go silently: a notified hide would report a close or a next that the player did not
    // cause.
    if (mpTutorialWidgetLeft->isShown())
        mpTutorialWidgetLeft->hide(false);
    if (mpTutorialOkWidgetLeft->isShown())
        mpTutorialOkWidgetLeft->hide(false);
    const std::string caption =
        captionKey.empty() ? std::string() : TextUtils::translate("tutorial/caption/" + captionKey);
    const std::string text = textKey.empty() ? std::string() : TextUtils::translate("tutorial/text/" + textKey);
    mpTutorialWidgetLeft->setTexts(caption, text);
    // Set for untimed tasks too: 0 clears what a timed task before it may have left.
    mpTutorialWidgetLeft->setTimer(timed ? kTimedTextSeconds : 0.0f);
    mpTutorialWidgetLeft->setNextLook(next);
    mpTutorialWidgetLeft->show(false);
    // A task that comes while a modal window is up (the next task after an acknowledgement, say) waits small
    // beside it: open, it would cover the window.
    if (mpWidgets && mpWidgets->hasExclusive())
        mpTutorialWidgetLeft->collapseUnderModal();
}

// When TutorialTask calls this, it has already hidden the text without notice, so the second hide
// is skipped; a mark still up is reported as run out before it shows anew.
void TutorialWidgetsManager::showOk()
{
    if (mpTutorialOkWidgetLeft->isShown())
        mpTutorialOkWidgetLeft->hide(true);
    if (mpTutorialWidgetLeft->isShown())
        mpTutorialWidgetLeft->hide(true);
    mpTutorialOkWidgetLeft->show(false);
    mpTutorialOkWidgetLeft->setTimer(kOkSeconds);
}

void TutorialWidgetsManager::hideText(bool notify)
{
    if (mpTutorialWidgetLeft->isShown())
        mpTutorialWidgetLeft->hide(notify);
}

void TutorialWidgetsManager::hideAll()
{
    if (mpTutorialWidgetLeft->isShown())
        mpTutorialWidgetLeft->hide(false);
    if (mpTutorialOkWidgetLeft->isShown())
        mpTutorialOkWidgetLeft->hide(false);
}

void TutorialWidgetsManager::update(float dt)
{
    // The mark goes first: while it shows, the text's timer stands still.
    if (mpTutorialOkWidgetLeft->isShown())
        mpTutorialOkWidgetLeft->update(dt);
    else if (mpTutorialWidgetLeft->isShown())
        mpTutorialWidgetLeft->update(dt);
}

void TutorialWidgetsManager::onMouseMoved(float x, float y)
{
    if (mpTutorialWidgetLeft->isShown())
        mpTutorialWidgetLeft->onMouseMoved(x, y);
}

void TutorialWidgetsManager::onWidgetHidden(VelGui::Widget* widget)
{
    // A copy, so a listener that adds or removes listeners during its call doesn't disturb the
    // loop.
    const std::vector<TutorialWidgetsListener*> listeners = getListeners();
    if (widget == mpTutorialWidgetLeft)
    {
        for (TutorialWidgetsListener* listener : listeners)
            listener->onTutorialClosed();
    }
    else if (widget == mpTutorialOkWidgetLeft)
    {
        for (TutorialWidgetsListener* listener : listeners)
            listener->onTutorialNext();
    }
    else
    {
        QOR_ASSERT(false);
    }
}

void TutorialWidgetsManager::drawUnderModalWindows(int priority)
{
    // Kept here and not in onModalBegin, so a second begin without an end between can't store the
    // lowered priority as the layer's own.
    mOwnPriority = layer()->priority;
    mUnderModalPriority = priority;
    mDrawsUnderModal = true;
}

VelGui::OgLayer* TutorialWidgetsManager::layer() const
{
    // The cast is unchecked, so the bubble's root must lie on an OgLayer.
    return static_cast<VelGui::OgLayer*>(mpTutorialWidgetLeft->getRootElement()->getLayer());
}

void TutorialWidgetsManager::onModalBegin()
{
    if (mDrawsUnderModal)
        layer()->priority = mUnderModalPriority;
    // A window the player opens does not read the lesson for him: it waits small, unread, and opens again
    // when the window goes.
    if (mpTutorialWidgetLeft->isShown())
        mpTutorialWidgetLeft->collapseUnderModal();
}

void TutorialWidgetsManager::onModalEnd()
{
    if (mDrawsUnderModal)
        layer()->priority = mOwnPriority;
    // A collapsed bubble still counts as shown, so one shrunk in onModalBegin is reached here; one
    // hidden meanwhile is left alone.
    if (mpTutorialWidgetLeft->isShown())
        mpTutorialWidgetLeft->openAfterModal();
}

} // namespace Game
