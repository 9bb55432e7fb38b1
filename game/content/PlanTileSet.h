#pragma once

#include "game/design/GameEnums.h"

#include <vector>

namespace Game
{
class Tile;

/** The tiles of one plan the player draws or one that stands, in the order
    they were taken, with the content type they are for (TC_CLEAR while none
    is chosen) and whether they still make a plan that may be put down.
    What a plan costs, and so what clearing it gives back, is worked out
    here: the per-tile price of its type, which the design data keeps in the
    content named after the type ("TC_CORRAL" ...), times its tiles.
    While the plan tool draws with it, the set also colours the tiles' plan
    icons: a valid draft in the draft look, an invalid one in the invalid
    look, and back to each tile's own plan afterwards.
    A plain value; the tiles belong to the terrain. Main thread only. */
class PlanTileSet
{
public:
    /// An empty, valid set for no type.
    PlanTileSet() = default;
    /// The tiles of a plan of the type, valid.
    PlanTileSet(TileContentType type, const std::vector<Tile*>& tiles);

    /// 0 when not valid or when the design data prices no such type; else the per-tile price times the tiles.
    int getPrice() const;
    /// The per-tile price of a type; 0 when the design data has no content of the type's name.
    static int getTilePrice(int type);

    /// Empties the list and makes the set valid again; the type stays.
    void clear();
    /// The sizes differ, or the tiles differ in order.
    static bool differs(const PlanTileSet& a, const PlanTileSet& b);

    /** Appends the tile, whose plan icon must exist (asserts "mpTilePlanIcon").
        A tile that already carries content makes a valid set invalid. The
        tile's icon is given the set's type when it shows another and is
        shown; then every icon takes the draft look (2) while the set is
        valid, else the invalid look (1). */
    void addTile(Tile* tile);
    /// Every tile's plan icon takes the planning mode.
    void setIconMode(int mode);
    /// Every tile's plan icon shows the plan on its tile again, in its normal look.
    void restoreIcons();
    /** Not empty, valid, of a chosen type, on no tile that carries a plan,
        and either a type of one plan per tile or tiles in a shape the type
        allows. */
    bool isAcceptable() const;
    /** Adds, until none is left, every tile next to the set on one of its
        four sides whose grid coordinates lie inside the set's bounding
        rectangle: a corral drawn as an L becomes its rectangle. Each tile
        goes through addTile. */
    void fillToRectangle();

    const std::vector<Tile*>& getTiles() const { return mTiles; }
    int getSize() const { return static_cast<int>(mTiles.size()); }
    TileContentType getType() const { return mType; }
    void setType(TileContentType type) { mType = type; }
    bool isValid() const { return mValid; }
    void setValid(bool valid) { mValid = valid; }

private:
    std::vector<Tile*> mTiles;        ///< in the order taken; not owned
    TileContentType mType = TC_CLEAR; ///< TC_CLEAR: none chosen
    bool mValid = true;               ///< the tiles may still make a plan
};

} // namespace Game
