#pragma once

#include <OgreAxisAlignedBox.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <vector>

namespace Game
{

class Dummy;

/** One wall of a boundary: a segment with its unit normal to the left of
    its direction, (-d.y, d.x). Walls are laid so that the normal points
    into the yard. */
struct Wall
{
    Wall(const Ogre::Vector2& from, const Ogre::Vector2& to);

    Ogre::Vector2 from;   ///< start point
    Ogre::Vector2 to;     ///< end point
    Ogre::Vector2 normal; ///< unit, to the left of from -> to
};

/// A rectangle on the ground: origin + u x [uMin, uMax] + v x [vMin, vMax]; u and v unit length.
struct Rectangle2D
{
    Ogre::Vector2 origin = Ogre::Vector2::ZERO;
    Ogre::Vector2 u = Ogre::Vector2::UNIT_X;
    float uMin = 0.0f;
    float uMax = 0.0f;
    Ogre::Vector2 v = Ogre::Vector2::UNIT_Y;
    float vMin = 0.0f;
    float vMax = 0.0f;
};

/** The fence of one yard: walls that animals do not walk through, the
    polygon the inside test uses and the bounding box of the wall points.
    Owned by its yard; built by the home's set-up and rebuilt when the
    home's shape changes. Main thread only. */
class Boundary
{
public:
    Boundary();

    /// Empties walls, polygon and box.
    void clear();
    /// Appends the wall; its start point goes into the box and, with the flag, into the polygon.
    void addWall(const Ogre::Vector2& from, const Ogre::Vector2& to, bool addToPolygon);

    const std::vector<Wall>& getWalls() const { return mWalls; }
    const std::vector<Ogre::Vector2>& getPolygon() const { return mPolygon; }
    /// The wall points as (x, 0, y); null while there is no wall.
    const Ogre::AxisAlignedBox& getBox() const { return mBox; }

    /** Dummies that the free-position test treats as obstacles (not owned),
        or null; set for one search only. */
    void setExtraDummies(const std::vector<Dummy*>* dummies) { mpExtraDummies = dummies; }
    const std::vector<Dummy*>* getExtraDummies() const { return mpExtraDummies; }

private:
    const std::vector<Dummy*>* mpExtraDummies; ///< obstacles of the current search, or null
    std::vector<Wall> mWalls;                  ///< in the order they were added
    std::vector<Ogre::Vector2> mPolygon;       ///< outline for the inside test
    Ogre::AxisAlignedBox mBox;                 ///< of the walls' start points; x and z used
};

/** Clears the boundary and walls in the points in reverse order: p(n-1) to
    p(n-2), ..., p1 to p0, and p0 to p(n-1); asserts the boundary. Outlines
    given clockwise (seen from above with x right and z up) get inward normals. */
void buildBoundaryFromPolygon(Boundary* pBoundary, const std::vector<Ogre::Vector2>& points);
/** Adds the four walls of the smallest rectangle in the frame of the
    orientation that holds every point, widened by half the margin on each
    side; asserts the boundary. Without points nothing is added. */
void buildBoundaryAroundPoints(Boundary* pBoundary, const std::vector<Ogre::Vector2>& points,
                               const Ogre::Quaternion& orientation, float margin);
/** Adds the five walls of a coop yard: the square of the side centred on
    the centre in the frame of the orientation, with its (+x, +z) corner
    cut off diagonally at half the side; asserts the boundary. */
void buildCoopBoundary(Boundary* pBoundary, const Ogre::Vector2& centre, const Ogre::Quaternion& orientation,
                       float size);

/** Moves a point of the polygon that is nearer a wall than the radius
    straight away from that wall until it is the radius inside, wall by
    wall; a point outside the polygon is left where it is. */
void keepRadiusInside(const Boundary& boundary, float radius, Ogre::Vector2* pPoint);
/// Inside the polygon, with a circle of the radius touching no wall.
bool isInsideBoundary(const Boundary& boundary, const Ogre::Vector2& point, float radius);
/// Inside the boundary and clear of the boundary's extra dummies, when it has some.
bool IsPositionFree(const Boundary& boundary, float radius, const Ogre::Vector2& point);
/** Up to 150 uniform draws over the boundary's box; true with the first
    free point. On false the output holds the last point tried (untouched
    when the boundary has no walls). */
bool findRandomFreePosition(const Boundary& boundary, float radius, Ogre::Vector2* pResult);
/** Up to attempts - 1 uniform draws over the rectangle; true with the first
    free point. Asserts unit axes; the reserved flag must be false. */
bool findFreePositionInRectangle(const Boundary& boundary, const Rectangle2D& rectangle, float radius, bool reserved,
                                 int attempts, Ogre::Vector2* pResult);

} // namespace Game
