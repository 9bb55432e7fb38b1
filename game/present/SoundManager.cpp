/*
 * Plays sounds through a device that is opened on a worker thread, and runs the fades of music
 * playbacks. init comes first, as it sets the sound folder and decides whether a device is opened.
 * The play calls and setVolume go through awaitDevice and may block, while startPlayback only
 * queues and update merely polls the future. Once the device is in, update advances mClock and
 * hands it to the playbacks, which get their sounds back through play2DTracked. A finished
 * playback leaves mPlaybacks before the listeners are told.
 */
#include "game/present/SoundManager.h"

#include "game/core/AppConfig.h"
#include "platform/CrashReporter.h"
#include "qor/QorLog.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace Game
{

const float SoundManager::kRolloffFactor = 1.1f;

namespace
{
const float kMsToSeconds = 0.001f;

std::string managerChannel()
{
    return QOR::classChannel<SoundManager>();
}

SoundEngine::Vec3 toVec3(const Ogre::Vector3& v)
{
    SoundEngine::Vec3 result;
    result.x = v.x;
    result.y = v.y;
    result.z = v.z;
    return result;
}
}

// ---------------------------------------------------------------- SoundPlayback

SoundPlayback::SoundPlayback(SoundManager& manager, const std::string& name, float fadeTime, bool looped)
    : mManager(manager), mFadeTime(fadeTime), mLooped(looped), mName(name)
{
}

SoundPlayback::~SoundPlayback() {}

// The sound is requested paused so that the volume can be 0 before anything is heard. If none
// comes, mpSound stays null, isFinished() is true and the manager drops the playback in the same
// update.
void SoundPlayback::start()
{
    mpSound.reset();
    mpSound = mManager.play2DTracked(mName, mLooped, true);
    if (!mpSound)
        return;
    if (mFadeTime > 0.0f)
    {
        mState = PS_FADING_IN;
        mpSound->setVolume(0.0f);
    }
    else
        mState = PS_PLAYING;
    mpSound->setPaused(false);
}

void SoundPlayback::update(float clock)
{
    if (mState == PS_NOT_STARTED)
    {
        // Without a sound the playback counts as finished, so the manager removes and announces it
        // right after this call.
        if (mCancelled)
            return;
        start();
        mStartClock = clock;
    }
    if (!mpSound)
        return;
    if (mState == PS_FADING_IN)
    {
        // By the play position; a device that can't tell it fades in by the clock.
        float p = getPlayPositionSeconds();
        if (mpSound->getPlayPosition() < 0)
            p = clock - mStartClock;
        if (p > mFadeTime)
        {
            // Past the fade time the volume is set to exactly 1, as the last step before may have
            // been short of it.
            mpSound->setVolume(1.0f);
            mState = PS_PLAYING;
        }
        else
            mpSound->setVolume(p / mFadeTime);
    }
    else if (mState == PS_PLAYING && !mLooped && mFadeTime > 0.0f)
    {
        // A sound of unknown length has no end to fade out before.
        const float length = getPlayLengthSeconds();
        // With a fade of 2 s and a length of 10 s the fade-out begins at position 8 s. The block
        // below runs in the same update and notes the clock.
        if (length >= 0.0f && mFadeTime + getPlayPositionSeconds() >= length)
            mState = PS_FADING_OUT;
    }
    if (mState == PS_FADING_OUT)
    {
        // The manager's clock starts at 0, so the negative value can stand for a fade-out that
        // hasn't begun.
        if (mFadeOutStart < 0.0f)
            mFadeOutStart = clock;
        const float d = clock - mFadeOutStart;
        // With a fade of 2 s begun at clock 10, the volume at 11.5 is 0.25, and the sound is
        // stopped at the first update after 12.
        if (d > mFadeTime)
        {
            mpSound->stop();
            mState = PS_STOPPED;
        }
        else
            mpSound->setVolume(1.0f - d / mFadeTime);
    }
}

// fadeTime must be above 0, since update divides by it; stopPlaybackNow calls stop() for other
// values. The start of the fade is noted by the next update, which has the clock.
void SoundPlayback::fadeOut(float fadeTime)
{
    if (!mpSound)
        return;
    mState = PS_FADING_OUT;
    mFadeTime = fadeTime;
}

void SoundPlayback::stop()
{
    if (mpSound)
        mpSound->stop();
}

void SoundPlayback::cancel()
{
    if (mState == PS_NOT_STARTED)
        mCancelled = true;
}

// This is also true before the start, when there is no sound yet. The manager therefore asks only
// after update(), which has tried to start the playback by then.
bool SoundPlayback::isFinished() const
{
    return !mpSound || mpSound->isFinished();
}

float SoundPlayback::getPlayPositionSeconds() const
{
    if (!mpSound)
        return 0.0f;
    const long ms = mpSound->getPlayPosition();
    if (ms == -1)
    {
        reportUnknownTime("position", ms);
        return 0.0f;
    }
    return static_cast<float>(ms) * kMsToSeconds;
}

float SoundPlayback::getPlayLengthSeconds() const
{
    if (!mpSound)
        return 0.0f;
    const long ms = mpSound->getPlayLength();
    if (ms == -1)
        reportUnknownTime("length", ms);
    // An unknown length of -1 ms comes out as -0.001 s. The automatic fade-out relies on its being
    // negative, so it must not be turned into 0 as the position is.
    return static_cast<float>(ms) * kMsToSeconds;
}

// Reads mpSound without a check: both callers have made sure of it. The flag is shared by position
// and length, so whichever is unknown first writes the one report.
void SoundPlayback::reportUnknownTime(const char* what, long ms) const
{
    if (mReported)
        return;
    mReported = true;
    const std::string channel = QOR::classChannel<SoundPlayback>();
    const SoundEngine::Vec3 position = mpSound->getPosition();
    std::ostringstream where;
    where << position.x << ' ' << position.y << ' ' << position.z;
    QOR::logMessage(channel,
                    std::string("The sound device can't tell the play ") + what + " (" + std::to_string(ms) +
                        "); the music plays without its automatic fade-out",
                    QOR::LL_WARNING);
    QOR::logMessage(channel, "sample: " + mName, QOR::LL_WARNING);
    QOR::logMessage(channel, std::string("isFinished ") + (mpSound->isFinished() ? "1" : "0"), QOR::LL_WARNING);
    QOR::logMessage(channel, std::string("getIsPaused ") + (mpSound->isPaused() ? "1" : "0"), QOR::LL_WARNING);
    QOR::logMessage(channel, "getPlayLength " + std::to_string(mpSound->getPlayLength()), QOR::LL_WARNING);
    QOR::logMessage(channel, "getPosition " + where.str(), QOR::LL_WARNING);
}

// ---------------------------------------------------------------- SoundManager

SoundManager::SoundManager() {}

SoundManager::~SoundManager()
{
    // The playbacks hold sounds of the device, so they are released before it.
    mPlaybacks.clear();
    mpEngine.reset();
    // A device still opening is waited for and closed with the future.
}

void SoundManager::init(const AppConfig& config, const std::string& dataPath, Opening opening)
{
    if (!config.isSoundOn())
    {
        // The null device is never looked at: the other init sees that sound is off, logs it and
        // returns.
        init(config, dataPath, std::unique_ptr<SoundEngine::Device>());
        return;
    }
    mSoundFolder = dataPath + "sounds/";
    // Kept because the config is not at hand when the device is taken over later.
    mOpeningVolume = config.getVolume();
    mOpenLater = true;
    if (opening == O_NOW)
        openDevice();
}

void SoundManager::openDevice()
{
    if (!mOpenLater)
        return;
    // Cleared first, so that a second call does not open a second device.
    mOpenLater = false;
    // The launch policy matters: a deferred task would never report itself ready to the poll in
    // update. The lambda captures nothing, so the worker touches no member of the manager and the
    // device comes back only through the future.
    mOpening = std::async(std::launch::async, [] {
        const CrashReporter::ThreadSignalStack signalStack;
        return SoundEngine::create();
    });
}

// Cheap to call before each sound: once the device has been taken over or has failed, there is
// nothing left to open and the future is empty.
void SoundManager::awaitDevice()
{
    openDevice();
    if (mOpening.valid())
        takeDevice(mOpening.get(), mOpeningVolume);
}

void SoundManager::init(const AppConfig& config, const std::string& dataPath,
                        std::unique_ptr<SoundEngine::Device> device)
{
    mSoundFolder = dataPath + "sounds/";
    if (!config.isSoundOn())
    {
        QOR::logMessage(managerChannel(), "Sound disabled by config", QOR::LL_SYSTEM);
        return;
    }
    takeDevice(std::move(device), config.getVolume());
}

void SoundManager::takeDevice(std::unique_ptr<SoundEngine::Device> device, int volumePercent)
{
    if (!device)
    {
        QOR::logMessage(managerChannel(), "Failed to initialize the sound engine. Sound disabled.", QOR::LL_SYSTEM);
        return;
    }
    mpEngine = std::move(device);
    QOR::logMessage(managerChannel(), "Sound engine initialized: " + mpEngine->getDriverName(), QOR::LL_SYSTEM);
    QOR::logMessage(managerChannel(),
                    mpEngine->isMultiThreaded() ? "Sound engine in multi-threaded mode"
                                                : "Sound engine in single-threaded mode",
                    QOR::LL_SYSTEM);
    mEnabled = true;
    mpEngine->setRolloffFactor(kRolloffFactor);
    // setVolume needs mEnabled to be set already, or it would drop the value. It calls awaitDevice
    // in turn, which finds nothing to do because get() has emptied the future before this method
    // runs.
    setVolume(volumePercent);
}

std::string SoundManager::getSoundPath(const std::string& name) const
{
    std::string path = mSoundFolder + name;
    // Only the name is converted; the folder in front of it stays as it was given. For example
    // "music\a.ogg" becomes "music/a.ogg" below the sound folder.
    std::replace(path.begin() + static_cast<std::ptrdiff_t>(mSoundFolder.size()), path.end(), '\\', '/');
    return path;
}

void SoundManager::setVolume(int percent)
{
    awaitDevice();
    if (mEnabled)
        mpEngine->setSoundVolume(static_cast<float>(percent) / 100.0f);
}

void SoundManager::play2D(const std::string& name)
{
    awaitDevice();
    if (mEnabled)
        mpEngine->play2D(getSoundPath(name), false, false, false);
}

SoundEngine::SoundPtr SoundManager::play2DTracked(const std::string& name, bool looped, bool startPaused)
{
    awaitDevice();
    if (!mEnabled)
        return SoundEngine::SoundPtr();
    SoundEngine::SoundPtr sound = mpEngine->play2D(getSoundPath(name), looped, startPaused, true);
    if (!sound)
        QOR::logMessage(managerChannel(), "Failed to play sound: " + name, QOR::LL_WARNING);
    return sound;
}

SoundEngine::SoundPtr SoundManager::play3D(const std::string& name, const Ogre::Vector3& position, bool looped)
{
    awaitDevice();
    if (!mEnabled)
        return SoundEngine::SoundPtr();
    // The listener is placed at the ground point the camera looks at, so a height left in here
    // would add to the distance and make the sound quieter.
    const Ogre::Vector3 onGround(position.x, 0.0f, position.z);
    SoundEngine::SoundPtr sound = mpEngine->play3D(getSoundPath(name), toVec3(onGround), looped, false, true);
    if (!sound)
        QOR::logMessage(managerChannel(), "Failed to play sound: " + name, QOR::LL_WARNING);
    return sound;
}

// Doesn't wait for a device still opening and answers false until it is taken over. The test of
// mEnabled also guards mpEngine, which is null while sound is off.
bool SoundManager::isPlaying(const std::string& name) const
{
    return mEnabled && mpEngine->isCurrentlyPlaying(getSoundPath(name));
}

void SoundManager::startPlayback(const std::string& name, float fadeTime, bool looped)
{
    // Playbacks start in an update: one asked for before the device is in
    // waits there for it, and the call doesn't wait for the sound libraries.
    if (mEnabled || isDeviceToCome())
        mPlaybacks.emplace_back(new SoundPlayback(*this, name, fadeTime, looped));
}

// Works in whatever state the playback is: cancel acts only before the start, fadeOut and stop
// only once there is a sound.
void SoundManager::stopPlaybackNow(SoundPlayback& playback, float fadeTime)
{
    // One that hasn't started yet would otherwise start after being stopped.
    playback.cancel();
    if (fadeTime > 0.0f)
        playback.fadeOut(fadeTime);
    else
        playback.stop();
}

void SoundManager::stopPlayback(const std::string& name, float fadeTime)
{
    for (const std::unique_ptr<SoundPlayback>& playback : mPlaybacks)
    {
        // A playback that has ended already is only waiting to be announced.
        if (playback->getName() == name && playback->getState() != SoundPlayback::PS_STOPPED)
        {
            stopPlaybackNow(*playback, fadeTime);
            return;
        }
    }
}

// Stopping takes nothing out of mPlaybacks, so the loop stays valid; removal and the news to the
// listeners are left to update.
void SoundManager::stopAllPlaybacks(float fadeTime)
{
    for (const std::unique_ptr<SoundPlayback>& playback : mPlaybacks)
        stopPlaybackNow(*playback, fadeTime);
}

// Takes over a device that has become ready, then moves the listener, the clock and the playbacks.
// While sound is off the clock stands still, so fades are measured only in time with a device.
void SoundManager::update(float dt)
{
    // The frame doesn't wait for a device still opening: nothing can play on it yet.
    if (mOpening.valid() && mOpening.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        awaitDevice();
    if (!mEnabled)
    {
        // No device came: the playbacks that waited for one never start, as if never asked for.
        if (!isDeviceToCome())
            mPlaybacks.clear();
        return;
    }
    if (mpListenerView)
    {
        SoundEngine::Vec3 up;
        up.y = 1.0f;
        mpEngine->setListenerPosition(toVec3(mpListenerView->getLookAtPoint()),
                                      toVec3(mpListenerView->getHorizontalDirection()), SoundEngine::Vec3(), up);
    }
    mClock += dt;
    // Listeners may start and stop playbacks while they hear of a finished
    // one: a started one is appended and waits for the next update, and the
    // finished one is out of the list before anybody hears of it.
    std::size_t count = mPlaybacks.size();
    std::size_t i = 0;
    // Goes by index, as a listener's startPlayback may reallocate the vector. If the second of
    // three playbacks finishes and a listener adds one, count drops to 2 and i stays 1, which is
    // now the former third; the new one at index 2 waits.
    while (i < count)
    {
        mPlaybacks[i]->update(mClock);
        if (!mPlaybacks[i]->isFinished())
        {
            ++i;
            continue;
        }
        // Holds the playback through the listeners' calls; it is deleted at the end of this pass,
        // so a listener must not keep the pointer.
        std::unique_ptr<SoundPlayback> finished = std::move(mPlaybacks[i]);
        mPlaybacks.erase(mPlaybacks.begin() + static_cast<std::ptrdiff_t>(i));
        --count;
        firePlaybackFinished(finished.get());
    }
}

// A listener added during these calls is not in the copy and hears only of later playbacks.
void SoundManager::firePlaybackFinished(SoundPlayback* playback)
{
    // A listener may leave (and be deleted) while another one hears of it.
    const std::vector<SoundEventsListener*> listeners = mListeners;
    for (SoundEventsListener* listener : listeners)
    {
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            listener->onPlaybackFinished(playback);
    }
}

// The pointers stay owned by the manager and hold only until an update removes the playback, so
// they are not to be stored.
std::vector<const SoundPlayback*> SoundManager::getPlaybacks() const
{
    std::vector<const SoundPlayback*> result;
    for (const std::unique_ptr<SoundPlayback>& playback : mPlaybacks)
        result.push_back(playback.get());
    return result;
}

} // namespace Game
