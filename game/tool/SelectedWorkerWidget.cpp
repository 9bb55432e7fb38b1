/*
 * Shows the selected worker's state and keeps it current while the panel is open. Opening joins
 * the per-frame list and resets the remembered levels; each frame then leads through update to
 * refresh, which reads the worker from the manager tool and rewrites a picture or text only when
 * it differs. Closing leaves the list again. Clicks become commands to the tool, and entering a
 * control shows the morale hint for the worker selected at that moment.
 */
#include "game/tool/SelectedWorkerWidget.h"

#include "game/core/GameplayHub.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "game/tool/ManagerTool.h"
#include "game/ui/Interface.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/Hint.h"
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "qor/QorAssert.h"

#include <algorithm>
#include <vector>

namespace Game
{

namespace
{
const std::vector<std::string> kFatiguePictures = {"interface_icon_fatigue_3", "interface_icon_fatigue_2",
                                                   "interface_icon_fatigue_1"};
const std::vector<std::string> kHungerPictures = {"interface_icon_hunger_3", "interface_icon_hunger_2",
                                                  "interface_icon_hunger_1"};
/// A morale of 0 stands in the middle of the pictures.
const int kMoraleMiddle = 6;
const char* const kWorkerWindow = "character_info";
} // namespace

const char* const SelectedWorkerWidget::kName = "tool_manager_worker";

// The sum is clamped after the shift: morale -2 gives picture 4, 0 gives 6, and 9 gives 15, which
// is held at 12. Anything below -6 shows picture 0.
std::string SelectedWorkerWidget::moralePicture(int morale)
{
    return "interface_icon_morale_" + std::to_string(std::min(std::max(morale + kMoraleMiddle, 0), kMoraleSteps));
}

// Covers a panel destroyed while still open, when onClose has not taken it off the per-frame list.
SelectedWorkerWidget::~SelectedWorkerWidget()
{
    mFrames.off();
}

ManagerTool* SelectedWorkerWidget::tool() const
{
    return getActivitySecure<ManagerTool>();
}

VelGui::Element* SelectedWorkerWidget::element(const std::string& name) const
{
    return getRootElement()->findInLayer(name);
}

void SelectedWorkerWidget::onCreate()
{
    createButton(this, "btn_chardet", T_DETAILS);
    createButton(this, "btn_charcls", T_CLOSE);
    createButton(this, "btn_charcenter", T_CENTER);
}

void SelectedWorkerWidget::onOpen()
{
    mFrames.on();
    // -1 lies outside the 0..6 that refresh accepts, so both rows of icons are set anew on each
    // opening, even if the new worker has the same levels as the last.
    mFatigue = mHunger = -1;
    refresh();
}

void SelectedWorkerWidget::onClose()
{
    if (Interface* ui = tool()->getInterface())
        ui->closeWindow(kWorkerWindow);
    mFrames.off();
}

void SelectedWorkerWidget::update(float)
{
    if (isShown() && getActivity())
        refresh();
}

void SelectedWorkerWidget::refresh()
{
    ManagerTool* manager = tool();
    const CharacterTraits* pTraits = manager->getSelectedWorkerTraits();
    QOR_ASSERT(pTraits);
    VelGui::TextElement* name = VelGui::toTextElement(element("con_char_name"));
    if (name->getText() != manager->getSelectedWorkerName())
        name->setText(manager->getSelectedWorkerName());
    showPortrait(manager->getSelectedWorkerKey());
    element("con_char_type")->setVisible(pTraits->getRole() == CR_LABOURER);

    const int fatigue = pTraits->getFatigueLevel();
    QOR_ASSERT(((fatigue) >= (0)) && ((fatigue) <= (6)));
    const int hunger = pTraits->getHunger();
    QOR_ASSERT(((hunger) >= (0)) && ((hunger) <= (6)));
    if (fatigue != mFatigue)
    {
        std::vector<VelGui::PictureElement*> icons;
        for (int i = 1; i <= 3; ++i)
            icons.push_back(VelGui::toPictureElement(element("con_char_fat" + std::to_string(i))));
        VelGui::setLevelPictures(kFatiguePictures, icons, fatigue);
        mFatigue = fatigue;
    }
    if (hunger != mHunger)
    {
        std::vector<VelGui::PictureElement*> icons;
        for (int i = 1; i <= 3; ++i)
            icons.push_back(VelGui::toPictureElement(element("con_char_hun" + std::to_string(i))));
        VelGui::setLevelPictures(kHungerPictures, icons, hunger);
        mHunger = hunger;
    }
    const int morale = pTraits->getMorale();
    VelGui::PictureElement* mood = VelGui::toPictureElement(element("btn_charmood_img"));
    // The picture is clamped but the number beside it is not: morale 9 shows picture 12, and the
    // text is set from 9.
    if (mood->getPicture() != moralePicture(morale))
        mood->setPicture(moralePicture(morale).c_str());
    VelGui::TextElement* moodText = VelGui::toTextElement(element("btn_charmood_txt"));
    if (moodText->getText() != std::to_string(morale))
        VelGui::setElementNumber(moodText, morale, false);
}

void SelectedWorkerWidget::showPortrait(const std::string& key)
{
    VelGui::PictureElement* portrait = VelGui::toPictureElement(element("con_char_img"));
    // The key is looked for in the atlas the portrait's own pane draws from; a failed cast leaves
    // null and counts as not drawn yet. refresh calls this every frame, so the portrait appears in
    // the first frame that finds its texture.
    const VelGui::OgPicture* pane = dynamic_cast<const VelGui::OgPicture*>(portrait->getPane());
    const VelGui::OgLayer* layer = dynamic_cast<const VelGui::OgLayer*>(portrait->getLayer());
    // The portrait manager draws a new worker's portrait a moment after he comes.
    const bool drawn =
        !key.empty() && pane && layer && layer->getRenderableLayer(pane->getAtlasIndex())->hasAtlasTexture(key);
    if (drawn && portrait->getPicture() != key)
        portrait->setPicture(key.c_str());
    // Hiding also covers the previous worker's picture, which stays set until the new texture
    // exists.
    portrait->setVisible(drawn);
}

void SelectedWorkerWidget::onControlEnter(VelGui::Control*)
{
    ManagerTool* manager = tool();
    // Set on every entry, since the selection may have changed since the last one. The interface
    // gets a pointer to the member, so the hint must outlive its showing.
    mEffectsHint.setTraits(manager->getSelectedWorkerTraits());
    if (Interface* ui = manager->getInterface())
        ui->showHint(&mEffectsHint, VelGui::GUI_HINT_CONTROL);
}

void SelectedWorkerWidget::onControlLeave(VelGui::Control*)
{
    if (Interface* ui = tool()->getInterface())
        ui->hideHint(VelGui::GUI_HINT_CONTROL);
}

void SelectedWorkerWidget::onControlClicked(VelGui::Control* control)
{
    ManagerTool* manager = tool();
    switch (control->getTag())
    {
    case T_DETAILS:
        QOR_ASSERT(manager->getSelectedWorker());
        manager->toggleWorkerInfo();
        break;
    case T_CLOSE:
        manager->deselectWorker();
        break;
    case T_CENTER:
        manager->focusSelectedWorker();
        break;
    default:
        break;
    }
}

} // namespace Game
