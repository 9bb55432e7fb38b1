#pragma once

#include <OgrePlane.h>
#include <OgreVector.h>

namespace Game
{

/** One triangle of the farm's terrain mesh: its corners on the ground
    (world x, z) for point-in-triangle tests, and the plane through its 3D
    vertices for heights. A plain record owned by the terrain. */
struct TerrainFace
{
    /// Smallest plane normal y of a face that gives heights.
    static constexpr float kMinNormalY = 1e-4f;

    /// Sets the corners and the plane from the triangle's three vertices, in mesh order.
    void set(const Ogre::Vector3& v0, const Ogre::Vector3& v1, const Ogre::Vector3& v2);
    /** False for an upright or degenerate triangle: it covers next to no
        ground, and a height on its plane divides by almost zero. */
    bool givesHeight() const { return plane.normal.y >= kMinNormalY || plane.normal.y <= -kMinNormalY; }

    /// A rectangle in the ground plane (world x, z), closed.
    struct GroundRect
    {
        float minX, minZ, maxX, maxZ;
    };
    /** The ground outside which the engine's point-in-triangle test
        (Ogre::Math::pointInTri2D) never takes a point as inside. That test
        counts a point whose cross product with an edge is within
        kInsideTolerance of zero as on the edge, so it takes a little more
        than the triangle, and a thin triangle much more; a flat one reaches
        everywhere. Kept generous against rounding: a point outside may
        safely be left untested, one inside must be tested. */
    GroundRect reach() const;

    /// The tolerance of the engine's point-in-triangle test on an edge's cross product.
    static constexpr float kInsideTolerance = 1e-3f;

    Ogre::Vector2 verts[3] = {Ogre::Vector2::ZERO, Ogre::Vector2::ZERO, Ogre::Vector2::ZERO}; ///< corners (x, z)
    Ogre::Plane plane; ///< normal . p + d = 0 through the three vertices
};

} // namespace Game
