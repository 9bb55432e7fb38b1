/*
 * Copies the activity's texts into the window and turns button clicks into calls on the activity.
 * onCreate must have found the text elements before refresh runs; after that, opening, each frame
 * and each step between animals refresh them from the current selection.
 */
#include "game/ui/AnimalDetailInfoWidget.h"

#include "game/ui/AnimalInfoActivity.h"
#include "game/ui/SelectionTool.h"
#include "gui/Control.h"
#include "gui/Element.h"

namespace Game
{

namespace
{
// The tags tie the buttons made in onCreate to the cases in onControlClicked.
enum AnimalInfoTag
{
    kAnimalClose = 0,
    kNextAnimal = 1,
    kPreviousAnimal = 2,
    kMoveAnimal = 3,
    kSellAnimal = 4, ///< selling is the animal panel's; here the button does nothing
};
}

void AnimalDetailInfoWidget::onCreate()
{
    for (const auto& button :
         {std::make_pair("btn_aniinfocls", kAnimalClose), std::make_pair("btn_animnxt", kNextAnimal),
          std::make_pair("btn_animprv", kPreviousAnimal), std::make_pair("btn_animpck", kMoveAnimal),
          std::make_pair("btn_animsell", kSellAnimal)})
        showButton(createButton(this, button.first, button.second));
    mpName = findWindowText(*this, "con_aniinfo_txt1");
    mpInfo = findWindowText(*this, "con_aniinfo_txt2");
    mpStatus = findWindowText(*this, "con_aniinfo_txt3");
    mpPrice = findWindowText(*this, "con_aniinfo_txt5");
}

AnimalInfoActivity& AnimalDetailInfoWidget::activity() const
{
    return *getActivitySecure<AnimalInfoActivity>();
}

void AnimalDetailInfoWidget::refresh()
{
    const AnimalInfoActivity& info = activity();
    mpName->setText(info.getNameText());
    mpInfo->setText(info.getInfoText());
    mpStatus->setText(info.getStatusText());
    mpPrice->setText(info.getPriceText());
}

void AnimalDetailInfoWidget::onOpen()
{
    // Fills the texts before joining the frame list, so the window does not wait for its first
    // update to show them.
    refresh();
    mFrames.on();
}

void AnimalDetailInfoWidget::onClose()
{
    mFrames.off();
}

void AnimalDetailInfoWidget::update(float)
{
    if (!isShown() || !getActivity())
        return;
    // The animal went (sold, or deselected without the window hearing of it): nothing to show.
    if (!activity().getTool()->getSelectedAnimal())
    {
        // Closing has to come before refresh, because the activity asserts a selected animal when
        // it builds the texts.
        close();
        return;
    }
    refresh();
}

void AnimalDetailInfoWidget::onControlClicked(VelGui::Control* control)
{
    switch (control->getTag())
    {
    case kAnimalClose:
        close();
        return;
    case kNextAnimal:
        activity().selectNextAnimal();
        break;
    case kPreviousAnimal:
        activity().selectPreviousAnimal();
        break;
    case kMoveAnimal:
        activity().startMoving();
        // No refresh here: the hand-over may end the selection that the texts need.
        return;
    default:
        return;
    }
    // A step may have side effects on the window, and refresh needs the activity of an open one.
    if (isShown())
        refresh();
}

} // namespace Game
