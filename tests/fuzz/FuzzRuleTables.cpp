// The rule workbook "rule_tables.xml".

#include "game/design/GameEnums.h"
#include "game/design/RuleTables.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    GameEnums::init();
    const std::string path = FuzzSupport::writeScratchFile("rule_tables.xml", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        Game::RuleTables tables;
        tables.load(path);
        // Reads a value back once the load has returned, so accepted tables are also used; a load
        // that throws skips this.
        tables.getMaxSkillLevel();
    });
    return 0;
}
