#include "game/animal/CoopKind.h"

#include "game/animal/Coop.h"

namespace Game
{

CoopKind::CoopKind() : mRegistration(TC_COOP, [] { return new Coop; })
{
}

} // namespace Game
