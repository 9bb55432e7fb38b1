#pragma once

#include "game/ui/CatalogDialogs.h"
#include "gui/Widget.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VelGui
{
class PictureElement;
}

namespace Game
{
class Button;
class CatalogActivity;
class CatalogListener;
class ContentTypeInfo;
class Tab;

/** What the catalog remembers between its openings: the quantity tab, the
    page, the section and the flowers-or-decorations choice of the flower
    beds, and the item chosen. Owned by the catalog window. */
class CatalogState
{
public:
    /// Seed packs of the quantity button: 1 gives 1, 2 gives 3, 3 gives 6, anything else 0.
    int getPackCount() const;
    /// Asserts that a section was chosen.
    int getSection() const;
    bool isSectionSelected() const { return mSectionSelected; }
    void selectSection(int section);
    void forgetSection() { mSectionSelected = false; }

    int quantityButton = 1;                ///< 1..3; 1 after every opening
    bool flowers = false;                  ///< the flower beds list flowers (seed packs), else decorations
    int page = 1;                          ///< of the section, from 1
    CatalogActivity* activity = nullptr;   ///< of the current opening; the window owns it
    const ContentTypeInfo* item = nullptr; ///< the chosen item, or null

private:
    bool mSectionSelected = false;
    int mSection = 0; ///< a tile-content kind, TC_FIELD .. TC_RECIPE
};

/** The modal "catalog" window: the design data's items of one section,
    twelve to a page, with their prices, grades and locks; the chosen
    item's details, why it cannot be bought, and the buy and clear
    buttons. Browsing from the tool bar shows every section and buys
    nothing; opened for a target (or for seed packs without one) it shows
    the target's section only. Tools hear what happens as its catalog
    listeners. Made by the interface builder, owned by the widget manager;
    each opening brings a view-model it owns until it closes. Main thread
    only. */
class CatalogWidget : public VelGui::Widget, public DestructionPerformer, public BuyPerformer
{
public:
    /// Tags of the window's controls.
    enum ControlTag
    {
        CB_Buy = 0,
        CB_Num1 = 1,
        CB_Num2 = 2,
        CB_Num3 = 3,
        CB_Clear = 4,
        CB_Close = 5,
        CB_SectionFirst = 6, ///< the section tabs, 6..14
        CB_SectionLast = 14,
        CB_PrevPage = 15,
        CB_NextPage = 16,
        CB_CatStart = 20, ///< slot 0; the twelve slots follow
    };
    CatalogWidget();
    ~CatalogWidget() override;

    std::string getName() const override { return "catalog"; }
    bool closableByEscape() override { return true; }
    void onCreate() override;
    void onControlClicked(VelGui::Control* control) override;
    void onOpen() override;
    void onClose() override;

    /// Adds the listener unless it is there; asserts "pCatalogListener".
    void addCatalogListener(CatalogListener* pCatalogListener);
    void removeCatalogListener(CatalogListener* pCatalogListener);
    void notifyItemBought(const ContentTypeInfo* item, int amount);
    void notifyClosed();
    void notifyContentCleared();
    void notifyOpened();

    // DestructionPerformer: clears the target, tells the listeners, closes.
    void perform() override;
    // BuyPerformer: buys count of the chosen item, tells the listeners, closes when asked.
    void perform(bool closeAfter, int count) override;

    /// The section (tile-content kind) of a section tab's tag; another tag fails the assertion "false".
    static int sectionOfTag(int tag);
    /// The section tab's tag of a section (the flower beds' flowers tab); another fails the assertion "false".
    static int tagOfSection(int section);
    /// A negative amount in red, another in the ledger's olive; asserts "pTextElement".
    static void setValueColour(VelGui::Element* pTextElement, bool negative);

    const CatalogState& getState() const { return *mpCatalogState; }
    /// The item shown in the slot 0..11 of the page, or null.
    const ContentTypeInfo* getSlotItem(int slot) const;

private:
    void refresh();
    void refreshTabs();
    void refreshBuy();
    void refreshClear();
    void refreshDetails();
    void refreshPaging(int itemCount);
    /// The slots show the page's items in order; the slots past them hide.
    void refreshSlots(const std::vector<const ContentTypeInfo*>& pageItems);
    void showQuantityPanel();
    void clearDetails();
    void buy();
    void clear();
    void selectQuantity(int button);
    bool isFlowerPacks() const;
    VelGui::Element* require(const std::string& name);

    std::vector<CatalogListener*> mListeners;   ///< not owned, in registration order
    std::shared_ptr<BuyDialogImpl> mpBuyDialog; ///< shared with the dialog that asks
    std::shared_ptr<DestroyDialogImpl> mpDestroyDialog;
    std::unique_ptr<CatalogState> mpCatalogState;
    VelGui::Control* mpLastClickedSlot = nullptr;
    std::map<int, const ContentTypeInfo*> mSlotItems; ///< slot 0..11 of the page to its item
    std::string mMaxText;                             ///< "catalog_max_txt" as the layout has it

    Button* mpBuy = nullptr;
    Button* mpClear = nullptr;
    Tab* mpQuantity[3] = {nullptr, nullptr, nullptr};
    std::vector<Tab*> mSectionTabs; ///< corral, field, orchard, patch, coop, park, flowers, decorations, food
    std::vector<Tab*> mSlotTabs;
    std::vector<VelGui::Element*> mLocks;
    std::vector<VelGui::Element*> mLocks2;
    std::vector<VelGui::Element*> mDetails;
    Button* mpPrev = nullptr;
    Button* mpNext = nullptr;

    VelGui::Element* mpMaxText = nullptr;
    VelGui::Element* mpName = nullptr;        ///< "catalog_txt1"
    VelGui::Element* mpDescription = nullptr; ///< "catalog_txt2"
    VelGui::Element* mpTitle = nullptr;       ///< "catalog_txt5"
    VelGui::Element* mpCash = nullptr;        ///< "catalog_txt6"
    VelGui::Element* mpBuyReason = nullptr;   ///< "catalog_bdistxt2"
    VelGui::Element* mpClearReason = nullptr; ///< "catalog_cdistxt2"
    VelGui::Element* mpFitness = nullptr;     ///< "catalog_txt7"
    VelGui::Element* mpWeather = nullptr;     ///< "catalog_txt8"
    VelGui::Element* mpWork = nullptr;        ///< "catalog_txt9"
    VelGui::Element* mpRange = nullptr;       ///< "catalog_txt12"
    VelGui::Element* mpEffect = nullptr;      ///< "catalog_txt10"
    VelGui::Element* mpCropLabel = nullptr;   ///< "catalog_txt11"
    VelGui::Element* mpCropPicture = nullptr; ///< "catalog_img1"
    VelGui::Element* mpEffectLabel = nullptr; ///< "catalog_eff"
};

} // namespace Game
