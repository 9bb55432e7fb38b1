/*
 * Shows a row of ghost models beside a plan, one for each animal its home still has room for.
 * updateGhosts compares the wanted total with the animals and ghosts present, makes or drops the
 * difference and has lineUp compute where the row stands. The ghosts are kept in a map by plan
 * address, so a plan's entry has to go when the plan is deleted; the manager registers itself as
 * the watcher of the plans to hear of that. Removal goes through dropGhost, which takes a ghost
 * out of picking before deleting it.
 */
#include "game/animal/Ghosts.h"

#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalTemplate.h"
#include "game/animal/AnimalVisual.h"
#include "game/content/AnimalHome.h"
#include "game/content/TileContent.h"
#include "game/core/OgreUtils.h"
#include "game/present/Model.h"
#include "game/terrain/FieldSet.h"
#include "game/work/PickableRegistry.h"
#include "qor/QorAssert.h"

#include <OgreRay.h>
#include <OgreSceneNode.h>

#include <algorithm>

namespace Game
{

const int GhostManager::kPickLayer = 20;
const char* const GhostManager::kGhostVariant = "ghost";

namespace
{

/// How far the row starts before the anchor tile's centre and how far outside it.
const float kGhostRowOffset = 2.0f;

// Takes directions 0 to 3; 3 gives (3 + 2) % 4 = 1.
int oppositeDirection(int direction)
{
    return (direction + 2) % 4;
}

// Null counts as not held, so a missing neighbour ends a run and makes a side count as open.
bool holdsTile(const std::vector<Tile*>& tiles, const Tile* tile)
{
    return tile && std::find(tiles.begin(), tiles.end(), tile) != tiles.end();
}

/// The unit vector of a tile direction in the frame of the orientation.
Ogre::Vector3 directionVector(const Ogre::Quaternion& orientation, int direction)
{
    static const Ogre::Vector3 axes[4] = {Ogre::Vector3::UNIT_X, Ogre::Vector3::UNIT_Z, Ogre::Vector3::NEGATIVE_UNIT_X,
                                          Ogre::Vector3::NEGATIVE_UNIT_Z};
    return (orientation * axes[direction]).normalisedCopy();
}

} // namespace

// Ghost

Ghost::Ghost(AnimalVisual* pAnimalVisual, float radius) : mpAnimalVisual(pAnimalVisual), mRadius(radius)
{
    QOR_ASSERT_MSG(mpAnimalVisual, "mpAnimalVisual");
    for (Ogre::Entity* entity : mpAnimalVisual->getActiveModel()->getEntities())
        addEntity(entity);
}

// The entities belong to the visual's model. This body runs before the members are destroyed, so
// they are taken off the list while the visual still exists.
Ghost::~Ghost()
{
    clearEntities();
}

void Ghost::place(const Ogre::Vector3& position, const Ogre::Radian& heading)
{
    Ogre::SceneNode* node = mpAnimalVisual->getActiveModel()->getRootNode();
    node->setPosition(position);
    node->setOrientation(Ogre::Quaternion(heading, Ogre::Vector3::UNIT_Y));
}

Ogre::Vector3 Ghost::getPosition() const
{
    return mpAnimalVisual->getActiveModel()->getRootNode()->getPosition();
}

bool Ghost::intersects(const Ogre::Ray& ray)
{
    Ogre::SceneNode* node = mpAnimalVisual->getActiveModel()->getRootNode();
    // Brings the node's derived transform and bounds up to date first; otherwise a ghost placed
    // since the last scene update would be tested where it stood before.
    node->_update(true, false);
    return ray.intersects(node->_getWorldAABB()).first;
}

// GhostManager

/// The process's ghost manager, there before the program's entry.
GhostManager gGhostManager;

GhostManager::GhostManager()
{
    QOR_ASSERT_MSG(!TileContentPlan::getWatcher(), "one watcher of the plans");
    TileContentPlan::setWatcher(this);
}

GhostManager::~GhostManager()
{
    clearGhosts();
    // Clears the watcher only if it is still this manager, so another one set since then stays.
    if (TileContentPlan::getWatcher() == this)
        TileContentPlan::setWatcher(nullptr);
}

// The caller owns the returned ghost; updateGhosts puts it straight into a unique_ptr.
Ghost* GhostManager::createGhost(const std::string& species) const
{
    const AnimalFactory& factory = AnimalFactory::single();
    const AnimalTemplate& animalTemplate = factory.getTemplate(species);
    return new Ghost(factory.createVisual(animalTemplate, kGhostVariant, -1),
                     animalTemplate.getPhysics().boundingRadius);
}

// The species matters only for ghosts made in this call; those already shown keep their model.
void GhostManager::updateGhosts(TileContentPlan* pTileContentPlan, const std::string& species, int wantedTotal)
{
    QOR_ASSERT_MSG(pTileContentPlan, "pTileContentPlan");
    const AnimalHome* pAnimalHome = dynamic_cast<const AnimalHome*>(pTileContentPlan->getContent());
    QOR_ASSERT_MSG(pAnimalHome, "pAnimalHome");
    // Creates an empty list for a plan seen for the first time. The entry stays even if no ghost
    // is wanted, so findGhosts then returns an empty list and not null.
    GhostList& ghosts = mGhosts[pTileContentPlan];
    const int current = static_cast<int>(ghosts.size());
    // With 5 wanted, 2 animals and 1 ghost shown, the difference is 2 and two ghosts are added.
    const int difference = wantedTotal - (pAnimalHome->getAnimalCount() + current);
    for (int i = 0; i < difference; ++i)
    {
        ghosts.emplace_back(createGhost(species));
        if (mpInterface)
            mpInterface->addPickable(ghosts.back().get(), kPickLayer);
    }
    // An over-full home (its capacity lowered) wants fewer ghosts than are
    // shown: all of them go, never more.
    const int surplus = std::min(-difference, current);
    for (int i = 0; i < surplus; ++i)
    {
        dropGhost(ghosts.front());
        ghosts.erase(ghosts.begin());
    }
    // lineUpGhosts reads the front ghost, so an empty list must not reach it.
    if (!ghosts.empty())
        lineUpGhosts(*pTileContentPlan, ghosts);
}

void GhostManager::clearGhosts()
{
    for (auto& entry : mGhosts)
        dropGhosts(entry.second);
    mGhosts.clear();
}

void GhostManager::onPlanDeleted(const TileContentPlan* pTileContentPlan)
{
    const auto found = mGhosts.find(pTileContentPlan);
    if (found == mGhosts.end())
        return;
    dropGhosts(found->second);
    mGhosts.erase(found);
}

const std::vector<std::unique_ptr<Ghost>>* GhostManager::findGhosts(const TileContentPlan* pTileContentPlan) const
{
    const auto found = mGhosts.find(pTileContentPlan);
    return found == mGhosts.end() ? nullptr : &found->second;
}

void GhostManager::dropGhost(std::unique_ptr<Ghost>& ghost)
{
    // The registry was given the raw pointer, so it has to let go of it before the ghost is
    // deleted.
    if (mpInterface)
        mpInterface->removePickable(ghost.get());
    ghost.reset();
}

void GhostManager::dropGhosts(GhostList& ghosts)
{
    for (std::unique_ptr<Ghost>& ghost : ghosts)
        dropGhost(ghost);
    ghosts.clear();
}

void GhostManager::lineUpGhosts(const TileContentPlan& plan, GhostList& ghosts)
{
    std::vector<Ogre::Vector3> positions;
    Ogre::Radian heading;
    // The first ghost's radius sets the spacing of the whole row.
    lineUp(plan.getTiles(), ghosts.front()->getRadius(), ghosts.size(), positions, heading);
    for (std::size_t k = 0; k < ghosts.size(); ++k)
        ghosts[k]->place(positions[k], heading);
}

// Works in three steps: find an anchor tile on the edge, choose the direction in which the plan
// reaches furthest from it, then choose an open side across that direction.
void GhostManager::lineUp(const std::vector<Tile*>& tiles, float radius, std::size_t count,
                          std::vector<Ogre::Vector3>& positions, Ogre::Radian& heading)
{
    // The anchor: the first border tile of the first side that has any.
    std::vector<Tile*> border;
    int dir = 0;
    for (; dir < 4; ++dir)
    {
        TileContentPlan::getBorderTiles(tiles, dir, &border);
        if (!border.empty())
            break;
    }
    QOR_ASSERT_MSG(dir != 4, "dir != 4");
    const Tile* anchor = border.front();

    // The longest straight run of the plan's tiles from the anchor, the first on a tie.
    int maxDir = -1;
    int maxRun = -1;
    for (int d = 0; d < 4; ++d)
    {
        int run = 0;
        for (const Tile* tile = anchor->getNeighbour(d); holdsTile(tiles, tile); tile = tile->getNeighbour(d))
            ++run;
        // Starting from -1 lets a run of 0 win, so a single tile still gets direction 0.
        if (run > maxRun)
        {
            maxRun = run;
            maxDir = d;
        }
    }
    QOR_ASSERT_MSG(maxDir != -1, "maxDir != -1");

    // Outwards: a side across the run that is open.
    int orthoDir = -1;
    for (int d = 0; d < 4; ++d)
    {
        // The row runs along this axis, so only the two directions across it can lead outwards.
        if (d == maxDir || d == oppositeDirection(maxDir))
            continue;
        if (!holdsTile(tiles, anchor->getNeighbour(d)))
        {
            orthoDir = d;
            break;
        }
    }
    QOR_ASSERT_MSG(orthoDir != -1, "orthoDir != -1");

    const Ogre::Quaternion orientation = anchor->getNode()->_getDerivedOrientation();
    const Ogre::Vector3 along = directionVector(orientation, maxDir);
    const Ogre::Vector3 outwards = directionVector(orientation, orthoDir);
    // For an unrotated anchor at the origin with the run along +x and +z open, the row starts at
    // (-2, 0, 2). With radius 1 the ghosts stand at x = -2, 0 and 2 and face -z.
    const Ogre::Vector3 start =
        anchor->getNode()->_getDerivedPosition() - kGhostRowOffset * along + kGhostRowOffset * outwards;
    heading = OgreUtils::getHeadingAngle(-outwards);
    positions.clear();
    for (std::size_t k = 0; k < count; ++k)
        positions.push_back(start + along * (2.0f * radius * static_cast<float>(k)));
}

} // namespace Game
