#pragma once

// The working estate of the year benchmark: a farm with field sets enough
// to keep its workers at work, made when the benchmark runs. The build's
// asset generator lays out its ground, scene, camera limits, farm script,
// ponds and flower beds ("assetgen --estate <field sets> <folder>"); the
// benchmark writes the scenario played on it, the story's own but for the
// areas, one per field set, every one open. The farm builder reads them
// from a data folder of the benchmark's own, which links every file and
// folder of the bundled data folder but those it adds to.

#include "bench/BenchEngine.h"
#include "tests/support/MaterialsByName.h"

#include <Ogre.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace OrvalenBench
{

/// The folders of a data folder that the estate adds files to.
const char* const kEstateDataFolders[] = {"scripts/game/scenarios", "models/farms"};

/** Links every entry of the folder `from` into `to`, which it makes, but
    for the folders on the way to the open ones, which it makes and fills
    the same way; `at` is their place in the data folder. */
inline void linkDataFolder(const std::filesystem::path& from, const std::filesystem::path& to,
                           const std::string& at = "")
{
    std::filesystem::create_directories(to);
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from))
    {
        const std::string name = entry.path().filename().string();
        const std::string place = at.empty() ? name : at + "/" + name;
        bool onTheWay = false;
        for (const char* open : kEstateDataFolders)
        {
            const std::string folder = open;
            onTheWay = onTheWay || folder == place || folder.compare(0, place.size() + 1, place + "/") == 0;
        }
        if (onTheWay && entry.is_directory())
            linkDataFolder(entry.path(), to / name, place);
        else if (!std::filesystem::exists(std::filesystem::symlink_status(to / name)))
            std::filesystem::create_symlink(entry.path(), to / name);
    }
}

/** The story scenario on an estate: the third story's house, money, family,
    goals, labourers and weather, an open area of its own limits per field
    set. */
inline std::string estateScenario(const std::string& farm, int fieldSets)
{
    std::ostringstream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<scenario farm=\"farm_" << farm << "\">\n  <areas>\n";
    for (int id = 1; id <= fieldSets; ++id)
        text << "    <area id=\"" << id << "\" unlocked=\"true\" expandable=\"false\">"
             << "<limits field=\"6\" patch=\"12\" orchard=\"12\"/><contents/></area>\n";
    text << "  </areas>\n"
            "  <house model=\"farmhouse\" node=\"farmhouse\" level=\"0\">\n"
            "    <prices l1=\"1800\" l2=\"3500\" l3=\"6000\" l4=\"9000\" l5=\"14000\"/>\n"
            "  </house>\n"
            "  <cash>4000</cash>\n"
            "  <credit limit=\"800\" interest=\"0.15\"/>\n"
            "  <family births=\"false\">\n"
            "    <person><name>Clara</name><role>CR_FAMILY</role><male>false</male><age>A_ADULT</age>"
            "<partner>true</partner>\n"
            "      <looks body=\"woman3\" head=\"fhead4\" hair=\"hair2\" hat=\"hat1\" colour=\"color4\"/></person>\n"
            "    <person><name>Oskar</name><role>CR_FAMILY</role><male>true</male><age>A_ADULT</age>"
            "<partner>true</partner>\n"
            "      <looks body=\"man3\" head=\"mhead3\" hair=\"hair4\" hat=\"hat5\" colour=\"color2\"/></person>\n"
            "  </family>\n"
            "  <environment>\n"
            "    <level flowers=\"8\" decorations=\"50\"/>\n"
            "    <level flowers=\"20\" decorations=\"200\"/>\n"
            "    <level flowers=\"45\" decorations=\"500\"/>\n"
            "  </environment>\n"
            "  <goals>\n"
            "    <primary><goal name=\"commodity\" param=\"C_EGG\" target=\"400\" points=\"150\" "
            "cash=\"0\"/></primary>\n"
            "    <trophy><goal name=\"valuation\" param=\"15000\" target=\"1\" points=\"80\" cash=\"1000\"/></trophy>\n"
            "    <regular>\n"
            "      <goal name=\"contents\" param=\"TC_COOP\" target=\"1\" points=\"15\" cash=\"300\"/>\n"
            "      <goal name=\"income\" param=\"\" target=\"1500\" points=\"10\" cash=\"150\"/>\n"
            "    </regular>\n"
            "  </goals>\n"
            "  <labourers clothes=\"clothes3\">\n"
            "    <grade level=\"L_ORDINARY\" grade=\"1\" count=\"1\"/>\n"
            "  </labourers>\n"
            "  <length>5</length>\n"
            "  <lessons/>\n"
            "  <weather sunny=\"1\" cloudy=\"2\" rainy=\"2\"/>\n"
            "</scenario>\n";
    return text.str();
}

/// Where an estate lies: the scenario to build and the data folder the farm builder reads it from.
struct Estate
{
    std::string scenario;
    std::string dataPath; ///< ends with "/", as the builder's settings take it
    std::string farm;
};

/** The estate of so many field sets in the user folder, made at the first
    call of the process (again when it is there from an earlier one) with
    its data folder and the engine's resources of it: its folder in the
    default group, its materials made. Throws when the generator fails. */
inline Estate makeEstate(const std::string& user, int fieldSets)
{
    static std::map<int, Estate> sMade;
    const auto made = sMade.find(fieldSets);
    if (made != sMade.end())
        return made->second;
    Estate estate;
    estate.farm = "estate" + std::to_string(fieldSets);
    estate.scenario = estate.farm + "_year";
    const std::filesystem::path data = std::filesystem::absolute(user) / (estate.farm + "_data");
    std::filesystem::remove_all(data);
    linkDataFolder(ORVALEN_DATA_DIR, data);
    estate.dataPath = data.string() + "/";

    const std::filesystem::path farmFolder = data / "models/farms" / estate.farm;
    std::filesystem::create_directories(farmFolder);
    // The generator of a sanitizer build reports the engine's own leaks unless told which to pass over.
    const std::string command = "LSAN_OPTIONS=suppressions='" + std::string(ORVALEN_ASSETGEN_LSAN) + "' '" +
                                std::string(ORVALEN_ASSETGEN) + "' --estate " + std::to_string(fieldSets) + " '" +
                                farmFolder.string() + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("The asset generator could not make the estate: " + command);
    const std::filesystem::path scenarios = data / "scripts/game/scenarios";
    const std::string script = "farm_" + estate.farm + ".xml";
    std::filesystem::rename(farmFolder / script, scenarios / script);
    std::ofstream(scenarios / (estate.scenario + ".xml")) << estateScenario(estate.farm, fieldSets);

    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(farmFolder.string(), "FileSystem",
                                                                   Ogre::RGN_DEFAULT);
    parseMaterialScript((farmFolder / (estate.farm + ".material")).string());
    OrvalenTest::makeFolderMaterialsByName(farmFolder.string(), "main");
    sMade.emplace(fieldSets, estate);
    return estate;
}

} // namespace OrvalenBench
