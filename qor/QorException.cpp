/*
 * Builds the exception's text, adding the throw site when one is given.
 */
#include "qor/QorException.h"

#include "qor/QorLog.h"

namespace QOR
{

Exception::Exception(const std::string& message, const std::string& file, int line)
    : mText(message + "\nThrown in " + file + " on line " + std::to_string(line)), mFile(file), mLine(line)
{
    // Runs after the members are set, so the banner can read them.
    Log::printExceptionBanner(*this);
}

Exception::Exception(const std::string& message) : mText(message) {}

} // namespace QOR
