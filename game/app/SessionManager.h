#pragma once

#include "game/app/Run.h"

#include <map>
#include <memory>
#include <string>

namespace Game
{
class ProfileManager;
class SessionManager;

/** One top-level mode of a run's session ("menu", "play"). Registered with
    and owned by the session manager, which makes it current with
    changeState: the state then owns the parameters it was entered with
    until it is left. Main thread only. */
class SessionState
{
public:
    explicit SessionState(const std::string& name);
    virtual ~SessionState();
    SessionState(const SessionState&) = delete;
    SessionState& operator=(const SessionState&) = delete;

    virtual void enter();
    virtual void leave();
    virtual void update(float dt);

    const std::string& getName() const { return mName; }
    bool isActive() const { return mActive; }
    SessionManager* getOwner() const { return mpOwner; }
    /// The parameters the state was entered with, or null.
    SessionStateParams* getParams() const { return mpParams.get(); }

private:
    friend class SessionManager;

    std::string mName;                            ///< fixed by the subclass
    bool mActive = false;                         ///< the current state of its manager
    SessionManager* mpOwner = nullptr;            ///< set by registerState
    std::unique_ptr<SessionStateParams> mpParams; ///< owned while current
};

/// What the play state hands the main menu when it returns there.
class SessionMainMenuParams : public SessionStateParams
{
public:
    int mScenarioId = 0;            ///< the scenario just left
    bool mPrimaryCompleted = false; ///< its primary goal was reached
    bool mTrophyCompleted = false;  ///< its trophy goal was reached
    bool mFailedToStart = false;    ///< the scenario could not be set up; the menu says so
    std::string mProfilesInUse;     ///< the profiles could not be read: the error naming the file, which the menu tells
};

/** The top of the game's state machine: the named session states of a run,
    the current one, and the profile manager the states play on. The run
    owns the manager and forwards every frame to it; the manager owns the
    states. There is no current state before the first changeState.
    Main thread only. */
class SessionManager
{
public:
    SessionManager();
    ~SessionManager();
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    /// Takes the state; one of the same name already registered goes.
    void registerState(std::unique_ptr<SessionState> state);
    bool hasState(const std::string& name) const;
    /// The registered state of that name, or null.
    SessionState* getState(const std::string& name) const;

    /** Leaves the current state and enters the named one with the
        parameters (taken over). An unknown name throws QOR::Exception
        "Unknown session state: <name>" before anything is left (the
        parameters go with it). Changing to the current
        state leaves it and enters it again. A state may change to another
        from its enter (play that cannot set up its farm goes back to the
        menu); the change that entered it then ends there. */
    void changeState(const std::string& name, std::unique_ptr<SessionStateParams> params);
    /// Updates the current state, if any.
    void update(float dt);
    /// Leaves the current state, if any (the run's stop); none is current afterwards.
    void leaveCurrentState();

    SessionState* getCurrentState() const { return mpCurrent; }

    /// The profiles the states play on; not owned, set by the run.
    void setProfileManager(ProfileManager* profiles) { mpProfileManager = profiles; }
    ProfileManager* getProfileManager() const { return mpProfileManager; }

private:
    std::map<std::string, std::unique_ptr<SessionState>> mStates; ///< by name
    SessionState* mpCurrent = nullptr;                            ///< one of mStates, or null
    ProfileManager* mpProfileManager = nullptr;                   ///< not owned
};

} // namespace Game
