/*
 * Keeps one player's profile in step with its database rows: which scenario is current, the
 * progress made in each scenario, the saved farm, and a text archive of hint tutorials and custom
 * scenario choices. Database work goes through the owning ProfileManager, which executes query
 * objects. The methods that change progress prepare copies, write the rows, and only then alter
 * the records in memory, so a failed write leaves those records as they were. A current scenario
 * id of 0 means none, and the methods working on the recent save assert that it is set. Archive
 * reading checks lengths and ranges before the profile takes the values.
 */
#include "game/play/Profile.h"

#include "game/core/CheckedTextIArchive.h"
#include "game/play/Farm.h"
#include "game/play/ProfileManager.h"
#include "game/play/ProfileQueries.h"
#include "game/play/ScenarioState.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/version.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Game
{

namespace
{

/// The ending of a damaged saved farm's file kept beside the database.
const char* const kDamagedSaveExtension = ".sav";
/// The most characters of the profile's name a damaged save's file name takes: any name makes a file the disk takes.
const std::size_t kMostNameInFileName = 16;

/// How every text archive starts; checked before the archive reader sees the text.
const char* const kProfileArchiveSignature = "22 serialization::archive ";
/** The text the archive reader reads from, kept at hand so that strings and
    counts are checked against what is left before anything is made of them:
    a broken length must not make a huge string. */
struct ProfileArchiveInput
{
    // The same stream the archive reads from, so its position shows how far the archive has got.
    std::istream& mIn;
    std::size_t mSize; ///< the whole text's length

    std::size_t remaining() const
    {
        // A failed stream reports -1, which counts as nothing left, so a later length check
        // refuses any positive length. With 100 characters in the text and 40 read, 60 remain; the
        // min keeps the unsigned subtraction from wrapping round.
        const std::streamoff at = mIn.tellg();
        return at < 0 ? 0 : mSize - std::min(mSize, static_cast<std::size_t>(at));
    }
};

/// A value of the archive that the reader refuses.
class ProfileArchiveRefusal : public std::runtime_error
{
public:
    // A type of its own, apart from the library's archive_exception, so that deserialize can word
    // a refused value differently from an archive that does not parse.
    explicit ProfileArchiveRefusal(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] void refuseProfileArchive(const std::string& what)
{
    throw ProfileArchiveRefusal(what);
}

/// The library reads a record of any version; one newer than this program writes is refused here.
void checkProfileRecordVersion(unsigned version, unsigned current, const char* record)
{
    // Throws the library's own exception type, so deserialize reports it with the other archive
    // errors. Callers pass as current the highest version their load understands.
    if (version > current)
        throw boost::archive::archive_exception(boost::archive::archive_exception::unsupported_class_version, record);
}

/// Reads a string as the archive writes it (length, a blank, the characters), checking the length first.
template <class Archive>
void loadProfileString(Archive& archive, const ProfileArchiveInput& input, std::string& text)
{
    // For the text "5 hello" this reads 5, skips one blank and takes five characters. The blank
    // must be taken by hand, because extracting the number stops in front of it and the characters
    // themselves may begin with a blank.
    std::size_t length = 0;
    archive >> length;
    input.mIn.get(); // the blank after the length
    // The stream is tested first, since get() at the end of the text sets its fail state. The
    // length is compared before assign, which would otherwise allocate whatever size a broken
    // archive names.
    if (!input.mIn || length > input.remaining())
        refuseProfileArchive("a text longer than the archive");
    text.assign(length, '\0');
    if (length > 0 && !input.mIn.read(&text[0], static_cast<std::streamsize>(length)))
        refuseProfileArchive("a text cut short");
}

/// The hint tutorials, as the archive writes a vector of strings.
struct ProfileHintList
{
    // A reference to the caller's vector: load fills it directly, and a failure part way leaves it
    // half filled. Deserialize therefore hands in a local one.
    std::vector<std::string>& mHints;
    const ProfileArchiveInput* mpInput; ///< null when saving

    template <class Archive>
    void save(Archive& archive, const unsigned /*version*/) const
    {
        // Count, item version, then the items is the layout load expects, and the text archive
        // stores no names, so the order alone tells the values apart.
        const boost::serialization::collection_size_type count(mHints.size());
        archive << boost::serialization::make_nvp("count", count);
        const boost::serialization::item_version_type itemVersion(0);
        archive << boost::serialization::make_nvp("item_version", itemVersion);
        for (const std::string& hint : mHints)
            archive << boost::serialization::make_nvp("item", hint);
    }

    template <class Archive>
    void load(Archive& archive, const unsigned version)
    {
        checkProfileRecordVersion(version, 0, "hintTutorials");
        boost::serialization::collection_size_type count(0);
        archive >> boost::serialization::make_nvp("count", count);
        // Archives from library versions up to 3 carry no item version. Reading one there would
        // swallow the first hint's length and shift everything after it.
        if (archive.get_library_version() > boost::archive::library_version_type(3))
        {
            boost::serialization::item_version_type itemVersion(0);
            archive >> boost::serialization::make_nvp("item_version", itemVersion);
        }
        // Each item takes at least one character, so a count above the characters left cannot be
        // true. A count of 5000 with 300 characters left is refused before the loop starts.
        if (static_cast<std::size_t>(count) > mpInput->remaining())
            refuseProfileArchive("more hint tutorials than the archive holds");
        mHints.clear();
        for (std::size_t i = 0; i < count; ++i)
        {
            std::string hint;
            loadProfileString(archive, *mpInput, hint);
            mHints.push_back(hint);
        }
    }
    // Supplies the serialize member the library calls, which goes to save or load according to the
    // archive's direction.
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

/// The custom scenario's choices.
struct ProfileCustomRecord
{
    CustomScenarioParams& mParams;
    const ProfileArchiveInput* mpInput; ///< null when saving

    template <class Archive>
    void save(Archive& archive, const unsigned /*version*/) const
    {
        // These values must keep the order in which load reads them. A field added or moved needs
        // a higher record version and a branch in load, or existing archives would be read out of
        // step.
        archive << mParams.sceneName;
        archive << mParams.houseName;
        archive << boost::serialization::make_nvp("diff", mParams.diff);
        archive << boost::serialization::make_nvp("family", mParams.family);
        archive << boost::serialization::make_nvp("labour", mParams.labour);
        archive << boost::serialization::make_nvp("cash", mParams.cash);
        archive << boost::serialization::make_nvp("time", mParams.time);
    }

    template <class Archive>
    void load(Archive& archive, const unsigned version)
    {
        checkProfileRecordVersion(version, 0, "Game::CustomScenarioParams");
        // Read into a local copy first, so a refused value leaves mParams untouched.
        CustomScenarioParams read;
        loadProfileString(archive, *mpInput, read.sceneName);
        loadProfileString(archive, *mpInput, read.houseName);
        archive >> boost::serialization::make_nvp("diff", read.diff);
        archive >> boost::serialization::make_nvp("family", read.family);
        archive >> boost::serialization::make_nvp("labour", read.labour);
        archive >> boost::serialization::make_nvp("cash", read.cash);
        archive >> boost::serialization::make_nvp("time", read.time);
        // Difficulty runs from 0 to 2, both included; 3 or -1 refuses the whole archive instead of
        // being clamped.
        if (read.diff < 0 || read.diff > 2)
            refuseProfileArchive("custom difficulty " + std::to_string(read.diff));
        if (read.family < 0 || read.family > CustomScenarioParams::kMostFamily)
            refuseProfileArchive("custom family of " + std::to_string(read.family));
        // The time counts from 1, so 0 is refused as well as negative values.
        if (read.time < 1)
            refuseProfileArchive("custom time " + std::to_string(read.time));
        mParams = read;
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

/** The profile archive's root: the hint tutorials and, from version 1 on,
    the custom scenario's choices (an older archive leaves the defaults). */
struct ProfileArchiveRoot
{
    std::vector<std::string>& mHints;
    CustomScenarioParams& mCustom;
    const ProfileArchiveInput* mpInput; ///< null when saving

    template <class Archive>
    void save(Archive& archive, const unsigned /*version*/) const
    {
        const ProfileHintList hints{mHints, nullptr};
        archive << boost::serialization::make_nvp("hintTutorials", hints);
        const ProfileCustomRecord custom{mCustom, nullptr};
        archive << boost::serialization::make_nvp("custom", custom);
    }

    template <class Archive>
    void load(Archive& archive, const unsigned version)
    {
        // The 1 here must rise together with the number in BOOST_CLASS_VERSION below; otherwise
        // load would refuse archives this program has just written.
        checkProfileRecordVersion(version, 1, "Game::Profile");
        ProfileHintList hints{mHints, mpInput};
        archive >> boost::serialization::make_nvp("hintTutorials", hints);
        // A version 0 archive ends after the hints, so there is nothing more to read and mCustom
        // keeps what the caller put in it.
        if (version >= 1)
        {
            ProfileCustomRecord custom{mCustom, mpInput};
            archive >> boost::serialization::make_nvp("custom", custom);
        }
    }
    BOOST_SERIALIZATION_SPLIT_MEMBER()
};

} // namespace

} // namespace Game

// The macro specialises a template in the library's own namespace, so it has to stand at global
// scope, which is why the Game namespace is closed and reopened around it.
BOOST_CLASS_VERSION(Game::ProfileArchiveRoot, 1)

namespace Game
{

// Profile

Profile::Profile(ProfileManager& owner) : mOwner(owner) {}

Profile::~Profile() = default;

// Loads the progress rows on the first activation only; later ones reuse the records in memory.
// Rows the query skipped are logged and do not stop the activation.
void Profile::activate(bool writeRow)
{
    if (!mProgressLoaded)
    {
        LoadGameProgressQuery query(*this);
        mOwner.execute(query);
        for (const std::string& skipped : query.mSkipped)
            QOR_LOG(QOR::classChannel<Profile>(), "Progress row left out: " + skipped, QOR::LL_WARNING);
        // Set only after the query has run, so a load that throws is tried again at the next
        // activation.
        mProgressLoaded = true;
    }
    if (writeRow)
        writeProfileRow();
}

void Profile::writeProfileRow()
{
    UpdateProfileQuery update(*this);
    mOwner.execute(update);
}

// A linear search giving the first record with the id, or null. The records are held by pointer,
// so the result stays valid when mProgress grows.
ScenarioProgress* Profile::findProgress(int scenarioId) const
{
    for (const std::unique_ptr<ScenarioProgress>& progress : mProgress)
        if (progress->mScenarioId == scenarioId)
            return progress.get();
    return nullptr;
}

// Needs a current scenario; the result is still null when that scenario has no record.
ScenarioProgress* Profile::getRecentProgress() const
{
    QOR_ASSERT(mRecentScenarioId != 0);
    return findProgress(mRecentScenarioId);
}

// Makes the scenario current and gives up the save of the one that was current before. Going from
// scenario 3 to a new scenario 5 inserts a row for 5 and updates 3 with no save; restarting 3
// itself inserts nothing and only drops its save.
void Profile::startScenario(int scenarioId)
{
    ScenarioProgress* recent = mRecentScenarioId != 0 ? findProgress(mRecentScenarioId) : nullptr;
    const bool isNew = findProgress(scenarioId) == nullptr;
    // A changed copy for the query, so the live record still has its save flag if the transaction
    // throws.
    ScenarioProgress dropped;
    if (recent)
    {
        dropped = *recent;
        dropped.mHasSave = false;
    }
    // Both rows go in one transaction, so a new scenario is not recorded without the old save
    // being dropped, or the reverse.
    mOwner.inTransaction([&] {
        if (isNew)
        {
            StartScenarioQuery insert(mId, scenarioId);
            mOwner.execute(insert);
        }
        if (recent)
        {
            FinishedScenarioQuery update(mId, dropped);
            mOwner.execute(update);
        }
    });
    // The rows are written; now the records follow them.
    if (isNew)
    {
        std::unique_ptr<ScenarioProgress> progress(new ScenarioProgress);
        progress->mScenarioId = scenarioId;
        mProgress.push_back(std::move(progress));
    }
    // Still valid after the push_back above, because the vector moves its pointers and not the
    // records.
    if (recent)
        recent->mHasSave = false;
    mRecentScenarioId = scenarioId;
}

// Marks the current scenario as having no save while keeping its score, trophy and completion. The
// scenario stays current.
void Profile::dropRecentSave()
{
    QOR_ASSERT(mRecentScenarioId != 0);
    ScenarioProgress* const sp = findProgress(mRecentScenarioId);
    QOR_ASSERT(sp);
    ScenarioProgress dropped = *sp;
    dropped.mHasSave = false;
    try
    {
        writeFinished(dropped);
    }
    catch (const QOR::Exception& e)
    {
        // Thrown again with the text passed through the owner's nameFile; the record has not been
        // changed at this point.
        QOR_THROW(mOwner.nameFile(e.what()));
    }
    sp->mHasSave = false;
}

// Returns whether the query found a saved farm. farmText is replaced in either case, but stays as
// it was if the query throws.
bool Profile::readRecentSave(std::string& farmText) const
{
    QOR_ASSERT(mRecentScenarioId != 0);
    LoadFarmQuery query(mId, mRecentScenarioId);
    try
    {
        mOwner.execute(query);
    }
    catch (const QOR::Exception& e)
    {
        QOR_THROW(mOwner.nameFile(e.what()));
    }
    farmText.swap(query.mFarmText);
    return query.mFound;
}

// Copies the saved farm's text to a new file beside the database and returns the file's path. It
// only reads the database, so the save flag stays set.
std::string Profile::keepRecentSave() const
{
    QOR_ASSERT(mRecentScenarioId != 0);
    LoadFarmQuery query(mId, mRecentScenarioId);
    mOwner.execute(query);
    if (!query.mFound)
        QOR_THROW(mOwner.getPath() + ": scenario " + std::to_string(mRecentScenarioId) + " of profile \"" + mName +
                  "\" has no saved farm to keep");
    // A name of letters, digits and underscores, whatever the profile's name holds, and never too long for a file.
    std::string name;
    // Works byte by byte: "Hill Farm!" becomes "Hill_Farm_", and a letter of two bytes in UTF-8
    // becomes two underscores. The cast is needed because isalnum is undefined for negative
    // values, and the 0x80 test shuts out letters a locale might add.
    for (char c : mName.substr(0, kMostNameInFileName))
        name += std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80 ? c : '_';
    const std::time_t now = static_cast<std::time_t>(mOwner.now());
    std::tm local = {};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    const std::filesystem::path folder = std::filesystem::path(mOwner.getPath()).parent_path();
    const std::string stem = "damaged-" + name + "-scenario" + std::to_string(mRecentScenarioId) + "-" + stamp;
    std::filesystem::path file = folder / (stem + kDamagedSaveExtension);
    std::error_code ignored;
    // The stamp is only exact to the second, so a second copy within it gets "-2", the next "-3".
    // If the check itself fails, exists returns false and the loop ends.
    for (int n = 2; std::filesystem::exists(file, ignored); ++n)
        file = folder / (stem + "-" + std::to_string(n) + kDamagedSaveExtension);
    std::ofstream out(file, std::ios::binary);
    out << query.mFarmText;
    // Closed before the test because buffered text may reach the disk only now, and a full disk
    // would show up here.
    out.close();
    if (!out)
    {
        // Removes a partly written file; a failure to remove it is ignored so that the write error
        // is the one reported.
        std::filesystem::remove(file, ignored);
        QOR_THROW("Can't write the damaged saved farm to " + file.string());
    }
    return file.string();
}

// Writes the farm to text in memory, then stores it with the profile row in one transaction.
// Failures are logged and returned as false instead of thrown, while mSaving is true for the whole
// call.
bool Profile::saveFarm(const FarmWriter& writeFarm)
{
    /// Clears the saving flag however the save ends.
    struct SavingFlag
    {
        std::atomic<bool>& mFlag;
        explicit SavingFlag(std::atomic<bool>& flag) : mFlag(flag) { mFlag = true; }
        ~SavingFlag() { mFlag = false; }
    } saving(mSaving);

    QOR_ASSERT(mRecentScenarioId != 0);
    try
    {
        ScenarioProgress* const recent = findProgress(mRecentScenarioId);
        if (!recent)
            QOR_THROW("Profile " + mName + " has no record of scenario " + std::to_string(mRecentScenarioId));
        // The text is complete before the transaction opens, so a writer that fails leaves the
        // database untouched.
        std::ostringstream farmText;
        writeFarm(farmText);
        if (!farmText)
            QOR_THROW("The saved farm could not be written");
        UpdateFarmQuery farmUpdate(mId, mRecentScenarioId, farmText.str());
        UpdateProfileQuery profileUpdate(*this);
        mOwner.inTransaction([&] {
            mOwner.execute(farmUpdate);
            // An update that matches no row is no error to the database, so the count has to be
            // checked. It must be read before the profile update, which would replace it; the
            // throw abandons the transaction.
            if (mOwner.countChanges() != 1)
                QOR_THROW("The progress row of scenario " + std::to_string(mRecentScenarioId) + " is missing");
            mOwner.execute(profileUpdate);
        });
        // Set only once the transaction has gone through, so the flag does not promise a save that
        // was not stored.
        recent->mHasSave = true;
        return true;
    }
    catch (const std::exception& e)
    {
        QOR_LOG(QOR::classChannel<Profile>(), std::string("Farm save failed: ") + e.what(), QOR::LL_WARNING);
    }
    return false;
}

bool Profile::saveFarm(const Farm& farm)
{
    return saveFarm([&farm](std::ostream& out) { farm.save(out); });
}

// Merges a result into the current scenario's record, which never gets worse: with a best score of
// 900, a new 700 leaves 900, and a trophy once won stays. With keepSave the scenario remains
// current; without it the save is dropped and no scenario is current afterwards.
void Profile::finishScenario(int score, bool primaryReached, bool trophyReached, bool keepSave)
{
    QOR_ASSERT(mRecentScenarioId != 0);
    ScenarioProgress* const sp = findProgress(mRecentScenarioId);
    QOR_ASSERT(sp);
    ScenarioProgress finished = *sp;
    finished.mMaxScore = std::max(finished.mMaxScore, score);
    finished.mTrophy = finished.mTrophy || trophyReached;
    finished.mCompleted = finished.mCompleted || primaryReached;
    if (!keepSave)
        finished.mHasSave = false;
    try
    {
        // Only the progress row changes here, so no transaction with the profile row is needed.
        if (keepSave)
        {
            writeFinished(finished);
            *sp = finished;
            return;
        }
        const int recentBefore = mRecentScenarioId;
        mOwner.inTransaction([&] {
            FinishedScenarioQuery progressUpdate(mId, finished);
            mOwner.execute(progressUpdate);
            // Cleared before the query is built, because UpdateProfileQuery is made from this
            // profile and has to see that no scenario is current. The catch below puts the id back
            // if that query fails.
            mRecentScenarioId = 0;
            try
            {
                UpdateProfileQuery profileUpdate(*this);
                mOwner.execute(profileUpdate);
            }
            catch (...)
            {
                mRecentScenarioId = recentBefore;
                throw;
            }
        });
    }
    catch (const QOR::Exception& e)
    {
        QOR_THROW(mOwner.nameFile(e.what()));
    }
    *sp = finished;
}

// Takes the score from the last recorded farm value, not the highest: values of 100, 250 and 180
// give 180. With none recorded, the farm's value is computed now.
void Profile::finishScenario(Farm* farm, bool keepSave)
{
    QOR_ASSERT(farm);
    const ScenarioState* const state = farm->getState();
    QOR_ASSERT(state);
    const std::list<int>& values = state->getFarmValues();
    const int score = values.empty() ? farm->computeFarmValue() : values.back();
    finishScenario(score, state->isPrimaryGoalCompleted(), state->isTrophyGoalCompleted(), keepSave);
}

void Profile::writeFinished(const ScenarioProgress& progress)
{
    FinishedScenarioQuery update(mId, progress);
    mOwner.execute(update);
}

bool Profile::hasCurrentScenario() const
{
    return mRecentScenarioId != 0;
}

// False both when no scenario is current and when the current one has no record.
bool Profile::isCurrentScenarioCompleted() const
{
    const ScenarioProgress* const progress = mRecentScenarioId != 0 ? findProgress(mRecentScenarioId) : nullptr;
    return progress && progress->mCompleted;
}

bool Profile::hasCurrentScenarioTrophy() const
{
    const ScenarioProgress* const progress = mRecentScenarioId != 0 ? findProgress(mRecentScenarioId) : nullptr;
    return progress && progress->mTrophy;
}

// Stores a copy without looking for an existing record of the same scenario; with two,
// findProgress would see only the first.
void Profile::addLoadedProgress(const ScenarioProgress& progress)
{
    mProgress.push_back(std::unique_ptr<ScenarioProgress>(new ScenarioProgress(progress)));
}

// Adding a name already present changes nothing, and the order of first addition is kept.
void Profile::addHintTutorial(const std::string& name)
{
    if (std::find(mHintTutorials.begin(), mHintTutorials.end(), name) == mHintTutorials.end())
        mHintTutorials.push_back(name);
}

std::string Profile::serialize() const
{
    std::ostringstream out;
    {
        // The inner block destroys the archive before out.str() is called, since its destructor
        // finishes the output.
        boost::archive::text_oarchive archive(out);
        // Copies, because the root holds non-const references and this method is const.
        std::vector<std::string> hints = mHintTutorials;
        CustomScenarioParams custom = mCustom;
        const ProfileArchiveRoot root{hints, custom, nullptr};
        archive << boost::serialization::make_nvp("profile", root);
    }
    return out.str();
}

void Profile::deserialize(const std::string& text, const std::string& where)
{
    // An empty or shorter text fails this comparison too, so it is refused here.
    if (text.compare(0, std::strlen(kProfileArchiveSignature), kProfileArchiveSignature) != 0)
        QOR_THROW(where + ": the profile archive has no archive header");
    // Filled in place of the members, so any exception leaves the profile's hints and choices as
    // they were. For a version 0 archive, custom keeps its defaults, and those replace the present
    // choices at the end.
    std::vector<std::string> hints;
    CustomScenarioParams custom;
    try
    {
        std::istringstream in(text);
        const ProfileArchiveInput input{in, text.size()};
        CheckedTextIArchive archive(in);
        ProfileArchiveRoot root{hints, custom, &input};
        archive >> boost::serialization::make_nvp("profile", root);
    }
    catch (const boost::archive::archive_exception& e)
    {
        QOR_THROW(where + ": the profile archive does not read: " + e.what());
    }
    catch (const ProfileArchiveRefusal& e)
    {
        QOR_THROW(where + ": the profile archive holds " + e.what());
    }
    mHintTutorials.swap(hints);
    mCustom = custom;
}

} // namespace Game
