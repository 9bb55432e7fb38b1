/*
 * Shows the rows that the job log reports and turns a click on a row back into an index in the
 * log's event list. Between open and close the widget listens to the log: onJobLogChanged() fills
 * the slots and stores how many it used, and onControlClicked() reads that number to find the
 * event. Elements and buttons are found by slot number, which is also the button's tag.
 */
#include "game/tool/JobLogWidget.h"

#include "gui/Control.h"
#include "gui/Element.h"
#include "qor/QorAssert.h"

namespace Game
{

namespace
{
std::string slotName(const char* prefix, int slot)
{
    return prefix + std::to_string(slot);
}

} // namespace

const char* const JobLogWidget::kName = "tool_manager_jobs";

// The rows shown are the last events of the list: with 10 events and 4 rows, slot 0 gives 10 - 4 +
// 0 = 6 and slot 3 gives 9, the newest. rowsShown must not exceed eventCount, or the unsigned
// subtraction wraps around.
std::size_t JobLogWidget::eventIndexOfSlot(int slot, int rowsShown, std::size_t eventCount)
{
    QOR_ASSERT(slot >= 0 && slot < rowsShown && static_cast<std::size_t>(rowsShown) <= eventCount);
    return eventCount - static_cast<std::size_t>(rowsShown) + static_cast<std::size_t>(slot);
}

JobLogActivity* JobLogWidget::activity() const
{
    return getActivitySecure<JobLogActivity>();
}

VelGui::Element* JobLogWidget::row(int slot) const
{
    return getRootElement()->findInLayer(slotName("ind_work_0", slot));
}

void JobLogWidget::onCreate()
{
    for (int slot = 0; slot < cBarNum; ++slot)
    {
        VelGui::requireElement(getRootElement(), slotName("ind_work_0", slot), true);
        mpButtons[slot] = createButton(this, slotName("btne_ind_work_0", slot), slot);
    }
}

void JobLogWidget::onOpen()
{
    activity()->addJobLogListener(this);
    for (int slot = 0; slot < cBarNum; ++slot)
        row(slot)->setVisible(false);
    mRowsShown = 0;
}

void JobLogWidget::onClose()
{
    activity()->removeJobLogListener(this);
    for (int slot = 0; slot < cBarNum; ++slot)
        VelGui::hideElement(row(slot));
}

void JobLogWidget::onJobLogChanged(const std::vector<JobLogRow>& rows)
{
    const int num = static_cast<int>(rows.size());
    QOR_ASSERT(((num) >= (0)) && ((num) <= (cBarNum)));
    for (int i = 0; i < cBarNum; ++i)
    {
        if (i < num)
        {
            // The rows come newest first and are laid down in reverse: with 3 rows, rows[0] goes
            // to slot 2 and rows[2] to slot 0.
            const int slot = num - 1 - i;
            VelGui::showElementAgain(row(slot));
            // The log tells every frame: only what changed is set again.
            VelGui::TextElement* text =
                VelGui::toTextElement(getRootElement()->findInLayer(slotName("ind_work_val_0", slot)));
            if (text->getText() != rows[i].text)
                text->setText(rows[i].text);
            VelGui::PictureElement* picture =
                VelGui::toPictureElement(getRootElement()->findInLayer(slotName("ind_work_img_0", slot)));
            if (picture->getPicture() != rows[i].icon)
                picture->setPicture(rows[i].icon.c_str());
            if (!mpButtons[slot]->isEnabled())
                mpButtons[slot]->setEnabled(true);
        }
        else if (mpButtons[i]->isEnabled())
        {
            // An enabled button marks a slot that was in use until now, so an unused row is hidden
            // once and not again on each call.
            mpButtons[i]->setEnabled(false);
            VelGui::hideElement(row(i));
        }
    }
    mRowsShown = num;
}

void JobLogWidget::onControlClicked(VelGui::Control* control)
{
    const int tag = control->getTag();
    QOR_ASSERT(((tag) >= (0)) && ((tag) <= (cBarNum - 1)));
    // A row is only clickable while it shows an event: its place in the log counts from the oldest shown.
    if (tag >= mRowsShown)
        return;
    JobLogActivity* log = activity();
    log->goToEvent(eventIndexOfSlot(tag, mRowsShown, log->getEventManager().getEvents().size()));
}

} // namespace Game
