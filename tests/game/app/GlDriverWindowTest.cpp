// The test programs that need a display load the GL library and its
// software driver for good before their first test: Mesa unloads its driver
// with the display's last GL connection, and the leak check at exit would
// then report what the driver keeps as leaks of an unknown module, which no
// suppression can name. Run as a suite of its own, this is the program's
// first test.

#include "tests/support/GlDriver.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

TEST(GlDriver, TheSoftwareDriverIsLoadedForGoodBeforeTheFirstTest)
{
    const std::string driver = OrvalenTest::softwareGlDriver();
    if (driver.empty())
        GTEST_SKIP() << "this machine has no software GL driver";
    for (const char* library : {"libGL.so.1", driver.c_str()})
    {
        SCOPED_TRACE(library);
        void* loaded = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(loaded, nullptr) << "not loaded before any GL was used";
        if (loaded)
            dlclose(loaded);
    }
}
