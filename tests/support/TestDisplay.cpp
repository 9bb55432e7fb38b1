/*
 * Points the process at the display CTest allocated to the test. The allocation text is read from
 * the environment and parsed into a DISPLAY value, and an empty value leaves the inherited DISPLAY
 * untouched.
 */
#include "tests/support/TestDisplay.h"

#include <cstdlib>
#include <stdexcept>

namespace OrvalenTest
{

namespace
{
/// The variable CTest names a test's displays in; the test asks for one group of one display.
const char* const kAllocationVariable = "CTEST_RESOURCE_GROUP_0_DISPLAYS";
const char* const kDefaultDisplay = "default";
}

std::string allocatedDisplay(const std::string& allocation)
{
    const std::string idKey = "id:";
    const std::string::size_type comma = allocation.find(',');
    // In "id:101,slots:1" the comma is at 6, so 6 - 3 = 3 characters give "101"; without a comma
    // the rest is taken. A missing "id:" gives an empty id, refused below.
    const std::string id =
        allocation.compare(0, idKey.size(), idKey) == 0
            ? allocation.substr(idKey.size(), comma == std::string::npos ? comma : comma - idKey.size())
            : std::string();
    if (id == kDefaultDisplay)
        return std::string();
    if (id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument(std::string(kAllocationVariable) + "=\"" + allocation +
                                    "\": the display is neither \"default\" nor a display number");
    return ":" + id;
}

void useAllocatedDisplay()
{
    const char* allocation = std::getenv(kAllocationVariable);
    if (!allocation)
        return;
    const std::string display = allocatedDisplay(allocation);
    // The final 1 lets setenv replace a DISPLAY already set.
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
}

} // namespace OrvalenTest
