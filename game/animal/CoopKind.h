#pragma once

#include "game/content/TileContentFactory.h"

namespace Game
{

class PickableRegistry;

/** Makes the tile-content factory build coops: while it lives, a plan of
    TC_COOP gets a Coop whose flock becomes pickable through the game
    interface. The farm holds one for as long as its tile contents may be
    planned or loaded; the interface outlives it. Main thread only. */
class CoopKind
{
public:
    explicit CoopKind(PickableRegistry& picking);
    CoopKind(const CoopKind&) = delete;
    CoopKind& operator=(const CoopKind&) = delete;

private:
    TileContentFactory::Registration mRegistration; ///< TC_COOP's maker while it lives
};

} // namespace Game
