// The texts of the bundled data besides the layouts': every language has its
// manual with the sections of the English one.

#include "tests/game/app/BundledData.h"

#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

TEST_F(BundledData, EveryLanguageHasItsManualWithTheSectionsOfTheEnglishOne)
{
    // The main menu opens "docs/Manual_<language>.html" of the configured language.
    const auto texts = languageKeys(scriptsDir() + "language.tmx");
    const std::set<std::string> languages = BundledData::languages();
    const auto sections = [](const std::string& path) {
        std::ifstream in(path);
        std::ostringstream read;
        read << in.rdbuf();
        const std::string page = read.str();
        int count = 0;
        for (std::size_t at = page.find("<h2>"); at != std::string::npos; at = page.find("<h2>", at + 1))
            ++count;
        return count;
    };
    const std::string docs = OrvalenTest::dataDir() + "/docs/Manual_";
    const int english = sections(docs + "EN-UK.html");
    EXPECT_GE(english, 8) << "the manual teaches the menu, the controls, orders, planning, animals, cooking, "
                             "hiring, flowers, goals and the year's end";
    for (const std::string& language : languages)
    {
        const std::string path = docs + language + ".html";
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(sections(path), english) << path;
    }
}
