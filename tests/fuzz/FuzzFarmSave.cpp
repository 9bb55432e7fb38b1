// The saved farm: the whole text archive read over the first story
// scenario's farm, built afresh for every input on the engine without a
// window, as the play state builds it before a load. The load must take the
// save or refuse it; a farm that took it then runs a few steps and frames,
// and every farm, refused or not, is deleted before the next input comes.

#include "game/play/Farm.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/game/play/FarmFixture.h"

#include <sstream>
#include <string>

namespace FarmSaveFuzz
{

/// The farm tests' engine, data and builder, set up once for the process and never torn down.
class FarmBench : public PlayTest::FarmScene
{
public:
    FarmBench()
    {
        SetUp();
        mSettings = settings();
    }
    void TestBody() override {}

    /** The scenario's farm as built for a load, on a new scene as the play
        state clears it between plays; the farm before is deleted first. */
    Game::Farm& freshFarm()
    {
        mpFarm.reset();
        executor.calls.clear();
        mpBuilder.reset();
        // The effects' nodes go with the scene.
        mpEffects->destroyAllEffects();
        mpHost.reset();
        OrvalenTest::clearScenes();
        mScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        mSettings.sceneManager = mScene;
        mpBuilder.reset(new Game::FarmBuilder(&ui, mSettings));
        return build("greenvale_1");
    }

private:
    Game::FarmBuildSettings mSettings; ///< one user folder for the whole run
};

/// Steps of play that a farm which took the save runs.
const int kStepsAfterLoad = 25;

} // namespace FarmSaveFuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The farm tests' set-up makes the process's log; the support's quiet one stands back.
    static FarmSaveFuzz::FarmBench* sBench = new FarmSaveFuzz::FarmBench;
    FuzzSupport::init();
    Game::Farm& farm = sBench->freshFarm();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    FuzzSupport::expectUsedOrRefused([&] {
        farm.load(in);
        for (int step = 0; step < FarmSaveFuzz::kStepsAfterLoad; ++step)
        {
            farm.step();
            farm.update(Game::Farm::kStepSeconds);
        }
        std::ostringstream out;
        farm.save(out);
    });
    return 0;
}
