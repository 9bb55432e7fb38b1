#include "qor/QorFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace QOR
{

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

std::string clipText(const std::string& text)
{
    if (text.size() <= kMaxQuotedChars)
        return text;
    return text.substr(0, kMaxQuotedChars) + "...";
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
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
    {
        problem = "can't be read";
        return false;
    }
    text = buffer.str();
    return true;
}

} // namespace QOR
