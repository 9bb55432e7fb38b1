#pragma once

// The player's orders on a headless farm, given as the manager tool and the
// kitchen's window give them but without a window: workers sent to a place,
// the day's meal ordered, a cook sent, its plates carried to the eating place
// and the grown-ups sent to eat, and free hands sent to the posted work they
// rank highest. The played year and the stories' stand-in player share them.

#include "game/building/Building.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/building/PropMeal.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/terrain/Route.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <set>
#include <string>

namespace OrvalenTest
{

/// A family member or a labourer past childhood: who cooks, eats and works the farm.
inline bool isGrownUp(const Game::Worker* worker)
{
    const Game::CharacterTraits* traits = worker->getTraits();
    return traits && traits->getAgeGroup() > Game::A_CHILD &&
           (traits->getRole() == Game::CR_FAMILY || traits->getRole() == Game::CR_LABOURER);
}

/// A grown-up of the family: who the kitchen takes as its cook.
inline bool isGrownUpFamily(const Game::Worker* worker)
{
    return isGrownUp(worker) && worker->getTraits()->getRole() == Game::CR_FAMILY;
}

/// The worker does or waits to do an assignment of the kind, at the place unless it is null.
inline bool isHeadedFor(const Game::Worker* worker, int assignmentKind, const Game::Workplace* place)
{
    const auto matches = [&](const Game::WorkerAssignment* a) {
        return a && a->getKind() == assignmentKind && (!place || a->getWorkplace() == place);
    };
    if (matches(worker->getCurrentAssignment()))
        return true;
    for (const auto& queued : worker->getQueuedAssignments())
        if (matches(queued.get()))
            return true;
    return false;
}

/** Sends the worker as the player does: the assignment is queued and what
    he does now ends. False, and nothing sent, without an assignment. */
inline bool sendWorker(Game::Worker* worker, Game::WorkerAssignment* assignment)
{
    if (!assignment)
        return false;
    worker->pushAssignment(assignment);
    worker->cancelAssignment(true);
    return true;
}

/// The workplaces with an entry a walk from the house's door reaches.
inline std::set<const Game::Workplace*> placesReachedFromTheDoor(Game::Farm& farm)
{
    std::set<const Game::Workplace*> reached;
    const Ogre::Vector3 door = farm.getBuilding()->getDoorEntry();
    for (Game::Workplace* place : farm.getWorkManager()->getWorkplaces())
        for (const Game::Entry* entry : place->getEntries())
            if (std::unique_ptr<Game::Route>(
                    farm.getRouteManager()->findRoute(Ogre::Vector2(door.x, door.z), entry->getPosition(), false)))
                reached.insert(place);
    return reached;
}

/** Sends each free grown-up the `hands` choose (no order waiting) to the
    first place of the best rank whose job he can do and which has room; a
    place ranked below 0 is never chosen, 0 is the best. */
inline void sendFreeHands(Game::Farm& farm, const std::function<bool(const Game::Worker*)>& hands,
                          const std::function<int(const Game::Workplace*)>& rank)
{
    Game::WorkManager& work = *farm.getWorkManager();
    for (Game::Worker* worker : work.getWorkers())
    {
        if (!hands(worker) || !worker->isFree() || !worker->getQueuedAssignments().empty())
            continue;
        Game::Workplace* best = nullptr;
        int bestRank = -1;
        for (Game::Workplace* place : work.getWorkplaces())
        {
            std::string reason;
            const int placeRank = rank(place);
            if (placeRank < 0 || (best && bestRank <= placeRank) || !place->getJob() || place->isFull() ||
                !work.canWorkerDoJob(worker, place->getJob(), reason))
                continue;
            best = place;
            bestRank = placeRank;
        }
        if (best)
            sendWorker(worker, best->createWorkerAssignment());
    }
}

/** The day's meal as the player serves it: ordered at meal time, a grown-up
    of the family sent to cook it, its plates carried one by one from the
    kitchen's stack to the eating place, and the grown-ups sent to eat from
    them. A player who leaves the cooking and the eating to the family's own
    idle work only orders and carries. Once a frame while the farm runs in
    daylight. */
class MealServer
{
public:
    enum Hands
    {
        kSendCookAndEaters, ///< the cook and the eaters are sent
        kOrderAndCarry,     ///< nobody is sent: whoever idles takes the cooking and the meal up
    };

    explicit MealServer(const Game::FoodTypeInfo* meal = nullptr, Hands hands = kSendCookAndEaters)
        : mpMeal(meal), mHands(hands)
    {
    }

    void setMeal(const Game::FoodTypeInfo* meal) { mpMeal = meal; }
    /// A new season: its meal is still to order.
    void newSeason() { mOrdered = false; }
    /// The kitchen took the order of this season's meal.
    bool ordered() const { return mOrdered; }
    /// The orders the kitchen refused at meal time, ready and idle.
    int refusedOrders() const { return mRefused; }
    /// Plates carried to the eating place so far.
    int platesServed() const { return mPlates; }

    void serve(Game::Farm& farm)
    {
        const bool send = mHands == kSendCookAndEaters;
        order(farm);
        if (send)
            sendCook(farm);
        carryPlate(farm);
        if (send)
            sendEaters(farm);
    }

private:
    void order(Game::Farm& farm)
    {
        Game::ScenarioState& state = *farm.getState();
        Game::Kitchen& kitchen = *farm.getKitchen();
        if (mOrdered || state.getDayPhase() != 2 || kitchen.getState() != Game::Kitchen::KS_READY ||
            kitchen.getWorkplace()->getJob())
            return;
        mOrdered = kitchen.startCooking(mpMeal, state.countAvailableAdults());
        mRefused += mOrdered ? 0 : 1;
    }

    void sendCook(Game::Farm& farm)
    {
        Game::Kitchen& kitchen = *farm.getKitchen();
        Game::Workplace* cooking = kitchen.getWorkplace();
        const std::list<Game::Worker*>& workers = farm.getWorkManager()->getWorkers();
        if (!cooking->getJob() || !kitchen.getCooks().empty() ||
            std::any_of(workers.begin(), workers.end(),
                        [](const Game::Worker* w) { return isHeadedFor(w, Game::AK_COOKING, nullptr); }))
            return;
        for (Game::Worker* worker : workers)
            if (isGrownUpFamily(worker))
            {
                sendWorker(worker, cooking->createWorkerAssignment());
                return;
            }
    }

    /// The top plate of the stack to the free eating place, as the prop tool carries it.
    void carryPlate(Game::Farm& farm)
    {
        Game::PropManager& props = *farm.getPropManager();
        Game::PropPlace* eating = props.findPropPlace(Game::PPT_EATING);
        Game::Prop* stackProp = props.findProp("food_stack");
        auto* stack = stackProp ? dynamic_cast<Game::PropFoodStack*>(stackProp->getController()) : nullptr;
        if (!eating || !stack || stack->getPlates().empty() || eating->getPlacedProp())
            return;
        if (Game::Prop* plate = stack->pop())
        {
            plate->removeFromPlace();
            plate->place(eating);
            stack->restock();
            ++mPlates;
        }
    }

    void sendEaters(Game::Farm& farm)
    {
        Game::PropPlace* eating = farm.getPropManager()->findPropPlace(Game::PPT_EATING);
        Game::Workplace* table = eating ? eating->getWorkplace() : nullptr;
        if (!table || !table->getJob() || table->getJob()->getWorkType() != Game::W_EAT)
            return;
        for (Game::Worker* worker : farm.getWorkManager()->getWorkers())
        {
            if (table->isFull())
                return;
            if (!isGrownUp(worker) || worker->getTraits()->wasFedThisSeason() ||
                isHeadedFor(worker, Game::AK_REGULAR_WORK, table) || isHeadedFor(worker, Game::AK_COOKING, nullptr))
                continue;
            sendWorker(worker, table->createWorkerAssignment());
        }
    }

    const Game::FoodTypeInfo* mpMeal;
    Hands mHands;
    bool mOrdered = false;
    int mRefused = 0;
    int mPlates = 0;
};

} // namespace OrvalenTest
