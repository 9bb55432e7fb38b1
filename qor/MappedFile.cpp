/*
 * Maps a whole regular file read-only, or leaves the bytes null and a reason in mProblem; the
 * destructor undoes the mapping.
 */
#include "qor/MappedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QOR
{

MappedFile::MappedFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        mProblem = std::strerror(errno);
        return;
    }
    struct stat status
    {
    };
    // Asks the open descriptor, not the path, so the checks concern the very file mapped below.
    if (::fstat(fd, &status) != 0)
        mProblem = std::strerror(errno);
    else if (!S_ISREG(status.st_mode))
        mProblem = "not a regular file";
    else if (status.st_size == 0)
        mProblem = "empty";
    else
    {
        // mmap refuses a zero length, hence the empty check; the mapping outlives the descriptor
        // closed below.
        void* bytes = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (bytes == MAP_FAILED)
            mProblem = std::strerror(errno);
        else
        {
            mpBytes = static_cast<const unsigned char*>(bytes);
            mSize = static_cast<std::size_t>(status.st_size);
        }
    }
    ::close(fd);
}

MappedFile::~MappedFile()
{
    if (mpBytes)
        ::munmap(const_cast<unsigned char*>(mpBytes), mSize);
}

} // namespace QOR
