#include "tests/support/AssertCapture.h"

#include "qor/QorAssert.h"

namespace OrvalenTest
{

namespace
{
[[noreturn]] void throwAssertion(const std::string& text)
{
    throw AssertionFailure(text);
}
}

void installAssertionCapture()
{
    QOR::setAssertHook(&throwAssertion);
}

std::string assertedCondition(const std::string& text)
{
    const std::string prefix = "Assertion Failed: ";
    std::string rest = text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
    return rest.substr(0, rest.find("\nFile: "));
}

} // namespace OrvalenTest
