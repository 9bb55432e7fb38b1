// Overlay scripts (".overlay"), compiled by the engine's script compiler as
// resource group initialisation compiles them, with the game's script
// listener in place as at start-up.

#include "game/core/ScriptErrorLog.h"
#include "tests/fuzz/FuzzSupport.h"

#include <Ogre.h>
#include <OgreScriptCompiler.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    FuzzSupport::headlessOgre();
    static std::unique_ptr<Ogre::OverlaySystem> sOverlays(new Ogre::OverlaySystem());
    FuzzSupport::expectUsedOrRefused([&] {
        Game::ScriptErrorLog errors;
        Ogre::DataStreamPtr stream(
            new Ogre::MemoryDataStream("fuzz.overlay", const_cast<std::uint8_t*>(data), size, false, true));
        errors.parseScript(stream, Ogre::RGN_DEFAULT);
    });
    Ogre::OverlayManager::getSingleton().destroyAll();
    Ogre::OverlayManager::getSingleton().destroyAllOverlayElements(false);
    Ogre::OverlayManager::getSingleton().destroyAllOverlayElements(true);
    return 0;
}
