/*
 * Fills the tile-content window from its activity and carries out the clearing. onCreate() looks
 * up the layout's elements once, and onOpen() writes a snapshot of the content into them, setting
 * visibility both ways so that nothing stays from an earlier opening. A click on clear leads to
 * perform(), directly or through the confirmation dialog, and perform() destroys the content,
 * notifies the catalog and closes the window.
 */
#include "game/ui/TileContentWidget.h"

#include "game/design/DesignRecords.h"
#include "game/design/GameEnums.h"
#include "game/ui/CatalogActivity.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/Interface.h"
#include "game/ui/TileContentInfoActivity.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "qor/QorAssert.h"

#include <Ogre.h>

#include <algorithm>

namespace Game
{

namespace
{
/// Whole percent of growth that fill the bar.
const int kFullBarPercent = 100;
}

// The dialog is given this widget as its performer, which is how a confirmed question gets back to
// perform().
TileContentWidget::TileContentWidget(Interface& ui)
    : mUi(ui), mpDestroyDialog(std::make_shared<DestroyDialogImpl>(this))
{
}

TileContentWidget::~TileContentWidget() = default;

void TileContentWidget::onCreate()
{
    createButton(this, "btn_tcinfocls", TB_Close);
    mpClear = createButton(this, "btn_tcclr", TB_Clear);
    VelGui::Element* root = getRootElement();
    // A name missing from the layout asserts here, at creation, so onOpen() can use the pointers
    // without checks.
    const auto find = [root](const std::string& name) {
        VelGui::Element* element = root->findInLayer(name);
        QOR_ASSERT(element);
        return element;
    };
    mpType = find("con_tcinfo_txt");
    mpName = find("con_tcinfo_txt1");
    mpInfo = find("con_tcinfo_txt2");
    mpFitness = find("con_tcinfo_txt7");
    mpWeather = find("con_tcinfo_txt8");
    mpWork = find("con_tcinfo_txt9");
    mpRange = find("con_tcinfo_txt12");
    mpReason = find("con_tcinfo_clrt2");
    mpCrops = find("con_tcinfo_crops");
    mpQ1 = VelGui::requireElement(root, "con_tcinfo_q1", false);
    mpQ2 = VelGui::requireElement(root, "con_tcinfo_q2", false);
    mpQ3 = VelGui::requireElement(root, "con_tcinfo_q3", false);
    mpIconBack = VelGui::requireElement(root, "con_tcinfo_bg2", false);
    // These two are searched for beneath mpQ3, not in the whole layer, and the assert below checks
    // them together.
    mpGrowthBar = mpQ3->findChild("con_tcinfo_q3pro", true, false);
    mpGrowthText = mpQ3->findChild("con_tcinfo_q3val", true, false);
    QOR_ASSERT(mpGrowthBar && mpGrowthText);
    mpIcon = VelGui::toPictureElement(find("con_tcinfo_img"));
    // The names count from 1: "con_tcinfo_q2s1" to "con_tcinfo_q2s3". The pictures are appended,
    // so a second run would double the lists.
    for (int i = 1; i <= 3; ++i)
    {
        mQ1Pictures.push_back(VelGui::toPictureElement(find("con_tcinfo_q1s" + std::to_string(i))));
        mQ2Pictures.push_back(VelGui::toPictureElement(find("con_tcinfo_q2s" + std::to_string(i))));
    }
}

void TileContentWidget::onOpen()
{
    const TileContentInfoActivity* activity = getActivitySecure<TileContentInfoActivity>();
    VelGui::setElementText(mpType, activity->getTypeText());
    VelGui::setElementText(mpName, activity->getNameText());

    // An item is not enough: a coop's flock is an item too, but no crop, and gets the description
    // instead of the crop facts.
    const bool crop = activity->hasItem() && GameEnums::isCropContent(activity->getItem()->home);
    if (crop)
    {
        const ContentTypeInfo* pItem = activity->getItem();
        QOR_ASSERT(pItem);
        mpCrops->setVisible(true);
        VelGui::setElementText(mpRange, CatalogActivity::getRangeText(pItem));
        VelGui::setElementText(mpWeather, CatalogActivity::getWeatherText(pItem));
        VelGui::setElementText(mpWork, CatalogActivity::getWorkText(pItem));
        VelGui::setElementText(mpFitness, CatalogActivity::getFitnessText(pItem));
        mpCrops->playAnimation("a_cycle", true);
    }
    else
    {
        // An earlier opening for a crop may have left the animation running.
        mpCrops->stopAnimation();
        mpCrops->setVisible(false);
        VelGui::setElementText(mpInfo, activity->getInfoText());
    }
    mpInfo->setVisible(!crop);

    std::string icon;
    const bool withIcon = activity->getIconName(icon);
    mpIconBack->setVisible(withIcon);
    mpIcon->setVisible(withIcon);
    if (withIcon)
        mpIcon->setPicture(icon.c_str());

    const bool fitness = activity->isFitnessDisplayed();
    mpQ2->setVisible(fitness);
    for (VelGui::PictureElement* picture : mQ2Pictures)
        picture->setVisible(fitness);
    // The guard is required, since getFitness() asserts that a fitness is kept.
    if (fitness)
    {
        std::vector<std::string> names;
        for (int i = 1; i <= 6; ++i)
            names.push_back("interface_icon_fsquality_" + std::to_string(i));
        VelGui::setHalfStepPictures(names, mQ2Pictures, activity->getFitnessCapacity(), activity->getFitness());
    }

    // Hidden first, so that a content without a yield record does not keep the growth bar of the
    // one shown before.
    mpQ1->setVisible(false);
    mpQ3->setVisible(false);
    if (activity->hasFitnessRecord())
    {
        const int percent = activity->getProgressPercent();
        mpQ3->setVisible(true);
        // The width stops at the full bar while the text does not: 130 percent gives a scale of
        // 1.0 beside "130%", and 45 percent gives 0.45.
        mpGrowthBar->setScale(Ogre::Vector2(static_cast<float>(std::min(percent, kFullBarPercent)) * 0.01f, 1.0f));
        VelGui::setElementText(mpGrowthText, std::to_string(percent) + "%");
    }

    // The whole panel around the reason is switched, not just its text.
    VelGui::Element* reasonPanel = mpReason->getParent();
    if (activity->canClear())
    {
        showButton(mpClear);
        reasonPanel->setVisible(false);
        return;
    }
    hideButton(mpClear);
    reasonPanel->setVisible(true);
    std::string reason;
    // Clearing was refused above, so with a target this fills in the reason and returns true.
    // Passing true for browsing would yield an empty text and false.
    const bool withReason = activity->getClearDisabledReason(reason, false);
    mpReason->setVisible(withReason);
    if (withReason)
        VelGui::setElementText(mpReason, reason);
}

void TileContentWidget::onControlClicked(VelGui::Control* control)
{
    // The tag alone tells the two buttons apart; anything but TB_Close is treated as the clear
    // button.
    if (control->getTag() == TB_Close)
    {
        close();
        return;
    }
    const TileContentInfoActivity* activity = getActivitySecure<TileContentInfoActivity>();
    // A content with neither a choice nor animals is cleared without asking.
    if (activity->hasContent())
        activity->askDestroyConfirmation(mpDestroyDialog.get(), mUi.getUIActivityFactory());
    else
        perform();
}

void TileContentWidget::perform()
{
    TileContentInfoActivity* activity = getActivitySecure<TileContentInfoActivity>();
    // The destruction comes before both notices, so listeners that look at the farm find the
    // content already cleared.
    activity->destroy(activity->getFarm());
    CatalogWidget* pCatalogWidget = dynamic_cast<CatalogWidget*>(mUi.findWidget("catalog"));
    // The catalog widget must be registered even when the clearing did not start from it.
    QOR_ASSERT(pCatalogWidget);
    pCatalogWidget->notifyClosed();
    pCatalogWidget->notifyContentCleared();
    close();
}

} // namespace Game
