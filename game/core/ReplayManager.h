#pragma once

#include "game/core/WalkList.h"

#include <ois/OISKeyboard.h>
#include <ois/OISMouse.h>

#include <functional>
#include <string>
#include <vector>

namespace Game
{

class Input;

/** Makes a play session reproducible: records every key and mouse event
    with the frame time of every frame, and plays such a recording back by
    feeding the recorded frame times and events into the input wrapper in
    place of the real ones. Made by the application root; the main loop
    passes every frame's time through filterFrameTime() before it captures
    input. A recording is kept in memory and written to the replay folder,
    in the form loadReplay() reads, when it is finished.

    States: idle; playing from startReplay() until the records are used up,
    then idle with the real devices on again; recording from
    startRecording() until finishRecording() (the play state's end), then
    idle. Main thread only. */
class ReplayManager : public OIS::KeyListener, public OIS::MouseListener
{
public:
    /// What a record holds.
    enum InputType
    {
        IT_DELTA_TIME = 0,
        IT_KEY_PRESSED = 1,
        IT_KEY_RELEASED = 2,
        IT_MOUSE_MOVED = 3,
        IT_MOUSE_PRESSED = 4,
        IT_MOUSE_RELEASED = 5,
        /// Work on another thread that play waits for (the year-end save) was seen finished in this frame.
        IT_BACKGROUND_DONE = 6,
    };

    /// One recorded frame time or input event.
    struct InputRecord
    {
        int inputType = IT_DELTA_TIME;
        int key = 0;                ///< OIS key code, for key records
        OIS::MouseState mouseState; ///< for mouse records
        int mouseButton = 0;        ///< OIS button id, for pressed and released
        float dt = 0.0f;            ///< seconds, for frame times

        InputRecord();
    };
    typedef std::vector<InputRecord> InputRecordList;

    /// Hears the end of a replay.
    class Listener
    {
    public:
        virtual void onReplayFinished() = 0;

    protected:
        ~Listener() = default;
    };

    /// replayFolder ends with "/": the user folder's "replays/".
    ReplayManager(Input& input, const std::string& replayFolder);
    ~ReplayManager() override;

    ReplayManager(const ReplayManager&) = delete;
    ReplayManager& operator=(const ReplayManager&) = delete;

    /** Reads the replay file of that name from the replay folder. Any
        error (a missing file, a broken archive, records that can't be
        played) throws QOR::Exception "Error occurred while loading
        replay: <path>", and the manager stays unloaded. */
    void loadReplay(const std::string& name);
    bool isLoaded() const { return mLoaded; }

    /// Switches the input devices off and plays the records from the start.
    void startReplay();
    void addListener(Listener* listener);

    /// Drops the records and records from the next frame on.
    void startRecording();
    /** Stops recording and writes the profile id and the records to the
        replay folder under the recording's name, replacing a replay of that
        name only once the new one is whole. Answers the file's path. A file
        that can't be written throws QOR::Exception naming it; the records
        stay in memory either way. Only while recording. */
    std::string finishRecording();

    /** The frame time to use this frame: the measured one cut to whole
        steps of 1e-8 s, or the recorded one while playing (whose frame's
        events are delivered now). Records it while recording. */
    float filterFrameTime(float dt);

    bool isPlaying() const { return mPlaying; }
    bool isRecording() const { return mRecording; }
    const InputRecordList& getInputRecords() const { return mInputRecords; }
    /// Replaces the records (a replay made in memory).
    void setInputRecords(const InputRecordList& records) { mInputRecords = records; }

    const std::string& getRecordingName() const { return mRecordingName; }
    void setRecordingName(const std::string& name) { mRecordingName = name; }
    int getProfileId() const { return mProfileId; }
    void setProfileId(int id) { mProfileId = id; }

    /** Whether work on another thread that play waits for (the year-end
        save) counts as finished in this frame, asked once a frame while it
        runs: a thread ends after as many frames as the machine takes, and a
        replay must see it end in the frame its recording did. Recording:
        finishedNow, noted in the recording when true. Playing a replay that
        noted such frames: true in each frame it noted, once wait() has let
        the work finish, and false in the others. Otherwise (idle, or a
        replay that noted none, as one written by hand): finishedNow. */
    bool seeBackgroundDone(bool finishedNow, const std::function<void()>& wait);

    /// Cuts a frame time toward zero to a whole multiple of 1e-8 s.
    static float quantiseFrameTime(float dt);

    // The recorder's ears on the input wrapper.
    bool keyPressed(const OIS::KeyEvent& arg) override;
    bool keyReleased(const OIS::KeyEvent& arg) override;
    bool mouseMoved(const OIS::MouseEvent& arg) override;
    bool mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;
    bool mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;

private:
    float playbackStep();
    void stopReplay();
    void appendKey(int type, const OIS::KeyEvent& arg);
    void appendMouse(int type, const OIS::MouseEvent& arg, int button);

    Input& mInput;                 ///< gets the played events; not owned
    std::string mReplayFolder;     ///< where replay files are read from
    WalkList<Listener> mListeners; ///< hear the end of a replay; not owned
    unsigned mCurrentRecord = 0;   ///< next record to play
    bool mPlaying = false;         ///< a replay feeds the input
    bool mRegisterPending = false; ///< register with the input on the next frame
    bool mRegistered = false;      ///< listening to the input wrapper
    bool mRecording = false;       ///< events and frame times are appended
    bool mLoaded = false;          ///< a replay file was read
    bool mNotesBackground = false; ///< the replay played notes when background work was seen finished
    int mBackgroundDone = 0;       ///< such notes played and not yet asked for
    std::string mRecordingName;    ///< name of the recording, set by its starter
    InputRecordList mInputRecords; ///< frame times and events, in order
    int mProfileId = -1;           ///< profile the recording belongs to
};

} // namespace Game
