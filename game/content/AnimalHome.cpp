#include "game/content/AnimalHome.h"

#include "qor/QorAssert.h"

#include <limits>

namespace Game
{

namespace
{
/// The guid of the next home; 0 is never given, so a traits record of 0 names no home.
uint32_t gNextHomeGuid = 1;

uint32_t takeHomeGuid()
{
    QOR_ASSERT_MSG(gNextHomeGuid != 0, "home guids exhausted");
    return gNextHomeGuid++;
}
} // namespace

AnimalHome::AnimalHome() : mGuid(takeHomeGuid())
{
}

AnimalHome::AnimalHome(const AnimalHome& other)
    : mGuid(takeHomeGuid()), mHeight(other.mHeight), mIsHeightSet(other.mIsHeightSet)
{
}

AnimalHome& AnimalHome::operator=(const AnimalHome& other)
{
    mHeight = other.mHeight;
    mIsHeightSet = other.mIsHeightSet;
    // A home keeps its own guid: two homes never share one.
    return *this;
}

float AnimalHome::getHeight() const
{
    QOR_ASSERT_MSG(mIsHeightSet, "mIsHeightSet");
    return mHeight;
}

void AnimalHome::restoreGuid(uint32_t guid)
{
    mGuid = guid;
    if (guid >= gNextHomeGuid)
    {
        QOR_ASSERT_MSG(guid != std::numeric_limits<uint32_t>::max(), "guid below the largest");
        gNextHomeGuid = guid + 1;
    }
}

void AnimalHome::resetGuids()
{
    gNextHomeGuid = 1;
}

uint32_t AnimalHome::peekNextGuid()
{
    return gNextHomeGuid;
}

} // namespace Game
