/*
 * Checks how park templates are loaded from XML into a map keyed by name: what is kept from good
 * data, and what the exceptions say about bad data. The tests write small XML files into one
 * temporary directory, pass the path to loadParkTemplates, and then look at the map or at the
 * message that qorMessage captures. The expected line numbers rest on the two lines that parksFile
 * writes ahead of the elements. The last test loads the game's own parks file and checks what its
 * templates must contain.
 */
#include "game/design/ParkTemplates.h"
#include "qor/QorException.h"
#include "tests/support/OgreTestEnv.h"

#include "tests/support/AssertCapture.h"
#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>

using ::testing::HasSubstr;

using OrvalenTest::qorMessage;

namespace
{

const std::string& parkTempDir()
{
    // The static is set on the first call, so the tests of one process share a directory, and a
    // file name used twice overwrites the earlier file.
    static const std::string dir = OrvalenTest::makeTempDir("parks");
    return dir;
}

/// A parks file holding the given template elements.
std::string parksFile(const std::string& name, const std::string& parks)
{
    const std::string path = parkTempDir() + "/" + name;
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<parks>\n" << parks << "</parks>\n";
    return path;
}

} // namespace

TEST(ParkTemplate, ReadsModelFlowerBedAndEveryEntryPoint)
{
    Game::ParkTemplateMap parks;
    Game::loadParkTemplates(
        parksFile("parks.xml",
                  "<park name=\"pond\">\n"
                  "  <model name=\"first.model\"/>\n"
                  "  <entryPoints><p x=\"1\" y=\"2\"/><p x=\"3\" y=\"4\"/></entryPoints>\n"
                  "  <decoration kind=\"ignored\"/>\n"
                  "  <flowerBed angle=\"45\" stepX=\"0.5\"><polygon><point x=\"1\" y=\"1\"/></polygon></flowerBed>\n"
                  "  <entryPoints><p x=\"-1\" y=\"-2\"/><p x=\"0.5\" y=\"7\"/></entryPoints>\n"
                  "  <model name=\"pond.model\"/>\n"
                  "</park>\n"
                  "<other name=\"plain\"/>\n"
                  "<park name=\"pond\"><model name=\"second.model\"/></park>\n"),
        parks);

    // Three named elements give two entries: the second "pond" is dropped, and <other> counts as a
    // template because the element's own name doesn't matter.
    ASSERT_EQ(parks.size(), 2u);
    const Game::ParkTemplate& pond = *parks.at("pond");
    // A repeated name keeps the first template; a later model replaces an earlier.
    EXPECT_EQ(pond.modelName, "pond.model");
    // Both entryPoints lists contribute, in document order: a second list appends, where a second
    // model replaces.
    const std::vector<Ogre::Vector2> points = {{1, 2}, {3, 4}, {-1, -2}, {0.5f, 7}};
    EXPECT_EQ(pond.entryPoints, points);
    // The flower bed is a copy that outlives the file's document.
    ASSERT_TRUE(pond.flowerBed);
    EXPECT_EQ(pond.flowerBed->ValueStr(), "flowerBed");
    EXPECT_STREQ(pond.flowerBed->Attribute("angle"), "45");
    ASSERT_TRUE(pond.flowerBed->FirstChildElement("polygon"));
    EXPECT_TRUE(pond.flowerBed->FirstChildElement("polygon")->FirstChildElement("point"));

    const Game::ParkTemplate& plain = *parks.at("plain");
    EXPECT_EQ(plain.modelName, "");
    EXPECT_FALSE(plain.flowerBed);
    EXPECT_TRUE(plain.entryPoints.empty());
}

TEST(ParkTemplate, BrokenDataNamesTheFileAndTheElement)
{
    struct Case
    {
        const char* file;
        const char* parks;
        const char* problem;
        const char* element;
    };
    const Case cases[] = {
        {"noname.xml", "<park><model name=\"m\"/></park>\n", "Missing attribute \"name\"", "<park> at line 3"},
        {"model.xml", "<park name=\"p\"><model file=\"m\"/></park>\n", "Missing attribute \"name\"",
         "<model> at line 3"},
        {"point.xml", "<park name=\"p\">\n<entryPoints><point x=\"1\"/></entryPoints></park>\n",
         "Missing attribute \"y\"", "<point> at line 4"},
        {"nan.xml", "<park name=\"p\">\n<entryPoints><point x=\"nan\" y=\"1\"/></entryPoints></park>\n",
         "Attribute \"x\" must be from -1e+06 to 1e+06, is \"nan\"", "<point> at line 4"},
        {"huge.xml", "<park name=\"p\">\n<entryPoints><point x=\"1\" y=\"1e300\"/></entryPoints></park>\n",
         "Attribute \"y\" must be from -1e+06 to 1e+06, is \"1e300\"", "<point> at line 4"},
        {"text.xml", "<park name=\"p\">\n<entryPoints><point x=\"1\" y=\"north\"/></entryPoints></park>\n",
         "is \"north\"", "<point> at line 4"},
    };
    for (const Case& c : cases)
    {
        const std::string path = parksFile(c.file, c.parks);
        Game::ParkTemplateMap parks;
        const std::string message = qorMessage([&] { Game::loadParkTemplates(path, parks); });
        EXPECT_THAT(message, HasSubstr(c.problem)) << c.file;
        EXPECT_THAT(message, HasSubstr(c.element)) << c.file;
        EXPECT_THAT(message, HasSubstr(path)) << c.file;
    }

    const std::string broken = parkTempDir() + "/broken.xml";
    std::ofstream(broken) << "<parks><park name=\"p\"></parks>";
    const std::string empty = parksFile("norecords.xml", "");
    const std::string folder = parkTempDir() + "/folder.xml";
    ::mkdir(folder.c_str(), 0755);
    // XML that isn't well formed, a path that doesn't exist, a file without templates and a
    // directory must all fail with the same opening words and the path.
    for (const std::string& path : {broken, parkTempDir() + "/missing.xml", empty, folder})
    {
        Game::ParkTemplateMap parks;
        const std::string message = qorMessage([&] { Game::loadParkTemplates(path, parks); });
        // With 0 as its start position rfind can match only at the front, so this is a prefix
        // check that leaves the reason after the path open.
        EXPECT_EQ(message.rfind("Failed to load park templates! (" + path, 0), 0u) << message;
    }
}

TEST(BundledParks, EveryTemplateHasAModelAndAWayIn)
{
    Game::ParkTemplateMap parks;
    Game::loadParkTemplates(OrvalenTest::dataDir() + "/scripts/game/parks.xml", parks);
    EXPECT_FALSE(parks.empty());
    for (const auto& entry : parks)
    {
        EXPECT_FALSE(entry.second->modelName.empty()) << entry.first;
        EXPECT_FALSE(entry.second->entryPoints.empty()) << entry.first;
        // A flower bed is optional, unlike the model and the entry points, so its contents are
        // checked only where there is one.
        if (entry.second->flowerBed)
        {
            // The flower-bed reader needs these and at least one polygon.
            for (const char* attribute : {"angle", "stepX", "stepY"})
                EXPECT_TRUE(entry.second->flowerBed->Attribute(attribute)) << entry.first << " " << attribute;
            EXPECT_TRUE(entry.second->flowerBed->FirstChildElement()) << entry.first;
        }
    }
}
