/*
 * Implements the seed palette, the hand and the services that join them. A click on a palette
 * button reaches selectCache, which either puts the held item away or makes a pack active and
 * takes its seeds into the hand; an empty pack opens the catalog instead, and fillActiveCache
 * later stocks it. Seeds in the hand stay counted in their pack until used, while a lifted item
 * exists only in the hand and must go into a pack or back to its spots. Listeners hear of a change
 * to the hand after it is made.
 */
#include "game/tool/FlowerToolServices.h"

#include "game/content/TileContentCommon.h"
#include "game/play/ToolModeType.h"
#include "game/play/UIActivityFactory.h"
#include "game/tool/FlowerMenuWidget.h"
#include "game/tool/FlowerTool.h"
#include "game/ui/Interface.h"
#include "game/ui/ToolMode.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "gui/Element.h"
#include "qor/QorAssert.h"

namespace Game
{

namespace
{
// checkPackNumber spells out the last index as 4, so another count needs that bound changed as
// well.
const int kPacks = FlowerStock::kPacks;
/// Alpha of a pack button's picture while the pack previews an item.
const float kReservedAlpha = 0.5f;
/// The yes/no mode of the dialog window.
const int kYesNoDialog = 1;
/// What the services hand the manager tool when they leave the flower tool.
const int kFromFlowerTool = 2;

void checkPackNumber(int number)
{
    QOR_ASSERT(((number) >= (0)) && ((number) <= (4)));
}
} // namespace

// ---------------------------------------------------------------- SeedPack

void SeedPack::clear()
{
    mReserved = false;
    mpItem = nullptr;
    mNumber = 0;
}

// The number replaces the old count: a pack of 4 filled with 10 holds 10. The limit is tested on
// the count before the fill, so n itself may be larger, say 20, but a pack holding 10 or more must
// be cleared before it is filled again.
void SeedPack::fill(const ContentTypeInfo* pContentTypeInfo, int n)
{
    QOR_ASSERT(pContentTypeInfo);
    QOR_ASSERT(getNumber() < cSeedsInPack);
    QOR_ASSERT(isEmpty() || get() == pContentTypeInfo);
    mpItem = pContentTypeInfo;
    mNumber = n;
}

// An item remembered by a used-up pack does not count: with mNumber at 0 every item is compatible.
bool SeedPack::compatible(const ContentTypeInfo* pItem) const
{
    QOR_ASSERT(pItem);
    return !(mpItem && mpItem != pItem && mNumber != 0);
}

void SeedPack::add(const ContentTypeInfo* pItem)
{
    QOR_ASSERT(pItem);
    // Taking the new item first lets a used-up pack accept a different one; after that the check
    // below can fail only for a pack that still holds seeds. There is no upper limit here, so a
    // pack of 10 becomes 11.
    if (isEmpty())
        mpItem = pItem;
    QOR_ASSERT(compatible(pItem));
    ++mNumber;
}

void SeedPack::takeOne()
{
    // The count is not checked, so the caller must know that a seed is left.
    QOR_ASSERT(mpItem);
    --mNumber;
}

void SeedPack::reserve(const ContentTypeInfo* pContentTypeInfo)
{
    QOR_ASSERT(isEmpty());
    mReserved = true;
    // Filling with 0 keeps isEmpty() true, so the pack still accepts any item. The previewed item
    // overwrites the remembered one and stays in mpItem after unreserve, which resets the flag
    // alone.
    fill(pContentTypeInfo, 0);
}

// ---------------------------------------------------------------- picked items

bool PickedItemFromCache::useOne()
{
    // Picking left the count alone; this is where a seed leaves the pack. With 1 seed left the
    // count becomes 0 and the result is false, which makes useItem empty the hand.
    mpPack->takeOne();
    return !mpPack->isEmpty();
}

void PickedItemFromGround::putIntoCache(SeedPack* pack)
{
    pack->add(mpItem);
}

void PickedItemFromGround::putBack(PlaceContentTypeInfoService* pPlaceContentTypeInfoService)
{
    QOR_ASSERT(pPlaceContentTypeInfoService);
    pPlaceContentTypeInfoService->place(mpItem, mSpots);
}

// ---------------------------------------------------------------- the hand

bool PickedItemManipulatorImpl::addListener(PickedItemListener* pListenerTemplate)
{
    // The base class decides whether the listener is accepted; mWalk is the list the notices go
    // through, so both must change together.
    if (!PickedItemManipulator::addListener(pListenerTemplate))
        return false;
    mWalk.add(pListenerTemplate);
    return true;
}

bool PickedItemManipulatorImpl::removeListener(PickedItemListener* pListenerTemplate)
{
    if (!PickedItemManipulator::removeListener(pListenerTemplate))
        return false;
    mWalk.remove(pListenerTemplate);
    return true;
}

bool PickedItemManipulatorImpl::isFromCache() const
{
    QOR_ASSERT(isPickedItem());
    return mpPickedItem->isFromCache();
}

const ContentTypeInfo* PickedItemManipulatorImpl::getItem() const
{
    QOR_ASSERT(isPickedItem());
    return mpPickedItem->getContentTypeInfo();
}

void PickedItemManipulatorImpl::pickFromCache(SeedPack* pCache)
{
    QOR_ASSERT(pCache);
    // The hand is set before the notice, so a listener that asks it already finds the new item.
    mpPickedItem = std::make_shared<PickedItemFromCache>(pCache);
    const ContentTypeInfo* item = pCache->get();
    mWalk.forEach([item](PickedItemListener* listener) { listener->onItemPicked(item, false); });
}

void PickedItemManipulatorImpl::pickFromGround(const ContentTypeInfo* pContentTypeInfo,
                                               const std::vector<FlowerSpot*>& flowerSpots)
{
    QOR_ASSERT(pContentTypeInfo && !flowerSpots.empty());
    mpPickedItem = std::make_shared<PickedItemFromGround>(flowerSpots, pContentTypeInfo);
    mWalk.forEach([pContentTypeInfo](PickedItemListener* listener) { listener->onItemPicked(pContentTypeInfo, true); });
}

void PickedItemManipulatorImpl::useItem()
{
    QOR_ASSERT(isPickedItem());
    // A lifted item is a single unit and drops on its first use. For a pack of 2, the first use
    // sends onItemUsed alone; the second sends onItemDropped and then onItemUsed.
    if (!mpPickedItem->useOne())
        drop();
    mWalk.forEach([](PickedItemListener* listener) { listener->onItemUsed(); });
}

// The service is needed only for a lifted item without a pack, and must not be null then. For
// seeds both branches do nothing, as they are still in their pack. The drop notice goes out even
// when the hand was already empty.
void PickedItemManipulatorImpl::release(PlaceContentTypeInfoService* service, SeedPack* pack)
{
    if (mpPickedItem)
    {
        if (pack)
            mpPickedItem->putIntoCache(pack);
        else
            mpPickedItem->putBack(service);
    }
    drop();
}

void PickedItemManipulatorImpl::drop()
{
    // Emptied before the listeners are told, so that they find no picked item when they ask.
    mpPickedItem.reset();
    QOR_ASSERT(!isPickedItem());
    mWalk.forEach([](PickedItemListener* listener) { listener->onItemDropped(); });
}

// ---------------------------------------------------------------- the palette

FlowerToolState::FlowerToolState() : mpPickedItemManipulator(new PickedItemManipulatorImpl)
{
    // All packs are made here. The active pack and seeds in the hand are pointers into mCaches,
    // which would dangle if the vector grew later.
    for (int i = 0; i < kPacks; ++i)
        mCaches.emplace_back(i);
}

FlowerToolState::~FlowerToolState() = default;

void FlowerToolState::setActiveCache(int number)
{
    checkPackNumber(number);
    mpActiveCache = &mCaches[static_cast<size_t>(number)];
}

SeedPack* FlowerToolState::getCache(int number)
{
    checkPackNumber(number);
    return &mCaches[static_cast<size_t>(number)];
}

SeedPack* FlowerToolState::findCacheFor(const ContentTypeInfo* pContentTypeInfo)
{
    QOR_ASSERT(pContentTypeInfo);
    // Empty packs are passed over, so an item joins a pack already begun with its kind. With 10 of
    // the item in pack 0 and 3 in pack 2, the result is pack 2.
    for (SeedPack& pack : mCaches)
        if (pack.getNumber() >= 1 && pack.getNumber() < cSeedsInPack && pack.compatible(pContentTypeInfo))
            return &pack;
    return nullptr;
}

bool FlowerToolState::areAllEmpty() const
{
    for (const SeedPack& pack : mCaches)
        if (pack.getNumber() != 0)
            return false;
    return true;
}

PickedItemManipulator* FlowerToolState::getPickedItemManipulator() const
{
    QOR_ASSERT(mpPickedItemManipulator);
    return mpPickedItemManipulator.get();
}

const ContentTypeInfo* FlowerToolState::getPackItem(int pack) const
{
    const SeedPack& seeds = mCaches.at(static_cast<size_t>(pack));
    // An empty pack reports no item even when it remembers or previews one, so the stock never
    // shows an item without seeds.
    return seeds.isEmpty() ? nullptr : seeds.get();
}

unsigned FlowerToolState::getPackNumber(int pack) const
{
    return static_cast<unsigned>(mCaches.at(static_cast<size_t>(pack)).getNumber());
}

void FlowerToolState::setPack(int pack, const ContentTypeInfo* item, unsigned number)
{
    SeedPack& seeds = mCaches.at(static_cast<size_t>(pack));
    // Without the clear, fill would assert on a pack that holds another item or 10 seeds and more.
    // A null item leaves the pack cleared, whatever the number.
    seeds.clear();
    if (item)
        seeds.fill(item, static_cast<int>(number));
}

// ---------------------------------------------------------------- the services

FlowerToolServicesImpl::FlowerToolServicesImpl(Interface* ui, PlaceContentTypeInfoService* placeService)
    : mpInterface(ui), mpPlaceService(placeService), mpFlowerToolState(std::make_shared<FlowerToolState>())
{
    QOR_ASSERT(mpInterface);
    QOR_ASSERT(mpFlowerToolState.get());
}

bool FlowerToolServicesImpl::addListener(FlowerToolServicesListener* pListenerTemplate)
{
    if (!FlowerToolServices::addListener(pListenerTemplate))
        return false;
    mWalk.add(pListenerTemplate);
    return true;
}

bool FlowerToolServicesImpl::removeListener(FlowerToolServicesListener* pListenerTemplate)
{
    if (!FlowerToolServices::removeListener(pListenerTemplate))
        return false;
    mWalk.remove(pListenerTemplate);
    return true;
}

void FlowerToolServicesImpl::dropPickedItem(PlaceContentTypeInfoService* service)
{
    PickedItemManipulator* hand = getPickedItemManipulator();
    if (hand->isPickedItem())
        hand->release(service, nullptr);
    // Done even with an empty hand, since an empty pack may be active while it waits for the
    // catalog. The drop notice comes earlier, while the pack is still active.
    mpFlowerToolState->clearActiveCache();
}

void FlowerToolServicesImpl::exitTool(PlaceContentTypeInfoService* service)
{
    // The item must go back before the tool changes: place needs the current bed, which is null
    // once the flower tool is inactive.
    dropPickedItem(service);
    mpInterface->setToolMode(TM_MANAGER, 0, new ActivateToolParam(kFromFlowerTool), nullptr);
}

bool FlowerToolServicesImpl::getActiveCacheIndex(int& out) const
{
    const SeedPack* active = mpFlowerToolState->getActiveCache();
    if (!active)
        return false;
    out = active->getIndex();
    return true;
}

// True means only that a pack is active: the item may be null, or the one a used-up pack
// remembers. On false, out is left untouched.
bool FlowerToolServicesImpl::getActiveCacheItem(const ContentTypeInfo*& out) const
{
    const SeedPack* active = mpFlowerToolState->getActiveCache();
    if (!active)
        return false;
    out = active->get();
    return true;
}

bool FlowerToolServicesImpl::getActiveCacheNumber(int& out) const
{
    const SeedPack* active = mpFlowerToolState->getActiveCache();
    if (!active)
        return false;
    out = active->getNumber();
    return true;
}

bool FlowerToolServicesImpl::isActiveCacheEmpty() const
{
    // Not the opposite of canSellActiveCache: without an active pack both are false.
    const SeedPack* active = mpFlowerToolState->getActiveCache();
    return active && active->isEmpty();
}

bool FlowerToolServicesImpl::canSellActiveCache() const
{
    const SeedPack* active = mpFlowerToolState->getActiveCache();
    return active && active->get() && !active->isEmpty();
}

void FlowerToolServicesImpl::sellActiveCache()
{
    // The sell button is disabled while there is nothing to sell; a late answer to the question finds nothing.
    if (!canSellActiveCache())
        return;
    // The sale reads the item and the count before clear wipes them. The pack stays active,
    // already empty, until the hand's listeners have heard the drop.
    SeedPack* active = mpFlowerToolState->getActiveCache();
    interfaceSellContent(mpInterface, active->get(), active->getNumber(), true);
    active->clear();
    // A lifted item in the hand goes back where it came from; seeds of the pack simply leave the hand.
    getPickedItemManipulator()->release(mpPlaceService, nullptr);
    mpFlowerToolState->clearActiveCache();
}

void FlowerToolServicesImpl::askConfirmation(const std::string& text, DialogListener* listener)
{
    // Without a factory no question appears and the listener gets no answer.
    if (UIActivityFactory* factory = mpInterface->getUIActivityFactory())
        factory->openDialog(kYesNoDialog, text, listener);
}

void FlowerToolServicesImpl::selectCache(int number, PlaceContentTypeInfoService* service)
{
    checkPackNumber(number);
    SeedPack* pack = mpFlowerToolState->getCache(number);
    // Ends the preview before the pack may receive the item; otherwise its picture would stay half
    // transparent.
    pack->unreserve();
    PickedItemManipulator* hand = getPickedItemManipulator();
    if (hand->isPickedItem())
    {
        const ContentTypeInfo* item = hand->getItem();
        // A lifted item goes first to a begun pack of its kind, even if another button was
        // clicked, then to the clicked pack if compatible, and otherwise back to its spots.
        SeedPack* target = mpFlowerToolState->findCacheFor(item);
        if (!target && pack->compatible(item))
            target = pack;
        hand->release(service, target);
        SeedPack* active = mpFlowerToolState->getActiveCache();
        // With no active pack the click has only put the lifted item away. With seeds of pack 1 in
        // the hand, clicking pack 1 again deselects it, while clicking pack 3 goes on to select
        // that one.
        if (!active)
            return;
        mpFlowerToolState->clearActiveCache();
        if (active == pack)
            return;
    }
    // Must come before the catalog opens, because fillActiveCache asserts an active pack.
    mpFlowerToolState->setActiveCache(number);
    if (pack->isEmpty())
        openCatalog();
    else
        hand->pickFromCache(pack);
    if (FlowerMenuWidget* shown = menu())
        shown->showFullHint();
}

FlowerMenuWidget* FlowerToolServicesImpl::menu() const
{
    return dynamic_cast<FlowerMenuWidget*>(mpInterface->findWidget(FlowerTool::kPanel));
}

void FlowerToolServicesImpl::previewCache(int number)
{
    checkPackNumber(number);
    PickedItemManipulator* hand = getPickedItemManipulator();
    SeedPack* pack = mpFlowerToolState->getCache(number);
    // Only a lifted item is previewed, and only in a pack without seeds, which also meets the
    // assertion in reserve. Repeated calls do no harm, as a reserved pack still counts as empty.
    if (hand->isPickedItem() && !hand->isFromCache() && pack->isEmpty())
        pack->reserve(hand->getItem());
}

void FlowerToolServicesImpl::unpreviewCache(int number)
{
    checkPackNumber(number);
    SeedPack* pack = mpFlowerToolState->getCache(number);
    // Does nothing once the hand is empty; selectCache has already ended the clicked pack's
    // preview by then.
    if (getPickedItemManipulator()->isPickedItem() && pack->isEmpty())
        pack->unreserve();
}

void FlowerToolServicesImpl::cancelSelection(PlaceContentTypeInfoService* service)
{
    PickedItemManipulator* hand = getPickedItemManipulator();
    // Unlike dropPickedItem, this leaves an active pack active when the hand is empty. The
    // listeners are told in either case.
    if (hand->isPickedItem())
    {
        hand->release(service, nullptr);
        mpFlowerToolState->clearActiveCache();
    }
    mWalk.forEach([](FlowerToolServicesListener* listener) { listener->onSelectionCancelled(); });
    if (mpFlowerToolState->areAllEmpty())
        if (FlowerMenuWidget* shown = menu())
            shown->showEmptyHint();
}

void FlowerToolServicesImpl::openCatalog()
{
    if (UIActivityFactoryImpl* windows = mpInterface->getWindows())
        windows->openCatalogWithItem(nullptr);
}

void FlowerToolServicesImpl::drawPalette(VelGui::Element* pRootElement)
{
    QOR_ASSERT(pRootElement);
    for (int i = 0; i < kPacks; ++i)
        drawSeedPackButton(pRootElement, mpFlowerToolState->getCache(i));
}

void FlowerToolServicesImpl::drawSeedPackButton(VelGui::Element* pRootElement, const SeedPack* pCache) const
{
    QOR_ASSERT(pCache && pRootElement);
    // Element names count from 1: pack 0 draws into "btn2_flow1_img", "btn2_flow1_txt" and
    // "btn2_flow1_nbg".
    const std::string button = "btn2_flow" + std::to_string(pCache->getIndex() + 1);
    VelGui::PictureElement* picture = VelGui::toPictureElement(pRootElement->findInLayer(button + "_img"));
    VelGui::Element* count = pRootElement->findInLayer(button + "_txt");
    VelGui::Element* countBackground = pRootElement->findInLayer(button + "_nbg");
    // Set on every draw, so a picture returns to full alpha once its preview ends.
    if (picture)
        picture->setAlpha(pCache->isReserved() ? kReservedAlpha : 1.0f);
    if (pCache->getNumber() > 0)
    {
        if (picture)
            picture->setPicture(TileContentCommon::getIconName(pCache->get()).c_str());
        VelGui::showElement(countBackground);
        VelGui::setElementNumber(count, pCache->getNumber(), false);
        return;
    }
    if (picture)
    {
        // Both conditions matter: a used-up pack still has its item but is not reserved, so it
        // gets the empty picture.
        const bool preview = pCache->isReserved() && pCache->get();
        picture->setPicture(preview ? TileContentCommon::getIconName(pCache->get()).c_str() : kEmptyPicture);
    }
    VelGui::setElementNumber(count, 0, false);
    if (countBackground)
        countBackground->setVisible(false);
}

void FlowerToolServicesImpl::clearReservations()
{
    for (int i = 0; i < kPacks; ++i)
        mpFlowerToolState->getCache(i)->unreserve();
}

void FlowerToolServicesImpl::fillActiveCache(const ContentTypeInfo* item, int number)
{
    PickedItemManipulator* hand = getPickedItemManipulator();
    SeedPack* pActiveCache = mpFlowerToolState->getActiveCache();
    QOR_ASSERT(pActiveCache);
    // Filled before it is picked, because pickFromCache reads the item from the pack to tell the
    // listeners.
    pActiveCache->fill(item, number);
    hand->pickFromCache(pActiveCache);
}

void FlowerToolServicesImpl::addPickedItemListener(PickedItemListener* listener)
{
    getPickedItemManipulator()->addListener(listener);
}

void FlowerToolServicesImpl::removePickedItemListener(PickedItemListener* listener)
{
    getPickedItemManipulator()->removeListener(listener);
}

PickedItemManipulator* FlowerToolServicesImpl::getPickedItemManipulator() const
{
    return mpFlowerToolState->getPickedItemManipulator();
}

// ---------------------------------------------------------------- the sell question

FlowerSellCache::FlowerSellCache(FlowerToolServices* services) : mpFlowerToolServices(services)
{
    QOR_ASSERT(mpFlowerToolServices);
}

void FlowerSellCache::onDialogResult(int result)
{
    if (result != DR_YES)
        return;
    mpFlowerToolServices->sellActiveCache();
    // Walks a copy, so a listener may add or remove listeners while being told. They hear this
    // after any yes, even if there was nothing left to sell.
    for (CacheSoldListener* listener : std::vector<CacheSoldListener*>(mListeners))
        listener->onCacheSold();
}

} // namespace Game
