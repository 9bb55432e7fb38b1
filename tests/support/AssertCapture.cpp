/*
 * Turns failed assertions and QOR exceptions into text that tests can compare, and gives them
 * simple access to text files. Once the hook is installed, a failed assertion throws
 * AssertionFailure, which EXPECT_ASSERTION catches and passes through assertedCondition.
 */
#include "tests/support/AssertCapture.h"

#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <fstream>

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
    // "Assertion Failed: a > 0\nFile: x" gives "a > 0"; without a file part, find returns npos and
    // the whole rest is kept.
    return rest.substr(0, rest.find("\nFile: "));
}

std::string qorMessage(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const QOR::Exception& e)
    {
        const std::string text = e.what();
        return text.substr(0, text.find("\nThrown in "));
    }
    // Reached only if the call returned normally; exceptions of other types pass on to the caller.
    ADD_FAILURE() << "expected a QOR::Exception";
    return std::string();
}

std::vector<std::string> readLines(const std::string& path)
{
    // A file that can't be opened gives an empty list, just like an empty file.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool anyLineContains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace OrvalenTest
