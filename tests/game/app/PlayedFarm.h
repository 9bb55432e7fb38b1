#pragma once

// What the played tests of the farm share beside the game's harness
// (PlayedGame.h): the seasons' numbers, replays of even frames, the status
// panel out of the way, contents and animals put on the farm for a test,
// and the catalog's slots.

#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/Corral.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/design/DesignRecords.h"
#include "game/play/Farm.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "game/ui/CatalogActivity.h"
#include "game/ui/CatalogWidget.h"
#include "game/ui/Interface.h"
#include "gui/Widget.h"
#include "qor/QorException.h"
#include "tests/game/app/PlayRunTools.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace OrvalenTest
{

const int kSpring = 0;
const int kSummer = 1;

/// Frames of the same time, one after another.
inline void addFrames(ReplayWriter& replay, int count, float seconds)
{
    for (int i = 0; i < count; ++i)
        replay.frame(seconds);
}

/** The HUD's status panel closed, so that it never stands between the
    pointer and what a test clicks in the world (an animal or a bubble near
    the window's corner when the camera's limits keep it there). */
inline void keepStatusPanelAway(Game::Interface& ui)
{
    if (VelGui::Widget* status = ui.findWidget("status"))
        status->close();
}

/** A standing content of the type on the first free block of tiles of one of the shapes, in their order, or
    null; with an item, that is its choice (a park's kind, say). */
inline Game::TileContent* standingContent(Game::Farm& farm, Game::TileContentType type,
                                          const std::vector<std::pair<int, int>>& shapes, const std::string& item = "")
{
    for (const auto& shape : shapes)
        for (Game::FieldSet* set : farm.getTerrain()->getFieldSets())
            for (Game::Tile* corner : set->getTiles())
            {
                std::vector<Game::Tile*> block;
                for (Game::Tile* tile : set->getTiles())
                    if (tile->getX() >= corner->getX() && tile->getX() < corner->getX() + shape.first &&
                        tile->getY() >= corner->getY() && tile->getY() < corner->getY() + shape.second &&
                        !tile->getPlan())
                        block.push_back(tile);
                if (static_cast<int>(block.size()) != shape.first * shape.second)
                    continue;
                try
                {
                    Game::TileContentProperties* choice = nullptr;
                    if (!item.empty())
                    {
                        choice = new Game::TileContentProperties;
                        choice->setItemByName(item);
                    }
                    const std::vector<Game::TileContentPlan*> made =
                        farm.getTileContentManager()->createPlans(block, type, choice, true);
                    if (made.size() == 1)
                        return made.front()->getContent();
                }
                catch (const QOR::Exception&)
                {
                    // A shape or place the content does not take: the next block.
                }
            }
    return nullptr;
}

/// A standing corral on the first free block of tiles of the farm (two by two, else two, else one), or null.
inline Game::Corral* standingCorral(Game::Farm& farm)
{
    return dynamic_cast<Game::Corral*>(standingContent(farm, Game::TC_CORRAL, {{2, 2}, {2, 1}, {1, 2}, {1, 1}}));
}

/** Animals of the species bought into the plan's yard, each standing still
    to be clicked; false when one of them could not be made. */
template <std::size_t N>
bool standingAnimals(Game::Interface& ui, Game::TileContentPlan& plan, const std::string& species,
                     Game::Animal* (&animals)[N])
{
    for (Game::Animal*& animal : animals)
    {
        animal = Game::AnimalFactory::single().createAnimalOfSpecies(&ui, &plan, species);
        if (!animal)
            return false;
        animal->lockMovement();
    }
    return true;
}

inline Ogre::Vector3 middleOf(const Game::Animal& animal)
{
    return animal.getWorldPosition() + Ogre::Vector3(0.0f, animal.getRadius(), 0.0f);
}

/// The slot 0..11 of the catalog's page that shows the item of the name, or -1.
inline int catalogSlotOf(const Game::CatalogWidget& catalog, const std::string& name)
{
    for (int slot = 0; slot < Game::CatalogActivity::kItemsPerPage; ++slot)
        if (const Game::ContentTypeInfo* item = catalog.getSlotItem(slot))
            if (item->name == name)
                return slot;
    return -1;
}

} // namespace OrvalenTest
