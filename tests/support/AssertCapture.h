#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace OrvalenTest
{

/// Thrown in tests in place of ending the process on a failed assertion.
class AssertionFailure : public std::runtime_error
{
public:
    explicit AssertionFailure(const std::string& text) : std::runtime_error(text) {}
};

/// Installs the throwing assertion hook (done by the test main for every test).
void installAssertionCapture();

/// The condition part of an assertion text ("Assertion Failed: <cond>\nFile: ...").
std::string assertedCondition(const std::string& text);

/// The message of the QOR::Exception the call throws, without its origin
/// line; a test failure and "" when it throws none.
std::string qorMessage(const std::function<void()>& call);

/// The lines of a text file, without their line breaks.
std::vector<std::string> readLines(const std::string& path);

/// True when some line holds the text.
bool anyLineContains(const std::vector<std::string>& lines, const std::string& text);

} // namespace OrvalenTest

/// Expects the statement to fail the assertion whose condition text is `cond`.
#define EXPECT_ASSERTION(statement, cond)                                                                              \
    do                                                                                                                 \
    {                                                                                                                  \
        bool _caught = false;                                                                                          \
        try                                                                                                            \
        {                                                                                                              \
            statement;                                                                                                 \
        }                                                                                                              \
        catch (const ::OrvalenTest::AssertionFailure& _e)                                                              \
        {                                                                                                              \
            _caught = true;                                                                                            \
            EXPECT_EQ(::OrvalenTest::assertedCondition(_e.what()), std::string(cond));                                 \
        }                                                                                                              \
        EXPECT_TRUE(_caught) << "expected the assertion " << (cond);                                                   \
    } while (0)

/// Expects the statement to throw a QOR::Exception whose message (before the
/// "Thrown in" line) is `message`.
#define EXPECT_QOR_EXCEPTION(statement, message)                                                                       \
    do                                                                                                                 \
    {                                                                                                                  \
        bool _caught = false;                                                                                          \
        try                                                                                                            \
        {                                                                                                              \
            statement;                                                                                                 \
        }                                                                                                              \
        catch (const ::QOR::Exception& _e)                                                                             \
        {                                                                                                              \
            _caught = true;                                                                                            \
            std::string _text = _e.what();                                                                             \
            EXPECT_EQ(_text.substr(0, _text.find("\nThrown in ")), std::string(message));                              \
        }                                                                                                              \
        EXPECT_TRUE(_caught) << "expected QOR::Exception " << (message);                                               \
    } while (0)
