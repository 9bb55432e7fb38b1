#pragma once

#include "game/core/TerrainFace.h"

#include <cstddef>
#include <cstdint>

namespace Game
{

/** What the quad tree's lookup found under a walker's last point, kept by
    the walker: the grid cell, the box of the cell's first leaf, and that
    leaf's faces in the cell up to the one found, copied. While his next
    points stay in the cell and the box and one of those faces holds them,
    the same faces in the same order answer as the grid would, and the
    lookup reads the walker's hint instead of the grid. Owned by the
    walker; a new tree never takes an older tree's hint. Main thread only. */
class FaceHint
{
public:
    /// A hint keeps no more faces than this; a face found later in its run leaves no hint.
    static constexpr std::size_t kMostFaces = 6;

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

    std::uint64_t mTreeGeneration = 0;      ///< of the tree the hint comes from; 0 for none
    std::size_t mCell = 0;                  ///< the grid cell of the last point
    float mMinX = 0.0f, mMinZ = 0.0f, mMaxX = 0.0f, mMaxZ = 0.0f; ///< the box of the cell's first leaf
    std::size_t mCount = 0;                 ///< faces kept, the last of them the one found
    Face mFaces[kMostFaces];                ///< the leaf's faces in the cell, in the leaf's order
};

} // namespace Game
