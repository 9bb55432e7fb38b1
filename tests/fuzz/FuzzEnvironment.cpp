// The environment file "scripts/game/scenarios/environment.xml": sun colour animations and cloud settings.

#include "game/terrain/Environment.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Parses the input as environment definitions and checks what the reader kept: the required names
// are present, each sun animation has finite, strictly rising key times and colours within 0 to 1,
// and each cloud entry has usable numbers and a texture. A broken rule is reported as a finding,
// while a file the reader refuses is an accepted outcome.
bool inUnitRange(const Ogre::ColourValue& colour)
{
    for (float part : {colour.r, colour.g, colour.b, colour.a})
    {
        // Written as a negated range test so that NaN, which fails both comparisons, is rejected
        // too.
        if (!(part >= 0.0f && part <= 1.0f))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzSupport::expectUsedOrRefused([&] {
        Game::EnvironmentDefinitions definitions;
        definitions.loadFromText(text, "fuzz/environment.xml");
        // What the seasons ask for is there, and the sun divides by no empty span of time.
        for (const std::string& name : Game::EnvironmentDefinitions::kRequiredSunAnimations)
            FuzzSupport::findingIf(!definitions.hasSunColorAnimation(name), "a required sun animation is missing");
        for (const std::string& name : Game::EnvironmentDefinitions::kRequiredClouds)
            FuzzSupport::findingIf(!definitions.hasCloudsInfo(name), "required clouds are missing");
        for (const auto& entry : definitions.getSunColorAnimations())
        {
            const std::vector<Game::SunColorKeyFrame>& keys = entry.second->mKeyFrames;
            FuzzSupport::findingIf(keys.empty(), "a sun animation without key frames was kept");
            for (size_t i = 0; i < keys.size(); ++i)
            {
                FuzzSupport::findingIf(!std::isfinite(keys[i].time), "a key time that is not finite was kept");
                // The first key has no predecessor to compare with. Equal times count as a finding
                // as well: keys at 0.5 and 0.5 would leave a span of 0 to divide by.
                FuzzSupport::findingIf(i > 0 && !(keys[i].time > keys[i - 1].time),
                                       "key times that do not rise were kept");
                FuzzSupport::findingIf(!inUnitRange(keys[i].ambient) || !inUnitRange(keys[i].sun),
                                       "a colour outside 0 to 1 was kept");
            }
        }
        for (const auto& entry : definitions.getCloudsInfos())
        {
            const Game::CloudsInfo& clouds = *entry.second;
            // A speed of 0 passes, whereas the texture size below must be greater than 0.
            FuzzSupport::findingIf(!std::isfinite(clouds.speed) || clouds.speed < 0.0f,
                                   "a cloud speed out of range was kept");
            FuzzSupport::findingIf(!(std::isfinite(clouds.textureWorldSize) && clouds.textureWorldSize > 0.0f),
                                   "a cloud texture size out of range was kept");
            FuzzSupport::findingIf(clouds.texture.empty(), "clouds without a texture were kept");
        }
    });
    return 0;
}
