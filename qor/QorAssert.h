#pragma once

#include <string>

namespace QOR
{

/** Formats the text of a failed assertion; a message is shown as the
    source text of its expression. At most 999 characters are kept. */
std::string formatAssertionMessage(const char* condition, const char* file, int line, const char* message = nullptr);

/** Handles a failed assertion: logs it on "Main" at level system, flushes
    the log, sends the report and ends the process with exit code 1. */
[[noreturn]] void assertFailed(const std::string& text);

/** Called by assertFailed in place of ending the process. Tests install one
    that throws, so that assertion texts can be checked; it must not return. */
using AssertHook = void (*)(const std::string& text);
void setAssertHook(AssertHook hook);

/** Called by assertFailed before the process ends, with the assertion text:
    the application sends its error report from here. */
using AssertReportHook = void (*)(const std::string& text);
void setAssertReportHook(AssertReportHook hook);

} // namespace QOR

#define QOR_ASSERT(cond)                                                                                               \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(cond))                                                                                                   \
            ::QOR::assertFailed(::QOR::formatAssertionMessage(#cond, __FILE__, __LINE__));                             \
    } while (0)

/// The message is printed as written in the source, not evaluated.
#define QOR_ASSERT_MSG(cond, msg)                                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!(cond))                                                                                                   \
            ::QOR::assertFailed(::QOR::formatAssertionMessage(#cond, __FILE__, __LINE__, #msg));                       \
    } while (0)
