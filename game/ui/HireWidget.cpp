/*
 * Looks up the window's elements at creation, fills them from the HireActivity at each opening,
 * and turns a click into a hire or a plain close. The texts, the stars and the button's state are
 * set only in onOpen(), so they do not follow changes made while the window is up.
 */
#include "game/ui/HireWidget.h"

#include "game/ui/HireActivity.h"
#include "gui/Control.h"
#include "gui/Element.h"

#include <string>

namespace Game
{

namespace
{
/// Empty, half and full: a skill level counts two to a star.
const std::vector<std::string> kStarPictures = {"interface_icon_star_3", "interface_icon_star_2",
                                                "interface_icon_star_1"};

VelGui::Element* shownElement(VelGui::Element* root, const std::string& name)
{
    VelGui::Element* element = VelGui::requireElement(root, name, false);
    element->setVisible(true);
    return element;
}
} // namespace

void HireWidget::onCreate()
{
    VelGui::Element* root = getRootElement();
    mpType = shownElement(root, "hirework_txt7");
    mpCount = shownElement(root, "hirework_txt8");
    mpWage = shownElement(root, "hirework_txt4");
    mpWageNote = shownElement(root, "hirework_txt5");
    // The layout numbers skills from 1, the code from 0: skill 0 with star 1 is "hirework_s1img1",
    // skill 4 with star 3 is "hirework_s5img3". Pictures are appended in star order, the order in
    // which onOpen() hands them on.
    for (int skill = 0; skill < kSkills; ++skill)
        for (int star = 1; star <= kStars; ++star)
            mStars[skill].push_back(VelGui::toPictureElement(
                shownElement(root, "hirework_s" + std::to_string(skill + 1) + "img" + std::to_string(star))));
    mpHire = createButton(this, "btnt_hireyes", T_HIRE);
    mpHire->setVisible(true);
    createButton(this, "btnt_hireno", T_CANCEL)->setVisible(true);
}

void HireWidget::onOpen()
{
    const HireActivity* activity = getActivitySecure<HireActivity>();
    VelGui::setElementText(mpType, activity->getTypeText());
    VelGui::setElementText(mpCount, activity->getCountText());
    VelGui::setElementText(mpWage, activity->getWageText());
    VelGui::setElementText(mpWageNote, activity->getWageNoteText());
    for (int skill = 0; skill < kSkills; ++skill)
        VelGui::setLevelPictures(kStarPictures, mStars[skill], activity->getSkillLevel(skill));
    // hire() does not compare the wage with the cash itself, so the button has to follow
    // canAfford().
    mpHire->setEnabled(activity->canAfford());
}

void HireWidget::onControlClicked(VelGui::Control* control)
{
    // Hire and cancel both end in close(); a control with another tag leaves the window open.
    if (control->getTag() == T_HIRE)
        getActivitySecure<HireActivity>()->hire();
    else if (control->getTag() != T_CANCEL)
        return;
    close();
}

} // namespace Game
