// The profile database "profiles.db". An input that starts like an SQLite file
// is the file itself, damaged; any other input is SQL that fills the tables of
// the game's own schema, of which only INSERT, UPDATE, DELETE and REPLACE
// statements run. The manager connects over a small design database, and
// every profile it keeps is activated (its progress rows are read) and its
// archive written and read again.

#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "tests/fuzz/FuzzSql.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstring>
#include <string>

#ifndef ORVALEN_PROFILE_SCHEMA
#error "ORVALEN_PROFILE_SCHEMA must name the profile database's schema script"
#endif

namespace ProfileDbFuzz
{

/// The design data the profiles join: ranks 0 to 30 and the bundled scenarios' ids.
const char* const kDesignTables = "CREATE TABLE ranks (id INTEGER PRIMARY KEY, points INTEGER);"
                                  "CREATE TABLE scenarios (id INTEGER PRIMARY KEY);"
                                  "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
                                  "INSERT INTO ranks SELECT i, i * 100 FROM n;"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12) "
                                  "INSERT INTO scenarios SELECT i FROM n;";

std::string profileSchemaText()
{
    std::FILE* file = std::fopen(ORVALEN_PROFILE_SCHEMA, "rb");
    if (!file)
        FuzzSupport::finding("cannot read the profile schema");
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
        text.append(buffer, got);
    std::fclose(file);
    return text;
}

/// What the manager kept must be what the game can use.
void checkProfile(Game::ProfileManager& manager, Game::Profile& profile)
{
    FuzzSupport::findingIf(profile.getId() <= 0, "a profile without a row id");
    FuzzSupport::findingIf(profile.getRank() < 0 || profile.getRank() > 30, "a rank the design data lacks");
    FuzzSupport::findingIf(profile.getRankPoints() < 0, "negative rank points");
    FuzzSupport::findingIf(profile.getRecentScenarioId() < 0, "a negative recent scenario");
    profile.getCustomParams().getDifficultyName(); // asserts a known difficulty

    Game::Profile copy(manager);
    copy.deserialize(profile.serialize(), "the archive just written");
    FuzzSupport::findingIf(copy.getHintTutorials() != profile.getHintTutorials(), "hint tutorials changed on the way");
    FuzzSupport::findingIf(copy.getCustomParams().sceneName != profile.getCustomParams().sceneName ||
                               copy.getCustomParams().houseName != profile.getCustomParams().houseName ||
                               copy.getCustomParams().cash != profile.getCustomParams().cash,
                           "custom choices changed on the way");

    manager.setActiveProfile(&profile);
    for (const auto& progress : profile.getProgress())
        FuzzSupport::findingIf(progress->mScenarioId <= 0, "a progress record without a scenario");
    if (profile.getRecentScenarioId() != 0 && profile.getRecentProgress())
        profile.dropRecentSave();
}

} // namespace ProfileDbFuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace ProfileDbFuzz;
    FuzzSupport::init();
    static const std::string schema = profileSchemaText();
    const std::string contentPath = FuzzSupport::writeScratchFile("profile-content.db", nullptr, 0);
    if (!FuzzSql::buildDatabase(contentPath, kDesignTables, ""))
        FuzzSupport::finding("cannot make the design database");

    std::string path;
    if (FuzzSql::isDatabaseFile(data, size))
        path = FuzzSupport::writeScratchFile("profiles.db", data, size);
    else
    {
        path = FuzzSupport::writeScratchFile("profiles.db", nullptr, 0);
        if (!FuzzSql::buildDatabase(path, schema, std::string(reinterpret_cast<const char*>(data), size)))
            return 0;
    }
    std::remove((path + "-journal").c_str());
    FuzzSupport::expectUsedOrRefused([&] {
        Game::ProfileManager manager;
        manager.connect(path, contentPath, ORVALEN_PROFILE_SCHEMA);
        for (const auto& profile : manager.getProfiles())
            checkProfile(manager, *profile);
    });
    return 0;
}
