/*
 * Turns a per-frame poll of the number of grown workers with nothing to do into a counter that
 * moves only when that number changes. While the widget is open, update() asks the manager tool
 * for the count and hands a different one to showCount(), which picks the animation from the last
 * count and the new one. mLastCount ties this together: onOpen() must seed it before the first
 * update(), and a click is judged by it.
 */
#include "game/tool/IdlingWidget.h"

#include "game/core/GameplayHub.h"
#include "game/tool/ManagerTool.h"
#include "gui/Control.h"
#include "gui/Element.h"

#include <algorithm>

namespace Game
{

const char* const IdlingWidget::kName = "idling";
const char* const IdlingWidget::kRiseSound = "ui/idle.ogg";

IdlingWidget::~IdlingWidget()
{
    mFrames.off();
}

ManagerTool* IdlingWidget::tool() const
{
    return getActivitySecure<ManagerTool>();
}

void IdlingWidget::onCreate()
{
    createButton(this, "btn_charidl", T_NEXT);
}

void IdlingWidget::onOpen()
{
    mFrames.on();
    if (tool()->countGrownWorkers() > 0)
        mLastCount = kNotShown;
    else
    {
        // Seeded with 0, so the update() below finds no change and plays no hide animation.
        mLastCount = 0;
        getRootElement()->stopAnimation();
        getRootElement()->setVisible(false);
    }
    update(0.0f);
}

void IdlingWidget::onClose()
{
    mFrames.off();
}

void IdlingWidget::update(float)
{
    if (!isShown() || !getActivity())
        return;
    const int n = tool()->countGrownWorkers();
    if (n != mLastCount)
        showCount(n);
}

// For example, 0 to 2 gives CC_SHOW, 2 to 3 CC_RISE, 3 to 1 CC_NUMBER and 1 to 0 CC_HIDE.
IdlingWidget::CountChange IdlingWidget::countChange(int last, int n)
{
    if (n <= 0)
        return CC_HIDE;
    if (last == 0)
        return CC_SHOW;
    // The first count after opening (kNotShown) is above any real one: it is only written.
    return last < n ? CC_RISE : CC_NUMBER;
}

int IdlingWidget::shownNumber(int n)
{
    return std::max(n, 1);
}

void IdlingWidget::showCount(int n)
{
    VelGui::Element* root = getRootElement();
    VelGui::setElementNumber(root->findInLayer("btn_charidl_val"), shownNumber(n), false);
    switch (countChange(mLastCount, n))
    {
    case CC_SHOW:
        root->playAnimation("a_show", false);
        root->setVisible(true);
        break;
    case CC_RISE:
        root->playAnimation("a_change", false);
        playSound(kRiseSound);
        break;
    case CC_HIDE:
        root->playAnimation("a_hide", false);
        break;
    case CC_NUMBER:
        break;
    }
    // Stored last, because countChange() above still needs the previous count.
    mLastCount = n;
}

void IdlingWidget::onControlClicked(VelGui::Control*)
{
    if (mLastCount <= 0)
        return;
    ManagerTool* manager = tool();
    manager->deselectAnimal();
    manager->selectNextSelectableWorker();
}

} // namespace Game
