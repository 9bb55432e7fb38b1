#pragma once

#include <string>

namespace OrvalenTest
{

/** The software GL driver the display's GL library loads on its own and
    unloads with the last context: the first "swrast_dri.so" or
    "kms_swrast_dri.so" of the folders in LIBGL_DRIVERS_PATH, then of the
    "dri" folder beside the GL library; empty where there is none. */
std::string softwareGlDriver();

/** Keeps the GL library and its software driver loaded until the process
    ends. Mesa unloads its driver with the last GL context, and what the
    driver keeps for good is then reported by the leak check at exit as
    leaks of an unknown module, which no suppression can name; loaded for
    good, the driver stays named and the suppressions hold whatever its
    version. Every test program that needs a display does this as it
    starts. */
void keepGlDriverLoaded();

} // namespace OrvalenTest
