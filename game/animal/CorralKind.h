#pragma once

#include "game/content/TileContentFactory.h"

namespace Game
{

/** Lets the tile-content factory make corrals while it lives: the farm
    holds one for as long as its plans may be corrals. Main thread only. */
class CorralKind
{
public:
    CorralKind();
    CorralKind(const CorralKind&) = delete;
    CorralKind& operator=(const CorralKind&) = delete;

private:
    TileContentFactory::Registration mRegistration; ///< the maker of TC_CORRAL
};

} // namespace Game
