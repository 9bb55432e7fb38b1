/*
 * Turns clicks, hovering and purchases in the flower panel into commands to the tool's services,
 * then redraws the panel from what the services answer. A control's tag carries its meaning: tags
 * 1 to 5 become pack indexes 0 to 4, and the other tags choose a command. The panel keeps no copy
 * of the active pack, so refresh() asks for it anew after a change. onOpen registers the panel as
 * a listener and onClose takes it off again; both need the flower tool as the widget's activity.
 */
#include "game/tool/FlowerMenuWidget.h"

#include "game/content/TileContentCommon.h"
#include "game/core/Language.h"
#include "game/design/DesignRecords.h"
#include "game/tool/FlowerTool.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/Interface.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

namespace
{
const char* const kMenuElements[] = {"panelbottom4", "pnl_flowicons2", "fm_hint"};

// Tag 3 gives "btn2_flow3". The empty-hand button follows the same scheme with number 0, although
// its own tag is 10.
std::string packButton(int tag)
{
    return "btn2_flow" + std::to_string(tag);
}
} // namespace

std::string FlowerMenuWidget::getName() const
{
    return FlowerTool::kPanel;
}

FlowerTool* FlowerMenuWidget::tool() const
{
    return getActivitySecure<FlowerTool>();
}

FlowerToolServices* FlowerMenuWidget::services() const
{
    FlowerToolServices* pFlowerToolServices = tool()->getServices();
    QOR_ASSERT(pFlowerToolServices);
    return pFlowerToolServices;
}

VelGui::Element* FlowerMenuWidget::element(const std::string& name) const
{
    return getRootElement()->findInLayer(name);
}

void FlowerMenuWidget::onCreate()
{
    for (int tag = T_PACK_FIRST; tag <= T_PACK_LAST; ++tag)
        createTab(this, packButton(tag), tag);
    createButton(this, "btn_floprev", T_PREVIOUS);
    createButton(this, "btn_flonext", T_NEXT);
    createButton(this, "btn_floclose", T_CLOSE);
    createButton(this, "btn_flsoell", T_SELL);
    createTab(this, packButton(0), T_EMPTY_HAND);
    // These elements must exist and start hidden. onOpen shows the first two, while "fm_hint"
    // waits until refresh() finds an active pack with seeds in it.
    for (const char* name : kMenuElements)
        VelGui::requireElement(getRootElement(), name, true)->setVisible(false);
    if (VelGui::Element* hint = element("flo_hint_txt"))
        hint->setVisible(false);
}

void FlowerMenuWidget::onOpen()
{
    FlowerToolServices* pServices = services();
    // The sell answer is made once and kept when the panel closes, but the panel listens to it
    // just from onOpen to onClose, so its registrations do not pile up.
    if (!mpSellCache)
        mpSellCache.reset(new FlowerSellCache(pServices));
    mpSellCache->addListener(this);
    for (const char* name : {"panelbottom4", "pnl_flowicons2", "flo_hint_txt"})
        VelGui::showElement(element(name));
    Interface* pInterface = tool()->getInterface();
    QOR_ASSERT(pInterface);
    pInterface->closeInfoWindows();
    VelGui::Widget* widget = pInterface->findWidget("catalog");
    QOR_ASSERT(widget);
    CatalogWidget* pCatalogWidget = dynamic_cast<CatalogWidget*>(widget);
    QOR_ASSERT(pCatalogWidget);
    pCatalogWidget->addCatalogListener(this);
    pServices->addPickedItemListener(this);
    pServices->addListener(this);
    pServices->clearReservations();
    refresh();
    // Comes after the registrations, so a cancel notice sent from here reaches
    // onSelectionCancelled, which disables the empty-hand button and sets the hint after refresh()
    // has run.
    pServices->cancelSelection(tool());
}

void FlowerMenuWidget::onClose()
{
    for (const char* name : {"flo_hint_txt", "panelbottom4", "pnl_flowicons2", "fm_hint"})
        VelGui::hideElement(element(name));
    FlowerToolServices* pServices = services();
    // The hand is emptied while the panel still listens, so a drop notice can still run
    // onItemDropped and cancel the selection.
    pServices->dropPickedItem(tool());
    if (CatalogWidget* catalog = dynamic_cast<CatalogWidget*>(tool()->getInterface()->findWidget("catalog")))
        catalog->removeCatalogListener(this);
    pServices->removePickedItemListener(this);
    pServices->removeListener(this);
    if (mpSellCache)
        mpSellCache->removeListener(this);
}

void FlowerMenuWidget::onControlClicked(VelGui::Control* control)
{
    const int tag = control->getTag();
    if (tag >= T_PACK_FIRST && tag <= T_PACK_LAST)
    {
        // Tags count from 1 and packs from 0: a click on tag 3 selects pack 2.
        services()->selectCache(tag - T_PACK_FIRST, tool());
        refresh();
        return;
    }
    switch (tag)
    {
    case T_PREVIOUS:
        tool()->previousFlowerBed();
        break;
    case T_NEXT:
        tool()->nextFlowerBed();
        break;
    case T_CLOSE:
        services()->exitTool(tool());
        break;
    case T_SELL:
        // The button is disabled while there is nothing to sell; a click that slips through asks nothing.
        if (services()->canSellActiveCache())
            services()->askConfirmation(TextUtils::translate(kSellQuestion), mpSellCache.get());
        break;
    case T_EMPTY_HAND:
        services()->cancelSelection(tool());
        refresh();
        break;
    default:
        break;
    }
}

void FlowerMenuWidget::onControlEnter(VelGui::Control* control)
{
    const int tag = control->getTag();
    if (tag < T_PACK_FIRST || tag > T_PACK_LAST)
        return;
    services()->previewCache(tag - T_PACK_FIRST);
    refresh();
}

void FlowerMenuWidget::onControlLeave(VelGui::Control* control)
{
    const int tag = control->getTag();
    if (tag < T_PACK_FIRST || tag > T_PACK_LAST)
        return;
    services()->unpreviewCache(tag - T_PACK_FIRST);
    refresh();
}

void FlowerMenuWidget::onCatalogItemBought(const ContentTypeInfo* item, int amount)
{
    services()->fillActiveCache(item, amount);
    refresh();
}

void FlowerMenuWidget::onCatalogClosed()
{
    // If the catalog closes and the active pack is still empty, there is nothing to plant, so the
    // selection is given up.
    if (services()->isActiveCacheEmpty())
        services()->cancelSelection(tool());
    refresh();
}

void FlowerMenuWidget::onItemDropped()
{
    services()->cancelSelection(tool());
}

void FlowerMenuWidget::onSelectionCancelled()
{
    disableControl(T_EMPTY_HAND);
    setHint("common/flowermode/hint/move");
}

void FlowerMenuWidget::showEmptyHint()
{
    setHint("common/flowermode/hint/empty");
}

void FlowerMenuWidget::showFullHint()
{
    setHint("common/flowermode/hint/full");
}

void FlowerMenuWidget::setHint(const std::string& key)
{
    VelGui::setElementText(element("flo_hint_txt"), TextUtils::translate(key));
}

// Enables the five pack tabs first and disables the active one afterwards, which frees the tab of
// the formerly active pack without having to remember which it was.
void FlowerMenuWidget::refresh()
{
    FlowerToolServices* pServices = services();
    pServices->drawPalette(getRootElement());
    for (int tag = T_PACK_FIRST; tag <= T_PACK_LAST; ++tag)
        if (VelGui::Control* tab = findControl(tag))
            tab->setEnabled(true);
    if (VelGui::Control* sell = findControl(T_SELL))
        sell->setEnabled(pServices->canSellActiveCache());
    int index = 0;
    VelGui::Element* hint = element("fm_hint");
    // Without an active pack, or with an empty one, the flower's name is hidden and the five tabs
    // stay enabled, so an empty pack can be clicked again.
    if (!pServices->getActiveCacheIndex(index) || pServices->isActiveCacheEmpty())
    {
        if (hint && hint->isVisible())
            VelGui::hideElement(hint);
        return;
    }
    // Pack 2 disables tag 3: the active pack's tab takes no click until another selection or a
    // cancel leads to the next refresh.
    disableControl(T_PACK_FIRST + index);
    const ContentTypeInfo* item = nullptr;
    const Language* language = TextUtils::getLanguage();
    if (pServices->getActiveCacheItem(item) && item && language)
        VelGui::setElementText(element("fm_hint_txt"), TileContentCommon::getContentName(*language, item->name));
    VelGui::showElement(hint);
    // Undoes the disabling in onSelectionCancelled, now that there is a selection to put away.
    if (VelGui::Control* emptyHand = findControl(T_EMPTY_HAND))
        emptyHand->setEnabled(true);
}

} // namespace Game
