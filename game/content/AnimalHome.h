#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Game
{

class Animal;
class AnimalHomeYards;
class AnimalYard;
class CorralManger;
class ContentTypeInfo;
class CorralVisitor;
class NavGraph;
class RouteManager;
class TileContent;
class Tile;

/** The base of everything that keeps animals in a yard: coops and corrals,
    fields, flower beds with their butterflies and water areas with their
    fish. A home owns none of its animals: they live in the yard that the
    yard manager keeps for it, reached through the animal side's
    AnimalHomeYards. The home gives that yard its shape (tile centres,
    border points, height and orientation) and its groups, offers the coop
    and corral operations that goals and workers use (each kind provides
    its own; the base throws QOR::Exception with the operation's name) and
    counts, values and admits animals for the windows and tools.

    Each home has a guid that the traits of its animals keep, so that a
    loaded farm puts every animal back into its home. A corral also keeps
    the walking grid inside its fence with a route manager over it.
    Main thread only. */
class AnimalHome
{
public:
    /// The side of a tile, and so of a coop's square yard.
    static constexpr float kTileSize = 6.0f;

    virtual ~AnimalHome();

    // What the kinds of home provide; each throws here
    /// A free manger of the corral near the ground position, now taken; null when none is free.
    virtual CorralManger* onAskForCorralManger(const Ogre::Vector2& position);
    /// The animal leaves the corral's manger.
    virtual void onLeaveCorralManger(CorralManger* pCorralManger);
    virtual Ogre::Quaternion getCoopLadderOrientation() const;
    virtual Ogre::Vector2 getCoopLadderPosition() const;
    virtual Ogre::Quaternion getCoopFenceOrientation() const;
    virtual Ogre::Vector2 getCoopFencePosition() const;
    /// A worker starts a visit to the corral.
    virtual void startVisit(CorralVisitor* pCorralVisitor);
    virtual void endVisit(CorralVisitor* pCorralVisitor);
    /// No kind of home provides it.
    virtual Animal* getAnimalToMaintain();

    // What the animal factory tells the kinds of home; nothing here
    /// A new animal of a corral stands in its yard: the corral takes it into its care.
    virtual void onAnimalPlaced(Animal& animal) { (void)animal; }
    /// A coop's flock was made: the coop remembers the content type the player chose.
    virtual void setRememberedContentType(const ContentTypeInfo* pContentType) { (void)pContentType; }

    // The animals
    /// The home's yard holds at least one animal.
    virtual bool hasAnimals() const;
    /// The home's yard (asserts "pAnimalYard").
    AnimalYard* getAnimalYard() const;
    /** Appends the animals of the home's yard, with the flag only those that
        have traits; nothing when the home has no yard. */
    void collectAnimals(std::vector<Animal*>& animals, bool withTraitsOnly) const;
    /// How many animals the yard holds, with traits or without.
    int getAnimalCount() const;
    /// The species of the first animal that has traits; false when none has.
    bool getSpeciesName(std::string& species) const;
    /** The coop's flock: the animals of the "hen" group, or of the "duck"
        group when that is empty, or of the "turkey" group when that is empty
        too. Each group asked for must exist (asserts "pAnimalGroup"). */
    const std::vector<Animal*>& getCoopFlockAnimals() const;
    /// The sum of the content prices of the animals that have traits.
    int getAnimalsValue() const;

    // Corral helpers: each asserts "pTileContent", that it is a TC_CORRAL and "pAnimalHome"
    /// The number of the corral's animals; true.
    static bool getCorralAnimalCount(const TileContent* pTileContent, int& count);
    /** True when the corral is empty or its capacity for its species and
        size takes n more animals. */
    static bool corralHasRoom(const TileContent* pTileContent, int n);
    /// True when the corral is empty or holds that species.
    static bool corralAcceptsSpecies(const TileContent* pTileContent, const std::string& species);
    /// The corral's capacity for its species and size; false for an empty corral.
    static bool getCorralCapacity(const TileContent* pTileContent, int& capacity);
    /// No animal of the corral that has traits is male: it may take a male.
    static bool corralHasNoMale(const TileContent* pTileContent);
    /// The animal mover's one-male rule: as corralHasNoMale.
    static bool corralAnimalsMovable(const TileContent* pTileContent) { return corralHasNoMale(pTileContent); }

    // Set-up and life
    /** Deletes the home's yard with its animals; without a yard it throws
        "AnimalYard doesn't exist for this AnimalHome.". */
    void removeYard();
    /// Rebuilds the yard's boundary as the outline of the border points (asserts "mAreBorderPointsSet").
    void updateBoundary();
    /** Adds a "butterfly" group to the yard, making the yard when there is
        none and the group when it has none yet, and shows every animal. */
    void addButterflyGroup();
    /** Makes count butterflies of any variant, each at a free position of
        the yard (those for which there is none are dropped), then rebuilds
        the boundary. */
    void spawnButterflies(int count);
    /** A water area's fish: no coop places; the groups "fish", "butterfly"
        and "bigFish" within the border points; ten fish, five butterflies and
        a big fish that hunts the fish, each at a free position or dropped;
        every animal shown. */
    void populateWaterArea();
    /** The coop's yard, when the coop is built: the shape of its one tile
        and model, its bird groups (hens hunt chicks) inside the coop's
        fence, its animals hidden until the flock is placed. The coop is
        this home (asserted). */
    void buildCoopYard(TileContent* pCoop);
    /** The corral's yard, when it is built or rebuilt: the shape of its
        tiles and model, empty "cow", "horse" and "sheep" groups inside the
        rectangle around the tiles, a new walking grid with its route manager,
        every animal shown. The corral is this home (asserted). */
    void buildCorralYard(TileContent* pCorral);
    /** Fills the graph with a grid of 1-unit spacing inside the rectangle of
        the tiles, centred with equal margins, each node joined to its eight
        neighbours; asserts that the tiles form a rectangle ("corners.size() == 4"). */
    static void buildCorralGrid(NavGraph& graph, const std::vector<Tile*>& tiles);

    // The shape
    /// Copies; assert "mAreTileCentersSet" and "mAreBorderPointsSet".
    std::vector<Ogre::Vector2> getTileCenters() const;
    std::vector<Ogre::Vector2> getBorderPoints() const;
    void setTileCenters(const std::vector<Ogre::Vector2>& centres);
    void setBorderPoints(const std::vector<Ogre::Vector2>& points);
    bool areTileCentersSet() const { return mAreTileCentersSet; }
    bool areBorderPointsSet() const { return mAreBorderPointsSet; }
    /// The ground height the home's animals stand on; asserts "mIsHeightSet".
    float getHeight() const;
    void setHeight(float height)
    {
        mHeight = height;
        mIsHeightSet = true;
    }
    bool isHeightSet() const { return mIsHeightSet; }
    /// Identity until set.
    const Ogre::Quaternion& getOrientation() const { return mOrientation; }
    void setOrientation(const Ogre::Quaternion& orientation)
    {
        mOrientation = orientation;
        mIsOrientationSet = true;
    }
    bool isOrientationSet() const { return mIsOrientationSet; }

    // What goals and brains share
    /// A corral's walking grid and the route manager over it; null for other homes.
    NavGraph* getNavGraph() const { return mpNavGraph.get(); }
    RouteManager* getRouteManager() const { return mpRouteManager.get(); }
    /// A job runs at the home; coops and corrals clear it when it ends.
    bool isBusy() const { return mBusy; }
    void setBusy(bool busy) { mBusy = busy; }
    /// Places in the coop that hens may walk to; a hen's way there holds one.
    int getFreeCoopPlaces() const { return mFreeCoopPlaces; }
    void setFreeCoopPlaces(int places) { mFreeCoopPlaces = places; }
    /** A hen sets off towards the coop: one place fewer. Without a free
        place (a home that is no coop has none) it throws "takeCoopPlace". */
    void takeCoopPlace();
    /// A hen gave up on its way in: the place is free again.
    void giveBackCoopPlace() { ++mFreeCoopPlaces; }

    // The guid
    uint32_t getGuid() const { return mGuid; }
    /** Gives the home back the guid it was saved with; later homes get
        guids above it, so no new home ever takes a restored one. */
    void restoreGuid(uint32_t guid);
    /** Starts the guids of a new farm: the next home gets 1. Homes of the
        farm before must be gone. */
    static void resetGuids();
    /// The guid the next home will get.
    static uint32_t peekNextGuid();

    /** The animal side every home reaches its yard through (not owned); null
        when there is none, and then no home has a yard or animals. */
    static void setYards(AnimalHomeYards* pYards);
    static AnimalHomeYards* getYards();

protected:
    /// Takes the next guid of the farm.
    AnimalHome();
    /// A copy has the shape of the other home and a guid of its own.
    AnimalHome(const AnimalHome& other);
    /// Not assigned: a home keeps its own guid, and two homes never share one.
    AnimalHome& operator=(const AnimalHome& other) = delete;

    /** Gives the home the walking grid (null for none) with a new route
        manager over it; the corral lays out its own when its yard is built. */
    void setNavGraph(std::shared_ptr<NavGraph> pNavGraph);

private:
    /// The animal side, which the set-up needs (asserts "pYards").
    static AnimalHomeYards& yards();
    /// The home of a corral content, asserted as the corral helpers say.
    static const AnimalHome& corralHome(const TileContent* pTileContent);
    /// The capacity for the species on the corral's tiles.
    static int corralCapacity(const TileContent* pTileContent, const std::string& species);
    /// The first tile of the content's plan (asserts "pTile").
    static Tile* firstTile(const TileContent* pContent);
    /// The world height of the content's model.
    static float modelHeight(const TileContent* pContent);

    std::shared_ptr<NavGraph> mpNavGraph;         ///< the corral's walking grid; null for other homes
    std::shared_ptr<RouteManager> mpRouteManager; ///< over mpNavGraph; null for other homes
    bool mBusy = false;                           ///< a job at the home is running
    uint32_t mGuid;                               ///< unique among the farm's homes; saved as "guid"
    std::vector<Ogre::Vector2> mBorderPoints;     ///< the outline, in order
    std::vector<Ogre::Vector2> mTileCenters;      ///< of the home's tiles
    float mHeight = 0.0f;                         ///< ground height of the home's model
    Ogre::Quaternion mOrientation = Ogre::Quaternion::IDENTITY;
    bool mAreTileCentersSet = false;
    bool mAreBorderPointsSet = false;
    bool mIsHeightSet = false;
    bool mIsOrientationSet = false;
    int mFreeCoopPlaces = 0; ///< coop places no hen has taken
};

} // namespace Game
