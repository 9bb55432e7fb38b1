#pragma once

#include <string>
#include <vector>

namespace Ogre
{
class SceneNode;
}

namespace Game
{
class Activity;
class Job;

/** Where a field's rows and blocks lie in the field node's frame, and how
    the activities of a row are laid out: shared by the tilth and crop rows. */
namespace FieldLayout
{
const int kRows = 3;
const int kBlocks = 8;
/// Blocks 0-3 form the first half row, 4-7 the second; one worker works a half row.
const int kBlocksPerHalf = 4;

/// The row's z: -1.8, 0, 1.8.
float rowZ(int row);
/// The centre x of a block of sown ground or crop: -5.6 to 5.6 in steps of 1.6.
float blockX(int block);
/// The tag of a block's activity.
inline int tagOf(int row, int block)
{
    return row * 100 + block;
}
inline int rowOfTag(int tag)
{
    return tag / 100;
}
inline int blockOfTag(int tag)
{
    return tag % 100;
}

/** A new activity of the design's type, tagged for the block, with its two
    work spots on the field's node: the first at the block's near end facing
    +x, the second at its far end facing -x, so that a row is worked from
    either end. */
Activity* makeBlockActivity(const std::string& activityType, const Ogre::SceneNode* fieldNode, int row, int block);

/** Adds the activities to the job in two groups by half row: each group
    with an activity starts at its first activity's first spot and, with
    two or more, also at its last activity's second spot. A half row
    without activities gets no group. Pairs are (block, activity). */
void addHalfRows(Job* job, const std::vector<std::pair<int, Activity*>>& activities);
} // namespace FieldLayout

} // namespace Game
