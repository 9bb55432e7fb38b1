/*
 * Holds the statements that read and write profiles, scenario progress and saved farms. Each query
 * class gives its SQL, binds its parameters where it has some, and collects what comes back in
 * onRow or onInsert, so a caller builds one, has it run on the connection and then reads its
 * members. The two loaders check the columns and turn a row that does not fit into a line of
 * mSkipped, so that one bad row does not stop the others from loading. Texts are bound without a
 * copy, so their owners must live until the statement has run.
 */
#include "game/play/ProfileQueries.h"

#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <sqlite3.h>

#include <climits>

namespace Game
{

namespace
{

/// A row that does not fit; caught by the row reader, which leaves the row out.
struct BadProfileRow
{
    // The reason alone; the reader puts the place before it, as in "profiles.db: profile 7: name
    // is no text".
    std::string why;
};

/// The integer of a column, which must be an integer within [low, high].
int profileColumnInt(sqlite3_stmt* statement, int column, const char* name, long long low, long long high)
{
    // Checked before reading, because SQLite converts quietly: the text "abc" would read as 0 and
    // 2.5 as 2.
    if (sqlite3_column_type(statement, column) != SQLITE_INTEGER)
        throw BadProfileRow{std::string(name) + " is no number"};
    // Read in 64 bits so that the range check sees the stored value. 5000000000 is refused here,
    // while a 32-bit read would keep its low half, 705032704, and let it pass. The cast below
    // relies on the caller's bounds lying within int.
    const sqlite3_int64 value = sqlite3_column_int64(statement, column);
    if (value < low || value > high)
        throw BadProfileRow{std::string(name) + " " + std::to_string(value) + " out of range"};
    return static_cast<int>(value);
}

/// The text of a column; NULL reads as empty where `nullable`.
std::string profileColumnText(sqlite3_stmt* statement, int column, const char* name, bool nullable)
{
    const int type = sqlite3_column_type(statement, column);
    if (type == SQLITE_NULL && nullable)
        return std::string();
    if (type != SQLITE_TEXT)
        throw BadProfileRow{std::string(name) + " is no text"};
    // The text is fetched before its length, since the fetch may convert the value and change the
    // byte count. Taking the length from SQLite keeps zero bytes inside the text.
    const unsigned char* text = sqlite3_column_text(statement, column);
    const int length = sqlite3_column_bytes(statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length)) : std::string();
}

// Parameters count from 1, while the result columns read above count from 0.
void bindProfileInt(sqlite3_stmt* statement, int index, int value)
{
    const int res = sqlite3_bind_int(statement, index, value);
    QOR_ASSERT(res == SQLITE_OK);
}

void bindProfileText(sqlite3_stmt* statement, int index, const std::string& text)
{
    // SQLITE_STATIC passes the pointer on without a copy, so `text` must be a string that outlives
    // the run of the statement, not a temporary. An empty string is bound as empty text, not as
    // NULL.
    const int res = sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    QOR_ASSERT(res == SQLITE_OK);
}

} // namespace

// DbConsistenceQuery

const char* DbConsistenceQuery::getSql() const
{
    // Counts indexes, views and triggers as well as tables, so 0 means a database with nothing in
    // it; connect then runs the schema script.
    return "SELECT count(*) AS num_tables FROM sqlite_master";
}

void DbConsistenceQuery::onRow(sqlite3_stmt* statement)
{
    mTableCount = sqlite3_column_int(statement, 0);
}

// LoadProfilesQuery

LoadProfilesQuery::LoadProfilesQuery(ProfileManager& owner, int highestRank) : mOwner(owner), mHighestRank(highestRank)
{
}

const char* LoadProfilesQuery::getSql() const
{
    // The order decides which profile activateRecentProfile takes. SQLite sorts NULL below every
    // value, so a row without a session time comes last. The column numbers in onRow follow this
    // list.
    return "SELECT id, name, rank_points, id_rank, id_scenario, live_key, serialized from profiles "
           "ORDER BY last_session DESC";
}

// Fills a profile that joins mProfiles only when all its columns have been read; a throw on the
// way deletes it, and its row in the database stays untouched.
void LoadProfilesQuery::onRow(sqlite3_stmt* statement)
{
    std::string where = mOwner.getPath() + ": profile";
    try
    {
        // The id is added to `where` only once it has proved readable, so a bad id is reported
        // without a number.
        const int id = profileColumnInt(statement, 0, "id", 1, INT_MAX);
        where += " " + std::to_string(id);
        std::unique_ptr<Profile> profile(new Profile(mOwner));
        profile->setId(id);
        profile->setName(profileColumnText(statement, 1, "name", false));
        profile->setRankPoints(profileColumnInt(statement, 2, "rank_points", 0, INT_MAX));
        // With a highest rank of 30, a stored 31 leaves the profile out as "id_rank 31 out of
        // range".
        profile->setRank(profileColumnInt(statement, 3, "id_rank", 0, mHighestRank));
        // NULL keeps the default 0, which stands for no scenario, just as a stored 0 does.
        if (sqlite3_column_type(statement, 4) != SQLITE_NULL)
            profile->setRecentScenarioId(profileColumnInt(statement, 4, "id_scenario", 0, INT_MAX));
        profile->setLiveKey(profileColumnText(statement, 5, "live_key", true));
        if (sqlite3_column_type(statement, 6) != SQLITE_NULL)
            profile->deserialize(profileColumnText(statement, 6, "serialized", false), where);
        mProfiles.push_back(std::move(profile));
    }
    catch (const BadProfileRow& bad)
    {
        mSkipped.push_back(where + ": " + bad.why);
    }
    catch (const QOR::Exception& e)
    {
        // The player is told this text: where the program threw it stays in the log.
        const std::string text = e.what();
        // deserialize was given `where` and names it in its message, so it is not put in front a
        // second time.
        mSkipped.push_back(text.substr(0, text.find("\nThrown in ")));
    }
}

// LoadGameProgressQuery

LoadGameProgressQuery::LoadGameProgressQuery(Profile& profile) : mProfile(profile) {}

const char* LoadGameProgressQuery::getSql() const
{
    // Asks only whether there is a save, so the farm texts, which may be long, are not handed over
    // here; LoadFarmQuery fetches one when it is needed.
    return "SELECT id_scenario, max_score, is_completed, is_trophy, serialized IS NOT NULL FROM progress "
           "WHERE id_profile=?";
}

void LoadGameProgressQuery::bind(sqlite3_stmt* statement)
{
    bindProfileInt(statement, 1, mProfile.getId());
}

void LoadGameProgressQuery::onRow(sqlite3_stmt* statement)
{
    std::string where = mProfile.getOwner().getPath() + ": profile " + std::to_string(mProfile.getId()) + ", progress";
    try
    {
        ScenarioProgress progress;
        // Starts at 1 because 0 means "no scenario" in a profile.
        progress.mScenarioId = profileColumnInt(statement, 0, "id_scenario", 1, INT_MAX);
        where += " of scenario " + std::to_string(progress.mScenarioId);
        // Sees the rows this same query has already added. The first row of a scenario is kept and
        // later ones are reported.
        if (mProfile.findProgress(progress.mScenarioId))
            throw BadProfileRow{"a second row"};
        progress.mMaxScore = profileColumnInt(statement, 1, "max_score", INT_MIN, INT_MAX);
        progress.mCompleted = profileColumnInt(statement, 2, "is_completed", INT_MIN, INT_MAX) != 0;
        progress.mTrophy = profileColumnInt(statement, 3, "is_trophy", INT_MIN, INT_MAX) != 0;
        // Needs no check of its type: IS NOT NULL gives 0 or 1.
        progress.mHasSave = sqlite3_column_int(statement, 4) != 0;
        mProfile.addLoadedProgress(progress);
    }
    catch (const BadProfileRow& bad)
    {
        mSkipped.push_back(where + ": " + bad.why);
    }
}

// StartScenarioQuery

StartScenarioQuery::StartScenarioQuery(int profileId, int scenarioId) : mProfileId(profileId), mScenarioId(scenarioId)
{
}

// REPLACE deletes the clashing row together with its score, goals and save, and the columns not
// named here start from the schema's defaults. It therefore suits only a scenario that has no
// record in memory.
const char* StartScenarioQuery::getSql() const
{
    // A row the loader left out as unreadable is replaced by the new one.
    return "INSERT OR REPLACE INTO progress (id_profile, id_scenario) VALUES (?, ?)";
}

void StartScenarioQuery::bind(sqlite3_stmt* statement)
{
    bindProfileInt(statement, 1, mProfileId);
    bindProfileInt(statement, 2, mScenarioId);
}

// FinishedScenarioQuery

FinishedScenarioQuery::FinishedScenarioQuery(int profileId, const ScenarioProgress& progress)
    : mProfileId(profileId), mProgress(progress)
{
}

// Both texts take the same five parameters in the same order, so one bind serves them. With a save
// the serialized column is left alone; without one it is set to NULL in the same statement as the
// scores.
const char* FinishedScenarioQuery::getSql() const
{
    if (mProgress.mHasSave)
        return "UPDATE progress SET max_score=?, is_completed=?, is_trophy=? WHERE id_profile=? AND id_scenario=?";
    return "UPDATE progress SET max_score=?, is_completed=?, is_trophy=?, serialized=NULL "
           "WHERE id_profile=? AND id_scenario=?";
}

void FinishedScenarioQuery::bind(sqlite3_stmt* statement)
{
    bindProfileInt(statement, 1, mProgress.mMaxScore);
    bindProfileInt(statement, 2, mProgress.mCompleted ? 1 : 0);
    bindProfileInt(statement, 3, mProgress.mTrophy ? 1 : 0);
    bindProfileInt(statement, 4, mProfileId);
    bindProfileInt(statement, 5, mProgress.mScenarioId);
}

// UpdateFarmQuery

UpdateFarmQuery::UpdateFarmQuery(int profileId, int scenarioId, std::string farmText)
    : mProfileId(profileId), mScenarioId(scenarioId), mFarmText(std::move(farmText))
{
}

const char* UpdateFarmQuery::getSql() const
{
    // An UPDATE that finds no row is no error to SQLite and stores nothing. Only countChanges,
    // asked within the same transaction, tells 0 rows from 1.
    return "UPDATE progress SET serialized=? WHERE id_profile=? AND id_scenario=?";
}

void UpdateFarmQuery::bind(sqlite3_stmt* statement)
{
    // Bound without a copy; the member keeps the farm's text alive for as long as the query.
    bindProfileText(statement, 1, mFarmText);
    bindProfileInt(statement, 2, mProfileId);
    bindProfileInt(statement, 3, mScenarioId);
}

// UpdateProfileQuery

UpdateProfileQuery::UpdateProfileQuery(Profile& profile) : mProfile(profile), mArchive(profile.serialize()) {}

const char* UpdateProfileQuery::getSql() const
{
    // Inserts the row or, when the id exists, overwrites its columns in place; `excluded` is the
    // row that was to be inserted. A column added to the table has to appear in the list, the
    // VALUES, the update part and bind.
    return "INSERT INTO profiles (id, name, rank_points, id_rank, id_scenario, serialized, live_key, last_session) "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
           "ON CONFLICT (id) DO UPDATE SET name=excluded.name, rank_points=excluded.rank_points, "
           "id_rank=excluded.id_rank, id_scenario=excluded.id_scenario, serialized=excluded.serialized, "
           "live_key=excluded.live_key, last_session=excluded.last_session";
}

void UpdateProfileQuery::bind(sqlite3_stmt* statement)
{
    // Id 0 means that the profile has no row yet. NULL leaves the numbering to the database, and
    // onInsert takes the new id back.
    if (mProfile.getId() == 0)
    {
        const int res = sqlite3_bind_null(statement, 1);
        QOR_ASSERT(res == SQLITE_OK);
    }
    else
        bindProfileInt(statement, 1, mProfile.getId());
    bindProfileText(statement, 2, mProfile.getName());
    bindProfileInt(statement, 3, mProfile.getRankPoints());
    bindProfileInt(statement, 4, mProfile.getRank());
    bindProfileInt(statement, 5, mProfile.getRecentScenarioId());
    bindProfileText(statement, 6, mArchive);
    bindProfileText(statement, 7, mProfile.getLiveKey());
    // Stamps the row with the present time, so any write of it makes this profile the most recent
    // one.
    bindProfileInt(statement, 8, mProfile.getOwner().now());
}

// Only a profile without an id takes the row's number. For one that has its id already the
// statement was an update, and the number passed in must not replace it.
void UpdateProfileQuery::onInsert(int rowId)
{
    if (mProfile.getId() == 0)
        mProfile.setId(rowId);
}

// LoadFarmQuery

LoadFarmQuery::LoadFarmQuery(int profileId, int scenarioId) : mProfileId(profileId), mScenarioId(scenarioId) {}

const char* LoadFarmQuery::getSql() const
{
    return "SELECT serialized FROM progress WHERE id_profile=? AND id_scenario=?";
}

void LoadFarmQuery::bind(sqlite3_stmt* statement)
{
    bindProfileInt(statement, 1, mProfileId);
    bindProfileInt(statement, 2, mScenarioId);
}

void LoadFarmQuery::onRow(sqlite3_stmt* statement)
{
    // Leaves mFound false, the same as when no row matches: the caller can't tell a missing row
    // from a row without a save.
    if (sqlite3_column_type(statement, 0) == SQLITE_NULL)
        return;
    // Apart from NULL the type is not checked, so a value that is no text is still handed over as
    // SQLite converts it. The length comes from SQLite, which keeps zero bytes inside the save.
    const unsigned char* text = sqlite3_column_text(statement, 0);
    mFarmText.assign(text ? reinterpret_cast<const char*>(text) : "",
                     static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    mFound = true;
}

// PermittedContentsQuery

PermittedContentsQuery::PermittedContentsQuery(int scenarioId) : mScenarioId(scenarioId) {}

const char* PermittedContentsQuery::getSql() const
{
    // The map pairs scenarios with content ids and the catalog turns those into names. An id
    // without a catalog entry gives no row, and one mapped twice gives its name twice.
    return "SELECT catalog.name FROM content.scenario_contents AS map, content.contents AS catalog "
           "WHERE map.id_scenario=? AND map.id_content=catalog.id";
}

void PermittedContentsQuery::bind(sqlite3_stmt* statement)
{
    bindProfileInt(statement, 1, mScenarioId);
}

void PermittedContentsQuery::onRow(sqlite3_stmt* statement)
{
    // The exception is caught for each row, so a bad name costs only itself and the names after it
    // are still read. NULL reads as empty and is passed over like an empty name.
    try
    {
        const std::string name = profileColumnText(statement, 0, "name", true);
        if (!name.empty())
            mNames.push_back(name);
    }
    catch (const BadProfileRow&)
    {
        // A name that is no text permits nothing.
    }
}

} // namespace Game
