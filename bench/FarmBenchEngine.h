#pragma once

// A whole farm as the farm builder makes it, on the headless engine: every
// generated model folder in the default group, the materials that the
// engine without a renderer cannot read from their scripts made by name,
// empty textures, the job icons' and the farm's material scripts read, the
// few meshes and materials the tile contents make by hand in the tests made
// here too, and the game's effects without particles or sound.

#include "bench/BenchEngine.h"
#include "game/content/TileContentFactory.h"
#include "game/core/Language.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/play/FarmBuilder.h"
#include "game/play/PlayInterface.h"
#include "gui/TextUtils.h"
#include "qor/QorLog.h"
#include "tests/support/MaterialsByName.h"
#include "tests/support/NullTexture.h"

#include <Ogre.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace OrvalenBench
{

/// The folders of the data folder that a farm's build and its year read.
const char* const kFarmModelFolders[] = {
    "/models/characters",  "/models/tools",  "/models/buildings", "/models/farms/meadow", "/models/farms/hollow",
    "/models/farms/ridge", "/models/misc",   "/models/animals",   "/models/fields",       "/models/orchard",
    "/models/wild",        "/models/bushes", "/models/flowers",   "/models/tilecontent"};
/// The bundled farms, whose material scripts (the ground's looks) the engine reads.
const char* const kBundledFarms[] = {"meadow", "hollow", "ridge"};

/// The engine for whole farms; made once per process.
inline void farmEngine()
{
    static bool sMade = false;
    if (sMade)
        return;
    Ogre::LogManager* logs = new Ogre::LogManager();
    logs->createLog("bench.log", true, false, true);
    new Ogre::Root("", "", "");
    new Ogre::DefaultHardwareBufferManager();
    Ogre::MaterialManager::getSingleton().initialise();
    if (!Ogre::GpuProgramManager::getSingletonPtr())
        new Ogre::GpuProgramManager();
    new WorkTest::NullTextureManager();
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    for (const char* folder : kFarmModelFolders)
        groups.addResourceLocation(std::string(ORVALEN_DATA_DIR) + folder, "FileSystem", Ogre::RGN_DEFAULT);

    const std::string data = ORVALEN_DATA_DIR;
    parseMaterialScript(data + "/models/misc/misc_icons.material");
    for (const char* farm : kBundledFarms)
        parseMaterialScript(data + "/models/farms/" + farm + "/" + farm + ".material");
    parseMaterialScript(data + "/models/animals/animals.material");
    for (const char* folder : kFarmModelFolders)
        OrvalenTest::makeFolderMaterialsByName(data + folder, "main");

    // What the tile contents show that no generated model folder holds.
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    for (const char* name : {"tilecontent_construction.mesh", "misc_tcselection.mesh", "misc_criticalprogress.mesh",
                             "misc_criticalprogress_multiple1.mesh", "misc_criticalprogress_multiple2.mesh"})
    {
        if (meshes.resourceExists(name, Ogre::RGN_DEFAULT))
            continue;
        Ogre::MeshPtr mesh = meshes.createPlane(name, Ogre::RGN_DEFAULT, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 6, 6, 1,
                                                1, true, 1, 1, 1, Ogre::Vector3::UNIT_Z);
        if (std::string(name) == "misc_criticalprogress.mesh")
            mesh->createAnimation("progress", 1.0f);
    }
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    for (int type : {Game::TC_CLEAR, Game::TC_FIELD, Game::TC_CORRAL, Game::TC_PATCH, Game::TC_ORCHARD, Game::TC_COOP,
                     Game::TC_PARK})
    {
        const std::string name = Game::TileContentFactory::getConstructionMaterial(type);
        if (materials.resourceExists(name, Ogre::RGN_DEFAULT))
            continue;
        Ogre::MaterialPtr material = materials.create(name, Ogre::RGN_DEFAULT);
        material->getTechnique(0)->getPass(0)->setName("main");
        material->getTechnique(0)->createPass()->setName("darken");
    }
    for (const char* name : {"CriticalProgress2", "CriticalProgress3"})
        if (!materials.resourceExists(name, Ogre::RGN_DEFAULT))
            materials.create(name, Ogre::RGN_DEFAULT);
    sMade = true;
}

/// The game interface of a farm nobody looks at: nothing is picked, no window is up.
class QuietInterface : public Game::PlayInterface
{
public:
    void addPickable(Game::ActiveEntity*, int) override {}
    void removePickable(Game::ActiveEntity*) override {}
    void notifyWorkplaceRemoved(Game::Workplace*) override {}
    void clearHover(Game::ActiveEntity*) override {}
    void notifyPropRemoved(Game::Prop*) override {}
    Game::Worker* getSelectedWorker() const override { return nullptr; }
    void deselectWorker() override {}
    void setFarm(Game::Farm*) override {}
    void showCursor() override {}
    bool isWindowVisible(const std::string&) const override { return false; }
    void showCriticalNotice(const Ogre::Vector3&, const std::string&, const std::string&) override {}
    Game::TutorialWidgetsManager* getTutorialWidgetsManager() override { return nullptr; }
    VelGui::WidgetManager* getWidgetManager() override { return nullptr; }
    bool isModalWindowOpen() const override { return false; }
    Game::PortraitManager* getPortraitManager() override { return nullptr; }
    Game::UIActivityFactory* getUIActivityFactory() override { return nullptr; }
    Game::PlayManagerTool* getManagerTool() override { return nullptr; }
    Game::IncomeWidget* getIncomeWidget() override { return nullptr; }
    Game::StatusWidget* getStatusWidget() override { return nullptr; }
    Game::OnlineRequests* getOnlineRequests() override { return nullptr; }
    int getActiveToolType() const override { return 0; }
    void setToolMode(int, int, Game::ActivateToolParam*, Game::DeactivateToolParam*) override {}
    void clearWorldGuiRegistry() override {}
    void hideTalkBubbles() override {}
    void closeInfoWindows() override {}
    void clearHoveredEntity() override {}
    void forgetWorker(Game::Worker*) override {}
    void requestExit(int) override {}
};

/** The farm engine with the bundled design data and the English texts, as
    every farm bench reads them. The texts are set until the bench sets
    them back to none. */
inline void farmEngineWithDesign(Game::GameDesignData& data, Game::Language& language)
{
    farmEngine();
    GameEnums::init();
    data.loadDesign(std::string(ORVALEN_DATA_DIR) + "/scripts/game/");
    language.load(std::string(ORVALEN_DATA_DIR) + "/scripts/game/language.tmx", "");
    language.setLanguage("EN-UK");
    TextUtils::setLanguage(&language);
}

/// The settings of a farm built from the bundled data on the scene, its user folder the given one.
inline Game::FarmBuildSettings buildSettings(Ogre::SceneManager* scene, const Game::Language& language,
                                             const std::string& user)
{
    Game::FarmBuildSettings settings;
    settings.sceneManager = scene;
    settings.dataPath = std::string(ORVALEN_DATA_DIR) + "/";
    settings.userPath = user + "/";
    settings.language = &language;
    return settings;
}

/** The farm engine with the design data and texts, its console and log
    quiet (system lines and warnings only, written to no console), for the
    benchmark's life; both are set back when it goes. */
class QuietFarmEngine
{
public:
    QuietFarmEngine()
    {
        farmEngineWithDesign(mData, mLanguage);
        mpConsole = std::cout.rdbuf(mNowhere.rdbuf());
        mSavedMask = QOR::gLogMask;
        QOR::gLogMask = QOR::LL_SYSTEM | QOR::LL_WARNING;
    }
    ~QuietFarmEngine()
    {
        QOR::gLogMask = mSavedMask;
        std::cout.rdbuf(mpConsole);
        std::cout.clear();
        TextUtils::setLanguage(nullptr);
    }
    QuietFarmEngine(const QuietFarmEngine&) = delete;
    QuietFarmEngine& operator=(const QuietFarmEngine&) = delete;

    const Game::Language& language() const { return mLanguage; }

private:
    Game::GameDesignData mData;
    Game::Language mLanguage;
    std::ofstream mNowhere;
    std::streambuf* mpConsole = nullptr;
    std::uint32_t mSavedMask = 0;
};

} // namespace OrvalenBench
