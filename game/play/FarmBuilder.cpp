/*
 * Turns a scenario into a playable farm. A named scenario is read from its file, or a sandbox one
 * is put together from the player's choices; both end in buildFarm, which creates the Farm, loads
 * its Ogre scene and then adds ground, house, kitchen, sky, water, props and tutorial in a fixed
 * order. While the scene loads, the loader calls back into the builder, which notes the ground
 * entity and the animation names that later steps and the clean-up use. A fault during these steps
 * removes both farm and scene before it is passed on. startUp is a separate, later call that puts
 * the scenario's starting contents on a farm built here.
 */
#include "game/play/FarmBuilder.h"

#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalManager.h"
#include "game/animal/Coop.h"
#include "game/animal/Corral.h"
#include "game/building/Building.h"
#include "game/building/GuestManager.h"
#include "game/building/Kitchen.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/content/Area.h"
#include "game/content/Bushes.h"
#include "game/content/Fishpond.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/Orchard.h"
#include "game/content/Patch.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/content/WaterArea.h"
#include "game/core/CircleArea.h"
#include "game/core/OgreUtils.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameRules.h"
#include "game/design/RuleTables.h"
#include "game/entity/CharacterRules.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/CustomScenarioParams.h"
#include "game/play/Farm.h"
#include "game/play/FarmTutorial.h"
#include "game/play/PlayInterface.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/present/Occlusion.h"
#include "game/terrain/Environment.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/terrain/TerrainBuilder.h"
#include "game/work/Playground.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"
#include "qor/XmlUtils.h"

#include <OgreAnimation.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgreMesh.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cstdio>
#include <cstdlib>

namespace Game
{

namespace
{
/// Picking layer of the house, its site and the kitchen.
const int kHousePickLayer = 20;
/// The kitchen's entrance links to path nodes nearer than this (metres).
const float kKitchenEntryLinkDistance = 5.0f;
/// The kitchen's job icon faces a quarter turn from the house.
const Ogre::Degree kKitchenIconTurn(90.0f);
/// The ground's entity: its mesh is the farm's name followed by this.
const char* const kTerrainMeshSuffix = "_terrain.mesh";
/// Model files of buildings begin so; the house is built from its own layout.
const char* const kBuildingModelPrefix = "building";
/// The guests' sign and the numbered spots where labourers stand.
const char* const kGuestSignNode = "guest_sign_misc_laborersign";
// The spots are numbered from 1, so a scene must hold "guest_1" to "guest_3"; placeNamedNodes
// refuses one that lacks any of them.
const int kGuestSpots = 3;
/// The lessons of the tutorial, below the data folder.
const char* const kTutorialFile = "scripts/game/tutorial.xml";
/// Sandbox scenarios are these files followed by the difficulty's name.
const char* const kCustomScenarioPrefix = "custom_scenario_";
/// A farm's script is this followed by the farm's name.
const char* const kFarmScriptPrefix = "farm_";

/// A name made of letters, digits and "_" only, that can stand in a file name.
bool isPlainName(const std::string& name)
{
    // The loop below would accept an empty text, as it finds no wrong character in it.
    if (name.empty())
        return false;
    for (const char c : name)
    {
        // The ranges are spelled out so that the locale has no say. A dot, slash or space fails,
        // so "hill_large" passes while "../hill" does not, and the name cannot lead to another
        // folder.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

// Pads to at least two digits to match the numbered scene nodes: 7 gives "07", 12 gives "12" and
// 100 gives "100", as the width is a minimum.
std::string twoDigits(int n)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%02d", n);
    return text;
}

/// The number a text begins with, 0 when it begins with none, as the scenario's content keys are read.
int leadingNumber(const std::string& text)
{
    // "3 rows" gives 3, "-2" gives -2 and "abc" gives 0. A sign gets through, so createContent
    // tests tree stages and egg counts for negative numbers itself.
    return std::atoi(text.c_str());
}

// Compares directly because std::isdigit is undefined for a negative char, which a non-ASCII byte
// in a scenario file can be.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

// Ends in "/" because file names are appended to it directly; it is itself appended to the data
// path, which must end in "/" too.
const char* const FarmBuilder::kScenarioFolder = "scripts/game/scenarios/";
// The one node below the root that the whole farm scene hangs from, which lets destroyScene remove
// everything by starting there.
const char* const FarmBuilder::kSceneNodeName = "scene";

// The interface may be null: the steps that register pickables or fetch the tutorial's widgets
// test for it. The scene manager and the language are used without further tests, hence the
// assertions.
FarmBuilder::FarmBuilder(PlayInterface* ui, const FarmBuildSettings& settings) : mpInterface(ui), mSettings(settings)
{
    QOR_ASSERT(mSettings.sceneManager);
    QOR_ASSERT(mSettings.language);
}

FarmBuilder::~FarmBuilder() = default;

// The scenario's own name, as it stands after loading, picks the scene: buildFarm loads that name
// followed by ".scene".
std::unique_ptr<Farm> FarmBuilder::build(const std::string& scenarioName)
{
    QOR::logMessage(QOR::classChannel<FarmBuilder>(), "Building started... scenario:" + scenarioName, QOR::LL_REPORT);
    std::unique_ptr<Scenario> scenario(new Scenario);
    // Kept for the messages of faults found later, when startUp places the contents; the load
    // itself gets name and folder separately.
    mScenarioFile = mSettings.dataPath + kScenarioFolder + scenarioName + ".xml";
    scenario->load(scenarioName, mSettings.dataPath + kScenarioFolder);
    if (!mSettings.scenarioLocks)
        scenario->setAllContentsPermitted(true);
    return buildFarm(std::move(scenario));
}

// Gives the lowest and highest value that buildCustom draws for patches, fields and orchards in
// each area. The easiest difficulty has the highest range; neighbouring ranges overlap, so a
// single area can draw the same value on two difficulties.
std::pair<int, int> FarmBuilder::customLimitRange(int difficulty)
{
    switch (difficulty)
    {
    case 0:
        return {4, 6};
    case 1:
        return {1, 5};
    case 2:
        return {0, 3};
    default:
        QOR_THROW("Unknown sandbox difficulty: " + std::to_string(difficulty));
    }
}

// Takes the first house level with room for the family, which is the lowest one that fits. With
// capacities 2, 4 and 6, a family of 3 gets level 1, and a family of 9 gets level 2 with a
// warning. An empty table is refused first, since the fallback would otherwise be level -1.
int FarmBuilder::houseLevelForFamily(int familySize)
{
    const RuleTables& rules = GameDesignData::single().getRuleTables();
    const int rows = rules.getHouseUpgradeCount();
    if (rows == 0)
        QOR_THROW("The rule tables have no house upgrades");
    for (int level = 0; level < rows; ++level)
    {
        if (rules.getHouseUpgrade(level).second >= familySize)
            return level;
    }
    QOR::logMessage(QOR::classChannel<FarmBuilder>(),
                    "A family of " + std::to_string(familySize) + " is larger than every house; it takes house level " +
                        std::to_string(rows - 1),
                    QOR::LL_WARNING);
    return rows - 1;
}

// Replaces whatever family the scenario file brought. A size of 1 gives a man alone; 5 gives two
// parents and three youths; 6 gives two parents, three youths and a child.
void FarmBuilder::makeCustomFamily(Scenario& scenario, int size) const
{
    std::vector<std::unique_ptr<CharacterTraits>>& family = scenario.getInitialCharacters();
    family.clear();
    // Plain pointers to the members made so far, handed to the maker of the next one. They stay
    // valid while the family list grows, because the list moves its owning pointers and not the
    // traits themselves.
    std::vector<const CharacterTraits*> members;
    for (int i = 0; i < size; ++i)
    {
        std::unique_ptr<CharacterTraits> traits = GameRules::createRandomCharacterTraits(*mSettings.language, members);
        traits->setRole(CR_FAMILY);
        if (i < 2)
        {
            // The parents: a man, then a woman.
            const bool male = i == 0;
            traits->setName(GameRules::randomCharacterName(*mSettings.language, male));
            traits->setMale(male);
            traits->setAgeGroup(A_ADULT);
            traits->setPartner(true);
            GameRules::assignRandomBody(traits.get());
            GameRules::assignHat(traits.get());
        }
        else if (size > 5 && i == size - 1)
        {
            // The youngest of a large family is small and keeps a child's looks.
            traits->setAgeGroup(A_CHILD);
        }
        else
        {
            traits->setAgeGroup(A_YOUTH);
            GameRules::assignRandomBody(traits.get());
        }
        // Must come before the move on the next line, which leaves the local pointer null.
        members.push_back(traits.get());
        family.push_back(std::move(traits));
    }
    scenario.setBirthsAllowed(size > 1);
}

// Checks the choices, loads the scenario of the chosen difficulty and then writes the choices over
// it. The setters that follow the load must stay after it, or the file's values could replace the
// player's.
std::unique_ptr<Farm> FarmBuilder::buildCustom(const CustomScenarioParams& params)
{
    QOR::logMessage(QOR::classChannel<FarmBuilder>(), "Building started... custom scenario", QOR::LL_REPORT);
    // The choices come from the profile's file: what cannot make a farm is refused before anything is read.
    if (params.diff < CustomScenarioParams::kEasiest || params.diff > CustomScenarioParams::kHardest)
        QOR_THROW("Bad sandbox choices: the difficulty " + std::to_string(params.diff) + " is not 0, 1 or 2");
    if (params.family < 1 || params.family > CustomScenarioParams::kMostFamily)
        QOR_THROW("Bad sandbox choices: a family of " + std::to_string(params.family) + " (1 to " +
                  std::to_string(CustomScenarioParams::kMostFamily) + ")");
    if (params.time < 1)
        QOR_THROW("Bad sandbox choices: a length of " + std::to_string(params.time) + " years");
    // The farm is the part before the first "_": "hill_large" has farmEnd 4 and uses the script
    // "farm_hill". A name without "_" is taken whole, since substr accepts npos as a length. A
    // leading "_" is refused because it would leave the farm's name empty.
    const std::size_t farmEnd = params.sceneName.find('_');
    if (!isPlainName(params.sceneName) || farmEnd == 0)
        QOR_THROW("Bad sandbox choices: the scene \"" + params.sceneName + "\" is not a farm's scene name");
    if (!isPlainName(params.houseName))
        QOR_THROW("Bad sandbox choices: the house \"" + params.houseName + "\" is not a plain name");

    const std::string file = std::string(kCustomScenarioPrefix) + params.getDifficultyName();
    std::unique_ptr<Scenario> scenario(new Scenario);
    // The scene lies on the farm its name begins with, whose script divides it into areas.
    scenario->setFarmScriptName(kFarmScriptPrefix + params.sceneName.substr(0, farmEnd));
    mScenarioFile = mSettings.dataPath + kScenarioFolder + file + ".xml";
    scenario->load(file, mSettings.dataPath + kScenarioFolder);
    // Replaces the name the scenario was loaded under, so that buildFarm opens the chosen scene
    // and not one called after the difficulty's file.
    scenario->setName(params.sceneName);

    scenario->setAllContentsPermitted(true);
    scenario->setHouseModelName(params.houseName);
    scenario->setLength(params.time);
    scenario->setStartingCash(params.cash);
    if (!params.labour)
        scenario->clearLabourers();

    makeCustomFamily(*scenario, params.family);

    const std::pair<int, int> range = customLimitRange(params.diff);
    for (const std::unique_ptr<ScenarioArea>& area : scenario->getAreas())
    {
        // On the two harder difficulties an area starts unlocked just when it has no wild tiles.
        // On the easiest one the setting from the scenario file stands. placeAreaContents reads
        // this flag to choose between built contents and wild land.
        if (params.diff != CustomScenarioParams::kEasiest)
            area->setUnlockedAtStart(area->getWildTiles().empty());
        // Each type gets its own draw, so on the hardest difficulty one area may end up with 3 for
        // patches and 0 for orchards.
        for (const TileContentType type : {TC_PATCH, TC_FIELD, TC_ORCHARD})
            area->setValueForType(type, QOR::randInt(range.first, range.second));
    }
    scenario->setInitialHouseLevel(houseLevelForFamily(params.family));
    return buildFarm(std::move(scenario));
}

// On success the caller owns the farm, while the builder keeps a plain pointer to it for startUp;
// the farm must therefore still exist when startUp is called. On a fault in any step inside the
// try block, farm and scene are removed and the exception is thrown on.
std::unique_ptr<Farm> FarmBuilder::buildFarm(std::unique_ptr<Scenario> scenario)
{
    // Copied before the scenario is moved into the farm, after which the local pointer is null.
    const std::string name = scenario->getName();
    mpGroundEntity = nullptr;
    mAnimations.clear();
    std::unique_ptr<Farm> farm(
        new Farm(std::move(scenario), mSettings.sceneManager, mpInterface, *mSettings.language, mSettings.dataPath));
    mpFarm = farm.get();
    farm->setScaleFader(mSettings.scaleFader);
    try
    {
        reportStep(FBS_SCENARIO);
        // Made before the scene is loaded, because onSceneNodeCreated hands the loader's nodes to
        // it and drops them when it is missing.
        mpTerrainBuilder.reset(
            new TerrainBuilder(farm->getTerrain(), mSettings.sceneManager, mSettings.dataPath, mSettings.userPath));
        loadScene(name + ".scene");
        reportStep(FBS_SCENE);
        // onEntityCreated sets the pointer during the load. Everything below takes the farm's name
        // from this entity's mesh, so the build cannot go on without it.
        if (!mpGroundEntity)
            QOR_THROW("The farm scene has no terrain entity: " + mSceneFile);
        farm->getWorkManager()->setPlayground(requirePlayground(*mSettings.sceneManager, mSceneFile));
        // Every farm file beside the scene is the farm's own, shared by the scenarios played on it.
        const std::string& mesh = mpGroundEntity->getMesh()->getName();
        // "valley_terrain.mesh" becomes "valley". The length cannot go below zero, since
        // onEntityCreated accepts a mesh only when its name is longer than the suffix.
        const std::string farmName = mesh.substr(0, mesh.size() - std::string(kTerrainMeshSuffix).size());
        mpTerrainBuilder->finish(mpGroundEntity, farmName);
        mpTerrainBuilder->createTerrainOverlay(farmName + "_terrain_grass_overlay");
        std::vector<Tile*> tiles;
        farm->getTerrain()->collectTiles(tiles);
        for (Tile* tile : tiles)
            tile->createPlanIcon();
        reportStep(FBS_TERRAIN);

        // The house comes before the kitchen, which takes its icon position, orientation and door
        // from it.
        buildHouse();
        buildKitchen();
        reportStep(FBS_HOUSE);
        buildSky(farmName);
        reportStep(FBS_SKY_AND_WATER);
        placeNamedNodes();
        addOccluders();
        addNoDodgeAreas();
        setUpTutorial();
        reportStep(FBS_PLACES);
    }
    catch (...)
    {
        // The terrain builder still asks the ground which field sets it took.
        mpTerrainBuilder.reset();
        // The farm goes before the scene, because its house and guests were given nodes of that
        // scene.
        farm.reset();
        mpFarm = nullptr;
        destroyScene();
        throw;
    }
    mpTerrainBuilder.reset();
    QOR::logMessage(QOR::classChannel<FarmBuilder>(), "Building finished", QOR::LL_REPORT);
    return farm;
}

// The callback is optional. The calls lie inside buildFarm's try block, so an exception thrown by
// the callback also takes the farm and the scene down.
void FarmBuilder::reportStep(FarmBuildStep step) const
{
    if (mSettings.stepDone)
        mSettings.stepDone(step);
}

void FarmBuilder::loadScene(const std::string& fileName)
{
    // Set first, as requireNode and the later steps name this file in their messages.
    mSceneFile = fileName;
    Ogre::SceneManager* scene = mSettings.sceneManager;
    if (scene->hasSceneNode(kSceneNodeName))
        QOR_THROW(std::string("A farm scene is loaded already: ") + fileName);
    mpSceneNode = scene->getRootSceneNode()->createChildSceneNode(kSceneNodeName);
    // Passes the builder itself as listener: the callbacks further down run during this call, and
    // buildFarm relies on what they have recorded once it returns.
    SceneFiles::loadScene(fileName, scene, mpSceneNode, this);
}

// Undoes loadScene, also after a load that stopped halfway. A second call finds an empty animation
// list and a null scene node and skips those parts.
void FarmBuilder::destroyScene()
{
    Ogre::SceneManager* scene = mSettings.sceneManager;
    // Ogre keeps animations and their states in the scene manager, not in the nodes, so they would
    // outlive the node tree and clash with the same names at the next load. The tests also cover a
    // name that was recorded twice.
    for (const std::string& animation : mAnimations)
    {
        if (scene->hasAnimationState(animation))
            scene->destroyAnimationState(animation);
        if (scene->hasAnimation(animation))
            scene->destroyAnimation(animation);
    }
    mAnimations.clear();
    if (scene->hasEntity("TerrainOverlay"))
        scene->destroyEntity("TerrainOverlay");
    if (mpSceneNode)
    {
        // Lists the whole tree level by level while the vector grows, hence the index: push_back
        // may invalidate iterators. The objects are destroyed from this list first, because
        // destroying a node merely detaches what hangs on it and would leave the entities in the
        // scene manager.
        std::vector<Ogre::SceneNode*> nodes{mpSceneNode};
        for (std::size_t i = 0; i < nodes.size(); ++i)
        {
            for (Ogre::Node* child : nodes[i]->getChildren())
                nodes.push_back(static_cast<Ogre::SceneNode*>(child));
        }
        for (Ogre::SceneNode* node : nodes)
            OgreUtils::destroyAttachedObjects(node);
        mpSceneNode->removeAndDestroyAllChildren();
        scene->destroySceneNode(mpSceneNode);
        mpSceneNode = nullptr;
    }
    mpGroundEntity = nullptr;
}

// Does not return null: a missing node throws with the node's name and the scene file, so callers
// use the result directly.
Ogre::SceneNode* FarmBuilder::requireNode(const std::string& name) const
{
    if (!mSettings.sceneManager->hasSceneNode(name))
        QOR_THROW("Scene node not found: " + name + " (" + mSceneFile + ")");
    return mSettings.sceneManager->getSceneNode(name);
}

void FarmBuilder::buildHouse()
{
    Farm& farm = *mpFarm;
    const Scenario& scenario = farm.getScenario();
    // Handed to the farm, which owns it, before any node is looked up. A missing node then throws
    // without leaking the house, since buildFarm deletes the farm.
    Building* house = new Building;
    farm.setBuilding(house);
    house->setFarm(&farm);
    house->setModelName(scenario.getHouseModelName());
    house->setNode(requireNode(scenario.getHouseNodeName()));
    house->setLineupNode(requireNode("lineup"));
    house->setPlaygroundNode(requireNode("playground"));
    house->loadLayout();
    if (mpInterface)
    {
        mpInterface->addPickable(house, kHousePickLayer);
        mpInterface->addPickable(house->getScaffold(), kHousePickLayer);
    }
}

// Needs a finished buildHouse. The kitchen itself already exists in the farm; what is added here
// is its picking, its workplace, the job icon and the entrance that ties it to the paths.
void FarmBuilder::buildKitchen()
{
    Farm& farm = *mpFarm;
    Building* house = farm.getBuilding();
    Kitchen* kitchen = farm.getKitchen();
    QOR_ASSERT(kitchen);
    if (mpInterface)
        mpInterface->addPickable(kitchen, kHousePickLayer);
    house->getPart(1)->addListener(kitchen);

    Workplace* workplace = farm.getWorkManager()->createWorkplace(Workplace::WT_KITCHEN, nullptr);
    kitchen->setWorkplace(workplace);
    // The quarter turn is on the right of the product, so it is made about the house's own upright
    // axis: for a house turned by 30 degrees the icon stands at 120.
    workplace->placeJobIcon(house->getKitchenJobIconPosition(),
                            house->getOrientation() * Ogre::Quaternion(kKitchenIconTurn, Ogre::Vector3::UNIT_Y));
    const Ogre::Vector3& door = house->getDoorEntry();
    // The navigation graph is flat, so the door's x and z become the node's two coordinates and
    // its height is dropped. The smart pointer frees the node if the link below fails.
    std::unique_ptr<NavNode> node(new NavNode(Ogre::Vector2(door.x, door.z), NNK_ENTRANCE));
    // The result counts the links made. With none, no route could lead to the kitchen, so the
    // scene is refused now and not when a worker first tries to go there.
    if (farm.getTerrain()->getNavGraph().connectNode(node.get(), NNK_PATH, kKitchenEntryLinkDistance) == 0)
        QOR_THROW("The kitchen's entrance reaches no path: " + mSceneFile);
    // The entry takes the node over, hence the release.
    workplace->addEntry(new Entry(node.release(), house->getOrientation(), 1.0f, Ogre::Vector2::ZERO));
}

// Besides the sky this loads the flower beds and water areas, which belong to the farm's files,
// and then the ponds and bushes, which the scenario lists by area.
void FarmBuilder::buildSky(const std::string& farmName)
{
    Farm& farm = *mpFarm;
    // Loaded before the sun is set up, as they hold the sun's colours.
    farm.getEnvironmentDefinitions()->loadDefinitions(mSettings.dataPath);
    farm.getEnvironment()->getSun().init();
    farm.getFlowerBedManager()->loadFlowerBeds(farmName);
    farm.getWaterAreaManager()->loadWaterAreas(farmName);
    std::vector<FishpondRecord> ponds;
    for (const std::unique_ptr<ScenarioArea>& area : farm.getScenario().getAreas())
    {
        // The record wants the pair's second value before its first. Areas without a pond are
        // passed over.
        if (const ScenarioFishpond* pond = area->getFishpond())
            ponds.push_back(FishpondRecord{area->getId(), pond->second, pond->first});
    }
    std::vector<BushesRecord> records;
    for (const std::unique_ptr<ScenarioArea>& area : farm.getScenario().getAreas())
    {
        const ScenarioBushes* bushes = area->getBushes();
        if (!bushes)
            continue;
        BushesRecord record;
        record.areaId = area->getId();
        record.nodeName = bushes->name;
        for (const std::pair<std::string, int>& cluster : bushes->bushes)
            record.clusters.push_back(BushCluster{cluster.first, cluster.second});
        records.push_back(record);
    }
    try
    {
        farm.getFishpondManager()->createFishponds(ponds);
        farm.getBushesManager()->createBushes(records);
    }
    catch (const QOR::Exception& e)
    {
        // Cuts the source location off the message so that the scene file can follow the reason
        // itself: "No node\nThrown in x" becomes "No node (valley.scene)". Without that marker,
        // find gives npos and the whole text is kept.
        const std::string text = e.what();
        QOR_THROW(text.substr(0, text.find("\nThrown in ")) + " (" + mSceneFile + ")");
    }
}

void FarmBuilder::placeNamedNodes()
{
    Farm& farm = *mpFarm;
    PropManager& props = *farm.getPropManager();
    PropPlace* eating = props.addPropPlace(PPT_EATING, requireNode("foodplate_eat"));
    props.registerPlace(eating, true, requireNode("foodplate_eat_jobicon"));
    props.createProp("well", requireNode("well"));
    PropPlace* baby = props.addPropPlace(PPT_BABY, requireNode("babyspot"));
    props.registerPlace(baby, true, requireNode("babyspot_jobicon"));

    // The labourer grades are passed as plain pointers. The scenario owns them, and the farm's
    // teardown removes the guests before the scenario state that holds it.
    GuestManager& guests = *farm.getGuestManager();
    guests.setSignNode(requireNode(kGuestSignNode));
    for (int spot = 1; spot <= kGuestSpots; ++spot)
        guests.addSpawnNode(requireNode("guest_" + std::to_string(spot)));
    // The scenario's labourers, each grade at its spot; they have spots only now.
    for (const std::unique_ptr<LabourerGrade>& grade : farm.getScenario().getLabourerGrades())
        guests.addGrade(grade.get());
}

// Counts up from "dummyOccluder_01" and stops at the first missing number: with 01, 02 and 04 in
// the scene, 04 is not used. Without an occlusion manager nothing is made; otherwise the manager
// takes each occluder over.
void FarmBuilder::addOccluders()
{
    OcclusionManager* occlusion = OcclusionManager::singlePtr();
    for (int i = 1;; ++i)
    {
        const std::string name = "dummyOccluder_" + twoDigits(i);
        if (!mSettings.sceneManager->hasSceneNode(name))
            break;
        if (!occlusion)
            continue;
        std::unique_ptr<DummyOccluder> occluder(new DummyOccluder);
        occluder->setFromNode(mSettings.sceneManager->getSceneNode(name));
        occlusion->addDummyOccluder(occluder.release());
    }
}

// Uses the same numbering as the occluders, so a gap ends the search here too.
void FarmBuilder::addNoDodgeAreas()
{
    Terrain& ground = *mpFarm->getTerrain();
    for (int i = 1;; ++i)
    {
        const std::string name = "nododge_" + twoDigits(i);
        if (!mSettings.sceneManager->hasSceneNode(name))
            break;
        const Ogre::SceneNode* node = mSettings.sceneManager->getSceneNode(name);
        // The position is in world space, whereas the radius is the node's own x scale: moving a
        // parent node shifts the circle, but scaling the parent does not widen it.
        const Ogre::Vector3& at = node->_getDerivedPosition();
        const float radius = node->getScale().x;
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // radii.
        if (!(radius > 0.0f))
            QOR_THROW("The area without dodging " + name + " has no radius: " + mSceneFile);
        ground.addCircleArea(new Coll::CircleArea(Ogre::Vector2(at.x, at.z), radius));
    }
}

// Two settings act here: makeTutorial decides whether the farm has a tutorial at all and may
// itself return none, while the tutorial flag decides just whether the lessons are read. A farm
// can thus have a tutorial without lessons.
void FarmBuilder::setUpTutorial()
{
    if (!mSettings.makeTutorial)
        return;
    Farm& farm = *mpFarm;
    farm.setTutorial(mSettings.makeTutorial(*farm.getState()));
    FarmTutorial* tutorial = farm.getTutorial();
    if (!tutorial)
        return;
    tutorial->setWidgetsManager(mpInterface ? mpInterface->getTutorialWidgetsManager() : nullptr);
    if (mSettings.tutorial)
        tutorial->loadLessons(mSettings.dataPath + kTutorialFile);
}

// Scene callbacks

void FarmBuilder::onSceneNodeCreated(Ogre::SceneNode* node)
{
    // The terrain builder exists only while buildFarm runs.
    if (mpTerrainBuilder)
        mpTerrainBuilder->onNodeCreated(node);
}

// Recognises the ground by the end of its mesh name. The name must be longer than the suffix, so a
// bare "_terrain.mesh" is not taken and the farm's name cannot come out empty. If several entities
// match, the last one created counts.
void FarmBuilder::onEntityCreated(Ogre::Entity* entity)
{
    const std::string& mesh = entity->getMesh()->getName();
    const std::string suffix = kTerrainMeshSuffix;
    if (mesh.size() > suffix.size() && mesh.compare(mesh.size() - suffix.size(), suffix.size(), suffix) == 0)
        mpGroundEntity = entity;
}

void FarmBuilder::onNodeAnimationStateCreated(Ogre::SceneNode*, Ogre::AnimationState* state)
{
    mAnimations.push_back(state->getAnimationName());
}

// "building_red.mesh" gives false and "well.mesh" gives true. A name shorter than the prefix is
// compared as far as it goes, so "build" counts as different and is loaded.
bool FarmBuilder::shouldLoadModelFile(const std::string& fileName)
{
    return fileName.compare(0, std::string(kBuildingModelPrefix).size(), kBuildingModelPrefix) != 0;
}

// Start-up

std::vector<std::pair<int, int>> FarmBuilder::parseTilePieces(const std::string& tiles, const std::string& file)
{
    // Reads pairs of digits split by ";": "12;13;" gives (1,2) and (1,3), each coordinate being 0
    // to 9. Empty pieces are skipped, but a text without any tile throws, so callers get at least
    // one pair.
    std::vector<std::pair<int, int>> coords;
    std::size_t begin = 0;
    while (begin <= tiles.size())
    {
        std::size_t end = tiles.find(';', begin);
        if (end == std::string::npos)
            end = tiles.size();
        const std::string piece = tiles.substr(begin, end - begin);
        begin = end + 1;
        if (piece.empty())
            continue;
        if (piece.size() != 2 || !isDigit(piece[0]) || !isDigit(piece[1]))
            QOR_THROW("Failed to parse: " + tiles + " (the tile \"" + piece + "\" is not two digits, in " + file + ")");
        coords.emplace_back(piece[0] - '0', piece[1] - '0');
    }
    if (coords.empty())
        QOR_THROW("Failed to parse: " + tiles + " (no tile, in " + file + ")");
    return coords;
}

// For a farm that starts afresh; a saved one goes through Farm::load instead. The state must start
// up before its house level is read.
void FarmBuilder::startUp()
{
    QOR_ASSERT(mpFarm);
    QOR::logMessage(QOR::classChannel<FarmBuilder>(), "Scenario start up", QOR::LL_REPORT);
    Farm& farm = *mpFarm;
    ScenarioState& state = *farm.getState();
    state.startUp();
    farm.getBuilding()->setLevel(state.getHouseLevel());
    placeAreaContents();
    farm.getAreaManager()->createAreas();
}

void FarmBuilder::placeAreaContents()
{
    Farm& farm = *mpFarm;
    Terrain& ground = *farm.getTerrain();
    // Everything is looked up before the first content is made: a fault leaves the farm as built.
    std::vector<std::pair<const ScenarioContentEntry*, std::vector<Tile*>>> contents;
    std::vector<std::pair<Tile*, int>> wildLand;
    for (const std::unique_ptr<ScenarioArea>& area : farm.getScenario().getAreas())
    {
        // An unlocked area gets its listed contents, a locked one its wild tiles; neither gets
        // both.
        if (area->isUnlockedAtStart())
        {
            for (const std::unique_ptr<ScenarioContentEntry>& entry : area->getContentEntries())
            {
                std::vector<Tile*> tiles;
                for (const std::pair<int, int>& xy : parseTilePieces(entry->name, mScenarioFile))
                {
                    Tile* tile = ground.getTile(area->getId(), xy.first, xy.second);
                    if (!tile)
                        QOR_THROW("Tile for built content not found! coords: " + std::to_string(xy.first) +
                                  std::to_string(xy.second) + " (area " + std::to_string(area->getId()) + ", " +
                                  mScenarioFile + ")");
                    tiles.push_back(tile);
                }
                // The attribute may be missing, and then createContent makes the plans without
                // properties. A name that is given must be a known content type.
                const auto content = entry->attributes.find("content");
                if (content != entry->attributes.end() && !GameDesignData::single().findContentType(content->second))
                    QOR_THROW("Can't find content: " + content->second + " (" + mScenarioFile + ")");
                contents.emplace_back(entry.get(), tiles);
            }
            continue;
        }
        for (const std::unique_ptr<ScenarioWildTile>& wild : area->getWildTiles())
        {
            Tile* tile = ground.getTile(area->getId(), wild->x, wild->y);
            if (!tile)
                QOR_THROW("Tile to place wild not found:  fid:" + std::to_string(area->getId()) + " x:" +
                          std::to_string(wild->x) + " y:" + std::to_string(wild->y) + " (" + mScenarioFile + ")");
            wildLand.emplace_back(tile, wild->kind);
        }
    }

    for (const auto& content : contents)
        createContent(*content.first, content.second);
    // Each wild tile becomes a plan of its own with its own properties, unlike a content entry,
    // whose tiles are passed to createPlans together.
    for (const std::pair<Tile*, int>& wild : wildLand)
    {
        TileContentProperties* properties = new TileContentProperties;
        properties->mWildVariant = wild.second;
        farm.getTileContentManager()->createPlans({wild.first}, TC_WILD, properties, true);
    }
}

// A count of zero or less leaves the corral empty. An unsuitable species, an unknown type or a
// count above the capacity throws before the first animal is made.
void FarmBuilder::stockCorral(const ScenarioContentEntry& entry, Corral& corral, const std::string& animal, int count)
{
    if (count <= 0)
        return;
    const auto refuse = [&](const std::string& why) {
        QOR_THROW(why + " for the corral at " + entry.name + " (" + mScenarioFile + ")");
    };
    // The species is the content type's name up to its variant: "cow_brown" is a cow.
    const std::string species = animal.substr(0, animal.find('_'));
    // Relies on refuse throwing: the lines after each refusal assume that the test was passed.
    if (species != "cow" && species != "horse" && species != "sheep")
        refuse("No corral animal " + QOR::clipText(animal));
    if (!GameDesignData::single().findContentType(animal))
        refuse("No content type " + QOR::clipText(animal));
    if (count > corral.getCapacity(species))
        refuse(std::to_string(count) + " " + species + " above the capacity " +
               std::to_string(corral.getCapacity(species)));
    AnimalFactory* factory = mpFarm->getAnimalManager()->getFactory();
    // The factory gets the full name, not the species, so that the variant is kept. An animal that
    // cannot be placed costs a warning and the loop goes on, so the corral may start with fewer
    // than the count.
    for (int i = 0; i < count; ++i)
        if (!factory->createAnimalOfSpecies(mpFarm->getPicking(), corral.getPlan(), animal))
            QOR::logMessage(QOR::classChannel<FarmBuilder>(),
                            "No room for a starting " + animal + " in the corral at " + entry.name, QOR::LL_WARNING);
}

void FarmBuilder::createContent(const ScenarioContentEntry& entry, const std::vector<Tile*>& tiles)
{
    // Returns null for a missing attribute, which keeps "not given" apart from an empty or zero
    // value. The pointer leads into the entry's own map.
    const auto value = [&entry](const char* key) -> const std::string* {
        const auto it = entry.attributes.find(key);
        return it == entry.attributes.end() ? nullptr : &it->second;
    };
    std::unique_ptr<TileContentProperties> properties;
    if (const std::string* content = value("content"))
    {
        properties.reset(new TileContentProperties);
        properties->setItemByName(*content);
    }
    const std::vector<TileContentPlan*> plans =
        mpFarm->getTileContentManager()->createPlans(tiles, entry.type, properties.release(), true);
    TileContent* content = plans.front()->getContent();
    QOR_ASSERT(content);

    // The scenario reader keeps both on the fitness scale.
    if (const std::string* maxFitness = value("maxfitness"))
        content->initFitness(leadingNumber(*maxFitness));
    // Applied after the maximum, so that a given fitness has the last word over whatever
    // initFitness set.
    if (const std::string* fitness = value("fitness"))
        content->setFitness(leadingNumber(*fitness));
    // The casts below rest on createPlans having made content of the entry's type.
    switch (entry.type)
    {
    case TC_PATCH:
        if (const std::string* weed = value("weed"))
        {
            if (XmlUtils::isTrue(weed->c_str()))
                static_cast<Patch*>(content)->makeWeedy();
        }
        break;
    case TC_ORCHARD:
        if (const std::string* stage = value("stage"))
        {
            const int number = leadingNumber(*stage);
            if (number < 0)
                QOR_THROW("A negative tree stage " + *stage + " for the orchard at " + entry.name + " (" +
                          mScenarioFile + ")");
            static_cast<Orchard*>(content)->setTreeStage(number);
        }
        break;
    case TC_CORRAL:
        if (const std::string* animal = value("animal"))
        {
            // A missing count means one animal, whereas "0" means none.
            const std::string* count = value("count");
            stockCorral(entry, *static_cast<Corral*>(content), *animal, count ? leadingNumber(*count) : 1);
        }
        break;
    case TC_COOP:
        if (const std::string* eggs = value("eggs"))
        {
            // "0" is passed on as a fixed count of zero, while a missing attribute leaves the
            // coop's eggs untouched.
            const int number = leadingNumber(*eggs);
            if (number < 0)
                QOR_THROW("A negative egg count " + *eggs + " for the coop at " + entry.name + " (" + mScenarioFile +
                          ")");
            static_cast<Coop*>(content)->setFixedEggs(number);
        }
        break;
    default:
        break;
    }
}

} // namespace Game
