#pragma once

#include <OgreVector.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

class Hermite;

namespace Game
{

class Dummy;
class NavGraph;
class NavNode;

/// One entry of a route search: the node reached, from which record, at what cost.
struct RouteRecord
{
    const RouteRecord* parent; ///< the record it was reached from; null for the start
    NavNode* node;             ///< the node reached
    float g;                   ///< length walked from the start node
    float f;                   ///< g plus the straight distance to the goal node
};

/// One point of a route: where it lies, the node it came from and its corner curve (owned, usually none).
struct RoutePoint
{
    RoutePoint(const Ogre::Vector2& position, NavNode* pNode);
    RoutePoint(RoutePoint&&) noexcept;
    RoutePoint& operator=(RoutePoint&&) noexcept;
    ~RoutePoint();

    Ogre::Vector2 position;         ///< ground point (world x, z)
    NavNode* pNode;                 ///< graph node or one of the route's own nodes
    std::unique_ptr<Hermite> curve; ///< corner curve through this point, or null
};

/** A walkable route over a navigation graph, made complete by one call of a
    route manager's finder and then followed by distance. The follower is
    heading for the current point on a straight leg, or on the corner curve
    of the current point, or finished at the last point; restart puts it back
    on the first point. Owned by whoever asked for it; it owns its curves and
    the nodes it made for its exact start and end. Main thread only. */
class Route
{
public:
    /// Walkers keep this far to the right of the path.
    static constexpr float kSideOffset = 0.25f;
    /// A start nearer than this to the second leg skips the first graph node.
    static constexpr float kSkipStartDistance = 1.0f;

    Route();
    virtual ~Route();
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;

    /// Moves the follower by time x speed along the route.
    void advance(float time, float speed);
    Ogre::Vector2 getPosition() const { return mPosition; }
    const Ogre::Vector2& getDirection() const { return mDirection; }
    bool isFinished() const { return mFinished; }
    /// Puts the follower back on the first point, heading for the second.
    void restart();
    /** Distance from the position to the nearest point of the route's legs;
        the index of the nearer end of that leg goes to pIndex. */
    float findNearestPoint(const Ogre::Vector2& position, int* pIndex = nullptr) const;

    // Steps of the finders, in the order they run.
    void buildFromSearch(const RouteRecord* pGoalRecord, const Ogre::Vector2& start);
    void dropStartPoint();
    void appendGoal(const Ogre::Vector2& goal, bool direct);
    void offsetSideways();
    void smooth(bool removeCorners);

    const std::vector<RoutePoint>& getPoints() const { return mNodes; }
    int getCurrentIndex() const { return mCurrent; }
    bool isOnCurve() const { return mOnCurve; }

private:
    float advanceStraight(float distance);
    float advanceCurve(float distance);
    void nextPoint();
    NavNode* makeOwnNode(const Ogre::Vector2& position);

    std::vector<RoutePoint> mNodes;                  ///< route points in walking order
    int mCurrent;                                    ///< point the follower is heading for
    bool mFinished;                                  ///< the last point was reached
    bool mOnCurve;                                   ///< following the current point's curve
    float mCurveDistance;                            ///< distance travelled on that curve
    Ogre::Vector2 mPosition;                         ///< the follower's ground position
    Ogre::Vector2 mDirection;                        ///< the follower's heading
    bool mOffsetDone;                                ///< the sideways offset is applied once
    std::vector<std::unique_ptr<NavNode>> mOwnNodes; ///< nodes of the exact start and end
};

/** Finds routes over one navigation graph with an A* search on straight
    distances. Of equally short routes it takes the same one on every run,
    so that replays play back alike: records come out by smallest f, the
    earliest pushed first among equal f, and a node keeps the first of
    equally short ways to it. A goal node no route reaches from a start
    node is remembered until a graph changes (NavNode::countLayoutChanges),
    so that walkers asking again for work nobody can reach cost no second
    search. The farm has one over the terrain's graph; animal homes have
    their own. The graph is borrowed. Main thread only. */
class RouteManager
{
public:
    RouteManager();
    virtual ~RouteManager();

    void setNavGraph(NavGraph* pNavGraph)
    {
        mpNavGraph = pNavGraph;
        mUnreachable.clear();
    }
    NavGraph* getNavGraph() const { return mpNavGraph; }

    /** A new route from the start to the goal over enabled nodes, or null when
        there is none. direct ends it exactly at the goal, otherwise at the
        nearest point of the goal node's neighbourhood. */
    Route* findRoute(const Ogre::Vector2& start, const Ogre::Vector2& goal, bool direct);
    /** As findRoute, over enabled or disabled nodes, keeping clear of the
        avoided dummies that are not allowed; the first allowed dummy is the
        walker's own and gives the margin (none without one). */
    Route* findRouteAvoiding(const Ogre::Vector2& start, const Ogre::Vector2& goal, bool direct,
                             const std::vector<Dummy*>& avoid, const std::vector<Dummy*>& allowed);

    /** The plain search from node to node over enabled nodes: the route as
        the search found it (the exact start, then the nodes up to the goal
        node), not yet finished; null when the goal cannot be reached. */
    Route* search(const Ogre::Vector2& start, NavNode* pStart, NavNode* pGoal);

private:
    Route* searchAvoiding(const Ogre::Vector2& start, NavNode* pStart, NavNode* pGoal, const std::vector<Dummy*>& avoid,
                          const std::vector<Dummy*>& allowed);
    Route* runSearch(const Ogre::Vector2& start, NavNode* pStart, NavNode* pGoal, const std::vector<Dummy*>* pAvoid,
                     const std::vector<Dummy*>* pAllowed);
    static void finish(Route* pRoute, const Ogre::Vector2& goal, bool direct);

    NavGraph* mpNavGraph; ///< the graph searched; borrowed, null until set
    /// Start and goal nodes no route joined, as the graph was at mUnreachableLayout.
    std::set<std::pair<const NavNode*, const NavNode*>> mUnreachable;
    unsigned long long mUnreachableLayout = 0; ///< NavNode::countLayoutChanges when mUnreachable was right
};

/// The straight distance between two nodes: the step cost and the estimate.
float routeDistance(const NavNode* from, const NavNode* goal);

Route* findRouteStatic(RouteManager& manager, const Ogre::Vector2& start, const Ogre::Vector2& goal);
Route* findRouteAvoidingStatic(RouteManager& manager, const Ogre::Vector2& start, const Ogre::Vector2& goal,
                               const std::vector<Dummy*>& avoid, const std::vector<Dummy*>& allowed);

} // namespace Game
