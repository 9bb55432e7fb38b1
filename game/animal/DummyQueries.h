#pragma once

#include <OgreVector.h>

#include <vector>

namespace Game
{

class Boundary;
class Dummy;

/// The two circles overlap (touching does not count).
bool dummiesOverlap(const Dummy& a, const Dummy& b);
/// Appends every other dummy of the list that overlaps the dummy; asserts the output.
void collectCollidingDummies(const Dummy& dummy, const std::vector<Dummy*>& dummies, std::vector<Dummy*>* pCollided);
/// Some dummy of the list stands free (neither on a route nor waiting for one).
bool anyDummyStandingFree(const std::vector<Dummy*>& dummies);
/** A point one clearance radius away from the dummy, in one of the
    directions evenly spread from a random start angle, that lies inside the
    boundary with the dummy's radius and where no other dummy of the list
    collides with it; true with the first such point. Asserts the output. */
bool findEscapePoint(const Dummy& dummy, const std::vector<Dummy*>& dummies, const Boundary& boundary,
                     Ogre::Vector2* pResult, int directions);

} // namespace Game
