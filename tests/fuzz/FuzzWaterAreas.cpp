// The water file "<scenario>.water" of a farm: every pond it keeps has a field set, a plain model name and an
// outline the fish can be kept inside.

#include "game/content/WaterArea.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // No scratch file is needed here: the reader takes the text from memory, with its length, so
    // zero bytes inside the input reach it too.
    FuzzSupport::init();
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzSupport::expectUsedOrRefused([&] {
        const std::vector<Game::WaterAreaDefinition> ponds = Game::readWaterAreaFile(text, "fuzz.water");
        // The checks below run only when the reader has returned. A broken rule aborts through
        // findingIf instead of throwing, so it cannot pass for an accepted refusal.
        FuzzSupport::findingIf(ponds.size() > Game::kMaxWaterAreas,
                               "more water areas were kept than the reader allows");
        for (const Game::WaterAreaDefinition& pond : ponds)
        {
            FuzzSupport::findingIf(pond.fieldSet < 0 || pond.fieldSet > 9, "a water area's field set is not a digit");
            // Both kinds of separator are looked for, so "a/b" and "a\b" are findings just as an
            // empty name is.
            FuzzSupport::findingIf(pond.modelName.empty() || pond.modelName.find('/') != std::string::npos ||
                                       pond.modelName.find('\\') != std::string::npos,
                                   "a water area's model name is empty or a path");
            // An empty outline is accepted, as is one of 3 points up to the limit; only 1 or 2
            // points, or too many, are findings.
            FuzzSupport::findingIf(pond.outline.size() == 1 || pond.outline.size() == 2 ||
                                       pond.outline.size() > Game::kMaxWaterOutlinePoints,
                                   "a water outline that encloses nothing or is too long was kept");
            // The finiteness test has to stand beside the range test: a NaN compares false with
            // any limit and would slip through the range test alone.
            for (const Ogre::Vector2& point : pond.outline)
                FuzzSupport::findingIf(!std::isfinite(point.x) || !std::isfinite(point.y) ||
                                           std::fabs(point.x) > Game::kMaxWaterCoordinate ||
                                           std::fabs(point.y) > Game::kMaxWaterCoordinate,
                                       "a water outline point out of range was kept");
        }
    });
    return 0;
}
