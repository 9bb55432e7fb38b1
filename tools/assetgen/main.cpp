// Makes the game's binary data files at build time:
//   assetgen <asset> <output file>
// The build runs it once per generated file (see generate.cmake).

#include "tools/assetgen/Assets.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

struct Asset
{
    const char* name;                        ///< the name used on the command line
    bool (*write)(const std::string& path);  ///< makes the file; false on failure
};

// The font definition names its texture file, which lies beside it.
const char* const kDebugFontTexture = "debugfont.dds";

bool writeWindowIcon(const std::string& path)
{
    return AssetGen::writeTga(AssetGen::paintWindowIcon(), path);
}

bool writeDebugFontTexture(const std::string& path)
{
    return AssetGen::writeDds(AssetGen::paintDebugFont(), path);
}

bool writeDebugFontDefinition(const std::string& path)
{
    return AssetGen::writeText(AssetGen::debugFontDefinition(kDebugFontTexture), path);
}

const Asset kAssets[] = {
    {"window-icon", &writeWindowIcon},
    {"debug-font-texture", &writeDebugFontTexture},
    {"debug-font-definition", &writeDebugFontDefinition},
};

void printUsage()
{
    std::fprintf(stderr, "usage: assetgen <asset> <output file>\nassets:");
    for (const Asset& asset : kAssets)
        std::fprintf(stderr, " %s", asset.name);
    std::fprintf(stderr, "\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        printUsage();
        return 2;
    }
    for (const Asset& asset : kAssets)
    {
        if (std::strcmp(asset.name, argv[1]) != 0)
            continue;
        if (asset.write(argv[2]))
            return 0;
        std::fprintf(stderr, "assetgen: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr, "assetgen: unknown asset %s\n", argv[1]);
    printUsage();
    return 2;
}
