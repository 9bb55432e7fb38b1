// The coops' and corrals' share of the saved farm: what each keeps beside
// the content's base fields, copied into its record and taken back from a
// checked one.

#include "game/animal/Coop.h"
#include "game/animal/Corral.h"
#include "game/content/ContentRecords.h"

namespace Game
{

SavedContent* Coop::makeSavedKind(SavedRecordSet& records) const
{
    SavedCoop* saved = records.make<SavedCoop>();
    saved->guid = getGuid();
    saved->hunger = mHunger;
    saved->stage = mStage;
    saved->eggs = mEggs;
    return saved;
}

void Coop::takeSavedKind(const SavedContent& saved)
{
    const SavedCoop& coop = static_cast<const SavedCoop&>(saved);
    restoreGuid(coop.guid);
    restoreState(coop.hunger, coop.stage, coop.eggs);
}

SavedContent* Corral::makeSavedKind(SavedRecordSet& records) const
{
    SavedCorral* saved = records.make<SavedCorral>();
    saved->guid = getGuid();
    return saved;
}

void Corral::takeSavedKind(const SavedContent& saved)
{
    restoreGuid(static_cast<const SavedCorral&>(saved).guid);
}

} // namespace Game
