// The saved farm: the text archive read over the farm of the bundled
// scenario that the input's first line names (a story scenario, or a
// sandbox built from fixed choices; without such a line the whole input is
// read over the first story scenario's farm), built afresh for every input
// on the engine without a window, as the play state builds it before a
// load, on the design the game loads (the park templates included). The
// load must take the save or refuse it; a farm that took it then runs a few
// steps and frames (its animated objects too), and every farm, refused or not, is deleted before the
// next input comes. Replayed as a test, a stored save of a bundled scenario
// ("<scenario>_<state>") must load.

#include "game/core/GameplayHub.h"
#include "game/play/Farm.h"
#include "tests/fuzz/FuzzDriver.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/game/play/FarmFixture.h"
#include "tests/game/play/SavedFarmSeeds.h"
#include "tests/support/OgreTestEnv.h"

#include <cstdio>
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
        mData.loadParks(OrvalenTest::dataDir() + "/scripts/game/parks.xml");
    }
    void TestBody() override {}
    using FarmScene::freshFarm;
};

/// Steps of play that a farm which took the save runs.
const int kStepsAfterLoad = 25;

} // namespace FarmSaveFuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The farm tests' set-up makes the process's log; the support's quiet one stands back.
    static FarmSaveFuzz::FarmBench* sBench = new FarmSaveFuzz::FarmBench;
    FuzzSupport::init();
    const PlayTest::SavedFarmSeed seed =
        PlayTest::readSavedFarmSeed(std::string(reinterpret_cast<const char*>(data), size));
    Game::Farm& farm = sBench->freshFarm(seed.scenario);
    std::istringstream in(seed.archive);
    const bool mustLoad = PlayTest::isStoredSaveName(FuzzDriver::currentCaseName());
    FuzzSupport::expectUsedOrRefused([&] {
        try
        {
            farm.load(in);
        }
        catch (const QOR::Exception& e)
        {
            if (mustLoad)
            {
                std::fprintf(stderr, "%s\n", e.what());
                FuzzSupport::finding("a stored save of a bundled scenario is refused");
            }
            throw;
        }
        for (int step = 0; step < FarmSaveFuzz::kStepsAfterLoad; ++step)
        {
            farm.step();
            farm.update(Game::Farm::kStepSeconds);
            // The contents, trees and crops run as the main loop's animated objects, not in the farm's update.
            Game::GameplayHub::single().updateAnimables(Game::Farm::kStepSeconds);
        }
        std::ostringstream out;
        farm.save(out);
    });
    return 0;
}
