#pragma once

#include "game/core/Animable.h"
#include "game/entity/WorkplaceListener.h"
#include "game/work/Job.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

namespace Game
{

class Animal;
class Dummy;
class Workplace;

/** The maintenance job of one corral animal: milking a cow, grooming a
    horse, shearing a sheep. The job (W_MAINTAIN_CORRAL) stands on a
    workplace of the animal's own (workplace type 6), whose owner this work
    is: the workplace reports the worker's progress here, and the work turns
    it into the animal's behaviour (through its brain), into revenue and
    into critical-animal events. The worker's side is the animal-work
    assignment, which starts and ends each maintenance.

    A maintenance runs from startMaintain (the animal waits, the worker is
    added and the activities are rebuilt for his skill) to finishMaintain,
    the job's end or its cancellation. The job icon follows the animal every
    frame from the first ensureJob on.

    The animal owns its work and deletes it with itself; before that,
    destroyAnimal gives the work's workplace back. Main thread only. */
class AnimalWork : public WorkplaceListener, public Animable
{
public:
    /// The effect played where an animal became critical.
    static const char* const kCriticalEffect; ///< "game_critical_animal"
    /// The tags of the job's activities.
    static const int kSuccessTag; ///< 0
    static const int kFailureTag; ///< 1

    /// The work of the animal (not owned), without a workplace yet.
    explicit AnimalWork(Animal* pAnimal);
    /** Leaves the gameplay hub's frame when it was there; a workplace still
        held (the animal went with its yard, not through destroyAnimal)
        forgets its listener. */
    ~AnimalWork() override;
    AnimalWork(const AnimalWork&) = delete;
    AnimalWork& operator=(const AnimalWork&) = delete;

    /// The work becomes the workplace's listener and keeps it.
    void setWorkplace(Workplace* pWorkplace);
    Workplace* getWorkplace() const { return mpWorkplace; }
    /// Gives the workplace back to the work manager and forgets it.
    virtual void removeWorkplace();

    /** Posts a W_MAINTAIN_CORRAL job when the workplace has none; from the
        first job on, the work follows the frame (once, however many jobs
        come). */
    void ensureJob();
    bool hasJob() const;
    /// The workplace's job (asserts "mpWorkplace").
    Job* getJob() const;
    /// A worker is at the workplace, tending the animal.
    virtual bool isInProgress() const;
    /// The first unfinished activity of the job in job order; null when all are finished. Asserts "job".
    Activity* getCurrentActivity() const;
    /// The collision dummy of the first worker at the workplace, or null.
    Dummy* getWorkerDummy() const;

    /** The worker sets out towards the animal: the animal waits for him,
        he is added to the workplace, the job's activities are rebuilt for
        his animal skill (asserts "job") and the listener hears the job. */
    void startMaintain(Worker* pWorker, Job::Listener* pListener);
    /** The worker leaves the animal: the animal hears the end (its goals are
        cleared unless kept), the worker leaves the workplace and the
        listener leaves an unfinished job. */
    void finishMaintain(Worker* pWorker, Job::Listener* pListener, bool keepGoals);

    /** Shows or hides the job icon over the animal (asserts "mpWorkplace" and
        "pJobIcon"); without a job a hidden icon fades out. */
    virtual void setIconShown(bool shown);
    /// Turns the icon with the corral, a quarter back.
    void orientIcon(const Ogre::Quaternion& orientation);
    /// Where the icon stands, from the animal's position.
    void setIconOffset(const Ogre::Vector3& offset) { mIconOffset = offset; }
    const Ogre::Vector3& getIconOffset() const { return mIconOffset; }
    /// The work follows the frame (it registered with the gameplay hub).
    bool isAnimated() const { return mAnimated; }
    Animal* getAnimal() const { return mpAnimal; }

    // Animable: the icon stands over the animal.
    void update(float dt) override;

    // WorkplaceListener
    void onWorkerArrived(Job* job, Worker* worker) override;
    void onJobStarted(Job* job) override;
    void onActivityStarted(Activity* activity, Worker* worker) override;
    Job* onJobFinished(Job* job) override;
    void onJobCancelled(Job* job) override;
    void onWorkerAdded(int workplaceType, Worker* worker) override;
    void onJobCritical(Job* job, bool reached) override;
    /// Workers reach the animal through its corral: logs and answers null.
    WorkerAssignment* createWorkerAssignment() override;

private:
    /// The job's activities for the worker: the failures his skill brings, then the success.
    void rebuildActivities(Worker* pWorker);

    Animal* mpAnimal;                                ///< owns this work
    Workplace* mpWorkplace = nullptr;                ///< the work manager's; null once given back
    Ogre::Vector3 mIconOffset = Ogre::Vector3::ZERO; ///< from the animal's position to the icon
    bool mAnimated = false;                          ///< registered with the gameplay hub
};

} // namespace Game
