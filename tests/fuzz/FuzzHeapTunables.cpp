// The heap's huge-page setting: the GLIBC_TUNABLES value the game was
// started with and the kernel's setting, both from outside the game. The
// input holds the variable's value, then after the first line break the
// kernel's line.

#include "platform/Desktop.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string tunables = input.substr(0, split);
    const std::string kernel = split == std::string::npos ? std::string() : input.substr(split + 1);
    const std::string setting = "glibc.malloc.hugetlb=1";
    for (const char* current : {static_cast<const char*>(nullptr), tunables.c_str()})
    {
        const std::string joined = Desktop::hugePageTunables(current, kernel);
        if (joined.empty())
            continue;
        // What was set stays as it was, with the setting after it; nothing is asked twice.
        const std::string before = current ? current : "";
        FuzzSupport::findingIf(before.find("glibc.malloc.hugetlb") != std::string::npos, "the setting asked twice");
        const std::string expected = before.empty() ? setting : before + ":" + setting;
        FuzzSupport::findingIf(joined != expected, "the variable's value changed or the setting lost");
    }
    return 0;
}
