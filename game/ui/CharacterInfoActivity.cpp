/*
 * Turns the selected worker's traits into texts and numbers ready to show, and steps the selection
 * through the work manager's order. The getters ask the tool again through getTraits(), so nothing
 * is cached and a change of worker shows at the next call. Attribute and skill numbers pass a
 * range assertion before they become enum values. A step only changes the tool's selection; the
 * caller must read the texts again.
 */
#include "game/ui/CharacterInfoActivity.h"

#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "game/ui/SelectionTool.h"
#include "game/work/WorkManager.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

namespace
{
/// The three attributes the window lists, by their number 1 to 3.
CharacterAttributeType attributeType(int attribute)
{
    QOR_ASSERT(attribute >= CA_STRENGTH && attribute <= CA_VITALITY);
    return static_cast<CharacterAttributeType>(attribute);
}

// Skills count from 0, unlike the attributes; S_NONE itself is out of range.
SkillType skillType(int skill)
{
    QOR_ASSERT(skill >= S_TILTH && skill < S_NONE);
    return static_cast<SkillType>(skill);
}
}

std::string bonusText(int sum)
{
    // CharacterInfoWidget::refresh() compares with this exact "+0" to pick the bonus colour, so
    // the two literals must stay the same.
    return sum == 0 ? "+0" : TextUtils::formatSigned(sum);
}

CharacterInfoActivity::CharacterInfoActivity(SelectionTool* tool, WorkManager* workManager)
    : mpTool(tool), mpWorkManager(workManager)
{
    QOR_ASSERT(tool);
    QOR_ASSERT(workManager);
}

const CharacterTraits& CharacterInfoActivity::getTraits() const
{
    // Null when no worker is selected, so a caller has to check first, as
    // CharacterInfoWidget::update() does.
    const CharacterTraits* traits = mpTool->getSelectedWorkerTraits();
    QOR_ASSERT(traits);
    return *traits;
}

std::string CharacterInfoActivity::getNameText() const
{
    return getTraits().getName();
}

std::string CharacterInfoActivity::getAgeText() const
{
    return TextUtils::translate("character/age") + ": " +
           TextUtils::translate("age/" + GameEnums::ageTypeName(getTraits().getAgeGroup()));
}

std::string CharacterInfoActivity::getRoleText() const
{
    return TextUtils::translate(std::string("character/") + GameEnums::characterRoleName(getTraits().getRole()));
}

std::string CharacterInfoActivity::getAttributeText(int attribute) const
{
    const CharacterTraits& traits = getTraits();
    switch (attributeType(attribute))
    {
    case CA_STRENGTH:
        return std::to_string(traits.getStrength());
    case CA_DEXTERITY:
        return std::to_string(traits.getDexterity());
    // attributeType() has asserted 1 to 3, so vitality is what remains here.
    default:
        return std::to_string(traits.getVitality());
    }
}

std::string CharacterInfoActivity::getAttributeModifierText(int attribute) const
{
    return bonusText(getTraits().getModifierSum(attributeType(attribute)));
}

std::string CharacterInfoActivity::getMoraleText() const
{
    return std::to_string(getTraits().getMorale());
}

int CharacterInfoActivity::getSkillLevel(int skill) const
{
    return getTraits().getSkillLevel(skillType(skill));
}

float CharacterInfoActivity::getSkillProgress(int skill) const
{
    return getTraits().getSkillProgress(skillType(skill));
}

void CharacterInfoActivity::selectNextWorker()
{
    selectWorker(true);
}

void CharacterInfoActivity::selectPreviousWorker()
{
    selectWorker(false);
}

void CharacterInfoActivity::selectWorker(bool next)
{
    Worker* selected = mpTool->getSelectedWorker();
    Worker* other = next ? mpWorkManager->getNextWorker(selected) : mpWorkManager->getPreviousWorker(selected);
    // With no other worker to go to, the selection and the camera stay as they are.
    if (!other || other == selected)
        return;
    mpTool->selectWorker(other, false, true);
}

} // namespace Game
