/*
 * Carries the refunds for clearing one tile content from the moment they are worked out to the
 * moment they are paid. A caller can ask whether the content calls for a question, open that
 * question as a dialog, and on a yes call destroy(), which books the stored amounts and removes
 * the plan. The record is spent after that, as its target is null.
 */
#include "game/ui/DestructionRecord.h"

#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/design/GameEnums.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/play/UIActivityFactory.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

namespace
{

/// The dialog mode of a yes/no question.
const int kDestroyQuestionDialog = 1;

} // namespace

DestructionRecord::DestructionRecord(TileContent* target, int planRefund, int homeRefund)
    : mPlanRefund(planRefund), mHomeRefund(homeRefund), mpTarget(target)
{
}

bool DestructionRecord::hasContent() const
{
    const TileContent* pTileContent = mpTarget;
    QOR_ASSERT(pTileContent);
    // Animals bought into a corral are no choice the corral holds, yet they go with it.
    return pTileContent->getProperties() != nullptr || TileContent::hasHomeAnimals(pTileContent);
}

std::string DestructionRecord::getDestroyQuestion() const
{
    QOR_ASSERT(mpTarget);
    const TileContentType type = mpTarget->getType();
    if (type != TC_CORRAL && type != TC_COOP)
        return TextUtils::translate("dialog/destroy/norefund_query");
    // With 1200 for the animals and 500 for the plan, $CASH reads 1200 and $TOTAL 1700, both with
    // their thousands grouped. The stored refunds are used, so the question names the same sums
    // destroy() books.
    if (TileContent::hasHomeAnimals(mpTarget))
        return TextUtils::translateWithValues(
            "dialog/destroy/animals_query", {{"$CASH", TextUtils::formatThousandsInText(mHomeRefund)},
                                             {"$TOTAL", TextUtils::formatThousandsInText(mHomeRefund + mPlanRefund)}});
    return TextUtils::translateWithValues("dialog/destroy/refund_query",
                                          {{"$CASH", TextUtils::formatThousandsInText(mPlanRefund)}});
}

void DestructionRecord::askDestroyConfirmation(DialogListener* listener, UIActivityFactory* factory) const
{
    QOR_ASSERT(factory);
    factory->openDialog(kDestroyQuestionDialog, getDestroyQuestion(), listener);
}

void DestructionRecord::destroy(Farm* pFarm)
{
    QOR_ASSERT(mpTarget);
    QOR_ASSERT(pFarm);
    ScenarioState& state = *pFarm->getState();
    state.addIncome(C_VOID, mPlanRefund);
    state.addIncome(C_LIVESTOCK, mHomeRefund);
    // The local copy keeps the target reachable for getPlan() once the member is cleared. A second
    // destroy() on the same record stops at the assertion above.
    TileContent* target = mpTarget;
    // The plan takes its content with it: nothing may reach it through the record afterwards.
    mpTarget = nullptr;
    pFarm->getTileContentManager()->removePlan(target->getPlan());
}

} // namespace Game
