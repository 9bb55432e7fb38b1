#pragma once

#include "game/core/TerrainFace.h"

#include <cstddef>
#include <cstdint>

namespace Game
{

/** What the quad tree's lookup found under a walker's last point, kept by
    the walker: the grid cell, a box round the point inside the leaf the
    grid took and short of the leaves it tries first, as far as the face
    found reaches, and the faces the grid tries up to that face that may
    hold a point of the box, copied. While his next points stay in the cell
    and the box and one of those faces holds them, the same faces in the
    same order answer as the grid would, and the lookup reads the walker's
    hint instead of the grid. Owned by the walker; a new tree never takes
    an older tree's hint. Main thread only. */
class FaceHint
{
public:
    /// A hint keeps no more faces than this; a face with more before it that reach its box leaves no hint.
    static constexpr std::size_t kMostFaces = 8;

    /// True while the hint holds faces of the tree of this generation.
    bool isFor(std::uint64_t treeGeneration) const { return mTreeGeneration == treeGeneration && mCount > 0; }

private:
    friend class QuadTree;

    /// A face and the copy the hint reads.
    struct Face
    {
        TerrainFace copy;
        TerrainFace* face;
    };

    std::uint64_t mTreeGeneration = 0;                            ///< of the tree the hint comes from; 0 for none
    std::size_t mCell = 0;                                        ///< the grid cell of the last point
    float mMinX = 0.0f, mMinZ = 0.0f, mMaxX = 0.0f, mMaxZ = 0.0f; ///< where the hint answers
    std::size_t mCount = 0;                                       ///< faces kept, the last of them the one found
    Face mFaces[kMostFaces]; ///< the leaf's faces in the cell that reach the box, in the leaf's order
};

} // namespace Game
