/*
 * Records key and mouse events together with frame times, stores them as a text archive, and plays
 * them back through the same input object. filterFrameTime drives both directions: while recording
 * it appends a frame time, behind which the listener callbacks append that frame's events; while
 * playing it hands over to playbackStep, which returns a stored time and sends the events up to
 * the next one. Both share one record list, so the order of the records is the timing.
 * finishRecording writes the list and loadReplay reads and checks it, after which startReplay
 * plays it from the front.
 */
#include "game/core/ReplayManager.h"

#include "game/core/CheckedTextIArchive.h"
#include "game/core/Input.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/nvp.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Game
{

namespace
{
const double kFrameTimeSteps = 100000000.0; ///< frame times are whole multiples of 1 / this
const int kMaxKeyCode = 0xFF;
const int kMaxMouseButton = OIS::MB_Button7;
const int kMinMouseArea = 2;       ///< positions are measured against area - 1
const int kMaxMouseArea = 1 << 16; ///< wider or higher than any screen
const float kMaxFrameTime = 1.0f;
/// How every text archive starts; checked before the archive reader sees the file.
const char* const kArchiveSignature = "22 serialization::archive ";

/** The record list as the library writes a vector of records (its class
    information, the count, the item version, the items), read item by
    item, so that a broken count can't make the list huge. */
struct RecordList
{
    ReplayManager::InputRecordList& mRecords;

    // One template serves both directions. Archive::is_saving picks the branch at compile time, so
    // only the operator that the archive has is ever instantiated.
    template <class Archive>
    void serialize(Archive& archive, const unsigned /*version*/)
    {
        if constexpr (Archive::is_saving::value)
        {
            const boost::serialization::collection_size_type count(mRecords.size());
            archive << boost::serialization::make_nvp("count", count);
            const boost::serialization::item_version_type itemVersion(0);
            archive << boost::serialization::make_nvp("item_version", itemVersion);
            for (const ReplayManager::InputRecord& record : mRecords)
                archive << boost::serialization::make_nvp("item", record);
        }
        else
        {
            boost::serialization::collection_size_type count(0);
            archive >> boost::serialization::make_nvp("count", count);
            // Archives of library version 3 and below hold no item version; reading one there
            // would swallow the first record's type and shift everything after it.
            if (archive.get_library_version() > boost::archive::library_version_type(3))
            {
                boost::serialization::item_version_type itemVersion(0);
                archive >> boost::serialization::make_nvp("item_version", itemVersion);
            }
            mRecords.clear();
            // No space is reserved from the count: the list grows by one record for each item
            // actually read, so a count of a million over three items costs three records before
            // the read fails.
            for (std::size_t i = 0; i < count; ++i)
            {
                // A new record for each item, because serialize reads only the fields of the
                // record's type; a reused one would carry over the key or mouse state of its
                // predecessor.
                ReplayManager::InputRecord record;
                archive >> boost::serialization::make_nvp("item", record);
                mRecords.push_back(record);
            }
        }
    }
};

/// A replay file's root object: the profile id, then the records.
struct ReplayFile
{
    int& mProfileId;
    ReplayManager::InputRecordList& mRecords;

    template <class Archive>
    void serialize(Archive& archive, const unsigned /*version*/)
    {
        // A text archive stores the values and not these names, so the order of the calls is the
        // file format, and both directions must keep to it.
        archive& boost::serialization::make_nvp("profileID", mProfileId);
        RecordList list = {mRecords};
        archive& boost::serialization::make_nvp("ir", list);
    }
};

/// The first line of an error's text: a thrown error's own words, without where it was thrown.
std::string firstLine(const std::string& text)
{
    // Without a line break find gives npos, and substr then returns the whole text.
    return text.substr(0, text.find('\n'));
}

/// Why a record list can't be played, or null.
const char* findUnplayableRecord(const ReplayManager::InputRecordList& records)
{
    // playbackStep takes a frame time first and asserts it. An empty list passes, since playback
    // then ends at its first step.
    if (!records.empty() && records.front().inputType != ReplayManager::IT_DELTA_TIME)
        return "the first record is no frame time";
    for (const ReplayManager::InputRecord& record : records)
    {
        switch (record.inputType)
        {
        case ReplayManager::IT_DELTA_TIME:
            // The finite test is needed beside the range: a NaN makes both comparisons false and
            // would slip through. Exactly 0 and exactly kMaxFrameTime are accepted.
            if (!std::isfinite(record.dt) || record.dt < 0.0f || record.dt > kMaxFrameTime)
                return "a frame time out of range";
            break;
        case ReplayManager::IT_KEY_PRESSED:
        case ReplayManager::IT_KEY_RELEASED:
            if (record.key < 0 || record.key > kMaxKeyCode)
                return "a key code out of range";
            break;
        case ReplayManager::IT_MOUSE_PRESSED:
        case ReplayManager::IT_MOUSE_RELEASED:
            if (record.mouseButton < 0 || record.mouseButton > kMaxMouseButton)
                return "a mouse button out of range";
            // Presses and releases carry a mouse state too, so they go through the area and
            // position checks of a move.
            [[fallthrough]];
        case ReplayManager::IT_MOUSE_MOVED:
            // With an area of at least 2, area - 1 stays at 1 or more and can serve as a divisor.
            // The positions tested further down may equal the area: at width 800, X.abs may be 0
            // to 800, but not 801.
            if (record.mouseState.width < kMinMouseArea || record.mouseState.height < kMinMouseArea)
                return "a mouse area too small";
            if (record.mouseState.width > kMaxMouseArea || record.mouseState.height > kMaxMouseArea)
                return "a mouse area too large";
            // The devices keep the pointer within the window.
            if (record.mouseState.X.abs < 0 || record.mouseState.X.abs > record.mouseState.width ||
                record.mouseState.Y.abs < 0 || record.mouseState.Y.abs > record.mouseState.height)
                return "a mouse position outside its area";
            break;
        case ReplayManager::IT_BACKGROUND_DONE:
            break;
        default:
            return "an unknown record type";
        }
    }
    return nullptr;
}
}

} // namespace Game

namespace boost
{
namespace serialization
{

/// One record in the replay file: its type, then the fields of that type.
template <class Archive>
void serialize(Archive& archive, Game::ReplayManager::InputRecord& record, const unsigned /*version*/)
{
    // The type goes first because the switch depends on it: when loading, it has just been read
    // and decides which fields follow. A key record is thus two values, a background record only
    // one.
    archive& make_nvp("type", record.inputType);
    switch (record.inputType)
    {
    case Game::ReplayManager::IT_DELTA_TIME:
        archive& make_nvp("dt", record.dt);
        break;
    case Game::ReplayManager::IT_KEY_PRESSED:
    case Game::ReplayManager::IT_KEY_RELEASED:
        archive& make_nvp("key", record.key);
        break;
    case Game::ReplayManager::IT_MOUSE_MOVED:
    case Game::ReplayManager::IT_MOUSE_PRESSED:
    case Game::ReplayManager::IT_MOUSE_RELEASED:
    {
        OIS::MouseState& state = record.mouseState;
        // The button is stored for moves as well, where it is 0, so that all three mouse types
        // share one layout.
        archive& make_nvp("mouseID", record.mouseButton);
        archive& make_nvp("buttons", state.buttons);
        archive& make_nvp("height", state.height);
        archive& make_nvp("width", state.width);
        archive& make_nvp("X.abs", state.X.abs);
        archive& make_nvp("Y.abs", state.Y.abs);
        archive& make_nvp("Z.abs", state.Z.abs);
        archive& make_nvp("X.rel", state.X.rel);
        archive& make_nvp("Y.rel", state.Y.rel);
        archive& make_nvp("Z.rel", state.Z.rel);
        break;
    }
    case Game::ReplayManager::IT_BACKGROUND_DONE:
        break;
    default:
        // When loading, loadReplay catches this and reports a damaged replay; when saving,
        // finishRecording catches it and removes the partial file.
        throw std::runtime_error("unknown input record type");
    }
}

} // namespace serialization
} // namespace boost

namespace Game
{

ReplayManager::InputRecord::InputRecord()
{
    mouseState.width = 50;
    mouseState.height = 50;
}

ReplayManager::ReplayManager(Input& input, const std::string& replayFolder) : mInput(input), mReplayFolder(replayFolder)
{
}

ReplayManager::~ReplayManager()
{
    // The input holds this object as a listener only between the first recorded frame and
    // finishRecording; a recording still running here must be unhooked before the object goes.
    if (mRegistered)
    {
        mInput.removeKeyListener(this);
        mInput.removeMouseListener(this);
    }
    // A replay cut short gives the input back, but its listeners are not told that it finished.
    if (mPlaying)
        mInput.setEnabled(true);
}

// Everything is read into locals and checked there. The members change only at the end, so a
// failed load throws and leaves the earlier records and profile id in place.
void ReplayManager::loadReplay(const std::string& name)
{
    // Nothing is put between folder and name, so the folder must bring its own trailing separator.
    const std::string path = mReplayFolder + name;
    const std::string error = "Error occurred while loading replay: " + path;
    int profileId = -1;
    InputRecordList records;
    std::ifstream in(path.c_str());
    if (!in)
    {
        // The overload taking an error code doesn't throw, so the message below is still reached
        // when the path can't be examined.
        std::error_code missing;
        QOR_THROW(error +
                  (std::filesystem::exists(path, missing) ? " (the file can't be read)" : " (there is no such file)"));
    }
    // Sized to the signature, so that exactly that many characters are read; a shorter file makes
    // the read fail and is refused like a wrong start.
    std::string start(std::char_traits<char>::length(kArchiveSignature), '\0');
    if (!in.read(&start[0], static_cast<std::streamsize>(start.size())) || start != kArchiveSignature)
        QOR_THROW(error + " (the file is not a replay)");
    try
    {
        // The archive reads the signature itself and needs the stream back at its beginning.
        in.seekg(0);
        CheckedTextIArchive archive(in);
        ReplayFile file = {profileId, records};
        archive >> boost::serialization::make_nvp("replay", file);
    }
    catch (const std::exception& e)
    {
        QOR_THROW(error + " (the replay is damaged: " + firstLine(e.what()) + ")");
    }
    if (const char* reason = findUnplayableRecord(records))
        QOR_THROW(error + " (" + reason + ")");
    mProfileId = profileId;
    mInputRecords.swap(records);
    mLoaded = true;
}

std::string ReplayManager::finishRecording()
{
    QOR_ASSERT(mRecording);
    // The recording ends before anything is written, so it is over even when writing throws; the
    // records stay in memory either way.
    mRecording = false;
    // Still set when no frame passed since startRecording; then no listener was added and there is
    // none to remove.
    mRegisterPending = false;
    if (mRegistered)
    {
        mInput.removeKeyListener(this);
        mInput.removeMouseListener(this);
        mRegistered = false;
    }
    const std::string path = mReplayFolder + mRecordingName;
    // Written beside it first, so that a write that fails half-way leaves an older replay of the name whole.
    const std::string part = path + ".part";
    try
    {
        {
            std::ofstream out(part.c_str(), std::ios::binary | std::ios::trunc);
            if (!out)
                QOR_THROW("Can't write the replay " + path + ": can't open " + part);
            {
                // The archive has its own scope because its destructor may still write to the
                // stream; that output must be in before the flush and the test below.
                boost::archive::text_oarchive archive(out);
                const ReplayFile file = {mProfileId, mInputRecords};
                archive << boost::serialization::make_nvp("replay", file);
            }
            // Flushing brings out errors of buffered data, such as a full disk, while the older
            // file can still be kept. The stream is then closed by the end of its block, before
            // the rename.
            out.flush();
            if (!out)
                QOR_THROW("Can't write the replay " + path + ": writing " + part + " failed");
        }
        if (std::rename(part.c_str(), path.c_str()) != 0)
            QOR_THROW("Can't write the replay " + path + ": can't rename " + part + " to it");
    }
    catch (const QOR::Exception&)
    {
        // Unwinding has already closed the stream, so the partial file can be removed. The error
        // goes on unchanged, as its text names the path.
        std::remove(part.c_str());
        throw;
    }
    catch (const std::exception& e)
    {
        std::remove(part.c_str());
        QOR_THROW("Can't write the replay " + path + ": " + e.what());
    }
    return path;
}

void ReplayManager::startReplay()
{
    mInput.setEnabled(false);
    mCurrentRecord = 0;
    mPlaying = true;
    mBackgroundDone = 0;
    // A recording without such records can't say when background work ended; seeBackgroundDone
    // then passes on the live answer during playback.
    mNotesBackground = std::any_of(mInputRecords.begin(), mInputRecords.end(),
                                   [](const InputRecord& record) { return record.inputType == IT_BACKGROUND_DONE; });
}

// Makes background work appear finished in the same frame as in the recording. While recording,
// only a true answer leaves a record, behind the current frame time; playbackStep counts those
// records, and each call here uses up one. With two counted, two calls return true and the third
// false, whatever finishedNow says.
bool ReplayManager::seeBackgroundDone(bool finishedNow, const std::function<void()>& wait)
{
    if (mPlaying && mNotesBackground)
    {
        if (mBackgroundDone == 0)
            return false;
        --mBackgroundDone;
        // The recorded answer is true even if the live work is still going on, so the caller's
        // wait runs before true is returned.
        wait();
        return true;
    }
    if (mRecording && finishedNow)
    {
        InputRecord record;
        record.inputType = IT_BACKGROUND_DONE;
        mInputRecords.push_back(record);
    }
    return finishedNow;
}

void ReplayManager::addListener(Listener* listener)
{
    mListeners.add(listener);
}

void ReplayManager::startRecording()
{
    mInputRecords.clear();
    // The listeners are added only with the first frame time, so no key or mouse record can come
    // before it.
    mRegisterPending = true;
    mRecording = true;
}

float ReplayManager::quantiseFrameTime(float dt)
{
    // The cast cuts off the fraction: 1/60 as a float gives about 1666666.75 steps, kept as
    // 1666666, which is 0.01666666. The product is made in double because a float couldn't hold so
    // many digits.
    const std::int64_t steps = static_cast<std::int64_t>(static_cast<double>(dt) * kFrameTimeSteps);
    return static_cast<float>(static_cast<double>(steps) / kFrameTimeSteps);
}

float ReplayManager::filterFrameTime(float dt)
{
    // Rounded in ordinary play as well, so a recorded game runs on the same frame times as one
    // that isn't recorded. During playback the live time is dropped.
    dt = quantiseFrameTime(dt);
    if (mPlaying)
        return playbackStep();
    if (mRecording)
    {
        if (mRegisterPending)
        {
            mInput.addKeyListener(this);
            mInput.addMouseListener(this);
            mRegisterPending = false;
            mRegistered = true;
        }
        InputRecord record;
        record.inputType = IT_DELTA_TIME;
        record.dt = dt;
        mInputRecords.push_back(record);
    }
    return dt;
}

float ReplayManager::playbackStep()
{
    if (mCurrentRecord >= mInputRecords.size())
    {
        // Nothing (left) to play: a replay without records ends at once.
        stopReplay();
        return 0.0f;
    }
    // Holds at every step: the loop below stops only at a frame time or at the end, and the list
    // starts with a frame time.
    QOR_ASSERT(mInputRecords[mCurrentRecord].inputType == IT_DELTA_TIME);
    const float dt = mInputRecords[mCurrentRecord].dt;
    ++mCurrentRecord;
    // With the records 0.02, key, move, 0.03, the first call sends the key and the move and
    // returns 0.02; the second reaches the end, stops the replay and returns 0.
    while (mCurrentRecord < mInputRecords.size() && mInputRecords[mCurrentRecord].inputType != IT_DELTA_TIME)
    {
        // Copied: a listener may replace the records while it hears the event.
        const InputRecord record = mInputRecords[mCurrentRecord];
        // Advanced before the event goes out, so a listener that restarts the replay finds its new
        // position untouched afterwards.
        ++mCurrentRecord;
        switch (record.inputType)
        {
        case IT_KEY_PRESSED:
            // Replayed events have no device and no text character; receivers must manage with the
            // key code alone.
            mInput.keyPressed(OIS::KeyEvent(nullptr, static_cast<OIS::KeyCode>(record.key), 0));
            break;
        case IT_KEY_RELEASED:
            mInput.keyReleased(OIS::KeyEvent(nullptr, static_cast<OIS::KeyCode>(record.key), 0));
            break;
        case IT_MOUSE_MOVED:
            mInput.mouseMoved(OIS::MouseEvent(nullptr, record.mouseState));
            break;
        case IT_MOUSE_PRESSED:
            mInput.mousePressed(OIS::MouseEvent(nullptr, record.mouseState),
                                static_cast<OIS::MouseButtonID>(record.mouseButton));
            break;
        case IT_MOUSE_RELEASED:
            mInput.mouseReleased(OIS::MouseEvent(nullptr, record.mouseState),
                                 static_cast<OIS::MouseButtonID>(record.mouseButton));
            break;
        case IT_BACKGROUND_DONE:
            // Only counted here; seeBackgroundDone takes it off again when the game asks.
            ++mBackgroundDone;
            break;
        default:
            break;
        }
    }
    if (mCurrentRecord >= mInputRecords.size())
    {
        stopReplay();
        return 0.0f;
    }
    return dt;
}

void ReplayManager::stopReplay()
{
    // The state is put back before the listeners hear of the end, so one that starts another
    // replay from its callback isn't undone by these lines.
    mPlaying = false;
    mInput.setEnabled(true);
    mListeners.forEach([](Listener* listener) { listener->onReplayFinished(); });
}

void ReplayManager::appendKey(int type, const OIS::KeyEvent& arg)
{
    InputRecord record;
    record.inputType = type;
    // Only the key code is kept; the event's text is not recorded.
    record.key = static_cast<int>(arg.key);
    mInputRecords.push_back(record);
}

void ReplayManager::appendMouse(int type, const OIS::MouseEvent& arg, int button)
{
    InputRecord record;
    record.inputType = type;
    record.mouseState = arg.state;
    record.mouseButton = button;
    mInputRecords.push_back(record);
}

bool ReplayManager::keyPressed(const OIS::KeyEvent& arg)
{
    // The callbacks don't test mRecording; they rely on being registered only while a recording
    // runs.
    appendKey(IT_KEY_PRESSED, arg);
    return true;
}

bool ReplayManager::keyReleased(const OIS::KeyEvent& arg)
{
    appendKey(IT_KEY_RELEASED, arg);
    return true;
}

bool ReplayManager::mouseMoved(const OIS::MouseEvent& arg)
{
    // The game tells the pointer again itself when it plays the recording back.
    if (!mInput.isRepeatingPointer())
        appendMouse(IT_MOUSE_MOVED, arg, 0);
    return true;
}

bool ReplayManager::mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    // Unlike a move, a press or release is kept without asking whether the pointer is being
    // repeated.
    appendMouse(IT_MOUSE_PRESSED, arg, id);
    return true;
}

bool ReplayManager::mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id)
{
    appendMouse(IT_MOUSE_RELEASED, arg, id);
    return true;
}

} // namespace Game
