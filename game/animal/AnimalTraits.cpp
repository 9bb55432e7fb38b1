#include "game/animal/AnimalTraits.h"

#include "qor/QorAssert.h"

#include <algorithm>

namespace Game
{

void splitTypeName(const std::string& typeName, std::string& species, std::string& variant)
{
    const std::string::size_type pos = typeName.find('_');
    QOR_ASSERT(pos != std::string::npos);
    species = typeName.substr(0, pos);
    variant = typeName.substr(pos + 1);
}

AnimalTraits::AnimalTraits(const std::string& typeName)
{
    splitTypeName(typeName, species, variant);
}

void AnimalTraits::raiseLevel()
{
    level = std::min(level + 1, kMaxLevel);
}

} // namespace Game
