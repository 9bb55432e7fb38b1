/*
 * Turns one job into the texts, shares and flags a window draws, and sends a nearby idle worker to
 * its workplace. Each value is read from the job at the call, so nothing here goes stale. The
 * check whether a worker can be sent and the order that sends one share the same test of idleness
 * and distance; the check also asks for free room, while the order lets the tool accept or refuse
 * each worker.
 */
#include "game/ui/JobInfoActivity.h"

#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Farm.h"
#include "game/ui/SelectionTool.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <list>

namespace Game
{

JobInfoActivity::JobInfoActivity(Farm* farm, SelectionTool* tool, Job* job) : mpTool(tool), mpJob(job), mpFarm(farm)
{
    QOR_ASSERT(mpJob);
    QOR_ASSERT(farm);
    QOR_ASSERT(tool);
}

std::string JobInfoActivity::getJobNameText() const
{
    return TextUtils::translate(mpJob->getNameKey());
}

float JobInfoActivity::getProgress() const
{
    return mpJob->getProgress();
}

float JobInfoActivity::getFinishedShare() const
{
    const int tasks = mpJob->getTaskCount();
    // The casts keep the fraction, as 3 of 4 tasks must give 0.75 and not 0. A job with no tasks
    // yields 0 instead of a division by zero.
    return tasks > 0 ? static_cast<float>(mpJob->getFinishedTaskCount()) / static_cast<float>(tasks) : 0.0f;
}

float JobInfoActivity::getFinishValue() const
{
    return mpJob->isFinished() ? 1.0f : 0.0f;
}

std::string JobInfoActivity::getWorkersText() const
{
    const Workplace* workplace = mpJob->getWorkplace();
    const std::size_t assigned = workplace ? workplace->getWorkers().size() : 0;
    return std::to_string(assigned) + " / " + std::to_string(mpJob->getMaxWorkers());
}

std::string JobInfoActivity::getSkillIconName() const
{
    // The picture numbers run one ahead of the skill values, so value 2 asks for
    // "interface_characterinfo_skill3large".
    return "interface_characterinfo_skill" + std::to_string(mpJob->getSkill() + 1) + "large";
}

std::string JobInfoActivity::getSkillText() const
{
    const SkillType skill = mpJob->getSkill();
    if (skill == S_NONE)
        return TextUtils::translate("win/jobinfo/skill/none");
    return TextUtils::translateWithValues(
        "win/jobinfo/skill", {{"$SKILL", TextUtils::translate("skill/" + GameEnums::skillTypeName(skill))}});
}

std::string JobInfoActivity::getDifficultyText() const
{
    return TextUtils::translate("jobdifficulty/" + GameEnums::jobWeightTypeName(mpJob->getAttributes().jobWeight));
}

bool JobInfoActivity::hasCriticalEffect() const
{
    return mpJob->getAttributes().contentEffect != CE_NONE;
}

std::string JobInfoActivity::getCriticalCaptionText() const
{
    // Caption and text take turns: without an effect the caption says so and the text is blank,
    // with one the caption is blank and the text names it.
    return TextUtils::translate(hasCriticalEffect() ? "_blank" : "win/jobinfo/critical/none");
}

std::string JobInfoActivity::getCriticalText() const
{
    if (!hasCriticalEffect())
        return TextUtils::translate("_blank");
    return TextUtils::translate("win/jobinfo/critical/" +
                                GameEnums::contentEffectTypeName(mpJob->getAttributes().contentEffect));
}

bool JobInfoActivity::isIdleNearby(const Worker& worker) const
{
    const WorkerAssignment* assignment = worker.getCurrentAssignment();
    if (!assignment || assignment->getKind() != AK_IDLE)
        return false;
    // Needs a workplace that has a job icon; both callers check for them first.
    const Ogre::Vector2 icon = mpJob->getWorkplace()->getJobIconPosition();
    // Comparing squares saves the root: 10 by 14 units away gives 296 and counts, 10 by 15 gives
    // 325 and does not.
    return worker.getPosition2D().squaredDistance(icon) < kNearbySquaredDistance;
}

bool JobInfoActivity::hasIdleWorkerNearby() const
{
    const Workplace* workplace = mpJob->getWorkplace();
    if (!workplace || workplace->isFull() || !workplace->getJobIcon())
        return false;
    const bool meal = mpJob->getWorkType() == W_EAT;
    for (const Worker* worker : mpFarm->getWorkManager()->getWorkers())
    {
        // Only a meal passes over workers already fed this season; one without traits still
        // counts.
        if (meal && worker->getTraits() && worker->getTraits()->wasFedThisSeason())
            continue;
        if (isIdleNearby(*worker))
            return true;
    }
    return false;
}

void JobInfoActivity::assignIdleWorkerNearby()
{
    Workplace* workplace = mpJob->getWorkplace();
    if (!workplace || !workplace->getJobIcon())
        return;
    // A copy: the order changes the worker's queue, never the work manager's list, but stays safe if it did.
    const std::list<Worker*> workers = mpFarm->getWorkManager()->getWorkers();
    // A refused order moves on to the next worker, and the first accepted one ends the search, so
    // one call sends at most one.
    for (Worker* worker : workers)
        if (isIdleNearby(*worker) && mpTool->orderToWorkplace(worker, workplace))
            return;
}

} // namespace Game
