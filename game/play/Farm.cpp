#include "game/play/Farm.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalManager.h"
#include "game/animal/AnimalTemplate.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/CoopKind.h"
#include "game/animal/Corral.h"
#include "game/animal/CorralKind.h"
#include "game/animal/GoAnimalWorkAssignment.h"
#include "game/animal/HomeYardKeeper.h"
#include "game/animal/PlaygroundSights.h"
#include "game/building/Building.h"
#include "game/building/GuestManager.h"
#include "game/building/Kitchen.h"
#include "game/building/PropManager.h"
#include "game/content/AnimalHome.h"
#include "game/content/Area.h"
#include "game/content/Bushes.h"
#include "game/content/Fishpond.h"
#include "game/content/FlowerBedFactory.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/Orchard.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/content/WaterArea.h"
#include "game/core/ScenarioListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameRules.h"
#include "game/entity/CharacterManager.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/FarmTutorial.h"
#include "game/play/PlayInterface.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/terrain/Environment.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Route.h"
#include "game/terrain/Terrain.h"
#include "game/work/PickableRegistry.h"
#include "game/work/TalkBubbles.h"
#include "game/work/WorkManager.h"
#include "qor/QorAssert.h"

#include <algorithm>
#include <cmath>

namespace Game
{

namespace
{
/// Farm value of a field: per tile beyond the area's grant, and for the field itself.
const float kFieldTileValue = 20.0f * 12.5f;
const float kFieldValue = 500.0f;
const float kPatchTileValue = 3.0f * 12.5f;
const float kPatchValue = 25.0f;
const float kOrchardTileValue = 12.5f;
/// Added to the price of every house level reached.
const int kHouseLevelBonus = 75;
/// The content records that price a coop and a corral tile.
const char* const kCoopPriceName = "TC_COOP";
const char* const kCorralPriceName = "TC_CORRAL";

/// The design record of the name, or null when the design has none.
const ContentTypeInfo* findFarmContentType(const std::string& name)
{
    const GameDesignData::ContentTypeMap& types = GameDesignData::single().getContentTypes();
    const auto it = types.find(name);
    return it == types.end() ? nullptr : it->second.get();
}
/// Every season start, after the tile contents and flower beds heard of it, the fishponds post their jobs.
class FishpondSeasons : public ScenarioListener
{
public:
    explicit FishpondSeasons(FishpondManager& fishponds) : mFishponds(fishponds) {}
    void onSeasonStarted(const SeasonInfo& /*season*/) override { mFishponds.onSeasonStarted(); }

private:
    FishpondManager& mFishponds;
};
} // namespace

/// A farm without an interface: its animals and coops register nowhere for picking.
class FarmWithoutPicking final : public PickableRegistry
{
public:
    void addPickable(ActiveEntity*, int) override {}
    void removePickable(ActiveEntity*) override {}
    void notifyWorkplaceRemoved(Workplace*) override {}
    void clearHover(ActiveEntity*) override {}
    void notifyPropRemoved(Prop*) override {}
    Worker* getSelectedWorker() const override { return nullptr; }
    void deselectWorker() override {}
};

const float Farm::kStepSeconds = 0.04f;

void runFarmStep(FarmPasses& farm)
{
    if (farm.isTimeFrozen())
        return;
    farm.stepWork();
    farm.stepTileContents();
    farm.stepFlowerBeds();
    farm.tickScenario();
}

void runFarmUpdate(FarmPasses& farm, float dt)
{
    if (farm.isTimeFrozen())
        return;
    farm.updateBuilding(dt);
    farm.updateAnimals(dt);
    farm.updateCharacters(dt);
    farm.updateWorkers(dt);
    farm.updateSky(dt);
}

Farm::Farm(std::unique_ptr<Scenario> scenario, Ogre::SceneManager* sceneManager, PlayInterface* ui,
           const Language& language, const std::string& dataPath)
    : mpSceneManager(sceneManager)
{
    QOR_ASSERT(scenario);
    QOR_ASSERT(sceneManager);
    // A manager that cannot be made leaves none of the others behind, torn down in the farm's order.
    try
    {
        mpScenarioState.reset(new ScenarioState(std::move(scenario)));
        mpScenarioState->setFarm(this);
        mpScenarioState->setFarmFacts(this);
        mpScenarioState->setInterface(ui);
        mpScenarioState->setLanguage(&language);
        setScenarioState(mpScenarioState.get());
        // The interface's windows read the scenario from the start.
        if (ui)
            setInterface(ui);

        mpTerrain.reset(new Terrain);
        setTerrain(mpTerrain.get());
        setNavGraph(&mpTerrain->getNavGraph());
        mpRouteManager.reset(new RouteManager);
        mpRouteManager->setNavGraph(&mpTerrain->getNavGraph());

        mpCharacterManager.reset(new CharacterManager);
        mpEnvironmentDefinitions.reset(new EnvironmentDefinitions);
        mpFlowerBedManager.reset(new FlowerBedManager);
        mpFlowerBedFactory.reset(new FlowerBedFactory(mpFlowerBedManager.get(), sceneManager));

        // The kitchen hears the scenario state and the interface set above.
        setWorkManager(
            new WorkManager(new Kitchen(this), mpRouteManager.get(), ui, ui ? ui->getTalkBubbles() : nullptr));
        getWorkManager()->setCharacterManager(mpCharacterManager.get());
        // The pointer finds the plans' and the prop places' workplaces through the farm.
        getWorkManager()->setWorkplaceSites(this);
        // Idle workers take up work by themselves after the scenario's delay, on the land the farm has opened.
        getWorkManager()->setIdleWorkRules(this);
        // A worker who leaves for good (a dismissed labourer) takes his person out of the scenario's people.
        ScenarioState* people = mpScenarioState.get();
        getWorkManager()->setTraitsDropper([people](CharacterTraits* traits) { people->removeCharacter(traits); });
        setPropManager(new PropManager(this));
        mpGuestManager.reset(new GuestManager(*mpCharacterManager, ui, language));
        mpGuestManager->setLabourClothes(getScenario().getLabourClothes());

        mpTileContentManager.reset(new TileContentManager(*getWorkManager(), *this, sceneManager));
        // A park gives the farm's props a place to stand.
        mpTileContentManager->setPropManager(getPropManager());
        mpBushesManager.reset(new BushesManager(*getWorkManager(), mpTileContentManager->getFactory(), sceneManager));
        mpAreaManager.reset(new AreaManager(*this, *mpTerrain, *mpTileContentManager, this));
        // The tutorial manager joins here, given the scenario state.
        mpWaterAreaManager.reset(new WaterAreaManager(new WaterAreaFactory(sceneManager)));
        // The fishponds share the areas with the flower beds and the bushes; the builder makes them.
        mpFishpondManager.reset(new FishpondManager(*getWorkManager(), mpTileContentManager->getFactory(),
                                                    *mpWaterAreaManager, sceneManager));
        mpFishpondSeasons.reset(new FishpondSeasons(*mpFishpondManager));

        mpAnimalManager.reset(new AnimalManager(this));
        AnimalYardManager* yards = new AnimalYardManager;
        yards->setWorkManager(getWorkManager());
        mpAnimalManager->setYardManager(yards);
        AnimalFactory* animals = new AnimalFactory(sceneManager, dataPath + kAnimalTemplateFolder);
        mpAnimalManager->setFactory(animals);
        animals->setWorkManager(getWorkManager());
        PickableRegistry* picking = ui;
        if (!picking)
        {
            mpNoPicking.reset(new FarmWithoutPicking);
            picking = mpNoPicking.get();
        }
        mpPicking = picking;
        mpHomeYardKeeper.reset(new HomeYardKeeper(*yards, *animals, *picking));
        mpCoopKind.reset(new CoopKind(*picking));
        mpCorralKind.reset(new CorralKind);
        // A worker sent to a corral without a job there waits by its gate to tend the herd.
        Corral::setAnimalWorkAssignmentMaker(&GoAnimalWorkAssignment::makeWaiting);

        mpPlaygroundSights.reset(
            new PlaygroundSights(mpTileContentManager.get(), mpFlowerBedManager.get(), mpTerrain.get()));
        getWorkManager()->setChildSurroundings(mpPlaygroundSights.get());

        mpScenarioState->addScenarioListener(mpTileContentManager.get());
        mpScenarioState->addScenarioListener(mpFlowerBedManager.get());
        // Every flower or decoration planted or lifted sets the scenario's environment level anew.
        mpFlowerBedManager->setEnvironmentReceiver(mpScenarioState.get());
        mpScenarioState->addScenarioListener(mpFishpondSeasons.get());

        mpEnvironment.reset(new Environment(mpEnvironmentDefinitions.get(), mpScenarioState.get(), mpTerrain.get()));
        mpScenarioState->setEnvironment(mpEnvironment.get());
    }
    catch (...)
    {
        destroyManagers();
        throw;
    }
}

Farm::~Farm()
{
    destroyManagers();
}

void Farm::setTutorial(std::unique_ptr<FarmTutorial> tutorial)
{
    mpTutorial = std::move(tutorial);
}

void Farm::destroyManagers()
{
    // No worker looks for work while the farm he would ask goes.
    if (getWorkManager())
        getWorkManager()->setIdleWorkRules(nullptr);
    // The interface outlives the farm: it lets go of it first.
    if (mpGameInterface)
        mpGameInterface->setFarm(nullptr);
    mpGameInterface = nullptr;
    // The sky goes with the farm, before the ground it shades and the scene its light lives in.
    if (mpScenarioState)
        mpScenarioState->setEnvironment(nullptr);
    mpEnvironment.reset();
    // The children look no more before what they look at goes, nor does the pointer.
    if (getWorkManager())
    {
        getWorkManager()->setChildSurroundings(nullptr);
        getWorkManager()->setWorkplaceSites(nullptr);
    }
    mpPlaygroundSights.reset();

    // The guests' figures belong to the character manager, which outlives them.
    if (mpGuestManager)
        mpGuestManager->removeAllGuests();
    mpGuestManager.reset();
    if (mpAreaManager)
        mpAreaManager->clear();
    mpAreaManager.reset();
    mpTutorial.reset();
    // The ponds' fish leave their yards through the homes' keeper, still there.
    mpWaterAreaManager.reset();
    mpBushesManager.reset();
    if (mpScenarioState)
    {
        mpScenarioState->removeScenarioListener(mpTileContentManager.get());
        mpScenarioState->removeScenarioListener(mpFlowerBedManager.get());
        mpScenarioState->removeScenarioListener(mpFishpondSeasons.get());
    }
    // The parks' beds go with the tile contents: what they lift then is no change of the scenario's.
    if (mpFlowerBedManager)
        mpFlowerBedManager->setEnvironmentReceiver(nullptr);
    mpTileContentManager.reset();
    // No coop can be made any more, and the homes are gone: their keeper, then their yards and animals follow.
    mpCoopKind.reset();
    Corral::setAnimalWorkAssignmentMaker(nullptr);
    mpCorralKind.reset();
    mpHomeYardKeeper.reset();
    mpPicking = nullptr;
    mpNoPicking.reset();
    if (mpAnimalManager)
        mpAnimalManager->clear();
    mpAnimalManager.reset();
    // The fishponds take their workplaces out of the work manager.
    mpFishpondSeasons.reset();
    mpFishpondManager.reset();
    mpFlowerBedFactory.reset();
    mpFlowerBedManager.reset();

    // Props let go of their workplaces; the kitchen of its part of the house and of the scenario state.
    setPropManager(nullptr);
    setWorkManager(nullptr);
    setBuilding(nullptr);
    mpCharacterManager.reset();

    setScenarioState(nullptr);
    mpScenarioState.reset();
    mpRouteManager.reset();
    setNavGraph(nullptr);
    setTerrain(nullptr);
    mpTerrain.reset();
    mpEnvironmentDefinitions.reset();
}

void Farm::setInterface(PlayInterface* ui)
{
    QOR_ASSERT_MSG(ui != nullptr, "intfce");
    mpGameInterface = ui;
    FarmServices::setInterface(ui);
    ui->setFarm(this);
}

Scenario& Farm::getScenario() const
{
    return mpScenarioState->getScenario();
}

void Farm::step()
{
    runFarmStep(*this);
}

void Farm::update(float dt)
{
    runFarmUpdate(*this, dt);
}

void Farm::initAfterLoad()
{
    if (Building* house = getBuilding())
    {
        house->checkSavedLevel(mpScenarioState->getHouseLevel());
        house->setLevel(mpScenarioState->getHouseLevel());
    }
    getWorkManager()->restoreWorkplaces();
    if (Building* house = getBuilding())
        house->resumeUpgrade();
    mpTileContentManager->restorePlans();
    mpAnimalManager->restoreAnimals(true);
    // The areas set the look of their field sets first, which closes the roads until they are refreshed.
    mpAreaManager->initAreas();
    mpTerrain->refreshRoads();
    // The level follows the restored beds, whatever the saved one said.
    mpScenarioState->updateEnvironment(mpFlowerBedManager->getFlowerCount(), mpFlowerBedManager->getDecorationValue());
    mpScenarioState->initAfterLoad();
}

// FarmPasses

bool Farm::isTimeFrozen() const
{
    return mpScenarioState->isTimeFrozen();
}

void Farm::stepWork()
{
    getWorkManager()->step();
}

void Farm::stepTileContents()
{
    mpTileContentManager->step();
}

void Farm::stepFlowerBeds()
{
    mpFlowerBedManager->step();
}

void Farm::tickScenario()
{
    mpScenarioState->tick();
}

void Farm::updateBuilding(float dt)
{
    if (Building* house = getBuilding())
        house->update(dt);
}

void Farm::updateAnimals(float dt)
{
    mpAnimalManager->update(dt);
}

void Farm::updateCharacters(float dt)
{
    mpCharacterManager->update(dt);
}

void Farm::updateWorkers(float dt)
{
    getWorkManager()->update(dt);
}

void Farm::updateSky(float dt)
{
    mpEnvironment->update(dt);
}

// IdleWorkRules

float Farm::getIdleWorkDelay() const
{
    return mpScenarioState->getIdleWorkDelay();
}

bool Farm::isClockRunning() const
{
    return !mpScenarioState->isTimeFrozen() && !mpScenarioState->isClockStopped();
}

bool Farm::isOnOpenLand(const Workplace& workplace) const
{
    // A tile content lies in the area of its tiles' field set; the bushes and ponds belong to their area.
    int fieldSet = 0;
    bool onTiles = false;
    if (workplace.getType() == Workplace::WT_TILE_CONTENT)
    {
        for (const TileContentPlan* plan : mpTileContentManager->getPlans())
        {
            if (plan->getWorkplace() != &workplace || plan->getTiles().empty())
                continue;
            fieldSet = plan->getTiles().front()->getFieldSetId();
            onTiles = true;
            break;
        }
    }
    for (const std::unique_ptr<Area>& area : mpAreaManager->getAreas())
    {
        if (area->isUnlocked())
            continue;
        const int id = area->getId();
        if (onTiles && id == fieldSet)
            return false;
        const Bushes* bushes = mpBushesManager->findBushes(id);
        const Fishpond* pond = mpFishpondManager->findFishpond(id);
        if ((bushes && bushes->getWorkplace() == &workplace) || (pond && pond->getWorkplace() == &workplace))
            return false;
    }
    return true;
}

// FarmFacts

int Farm::computeFarmValue() const
{
    float value = 0.0f;
    for (const TileContentPlan* plan : mpTileContentManager->getPlans())
    {
        const TileContent* content = plan->getContent();
        const int tiles = static_cast<int>(plan->getTiles().size());
        int granted = 0;
        if (tiles >= 1)
        {
            const int fieldSet = plan->getTiles().front()->getFieldSetId();
            for (const std::unique_ptr<Area>& area : mpAreaManager->getAreas())
            {
                if (area->getId() == fieldSet)
                    granted = area->getTileContentLimit(plan->getType());
            }
        }
        // A content smaller than its grant is worth its base value: tiles beyond the grant are never fewer than none.
        const float beyond = static_cast<float>(std::max(0, tiles - granted));
        switch (plan->getType())
        {
        case TC_FIELD:
            value += beyond * kFieldTileValue + kFieldValue;
            break;
        case TC_PATCH:
            value += beyond * kPatchTileValue + kPatchValue;
            break;
        case TC_ORCHARD:
        {
            // An orchard holds one tree once it is planted.
            const Orchard* orchard = dynamic_cast<const Orchard*>(content);
            const ContentTypeInfo* item =
                content && content->getProperties() ? content->getProperties()->getItem() : nullptr;
            if (orchard && orchard->getTree() && item)
                value += static_cast<float>(item->price) + beyond * kOrchardTileValue;
            break;
        }
        case TC_COOP:
            if (const ContentTypeInfo* coop = findFarmContentType(kCoopPriceName))
                value += static_cast<float>(coop->price);
            break;
        case TC_CORRAL:
        {
            if (const ContentTypeInfo* corral = findFarmContentType(kCorralPriceName))
                value += static_cast<float>(corral->price * tiles);
            const AnimalHome* home = dynamic_cast<const AnimalHome*>(content);
            if (!home)
                break;
            std::vector<Animal*> animals;
            home->collectAnimals(animals, true);
            for (const Animal* animal : animals)
            {
                const AnimalTraits* traits = animal->getTraits();
                const ContentTypeInfo* kind = findFarmContentType(animal->getTypeName());
                if (traits && kind)
                    value += static_cast<float>(GameRules::getContentPrice(kind, traits->level));
            }
            break;
        }
        default:
            break;
        }
    }
    const Scenario& scenario = getScenario();
    for (int level = 1; level <= mpScenarioState->getHouseLevel() && level <= Scenario::kHouseLevels; ++level)
        value += static_cast<float>(scenario.getHouseUpgradePrice(level) + kHouseLevelBonus);
    return GameRules::roundNicely(static_cast<int>(std::floor(value)));
}

void Farm::collectExpandableAreas(std::vector<bool>& unlocked) const
{
    unlocked.clear();
    for (const std::unique_ptr<Area>& area : mpAreaManager->getAreas())
    {
        if (area->isExpandable())
            unlocked.push_back(area->isUnlocked());
    }
}

void Farm::collectContents(std::vector<FarmContentFact>& contents) const
{
    contents.clear();
    for (const TileContentPlan* plan : mpTileContentManager->getPlans())
    {
        FarmContentFact fact;
        fact.type = plan->getType();
        if (const TileContent* content = plan->getContent())
        {
            fact.built = content->isOperational();
            fact.fitness = static_cast<float>(content->getFitness());
        }
        contents.push_back(fact);
    }
}

void Farm::collectAnimals(std::vector<FarmAnimalFact>& animals) const
{
    animals.clear();
    mpAnimalManager->collectTraits(false);
    for (const AnimalTraits* traits : mpAnimalManager->getTraits())
    {
        FarmAnimalFact fact;
        fact.species = traits->species;
        fact.value = static_cast<float>(traits->level);
        animals.push_back(fact);
    }
}

int Farm::getPlantedFlowerCount() const
{
    return mpFlowerBedManager->getFlowerCount();
}

// ContentScenario

int Farm::getRank() const
{
    return mpScenarioState->getRank();
}

int Farm::getSpendableCash() const
{
    return mpScenarioState->getSpendableCash();
}

void Farm::payForContentAt(const ContentTypeInfo* item, const Ogre::Vector3& position)
{
    mpScenarioState->payForContentAt(item, position);
}

void Farm::setWellState(bool hasPark)
{
    mpScenarioState->setWellState(hasPark ? 1 : 0);
}

int Farm::getSeasonIndex() const
{
    return mpScenarioState->getSeason();
}

int Farm::getWeather() const
{
    return mpScenarioState->getSeasonWeather();
}

void Farm::setHarvestQuality(float quality)
{
    mpScenarioState->setHarvestQuality(quality);
}

int Farm::getAreaValueForType(int areaId, int type) const
{
    return getScenario().getArea(areaId)->getValueForType(static_cast<TileContentType>(type));
}

bool Farm::isAreaExpandable(int areaId) const
{
    return getScenario().getArea(areaId)->isExpandable();
}

void Farm::unlockAreaIfRequirementsMet(int areaId, Tile* tile)
{
    mpAreaManager->unlockIfRequirementsMet(areaId, tile);
}

bool Farm::isContentPermitted(const ContentTypeInfo* item) const
{
    return getScenario().isContentPermitted(item);
}

void Farm::showCriticalNotice(const Ogre::Vector3& position, const std::string& picture)
{
    if (mpGameInterface)
        mpGameInterface->showCriticalNotice(position, picture, "");
}

void Farm::showCriticalNoticeWithText(const Ogre::Vector3& position, const std::string& picture,
                                      const std::string& text)
{
    if (mpGameInterface)
        mpGameInterface->showCriticalNotice(position, picture, text);
}

// AreaScenario

std::vector<int> Farm::getAreaIds() const
{
    std::vector<int> ids;
    for (const std::unique_ptr<ScenarioArea>& area : getScenario().getAreas())
        ids.push_back(area->getId());
    return ids;
}

AreaDefinition Farm::getAreaDefinition(int areaId) const
{
    const ScenarioArea* area = getScenario().getArea(areaId);
    AreaDefinition definition;
    definition.id = area->getId();
    definition.unlockedAtStart = area->isUnlockedAtStart();
    definition.expandable = area->isExpandable();
    definition.hasFishpond = area->getFishpond() != nullptr;
    definition.hasBushes = area->getBushes() != nullptr;
    for (const std::unique_ptr<ScenarioWildTile>& tile : area->getWildTiles())
        definition.wildTiles.emplace_back(tile->x, tile->y);
    return definition;
}

void Farm::notifyWildCleared()
{
    mpScenarioState->notifyWildCleared();
}

// AreaSites

AreaWorkplaceSite* Farm::getFishpondOfArea(int areaId)
{
    return mpFishpondManager->findFishpond(areaId);
}

AreaWorkplaceSite* Farm::getBushesOfArea(int areaId)
{
    return mpBushesManager->findBushes(areaId);
}

void Farm::unlockFlowerBeds(int areaId)
{
    mpFlowerBedManager->enableFieldSet(areaId);
}

Workplace* Farm::pickPlanWorkplace(const Ogre::Ray& ray) const
{
    const TileContentPlan* plan = mpTileContentManager ? mpTileContentManager->pickPlan(ray) : nullptr;
    return plan ? plan->getWorkplace() : nullptr;
}

Workplace* Farm::pickPropSiteWorkplace(const Ogre::Ray& ray) const
{
    const PropPlaceSite* site = getPropManager() ? getPropManager()->pickPropSite(ray) : nullptr;
    return site ? site->getWorkplace() : nullptr;
}

} // namespace Game
