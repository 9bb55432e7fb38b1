#include "game/present/SoundManager.h"

#include "game/core/AppConfig.h"
#include "qor/QorLog.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/SoundFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace
{

using Game::SoundManager;
using Game::SoundPlayback;

/// Hears finished playbacks; may act inside the call.
class FinishedJournal : public Game::SoundEventsListener
{
public:
    std::vector<std::string> names;
    std::function<void(SoundPlayback*)> onFinished;

    void onPlaybackFinished(SoundPlayback* playback) override
    {
        names.push_back(playback->getName());
        if (onFinished)
            onFinished(playback);
    }
};

/// A sound manager on a silent device whose clock the test moves, over a
/// data folder with a 10 s and a 1 s sound.
class SoundManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDataPath = OrvalenTest::makeTempDir("sounds") + "/";
        mkdir((mDataPath + "sounds").c_str(), 0755);
        mkdir((mDataPath + "sounds/ui").c_str(), 0755);
        OrvalenTest::writeSilentWav(mDataPath + "sounds/ui/theme.wav", 10000);
        OrvalenTest::writeSilentWav(mDataPath + "sounds/ui/click.wav", 1000);
        mLogPath = mDataPath + "Run.log";
        mpLog.reset(new QOR::Log(mLogPath.c_str()));
        mConfig.setVolume(40);
        mManager.init(mConfig, mDataPath, SoundEngine::createSilent([this]() { return mNow; }));
        mManager.addListener(&mJournal);
    }

    /// One frame: the device's clock runs on by dt, then the manager updates.
    void frame(float dt)
    {
        mNow += dt;
        mManager.update(dt);
    }

    std::vector<std::string> logLines() const { return OrvalenTest::readLines(mLogPath); }
    bool logHas(const std::string& text) const
    {
        for (const std::string& line : logLines())
        {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
    const SoundPlayback* playback(std::size_t index) const
    {
        const std::vector<const SoundPlayback*> all = mManager.getPlaybacks();
        return index < all.size() ? all[index] : nullptr;
    }

    double mNow = 0.0;
    std::string mDataPath;
    std::string mLogPath;
    std::unique_ptr<QOR::Log> mpLog;
    Game::AppConfig mConfig;
    SoundManager mManager;
    FinishedJournal mJournal;
};

TEST_F(SoundManagerTest, StartsWithTheConfiguredVolumeAndLogsTheDevice)
{
    EXPECT_TRUE(mManager.isEnabled());
    EXPECT_FLOAT_EQ(mManager.getDevice()->getSoundVolume(), 0.4f);
    EXPECT_TRUE(logHas("Sound engine initialized: silent"));
    EXPECT_TRUE(logHas("Sound engine in single-threaded mode"));
    mManager.setVolume(0);
    EXPECT_FLOAT_EQ(mManager.getDevice()->getSoundVolume(), 0.0f);
    mManager.setVolume(100);
    EXPECT_FLOAT_EQ(mManager.getDevice()->getSoundVolume(), 1.0f);
}

TEST_F(SoundManagerTest, MusicFadesInByPositionAndOutByTheClockBeforeItsEnd)
{
    mManager.startPlayback("ui\\theme.wav", 2.0f, false);
    ASSERT_TRUE(playback(0));
    EXPECT_EQ(playback(0)->getState(), SoundPlayback::PS_NOT_STARTED);

    // The first update starts it silently; then the volume follows the play position.
    const float fadeIn[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (float expected : fadeIn)
    {
        frame(0.5f);
        ASSERT_TRUE(playback(0) && playback(0)->getSound());
        EXPECT_FLOAT_EQ(playback(0)->getSound()->getVolume(), expected) << "at clock " << mManager.getClock();
    }
    EXPECT_EQ(playback(0)->getState(), SoundPlayback::PS_PLAYING);

    // Played 2.5 s; the fade-out starts once fade time + position reaches 10 s.
    while (playback(0)->getState() == SoundPlayback::PS_PLAYING)
        frame(0.5f);
    EXPECT_FLOAT_EQ(playback(0)->getPlayPositionSeconds(), 8.0f);
    const float fadeOut[] = {0.75f, 0.5f, 0.25f};
    for (float expected : fadeOut)
    {
        frame(0.5f);
        ASSERT_TRUE(playback(0));
        EXPECT_FLOAT_EQ(playback(0)->getSound()->getVolume(), expected);
    }
    EXPECT_TRUE(mJournal.names.empty());
    frame(0.5f); // the fade ends with the sound
    EXPECT_EQ(mJournal.names, std::vector<std::string>{"ui\\theme.wav"});
    EXPECT_TRUE(mManager.getPlaybacks().empty());
}

TEST_F(SoundManagerTest, LoopedMusicPlaysUntilStoppedAndTheEndIsAnnouncedNextUpdate)
{
    mManager.startPlayback("ui/click.wav", 0.5f, true);
    for (int i = 0; i < 40; ++i)
        frame(0.25f);
    ASSERT_TRUE(playback(0));
    EXPECT_EQ(playback(0)->getState(), SoundPlayback::PS_PLAYING);

    mManager.stopPlayback("ui/click.wav", 0.0f);
    EXPECT_TRUE(playback(0)->isFinished());
    EXPECT_TRUE(mJournal.names.empty());
    frame(0.25f);
    EXPECT_EQ(mJournal.names.size(), 1u);
    EXPECT_TRUE(mManager.getPlaybacks().empty());
}

TEST_F(SoundManagerTest, StopAffectsTheFirstOfTwoWithOneNameAndFadesByTheClock)
{
    mManager.startPlayback("ui/click.wav", 0.0f, true);
    mManager.startPlayback("ui/click.wav", 0.0f, true);
    frame(0.1f);
    mManager.stopPlayback("ui/click.wav", 1.0f);
    EXPECT_EQ(playback(0)->getState(), SoundPlayback::PS_FADING_OUT);
    EXPECT_EQ(playback(1)->getState(), SoundPlayback::PS_PLAYING);
    frame(0.5f); // the fade-out starts by this clock
    frame(0.5f);
    EXPECT_EQ(mJournal.names.size(), 0u);
    frame(0.6f);
    EXPECT_EQ(mJournal.names.size(), 1u);
    ASSERT_EQ(mManager.getPlaybacks().size(), 1u);
    mManager.stopAllPlaybacks(0.0f);
    frame(0.1f);
    EXPECT_TRUE(mManager.getPlaybacks().empty());
}

TEST_F(SoundManagerTest, StopInTheFrameOfTheStartKeepsTheMusicFromStarting)
{
    mManager.startPlayback("ui/theme.wav", 1.0f, true);
    mManager.stopPlayback("ui/theme.wav", 1.0f);
    frame(0.1f);
    EXPECT_FALSE(mManager.isPlaying("ui/theme.wav"));
    EXPECT_EQ(mJournal.names, std::vector<std::string>{"ui/theme.wav"});
    EXPECT_TRUE(mManager.getPlaybacks().empty());
}

TEST_F(SoundManagerTest, AMissingFileIsLoggedAnnouncedAndRemoved)
{
    mManager.startPlayback("ui/nothing.ogg", 1.0f, false);
    frame(0.1f);
    EXPECT_TRUE(logHas("Failed to play sound: ui/nothing.ogg"));
    EXPECT_EQ(mJournal.names, std::vector<std::string>{"ui/nothing.ogg"});
    EXPECT_TRUE(mManager.getPlaybacks().empty());
    EXPECT_FALSE(mManager.play3D("fx/nothing.ogg", Ogre::Vector3::ZERO, false));
    mManager.play2D("ui/nothing.ogg"); // silent failure
}

TEST_F(SoundManagerTest, ListenersMayStartStopAndLeaveWhileHearingOfAnEnd)
{
    FinishedJournal second;
    mManager.addListener(&second);
    mJournal.onFinished = [this, &second](SoundPlayback*) {
        mManager.removeListener(&mJournal);
        mManager.removeListener(&second);
        mManager.stopPlayback("ui/click.wav", 0.0f); // the next one of that name
        mManager.startPlayback("ui/theme.wav", 0.0f, false);
    };
    mManager.startPlayback("ui/click.wav", 0.0f, false);
    mManager.startPlayback("ui/click.wav", 0.0f, true);
    frame(0.1f);
    frame(1.0f); // the first ends; the listener stops the second, which ends in the same walk
    EXPECT_EQ(mJournal.names.size(), 1u) << "gone before the second end";
    EXPECT_TRUE(second.names.empty()) << "removed before its turn";
    ASSERT_EQ(mManager.getPlaybacks().size(), 1u);
    EXPECT_EQ(playback(0)->getName(), "ui/theme.wav");
    EXPECT_EQ(playback(0)->getState(), SoundPlayback::PS_NOT_STARTED);
    frame(0.1f);
    ASSERT_EQ(mManager.getPlaybacks().size(), 1u);
    EXPECT_EQ(playback(0)->getState(), SoundPlayback::PS_PLAYING);
}

TEST_F(SoundManagerTest, SoundsIn3DPlayOnTheGround)
{
    SoundEngine::SoundPtr sound = mManager.play3D("ui/click.wav", Ogre::Vector3(1.0f, 10.0f, 2.0f), false);
    ASSERT_TRUE(sound);
    EXPECT_FLOAT_EQ(sound->getPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(sound->getPosition().y, 0.0f);
    EXPECT_FLOAT_EQ(sound->getPosition().z, 2.0f);
    EXPECT_TRUE(mManager.isPlaying("ui/click.wav"));
    SoundEngine::SoundPtr tracked = mManager.play2DTracked("ui/theme.wav", true, true);
    ASSERT_TRUE(tracked);
    EXPECT_TRUE(tracked->isPaused());
}

TEST(SoundManager, WithoutADeviceEverythingIsQuietAndTheClockStands)
{
    const std::string dir = OrvalenTest::makeTempDir("nosound") + "/";
    OrvalenTest::writeSilentWav(dir + "a.wav", 100);
    Game::AppConfig config;
    SoundManager manager;
    manager.init(config, dir, std::unique_ptr<SoundEngine::Device>());
    EXPECT_FALSE(manager.isEnabled());
    manager.startPlayback("a.wav", 1.0f, true);
    manager.update(1.0f);
    EXPECT_EQ(manager.getClock(), 0.0f);
    EXPECT_TRUE(manager.getPlaybacks().empty());
    EXPECT_FALSE(manager.play2DTracked("a.wav", false, false));
    EXPECT_FALSE(manager.isPlaying("a.wav"));
}

// A device that can't tell positions or lengths, and hears where the listener goes.

class UnknownTimeSound : public SoundEngine::Sound
{
public:
    void setPaused(bool paused) override { mPaused = paused; }
    bool isPaused() const override { return mPaused; }
    void stop() override { mStopped = true; }
    void setVolume(float volume) override { mVolume = volume; }
    float getVolume() const override { return mVolume; }
    bool isFinished() const override { return mStopped; }
    long getPlayPosition() const override { return -1; }
    long getPlayLength() const override { return -1; }
    SoundEngine::Vec3 getPosition() const override { return SoundEngine::Vec3(); }
    void setPosition(const SoundEngine::Vec3&) override {}

private:
    bool mPaused = false;
    bool mStopped = false;
    float mVolume = 1.0f;
};

class UnknownTimeDevice : public SoundEngine::Device
{
public:
    SoundEngine::Vec3 listener;
    SoundEngine::Vec3 look;

    std::string getDriverName() const override { return "unknown-time"; }
    bool isMultiThreaded() const override { return false; }
    void setRolloffFactor(float) override {}
    void setSoundVolume(float) override {}
    float getSoundVolume() const override { return 1.0f; }
    SoundEngine::SoundPtr play2D(const std::string&, bool, bool, bool) override
    {
        return std::make_shared<UnknownTimeSound>();
    }
    SoundEngine::SoundPtr play3D(const std::string&, const SoundEngine::Vec3&, bool, bool, bool) override
    {
        return std::make_shared<UnknownTimeSound>();
    }
    void setListenerPosition(const SoundEngine::Vec3& position, const SoundEngine::Vec3& direction,
                             const SoundEngine::Vec3&, const SoundEngine::Vec3&) override
    {
        listener = position;
        look = direction;
    }
    bool isCurrentlyPlaying(const std::string&) override { return false; }
};

class FixedView : public Game::SoundListenerView
{
public:
    Ogre::Vector3 getLookAtPoint() const override { return Ogre::Vector3(7.0f, 0.0f, -3.0f); }
    Ogre::Vector3 getHorizontalDirection() const override { return Ogre::Vector3(0.0f, 0.0f, 1.0f); }
};

TEST_F(SoundManagerTest, MusicOfUnknownLengthFadesInByTheClockAndNeverFadesOutByItself)
{
    UnknownTimeDevice* device = new UnknownTimeDevice();
    SoundManager manager;
    manager.init(mConfig, mDataPath, std::unique_ptr<SoundEngine::Device>(device));
    FixedView view;
    manager.setListenerView(&view);
    manager.startPlayback("ui/stream.ogg", 1.0f, false);
    manager.update(0.5f);
    EXPECT_FLOAT_EQ(device->listener.x, 7.0f);
    EXPECT_FLOAT_EQ(device->look.z, 1.0f);
    ASSERT_EQ(manager.getPlaybacks().size(), 1u);
    const SoundPlayback* music = manager.getPlaybacks()[0];
    EXPECT_EQ(music->getPlayPositionSeconds(), 0.0f);
    manager.update(0.5f);
    EXPECT_FLOAT_EQ(music->getSound()->getVolume(), 0.5f);
    for (int i = 0; i < 100; ++i)
        manager.update(0.5f);
    EXPECT_EQ(music->getState(), SoundPlayback::PS_PLAYING);
    EXPECT_FLOAT_EQ(music->getSound()->getVolume(), 1.0f);
    EXPECT_TRUE(logHas("sample: ui/stream.ogg"));
    EXPECT_TRUE(logHas("getPlayLength -1"));
}

// init opens the system's device on a worker thread (here OpenAL's null
// output, which needs no speakers), at once or when asked later. Whether a
// call needs the device first or the frames run until it has opened, the
// manager ends up on it with the configured volume, tells the log once, and
// plays what was asked for. A device left for later is not opened by the
// frames alone.
struct DeviceTakeOver
{
    const char* how;
    bool framesFirst; ///< updates run until the device is taken over, before any call needs it
    bool later;       ///< init leaves the opening for later
};

void PrintTo(const DeviceTakeOver& takeOver, std::ostream* out)
{
    *out << takeOver.how;
}

class SoundManagerOpeningTest : public SoundManagerTest, public ::testing::WithParamInterface<DeviceTakeOver>
{
protected:
    void SetUp() override
    {
        SoundManagerTest::SetUp();
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    void TearDown() override { unsetenv("ALSOFT_DRIVERS"); }

    int logCount(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : logLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
};

TEST_P(SoundManagerOpeningTest, TakesTheOpenedDeviceOverWithoutLosingASound)
{
    SoundManager manager;
    manager.init(mConfig, mDataPath, GetParam().later ? SoundManager::O_LATER : SoundManager::O_NOW);
    if (GetParam().later)
    {
        for (int frame = 0; frame < 50; ++frame)
        {
            manager.update(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(manager.isEnabled()) << "the frames opened a device left for later";
        EXPECT_EQ(logCount("Sound engine initialized: OpenAL"), 0);
        if (GetParam().framesFirst)
            manager.openDevice();
    }
    if (GetParam().framesFirst)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!manager.isEnabled() && std::chrono::steady_clock::now() < giveUp)
        {
            manager.update(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(manager.isEnabled()) << "the frames never took the device over";
        EXPECT_FLOAT_EQ(manager.getClock(), 0.01f) << "only the frame that took the device over counts";
    }
    SoundEngine::SoundPtr click = manager.play2DTracked("ui/click.wav", false, false);
    EXPECT_TRUE(click);
    manager.awaitDevice(); // nothing left to wait for
    ASSERT_TRUE(manager.isEnabled());
    ASSERT_TRUE(manager.getDevice());
    EXPECT_EQ(manager.getDevice()->getDriverName().compare(0, 7, "OpenAL "), 0) << manager.getDevice()->getDriverName();
    EXPECT_FLOAT_EQ(manager.getDevice()->getSoundVolume(), 0.4f);
    EXPECT_EQ(logCount("Sound engine initialized: OpenAL"), 1);
    EXPECT_EQ(logCount("Sound engine in multi-threaded mode"), 1);
}

// The farm's start asks for its season's music before the window shows the
// farm: that neither opens the device left for later nor waits for it, and
// the music plays once the device is in.
TEST_F(SoundManagerOpeningTest, MusicAskedForBeforeTheDeviceWaitsForItWithoutOpeningIt)
{
    SoundManager manager;
    manager.init(mConfig, mDataPath, SoundManager::O_LATER);
    manager.startPlayback("ui/theme.wav", 1.0f, false);
    EXPECT_FALSE(manager.isEnabled()) << "asking for music opened the device";
    manager.update(0.01f);
    ASSERT_EQ(manager.getPlaybacks().size(), 1u);
    EXPECT_EQ(manager.getPlaybacks()[0]->getState(), SoundPlayback::PS_NOT_STARTED);
    EXPECT_EQ(manager.getClock(), 0.0f);

    manager.openDevice();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!manager.isEnabled() && std::chrono::steady_clock::now() < giveUp)
    {
        manager.update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(manager.isEnabled());
    ASSERT_EQ(manager.getPlaybacks().size(), 1u);
    EXPECT_NE(manager.getPlaybacks()[0]->getState(), SoundPlayback::PS_NOT_STARTED);
    EXPECT_TRUE(manager.getPlaybacks()[0]->getSound());
}

INSTANTIATE_TEST_SUITE_P(SoundManager, SoundManagerOpeningTest,
                         ::testing::Values(DeviceTakeOver{"aCallWaitsForIt", false, false},
                                           DeviceTakeOver{"theFramesTakeItOnceOpen", true, false},
                                           DeviceTakeOver{"aCallOpensOneLeftForLater", false, true},
                                           DeviceTakeOver{"theFramesTakeOneLeftForLaterOnceAsked", true, true}),
                         [](const ::testing::TestParamInfo<DeviceTakeOver>& info) {
                             return std::string(info.param.how);
                         });

} // namespace
