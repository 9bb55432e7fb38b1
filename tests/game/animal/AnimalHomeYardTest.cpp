// Animal homes on the bundled farm with their yards kept by the real yard
// manager: corrals and coops set up from their plans, water areas and
// flower beds from their outlines, and what the windows and tools ask of
// a home's animals.

#include "game/animal/Agent.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTemplate.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalVisual.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Boundary.h"
#include "game/animal/SteeringBehavior.h"
#include "game/content/AnimalHome.h"
#include "game/content/TileContentPlan.h"
#include "game/content/WaterArea.h"
#include "game/design/GameDesignData.h"
#include "game/terrain/Dummy.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Route.h"
#include "game/work/PickableRegistry.h"
#include "qor/QorException.h"
#include "tests/game/animal/HomeAnimalsScene.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/support/AssertCapture.h"

#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Game::Animal;
using Game::AnimalHome;
using Game::AnimalYard;
using Game::TileContentPlan;

/// Animals with traits register here; the homes' own animals have none.
class HomePicks : public Game::PickableRegistry
{
public:
    void addPickable(Game::ActiveEntity*, int) override { ++added; }
    void removePickable(Game::ActiveEntity*) override {}
    void notifyWorkplaceRemoved(Game::Workplace*) override {}
    void clearHover(Game::ActiveEntity*) override {}
    void notifyPropRemoved(Game::Prop*) override {}
    Game::Worker* getSelectedWorker() const override { return nullptr; }
    void deselectWorker() override {}

    int added = 0;
};

/** A kind of home on the farm's tiles that sets its yard up when it is
    built, as corrals and coops do. */
class TileHome : public ContentTest::PlainContent, public AnimalHome
{
public:
    explicit TileHome(Game::TileContentType type) : PlainContent(type) {}
    bool hasAnimals() const override { return AnimalHome::hasAnimals(); }
    void build(bool restored) override
    {
        PlainContent::build(restored);
        if (getType() == Game::TC_CORRAL)
            buildCorralYard(this);
        else
            buildCoopYard(this);
    }
};

/// The farm's events, which no test here listens to.
class HomeEvents : public Game::GameplayListener
{
};

/// A home placed by its outline: a water area, a flower bed.
class GroundHome : public AnimalHome
{
};

/// The names of the yard's groups in order.
std::vector<std::string> groupNames(const AnimalYard& yard)
{
    std::vector<std::string> names;
    for (const auto& group : yard.getGroupManager()->getGroups())
        names.push_back(group->getName());
    return names;
}

const Game::AnimalGroup* groupOf(const AnimalYard& yard, const std::string& name)
{
    const Game::AnimalGroup* group = yard.getGroupManager()->findGroup(name);
    EXPECT_NE(group, nullptr) << name;
    return group;
}

/// Every animal of the yard is inside its fence, clear of the walls by most of its radius.
void expectAllInside(const AnimalYard& yard, const char* when)
{
    std::vector<Animal*> animals;
    yard.collectAnimals(animals, false);
    for (const Animal* animal : animals)
        EXPECT_TRUE(Game::isInsideBoundary(*yard.getBoundary(), animal->getPosition(), animal->getRadius() * 0.99f))
            << animal->getTypeName() << " at " << animal->getPosition() << " " << when;
}

/** The bundled farm with its tile contents, the bundled animals and the
    design database, a yard manager with the homes' keeper over it, and the
    home kind registered for corrals and coops. */
class HomeYards : public AnimalTest::TemplateAnimalsScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        openHomesFarm({}, scenario, events, 31);
        keepTemplateAnimals(picks);
        for (Game::TileContentType type : {Game::TC_CORRAL, Game::TC_COOP})
            kinds.emplace_back(new Game::TileContentFactory::Registration(type, [type] { return new TileHome(type); }));
    }
    void TearDown() override
    {
        manager.reset();
        kinds.clear();
        releaseAnimals();
        Game::GameplayHub::single().removeGameplayListener(&events);
        WorkerScene::TearDown();
    }

    Game::Tile* tile(int fieldSet, int x, int y) const { return mpTerrain->getTile(fieldSet, x, y); }

    /// A home of the type on the tiles, built at once.
    TileHome& build(Game::TileContentType type, const std::vector<Game::Tile*>& tiles)
    {
        std::vector<TileContentPlan*> made = manager->createPlans(tiles, type, nullptr, true);
        EXPECT_EQ(made.size(), 1u);
        return dynamic_cast<TileHome&>(*made.front()->getContent());
    }
    /// The corral of two tiles across three on field set 1.
    TileHome& bigCorral()
    {
        return build(Game::TC_CORRAL,
                     {tile(1, 0, 0), tile(1, 1, 0), tile(1, 0, 1), tile(1, 1, 1), tile(1, 0, 2), tile(1, 1, 2)});
    }

    /** An animal of the type name with the traits the factory gives it (its
        sex from the design), placed at a free position of the home's yard. */
    Animal* placeKept(AnimalHome& home, const std::string& typeName)
    {
        std::string species, variant;
        Game::splitTypeName(typeName, species, variant);
        Animal* animal = maker->createAnimal(species, variant);
        Game::AnimalTraits* traits = new Game::AnimalTraits(typeName);
        traits->sex = mData.getAnimalInfo(typeName)->isMale;
        animal->setTraits(traits);
        placeFree(home, animal);
        return animal;
    }
    /// An animal of the species and variant without traits, placed at a free position.
    Animal* placeLoose(AnimalHome& home, const std::string& species, const std::string& variant)
    {
        Animal* animal = maker->createAnimal(species, variant);
        placeFree(home, animal);
        return animal;
    }
    void placeFree(AnimalHome& home, Animal* animal)
    {
        Ogre::Vector2 at;
        const bool found = Game::findRandomFreePosition(*home.getAnimalYard()->getBoundary(), animal->getRadius(), &at);
        EXPECT_TRUE(found) << animal->getTypeName();
        Game::AnimalMoverInterface::placeAnimal(animal, &home, &picks, at);
    }

    /// Steps the yard for the seconds, the animals wandering and kept off the walls.
    void roam(AnimalYard& yard, float seconds)
    {
        std::vector<Animal*> animals;
        yard.collectAnimals(animals, false);
        for (Animal* animal : animals)
            animal->getSteering().turnOn(Game::SteeringBehavior::SB_WANDER | Game::SteeringBehavior::SB_WALL_AVOIDANCE);
        const float frame = 1.0f / 30.0f;
        for (float time = 0.0f; time < seconds; time += frame)
        {
            yard.update(frame);
            for (const Animal* animal : animals)
                ASSERT_TRUE(
                    Game::isInsideBoundary(*yard.getBoundary(), animal->getPosition(), animal->getRadius() * 0.99f))
                    << animal->getTypeName() << " at " << animal->getPosition() << " after " << time << " s";
        }
    }

    ContentTest::RecordingScenario scenario;
    HomeEvents events;
    HomePicks picks;
    std::vector<std::unique_ptr<Game::TileContentFactory::Registration>> kinds;
};

TEST_F(HomeYards, ACorralFencesItsTilesWalksOnAGridAndKeepsItsHerdInside)
{
    TileHome& corral = bigCorral();
    const std::vector<Game::Tile*>& tiles = corral.getPlan()->getTiles();

    // The shape: every tile's centre, the first tile's turn, the model's height.
    std::vector<Ogre::Vector2> centres;
    TileContentPlan::getTilePositions2D(tiles, &centres);
    EXPECT_EQ(corral.getTileCenters(), centres);
    EXPECT_EQ(corral.getOrientation(), tiles.front()->getNode()->_getDerivedOrientation());
    EXPECT_FLOAT_EQ(corral.getHeight(), corral.getNode()->_getDerivedPosition().y);

    // The yard: three empty groups without relations, fenced along the tiles' outer edges.
    AnimalYard* yard = corral.getAnimalYard();
    ASSERT_EQ(yardManager->findYardByGuid(corral.getGuid()), yard);
    EXPECT_EQ(groupNames(*yard), (std::vector<std::string>{"cow", "horse", "sheep"}));
    for (const auto& group : yard->getGroupManager()->getGroups())
        EXPECT_EQ(yard->getGroupManager()->findRelation(group->getId()), nullptr) << group->getName();
    ASSERT_EQ(yard->getBoundary()->getWalls().size(), 4u);
    const Ogre::Vector3 low = tile(1, 0, 0)->getCorner(2);
    const Ogre::Vector3 high = tile(1, 1, 2)->getCorner(0);
    for (const Ogre::Vector2& corner : {Ogre::Vector2(low.x, low.z), Ogre::Vector2(high.x, low.z),
                                        Ogre::Vector2(high.x, high.z), Ogre::Vector2(low.x, high.z)})
    {
        const auto& polygon = yard->getBoundary()->getPolygon();
        EXPECT_TRUE(std::any_of(polygon.begin(), polygon.end(),
                                [&](const Ogre::Vector2& point) { return point.distance(corner) < 1e-3f; }))
            << "no fence corner at " << corner;
    }

    // The walking grid: 11 by 17 nodes a unit apart, one margin unit inside
    // the fence, over which a route crosses the corral.
    Game::NavGraph* grid = corral.getNavGraph();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(corral.getRouteManager()->getNavGraph(), grid);
    EXPECT_EQ(grid->getNodes().size(), 11u * 17u);
    for (const Game::NavNode* node : grid->getNodes())
        ASSERT_TRUE(Game::isInsideBoundary(*yard->getBoundary(), node->getPosition(), 0.99f)) << node->getPosition();
    const Ogre::Vector2 from(low.x + 1.2f, low.z + 1.3f);
    const Ogre::Vector2 to(high.x - 1.4f, high.z - 1.1f);
    std::unique_ptr<Game::Route> route(corral.getRouteManager()->findRoute(from, to, true));
    ASSERT_NE(route, nullptr);

    // A herd placed at free positions roams for a minute and never leaves.
    std::vector<Animal*> herd;
    for (const char* cow : {"cow_brown", "cow_spotted", "cow_bull"})
        herd.push_back(placeKept(corral, cow));
    for (const Animal* cow : herd)
    {
        EXPECT_EQ(cow->getTraits()->home, static_cast<int>(corral.getGuid()));
        EXPECT_FLOAT_EQ(cow->getWorldPosition().y, corral.getHeight() + cow->getTemplate().getPhysics().heightOffset);
    }
    EXPECT_TRUE(Game::TileContent::hasHomeAnimals(&corral));
    const Ogre::Vector2 start = herd.front()->getPosition();
    roam(*yard, 60.0f);
    EXPECT_GT(herd.front()->getPosition().distance(start), 1.0f) << "the herd did not roam";

    // Built again (the plan was resized): the herd is gone, the yard and the grid are new.
    corral.buildCorralYard(&corral);
    EXPECT_FALSE(corral.hasAnimals());
    EXPECT_EQ(groupNames(*yard), (std::vector<std::string>{"cow", "horse", "sheep"}));
    EXPECT_EQ(yard->getBoundary()->getWalls().size(), 4u);
    EXPECT_NE(corral.getNavGraph(), grid);
    EXPECT_EQ(corral.getNavGraph()->getNodes().size(), 11u * 17u);
    EXPECT_EQ(corral.getRouteManager()->getNavGraph(), corral.getNavGraph());
}

TEST_F(HomeYards, NewAnimalsOfAYardAreKeptClearOfTheBodiesStandingInIt)
{
    TileHome& corral = bigCorral();
    AnimalYard& yard = *corral.getAnimalYard();
    for (int i = 0; i < 3; ++i)
        placeLoose(corral, "cow", "brown");
    ASSERT_EQ(yard.getDummies().size(), 3u);

    // Each new sheep stands clear of every body that was there before it,
    // the earlier new ones included, or is not added at all.
    int added = 0;
    for (int i = 0; i < 10; ++i)
    {
        const std::vector<Game::Dummy*> before = yard.getDummies();
        if (!keeper->addNewAnimal(yard, "sheep", ""))
            continue;
        ++added;
        const Animal* sheep = groupOf(yard, "sheep")->getAnimals().back();
        EXPECT_TRUE(Game::isInsideBoundary(*yard.getBoundary(), sheep->getPosition(), sheep->getRadius()));
        for (const Game::Dummy* body : before)
            EXPECT_FALSE(Game::Dummy::isCollidingAt(*body, sheep->getPosition(), sheep->getRadius()))
                << "sheep " << i << " at " << sheep->getPosition() << " on the body at " << body->getPosition();
    }
    EXPECT_GE(added, 5);
    EXPECT_EQ(yard.getDummies().size(), 3u + added);
}

TEST_F(HomeYards, ACoopsYardIsItsTilesSquareWithHensHuntingTheChicks)
{
    TileHome& coop = build(Game::TC_COOP, {tile(2, 1, 1)});
    const Ogre::Vector3 at = tile(2, 1, 1)->getNode()->_getDerivedPosition();
    EXPECT_EQ(coop.getTileCenters(), std::vector<Ogre::Vector2>{Ogre::Vector2(at.x, at.z)});
    EXPECT_EQ(coop.getOrientation(), tile(2, 1, 1)->getNode()->_getDerivedOrientation());
    EXPECT_FLOAT_EQ(coop.getHeight(), coop.getNode()->_getDerivedPosition().y);
    EXPECT_NEAR(coop.getHeight(), at.y, 1e-3f) << "the coop stands on its tile";
    EXPECT_EQ(coop.getNavGraph(), nullptr);

    AnimalYard* yard = coop.getAnimalYard();
    EXPECT_EQ(groupNames(*yard), (std::vector<std::string>{"hen", "turkey", "duck", "chicken"}));
    const Game::AnimalGroupManager& groups = *yard->getGroupManager();
    const Game::AnimalGroup* hens = groupOf(*yard, "hen");
    const Game::AnimalGroup* chicks = groupOf(*yard, "chicken");
    ASSERT_TRUE(hens && chicks);
    const Game::GroupRelation* hunting = groups.findRelation(hens->getId());
    const Game::GroupRelation* fleeing = groups.findRelation(chicks->getId());
    ASSERT_TRUE(hunting && fleeing);
    EXPECT_EQ(hunting->preyGroups, std::vector<const Game::SteerableGroup*>{chicks});
    EXPECT_TRUE(hunting->threatGroups.empty());
    EXPECT_EQ(fleeing->threatGroups, std::vector<const Game::SteerableGroup*>{hens});
    EXPECT_TRUE(fleeing->preyGroups.empty());
    EXPECT_EQ(groups.findRelation(groupOf(*yard, "duck")->getId()), nullptr);
    EXPECT_EQ(groups.findRelation(groupOf(*yard, "turkey")->getId()), nullptr);

    // The tile's square with the corner towards the ladder cut off.
    EXPECT_EQ(yard->getBoundary()->getWalls().size(), 5u);
    EXPECT_EQ(yard->getBoundary()->getPolygon().size(), 5u);
    for (int i = 0; i < 6; ++i)
        placeLoose(coop, i < 4 ? "hen" : "chicken", i == 0 ? "cock" : i < 4 ? "white" : "yellow");
    expectAllInside(*yard, "when placed");
    EXPECT_EQ(picks.added, 0) << "coop birds are not picked";
}

TEST_F(HomeYards, ACoopsFlockIsItsFirstGroupOfHensDucksAndTurkeysThatHasBirds)
{
    TileHome& coop = build(Game::TC_COOP, {tile(2, 0, 0)});
    const struct
    {
        int hens, ducks, turkeys;
        const char* flock;
    } cases[] = {
        {3, 0, 0, "hen"},  {2, 2, 1, "hen"},    {0, 3, 0, "duck"},
        {0, 1, 2, "duck"}, {0, 0, 2, "turkey"}, {0, 0, 0, "turkey"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.hens) + " hens, " + std::to_string(c.ducks) + " ducks, " +
                     std::to_string(c.turkeys) + " turkeys");
        coop.getAnimalYard()->deleteAllAnimals();
        for (int i = 0; i < c.hens; ++i)
            placeLoose(coop, "hen", "white");
        for (int i = 0; i < c.ducks; ++i)
            placeLoose(coop, "duck", "white");
        for (int i = 0; i < c.turkeys; ++i)
            placeLoose(coop, "turkey", "bronze");
        const std::vector<Animal*>& flock = coop.getCoopFlockAnimals();
        EXPECT_EQ(&flock, &groupOf(*coop.getAnimalYard(), c.flock)->getAnimals());
        for (const Animal* bird : flock)
            EXPECT_EQ(bird->getClassName(), c.flock);
    }

    // A yard without the coop's groups has no flock.
    GroundHome pond;
    pond.setHeight(0.0f);
    pond.setBorderPoints({Ogre::Vector2(0, 0), Ogre::Vector2(0, 8), Ogre::Vector2(8, 8), Ogre::Vector2(8, 0)});
    pond.populateWaterArea();
    EXPECT_ASSERTION(pond.getCoopFlockAnimals(), "pAnimalGroup");
}

TEST_F(HomeYards, AWaterAreaIsStockedWithinItsOutlineAsFarAsThereIsRoom)
{
    const struct
    {
        const char* name;
        std::vector<Ogre::Vector2> outline;
        size_t fish, butterflies, bigFish;
    } cases[] = {
        {"a pond",
         {Ogre::Vector2(10, 10), Ogre::Vector2(10, 22), Ogre::Vector2(30, 22), Ogre::Vector2(30, 10)},
         10,
         5,
         1},
        {"a five-sided pond",
         {Ogre::Vector2(0, 0), Ogre::Vector2(-4, 9), Ogre::Vector2(5, 14), Ogre::Vector2(14, 9), Ogre::Vector2(10, 0)},
         10,
         5,
         1},
        // Narrower than any of its animals: each is dropped as soon as it is made.
        {"a ditch",
         {Ogre::Vector2(0, 0), Ogre::Vector2(0, 20), Ogre::Vector2(0.1f, 20), Ogre::Vector2(0.1f, 0)},
         0,
         0,
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        maker->made.clear();
        GroundHome water;
        water.setBorderPoints(c.outline);
        water.setHeight(0.4f);
        water.setFreeCoopPlaces(3);
        water.populateWaterArea();

        EXPECT_EQ(water.getFreeCoopPlaces(), 0);
        const AnimalYard* yard = water.getAnimalYard();
        EXPECT_EQ(groupNames(*yard), (std::vector<std::string>{"fish", "butterfly", "bigFish"}));
        EXPECT_EQ(groupOf(*yard, "fish")->getAnimals().size(), c.fish);
        EXPECT_EQ(groupOf(*yard, "butterfly")->getAnimals().size(), c.butterflies);
        EXPECT_EQ(groupOf(*yard, "bigFish")->getAnimals().size(), c.bigFish);
        EXPECT_EQ(water.getAnimalCount(), static_cast<int>(c.fish + c.butterflies + c.bigFish));
        // Made in this order, the small fish all of one look, whether they found room or not.
        ASSERT_EQ(maker->made.size(), 16u);
        EXPECT_EQ(std::count(maker->made.begin(), maker->made.begin() + 10, "fish_general"), 10);
        EXPECT_EQ(maker->made[10].rfind("butterfly_", 0), 0u);
        EXPECT_EQ(maker->made[15].rfind("bigFish_", 0), 0u);

        const Game::GroupRelation* hunting = yard->getGroupManager()->findRelation(groupOf(*yard, "bigFish")->getId());
        const Game::GroupRelation* fleeing = yard->getGroupManager()->findRelation(groupOf(*yard, "fish")->getId());
        ASSERT_TRUE(hunting && fleeing);
        EXPECT_EQ(hunting->preyGroups, std::vector<const Game::SteerableGroup*>{groupOf(*yard, "fish")});
        EXPECT_EQ(fleeing->threatGroups, std::vector<const Game::SteerableGroup*>{groupOf(*yard, "bigFish")});
        EXPECT_EQ(yard->getGroupManager()->findRelation(groupOf(*yard, "butterfly")->getId()), nullptr);

        EXPECT_EQ(yard->getBoundary()->getWalls().size(), c.outline.size());
        std::vector<Animal*> animals;
        water.collectAnimals(animals, false);
        for (const Animal* animal : animals)
            EXPECT_TRUE(animal->isVisible()) << animal->getTypeName();
        expectAllInside(*yard, "when stocked");
        water.removeYard();
    }
}

TEST_F(HomeYards, ButterfliesKeepOneGroupAndSpawnInsideTheirBed)
{
    GroundHome bed;
    bed.setHeight(1.0f);
    bed.setBorderPoints({Ogre::Vector2(0, 0), Ogre::Vector2(0, 9), Ogre::Vector2(12, 9), Ogre::Vector2(12, 0)});
    bed.addButterflyGroup();
    bed.addButterflyGroup();
    EXPECT_EQ(groupNames(*bed.getAnimalYard()), std::vector<std::string>{"butterfly"});

    bed.updateBoundary();
    bed.spawnButterflies(10);
    EXPECT_EQ(bed.getAnimalCount(), 10);
    expectAllInside(*bed.getAnimalYard(), "when spawned");
    std::vector<Animal*> butterflies;
    bed.collectAnimals(butterflies, false);
    for (const Animal* butterfly : butterflies)
        EXPECT_TRUE(butterfly->isVisible());
    ASSERT_NO_FATAL_FAILURE(roam(*bed.getAnimalYard(), 20.0f));

    // The bed moved: the fence follows its new outline.
    const std::vector<Ogre::Vector2> moved = {Ogre::Vector2(20, 0), Ogre::Vector2(20, 9), Ogre::Vector2(32, 9),
                                              Ogre::Vector2(32, 0)};
    bed.setBorderPoints(moved);
    bed.updateBoundary();
    const auto& polygon = bed.getAnimalYard()->getBoundary()->getPolygon();
    ASSERT_EQ(polygon.size(), moved.size());
    for (const Ogre::Vector2& point : moved)
        EXPECT_NE(std::find(polygon.begin(), polygon.end(), point), polygon.end()) << point;

    // A bed whose group was never added gets it with its first butterflies.
    GroundHome other;
    other.setHeight(0.0f);
    other.setBorderPoints({Ogre::Vector2(40, 0), Ogre::Vector2(40, 6), Ogre::Vector2(46, 6), Ogre::Vector2(46, 0)});
    other.updateBoundary();
    other.spawnButterflies(3);
    EXPECT_EQ(groupNames(*other.getAnimalYard()), std::vector<std::string>{"butterfly"});
    EXPECT_EQ(other.getAnimalCount(), 3);
}

TEST_F(HomeYards, ACorralIsCountedValuedAndAdmitsAnimalsByItsSpeciesSizeAndMale)
{
    const struct
    {
        const char* name;
        std::vector<const char*> kept;  ///< with traits
        std::vector<const char*> loose; ///< species_variant without traits
        const char* species;            ///< "" when the corral counts as empty
        int capacity;                   ///< -1 when there is none to tell
        bool roomForOne, roomForTwo, takesCows, takesSheep, noMale;
    } cases[] = {
        {"empty", {}, {}, "", -1, true, true, true, true, true},
        {"a cow", {"cow_brown"}, {}, "cow", 3, true, true, true, false, true},
        {"a cow and a bull", {"cow_brown", "cow_bull"}, {}, "cow", 3, true, false, true, false, false},
        {"a flock with a ram",
         {"sheep_white", "sheep_black", "sheep_white", "sheep_ram"},
         {},
         "sheep",
         6,
         true,
         true,
         false,
         true,
         false},
        {"a full herd", {"cow_spotted", "cow_brown", "cow_brown"}, {}, "cow", 3, false, false, true, false, true},
        // An animal without traits is in the count but neither in the value nor the species.
        {"a cow with a stray", {"cow_spotted"}, {"cow_brown"}, "cow", 3, true, false, true, false, true},
    };
    TileHome& corral = build(Game::TC_CORRAL, {tile(1, 0, 0), tile(1, 1, 0)});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        corral.getAnimalYard()->deleteAllAnimals();
        int value = 0;
        for (const char* typeName : c.kept)
        {
            placeKept(corral, typeName);
            value += mData.getContentType(typeName)->price;
        }
        for (const char* typeName : c.loose)
        {
            std::string species, variant;
            Game::splitTypeName(typeName, species, variant);
            placeLoose(corral, species, variant);
        }
        const int total = static_cast<int>(c.kept.size() + c.loose.size());

        int count = -1;
        EXPECT_TRUE(AnimalHome::getCorralAnimalCount(&corral, count));
        EXPECT_EQ(count, total);
        EXPECT_EQ(corral.getAnimalCount(), total);
        EXPECT_EQ(corral.hasAnimals(), total > 0);
        EXPECT_EQ(corral.getAnimalsValue(), value);
        std::string species;
        EXPECT_EQ(corral.getSpeciesName(species), *c.species != '\0');
        EXPECT_EQ(species, c.species);
        int capacity = -1;
        EXPECT_EQ(AnimalHome::getCorralCapacity(&corral, capacity), c.capacity >= 0);
        EXPECT_EQ(capacity, c.capacity);
        EXPECT_EQ(AnimalHome::corralHasRoom(&corral, 1), c.roomForOne);
        EXPECT_EQ(AnimalHome::corralHasRoom(&corral, 2), c.roomForTwo);
        EXPECT_EQ(AnimalHome::corralAcceptsSpecies(&corral, "cow"), c.takesCows);
        EXPECT_EQ(AnimalHome::corralAcceptsSpecies(&corral, "sheep"), c.takesSheep);
        EXPECT_EQ(AnimalHome::corralHasNoMale(&corral), c.noMale);
        EXPECT_EQ(AnimalHome::corralAnimalsMovable(&corral), c.noMale);

        // Collecting appends, all animals or only those with traits.
        std::vector<Animal*> animals(1, nullptr);
        corral.collectAnimals(animals, true);
        EXPECT_EQ(animals.size(), 1 + c.kept.size());
        corral.collectAnimals(animals, false);
        EXPECT_EQ(animals.size(), 1 + c.kept.size() + total);
    }

    // Only a corral's home is asked.
    TileHome& coop = build(Game::TC_COOP, {tile(2, 0, 0)});
    const ContentTest::PlainContent bare(Game::TC_CORRAL);
    int count = 0;
    EXPECT_ASSERTION(AnimalHome::getCorralAnimalCount(nullptr, count), "pTileContent");
    EXPECT_ASSERTION(AnimalHome::corralHasRoom(&coop, 1), "pTileContent->getType() == TC_CORRAL");
    EXPECT_ASSERTION(AnimalHome::corralHasNoMale(&bare), "pAnimalHome");
}

TEST_F(HomeYards, RemovingAHomesYardDestroysItsAnimalsOnce)
{
    TileHome& corral = build(Game::TC_CORRAL, {tile(1, 0, 0), tile(1, 0, 1)});
    placeKept(corral, "horse_bay");
    placeLoose(corral, "horse", "grey");
    ASSERT_EQ(corral.getAnimalCount(), 2);
    corral.removeYard();
    EXPECT_EQ(yardManager->findYard(&corral), nullptr);
    EXPECT_FALSE(corral.hasAnimals());
    EXPECT_EQ(corral.getAnimalCount(), 0);
    EXPECT_ASSERTION(corral.getAnimalYard(), "pAnimalYard");
    EXPECT_QOR_EXCEPTION(corral.removeYard(), "AnimalYard doesn't exist for this AnimalHome.");
}

} // namespace

TEST_F(HomeYards, APondIsStockedAtItsWaterAndItsFishStayInsideItsOutlineWhicheverWayItRuns)
{
    std::unique_ptr<Game::WaterAreaManager> water(new Game::WaterAreaManager(new Game::WaterAreaFactory(mScene)));
    water->loadWaterAreas("meadow");
    const std::vector<Ogre::Vector2> bundled = water->getWaterArea(1)->getOutline();
    // The bundled pond's outline as its file gives it (anticlockwise seen from above) and the other way round.
    std::string reversed = "<r><w fs=\"fieldset2\" m=\"meadow_pond1\">";
    for (auto point = bundled.rbegin(); point != bundled.rend(); ++point)
        reversed += "<p x=\"" + std::to_string(point->x) + "\" y=\"" + std::to_string(point->y) + "\"/>";
    water->loadWaterAreasFromText(reversed + "</w></r>", "reversed.water");
    for (int fieldSet : {1, 2})
    {
        SCOPED_TRACE(fieldSet);
        Game::WaterArea& pond = *water->getWaterArea(fieldSet);
        const AnimalYard* yard = pond.getAnimalYard();
        ASSERT_NE(yard, nullptr);
        EXPECT_EQ(groupNames(*yard), (std::vector<std::string>{"fish", "butterfly", "bigFish"}));
        EXPECT_EQ(groupOf(*yard, "fish")->getAnimals().size(), 10u);
        EXPECT_EQ(groupOf(*yard, "bigFish")->getAnimals().size(), 1u);
        EXPECT_EQ(yard->getBoundary()->getWalls().size(), bundled.size());
        // They live at the water's surface, the height of the pond's model, not at the model's origin.
        std::vector<Animal*> animals;
        pond.collectAnimals(animals, false);
        for (const Animal* animal : animals)
            EXPECT_NEAR(animal->getNode()->_getDerivedPosition().y, pond.getHeight(), 2.0f) << animal->getTypeName();
        expectAllInside(*yard, "when stocked");
        roam(*pond.getAnimalYard(), 20.0f);
    }

    // The ponds take their fish with them.
    water.reset();
    EXPECT_TRUE(yardManager->getYards().empty());
}
