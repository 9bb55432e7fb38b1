/*
 * Fills and serves a panel about the one animal the manager tool has selected. Opening reads name,
 * icon, fitness and sex from the tool once; the code here does not refresh them before the next
 * opening. Clicks arrive by button tag and become commands to the tool, with the sale passing a
 * check that can refuse it. No pointer to the animal is kept: the tool is asked for the selection
 * whenever it is needed.
 */
#include "game/tool/SelectedAnimalWidget.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalWork.h"
#include "game/tool/ManagerTool.h"
#include "game/ui/Interface.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <vector>

namespace Game
{

namespace
{
const std::vector<std::string> kGradePictures = {"interface_icon_animalgrade_3", "interface_icon_animalgrade_2",
                                                 "interface_icon_animalgrade_1"};
const char* const kAnimalWindow = "animal_info";
const char* const kJobWindow = "job_info";
} // namespace

const char* const SelectedAnimalWidget::kName = "tool_manager_animal";

// An animal without work counts as free, so the work is tested for null before its progress. Work
// that exists but is not in progress does not stop a sale; a lock does in either case.
bool SelectedAnimalWidget::canSell(const Animal& animal)
{
    const AnimalWork* work = animal.getAnimalWork();
    return !(work && work->isInProgress()) && !animal.isLocked();
}

ManagerTool* SelectedAnimalWidget::tool() const
{
    return getActivitySecure<ManagerTool>();
}

VelGui::Element* SelectedAnimalWidget::element(const std::string& name) const
{
    return getRootElement()->findInLayer(name);
}

void SelectedAnimalWidget::onCreate()
{
    createButton(this, "btn_animmove", T_MOVE);
    createButton(this, "btn_animdet", T_DETAILS);
    // The animal's window has its own "btn_animsell": one layout holds each name once.
    createButton(this, "btn_anisell", T_SELL);
    createButton(this, "btn_animcls", T_CLOSE);
}

void SelectedAnimalWidget::onOpen()
{
    ManagerTool* manager = tool();
    const Animal* selected = manager->getSelectedAnimal();
    // A missing selection and missing traits both end as null here, so one assertion covers both.
    const AnimalTraits* pTraits = selected ? selected->getTraits() : nullptr;
    QOR_ASSERT(pTraits);
    VelGui::setElementText(element("con_anim_name"),
                           TextUtils::translate("content/" + manager->getSelectedAnimalTypeName()));
    VelGui::toPictureElement(element("con_anim_img"))->setPicture(manager->getSelectedAnimalIconName().c_str());
    // The sign is turned twice: a fitness of 4 from the tool is -4 here, passes the range check
    // and becomes grade 4 below. The tool's value must therefore lie in 0..6.
    const int fitness = -manager->getSelectedAnimalFitness();
    QOR_ASSERT(((fitness) >= (-6)) && ((fitness) <= (0)));
    std::vector<VelGui::PictureElement*> stars;
    for (int i = 1; i <= 3; ++i)
        stars.push_back(VelGui::toPictureElement(element("con_anim_grd" + std::to_string(i))));
    mGrade = -fitness;
    VelGui::setLevelPictures(kGradePictures, stars, mGrade);
    VelGui::toPictureElement(element("con_anim_sex"))
        ->setPicture(manager->isSelectedAnimalMale() ? "interface_catalogue_sex_male"
                                                     : "interface_catalogue_sex_female");
}

void SelectedAnimalWidget::onClose()
{
    // The info window shows the selection this panel stands for, so it goes with the panel.
    if (Interface* ui = tool()->getInterface())
    {
        ui->closeWindow(kAnimalWindow);
        ui->clearHint();
    }
}

void SelectedAnimalWidget::onControlClicked(VelGui::Control* control)
{
    ManagerTool* manager = tool();
    switch (control->getTag())
    {
    case T_MOVE:
        manager->startMovingSelectedAnimal();
        break;
    case T_DETAILS:
        QOR_ASSERT(manager->getSelectedAnimal());
        manager->toggleAnimalInfo();
        break;
    case T_SELL:
        sell();
        break;
    case T_CLOSE:
        manager->deselectAnimal();
        break;
    default:
        break;
    }
}

void SelectedAnimalWidget::sell()
{
    ManagerTool* manager = tool();
    const Animal* pAnimal = manager->getSelectedAnimal();
    QOR_ASSERT(pAnimal);
    // A worker at the animal's work, or the animal held: the sale is refused without a word.
    if (!canSell(*pAnimal))
        return;
    Interface* ui = manager->getInterface();
    ui->clearHint();
    ui->closeWindow(kJobWindow);
    // The tool drops the selection and closes this panel with it.
    manager->sellSelectedAnimal();
}

} // namespace Game
