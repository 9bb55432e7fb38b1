#pragma once

#include "game/building/Building.h"
#include "game/building/HouseScenario.h"
#include "game/entity/ActiveEntity.h"
#include "game/entity/WorkplaceListener.h"
#include "game/present/EffectManager.h"
#include "game/work/WorkManagerListener.h"

#include <string>
#include <vector>

namespace Ogre
{
class SceneNode;
}

namespace Game
{
class FarmServices;
class Prop;
class PropManager;
struct FoodTypeInfo;
class Workplace;

/** The cooking workplace inside the farmhouse. The player orders a meal
    (a food and a number of portions); the kitchen pays for it, posts a
    W_COOK job, lets up to the house level's number of cooks in, runs the
    cooking down on the fixed step at the cooks' pace, and at the end puts
    the meal as plates on the food stack on the kitchen table and rings the
    bell. It smokes while idle or cooking and hides its cooks in the
    house. A cook who leaves (called off, or taken away) is shown again and
    no longer counted; the cooking stage waits while nobody is in, and takes
    one new cook then. It leaves the kitchen part's listeners when it goes.
    States: 0 reset, 1 ready, 2 preparing, 3 cooking, 4 finished.
    Made with the farm's work manager, which owns it as its listener. */
class Kitchen : public ActiveEntity,
                public BuildingPartListener,
                public WorkplaceListener,
                public ScenarioListener,
                public WorkManagerListener
{
public:
    enum State
    {
        KS_RESET = 0,
        KS_READY = 1,
        KS_PREPARING = 2,
        KS_COOKING = 3,
        KS_FINISHED = 4,
    };

    /// Listens to the farm's scenario state.
    explicit Kitchen(FarmServices* farm);
    ~Kitchen() override;

    /// Keeps the workplace and becomes its listener.
    void setWorkplace(Workplace* workplace);
    Workplace* getWorkplace() const { return mpWorkplace; }
    /** Orders a meal; refused (false, nothing paid, no job) while a job
        is posted already or for fewer than one portion. Asserts the food. */
    bool startCooking(const FoodTypeInfo* food, int portions);
    /// Cancels the meal.
    void stopCooking();
    /// One fixed step (0.04 s) of cooking.
    void updateCooking();
    /// The start of a day.
    void reset();
    bool hasCook() const { return mWorkForceCoef > 0.0f; }
    /// The workplace's job's progress, 0 without a job.
    float getJobProgress() const;
    float getCookingTimeLeft() const;

    int getState() const { return mState; }
    const FoodTypeInfo* getFood() const { return mpFood; }
    int getPortions() const { return mPortions; }
    int getDinersLeft() const { return mDinersLeft; }
    float getTotalWork() const { return mTotalWork; }
    float getRemainingWork() const { return mRemainingWork; }
    float getWorkForceCoef() const { return mWorkForceCoef; }
    int getCookPlaces() const { return mCookPlaces; }
    /// The cooks inside, the best first.
    const std::vector<Worker*>& getCooks() const { return mCooks; }
    Effect* getSmoke() const { return mSmoke.get(); }
    /// How often the cooking job reached its critical amount; 0 without a job.
    int getCriticalCount() const;

    /// How a meal of that many portions goes on plates: the odd rest first, then full plates.
    static std::vector<int> plateSizes(int portions);
    /// The portions one plate holds.
    static constexpr int kPortionsPerPlate = 4;

    // ActiveEntity
    bool intersects(const Ogre::Ray& ray) override;
    bool isHighlightable() override { return true; }
    bool isPickable() override { return true; }
    int getBindingId() override { return AB_KITCHEN; }
    void* getOwner() override { return mpWorkplace; }
    bool highlightsSharedMaterials() override { return false; }

    // BuildingPartListener
    void onPartUnloading(BuildingPart* part) override;
    void onPartLoaded(BuildingPart* part) override;

    // WorkplaceListener
    void onWorkerArrived(Job* job, Worker* worker) override;
    void onWorkerEntered(Job* job, Worker* worker) override;
    void onWorkerLeft(Worker* worker) override;
    void onWorkerRemoved(Worker* worker) override;
    Job* onJobFinished(Job* job) override;
    void onJobCancelled(Job* job) override;
    void onWorkerAdded(int workplaceType, Worker* worker) override;
    WorkerAssignment* createWorkerAssignment() override;

    // ScenarioListener
    void onDayPhaseChanged(int phase) override;
    void onHouseUpgraded(int level) override;

    // WorkManagerListener
    void onWorkStep() override { updateCooking(); }
    void onWorkDayReset() override { reset(); }

private:
    void clear();
    void setSmoke(bool cooking);
    void rollCriticals();
    void finishPreparation();
    void finishMeal();
    void releaseCooks(std::size_t skipFirstNumber);
    /// A cook who left or was taken off the workplace: shown again and no longer counted.
    void forgetCook(Worker* worker);
    /// The work-force coefficient of the cooks inside.
    void updateWorkForce();
    /// The kitchen part's main model's table node of the part's level.
    Ogre::SceneNode* findTableNode() const;
    /// A new food stack standing on the table of the kitchen's level.
    Prop* createStackOnTable(PropManager& props) const;
    /// The kitchen part of the farm's building, or null.
    BuildingPart* getKitchenPart() const;
    /// A child node of the kitchen part's main model, or null.
    Ogre::SceneNode* findKitchenNode(const std::string& name) const;
    /// The old smoke fades out; the one before it, long gone by now, is released.
    void fadeOutSmoke();

    FarmServices* mpFarm;
    std::vector<Ogre::SceneNode*> mPickNodes;
    Workplace* mpWorkplace = nullptr;
    const FoodTypeInfo* mpFood = nullptr;
    int mPortions = 0;
    int mDinersLeft = 0;
    float mTotalWork = 0.0f;
    float mRemainingWork = 0.0f;
    float mWorkForceCoef = 0.0f;
    int mState = KS_RESET;
    bool mCritical = false;
    float mLastCriticalRoll = 0.0f;
    std::vector<Worker*> mCooks; ///< inside, the best first; forgotten as they leave the workplace
    int mCookPlaces = 0;
    HeldEffect mSmoke;       ///< the smoke shown, or none
    HeldEffect mFadingSmoke; ///< the last smoke faded out, released with the next fade
};

} // namespace Game
