#pragma once

#include <memory>

namespace Game
{
class Building;
class Kitchen;
class NavGraph;
class PickableRegistry;
class PropManager;
class ScaleFader;
class HouseScenario;
class Terrain;
class WorkManager;

/** One scenario's farm as far as its farmhouse, kitchen and props reach
    their services through it: the building, the work manager and the prop
    manager it owns, and the scenario state, the game interface, the
    terrain with its navigation graph and the application's scale fader it
    is given. The scenario play's farm, which owns every other manager as
    well, is one; tests of the house and its props use it alone.

    Teardown goes top down: the props first (they still let go of their
    workplaces), then the work manager with the kitchen and every
    workplace, then the building. Main thread only. */
class FarmServices
{
public:
    FarmServices();
    virtual ~FarmServices();
    FarmServices(const FarmServices&) = delete;
    FarmServices& operator=(const FarmServices&) = delete;

    /// Deletes what the farm owns, in the order above; again is harmless.
    void teardown();

    // Owned
    Building* getBuilding() const { return mpBuilding.get(); }
    void setBuilding(Building* building);
    WorkManager* getWorkManager() const { return mpWorkManager.get(); }
    void setWorkManager(WorkManager* manager);
    PropManager* getPropManager() const { return mpPropManager.get(); }
    void setPropManager(PropManager* manager);
    /// The work manager's kitchen, or null.
    Kitchen* getKitchen() const;

    // Given
    HouseScenario* getScenarioState() const { return mpScenarioState; }
    void setScenarioState(HouseScenario* state) { mpScenarioState = state; }
    /// The game interface's picking, hover and tool selection; may be null.
    PickableRegistry* getInterface() const { return mpInterface; }
    void setInterface(PickableRegistry* ui) { mpInterface = ui; }
    Terrain* getTerrain() const { return mpTerrain; }
    void setTerrain(Terrain* terrain) { mpTerrain = terrain; }
    NavGraph* getNavGraph() const { return mpNavGraph; }
    void setNavGraph(NavGraph* graph) { mpNavGraph = graph; }
    ScaleFader* getScaleFader() const { return mpScaleFader; }
    void setScaleFader(ScaleFader* fader) { mpScaleFader = fader; }

private:
    std::unique_ptr<PropManager> mpPropManager;
    std::unique_ptr<WorkManager> mpWorkManager;
    std::unique_ptr<Building> mpBuilding;
    HouseScenario* mpScenarioState = nullptr;
    PickableRegistry* mpInterface = nullptr;
    Terrain* mpTerrain = nullptr;
    NavGraph* mpNavGraph = nullptr;
    ScaleFader* mpScaleFader = nullptr;
};

} // namespace Game
