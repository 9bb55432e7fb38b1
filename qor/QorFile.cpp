#include "qor/QorFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace QOR
{

namespace
{

/// "<path>: <step> failed: <the system's reason>"; errno is read first.
std::string failure(const std::string& path, const char* step)
{
    const int code = errno;
    return path + ": " + step + " failed: " + std::strerror(code);
}

/// Writes every byte, going on after partial writes and interruptions.
bool writeAll(int fd, const std::string& contents)
{
    const char* next = contents.data();
    std::size_t left = contents.size();
    while (left > 0)
    {
        const ssize_t written = ::write(fd, next, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

/// The folder a path lies in, for flushing the rename to the disk.
std::string folderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool writeFileAtomically(const std::string& path, const std::string& contents, std::string& error)
{
    if (path.empty())
    {
        error = "no file name given";
        return false;
    }
    // One writer per process and file: the process id keeps two running
    // games apart, O_EXCL keeps a link planted under that name from being
    // followed.
    const std::string temporary = path + "." + std::to_string(::getpid()) + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0)
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
    {
        error = failure(temporary, "creating");
        return false;
    }

    // The new file keeps the old one's permissions, which the player may have narrowed.
    struct stat old;
    const char* failedStep = nullptr;
    if (::stat(path.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        failedStep = "setting the permissions";
    else if (!writeAll(fd, contents))
        failedStep = "writing";
    else if (::fsync(fd) != 0)
        failedStep = "flushing";
    if (failedStep)
    {
        error = failure(temporary, failedStep);
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::close(fd) != 0)
    {
        error = failure(temporary, "closing");
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = failure(path, "replacing");
        ::unlink(temporary.c_str());
        return false;
    }

    // The new name is on the disk only once its folder is; a failure here
    // still leaves the old or the new file whole, so it is not reported.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

std::string findFileProblem(const std::string& path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? "not found" : std::string("can't be read: ") + std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "is a directory, not a file";
    if (!S_ISREG(info.st_mode))
        return "is not a regular file";
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in.is_open())
        return std::string("can't be read: ") + std::strerror(errno);
    return "";
}

namespace
{

/** The length of the well-formed UTF-8 character at `at` when a terminal
    shows it as text, else 0: a control (C0, DEL or C1, whose U+009B starts
    an escape sequence as ESC [ does) or a byte that starts no well-formed
    character (a stray continuation, an overlong form, a surrogate, a code
    point past Unicode, a sequence cut short). */
std::size_t printableLength(const std::string& text, std::size_t at)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return lead >= 0x20 && lead != 0x7f ? 1 : 0;
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    if (lead >= 0xc2 && lead <= 0xdf)
    {
        length = 2;
        codePoint = lead & 0x1fu;
    }
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        codePoint = lead & 0x0fu;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        codePoint = lead & 0x07u;
    }
    else
        return 0;
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
    {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0u) != 0x80u)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3fu);
    }
    static const std::uint32_t kLeastOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool overlong = codePoint < kLeastOfLength[length];
    const bool surrogate = codePoint >= 0xd800 && codePoint <= 0xdfff;
    const bool control = codePoint <= 0x9f;
    return overlong || surrogate || control || codePoint > 0x10ffff ? 0 : length;
}

/** The first `limit` bytes of the text, never cutting a character, with
    every byte that is no printable character (printableLength) written as
    "\xNN", and "..." when the text was longer. A quoted file can then
    neither drive the terminal nor forge a log line, and its letters beyond
    ASCII (a player's name, a folder "Grüße") still read as themselves. */
std::string escapeText(const std::string& text, std::size_t limit)
{
    const std::size_t kept = std::min(text.size(), limit);
    std::string quoted;
    quoted.reserve(kept);
    std::size_t at = 0;
    while (at < kept)
    {
        const std::size_t length = printableLength(text, at);
        if (length > 0)
        {
            if (length > kept - at)
                break;
            quoted.append(text, at, length);
            at += length;
            continue;
        }
        static const char kDigits[] = "0123456789abcdef";
        const unsigned char c = static_cast<unsigned char>(text[at]);
        quoted += "\\x";
        quoted += kDigits[c >> 4];
        quoted += kDigits[c & 0x0f];
        ++at;
    }
    if (text.size() > limit)
        quoted += "...";
    return quoted;
}

} // namespace

std::string clipText(const std::string& text)
{
    return escapeText(text, kMaxQuotedChars);
}

std::string clipQuoted(const std::string& text)
{
    // The words between the quotes are escaped too: a quote within a value
    // pairs with the wrong one and leaves part of the value outside.
    const std::size_t whole = std::string::npos;
    std::string clipped;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        const std::size_t open = text.find('\'', pos);
        const std::size_t close = open == std::string::npos ? std::string::npos : text.find('\'', open + 1);
        if (close == std::string::npos)
            break;
        clipped += escapeText(text.substr(pos, open + 1 - pos), whole) +
                   clipText(text.substr(open + 1, close - open - 1)) + "'";
        pos = close + 1;
    }
    return clipped + clipText(text.substr(pos));
}

bool readWholeFile(const std::string& path, std::string& text, std::string& problem)
{
    problem = findFileProblem(path);
    if (!problem.empty())
        return false;
    // Read at once into a string of the file's size: a stream buffer that
    // grows as it reads copies a large file (the terrain cache) many times.
    std::ifstream in(path.c_str(), std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0)
    {
        problem = "can't be read";
        return false;
    }
    std::string contents(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (size > 0 && !in.read(&contents[0], size))
    {
        problem = "can't be read";
        return false;
    }
    text.swap(contents);
    return true;
}

} // namespace QOR
