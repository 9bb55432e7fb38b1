#pragma once

#include "game/play/CustomScenarioParams.h"
#include "game/play/ProfileServices.h"

#include <atomic>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
class Farm;
class ProfileManager;

/** How far a profile came in one scenario: one `progress` row. */
struct ScenarioProgress
{
    int mScenarioId = 0;
    int mMaxScore = 0;       ///< best score of any finish
    bool mCompleted = false; ///< the primary goal was reached once
    bool mTrophy = false;    ///< the trophy goal was reached once
    bool mHasSave = false;   ///< the row holds a saved farm
};

/** One player: name, rank, the scenario being played (the recent one), the
    progress reached in every scenario, the hint tutorials finished, the
    custom scenario's choices and the online key. Owned by the
    ProfileManager, whose connection runs its queries; a profile without
    its row yet has id 0.

    Main thread only, except saveFarm, which the autosave thread runs while
    the main thread keeps the year-end window open and reads isSaving. */
class Profile : public ProfileServices
{
public:
    /// Writes the saved farm into the stream (Farm::save, or a stand-in).
    using FarmWriter = std::function<void(std::ostream&)>;

    explicit Profile(ProfileManager& owner);
    ~Profile() override;
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    ProfileManager& getOwner() const { return mOwner; }
    int getId() const { return mId; }
    void setId(int id) { mId = id; }
    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }
    int getRecentScenarioId() const { return mRecentScenarioId; }
    void setRecentScenarioId(int id) { mRecentScenarioId = id; }
    const std::string& getLiveKey() const { return mLiveKey; }
    void setLiveKey(const std::string& key) { mLiveKey = key; }
    const std::vector<std::string>& getHintTutorials() const override { return mHintTutorials; }
    std::vector<std::string>& getHintTutorials() { return mHintTutorials; }
    void addHintTutorial(const std::string& name) override;
    const CustomScenarioParams& getCustomParams() const { return mCustom; }
    void setCustomParams(const CustomScenarioParams& params) { mCustom = params; }
    bool isProgressLoaded() const { return mProgressLoaded; }
    const std::vector<std::unique_ptr<ScenarioProgress>>& getProgress() const { return mProgress; }

    /** The first time reads the progress rows; then writes the profile
        row, which makes it the most recent profile, unless `writeRow` is
        false (whoever activates it then writes the row later). */
    void activate(bool writeRow = true);

    /// Writes the profile row as the profile stands (a new online key, say); it becomes the most recent.
    void writeProfileRow();

    /// The record of the scenario, or null.
    ScenarioProgress* findProgress(int scenarioId) const;
    /// The recent scenario's record; a recent scenario is required.
    ScenarioProgress* getRecentProgress() const;

    /** Makes the scenario the recent one: a record (and row) for it when it
        has none yet; the saved farm of the scenario played before, the same
        one included, is dropped. The profile row is not written. */
    void startScenario(int scenarioId);
    /** Drops the saved farm of the recent scenario (a restart from the
        game). A database that refuses throws QOR::Exception naming its file
        (ProfileManager::nameFile); the record is left as it was. */
    void dropRecentSave() override;
    /** Reads the recent scenario's saved farm, as the database holds it,
        into `farmText`; false when the row holds none. A database that can't
        be read (another program holds it, say) throws QOR::Exception naming
        its file: that says nothing about the save itself. */
    bool readRecentSave(std::string& farmText) const;
    /** Copies the recent scenario's saved farm, as the database holds it,
        into a file of its own beside the database, named after the profile
        (the first 16 characters of its name), the scenario and the time
        ("damaged-Ann-scenario3-20261217-090502.sav"),
        so that a save that does not load is kept when the database lets go
        of it. The file's path; QOR::Exception naming the file or the
        database when there is no saved farm or the file can't be written. */
    std::string keepRecentSave() const;

    /** The autosave thread's body: stores the farm's save as the recent
        scenario's saved farm and writes the profile row, in one
        transaction. Failures (database or archive) are logged here and
        answered with false; the saving flag is clear afterwards however it
        ends. */
    bool saveFarm(const FarmWriter& writeFarm);
    /// Saves the farm (Farm::save) as above.
    bool saveFarm(const Farm& farm) override;
    /** Raises the saving flag; the main thread calls it before it starts
        the autosave thread, so that the window never sees a save that has
        not begun as finished. */
    void markSaving() override { mSaving = true; }
    bool isSaving() const override { return mSaving; }

    /** Records the end of the recent scenario with this score and the goals
        reached, keeping the best of old and new; without keepSave the saved
        farm is dropped, no scenario is recent any more and the profile row
        is written. A database that refuses throws QOR::Exception naming its
        file, and the record is left as it was: the finish can be tried
        again. */
    void finishScenario(int score, bool primaryReached, bool trophyReached, bool keepSave);

    /// The profile archive (hint tutorials and custom choices).
    std::string serialize() const;
    /** Reads a profile archive over the hint tutorials and custom choices;
        a text that does not read throws QOR::Exception naming `where` and
        leaves the profile as it was. */
    void deserialize(const std::string& text, const std::string& where);

    /// Appends a record read from the database (the manager's loader).
    void addLoadedProgress(const ScenarioProgress& progress);

    // ProfileServices
    int getRank() const override { return mRank; }
    void setRank(int rank) override { mRank = rank; }
    int getRankPoints() const override { return mRankPoints; }
    void setRankPoints(int points) override { mRankPoints = points; }
    bool hasCurrentScenario() const override;
    bool isCurrentScenarioCompleted() const override;
    bool hasCurrentScenarioTrophy() const override;
    /** Scores the farm (its last year-end value, or its value now) and
        finishes the recent scenario with the goals the farm's scenario
        state reached. */
    void finishScenario(Farm* farm, bool keepSave) override;

private:
    /// Writes the progress row of the record (scores, flags, no save when it has none).
    void writeFinished(const ScenarioProgress& progress);

    ProfileManager& mOwner; ///< runs the queries
    int mId = 0;            ///< the row id; 0 until the row exists
    std::string mName;
    int mRankPoints = 0;
    int mRank = 1;
    int mRecentScenarioId = 0;                                ///< the scenario being played; 0 when none
    std::string mLiveKey;                                     ///< the online service's key
    std::vector<std::unique_ptr<ScenarioProgress>> mProgress; ///< one per scenario met
    std::vector<std::string> mHintTutorials;                  ///< the tutorial lessons finished
    CustomScenarioParams mCustom;
    bool mProgressLoaded = false;     ///< the progress rows were read
    std::atomic<bool> mSaving{false}; ///< a farm save is under way
};

} // namespace Game
