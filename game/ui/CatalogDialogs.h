#pragma once

#include "game/play/DialogListener.h"

namespace Game
{

/// Carries out a purchase the player confirmed: the catalog.
class BuyPerformer
{
public:
    /// Buys count of the chosen item; the window closes after it when asked.
    virtual void perform(bool closeAfter, int count) = 0;

protected:
    ~BuyPerformer() = default;
};

/// Clears the target the player confirmed clearing: the catalog and the tile-content window.
class DestructionPerformer
{
public:
    virtual void perform() = 0;

protected:
    ~DestructionPerformer() = default;
};

/** The answer to "buy this instead?": yes buys one and closes the window.
    Made by its window and shared with the dialog that asks. */
class BuyDialogImpl : public DialogListener
{
public:
    /// Asserts "mpBuyPerformer".
    explicit BuyDialogImpl(BuyPerformer* performer);
    void onDialogResult(int result) override;

private:
    BuyPerformer* mpBuyPerformer; ///< the window; outlives us
};

/** The answer to "clear this?": yes clears. Made by its window and shared
    with the dialog that asks. */
class DestroyDialogImpl : public DialogListener
{
public:
    /// Asserts "mpDestructionPerformer".
    explicit DestroyDialogImpl(DestructionPerformer* performer);
    void onDialogResult(int result) override;

private:
    DestructionPerformer* mpDestructionPerformer; ///< the window; outlives us
};

} // namespace Game
