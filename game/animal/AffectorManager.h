#pragma once

#include <OgreVector.h>

#include <memory>
#include <vector>

namespace Game
{

class Affector;
class Boundary;
class WorkManager;
class Worker;
class WorkerSightings;

/** The affectors of one yard: owns them, counts their lifetimes down and
    deletes the dead ones, and keeps one repulsor at every worker near the
    yard so that animals make way for people. One per yard, owned by it.
    Main thread only. */
class AffectorManager
{
public:
    /// Where a worker stands and whether he walks, as the repulsors follow him.
    struct WorkerSighting
    {
        const Worker* worker; ///< the key of the worker's repulsor; not dereferenced
        Ogre::Vector2 position;
        bool walking;
    };

    /// Radius of a worker's repulsor while he walks, and when he first comes near.
    static constexpr float kWalkingRepulsorRadius = 1.2f;
    /// Radius of a worker's repulsor while he stands or works.
    static constexpr float kStandingRepulsorRadius = 0.5f;
    /// How far beyond the diagonal of the yard's box a worker still gets a repulsor.
    static constexpr float kRepulsorRangeMargin = 2.0f;

    /// The manager of the yard with the boundary, watching the work manager's workers (neither owned).
    AffectorManager(const Boundary* boundary, const WorkManager* workManager);
    ~AffectorManager();

    AffectorManager(const AffectorManager&) = delete;
    AffectorManager& operator=(const AffectorManager&) = delete;

    /// Takes the affector over (asserts it) and gives it a marker node when there is a scene.
    void addAffector(Affector* affector);
    /** Counts every living affector down by dt and deletes the ones that were
        dead already; the yard has taken those out of its animals in between. */
    void update(float dt);
    /// Follows the work manager's workers with repulsors (asserts the boundary and the work manager).
    void updateWorkerRepulsors();
    /** Follows the sighted workers near the yard with repulsors (asserts the
        boundary): the farm's workers, sighted once a frame for every yard. */
    void updateWorkerRepulsors(const WorkerSightings& workers);
    /** One pass of the worker repulsors over the sighted workers: a worker
        within range of the yard gets a repulsor or moves his, one out of
        range loses his. A worker that is no longer sighted loses his too. */
    void updateRepulsors(const std::vector<WorkerSighting>& workers);

    const std::vector<std::unique_ptr<Affector>>& getAffectors() const { return mAffectors; }
    /// The repulsor that follows the worker, or null.
    Affector* findWorkerRepulsor(const Worker* worker) const;

private:
    /// A near worker's repulsor and the pass that last saw him in range.
    struct FollowedWorker
    {
        const Worker* worker; ///< the key; not dereferenced
        Affector* repulsor;   ///< one of mAffectors
        unsigned pass;
    };
    /// The index of the followed worker's entry, or where his would go.
    std::size_t findFollowed(const Worker* worker) const;

    std::vector<std::unique_ptr<Affector>> mAffectors; ///< owned, in the order added
    const Boundary* mpBoundary;                        ///< the yard's fence; not owned
    /** Each near worker's repulsor, by the worker's address: looked up for
        every near worker of every yard each frame, so kept side by side. */
    std::vector<FollowedWorker> mWorkerRepulsors;
    const WorkManager* mpWorkManager; ///< whose workers are followed; not owned
    unsigned mPass = 0;               ///< the passes of updateRepulsors so far
    /// The workers in range this frame, kept from frame to frame so that following them allocates nothing.
    std::vector<WorkerSighting> mSightings;
};

} // namespace Game
