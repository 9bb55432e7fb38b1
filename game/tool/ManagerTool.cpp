#include "game/tool/ManagerTool.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalManager.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/Corral.h"
#include "game/animal/Ghosts.h"
#include "game/animal/GoAnimalWorkAssignment.h"
#include "game/building/Building.h"
#include "game/building/GuestManager.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropCradle.h"
#include "game/building/PropManager.h"
#include "game/content/AnimalHome.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentCommon.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/core/Input.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/ActiveEntity.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/entity/PortraitManager.h"
#include "game/play/Farm.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/play/ToolModeType.h"
#include "game/play/UIActivityFactory.h"
#include "game/present/EffectManager.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/tool/AnimalMoverTool.h"
#include "game/tool/ManagerToolUtility.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/PropTool.h"
#include "game/tool/View.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/CookingActivity.h"
#include "game/ui/FarmCommonActivity.h"
#include "game/ui/FlowActivities.h"
#include "game/ui/Interface.h"
#include "game/ui/JobLogActivity.h"
#include "game/ui/UIActivityFactoryImpl.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "gui/Cursor.h"
#include "gui/Hint.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include <cmath>

namespace Game
{

namespace
{
enum HeldKey
{
    HK_LEFT = 0,
    HK_RIGHT = 1,
    HK_UP = 2,
    HK_DOWN = 3,
};

int heldKeyIndex(int key)
{
    switch (key)
    {
    case OIS::KC_LEFT: return HK_LEFT;
    case OIS::KC_RIGHT: return HK_RIGHT;
    case OIS::KC_UP: return HK_UP;
    case OIS::KC_DOWN: return HK_DOWN;
    default: return -1;
    }
}

/// The kitchen indicator, opened on a view-model of the kitchen.
const char* const kCookIndicator = "tool_ind_cook";

/// The panels the tool keeps open while it is active.
const char* const kPanels[] = {"tool_manager_time", "tool_manager_jobs", "tool_manager_panel", "idling",
                               "tool_ind_cook"};

/// The place kind of an activation that looks at a ground point (the job log's).
const int kGoToPlace = 2;
/// The mover's refusal on a farm without animals.
const char* const kMoverDisabledMessage = "dialog/mover/disabled";

/// Hears the OK of the mover's refusal; there is nothing to do then.
class DisabledMover : public DialogListener
{
};

/// The prop that stands where a baby may come, and the question it asks.
const char* const kEmptyCradleProp = "cradle_empty";
const char* const kBabyQuestion = "dialog/baby";
}

ManagerTool::ManagerTool(View* view, int scrollingPercent) : mpView(view), mScrollingPercent(scrollingPercent)
{
    QOR_ASSERT(view);
    using namespace ManagerToolUtility;
    Ogre::SceneManager* scene = view->getCameraNode()->getCreator();
    DropIn destinationDrop;
    destinationDrop.from = Ogre::Vector3(0.0f, 2.0f, 0.0f);
    destinationDrop.duration = 0.2f;
    mpDestination = std::make_shared<Selection>(scene, "misc_characterdestination.model", destinationDrop,
                                                std::unique_ptr<Life>(new TTLlife(kDestinationSeconds,
                                                                                  kDestinationFadeSeconds)));
    DropIn ringDrop = destinationDrop;
    ringDrop.duration = 0.5f;
    mpRing = std::make_shared<Selection>(scene, "misc_characterselection.model", ringDrop,
                                         std::unique_ptr<Life>(new SimpleLife));
    mpRing->setScale(Ogre::Vector3(1.3f, 1.3f, 1.3f));
    mpSecondMark = std::make_shared<Selection>(scene, "misc_characterselection2.mesh", DropIn(),
                                               std::unique_ptr<Life>(new SimpleLife));
    mpSelectedJobNode = scene->getRootSceneNode()->createChildSceneNode(kSelectedJobNode);
    mpSelectedJobNode->setVisible(false);
    mpDisabledMover = std::make_shared<DisabledMover>();
}

ManagerTool::~ManagerTool()
{
    if (mListening && getInterface())
        getInterface()->getWidgetManager()->removeEventListener(this);
    if (mGhostsShown)
    {
        clearGhosts();
        GhostManager::single().setInterface(nullptr);
    }
    mpSelectedJobNode->getCreator()->destroySceneNode(mpSelectedJobNode);
}

int ManagerTool::getType() const
{
    return TM_MANAGER;
}

void ManagerTool::init()
{
    mpStrategyCamera.reset(new ManagerViewMode(mpView, mScrollingPercent));
    mpStrategyCamera->setTerrain(Terrain::singlePtr());
}

WorkManager* ManagerTool::workManager() const
{
    Farm* farm = getInterface()->getFarm();
    return farm ? farm->getWorkManager() : nullptr;
}

ScenarioState* ManagerTool::scenarioState() const
{
    return getInterface()->getScenarioState();
}

bool ManagerTool::isCameraActive() const
{
    return mpStrategyCamera && mpView->getActiveMode() == mpStrategyCamera.get();
}

bool ManagerTool::isDragPanning() const
{
    return mpStrategyCamera && mpStrategyCamera->isDragPanning();
}

void ManagerTool::playCursor(const std::string& state)
{
    if (VelGui::Cursor* cursor = getInterface()->getCursor())
        if (cursor->hasState(state))
            cursor->playState(state);
}

void ManagerTool::openPanel(const std::string& name)
{
    VelGui::Widget* panel = getInterface()->findWidget(name);
    if (!panel || panel->isShown())
        return;
    // The kitchen indicator follows the farm's kitchen through a view-model of its own, which it owns.
    if (name == kCookIndicator)
    {
        if (Farm* farm = getInterface()->getFarm())
            panel->open(new CookIndicatorActivity(farm), false);
        return;
    }
    VelGui::UIActivity* activity = this;
    if (name == "tool_manager_time" || name == "tool_manager_jobs")
    {
        // The clock and the jobs show the farm's own view-models: without a farm they stay closed.
        UIActivityFactoryImpl* windows = getInterface()->getWindows();
        activity = nullptr;
        if (windows)
            activity = name == "tool_manager_time" ? static_cast<VelGui::UIActivity*>(windows->getFarmCommonActivity())
                                                   : static_cast<VelGui::UIActivity*>(windows->getJobLogActivity());
        if (!activity)
            return;
    }
    panel->open(activity, false);
}

JobLogActivity* ManagerTool::jobLog() const
{
    UIActivityFactoryImpl* windows = getInterface()->getWindows();
    return windows ? windows->getJobLogActivity() : nullptr;
}

void ManagerTool::closePanel(const std::string& name)
{
    VelGui::Widget* panel = getInterface()->findWidget(name);
    if (panel && panel->isShown())
        panel->close();
}

void ManagerTool::onActivate(int forced)
{
    Interface* ui = getInterface();
    if (!mListening)
    {
        ui->getWidgetManager()->addEventListener(this);
        mListening = true;
        // A bare interface of the tests may have no catalog.
        mpCatalog = dynamic_cast<CatalogWidget*>(ui->findWidget("catalog"));
        if (mpCatalog)
            mpCatalog->addCatalogListener(this);
    }
    ui->setPickMask(kPickMask);
    playCursor("idle");
    if (Terrain* terrain = Terrain::singlePtr())
    {
        terrain->showRoadMarkers(true);
        terrain->setOverlayVisible(false);
    }
    if (WorkManager* work = workManager())
        work->setJobIconsVisible(true);
    for (const char* panel : kPanels)
        openPanel(panel);
    if (JobLogActivity* log = jobLog())
        log->setCameraGlide([this](const Ogre::Vector2& place) { mpStrategyCamera->moveTo(place, false); });
    mpView->setViewMode(mpStrategyCamera.get(), forced != 0);
    // Activated from a job log row while another tool was up: the camera heads for the event.
    if (const ActivateToolPlaceParam* place = dynamic_cast<ActivateToolPlaceParam*>(getActivateParam()))
        if (place->mValue == kGoToPlace)
            mpStrategyCamera->moveTo(place->mPosition, false);
    if (VelGui::Cursor* cursor = ui->getCursor())
    {
        cursor->updateRay(mpView->getCamera());
        cursor->invalidate();
    }
    mpHoveredWorkplace = nullptr;
    mpHoveredBed = nullptr;
    mpSelectedWorker = nullptr;
    mGhostsShown = false;
    GhostManager::single().setInterface(ui);
    if (Farm* farm = ui->getFarm())
        if (FlowerBedManager* beds = farm->getFlowerBedManager())
            beds->setBedHelpersVisible(false);
}

void ManagerTool::onDeactivate()
{
    Interface* ui = getInterface();
    if (JobLogActivity* log = jobLog())
        log->setCameraGlide(JobLogActivity::CameraGlide());
    if (mpHoveredWorkplace)
        mpHoveredWorkplace->resetWorkSpots();
    if (mListening)
    {
        ui->getWidgetManager()->removeEventListener(this);
        mListening = false;
        if (mpCatalog)
            mpCatalog->removeCatalogListener(this);
        mpCatalog = nullptr;
    }
    stopDragPan();
    clearGhosts();
    GhostManager::single().setInterface(nullptr);
    ui->setPickMask(0);
    for (const char* panel : kPanels)
        closePanel(panel);
    closePanel("tool_manager_worker");
    closePanel("tool_manager_animal");
    deselectWorker();
    deselectAnimal();
    hideSelectedJob();
    mpDestination->hide();
    ui->closeInfoWindows();
    mpHoveredWorkplace = nullptr;
    mpHoveredBed = nullptr;
    if (Farm* farm = ui->getFarm())
        if (FlowerBedManager* beds = farm->getFlowerBedManager())
            beds->setBedHelpersVisible(false);
}

void ManagerTool::stopDragPan()
{
    if (isDragPanning())
        mpStrategyCamera->stopDragPan(getInterface()->getCursor());
}

void ManagerTool::onModalBegin()
{
    mSavedSuspended = mSuspended;
    mSuspended = true;
    if (isCameraActive())
    {
        mpStrategyCamera->stopScrolling();
        if (isDragPanning())
        {
            // The right button's release goes to the window: the drag ends here, and picking comes back.
            stopDragPan();
            getInterface()->setPickMask(kPickMask);
        }
        playCursor("idle");
    }
    ++mModalCount;
    if (mModalCount > 0)
    {
        if (ScenarioState* state = scenarioState())
            state->setTimeFrozen(true);
        getInterface()->closeInfoWindows();
    }
}

void ManagerTool::onModalEnd()
{
    --mModalCount;
    mSuspended = mSavedSuspended;
    if (mModalCount == 0)
        if (ScenarioState* state = scenarioState())
            state->setTimeFrozen(false);
}

void ManagerTool::onDialogResult(int result)
{
    const bool yes = result == DR_YES;
    if (ScenarioState* state = scenarioState())
        state->updateMaternity(yes);
    const Farm* farm = getInterface()->getFarm();
    Prop* cradle = farm && farm->getPropManager() ? farm->getPropManager()->findProp(kEmptyCradleProp) : nullptr;
    QOR_ASSERT(cradle);
    if (auto* empty = cradle ? dynamic_cast<PropCradleEmpty*>(cradle->getController()) : nullptr)
        empty->setBabyOnWay(yes);
    if (yes)
        for (ManagerToolListener* listener : std::vector<ManagerToolListener*>(mListeners))
            listener->onBabyDialogConfirmed();
}

void ManagerTool::openHireWindow(ActiveEntity* entity)
{
    Guest* guest = dynamic_cast<Guest*>(entity);
    UIActivityFactory* windows = getInterface()->getUIActivityFactory();
    if (guest && windows)
        windows->openHire(guest);
}

void ManagerTool::askForBaby()
{
    const ScenarioState* state = scenarioState();
    UIActivityFactory* windows = getInterface()->getUIActivityFactory();
    if (state && !state->isTimeFrozen() && windows)
        windows->openDialog(DialogActivity::DM_QUESTION, TextUtils::translate(kBabyQuestion), this);
}

void ManagerTool::onWorkplaceRemoved(Workplace* workplace)
{
    if (workplace == mpHoveredWorkplace || !workplace)
        mpHoveredWorkplace = nullptr;
}

TileContentPlan* ManagerTool::pickPlan(ActiveEntity* hovered) const
{
    const Animal* animal = hovered ? AnimalActiveEntity::getAnimalOf(hovered) : nullptr;
    const TileContent* home = animal && animal->getYard() ? dynamic_cast<const TileContent*>(animal->getHome()) : nullptr;
    if (home && home->getPlan())
        return home->getPlan();
    Interface* ui = getInterface();
    Farm* farm = ui->getFarm();
    TileContentManager* contents = farm ? farm->getTileContentManager() : nullptr;
    return contents ? contents->pickPlan(ui->getMouseRay()) : nullptr;
}

Workplace* ManagerTool::pickWorkplace(ActiveEntity* entity, TileContentPlan* plan) const
{
    // The plan under the pointer, or the home of the animal hovered.
    if (plan && plan->getWorkplace())
        return plan->getWorkplace();
    // Else what the work manager finds: the workplace the hovered entity
    // stands for (the kitchen's for the house and the kitchen, the bushes',
    // the fishpond's, the building site's) or a prop place's.
    Interface* ui = getInterface();
    const Farm* farm = ui->getFarm();
    WorkManager* works = farm ? farm->getWorkManager() : nullptr;
    if (Workplace* picked = works ? works->pickWorkplace(ui->getMouseRay(), entity) : nullptr)
        return picked;
    // A job icon stands for its workplace too.
    if (entity && entity->getBindingId() == AB_JOB_ICON)
        if (JobIcon* icon = dynamic_cast<JobIcon*>(entity))
            return icon->getWorkplace();
    return nullptr;
}

void ManagerTool::showTextHint(const std::string& key)
{
    showTextHintText(TextUtils::translateWithValues(key, {}));
}

void ManagerTool::showTextHintText(const std::string& text)
{
    mTextHint.setText(text);
    getInterface()->showHint(&mTextHint, VelGui::GUI_HINT_ENTITY);
}

void ManagerTool::showJobHint(const Job& job)
{
    const std::string text = TextUtils::translateWithValues("hint/cmd/" + GameEnums::workTypeName(job.getWorkType()), {});
    const int skill = job.getSkill();
    const CharacterTraits* traits = mpSelectedWorker ? mpSelectedWorker->getTraits() : nullptr;
    mJobHint.set(text, skill, traits ? traits->getSkillLevel(job.getSkill()) : 0);
    getInterface()->showHint(&mJobHint, VelGui::GUI_HINT_ENTITY);
    if (!isDragPanning())
        playCursor("work");
}

void ManagerTool::showTileContentHint(TileContentPlan* plan, bool product)
{
    TileContent* content = plan ? plan->getContent() : nullptr;
    if (!content)
        return;
    mTileContentHint.setContent(getInterface()->getFarm(), content);
    mTileContentHint.setProduct(product);
    getInterface()->showHint(&mTileContentHint, VelGui::GUI_HINT_ENTITY);
}

void ManagerTool::showWorkerHint(Worker* worker)
{
    const CharacterTraits* traits = worker ? worker->getTraits() : nullptr;
    if (!traits)
        return;
    if (traits->isChild())
    {
        showTextHintText(traits->getName());
        return;
    }
    mWorkerHint.setTexts(traits->getName(),
                         TextUtils::translate(std::string("character/") + GameEnums::characterRoleName(traits->getRole())));
    mWorkerHint.setTraits(traits);
    getInterface()->showHint(&mWorkerHint, VelGui::GUI_HINT_ENTITY);
}

void ManagerTool::hintWorkplace(Workplace* workplace, TileContentPlan* plan)
{
    if (mpSelectedWorker && workplace->getJob())
    {
        if (workplace->isFull() && workplace != mpSelectedWorker->getCurrentWorkplace())
            showTextHint("hint/maxworkers");
        else
            showJobHint(*workplace->getJob());
        return;
    }
    if (!plan)
        return;
    const int type = plan->getType();
    if (type == TC_CORRAL)
    {
        if (plan->getContent() && !plan->getContent()->isOperational())
            showTileContentHint(plan, false);
        ScenarioState* state = scenarioState();
        if (state && state->getScenario().isContentTypePermitted(TC_CORRAL))
        {
            clearGhosts();
            showCorralGhosts(plan);
        }
    }
    else if (type == TC_COOP || type == TC_WILD || type == TC_PARK)
        showTextHint("plan/" + GameEnums::tileContentTypeName(type));
    else
        showTileContentHint(plan, false);
}

void ManagerTool::onMousePressed(int button)
{
    if (mSuspended)
        return;
    Interface* ui = getInterface();
    if (button == OIS::MB_Right)
    {
        if (!ui->isMouseOverGui() && isCameraActive() && !mpStrategyCamera->isMoving())
        {
            mpStrategyCamera->startDragPan(ui->getCursor());
            playCursor("dragging");
        }
        ui->setPickMask(0);
        return;
    }
    if (button != OIS::MB_Left || isDragPanning())
        return;

    ActiveEntity* entity = ui->getHoveredEntity();
    const int kind = entity ? entity->getBindingId() : 0;
    if (kind == AB_WORKER)
    {
        Worker* worker = dynamic_cast<Worker*>(entity);
        ScenarioState* state = scenarioState();
        const bool late = state && state->isLateInDay();
        if (worker && !(worker->getTraits() && worker->getTraits()->isChild()) && !late)
        {
            deselectAnimal();
            selectWorker(worker, true, false);
        }
        return;
    }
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
    if (!entity)
        deselectAnimal();
    if (mpHoveredWorkplace && openCatalogOnPlan(entity))
        return;
    if (!mpSelectedWorker)
    {
        if (!entity && !mpHoveredWorkplace)
            if (FlowerBed* bed = findFlowerBedUnderCursor())
                switchToFlowerTool(bed);
        return;
    }
    orderSelectedWorker(entity);
    deselectWorker();
}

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
    if (!content || !windows)
        return false;
    // A park's flower beds open the flower tool; the park itself takes its kind from the catalog.
    if (plan->getType() == TC_PARK && !mpSelectedWorker)
        if (FlowerBed* bed = findFlowerBedUnderCursor())
        {
            switchToFlowerTool(bed);
            return true;
        }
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
    return beds->findFlowerBedAt(Ogre::Vector2(point.x, point.z));
}

void ManagerTool::switchToFlowerTool(Interface& ui, FlowerBed* bed)
{
    QOR_ASSERT(bed);
    ui.setToolMode(TM_FLOWER, 0, new ActivateToolPlaceParam(0, bed->getPosition()), new DeactivateToolParam(TM_FLOWER));
}

void ManagerTool::orderSelectedWorker(ActiveEntity* entity)
{
    Worker* worker = mpSelectedWorker;
    Workplace* workplace = mpHoveredWorkplace;
    const int kind = entity ? entity->getBindingId() : 0;
    if (kind != AB_ANIMAL && workplace && workplace != worker->getCurrentWorkplace())
    {
        if (!workplace->getJob())
            QOR::logMessage("ManagerTool", "Workplace has no job.", QOR::LL_WARNING);
        else if (orderToWorkplace(worker, workplace))
        {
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
        orderToAnimal(worker, AnimalActiveEntity::getAnimalOf(entity),
                      terrain ? terrain->rayToTerrain(ray) : ray.getOrigin());
        return;
    }
    if (workplace)
        return;
    if (kind == AB_GUEST)
    {
        openHireWindow(entity);
        return;
    }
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
        playGroundEffect(worker, Ogre::Vector3(at.x, terrain->getHeight(at) + kGroundEffectRaise, at.y));
    }
}

void ManagerTool::sendWorkerToPoint(Worker* worker, const Ogre::Vector3& point)
{
    sendToPoint(worker, point);
}

const NavNode* ManagerTool::sendToPoint(Worker* worker, const Ogre::Vector3& point)
{
    QOR_ASSERT(worker);
    const Ogre::Vector2 target(point.x, point.z);
    Terrain* terrain = Terrain::singlePtr();
    const NavNode* node = terrain ? terrain->getNavGraph().findNearestNode(target, true) : nullptr;
    if (node && node->getPosition().squaredDistance(target) > kGroundOrderReach * kGroundOrderReach)
        node = nullptr;
    if (node)
        worker->pushAssignment(new GoIdleAssignment(target, nullptr));
    else
        worker->pushAssignment(new IdleAssignment());
    worker->cancelAssignment(false);
    return node;
}

void ManagerTool::playGroundEffect(Worker* worker, const Ogre::Vector3& at)
{
    EffectManager* effects = EffectManager::singlePtr();
    if (!effects || !worker->getCharacter())
        return;
    const bool male = worker->getTraits() && worker->getTraits()->isMale();
    if (Effect* fx = effects->attachEffect(kGroundOrderEffect, worker, worker->getCharacter()->getSceneNode(), male))
    {
        fx->setPosition(at);
        fx->start();
    }
}

bool ManagerTool::orderToAnimal(Worker* worker, Animal* animal, const Ogre::Vector3& clicked)
{
    QOR_ASSERT(worker);
    AnimalWork* work = animal ? animal->getAnimalWork() : nullptr;
    if (!work || animal->isLocked() || !work->getWorkplace() || !work->hasJob() || work->isInProgress())
        return false;
    // The animal's own corral takes the order: near its fence the pointer may lie over a neighbouring plan.
    Corral* corral = animal->getYard() ? dynamic_cast<Corral*>(animal->getHome()) : nullptr;
    Workplace* corralPlace = corral && corral->getPlan() ? corral->getPlan()->getWorkplace() : nullptr;
    if (!corralPlace)
        return false;
    mpDestination->show(clicked);
    worker->playEffect("assignment");
    WorkerAssignment* current = worker->getCurrentAssignment();
    if (current && current->getKind() == AK_ANIMAL_WORK && current->getWorkplace() == corralPlace)
    {
        // Already at the herd's care: he only turns to this animal.
        GoAnimalWorkAssignment* care = dynamic_cast<GoAnimalWorkAssignment*>(current);
        QOR_ASSERT_MSG(care, "animalWork != NULL");
        care->checkAnimal(animal);
        return true;
    }
    worker->pushAssignment(new GoAnimalWorkAssignment(corralPlace, animal));
    worker->cancelAssignment(false);
    return true;
}

bool ManagerTool::orderToWorkplace(Worker* worker, Workplace* workplace)
{
    std::string reason;
    bool ordered = false;
    WorkManager* work = worker->getManager() ? worker->getManager() : workManager();
    if (work && work->canWorkerDoJob(worker, workplace->getJob(), reason))
    {
        if (WorkerAssignment* assignment = workplace->createWorkerAssignment())
        {
            worker->pushAssignment(assignment);
            worker->cancelAssignment(false);
            ordered = true;
        }
    }
    if (!reason.empty())
        worker->say(reason, true);
    return ordered;
}

void ManagerTool::onMouseReleased(int button)
{
    if (mSuspended)
        return;
    if (button == OIS::MB_Right)
    {
        if (isCameraActive())
        {
            stopDragPan();
            playCursor("idle");
        }
        getInterface()->setPickMask(kPickMask);
    }
    else if (!isDragPanning())
        playCursor("idle");
}

void ManagerTool::onMouseMoved(const OIS::MouseState& state)
{
    if (mSuspended || !mpStrategyCamera)
        return;
    mpStrategyCamera->dragPan(static_cast<float>(state.X.rel), static_cast<float>(state.Y.rel));
    Interface* ui = getInterface();
    if (isDragPanning() && ui->getInput() && ui->getCursor() && state.width > 0 && state.height > 0)
    {
        // The game's cursor stands still while the camera is dragged: the system's stays with it.
        const Ogre::Vector2 at = ui->getCursor()->getPosition();
        ui->getInput()->holdPointer(static_cast<int>(std::lround(static_cast<float>(state.width - 1) * at.x)),
                                    static_cast<int>(std::lround(static_cast<float>(state.height - 1) * at.y)));
    }
    if (state.Z.rel != 0)
        mpStrategyCamera->zoomBy(static_cast<float>(state.Z.rel) / kWheelZoomDivisor);
}

bool ManagerTool::onKeyPressed(int key)
{
    const int held = heldKeyIndex(key);
    if (held >= 0)
    {
        mKeysHeld[held] = true;
        return false;
    }
    switch (key)
    {
    case OIS::KC_ESCAPE:
        if (!mpSelectedWorker)
            return false;
        deselectWorker();
        return true;
    case OIS::KC_TAB:
        selectNextWorker();
        return false;
    case OIS::KC_U:
        deselectWorker();
        return false;
    case OIS::KC_I:
        selectNextSelectableWorker();
        return false;
    default:
        return false;
    }
}

void ManagerTool::onKeyReleased(int key)
{
    const int held = heldKeyIndex(key);
    if (held >= 0)
        mKeysHeld[held] = false;
}

Ogre::Vector2 ManagerTool::keyScrollDirection() const
{
    return Ogre::Vector2((mKeysHeld[HK_RIGHT] ? 1.0f : 0.0f) - (mKeysHeld[HK_LEFT] ? 1.0f : 0.0f),
                         (mKeysHeld[HK_UP] ? 1.0f : 0.0f) - (mKeysHeld[HK_DOWN] ? 1.0f : 0.0f));
}

void ManagerTool::onEntityEnter(ActiveEntity* entity)
{
    playCursor("idle");
    if (!entity)
        return;
    if (mpSelectedWorker)
    {
        Animal* animal = AnimalActiveEntity::getAnimalOf(entity);
        AnimalWork* work = animal ? animal->getAnimalWork() : nullptr;
        if (work && work->getWorkplace() && work->hasJob())
            showJobHint(*work->getJob());
        return;
    }
    if (!isDragPanning())
        playCursor("pointing");
    switch (entity->getBindingId())
    {
    case AB_PROP:
    {
        const std::string* text = entity->getTextHint();
        if (text && !text->empty())
        {
            mTextHint.setText(*text);
            getInterface()->showHint(&mTextHint, VelGui::GUI_HINT_ENTITY);
        }
        else
            getInterface()->hideHint(VelGui::GUI_HINT_ENTITY);
        break;
    }
    case AB_BUILDING: showTextHint("hint/house"); break;
    case AB_KITCHEN: showTextHint("hint/kitchen"); break;
    case AB_GHOST: showTextHint("win/catalog/buy"); break;
    case AB_ANIMAL:
        if (Animal* animal = AnimalActiveEntity::getAnimalOf(entity))
            if (animal->getTraits())
            {
                mAnimalInfoHint.setText(TextUtils::translate("content/" + animal->getTraits()->getTypeName()));
                mAnimalInfoHint.setAnimalTraits(animal->getTraits());
                getInterface()->showHint(&mAnimalInfoHint, VelGui::GUI_HINT_ENTITY);
            }
        break;
    case AB_WORKER: showWorkerHint(dynamic_cast<Worker*>(entity)); break;
    default: break;
    }
}

void ManagerTool::onEntityLeave(ActiveEntity*)
{
    if (mpHoveredWorkplace)
        mpHoveredWorkplace->resetWorkSpots();
    mpHoveredWorkplace = nullptr;
    getInterface()->hideHint(VelGui::GUI_HINT_ENTITY);
    if (!isDragPanning())
        playCursor("idle");
}

void ManagerTool::update(float dt)
{
    if (mSuspended || !mpStrategyCamera)
        return;
    Interface* ui = getInterface();
    if (VelGui::Cursor* cursor = ui->getCursor())
        mpStrategyCamera->updateEdgeScroll(cursor);
    const Ogre::Vector2 direction = keyScrollDirection();
    if (direction != Ogre::Vector2::ZERO)
        mpStrategyCamera->setScrollDirection(direction);
    else if (!mpStrategyCamera->isScrolling())
        mpStrategyCamera->stopScrolling();

    ActiveEntity* entity = nullptr;
    TileContentPlan* plan = nullptr;
    Workplace* workplace = nullptr;
    if (!ui->isMouseOverGui())
    {
        entity = ui->getHoveredEntity();
        plan = pickPlan(entity);
        workplace = pickWorkplace(entity, plan);
    }
    const bool workerHovered = entity && entity->getBindingId() == AB_WORKER;
    if (workplace != mpHoveredWorkplace && !workerHovered)
    {
        // The ghosts go with the plan they stood by: one hovered is forgotten with them.
        if (entity && entity->getBindingId() == AB_GHOST && mGhostsShown)
            entity = nullptr;
        if (!workplace)
            clearGhosts();
    }
    if (workplace != mpHoveredWorkplace)
    {
        if (!workplace)
        {
            ui->hideHint(VelGui::GUI_HINT_ENTITY);
            if (!isDragPanning())
                playCursor("idle");
        }
        else if (!workerHovered)
            hintWorkplace(workplace, plan);
        markSelectedJob(workplace, entity);
        // A workplace asking what to grow: the question is the hint.
        if (workplace && !workerHovered && workplace->getJobIcon() && workplace->isQueryIconVisible())
        {
            if (plan && plan->getType() != TC_COOP)
                showTileContentHint(plan, true);
            else
                showTextHint("hint/product");
        }
    }
    hoverFlowerBed(entity);
    if (workerHovered)
    {
        if (mpHoveredWorkplace)
            mpHoveredWorkplace->resetWorkSpots();
    }
    else if (workplace != mpHoveredWorkplace)
    {
        if (mpHoveredWorkplace)
            mpHoveredWorkplace->resetWorkSpots();
        if (workplace)
            workplace->refreshWorkSpots();
    }
    highlightHouse(entity);
    mpHoveredWorkplace = workplace;
    placeMarks();
    mpDestination->update(dt);
    mpRing->update(dt);
    mpSecondMark->update(dt);
}

void ManagerTool::hoverFlowerBed(ActiveEntity* entity)
{
    Interface* ui = getInterface();
    FlowerBed* bed =
        !entity && !mpSelectedWorker && !ui->isMouseOverGui() ? findFlowerBedUnderCursor() : nullptr;
    if (bed == mpHoveredBed)
        return;
    mpHoveredBed = bed;
    if (bed)
    {
        // A click here opens the flower tool: the hand and the hint say so.
        if (!isDragPanning())
        {
            playCursor("flowerbed");
            showTextHint("hint/flowerbed");
        }
    }
    else if (!entity)
    {
        // An entity hovered instead has shown its own hint.
        ui->hideHint(VelGui::GUI_HINT_ENTITY);
        if (!isDragPanning())
            playCursor("idle");
    }
}

void ManagerTool::showCorralGhosts(TileContentPlan* pTileContentPlan)
{
    QOR_ASSERT_MSG(pTileContentPlan, "pTileContentPlan");
    TileContent* content = pTileContentPlan->getContent();
    if (pTileContentPlan->getType() == TC_CORRAL && content)
    {
        AnimalHome* pAnimalHome = dynamic_cast<AnimalHome*>(content);
        QOR_ASSERT_MSG(pAnimalHome, "pAnimalHome");
        if (content->isOperational() && pAnimalHome->hasAnimals())
        {
            std::string species;
            const bool res = pAnimalHome->getSpeciesName(species);
            QOR_ASSERT_MSG(res, "res");
            const int capacity = GetMaxAnimals(species, static_cast<int>(pTileContentPlan->getTiles().size()));
            GhostManager::single().updateGhosts(pTileContentPlan, species, capacity);
        }
    }
    mGhostsShown = true;
}

void ManagerTool::clearGhosts()
{
    if (!mGhostsShown)
        return;
    GhostManager::single().clearGhosts();
    mGhostsShown = false;
}

void ManagerTool::highlightHouse(ActiveEntity* entity)
{
    Farm* farm = getInterface()->getFarm();
    Building* house = farm ? farm->getBuilding() : nullptr;
    Kitchen* kitchen = farm ? farm->getKitchen() : nullptr;
    const int kind = entity ? entity->getBindingId() : 0;
    const bool wanted = mpSelectedWorker && house && (kind == AB_BUILDING || kind == AB_KITCHEN);
    if (wanted)
    {
        // The house and its kitchen are one destination for the selected worker: both light up.
        house->setHighlighted(true, false);
        if (kitchen)
            kitchen->setHighlighted(true, false);
    }
    else if (mHouseHighlighted && house)
    {
        // Lit for the order: what the pointer no longer holds goes dark again (the house takes the kitchen along).
        if (house != entity)
            house->setHighlighted(false, false);
        if (kitchen)
            kitchen->setHighlighted(kitchen == entity, false);
    }
    mHouseHighlighted = wanted;
}

void ManagerTool::hideSelectedJob()
{
    mpSelectedJobNode->setVisible(false);
    mSelectedJobShown = false;
}

void ManagerTool::markSelectedJob(Workplace* workplace, ActiveEntity* entity)
{
    JobIcon* icon = workplace && workplace->getJob() ? workplace->getJobIcon() : nullptr;
    if (icon)
    {
        mpSelectedJobNode->setPosition(icon->getPosition());
        mpSelectedJobNode->setOrientation(icon->getOrientation());
        mpSelectedJobNode->setVisible(true);
        mSelectedJobShown = true;
    }
    else if (!entity)
        hideSelectedJob();
}

void ManagerTool::placeMarks()
{
    if (mpSelectedWorker && mpSelectedWorker->getCharacter())
    {
        const Ogre::Vector2 facing = mpSelectedWorker->getDirection2D();
        const Ogre::Vector3 at = mpSelectedWorker->getCharacter()->getSceneNode()->_getDerivedPosition() +
                                 Ogre::Vector3(facing.x, 0.0f, facing.y) * kMarkLead;
        mpRing->setPosition(at);
        mpSecondMark->setPosition(at);
    }
    else if (mpSelectedAnimal)
    {
        const Ogre::Vector2 at = mpSelectedAnimal->getPosition();
        Terrain* terrain = Terrain::singlePtr();
        mpRing->setPosition(Ogre::Vector3(at.x, (terrain ? terrain->getHeight(at) : 0.0f) + kMarkLead, at.y));
    }
}

bool ManagerTool::selectWorker(Worker* pWorker, bool toggleInfo, bool focus)
{
    QOR_ASSERT(pWorker);
    bool shown = false;
    if (pWorker != mpSelectedWorker)
    {
        if (mpSelectedWorker)
            mpSelectedWorker->setSelected(false);
        pWorker->setSelected(true);
        mpSelectedWorker = pWorker;
        placeMarks();
        mpRing->show(mpRing->getNode()->getPosition());
        mpSecondMark->show(mpSecondMark->getNode()->getPosition());
        mpDestination->hide();
        for (ManagerToolListener* listener : std::vector<ManagerToolListener*>(mListeners))
            listener->onWorkerSelected();
    }
    else if (toggleInfo)
    {
        // The selected worker clicked again: his window, once his panel is up (or while there is no panel).
        VelGui::Widget* panel = getInterface()->findWidget("tool_manager_worker");
        if (!panel || panel->isShown())
        {
            toggleWorkerInfo();
            shown = true;
        }
    }
    mpSelectedWorker = pWorker;
    if (VelGui::Widget* panel = getInterface()->findWidget("tool_manager_worker"))
        if (!panel->isShown())
        {
            panel->open(this, false);
            shown = true;
        }
    if (focus)
        focusSelectedWorker();
    return shown;
}

void ManagerTool::deselectWorker()
{
    if (mpSelectedWorker)
    {
        mpRing->hide();
        mpSecondMark->hide();
        closePanel("tool_manager_worker");
        mpSelectedWorker->setSelected(false);
        mpSelectedWorker = nullptr;
        for (ManagerToolListener* listener : std::vector<ManagerToolListener*>(mListeners))
            listener->onWorkerDeselected();
    }
    getInterface()->closeInfoWindows();
    mpSelectedWorker = nullptr;
}

void ManagerTool::forgetSelectedWorker()
{
    if (!mpSelectedWorker)
        return;
    mpSelectedWorker = nullptr;
    // His panel would show nobody.
    closePanel("tool_manager_worker");
    mpRing->hide();
    mpSecondMark->hide();
}

void ManagerTool::selectNextWorker()
{
    if (WorkManager* work = workManager())
        if (Worker* next = work->getNextWorker(mpSelectedWorker))
        {
            selectWorker(next, true, false);
            focusSelectedWorker();
        }
}

void ManagerTool::selectNextSelectableWorker()
{
    if (WorkManager* work = workManager())
        if (Worker* next = work->getNextSelectableWorker(mpSelectedWorker))
            selectWorker(next, false, false);
}

void ManagerTool::focusSelectedWorker()
{
    QOR_ASSERT(mpSelectedWorker);
    if (mpStrategyCamera)
        mpStrategyCamera->moveTo(mpSelectedWorker->getPosition2D(), false);
}

CharacterTraits* ManagerTool::getSelectedWorkerTraits() const
{
    return mpSelectedWorker ? mpSelectedWorker->getTraits() : nullptr;
}

void ManagerTool::switchToTool(int type, ActivateToolParam* param)
{
    const int tm = type;
    QOR_ASSERT(tm != TM_ANIMAL_MOVER);
    getInterface()->setToolMode(type, 0, param, new DeactivateToolParam(type));
}

void ManagerTool::showMoverDisabledDialog()
{
    if (UIActivityFactory* windows = getInterface()->getUIActivityFactory())
        windows->openDialog(0, TextUtils::translate(kMoverDisabledMessage), mpDisabledMover.get());
}

bool ManagerTool::hasAnimals() const
{
    Farm* farm = getInterface()->getFarm();
    AnimalManager* animals = farm ? farm->getAnimalManager() : nullptr;
    return animals && animals->hasAnimals();
}

int ManagerTool::countGrownWorkers() const
{
    WorkManager* work = workManager();
    return work ? work->countGrownWorkers() : 0;
}

std::string ManagerTool::getSelectedWorkerName() const
{
    QOR_ASSERT(mpSelectedWorker);
    return mpSelectedWorker->getTraits()->getName();
}

std::string ManagerTool::getSelectedWorkerKey() const
{
    QOR_ASSERT(mpSelectedWorker);
    PortraitManager* portraits = getInterface()->getPortraitManager();
    return portraits ? portraits->getPortraitKey(mpSelectedWorker, "") : std::string();
}

std::string ManagerTool::getSelectedAnimalIconName() const
{
    QOR_ASSERT(mpSelectedAnimal);
    return TileContentCommon::getIconNameByItemName(mpSelectedAnimal->getTraits()->getTypeName());
}

int ManagerTool::getSelectedAnimalFitness() const
{
    QOR_ASSERT(mpSelectedAnimal);
    return mpSelectedAnimal->getTraits()->level;
}

bool ManagerTool::isSelectedAnimalMale() const
{
    QOR_ASSERT(mpSelectedAnimal);
    return mpSelectedAnimal->getTraits()->sex;
}

std::string ManagerTool::getSelectedAnimalTypeName() const
{
    QOR_ASSERT(mpSelectedAnimal);
    return mpSelectedAnimal->getTraits()->getTypeName();
}

void ManagerTool::sellSelectedAnimal()
{
    Animal* animal = mpSelectedAnimal;
    if (!animal)
        return;
    if (ScenarioState* state = scenarioState())
        state->addIncome(C_LIVESTOCK, getAnimalPrice(animal->getTraits()));
    // The selection, its panel and the animal's window go before the animal does.
    deselectAnimal();
    AnimalMoverInterface::takeAnimal(animal);
    destroyAnimal(animal);
}

void ManagerTool::toggleWorkerInfo()
{
    if (UIActivityFactoryImpl* windows = getInterface()->getWindows())
        windows->toggleCharacterInfo(this);
}

void ManagerTool::toggleAnimalInfo()
{
    if (UIActivityFactoryImpl* windows = getInterface()->getWindows())
        windows->toggleAnimalInfo(this);
}

void ManagerTool::focusSelectedAnimal()
{
    QOR_ASSERT(mpSelectedAnimal);
    if (mpStrategyCamera)
        mpStrategyCamera->moveTo(mpSelectedAnimal->getPosition(), false);
}

void ManagerTool::startMovingSelectedAnimal()
{
    Animal* animal = mpSelectedAnimal;
    getInterface()->setToolMode(TM_ANIMAL_MOVER, 0, nullptr, nullptr);
    AnimalMoverTool* pAnimalMoverTool = dynamic_cast<AnimalMoverTool*>(getInterface()->getToolMode(TM_ANIMAL_MOVER));
    QOR_ASSERT(pAnimalMoverTool);
    if (animal)
        pAnimalMoverTool->tryPick(animal);
}

void ManagerTool::selectAnimal(Animal* pAnimal)
{
    QOR_ASSERT(pAnimal);
    if (pAnimal == mpSelectedAnimal)
    {
        toggleAnimalInfo();
        return;
    }
    mpSelectedAnimal = pAnimal;
    placeMarks();
    mpRing->show(mpRing->getNode()->getPosition());
    openPanel("tool_manager_animal");
}

void ManagerTool::deselectAnimal()
{
    if (mpSelectedAnimal)
    {
        closePanel("tool_manager_animal");
        mpRing->hide();
    }
    getInterface()->hideHint(VelGui::GUI_HINT_ENTITY);
    mpSelectedAnimal = nullptr;
}

void ManagerTool::resetCamera()
{
    deselectWorker();
    deselectAnimal();
    mpHoveredWorkplace = nullptr;
    mpRing->hide();
    mpSecondMark->hide();
    getInterface()->closeInfoWindows();
    if (!mpStrategyCamera)
        return;
    if (ScenarioState* state = scenarioState())
        mpStrategyCamera->moveTo(state->getScenario().getFarmOrigin(), true);

    mpStrategyCamera->resetView();
}

} // namespace Game
