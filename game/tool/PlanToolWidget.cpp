/*
 * Turns clicks on the plan panel into commands to the plan tool and paints what the tool reports
 * back. A tab's tag becomes a content type and goes to the tool through setPlanType; the tool
 * answers through the listener callbacks, which drive the balance box, the refusal hint, the soil
 * rows and the lock sign. onCreate has to make the controls before onOpen resets the panel and
 * joins the listener list, which onClose leaves again. The lock flags carry over from
 * onQualityShown to onCameraHalfway.
 */
#include "game/tool/PlanToolWidget.h"

#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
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
// Ordered by tag: the tab of tag t is kTabs[t - 1], so T_ORCHARD = 3 finds "btn2_orchard" at index
// 2.
const char* const kTabs[] = {"btn2_corral", "btn2_field", "btn2_orchard", "btn2_patch", "btn2_coop", "btn2_park"};
const char* const kRequired[] = {"pm_price", "pm_balance",   "panelbottom2",   "fslock",
                                 "pm_hint",  "btn2_field_q", "btn2_orchard_q", "btn2_patch_q"};
/// What the panel says about the plan under way stands on a plate of its own above the panel, clear of the
/// tabs' soil rows: the plate and its text show and hide together.
const char* const kRefusal[] = {"pm_hint", "pm_hint_txt"};
/** Shows the element, also when it is still running its "a_hide": the rows and the lock sign hide as
    the camera sets off and show again at a third of its way, which a short glide reaches before the
    hiding has ended. */
void showAgain(VelGui::Element* element)
{
    // An element still hiding is made invisible first, so that showElement meets it hidden and not
    // half shown.
    if (VelGui::isElementAnimationPlaying(element, "a_hide"))
        element->setVisible(false);
    VelGui::showElement(element);
}

/// Empty, half and full: two quality steps per picture.
const std::vector<std::string> kQualityPictures = {"interface_icon_fsquality_3", "interface_icon_fsquality_2",
                                                   "interface_icon_fsquality_1"};
} // namespace

// Callers sort out T_CLOSE, T_PREVIOUS and T_NEXT first, as onControlClicked does, because only
// the tags 1 to 6 have a case here.
TileContentType PlanToolWidget::typeOfTag(int tag)
{
    switch (tag)
    {
    case T_CORRAL:
        return TC_CORRAL;
    case T_FIELD:
        return TC_FIELD;
    case T_ORCHARD:
        return TC_ORCHARD;
    case T_PATCH:
        return TC_PATCH;
    case T_COOP:
        return TC_COOP;
    case T_PARK:
        return TC_PARK;
    default:
        QOR_ASSERT(!"unknown tag");
        return TC_CLEAR;
    }
}

// Inverse of typeOfTag, so a new tab needs a case in both switches. TC_CLEAR has no tab, which is
// why onOpen tests for it before asking. The fallback 0 is no tab's tag, as those start at 1.
int PlanToolWidget::tagOfType(int type)
{
    switch (type)
    {
    case TC_CORRAL:
        return T_CORRAL;
    case TC_FIELD:
        return T_FIELD;
    case TC_ORCHARD:
        return T_ORCHARD;
    case TC_PATCH:
        return T_PATCH;
    case TC_COOP:
        return T_COOP;
    case TC_PARK:
        return T_PARK;
    default:
        QOR_ASSERT(!"unknown tc");
        return 0;
    }
}

// Only the plus has to be added, since std::to_string writes the minus itself: 30 gives "+30", 0
// gives "+0" and -20 gives "-20".
std::string PlanToolWidget::resizeBalanceText(int value)
{
    return std::string(value >= 0 ? "+" : "") + std::to_string(value);
}

PlanTool* PlanToolWidget::tool() const
{
    PlanTool* pPlanTool = getActivitySecure<PlanTool>();
    QOR_ASSERT(pPlanTool);
    return pPlanTool;
}

VelGui::Element* PlanToolWidget::element(const std::string& name) const
{
    return getRootElement()->findInLayer(name);
}

void PlanToolWidget::onCreate()
{
    // The loops over the tabs count on T_CORRAL to T_PARK being the unbroken run 1 to 6; the other
    // buttons' tags start at 13.
    for (int tag = T_CORRAL; tag <= T_PARK; ++tag)
    {
        createTab(this, kTabs[tag - 1], tag);
        VelGui::requireElement(getRootElement(), std::string(kTabs[tag - 1]) + "_lck", false);
    }
    createButton(this, "btn_plnclose", T_CLOSE);
    createButton(this, "btn_planprev", T_PREVIOUS);
    createButton(this, "btn_plannext", T_NEXT);
    for (const char* name : kRequired)
        VelGui::requireElement(getRootElement(), name, true);
    VelGui::setElementNumber(element("pm_balance_val"), 0, false);
    for (const char* name : kRefusal)
        element(name)->setVisible(false);
}

void PlanToolWidget::onOpen()
{
    PlanTool* planTool = tool();
    // The type left from the last use has to be read here, before setPlanType(TC_CLEAR) below
    // replaces it.
    if (planTool->getPlanType() != TC_CLEAR)
    {
        const bool res = disableControl(tagOfType(planTool->getPlanType()));
        QOR_ASSERT(res);
    }
    VelGui::showElement(element("pm_price"));
    VelGui::showElement(element("panelbottom2"));
    for (int tag : {T_PREVIOUS, T_NEXT})
        showButton(static_cast<Button*>(findControl(tag)));
    element("fslock")->setVisible(false);
    element("fslock_txt1")->setVisible(false);
    for (const char* name : kRefusal)
        element(name)->setVisible(false);
    planTool->getInterface()->closeInfoWindows();
    planTool->setPlanType(TC_CLEAR);
    showPrice(planTool->getPlanType());
    VelGui::Element* pHintText = element("pm_hint_txt");
    QOR_ASSERT(pHintText);
    // Joining the list comes after the reset, so the callbacks find the panel in its starting
    // state.
    planTool->addListener(this);
    showLocks();
}

void PlanToolWidget::onClose()
{
    for (int tag : {T_PREVIOUS, T_NEXT})
        hideButton(static_cast<Button*>(findControl(tag)));
    for (const char* name : {"pm_price", "pm_balance", "panelbottom2"})
        VelGui::hideElement(element(name));
    tool()->removeListener(this);
    if (mLocked)
        VelGui::hideElement(element("fslock"));
    element("fslock_txt1")->setVisible(false);
    for (const char* name : kRefusal)
        VelGui::hideElement(element(name));
}

void PlanToolWidget::onControlClicked(VelGui::Control* control)
{
    const int tag = control->getTag();
    switch (tag)
    {
    case T_CLOSE:
        tool()->switchToManagerTool();
        break;
    case T_PREVIOUS:
        tool()->previousArea();
        break;
    case T_NEXT:
        tool()->nextArea();
        break;
    default:
        // A tag not handled above has to be a tab's: another button on the panel needs its own
        // case, or typeOfTag asserts.
        typeClicked(control, typeOfTag(tag));
        break;
    }
}

void PlanToolWidget::typeClicked(VelGui::Control* control, int type)
{
    PlanTool* planTool = tool();
    // A tab whose content is disabled can't become the choice: the tab is set enabled again, the
    // hint is hidden and the tool's type falls back to TC_CLEAR, so a type chosen earlier is
    // dropped too.
    if (planTool->isContentDisabled(type, true))
    {
        Tab* pTab = dynamic_cast<Tab*>(control);
        QOR_ASSERT(pTab);
        pTab->setEnabled(true);
        for (const char* name : kRefusal)
            VelGui::hideElement(element(name));
        planTool->setPlanType(TC_CLEAR);
        return;
    }
    if (type == planTool->getPlanType())
        return;
    planTool->setPlanType(type);
    showPrice(type);
}

// The type's name serves twice: with "plan/" in front as the language key of the label, and bare
// as the key of the design record that holds the price.
void PlanToolWidget::showPrice(int type)
{
    VelGui::Element* pPrice = element("pm_price");
    QOR_ASSERT(pPrice);
    VelGui::Element* name = element("pm_price_txt");
    VelGui::Element* value = element("pm_price_val");
    VelGui::Element* picture = element("pm_price_img");
    if (type == TC_CLEAR)
    {
        VelGui::setElementText(name, "");
        VelGui::setElementText(value, "");
        name->setVisible(false);
        value->setVisible(false);
        return;
    }
    VelGui::setElementText(name, TextUtils::translate("plan/" + GameEnums::tileContentTypeName(type)));
    name->setVisible(true);
    const ContentTypeInfo* priced = GameDesignData::single().findContentType(GameEnums::tileContentTypeName(type));
    if (priced)
        VelGui::setElementNumber(value, priced->price, false);
    // A type without a design record keeps its name on show but hides the number, so an earlier
    // type's price doesn't stay visible.
    value->setVisible(priced != nullptr);
    picture->setVisible(priced != nullptr);
}

void PlanToolWidget::showLocks()
{
    for (int tag = T_CORRAL; tag <= T_PARK; ++tag)
        element(std::string(kTabs[tag - 1]) + "_lck")->setVisible(tool()->isContentDisabled(typeOfTag(tag), false));
}

void PlanToolWidget::showBalance(const std::string& text)
{
    VelGui::showElement(element("pm_balance"));
    VelGui::setElementText(element("pm_balance_val"), text);
}

// The lock flags are only stored here; the sign changes when onCameraHalfway reads them, so this
// call has to come first for the sign to match the area.
void PlanToolWidget::onQualityShown(bool locked, bool expandable)
{
    mLocked = locked;
    mExpandable = expandable;
    const std::pair<const char*, TileContentType> rows[] = {
        {"btn2_field_q", TC_FIELD}, {"btn2_patch_q", TC_PATCH}, {"btn2_orchard_q", TC_ORCHARD}};
    for (const auto& row : rows)
    {
        std::vector<VelGui::PictureElement*> pictures;
        for (int i = 1; i <= 3; ++i)
            pictures.push_back(VelGui::toPictureElement(element(row.first + std::to_string(i))));
        VelGui::setLevelPictures(kQualityPictures, pictures, tool()->getAreaContentLimit(row.second));
    }
}

// With a key, the text is set before the plate and the text are shown. With "", the pair is hidden
// only if one of the two is visible and the text isn't already playing "a_hide", so repeated calls
// with "" don't start the hiding over.
void PlanToolWidget::showRefusal(const std::string& key)
{
    VelGui::Element* hint = element("pm_hint_txt");
    if (!key.empty())
    {
        VelGui::setElementText(hint, TextUtils::translate(key));
        for (const char* name : kRefusal)
            VelGui::showElementAgain(element(name));
    }
    else if ((hint->isVisible() || element("pm_hint")->isVisible()) &&
             !VelGui::isElementAnimationPlaying(hint, "a_hide"))
        for (const char* name : kRefusal)
            VelGui::hideElement(element(name));
}

void PlanToolWidget::onPlanChanged(PlanTileSet* plan)
{
    // Only coops and corrals show their price while drawn; for other types the box is hidden, even
    // if it still holds an earlier cost.
    if (plan->getType() == TC_COOP || plan->getType() == TC_CORRAL)
        showBalance(std::to_string(plan->getPrice()));
    else
        VelGui::hideElement(element("pm_balance"));
    // Emptied after a release, the plan leaves the hint to what the release said.
    if (plan->getSize() > 0)
        showRefusal(tool()->getRefusal());
}

void PlanToolWidget::onPlanPut(PlanTileSet*)
{
    VelGui::hideElement(element("pm_balance"));
    showRefusal(std::string());
}

void PlanToolWidget::onPlanCancelled()
{
    VelGui::hideElement(element("pm_balance"));
    // A plan dropped on release: the hint says why until the next plan is drawn.
    showRefusal(tool()->getRefusal());
}

void PlanToolWidget::onResizeStarted(int tiles)
{
    // The tile count carries the sign of the change: at a tile price of 10, 3 tiles would give
    // "+30" and -2 tiles "-20".
    showBalance(resizeBalanceText(tiles * PlanTileSet::getTilePrice(TC_CORRAL)));
    showRefusal(tool()->isShuttingOff() ? "plan/cutoff" : "");
}

void PlanToolWidget::onResized(int)
{
    VelGui::hideElement(element("pm_balance"));
    showRefusal(std::string());
}

void PlanToolWidget::onCameraTravelStarted()
{
    for (const char* name : {"btn2_field_q", "btn2_orchard_q", "btn2_patch_q"})
        VelGui::hideElement(element(name));
}

// Arrival changes nothing, since the rows and the lock sign are dealt with in onCameraHalfway.
void PlanToolWidget::onCameraArrived() {}

void PlanToolWidget::onCameraHalfway()
{
    for (const char* name : {"btn2_field_q", "btn2_orchard_q", "btn2_patch_q"})
        showAgain(element(name));
    // Until the first onQualityShown both flags are true, which stands for a locked area that can
    // be bought.
    if (mLocked)
    {
        showAgain(element("fslock"));
        element("fslock_txt1")->setVisible(mExpandable);
    }
    else
        VelGui::hideElement(element("fslock"));
}

} // namespace Game
