// The animal templates "scripts/game/animals/<species>.xml".

#include "game/animal/AnimalTemplate.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string path = FuzzSupport::writeScratchFile("cow.xml", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        const Game::AnimalTemplate animal(path);
        // A look and a state of what was read are used as the visual would use them.
        for (const auto& look : animal.getVisual().models)
            animal.getModelDescription(look.first);
        Game::AnimalVisualBlock visual = animal.getVisual();
        for (auto& state : visual.stateToAnimBindings)
            state.second.pickAnimation();
    });
    return 0;
}
