#pragma once

#include "game/core/ListenerManager.h"
#include "platform/SoundEngine.h"

#include <OgreVector.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

namespace Game
{

class AppConfig;
class SoundManager;
class SoundPlayback;

/// Hears that a music playback has ended; the playback is deleted right after the call.
class SoundEventsListener
{
public:
    virtual void onPlaybackFinished(SoundPlayback* playback) = 0;

protected:
    ~SoundEventsListener() = default;
};

/** Where the 3D listener stands: the game camera's view gives it every
    frame while a play session shows the farm. */
class SoundListenerView
{
public:
    /// The point on the ground (y = 0) the camera looks at, through the viewport's centre.
    virtual Ogre::Vector3 getLookAtPoint() const = 0;
    /// The camera's looking direction on the ground plane.
    virtual Ogre::Vector3 getHorizontalDirection() const = 0;

protected:
    ~SoundListenerView() = default;
};

/** One music playback: fades in by its play position, plays, and fades out
    by the manager's clock, either when asked or over the last fade-time
    seconds of a sound that doesn't loop. Owned by the sound manager, which
    deletes it once its sound has finished or could not be played.

    States: not started (0), fading in (1), playing (2), fading out (3),
    stopped (4). */
class SoundPlayback
{
public:
    enum State
    {
        PS_NOT_STARTED = 0,
        PS_FADING_IN = 1,
        PS_PLAYING = 2,
        PS_FADING_OUT = 3,
        PS_STOPPED = 4,
    };

    SoundPlayback(SoundManager& manager, const std::string& name, float fadeTime, bool looped);
    ~SoundPlayback();
    SoundPlayback(const SoundPlayback&) = delete;
    SoundPlayback& operator=(const SoundPlayback&) = delete;

    /// Asks the manager for the sound, paused, and lets it go.
    void start();
    /// Advances the fades; clock is the manager's clock in seconds.
    void update(float clock);
    /// Fades out over fadeTime from the next update; nothing before the sound exists.
    void fadeOut(float fadeTime);
    /// Stops the sound at once; nothing before the sound exists.
    void stop();
    /** Keeps a playback that has not started yet from ever starting: it
        then counts as finished. */
    void cancel();
    bool isFinished() const;
    /// Seconds played; 0 when the device can't tell.
    float getPlayPositionSeconds() const;
    /// Seconds long; -0.001 when the device can't tell.
    float getPlayLengthSeconds() const;

    const std::string& getName() const { return mName; }
    int getState() const { return mState; }
    float getFadeTime() const { return mFadeTime; }
    bool isLooped() const { return mLooped; }
    const SoundEngine::SoundPtr& getSound() const { return mpSound; }

private:
    /// Logs what the device says about a sound whose position or length it can't tell, once.
    void reportUnknownTime(const char* what, long ms) const;

    SoundManager& mManager;
    float mFadeTime;               ///< fade-in and automatic fade-out; replaced by fadeOut
    bool mLooped;                  ///< the sound loops
    std::string mName;             ///< file name below "sounds/"
    SoundEngine::SoundPtr mpSound; ///< the tracked sound, or null
    int mState = PS_NOT_STARTED;
    float mFadeOutStart = -1.0f;    ///< manager clock when the fade-out began; -1 until then
    float mStartClock = -1.0f;      ///< manager clock at the first update after the start
    bool mCancelled = false;        ///< stopped before it started: it never will
    mutable bool mReported = false; ///< the unknown-time diagnostic was written
};

/** The only way the game makes sound: one-shot interface sounds, tracked
    2D and 3D sounds handed to their owners (effects), and music playbacks
    with fades that announce their end to SoundEventsListeners. It also
    moves the 3D listener with the game camera every frame.

    The application root holds the one manager. Sound is off until init
    opens a device, and stays off when the settings switch it off: then
    every call does nothing and returns null or false. Without speakers the
    device is a silent one that keeps time all the same.

    Opening the system's device (loading OpenAL and the sound server's
    libraries, asking the server) takes a while, so it runs on a worker
    thread while the game goes on: from init, or, when init leaves it for
    later, from openDevice (the application root asks once its first frame
    is drawn, so that the window shows without waiting for sound). The
    manager takes the device over at the first update after it has opened,
    or at once, opening it and waiting for it, when a call needs it before:
    no sound asked for is lost. Until then sound counts as off, but a music
    playback asked for meanwhile needs no device yet: it waits for the
    device in the updates, and is dropped if none comes.

    Sound file names are relative to the data folder's "sounds/" folder;
    "\" in them counts as "/". Main thread only. */
class SoundManager : public ListenerManager<SoundEventsListener>
{
public:
    /// Distance roll-off of 3D sounds.
    static const float kRolloffFactor;

    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    /// When init opens the system's sound device.
    enum Opening
    {
        O_NOW,  ///< at once
        O_LATER ///< at openDevice, or at the first call that needs the device
    };

    /** Starts opening the system's sound device on a worker thread, at once
        or later, unless the settings switch sound off. */
    void init(const AppConfig& config, const std::string& dataPath, Opening opening = O_NOW);
    /// The same on the given device; a null device counts as one that failed to open.
    void init(const AppConfig& config, const std::string& dataPath, std::unique_ptr<SoundEngine::Device> device);

    /// Master volume in percent.
    void setVolume(int percent);
    /// Plays a sound once in 2D; nothing is handed back and a failure is silent.
    void play2D(const std::string& name);
    /// A tracked 2D sound, or null (with a warning in the log).
    SoundEngine::SoundPtr play2DTracked(const std::string& name, bool looped, bool startPaused);
    /// A tracked 3D sound at the position's x and z on the ground, or null (with a warning).
    SoundEngine::SoundPtr play3D(const std::string& name, const Ogre::Vector3& position, bool looped);
    bool isPlaying(const std::string& name) const;

    /// Adds a music playback, started by the next update with the device in.
    void startPlayback(const std::string& name, float fadeTime, bool looped);
    /// Fades out (fadeTime > 0) or stops the first playback of that name.
    void stopPlayback(const std::string& name, float fadeTime);
    void stopAllPlaybacks(float fadeTime);

    /// The view the 3D listener follows, or null.
    void setListenerView(const SoundListenerView* view) { mpListenerView = view; }

    /// Once a frame: the listener, the clock, the playbacks.
    void update(float dt);
    void firePlaybackFinished(SoundPlayback* playback);

    bool isEnabled() const { return mEnabled; }
    float getClock() const { return mClock; }
    /// The running playbacks, first started first.
    std::vector<const SoundPlayback*> getPlaybacks() const;
    /// The device, or null while sound is off.
    SoundEngine::Device* getDevice() const { return mpEngine.get(); }
    /// Starts opening the device that init left for later; nothing when there is none to open.
    void openDevice();
    /// Waits for the device that init is opening (starting a later one), and takes it over;
    /// nothing when none is to open.
    void awaitDevice();

private:
    std::string getSoundPath(const std::string& name) const;
    /// Turns sound on with the device at the volume in percent; a null device leaves it off.
    void takeDevice(std::unique_ptr<SoundEngine::Device> device, int volumePercent);
    void stopPlaybackNow(SoundPlayback& playback, float fadeTime);
    /// A device is still to be opened or taken over.
    bool isDeviceToCome() const { return mOpenLater || mOpening.valid(); }

    std::unique_ptr<SoundEngine::Device> mpEngine;              ///< the sound device, or null
    const SoundListenerView* mpListenerView = nullptr;          ///< gives the 3D listener; not owned
    bool mEnabled = false;                                      ///< sound is on
    std::vector<std::unique_ptr<SoundPlayback>> mPlaybacks;     ///< running playbacks, in start order
    float mClock = 0.0f;                                        ///< seconds of updates while enabled
    std::string mSoundFolder;                                   ///< data folder + "sounds/"
    std::future<std::unique_ptr<SoundEngine::Device>> mOpening; ///< the device being opened by init, if any
    bool mOpenLater = false;                                    ///< init left the device to open for later
    int mOpeningVolume = 0;                                     ///< the configured volume for that device, in percent
};

} // namespace Game
