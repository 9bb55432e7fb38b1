#pragma once

#include "gui/Widget.h"

#include <string>

namespace Game
{
class ContentTypeInfo;
class Farm;
class TileContent;

/** One tile content as the player reads it: what kind it is, what it
    grows or keeps, its fitness against its capacity and how far its crop
    has grown. Made by the hint of the hovered content (and by the
    tile-content panel) on the farm; it may be pointed at another content
    of the farm at any time. Main thread only. */
class TileContentInfoActivity : public VelGui::UIActivity
{
public:
    /// The content must not be null; neither is owned.
    TileContentInfoActivity(Farm* farm, TileContent* content);

    void setContent(TileContent* content);
    TileContent* getContent() const { return mpContent; }

    /// The translation of "plan/" + the kind's name.
    std::string getTypeText() const;
    /// "content/" + the item's name with an item, else "planmode/tcinfo/" + the kind's name, translated.
    std::string getNameText() const;
    bool hasItem() const;
    /// The item of the properties, which must exist.
    const ContentTypeInfo* getItem() const;
    /// The content has a fitness capacity.
    bool isFitnessDisplayed() const;
    int getFitnessCapacity() const;
    /// The current fitness; only where it is displayed.
    int getFitness() const;
    /// The item has yield information: a growing crop.
    bool hasFitnessRecord() const;
    /// How far the crop has grown, in whole percent (may pass 100).
    int getProgressPercent() const;

private:
    Farm* mpFarm;            ///< not owned
    TileContent* mpContent;  ///< not owned; never null
};

} // namespace Game
