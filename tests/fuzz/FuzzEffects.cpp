// The effect templates "effects.xml".

#include "game/core/GameplayHub.h"
#include "game/present/EffectManager.h"
#include "tests/fuzz/FuzzSupport.h"

// Loads the input as effect templates twice into one manager, then once into another that is asked
// for the template "a" and its sound file. The hub is static, so one instance serves every input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    static Game::GameplayHub sHub;
    const std::string path = FuzzSupport::writeScratchFile("effects.xml", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        Game::EffectManager effects;
        effects.loadTemplates(path);
        effects.loadTemplates(path); // a second file with the same names
    });
    // A manager of its own, loaded once, lets the lookup run even when the repeated load above was
    // refused.
    FuzzSupport::expectUsedOrRefused([&] {
        Game::EffectManager effects;
        effects.loadTemplates(path);
        const Game::EffectTemplate* first = effects.findTemplate("a");
        if (first)
            (void)first->getSoundFile(false);
    });
    return 0;
}
