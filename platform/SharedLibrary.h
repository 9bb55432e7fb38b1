#pragma once

#include <initializer_list>
#include <string>

/** A shared library loaded while the game runs, for what only some runs
    need, so that the process doesn't load it (and everything it pulls in)
    at start-up. Once loaded it stays until the process ends: libraries such
    as libcurl keep global state and threads that must not be unloaded.
    Any thread; a library is loaded by one owner, once. */
class SharedLibrary
{
public:
    /** Loads the first of the file names (looked up as the system's loader
        does) that loads; isLoaded() tells whether one did. */
    explicit SharedLibrary(std::initializer_list<const char*> fileNames);

    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool isLoaded() const { return mpHandle != nullptr; }
    /// Why no file name loaded, in the loader's words; empty once loaded.
    const std::string& getProblem() const { return mProblem; }
    /// The address of the named symbol, or null when the library lacks it or none is loaded.
    void* findSymbol(const char* name) const;

private:
    void* mpHandle = nullptr; ///< the loader's handle; never closed
    std::string mProblem;     ///< the loader's last error while no file loaded
};
