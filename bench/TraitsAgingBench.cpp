// How long the season end takes for the traits of a thousand people of every
// age: hunger counted, modifiers cleared, attributes and morale recomputed,
// and a new body or hat for those who grow into youth or maturity.

#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "qor/QorRandom.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace TraitsAgingBench
{

const int kPeople = 1000;
const int kOldestStart = 70; ///< people start at ages 0 to this

void ageThousandPeople(benchmark::State& state)
{
    GameEnums::init();
    QOR::seedRandom(5489u);
    Game::GameDesignData data;
    data.loadDesign(std::string(ORVALEN_DATA_DIR) + "/scripts/game/");
    std::vector<std::unique_ptr<Game::CharacterTraits>> people;
    for (int i = 0; i < kPeople; ++i)
    {
        people.emplace_back(new Game::CharacterTraits);
        people.back()->setMale(i % 2 == 0);
        people.back()->randomizeAttributes();
        people.back()->setAge(i % (kOldestStart + 1));
        people.back()->setHat("hat0");
        people.back()->updateAgeGroup();
    }
    for (auto _ : state)
    {
        for (const std::unique_ptr<Game::CharacterTraits>& traits : people)
        {
            traits->addModifier(new Game::TraitModifier(Game::CA_MORALE, 1, "hint/morale/food1"));
            traits->growOlder();
        }
        benchmark::DoNotOptimize(people.back()->getMorale());
    }
}

BENCHMARK(ageThousandPeople)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

} // namespace TraitsAgingBench
