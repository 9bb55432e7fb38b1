#include "game/app/Run.h"

#include "game/app/AppRoot.h"
#include "platform/Desktop.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

namespace Game
{

namespace
{
const char* const kDefaultProfileDb = "profiles.db";
const char* const kReplayFolder = "replays/";

/// A name that stays inside the folder it is joined to.
bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

void requirePlainFileName(const std::string& name, const char* what)
{
    if (!isPlainFileName(name))
        QOR_THROW(std::string("Quick run: the ") + what + " must be a plain file name, without a folder or \"..\": \"" +
                  name + "\"");
}
}

Run::Run(const std::string& name, const std::string& resourceSection)
    : mName(name)
    , mResourceSection(resourceSection)
{
}

Run::~Run() = default;

void Run::stop()
{
}

bool Run::isHeadless() const
{
    return false;
}

SessionStateParams::~SessionStateParams() = default;

GameRun::GameRun()
    : Run("game", "")
{
}

void GameRun::start()
{
    // Scenario play (the profile manager on "profiles.db", the session
    // manager with its "play" and "menu" states) comes in here, around the
    // scene set-up; until then the game shows the empty scene.
    AppRoot::single().setupScene();
    QOR::logMessage(QOR::classChannel<GameRun>(),
                    "Scenario play is not available yet: running on an empty scene.", QOR::LL_WARNING);
}

void GameRun::update(float)
{
}

void GameRun::stop()
{
}

QuickRun::QuickRun()
    : Run("quick", "")
{
}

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
    if (!params.mReplayName.empty())
        params.mProfileDbName = kReplayFolder + params.mReplayName + "-" + params.mProfileDbName;
    return params;
}

void QuickRun::start()
{
    AppRoot& root = AppRoot::single();
    Desktop::showCursor(root.getWindowHandle(), false);
    if (root.getCmdLineArgCount() >= 4)
        QOR_ASSERT(AppRoot::single().getCmdLineArg(3) == "record");
    const SessionPlayStateParams params = readPlayParams(root.getCmdLineArgs());

    // Scenario play comes in here: the profile manager on
    // root.getUserPath(params.mProfileDbName), a "test" profile when none is
    // recent, scenario 1 as its recent scenario, and the "play" state entered
    // with these parameters. Until then the run shows the empty scene.
    root.setupScene();
    startReplay(params);
    std::string what = "Quick run on profile database \"" + params.mProfileDbName + "\"";
    if (!params.mReplayName.empty())
        what += std::string(params.mRecord ? ", recording" : ", playing") + " replay \"" + params.mReplayName + "\"";
    QOR::logMessage(QOR::classChannel<QuickRun>(),
                    what + ": scenario play is not available yet, running on an empty scene.", QOR::LL_WARNING);
}

void QuickRun::update(float)
{
}

void QuickRun::startReplay(const SessionPlayStateParams& params)
{
    ReplayManager* replay = AppRoot::single().getReplayManager();
    if (params.mReplayName.empty() || !replay)
        return;
    if (params.mRecord)
    {
        replay->setRecordingName(params.mReplayName);
        replay->startRecording();
        return;
    }
    replay->loadReplay(params.mReplayName);
    replay->startReplay();
    replay->addListener(this);
}

void QuickRun::onReplayFinished()
{
    QOR::logMessage(QOR::classChannel<QuickRun>(), "Replay finished.", QOR::LL_REPORT);
    AppRoot::single().quit();
}

} // namespace Game
