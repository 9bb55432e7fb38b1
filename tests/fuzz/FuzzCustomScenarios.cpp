// The sandbox page's choices file: read whole, or refused naming the file.

#include "game/ui/MainMenuActivity.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzSupport::expectUsedOrRefused([&] {
        const Game::SandboxLists lists = Game::SandboxLists::parse(text, "custom_scenarios.xml");
        // The page indexes the first of every list at once.
        FuzzSupport::findingIf(lists.scenes.empty() || lists.buildings.empty() || lists.cash.empty(),
                               "a sandbox list was taken empty");
    });
    return 0;
}
