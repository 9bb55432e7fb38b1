/*
 * Checks that SharedLibrary goes past a name that fails to load, hands out symbols of the one that
 * does, and still answers questions about its state when no name loads.
 */
#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

namespace
{

TEST(SharedLibrary, LoadsTheFirstNameThatLoadsAndFindsItsSymbols)
{
    const SharedLibrary maths({"libnot-a-library.so.9", "libm.so.6"});
    ASSERT_TRUE(maths.isLoaded()) << maths.getProblem();
    EXPECT_TRUE(maths.getProblem().empty());
    typedef double (*Cosine)(double);
    // The address comes back untyped, so the cast has to match the real signature of cos; cos(0) =
    // 1 shows the call works.
    const Cosine cosine = reinterpret_cast<Cosine>(maths.findSymbol("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(maths.findSymbol("no_such_function_here"), nullptr);
}

TEST(SharedLibrary, NoneLoadingSaysWhyForEveryNameAndFindsNothing)
{
    const SharedLibrary missing({"libnot-a-library.so.9", "libnot-either.so.1"});
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_NE(missing.getProblem().find("libnot-a-library.so.9"), std::string::npos) << missing.getProblem();
    EXPECT_NE(missing.getProblem().find("libnot-either.so.1"), std::string::npos) << missing.getProblem();
    EXPECT_EQ(missing.findSymbol("cos"), nullptr);

    const SharedLibrary unnamed({});
    EXPECT_FALSE(unnamed.isLoaded());
    EXPECT_FALSE(unnamed.getProblem().empty());
}

} // namespace
