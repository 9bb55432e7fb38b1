// Replay archives below the user folder's "replays/". A loaded replay is
// played to its end through the input wrapper, as the main loop plays it.

#include "game/core/Input.h"
#include "game/core/ReplayManager.h"
#include "tests/fuzz/FuzzSupport.h"

#include <string>

namespace
{

/// Hears the played events and reads them as a user of the input would.
class Ear : public OIS::KeyListener, public OIS::MouseListener
{
public:
    bool keyPressed(const OIS::KeyEvent& arg) override { return arg.key != OIS::KC_UNASSIGNED; }
    bool keyReleased(const OIS::KeyEvent& arg) override { return arg.key != OIS::KC_UNASSIGNED; }
    bool mouseMoved(const OIS::MouseEvent& arg) override { return read(arg.state); }
    bool mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID) override { return read(arg.state); }
    bool mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID) override { return read(arg.state); }

private:
    static bool read(const OIS::MouseState& state)
    {
        return static_cast<float>(state.X.abs) / static_cast<float>(state.width - 1) >= 0.0f ||
               static_cast<float>(state.Y.abs) / static_cast<float>(state.height - 1) >= 0.0f;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string path = FuzzSupport::writeScratchFile("replay", data, size);
    const std::string folder = path.substr(0, path.size() - std::string("replay").size());
    FuzzSupport::expectUsedOrRefused([&] {
        Game::Input input;
        Ear ear;
        input.addKeyListener(&ear);
        input.addMouseListener(&ear);
        Game::ReplayManager replays(input, folder);
        replays.loadReplay("replay");
        replays.startReplay();
        float played = 0.0f;
        int waits = 0;
        while (replays.isPlaying())
        {
            played += replays.filterFrameTime(0.04f);
            replays.seeBackgroundDone(true, [&waits] { ++waits; });
        }
        (void)waits;
        (void)played;
        input.removeKeyListener(&ear);
        input.removeMouseListener(&ear);
    });
    return 0;
}
