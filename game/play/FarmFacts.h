#pragma once

#include "game/design/GameEnums.h"

#include <string>
#include <vector>

namespace Game
{

/// A tile content of the farm as the goals count it.
struct FarmContentFact
{
    TileContentType type = TC_CLEAR;
    bool built = false;
    float fitness = 0.0f;
};

/// An animal of the farm as the goals count it.
struct FarmAnimalFact
{
    std::string species;
    float value = 0.0f; ///< 6 is a champion
};

/** What the scenario state and its goals read of the farm as a whole: its
    value, its areas, contents, animals and flowers. The farm that owns the
    managers answers it; the scenario state is given it and keeps a plain
    pointer. Main thread only. */
class FarmFacts
{
public:
    virtual ~FarmFacts() = default;

    /// The farm's value at this moment, house levels included.
    virtual int computeFarmValue() const = 0;
    /// The unlocked flag of every area that can be bought.
    virtual void collectExpandableAreas(std::vector<bool>& unlocked) const = 0;
    virtual void collectContents(std::vector<FarmContentFact>& contents) const = 0;
    virtual void collectAnimals(std::vector<FarmAnimalFact>& animals) const = 0;
    /// The flower-bed manager's count of planted flowers.
    virtual int getPlantedFlowerCount() const = 0;
};

} // namespace Game
