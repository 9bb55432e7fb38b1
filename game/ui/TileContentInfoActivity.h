#pragma once

#include "gui/Widget.h"

#include <memory>
#include <string>

namespace Game
{
class ContentTypeInfo;
class DestructionRecord;
class DialogListener;
class Farm;
class TileContent;
class UIActivityFactory;

/** The view-model of the tile-content window, and of the catalog's clear
    button: what one planned content is (its kind, the item the player
    chose, its soil fitness and how its crop is coming on) and whether and
    how it may be cleared. Clearing goes through the destruction record it
    shares with its confirmation dialog; the catalog hands in its own
    record, with its own refunds and possibly without a target. Owned by
    its window (or by the catalog's view-model). Main thread only. */
class TileContentInfoActivity : public VelGui::UIActivity
{
public:
    /** The tile-content window's: the refunds are half the plan's price and,
        for a coop, half its flock's price; a corral's herd brings nothing
        back here. Asserts "pContent". */
    TileContentInfoActivity(Farm* farm, TileContent* pContent);
    /// Over a record worked out elsewhere (the catalog's); its target may be null. Asserts "mpFarm".
    TileContentInfoActivity(Farm* farm, std::shared_ptr<DestructionRecord> record);
    ~TileContentInfoActivity() override;

    /** Points it at another content of the same farm, with the refunds
        worked out for it as the constructor does: the hovered content's
        hint keeps one view-model while the mouse moves. Asserts "pContent". */
    void setContent(TileContent* pContent);

    /// Half the price of the content's plan, truncated; 0 for a kind the design data does not price.
    static int computePlanRefund(const TileContent& content);
    /// Half the price of the coop's flock; 0 for a coop without one and for every other kind.
    static int computeCoopRefund(const TileContent& content);

    /// The kind's name: "plan/" + the kind.
    std::string getTypeText() const;
    /// The chosen item's name, else the kind's ("planmode/tcinfo/" + the kind).
    std::string getNameText() const;
    /// The item's description; a park's the parks' text; without an item the kind's.
    std::string getInfoText() const;
    bool hasItem() const;
    /// A field or a patch that has no crop: every spring clears them, and the player chooses again.
    bool isWithoutCrop() const;
    /** A built patch whose spring weeding is still to end: the catalog refuses
        a crop until it has (the work under way blocks any choice). */
    bool isWaitingForWeeding() const;
    /** How much of a field's or patch's crop was sown or planted this year,
        while some of it is still bare ("7 of 24 rows sown"); empty for a
        whole one, one without a crop and every other kind. */
    std::string getSowingText() const;
    /** A coop whose visit stands posted with nobody on the way: the
        language key saying that it waits for a keeper to collect the eggs
        or to feed the flock; else "". */
    std::string getKeeperWaitKey() const;
    /// The chosen item; the content must have properties ("mpContent->getProperties()").
    const ContentTypeInfo* getItem() const;
    /// The chosen item's home kind (a crop's is a crop kind); 0 without an item.
    int getItemLevel() const;
    /// The chosen item's icon; false without one.
    bool getIconName(std::string& name) const;

    /// The content keeps a soil fitness.
    bool isFitnessDisplayed() const;
    int getFitnessCapacity() const;
    /// Asserts "isFitnessDisplayed()".
    int getFitness() const;
    /// The chosen item is a crop with a yield record.
    bool hasFitnessRecord() const;
    /** How the crop is coming on, in percent: its yield factor, which the
        fitness, the weather, the care and the quality grade raise above 100. */
    int getProgressPercent() const;
    /// The growth bar's fill: the percentage as a share, never above a full bar.
    float getProgressBarFill() const;
    /// The percentage as the window shows it: "130%".
    std::string getProgressText() const;

    /** False without a target; false while a herd's animal is cared for or
        a worker is on his way to one, or while the plan's building or
        clearing job runs; true otherwise. */
    bool canClear() const;
    /** Why the clear button is missing: without a target none (false); while
        browsing the catalog an empty text (false); a target that may be
        cleared none (true, the text untouched); else the reason (true). */
    bool getClearDisabledReason(std::string& text, bool browsing) const;

    // The shared destruction record
    /// The target holds the player's choice or animals; asserts "pTileContent".
    bool hasContent() const;
    void askDestroyConfirmation(DialogListener* listener, UIActivityFactory* factory) const;
    /// Pays the refunds and removes the target's plan; asserts "mpTarget" and "pFarm".
    void destroy(Farm* pFarm);

    /// The content shown, or null (a catalog without a target, or after clearing).
    TileContent* getTarget() const;
    Farm* getFarm() const { return mpFarm; }
    const std::shared_ptr<DestructionRecord>& getDestructionRecord() const { return mpRecord; }

private:
    /// The target; asserts "mpContent".
    const TileContent& content() const;

    Farm* mpFarm;                                ///< not owned
    std::shared_ptr<DestructionRecord> mpRecord; ///< the target and its refunds; shared with the dialogs
};

} // namespace Game
