/*
 * Tests points against a disc by comparing squared distances, so no square root is needed.
 */
#include "game/core/CircleArea.h"

namespace Coll
{

CircleArea::CircleArea(const Ogre::Vector2& centre, float radius)
    : mCentre(centre), mRadius(radius), mRadiusSq(radius * radius)
{
}

bool CircleArea::contains(const Ogre::Vector2& point) const
{
    return mCentre.squaredDistance(point) <= mRadiusSq;
}

} // namespace Coll
