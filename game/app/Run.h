#pragma once

#include "game/play/ProfileManager.h"

#include <memory>
#include <string>
#include <vector>

namespace Game
{
class PlaybackDatabase;
class Profile;
class SessionManager;

/// A name that stays inside the folder it is joined to: not empty, no path separator, not "." or "..".
bool isPlainFileName(const std::string& name);

/** Refuses a name from the command line that would not stay inside the
    folder it is joined to (empty, a path separator, "." or ".."):
    QOR::Exception naming what it is. */
void requirePlainFileName(const std::string& name, const char* what);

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
    /** The layouts (by name, as the GUI platform builds them) the run's
        first frame shows, read while the window comes up; none by default. */
    virtual std::vector<std::string> getLayoutsToReadAhead() const;
    /** Whether the run's first frame draws the interface only (the main
        menu's): the scripts of the models and the particles then wait
        until it is shown. False by default. */
    virtual bool isFirstFrameInterfaceOnly() const;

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
    std::string mReplayName;    ///< replay to play or record; empty for none
    std::string mProfileDbName; ///< profile database, relative to the user folder
    bool mRecord = false;       ///< record the replay instead of playing it
};

/** A run that plays scenarios: it owns the profile manager on a profile
    database of the user folder and the session manager with its states,
    and forwards every frame to the session. A replay played back runs on a
    private copy of the database stored beside it, which the run owns and
    removes when it goes. */
class SessionRun : public Run
{
public:
    /// The player's name of the profile a run makes when the database holds none.
    static const char* const kFirstProfileName;
    /// The scenario such a profile starts with.
    static const int kFirstScenarioId = 1;

    SessionRun(const std::string& name, const std::string& resourceSection);
    ~SessionRun() override;

    void update(float dt) override;
    /// Leaves the current session state.
    void stop() override;

    SessionManager* getSessionManager() const { return mpSession.get(); }
    ProfileManager* getProfileManager() const { return mpProfiles.get(); }

    /** The most recent profile of the manager made active, or a new one
        named kFirstProfileName when there is none; a profile without a
        recent scenario gets kFirstScenarioId, and so does one whose recent
        scenario is neither custom nor in the design database (logged as a
        warning naming the database and the profile). The recent profile's
        row is written as `write` says. */
    static Profile& activatePlayer(ProfileManager& profiles, ProfileManager::RowWrite write = ProfileManager::RW_NOW);
    /** A recent scenario that is neither custom nor in the design database
        is forgotten (logged as a warning naming the database and the
        profile): the profile has no scenario under way. */
    static void forgetUnplayableScenario(Profile& player, ProfileManager& profiles);

protected:
    /** Opens the profile database (relative to the user folder; for a
        replay played back, a private copy of it), registers the play
        state, activates the player and enters play. The player's row,
        which makes the profile the most recent, is written by the first
        update after the one before the farm's first frame, and the copies
        that killed playbacks left are removed then (at once before a
        copy is made): the start does not wait for the disk. */
    void startPlay(std::unique_ptr<SessionPlayStateParams> params);
    /** Opens the user folder's profile database, registers the menu and
        the play state, makes the most recent profile active (none on a
        first start) and enters the menu; its row and the killed
        playbacks' copies wait for the update after the menu's first
        frame, as play's do. */
    void startMenu();

private:
    /** Opens the profile database of the parameters (for a replay played
        back, a private copy of it, made once the killed playbacks' copies
        are removed) and registers the play state. */
    void openProfiles(std::unique_ptr<SessionPlayStateParams>& params);
    /// Removes the database copies that killed playbacks left; once a run.
    void removeStaleCopies();

    std::unique_ptr<PlaybackDatabase> mpPlaybackDb; ///< a played replay's database copy; goes after the profiles
    std::unique_ptr<ProfileManager> mpProfiles;     ///< the profiles; goes after the session
    std::unique_ptr<SessionManager> mpSession;      ///< the session states
    bool mUpdated = false;                          ///< play was updated since it started
    bool mStaleCopiesDue = true;                    ///< killed playbacks' copies are still to be removed
};

/** "game": the normal game, which opens the main menu on the most recent
    profile (none on a first start); the menu hands over to play and play
    back to the menu. */
class GameRun : public SessionRun
{
public:
    GameRun();

    void start() override;
    /// The main menu's.
    std::vector<std::string> getLayoutsToReadAhead() const override;
    /// True: the menu comes first.
    bool isFirstFrameInterfaceOnly() const override;
};

/** "quick": a development run that goes straight into play, on a profile
    database, an optional replay and a record switch given on the command
    line: quick [database [replay [record]]]. A replay named there is
    played from the user folder's "replays/" on the database copied beside
    it when it was recorded (the program ends when it has finished), or
    recorded when "record" follows. */
class QuickRun : public SessionRun
{
public:
    QuickRun();

    void start() override;

    /** The play parameters of a command line (token 0 is the run's name).
        Database and replay names must be plain file names: a name with a
        path separator or "..", or an empty one, throws QOR::Exception. The
        fourth token is not looked at; start() insists it is "record". A
        replay played runs on its copy of the database, "replays/<replay>-<database>"
        (copied once more for the playback, which leaves it as it is). */
    static SessionPlayStateParams readPlayParams(const std::vector<std::string>& tokens);
};

} // namespace Game
