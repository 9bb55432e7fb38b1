// The user settings "appconfig.cfg" and the build settings "build.cfg".

#include "game/core/AppConfig.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string userPath = FuzzSupport::writeScratchFile("appconfig.cfg", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        Game::AppConfig config;
        config.load(userPath);
        // What is kept must be usable: the loop divides by the frame limit.
        if (config.getFpsLimit() <= 0 || config.getScreenWidth() <= 0 || config.getScreenHeight() <= 0)
        {
            std::fprintf(stderr, "settings outside their range were kept\n");
            std::abort();
        }
        config.getVideoModeString();
    });

    const std::string buildPath = FuzzSupport::writeScratchFile("build.cfg", data, size);
    try
    {
        Game::AppConfig config;
        config.loadBuildConfig(buildPath);
    }
    catch (const std::exception&)
    {
        // The build file's parser errors reach the start-up code as they are,
        // which names the file.
    }
    return 0;
}
