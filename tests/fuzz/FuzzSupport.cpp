/*
 * Turns failed checks and assertions into aborts that a fuzzer notices, and puts input bytes where
 * readers of files or Ogre resources can open them. Set-up runs once per process behind static
 * flags, while scratch files are rewritten for each input under paths that hold the process id.
 * headlessOgre has to run before writeScratchResource, which uses Ogre's resource group singleton.
 */
#include "tests/fuzz/FuzzSupport.h"

#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <Ogre.h>
#include <OgreDefaultHardwareBufferManager.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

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
    // An unset or empty TMPDIR falls back to /tmp. The result is a prefix, not a folder: process
    // 42 writes "/tmp/orvalen-fuzz-42-atlas.txt", so fuzzers running side by side keep apart.
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/orvalen-fuzz-" + std::to_string(::getpid()) + "-";
}

void writeBytes(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Checked after the close, so a failed flush counts as well as a failed open or write.
    if (!out)
    {
        std::fprintf(stderr, "cannot write the scratch file %s\n", path.c_str());
        std::abort();
    }
}

} // namespace

void finding(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void findingIf(bool fault, const char* what)
{
    if (fault)
        finding(what);
}

void init()
{
    static bool sDone = false;
    if (sDone)
        return;
    sDone = true;
    // A target whose set-up made its own log keeps it.
    static std::unique_ptr<QOR::Log> sLog(QOR::Log::singlePtr() ? nullptr : new QOR::Log("/dev/null"));
    QOR::setAssertHook(&abortOnAssertion);
}

std::string writeScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = scratchFolder() + name;
    writeBytes(path, data, size);
    // Every name written is gone when the process ends; the reader opens it by name meanwhile.
    static std::set<std::string> sWritten;
    // The handler is registered once, on the first write. The set is constructed before that, so
    // it is destroyed only after the handler has run.
    if (sWritten.empty())
        std::atexit([] {
            for (const std::string& written : sWritten)
                std::remove(written.c_str());
        });
    sWritten.insert(path);
    return path;
}

void headlessOgre()
{
    static bool sDone = false;
    if (sDone)
        return;
    sDone = true;
    // Root makes its own log manager when none exists, so this one comes first; its log writes no
    // file.
    Ogre::LogManager* logs = new Ogre::LogManager();
    logs->createLog("fuzz.log", true, false, true);
    new Ogre::Root("", "", "");
    // With no render system loaded, this provides the hardware buffers that meshes need.
    new Ogre::DefaultHardwareBufferManager();
    Ogre::MaterialManager::getSingleton().initialise();
}

void writeScratchResource(const std::string& name, const std::uint8_t* data, std::size_t size, const std::string& group)
{
    const std::string groupName = group.empty() ? std::string(Ogre::RGN_DEFAULT) : group;
    static const std::string sFolders = scratchFolder() + "resources";
    static bool sMade = false;
    if (!sMade)
    {
        sMade = true;
        std::atexit([] { std::filesystem::remove_all(sFolders); });
    }
    const std::string folder = sFolders + "/" + groupName;
    std::filesystem::create_directories(folder);
    writeBytes(folder + "/" + name, data, size);
    // The group indexes a folder's files when the folder is added.
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    if (groups.resourceLocationExists(folder, groupName))
        groups.removeResourceLocation(folder, groupName);
    groups.addResourceLocation(folder, "FileSystem", groupName);
}

} // namespace FuzzSupport
