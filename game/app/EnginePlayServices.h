#pragma once

#include "game/app/SessionPlayState.h"

#include <memory>
#include <string>

namespace Ogre
{
class SceneNode;
}

namespace VelGui
{
class GuiPlatformOgre;
}

namespace Game
{
class AppRoot;
class NetRequests;
class Farm;
class FarmBuilder;
class Interface;
class View;
class InterfaceBuilder;
class ScenarioExecutorImpl;

/** The play state's work carried out on the application root: the GUI
    platform on the window's viewport, the in-game interface, the farm with
    its builder and the executor, the replay and the scene. Owns what it
    makes until tearDown; the play state owns it. Main thread only. */
class EnginePlayServices : public PlayServices
{
public:
    /// The GUI platform's scene node below the scene root.
    static const char* const kGuiNodeName;
    /// The folder of the replays below the user folder.
    static const char* const kReplayFolder;

    explicit EnginePlayServices(AppRoot& root);
    ~EnginePlayServices() override;

    void loadReplay(const std::string& name) override;
    void recordReplay(const std::string& name, const std::string& profileDbName, int profileId) override;
    void finishRecording() override;
    void createInterface() override;
    void buildFarm(Profile& profile, int scenarioId) override;
    /// A progress row without a saved farm throws too: the farm would be left half made.
    void loadFarm(const std::string& savedFarm) override;
    void startUpFarm() override;
    void startSession(ReplayManager::Listener& replayListener) override;
    void setIdleWorkDelay(float seconds) override;
    void showMessage(const std::string& key, const std::map<std::string, std::string>& values) override;
    bool isFastForward() const override;
    void stepFarm() override;
    void updateFrame(float dt, float scaledDt) override;
    int takeExitRequest() override;
    bool isPrimaryGoalCompleted() const override;
    bool isTrophyGoalCompleted() const override;
    void exitApplication() override;
    void tearDown() override;

    Farm* getFarm() const { return mpFarm.get(); }
    Interface* getInterface() const { return mpInterface.get(); }
    /// The game's camera, which the interface owns; null before createInterface.
    View* getView() const { return mpView; }
    VelGui::GuiPlatformOgre* getGuiPlatform() const { return mpGui.get(); }
    ScenarioExecutorImpl* getExecutor() const { return mpExecutor.get(); }

private:
    AppRoot& mRoot;
    Profile* mpProfile = nullptr;          ///< the profile of the farm built; not owned
    std::unique_ptr<NetRequests> mpOnline; ///< the score of a completed scenario; outlives the interface
    std::unique_ptr<VelGui::GuiPlatformOgre> mpGui;
    std::unique_ptr<Interface> mpInterface;
    std::unique_ptr<InterfaceBuilder> mpInterfaceBuilder; ///< during the set-up only
    View* mpView = nullptr;                               ///< owned by the interface
    std::unique_ptr<FarmBuilder> mpFarmBuilder;           ///< during the set-up only
    std::unique_ptr<Farm> mpFarm;
    std::unique_ptr<ScenarioExecutorImpl> mpExecutor; ///< carries out the scenario state's decisions; goes first
};

} // namespace Game
