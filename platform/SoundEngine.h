#pragma once

#include <functional>
#include <memory>
#include <string>

/** The game's sound device: plays sound files in 2D or at a position in
    the world, tracks the sounds it hands out and carries a master volume, a
    3D listener and a distance roll-off.

    The device opened by SoundEngine::create plays through OpenAL and decodes
    its files with libsndfile (WAV, Ogg Vorbis, FLAC). Both libraries are
    loaded when first needed, not with the program: OpenAL by the first
    create, libsndfile by the first file read. When OpenAL is missing or no
    output device opens, the silent device takes its place: it decodes the
    same files and
    keeps every sound's position, length and finished state by its clock, so
    the game behaves alike with and without speakers. Times are milliseconds;
    -1 stands for unknown.

    A device is used by one thread at a time: create may run on a worker
    thread that hands the device over to the main thread. OpenAL may mix on
    a thread of its own, which the game never touches. */
namespace SoundEngine
{

/// A point or direction in the world.
struct Vec3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

/** One playing sound handed out by the device. The holder keeps it through
    a shared pointer; letting go of it ("dropping") does not stop the sound.
    A sound counts as finished once it ended or was stopped. */
class Sound
{
public:
    virtual ~Sound() = default;

    virtual void setPaused(bool paused) = 0;
    virtual bool isPaused() const = 0;
    virtual void stop() = 0;
    /// 0 silent .. 1 full.
    virtual void setVolume(float volume) = 0;
    virtual float getVolume() const = 0;
    virtual bool isFinished() const = 0;
    /// Milliseconds from the start of the file, or -1 when unknown.
    virtual long getPlayPosition() const = 0;
    /// Milliseconds, or -1 when unknown.
    virtual long getPlayLength() const = 0;
    virtual Vec3 getPosition() const = 0;
    /// Moves a 3D sound; a 2D sound stays beside the listener.
    virtual void setPosition(const Vec3& position) = 0;
};

typedef std::shared_ptr<Sound> SoundPtr;

/// The device; see the namespace.
class Device
{
public:
    virtual ~Device() = default;

    /// "OpenAL <device name>", or "silent" for the silent device.
    virtual std::string getDriverName() const = 0;
    virtual bool isMultiThreaded() const = 0;
    virtual void setRolloffFactor(float factor) = 0;
    /// Master volume, 0..1.
    virtual void setSoundVolume(float volume) = 0;
    virtual float getSoundVolume() const = 0;
    /** Plays a file once or looped. Returns the sound when tracked; an
        untracked sound plays to its end on its own and gives null. Null as
        well when the file cannot be opened or decoded. */
    virtual SoundPtr play2D(const std::string& path, bool looped, bool startPaused, bool track) = 0;
    virtual SoundPtr play3D(const std::string& path, const Vec3& position, bool looped, bool startPaused,
                            bool track) = 0;
    virtual void setListenerPosition(const Vec3& position, const Vec3& lookDirection, const Vec3& velocity,
                                     const Vec3& up) = 0;
    /// Whether a sound of this file is playing (started, not finished, not paused).
    virtual bool isCurrentlyPlaying(const std::string& path) = 0;
};

/// The silent device's clock: seconds since any fixed moment.
typedef std::function<double()> Clock;

/** Opens the system's default output through OpenAL; the silent device
    when OpenAL can't be loaded or no output opens. Never null. Any thread. */
std::unique_ptr<Device> create();

/// The silent device, on the given clock (the steady clock when empty).
std::unique_ptr<Device> createSilent(const Clock& clock = Clock());

/// The length of a sound file in milliseconds, or -1 when it can't be read.
long readFileLength(const std::string& path);

} // namespace SoundEngine
