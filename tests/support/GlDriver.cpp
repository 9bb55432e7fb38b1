#include "tests/support/GlDriver.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <sstream>
#include <vector>

namespace OrvalenTest
{

namespace
{
const char* const kGlLibrary = "libGL.so.1";
/// Mesa's software drivers, by the names its GL library loads them under.
const char* const kSoftwareDrivers[] = {"swrast_dri.so", "kms_swrast_dri.so"};

/// The folders a driver is looked for in, in Mesa's order.
std::vector<std::string> driverFolders()
{
    std::vector<std::string> folders;
    if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"))
    {
        std::istringstream list(path);
        std::string folder;
        while (std::getline(list, folder, ':'))
            if (!folder.empty())
                folders.push_back(folder);
    }
    void* gl = dlopen(kGlLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (!gl)
        gl = dlopen(kGlLibrary, RTLD_NOW);
    link_map* map = nullptr;
    if (gl && dlinfo(gl, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
        folders.push_back(std::filesystem::path(map->l_name).parent_path().string() + "/dri");
    if (gl)
        dlclose(gl);
    return folders;
}
} // namespace

std::string softwareGlDriver()
{
    std::error_code ignored;
    for (const std::string& folder : driverFolders())
        for (const char* name : kSoftwareDrivers)
        {
            const std::string driver = folder + "/" + name;
            if (std::filesystem::exists(driver, ignored))
                return driver;
        }
    return std::string();
}

void keepGlDriverLoaded()
{
    dlopen(kGlLibrary, RTLD_NOW | RTLD_NODELETE);
    std::error_code ignored;
    // Each software driver the GL library may choose; where they are one file, it loads once.
    for (const std::string& folder : driverFolders())
        for (const char* name : kSoftwareDrivers)
        {
            const std::string driver = folder + "/" + name;
            if (std::filesystem::exists(driver, ignored))
                dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE);
        }
}

} // namespace OrvalenTest
