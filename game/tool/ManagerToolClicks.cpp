// The manager tool's clicks on the farm: what a click selects or opens, and
// the orders the selected worker is given.

#include "game/tool/ManagerTool.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/Corral.h"
#include "game/animal/GoAnimalWorkAssignment.h"
#include "game/building/GuestManager.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentPlan.h"
#include "game/core/Input.h"
#include "game/design/GameEnums.h"
#include "game/entity/ActiveEntity.h"
#include "game/entity/Character.h"
#include "game/play/Farm.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/play/UIActivityFactory.h"
#include "game/present/EffectManager.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/tool/ManagerToolUtility.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/PropTool.h"
#include "game/ui/Interface.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "game/work/JobIcon.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "gui/Cursor.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreSceneNode.h>

namespace Game
{

// The cast gives null for no entity or for one that is not a guest, and then nothing opens, so
// both callers may pass whatever was clicked. It serves a click with nobody selected as well as an
// order aimed at a guest.
void ManagerTool::openHireWindow(ActiveEntity* entity)
{
    Guest* guest = dynamic_cast<Guest*>(entity);
    UIActivityFactory* windows = getInterface()->getUIActivityFactory();
    if (guest && windows)
        windows->openHire(guest);
}

// Tries the meanings of a click in a fixed order, the first match ending it: right button, worker,
// the things that open a window or get selected while no worker is, catalog of the hovered
// workplace, then a flower bed or the selected worker's order. Moving a case changes which one
// wins where several apply.
void ManagerTool::onMousePressed(int button)
{
    if (mSuspended)
        return;
    Interface* ui = getInterface();
    if (button == OIS::MB_Right)
    {
        // A drag needs the pointer off the GUI and the strategy camera both active and at rest, so
        // it never cuts into a glide.
        if (!ui->isMouseOverGui() && isCameraActive() && !mpStrategyCamera->isMoving())
        {
            mpStrategyCamera->startDragPan(ui->getCursor());
            playCursor("dragging");
        }
        // Runs for each right press that gets here, whether or not a drag began.
        ui->setPickMask(0);
        return;
    }
    if (button != OIS::MB_Left || isDragPanning())
        return;

    ActiveEntity* entity = ui->getHoveredEntity();
    // Kinds start at 1, so 0 stands for no entity and matches none of the cases below.
    const int kind = entity ? entity->getBindingId() : 0;
    if (kind == AB_WORKER)
    {
        Worker* worker = dynamic_cast<Worker*>(entity);
        ScenarioState* state = scenarioState();
        // Without a scenario state it never counts as late.
        const bool late = state && state->isLateInDay();
        // A worker without traits is not taken for a child and stays selectable. When the test
        // fails the click still ends here, so a child or a late worker never becomes the target of
        // an order.
        if (worker && !(worker->getTraits() && worker->getTraits()->isChild()) && !late)
        {
            // The animal's selection goes first, so that worker and animal are not selected
            // together. The flag true lets a second click on the same worker toggle his info
            // window.
            deselectAnimal();
            selectWorker(worker, true, false);
        }
        return;
    }
    // Only with nobody selected do these kinds open windows or select. With a worker selected the
    // same click goes on to the catalog check and then becomes his order.
    if (!mpSelectedWorker)
    {
        if (kind == AB_JOB_ICON)
        {
            JobIcon* icon = dynamic_cast<JobIcon*>(entity);
            Workplace* workplace = icon ? icon->getWorkplace() : nullptr;
            // A corral animal's icon floats before it, toward the camera: where the animal shows behind the
            // icon, the click is meant for the animal.
            if (Animal* animal = animalBehindIcon(workplace, ui->getMouseRay()))
            {
                selectAnimal(animal);
                return;
            }
            if (workplace && workplace->getJob() && ui->getWindows())
                ui->getWindows()->openJobInfo(this, workplace->getJob());
            return;
        }
        if (kind == AB_ANIMAL)
        {
            if (Animal* animal = AnimalActiveEntity::getAnimalOf(entity))
                selectAnimal(animal);
            return;
        }
        if (kind == AB_GUEST)
        {
            openHireWindow(entity);
            return;
        }
        if (kind == AB_EMPTY_CRADLE)
        {
            askForBaby();
            return;
        }
        // A prop the prop tool can lift goes into the player's hand, unless time stands still.
        if (kind == AB_PROP && PropTool::canPickUp(entity))
        {
            // No scenario state counts as running time. A prop that can be lifted ends the click
            // even when the tool does not switch.
            const ScenarioState* state = scenarioState();
            if (!(state && state->isTimeFrozen()) && ui->hasToolMode(TM_PROP))
                ui->setToolMode(TM_PROP, 0, nullptr, nullptr);
            return;
        }
        if (kind == AB_BUILDING)
        {
            if (UIActivityFactoryImpl* windows = ui->getWindows())
                windows->openHome();
            return;
        }
        if (kind == AB_GHOST && mpHoveredWorkplace)
        {
            TileContentPlan* plan = pickPlan(entity);
            UIActivityFactoryImpl* windows = ui->getWindows();
            if (plan && plan->getType() == TC_CORRAL && windows)
                windows->openCatalogWithItem(plan->getContent());
        }
        if (kind == AB_KITCHEN)
        {
            if (UIActivityFactoryImpl* windows = ui->getWindows())
                windows->openCooking();
            return;
        }
    }
    // A click on bare ground drops the animal's selection, whatever the click then goes on to do.
    if (!entity)
        deselectAnimal();
    // The hovered workplace must be tested first, because openCatalogOnPlan reads it without a
    // check of its own. When that returns false, the click goes on as a flower bed click or an
    // order.
    if (mpHoveredWorkplace && openCatalogOnPlan(entity))
        return;
    if (!mpSelectedWorker)
    {
        if (!entity && !mpHoveredWorkplace)
            if (FlowerBed* bed = findFlowerBedUnderCursor())
                switchToFlowerTool(bed);
        return;
    }
    // The order reads mpSelectedWorker, so the deselection has to come after it. The selection is
    // dropped even when the order was refused: one selection gives one order.
    orderSelectedWorker(entity);
    deselectWorker();
}

// Walks from the workplace's listener to its animal and on to the animal's entity; a null or a
// listener of another type on the way means no animal. The ray must then meet a pickable entity,
// else the click stays with the icon.
Animal* ManagerTool::animalBehindIcon(Workplace* workplace, const Ogre::Ray& ray) const
{
    const AnimalWork* work = workplace ? dynamic_cast<AnimalWork*>(workplace->getListener()) : nullptr;
    Animal* animal = work ? work->getAnimal() : nullptr;
    ActiveEntity* entity = animal ? animal->getActiveEntity() : nullptr;
    if (!entity || !entity->isPickable() || !entity->intersects(ray))
        return nullptr;
    return animal;
}

bool ManagerTool::openCatalogOnPlan(ActiveEntity* hovered)
{
    TileContentPlan* plan = pickPlan(hovered);
    TileContent* content = plan ? plan->getContent() : nullptr;
    UIActivityFactoryImpl* windows = getInterface()->getWindows();
    // Content is non-null only when there is a plan, so this check also covers the uses of plan
    // below.
    if (!content || !windows)
        return false;
    // A park's flower beds open the flower tool; the park itself takes its kind from the catalog.
    if (plan->getType() == TC_PARK && !mpSelectedWorker)
        if (FlowerBed* bed = findFlowerBedUnderCursor())
        {
            switchToFlowerTool(bed);
            return true;
        }
    // Here a selected worker stays selected, unlike in the query icon case below, which drops him
    // before the catalog opens.
    if (content->canChangeProperties())
    {
        windows->openCatalogWithItem(content);
        return true;
    }
    if (mpHoveredWorkplace->isQueryIconVisible())
    {
        deselectWorker();
        windows->openCatalogWithItem(content);
        return true;
    }
    return false;
}

FlowerBed* ManagerTool::findFlowerBedUnderCursor(const Interface& ui)
{
    Farm* farm = ui.getFarm();
    FlowerBedManager* beds = farm ? farm->getFlowerBedManager() : nullptr;
    VelGui::Cursor* cursor = ui.getCursor();
    if (!beds || !cursor)
        return nullptr;
    const Ogre::Vector3 point = cursor->getTerrainPoint();
    // Beds are looked up on the ground plane, height left out: a cursor at (12, 3, 40) asks for
    // the bed at (12, 40).
    return beds->findFlowerBedAt(Ogre::Vector2(point.x, point.z));
}

void ManagerTool::switchToFlowerTool(Interface& ui, FlowerBed* bed)
{
    // The bed is dereferenced on the next line, so callers test for null first.
    QOR_ASSERT(bed);
    ui.setToolMode(TM_FLOWER, 0, new ActivateToolPlaceParam(0, bed->getPosition()), new DeactivateToolParam(TM_FLOWER));
}

// Picks one order by what lies under the pointer: another workplace, an animal, a guest, else a
// walk over the ground. An animal with no workplace hovered falls through to the walk.
void ManagerTool::orderSelectedWorker(ActiveEntity* entity)
{
    Worker* worker = mpSelectedWorker;
    Workplace* workplace = mpHoveredWorkplace;
    const int kind = entity ? entity->getBindingId() : 0;
    // An animal is left out here because it stands on a workplace too, and its order must name the
    // animal itself.
    if (kind != AB_ANIMAL && workplace && workplace != worker->getCurrentWorkplace())
    {
        if (!workplace->getJob())
            QOR::logMessage("ManagerTool", "Workplace has no job.", QOR::LL_WARNING);
        else if (orderToWorkplace(worker, workplace))
        {
            // The mark goes to the free entry nearest the worker. With no free entry there is no
            // mark, but the order stands and the effect still plays.
            if (const Entry* entry = workplace->getClosestAvailableEntry(worker->getPosition2D()))
            {
                const Ogre::Vector2 at = entry->getPosition();
                Terrain* terrain = Terrain::singlePtr();
                mpDestination->show(Ogre::Vector3(at.x, terrain ? terrain->getHeight(at) : 0.0f, at.y));
            }
            worker->playEffect("assignment");
        }
        return;
    }
    if (kind == AB_ANIMAL && workplace)
    {
        Terrain* terrain = Terrain::singlePtr();
        const Ogre::Ray& ray = getInterface()->getMouseRay();
        // Without terrain the ray's origin stands in as the point clicked. A null animal is turned
        // down by orderToAnimal.
        orderToAnimal(worker, AnimalActiveEntity::getAnimalOf(entity),
                      terrain ? terrain->rayToTerrain(ray) : ray.getOrigin());
        return;
    }
    // What remains here is the worker's current workplace: he gets no new order and carries on.
    if (workplace)
        return;
    if (kind == AB_GUEST)
    {
        openHireWindow(entity);
        return;
    }
    // A click on the house must not turn into a walk to the ground seen behind it.
    if (kind == AB_BUILDING)
        return;
    Terrain* terrain = Terrain::singlePtr();
    if (!terrain)
        return;
    const Ogre::Vector3 ground = terrain->rayToTerrain(getInterface()->getMouseRay());
    if (const NavNode* node = sendToPoint(worker, ground))
    {
        // The walk ends at the graph's node nearest the point: the dust rises there.
        const Ogre::Vector2 at = node->getPosition();
        // The 2D y is the world's z. Over ground at height 2.0 the effect stands at 2.1.
        playGroundEffect(worker, Ogre::Vector3(at.x, terrain->getHeight(at) + kGroundEffectRaise, at.y));
    }
}

void ManagerTool::sendWorkerToPoint(Worker* worker, const Ogre::Vector3& point)
{
    sendToPoint(worker, point);
}

// Both outcomes push an assignment and then cancel the old one, so a point out of reach still
// takes him off his work. The returned node tells the caller where the walk ends; null means he
// idles.
const NavNode* ManagerTool::sendToPoint(Worker* worker, const Ogre::Vector3& point)
{
    QOR_ASSERT(worker);
    const Ogre::Vector2 target(point.x, point.z);
    Terrain* terrain = Terrain::singlePtr();
    const NavNode* node = terrain ? terrain->getNavGraph().findNearestNode(target, true) : nullptr;
    // Compares squares to spare the root: a node off by (3, 4) gives 25 and still counts, one off
    // by (4, 4) gives 32 and is dropped.
    if (node && node->getPosition().squaredDistance(target) > kGroundOrderReach * kGroundOrderReach)
        node = nullptr;
    if (node)
        worker->pushAssignment(new GoIdleAssignment(target, nullptr));
    else
        worker->pushAssignment(new IdleAssignment());
    // The order replaces his work: he obeys without a word.
    worker->cancelAssignment(true);
    return node;
}

void ManagerTool::playGroundEffect(Worker* worker, const Ogre::Vector3& at)
{
    EffectManager* effects = EffectManager::singlePtr();
    if (!effects || !worker->getCharacter())
        return;
    // Missing traits count as not male.
    const bool male = worker->getTraits() && worker->getTraits()->isMale();
    if (Effect* fx = effects->attachEffect(kGroundOrderEffect, worker, worker->getCharacter()->getSceneNode(), male))
    {
        fx->setPosition(at);
        fx->start();
    }
}

// All refusals come before the mark, the effect and the assignment, so false leaves the worker as
// he was.
bool ManagerTool::orderToAnimal(Worker* worker, Animal* animal, const Ogre::Vector3& clicked)
{
    QOR_ASSERT(worker);
    AnimalWork* work = animal ? animal->getAnimalWork() : nullptr;
    // work is null whenever animal is, so testing it first guards the calls on animal.
    if (!work || animal->isLocked() || !work->getWorkplace() || !work->hasJob() || work->isInProgress())
        return false;
    // The animal's own corral takes the order: near its fence the pointer may lie over a neighbouring plan.
    Corral* corral = animal->getYard() ? dynamic_cast<Corral*>(animal->getHome()) : nullptr;
    // An animal without a yard, or whose home is not a corral, ends with no place and is refused.
    Workplace* corralPlace = corral && corral->getPlan() ? corral->getPlan()->getWorkplace() : nullptr;
    if (!corralPlace)
        return false;
    mpDestination->show(clicked);
    worker->playEffect("assignment");
    WorkerAssignment* current = worker->getCurrentAssignment();
    // The place must match too: a worker caring for another corral's herd gets a new assignment
    // below.
    if (current && current->getKind() == AK_ANIMAL_WORK && current->getWorkplace() == corralPlace)
    {
        // Already at the herd's care: he only turns to this animal.
        GoAnimalWorkAssignment* care = dynamic_cast<GoAnimalWorkAssignment*>(current);
        QOR_ASSERT_MSG(care, "animalWork != NULL");
        care->checkAnimal(animal);
        return true;
    }
    // The new assignment is queued before the current one is cancelled, as in the other orders.
    worker->pushAssignment(new GoAnimalWorkAssignment(corralPlace, animal));
    worker->cancelAssignment(true);
    return true;
}

// The work manager's check fills reason, which is spoken at the end. The result is true only when
// an assignment was made; without a manager the order fails silently, as reason stays empty.
bool ManagerTool::orderToWorkplace(Worker* worker, Workplace* workplace)
{
    std::string reason;
    bool ordered = false;
    // The worker's own manager decides first; the tool's is the fallback.
    WorkManager* work = worker->getManager() ? worker->getManager() : workManager();
    if (work && work->canWorkerDoJob(worker, workplace->getJob(), reason))
    {
        // If no assignment is made, nothing is cancelled and he keeps his present work.
        if (WorkerAssignment* assignment = workplace->createWorkerAssignment())
        {
            // The new work replaces the current one silently: only a refused order is said.
            worker->pushAssignment(assignment);
            worker->cancelAssignment(true);
            ordered = true;
        }
    }
    if (!reason.empty())
        worker->say(reason, true);
    return ordered;
}

} // namespace Game
