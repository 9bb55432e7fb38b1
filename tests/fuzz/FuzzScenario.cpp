// A scenario file and its farm script. The input holds both, the scenario
// first, parted by a line of five '='; the scenario's seeds name the farm
// script "fuzz_farm". A scenario that loads has the tiles of its starting
// contents read as the farm builder reads them.

#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/play/FarmBuilder.h"
#include "game/play/Scenario.h"
#include "tests/fuzz/FuzzSupport.h"

#include <memory>
#include <string>

namespace
{

const char* const kFarmScriptMark = "\n=====\n";

/// The design data a scenario's family needs: the rule tables, read once.
void loadScenarioDesign()
{
    static std::unique_ptr<Game::GameDesignData> sDesign;
    if (sDesign)
        return;
    GameEnums::init();
    sDesign.reset(new Game::GameDesignData);
    sDesign->loadRuleTables(ORVALEN_RULE_TABLES);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    loadScenarioDesign();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t mark = input.find(kFarmScriptMark);
    const std::string scenario = input.substr(0, mark);
    const std::string farm = mark == std::string::npos ? std::string() : input.substr(mark + 7);

    const std::string path = FuzzSupport::writeScratchFile(
        "fuzz_scenario.xml", reinterpret_cast<const std::uint8_t*>(scenario.data()), scenario.size());
    FuzzSupport::writeScratchFile("fuzz_farm.xml", reinterpret_cast<const std::uint8_t*>(farm.data()), farm.size());
    const std::string folder = path.substr(0, path.size() - std::string("fuzz_scenario.xml").size());
    FuzzSupport::expectUsedOrRefused([&] {
        Game::Scenario definition;
        definition.load("fuzz_scenario", folder);
        for (const auto& area : definition.getAreas())
            for (const auto& entry : area->getContentEntries())
                Game::FarmBuilder::parseTilePieces(entry->name, path);
    });
    return 0;
}
