// The activity types "activities.xml".

#include "game/design/ActivityTypes.h"
#include "tests/fuzz/FuzzSupport.h"

// Passes the input through a scratch file to the activity type loader, then queries every loaded
// entry, so one that loads but cannot be used shows up.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string path = FuzzSupport::writeScratchFile("activities.xml", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        // Local to the call, so no entries carry over between inputs.
        Game::ActivityTypeMap types;
        Game::loadActivityTypes(path, types);
        for (const auto& entry : types)
            entry.second->hasFatigueAnim();
    });
    return 0;
}
