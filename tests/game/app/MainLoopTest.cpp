/*
 * Tests single passes of the main loop through a step object that writes the work asked of it into
 * a journal. A test sets the flags the pass asks about, runs one or more passes and compares the
 * journal with the expected order. Flags and journal carry over from pass to pass, so several
 * tests clear the journal in between to look at one pass alone.
 */
#include "game/app/MainLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/// Steps that write down what the pass asks of them.
class JournalSteps : public Game::MainLoopSteps
{
public:
    // These flags answer the pass's questions. The queries leave no journal entry, so the journal
    // shows only the work that followed from them.
    bool quit = false;
    bool deviceLost = false;
    bool clipRequest = false;
    bool focused = true;
    // Kept different from filteredTime so that the journal tells which of the two a step was
    // given.
    float frameTime = 0.05f;         ///< what the wait measures
    float filteredTime = 0.04f;      ///< what the replay manager makes of it
    std::function<void()> onCapture; ///< what a key listener does during the capture
    std::vector<std::string> journal;

    bool isQuitRequested() const override { return quit; }
    bool isDeviceLost() const override { return deviceLost; }
    // Reading the request also clears it, so it is handed out once, whatever the pass then does
    // with it.
    bool takeClipCursorRequest() override
    {
        const bool requested = clipRequest;
        clipRequest = false;
        return requested;
    }
    bool hasInputFocus() const override { return focused; }
    void clipCursor() override { journal.push_back("clip"); }
    void pumpMessages() override { journal.push_back("pump"); }
    void idle() override { journal.push_back("idle"); }
    float waitForFrame() override
    {
        journal.push_back("wait");
        return frameTime;
    }
    float filterFrameTime(float dt) override
    {
        note("filter", dt);
        return filteredTime;
    }
    void captureInput() override
    {
        journal.push_back("capture");
        // Runs in the middle of the pass, which lets a test change a flag after the pass has
        // already checked it.
        if (onCapture)
            onCapture();
    }
    void updateRun(float dt) override { note("run", dt); }
    void updateSound(float dt) override { note("sound", dt); }
    void updateFaders(float dt) override { note("faders", dt); }
    void updateOcclusion(float dt) override { note("occlusion", dt); }
    void updateAnimables(float dt) override { note("animables", dt); }
    void firePreFrame(float dt) override { note("preFrame", dt); }
    void renderFrame() override { journal.push_back("render"); }
    void firePostFrame(float dt) override { note("postFrame", dt); }

private:
    // Default stream formatting turns 0.04f into "0.04", giving entries such as "run 0.04" that
    // the expected journals match as exact text.
    void note(const char* step, float dt)
    {
        std::ostringstream text;
        text << step << ' ' << dt;
        journal.push_back(text.str());
    }
};

typedef std::vector<std::string> Journal;

// Every step after the replay manager runs on its frame time.
const Journal kFullPass = {"pump",           "wait",          "filter 0.05", "capture",
                           "run 0.04",       "sound 0.04",    "faders 0.04", "occlusion 0.04",
                           "animables 0.04", "preFrame 0.04", "render",      "postFrame 0.04"};

TEST(MainLoop, PassRunsEveryStepInOrderWithOneFrameTime)
{
    JournalSteps steps;
    EXPECT_TRUE(Game::runMainLoopPass(steps));
    EXPECT_EQ(steps.journal, kFullPass);
}

TEST(MainLoop, ClipRequestIsServedOnceBeforeTheMessages)
{
    JournalSteps steps;
    steps.clipRequest = true;
    Game::runMainLoopPass(steps);
    Journal expected = kFullPass;
    expected.insert(expected.begin(), "clip");
    EXPECT_EQ(steps.journal, expected);

    steps.journal.clear();
    Game::runMainLoopPass(steps);
    EXPECT_EQ(steps.journal, kFullPass);
}

TEST(MainLoop, CursorIsClippedOnlyWhileTheWindowHasTheFocus)
{
    // A request made while another window has the focus (the window was
    // moved, or the first frame came before the focus) is dropped; the
    // focus coming back asks again.
    JournalSteps steps;
    steps.focused = false;
    steps.clipRequest = true;
    Game::runMainLoopPass(steps);
    EXPECT_EQ(steps.journal, kFullPass);
    // The request was taken although no clip followed, which is why the next pass, with the focus
    // back, does not clip either.
    EXPECT_FALSE(steps.clipRequest);

    steps.focused = true;
    steps.journal.clear();
    Game::runMainLoopPass(steps);
    EXPECT_EQ(steps.journal, kFullPass);

    steps.clipRequest = true;
    steps.journal.clear();
    Game::runMainLoopPass(steps);
    EXPECT_EQ(steps.journal.front(), "clip");
}

TEST(MainLoop, QuitStopsBeforeAnyWork)
{
    JournalSteps steps;
    steps.quit = true;
    steps.clipRequest = true;
    // Quit is checked ahead of everything else: even the pending clip request leaves no entry, and
    // false tells the caller to end the loop.
    EXPECT_FALSE(Game::runMainLoopPass(steps));
    EXPECT_TRUE(steps.journal.empty());
}

TEST(MainLoop, QuitDuringInputFinishesThePassThenEnds)
{
    JournalSteps steps;
    // Capture is the fourth of twelve steps. The other eight still run and the pass returns true;
    // only the next pass sees the flag and returns false.
    steps.onCapture = [&steps] { steps.quit = true; };
    EXPECT_TRUE(Game::runMainLoopPass(steps));
    EXPECT_EQ(steps.journal, kFullPass);
    EXPECT_FALSE(Game::runMainLoopPass(steps));
    // The journal was not cleared, so an unchanged size shows that the second pass did no work.
    EXPECT_EQ(steps.journal.size(), kFullPass.size());
}

TEST(MainLoop, LostDeviceOnlyKeepsTheWindowAliveUntilRestored)
{
    JournalSteps steps;
    steps.deviceLost = true;
    steps.clipRequest = true;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Game::runMainLoopPass(steps));
    // A lost device still returns true, so the loop goes on, but each pass only pumps messages and
    // idles, with no wait, input or rendering. The clip request is not even taken, since taking it
    // would clear it before the device is back.
    EXPECT_EQ(steps.journal, (Journal{"pump", "idle", "pump", "idle", "pump", "idle"}));

    // The window can still be closed meanwhile.
    steps.quit = true;
    // Quit wins over the lost device, which on its own would have returned true.
    EXPECT_FALSE(Game::runMainLoopPass(steps));
    // Withdrawn so that the pass below can run in full once the device is back.
    steps.quit = false;

    // Restored: the clip request has waited for it.
    steps.deviceLost = false;
    steps.journal.clear();
    Game::runMainLoopPass(steps);
    Journal expected = kFullPass;
    expected.insert(expected.begin(), "clip");
    EXPECT_EQ(steps.journal, expected);
}

} // namespace
