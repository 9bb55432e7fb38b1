/*
 * Turns the progress of an animal's maintenance job into behaviour, revenue and levels. A
 * workplace must be set first; ensureJob then posts the job, startMaintain brings the worker and
 * fills the job with activities, and the workplace reports back through the listener methods.
 * These steer the animal's brain by the tag of the started activity and announce the yield through
 * the gameplay hub when the job is done. The critical amount outlives the single job in the
 * traits' fitCp, which is read when a job starts and written by onJobCritical.
 */
#include "game/animal/AnimalWork.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/Brain.h"
#include "game/core/GameplayHub.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/GameRules.h"
#include "game/entity/CharacterRules.h"
#include "game/present/EffectManager.h"
#include "game/work/Activity.h"
#include "game/work/JobIcon.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreMath.h>

#include <string>
#include <typeinfo>

namespace Game
{

const char* const AnimalWork::kCriticalEffect = "game_critical_animal";
// rebuildActivities puts these tags on the activities and onActivityStarted reads them to tell a
// success from a failure.
const int AnimalWork::kSuccessTag = 0;
const int AnimalWork::kFailureTag = 1;

namespace
{
/// "corral_maintain_" + species + the ending: the activity types of the work.
std::string maintainActivityName(const Animal& animal, const char* ending)
{
    // For the species "sheep" the names are "corral_maintain_sheep_fail" and
    // "corral_maintain_sheep_ok". The variant is left out, so all variants of a species share
    // their activities.
    QOR_ASSERT_MSG(animal.getTraits(), "pAnimalTraits");
    return "corral_maintain_" + animal.getTraits()->species + ending;
}
} // namespace

AnimalWork::AnimalWork(Animal* pAnimal) : mpAnimal(pAnimal)
{
    QOR_ASSERT_MSG(mpAnimal, "mpAnimal");
}

AnimalWork::~AnimalWork()
{
    // An animal deleted with its yard leaves its workplace to the work manager: it must not call the work any more.
    if (mpWorkplace)
        mpWorkplace->setListener(nullptr);
    // The hub is asked for by pointer and checked, so a work deleted when there is no hub skips
    // the call.
    if (mAnimated)
        if (GameplayHub* hub = GameplayHub::singlePtr())
            hub->removeAnimable(this);
}

void AnimalWork::setWorkplace(Workplace* pWorkplace)
{
    QOR_ASSERT_MSG(pWorkplace, "pWorkplace");
    mpWorkplace = pWorkplace;
    mpWorkplace->setListener(this);
}

void AnimalWork::removeWorkplace()
{
    if (!mpWorkplace)
        return;
    Workplace* pWorkplace = mpWorkplace;
    // Forgotten before the removal: should the removal report a cancelled job back to this work,
    // isInProgress is already false and the brain is left alone. The destructor will not touch the
    // workplace afterwards either.
    mpWorkplace = nullptr;
    QOR_ASSERT_MSG(pWorkplace->getManager(), "pWorkManager");
    pWorkplace->getManager()->removeWorkplace(pWorkplace);
}

void AnimalWork::ensureJob()
{
    QOR_ASSERT_MSG(mpWorkplace, "mpWorkplace");
    // A job already posted stays as it is, with its activities and listeners, so repeated calls do
    // no harm.
    if (mpWorkplace->getJob())
        return;
    mpWorkplace->setJob(new Job(W_MAINTAIN_CORRAL));
    // One registration for the work's whole life: every later job would
    // otherwise move the icon once more per frame and leave a stale entry
    // behind when the work is deleted.
    if (!mAnimated)
    {
        GameplayHub::single().addAnimable(this);
        mAnimated = true;
    }
}

bool AnimalWork::hasJob() const
{
    return mpWorkplace && mpWorkplace->getJob();
}

Job* AnimalWork::getJob() const
{
    // Unlike hasJob this needs a workplace, and it still returns null when the workplace has no
    // job.
    QOR_ASSERT_MSG(mpWorkplace, "mpWorkplace");
    return mpWorkplace->getJob();
}

bool AnimalWork::isInProgress() const
{
    return mpWorkplace && !mpWorkplace->getWorkers().empty();
}

Activity* AnimalWork::getCurrentActivity() const
{
    const Job* job = getJob();
    QOR_ASSERT_MSG(job, "job");
    // With two failures and a success, the second failure is returned once the first is finished,
    // and the success after both.
    for (Activity* activity : job->getActivities())
        if (!activity->isFinished())
            return activity;
    return nullptr;
}

Dummy* AnimalWork::getWorkerDummy() const
{
    if (!mpWorkplace || mpWorkplace->getWorkers().empty())
        return nullptr;
    return mpWorkplace->getWorkers().front()->getDummy();
}

void AnimalWork::startMaintain(Worker* pWorker, Job::Listener* pListener)
{
    // ensureJob must have run before, since rebuildActivities asserts that there is a job.
    QOR_ASSERT_MSG(mpWorkplace, "mpWorkplace");
    if (Brain* brain = mpAnimal->getBrain())
        brain->setMaintain(true, false);
    mpWorkplace->addWorker(pWorker);
    rebuildActivities(pWorker);
    getJob()->addListener(pListener);
}

void AnimalWork::finishMaintain(Worker* pWorker, Job::Listener* pListener, bool keepGoals)
{
    QOR_ASSERT_MSG(mpWorkplace, "mpWorkplace");
    if (Brain* brain = mpAnimal->getBrain())
        brain->setMaintain(false, keepGoals);
    mpWorkplace->removeWorker(pWorker);
    // The job is fetched after the worker has left and may be null or finished by then; in both
    // cases the listener is not removed here.
    Job* job = mpWorkplace->getJob();
    if (job && !job->isFinished())
        job->removeListener(pListener);
}

void AnimalWork::rebuildActivities(Worker* pWorker)
{
    Job* job = getJob();
    QOR_ASSERT_MSG(job, "job");
    QOR_ASSERT_MSG(pWorker, "pWorker");
    // The number of activities depends on the worker's skill, so those built for an earlier worker
    // have to go first.
    if (job->hasActivities())
        job->clearActivities();
    const GameDesignData& design = GameDesignData::single();
    // The bonus is used as the number of failures before the success. A value of 2 gives three
    // activities tagged 1, 1 and 0; with 0 or less the "_fail" type is not even looked up and the
    // success stands alone.
    const int failures = GameRules::animalSkillBonus(pWorker->getTraits());
    const ActivityTypeInfo* failure =
        failures > 0 ? design.getActivityType(maintainActivityName(*mpAnimal, "_fail")) : nullptr;
    const ActivityTypeInfo* success = design.getActivityType(maintainActivityName(*mpAnimal, "_ok"));
    for (int i = 0; i < failures; ++i)
    {
        Activity* activity = new Activity(failure);
        activity->setTag(kFailureTag);
        job->addActivity(activity);
    }
    Activity* activity = new Activity(success);
    activity->setTag(kSuccessTag);
    job->addActivity(activity);
}

void AnimalWork::setIconShown(bool shown)
{
    QOR_ASSERT_MSG(mpWorkplace, "mpWorkplace");
    JobIcon* pJobIcon = mpWorkplace->getJobIcon();
    QOR_ASSERT_MSG(pJobIcon, "pJobIcon");
    // A shrinking icon still obeys the flag without a job. In any other display state an icon
    // without a job is hidden, even when shown is true.
    if (mpWorkplace->getJob() || pJobIcon->getDisplay() == JobIcon::DS_SHRINKING)
        pJobIcon->setShown(shown);
    else
        pJobIcon->hide(false);
}

void AnimalWork::orientIcon(const Ogre::Quaternion& orientation)
{
    QOR_ASSERT_MSG(mpWorkplace, "mpWorkplace");
    JobIcon* pJobIcon = mpWorkplace->getJobIcon();
    QOR_ASSERT_MSG(pJobIcon, "pJobIcon");
    pJobIcon->setOrientation(orientation);
    // The turn is relative, so it has to follow setOrientation, which replaces the whole
    // orientation; that way repeated calls do not add up.
    pJobIcon->yaw(Ogre::Radian(-Ogre::Math::HALF_PI));
}

void AnimalWork::update(float)
{
    // The work stays registered for the frame after removeWorkplace, so a missing workplace is a
    // normal case here and not an assertion.
    if (!mpWorkplace || !mpWorkplace->getJobIcon())
        return;
    mpWorkplace->getJobIcon()->setPosition(mpAnimal->getWorldPosition() + mIconOffset);
}

void AnimalWork::onWorkerArrived(Job*, Worker*) {}

void AnimalWork::onJobStarted(Job* job)
{
    QOR_ASSERT_MSG(job, "job");
    QOR_ASSERT_MSG(mpAnimal->getTraits(), "pAnimalTraits");
    // The job continues from the amount saved by earlier jobs instead of starting at zero.
    job->setCriticalAmount(mpAnimal->getTraits()->fitCp);
}

void AnimalWork::onActivityStarted(Activity* activity, Worker* worker)
{
    Brain* brain = mpAnimal->getBrain();
    if (!activity || !brain)
        return;
    if (activity->getTag() == kSuccessTag)
    {
        brain->setMaintain(true, false);
    }
    else if (activity->getTag() == kFailureTag)
    {
        QOR_ASSERT_MSG(worker, "pWorker");
        // The cast gives null when the worker has no assignment or one of another kind, and the
        // brain is handed that null.
        CorralVisitor* visitor = dynamic_cast<CorralVisitor*>(worker->getCurrentAssignment());
        brain->setFailedMaintain(visitor, activity->getTimePlan(), GameRules::animalSkillDivisor(worker->getTraits()));
    }
}

Job* AnimalWork::onJobFinished(Job*)
{
    AnimalTraits* traits = mpAnimal->getTraits();
    QOR_ASSERT_MSG(traits, "pAnimalTraits");
    // Of all species only the sheep changes its model when the job is done.
    if (traits->species == "sheep")
        mpAnimal->useSecondModel();
    if (Brain* brain = mpAnimal->getBrain())
        brain->setMaintain(false, false);
    // The content type is found by species and variant together: "sheep" and "white" would look up
    // "sheep_white". The level then enters the revenue.
    const ContentTypeInfo* content = GameDesignData::single().getContentType(traits->getTypeName());
    GameplayHub::single().fireProduced(content, GameRules::getCorralRevenue(content, traits->level),
                                       mpAnimal->getWorldPosition());
    // No job is handed back; the next one is posted by ensureJob.
    return nullptr;
}

void AnimalWork::onJobCancelled(Job*)
{
    // Without a worker at the workplace nobody was tending the animal, so its brain must not be
    // told of an end, which would clear its goals.
    if (!isInProgress())
        return;
    if (Brain* brain = mpAnimal->getBrain())
        brain->setMaintain(false, false);
}

void AnimalWork::onWorkerAdded(int workplaceType, Worker* worker)
{
    GameplayHub::single().fireWorkerAssigned(workplaceType, nullptr, worker);
}

void AnimalWork::onJobCritical(Job* job, bool reached)
{
    QOR_ASSERT_MSG(job, "job");
    AnimalTraits* traits = mpAnimal->getTraits();
    QOR_ASSERT_MSG(traits, "pAnimalTraits");
    if (!reached)
    {
        // Not critical yet: the amount is stored so that onJobStarted can give it to the next job.
        traits->fitCp = job->getCriticalAmount();
        return;
    }
    // At level 6 the level stays, but the saved amount is still reset and the effect and the event
    // still follow.
    traits->raiseLevel();
    traits->fitCp = 0;
    // The effect is optional: without an effect manager the level and the event still go through.
    if (EffectManager* effects = EffectManager::singlePtr())
    {
        Effect* fx = effects->createEffect(kCriticalEffect, false);
        fx->setPosition(mpAnimal->getWorldPosition());
        fx->start();
    }
    GameplayHub::single().fireAnimalCritical(traits);
}

WorkerAssignment* AnimalWork::createWorkerAssignment()
{
    QOR::logMessage(QOR::classChannel(typeid(*this)), "createWorkerAssignment returning NULL!", QOR::LL_WARNING);
    return nullptr;
}

} // namespace Game
