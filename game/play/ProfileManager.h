#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace SqliteUtils
{
class Query;
struct DbProxy;
}

namespace Game
{
class Profile;

/** Keeps every profile in memory and in the profile database (profiles.db
    in the user folder) and knows the active one. The design database is
    attached to the same connection as "content", so that profile queries
    can join the design tables. Owns the profiles and the connection; the
    destructor closes the connection, then deletes the profiles.

    The connection is shared by the main thread and the autosave thread:
    every statement and transaction runs under the manager's lock. */
class ProfileManager
{
public:
    /// The name that unlocks every scenario and the highest rank.
    static const char* const kReservedName;
    static const int kReservedRank = 30;
    static const int kReservedRankPoints = 6501;
    /// The custom (sandbox) scenario's id; every id from kFirstCustomScenarioId is custom.
    static const int kCustomScenarioId = 101;
    static const int kFirstCustomScenarioId = 100;

    ProfileManager();
    virtual ~ProfileManager();
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    /** Opens the profile database (made from the schema script when it
        holds no table), attaches the design database and loads the
        profiles. A database that does not open or read throws
        QOR::Exception; a profile whose row or archive does not read is
        left out with a warning. Connecting twice is a broken invariant.
        The profile path may also be an SQLite "file:" URI (a read-only
        opening, for instance); the design database's path is taken as it
        stands. */
    void connect(const std::string& profilesPath, const std::string& contentPath, const std::string& schemaScriptPath);
    bool isConnected() const;

    /// When an activation writes the profile's row, which makes it the most recent.
    enum RowWrite
    {
        RW_NOW,
        /// At writeActivatedRow, or when the manager closes the database: a start need not wait for the disk.
        RW_LATER
    };

    /// Makes the most recent profile active; false when there is none.
    bool activateRecentProfile(RowWrite write = RW_NOW);
    /// Makes the profile active and activates it (reads its progress, writes its row).
    void setActiveProfile(Profile* profile, RowWrite write = RW_NOW);
    /** Writes the active profile's row when its activation left it for
        later; does nothing otherwise. A write that fails throws
        QOR::Exception with describeWriteFailure's text. */
    void writeActivatedRow();
    Profile* getActiveProfile() const { return mpActiveProfile; }

    /** A new profile of rank 1 with its row; the reserved name also gets the
        highest rank and every scenario of the design data completed. The
        profile is appended to the list and not made active. */
    Profile* createProfile(const std::string& name);
    /// Deletes the profile with its rows; no profile is active afterwards.
    void deleteProfile(Profile* profile);

    /// The profiles, most recently active first as loaded, new ones at the end.
    const std::vector<std::unique_ptr<Profile>>& getProfiles() const { return mProfiles; }

    /** Whether the design database knows a scenario of that id (the ids
        of custom scenarios are not in it). */
    bool isDesignScenario(int scenarioId);

    /// The path of the profile database, for messages.
    const std::string& getPath() const { return mPath; }
    /** A failed write told to the player: the database's file, what the
        database said (the error's first line) and what to do about it. */
    std::string describeWriteFailure(const std::string& error) const;
    /** An error of the database as the player reads it: the database's
        file, then what the database said (the error's first line). */
    std::string nameFile(const std::string& error) const;
    /** The message that the profiles could not be read or written, most
        often because another program holds the file; its "$ERROR" is the
        error as nameFile gives it. Nothing was changed and the player may
        try again. */
    static const char* const kInUseKey;
    /// The profile rows that could not be read when the profiles were loaded; their rows stay as they are.
    const std::vector<std::string>& getUnreadProfiles() const { return mUnreadProfiles; }

    /// Seconds since 1970, as the rows keep the time of the last session.
    int now() const;
    /// Replaces the clock (tests that need an order of sessions within a second).
    void setClock(std::function<int()> clock) { mClock = std::move(clock); }

    /// Runs one statement on the connection, under the lock.
    void execute(SqliteUtils::Query& query);
    /** Runs the work as one transaction under the lock: committed when it
        returns, rolled back when it throws (the exception passes on). */
    void inTransaction(const std::function<void()>& work);
    /// Rows the last statement changed; meaningful inside inTransaction only.
    int countChanges();

private:
    void loadProfiles();
    void checkConnected() const;

    std::vector<std::unique_ptr<Profile>> mProfiles;
    std::vector<std::string> mUnreadProfiles;        ///< what loadProfiles left out, and why
    Profile* mpActiveProfile = nullptr;              ///< one of mProfiles, or null
    bool mActivatedRowDue = false;                   ///< the active profile's row waits for writeActivatedRow
    std::unique_ptr<SqliteUtils::DbProxy> mpDbProxy; ///< the open connection, or null
    std::string mPath;                               ///< profiles.db
    int mHighestRank = 0;                            ///< of the design data, for checking rows
    std::function<int()> mClock;                     ///< the time of sessions; the system clock when empty
    std::recursive_mutex mDbMutex;                   ///< held for every statement and transaction
};

} // namespace Game
