#pragma once

#include "game/tool/FlowerToolServices.h"
#include "game/ui/CatalogListener.h"
#include "gui/Widget.h"

#include <memory>
#include <string>

namespace Game
{
class FlowerTool;

/** The flower tool's panel ("tool_flower_menu" on "pnl_flowicons1"): the
    five seed-pack buttons drawn by the tool's services, the empty-hand
    button, the arrows to the previous and next bed, selling the active
    pack and leaving the tool, with a hint line and the name of the active
    pack's flower. It reads and commands the flower tool, its activity, and
    the tool's services; while open it hears the catalog (purchases into the
    active pack), the hand and the services. It owns the sell question's
    answer, made at its first open. Made by the interface builder, owned by
    the widget manager. Main thread only. */
class FlowerMenuWidget : public VelGui::Widget,
                         public CatalogListener,
                         public PickedItemListener,
                         public CacheSoldListener,
                         public FlowerToolServicesListener
{
public:
    enum Tag
    {
        T_PACK_FIRST = 1,
        T_PACK_LAST = 5,
        T_PREVIOUS = 6,
        T_NEXT = 7,
        T_CLOSE = 8,
        T_SELL = 9,
        T_EMPTY_HAND = 10,
    };

    static constexpr const char* kSellQuestion = "dialog/flower/sell";

    std::string getName() const override;
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onControlClicked(VelGui::Control* control) override;
    void onControlEnter(VelGui::Control* control) override;
    void onControlLeave(VelGui::Control* control) override;

    // CatalogListener
    void onCatalogItemBought(const ContentTypeInfo* item, int amount) override;
    void onCatalogClosed() override;
    void onCatalogContentCleared() override {}
    void onCatalogOpened() override {}

    // PickedItemListener
    void onItemDropped() override;
    void onItemPicked(const ContentTypeInfo*, bool) override {}
    void onItemUsed() override { refresh(); }

    // CacheSoldListener
    void onCacheSold() override { refresh(); }

    // FlowerToolServicesListener
    void onSelectionCancelled() override;

    /// The hint line asks the player to buy seeds, or to plant them.
    void showEmptyHint();
    void showFullHint();
    /// The packs drawn again, the active pack's button selected and its flower named.
    void refresh();

    FlowerSellCache* getSellCache() const { return mpSellCache.get(); }

private:
    FlowerTool* tool() const;
    FlowerToolServices* services() const;
    VelGui::Element* element(const std::string& name) const;
    void setHint(const std::string& key);

    std::unique_ptr<FlowerSellCache> mpSellCache; ///< the sell question's answer; made at the first open
};

} // namespace Game
