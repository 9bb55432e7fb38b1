#pragma once

// The stored saved farms of the bundled scenarios (the seeds of the saved
// farm's fuzz target): a first line that names the scenario, then the saved
// farm's archive as the profile keeps it. A sandbox farm is built from
// fixed choices on the scene its name gives.

#include "game/play/CustomScenarioParams.h"

#include <string>

namespace PlayTest
{

/// The bundled scenarios: the three story scenarios, then a sandbox on each bundled farm.
const char* const kBundledScenarioNames[] = {"greenvale_1",    "greenvale_2",    "greenvale_3",
                                             "meadow_sandbox", "hollow_sandbox", "ridge_sandbox"};

/// Whether the name is that of a sandbox scene, built from the player's choices.
inline bool isSandboxName(const std::string& name)
{
    const std::string suffix = "_sandbox";
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// The choices a stored sandbox farm was built with: the easy farm with a family of three and labourers.
inline Game::CustomScenarioParams storedSandboxChoices(const std::string& scene)
{
    Game::CustomScenarioParams params;
    params.sceneName = scene;
    params.houseName = "farmhouse";
    params.diff = 0;
    params.family = 3;
    params.labour = true;
    params.cash = 5000;
    params.time = 10;
    return params;
}

/// A stored saved farm split into its scenario and its archive.
struct SavedFarmSeed
{
    std::string scenario; ///< one of kBundledScenarioNames
    std::string archive;
    bool named = false; ///< the first line named the scenario
};

/** Reads a stored saved farm. When its first line is not the name of a
    bundled scenario, the whole text is an archive of the first story
    scenario. */
inline SavedFarmSeed readSavedFarmSeed(const std::string& bytes)
{
    const std::size_t end = bytes.find('\n');
    if (end != std::string::npos)
    {
        const std::string first = bytes.substr(0, end);
        for (const char* name : kBundledScenarioNames)
            if (first == name)
                return SavedFarmSeed{first, bytes.substr(end + 1), true};
    }
    return SavedFarmSeed{kBundledScenarioNames[0], bytes, false};
}

/** Whether a seed's file name is that of a stored save of a bundled
    scenario ("<scenario>_<state>"), which must load; the corpus's other
    seeds are damaged on purpose. */
inline bool isStoredSaveName(const std::string& file)
{
    for (const char* name : kBundledScenarioNames)
        if (file.rfind(std::string(name) + "_", 0) == 0)
            return true;
    return false;
}

/// The stored form of a scenario's saved farm.
inline std::string writeSavedFarmSeed(const std::string& scenario, const std::string& archive)
{
    return scenario + "\n" + archive;
}

} // namespace PlayTest
