/*
 * Registers the tile-content factory's coop maker, which captures the picking registry by
 * reference.
 */
#include "game/animal/CoopKind.h"

#include "game/animal/Coop.h"

namespace Game
{

CoopKind::CoopKind(PickableRegistry& picking) : mRegistration(TC_COOP, [&picking] { return new Coop(&picking); }) {}

} // namespace Game
