#pragma once

#include <OgreScriptCompiler.h>

#include <string>

namespace Game
{

/** Tells Run.log of every error the engine meets in a material, overlay,
    font or particle script, naming the script and its line; the engine
    itself writes them to Ogre.log only, where a broken script of a damaged
    install goes unseen. The application root makes one before the resource
    groups are initialised and owns it; it is the script compiler's listener
    while it lives. Main thread only. */
class ScriptErrorLog : public Ogre::ScriptCompilerListener
{
public:
    /// Becomes the listener of the engine's script compiler manager.
    ScriptErrorLog();
    /// Stops listening when it is still the listener.
    ~ScriptErrorLog() override;

    ScriptErrorLog(const ScriptErrorLog&) = delete;
    ScriptErrorLog& operator=(const ScriptErrorLog&) = delete;

    void handleError(Ogre::ScriptCompiler* compiler, Ogre::uint32 code, const Ogre::String& file, int line,
                     const Ogre::String& msg) override;

    /// How many script errors were told so far.
    int getErrorCount() const { return mErrorCount; }

private:
    int mErrorCount = 0; ///< errors told since construction
};

} // namespace Game
