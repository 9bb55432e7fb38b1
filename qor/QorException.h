#pragma once

#include <exception>
#include <string>

namespace QOR
{

/** The one recoverable error of the program. Made with a file and a line,
    it writes its banner to the log as soon as it exists, caught or not. */
class Exception : public std::exception
{
public:
    Exception(const std::string& message, const std::string& file, int line);
    explicit Exception(const std::string& message); ///< re-throws an outside error; not logged
    ~Exception() noexcept override = default;

    const char* what() const noexcept override { return mText.c_str(); }
    const std::string& getFile() const { return mFile; }
    int getLine() const { return mLine; }

private:
    std::string mText; ///< the whole text, message and origin
    std::string mFile; ///< source file of the throwing site, or empty
    int mLine = 0;     ///< source line of the throwing site
};

} // namespace QOR

/// Throws a QOR::Exception carrying the throwing site.
#define QOR_THROW(message) throw ::QOR::Exception((message), __FILE__, __LINE__)
