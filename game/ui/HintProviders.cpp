/*
 * Supplies the values the hint bubbles draw and decides when a bubble has to be drawn again. The
 * update methods compare live values with the last remembered ones and raise the changed flag on a
 * difference. The tile-content hint remembers a value when the bubble takes it, while the animal
 * and worker hints remember it in update itself. The effects hint has no such check and lists the
 * morale effects when asked.
 */
#include "game/ui/HintProviders.h"

#include "game/animal/AnimalTraits.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "game/ui/TileContentInfoActivity.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

// ---------------------------------------------------------------- TileContentHint

TileContentHint::TileContentHint() = default;

// Defined here, where TileContentInfoActivity is a complete type: the unique_ptr has to delete it,
// and the header merely declares the class.
TileContentHint::~TileContentHint() = default;

void TileContentHint::setContent(Farm* farm, TileContent* content)
{
    if (mpTileContentInfoActivity)
        mpTileContentInfoActivity->setContent(content);
    else
        mpTileContentInfoActivity.reset(new TileContentInfoActivity(farm, content));
    // Cleared on each call, so setProduct(true) has to follow setContent, not precede it.
    mProduct = false;
}

std::string TileContentHint::getText() const
{
    QOR_ASSERT(mpTileContentInfoActivity);
    const TileContentInfoActivity& info = *mpTileContentInfoActivity;
    // A weedy patch takes no crop before its weeding ends; the catalog would only say that work is under way.
    if (info.isWaitingForWeeding())
        return info.getTypeText() + "\n" + TextUtils::translate("hint/weedfirst");
    // A field or patch without a crop says that every spring asks for one, also where a click would choose it.
    if (info.isWithoutCrop())
        return info.getTypeText() + "\n" + TextUtils::translate("hint/nocrop");
    // Tested after the weeding and the missing crop, which therefore win over the product line.
    if (mProduct)
        return info.getTypeText() + "\n" + TextUtils::translate("hint/product");
    if (info.hasItem())
    {
        // Two lines are all the bubble holds above its icons: a part-sown crop names itself and how much was
        // sown, a coop whose flock waits for a keeper names the flock and what it waits for.
        const std::string sowing = info.getSowingText();
        if (!sowing.empty())
            return info.getNameText() + "\n" + sowing;
        const std::string waiting = info.getKeeperWaitKey();
        if (!waiting.empty())
            return info.getNameText() + "\n" + TextUtils::translate(waiting);
        return info.getTypeText() + "\n" + info.getNameText();
    }
    return info.getTypeText();
}

std::string TileContentHint::takeText()
{
    return mLastText = getText();
}

bool TileContentHint::hasFitness() const
{
    QOR_ASSERT(mpTileContentInfoActivity);
    return mpTileContentInfoActivity->isFitnessDisplayed();
}

bool TileContentHint::hasProgress() const
{
    QOR_ASSERT(mpTileContentInfoActivity);
    return mpTileContentInfoActivity->hasFitnessRecord();
}

int TileContentHint::takeFitness()
{
    QOR_ASSERT(mpTileContentInfoActivity);
    return mLastFitness = mpTileContentInfoActivity->getFitness();
}

int TileContentHint::takeFitnessCapacity()
{
    QOR_ASSERT(mpTileContentInfoActivity);
    return mLastFitnessCapacity = mpTileContentInfoActivity->getFitnessCapacity();
}

int TileContentHint::takeProgressPercent()
{
    QOR_ASSERT(mpTileContentInfoActivity);
    return mLastProgress = mpTileContentInfoActivity->getProgressPercent();
}

void TileContentHint::update()
{
    QOR_ASSERT(mpTileContentInfoActivity);
    const TileContentInfoActivity& info = *mpTileContentInfoActivity;
    // Reads getText, as takeText would overwrite the remembered text and hide the change. Nothing
    // is remembered here, so the flag is raised at each update until the bubble has taken the new
    // values.
    if (getText() != mLastText)
        setChanged(true);
    // Compared only while there is a record, since the bubble does not take the percentage
    // otherwise and an outdated mLastProgress could keep asking for redraws.
    if (info.hasFitnessRecord() && info.getProgressPercent() != mLastProgress)
        setChanged(true);
    if (info.isFitnessDisplayed() &&
        (info.getFitness() != mLastFitness || info.getFitnessCapacity() != mLastFitnessCapacity))
        setChanged(true);
}

// ---------------------------------------------------------------- AnimalInfoHint

void AnimalInfoHint::update()
{
    QOR_ASSERT(mpAnimalTraits);
    // Remembered at once, so a step from level 1 to 2 raises the flag a single time.
    if (mpAnimalTraits->level != mLastValue)
    {
        mLastValue = mpAnimalTraits->level;
        setChanged(true);
    }
}

// ---------------------------------------------------------------- WorkerHint

void WorkerHint::update()
{
    QOR_ASSERT(mpCharacterTraits);
    const int fatigue = mpCharacterTraits->getFatigueLevel();
    const int hunger = mpCharacterTraits->getHunger();
    if (fatigue != mLastFatigue)
    {
        mLastFatigue = fatigue;
        setChanged(true);
    }
    // Checked apart from the fatigue, so when both change in one update both are remembered
    // together.
    if (hunger != mLastHunger)
    {
        mLastHunger = hunger;
        setChanged(true);
    }
}

// ---------------------------------------------------------------- EffectsHint

void EffectsHint::addEffect(EffectList& effects, const std::string& label, int value)
{
    effects.emplace_back(label, value);
}

// Appends without emptying the list. The order matters to the bubble's four rows: the environment
// and all three penalties would fill them, leaving the modifiers to count in the sum alone.
void EffectsHint::fillEffects(EffectList& effects) const
{
    QOR_ASSERT(mpTraits);
    const int environment = mpTraits->getEnvironmentMorale();
    if (environment > 0)
        addEffect(effects, TextUtils::translateSigned("hint/morale/env", environment), environment);
    const struct
    {
        const char* prefix;
        int value;
    } penalties[] = {
        {"hint/morale/fatigue", mpTraits->getFatigueMoraleEffect()},
        {"hint/morale/hunger", mpTraits->getHungerMoraleEffect()},
        {"hint/morale/starving", mpTraits->getStarvingMoraleEffect()},
    };
    // Zero adds no entry: fatigue -5 with hunger and starving at 0 appends one line.
    for (const auto& penalty : penalties)
        if (penalty.value < 0)
            addEffect(effects, TextUtils::translateSigned(penalty.prefix, penalty.value), penalty.value);
    // A morale modifier is listed whatever its sign, unlike the effects above; those of other
    // attributes are skipped.
    for (const std::unique_ptr<TraitModifier>& modifier : mpTraits->getModifiers())
        if (modifier->attribute == CA_MORALE)
            addEffect(effects, TextUtils::translate(modifier->hint), modifier->value);
}

} // namespace Game
