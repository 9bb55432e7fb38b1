#include "tests/fuzz/FuzzSupport.h"

#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace FuzzSupport
{

namespace
{

[[noreturn]] void abortOnAssertion(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::abort();
}

std::string scratchFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/orvalen-fuzz-" + std::to_string(::getpid()) + "-";
}

} // namespace

void init()
{
    static bool sDone = false;
    if (sDone)
        return;
    sDone = true;
    static std::unique_ptr<QOR::Log> sLog(new QOR::Log("/dev/null"));
    QOR::setAssertHook(&abortOnAssertion);
}

std::string writeScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = scratchFolder() + name;
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out)
    {
        std::fprintf(stderr, "cannot write the scratch file %s\n", path.c_str());
        std::abort();
    }
    // Gone when the process ends; the reader opens it by name meanwhile.
    static bool sCleanupRegistered = false;
    if (!sCleanupRegistered)
    {
        sCleanupRegistered = true;
        std::atexit([] {
            for (const char* leftover : {"appconfig.cfg", "build.cfg", "language.tmx", "activities.xml",
                                         "parks.xml", "rule_tables.xml", "content.db", "terrain.cache",
                                         "terrain.lastCache"})
                std::remove((scratchFolder() + leftover).c_str());
        });
    }
    return path;
}

} // namespace FuzzSupport
