#pragma once

#include "platform/SceneFile.h"

#include <OgrePrerequisites.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
class Corral;
class Farm;
class PlayInterface;
class Language;
class ScaleFader;
class Scenario;
class ScenarioState;
class TerrainBuilder;
class Tile;
class FarmTutorial;
struct CustomScenarioParams;
struct ScenarioContentEntry;

/// The steps of a farm's build, in the order they finish.
enum FarmBuildStep
{
    FBS_SCENARIO,      ///< the scenario read and the farm's managers made
    FBS_SCENE,         ///< the scenario's scene loaded
    FBS_TERRAIN,       ///< the ground made (from its cache when there is one), its overlay and the tiles' plan icons
    FBS_HOUSE,         ///< the farmhouse and its kitchen
    FBS_SKY_AND_WATER, ///< the sky and the sun, flower beds, ponds, fishponds and bushes
    FBS_PLACES,        ///< the named places, occluders, circles without dodging and the tutorial
};

/// Where a farm is built and what of the application it uses.
struct FarmBuildSettings
{
    Ogre::SceneManager* sceneManager = nullptr; ///< receives the farm scene
    std::string dataPath;                       ///< the data folder, with its trailing '/'
    std::string userPath;                       ///< the user folder (terrain cache), with its trailing '/'
    const Language* language = nullptr;         ///< names guests and the family
    ScaleFader* scaleFader = nullptr;           ///< the application's, for the meal props; may be null
    bool scenarioLocks = true;                  ///< dev.scenario_locks: off permits every content
    bool tutorial = false;                      ///< user.tutorial: the lessons are read
    /// Makes the tutorial of a new farm over its scenario state; empty for farms without one.
    std::function<std::unique_ptr<FarmTutorial>(ScenarioState&)> makeTutorial;
    /// Told as each step of a build finishes (a loading screen's progress, the steps' times); may be empty.
    std::function<void(FarmBuildStep)> stepDone;
};

/** Makes the farm of a scenario: reads the scenario and its farm script,
    loads the scenario's scene below a node "scene" of the scene manager's
    root (the builder is the loader's callback: it keeps the ground's
    entity, hands every node to the terrain builder and skips the model
    files of buildings), lets the terrain builder make the ground, and fills
    the managers from the scenario and from named nodes of the scene: the
    children's playground, the farmhouse with its line-up, the kitchen's
    workplace, the sky, flower beds, the farm's ponds (its water file) and
    the areas' fishponds, bushes, the eating place, the well, the baby spot,
    the labourers' sign and spots, the occluders and the circles where
    walkers do not dodge, and the farm's tutorial gets the interface's
    widgets and, with the tutorial on, its lessons. A sandbox farm is made
    the same way from the player's choices (buildCustom). A farm without a
    saved state then gets its starting contents, wild land and family from
    startUp.

    A build that fails leaves nothing of the farm behind: the farm is
    deleted and the scene's nodes, objects and animations are destroyed
    before the error goes on. One builder per play; the play state deletes
    it after use. Main thread only. */
class FarmBuilder : public SceneFiles::SceneCallback
{
public:
    /// The folder of the scenario files and farm scripts, below the data folder.
    static const char* const kScenarioFolder;
    /// The node below the scene root that carries the farm scene.
    static const char* const kSceneNodeName;

    /// The interface is attached to every farm built; not owned.
    FarmBuilder(PlayInterface* ui, const FarmBuildSettings& settings);
    ~FarmBuilder() override;
    FarmBuilder(const FarmBuilder&) = delete;
    FarmBuilder& operator=(const FarmBuilder&) = delete;

    /** The farm of the scenario file kScenarioFolder + name + ".xml"; the
        caller owns it. Any fault of the files or the scene throws
        QOR::Exception naming the file. */
    std::unique_ptr<Farm> build(const std::string& scenarioName);
    /** The farm of a sandbox: the scenario "custom_scenario_" + the
        difficulty's name, played on the chosen scene (named after its farm,
        "<farm>_..."; the farm script is "farm_<farm>") with the chosen house,
        length and cash, labourers only when chosen, a family of the chosen
        size made at random, crop limits drawn by the difficulty and the
        smallest house the family fits in. Choices that cannot make a farm
        (no family, an unknown difficulty, a scene name that is not a plain
        name) throw QOR::Exception. */
    std::unique_ptr<Farm> buildCustom(const CustomScenarioParams& params);
    /** Places the starting contents of a farm without a saved state: the
        scenario state starts, the house takes its level, the contents of
        every area open at the start and the wild land of every other, then
        the areas. A tile piece that is not two digits throws "Failed to
        parse: " with the entry's tiles; a tile the ground lacks throws too. */
    void startUp();

    /// The farm of the last build, or null; still owned by the caller.
    Farm* getFarm() const { return mpFarm; }

    // SceneFiles::SceneCallback
    void onSceneNodeCreated(Ogre::SceneNode* node) override;
    void onEntityCreated(Ogre::Entity* entity) override;
    void onNodeAnimationStateCreated(Ogre::SceneNode* node, Ogre::AnimationState* state) override;
    /// The house is built from its own layout: the scene's building models are skipped.
    bool shouldLoadModelFile(const std::string& fileName) override;

    /** The tiles that a content entry's tile text names: pieces split at
        ";" (empty ones skipped), each two decimal digits, x then y.
        Anything else throws "Failed to parse: " with the text and the
        scenario's file. */
    static std::vector<std::pair<int, int>> parseTilePieces(const std::string& tiles, const std::string& file);

    /** The house level a family fits in: the first row of the house upgrades
        whose capacity holds it. A family larger than every row takes the
        last row, and that is logged. */
    static int houseLevelForFamily(int familySize);
    /// The inclusive range a sandbox area's crop limits are drawn from at the difficulty (0 to 2).
    static std::pair<int, int> customLimitRange(int difficulty);
    /// A sandbox family of the size: two adults (a man, then a woman), then children, the last a small one in a family of more than five.
    void makeCustomFamily(Scenario& scenario, int size) const;

private:
    std::unique_ptr<Farm> buildFarm(std::unique_ptr<Scenario> scenario);
    void loadScene(const std::string& fileName);
    void buildHouse();
    void buildKitchen();
    void buildSky(const std::string& farmName);
    void placeNamedNodes();
    void addOccluders();
    void addNoDodgeAreas();
    void setUpTutorial();
    void reportStep(FarmBuildStep step) const;
    void createContent(const ScenarioContentEntry& entry, const std::vector<Tile*>& tiles);
    /** Puts the entry's starting animals into its corral: count grown
        animals of the content type (none for a count of 0 or less). A type
        that is no cow, horse or sheep of the design data, or more animals
        than the corral holds, throws naming the scenario file. */
    void stockCorral(const ScenarioContentEntry& entry, Corral& corral, const std::string& animal, int count);
    void placeAreaContents();
    /// The scene's node of that name; a missing one throws naming the scene file.
    Ogre::SceneNode* requireNode(const std::string& name) const;
    /// Destroys what the scene loading made: nodes, their objects and the scene's animations.
    void destroyScene();

    PlayInterface* mpInterface; ///< not owned
    FarmBuildSettings mSettings;
    std::unique_ptr<TerrainBuilder> mpTerrainBuilder;
    Farm* mpFarm = nullptr;                 ///< the farm being built or last built; not owned once handed out
    Ogre::Entity* mpGroundEntity = nullptr; ///< the terrain mesh's entity in the scene
    Ogre::SceneNode* mpSceneNode = nullptr; ///< the node the scene hangs below
    std::string mSceneFile;                 ///< for messages
    std::string mScenarioFile;              ///< for messages
    std::vector<std::string> mAnimations;   ///< node animations the scene made
};

} // namespace Game
