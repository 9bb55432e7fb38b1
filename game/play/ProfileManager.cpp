/*
 * Opens the profile database with the design database attached to the same connection, loads the
 * profiles and runs the work that creates, activates and deletes them. connect comes first and
 * leaves either an open connection with its profiles or no connection and an empty list. execute,
 * inTransaction and countChanges then share that connection under one recursive lock, so the work
 * of a transaction can call execute again. Creating and deleting a profile reach the database
 * before the list in memory, so a refused write leaves the list as it was. An activation may leave
 * the profile's row due; the next switch, writeActivatedRow or the destructor writes it.
 */
#include "game/play/ProfileManager.h"

#include "game/play/Profile.h"
#include "game/play/ProfileQueries.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "qor/SqliteUtils.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace Game
{

namespace
{

/// How long a statement waits for another process's lock on the file before it fails.
const int kProfileBusyTimeoutMs = 2000;

/// The highest rank the design data knows.
class HighestRankQuery : public SqliteUtils::Query
{
public:
    // Over an empty table max gives one row holding NULL, which reads as 0; LoadProfilesQuery
    // would then accept no rank but 0.
    const char* getSql() const override { return "SELECT max(id) FROM content.ranks"; }
    void onRow(sqlite3_stmt* statement) override { mRank = sqlite3_column_int(statement, 0); }
    int mRank = 0;
};

/// Whether the design database has a scenario of the id.
class DesignScenarioQuery : public SqliteUtils::Query
{
public:
    explicit DesignScenarioQuery(int id) : mId(id) {}
    // count(*) gives one row even when nothing matches, so onRow runs either way and an unknown id
    // reads as 0, not found.
    const char* getSql() const override { return "SELECT count(*) FROM content.scenarios WHERE id=?"; }
    void bind(sqlite3_stmt* statement) override
    {
        const int res = sqlite3_bind_int(statement, 1, mId);
        QOR_ASSERT(res == SQLITE_OK);
    }
    void onRow(sqlite3_stmt* statement) override { mFound = sqlite3_column_int(statement, 0) > 0; }
    bool mFound = false;

private:
    int mId;
};

/// Attaches the design database under the schema name "content"; its path is a parameter.
class AttachContentQuery : public SqliteUtils::Query
{
public:
    explicit AttachContentQuery(const std::string& path) : mPath(path) {}
    const char* getSql() const override { return "ATTACH DATABASE ? AS content"; }
    void bind(sqlite3_stmt* statement) override
    {
        // SQLITE_STATIC makes SQLite keep the pointer instead of copying the text, so the path
        // must stay unchanged until the statement is done.
        const int res = sqlite3_bind_text(statement, 1, mPath.c_str(), static_cast<int>(mPath.size()), SQLITE_STATIC);
        QOR_ASSERT(res == SQLITE_OK);
    }

private:
    // A reference to the caller's string, not a copy: a query built from a temporary would be left
    // pointing at nothing once that line ends.
    const std::string& mPath;
};

/// One statement with a profile id as its only parameter.
class ProfileIdStatement : public SqliteUtils::Query
{
public:
    // Keeps only the pointer to the SQL, which must outlive the query; the callers here pass
    // string literals.
    ProfileIdStatement(const char* sql, int id) : mSql(sql), mId(id) {}
    const char* getSql() const override { return mSql; }
    void bind(sqlite3_stmt* statement) override
    {
        const int res = sqlite3_bind_int(statement, 1, mId);
        QOR_ASSERT(res == SQLITE_OK);
    }

private:
    const char* mSql;
    int mId;
};

} // namespace

const char* const ProfileManager::kReservedName = "grovetide";
const char* const ProfileManager::kInUseKey = "dialog/profilesinuse";

ProfileManager::ProfileManager() = default;

ProfileManager::~ProfileManager()
{
    // An exception that leaves a destructor ends the program, so a failed last write is only
    // logged. The row has to be written before the close below, since it needs the connection.
    try
    {
        writeActivatedRow();
    }
    catch (const QOR::Exception& e)
    {
        QOR_LOG(QOR::classChannel<ProfileManager>(),
                "The active profile's row could not be written: " + std::string(e.what()), QOR::LL_WARNING);
    }
    if (mpDbProxy)
        sqlite3_close_v2(mpDbProxy->mpDb);
    mpDbProxy.reset();
    mpActiveProfile = nullptr;
    mProfiles.clear();
}

namespace
{
/** Whether SQLite's error code says the database file or its holder failed
    (held, read-only, damaged, out of room), not the statements it ran. */
bool isDatabaseFault(int code)
{
    // The low byte is SQLite's primary code, the higher bits an extended one.
    // SQLITE_BUSY_SNAPSHOT, for instance, is 517 = 5 + 2 * 256, and 517 & 0xff gives 5,
    // SQLITE_BUSY.
    switch (code & 0xff)
    {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
        return true;
    default:
        return false;
    }
}

/** Why the profiles could not be opened at the start, and what the player
    can do about it: the game ends with this text. */
std::string describeStartFailure(const std::string& path, int code, const std::string& said)
{
    // Three kinds of advice: a held file is worth another try, a damaged one has to be moved away,
    // and for the other codes the text lists what to check about the file, folder and disk.
    switch (code & 0xff)
    {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "The profiles in " + path + " can't be read (" + said +
               "). Another program may be holding the file: close it, or wait until it is done, and start the "
               "game again.";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "The profiles in " + path + " can't be read: the file is damaged (" + said +
               "). Move the file away to start with new profiles, and keep it if you want it mended.";
    default:
        break;
    }
    std::error_code ignored;
    // A bare "profiles.db" has an empty parent path; made absolute first, it names a folder the
    // player can look for.
    const std::filesystem::path folder = std::filesystem::absolute(path, ignored).parent_path();
    return "The profiles in " + path + " can't be read or written (" + said +
           "). Make sure that the file and its folder " + folder.string() +
           " can be read and written by you, that the disk has room and that no other program holds the file, "
           "or move the file away to start with new profiles.";
}

/// The tables the game keeps its profiles in; the schema script must make them.
const char* const kProfileTables[] = {"profiles", "progress"};

/// Whether the database has a table of the name.
class TableQuery : public SqliteUtils::Query
{
public:
    explicit TableQuery(const char* name) : mName(name) {}
    const char* getSql() const override { return "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"; }
    void bind(sqlite3_stmt* statement) override
    {
        // The length -1 lets SQLite measure the name up to its terminating zero.
        const int res = sqlite3_bind_text(statement, 1, mName, -1, SQLITE_STATIC);
        QOR_ASSERT(res == SQLITE_OK);
    }
    void onRow(sqlite3_stmt* statement) override { mFound = sqlite3_column_int(statement, 0) > 0; }
    bool mFound = false;

private:
    const char* mName;
};
} // namespace

void ProfileManager::connect(const std::string& profilesPath, const std::string& contentPath,
                             const std::string& schemaScriptPath)
{
    const std::lock_guard<std::recursive_mutex> lock(mDbMutex);
    QOR_ASSERT(mpDbProxy == NULL);
    // The connection is opened with SQLITE_OPEN_CREATE, which holds for attached files too:
    // without this check a wrong path could attach a new, empty database instead of failing here.
    if (!std::ifstream(contentPath.c_str()))
        QOR_THROW("Can't open the design database: " + contentPath);

    // A file this start makes and cannot fill is not left behind, empty.
    std::error_code ignored;
    // Asked before the open, which may create the file; afterwards a new file and an old one could
    // not be told apart.
    const bool existed = std::filesystem::exists(profilesPath, ignored);
    std::unique_ptr<SqliteUtils::DbProxy> proxy(new SqliteUtils::DbProxy);
    const int res = sqlite3_open_v2(profilesPath.c_str(), &proxy->mpDb,
                                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
    if (res != SQLITE_OK)
    {
        // SQLite usually hands out a connection even when opening fails, and its message is the
        // more exact one. Without a connection only the general text for the code is left. The
        // connection must be closed in either case, and closing null does nothing.
        const std::string error = proxy->mpDb ? sqlite3_errmsg(proxy->mpDb) : sqlite3_errstr(res);
        sqlite3_close_v2(proxy->mpDb);
        QOR_THROW(isDatabaseFault(res) ? describeStartFailure(profilesPath, res, error) : profilesPath + ": " + error);
    }
    sqlite3_busy_timeout(proxy->mpDb, kProfileBusyTimeoutMs);
    // Set before the first statement, because inTransaction and execute refuse to run without it.
    // From here on a failure has to close and reset it, which the catch block below does.
    mpDbProxy = std::move(proxy);
    mPath = profilesPath;
    // What failed: the database, the script that builds its tables or the
    // design database attached to it; and what the database said of it.
    std::string failedFile = profilesPath;
    // While this is set, a failure is not answered with describeStartFailure, whose advice is
    // about the profile file.
    bool attaching = false;
    int faultCode = SQLITE_OK;
    try
    {
        // Opening reads little or nothing of the file, so a file that is held, damaged or no
        // database at all usually shows itself at this first query.
        DbConsistenceQuery consistence;
        SqliteUtils::execute(*mpDbProxy, consistence);
        if (consistence.mTableCount == 0)
        {
            // The tables are made in one transaction: a script that fails halfway is rolled back,
            // and the next start counts zero tables again and runs it anew.
            inTransaction([&] {
                try
                {
                    SqliteUtils::executeScript(*mpDbProxy, schemaScriptPath);
                }
                catch (const QOR::Exception&)
                {
                    // The code is taken here because the ROLLBACK that follows in inTransaction
                    // replaces it. A fault of the database, such as a full disk, keeps the blame
                    // on the profile file; with other codes, a syntax error for instance, the
                    // script is named.
                    faultCode = sqlite3_errcode(mpDbProxy->mpDb);
                    if (!isDatabaseFault(faultCode))
                        failedFile = schemaScriptPath;
                    throw;
                }
                // A script that runs and makes no tables (an empty file) would be blamed on the database next.
                for (const char* table : kProfileTables)
                {
                    // Looked up inside the transaction, so a missing table also undoes whatever
                    // the script did make.
                    TableQuery made(table);
                    SqliteUtils::execute(*mpDbProxy, made);
                    if (made.mFound)
                        continue;
                    failedFile = schemaScriptPath;
                    QOR_THROW(std::string("the script makes no table named ") + table);
                }
            });
            QOR_LOG(QOR::classChannel<ProfileManager>(), "Profiles database rebuilt", QOR::LL_REPORT);
        }
        else
            QOR_LOG(QOR::classChannel<ProfileManager>(), "Profiles database connected", QOR::LL_REPORT);
        attaching = true;
        AttachContentQuery attach(contentPath);
        SqliteUtils::execute(*mpDbProxy, attach);
        HighestRankQuery highest;
        SqliteUtils::execute(*mpDbProxy, highest);
        // Must be known before loadProfiles, which leaves out profiles with a rank above it.
        mHighestRank = highest.mRank;
        attaching = false;
        loadProfiles();
    }
    catch (const QOR::Exception& e)
    {
        // Read before the close, after which the connection can't be asked any more. A code
        // already kept from the script goes first.
        if (faultCode == SQLITE_OK)
            faultCode = sqlite3_errcode(mpDbProxy->mpDb);
        sqlite3_close_v2(mpDbProxy->mpDb);
        mpDbProxy.reset();
        mProfiles.clear();
        // Removes the file only when this start made it and it is still zero bytes long. For a
        // path that names no plain file, such as a "file:" URI, file_size reports an error and
        // nothing is removed.
        if (!existed && std::filesystem::file_size(profilesPath, ignored) == 0 && !ignored)
            std::filesystem::remove(profilesPath, ignored);
        const std::string text = e.what();
        // Cuts off the place of the throw; where that marker is missing, find gives npos and the
        // whole text stays.
        const std::string said = text.substr(0, text.find("\nThrown in "));
        if (failedFile == profilesPath && !attaching && isDatabaseFault(faultCode))
            QOR_THROW(describeStartFailure(profilesPath, faultCode, said));
        QOR_THROW(failedFile + ": " + said);
    }
}

bool ProfileManager::isConnected() const
{
    return mpDbProxy != nullptr;
}

void ProfileManager::loadProfiles()
{
    // The rows gather in the query and move over only after it has run to its end, so a read that
    // breaks off adds no profiles to the list.
    LoadProfilesQuery query(*this, mHighestRank);
    execute(query);
    for (const std::string& skipped : query.mSkipped)
        QOR_LOG(QOR::classChannel<ProfileManager>(), "Profile left out: " + skipped, QOR::LL_WARNING);
    mUnreadProfiles = query.mSkipped;
    for (std::unique_ptr<Profile>& profile : query.mProfiles)
        mProfiles.push_back(std::move(profile));
}

bool ProfileManager::activateRecentProfile(RowWrite write)
{
    if (mProfiles.empty())
        return false;
    // The front is the most recent one because the rows were loaded by last session, newest first.
    // Activating another profile later does not reorder the list.
    setActiveProfile(mProfiles.front().get(), write);
    return true;
}

void ProfileManager::setActiveProfile(Profile* p, RowWrite write)
{
    QOR_ASSERT(p);
    // Another profile's row still due is written first.
    if (p != mpActiveProfile)
        writeActivatedRow();
    // Comes before the assignments, so when reading the progress or writing the row throws, the
    // earlier profile stays the active one.
    p->activate(write == RW_NOW);
    mpActiveProfile = p;
    // With RW_NOW the row has just been written, which also settles one still due from an earlier
    // RW_LATER.
    mActivatedRowDue = write == RW_LATER;
    QOR_LOG(QOR::classChannel<ProfileManager>(), "Active profile: " + p->getName(), QOR::LL_REPORT);
}

void ProfileManager::writeActivatedRow()
{
    if (!mActivatedRowDue)
        return;
    // Cleared before the write, so a failure is reported once; the next switch or the destructor
    // does not run into it again.
    mActivatedRowDue = false;
    if (!mpActiveProfile || !mpDbProxy)
        return;
    try
    {
        mpActiveProfile->writeProfileRow();
    }
    catch (const QOR::Exception& e)
    {
        QOR_THROW(describeWriteFailure(e.what()));
    }
}

std::string ProfileManager::describeWriteFailure(const std::string& error) const
{
    const std::string said = error.substr(0, error.find('\n'));
    std::error_code ignored;
    std::filesystem::path folder = std::filesystem::absolute(mPath, ignored).parent_path();
    return "The profiles can't be written to " + mPath + " (" + said + "). Make sure that the file and its folder " +
           folder.string() +
           " can be written by you, that the disk has room and that no other program holds the file, "
           "or move the file away to start with new profiles.";
}

std::string ProfileManager::nameFile(const std::string& error) const
{
    const std::string said = error.substr(0, error.find('\n'));
    // Avoids naming the file twice. With the path "profiles.db" the first 11 + 2 characters are
    // compared: "profiles.db: database is locked" is returned as it stands, while "database is
    // locked" gets the prefix.
    if (said.compare(0, mPath.size() + 2, mPath + ": ") == 0)
        return said;
    return mPath + ": " + said;
}

Profile* ProfileManager::createProfile(const std::string& name)
{
    checkConnected();
    std::unique_ptr<Profile> profile(new Profile(*this));
    profile->setName(name);
    profile->setRank(1);
    profile->setRankPoints(0);
    const bool reserved = name == kReservedName;
    inTransaction([&] {
        // The id is 0 here, so this inserts a new row, and UpdateProfileQuery::onInsert gives the
        // profile its id. The statements below depend on that id.
        UpdateProfileQuery insert(*profile);
        execute(insert);
        if (!reserved)
            return;
        profile->setRank(kReservedRank);
        profile->setRankPoints(kReservedRankPoints);
        // A second query on the same profile now updates the row just inserted, because the id is
        // no longer 0.
        UpdateProfileQuery update(*profile);
        execute(update);
        // The SELECT gives one row for each design scenario: for profile 4 and scenarios 1 and 2
        // it inserts (4, 1, 1) and (4, 2, 1). The rows exist only in the database until the
        // profile's first activation reads them.
        ProfileIdStatement unlock(
            "INSERT INTO progress (id_profile, id_scenario, is_completed) SELECT ?, id, 1 FROM content.scenarios",
            profile->getId());
        execute(unlock);
    });
    // Reached only after the commit; when the transaction throws, the unique_ptr deletes the
    // profile and the list never held it.
    mProfiles.push_back(std::move(profile));
    return mProfiles.back().get();
}

void ProfileManager::deleteProfile(Profile* p)
{
    QOR_ASSERT(p);
    // Both deletes succeed or neither does, and a throw leaves the list and the active profile
    // untouched.
    inTransaction([&] {
        ProfileIdStatement profileRow("DELETE FROM profiles WHERE id=?", p->getId());
        execute(profileRow);
        ProfileIdStatement progressRows("DELETE FROM progress WHERE id_profile=?", p->getId());
        execute(progressRows);
    });
    mpActiveProfile = nullptr;
    mActivatedRowDue = false;
    const auto found = std::find_if(mProfiles.begin(), mProfiles.end(),
                                    [p](const std::unique_ptr<Profile>& profile) { return profile.get() == p; });
    // This deletes the Profile itself, so the caller's pointer is no longer valid afterwards.
    if (found != mProfiles.end())
        mProfiles.erase(found);
}

bool ProfileManager::isDesignScenario(int scenarioId)
{
    DesignScenarioQuery query(scenarioId);
    execute(query);
    return query.mFound;
}

int ProfileManager::now() const
{
    // UpdateProfileQuery stores this value as last_session and LoadProfilesQuery sorts by it, so
    // the clock decides which profile comes first at the next start.
    if (mClock)
        return mClock();
    return static_cast<int>(static_cast<int32_t>(std::time(nullptr)));
}

void ProfileManager::execute(SqliteUtils::Query& query)
{
    const std::lock_guard<std::recursive_mutex> lock(mDbMutex);
    checkConnected();
    SqliteUtils::execute(*mpDbProxy, query);
}

void ProfileManager::inTransaction(const std::function<void()>& work)
{
    // Held from BEGIN to COMMIT, so the other thread can't slip a statement into this transaction.
    // The work may call execute, as the mutex is recursive, but not inTransaction: SQLite refuses
    // a BEGIN inside an open transaction.
    const std::lock_guard<std::recursive_mutex> lock(mDbMutex);
    checkConnected();
    // A deferred transaction locks only the files it writes: an immediate one
    // would also lock the attached design database, which the game and other
    // programs read meanwhile.
    SqliteUtils::executeUpdate(*mpDbProxy, "BEGIN");
    try
    {
        work();
        SqliteUtils::executeUpdate(*mpDbProxy, "COMMIT");
    }
    catch (...)
    {
        // A failed COMMIT may have ended the transaction already.
        if (!sqlite3_get_autocommit(mpDbProxy->mpDb))
            sqlite3_exec(mpDbProxy->mpDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

int ProfileManager::countChanges()
{
    // The count belongs to the connection, not to a statement or thread. The caller must already
    // hold the lock through inTransaction, or the other thread's statement may come between the
    // change and this call.
    const std::lock_guard<std::recursive_mutex> lock(mDbMutex);
    checkConnected();
    return sqlite3_changes(mpDbProxy->mpDb);
}

void ProfileManager::checkConnected() const
{
    if (!mpDbProxy)
        QOR_THROW("The profile database is not connected");
}

} // namespace Game
