// The flower-bed file "<scenario>.flowers" of a farm, with the spot grid laid out over every bed it keeps.

#include "game/content/FlowerBedFactory.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzSupport::expectUsedOrRefused([&] {
        const std::vector<Game::FlowerBedDefinition> beds = Game::readFlowerBedFile(text, "fuzz.flowers");
        for (const Game::FlowerBedDefinition& bed : beds)
        {
            if (!(bed.stepX > 0.0f) || !(bed.stepY > 0.0f) || bed.polygons.empty())
                FuzzSupport::finding("a flower bed without positive steps or without a polygon was kept");
            // Laying the grid out must end, with spots that the tools can reach.
            const Game::FlowerBedLayout layout = Game::layoutFlowerBed(bed);
            if (layout.columns > Game::kMaxFlowerBedGridLines + 1 || layout.rows > Game::kMaxFlowerBedGridLines + 1)
                FuzzSupport::finding("a flower bed's grid is larger than the reader allows");
            for (const Game::FlowerBedLayout::Spot& spot : layout.spots)
                if (!std::isfinite(spot.position.x) || !std::isfinite(spot.position.y))
                    FuzzSupport::finding("a flower spot that is not finite was laid out");
            if (!std::isfinite(layout.centre.x) || !std::isfinite(layout.centre.y) || !std::isfinite(layout.radiusSq))
                FuzzSupport::finding("a flower bed's centre that is not finite was laid out");
        }
    });
    return 0;
}
