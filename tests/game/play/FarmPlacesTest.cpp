/*
 * Builds each bundled farm, starts it up and checks that no flower bed spot falls inside the
 * ground outline of something else standing there. Outlines taken from scene nodes are rectangles
 * along the x and z axes, while tiles and ponds bring their own corners; all of them end up as one
 * kind of convex polygon that can be asked whether it holds a point. The outlines are gathered
 * once for a farm, and each spot is then compared with each of them. Both sides use ground points
 * whose second number is the world's z.
 */
#include "game/building/Building.h"
#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/content/Bushes.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/WaterArea.h"
#include "game/design/DesignRecords.h"
#include "game/terrain/FieldSet.h"
#include "tests/game/play/FarmFixture.h"
#include "tests/game/play/SavedFarmSeeds.h"

#include <OgreMath.h>
#include <OgreSceneNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/// A place given as a point, such as the family's eating place, covers at least this far around it.
const float kPlaceReach = 1.0f;

/// What stands on the ground of a farm: its name and the outline it covers, in ground points (x, z).
struct Footprint
{
    std::string name;
    std::vector<Ogre::Vector2> outline; ///< a convex polygon

    bool holds(const Ogre::Vector2& point) const
    {
        // Splits the polygon into a fan of triangles around corner 0: four corners give (0, 1, 2)
        // and (0, 2, 3). The fan matches the outline only while it is convex, and an outline of
        // fewer than three points holds nothing.
        for (std::size_t i = 2; i < outline.size(); ++i)
            if (Ogre::Math::pointInTri2D(point, outline[0], outline[i - 1], outline[i]))
                return true;
        return false;
    }
};

/// The ground rectangle under everything below the node, grown to reach at least that far round its centre.
Footprint nodeFootprint(const std::string& name, Ogre::SceneNode* node, float reach = 0.0f)
{
    // Ogre caches the world box and the derived position, so the update, which takes the children
    // along, has to come before both are read.
    node->_update(true, false);
    const Ogre::AxisAlignedBox& box = node->_getWorldAABB();
    const Ogre::Vector3 centre = node->_getDerivedPosition();
    float x0 = centre.x - reach, x1 = centre.x + reach, z0 = centre.z - reach, z1 = centre.z + reach;
    // A box that is empty or infinite has no usable corners, so only the square given by the reach
    // remains. With reach 0 that square shrinks to a single point.
    if (box.isFinite())
    {
        x0 = std::min(x0, box.getMinimum().x);
        x1 = std::max(x1, box.getMaximum().x);
        z0 = std::min(z0, box.getMinimum().z);
        z1 = std::max(z1, box.getMaximum().z);
    }
    // The corners go round the rectangle in order, as the fan in holds() needs. A node at x 5, z 3
    // with reach 1 and no box gives (4, 2), (6, 2), (6, 4), (4, 4).
    return Footprint{name, {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}};
}

/** Every bundled farm built as a new game: the props and places of its
    scene, the farmhouse, the contents its scenario starts with, its ponds
    and berry bushes. */
class FarmPlaces : public PlayTest::FarmScene
{
protected:
    std::vector<Footprint> footprints(Game::Farm& farm) const
    {
        std::vector<Footprint> prints;
        for (Game::Prop* prop : farm.getPropManager()->getProps())
            prints.push_back(nodeFootprint("prop " + prop->getInfo()->name, prop->getNode(), kPlaceReach));
        for (Game::PropPlace* place : farm.getPropManager()->getPropPlaces())
            prints.push_back(nodeFootprint("prop place " + place->getNode()->getName(), place->getNode(), kPlaceReach));
        if (Game::Building* house = farm.getBuilding())
            prints.push_back(nodeFootprint("the farmhouse", house->getNode()));
        for (const Game::FieldSet* set : farm.getTerrain()->getFieldSets())
        {
            for (const Game::Tile* tile : set->getTiles())
            {
                if (tile->getContentType() == Game::TC_CLEAR)
                    continue;
                std::ostringstream name;
                name << "tile " << tile->getX() << "," << tile->getY() << " of field set " << set->getId();
                Footprint print{name.str(), {}};
                for (int corner = 0; corner < 4; ++corner)
                {
                    const Ogre::Vector3 point = tile->getCorner(corner);
                    print.outline.emplace_back(point.x, point.z);
                }
                prints.push_back(print);
            }
            if (const Game::WaterArea* water = farm.getWaterAreaManager()->findWaterArea(set->getId()))
                prints.push_back(
                    Footprint{"the pond of field set " + std::to_string(set->getId()), water->getOutline()});
            if (const Game::Bushes* bushes = farm.getBushesManager()->findBushes(set->getId()))
                for (const auto& spot : bushes->getSpots())
                    prints.push_back(nodeFootprint("berry bushes " + spot->getNode()->getName(), spot->getNode()));
        }
        return prints;
    }
};

TEST_F(FarmPlaces, NoFlowerBedSpotLiesUnderAPropAPlaceTheFarmhouseOrAnotherContent)
{
    for (const char* scenario : PlayTest::kBundledScenarioNames)
    {
        SCOPED_TRACE(scenario);
        Game::Farm& farm = freshFarm(scenario);
        mpBuilder->startUp();
        const std::vector<Footprint> prints = footprints(farm);
        // Without places among the outlines the comparison below could pass while checking too
        // little, so one known prop is asked for first.
        ASSERT_NE(farm.getPropManager()->findProp("well"), nullptr) << "the farm's places are among the footprints";
        const std::vector<Game::FlowerBed*> beds = farm.getFlowerBedManager()->getAllBeds();
        ASSERT_FALSE(beds.empty());
        int covered = 0;
        for (const Game::FlowerBed* bed : beds)
        {
            for (const Game::FlowerSpot* spot : bed->getSpots())
            {
                for (const Footprint& print : prints)
                {
                    if (!print.holds(spot->position))
                        continue;
                    // Counts pairs of spot and outline, so a spot under two outlines counts twice.
                    // Ten at the most are described for a scenario, to keep the report readable,
                    // while the total still reaches the check below.
                    if (++covered <= 10)
                        ADD_FAILURE() << "a spot of a bed of field set " << bed->getFieldSet() << " at "
                                      << spot->position.x << " " << spot->position.y << " lies under " << print.name;
                }
            }
        }
        EXPECT_EQ(covered, 0);
    }
}

} // namespace
