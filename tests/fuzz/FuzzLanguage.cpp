// The language file "language.tmx".

#include "game/core/Language.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string path = FuzzSupport::writeScratchFile("language.tmx", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        Game::Language language;
        language.load(path, "");
        std::vector<std::string> codes;
        language.getLanguageCodes(codes);
        // The lookups follow each switch of language, so they run once per code the loaded file
        // yields; without codes only the load is exercised.
        for (const std::string& code : codes)
        {
            language.setLanguage(code);
            language.get("_language");
            // A key the input hardly holds, to take the path of a failed lookup.
            translate(language, "no such key");
        }
    });
    return 0;
}
