/*
 * Turns a dialog's yes into a call on the window that asked, either buying one item or clearing
 * the target; other results change nothing.
 */
#include "game/ui/CatalogDialogs.h"

#include "qor/QorAssert.h"

namespace Game
{

BuyDialogImpl::BuyDialogImpl(BuyPerformer* performer) : mpBuyPerformer(performer)
{
    QOR_ASSERT(mpBuyPerformer);
}

void BuyDialogImpl::onDialogResult(int result)
{
    if (result == DR_YES)
        mpBuyPerformer->perform(true, 1);
}

DestroyDialogImpl::DestroyDialogImpl(DestructionPerformer* performer) : mpDestructionPerformer(performer)
{
    QOR_ASSERT(mpDestructionPerformer);
}

void DestroyDialogImpl::onDialogResult(int result)
{
    if (result == DR_YES)
        mpDestructionPerformer->perform();
}

} // namespace Game
