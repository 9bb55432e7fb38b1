// The compiler launcher of the alone checks (every source parsed outside its
// batch, every header on its own) and the keeper of their record.
//
//   alone_check check --record FILE --log FILE --stamp FILE --source-dir DIR
//       --build-dir DIR --compiler PATH -- COMMAND...
//     COMMAND is the build's compile command of one step (its launchers, then
//     the compiler PATH and its arguments). The step's key is a digest of the
//     toolchain's stamp (the compiler's and the libraries' package versions),
//     the compiler's arguments, and the text of every file of the source and
//     build folders the step reads through its includes (the source, the
//     precompiled header's text, the project's headers), found the way the
//     compiler finds them. When the record holds the step with that key, the
//     same input has passed before: the step is done without compiling. Else
//     the command runs with -fsyntax-only added; when it passes, the key goes
//     into the log. Either way a passed step leaves an empty object file, and
//     a skipped one the dependency file the compiler would have written for
//     the project's files, so that a changed header checks it again.
//
//   alone_check keep --record FILE --log FILE --source-dir DIR --build-dir DIR
//     Writes the record anew: the last key the log holds for each step it
//     names, the record's own keys for the others, without the steps whose
//     file is gone.
//
// A step's name in the record is its source's path in the source folder, or
// "build:" and its path in the build folder for the steps the build writes.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

/// SHA-256, enough of it to digest texts.
class Sha256
{
public:
    Sha256() { reset(); }

    void add(const std::string& text) { add(reinterpret_cast<const unsigned char*>(text.data()), text.size()); }

    void add(const unsigned char* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
        {
            mBlock[mBlockSize++] = data[i];
            if (mBlockSize == 64)
            {
                compress();
                mBlockSize = 0;
            }
        }
        mLength += size;
    }

    /// The digest in hexadecimal; the object starts afresh afterwards.
    std::string hex()
    {
        const uint64_t bits = mLength * 8;
        const unsigned char one = 0x80;
        add(&one, 1);
        const unsigned char zero = 0;
        while (mBlockSize != 56)
            add(&zero, 1);
        unsigned char length[8];
        for (int i = 0; i < 8; ++i)
            length[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        add(length, 8);
        static const char* const kDigits = "0123456789abcdef";
        std::string out;
        for (uint32_t word : mState)
            for (int shift = 28; shift >= 0; shift -= 4)
                out += kDigits[(word >> shift) & 0xf];
        reset();
        return out;
    }

private:
    static uint32_t rotate(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    void reset()
    {
        static const uint32_t kStart[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
        std::memcpy(mState, kStart, sizeof(mState));
        mBlockSize = 0;
        mLength = 0;
    }

    void compress()
    {
        static const uint32_t kRound[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(mBlock[4 * i]) << 24 | uint32_t(mBlock[4 * i + 1]) << 16 |
                   uint32_t(mBlock[4 * i + 2]) << 8 | uint32_t(mBlock[4 * i + 3]);
        for (int i = 16; i < 64; ++i)
        {
            const uint32_t s0 = rotate(w[i - 15], 7) ^ rotate(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = rotate(w[i - 2], 17) ^ rotate(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t v[8];
        std::memcpy(v, mState, sizeof(v));
        for (int i = 0; i < 64; ++i)
        {
            const uint32_t s1 = rotate(v[4], 6) ^ rotate(v[4], 11) ^ rotate(v[4], 25);
            const uint32_t choose = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const uint32_t t1 = v[7] + s1 + choose + kRound[i] + w[i];
            const uint32_t s0 = rotate(v[0], 2) ^ rotate(v[0], 13) ^ rotate(v[0], 22);
            const uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            const uint32_t t2 = s0 + majority;
            std::memmove(v + 1, v, 7 * sizeof(uint32_t));
            v[4] += t1;
            v[0] = t1 + t2;
        }
        for (int i = 0; i < 8; ++i)
            mState[i] += v[i];
    }

    uint32_t mState[8];       ///< the digest so far
    unsigned char mBlock[64]; ///< the block being filled
    size_t mBlockSize = 0;    ///< bytes in mBlock
    uint64_t mLength = 0;     ///< bytes added
};

bool readFile(const fs::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return true;
}

/// PATH under FOLDER, lexically.
bool isUnder(const fs::path& path, const fs::path& folder)
{
    const std::string p = path.string();
    const std::string f = folder.string();
    return p.size() > f.size() && p.compare(0, f.size(), f) == 0 && p[f.size()] == '/';
}

/// The two folders a step's names and arguments are written against, so that
/// the same step of another checkout or build folder has the same key.
struct Folders
{
    fs::path source; ///< the repository
    fs::path build;  ///< the build folder, which may lie inside the repository

    /// TEXT with both folders written as placeholders.
    std::string placeheld(std::string text) const
    {
        replaceAll(text, build.string(), "<build>");
        replaceAll(text, source.string(), "<source>");
        return text;
    }

    /// The name of the step of FILE in the record, empty when FILE is outside both folders.
    std::string stepName(const fs::path& file) const
    {
        if (isUnder(file, build))
            return "build:" + file.lexically_relative(build).string();
        if (isUnder(file, source))
            return file.lexically_relative(source).string();
        return "";
    }

    /// The file of the step named NAME.
    fs::path stepFile(const std::string& name) const
    {
        if (name.compare(0, 6, "build:") == 0)
            return build / name.substr(6);
        return source / name;
    }

private:
    static void replaceAll(std::string& text, const std::string& from, const std::string& to)
    {
        if (from.empty())
            return;
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
};

/// One include directive of a text: the name and whether it was quoted.
struct Include
{
    std::string name;
    bool quoted = false;
};

std::vector<Include> includesOf(const std::string& text)
{
    std::vector<Include> includes;
    size_t line = 0;
    while (line < text.size())
    {
        size_t end = text.find('\n', line);
        if (end == std::string::npos)
            end = text.size();
        size_t at = line;
        auto skipBlanks = [&]() {
            while (at < end && (text[at] == ' ' || text[at] == '\t'))
                ++at;
        };
        skipBlanks();
        if (at < end && text[at] == '#')
        {
            ++at;
            skipBlanks();
            if (text.compare(at, 7, "include") == 0)
            {
                at += 7;
                skipBlanks();
                if (at < end && (text[at] == '"' || text[at] == '<'))
                {
                    const char close = text[at] == '"' ? '"' : '>';
                    const size_t close_at = text.find(close, at + 1);
                    if (close_at != std::string::npos && close_at < end)
                        includes.push_back({text.substr(at + 1, close_at - at - 1), close == '"'});
                }
            }
        }
        line = end + 1;
    }
    return includes;
}

/// What a step's compiler reads of the project: its roots (the source and the
/// files given with -include) and every file of both folders they include.
class ProjectFiles
{
public:
    ProjectFiles(const Folders& folders, std::vector<fs::path> searched)
        : mFolders(folders), mSearched(std::move(searched))
    {
    }

    /// Adds ROOT and what it includes of the project; false when ROOT cannot be read.
    bool addRoot(const fs::path& root)
    {
        const fs::path file = fs::absolute(root).lexically_normal();
        if (mTexts.count(file))
            return true;
        std::string text;
        if (!readFile(file, text))
            return false;
        walk(file, text);
        return true;
    }

    /// The files read, by path, with their texts.
    const std::map<fs::path, std::string>& texts() const { return mTexts; }

private:
    void walk(const fs::path& file, const std::string& text)
    {
        mTexts[file] = text;
        for (const Include& include : includesOf(text))
        {
            const fs::path found = resolve(file, include);
            if (found.empty() || mTexts.count(found))
                continue;
            std::string included;
            if (readFile(found, included))
                walk(found, included);
        }
    }

    /// Where the compiler finds INCLUDE from FILE among the project's files; empty elsewhere.
    fs::path resolve(const fs::path& file, const Include& include) const
    {
        std::vector<fs::path> candidates;
        const fs::path name(include.name);
        if (name.is_absolute())
            candidates.push_back(name);
        else
        {
            if (include.quoted)
                candidates.push_back(file.parent_path() / name);
            for (const fs::path& folder : mSearched)
                candidates.push_back(folder / name);
        }
        for (const fs::path& candidate : candidates)
        {
            std::error_code error;
            if (!fs::is_regular_file(candidate, error))
                continue;
            const fs::path normal = candidate.lexically_normal();
            if (isUnder(normal, mFolders.source) || isUnder(normal, mFolders.build))
                return normal;
            return fs::path(); // found first outside the project: a system header
        }
        return fs::path();
    }

    const Folders& mFolders;
    std::vector<fs::path> mSearched;        ///< the -I folders, in order
    std::map<fs::path, std::string> mTexts; ///< what was read
};

/// The options of a command.
struct Options
{
    std::map<std::string, std::string> values;
    std::vector<std::string> command; ///< after "--"
};

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 2; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--")
        {
            options.command.assign(argv + i + 1, argv + argc);
            return true;
        }
        if (argument.compare(0, 2, "--") != 0 || i + 1 >= argc)
            return false;
        options.values[argument.substr(2)] = argv[++i];
    }
    return true;
}

/// The record: the keys that passed, by step.
using Record = std::map<std::string, std::set<std::string>>;

/// Reads lines "step key"; a missing file is an empty record.
Record readRecord(const fs::path& path)
{
    Record record;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        const size_t space = line.rfind(' ');
        if (line.empty() || line[0] == '#' || space == std::string::npos)
            continue;
        record[line.substr(0, space)].insert(line.substr(space + 1));
    }
    return record;
}

int runCommand(const std::vector<std::string>& command)
{
    std::vector<char*> arguments;
    for (const std::string& argument : command)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
    {
        std::perror("alone_check: fork");
        return 1;
    }
    if (child == 0)
    {
        execvp(arguments[0], arguments.data());
        std::perror(("alone_check: " + command[0]).c_str());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            std::perror("alone_check: waitpid");
            return 1;
        }
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

bool writeEmpty(const std::string& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return static_cast<bool>(out);
}

/// Appends LINE to the log in one write, so that steps run side by side do not mix their lines.
bool appendLine(const fs::path& path, const std::string& line)
{
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (file < 0)
        return false;
    const std::string text = line + "\n";
    const bool written = ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(file);
    return written;
}

/// The dependency file a skipped step leaves: its object on the files it read.
bool writeDependencies(const std::string& path, const std::string& object, const ProjectFiles& files)
{
    auto escaped = [](const std::string& text) {
        std::string out;
        for (char c : text)
        {
            if (c == ' ' || c == '#')
                out += '\\';
            if (c == '$')
                out += '$';
            out += c;
        }
        return out;
    };
    std::ofstream out(path, std::ios::trunc);
    out << escaped(object) << ":";
    for (const auto& file : files.texts())
        out << " \\\n " << escaped(file.first.string());
    out << "\n";
    return static_cast<bool>(out);
}

int check(const Options& options)
{
    for (const char* needed : {"record", "log", "stamp", "source-dir", "build-dir", "compiler"})
    {
        if (!options.values.count(needed))
        {
            std::cerr << "alone_check: --" << needed << " is missing\n";
            return 2;
        }
    }
    const std::vector<std::string>& command = options.command;
    const std::string& compilerPath = options.values.at("compiler");
    size_t compiler = 0;
    while (compiler < command.size() && command[compiler] != compilerPath)
        ++compiler;
    if (compiler == command.size())
    {
        std::cerr << "alone_check: the command does not run the compiler " << compilerPath << "\n";
        return 2;
    }

    Folders folders{fs::absolute(options.values.at("source-dir")).lexically_normal(),
                    fs::absolute(options.values.at("build-dir")).lexically_normal()};
    std::string source, object, dependencies;
    std::vector<std::string> forced;
    std::vector<fs::path> searched;
    for (size_t i = compiler + 1; i < command.size(); ++i)
    {
        const std::string& argument = command[i];
        const bool hasNext = i + 1 < command.size();
        if (argument == "-c" && hasNext)
            source = command[i + 1];
        else if (argument == "-o" && hasNext)
            object = command[i + 1];
        else if (argument == "-MF" && hasNext)
            dependencies = command[i + 1];
        else if (argument == "-include" && hasNext)
            forced.push_back(command[i + 1]);
        else if (argument == "-I" && hasNext)
            searched.push_back(fs::absolute(command[i + 1]));
        else if (argument.compare(0, 2, "-I") == 0 && argument.size() > 2)
            searched.push_back(fs::absolute(argument.substr(2)));
    }
    if (source.empty())
    {
        std::cerr << "alone_check: the command compiles no source (-c)\n";
        return 2;
    }

    std::string stamp;
    if (!readFile(options.values.at("stamp"), stamp))
    {
        std::cerr << "alone_check: cannot read the toolchain's stamp " << options.values.at("stamp") << "\n";
        return 2;
    }
    // The key: the toolchain, the arguments, and what the step reads of the project.
    ProjectFiles files(folders, searched);
    bool known = true;
    for (const std::string& root : forced)
        known = files.addRoot(root) && known;
    known = files.addRoot(source) && known;
    Sha256 digest;
    digest.add("toolchain\n" + stamp + "\narguments\n");
    for (size_t i = compiler + 1; i < command.size(); ++i)
        digest.add(folders.placeheld(command[i]) + '\0');
    digest.add("\nfiles\n");
    for (const auto& file : files.texts())
    {
        // The build writes some of them (the precompiled header's) with the folders' paths.
        Sha256 text;
        text.add(folders.placeheld(file.second));
        digest.add(folders.placeheld(file.first.string()) + '\0' + text.hex() + '\n');
    }
    const std::string key = digest.hex();
    const std::string step = folders.stepName(fs::absolute(source).lexically_normal());

    const Record record = readRecord(options.values.at("record"));
    const auto passed = record.find(step);
    if (known && !step.empty() && passed != record.end() && passed->second.count(key))
    {
        if ((!object.empty() && !writeEmpty(object)) ||
            (!dependencies.empty() && !writeDependencies(dependencies, object, files)))
        {
            std::cerr << "alone_check: cannot write the outputs of " << source << "\n";
            return 1;
        }
        appendLine(options.values.at("log"), step + " " + key);
        return 0;
    }

    std::vector<std::string> parse(command);
    parse.push_back("-fsyntax-only");
    const int status = runCommand(parse);
    if (status != 0)
        return status;
    if (!object.empty() && !writeEmpty(object))
    {
        std::cerr << "alone_check: cannot write " << object << "\n";
        return 1;
    }
    if (known && !step.empty() && !appendLine(options.values.at("log"), step + " " + key))
        std::cerr << "alone_check: cannot write to " << options.values.at("log") << "\n";
    return 0;
}

int keep(const Options& options)
{
    for (const char* needed : {"record", "log", "source-dir", "build-dir"})
    {
        if (!options.values.count(needed))
        {
            std::cerr << "alone_check: --" << needed << " is missing\n";
            return 2;
        }
    }
    const Folders folders{fs::absolute(options.values.at("source-dir")).lexically_normal(),
                          fs::absolute(options.values.at("build-dir")).lexically_normal()};
    const fs::path recordPath = options.values.at("record");
    Record record = readRecord(recordPath);
    std::map<std::string, std::string> latest;
    std::ifstream log(options.values.at("log"));
    std::string line;
    while (std::getline(log, line))
    {
        const size_t space = line.rfind(' ');
        if (space != std::string::npos)
            latest[line.substr(0, space)] = line.substr(space + 1);
    }
    for (const auto& step : latest)
        record[step.first] = {step.second};

    std::ostringstream text;
    text << "# The alone checks' record: the inputs of each step that passed (see tools/alone/AloneCheck.cpp).\n";
    for (const auto& step : record)
    {
        std::error_code error;
        if (!fs::exists(folders.stepFile(step.first), error))
            continue;
        for (const std::string& key : step.second)
            text << step.first << " " << key << "\n";
    }
    std::string before;
    readFile(recordPath, before);
    if (before == text.str())
        return 0;
    const fs::path written = recordPath.string() + ".new";
    {
        std::ofstream out(written, std::ios::trunc);
        out << text.str();
        if (!out)
        {
            std::cerr << "alone_check: cannot write " << written << "\n";
            return 1;
        }
    }
    std::error_code error;
    fs::rename(written, recordPath, error);
    if (error)
    {
        std::cerr << "alone_check: cannot replace " << recordPath << ": " << error.message() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    const std::string verb = argc > 1 ? argv[1] : "";
    if ((verb != "check" && verb != "keep") || !parseOptions(argc, argv, options))
    {
        std::cerr << "usage: alone_check check --record FILE --log FILE --stamp FILE --source-dir DIR"
                     " --build-dir DIR --compiler PATH -- COMMAND...\n"
                     "       alone_check keep --record FILE --log FILE --source-dir DIR --build-dir DIR\n";
        return 2;
    }
    return verb == "check" ? check(options) : keep(options);
}
