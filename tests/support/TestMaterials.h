#pragma once

// Materials made by name for a test, from the scripts of the data folder:
// a script or folder that cannot be read, or defines no material, fails the
// test that asked for it.

#include "tests/support/MaterialsByName.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace OrvalenTest
{

/// Runs a maker of materials by name for the script or folder named; a throw or no material defined fails the test.
inline void expectMaterialsMade(const std::string& what, const std::function<std::vector<std::string>()>& make)
{
    std::vector<std::string> names;
    try
    {
        names = make();
    }
    catch (const std::exception& error)
    {
        FAIL() << error.what();
    }
    ASSERT_FALSE(names.empty()) << what << " defines no material";
}

/// makeMaterialsByName for the script at the path below the data folder.
inline void makeMaterialsOf(const std::string& script, const std::string& firstPassName = std::string())
{
    expectMaterialsMade(script, [&] { return makeMaterialsByName(dataDir() + "/" + script, firstPassName); });
}

/// makeFolderMaterialsByName for the folder below the data folder.
inline void makeFolderMaterialsOf(const std::string& folder, const std::string& firstPassName = std::string())
{
    expectMaterialsMade(folder, [&] { return makeFolderMaterialsByName(dataDir() + "/" + folder, firstPassName); });
}

} // namespace OrvalenTest
