/*
 * Derives the window's texts from whatever animal the tool has selected at the time of the call,
 * keeping no copy. Each text goes through getTraits, which asserts a selection, so callers check
 * for one first; the stepping calls tolerate having none.
 */
#include "game/ui/AnimalInfoActivity.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalManager.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/Corral.h"
#include "game/content/TileContentCommon.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameRules.h"
#include "game/ui/SelectionTool.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

namespace
{
const Language& language()
{
    const Language* language = TextUtils::getLanguage();
    QOR_ASSERT(language);
    return *language;
}
}

AnimalInfoActivity::AnimalInfoActivity(SelectionTool* tool, AnimalManager* animalManager)
    : mpTool(tool), mpAnimalManager(animalManager)
{
    QOR_ASSERT(tool);
    QOR_ASSERT(animalManager);
}

// A missing animal and an animal without traits end in the same assertion.
const AnimalTraits& AnimalInfoActivity::getTraits() const
{
    const Animal* animal = mpTool->getSelectedAnimal();
    const AnimalTraits* pAnimalTraits = animal ? animal->getTraits() : nullptr;
    QOR_ASSERT(pAnimalTraits);
    return *pAnimalTraits;
}

void AnimalInfoActivity::selectNextAnimal()
{
    selectAnimal(true);
}

void AnimalInfoActivity::selectPreviousAnimal()
{
    selectAnimal(false);
}

void AnimalInfoActivity::selectAnimal(bool next)
{
    Animal* selected = mpTool->getSelectedAnimal();
    if (!selected)
        return;
    // The manager's list holds traits, so the animal is reached through their owner. No neighbour,
    // no owner or the same animal again, as may happen on a farm with one animal, leaves selection
    // and camera alone.
    AnimalTraits* traits =
        next ? mpAnimalManager->getNextAnimalTraits(selected) : mpAnimalManager->getPreviousAnimalTraits(selected);
    Animal* other = traits ? traits->owner : nullptr;
    if (!other || other == selected)
        return;
    // Selecting comes first, since the focus call acts on the current selection.
    mpTool->selectAnimal(other);
    mpTool->focusSelectedAnimal();
}

void AnimalInfoActivity::startMoving()
{
    mpTool->startMovingSelectedAnimal();
}

const ContentTypeInfo* AnimalInfoActivity::getContentTypeInfo() const
{
    // The traits' type name is the key into the design data.
    const ContentTypeInfo* pContentTypeInfo = GameDesignData::single().getContentType(getTraits().getTypeName());
    QOR_ASSERT(pContentTypeInfo);
    return pContentTypeInfo;
}

std::string AnimalInfoActivity::getNameText() const
{
    return TileContentCommon::getContentName(language(), getContentTypeInfo()->name);
}

std::string AnimalInfoActivity::getInfoText() const
{
    return TileContentCommon::getContentInfo(language(), getContentTypeInfo()->name);
}

std::string AnimalInfoActivity::getPriceText() const
{
    return std::to_string(GameRules::getContentPrice(getContentTypeInfo(), getTraits().level));
}

// The order of the checks sets the priority: a top-level animal in a full corral reads as ready to
// sell, not as crowded.
std::string AnimalInfoActivity::getStatusText() const
{
    const AnimalTraits& traits = getTraits();
    // Needs no null check, as getTraits has already asserted the selection.
    const Animal* animal = mpTool->getSelectedAnimal();
    const Corral* pCorral = dynamic_cast<const Corral*>(animal->getHome());
    QOR_ASSERT(pCorral);
    if (traits.level == AnimalTraits::kMaxLevel)
        return TextUtils::translate("win/animalinfo/status/sell");
    if (pCorral->isFull())
        return TextUtils::translate("win/animalinfo/status/fullcorral");
    const AnimalWork* work = animal->getAnimalWork();
    // An animal without a work object gets the empty text, just like one whose job is still open.
    if (work && !work->hasJob())
        return TextUtils::translate("win/animalinfo/status/happy");
    return "";
}

} // namespace Game
