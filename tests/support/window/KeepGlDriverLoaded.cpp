// Linked into every test program that needs a display: the GL library and
// its driver are loaded for good before the first test, so that the leak
// check at exit still knows them (see OrvalenTest::keepGlDriverLoaded).

#include "tests/support/GlDriver.h"

namespace
{
const bool kGlDriverKeptLoaded = (OrvalenTest::keepGlDriverLoaded(), true);
}
