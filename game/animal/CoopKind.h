#pragma once

#include "game/content/TileContentFactory.h"

namespace Game
{

/** Makes the tile-content factory build coops: while it lives, a plan of
    TC_COOP gets a Coop. The farm holds one for as long as its tile
    contents may be planned or loaded. Main thread only. */
class CoopKind
{
public:
    CoopKind();
    CoopKind(const CoopKind&) = delete;
    CoopKind& operator=(const CoopKind&) = delete;

private:
    TileContentFactory::Registration mRegistration; ///< TC_COOP's maker while it lives
};

} // namespace Game
