/*
 * Gives homes their guids, sets up the yards their animals live in and answers questions about
 * those animals. Yard access runs through one shared pointer, gHomeYards: the queries treat null
 * as "no animals", while getAnimalYard and the set-up methods assert on it. Set-up stores the
 * shape first, then passes it to the yard side as a boundary; a corral also gets a walking grid
 * built from its tile corners. The counts, species and prices are gathered afresh from the yard on
 * each call, so nothing here has to be kept in step when animals come or go. The guid counter is
 * shared by all homes and moves past restored guids.
 */
#include "game/content/AnimalHome.h"

#include "game/content/AnimalHomeYards.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentPlan.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Game
{

namespace
{
/// The guid of the next home; 0 is never given, so a traits record of 0 names no home.
uint32_t gNextHomeGuid = 1;
/// The animal side of every home, or null.
AnimalHomeYards* gHomeYards = nullptr;

/** Squared ground distance by which a corner of a corral may fall short of
    the farthest one and still count as outer. Tiles are whole units wide,
    so the next corners inward lie many square units nearer. */
const float kCorralCornerSlack = 0.5f;
/// What a side's length may fall short of a whole number by rounding and still count as whole.
const float kCorralLengthSlack = 0.01f;
/// Grid nodes nearer than this are neighbours: the four beside and the four across.
const float kCorralGridReach = std::sqrt(2.0f) + 0.01f;

// Returns the counter and then advances it. After 4294967295 has been given the counter wraps to
// 0, and the next call asserts.
uint32_t takeHomeGuid()
{
    QOR_ASSERT_MSG(gNextHomeGuid != 0, "home guids exhausted");
    return gNextHomeGuid++;
}

// Being noreturn, it lets the base operations that have a return type end without a return
// statement.
[[noreturn]] void homeOperationNotProvided(const char* operation)
{
    QOR_THROW(operation);
}

// Ground points drop the height: world x stays x, and world z becomes the y of the 2D vector.
Ogre::Vector2 groundOf(const Ogre::Vector3& point)
{
    return Ogre::Vector2(point.x, point.z);
}
} // namespace

AnimalHome::AnimalHome() : mGuid(takeHomeGuid()) {}

// The walking grid and its route manager are shared with the other home, not duplicated. They are
// copied as a pair because the route manager points into that same graph. The guid is new, so the
// other home's yard and animals are not taken over.
AnimalHome::AnimalHome(const AnimalHome& other)
    : mpNavGraph(other.mpNavGraph)
    , mpRouteManager(other.mpRouteManager)
    , mBusy(other.mBusy)
    , mGuid(takeHomeGuid())
    , mBorderPoints(other.mBorderPoints)
    , mTileCenters(other.mTileCenters)
    , mHeight(other.mHeight)
    , mOrientation(other.mOrientation)
    , mAreTileCentersSet(other.mAreTileCentersSet)
    , mAreBorderPointsSet(other.mAreBorderPointsSet)
    , mIsHeightSet(other.mIsHeightSet)
    , mIsOrientationSet(other.mIsOrientationSet)
    , mFreeCoopPlaces(other.mFreeCoopPlaces)
{
}

AnimalHome::~AnimalHome() = default;

void AnimalHome::setNavGraph(std::shared_ptr<NavGraph> pNavGraph)
{
    // The old route manager goes before the graph it points into.
    mpRouteManager.reset();
    // The route manager gets only a plain pointer to the graph, so this shared pointer has to keep
    // the graph alive as long as the manager is in use.
    mpNavGraph = std::move(pNavGraph);
    // A null graph leaves the home with neither grid nor route manager.
    if (!mpNavGraph)
        return;
    mpRouteManager = std::make_shared<RouteManager>();
    mpRouteManager->setNavGraph(mpNavGraph.get());
}

// --- What the kinds of home provide --------------------------------------

CorralManger* AnimalHome::onAskForCorralManger(const Ogre::Vector2&)
{
    homeOperationNotProvided("onAskForCorralManger");
}

void AnimalHome::onLeaveCorralManger(CorralManger*)
{
    homeOperationNotProvided("onLeaveCorralManger");
}

Ogre::Quaternion AnimalHome::getCoopLadderOrientation() const
{
    homeOperationNotProvided("getCoopLadderOrientation");
}

Ogre::Vector2 AnimalHome::getCoopLadderPosition() const
{
    homeOperationNotProvided("getCoopLadderPosition");
}

Ogre::Quaternion AnimalHome::getCoopFenceOrientation() const
{
    homeOperationNotProvided("getCoopFenceOrientation");
}

Ogre::Vector2 AnimalHome::getCoopFencePosition() const
{
    homeOperationNotProvided("getCoopFencePosition");
}

void AnimalHome::startVisit(CorralVisitor*)
{
    homeOperationNotProvided("startVisit");
}

void AnimalHome::endVisit(CorralVisitor*)
{
    homeOperationNotProvided("endVisit");
}

Animal* AnimalHome::getAnimalToMaintain()
{
    homeOperationNotProvided("getAnimalToMaintain");
}

void AnimalHome::takeCoopPlace()
{
    // Checked before the decrement, so a refused call leaves the count as it was.
    if (mFreeCoopPlaces <= 0)
        QOR_THROW("takeCoopPlace");
    --mFreeCoopPlaces;
}

// --- The animals ---------------------------------------------------------

bool AnimalHome::hasAnimals() const
{
    return getAnimalCount() > 0;
}

// Only looks the yard up and makes none, unlike the set-up methods, which use getOrCreateYard. A
// missing animal side fails the same assertion as a missing yard.
AnimalYard* AnimalHome::getAnimalYard() const
{
    AnimalYard* pAnimalYard = gHomeYards ? gHomeYards->findYard(*this) : nullptr;
    QOR_ASSERT_MSG(pAnimalYard, "pAnimalYard");
    return pAnimalYard;
}

// Does not clear the vector first, so callers that want only this home's animals pass an empty
// one.
void AnimalHome::collectAnimals(std::vector<Animal*>& animals, bool withTraitsOnly) const
{
    if (!gHomeYards)
        return;
    if (const AnimalYard* yard = gHomeYards->findYard(*this))
        gHomeYards->collectAnimals(*yard, animals, withTraitsOnly);
}

int AnimalHome::getAnimalCount() const
{
    std::vector<Animal*> animals;
    // False also counts the animals without traits, which getSpeciesName and getAnimalsValue leave
    // out.
    collectAnimals(animals, false);
    return static_cast<int>(animals.size());
}

bool AnimalHome::getSpeciesName(std::string& species) const
{
    std::vector<Animal*> animals;
    collectAnimals(animals, true);
    HomeAnimalTraits traits;
    // The list can hold animals only if gHomeYards was set, so the loop uses the pointer without a
    // check. If no traits can be read, the caller's string stays unchanged.
    for (const Animal* animal : animals)
    {
        if (gHomeYards->readTraits(*animal, traits))
        {
            species = traits.species;
            return true;
        }
    }
    return false;
}

const std::vector<Animal*>& AnimalHome::getCoopFlockAnimals() const
{
    const AnimalYard* yard = getAnimalYard();
    const std::vector<Animal*>* pAnimalGroup = nullptr;
    // The order is the priority. With no hens and three ducks the duck list is returned and
    // "turkey" is never asked for; with all three empty the result is the empty turkey list, not
    // null. The reference is to the yard side's own list.
    for (const char* group : {"hen", "duck", "turkey"})
    {
        pAnimalGroup = gHomeYards->findGroupAnimals(*yard, group);
        QOR_ASSERT(pAnimalGroup);
        if (!pAnimalGroup->empty())
            break;
    }
    return *pAnimalGroup;
}

int AnimalHome::getAnimalsValue() const
{
    std::vector<Animal*> animals;
    collectAnimals(animals, true);
    int value = 0;
    HomeAnimalTraits traits;
    for (const Animal* animal : animals)
        if (gHomeYards->readTraits(*animal, traits))
            value += GameDesignData::single().getContentType(traits.typeName)->price;
    return value;
}

// --- Corral helpers --------------------------------------------------------

const AnimalHome& AnimalHome::corralHome(const TileContent* pTileContent)
{
    QOR_ASSERT_MSG(pTileContent, "pTileContent");
    QOR_ASSERT_MSG(pTileContent->getType() == TC_CORRAL, "pTileContent->getType() == TC_CORRAL");
    // A cast sideways: the content and the home are two bases of one corral object, so only a
    // dynamic_cast can get from one to the other.
    const AnimalHome* pAnimalHome = dynamic_cast<const AnimalHome*>(pTileContent);
    QOR_ASSERT_MSG(pAnimalHome, "pAnimalHome");
    return *pAnimalHome;
}

// Does not check the content itself; its callers pass it through corralHome first.
int AnimalHome::corralCapacity(const TileContent* pTileContent, const std::string& species)
{
    return GetMaxAnimals(species, pTileContent->getTileCount());
}

bool AnimalHome::getCorralAnimalCount(const TileContent* pTileContent, int& count)
{
    count = corralHome(pTileContent).getAnimalCount();
    return true;
}

// Without a readable species there is no capacity to compare with, so n is not looked at.
// Otherwise the limit is inclusive: with a capacity of 10 and 8 animals, n = 2 gives 10 >= 10 and
// fits, while n = 3 does not.
bool AnimalHome::corralHasRoom(const TileContent* pTileContent, int n)
{
    const AnimalHome& home = corralHome(pTileContent);
    std::string species;
    if (!home.getSpeciesName(species))
        return true;
    return corralCapacity(pTileContent, species) >= n + home.getAnimalCount();
}

bool AnimalHome::corralAcceptsSpecies(const TileContent* pTileContent, const std::string& species)
{
    std::string kept;
    // The name is compared only after getSpeciesName has filled it; an empty corral ends the test
    // at the first half.
    return !corralHome(pTileContent).getSpeciesName(kept) || kept == species;
}

bool AnimalHome::getCorralCapacity(const TileContent* pTileContent, int& capacity)
{
    std::string species;
    // On false the caller's capacity is left untouched.
    if (!corralHome(pTileContent).getSpeciesName(species))
        return false;
    capacity = corralCapacity(pTileContent, species);
    return true;
}

bool AnimalHome::corralHasNoMale(const TileContent* pTileContent)
{
    std::vector<Animal*> animals;
    corralHome(pTileContent).collectAnimals(animals, true);
    HomeAnimalTraits traits;
    // An animal whose traits cannot be read does not count as male, and an empty corral gives
    // true.
    for (const Animal* animal : animals)
        if (gHomeYards->readTraits(*animal, traits) && traits.male)
            return false;
    return true;
}

// --- Set-up and life -------------------------------------------------------

AnimalHomeYards& AnimalHome::yards()
{
    AnimalHomeYards* pYards = gHomeYards;
    QOR_ASSERT(pYards);
    return *pYards;
}

void AnimalHome::removeYard()
{
    yards().removeYard(*this);
}

void AnimalHome::updateBoundary()
{
    AnimalHomeYards& animals = yards();
    // Makes the yard when there is none; the border points must have been set before.
    animals.buildPolygonBoundary(*animals.getOrCreateYard(*this), getBorderPoints());
}

void AnimalHome::addButterflyGroup()
{
    AnimalHomeYards& animals = yards();
    // A null list means that the group does not exist, while an existing group without animals
    // gives an empty list.
    AnimalYard& yard = *animals.getOrCreateYard(*this);
    // A bed that is laid out again keeps its one group.
    if (!animals.findGroupAnimals(yard, "butterfly"))
        animals.addGroup(yard, "butterfly");
    animals.setAnimalsVisible(yard, true);
}

void AnimalHome::spawnButterflies(int count)
{
    AnimalHomeYards& animals = yards();
    AnimalYard& yard = *animals.getOrCreateYard(*this);
    if (!animals.findGroupAnimals(yard, "butterfly"))
        animals.addGroup(yard, "butterfly");
    // Adds to the butterflies already there. With a count of 0 no animal is made, but the group
    // and the boundary still are.
    for (int i = 0; i < count; ++i)
        animals.addNewAnimal(yard, "butterfly", "");
    updateBoundary();
}

void AnimalHome::populateWaterArea()
{
    mFreeCoopPlaces = 0;
    AnimalHomeYards& animals = yards();
    AnimalYard& yard = *animals.getOrCreateYard(*this);
    // Only the group numbers of the fish and the big fish are kept, because addHunting below needs
    // them.
    const int fish = animals.addGroup(yard, "fish");
    animals.addGroup(yard, "butterfly");
    const int bigFish = animals.addGroup(yard, "bigFish");
    animals.buildPolygonBoundary(yard, getBorderPoints());

    const int kFish = 10;
    const int kButterflies = 5;
    for (int i = 0; i < kFish; ++i)
        animals.addNewAnimal(yard, "fish", "general");
    for (int i = 0; i < kButterflies; ++i)
        animals.addNewAnimal(yard, "butterfly", "");
    animals.addNewAnimal(yard, "bigFish", "");

    // The hunter comes first and the prey second, as with the hens and chickens of a coop.
    animals.addHunting(yard, bigFish, fish);
    animals.setAnimalsVisible(yard, true);
}

Tile* AnimalHome::firstTile(const TileContent* pContent)
{
    const TileContentPlan* pTileContentPlan = pContent->getPlan();
    QOR_ASSERT(pTileContentPlan);
    // The empty test comes first because front() on an empty vector is undefined; an empty plan
    // then ends in the assertion.
    Tile* pTile = pTileContentPlan->getTiles().empty() ? nullptr : pTileContentPlan->getTiles().front();
    QOR_ASSERT(pTile);
    return pTile;
}

float AnimalHome::modelHeight(const TileContent* pContent)
{
    const Ogre::SceneNode* pNode = pContent->getNode();
    QOR_ASSERT(pNode);
    return pNode->_getDerivedPosition().y;
}

void AnimalHome::buildCoopYard(TileContent* pCoop)
{
    // The caller passes the same object seen as a tile content; the cast brings it back to its
    // home side so that the addresses can be compared.
    QOR_ASSERT_MSG(pCoop && dynamic_cast<AnimalHome*>(pCoop) == this, "pCoop is this home");
    const Tile* tile = firstTile(pCoop);
    setOrientation(tile->getNode()->_getDerivedOrientation());
    setTileCenters({groundOf(tile->getNode()->_getDerivedPosition())});
    setHeight(modelHeight(pCoop));

    AnimalHomeYards& animals = yards();
    AnimalYard& yard = *animals.getOrCreateYard(*this);
    const int hens = animals.addGroup(yard, "hen");
    animals.addGroup(yard, "turkey");
    animals.addGroup(yard, "duck");
    const int chickens = animals.addGroup(yard, "chicken");
    // Reads the centre and orientation stored above, so those setters have to run first.
    animals.buildCoopBoundary(yard, mTileCenters.front(), mOrientation, kTileSize);
    animals.addHunting(yard, hens, chickens);
    // The flock is placed afterwards and shown once the coop stands.
    animals.setAnimalsVisible(yard, false);
}

void AnimalHome::buildCorralYard(TileContent* pCorral)
{
    QOR_ASSERT_MSG(pCorral && dynamic_cast<AnimalHome*>(pCorral) == this, "pCorral is this home");
    const Tile* tile = firstTile(pCorral);
    // The plan can be used unchecked here, since firstTile has already asserted it.
    const std::vector<Tile*>& tiles = pCorral->getPlan()->getTiles();
    setOrientation(tile->getNode()->_getDerivedOrientation());
    std::vector<Ogre::Vector2> centres;
    TileContentPlan::getTilePositions2D(tiles, &centres);
    setTileCenters(centres);
    setHeight(modelHeight(pCorral));

    AnimalHomeYards& animals = yards();
    AnimalYard& yard = *animals.getOrCreateYard(*this);
    // The yard may be left from an earlier build, so it is cleared before the groups are added
    // again.
    animals.clearYard(yard);
    for (const char* group : {"cow", "horse", "sheep"})
        animals.addGroup(yard, group);
    animals.buildBoundaryAroundPoints(yard, mTileCenters, mOrientation, kTileSize);

    std::shared_ptr<NavGraph> grid = std::make_shared<NavGraph>();
    buildCorralGrid(*grid, tiles);
    // The graph is handed over once it is filled. This replaces the former graph and route
    // manager, so pointers taken earlier from getNavGraph or getRouteManager must not be used
    // after a rebuild.
    setNavGraph(grid);

    animals.setAnimalsVisible(yard, true);
}

// Finds the rectangle's four corners, takes one as the origin with its two sides as axes, and lays
// the nodes along them, so the rectangle may be turned at any angle. A single tile of 6 by 6 gives
// 5 by 5 nodes, at 1 to 5 units along each side.
void AnimalHome::buildCorralGrid(NavGraph& graph, const std::vector<Tile*>& tiles)
{
    // The corners of every tile on the ground; the four outer ones are the
    // farthest from the middle of the tiles.
    std::vector<Ogre::Vector2> corners;
    Ogre::Vector2 middle = Ogre::Vector2::ZERO;
    for (const Tile* tile : tiles)
    {
        middle += groundOf(tile->getNode()->_getDerivedPosition());
        for (int corner = 0; corner < 4; ++corner)
            corners.push_back(groundOf(tile->getCorner(corner)));
    }
    // Without tiles the division is skipped, and the corner assertion below then fails.
    if (!tiles.empty())
        middle /= static_cast<float>(tiles.size());
    float farthest = 0.0f;
    for (const Ogre::Vector2& corner : corners)
        farthest = std::max(farthest, corner.squaredDistance(middle));
    // For two tiles forming 12 by 6 the outer corners lie at a squared distance of 36 + 9 = 45
    // from the middle and the shared ones at 9, so the limit of 44.5 keeps four. Three tiles in an
    // L keep only two corners and fail the assertion.
    corners.erase(std::remove_if(corners.begin(), corners.end(),
                                 [&](const Ogre::Vector2& corner) {
                                     return corner.squaredDistance(middle) < farthest - kCorralCornerSlack;
                                 }),
                  corners.end());
    QOR_ASSERT_MSG(corners.size() == 4, "corners.size() == 4");

    // From the first corner: the one across is the farthest, the other two end its sides.
    const Ogre::Vector2& c0 = corners[0];
    const float d1 = c0.distance(corners[1]);
    const float d2 = c0.distance(corners[2]);
    const float d3 = c0.distance(corners[3]);
    // In a rectangle the diagonal is longer than either side. With distances of 12, 13.4 and 6 to
    // corners 1, 2 and 3, corner 2 lies across and corners 1 and 3 end the sides. The starting
    // values cover the case where corner 3 is farthest.
    int across = 3;
    int sideA = 1;
    int sideB = 2;
    if (d1 >= d2 && d1 >= d3)
    {
        across = 1;
        sideA = 3;
        sideB = 2;
    }
    else if (d2 >= d3)
    {
        across = 2;
        sideA = 1;
        sideB = 3;
    }
    const Ogre::Vector2 alongA = corners[sideA] - c0;
    const Ogre::Vector2 alongB = corners[sideB] - c0;
    const Ogre::Vector2 u = alongA.normalisedCopy();
    const Ogre::Vector2 v = alongB.normalisedCopy();
    // The conversion cuts off the fraction, so a side of 6 measured as 5.9999 would give 4 nodes
    // without the slack; with it the result is 5.
    const int nu = static_cast<int>(alongA.length() - 1.0f + kCorralLengthSlack);
    const int nv = static_cast<int>(alongB.length() - 1.0f + kCorralLengthSlack);
    // Half of what is left between the last node and the corner across. On a side of 6 the five
    // nodes span 0 to 4, which leaves 2, so each node shifts by 1.
    const Ogre::Vector2 margin =
        (corners[across] - (c0 + u * static_cast<float>(nu - 1) + v * static_cast<float>(nv - 1))) / 2.0f;

    std::vector<NavNode*> grid;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
        {
            grid.push_back(new NavNode(c0 + u * static_cast<float>(i) + v * static_cast<float>(j) + margin, NNK_PATH));
            graph.addNode(grid.back());
        }
    // A second pass, so that the whole grid is in the graph before nodes are joined. The reach of
    // about 1.42 takes in neighbours at 1 and 1.414 but not the next node at 2.
    for (NavNode* node : grid)
        graph.connectNode(node, NNK_PATH, kCorralGridReach);
}

// --- The shape ---------------------------------------------------------------

std::vector<Ogre::Vector2> AnimalHome::getTileCenters() const
{
    QOR_ASSERT_MSG(mAreTileCentersSet, "mAreTileCentersSet");
    return mTileCenters;
}

std::vector<Ogre::Vector2> AnimalHome::getBorderPoints() const
{
    QOR_ASSERT_MSG(mAreBorderPointsSet, "mAreBorderPointsSet");
    return mBorderPoints;
}

void AnimalHome::setTileCenters(const std::vector<Ogre::Vector2>& centres)
{
    mTileCenters = centres;
    // The flag, not the list's size, records that centres were given, so an empty list counts as
    // set too.
    mAreTileCentersSet = true;
}

void AnimalHome::setBorderPoints(const std::vector<Ogre::Vector2>& points)
{
    mBorderPoints = points;
    mAreBorderPointsSet = true;
}

float AnimalHome::getHeight() const
{
    QOR_ASSERT_MSG(mIsHeightSet, "mIsHeightSet");
    return mHeight;
}

// --- The guid ------------------------------------------------------------------

void AnimalHome::restoreGuid(uint32_t guid)
{
    // Replaces the guid taken at construction, which is not handed out again. If the next guid is
    // 5, restoring 9 moves it to 10, while restoring 3 leaves it at 5. Whether another home
    // already has the guid is not checked.
    mGuid = guid;
    if (guid >= gNextHomeGuid)
    {
        // The largest value plus one would wrap the counter to 0, the guid that names no home.
        QOR_ASSERT_MSG(guid != std::numeric_limits<uint32_t>::max(), "guid below the largest");
        gNextHomeGuid = guid + 1;
    }
}

void AnimalHome::resetGuids()
{
    gNextHomeGuid = 1;
}

uint32_t AnimalHome::peekNextGuid()
{
    return gNextHomeGuid;
}

void AnimalHome::setYards(AnimalHomeYards* pYards)
{
    // Takes effect at once for all existing homes, because none keeps a pointer of its own. The
    // object must outlive its use here, or be replaced by null before it goes.
    gHomeYards = pYards;
}

AnimalHomeYards* AnimalHome::getYards()
{
    return gHomeYards;
}

} // namespace Game
