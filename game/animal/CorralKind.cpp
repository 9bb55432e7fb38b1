/*
 * Registers a maker for TC_CORRAL that returns a new Corral.
 */
#include "game/animal/CorralKind.h"

#include "game/animal/Corral.h"

namespace Game
{

CorralKind::CorralKind() : mRegistration(TC_CORRAL, [] { return new Corral; }) {}

} // namespace Game
