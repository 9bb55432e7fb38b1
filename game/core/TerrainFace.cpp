#include "game/core/TerrainFace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Game
{

void TerrainFace::set(const Ogre::Vector3& v0, const Ogre::Vector3& v1, const Ogre::Vector3& v2)
{
    plane.redefine(v0, v1, v2);
    verts[0] = Ogre::Vector2(v0.x, v0.z);
    verts[1] = Ogre::Vector2(v1.x, v1.z);
    verts[2] = Ogre::Vector2(v2.x, v2.z);
}

TerrainFace::GroundRect TerrainFace::reach() const
{
    // With S the triangle's doubled signed area, the three edge products of
    // a point sum to S and are S times its barycentric coordinates. The test
    // takes a point when no two products beyond the tolerance differ in
    // sign: then every coordinate is at least -2 * tolerance / |S|. Twice
    // the tolerance covers the rounding of the products.
    const double ax = verts[0].x, az = verts[0].y;
    const double bx = verts[1].x, bz = verts[1].y;
    const double cx = verts[2].x, cz = verts[2].y;
    const double doubledArea = std::abs((bx - ax) * (cz - az) - (bz - az) * (cx - ax));
    const double beyond = 4.0 * kInsideTolerance / doubledArea;
    const float inf = std::numeric_limits<float>::infinity();
    if (!std::isfinite(beyond) || beyond > 1e6)
        return {-inf, -inf, inf, inf};
    // The widened triangle's corners: barycentric (1 + 2m, -m, -m) and its turns.
    const double xs[3] = {ax + beyond * (2.0 * ax - bx - cx), bx + beyond * (2.0 * bx - ax - cx),
                          cx + beyond * (2.0 * cx - ax - bx)};
    const double zs[3] = {az + beyond * (2.0 * az - bz - cz), bz + beyond * (2.0 * bz - az - cz),
                          cz + beyond * (2.0 * cz - az - bz)};
    // And a margin for the rounding of the point's offsets from the corners.
    const double largest =
        std::max({std::abs(ax), std::abs(az), std::abs(bx), std::abs(bz), std::abs(cx), std::abs(cz)});
    const double margin = 1e-2 + 1e-5 * largest;
    return {static_cast<float>(std::min({xs[0], xs[1], xs[2]}) - margin),
            static_cast<float>(std::min({zs[0], zs[1], zs[2]}) - margin),
            static_cast<float>(std::max({xs[0], xs[1], xs[2]}) + margin),
            static_cast<float>(std::max({zs[0], zs[1], zs[2]}) + margin)};
}

} // namespace Game
