#include "game/animal/WorkerSightings.h"

#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerState.h"

#include <algorithm>
#include <cmath>

namespace Game
{

namespace
{
int cellOf(float metres)
{
    return static_cast<int>(std::floor(metres / WorkerSightings::kCellMetres));
}

/// Rows by y, and within a row the cells by x, so that the cells of a row lie side by side.
long long cellKey(int x, int y)
{
    return static_cast<long long>(y) * (1LL << 32) + (static_cast<long long>(x) + (1LL << 31));
}
} // namespace

void WorkerSightings::gather(const WorkManager& work)
{
    mSightings.clear();
    for (const Worker* worker : work.getWorkers())
    {
        const int state = worker->getStateKind();
        mSightings.push_back({worker, worker->getPosition2D(), state == WS_WALK_NAV || state == WS_WALK_CP});
    }
    fileByCell();
}

void WorkerSightings::assign(const std::vector<AffectorManager::WorkerSighting>& sightings)
{
    mSightings = sightings;
    fileByCell();
}

void WorkerSightings::fileByCell()
{
    // Workers move little in a frame and seldom change cells: refiling last
    // frame's order costs a pass, where sorting afresh would cost a sort.
    if (mCells.size() != mSightings.size())
    {
        mCells.clear();
        for (std::size_t i = 0; i < mSightings.size(); ++i)
            mCells.emplace_back(0, i);
    }
    for (std::pair<long long, std::size_t>& cell : mCells)
    {
        const Ogre::Vector2& at = mSightings[cell.second].position;
        cell.first = cellKey(cellOf(at.x), cellOf(at.y));
    }
    // A few moves go in place; when many went out of order (the workers
    // lined up anew, the list changed), a sort is cheaper.
    std::size_t shifts = 0;
    const std::size_t mostShifts = kMostShiftsPerSighting * mCells.size();
    for (std::size_t i = 1; i < mCells.size() && shifts <= mostShifts; ++i)
    {
        const std::pair<long long, std::size_t> cell = mCells[i];
        std::size_t j = i;
        for (; j > 0 && cell < mCells[j - 1]; --j)
            mCells[j] = mCells[j - 1];
        mCells[j] = cell;
        shifts += i - j;
    }
    if (shifts > mostShifts)
        std::sort(mCells.begin(), mCells.end());
}

void WorkerSightings::collectNear(const Ogre::Vector2& centre, float range,
                                  std::vector<AffectorManager::WorkerSighting>& near) const
{
    near.clear();
    if (range < 0.0f || mSightings.empty())
        return;
    mFound.clear();
    const int x0 = cellOf(centre.x - range), x1 = cellOf(centre.x + range);
    const int y0 = cellOf(centre.y - range), y1 = cellOf(centre.y + range);
    for (int y = y0; y <= y1; ++y)
    {
        auto it = std::lower_bound(mCells.begin(), mCells.end(), std::make_pair(cellKey(x0, y), std::size_t(0)));
        const long long last = cellKey(x1, y);
        for (; it != mCells.end() && it->first <= last; ++it)
        {
            if (mSightings[it->second].position.distance(centre) <= range)
                mFound.push_back(it->second);
        }
    }
    // In the order sighted, as a walk over every worker would find them.
    std::sort(mFound.begin(), mFound.end());
    for (std::size_t i : mFound)
        near.push_back(mSightings[i]);
}

} // namespace Game
