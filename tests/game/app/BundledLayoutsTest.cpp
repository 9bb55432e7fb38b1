// The interface layouts of the bundled data: the generated ones are what
// their scripts write, what fades takes along what lies on it, and every text
// the windows' panes name is in every language.

#include "tests/game/app/BundledData.h"

#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(BundledLayouts, EveryGeneratedLayoutIsWhatItsScriptWrites)
{
    // The scripts of tools/layouts write layouts of data/ui/interface: a change made to the layout alone
    // would be lost the next time the script runs.
    namespace fs = std::filesystem;
    const fs::path source(ORVALEN_SOURCE_DIR);
    int scripts = 0;
    for (const fs::directory_entry& script : fs::directory_iterator(source / "tools/layouts"))
    {
        if (script.path().extension() != ".py")
            continue;
        ++scripts;
        SCOPED_TRACE(script.path().filename().string());
        const fs::path folder = OrvalenTest::makeTempDir("layouts");
        const std::string command = "python3 '" + script.path().string() + "' '" + folder.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        int written = 0;
        for (const fs::directory_entry& file : fs::directory_iterator(folder))
        {
            ++written;
            const fs::path committed = source / "data/ui/interface" / file.path().filename();
            EXPECT_TRUE(fileText(file.path()) == fileText(committed))
                << committed.string() << " differs from what its script writes: run it again, or change the script";
        }
        EXPECT_GT(written, 0) << "the script wrote nothing";
    }
    EXPECT_GT(scripts, 0);
}

TEST_F(BundledData, APaneThatFadesTakesWhatLiesOnItAlong)
{
    // A bubble's plate once faded in and out under texts and icons that stood there whole, and a reached goal's
    // row, its alpha halved, showed no paler: a pane passes its alpha to its children only when it says so.
    std::vector<std::string> wrong;
    for (const char* name : {"interface_main", "interface_windows", "interface_menu"})
    {
        const std::string folder = OrvalenTest::dataDir() + "/ui/interface/";
        std::set<std::string> fading;
        if (std::string(name) == "interface_main")
            fading = {"con_goal1", "con_goal2", "con_goal3"}; // the goals window halves a reached goal's row
        TiXmlDocument animations(folder + name + ".uia");
        ASSERT_TRUE(animations.LoadFile()) << name;
        const TiXmlElement* body = animations.RootElement()->FirstChildElement("body");
        for (const TiXmlElement* kind = body->FirstChildElement("animType"); kind;
             kind = kind->NextSiblingElement("animType"))
            for (const TiXmlElement* pane = kind->FirstChildElement("pane"); pane;
                 pane = pane->NextSiblingElement("pane"))
                for (const TiXmlElement* target = pane->FirstChildElement("target"); target;
                     target = target->NextSiblingElement("target"))
                    if (std::string(target->Attribute("name")) == "PaneAlpha")
                        fading.insert(pane->Attribute("name"));

        TiXmlDocument layout(folder + name + ".ui");
        ASSERT_TRUE(layout.LoadFile()) << name;
        const TiXmlElement* layoutBody = layout.RootElement()->FirstChildElement("body")->FirstChildElement("layout");
        std::set<std::string> passing;
        for (const TiXmlElement* pane = layoutBody->FirstChildElement("paneSet")->FirstChildElement("pane"); pane;
             pane = pane->NextSiblingElement("pane"))
            if (pane->Attribute("influencedAlpha") && std::string(pane->Attribute("influencedAlpha")) == "true")
                passing.insert(pane->Attribute("name"));
        std::vector<const TiXmlElement*> nodes = {layoutBody->FirstChildElement("paneHierarchy")};
        ASSERT_NE(nodes.front(), nullptr) << name;
        while (!nodes.empty())
        {
            const TiXmlElement* node = nodes.back();
            nodes.pop_back();
            const TiXmlElement* child = node->FirstChildElement("node");
            const char* pane = node->Attribute("name");
            if (pane && child && fading.count(pane) && !passing.count(pane))
                wrong.push_back(std::string(name) + ": " + pane);
            for (; child; child = child->NextSiblingElement("node"))
                nodes.push_back(child);
        }
    }
    EXPECT_TRUE(wrong.empty()) << describe(wrong);
}

TEST_F(BundledData, TheCatalogTheManagerWindowsAndTheHintMapHaveTheirTextsInEveryLanguage)
{
    const auto texts = languageKeys(scriptsDir() + "language.tmx");
    const std::set<std::string> languages = BundledData::languages();
    std::vector<std::string> keys = {"win/houseupg/buy/disabled/upgrading", "win/houseupg/buy/disabled/money",
                                     "win/catalog/clear/disabled_reason", "win/catalog/plant", "win/catalog/buy"};
    // The texts the windows' layouts name.
    for (const char* layout : {"interface_main.ui", "interface_windows.ui"})
    {
        TiXmlDocument document(OrvalenTest::dataDir() + "/ui/interface/" + layout);
        ASSERT_TRUE(document.LoadFile()) << layout;
        const TiXmlElement* body = document.RootElement()->FirstChildElement("body");
        const TiXmlElement* panes = body->FirstChildElement("layout")->FirstChildElement("paneSet");
        for (const TiXmlElement* pane = panes->FirstChildElement("pane"); pane; pane = pane->NextSiblingElement("pane"))
        {
            const std::string name = pane->Attribute("name");
            const TiXmlElement* comment = pane->FirstChildElement("comment");
            const bool ours = name.rfind("catalog", 0) == 0 || name.rfind("houseupg", 0) == 0 ||
                              name.rfind("con_fininfo", 0) == 0 || name.rfind("con_goal", 0) == 0 ||
                              name.rfind("con_tcinfo", 0) == 0 || name.rfind("btn2_ca", 0) == 0 ||
                              name.rfind("btnt_fnum", 0) == 0;
            if (ours && comment && comment->GetText())
                keys.push_back(comment->GetText());
        }
    }
    // And every hint the hint map gives the game's controls and elements (the gallery's are the GUI tests').
    std::ifstream hints(OrvalenTest::dataDir() + "/ui/interface/hintmap.txt");
    for (std::string line; std::getline(hints, line);)
    {
        std::istringstream words(line);
        std::string element;
        std::string key;
        if (words >> element >> key && key.rfind("hint/gallery/", 0) != 0)
            keys.push_back(key);
    }
    std::vector<std::string> missing;
    for (const std::string& key : keys)
    {
        const auto found = texts.find(key);
        if (found == texts.end() || found->second != languages)
            missing.push_back("language.tmx: " + key);
    }
    EXPECT_GT(keys.size(), 30u);
    EXPECT_TRUE(missing.empty()) << describe(missing);
}
