#pragma once

#include <string>

namespace Game
{

/** The player's choices for a sandbox farm, kept in the profile and copied
    as a whole: the scene the farm is played on, the house, the difficulty,
    the family's size, whether labourers are offered, the starting cash and
    the length in years. The farm builder makes a custom scenario of them. */
struct CustomScenarioParams
{
    /// The easiest and the hardest difficulty.
    static constexpr int kEasiest = 0;
    static constexpr int kHardest = 2;
    /// The largest family a sandbox farm is built for.
    static constexpr int kMostFamily = 30;

    std::string sceneName; ///< the scene, which becomes the scenario's name
    std::string houseName; ///< the house model
    int diff = kEasiest;   ///< 0 easy, 1 medium, 2 hard
    int family = 2;        ///< members of the family
    bool labour = true;    ///< labourers are offered for hire
    int cash = 0;          ///< starting cash
    int time = 10;         ///< the scenario's length in years

    /// "easy", "medium" or "hard"; another difficulty is the fatal assertion "difficulty >= 0 && difficulty <= 2".
    static const char* getDifficultyName(int difficulty);
    const char* getDifficultyName() const { return getDifficultyName(diff); }
};

} // namespace Game
