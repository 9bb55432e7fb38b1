// The user settings "appconfig.cfg" and the build settings "build.cfg".

#include "game/core/AppConfig.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace
{

/** Whether a terminal shows every byte of the text as text: printable ASCII
    and well-formed UTF-8 of no control (C1 included) and past no limit of
    Unicode. A refusal quotes the file, whose bytes must not reach the
    terminal as they are. */
bool showsAsText(const std::string& text)
{
    for (std::size_t at = 0; at < text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xc2 && lead <= 0xdf ? 2
                                   : lead >= 0xe0 && lead <= 0xef ? 3
                                   : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                                  : 0;
        if (length == 0 || at + length > text.size())
            return false;
        unsigned long codePoint = length == 1 ? lead : lead & (0x7fu >> length);
        for (std::size_t i = 1; i < length; ++i)
        {
            const unsigned char next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xc0u) != 0x80u)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3fu);
        }
        const unsigned long least[] = {0, 0x20, 0xa0, 0x800, 0x10000};
        if (codePoint < least[length] || codePoint == 0x7f || (codePoint >= 0xd800 && codePoint <= 0xdfff) ||
            codePoint > 0x10ffff)
            return false;
        at += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string userPath = FuzzSupport::writeScratchFile("appconfig.cfg", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        Game::AppConfig config;
        try
        {
            config.load(userPath);
        }
        catch (const QOR::Exception& e)
        {
            const std::string text = e.what();
            FuzzSupport::findingIf(!showsAsText(text.substr(0, text.find("\nThrown in "))),
                                   "a refusal quotes bytes that are no text");
            throw;
        }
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
