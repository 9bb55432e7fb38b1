#pragma once

#include "qor/SqliteUtils.h"

#include <memory>
#include <string>
#include <vector>

namespace Game
{
class Profile;
class ProfileManager;
struct ScenarioProgress;

/** The statements of the profile database. Every value that comes from the
    player or the game is bound as a parameter. The readers check each
    column they read; a row that does not fit is left out with a warning
    that names the database and the row. */

/// Counts the tables; a count of 0 marks a database to build.
class DbConsistenceQuery : public SqliteUtils::Query
{
public:
    const char* getSql() const override;
    void onRow(sqlite3_stmt* statement) override;
    int mTableCount = -1;
};

/// Every profile row, most recently active first, as new profiles of the owner.
class LoadProfilesQuery : public SqliteUtils::Query
{
public:
    LoadProfilesQuery(ProfileManager& owner, int highestRank);
    const char* getSql() const override;
    void onRow(sqlite3_stmt* statement) override;

    std::vector<std::unique_ptr<Profile>> mProfiles; ///< the rows read, in order
    std::vector<std::string> mSkipped;               ///< why each row left out was

private:
    ProfileManager& mOwner;
    int mHighestRank;
};

/// The progress rows of one profile, appended to it.
class LoadGameProgressQuery : public SqliteUtils::Query
{
public:
    explicit LoadGameProgressQuery(Profile& profile);
    const char* getSql() const override;
    void bind(sqlite3_stmt* statement) override;
    void onRow(sqlite3_stmt* statement) override;

    std::vector<std::string> mSkipped; ///< why each row left out was

private:
    Profile& mProfile;
};

/// A zeroed progress row for a scenario the profile starts for the first time.
class StartScenarioQuery : public SqliteUtils::Query
{
public:
    StartScenarioQuery(int profileId, int scenarioId);
    const char* getSql() const override;
    void bind(sqlite3_stmt* statement) override;

private:
    int mProfileId;
    int mScenarioId;
};

/// The scores and flags of a progress row; its saved farm goes when the record has none.
class FinishedScenarioQuery : public SqliteUtils::Query
{
public:
    FinishedScenarioQuery(int profileId, const ScenarioProgress& progress);
    const char* getSql() const override;
    void bind(sqlite3_stmt* statement) override;

private:
    int mProfileId;
    const ScenarioProgress& mProgress;
};

/// The saved farm (its archive text) of a progress row.
class UpdateFarmQuery : public SqliteUtils::Query
{
public:
    UpdateFarmQuery(int profileId, int scenarioId, std::string farmText);
    const char* getSql() const override;
    void bind(sqlite3_stmt* statement) override;

private:
    int mProfileId;
    int mScenarioId;
    std::string mFarmText;
};

/** The whole profile row, inserted for a profile of id 0 (which then gets
    the new row id) or updated; last_session becomes now. */
class UpdateProfileQuery : public SqliteUtils::Query
{
public:
    explicit UpdateProfileQuery(Profile& profile);
    const char* getSql() const override;
    void bind(sqlite3_stmt* statement) override;
    void onInsert(int rowId) override;

private:
    Profile& mProfile;
    std::string mArchive; ///< the profile archive, made when the query is built
};

/** The saved farm of a profile's scenario: the text of its progress row,
    none when the row holds no save. */
class LoadFarmQuery : public SqliteUtils::Query
{
public:
    LoadFarmQuery(int profileId, int scenarioId);
    const char* getSql() const override;
    void bind(sqlite3_stmt* statement) override;
    void onRow(sqlite3_stmt* statement) override;

    bool mFound = false;   ///< a saved farm was read
    std::string mFarmText; ///< the saved farm's archive

private:
    int mProfileId;
    int mScenarioId;
};

/** The names of the contents a design scenario permits, read through the
    design database attached as "content". */
class PermittedContentsQuery : public SqliteUtils::Query
{
public:
    explicit PermittedContentsQuery(int scenarioId);
    const char* getSql() const override;
    void bind(sqlite3_stmt* statement) override;
    void onRow(sqlite3_stmt* statement) override;

    std::vector<std::string> mNames; ///< in the order the rows came

private:
    int mScenarioId;
};

} // namespace Game
