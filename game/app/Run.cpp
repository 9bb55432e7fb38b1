#include "game/app/Run.h"

#include "game/app/AppRoot.h"
#include "game/app/EnginePlayServices.h"
#include "game/app/PlaybackDatabase.h"
#include "game/app/SessionMainMenu.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "platform/Desktop.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

namespace Game
{

namespace
{
const char* const kDefaultProfileDb = "profiles.db";
const char* const kReplayFolder = "replays/";
const char* const kContentDbFile = "scripts/game/content.db";
const char* const kProfileSchemaFile = "scripts/game/profiles.sql";

/// A scenario the play state can build: a custom one, or one of the design database.
bool isPlayableScenario(ProfileManager& profiles, int scenarioId)
{
    if (scenarioId >= ProfileManager::kFirstCustomScenarioId)
        return true;
    return scenarioId > 0 && profiles.isDesignScenario(scenarioId);
}

}

bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

void requirePlainFileName(const std::string& name, const char* what)
{
    if (!isPlainFileName(name))
        QOR_THROW(std::string("Quick run: the ") + what + " must be a plain file name, without a folder or \"..\": \"" +
                  name + "\"");
}

Run::Run(const std::string& name, const std::string& resourceSection) : mName(name), mResourceSection(resourceSection)
{
}

Run::~Run() = default;

void Run::stop() {}

bool Run::isHeadless() const
{
    return false;
}

std::vector<std::string> Run::getLayoutsToReadAhead() const
{
    return {};
}

bool Run::isFirstFrameInterfaceOnly() const
{
    return false;
}

SessionStateParams::~SessionStateParams() = default;

const char* const SessionRun::kFirstProfileName = "Player";

SessionRun::SessionRun(const std::string& name, const std::string& resourceSection) : Run(name, resourceSection) {}

SessionRun::~SessionRun()
{
    // The play state's farm goes while every service of the root is still there.
    stop();
    mpSession.reset();
    mpProfiles.reset();
    mpPlaybackDb.reset();
}

void SessionRun::forgetUnplayableScenario(Profile& player, ProfileManager& profiles)
{
    const int recent = player.getRecentScenarioId();
    if (recent == 0 || isPlayableScenario(profiles, recent))
        return;
    // A scenario a later design database dropped, or a row written by hand: the profile
    // starts over rather than the game not starting at all.
    QOR::logMessage(QOR::classChannel<SessionRun>(),
                    profiles.getPath() + ": the recent scenario " + std::to_string(recent) + " of profile \"" +
                        player.getName() +
                        "\" is not a scenario of the game; the profile starts as on a "
                        "first start, with scenario " +
                        std::to_string(kFirstScenarioId),
                    QOR::LL_WARNING);
    player.setRecentScenarioId(0);
}

Profile& SessionRun::activatePlayer(ProfileManager& profiles, ProfileManager::RowWrite write)
{
    if (!profiles.activateRecentProfile(write))
        profiles.setActiveProfile(profiles.createProfile(kFirstProfileName));
    Profile& player = *profiles.getActiveProfile();
    forgetUnplayableScenario(player, profiles);
    if (player.getRecentScenarioId() == 0)
        player.setRecentScenarioId(kFirstScenarioId);
    return player;
}

void SessionRun::openProfiles(std::unique_ptr<SessionPlayStateParams>& params)
{
    AppRoot& root = AppRoot::single();
    std::string profilesPath = root.getUserPath(params->mProfileDbName);
    if (!params->mReplayName.empty() && !params->mRecord)
    {
        removeStaleCopies();
        // Play changes its database: on a copy, every playback starts from the stored one.
        mpPlaybackDb.reset(new PlaybackDatabase(profilesPath));
        QOR::logMessage(QOR::classChannel<SessionRun>(),
                        "Playing the replay on a copy of " + profilesPath + ": " + mpPlaybackDb->getPath(),
                        QOR::LL_REPORT);
        profilesPath = mpPlaybackDb->getPath();
    }
    mpProfiles.reset(new ProfileManager);
    mpProfiles->connect(profilesPath, root.getDataPath(kContentDbFile), root.getDataPath(kProfileSchemaFile));
    mpSession.reset(new SessionManager);
    mpSession->setProfileManager(mpProfiles.get());
    mpSession->registerState(std::unique_ptr<SessionState>(
        new SessionPlayState(std::unique_ptr<PlayServices>(new EnginePlayServices(root)))));
}

void SessionRun::removeStaleCopies()
{
    // Playbacks that were killed left their database copies behind. Not
    // before the first frame is shown, unless a playback makes a copy.
    if (!mStaleCopiesDue)
        return;
    mStaleCopiesDue = false;
    PlaybackDatabase::removeStaleFolders();
}

void SessionRun::startPlay(std::unique_ptr<SessionPlayStateParams> params)
{
    openProfiles(params);
    mUpdated = false;
    const Profile& player = activatePlayer(*mpProfiles, ProfileManager::RW_LATER);
    QOR::logMessage(QOR::classChannel<SessionRun>(),
                    "Playing scenario " + std::to_string(player.getRecentScenarioId()) + " of profile \"" +
                        player.getName() + "\" on " + mpProfiles->getPath(),
                    QOR::LL_REPORT);
    mpSession->changeState(SessionPlayState::kName, std::move(params));
}

void SessionRun::startMenu()
{
    std::unique_ptr<SessionPlayStateParams> params(new SessionPlayStateParams);
    params->mProfileDbName = kDefaultProfileDb;
    openProfiles(params);
    mpSession->registerState(std::unique_ptr<SessionState>(new SessionMainMenu(AppRoot::single())));
    // A first start has no profile: the menu asks for one. The player's
    // row is written once the menu's first frame is shown (update).
    if (mpProfiles->activateRecentProfile(ProfileManager::RW_LATER))
        forgetUnplayableScenario(*mpProfiles->getActiveProfile(), *mpProfiles);
    mpSession->changeState(SessionMainMenu::kName, nullptr);
}

void SessionRun::update(float dt)
{
    // The first update comes before the first frame (the farm's or the
    // menu's) is drawn; the player's row and the killed playbacks' copies
    // wait for the next one.
    if (mUpdated)
    {
        if (mpProfiles)
            mpProfiles->writeActivatedRow();
        removeStaleCopies();
    }
    mUpdated = true;
    if (mpSession)
        mpSession->update(dt);
}

void SessionRun::stop()
{
    if (mpSession)
        mpSession->leaveCurrentState();
}

GameRun::GameRun() : SessionRun("game", "") {}

std::vector<std::string> GameRun::getLayoutsToReadAhead() const
{
    return {SessionMainMenu::kLayout};
}

bool GameRun::isFirstFrameInterfaceOnly() const
{
    return true;
}

void GameRun::start()
{
    startMenu();
}

QuickRun::QuickRun() : SessionRun("quick", "") {}

SessionPlayStateParams QuickRun::readPlayParams(const std::vector<std::string>& tokens)
{
    SessionPlayStateParams params;
    params.mProfileDbName = kDefaultProfileDb;
    if (tokens.size() >= 2)
    {
        requirePlainFileName(tokens[1], "profile database name");
        params.mProfileDbName = tokens[1];
    }
    if (tokens.size() >= 3)
    {
        requirePlainFileName(tokens[2], "replay name");
        params.mReplayName = tokens[2];
    }
    params.mRecord = tokens.size() >= 4;
    // A recording starts on the database itself, which the play state copies beside the replay;
    // playing the replay back runs on that copy.
    if (!params.mReplayName.empty() && !params.mRecord)
        params.mProfileDbName = kReplayFolder + params.mReplayName + "-" + params.mProfileDbName;
    return params;
}

void QuickRun::start()
{
    AppRoot& root = AppRoot::single();
    Desktop::showCursor(root.getWindowHandle(), false);
    if (root.getCmdLineArgCount() >= 4)
        QOR_ASSERT(AppRoot::single().getCmdLineArg(3) == "record");
    std::unique_ptr<SessionPlayStateParams> params(new SessionPlayStateParams(readPlayParams(root.getCmdLineArgs())));
    std::string what = "Quick run on profile database \"" + params->mProfileDbName + "\"";
    if (!params->mReplayName.empty())
        what += std::string(params->mRecord ? ", recording" : ", playing") + " replay \"" + params->mReplayName + "\"";
    QOR::logMessage(QOR::classChannel<QuickRun>(), what, QOR::LL_REPORT);
    startPlay(std::move(params));
}

} // namespace Game
