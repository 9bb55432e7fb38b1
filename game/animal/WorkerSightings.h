#pragma once

#include "game/animal/AffectorManager.h"

#include <OgreVector.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace Game
{

class WorkManager;

/** Where the farm's workers stand this frame and whether they walk, filed
    by square cells of the ground, so that each yard asks after the few
    workers round it instead of every worker of the farm: the yards' cost
    then grows with the yards, not with yards times workers. Gathered once
    a frame by the yard manager, which owns it. Main thread only. */
class WorkerSightings
{
public:
    /// The side of a cell in metres: about a corral's reach, so that a yard asks a few cells.
    static constexpr float kCellMetres = 16.0f;
    /// Past this many moves per sighting, refiling last frame's order gives way to a sort.
    static constexpr std::size_t kMostShiftsPerSighting = 4;

    /// Forgets the last frame's and sights every worker of the work manager, in its order.
    void gather(const WorkManager& work);
    /// Forgets the last frame's and files these sightings, in their order.
    void assign(const std::vector<AffectorManager::WorkerSighting>& sightings);
    /** Replaces `near` with the sightings no farther than the range from
        the centre, in the order they were sighted; none for a range below 0. */
    void collectNear(const Ogre::Vector2& centre, float range,
                     std::vector<AffectorManager::WorkerSighting>& near) const;

    std::size_t size() const { return mSightings.size(); }

private:
    /** Files the sightings by cell, keeping their order within a cell,
        starting from last frame's filing when the count is the same. */
    void fileByCell();

    std::vector<AffectorManager::WorkerSighting> mSightings; ///< in the order sighted
    /// Each sighting's cell key and index, sorted: a row's cells lie side by side; kept from frame to frame.
    std::vector<std::pair<long long, std::size_t>> mCells;
    /// The indices found by the last look, kept so that looking allocates nothing.
    mutable std::vector<std::size_t> mFound;
};

} // namespace Game
