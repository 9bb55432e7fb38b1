#pragma once

#include "gui/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace Game
{
class ContentTypeInfo;
class DestructionRecord;
class DialogListener;
class Farm;
class TileContent;
class TileContentInfoActivity;

/** The catalog's view-model: what the design data offers in each section
    (the tile-content kinds, the flowers and decorations of the beds, the
    recipes), what each item costs and is graded for the chosen target,
    why it cannot be bought there, and the purchase itself. Opened while
    browsing from the tool bar (nothing is bought), for a planned content
    (its crop, species or park kind is chosen, its animals bought, or it is
    cleared) or without a target for the flower seed packs.
    When it gets its target it works out what clearing the target gives
    back; the catalog's refund includes half a corral herd's value, which
    the tile-content window's does not. Owned by its window. Main thread
    only. */
class CatalogActivity : public VelGui::UIActivity
{
public:
    /// Items on one page of a section.
    static constexpr int kItemsPerPage = 12;
    /// Seeds in one pack of flower seeds: a flower's price is a pack's.
    static constexpr int kSeedsPerPack = 10;

    /// Over the farm, browsing or choosing for a target (set later, or none). Asserts "mpFarm".
    CatalogActivity(Farm* farm, bool browsing);
    ~CatalogActivity() override;

    /// Chooses for the content: its refunds and its area's places value are worked out now.
    void setTarget(TileContent* content);
    /// The content chosen for; null without one, and once it was cleared.
    TileContent* getTarget() const;
    bool isBrowsing() const { return mBrowsing; }
    Farm* getFarm() const { return mpFarm; }
    int getPlanRefund() const;
    int getHomeRefund() const;
    /// The target's area limit for its kind (0 for corrals, coops and without a target).
    int getPlacesValue() const { return mPlacesValue; }
    /// The clear button's view-model, sharing this catalog's refunds; its target is this one's.
    TileContentInfoActivity& getTileContentActivity() const { return *mpTileContentActivity; }

    // Sections and pages
    /// "win/catalog/category/" + the section's kind, for the flower beds followed by "/flowers" or "/items".
    std::string getCategoryTitle(int section, bool flowers) const;
    /** The section's items in the design data's order: recipes by required
        rank; in the flower beds the flowers or the decorations; of the
        tile-content kinds only those the scenario permits. */
    void listItems(int section, bool flowers, std::vector<const ContentTypeInfo*>& items) const;
    /// The items of the page (from 1) of a section's items, at most kItemsPerPage: those its window's slots show.
    static void listPageItems(const std::vector<const ContentTypeInfo*>& items, int page,
                              std::vector<const ContentTypeInfo*>& pageItems);
    /// Pages of so many items; an empty section has none.
    static int getPageCount(int itemCount);

    // Grades
    /// The grade pictures' kind: "fsquality" for crops (none while browsing), "animalgrade", "star", or none.
    std::string getGradeKind(int section) const;
    /** 0 to 6: a crop's grade on the target's soil, ceil(6 x (soil / 6) ^ e)
        with e from its fitness class 0..5 as 0, 0.25, 0.5, 1, 1.5, 2; any
        other item's level. */
    int getItemGrade(const ContentTypeInfo* item) const;
    /// The grade of a crop of the fitness class on soil of the quality 0..6.
    static int cropGrade(int soilQuality, int fitnessClass);

    // The target corral
    bool getCorralAnimalCount(int& count) const;
    bool getCorralCapacity(int& capacity) const;

    // What may be bought
    /// "win/catalog/plant" for a field or patch target, else "win/catalog/buy".
    std::string getBuyLabel() const;
    /// Buying replaces the choice the target holds.
    bool needsChangeConfirmation() const;
    static bool isCorralCoopOrRecipe(const ContentTypeInfo* item);
    static bool isParkOrFlowerbed(const ContentTypeInfo* item);
    static bool isCrop(const ContentTypeInfo* item);
    /// Never; asserts "pItem".
    bool isItemDisabled(const ContentTypeInfo* pItem) const;
    bool isLockedByRank(const ContentTypeInfo* item) const;
    /// Fields and patches are sown on credit, so they count the spendable cash; the rest the cash.
    bool canAfford(const ContentTypeInfo* item, int count) const;
    /// A target corral has room for count more.
    bool canPlaceInCorral(const ContentTypeInfo* item, int count) const;
    /// A target corral is empty or keeps the item's species.
    bool corralAcceptsSpecies(const ContentTypeInfo* item) const;
    /// A male goes only into a target corral without one.
    bool isMaleRuleMet(const ContentTypeInfo* item) const;
    /// The corral rules hold, and a target that is not a corral may take a new choice now.
    bool canBuyHere(const ContentTypeInfo* item, int count) const;
    /** Why the item cannot be bought, in this order: the target is busy, the
        cash, the rank, the corral's room, its species, its one male. False
        without a reason to give: while browsing (text emptied) and without
        an item. */
    bool getBuyDisabledReason(const ContentTypeInfo* item, std::string& text) const;
    /// Packs of flower seeds for the quantity button 1, 2 or 3: 1, 3 or 6; anything else 0.
    static int getPackCount(int quantityButton);
    /** The quantity button that may stay chosen for the item: the chosen one
        when its packs are affordable, else 1. Asserts "pContentTypeInfo". */
    int fitQuantityButton(const ContentTypeInfo* pContentTypeInfo, int quantityButton) const;
    /// What the catalog's listeners are told was bought: the seeds of flower packs (count x 10), else count.
    static int getBoughtAmount(const ContentTypeInfo* item, int count);

    // Details
    /** The sex picture of a corral animal, "interface_catalogue_sex_male" or
        "_female", by the design data's animal record of the item; empty for
        an item without one. */
    static std::string getSexIconName(const ContentTypeInfo* item);
    /// A park's or a flower-bed item's description; any other item fails the assertion "false".
    std::string getInfoText(const ContentTypeInfo* item) const;
    /// What the recipe's food does; empty for a food without effect. Asserts "content->home == TC_RECIPE".
    std::string getRecipeEffectText(const ContentTypeInfo* content) const;
    static std::string getWeatherText(const ContentTypeInfo* item);
    static std::string getFitnessText(const ContentTypeInfo* item);
    /// The work a crop asks: none for 0, up to 0.1 little, up to 0.2 some, more a lot.
    static std::string getWorkText(const ContentTypeInfo* item);
    /** The crop's revenue in a bad year, " - ", in a good year: of one row or plant and of the whole field or
        patch, each named; an orchard's as bare figures. */
    static std::string getRangeText(const ContentTypeInfo* item);
    /** What sowing a crop costs each spring: its price a row or a plant, how many a field or a patch takes
        and the whole; empty for an item that is not sown. */
    static std::string getSowingText(const ContentTypeInfo* item);
    std::string getCashText() const;

    // Commands
    /** Buys count of the item for the target: animals into a target corral,
        else the item becomes the target's choice (nothing is placed without
        a target: seed packs). Pays count times the item's price, but not for
        fields and patches, whose sowing pays, nor for animals the corral
        could not place. False when an animal could not be placed. Asserts
        "pItem". */
    bool buy(const ContentTypeInfo* pItem, int count);
    /** Asks whether to replace the target's choice: "$CASH" is the item's
        price less the home refund. Asserts "pDialogListener". */
    void askBuyConfirmation(DialogListener* pDialogListener, const ContentTypeInfo* item) const;

private:
    bool isCorralTarget() const;
    /// The scenario state's cash.
    int getCash() const;

    Farm* mpFarm;                                ///< not owned
    bool mBrowsing;                              ///< opened without a target from the tool bar
    int mPlacesValue = 0;                        ///< the target area's limit for the target's kind
    std::shared_ptr<DestructionRecord> mpRecord; ///< the target and its refunds; shared with the clear dialog
    std::unique_ptr<TileContentInfoActivity> mpTileContentActivity; ///< over mpRecord
};

} // namespace Game
