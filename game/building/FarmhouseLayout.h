#pragma once

#include "game/building/Building.h"

#include <OgreVector.h>

#include <string>
#include <vector>

class TiXmlElement;

namespace Game
{

/** What a farmhouse layout file says, checked as it is read: the three
    positions in the house's own frame, the upgrade rows, and the states of
    the house part and of the kitchen part in the order of their first use.
    The building reads it (Building::loadLayout) and adds what needs the
    world: the positions in the world, the upgrade entry's paths and the
    kitchen states' bells. */
struct FarmhouseLayout
{
    Ogre::Vector3 upgradeEntry = Ogre::Vector3::ZERO;   ///< the building site's entrance
    Ogre::Vector3 doorEntry = Ogre::Vector3::ZERO;      ///< the kitchen workplace's entrance
    Ogre::Vector3 kitchenJobIcon = Ogre::Vector3::ZERO; ///< the kitchen workplace's job icon
    bool hasUpgradeEntry = false;
    std::vector<Building::UpgradeRow> rows;                ///< one per level, at least one
    std::vector<BuildingPart::UpgradeState> houseStates;   ///< each once, the first a main state
    std::vector<BuildingPart::UpgradeState> kitchenStates; ///< each once, the first a main state

    /** Reads the document's root element of the named file. Refuses with
        QOR::Exception naming the file (and the row or element) a layout
        without rows, a row without its names, with a type other than
        "main" or "addon", without the site leading on to the next row, a
        row that changes nothing, a part that returns to a state it left or
        starts with an add-on, a name that is not a plain word (letters,
        digits, "_", "-"), a coordinate that is not a number or lies beyond
        kMaxCoordinate, a position or row list given twice, and a layout of
        more than one level without an upgrade entry. */
    static FarmhouseLayout read(const TiXmlElement* root, const std::string& fileName);

    /// The farthest a layout position may lie from the house, in either direction of an axis.
    static constexpr float kMaxCoordinate = 10000.0f;
};

} // namespace Game
