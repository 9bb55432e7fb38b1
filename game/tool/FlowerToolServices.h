#pragma once

#include "game/content/FlowerBedManager.h"
#include "game/core/ListenerManager.h"
#include "game/core/WalkList.h"
#include "game/play/DialogListener.h"

#include <memory>
#include <string>
#include <vector>

namespace VelGui
{
class Element;
}

namespace Game
{
class ContentTypeInfo;
class FlowerMenuWidget;
class Interface;
struct FlowerSpot;

/// Seeds in one pack bought in the catalog (the catalog reports packs already multiplied).
const int cSeedsInPack = 10;

/** One slot of the flower tool's seed palette: seeds of one flower or units
    of one decoration bought in the catalog. A pack keeps its item when its
    last seed is planted, so that its button still shows what it held.
    Reserved means an empty pack previews the item the hand would drop into
    it. Owned by the tool's state. */
class SeedPack
{
public:
    explicit SeedPack(int index = 0) : mIndex(index) {}

    /// Not reserved, no item, no seeds.
    void clear();
    void unreserve() { mReserved = false; }
    /** The pack holds n of the item (replacing the number); asserts an
        item, fewer than cSeedsInPack seeds before and an empty pack or the
        same item. */
    void fill(const ContentTypeInfo* pContentTypeInfo, int n);
    /// False only when the pack holds seeds of another item.
    bool compatible(const ContentTypeInfo* pItem) const;
    /// One more of the item; an empty pack takes it, another item fails "compatible(pItem)".
    void add(const ContentTypeInfo* pItem);
    /// One seed fewer; the item stays.
    void takeOne();
    /// An empty pack previews the item (asserts "isEmpty()").
    void reserve(const ContentTypeInfo* pContentTypeInfo);
    bool isEmpty() const { return mNumber == 0; }

    bool isReserved() const { return mReserved; }
    const ContentTypeInfo* get() const { return mpItem; }
    int getNumber() const { return mNumber; }
    int getIndex() const { return mIndex; }

private:
    bool mReserved = false;                  ///< previews an item (only while empty)
    const ContentTypeInfo* mpItem = nullptr; ///< not owned; null when never filled or cleared
    int mNumber = 0;                         ///< seeds or units held
    int mIndex;                              ///< place in the palette, 0 to 4
};

/// Puts an item back on spots of the current bed: the flower tool does.
class PlaceContentTypeInfoService
{
public:
    virtual void place(const ContentTypeInfo* item, const std::vector<FlowerSpot*>& spots) = 0;

protected:
    ~PlaceContentTypeInfoService() = default;
};

/// Hears the hand change: the flower tool (its carried model) and the flower menu do.
class PickedItemListener
{
public:
    virtual void onItemDropped() = 0;
    virtual void onItemPicked(const ContentTypeInfo* item, bool fromGround) = 0;
    /// One unit of the held item was used (after the drop when it was the last).
    virtual void onItemUsed() = 0;

protected:
    ~PickedItemListener() = default;
};

/// Hears the services cancel the selection: the flower menu does.
class FlowerToolServicesListener
{
public:
    virtual void onSelectionCancelled() = 0;

protected:
    ~FlowerToolServicesListener() = default;
};

/// Hears the active pack being sold: the flower menu does.
class CacheSoldListener
{
public:
    virtual void onCacheSold() = 0;

protected:
    ~CacheSoldListener() = default;
};

/** What the hand holds: seeds taken from a pack, or a flower or decoration
    lifted from a bed with the spots it covered. */
class PickedItem
{
public:
    virtual ~PickedItem() = default;
    virtual const ContentTypeInfo* getContentTypeInfo() const = 0;
    virtual bool isFromCache() const = 0;
    /// Uses one unit; true while more remain in the hand.
    virtual bool useOne() = 0;
    /// Gives the item to the pack (a lifted item); seeds from a pack were never taken out of it.
    virtual void putIntoCache(SeedPack* pack) = 0;
    /// Puts a lifted item back where it came from through the service.
    virtual void putBack(PlaceContentTypeInfoService* pPlaceContentTypeInfoService) = 0;
};

/// Seeds in the hand, still counted in their pack.
class PickedItemFromCache : public PickedItem
{
public:
    explicit PickedItemFromCache(SeedPack* pack) : mpPack(pack) {}
    const ContentTypeInfo* getContentTypeInfo() const override { return mpPack->get(); }
    bool isFromCache() const override { return true; }
    bool useOne() override;
    void putIntoCache(SeedPack*) override {}
    void putBack(PlaceContentTypeInfoService*) override {}

private:
    SeedPack* mpPack; ///< not owned
};

/// A flower or a decoration lifted from a bed, with the spots it covered.
class PickedItemFromGround : public PickedItem
{
public:
    PickedItemFromGround(const std::vector<FlowerSpot*>& spots, const ContentTypeInfo* item)
        : mSpots(spots), mpItem(item)
    {
    }
    const ContentTypeInfo* getContentTypeInfo() const override { return mpItem; }
    bool isFromCache() const override { return false; }
    bool useOne() override { return false; }
    void putIntoCache(SeedPack* pack) override;
    /// Asserts "pPlaceContentTypeInfoService".
    void putBack(PlaceContentTypeInfoService* pPlaceContentTypeInfoService) override;
    const std::vector<FlowerSpot*>& getSpots() const { return mSpots; }

private:
    std::vector<FlowerSpot*> mSpots; ///< where it lay; the bed's
    const ContentTypeInfo* mpItem;   ///< not owned
};

/** The hand of the flower tool: at most one picked item, and the listeners
    told of every change in registration order. States: empty; holding seeds
    of a pack; holding a lifted item. A new pick replaces the held item
    without a drop notice. */
class PickedItemManipulator : public ListenerManager<PickedItemListener>
{
public:
    virtual ~PickedItemManipulator() = default;
    virtual bool isPickedItem() const = 0;
    /// Asserts "isPickedItem()".
    virtual bool isFromCache() const = 0;
    /// Asserts "isPickedItem()".
    virtual const ContentTypeInfo* getItem() const = 0;
    /// Seeds of the pack into the hand (asserts "pCache").
    virtual void pickFromCache(SeedPack* pCache) = 0;
    /// A lifted item into the hand (asserts "pContentTypeInfo && !flowerSpots.empty()").
    virtual void pickFromGround(const ContentTypeInfo* pContentTypeInfo,
                                const std::vector<FlowerSpot*>& flowerSpots) = 0;
    /// One unit used; the hand drops when none remains. Asserts "isPickedItem()".
    virtual void useItem() = 0;
    /// A lifted item goes into the pack, or without one back through the service; then the hand drops.
    virtual void release(PlaceContentTypeInfoService* service, SeedPack* pack) = 0;
    /// The hand empties.
    virtual void drop() = 0;
};

/// The flower tool's hand.
class PickedItemManipulatorImpl : public PickedItemManipulator
{
public:
    bool addListener(PickedItemListener* pListenerTemplate) override;
    bool removeListener(PickedItemListener* pListenerTemplate) override;

    bool isPickedItem() const override { return mpPickedItem != nullptr; }
    bool isFromCache() const override;
    const ContentTypeInfo* getItem() const override;
    void pickFromCache(SeedPack* pCache) override;
    void pickFromGround(const ContentTypeInfo* pContentTypeInfo, const std::vector<FlowerSpot*>& flowerSpots) override;
    void useItem() override;
    void release(PlaceContentTypeInfoService* service, SeedPack* pack) override;
    void drop() override;

private:
    WalkList<PickedItemListener> mWalk;       ///< the listeners, safe to change while told
    std::shared_ptr<PickedItem> mpPickedItem; ///< null when the hand is empty
};

/** The seed palette and the hand, shared by the flower tool's services:
    five packs, at most one of them active. It is the flower-bed manager's
    stock, so the farm's save keeps the packs. */
class FlowerToolState : public FlowerStock
{
public:
    FlowerToolState();
    ~FlowerToolState();
    FlowerToolState(const FlowerToolState&) = delete;
    FlowerToolState& operator=(const FlowerToolState&) = delete;

    /// Pack 0 to 4 becomes active (another number fails the range assertion).
    void setActiveCache(int number);
    void clearActiveCache() { mpActiveCache = nullptr; }
    SeedPack* getActiveCache() const { return mpActiveCache; }
    /// Pack 0 to 4.
    SeedPack* getCache(int number);
    /** The first pack, in palette order, holding 1 to 9 seeds that is
        compatible with the item, or null (asserts "pContentTypeInfo"). */
    SeedPack* findCacheFor(const ContentTypeInfo* pContentTypeInfo);
    bool areAllEmpty() const;
    /// Asserts "mpPickedItemManipulator".
    PickedItemManipulator* getPickedItemManipulator() const;

    // FlowerStock
    const ContentTypeInfo* getPackItem(int pack) const override;
    unsigned getPackNumber(int pack) const override;
    void setPack(int pack, const ContentTypeInfo* item, unsigned number) override;

private:
    std::vector<SeedPack> mCaches;                                  ///< the five packs, by index
    SeedPack* mpActiveCache = nullptr;                              ///< one of mCaches, or null
    std::unique_ptr<PickedItemManipulator> mpPickedItemManipulator; ///< the hand
};

/** What the flower tool and its menu do with the palette and the hand:
    choosing, previewing and selling packs, filling them from the catalog,
    and drawing their buttons. */
class FlowerToolServices : public ListenerManager<FlowerToolServicesListener>
{
public:
    virtual ~FlowerToolServices() = default;
    /// A held item is released without a pack; no pack is active afterwards.
    virtual void dropPickedItem(PlaceContentTypeInfoService* service) = 0;
    /// dropPickedItem, then back to the manager tool.
    virtual void exitTool(PlaceContentTypeInfoService* service) = 0;
    virtual bool getActiveCacheIndex(int& out) const = 0;
    /** Sells the active pack's seeds at half price and clears it; nothing
        without an active pack that holds seeds. */
    virtual void sellActiveCache() = 0;
    virtual bool getActiveCacheItem(const ContentTypeInfo*& out) const = 0;
    virtual bool getActiveCacheNumber(int& out) const = 0;
    /// An active pack that is empty.
    virtual bool isActiveCacheEmpty() const = 0;
    /// Whether there is something to sell: an active pack holding seeds.
    virtual bool canSellActiveCache() const = 0;
    virtual void askConfirmation(const std::string& text, DialogListener* listener) = 0;
    /// A palette button was clicked.
    virtual void selectCache(int number, PlaceContentTypeInfoService* service) = 0;
    virtual void previewCache(int number) = 0;
    virtual void unpreviewCache(int number) = 0;
    virtual void cancelSelection(PlaceContentTypeInfoService* service) = 0;
    virtual void openCatalog() = 0;
    /// The pack buttons' pictures and counts under the root's layer (asserts "pRootElement").
    virtual void drawPalette(VelGui::Element* pRootElement) = 0;
    virtual void clearReservations() = 0;
    /// The catalog sold seeds into the active pack (asserts "pActiveCache").
    virtual void fillActiveCache(const ContentTypeInfo* item, int number) = 0;
    virtual void addPickedItemListener(PickedItemListener* listener) = 0;
    virtual void removePickedItemListener(PickedItemListener* listener) = 0;
    virtual PickedItemManipulator* getPickedItemManipulator() const = 0;
};

/** The flower tool's services for an interface. Made by the tool's init,
    owned by the tool; the packs live as long as it. Main thread only. */
class FlowerToolServicesImpl : public FlowerToolServices
{
public:
    /// Picture of an empty palette button.
    static constexpr const char* kEmptyPicture = "interface_mainicon_ico_emptypalette";

    /** Asserts "mpInterface". The place service (the tool) puts a lifted
        item back when a sale empties the hand; it may be null. */
    FlowerToolServicesImpl(Interface* ui, PlaceContentTypeInfoService* placeService);

    bool addListener(FlowerToolServicesListener* pListenerTemplate) override;
    bool removeListener(FlowerToolServicesListener* pListenerTemplate) override;

    void dropPickedItem(PlaceContentTypeInfoService* service) override;
    void exitTool(PlaceContentTypeInfoService* service) override;
    bool getActiveCacheIndex(int& out) const override;
    void sellActiveCache() override;
    bool getActiveCacheItem(const ContentTypeInfo*& out) const override;
    bool getActiveCacheNumber(int& out) const override;
    bool isActiveCacheEmpty() const override;
    bool canSellActiveCache() const override;
    void askConfirmation(const std::string& text, DialogListener* listener) override;
    void selectCache(int number, PlaceContentTypeInfoService* service) override;
    void previewCache(int number) override;
    void unpreviewCache(int number) override;
    void cancelSelection(PlaceContentTypeInfoService* service) override;
    void openCatalog() override;
    void drawPalette(VelGui::Element* pRootElement) override;
    void clearReservations() override;
    void fillActiveCache(const ContentTypeInfo* item, int number) override;
    void addPickedItemListener(PickedItemListener* listener) override;
    void removePickedItemListener(PickedItemListener* listener) override;
    PickedItemManipulator* getPickedItemManipulator() const override;

    FlowerToolState& getState() const { return *mpFlowerToolState; }

private:
    void drawSeedPackButton(VelGui::Element* pRootElement, const SeedPack* pCache) const;
    /// The flower menu, or null where the interface has none.
    FlowerMenuWidget* menu() const;

    Interface* mpInterface;                             ///< not owned
    PlaceContentTypeInfoService* mpPlaceService;        ///< the tool; not owned
    std::shared_ptr<FlowerToolState> mpFlowerToolState; ///< the palette and the hand
    WalkList<FlowerToolServicesListener> mWalk;         ///< the listeners, safe to change while told
};

/** The answer to the sell question: yes sells the active pack and tells
    the listeners (the flower menu). Owned by the menu. */
class FlowerSellCache : public DialogListener, public ListenerManager<CacheSoldListener>
{
public:
    /// Asserts "mpFlowerToolServices".
    explicit FlowerSellCache(FlowerToolServices* services);
    void onDialogResult(int result) override;

private:
    FlowerToolServices* mpFlowerToolServices; ///< not owned
};

} // namespace Game
