#pragma once

#include <string>

namespace Game
{
class DialogListener;
class Farm;
class TileContent;
class UIActivityFactory;

/** What clearing one tile content gives back: half the price of its plan,
    and what its home is worth (a coop's flock; a corral's herd when the
    catalog clears it), worked out when the window that may clear it
    opens. The catalog's and the tile-content window's view-models share
    it with the confirmation dialogs they open, so the answer clears the
    content the question was about. Main thread only. */
class DestructionRecord
{
public:
    DestructionRecord() = default;
    DestructionRecord(TileContent* target, int planRefund, int homeRefund);

    /** The target holds the player's choice of what it grows or keeps, or
        animals: clearing it then asks first. Asserts "pTileContent". */
    bool hasContent() const;
    /** The question before clearing: a corral or coop with animals names
        what the animals bring ("$CASH") and the whole refund ("$TOTAL"), one
        without animals the plan's refund ("$CASH"); any other kind says
        that nothing comes back. Amounts grouped by thousands. */
    std::string getDestroyQuestion() const;
    /// Opens the question as a yes/no dialog whose answer reaches the listener.
    void askDestroyConfirmation(DialogListener* listener, UIActivityFactory* factory) const;
    /** Books the plan's refund as income of commodity 0 and the home's as
        income of commodity 9, then removes the target's plan; the record
        then has no target. Asserts "mpTarget" and "pFarm". */
    void destroy(Farm* farm);

    TileContent* getTarget() const { return mpTarget; }
    int getPlanRefund() const { return mPlanRefund; }
    int getHomeRefund() const { return mHomeRefund; }

private:
    int mPlanRefund = 0;             ///< half the plan's price, truncated
    int mHomeRefund = 0;             ///< what the home's animals bring back
    TileContent* mpTarget = nullptr; ///< not owned; null once cleared
};

} // namespace Game
