#pragma once

// Runs the built game's executable in a private game folder, as a player
// would start it, and keeps what it says.

#include "tests/support/GlDriver.h"
#include "tests/support/OgreTestEnv.h"

#include <chrono>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <link.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace OrvalenTest
{

namespace fs = std::filesystem;

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

/** A private game folder: links to the built data folder and executable,
    so the test chooses whether "../../user/" exists and which data files
    are missing, without touching the build's own folder. */
class GameFolder
{
public:
    explicit GameFolder(const std::string& tag, bool withUserFolder = true)
        : mRoot(OrvalenTest::makeTempDir(tag)), mData(mRoot + "/gamedata")
    {
        fs::create_directories(mData + "/bin/linux");
        for (const fs::directory_entry& entry : fs::directory_iterator(OrvalenTest::dataDir()))
        {
            const std::string name = entry.path().filename().string();
            if (name != "bin" && name != "user")
                fs::create_symlink(entry.path(), mData + "/" + name);
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(OrvalenTest::binDir()))
            fs::create_symlink(entry.path(), binDir() + "/" + entry.path().filename().string());
        if (withUserFolder)
            fs::create_directory(userDir());
        fs::create_directory(mRoot + "/home");
        fs::create_directory(mRoot + "/xdg");
    }
    ~GameFolder()
    {
        std::error_code ignored;
        fs::remove_all(mRoot, ignored); // links are removed, never followed
    }

    const std::string& root() const { return mRoot; }
    std::string binDir() const { return mData + "/bin/linux"; }
    std::string userDir() const { return mData + "/user"; }
    std::string userFile(const std::string& name) const { return userDir() + "/" + name; }

    void writeUserFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(userFile(name).c_str()) << text;
    }

    /// Takes one file of the data folder away (its folders become real ones).
    void hideDataFile(const std::string& relative) const
    {
        fs::path current = mData;
        for (const fs::path& part : fs::path(relative))
        {
            current /= part;
            if (fs::is_symlink(current) && fs::is_directory(current))
            {
                const fs::path target = fs::read_symlink(current);
                fs::remove(current);
                fs::create_directory(current);
                for (const fs::directory_entry& entry : fs::directory_iterator(target))
                    fs::create_symlink(entry.path(), current / entry.path().filename());
            }
        }
        fs::remove(current);
    }

private:
    std::string mRoot;
    std::string mData;
};

/// One run of the game's executable with its output kept in files.
class GameProcess
{
public:
    GameProcess(const GameFolder& folder, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {})
        : mOut(folder.root() + "/stdout.txt"), mErr(folder.root() + "/stderr.txt")
    {
        std::vector<std::string> environment = childEnvironment(folder, env);
        mPid = fork();
        if (mPid == 0)
        {
            if (chdir(folder.binDir().c_str()) != 0)
                _exit(126);
            const int out = open(mOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(mErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            std::string exe = "./orvalen";
            argv.push_back(&exe[0]);
            std::vector<std::string> argCopy = args;
            for (std::string& arg : argCopy)
                argv.push_back(&arg[0]);
            argv.push_back(nullptr);
            std::vector<char*> envp;
            for (std::string& entry : environment)
                envp.push_back(&entry[0]);
            envp.push_back(nullptr);
            execve(exe.c_str(), argv.data(), envp.data());
            _exit(127);
        }
    }
    ~GameProcess()
    {
        if (mPid > 0 && !mEnded)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }

    pid_t pid() const { return mPid; }
    bool running()
    {
        if (mEnded)
            return false;
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid)
            finish(status);
        return !mEnded;
    }
    /// The exit code, or -1 when the game had to be killed after the time limit.
    int waitForExit(int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (running())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                kill(mPid, SIGKILL);
                int status = 0;
                waitpid(mPid, &status, 0);
                mEnded = true;
                mExitCode = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return mExitCode;
    }
    std::string out() const { return readFile(mOut); }
    std::string err() const { return readFile(mErr); }

private:
    static std::vector<std::string> childEnvironment(const GameFolder& folder, const std::vector<std::string>& extra)
    {
        std::vector<std::string> env;
        for (char** entry = environ; *entry; ++entry)
        {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            if (name != "HOME" && name != "XDG_DATA_HOME" && name != "ASAN_OPTIONS" && name != "LSAN_OPTIONS" &&
                name != "LD_PRELOAD" && name != "ORVALEN_SERVICE_HOST" && name != "ALSOFT_DRIVERS")
                env.push_back(text);
        }
        // Sound through OpenAL's null output: a real device on any machine,
        // without the system's audio libraries probing for sound cards.
        env.push_back("ALSOFT_DRIVERS=null");
        // Never the real home folder, even when "../../user/" is missing.
        env.push_back("HOME=" + folder.root() + "/home");
        env.push_back("XDG_DATA_HOME=" + folder.root() + "/xdg");
        // Error reports stay on this machine unless a test serves them.
        env.push_back("ORVALEN_SERVICE_HOST=");
        if (OrvalenTest::underAddressSanitizer())
        {
            // The GL driver stays loaded to the end, so that what it keeps is not
            // taken for our leaks once it is unloaded.
            env.push_back("ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0");
            env.push_back("LSAN_OPTIONS=suppressions=" + OrvalenTest::sourceDir() + "/tests/lsan.supp");
            env.push_back("LD_PRELOAD=libGL.so.1" + std::string(softwareGlDriver().empty() ? "" : " ") +
                          softwareGlDriver());
        }
        for (const std::string& entry : extra)
        {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            for (auto it = env.begin(); it != env.end();)
                it = it->compare(0, name.size(), name) == 0 ? env.erase(it) : it + 1;
            env.push_back(entry);
        }
        return env;
    }
    void finish(int status)
    {
        mEnded = true;
        mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string mOut;
    std::string mErr;
    pid_t mPid = -1;
    bool mEnded = false;
    int mExitCode = -1;
};

inline std::string failureText(GameProcess& game, const std::string& runLog)
{
    return "stderr:\n" + game.err() + "\nRun.log:\n" + readFile(runLog);
}

} // namespace OrvalenTest
