// The year-end save and the load of the full farm of the farm year benchmark
// (bench/FullFarm.h) on the headless engine, with its workers sent to work
// and a while of play behind it, so that work is under way when it is saved.
//
// The save is the game's autosave: the end-of-year window holds the farm
// with its time frozen, the main thread raises the profile's saving flag and
// hands the save to a thread of its own (which first gives way to the main
// thread), then goes on drawing while the window polls the flag. Farm::save
// reads the live managers without a lock and changes nothing, so the frozen
// time is what keeps them still; the main thread takes no snapshot of its
// own. The farm plays a while between two saves, as between two year ends,
// so that every save writes a changed text (SQLite writes nothing for the
// same text again). Measured, each
// several times:
// - pause: what the main thread does before it is free again (the flag and
//   the thread's start); the goal is less than one frame, 16 ms;
// - stall: the longest the main thread, busy as with drawing, was kept from
//   its core while the save ran; the same goal (it matters on one core:
//   taskset -c 0 bench_FarmSaveBench);
// - stall control: the same busy main thread, right after each save, for as
//   long as the save took, with no save under way: the longest it was kept
//   from its core by the machine alone (other programs, the kernel), which
//   the stall holds as well;
// - archive: Farm::save into memory alone, which the main thread would be
//   paused for if the farm had to be copied before handing over;
// - save: the autosave thread's whole Profile::saveFarm (the archive, then
//   the progress row and the profile row in one transaction), from the
//   moment the main thread starts it;
// - load: the saved farm's query and Farm::load (with initAfterLoad) over
//   the scenario's farm built afresh, as the play state loads it.
// Reference, in the same process: SQLite writing the same bytes as a plain
// blob over the blob before (as the save updates its row) into a table of
// another database file in the same folder, in one transaction, and reading
// them back. Reports the archive's size and, for each figure, the best, the
// mean and the worst in milliseconds; refuses a run in which the farm is not
// full or did not change between two saves, a save failed, the two databases
// do not hold the same number of bytes after a save, the profile database
// gives back another text than the last archive, or the loaded farm does not
// save the same text again.

#include "bench/FullFarm.h"
#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/play/Farm.h"
#include "game/play/FarmBuilder.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/play/ScenarioState.h"
#include "game/present/EffectManager.h"
#include "game/present/Occlusion.h"
#include "game/work/WorkManager.h"
#include "gui/TextUtils.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"
#include "qor/QorThread.h"
#include "qor/SqliteUtils.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace FarmSaveBench
{

/// Saves and plain writes measured.
const int kSaveRuns = 7;
/// Loads measured; each needs the farm built afresh first.
const int kLoadRuns = 3;
/// Steps of play before the saves, so that the workers are in the middle of their work.
const int kPlaySteps = 750;
/// Steps of play between two saves.
const int kStepsBetweenSaves = 100;
/// The least share of the grown-up workers' time at work before the first save.
const double kLeastWorkingShare = 0.2;
/// Free workers are sent to the posted work this often, in steps.
const int kSendEverySteps = 25;
/// The bytes each side stored, as SQLite counts them.
const char* const kStoredFarmBytes =
    "SELECT length(CAST(serialized AS BLOB)) FROM progress WHERE serialized IS NOT NULL";
const char* const kStoredBlobBytes = "SELECT length(data) FROM blobs WHERE id=1";

using Clock = std::chrono::steady_clock;

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

/// Several runs of one figure.
struct Runs
{
    std::vector<double> ms;

    double best() const { return ms.empty() ? 0.0 : *std::min_element(ms.begin(), ms.end()); }
    double mean() const { return ms.empty() ? 0.0 : std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size(); }
    double worst() const { return ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()); }
    void report(benchmark::State& state, const std::string& name) const
    {
        state.counters[name + "_best_ms"] = best();
        state.counters[name + "_mean_ms"] = mean();
        state.counters[name + "_worst_ms"] = worst();
    }
};

/// The saved farm of a profile's scenario, as the play state reads it before a load.
class SavedFarmQuery : public SqliteUtils::Query
{
public:
    SavedFarmQuery(int profileId, int scenarioId) : mProfileId(profileId), mScenarioId(scenarioId) {}
    const char* getSql() const override
    {
        return "SELECT serialized FROM progress WHERE id_profile=? AND id_scenario=? AND serialized IS NOT NULL";
    }
    void bind(sqlite3_stmt* statement) override
    {
        sqlite3_bind_int(statement, 1, mProfileId);
        sqlite3_bind_int(statement, 2, mScenarioId);
    }
    void onRow(sqlite3_stmt* statement) override
    {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        mText.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        ++mRows;
    }

    std::string mText;
    int mRows = 0;

private:
    int mProfileId;
    int mScenarioId;
};

/// Runs SQL that returns no rows on the connection; an error throws.
void runBlobSql(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
    {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message + ": " + sql);
    }
}

/// The reference: a database file with one table of plain blobs, written and read as they stand.
class BlobStore
{
public:
    explicit BlobStore(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &mpDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error("can't open " + path);
        runBlobSql(mpDb, "CREATE TABLE IF NOT EXISTS blobs (id INTEGER PRIMARY KEY, data BLOB)");
    }
    ~BlobStore() { sqlite3_close_v2(mpDb); }
    BlobStore(const BlobStore&) = delete;
    BlobStore& operator=(const BlobStore&) = delete;

    /** Stores the bytes as blob 1 in one transaction: over the blob before
        as the profile's save updates its row, the first time as a new row. */
    void write(const std::string& bytes)
    {
        runBlobSql(mpDb, "BEGIN");
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(
            mpDb, mWritten ? "UPDATE blobs SET data=? WHERE id=1" : "INSERT INTO blobs (id, data) VALUES (1, ?)", -1,
            &statement, nullptr);
        sqlite3_bind_blob(statement, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        const int result = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (result != SQLITE_DONE || sqlite3_changes(mpDb) != 1)
        {
            runBlobSql(mpDb, "ROLLBACK");
            throw std::runtime_error(std::string("writing the blob: ") + sqlite3_errmsg(mpDb));
        }
        runBlobSql(mpDb, "COMMIT");
        mWritten = true;
    }
    /// Blob 1's bytes.
    std::string read() const
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(mpDb, "SELECT data FROM blobs WHERE id=1", -1, &statement, nullptr);
        std::string bytes;
        if (sqlite3_step(statement) == SQLITE_ROW)
            bytes.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                         static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
        sqlite3_finalize(statement);
        return bytes;
    }

private:
    sqlite3* mpDb = nullptr;
    bool mWritten = false; ///< blob 1 exists
};

/// The bytes of a column as the file stores them, counted by SQLite itself (-1 when there is no row).
long long storedBytes(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    long long bytes = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            bytes = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return bytes;
}

/// What the benchmark measured and what it checks.
struct SaveLoadRun
{
    Runs pause;
    Runs stall;
    Runs stallControl; ///< the stall's loop with no save running
    Runs archive;
    Runs save;
    Runs blobWrite;
    Runs query;
    Runs load;
    Runs blobRead;
    std::string text; ///< the archive of the full farm
    OrvalenBench::FullFarmCounts farm;
    double workingShare = 0.0; ///< of the grown-up workers' time before the first save
    std::vector<std::string> faults;
};

/// Plays the farm for the steps, sending free workers to the posted work they can reach as the player does.
void playFarm(Game::Farm& farm, int steps, OrvalenBench::ReachableWorkplaces& reach, OrvalenBench::WorkTally& tally)
{
    Game::WorkManager& work = *farm.getWorkManager();
    for (int step = 0; step < steps; ++step)
    {
        if (step % kSendEverySteps == 0)
            OrvalenBench::sendFreeWorkers(farm, reach);
        farm.step();
        farm.update(Game::Farm::kStepSeconds);
        Game::GameplayHub::single().updateAnimables(Game::Farm::kStepSeconds);
        tally.sample(work);
    }
}

/** Builds the full farm, plays it a while, freezes its time as the
    end-of-year window does and saves it kSaveRuns times through the
    profile, each beside the plain blob write of the same bytes. */
void measureSaves(const Game::Language& language, const std::string& user, Game::Profile& profile, BlobStore& blobs,
                  const std::string& profilesPath, const std::string& blobPath, SaveLoadRun& run)
{
    OrvalenBench::FarmStage stage(user);
    OrvalenBench::QuietInterface ui;
    Game::FarmBuilder builder(&ui, OrvalenBench::buildSettings(stage.getScene(), language, user));
    std::unique_ptr<Game::Farm> farm = builder.build(OrvalenBench::kFullFarmScenario);
    {
        OrvalenBench::BenchExecutor executor(*farm);
        OrvalenBench::WorkTally tally(user + "/save.log");
        run.farm = OrvalenBench::startFarm(*farm, builder, &ui, true);
        OrvalenBench::ReachableWorkplaces reach(*farm);
        playFarm(*farm, kPlaySteps, reach, tally);
        // What is saved is a farm at work: its workers spend a good share of their time on jobs.
        run.workingShare = tally.workingShare();
        if (run.workingShare < kLeastWorkingShare)
            run.faults.push_back("the full farm's workers spent only " + std::to_string(run.workingShare) +
                                 " of their time at work before the first save");
        std::string before;
        for (int i = 0; i < kSaveRuns; ++i)
        {
            // A while of play between the saves, as between two year ends: SQLite
            // writes only what changed, and nothing at all for the same text again.
            if (i > 0)
                playFarm(*farm, kStepsBetweenSaves, reach, tally);
            farm->getState()->setTimeFrozen(true);

            Clock::time_point begin = Clock::now();
            std::ostringstream archive;
            farm->save(archive);
            run.archive.ms.push_back(millisecondsBetween(begin, Clock::now()));
            run.text = archive.str();
            if (run.text == before)
                run.faults.push_back("the farm did not change between two saves");
            before = run.text;

            std::atomic<bool> saved{false};
            Clock::time_point savedAt;
            begin = Clock::now();
            profile.markSaving();
            std::thread autosave([&] {
                QOR::giveWayToOtherThreads(); // as the game's save thread does
                saved = profile.saveFarm(*farm);
                savedAt = Clock::now();
            });
            Clock::time_point looked = Clock::now();
            run.pause.ms.push_back(millisecondsBetween(begin, looked));
            // The main thread keeps busy as it does drawing frames: each gap between two
            // looks at the clock is time it was kept from its core.
            double stall = 0.0;
            while (profile.isSaving())
            {
                const Clock::time_point now = Clock::now();
                stall = std::max(stall, millisecondsBetween(looked, now));
                looked = now;
            }
            run.stall.ms.push_back(stall);
            autosave.join();
            run.save.ms.push_back(millisecondsBetween(begin, savedAt));
            // The control: the same loop for as long again, nothing saving.
            const Clock::time_point controlEnd = Clock::now() + (savedAt - begin);
            double controlStall = 0.0;
            looked = Clock::now();
            while (looked < controlEnd)
            {
                const Clock::time_point now = Clock::now();
                controlStall = std::max(controlStall, millisecondsBetween(looked, now));
                looked = now;
            }
            run.stallControl.ms.push_back(controlStall);
            if (!saved)
                run.faults.push_back("the profile's save failed");

            begin = Clock::now();
            blobs.write(run.text);
            run.blobWrite.ms.push_back(millisecondsBetween(begin, Clock::now()));

            // Both sides stored the bytes of this save: SQLite counts them in each file.
            const long long saveBytes = storedBytes(profilesPath, kStoredFarmBytes);
            const long long blobBytes = storedBytes(blobPath, kStoredBlobBytes);
            if (saveBytes != static_cast<long long>(run.text.size()) || blobBytes != saveBytes)
                run.faults.push_back("the sides stored different bytes: " + std::to_string(saveBytes) +
                                     " in the profile, " + std::to_string(blobBytes) + " as a blob, " +
                                     std::to_string(run.text.size()) + " in the archive");
            farm->getState()->setTimeFrozen(false);
        }
        if (const int lost = tally.countRouteFailures())
            run.faults.push_back("the full farm's workers found no route " + std::to_string(lost) + " times");
    }
    farm.reset();
}

/** Builds the scenario's farm afresh kLoadRuns times and loads the saved
    farm over it as the play state does, each beside the plain blob read. */
void measureLoads(const Game::Language& language, const std::string& user, Game::ProfileManager& profiles,
                  const Game::Profile& profile, BlobStore& blobs, SaveLoadRun& run)
{
    for (int i = 0; i < kLoadRuns; ++i)
    {
        OrvalenBench::FarmStage stage(user);
        OrvalenBench::QuietInterface ui;
        Game::FarmBuilder builder(&ui, OrvalenBench::buildSettings(stage.getScene(), language, user));
        std::unique_ptr<Game::Farm> farm = builder.build(OrvalenBench::kFullFarmScenario);
        {
            OrvalenBench::BenchExecutor executor(*farm);
            const Clock::time_point begin = Clock::now();
            SavedFarmQuery query(profile.getId(), profile.getRecentScenarioId());
            profiles.execute(query);
            const Clock::time_point read = Clock::now();
            std::istringstream in(query.mText);
            farm->load(in);
            const Clock::time_point loaded = Clock::now();
            run.query.ms.push_back(millisecondsBetween(begin, read));
            run.load.ms.push_back(millisecondsBetween(begin, loaded));
            if (query.mRows != 1 || query.mText != run.text)
                run.faults.push_back("the profile database gave back another text than was saved");

            const Clock::time_point blobBegin = Clock::now();
            const std::string bytes = blobs.read();
            run.blobRead.ms.push_back(millisecondsBetween(blobBegin, Clock::now()));
            if (bytes != run.text)
                run.faults.push_back("the blob came back changed");

            std::ostringstream again;
            farm->save(again);
            if (again.str() != run.text)
                run.faults.push_back("the loaded farm does not save the text it was loaded from");
        }
        farm.reset();
    }
}

/// The design data's id of the scenario, or 0.
int scenarioIdOf(const std::string& name)
{
    for (const auto& scenario : Game::GameDesignData::single().getScenarios())
        if (scenario->name == name)
            return scenario->id;
    return 0;
}

void BM_FarmSaveLoad(benchmark::State& state)
{
    OrvalenBench::QuietFarmEngine engine;
    const Game::Language& language = engine.language();
    const std::string user = "bench_save_user";
    std::filesystem::remove_all(user);
    std::filesystem::create_directories(user);
    const std::string profilesPath = user + "/profiles.db";
    const std::string blobPath = user + "/blobs.db";
    const int scenarioId = scenarioIdOf(OrvalenBench::kFullFarmScenario);
    if (scenarioId == 0)
    {
        state.SkipWithError(
            (std::string("the design data has no scenario ") + OrvalenBench::kFullFarmScenario).c_str());
        for (auto _ : state)
        {
        }
        return;
    }

    SaveLoadRun run;
    for (auto _ : state)
    {
        run = SaveLoadRun();
        QOR::seedRandom(36);
        Game::ProfileManager profiles;
        profiles.connect(profilesPath, std::string(ORVALEN_DATA_DIR) + "/scripts/game/content.db",
                         std::string(ORVALEN_DATA_DIR) + "/scripts/game/profiles.sql");
        Game::Profile* profile =
            profiles.getProfiles().empty() ? profiles.createProfile("bench") : profiles.getProfiles().front().get();
        profiles.setActiveProfile(profile);
        profile->startScenario(scenarioId);
        BlobStore blobs(blobPath);
        measureSaves(language, user, *profile, blobs, profilesPath, blobPath, run);
        measureLoads(language, user, profiles, *profile, blobs, run);
        state.SetIterationTime(run.save.mean() / 1000.0);
    }

    state.counters["archive_kb"] = static_cast<double>(run.text.size()) / 1024.0;
    run.pause.report(state, "pause");
    run.stall.report(state, "stall");
    run.stallControl.report(state, "stall_control");
    run.archive.report(state, "archive");
    run.save.report(state, "save");
    run.blobWrite.report(state, "reference_blob_write");
    run.query.report(state, "load_query");
    run.load.report(state, "load");
    run.blobRead.report(state, "reference_blob_read");
    state.counters["workers"] = run.farm.workers;
    state.counters["animals"] = run.farm.animals;
    state.counters["tiles_planned"] = run.farm.plannedTiles;
    state.counters["working_share"] = run.workingShare;

    if (!run.farm.isFull())
        run.faults.push_back("the full farm lacks workers, animals or planned tiles: " + run.farm.describe());
    if (!run.faults.empty())
        state.SkipWithError(run.faults.front().c_str());
}

BENCHMARK(BM_FarmSaveLoad)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace FarmSaveBench
