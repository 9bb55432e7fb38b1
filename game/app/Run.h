#pragma once

#include "game/core/ReplayManager.h"

#include <string>
#include <vector>

namespace Game
{

/** A named top-level mode of the application. The command line chooses one
    run for the whole process (the run manager's registry); the application
    root starts it as the last step of its start-up, and the main loop
    updates it every pass. */
class Run
{
public:
    /// An empty resource section stands for "OneLevelDepth".
    Run(const std::string& name, const std::string& resourceSection);
    virtual ~Run();

    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    virtual void start() = 0;
    virtual void update(float dt) = 0;
    virtual void stop();
    /// A headless run would skip the window and every visual service.
    virtual bool isHeadless() const;

    const std::string& getName() const { return mName; }
    const std::string& getResourceSection() const { return mResourceSection; }

private:
    std::string mName;            ///< the name the command line chooses the run by
    std::string mResourceSection; ///< section of "Resources.cfg" with the run's folders
};

/// Base of the parameters handed to a session state when it is entered;
/// the session manager deletes them when the state is left.
class SessionStateParams
{
public:
    virtual ~SessionStateParams();
};

/// What the play state is entered with.
class SessionPlayStateParams : public SessionStateParams
{
public:
    std::string mReplayName;     ///< replay to play or record; empty for none
    std::string mProfileDbName;  ///< profile database, relative to the user folder
    bool mRecord = false;        ///< record the replay instead of playing it
};

/** "game": the normal game, which opens in the main menu on the most
    recent profile. */
class GameRun : public Run
{
public:
    GameRun();

    void start() override;
    void update(float dt) override;
    void stop() override;
};

/** "quick": a development run that goes straight into play, on a profile
    database, an optional replay and a record switch given on the command
    line: quick [database [replay [record]]]. A replay named there is
    played from the user folder's "replays/" (the program ends when it has
    finished), or recorded when "record" follows. */
class QuickRun : public Run, public ReplayManager::Listener
{
public:
    QuickRun();

    void start() override;
    void update(float dt) override;
    void onReplayFinished() override;

    /** The play parameters of a command line (token 0 is the run's name).
        Database and replay names must be plain file names: a name with a
        path separator or "..", or an empty one, throws QOR::Exception. The
        fourth token is not looked at; start() insists it is "record". */
    static SessionPlayStateParams readPlayParams(const std::vector<std::string>& tokens);

private:
    /// Plays or records the replay the parameters name, if any.
    void startReplay(const SessionPlayStateParams& params);
};

} // namespace Game
