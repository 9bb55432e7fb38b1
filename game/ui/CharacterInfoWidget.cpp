/*
 * Fills the character window from its view-model and turns button clicks into steps between
 * workers. onCreate() looks up the layout's elements by name and keeps them in lists whose order
 * refresh() relies on, so it has to run before the window opens. refresh() then rewrites the whole
 * window on opening, on an update while shown and after a step, which is how a selection made
 * elsewhere reaches it. The window closes itself once the selected worker is gone.
 */
#include "game/ui/CharacterInfoWidget.h"

#include "game/ui/CharacterInfoActivity.h"
#include "game/ui/SelectionTool.h"
#include "gui/Control.h"
#include "gui/Element.h"

#include <OgreColourValue.h>
#include <OgreVector.h>

namespace Game
{

namespace
{
// onCreate() gives these tags to the buttons and onControlClicked() switches on them.
enum CharacterInfoTag
{
    kCharacterClose = 0,
    kNextWorker = 1,
    kPreviousWorker = 2,
};

/// The window's ink, and a bonus's green: the layout's colours of a figure and of a bonus.
const Ogre::ColourValue kPlainTop(70 / 255.0f, 45 / 255.0f, 20 / 255.0f);
// Ogre's colour channels run from 0 to 1, hence the division: 59 becomes about 0.231.
const Ogre::ColourValue kPlainBottom(59 / 255.0f, 38 / 255.0f, 17 / 255.0f);
const Ogre::ColourValue kBonusTop(30 / 255.0f, 120 / 255.0f, 30 / 255.0f);
const Ogre::ColourValue kBonusBottom(25 / 255.0f, 102 / 255.0f, 25 / 255.0f);

/// Empty, half and full: the star row of a skill level.
const std::vector<std::string>& starNames()
{
    static const std::vector<std::string> names = {"interface_icon_star_3", "interface_icon_star_2",
                                                   "interface_icon_star_1"};
    return names;
}
}

void CharacterInfoWidget::onCreate()
{
    for (const auto& button :
         {std::make_pair("btn_charinfcls", kCharacterClose), std::make_pair("btnt_charnxt", kNextWorker),
          std::make_pair("btnt_charprv", kPreviousWorker)})
        showButton(createButton(this, button.first, button.second));
    mpName = findWindowText(*this, "charinfo_name");
    mpAge = findWindowText(*this, "con_charnfo_txt1");
    mpRole = findWindowText(*this, "con_charnfo_txt2");
    for (int k = 1; k <= kSkills; ++k)
    {
        // Layout names count from 1, the lists from 0: star 3 of skill 2 is "charinfo_s2img3",
        // kept in mStars[1][2].
        const std::string skill = "charinfo_s" + std::to_string(k);
        std::vector<VelGui::PictureElement*> stars;
        for (int i = 1; i <= kStars; ++i)
            stars.push_back(findWindowPicture(*this, skill + "img" + std::to_string(i)));
        mStars.push_back(stars);
        mSkillBars.push_back(findWindowElement(*this, skill + "prg"));
    }
    // The extra value after the attributes is morale, which has no bonus beside it; refresh()
    // fills it as mValues[kAttributes].
    for (int j = 1; j <= kAttributes + 1; ++j)
        mValues.push_back(findWindowText(*this, "charinfo_a" + std::to_string(j) + "val"));
    for (int j = 1; j <= kAttributes; ++j)
        mBonuses.push_back(findWindowText(*this, "charinfo_a" + std::to_string(j) + "bon"));
}

CharacterInfoActivity& CharacterInfoWidget::activity() const
{
    return *getActivitySecure<CharacterInfoActivity>();
}

void CharacterInfoWidget::refresh()
{
    const CharacterInfoActivity& info = activity();
    mpName->setText(info.getNameText());
    mpAge->setText(info.getAgeText());
    mpRole->setText(info.getRoleText());
    for (int k = 0; k < kSkills; ++k)
    {
        VelGui::setLevelPictures(starNames(), mStars[k], info.getSkillLevel(k));
        // The progress is the bar's horizontal scale, so 0.25 draws it at a quarter of its width.
        mSkillBars[k]->setScale(Ogre::Vector2(info.getSkillProgress(k), 1.0f));
    }
    for (int j = 0; j < kAttributes; ++j)
    {
        // The view-model numbers attributes from 1 but skills from 0, hence j + 1 here and plain k
        // above.
        mValues[j]->setText(info.getAttributeText(j + 1));
        const std::string bonus = info.getAttributeModifierText(j + 1);
        mBonuses[j]->setText(bonus);
        // No bonus reads in the window's ink, as plainly as the figure beside it; a bonus stands out in green.
        const bool none = bonus == "+0";
        mBonuses[j]->setTopColour(none ? kPlainTop : kBonusTop);
        mBonuses[j]->setBottomColour(none ? kPlainBottom : kBonusBottom);
    }
    mValues[kAttributes]->setText(info.getMoraleText());
}

void CharacterInfoWidget::onOpen()
{
    refresh();
    mFrames.on();
}

void CharacterInfoWidget::onClose()
{
    mFrames.off();
}

void CharacterInfoWidget::onShown()
{
    announceWindowOpened(getName());
}

void CharacterInfoWidget::update(float)
{
    // The view-model is tested before activity() dereferences it below.
    if (!isShown() || !getActivity())
        return;
    // The worker went away (he left the farm): there is nobody to show.
    if (!activity().getTool()->getSelectedWorkerTraits())
    {
        close();
        // Leaves before refresh(), whose getTraits() asserts when nobody is selected.
        return;
    }
    refresh();
}

void CharacterInfoWidget::onControlClicked(VelGui::Control* control)
{
    switch (control->getTag())
    {
    case kCharacterClose:
        close();
        return;
    case kNextWorker:
        activity().selectNextWorker();
        break;
    case kPreviousWorker:
        activity().selectPreviousWorker();
        break;
    default:
        return;
    }
    // Shows the new worker at once instead of at the next update.
    if (isShown())
        refresh();
}

} // namespace Game
