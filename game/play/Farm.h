#pragma once

#include "game/building/FarmServices.h"
#include "game/content/AreaServices.h"
#include "game/content/ContentScenario.h"
#include "game/play/FarmFacts.h"
#include "game/work/IdleWorkRules.h"
#include "game/work/WorkplaceSites.h"

#include <OgrePrerequisites.h>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace boost
{
namespace serialization
{
class access;
}
} // namespace boost

namespace Game
{
class AnimalManager;
class AreaManager;
class BushesManager;
class CharacterManager;
class CoopKind;
class CorralKind;
class Environment;
class EnvironmentDefinitions;
class FarmWithoutPicking;
class FlowerBedFactory;
class FlowerBedManager;
class FishpondManager;
class GuestManager;
class HomeYardKeeper;
class PlayInterface;
class Language;
class PickableRegistry;
class PlaygroundSights;
class RouteManager;
class Scenario;
class ScenarioListener;
class SavedClaims;
class ScenarioState;
class TileContentManager;
class FarmTutorial;
class WaterAreaManager;

/** The calls of one fixed step and of one frame update of a farm, in the
    order the farm makes them; the farm carries them out on its managers.
    Kept apart so the order is plain to read and to test. */
class FarmPasses
{
public:
    virtual bool isTimeFrozen() const = 0;
    virtual void stepWork() = 0;
    virtual void stepTileContents() = 0;
    virtual void stepFlowerBeds() = 0;
    virtual void tickScenario() = 0;
    virtual void updateBuilding(float dt) = 0;
    virtual void updateAnimals(float dt) = 0;
    virtual void updateCharacters(float dt) = 0;
    virtual void updateWorkers(float dt) = 0;
    virtual void updateSky(float dt) = 0;

protected:
    ~FarmPasses() = default; ///< never deleted through this interface
};

/// One fixed step: nothing while time is frozen, else work, tile contents, flower beds, then the scenario clock.
void runFarmStep(FarmPasses& farm);
/// One frame: nothing while time is frozen, else the house, animals, figures, workers, then the sky.
void runFarmUpdate(FarmPasses& farm, float dt);

/** The farm of one running scenario: it creates, owns, wires together and
    destroys the managers that hold the farm's state (the scenario state,
    the ground and its routes, work with the kitchen, the farmhouse, props,
    guests, figures, tile contents, areas, bushes, flower beds, animals)
    and the sky. It holds no game rules itself: it orders the calls into
    its managers and answers the lower subsystems' questions about the
    scenario (contents, areas) by asking the managers that know.

    Made by the farm builder, which fills it from the scenario and its
    scene; then either a saved farm is loaded over it or the builder places
    the starting contents. The play state steps it at the fixed step and
    updates it once a frame; it deletes the farm when it leaves.

    Creation, each after what it needs: the scenario state, the ground
    (a singleton) and its routes, the figures, the flower beds with their
    factory (a singleton), the work manager with the kitchen, the props,
    the guests, the tile contents, the bushes, the areas, the water areas
    with their factory (a singleton), the fishponds, the animals (a
    singleton, with their yard manager and their factory, a singleton),
    the keeper of the homes' yards, the coops' and corrals' makers, what the children
    see on the playground, and the sky. Teardown, so that nothing still
    points at what went before it: the sky, the children's sights, the
    guests (their figures still there), the areas, the water areas (their
    fish with them, while the homes' keeper is there), the bushes, the
    tile contents, the coops' and corrals' makers, the homes' keeper, the animals, the
    fishponds, the flower beds and their factory, the props, the work
    manager with the kitchen and every worker, the farmhouse, the figures,
    the scenario state, the routes, the ground, then the sky's definitions.
    The scene the builder loaded stays with the scene manager.

    Main thread only; the autosave thread reads it while time is frozen. */
class Farm : public FarmServices,
             public FarmFacts,
             public ContentScenario,
             public AreaScenario,
             public AreaSites,
             public WorkplaceSites,
             private FarmPasses,
             private IdleWorkRules
{
public:
    /// Seconds of one fixed step.
    static const float kStepSeconds;

    /** Takes the scenario over and makes every manager; the figures and
        the tile contents make their entities in the scene manager. The
        interface (may be null for a farm without one) is attached at once,
        as the work and guest managers keep it; the language names guests.
        The animals' species are read below the data path (ending in "/");
        a broken species file throws and no farm is made. */
    Farm(std::unique_ptr<Scenario> scenario, Ogre::SceneManager* sceneManager, PlayInterface* ui,
         const Language& language, const std::string& dataPath);
    ~Farm() override;
    Farm(const Farm&) = delete;
    Farm& operator=(const Farm&) = delete;

    /** Attaches the game interface and tells it the farm; a null one is
        the fatal assertion "intfce". */
    void setInterface(PlayInterface* ui);
    /// The game interface, or null before one is attached.
    PlayInterface* getInterface() const { return mpGameInterface; }

    /// One fixed step (see runFarmStep).
    void step();
    /// One frame (see runFarmUpdate).
    void update(float dt);
    /** After a saved farm was read: the house level, the workplaces, a
        running upgrade, the plans, the animals, the areas, the roads (after
        the areas, whose look closes them), the environment level from the
        flower beds, then the scenario state. */
    void initAfterLoad();

    /** Writes the saved farm: a text archive whose root "farm" holds the
        scenario state, the areas, the work manager's workplaces, the tile
        contents, the flower beds, the animals and the farmhouse. The farm does not change, so it may be
        written from another thread while time is frozen; it reads nothing
        of the interface. A fault of the archive throws QOR::Exception with
        its text. */
    void save(std::ostream& out) const;
    /** Reads a saved farm over this farm, just built for the same
        scenario, then runs initAfterLoad. A damaged text, or one that does
        not fit the scenario (an area or a content it lacks), throws
        QOR::Exception saying what was wrong: the farm is then only fit to
        be deleted, and the caller builds the scenario's farm afresh. */
    void load(std::istream& in);

    // The managers
    AnimalManager* getAnimalManager() const { return mpAnimalManager.get(); }
    /// Where the farm's animals and other entities become pickable: the interface, or a stand-in without one.
    PickableRegistry* getPicking() const { return mpPicking; }
    AreaManager* getAreaManager() const { return mpAreaManager.get(); }
    BushesManager* getBushesManager() const { return mpBushesManager.get(); }
    CharacterManager* getCharacterManager() const { return mpCharacterManager.get(); }
    EnvironmentDefinitions* getEnvironmentDefinitions() const { return mpEnvironmentDefinitions.get(); }
    Environment* getEnvironment() const { return mpEnvironment.get(); }
    FishpondManager* getFishpondManager() const { return mpFishpondManager.get(); }
    FlowerBedManager* getFlowerBedManager() const { return mpFlowerBedManager.get(); }
    GuestManager* getGuestManager() const { return mpGuestManager.get(); }
    RouteManager* getRouteManager() const { return mpRouteManager.get(); }
    ScenarioState* getState() const { return mpScenarioState.get(); }
    Scenario& getScenario() const;
    TileContentManager* getTileContentManager() const { return mpTileContentManager.get(); }
    WaterAreaManager* getWaterAreaManager() const { return mpWaterAreaManager.get(); }
    /// The farm's tutorial, or null for a farm without one.
    FarmTutorial* getTutorial() const { return mpTutorial.get(); }
    /// Gives the farm its tutorial (owned), which goes with the farm before the areas' ponds and bushes.
    void setTutorial(std::unique_ptr<FarmTutorial> tutorial);
    /// What the children look for on the playground; handed to the work manager.
    PlaygroundSights* getPlaygroundSights() const { return mpPlaygroundSights.get(); }
    Ogre::SceneManager* getSceneManager() const { return mpSceneManager; }

    // FarmFacts
    int computeFarmValue() const override;
    void collectExpandableAreas(std::vector<bool>& unlocked) const override;
    void collectContents(std::vector<FarmContentFact>& contents) const override;
    void collectAnimals(std::vector<FarmAnimalFact>& animals) const override;
    int getPlantedFlowerCount() const override;

    // ContentScenario
    int getRank() const override;
    int getSpendableCash() const override;
    void payForContentAt(const ContentTypeInfo* item, const Ogre::Vector3& position) override;
    void setWellState(bool hasPark) override;
    int getSeasonIndex() const override;
    int getWeather() const override;
    void setHarvestQuality(float quality) override;
    int getAreaValueForType(int areaId, int type) const override;
    bool isAreaExpandable(int areaId) const override;
    void unlockAreaIfRequirementsMet(int areaId, Tile* tile) override;
    bool isContentPermitted(const ContentTypeInfo* item) const override;
    void showCriticalNotice(const Ogre::Vector3& position, const std::string& picture) override;
    void showCriticalNoticeWithText(const Ogre::Vector3& position, const std::string& picture,
                                    const std::string& text) override;
    bool isTimeFrozen() const override;

    // AreaScenario
    std::vector<int> getAreaIds() const override;
    AreaDefinition getAreaDefinition(int areaId) const override;
    void notifyWildCleared() override;

    // AreaSites
    AreaWorkplaceSite* getFishpondOfArea(int areaId) override;
    AreaWorkplaceSite* getBushesOfArea(int areaId) override;
    void unlockFlowerBeds(int areaId) override;

    // WorkplaceSites
    Workplace* pickPlanWorkplace(const Ogre::Ray& ray) const override;
    Workplace* pickPropSiteWorkplace(const Ogre::Ray& ray) const override;

private:
    friend class boost::serialization::access;
    /// The saved farm's root record, its fields in their fixed order.
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);
    /// A loaded farmhouse's workplace must be one the work manager holds; else it goes and the load is refused.
    void checkHouseWorkplace(SavedClaims& claims);

    /// Deletes every manager in the teardown order; again is harmless.
    void destroyManagers();

    // FarmPasses
    void stepWork() override;
    void stepTileContents() override;
    void stepFlowerBeds() override;
    void tickScenario() override;
    void updateBuilding(float dt) override;
    void updateAnimals(float dt) override;
    void updateCharacters(float dt) override;
    void updateWorkers(float dt) override;
    void updateSky(float dt) override;

    // IdleWorkRules
    float getIdleWorkDelay() const override;
    bool isClockRunning() const override;
    bool isOnOpenLand(const Workplace& workplace) const override;

    Ogre::SceneManager* mpSceneManager;                               ///< where the farm's entities live; not owned
    PlayInterface* mpGameInterface = nullptr;                         ///< not owned; null until attached
    std::unique_ptr<ScenarioState> mpScenarioState;                   ///< owns the scenario
    std::unique_ptr<Terrain> mpTerrain;                               ///< the ground, a singleton while it lives
    std::unique_ptr<RouteManager> mpRouteManager;                     ///< searches the ground's graph
    std::unique_ptr<CharacterManager> mpCharacterManager;             ///< the figures of workers and guests
    std::unique_ptr<EnvironmentDefinitions> mpEnvironmentDefinitions; ///< sun colours and clouds, read by the builder
    std::unique_ptr<FlowerBedManager> mpFlowerBedManager;
    std::unique_ptr<FlowerBedFactory> mpFlowerBedFactory;     ///< a singleton while it lives
    std::unique_ptr<GuestManager> mpGuestManager;             ///< the labourers for hire
    std::unique_ptr<TileContentManager> mpTileContentManager; ///< owns the tile-content factory (a singleton)
    std::unique_ptr<BushesManager> mpBushesManager;
    std::unique_ptr<AreaManager> mpAreaManager;
    std::unique_ptr<FarmTutorial> mpTutorial;             ///< or null
    std::unique_ptr<WaterAreaManager> mpWaterAreaManager; ///< owns the water-area factory (a singleton)
    std::unique_ptr<FishpondManager> mpFishpondManager;
    std::unique_ptr<ScenarioListener> mpFishpondSeasons;  ///< tells the fishponds of each season start
    std::unique_ptr<AnimalManager> mpAnimalManager;       ///< a singleton; owns the yard manager and the animal factory
    std::unique_ptr<FarmWithoutPicking> mpNoPicking;      ///< stands in for a missing interface
    std::unique_ptr<HomeYardKeeper> mpHomeYardKeeper;     ///< the homes' yards while it lives
    std::unique_ptr<CoopKind> mpCoopKind;                 ///< coops can be made while it lives
    std::unique_ptr<CorralKind> mpCorralKind;             ///< corrals can be made while it lives
    PickableRegistry* mpPicking = nullptr;                ///< the interface, or the stand-in without one
    std::unique_ptr<PlaygroundSights> mpPlaygroundSights; ///< the work manager's child surroundings
    std::unique_ptr<Environment> mpEnvironment;           ///< the sky: sun, cloud shadows and rain
};

} // namespace Game
