#pragma once

#include <OgreResourceGroupManager.h>
#include <OgreScriptCompiler.h>

#include <string>

namespace Game
{

/** Tells Run.log of every error the engine meets in a material, overlay,
    font or particle script, naming the script and its line; the engine
    itself writes them to Ogre.log only, where a broken script of a damaged
    install goes unseen. It also holds back a script with a value that the
    engine would end the program on, or throw for without naming the
    script (an overlay's "zorder" above kMaxOverlayZOrder, an overlay or
    overlay element whose name is taken, a variable "$name", on which the
    engine's compiler can crash), before the engine sees it, and
    keeps the refusal for throwIfRefused. The application root makes one
    before the resource groups are initialised and owns it; it is the
    script compiler's listener, and hears the resource groups' scripting,
    while it lives. Main thread only. */
class ScriptErrorLog : public Ogre::ScriptCompilerListener, public Ogre::ResourceGroupListener
{
public:
    /// Becomes the listener of the engine's script compiler manager.
    ScriptErrorLog();
    /// Stops listening when it is still the listener.
    ~ScriptErrorLog() override;

    ScriptErrorLog(const ScriptErrorLog&) = delete;
    ScriptErrorLog& operator=(const ScriptErrorLog&) = delete;

    /// Highest z-order an overlay may have; the engine stops the program on a higher one.
    static const unsigned kMaxOverlayZOrder = 650;

    void handleError(Ogre::ScriptCompiler* compiler, Ogre::uint32 code, const Ogre::String& file, int line,
                     const Ogre::String& msg) override;
    /// Holds back a script whose values the engine can't take; the script then creates nothing.
    bool postConversion(Ogre::ScriptCompiler* compiler, const Ogre::AbstractNodeListPtr& nodes) override;

    /** Throws QOR::Exception naming the first script held back and what is
        wrong in it, when there was one. */
    void throwIfRefused() const;

    /** Initialises every resource group, which reads their scripts. An
        error of the engine while it reads a script becomes QOR::Exception
        naming the script; a script held back throws as throwIfRefused. */
    void initialiseAllResourceGroups();
    /** Reads one script as the resource groups read theirs, with the same
        errors as initialiseAllResourceGroups. */
    void parseScript(Ogre::DataStreamPtr& stream, const std::string& group);

    void resourceGroupScriptingStarted(const Ogre::String& groupName, size_t scriptCount) override;
    /// Holds back a script whose text the engine's compiler can't take.
    void scriptParseStarted(const Ogre::String& scriptName, bool& skipThisScript) override;
    void scriptParseEnded(const Ogre::String& scriptName, bool skipped) override;

    /// How many script errors were told so far.
    int getErrorCount() const { return mErrorCount; }

private:
    int mErrorCount = 0; ///< errors told since construction
    std::string mRefusal; ///< what was wrong in the first script held back, or empty
    std::string mCurrentScript; ///< the script being read, or empty
    std::string mCurrentGroup;  ///< the resource group whose scripts are read

    /// False, with the refusal kept and logged, for a text the engine's compiler can't take.
    bool checkText(const std::string& scriptName, const std::string& text);
};

} // namespace Game
