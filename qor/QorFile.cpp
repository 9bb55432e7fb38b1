#include "qor/QorFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Every control byte (an escape sequence's start, a line break, a bell) is
// quoted as "\xNN": a quoted file can neither drive the terminal nor forge a
// log line.
std::string clipText(const std::string& text)
{
    const std::size_t kept = std::min(text.size(), kMaxQuotedChars);
    std::string quoted;
    quoted.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != 0x7f)
        {
            quoted += static_cast<char>(c);
            continue;
        }
        static const char kDigits[] = "0123456789abcdef";
        quoted += "\\x";
        quoted += kDigits[c >> 4];
        quoted += kDigits[c & 0x0f];
    }
    if (text.size() > kMaxQuotedChars)
        quoted += "...";
    return quoted;
}

std::string clipQuoted(const std::string& text)
{
    std::string clipped;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        const std::size_t open = text.find('\'', pos);
        const std::size_t close = open == std::string::npos ? std::string::npos : text.find('\'', open + 1);
        if (close == std::string::npos)
            break;
        clipped += text.substr(pos, open + 1 - pos) + clipText(text.substr(open + 1, close - open - 1)) + "'";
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
