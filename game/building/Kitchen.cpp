#include "game/building/Kitchen.h"

#include "game/building/FarmServices.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/building/PropMeal.h"
#include "game/core/GameplayHub.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameRules.h"
#include "game/design/RuleTables.h"
#include "game/entity/CharacterTraits.h"
#include "game/present/Model.h"
#include "game/present/PresentationHost.h"
#include "game/present/SoundManager.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/PickableRegistry.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreEntity.h>
#include <OgreRay.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <list>
#include <typeinfo>

namespace Game
{

namespace
{

/// Preparation work per portion and preparation-time unit.
const float kWorkPerPreparation = 0.35f;
/// What is left to do of a meal without preparation.
const float kNoPreparationWork = 0.01f;
/// Scaled clock between two rolls for criticals.
const float kCriticalRollInterval = 0.5f;
/// Share of the cooking time credited as experience.
const float kExperienceFactor = 1.25f;
/// How long the bell rings for a finished meal.
const float kBellSeconds = 3.0f;
/// The statistics category of what the kitchen spends.
const int kCookingCashCategory = 1;
/// The day phases the kitchen hears and sets.
const int kPhaseCookingTime = 2;
const int kPhaseMealOrdered = 3;
const int kPhaseAfterCancel = 1;
/// The kitchen part of the building.
const int kKitchenPartId = 1;

const char* const kFoodStackType = "food_stack";
const char* const kSalverType = "salver";
const char* const kIdleSmoke = "house_smoke_idle";
const char* const kCookingSmoke = "house_smoke_cooking";
const char* const kMealReadySound = "ui\\theme-noon.ogg";

std::string channel()
{
    return QOR::classChannel<Kitchen>();
}

std::string typeName(const WorkerAssignment* assignment)
{
    return assignment ? QOR::classChannel(typeid(*assignment)) : std::string("none");
}

GoCookingAssignment* cookingAssignment(const Worker* worker)
{
    return dynamic_cast<GoCookingAssignment*>(worker->getCurrentAssignment());
}

/** The oldest food stack that still takes plates: one that is shrinking
    away after its last plate went would take the new plates with it. */
Prop* findServingStack(const PropManager& props)
{
    std::list<Prop*> stacks;
    props.findPropsOfType(kFoodStackType, stacks);
    for (Prop* stack : stacks)
    {
        const PropFoodStack* plates = dynamic_cast<const PropFoodStack*>(stack->getController());
        if (!plates || !plates->isLeaving())
            return stack;
    }
    return nullptr;
}

int cookingLevel(const Worker* worker)
{
    const CharacterTraits* traits = worker->getTraits();
    return traits ? traits->getSkillLevel(S_COOKING) : 0;
}

} // namespace

Kitchen::Kitchen(FarmServices* farm) : mpFarm(farm)
{
    QOR_ASSERT(mpFarm);
    if (HouseScenario* state = mpFarm->getScenarioState())
        state->addScenarioListener(this);
}

Kitchen::~Kitchen()
{
    // The work manager deletes the kitchen before its workplaces, so the cooking workplace is still there.
    if (mpWorkplace && mpWorkplace->getListener() == this)
        mpWorkplace->setListener(nullptr);
    // The farm deletes the building after the work manager: the kitchen part is still there to leave.
    if (BuildingPart* part = getKitchenPart())
        part->removeListener(this);
    if (HouseScenario* state = mpFarm->getScenarioState())
        state->removeScenarioListener(this);
    if (PickableRegistry* ui = mpFarm->getInterface())
        ui->forgetPickable(this);
    if (mSmoke)
    {
        mSmoke->stop();
        mSmoke->release();
    }
    if (mFadingSmoke)
        mFadingSmoke->release();
}

void Kitchen::setWorkplace(Workplace* workplace)
{
    mpWorkplace = workplace;
    if (mpWorkplace)
        mpWorkplace->setListener(this);
}

// ---------------------------------------------------------------------------
// Ordering and cancelling

bool Kitchen::startCooking(const FoodTypeInfo* food, int portions)
{
    QOR_ASSERT(food != NULL);
    QOR_ASSERT(mpWorkplace);
    if (mpWorkplace->getJob())
    {
        // One meal at a time: a second order would replace the job and pay twice.
        QOR::logMessage(channel(), "Cooking refused: the kitchen has a job already", QOR::LL_WARNING);
        return false;
    }
    if (portions <= 0)
    {
        // No portions would pay back (below zero) or leave an empty stack behind.
        QOR::logMessage(channel(), "Cooking refused: " + std::to_string(portions) + " portions", QOR::LL_WARNING);
        return false;
    }
    mpFood = food;
    mPortions = portions;
    mCritical = food->effect != 0;
    mLastCriticalRoll = 0.0f;

    Job* job = new Job(W_COOK);
    for (int i = 0; i < mCookPlaces; ++i)
        job->addActivityGroup(new ActivityGroup);
    if (mCritical)
        job->setCriticalLimit((food->preparationTime * portions + food->cookingTime) *
                              job->getAttributes().amountPerActivity);
    mpWorkplace->setJob(job);

    mState = KS_PREPARING;
    if (food->preparationTime > 0)
    {
        mTotalWork = static_cast<float>(food->preparationTime * portions) * kWorkPerPreparation;
        mRemainingWork = mTotalWork;
    }
    else
    {
        mTotalWork = 0.0f;
        mRemainingWork = kNoPreparationWork;
    }
    if (HouseScenario* state = mpFarm->getScenarioState())
    {
        state->spendCash(portions * food->portionCosts, kCookingCashCategory);
        state->setDayPhase(kPhaseMealOrdered);
    }
    return true;
}

void Kitchen::stopCooking()
{
    setSmoke(false);
    if (mpWorkplace && mpWorkplace->getJob())
        mpWorkplace->removeJob();
    clear();
    if (HouseScenario* state = mpFarm->getScenarioState())
        state->setDayPhase(kPhaseAfterCancel);
}

void Kitchen::reset()
{
    clear();
    mState = KS_RESET;
}

void Kitchen::clear()
{
    mpFood = nullptr;
    mTotalWork = 0.0f;
    mRemainingWork = 0.0f;
    mWorkForceCoef = 0.0f;
    mCooks.clear();
    mState = KS_READY;
    // The smoke stays held: forgetting a smoke that still shows would leave it
    // burning beside the next one.
}

// ---------------------------------------------------------------------------
// The fixed step

void Kitchen::updateCooking()
{
    if (mState == KS_PREPARING)
    {
        if (mWorkForceCoef <= 0.0f)
            return;
        rollCriticals();
        mRemainingWork -= HouseScenario::kClockScale * WorkManager::kStepSeconds * mWorkForceCoef;
        if (mRemainingWork <= 0.0f)
            finishPreparation();
    }
    else if (mState == KS_COOKING)
    {
        // The meal does not cook itself: it waits for a cook to come in again.
        if (mCooks.empty())
            return;
        rollCriticals();
        mRemainingWork -= HouseScenario::kClockScale * WorkManager::kStepSeconds;
        if (mRemainingWork <= 0.0f)
            finishMeal();
    }
}

void Kitchen::rollCriticals()
{
    // Only a food with an effect can turn out better than planned; other
    // meals have no critical limit to reach.
    if (!mCritical)
        return;
    HouseScenario* state = mpFarm->getScenarioState();
    Job* job = mpWorkplace ? mpWorkplace->getJob() : nullptr;
    if (!state || !job)
        return;
    const float now = state->getScaledClock();
    if (now - mLastCriticalRoll <= kCriticalRollInterval)
        return;
    for (Worker* cook : mCooks)
        job->addCriticalAmount(GameRules::rollD4Sum(cookingLevel(cook)));
    mLastCriticalRoll = now;
}

void Kitchen::finishPreparation()
{
    const float now = mpFarm->getScenarioState() ? mpFarm->getScenarioState()->getClock() : 0.0f;
    const RuleTables& rules = GameDesignData::single().getRuleTables();
    for (Worker* cook : mCooks)
    {
        GoCookingAssignment* assignment = cookingAssignment(cook);
        if (!assignment)
            continue;
        const CharacterTraits* traits = cook->getTraits();
        const int dexterity =
            std::max(0, std::min(traits ? traits->getDexterity() : 0, rules.getExpGainRowCount() - 1));
        assignment->setExperience(rules.getExpGain(dexterity) * (now - assignment->getStartTime()) *
                                  HouseScenario::kClockScale * kExperienceFactor);
    }
    if (mpFood->cookingTime == 0)
    {
        finishMeal();
        return;
    }
    mState = KS_COOKING;
    // The preparation time, not the cooking time: the cooking time only says whether this stage comes.
    mRemainingWork = static_cast<float>(mpFood->preparationTime) * kWorkPerPreparation;
    if (Job* job = mpWorkplace->getJob())
    {
        // One cook is left; what the job gathered toward a critical stays.
        const int limit = job->getCriticalLimit();
        const int amount = job->getCriticalAmount();
        job->clear();
        job->setCriticalLimit(limit);
        job->setCriticalAmount(amount);
        job->addActivityGroup(new ActivityGroup);
    }
    releaseCooks(1);
}

void Kitchen::releaseCooks(std::size_t skipFirstNumber)
{
    const std::size_t size = mCooks.size();
    QOR_ASSERT(size >= skipFirstNumber);
    const std::vector<Worker*> released(mCooks.begin() + static_cast<std::ptrdiff_t>(skipFirstNumber), mCooks.end());
    mCooks.resize(skipFirstNumber);
    for (Worker* cook : released)
    {
        cook->setVisible(true);
        if (GoCookingAssignment* assignment = cookingAssignment(cook))
        {
            assignment->releaseJob();
        }
        else
        {
            QOR::logMessage(channel(), "Cook leaving house without cooking assignment!!!", QOR::LL_WARNING);
            QOR::logMessage(channel(), typeName(cook->getCurrentAssignment()), QOR::LL_WARNING);
        }
    }
}

std::vector<int> Kitchen::plateSizes(int portions)
{
    std::vector<int> plates;
    if (portions % kPortionsPerPlate > 0)
        plates.push_back(portions % kPortionsPerPlate);
    for (int i = 0; i < portions / kPortionsPerPlate; ++i)
        plates.push_back(kPortionsPerPlate);
    return plates;
}

void Kitchen::finishMeal()
{
    QOR::logMessage(channel(), "Cooking finished.", QOR::LL_REPORT);
    mDinersLeft -= mPortions;
    mState = KS_FINISHED;
    releaseCooks(0);

    const FoodTypeInfo* food = mpFood;
    const int criticals = getCriticalCount();
    GameplayHub::single().fireCookingFinished(food, criticals);
    if (Job* job = mpWorkplace ? mpWorkplace->getJob() : nullptr)
        job->finish();
    else
        QOR::logMessage(channel(), "Cooking job is NULL!!!", QOR::LL_WARNING);

    if (PropManager* props = mpFarm->getPropManager())
    {
        Prop* stack = findServingStack(*props);
        if (!stack)
            stack = createStackOnTable(*props);
        IPropStack* plates = dynamic_cast<IPropStack*>(stack->getController());
        QOR_ASSERT(plates);
        for (int portions : plateSizes(mPortions))
        {
            Prop* plate = props->createProp(kSalverType, nullptr);
            PropSalver* salverController = dynamic_cast<PropSalver*>(plate->getController());
            QOR_ASSERT(salverController != NULL);
            salverController->setFood(food);
            salverController->setPortions(portions);
            salverController->setBonus(criticals != 0);
            plates->push(plate);
        }
    }

    if (mDinersLeft <= 0)
    {
        fadeOutSmoke();
    }
    else
    {
        setSmoke(false);
    }
    if (PresentationHost* host = PresentationHost::singlePtr())
        host->getSoundManager().play2D(kMealReadySound);
    if (BuildingPart* part = getKitchenPart())
        part->ringBell(kBellSeconds);
    clear();
}

// ---------------------------------------------------------------------------
// Smoke

void Kitchen::setSmoke(bool cooking)
{
    const std::string wanted = cooking ? kCookingSmoke : kIdleSmoke;
    if (mSmoke && mSmoke->getTemplate()->name == wanted)
        return;
    fadeOutSmoke();
    EffectManager* effects = EffectManager::singlePtr();
    if (!effects)
        return;
    Effect* smoke = effects->createEffect(wanted, true);
    if (Ogre::SceneNode* node = findKitchenNode("smoke"))
        if (smoke->getNode())
            smoke->setTransform(node);
    smoke->start();
    mSmoke.hold(smoke);
}

void Kitchen::fadeOutSmoke()
{
    if (!mSmoke)
        return;
    // A smoke faded out before this one has run out by now.
    if (mFadingSmoke)
        mFadingSmoke->release();
    mSmoke->stopFade(0.0f);
    mFadingSmoke.hold(mSmoke.get());
    mSmoke.forget();
}

// ---------------------------------------------------------------------------
// Queries

float Kitchen::getJobProgress() const
{
    const Job* job = mpWorkplace ? mpWorkplace->getJob() : nullptr;
    return job ? job->getProgress() : 0.0f;
}

float Kitchen::getCookingTimeLeft() const
{
    if (mState == KS_PREPARING)
    {
        // Before any cook came in nothing advances: what is left is all the work.
        if (mWorkForceCoef <= 0.0f)
            return mRemainingWork;
        return mRemainingWork / mWorkForceCoef;
    }
    if (mState == KS_COOKING)
        return mRemainingWork;
    return 0.0f;
}

int Kitchen::getCriticalCount() const
{
    const Job* job = mpWorkplace ? mpWorkplace->getJob() : nullptr;
    return job ? job->getCriticalRounds() : 0;
}

// ---------------------------------------------------------------------------
// The kitchen part

BuildingPart* Kitchen::getKitchenPart() const
{
    Building* building = mpFarm->getBuilding();
    return building ? building->getPart(kKitchenPartId) : nullptr;
}

Ogre::SceneNode* Kitchen::findKitchenNode(const std::string& name) const
{
    BuildingPart* part = getKitchenPart();
    Model* model = part ? part->getCurrentModel() : nullptr;
    return model ? model->getNode(name, true, Model::NM_EXACT) : nullptr;
}

Ogre::SceneNode* Kitchen::findTableNode() const
{
    BuildingPart* part = getKitchenPart();
    if (!part || part->getLoadedLevel() == 0)
        return nullptr;
    return findKitchenNode("table_kitchen" + std::to_string(part->getCurrentLevel()));
}

Prop* Kitchen::createStackOnTable(PropManager& props) const
{
    // On a node of its own where the table stands: a stack deleted later never
    // takes the table's other children (a newer stack) with it, and outlives
    // the kitchen model it was put on.
    Prop* stack = props.createProp(kFoodStackType, nullptr);
    if (Ogre::SceneNode* table = findTableNode())
    {
        stack->getNode()->setPosition(table->_getDerivedPosition());
        stack->getNode()->setOrientation(table->_getDerivedOrientation());
    }
    return stack;
}

bool Kitchen::intersects(const Ogre::Ray& ray)
{
    for (Ogre::SceneNode* node : mPickNodes)
        if (ray.intersects(node->_getWorldAABB()).first)
            return true;
    return false;
}

void Kitchen::onPartUnloading(BuildingPart*)
{
    clearEntities();
}

void Kitchen::onPartLoaded(BuildingPart* part)
{
    mPickNodes = part->getPickNodes();
    for (Model* model : part->getCurrentModels())
        for (Ogre::Entity* entity : model->getEntities())
            addEntity(entity);

    PropManager* props = mpFarm->getPropManager();
    Prop* oldStack = props ? findServingStack(*props) : nullptr;
    if (!oldStack)
        return;
    Prop* newStack = createStackOnTable(*props);
    IPropStack* from = dynamic_cast<IPropStack*>(oldStack->getController());
    IPropStack* to = dynamic_cast<IPropStack*>(newStack->getController());
    QOR_ASSERT(from && to);
    // Taken off top first, put back bottom first: the plates keep their order.
    std::vector<Prop*> plates;
    while (Prop* plate = from->pop())
        plates.push_back(plate);
    for (auto it = plates.rbegin(); it != plates.rend(); ++it)
        to->push(*it);
    props->deleteProp(oldStack);
}

// ---------------------------------------------------------------------------
// The cooking workplace

WorkerAssignment* Kitchen::createWorkerAssignment()
{
    if (!mpWorkplace)
        return nullptr;
    // The cooking stage takes one cook, and a new one only when the one it kept has left.
    int places = 0;
    if (mState == KS_PREPARING)
        places = mCookPlaces;
    else if (mState == KS_COOKING && mCooks.empty())
        places = 1;
    if (static_cast<int>(mpWorkplace->getWorkers().size()) >= places)
        return nullptr;
    return new GoCookingAssignment(mpWorkplace, mpFarm->getBuilding());
}

void Kitchen::onWorkerArrived(Job*, Worker*) {}

void Kitchen::onWorkerEntered(Job*, Worker* worker)
{
    worker->setVisible(false);
    if (PickableRegistry* ui = mpFarm->getInterface())
        if (ui->getSelectedWorker() == worker)
            ui->deselectWorker();

    if (mCooks.empty())
    {
        mCooks.push_back(worker);
        setSmoke(true);
    }
    else if (cookingLevel(worker) > cookingLevel(mCooks.front()))
    {
        Worker* first = mCooks.front();
        mCooks.front() = worker;
        mCooks.push_back(first);
    }
    else
    {
        mCooks.push_back(worker);
    }

    updateWorkForce();

    if (GoCookingAssignment* assignment = cookingAssignment(worker))
    {
        HouseScenario* state = mpFarm->getScenarioState();
        assignment->setStartTime(state ? state->getClock() : 0.0f);
    }
    else
    {
        QOR::logMessage(channel(), "Worker entered house without cooking assignment!!!", QOR::LL_WARNING);
        QOR::logMessage(channel(), typeName(worker->getCurrentAssignment()), QOR::LL_WARNING);
    }
}

void Kitchen::onWorkerLeft(Worker* worker)
{
    forgetCook(worker);
}

void Kitchen::onWorkerRemoved(Worker* worker)
{
    forgetCook(worker);
}

void Kitchen::forgetCook(Worker* worker)
{
    // Cooks the kitchen sent out itself are off the list already.
    const auto it = std::find(mCooks.begin(), mCooks.end(), worker);
    if (it == mCooks.end())
        return;
    const bool wasFirst = it == mCooks.begin();
    mCooks.erase(it);
    // The best of those left stays for the cooking stage.
    if (wasFirst && !mCooks.empty())
    {
        const auto best = std::max_element(mCooks.begin(), mCooks.end(), [](const Worker* a, const Worker* b) {
            return cookingLevel(a) < cookingLevel(b);
        });
        std::iter_swap(mCooks.begin(), best);
    }
    worker->setVisible(true);
    updateWorkForce();
}

void Kitchen::updateWorkForce()
{
    const RuleTables& rules = GameDesignData::single().getRuleTables();
    mWorkForceCoef = 0.0f;
    for (const Worker* cook : mCooks)
        mWorkForceCoef += rules.getCookingFactor(cookingLevel(cook));
}

Job* Kitchen::onJobFinished(Job*)
{
    return nullptr;
}

void Kitchen::onJobCancelled(Job*)
{
    for (Worker* cook : mCooks)
        cook->setVisible(true);
}

void Kitchen::onWorkerAdded(int workplaceType, Worker* worker)
{
    GameplayHub::single().fireWorkerAssigned(workplaceType, nullptr, worker);
}

// ---------------------------------------------------------------------------
// The scenario

void Kitchen::onDayPhaseChanged(int phase)
{
    if (phase != kPhaseCookingTime)
        return;
    mState = KS_READY;
    if (HouseScenario* state = mpFarm->getScenarioState())
        mDinersLeft = state->countDiners();
    setSmoke(false);
}

void Kitchen::onHouseUpgraded(int level)
{
    mCookPlaces = GameDesignData::single().getRuleTables().getHouseUpgrade(level).first;
}

} // namespace Game
