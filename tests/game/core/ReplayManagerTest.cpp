/*
 * Pins down how player input is recorded, saved, loaded and played back, by driving a
 * ReplayManager and its input wrapper and comparing the results. Live events go into the wrapper,
 * the manager stores them as records between frame times, and on playback the wrapper's listeners
 * hear them again. A journal that listens to both keeps one ordered list to compare. Files are
 * checked against a second description of the format, separate from the manager's own record type.
 * The order of calls matters: filterFrameTime opens a frame, and the events or background checks
 * that follow belong to it.
 */
#include "game/core/Input.h"
#include "game/core/ReplayManager.h"
#include "qor/QorException.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/vector.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Game::ReplayManager;
typedef ReplayManager::InputRecord Record;

/// Hears what the input wrapper forwards: "pressed 30 0", "moved 10 20", ...
class InputJournal : public OIS::KeyListener, public OIS::MouseListener, public ReplayManager::Listener
{
public:
    bool keyPressed(const OIS::KeyEvent& e) override
    {
        // The text is appended as a number, so a live 'a' gives "pressed 30 97" while its
        // playback, which carries no text, gives "pressed 30 0".
        return note("pressed " + std::to_string(e.key) + " " + std::to_string(e.text));
    }
    bool keyReleased(const OIS::KeyEvent& e) override { return note("released " + std::to_string(e.key)); }
    bool mouseMoved(const OIS::MouseEvent& e) override
    {
        return note("moved " + std::to_string(e.state.X.abs) + " " + std::to_string(e.state.Y.abs));
    }
    bool mousePressed(const OIS::MouseEvent&, OIS::MouseButtonID id) override
    {
        return note("down " + std::to_string(id));
    }
    bool mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID id) override
    {
        return note("up " + std::to_string(id));
    }
    // Shares the list with the input events, so a test also sees whether the end of the replay
    // came after the last event.
    void onReplayFinished() override { note("finished"); }

    std::vector<std::string> lines;

private:
    // The true result becomes the answer of the OIS callbacks, where it means that the event
    // handling may go on.
    bool note(const std::string& line)
    {
        lines.push_back(line);
        return true;
    }
};

/** The replay file as written by the library from its own description of
    the fields, in their order: the profile id, then the records as a
    vector; each record its type and then the fields of that type. */
struct FileRecord
{
    // 0 is a frame time, 1 and 2 a key pressed and released, 3 to 5 the mouse moved, pressed and
    // released. The number decides which of the fields below reach the file.
    int type = 0;
    float dt = 0.0f;
    int key = 0;
    int mouse[10] = {0, 0, 50, 50, 0,
                     0, 0, 0,  0,  0}; ///< mouseID buttons height width X.abs Y.abs Z.abs X.rel Y.rel Z.rel

    template <class Archive>
    void serialize(Archive& archive, const unsigned)
    {
        // The type has to come first, as a reader needs it to know what follows. Whatever is
        // neither 0, 1 nor 2 takes the mouse branch, so a record of type 9 is written with ten
        // mouse fields and its key is left out.
        archive& type;
        if (type == 0)
            archive& dt;
        else if (type <= 2)
            archive& key;
        else
            for (int& field : mouse)
                archive& field;
    }
};

struct FileReplay
{
    int profileID = -1;
    std::vector<FileRecord> ir;

    template <class Archive>
    void serialize(Archive& archive, const unsigned)
    {
        // Changing this order changes the format: the profile id stands before the list and its
        // count.
        archive& profileID;
        archive& ir;
    }
};

FileRecord frameTime(float dt)
{
    // The type stays at its default 0, which is what makes this a frame time.
    FileRecord record;
    record.dt = dt;
    return record;
}

FileRecord keyRecord(int type, int key)
{
    FileRecord record;
    record.type = type;
    record.key = key;
    return record;
}

// Builds a record for a pointer at x, y in an area 800 wide and 600 high, with button mask 1 and a
// relative motion of 5, -5. A test that compares with recorded input must feed in the same fixed
// values.
FileRecord mouseRecord(int type, int button, int x, int y)
{
    FileRecord record;
    record.type = type;
    // Height stands before width here, as in the file. The unequal values let a swapped pair of
    // fields show up in a comparison.
    const int fields[10] = {button, 1, 600, 800, x, y, 0, 5, -5, 0};
    std::copy(fields, fields + 10, record.mouse);
    return record;
}

std::string archiveText(const FileReplay& replay)
{
    std::ostringstream out;
    {
        // The inner scope destroys the archive before the text is taken, because the archive ends
        // its output only in its destructor. Without the scope the text would lack its end and
        // could not match a finished file byte for byte.
        boost::archive::text_oarchive archive(out);
        archive << replay;
    }
    return out.str();
}

// Gives each test its own folder, input wrapper and manager, with the journal already listening to
// both the wrapper and the manager.
class ReplayFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The slash is added here because file names are simply appended to the folder, here and
        // in the paths the tests expect.
        mFolder = OrvalenTest::makeTempDir("replays") + "/";
        mpReplay.reset(new ReplayManager(mInput, mFolder));
        mInput.addKeyListener(&mJournal);
        mInput.addMouseListener(&mJournal);
        mpReplay->addListener(&mJournal);
    }

    void writeReplay(const std::string& name, const std::string& text) const
    {
        // Binary mode keeps line ends as given. The stream is a temporary, so the file is flushed
        // and closed by the end of this statement and can be loaded right after it.
        std::ofstream(mFolder + name, std::ios::binary) << text;
    }

    Game::Input mInput;
    InputJournal mJournal;
    std::string mFolder;
    // Declared last and so destroyed first, while the input wrapper it was built with still
    // exists.
    std::unique_ptr<ReplayManager> mpReplay;
};

TEST(ReplayManager, FrameTimesAreCutToWholeStepsOfTenNanoseconds)
{
    struct Case
    {
        float measured;
        float cut;
    };
    // The remainder is dropped, not rounded: 0.0166666675 s is 1666666.75 steps and becomes
    // 1666666, and 1.9 steps become 1. A value that is already whole, such as 0.1, must not lose a
    // step to float error.
    const Case cases[] = {
        {0.0166666675f, 0.01666666f}, {0.1f, 0.1f}, {0.033333335f, 0.03333333f},
        {0.000000019f, 0.00000001f},  {0.0f, 0.0f},
    };
    // Compares exactly, without a tolerance, since a playback has to return the very same float
    // that the recording run used.
    for (const Case& c : cases)
        EXPECT_EQ(ReplayManager::quantiseFrameTime(c.measured), c.cut) << c.measured;
}

TEST_F(ReplayFixture, FrameTimesAreCutWhetherRecordingOrNot)
{
    EXPECT_EQ(mpReplay->filterFrameTime(0.0166666675f), 0.01666666f);
    mpReplay->startRecording();
    EXPECT_EQ(mpReplay->filterFrameTime(0.0166666675f), 0.01666666f);
    // One record after two calls shows that the call made before startRecording was cut but not
    // stored. The assertion also guards the index below.
    ASSERT_EQ(mpReplay->getInputRecords().size(), 1u);
    EXPECT_EQ(mpReplay->getInputRecords()[0].dt, 0.01666666f);
}

TEST_F(ReplayFixture, RecordingThenPlayingBackGivesTheSameInput)
{
    // Events before the first recorded frame are not heard.
    mpReplay->startRecording();
    mInput.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_Q, 'q'));
    EXPECT_TRUE(mpReplay->getInputRecords().empty());

    OIS::MouseState state;
    state.width = 800;
    state.height = 600;
    state.X.abs = 10;
    state.Y.abs = 20;
    // Opens the first frame; from here on events are recorded.
    mpReplay->filterFrameTime(0.02f);
    mInput.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_A, 'a'));
    mInput.mouseMoved(OIS::MouseEvent(nullptr, state));
    // The game's own repeat of the pointer is not the player's: it repeats it again when played back.
    mInput.repeatPointer();
    mpReplay->filterFrameTime(0.03f);
    mInput.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Right);
    mInput.keyReleased(OIS::KeyEvent(nullptr, OIS::KC_A, 'a'));
    // Closes the second frame. Playback ends on this last frame time, so without it the second
    // frame would not be played as a full one.
    mpReplay->filterFrameTime(0.04f);

    // A copy, not a reference, because the manager that owns the list is destroyed before the
    // playback below.
    const ReplayManager::InputRecordList records = mpReplay->getInputRecords();
    std::vector<int> types;
    for (const Record& record : records)
        types.push_back(record.inputType);
    EXPECT_EQ(types, (std::vector<int>{ReplayManager::IT_DELTA_TIME, ReplayManager::IT_KEY_PRESSED,
                                       ReplayManager::IT_MOUSE_MOVED, ReplayManager::IT_DELTA_TIME,
                                       ReplayManager::IT_MOUSE_PRESSED, ReplayManager::IT_KEY_RELEASED,
                                       ReplayManager::IT_DELTA_TIME}));
    EXPECT_EQ(records[1].key, OIS::KC_A);
    EXPECT_EQ(records[2].mouseState.X.abs, 10);
    EXPECT_EQ(records[4].mouseButton, OIS::MB_Right);

    // Played back on a fresh manager: the same frame times and events, key
    // texts left out; the last frame ends the replay.
    mJournal.lines.clear();
    // The journal stays registered with the input wrapper, so only the replay listener has to be
    // added again for the new manager.
    mpReplay.reset();
    ReplayManager player(mInput, mFolder);
    player.addListener(&mJournal);
    player.setInputRecords(records);
    player.startReplay();
    // Live input is switched off while a replay runs, and must be on again once it has ended.
    EXPECT_FALSE(mInput.isEnabled());
    // The measured 0.5 is ignored in favour of the recorded time, and the same call sends the
    // events of that frame.
    EXPECT_EQ(player.filterFrameTime(0.5f), records[0].dt);
    EXPECT_EQ(mJournal.lines, (std::vector<std::string>{"pressed 30 0", "moved 10 20"}));
    EXPECT_EQ(player.filterFrameTime(0.5f), records[3].dt);
    EXPECT_TRUE(player.isPlaying());
    // The third call reaches the final frame time and returns 0 instead of the recorded 0.04,
    // because the replay stops there.
    EXPECT_EQ(player.filterFrameTime(0.5f), 0.0f);
    EXPECT_EQ(mJournal.lines,
              (std::vector<std::string>{"pressed 30 0", "moved 10 20", "down 1", "released 30", "finished"}));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(mInput.isEnabled());
    // Idle again: measured frame times pass through.
    EXPECT_EQ(player.filterFrameTime(0.05f), 0.05f);
}

TEST_F(ReplayFixture, BackgroundWorkIsSeenFinishedInTheFrameTheRecordingSawItFinish)
{
    // Recorded: the work runs through the first frame and is seen finished in the second.
    int waits = 0;
    // Stands in for blocking until the work ends; counting the calls shows in which frame the
    // manager chose to wait.
    const auto wait = [&waits] { ++waits; };
    mpReplay->setRecordingName("saved");
    mpReplay->startRecording();
    mpReplay->filterFrameTime(0.02f);
    EXPECT_FALSE(mpReplay->seeBackgroundDone(false, wait));
    mpReplay->filterFrameTime(0.02f);
    // This is the moment the recording must keep: the second frame is the one in which the work
    // was seen finished.
    EXPECT_TRUE(mpReplay->seeBackgroundDone(true, wait));
    mpReplay->filterFrameTime(0.02f);
    // The fourth frame time ends the recording, which leaves three full frames for the playback
    // loop below.
    mpReplay->filterFrameTime(0.02f);
    EXPECT_EQ(waits, 0) << "a recording never waits";
    mpReplay->finishRecording();

    // Played back on a machine where the work ends sooner, or later: the
    // second frame sees it finished either way, after waiting for it.
    struct Case
    {
        const char* machine;
        bool finished[3]; ///< whether the work has ended in each frame
    };
    // The machine's own state must not matter. With "sooner" the first frame still answers false
    // although the work has ended; with "later" the second frame answers true although it was
    // still running, after one wait.
    const Case cases[] = {
        {"sooner", {true, true, true}},
        {"later", {false, false, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.machine);
        ReplayManager player(mInput, mFolder);
        player.loadReplay("saved");
        player.startReplay();
        std::vector<bool> seen;
        std::vector<int> waited;
        for (bool finished : c.finished)
        {
            player.filterFrameTime(0.5f);
            waits = 0;
            seen.push_back(player.seeBackgroundDone(finished, wait));
            waited.push_back(waits);
        }
        // The third frame answers false again, even with the work ended: the finish is reported
        // once, in its recorded frame.
        EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
        EXPECT_EQ(waited, (std::vector<int>{0, 1, 0}));
    }

    // Without a replay, and in a replay that noted nothing (written by
    // hand), the work is seen finished as it finishes.
    ReplayManager idle(mInput, mFolder);
    ReplayManager byHand(mInput, mFolder);
    // Relies on a default record being a frame time. Three of them keep the replay running after
    // the single frame played below, since it would stop at the last one.
    ReplayManager::InputRecordList frames(3);
    byHand.setInputRecords(frames);
    byHand.startReplay();
    for (ReplayManager* manager : {&idle, &byHand})
    {
        manager->filterFrameTime(0.02f);
        // Clears the count left by the loop above, or by the manager before.
        waits = 0;
        EXPECT_FALSE(manager->seeBackgroundDone(false, wait));
        EXPECT_TRUE(manager->seeBackgroundDone(true, wait));
        EXPECT_EQ(waits, 0);
    }
}

TEST_F(ReplayFixture, AFinishedRecordingIsWrittenAsTheLibraryWritesTheReplayAndLoadsBack)
{
    // Holds the same fixed values as mouseRecord, so recorded events and expected file records
    // agree in every field; change both together.
    const auto mouseState = [](int x, int y) {
        OIS::MouseState state;
        state.buttons = 1;
        state.height = 600;
        state.width = 800;
        state.X.abs = x;
        state.Y.abs = y;
        state.X.rel = 5;
        state.Y.rel = -5;
        return state;
    };
    mpReplay->setRecordingName("spring");
    mpReplay->setProfileId(7);
    mpReplay->startRecording();
    mpReplay->filterFrameTime(0.0166666675f);
    mInput.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_B, 'b'));
    mInput.mouseMoved(OIS::MouseEvent(nullptr, mouseState(10, 20)));
    mInput.mousePressed(OIS::MouseEvent(nullptr, mouseState(11, 21)), OIS::MB_Middle);
    mpReplay->filterFrameTime(0.02f);
    mInput.keyReleased(OIS::KeyEvent(nullptr, OIS::KC_B, 'b'));
    mInput.mouseReleased(OIS::MouseEvent(nullptr, mouseState(12, 22)), OIS::MB_Middle);
    mpReplay->filterFrameTime(0.0333333351f);

    EXPECT_EQ(mpReplay->finishRecording(), mFolder + "spring");
    EXPECT_FALSE(mpReplay->isRecording());
    // What comes after the end is not recorded.
    mpReplay->filterFrameTime(0.02f);
    mInput.keyPressed(OIS::KeyEvent(nullptr, OIS::KC_C, 'c'));
    // Three frame times and five events make eight. The list also stays readable after the
    // recording has finished.
    EXPECT_EQ(mpReplay->getInputRecords().size(), 8u);

    FileReplay expected;
    expected.profileID = 7;
    // The second frame time goes through the same cut as the recording, since 0.02 has no exact
    // float and the cut may change it. In the mouse records, 2 is the middle button.
    expected.ir = std::vector<FileRecord>{frameTime(0.01666666f),
                                          keyRecord(1, OIS::KC_B),
                                          mouseRecord(3, 0, 10, 20),
                                          mouseRecord(4, 2, 11, 21),
                                          frameTime(ReplayManager::quantiseFrameTime(0.02f)),
                                          keyRecord(2, OIS::KC_B),
                                          mouseRecord(5, 2, 12, 22),
                                          frameTime(0.03333333f)};
    std::ifstream written(mFolder + "spring", std::ios::binary);
    std::stringstream text;
    text << written.rdbuf();
    // Compares the whole text, with the archive header and class information, so an extra, missing
    // or reordered field fails here.
    EXPECT_EQ(text.str(), archiveText(expected));
    EXPECT_FALSE(std::filesystem::exists(mFolder + "spring.part"));

    ReplayManager player(mInput, mFolder);
    player.loadReplay("spring");
    EXPECT_EQ(player.getProfileId(), 7);
    const ReplayManager::InputRecordList& played = player.getInputRecords();
    const ReplayManager::InputRecordList& recorded = mpReplay->getInputRecords();
    ASSERT_EQ(played.size(), recorded.size());
    // Fields that a record's type does not use are compared too, such as the key of a frame time.
    // They are not in the file, so they match only if loading leaves them as recording did.
    for (std::size_t i = 0; i < played.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(played[i].inputType, recorded[i].inputType);
        EXPECT_EQ(played[i].dt, recorded[i].dt);
        EXPECT_EQ(played[i].key, recorded[i].key);
        EXPECT_EQ(played[i].mouseButton, recorded[i].mouseButton);
        EXPECT_EQ(played[i].mouseState.X.abs, recorded[i].mouseState.X.abs);
        EXPECT_EQ(played[i].mouseState.Y.rel, recorded[i].mouseState.Y.rel);
    }
}

TEST_F(ReplayFixture, ARecordingThatCannotBeWrittenIsRefusedWithItsPathAndLeavesTheOldReplay)
{
    struct Case
    {
        const char* what;
        std::string folder;  ///< the replay folder
        bool folderInTheWay; ///< a folder stands where the replay goes
    };
    // The first case has nowhere to put the file. In the second the folder exists, but the
    // replay's own name is taken by a folder.
    const Case cases[] = {
        {"no replay folder", mFolder + "missing/", false},
        {"a folder of the replay's name", mFolder, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.folderInTheWay)
        {
            std::filesystem::create_directory(c.folder + "summer");
            // A file inside makes the folder non-empty, and its survival is checked at the end to
            // show that nothing was cleared away to make room.
            writeReplay("summer/kept", "an older replay's neighbour");
        }
        ReplayManager recorder(mInput, c.folder);
        recorder.setRecordingName("summer");
        recorder.startRecording();
        recorder.filterFrameTime(0.02f);
        const std::string message = OrvalenTest::qorMessage([&] { recorder.finishRecording(); });
        // Only the start is compared, up to the colon, because the reason after it is not fixed by
        // this test.
        EXPECT_EQ(message.compare(0, std::string("Can't write the replay " + c.folder + "summer: ").size(),
                                  "Can't write the replay " + c.folder + "summer: "),
                  0)
            << message;
        // A failed write still ends the recording, but the records stay in memory and no partial
        // file is left behind.
        EXPECT_FALSE(recorder.isRecording());
        EXPECT_EQ(recorder.getInputRecords().size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(c.folder + "summer.part"));
        if (c.folderInTheWay)
        {
            EXPECT_TRUE(std::filesystem::exists(c.folder + "summer/kept"));
        }
    }
}

TEST_F(ReplayFixture, AnEmptyReplayStopsAtOnce)
{
    mpReplay->startReplay();
    // No records were set, so the first frame already ends the replay: it returns 0, not the
    // measured 0.02, and reports the end once.
    EXPECT_EQ(mpReplay->filterFrameTime(0.02f), 0.0f);
    EXPECT_EQ(mJournal.lines, (std::vector<std::string>{"finished"}));
    EXPECT_FALSE(mpReplay->isPlaying());
    EXPECT_TRUE(mInput.isEnabled());
}

TEST_F(ReplayFixture, AFrameThatDoesNotStartWithAFrameTimeFailsTheAssertion)
{
    Record key;
    key.inputType = ReplayManager::IT_KEY_PRESSED;
    // Here the list is accepted as it is, whereas loadReplay refuses a file that starts this way.
    // The mistake therefore comes to light only when the first frame is played.
    mpReplay->setInputRecords({key});
    mpReplay->startReplay();
    EXPECT_ASSERTION(mpReplay->filterFrameTime(0.02f), "mInputRecords[mCurrentRecord].inputType == IT_DELTA_TIME");
}

TEST_F(ReplayFixture, ReadsTheFileTheLibraryWritesInTheFieldOrder)
{
    FileReplay file;
    file.profileID = 7;
    file.ir = std::vector<FileRecord>{frameTime(0.01666666f),    keyRecord(1, OIS::KC_B), mouseRecord(3, 0, 10, 20),
                                      mouseRecord(4, 2, 11, 21), frameTime(0.02f),        keyRecord(2, OIS::KC_B),
                                      mouseRecord(5, 2, 12, 22), frameTime(0.03f)};
    // The file is made without the manager's writer, so a mistake shared by its writing and
    // reading cannot hide.
    writeReplay("spring", archiveText(file));

    mpReplay->loadReplay("spring");
    EXPECT_TRUE(mpReplay->isLoaded());
    EXPECT_EQ(mpReplay->getProfileId(), 7);
    const ReplayManager::InputRecordList& records = mpReplay->getInputRecords();
    ASSERT_EQ(records.size(), file.ir.size());
    EXPECT_EQ(records[0].dt, 0.01666666f);
    EXPECT_EQ(records[1].key, OIS::KC_B);
    const OIS::MouseState& state = records[3].mouseState;
    EXPECT_EQ(records[3].mouseButton, 2);
    EXPECT_EQ(state.buttons, 1);
    EXPECT_EQ(state.height, 600);
    EXPECT_EQ(state.width, 800);
    EXPECT_EQ(state.X.abs, 11);
    EXPECT_EQ(state.Y.abs, 21);
    EXPECT_EQ(state.X.rel, 5);
    EXPECT_EQ(state.Y.rel, -5);

    mpReplay->startReplay();
    EXPECT_EQ(mpReplay->filterFrameTime(0.5f), 0.01666666f);
    // One call sends the three events up to the next frame time and leaves the rest for later
    // frames. KC_B is 48.
    EXPECT_EQ(mJournal.lines, (std::vector<std::string>{"pressed 48 0", "moved 10 20", "down 2"}));
}

// In the text below, 22 is the length of the signature and 17 the library version. After "0 0"
// comes profile 3, then "0 0", the count 4, and "0 0 0" for the items. The records follow: "0
// 0.02", "1 30", type 3 with its ten mouse fields, and "0 0.03".
TEST_F(ReplayFixture, ReadsAnArchiveOfAnOlderLibraryVersion)
{
    // Written by hand: the header, the root's class information, profile 3,
    // the list's class information, four records with their item version and
    // class information, then the records.
    writeReplay("old",
                "22 serialization::archive 17 0 0 3 0 0 4 0 0 0 0 0.02 1 30 3 0 0 600 800 10 20 0 5 -5 0 0 0.03\n");
    mpReplay->loadReplay("old");
    EXPECT_EQ(mpReplay->getProfileId(), 3);
    const ReplayManager::InputRecordList& records = mpReplay->getInputRecords();
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].dt, 0.02f);
    EXPECT_EQ(records[1].key, 30);
    EXPECT_EQ(records[2].mouseState.width, 800);
    EXPECT_EQ(records[2].mouseState.Y.rel, -5);
    EXPECT_EQ(records[3].dt, 0.03f);
}

TEST_F(ReplayFixture, AFileThatCannotBePlayedIsRefusedWithItsPathAndWhy)
{
    FileReplay good;
    good.ir = std::vector<FileRecord>{frameTime(0.02f), keyRecord(1, 30), frameTime(0.03f)};
    // Half of this text still holds the complete signature, so the truncated case counts as a
    // damaged replay and not as a file of another kind.
    const std::string text = archiveText(good);

    const auto withRecords = [](std::vector<FileRecord> records) {
        FileReplay replay;
        replay.ir = std::move(records);
        return archiveText(replay);
    };
    struct Case
    {
        const char* what;
        std::string text; ///< file contents; no file when null
        // When false, the file is removed before loading and the text above is not used.
        bool write;
        const char* reason; ///< the start of what the message says in brackets
    };
    // The reasons ending in a colon are followed by further detail. The later cases are
    // well-formed archives whose values are wrong, often just past the limit: x is 801 in a width
    // of 800, y is -1. The two huge numbers must end in the same plain refusal as other bad files.
    const Case cases[] = {
        {"a missing file", "", false, "there is no such file"},
        {"an empty file", "", true, "the file is not a replay"},
        {"a truncated archive", text.substr(0, text.size() / 2), true, "the replay is damaged: "},
        {"garbage", "this is not a replay at all\n", true, "the file is not a replay"},
        {"a huge signature length", "99999999999999999 serialization::archive 19 0 0", true,
         "the file is not a replay"},
        {"a huge record count", "22 serialization::archive 18 0 0 1 0 0 999999999999 0 0 0 0 0.02", true,
         "the replay is damaged: "},
        {"an unknown record type", withRecords({frameTime(0.02f), keyRecord(9, 1)}), true, "the replay is damaged: "},
        {"a key before the first frame time", withRecords({keyRecord(1, 30), frameTime(0.02f)}), true,
         "the first record is no frame time"},
        {"a key code out of range", withRecords({frameTime(0.02f), keyRecord(1, 4000)}), true,
         "a key code out of range"},
        {"a button out of range", withRecords({frameTime(0.02f), mouseRecord(4, 99, 1, 1)}), true,
         "a mouse button out of range"},
        {"a position outside the window", withRecords({frameTime(0.02f), mouseRecord(3, 0, 801, 20)}), true,
         "a mouse position outside its area"},
        {"a negative position", withRecords({frameTime(0.02f), mouseRecord(3, 0, 10, -1)}), true,
         "a mouse position outside its area"},
        {"a negative frame time", withRecords({frameTime(-1.0f)}), true, "a frame time out of range"},
        {"a frame time too long", withRecords({frameTime(5.0f)}), true, "a frame time out of range"},
    };
    // One record is set beforehand, so that a count of 1 after each refusal shows the earlier list
    // was not replaced or cleared.
    mpReplay->setInputRecords({Record()});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same name serves all cases: writing replaces what the case before left, and removing
        // a file that is not there is no error.
        if (c.write)
            writeReplay("bad", c.text);
        else
            std::filesystem::remove(mFolder + "bad");
        const std::string message = OrvalenTest::qorMessage([&] { mpReplay->loadReplay("bad"); });
        // Where the replay is and why it does not load.
        const std::string said = "Error occurred while loading replay: " + mFolder + "bad (" + c.reason;
        EXPECT_EQ(message.substr(0, said.size()), said) << message;
        EXPECT_FALSE(mpReplay->isLoaded());
        EXPECT_EQ(mpReplay->getInputRecords().size(), 1u);
    }
}

} // namespace
