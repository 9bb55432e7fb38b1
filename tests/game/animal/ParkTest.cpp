// Parks on the bundled farm, headless: every park template of the game's
// design built on the farm's tiles with its model, entries, prop place and
// flower bed; a park's bed planted, bloomed and counted, then stocked with
// butterflies that stay inside it, with the real yard manager keeping them.

#include "game/animal/Animal.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/Boundary.h"
#include "game/animal/SteeringBehavior.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedFactory.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/Park.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/ParkTemplates.h"
#include "game/present/Model.h"
#include "game/work/PickableRegistry.h"
#include "game/work/Workplace.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/AnimalMaterials.h"
#include "tests/game/animal/HomeAnimalsScene.h"
#include "tests/game/animal/NoPicking.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/content/HeadlessBatch.h"
#include "tests/support/TestMaterials.h"

#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Game::Animal;
using Game::FlowerBed;
using Game::FlowerSpot;
using Game::Park;

class ParkEvents : public Game::GameplayListener
{
};

/** The bundled farm with its tile contents and the game's park templates,
    a prop manager, the flower beds with their factory (blooms batched
    headless) and the animal side that keeps a bed's butterflies. */
class Parks : public AnimalTest::TemplateAnimalsScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        mpHost->makeInstancedGeometry = [](const std::string&) { return new HeadlessBatch::Geometry; };
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        mData.loadContentDb(OrvalenTest::dataDir() + "/scripts/game/content.db");
        mData.loadParks(OrvalenTest::dataDir() + "/scripts/game/parks.xml");
        enableJobIcons();
        openBundledFarm();
        ContentTest::makeContentAssets();
        useModelFolders({"models/flowers"});
        OrvalenTest::makeMaterialsOf("models/flowers/flowers.material");
        AnimalTest::readAnimalMaterials();
        QOR::seedRandom(3307);

        startContents(scenario, events);
        props.reset(new Game::PropManager(nullptr));
        manager->setPropManager(props.get());
        beds.reset(new Game::FlowerBedManager);
        bedFactory.reset(new Game::FlowerBedFactory(beds.get(), mScene));
        keepTemplateAnimals(picks);
    }
    void TearDown() override
    {
        // The parks let go of their beds, prop places and butterflies first.
        manager.reset();
        bedFactory.reset();
        beds.reset();
        props.reset();
        releaseAnimals();
        Game::GameplayHub::single().removeGameplayListener(&events);
        WorkerScene::TearDown();
    }

    Game::Tile* tile(int x, int y) const { return mpTerrain->getTile(1, x, y); }

    /// A park of the kind ("park_" + template) made at once on the tile, as the farm builder makes it.
    Park& buildPark(const std::string& templateName, Game::Tile* at)
    {
        Game::TileContentProperties* kind = new Game::TileContentProperties;
        kind->setItemByName("park_" + templateName);
        const std::vector<Game::TileContentPlan*> made = manager->createPlans({at}, Game::TC_PARK, kind, true);
        EXPECT_EQ(made.size(), 1u);
        return dynamic_cast<Park&>(*made.front()->getContent());
    }

    /// Every animal of the bed's yard inside its fence, clear of the walls by most of its radius.
    static void expectInside(const FlowerBed& bed, const char* when)
    {
        std::vector<Animal*> animals;
        bed.collectAnimals(animals, false);
        const Game::Boundary& fence = *bed.getAnimalYard()->getBoundary();
        for (const Animal* animal : animals)
            EXPECT_TRUE(Game::isInsideBoundary(fence, animal->getPosition(), animal->getRadius() * 0.99f))
                << animal->getPosition() << " " << when;
    }

    ContentTest::RecordingScenario scenario;
    ParkEvents events;
    AnimalTest::NoPicking picks;
    std::unique_ptr<Game::PropManager> props;
    std::unique_ptr<Game::FlowerBedManager> beds;
    std::unique_ptr<Game::FlowerBedFactory> bedFactory;
};

} // namespace

TEST_F(Parks, EveryTemplateOfTheGameBuildsItsModelEntriesPropPlaceAndBed)
{
    const Game::ParkTemplateMap& templates = mData.getParkTemplates();
    ASSERT_FALSE(templates.empty());
    // Tiles of field set 1 apart from each other, one per template.
    const std::pair<int, int> places[] = {{0, 0}, {1, 1}, {0, 2}, {1, 3}};
    ASSERT_LE(templates.size(), std::size(places));
    std::size_t next = 0;
    std::vector<Park*> parks;
    for (const auto& entry : templates)
    {
        SCOPED_TRACE(entry.first);
        const Game::ParkTemplate& parkTemplate = *entry.second;
        Game::Tile* at = tile(places[next].first, places[next].second);
        ++next;
        ASSERT_NE(at, nullptr);
        Park& park = buildPark(entry.first, at);
        parks.push_back(&park);
        EXPECT_TRUE(park.isOperational());
        EXPECT_EQ(park.getTemplateName(), entry.first);
        EXPECT_FALSE(park.needsPropertiesChoice());
        EXPECT_TRUE(manager->hasParks());

        // The model stands at the park, with the prop place in it working for the park's workplace.
        Game::Workplace* workplace = park.getPlan()->getWorkplace();
        ASSERT_NE(park.getModel(), nullptr);
        EXPECT_EQ(park.getModel()->getRootNode()->getParentSceneNode(), park.getNode());
        ASSERT_NE(park.getPropPlace(), nullptr);
        EXPECT_EQ(park.getPropPlace()->getWorkplace(), workplace);
        EXPECT_EQ(park.getPropPlace()->getNode(), park.getModel()->getNode("propplace", true, Game::Model::NM_EXACT));
        EXPECT_EQ(std::count(props->getPropPlaces().begin(), props->getPropPlaces().end(), park.getPropPlace()), 1);

        // Visitors come in where the template says, on the farm's walkable network.
        ASSERT_FALSE(workplace->getEntries().empty());
        EXPECT_LE(workplace->getEntries().size(), parkTemplate.entryPoints.size());
        for (const Game::Entry* entry : workplace->getEntries())
        {
            const Ogre::Vector2 node = entry->getNavNode()->getPosition();
            const Ogre::Vector3 centre = park.getNode()->_getDerivedPosition();
            EXPECT_LT(node.distance(Ogre::Vector2(centre.x, centre.z)), 4.0f) << node;
            EXPECT_FALSE(entry->getNavNode()->getLinks().empty());
        }

        // The bed is the park's, filed under the tile's field set with the tile's id, its spots inside it.
        FlowerBed* bed = park.getFlowerBed();
        EXPECT_EQ(bed != nullptr, parkTemplate.flowerBed != nullptr);
        if (!bed)
            continue;
        EXPECT_TRUE(bed->isParkBed());
        EXPECT_TRUE(bed->isEnabled());
        EXPECT_EQ(bed->getId(), Park::bedIdOfTile(at->getX(), at->getY()));
        EXPECT_EQ(park.getBedId(), bed->getId());
        EXPECT_EQ(bed->getFieldSet(), at->getFieldSetId());
        const std::vector<FlowerBed*>& filed = beds->getFlowerBed(at->getFieldSetId());
        EXPECT_EQ(std::count(filed.begin(), filed.end(), bed), 1);
        ASSERT_FALSE(bed->getSpots().empty());
        const Ogre::Vector3 centre = park.getNode()->_getDerivedPosition();
        for (const FlowerSpot* spot : bed->getSpots())
        {
            EXPECT_TRUE(bed->contains(spot->position)) << spot->position;
            EXPECT_LT(spot->position.distance(Ogre::Vector2(centre.x, centre.z)), 3.0f * std::sqrt(2.0f));
            EXPECT_EQ(beds->findFlowerBedAt(spot->position), bed) << spot->position;
        }
    }
    EXPECT_EQ(scenario.wellStates, std::vector<bool>{true});

    // Removing the parks takes their beds and prop places with them; the last one empties the well.
    for (Park* park : parks)
        manager->removePlan(park->getPlan());
    EXPECT_FALSE(manager->hasParks());
    EXPECT_TRUE(props->getPropPlaces().empty());
    EXPECT_FALSE(beds->hasFieldSet(1) && !beds->getFlowerBed(1).empty() &&
                 std::any_of(beds->getFlowerBed(1).begin(), beds->getFlowerBed(1).end(),
                             [](const FlowerBed* bed) { return bed->isParkBed(); }));
    EXPECT_EQ(scenario.wellStates, (std::vector<bool>{true, false}));
}

TEST_F(Parks, AKindWithoutATemplatePrefixNamesTheWholeTemplate)
{
    EXPECT_EQ(Park::templateNameOfItem("park_fountain"), "fountain");
    EXPECT_EQ(Park::templateNameOfItem("park_old_gazebo"), "old_gazebo");
    EXPECT_EQ(Park::templateNameOfItem("gazebo"), "gazebo");
    EXPECT_EQ(Park::bedIdOfTile(2, 3), 33);

    // Planned without a kind, a park stands empty and operational until the player chooses one.
    const std::vector<Game::TileContentPlan*> made = manager->createPlans({tile(0, 1)}, Game::TC_PARK, nullptr, false);
    ASSERT_EQ(made.size(), 1u);
    Park& park = dynamic_cast<Park&>(*made.front()->getContent());
    EXPECT_TRUE(park.isOperational());
    EXPECT_TRUE(park.needsPropertiesChoice());
    EXPECT_EQ(park.getModel(), nullptr);
    EXPECT_EQ(made.front()->getWorkplace()->getJob(), nullptr) << "a park has no construction job";
    Game::TileContentProperties* kind = new Game::TileContentProperties;
    kind->setItemByName("park_gazebo");
    park.setProperties(kind);
    EXPECT_EQ(park.getTemplateName(), "gazebo");
    EXPECT_NE(park.getModel(), nullptr);
    ASSERT_NE(park.getFlowerBed(), nullptr);
    EXPECT_FALSE(park.needsPropertiesChoice());
}

TEST_F(Parks, AWellPlantedBedIsBloomedCountedAndStockedWithButterfliesThatStayInside)
{
    Park& park = buildPark("fountain", tile(2, 1));
    FlowerBed& bed = *park.getFlowerBed();
    const std::vector<FlowerSpot*>& spots = bed.getSpots();
    const int n = static_cast<int>(spots.size());
    ASSERT_GE(n, 4);
    // The most flowers that still leave the bed at or below the share butterflies need.
    int enough = 0;
    while (static_cast<float>(enough + 1) / static_cast<float>(n) <= Park::kButterflyOccupancy)
        ++enough;
    for (int i = 0; i < enough; ++i)
        ASSERT_NE(bed.plantFlower(i % 2 ? "tulip_red" : "daisy_white", spots[i]), nullptr);
    EXPECT_EQ(beds->getFlowerCount(), enough);

    // A season's steps bloom them.
    const auto* tulip =
        dynamic_cast<const Game::FlowerbedPropTypeInfo*>(mData.getContentType("tulip_red")->specificInfo.get());
    ASSERT_NE(tulip, nullptr);
    const int steps = static_cast<int>(std::ceil(static_cast<float>(tulip->growTime) / Game::Flower::kGrowthPerStep));
    for (int step = 0; step < steps; ++step)
        beds->step();
    for (int i = 0; i < enough; ++i)
        EXPECT_FLOAT_EQ(spots[i]->flower->getPhase(), 1.0f) << i;

    // At the share itself no butterfly comes; one flower more and ten do.
    Game::SeasonInfo spring;
    park.onSeasonStarted(spring);
    EXPECT_EQ(bed.getAnimalCount(), 0);
    ASSERT_NE(bed.plantFlower("rose_red", spots[enough]), nullptr);
    EXPECT_EQ(beds->getFlowerCount(), enough + 1);
    park.onSeasonStarted(spring);
    EXPECT_EQ(maker->made.size(), static_cast<std::size_t>(FlowerBed::kButterflies));
    EXPECT_EQ(bed.getAnimalCount(), FlowerBed::kButterflies) << "every butterfly finds its place in the bed";
    EXPECT_FLOAT_EQ(bed.getHeight(), park.getNode()->_getDerivedPosition().y);
    expectInside(bed, "when they came");

    // They flutter about and keep within the bed's outline.
    Game::AnimalYard& yard = *bed.getAnimalYard();
    std::vector<Animal*> butterflies;
    bed.collectAnimals(butterflies, false);
    for (Animal* butterfly : butterflies)
        butterfly->getSteering().turnOn(Game::SteeringBehavior::SB_WANDER | Game::SteeringBehavior::SB_WALL_AVOIDANCE);
    const float frame = 1.0f / 30.0f;
    for (float time = 0.0f; time < 20.0f; time += frame)
        yard.update(frame);
    expectInside(bed, "after flying");

    // The next season brings new ones in place of the old, never more.
    park.onSeasonStarted(spring);
    EXPECT_EQ(bed.getAnimalCount(), FlowerBed::kButterflies);
    // A bed let go to the share loses them.
    bed.removeFlower(spots[enough]);
    park.onSeasonStarted(spring);
    EXPECT_EQ(bed.getAnimalCount(), 0);
}
