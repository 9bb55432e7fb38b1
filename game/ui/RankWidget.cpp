/*
 * Shows the current rank points, those of the next rank and the contents that rank unlocks.
 * onCreate looks the controls up by name and keeps them; onOpen reads the farm activity afresh at
 * each opening and fills them, so onCreate has to come first.
 */
#include "game/ui/RankWidget.h"

#include "game/content/TileContentCommon.h"
#include "game/design/DesignRecords.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/InfoWindows.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"

namespace Game
{

namespace
{
const int kRankClose = 0;
}

void RankWidget::onCreate()
{
    showButton(createButton(this, "btn_rankcls", kRankClose));
    mpPoints = findWindowText(*this, "con_rank_txt4");
    mpNextPoints = findWindowText(*this, "con_rank_txt5");
    mpNextCaption = findWindowElement(*this, "con_rank_txt6");
    for (int i = 1; i <= kUnlockRows; ++i)
    {
        // Control names count from 1 and mUnlocks from 0: "con_rankun1_txt" belongs to
        // mUnlocks[0].
        const std::string row = "con_rankun" + std::to_string(i);
        UnlockRow unlock;
        unlock.name = findWindowText(*this, row + "_txt");
        unlock.icon = findWindowPicture(*this, row + "_img");
        unlock.details = findWindowElement(*this, row + "_det");
        mUnlocks.push_back(unlock);
    }
}

void RankWidget::onOpen()
{
    const FarmCommonActivity& farm = *getActivitySecure<FarmCommonActivity>();
    mpPoints->setText(TextUtils::formatThousands(farm.getRankPoints()));
    mpNextPoints->setText(TextUtils::formatThousands(farm.getNextRankPoints()));
    mpNextCaption->setVisible(true);
    std::vector<const ContentTypeInfo*> unlocked;
    farm.listNextRankContents(unlocked);
    for (std::size_t i = 0; i < mUnlocks.size(); ++i)
    {
        const UnlockRow& row = mUnlocks[i];
        // Guards the access to unlocked[i]. With two contents, rows 0 and 1 are filled and any
        // others hidden; contents beyond the last row are not shown.
        const bool listed = i < unlocked.size();
        if (listed)
        {
            row.name->setText(TextUtils::translate("content/" + unlocked[i]->name));
            row.icon->setPicture(TileContentCommon::getIconName(unlocked[i]).c_str());
        }
        row.name->setVisible(listed);
        row.icon->setVisible(listed);
        row.details->setVisible(false);
    }
}

void RankWidget::onControlClicked(VelGui::Control* control)
{
    // The same number that onCreate passes for the close button.
    if (control->getTag() == kRankClose)
        close();
}

} // namespace Game
