// Runs one fuzz target over the files of its corpus once, so that the test run
// replays every kept case in seconds without the fuzzing engine. Arguments:
// the target's name, then its corpus folders or files.

#include "tests/fuzz/FuzzDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Looks the first argument up in the target table, gathers the files that the other arguments
// name, and hands each file's bytes to the target in sorted order. The name of the running case is
// shared through this string: main sets it just before the target runs and clears it after, and
// the target reads it through currentCaseName().
std::string sCurrentCase; ///< the file name of the case being replayed

const FuzzDriver::Target* findTarget(const char* name)
{
    for (std::size_t i = 0; i < FuzzDriver::kTargetCount; ++i)
    {
        if (std::strcmp(FuzzDriver::kTargets[i].name, name) == 0)
            return &FuzzDriver::kTargets[i];
    }
    return nullptr;
}

void printUsage(const char* program)
{
    std::fprintf(stderr, "usage: %s <target> <corpus folder or file>...; targets:", program);
    for (std::size_t i = 0; i < FuzzDriver::kTargetCount; ++i)
        std::fprintf(stderr, " %s", FuzzDriver::kTargets[i].name);
    std::fprintf(stderr, "\n");
}

} // namespace

int main(int argc, char** argv)
{
    const FuzzDriver::Target* target = argc > 1 ? findTarget(argv[1]) : nullptr;
    if (!target)
    {
        if (argc > 1)
            std::fprintf(stderr, "unknown fuzz target \"%s\"\n", argv[1]);
        printUsage(argv[0]);
        return 1;
    }
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i)
    {
        const fs::path arg(argv[i]);
        // A folder gives only the regular files directly inside it; its subfolders are not
        // entered.
        if (fs::is_directory(arg))
        {
            for (const fs::directory_entry& entry : fs::directory_iterator(arg))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        }
        else
            files.push_back(arg);
    }
    // Directory iteration has no specified order, so sorting keeps the replay order the same from
    // run to run.
    std::sort(files.begin(), files.end());
    if (files.empty())
    {
        std::fprintf(stderr, "%s: no case found\n", target->name);
        printUsage(argv[0]);
        return 1;
    }
    for (const fs::path& file : files)
    {
        std::ifstream in(file, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("%s (%zu bytes)\n", file.filename().c_str(), bytes.size());
        // Flushed before the target runs, so that the case's name is already out if the target
        // aborts the process.
        std::fflush(stdout);
        sCurrentCase = file.filename().string();
        // The result is ignored: a target stops the replay only by ending the process.
        target->run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        sCurrentCase.clear();
    }
    std::printf("%s: %zu cases, no finding\n", target->name, files.size());
    return 0;
}

const char* FuzzDriver::currentCaseName()
{
    return sCurrentCase.c_str();
}
