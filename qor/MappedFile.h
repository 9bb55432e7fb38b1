#pragma once

#include <cstddef>
#include <string>

namespace QOR
{

/** A regular file's bytes mapped read-only into memory for as long as the
    object lives: a large file read this way costs no copy, and the pages
    come from the system's file cache as they are first read. */
class MappedFile
{
public:
    /** Maps the whole file; false from isOpen(), with problem() saying why,
        when it is no regular file, can't be opened or is empty. */
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool isOpen() const { return mpBytes != nullptr; }
    const unsigned char* getBytes() const { return mpBytes; }
    std::size_t getSize() const { return mSize; }
    const std::string& problem() const { return mProblem; }

private:
    const unsigned char* mpBytes = nullptr; ///< the mapping, or null
    std::size_t mSize = 0;                  ///< bytes mapped
    std::string mProblem;                   ///< why the file is not mapped
};

} // namespace QOR
