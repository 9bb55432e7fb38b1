/*
 * Starts, pauses, loops and stops sounds, and compares what the sound handles and the device
 * report. The first fixture gives a silent device a clock that moves when a test adds seconds to
 * it, so positions can be checked exactly. The second runs its tests in real time on two kinds of
 * device, so they sleep or poll and check bounds on the time. Both fixtures write a silent WAV
 * file of known length before they open the device.
 */
#include "platform/SoundEngine.h"

#include "tests/support/OgreTestEnv.h"
#include "tests/support/SoundFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

namespace
{

/// A silent device on a clock the test moves by hand.
class SilentDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = OrvalenTest::makeTempDir("silent");
        mFile = mDir + "/one_second.wav";
        OrvalenTest::writeSilentWav(mFile, 1000);
        // The lambda reads mNow through the fixture at each call, so adding to mNow is enough to
        // move the device's time. The clock counts seconds, while lengths and positions are in
        // milliseconds.
        mpDevice = SoundEngine::createSilent([this]() { return mNow; });
    }

    // Positions count from a sound's start, so the starting value does not matter. Declared before
    // mpDevice and so destroyed after it, which keeps the clock readable as long as the device
    // exists.
    double mNow = 100.0;
    std::string mDir;
    std::string mFile;
    std::unique_ptr<SoundEngine::Device> mpDevice;
};

TEST_F(SilentDeviceTest, KeepsPositionLengthAndFinishedByItsClock)
{
    // The flags are looped, start paused and tracked, in that order.
    SoundEngine::SoundPtr sound = mpDevice->play2D(mFile, false, false, true);
    ASSERT_TRUE(sound);
    EXPECT_EQ(mpDevice->getDriverName(), "silent");
    EXPECT_EQ(sound->getPlayLength(), 1000);
    EXPECT_EQ(sound->getPlayPosition(), 0);
    mNow += 0.25;
    EXPECT_EQ(sound->getPlayPosition(), 250);
    EXPECT_TRUE(mpDevice->isCurrentlyPlaying(mFile));

    sound->setPaused(true);
    // Time spent paused does not count: the position stays at the 250 ms played before the pause.
    // After resuming, 0.7 s more gives 950, and a further 0.1 s would give 1050 but is held at the
    // length, 1000.
    mNow += 5.0;
    EXPECT_EQ(sound->getPlayPosition(), 250);
    EXPECT_FALSE(sound->isFinished());
    // A paused sound is neither finished nor currently playing, so the two answers are not
    // opposites.
    EXPECT_FALSE(mpDevice->isCurrentlyPlaying(mFile));

    sound->setPaused(false);
    mNow += 0.7;
    EXPECT_EQ(sound->getPlayPosition(), 950);
    EXPECT_FALSE(sound->isFinished());
    mNow += 0.1;
    EXPECT_EQ(sound->getPlayPosition(), 1000);
    EXPECT_TRUE(sound->isFinished());
    EXPECT_FALSE(mpDevice->isCurrentlyPlaying(mFile));
}

TEST_F(SilentDeviceTest, LoopedSoundsWrapAndEndOnlyWhenStopped)
{
    SoundEngine::SoundPtr sound = mpDevice->play2D(mFile, true, false, true);
    ASSERT_TRUE(sound);
    // 2250 ms into a 1000 ms loop is two full rounds and 250 ms of the third.
    mNow += 2.25;
    EXPECT_EQ(sound->getPlayPosition(), 250);
    EXPECT_FALSE(sound->isFinished());
    sound->stop();
    EXPECT_TRUE(sound->isFinished());
    // Stopping freezes the position where it was, even as the clock runs on.
    mNow += 1.0;
    EXPECT_EQ(sound->getPlayPosition(), 250);
}

TEST_F(SilentDeviceTest, UntrackedAndPausedStartsAndPositionsIn3D)
{
    // An empty pointer here does not mean failure: without tracking the sound starts but no handle
    // comes back. It can then be followed by its file name alone, and ends once its full 1000 ms
    // have passed.
    EXPECT_FALSE(mpDevice->play2D(mFile, false, false, false));
    EXPECT_TRUE(mpDevice->isCurrentlyPlaying(mFile)) << "an untracked sound plays on";
    mNow += 1.0;
    EXPECT_FALSE(mpDevice->isCurrentlyPlaying(mFile));

    SoundEngine::Vec3 where;
    where.x = 3.0f;
    where.y = 4.0f;
    where.z = 5.0f;
    SoundEngine::SoundPtr sound = mpDevice->play3D(mFile, where, false, true, true);
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->isPaused());
    mNow += 3.0;
    EXPECT_EQ(sound->getPlayPosition(), 0);
    EXPECT_FALSE(sound->isFinished());
    EXPECT_FLOAT_EQ(sound->getPosition().z, 5.0f);
}

TEST_F(SilentDeviceTest, MissingOrBrokenFilesGiveNoSound)
{
    EXPECT_FALSE(mpDevice->play2D(mDir + "/missing.ogg", false, false, true));
    const std::string broken = mDir + "/broken.wav";
    {
        // The inner scope closes the stream, so the text is on disk before the device reads the
        // file.
        std::ofstream out(broken.c_str());
        out << "not a sound";
    }
    EXPECT_FALSE(mpDevice->play3D(broken, SoundEngine::Vec3(), false, false, true));
    EXPECT_EQ(SoundEngine::readFileLength(broken), -1);
    EXPECT_EQ(SoundEngine::readFileLength(mFile), 1000);
}

// The same bookkeeping on the silent device and on a real OpenAL device
// (openal-soft's null output, which mixes in real time without speakers).

struct DeviceKind
{
    const char* name;
    // A function rather than a ready device, so that each test opens its own.
    std::function<std::unique_ptr<SoundEngine::Device>()> open;
};

// GoogleTest finds this overload by argument type and uses it to show the parameter in its
// messages.
void PrintTo(const DeviceKind& kind, std::ostream* out)
{
    *out << kind.name;
}

std::unique_ptr<SoundEngine::Device> openNullOpenAl()
{
    // The variable must be set before the device is created. It is removed again because the
    // environment belongs to the whole process and would carry over to later code.
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::unique_ptr<SoundEngine::Device> device = SoundEngine::create();
    unsetenv("ALSOFT_DRIVERS");
    return device;
}

class SoundDeviceTest : public ::testing::TestWithParam<DeviceKind>
{
protected:
    void SetUp() override
    {
        mDir = OrvalenTest::makeTempDir("device");
        mShort = mDir + "/short.wav";
        OrvalenTest::writeSilentWav(mShort, 200);
        mpDevice = GetParam().open();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use mpDevice without checking it.
        ASSERT_TRUE(mpDevice);
    }

    /** Waits until the sound has finished, at most half a minute: the
        device plays on the machine's clock, which a loaded machine may keep
        from its next buffer for a while. The seconds waited. */
    static double waitUntilFinished(const SoundEngine::Sound& sound)
    {
        // A timeout also returns normally, with about 30 seconds, so callers must check
        // isFinished() themselves.
        const auto start = std::chrono::steady_clock::now();
        while (!sound.isFinished() && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    std::string mDir;
    std::string mShort;
    std::unique_ptr<SoundEngine::Device> mpDevice;
};

TEST_P(SoundDeviceTest, ASoundPlaysForItsLengthThenCountsAsFinished)
{
    SoundEngine::SoundPtr sound = mpDevice->play2D(mShort, false, false, true);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->getPlayLength(), 200);
    EXPECT_FALSE(sound->isFinished());
    EXPECT_TRUE(mpDevice->isCurrentlyPlaying(mShort));
    // The sound is already running when the wait starts its own clock, so the measured time can
    // come out below 0.2 s.
    const double waited = waitUntilFinished(*sound);
    EXPECT_TRUE(sound->isFinished());
    // Never before its length; later only by what the machine's load holds it back.
    EXPECT_GT(waited, 0.12);
    EXPECT_LT(waited, 10.0);
    EXPECT_EQ(sound->getPlayPosition(), 200);
    EXPECT_FALSE(mpDevice->isCurrentlyPlaying(mShort));
}

TEST_P(SoundDeviceTest, PausedAndLoopedSoundsDoNotFinishUntilStopped)
{
    SoundEngine::SoundPtr paused = mpDevice->play2D(mShort, false, true, true);
    SoundEngine::SoundPtr looped = mpDevice->play3D(mShort, SoundEngine::Vec3(), true, false, true);
    ASSERT_TRUE(paused && looped);
    // Longer than the 200 ms file: a sound that was neither paused nor looped would normally have
    // ended by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    EXPECT_FALSE(paused->isFinished());
    EXPECT_EQ(paused->getPlayPosition(), 0);
    EXPECT_FALSE(looped->isFinished());
    EXPECT_LT(looped->getPlayPosition(), 200);

    looped->stop();
    EXPECT_TRUE(looped->isFinished());
    paused->setPaused(false);
    waitUntilFinished(*paused);
    EXPECT_TRUE(paused->isFinished());
}

TEST_P(SoundDeviceTest, VolumesAndMissingFiles)
{
    mpDevice->setSoundVolume(0.25f);
    EXPECT_FLOAT_EQ(mpDevice->getSoundVolume(), 0.25f);
    // Looped, so the sound cannot run out while its volume is set and read.
    SoundEngine::SoundPtr sound = mpDevice->play2D(mShort, true, false, true);
    ASSERT_TRUE(sound);
    sound->setVolume(0.5f);
    EXPECT_FLOAT_EQ(sound->getVolume(), 0.5f);
    EXPECT_FALSE(mpDevice->play2D(mDir + "/missing.wav", false, false, true));
}

// The last argument makes the device's name part of the test name, which is why the names are
// unique and use just letters and underscores.
INSTANTIATE_TEST_SUITE_P(Devices, SoundDeviceTest,
                         ::testing::Values(DeviceKind{"silent", []() { return SoundEngine::createSilent(); }},
                                           DeviceKind{"openal_null", openNullOpenAl}),
                         [](const ::testing::TestParamInfo<DeviceKind>& info) { return info.param.name; });

TEST(SoundDevice, TheNullOutputIsARealOpenAlDevice)
{
    std::unique_ptr<SoundEngine::Device> device = openNullOpenAl();
    EXPECT_EQ(device->getDriverName().compare(0, 7, "OpenAL "), 0) << device->getDriverName();
    EXPECT_TRUE(device->isMultiThreaded());
}

} // namespace
