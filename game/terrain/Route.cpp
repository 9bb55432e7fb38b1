#include "game/terrain/Route.h"

#include "game/core/Hermite.h"
#include "game/core/OgreUtils.h"
#include "game/terrain/Dummy.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "qor/QorAssert.h"

#include <OgreMath.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Game
{

namespace
{
// Corner removal and rounding, as cosines of the turn between two legs.
const float kCosTurnBack = std::cos(Ogre::Degree(130.0f).valueRadians());
const float kCosRightAngle = std::cos(Ogre::Degree(90.0f).valueRadians());
const float kCosCurveTurn = std::cos(Ogre::Degree(20.0f).valueRadians());
const float kShortLeg = 0.3f;         ///< a right-angle corner next to a leg this short goes
const float kShortLegPair = 1.5f;     ///< ... or between two legs together this short
const float kCurveReach = 0.5f;       ///< a corner curve reaches at most this share of a leg
const float kMinTangentFactor = 0.3f; ///< tangents of nearly straight corners keep this much
const size_t kOpenReserve = 1024;     ///< room made at once in a search's open list

/** The records of one search, taken one by one from blocks that grow with
    the search and are released together when it returns. Addresses stay
    put; a record is written only when it is taken. */
class RecordPool
{
public:
    RouteRecord* make(const RouteRecord& record)
    {
        if (mUsed == mBlockSize)
        {
            mBlockSize = mBlocks.empty() ? kFirstBlockSize : std::min(2 * mBlockSize, kLargestBlockSize);
            mBlocks.push_back(std::unique_ptr<RouteRecord[]>(new RouteRecord[mBlockSize]));
            mUsed = 0;
        }
        RouteRecord* pRecord = &mBlocks.back()[mUsed++];
        *pRecord = record;
        return pRecord;
    }

private:
    static constexpr size_t kFirstBlockSize = 256;
    static constexpr size_t kLargestBlockSize = 16384;
    std::vector<std::unique_ptr<RouteRecord[]>> mBlocks; ///< filled blocks and the one being filled
    size_t mBlockSize = 0;                               ///< records in the last block
    size_t mUsed = 0;                                    ///< records taken from the last block
};

/** An entry of a search's open list: its record, and a key that orders the
    list by f and, among equal f, by the order of pushing. */
struct OpenEntry
{
    OpenEntry(float f, std::uint32_t order, RouteRecord* pRecord_) : key(makeKey(f, order)), pRecord(pRecord_) {}

    /// f is never negative, and the bits of floats that are not negative order as the floats do.
    static std::uint64_t makeKey(float f, std::uint32_t order)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return (std::uint64_t(bits) << 32) | order;
    }

    std::uint64_t key;    ///< f's bits, then the number of records pushed before
    RouteRecord* pRecord; ///< the record waiting
};

/** Orders the open list so that the smallest f is on top and, among equal
    f, the record pushed first: the route taken among equally short ones
    depends on the graph alone, not on how the heap happens to shuffle. */
struct LaterEntry
{
    bool operator()(const OpenEntry& a, const OpenEntry& b) const { return a.key > b.key; }
};

/// routeDistance between nodes known to exist, for the search's inner loop.
inline float straightDistance(const NavNode& from, const NavNode& goal)
{
    return from.getPosition().distance(goal.getPosition());
}

/// Whether the node lies within a dummy of the avoided ones that is not allowed, widened by the margin.
bool isBlocked(const NavNode& node, const std::vector<Dummy*>& avoid, const std::vector<Dummy*>& allowed, float margin)
{
    for (const Dummy* d : avoid)
    {
        if (std::find(allowed.begin(), allowed.end(), d) == allowed.end() &&
            Dummy::isCollidingAt(*d, node.getPosition(), margin))
            return true;
    }
    return false;
}

Ogre::Vector2 perpendicular(const Ogre::Vector2& v)
{
    return Ogre::Vector2(-v.y, v.x);
}

Ogre::Vector3 groundPoint(const Ogre::Vector2& point)
{
    return Terrain::single().getTerrainPoint(point);
}
} // namespace

float routeDistance(const NavNode* from, const NavNode* goal)
{
    QOR_ASSERT(from);
    QOR_ASSERT(goal);
    return straightDistance(*from, *goal);
}

// ---------------------------------------------------------------------------

RoutePoint::RoutePoint(const Ogre::Vector2& position_, NavNode* pNode_) : position(position_), pNode(pNode_) {}
RoutePoint::RoutePoint(RoutePoint&&) noexcept = default;
RoutePoint& RoutePoint::operator=(RoutePoint&&) noexcept = default;
RoutePoint::~RoutePoint() = default;

// ---------------------------------------------------------------------------

Route::Route()
    : mCurrent(0)
    , mFinished(false)
    , mOnCurve(false)
    , mCurveDistance(0.0f)
    , mPosition(Ogre::Vector2::ZERO)
    , mDirection(Ogre::Vector2::ZERO)
    , mOffsetDone(false)
{
}

Route::~Route() = default;

NavNode* Route::makeOwnNode(const Ogre::Vector2& position)
{
    mOwnNodes.push_back(std::make_unique<NavNode>(position, NNK_PATH));
    return mOwnNodes.back().get();
}

void Route::buildFromSearch(const RouteRecord* pGoalRecord, const Ogre::Vector2& start)
{
    for (const RouteRecord* pRecord = pGoalRecord; pRecord; pRecord = pRecord->parent)
        mNodes.emplace_back(pRecord->node->getPosition(), pRecord->node);
    NavNode* pStart = makeOwnNode(start);
    // One way only: no search enters the route's own start, so the graph is as it was.
    pStart->mLinks.push_back(mNodes.back().pNode);
    mNodes.emplace_back(start, pStart);
    std::reverse(mNodes.begin(), mNodes.end());
}

void Route::dropStartPoint()
{
    if (mNodes.size() < 3)
        return;
    float t = 0.0f;
    Ogre::Vector2 nearest;
    OgreUtils::closestPointOnSegment(mNodes[0].position, mNodes[1].position, mNodes[2].position, t, nearest);
    if (mNodes[0].position.distance(nearest) < kSkipStartDistance)
        mNodes.erase(mNodes.begin() + 1);
}

void Route::appendGoal(const Ogre::Vector2& goal, bool direct)
{
    QOR_ASSERT(mNodes.size() > 1);
    if (direct)
    {
        mNodes.pop_back();
        mNodes.emplace_back(goal, makeOwnNode(goal));
        return;
    }

    std::vector<Ogre::Vector2> chain;
    chain.reserve(mNodes.size() + 4);
    for (const RoutePoint& point : mNodes)
        chain.push_back(point.position);
    const NavNode* pBeforeLast = mNodes[mNodes.size() - 2].pNode;
    for (const NavNode* pNeighbour : mNodes.back().pNode->getLinks())
    {
        if (pNeighbour != pBeforeLast)
            chain.push_back(pNeighbour->getPosition());
    }

    float minDist = Ogre::Math::POS_INFINITY;
    size_t kept = 0;
    Ogre::Vector2 keptPoint = Ogre::Vector2::ZERO;
    for (size_t i = 0; i + 1 < chain.size(); ++i)
    {
        float t = 0.0f;
        Ogre::Vector2 nearest;
        OgreUtils::closestPointOnSegment(goal, chain[i], chain[i + 1], t, nearest);
        const float dist = nearest.distance(goal);
        if (dist < minDist)
        {
            minDist = dist;
            kept = i;
            keptPoint = nearest;
        }
    }
    QOR_ASSERT(minDist != Ogre::Math::POS_INFINITY);

    const size_t n = mNodes.size();
    if (kept <= n - 1 || n == 2)
        mNodes.pop_back();
    mNodes.emplace_back(keptPoint, makeOwnNode(keptPoint));
}

void Route::offsetSideways()
{
    QOR_ASSERT(mNodes.size() > 1);
    if (mOffsetDone)
        return;
    mOffsetDone = true;
    for (size_t i = 1; i + 1 < mNodes.size(); ++i)
    {
        Ogre::Vector2 in = perpendicular(mNodes[i].position - mNodes[i - 1].position);
        Ogre::Vector2 out = perpendicular(mNodes[i + 1].position - mNodes[i].position);
        in.normalise();
        out.normalise();
        Ogre::Vector2 side = in + out;
        side.normalise();
        mNodes[i].position += side * kSideOffset;
    }
}

void Route::smooth(bool removeCorners)
{
    if (mNodes.size() < 3)
        return;
    // The corner test runs over a kept prefix mNodes[0..kept] and the points
    // still to come from mNodes[next] on: the corner is the last two kept
    // points and the next one. Removing a corner drops the last kept point,
    // so the corner before it is tested again with the next point; the
    // points are compacted as they go instead of erased one by one.
    const size_t count = mNodes.size();
    size_t kept = 1;
    size_t next = 2;
    while (next < count)
    {
        const Ogre::Vector2 e1 = mNodes[kept].position - mNodes[kept - 1].position;
        const Ogre::Vector2 e2 = mNodes[next].position - mNodes[kept].position;
        const float l1 = e1.length();
        const float l2 = e2.length();
        const float c = e1.dotProduct(e2) / (l2 * l1);
        const size_t points = kept + 1 + (count - next);

        if (removeCorners && points > 2 &&
            (c < kCosTurnBack || (c < kCosRightAngle && (l1 < kShortLeg || l2 < kShortLeg || l1 + l2 < kShortLegPair))))
        {
            if (kept > 1)
            {
                --kept;
            }
            else
            {
                // The first corner has no corner before it: the next point takes the removed one's place.
                mNodes[kept] = std::move(mNodes[next]);
                ++next;
            }
            continue;
        }

        if (c < kCosCurveTurn)
        {
            const Ogre::Vector3 p0 = groundPoint(mNodes[kept - 1].position);
            const Ogre::Vector3 p1 = groundPoint(mNodes[kept].position);
            const Ogre::Vector3 p2 = groundPoint(mNodes[next].position);
            const Ogre::Vector3 d1 = p1 - p0;
            const Ogre::Vector3 d2 = p2 - p1;
            const float s1 = std::min(kCurveReach * d1.length(), kCurveReach);
            const float s2 = std::min(kCurveReach * d2.length(), kCurveReach);
            const float k = std::max(1.0f - std::fabs(c), kMinTangentFactor);
            auto curve = std::make_unique<Hermite>();
            curve->setPoints(p1 - d1 * s1, p1 + d2 * s2, d1 * s2 * 2.0f * 2.0f * k, d2 * s2 * 2.0f * 2.0f * k);
            mNodes[kept].curve = std::move(curve);
        }
        ++kept;
        if (kept != next)
            mNodes[kept] = std::move(mNodes[next]);
        ++next;
    }
    mNodes.erase(mNodes.begin() + static_cast<std::ptrdiff_t>(kept + 1), mNodes.end());
}

void Route::restart()
{
    QOR_ASSERT(!mNodes.empty());
    mCurrent = 0;
    mFinished = false;
    if (mNodes.size() >= 2)
    {
        mPosition = mNodes[0].position;
        mDirection = mNodes[1].position - mNodes[0].position;
    }
}

void Route::nextPoint()
{
    if (mCurrent < static_cast<int>(mNodes.size()) - 1)
        ++mCurrent;
    else
        mFinished = true;
}

void Route::advance(float time, float speed)
{
    const float total = time * speed;
    if (!(total > 0.0f) || mFinished)
        return;
    float left = total;
    do
    {
        left -= advanceStraight(left);
        if (left > 0.0f)
            left -= advanceCurve(left);
        // A finished follower uses nothing more, so stop there as well.
    } while (left != total && left > 0.0f && !mFinished);
}

float Route::advanceStraight(float d)
{
    if (mOnCurve)
        return 0.0f;
    const RoutePoint& point = mNodes[static_cast<size_t>(mCurrent)];
    const Ogre::Vector2 kept = mDirection;
    mDirection = point.position - mPosition;
    const float len = mDirection.normalise();
    if (!(len > 0.0f))
    {
        nextPoint();
        mDirection = kept;
        return 0.0f;
    }
    if (point.curve)
    {
        const Ogre::Vector3& first = point.curve->getFirstPoint();
        const float c = Ogre::Vector2(first.x, first.z).distance(point.position);
        if (c >= len - d)
        {
            mOnCurve = true;
            mCurveDistance = 0.0f;
            return len - c;
        }
    }
    mPosition += mDirection * d;
    if (len - d <= 0.0f)
    {
        mPosition = point.position;
        nextPoint();
        if (!mFinished && len - d < 0.0f)
            return len;
    }
    return d;
}

float Route::advanceCurve(float d)
{
    if (!mOnCurve)
        return 0.0f;
    const Hermite& curve = *mNodes[static_cast<size_t>(mCurrent)].curve;
    mCurveDistance += d;
    const float t = curve.advance(0.0f, mCurveDistance);
    if (t < 1.0f)
    {
        const Ogre::Vector3 p = curve.getPoint(t);
        Ogre::Vector3 tangent = curve.getTangent(t);
        tangent.normalise();
        mPosition = Ogre::Vector2(p.x, p.z);
        mDirection = Ogre::Vector2(tangent.x, tangent.z);
        return d;
    }
    const Ogre::Vector3& last = curve.getSecondPoint();
    mPosition = Ogre::Vector2(last.x, last.z);
    nextPoint();
    mOnCurve = false;
    return d;
}

float Route::findNearestPoint(const Ogre::Vector2& position, int* pIndex) const
{
    QOR_ASSERT(mNodes.size() > 1);
    float best = 0.0f;
    int bestIndex = 0;
    for (size_t i = 0; i + 1 < mNodes.size(); ++i)
    {
        float u = 0.0f;
        Ogre::Vector2 q;
        OgreUtils::closestPointOnSegment(position, mNodes[i].position, mNodes[i + 1].position, u, q);
        const float d = q.squaredDistance(position);
        if (i == 0 || d < best)
        {
            best = d;
            bestIndex = static_cast<int>(u < 0.5f ? i : i + 1);
        }
    }
    if (pIndex)
        *pIndex = bestIndex;
    return std::sqrt(best);
}

// ---------------------------------------------------------------------------

RouteManager::RouteManager() : mpNavGraph(nullptr) {}

RouteManager::~RouteManager() = default;

Route* RouteManager::findRoute(const Ogre::Vector2& start, const Ogre::Vector2& goal, bool direct)
{
    const NavGraph* pNavGraph = mpNavGraph;
    QOR_ASSERT(pNavGraph);
    NavNode* pStart = pNavGraph->findNearestNode(start, true);
    NavNode* pGoal = pNavGraph->findNearestNode(goal, true);
    if (!pStart || !pGoal)
        return nullptr;
    if (mUnreachableLayout != NavNode::countLayoutChanges())
    {
        mUnreachable.clear();
        mUnreachableLayout = NavNode::countLayoutChanges();
    }
    // A failed search walks all the start's side of the graph: it is not repeated.
    const std::pair<const NavNode*, const NavNode*> ends(pStart, pGoal);
    if (mUnreachable.count(ends))
        return nullptr;
    Route* pRoute = search(start, pStart, pGoal);
    if (pRoute)
        finish(pRoute, goal, direct);
    else
        mUnreachable.insert(ends);
    return pRoute;
}

Route* RouteManager::findRouteAvoiding(const Ogre::Vector2& start, const Ogre::Vector2& goal, bool direct,
                                       const std::vector<Dummy*>& avoid, const std::vector<Dummy*>& allowed)
{
    const NavGraph* pNavGraph = mpNavGraph;
    QOR_ASSERT(pNavGraph);
    NavNode* pStart = pNavGraph->findNearestNode(start, false);
    NavNode* pGoal = pNavGraph->findNearestNode(goal, false);
    if (!pStart || !pGoal)
        return nullptr;
    Route* pRoute = searchAvoiding(start, pStart, pGoal, avoid, allowed);
    if (pRoute)
        finish(pRoute, goal, direct);
    return pRoute;
}

void RouteManager::finish(Route* pRoute, const Ogre::Vector2& goal, bool direct)
{
    pRoute->dropStartPoint();
    pRoute->appendGoal(goal, direct);
    pRoute->offsetSideways();
    pRoute->smooth(true);
    pRoute->restart();
}

Route* RouteManager::search(const Ogre::Vector2& start, NavNode* pStart, NavNode* pGoal)
{
    QOR_ASSERT(mpNavGraph != NULL);
    return runSearch(start, pStart, pGoal, nullptr, nullptr);
}

Route* RouteManager::searchAvoiding(const Ogre::Vector2& start, NavNode* pStart, NavNode* pGoal,
                                    const std::vector<Dummy*>& avoid, const std::vector<Dummy*>& allowed)
{
    QOR_ASSERT(mpNavGraph != NULL);
    return runSearch(start, pStart, pGoal, &avoid, &allowed);
}

Route* RouteManager::runSearch(const Ogre::Vector2& start, NavNode* pStart, NavNode* pGoal,
                               const std::vector<Dummy*>* pAvoid, const std::vector<Dummy*>* pAllowed)
{
    RecordPool records;
    std::vector<OpenEntry> open;
    open.reserve(kOpenReserve);
    std::uint32_t pushed = 0;
    // Nodes reached by this search carry its number (main thread only, one search at a time);
    // 0 is what a node that no search reached carries.
    static unsigned searchCount = 0;
    if (++searchCount == 0)
        ++searchCount;
    const unsigned search = searchCount;
    const float margin = (pAllowed && !pAllowed->empty()) ? pAllowed->front()->getClearanceRadius() : 0.0f;

    auto push = [&](const RouteRecord* pParent, NavNode* n, float g, float f) {
        n->mReachedBySearch = search;
        n->mShortestLength = g;
        n->mClosed = false;
        open.emplace_back(f, pushed++, records.make(RouteRecord{pParent, n, g, f}));
        std::push_heap(open.begin(), open.end(), LaterEntry());
    };
    push(nullptr, pStart, 0.0f, routeDistance(pStart, pGoal));

    while (!open.empty())
    {
        RouteRecord* pTop = open.front().pRecord;
        NavNode* pNode = pTop->node;
        // A record overtaken by a shorter way to its node is dropped unseen, even when it
        // comes out first on an f rounded to the same value.
        const bool overtaken = pTop->g != pNode->mShortestLength;
        if (pNode == pGoal && !overtaken)
        {
            Route* pRoute = new Route;
            pRoute->buildFromSearch(pTop, start);
            return pRoute;
        }
        std::pop_heap(open.begin(), open.end(), LaterEntry());
        open.pop_back();
        if (overtaken)
            continue;
        pNode->mClosed = true;

        for (NavNode* n : pNode->viewLinks())
        {
            const bool reached = n->mReachedBySearch == search;
            if (reached && n->mClosed)
                continue;
            if (!n->isEnabled() && n != pGoal)
                continue;
            if (n->getKind() == NNK_ENTRANCE && n != pGoal)
                continue;
            // Only a shorter way to a node is pushed: of equally short ways, the first found keeps it.
            const float g = pTop->g + straightDistance(*pNode, *n);
            if (reached && !(g < n->mShortestLength))
                continue;
            if (pAvoid && isBlocked(*n, *pAvoid, *pAllowed, margin))
                continue;
            push(pTop, n, g, g + straightDistance(*n, *pGoal));
        }
    }
    return nullptr;
}

Route* findRouteStatic(RouteManager& manager, const Ogre::Vector2& start, const Ogre::Vector2& goal)
{
    return manager.findRoute(start, goal, false);
}

Route* findRouteAvoidingStatic(RouteManager& manager, const Ogre::Vector2& start, const Ogre::Vector2& goal,
                               const std::vector<Dummy*>& avoid, const std::vector<Dummy*>& allowed)
{
    return manager.findRouteAvoiding(start, goal, false, avoid, allowed);
}

} // namespace Game
