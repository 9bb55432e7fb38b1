/*
 * Plays sound files through OpenAL, or through a silent device that merely keeps time when OpenAL
 * or its output can't be opened. Both sound libraries are loaded at first use and called through
 * tables of function pointers. A play call decodes or measures the file unless its path is already
 * known, creates a sound, enters it in the device's list and returns it if the caller asked to
 * track it. With OpenAL a sound shares its buffer and the buffer shares the context, so a sound
 * held longer than its device keeps the context open.
 */
#include "platform/SoundEngine.h"

#include "platform/SharedLibrary.h"
#include "qor/QorLog.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace SoundEngine
{

namespace
{

const char* const kChannel = "SoundEngine";

/** The functions of OpenAL that the device calls. The library is loaded by
    the first device that opens, not with the program: OpenAL brings the
    sound servers' client libraries, and opening the device is the only
    time the game needs them. */
struct AlLibrary
{
    // decltype takes the type from the header without using the function itself, so the program
    // needs no link to the library. The members carry the functions' exact names because the
    // lookup macro makes the symbol name out of the member name.
    decltype(&::alcOpenDevice) alcOpenDevice;
    decltype(&::alcCloseDevice) alcCloseDevice;
    decltype(&::alcCreateContext) alcCreateContext;
    decltype(&::alcDestroyContext) alcDestroyContext;
    decltype(&::alcMakeContextCurrent) alcMakeContextCurrent;
    decltype(&::alcGetString) alcGetString;
    decltype(&::alDistanceModel) alDistanceModel;
    decltype(&::alListenerf) alListenerf;
    decltype(&::alListener3f) alListener3f;
    decltype(&::alListenerfv) alListenerfv;
    decltype(&::alGenBuffers) alGenBuffers;
    decltype(&::alDeleteBuffers) alDeleteBuffers;
    decltype(&::alBufferData) alBufferData;
    decltype(&::alGenSources) alGenSources;
    decltype(&::alDeleteSources) alDeleteSources;
    decltype(&::alIsSource) alIsSource;
    decltype(&::alSourcei) alSourcei;
    decltype(&::alSourcef) alSourcef;
    decltype(&::alSource3f) alSource3f;
    decltype(&::alGetSourcei) alGetSourcei;
    decltype(&::alGetSourcef) alGetSourcef;
    decltype(&::alSourcePlay) alSourcePlay;
    decltype(&::alSourcePause) alSourcePause;
    decltype(&::alSourceStop) alSourceStop;
};

/// The functions of libsndfile that decode the sound files, loaded by the first file read.
struct SndfileLibrary
{
    // Filled by name in loadSndfile. A member added here needs a lookup there too, or it stays
    // null without checkLoaded noticing.
    decltype(&::sf_open) sf_open;
    decltype(&::sf_readf_short) sf_readf_short;
    decltype(&::sf_strerror) sf_strerror;
    decltype(&::sf_close) sf_close;
};

/// Finds one function by its name into the slot of its type; notes the name when the library lacks it.
template <typename Function>
void findFunction(const SharedLibrary& library, const char* name, Function& slot, std::string& missing)
{
    slot = reinterpret_cast<Function>(library.findSymbol(name));
    // Missing names are gathered instead of stopping at the first, so one log line shows the full
    // list, such as "sf_open, sf_close".
    if (!slot)
        missing += std::string(missing.empty() ? "" : ", ") + name;
}

/// Null, with the reason in the log, when the library can't be loaded or lacks a function.
template <typename Functions>
const Functions* checkLoaded(const SharedLibrary& library, const char* name, const Functions& functions,
                             const std::string& missing)
{
    // This test has to come first: when the library didn't load, no lookup was made, so the list
    // of missing names is empty and the table of null pointers would pass the second test.
    if (!library.isLoaded())
    {
        QOR::logMessage(kChannel, std::string(name) + " could not be loaded: " + library.getProblem(), QOR::LL_WARNING);
        return nullptr;
    }
    if (!missing.empty())
    {
        QOR::logMessage(kChannel, std::string(name) + " lacks " + missing, QOR::LL_WARNING);
        return nullptr;
    }
    return &functions;
}

// Relies on the names library, al and missing where it is used, so it works only inside the loader
// below. The argument serves both as the text of the symbol name and as the member to fill.
#define ORVALEN_FIND_AL(name) findFunction(library, #name, al.name, missing)

/// OpenAL, loaded once by the first call from any thread; null when it can't be.
const AlLibrary* loadOpenAl()
{
    static std::once_flag once;
    static const AlLibrary* loaded = nullptr;
    // Callers that arrive during the first load wait for it and then get the same result. A
    // failure is kept as well: it is logged once and loading isn't tried again.
    std::call_once(once, [] {
        // Static, because the returned pointer leads into the table long after this function has
        // ended.
        static const SharedLibrary library({"libopenal.so.1"});
        // Being static, the table starts with null pointers.
        static AlLibrary al;
        std::string missing;
        if (library.isLoaded())
        {
            ORVALEN_FIND_AL(alcOpenDevice);
            ORVALEN_FIND_AL(alcCloseDevice);
            ORVALEN_FIND_AL(alcCreateContext);
            ORVALEN_FIND_AL(alcDestroyContext);
            ORVALEN_FIND_AL(alcMakeContextCurrent);
            ORVALEN_FIND_AL(alcGetString);
            ORVALEN_FIND_AL(alDistanceModel);
            ORVALEN_FIND_AL(alListenerf);
            ORVALEN_FIND_AL(alListener3f);
            ORVALEN_FIND_AL(alListenerfv);
            ORVALEN_FIND_AL(alGenBuffers);
            ORVALEN_FIND_AL(alDeleteBuffers);
            ORVALEN_FIND_AL(alBufferData);
            ORVALEN_FIND_AL(alGenSources);
            ORVALEN_FIND_AL(alDeleteSources);
            ORVALEN_FIND_AL(alIsSource);
            ORVALEN_FIND_AL(alSourcei);
            ORVALEN_FIND_AL(alSourcef);
            ORVALEN_FIND_AL(alSource3f);
            ORVALEN_FIND_AL(alGetSourcei);
            ORVALEN_FIND_AL(alGetSourcef);
            ORVALEN_FIND_AL(alSourcePlay);
            ORVALEN_FIND_AL(alSourcePause);
            ORVALEN_FIND_AL(alSourceStop);
        }
        loaded = checkLoaded(library, "OpenAL", al, missing);
    });
    return loaded;
}

#undef ORVALEN_FIND_AL

/// libsndfile, loaded once by the first call from any thread; null when it can't be.
const SndfileLibrary* loadSndfile()
{
    static std::once_flag once;
    static const SndfileLibrary* loaded = nullptr;
    // Follows the same pattern as loadOpenAl, with the failure kept for the rest of the run.
    std::call_once(once, [] {
        static const SharedLibrary library({"libsndfile.so.1"});
        static SndfileLibrary sndfile;
        std::string missing;
        if (library.isLoaded())
        {
            findFunction(library, "sf_open", sndfile.sf_open, missing);
            findFunction(library, "sf_readf_short", sndfile.sf_readf_short, missing);
            findFunction(library, "sf_strerror", sndfile.sf_strerror, missing);
            findFunction(library, "sf_close", sndfile.sf_close, missing);
        }
        loaded = checkLoaded(library, "libsndfile", sndfile, missing);
    });
    return loaded;
}

/// A decoded file: its length, and its samples when the device plays them.
struct Clip
{
    // Milliseconds, or -1 when the length isn't known.
    long lengthMs = -1;
    int channels = 0;
    int sampleRate = 0;
    std::vector<std::int16_t> samples; ///< interleaved; left empty by the silent device
};

/// Opens a file with libsndfile and reads its length, and its samples when asked.
bool loadClip(const std::string& path, bool withSamples, Clip& clip)
{
    const SndfileLibrary* sndfile = loadSndfile();
    if (!sndfile)
    {
        QOR::logMessage(kChannel, "Could not open sound file " + path + ": libsndfile is missing", QOR::LL_WARNING);
        return false;
    }
    // libsndfile expects the format field to be zero when a file is opened for reading, hence the
    // cleared structure.
    SF_INFO info = SF_INFO();
    SNDFILE* file = sndfile->sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
    {
        // A failed open leaves no handle to ask, and a null one makes libsndfile report the error
        // of the last open.
        QOR::logMessage(kChannel, "Could not open sound file " + path + ": " + sndfile->sf_strerror(nullptr),
                        QOR::LL_WARNING);
        return false;
    }
    clip.channels = info.channels;
    clip.sampleRate = info.samplerate;
    clip.lengthMs = -1;
    // SF_COUNT_MAX stands for a length libsndfile can't tell, which stays -1. Multiplying first
    // keeps the fraction of a second: 66150 frames at 44100 Hz give 1500 ms, where dividing first
    // would give 1000.
    if (info.samplerate > 0 && info.frames >= 0 && info.frames != SF_COUNT_MAX)
        clip.lengthMs = static_cast<long>(info.frames * 1000 / info.samplerate);
    bool ok = true;
    if (withSamples)
    {
        // AlBuffer has a format for one channel and one for two, so other counts are refused here.
        // The silent device doesn't ask for samples and accepts such files.
        if (info.channels < 1 || info.channels > 2 || info.frames <= 0 || info.frames == SF_COUNT_MAX)
        {
            QOR::logMessage(kChannel, "Sound file " + path + " has no samples the device can play", QOR::LL_WARNING);
            ok = false;
        }
        else
        {
            // A frame holds one sample for each channel: 1000 stereo frames need room for 2000
            // samples.
            clip.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
            const sf_count_t read = sndfile->sf_readf_short(file, clip.samples.data(), info.frames);
            // Decoding may end before the announced frame count. Cutting the list to what was read
            // keeps the unused zeros from being played as silence, and a negative count is taken
            // as none.
            clip.samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(read, 0) * info.channels));
            ok = read > 0;
        }
    }
    // The checks above set a flag instead of returning, so that the file is closed here whatever
    // they found.
    sndfile->sf_close(file);
    return ok;
}

// A steady clock, because a change of the system's time must not move play positions. The starting
// point doesn't matter, as only differences are used.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---------------------------------------------------------------- silent

/// A sound of the silent device: its position runs with the clock while unpaused.
class SilentSound : public Sound
{
public:
    SilentSound(const Clock& clock, long lengthMs, bool looped, bool paused, const Vec3& position)
        : mClock(clock), mLengthMs(lengthMs), mLooped(looped), mPaused(paused), mPosition(position), mResumedAt(clock())
    {
    }

    void setPaused(bool paused) override
    {
        // A repeated call must change nothing: pausing twice would count the paused span as
        // played, and unpausing twice would lose the time since the first. A stopped sound stays
        // as it is.
        if (paused == mPaused || mStopped)
            return;
        // Unpaused at 10 s, paused at 12.5 s and unpaused again at 20 s, the sound has played 2.5
        // + 1 = 3.5 s when asked at 21 s.
        if (paused)
            mPlayedSeconds += mClock() - mResumedAt;
        else
            mResumedAt = mClock();
        mPaused = paused;
    }
    bool isPaused() const override { return mPaused; }
    void stop() override
    {
        // The time is taken before the flag is set, since playedSeconds stops counting the running
        // span once the sound is stopped.
        mPlayedSeconds = playedSeconds();
        mStopped = true;
    }
    void setVolume(float volume) override { mVolume = volume; }
    float getVolume() const override { return mVolume; }
    bool isFinished() const override
    {
        if (mStopped)
            return true;
        // A looped sound, or one of unknown length, finishes only through stop.
        return !mLooped && mLengthMs >= 0 && playedSeconds() * 1000.0 >= static_cast<double>(mLengthMs);
    }
    long getPlayPosition() const override
    {
        if (mLengthMs < 0)
            return -1;
        const long played = static_cast<long>(playedSeconds() * 1000.0);
        // With a length of 4000 ms and 9500 ms played, a looped sound is at 1500 and any other at
        // its end, 4000. The test for zero avoids a remainder by zero.
        if (mLooped)
            return mLengthMs > 0 ? played % mLengthMs : 0;
        return std::min(played, mLengthMs);
    }
    long getPlayLength() const override { return mLengthMs; }
    Vec3 getPosition() const override { return mPosition; }
    void setPosition(const Vec3& position) override { mPosition = position; }

private:
    double playedSeconds() const
    {
        if (mPaused || mStopped)
            return mPlayedSeconds;
        return mPlayedSeconds + (mClock() - mResumedAt);
    }

    Clock mClock;
    float mVolume = 1.0f;
    long mLengthMs;
    bool mLooped;
    bool mPaused;
    bool mStopped = false;
    Vec3 mPosition;
    double mResumedAt;           ///< clock when last unpaused
    double mPlayedSeconds = 0.0; ///< played before mResumedAt
};

/// Keeps the sounds a device has started, to answer isCurrentlyPlaying and
/// to hold untracked sounds until they end.
class SoundList
{
public:
    void add(const std::string& path, const SoundPtr& sound)
    {
        // Ended sounds leave the list only when it is next used, here or in isPlaying. For OpenAL
        // this is also when the source of an untracked sound that has ended is freed.
        purge();
        mSounds.push_back(std::make_pair(path, sound));
    }
    bool isPlaying(const std::string& path)
    {
        purge();
        for (const auto& entry : mSounds)
        {
            // The same file may be in the list several times, so the search goes on past a paused
            // entry.
            if (entry.first == path && !entry.second->isPaused())
                return true;
        }
        return false;
    }
    void clear() { mSounds.clear(); }

private:
    void purge()
    {
        // Dropping an entry gives up just the list's share: a sound that somebody else holds lives
        // on. An unpaused sound whose caller lets go of it stays here and plays to its end.
        mSounds.erase(std::remove_if(mSounds.begin(), mSounds.end(),
                                     [](const std::pair<std::string, SoundPtr>& entry) {
                                         // A paused sound nobody else holds can never go on.
                                         return entry.second->isFinished() ||
                                                (entry.second.use_count() == 1 && entry.second->isPaused());
                                     }),
                      mSounds.end());
    }

    std::vector<std::pair<std::string, SoundPtr>> mSounds;
};

// Plays nothing, yet its sounds advance and end as their files would. It still needs libsndfile to
// measure them, so a file that can't be opened gives a null sound here too.
class SilentDevice : public Device
{
public:
    // An empty clock is replaced by the steady one, so that the sounds can call theirs without a
    // test.
    explicit SilentDevice(const Clock& clock) : mClock(clock ? clock : Clock(steadySeconds)) {}

    std::string getDriverName() const override { return "silent"; }
    bool isMultiThreaded() const override { return false; }
    void setRolloffFactor(float) override {}
    void setSoundVolume(float volume) override { mVolume = volume; }
    float getSoundVolume() const override { return mVolume; }
    SoundPtr play2D(const std::string& path, bool looped, bool startPaused, bool track) override
    {
        return play(path, Vec3(), looped, startPaused, track);
    }
    SoundPtr play3D(const std::string& path, const Vec3& position, bool looped, bool startPaused, bool track) override
    {
        return play(path, position, looped, startPaused, track);
    }
    void setListenerPosition(const Vec3&, const Vec3&, const Vec3&, const Vec3&) override {}
    bool isCurrentlyPlaying(const std::string& path) override { return mSounds.isPlaying(path); }

private:
    SoundPtr play(const std::string& path, const Vec3& position, bool looped, bool startPaused, bool track)
    {
        // A length is read once for each path, and an unknown one is remembered as -1. A file that
        // failed to open isn't remembered, so the next play tries it again.
        std::map<std::string, long>::const_iterator known = mLengths.find(path);
        if (known == mLengths.end())
        {
            Clip clip;
            if (!loadClip(path, false, clip))
                return SoundPtr();
            known = mLengths.insert(std::make_pair(path, clip.lengthMs)).first;
        }
        SoundPtr sound = std::make_shared<SilentSound>(mClock, known->second, looped, startPaused, position);
        mSounds.add(path, sound);
        // Null has two meanings for the caller: the file failed, or it plays untracked and the
        // list alone holds it.
        return track ? sound : SoundPtr();
    }

    Clock mClock;
    float mVolume = 1.0f;
    std::map<std::string, long> mLengths; ///< lengths of the files read so far
    SoundList mSounds;
};

// ---------------------------------------------------------------- OpenAL

/// The loaded OpenAL: a device and its sounds exist only once it has loaded.
const AlLibrary& al()
{
    // Dereferences without a test, so loadOpenAl must have succeeded before; create makes sure of
    // that before it opens a device.
    return *loadOpenAl();
}

/// The OpenAL device and its context; shared by the sounds, so that it
/// closes after the last of them.
class AlContext
{
public:
    // Takes over both handles and releases them in the destructor.
    AlContext(ALCdevice* device, ALCcontext* context) : mpDevice(device), mpContext(context) {}
    ~AlContext()
    {
        // The order matters: OpenAL doesn't destroy a context that is current, nor close a device
        // that still has contexts.
        al().alcMakeContextCurrent(nullptr);
        al().alcDestroyContext(mpContext);
        al().alcCloseDevice(mpDevice);
    }
    AlContext(const AlContext&) = delete;
    AlContext& operator=(const AlContext&) = delete;

    ALCdevice* device() const { return mpDevice; }

private:
    ALCdevice* mpDevice;
    ALCcontext* mpContext;
};

/// One decoded file in an OpenAL buffer.
class AlBuffer
{
public:
    AlBuffer(std::shared_ptr<AlContext> context, const Clip& clip) : mpContext(std::move(context))
    {
        mLengthMs = clip.lengthMs;
        al().alGenBuffers(1, &mBuffer);
        // The size is in bytes, so 2000 samples are passed as 4000. OpenAL copies them, and the
        // clip can go as soon as the constructor is done. The choice of two formats relies on
        // loadClip having refused other channel counts.
        al().alBufferData(mBuffer, clip.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, clip.samples.data(),
                          static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
    }
    // OpenAL refuses to delete a buffer that a source still uses. Sounds share ownership of their
    // buffer, so this runs after their sources are gone.
    ~AlBuffer() { al().alDeleteBuffers(1, &mBuffer); }
    AlBuffer(const AlBuffer&) = delete;
    AlBuffer& operator=(const AlBuffer&) = delete;

    ALuint id() const { return mBuffer; }
    long lengthMs() const { return mLengthMs; }

private:
    std::shared_ptr<AlContext> mpContext; ///< first member: the context outlives the buffer
    ALuint mBuffer = 0;
    long mLengthMs = -1;
};

// One OpenAL source playing one shared buffer. The flags for paused and stopped are kept here
// besides the source's own state, because a source that stopped at its end and one stopped by the
// caller look the same to OpenAL but are reported differently.
class AlSound : public Sound
{
public:
    AlSound(std::shared_ptr<AlBuffer> buffer, bool looped, bool positional, const Vec3& position, float rolloff)
        : mpBuffer(std::move(buffer)), mLooped(looped), mPositional(positional), mPosition(position)
    {
        // When OpenAL has no source left, the id stays 0 and the calls below merely raise OpenAL
        // errors. The device must therefore ask isValid before it uses a new sound.
        al().alGenSources(1, &mSource);
        al().alSourcei(mSource, AL_BUFFER, static_cast<ALint>(mpBuffer->id()));
        al().alSourcei(mSource, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
        if (positional)
        {
            al().alSourcei(mSource, AL_SOURCE_RELATIVE, AL_FALSE);
            // OpenAL places only mono sounds in space; a stereo file is heard without direction or
            // distance.
            al().alSource3f(mSource, AL_POSITION, position.x, position.y, position.z);
            al().alSourcef(mSource, AL_ROLLOFF_FACTOR, rolloff);
        }
        else
        {
            // Beside the listener's ears wherever the listener goes.
            al().alSourcei(mSource, AL_SOURCE_RELATIVE, AL_TRUE);
            al().alSource3f(mSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
            al().alSourcef(mSource, AL_ROLLOFF_FACTOR, 0.0f);
        }
    }
    ~AlSound() override
    {
        // The body runs before the members go, so the source has let go of the buffer by the time
        // the sound's share in it is released.
        al().alSourceStop(mSource);
        al().alDeleteSources(1, &mSource);
    }

    bool isValid() const { return mSource != 0 && al().alIsSource(mSource); }

    void setPaused(bool paused) override
    {
        // Stopping is final: without this test, unpausing a stopped source would play it from the
        // start again.
        if (mStopped || paused == mPaused)
            return;
        mPaused = paused;
        // Playing a paused source goes on from where it was, while a new one starts at the
        // beginning, so one call serves for both.
        if (paused)
            al().alSourcePause(mSource);
        else
            al().alSourcePlay(mSource);
    }
    bool isPaused() const override { return mPaused; }
    void stop() override
    {
        mStopped = true;
        al().alSourceStop(mSource);
    }
    void setVolume(float volume) override
    {
        mVolume = volume;
        // OpenAL rejects a negative gain, which would leave the old volume in force. For -0.5 the
        // gain becomes 0, while getVolume still returns -0.5.
        al().alSourcef(mSource, AL_GAIN, std::max(volume, 0.0f));
    }
    float getVolume() const override { return mVolume; }
    bool isFinished() const override
    {
        if (mStopped)
            return true;
        // Nothing announces the end of a sound, so the source is asked. A looping source doesn't
        // reach this state by itself.
        return !mPaused && state() == AL_STOPPED;
    }
    long getPlayPosition() const override
    {
        // OpenAL puts the offset back to 0 when a source stops, so a sound that has played out
        // would otherwise seem to be at its start. After stop, that 0 is what is returned.
        if (!mStopped && !mPaused && state() == AL_STOPPED)
            return mpBuffer->lengthMs(); // played to its end
        ALfloat seconds = 0.0f;
        al().alGetSourcef(mSource, AL_SEC_OFFSET, &seconds);
        return static_cast<long>(seconds * 1000.0f);
    }
    long getPlayLength() const override { return mpBuffer->lengthMs(); }
    Vec3 getPosition() const override { return mPosition; }
    void setPosition(const Vec3& position) override
    {
        // A sound from play2D sits at the listener, and coordinates given to it would count as an
        // offset from there.
        if (!mPositional)
            return;
        mPosition = position;
        al().alSource3f(mSource, AL_POSITION, position.x, position.y, position.z);
    }

private:
    ALint state() const
    {
        // Set beforehand so that a failed query reads as not stopped.
        ALint value = AL_INITIAL;
        al().alGetSourcei(mSource, AL_SOURCE_STATE, &value);
        return value;
    }

    std::shared_ptr<AlBuffer> mpBuffer; ///< first member: the buffer outlives the source
    ALuint mSource = 0;
    bool mLooped;
    bool mPositional;
    float mVolume = 1.0f;
    bool mPaused = true; ///< a source plays only once unpaused
    bool mStopped = false;
    Vec3 mPosition;
};

// Decoded files stay in memory until the device goes, so repeated plays cost a source but no
// decoding, and memory grows with the number of different files rather than of plays.
class AlDevice : public Device
{
public:
    explicit AlDevice(std::shared_ptr<AlContext> context) : mpContext(std::move(context))
    {
        const ALCchar* name = al().alcGetString(mpContext->device(), ALC_DEVICE_SPECIFIER);
        mDriverName = std::string("OpenAL ") + (name ? name : "");
        // The gain falls with distance as 1 / (1 + factor * (distance - 1)) at the default
        // reference distance of 1. At a distance of 5, a factor of 1 gives 0.2 and a factor of 0.5
        // a third; nearer than 1 it doesn't rise further.
        al().alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }
    ~AlDevice() override
    {
        // The sounds go before the buffers they play. One that a caller still holds keeps its
        // buffer, and through it the context, beyond this point.
        mSounds.clear();
        mBuffers.clear();
    }

    std::string getDriverName() const override { return mDriverName; }
    bool isMultiThreaded() const override { return true; }
    // Read when a sound is created, so sounds that already exist keep their old factor.
    void setRolloffFactor(float factor) override { mRolloff = factor; }
    void setSoundVolume(float volume) override
    {
        mVolume = volume;
        // The listener's gain scales the sounds already playing as well as later ones, on top of
        // their own volumes.
        al().alListenerf(AL_GAIN, std::max(volume, 0.0f));
    }
    float getSoundVolume() const override { return mVolume; }
    SoundPtr play2D(const std::string& path, bool looped, bool startPaused, bool track) override
    {
        return play(path, false, Vec3(), looped, startPaused, track);
    }
    SoundPtr play3D(const std::string& path, const Vec3& position, bool looped, bool startPaused, bool track) override
    {
        return play(path, true, position, looped, startPaused, track);
    }
    void setListenerPosition(const Vec3& position, const Vec3& look, const Vec3& velocity, const Vec3& up) override
    {
        al().alListener3f(AL_POSITION, position.x, position.y, position.z);
        al().alListener3f(AL_VELOCITY, velocity.x, velocity.y, velocity.z);
        // OpenAL expects the looking direction first and the up direction after it, in one array.
        const ALfloat orientation[6] = {look.x, look.y, look.z, up.x, up.y, up.z};
        al().alListenerfv(AL_ORIENTATION, orientation);
    }
    bool isCurrentlyPlaying(const std::string& path) override { return mSounds.isPlaying(path); }

private:
    SoundPtr play(const std::string& path, bool positional, const Vec3& position, bool looped, bool startPaused,
                  bool track)
    {
        // The lookup inserts an empty entry for a new path, and the reference lets the new buffer
        // be stored straight into it.
        std::shared_ptr<AlBuffer>& buffer = mBuffers[path];
        if (!buffer)
        {
            Clip clip;
            if (!loadClip(path, true, clip))
            {
                // Takes the empty entry out again. The reference is invalid from here on, so
                // nothing may use it before the return.
                mBuffers.erase(path);
                return SoundPtr();
            }
            buffer = std::make_shared<AlBuffer>(mpContext, clip);
        }
        std::shared_ptr<AlSound> sound = std::make_shared<AlSound>(buffer, looped, positional, position, mRolloff);
        // The number of sources is limited. A sound that got none isn't entered in the list and
        // goes when this function returns.
        if (!sound->isValid())
        {
            QOR::logMessage(kChannel, "No free OpenAL source for " + path, QOR::LL_WARNING);
            return SoundPtr();
        }
        // A new sound is paused, so this is what starts it, after its position and rolloff are
        // set. A caller who asks for a paused start can set the volume before anything is heard.
        if (!startPaused)
            sound->setPaused(false);
        mSounds.add(path, sound);
        return track ? SoundPtr(sound) : SoundPtr();
    }

    std::shared_ptr<AlContext> mpContext;
    std::string mDriverName;
    float mRolloff = 1.0f;
    float mVolume = 1.0f;
    std::map<std::string, std::shared_ptr<AlBuffer>> mBuffers; ///< decoded files by path
    SoundList mSounds;
};

} // namespace

// Falls back to the silent device at each step that fails, so the caller gets a device either way
// and can tell which from its driver name. This test must precede the first use of al().
std::unique_ptr<Device> create()
{
    if (!loadOpenAl())
        return createSilent();
    // Null asks for the system's default output.
    ALCdevice* device = al().alcOpenDevice(nullptr);
    if (!device)
        return createSilent();
    ALCcontext* context = al().alcCreateContext(device, nullptr);
    // Before AlContext takes over the handles, they have to be released by hand: the context, if
    // there is one, and then the device.
    if (!context || !al().alcMakeContextCurrent(context))
    {
        if (context)
            al().alcDestroyContext(context);
        al().alcCloseDevice(device);
        return createSilent();
    }
    return std::unique_ptr<Device>(new AlDevice(std::make_shared<AlContext>(device, context)));
}

std::unique_ptr<Device> createSilent(const Clock& clock)
{
    return std::unique_ptr<Device>(new SilentDevice(clock));
}

// Reads the length without decoding samples and without a device. The result is -1 both for a file
// that can't be opened and for one whose length is unknown.
long readFileLength(const std::string& path)
{
    Clip clip;
    return loadClip(path, false, clip) ? clip.lengthMs : -1;
}

} // namespace SoundEngine
