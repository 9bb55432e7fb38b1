// The farmhouse layout "<model>.xml": positions and upgrade rows. What needs
// the world (the paths near the upgrade entry, the kitchen models' bells) is
// checked by the building after this reader and is not fuzzed here.

#include "game/building/FarmhouseLayout.h"
#include "tests/fuzz/FuzzSupport.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

namespace
{

bool isFinite(const Ogre::Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/** What the building relies on in a layout it was given: a finding when it
    does not hold. Each part lists its states once, starting with a main
    state; every row uses listed states and changes something; every level
    but the last names its site. */
void expectSound(const Game::FarmhouseLayout& layout)
{
    bool sound = !layout.rows.empty() && isFinite(layout.upgradeEntry) && isFinite(layout.doorEntry) &&
                 isFinite(layout.kitchenJobIcon) && (layout.rows.size() == 1 || layout.hasUpgradeEntry);
    for (const auto* states : {&layout.houseStates, &layout.kitchenStates})
    {
        std::set<std::string> names;
        for (const Game::BuildingPart::UpgradeState& state : *states)
            sound = sound && names.insert(state.name).second && (state.type == 0 || state.type == 1);
        sound = sound && !states->empty() && states->front().type == 0;
    }
    for (std::size_t i = 0; i < layout.rows.size(); ++i)
    {
        const Game::Building::UpgradeRow& row = layout.rows[i];
        sound = sound && !row.house.empty() && !row.kitchen.empty();
        if (i + 1 < layout.rows.size())
            sound = sound && !row.upgradeModel.empty();
        if (i > 0)
            sound = sound && (row.house != layout.rows[i - 1].house || row.kitchen != layout.rows[i - 1].kitchen);
    }
    if (!sound)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string text(reinterpret_cast<const char*>(data), size);
    TiXmlDocument document;
    document.Parse(text.c_str());
    if (document.Error())
        return 0; // the XML parser's refusal, which the building reports as the file's error
    FuzzSupport::expectUsedOrRefused(
        [&] { expectSound(Game::FarmhouseLayout::read(document.RootElement(), "farmhouse.xml")); });
    return 0;
}
