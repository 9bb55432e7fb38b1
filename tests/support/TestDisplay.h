#pragma once

#include <string>

namespace OrvalenTest
{

/** The display a window test runs on. CTest hands each window test one of
    the displays its resource file lists ("displays"): "default" is the
    display the tests were started on, a number the virtual display of that
    number. Two window tests on two displays run at once without seeing
    each other's windows, pointer or focus.

    The DISPLAY value for CTest's allocation of a test's first resource
    group ("id:101,slots:1" gives ":101"); empty for "default", which keeps
    the display the tests were started on. Throws std::invalid_argument,
    naming the value, for one it cannot read. */
std::string allocatedDisplay(const std::string& allocation);

/** Sets DISPLAY to the display CTest allocated to this test, when it
    allocated one (CTEST_RESOURCE_GROUP_0_DISPLAYS); before anything opens a
    display. Throws std::invalid_argument as allocatedDisplay does. */
void useAllocatedDisplay();

} // namespace OrvalenTest
