/*
 * Answers overlap questions about circular dummies and looks for a free point near one of them.
 * The queries keep no state and compare dummies by address, so a dummy may be part of the list it
 * is checked against.
 */
#include "game/animal/DummyQueries.h"

#include "game/animal/Boundary.h"
#include "game/terrain/Dummy.h"
#include "qor/QorAssert.h"
#include "qor/QorRandom.h"

#include <OgreMath.h>

#include <cmath>

namespace Game
{

// Compares squares, which avoids a square root. Radii 1 and 2 give a reach of 3, so a squared
// distance of 9 is only touching and returns false.
bool dummiesOverlap(const Dummy& a, const Dummy& b)
{
    const float reach = a.getRadius() + b.getRadius();
    return a.getPosition().squaredDistance(b.getPosition()) < reach * reach;
}

void collectCollidingDummies(const Dummy& dummy, const std::vector<Dummy*>& dummies, std::vector<Dummy*>* pCollided)
{
    QOR_ASSERT(pCollided);
    for (Dummy* other : dummies)
        if (other != &dummy && dummiesOverlap(dummy, *other))
            pCollided->push_back(other);
}

bool anyDummyStandingFree(const std::vector<Dummy*>& dummies)
{
    for (const Dummy* dummy : dummies)
        if (dummy->getRouteState() == Dummy::DRS_STANDING_FREE)
            return true;
    return false;
}

bool findEscapePoint(const Dummy& dummy, const std::vector<Dummy*>& dummies, const Boundary& boundary,
                     Ogre::Vector2* pResult, int directions)
{
    QOR_ASSERT(pResult);
    // Returns before the division below, which a count of 0 would break.
    if (directions <= 0)
        return false;
    const float step = Ogre::Math::TWO_PI / static_cast<float>(directions);
    // With 8 directions the step is 45 degrees; a start of 30 degrees tries 30, 75, 120 and so on.
    const float start = QOR::randFloat(0.0f, Ogre::Math::TWO_PI);
    const float distance = dummy.getClearanceRadius();
    for (int i = 0; i < directions; ++i)
    {
        // The world x axis turned about the up axis: +x towards -z for a positive angle.
        const float angle = start + static_cast<float>(i) * step;
        const Ogre::Vector2 point = dummy.getPosition() + Ogre::Vector2(std::cos(angle), -std::sin(angle)) * distance;
        if (!isInsideBoundary(boundary, point, dummy.getRadius()))
            continue;
        bool blocked = false;
        for (const Dummy* other : dummies)
        {
            if (other != &dummy && Dummy::isCollidingAt(*other, point, dummy.getRadius()))
            {
                blocked = true;
                break;
            }
        }
        if (!blocked)
        {
            *pResult = point;
            return true;
        }
    }
    // The result is left untouched when no direction fits.
    return false;
}

} // namespace Game
