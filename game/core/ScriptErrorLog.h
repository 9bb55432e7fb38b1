#pragma once

#include <OgreResourceGroupManager.h>
#include <OgreScriptCompiler.h>

#include <functional>
#include <string>
#include <vector>

namespace Game
{

/** Tells Run.log of every error the engine meets in a material, overlay,
    font or particle script, naming the script and its line; the engine
    itself writes them to Ogre.log only, where a broken script of a damaged
    install goes unseen. It also holds back a script with a value that the
    engine would end the program on, or throw for without naming the
    script (an overlay's "zorder" above kMaxOverlayZOrder, an overlay or
    overlay element whose name is taken, a variable "$name" or braces that
    don't pair, on which the engine's compiler can crash, found as the
    engine's lexer reads the text), before the engine sees it, and
    keeps the refusal for throwIfRefused. The application root makes one
    before the resource groups are initialised and owns it; it is the
    script compiler's listener, and hears the resource groups' scripting,
    while it lives. Main thread only.

    It can also leave the scripts that compile programs as they are read
    (program scripts, and material scripts that refer to programs) unread
    at start (readProgramsLater): the engine compiles a program when it is
    declared with parameters or referred to, and the first frame need not
    wait for programs it doesn't draw with; nor, when it draws the
    interface only, for the scripts of the models and the particles. They are read by
    parseLateScripts, or as soon as the engine opens a file of the folders
    named (a mesh whose materials use them, a font), whichever comes first.
    A folder whose programs serve only its own files (the fonts') reads
    only its own scripts when one of its files is opened. */
class ScriptErrorLog : public Ogre::ScriptCompilerListener,
                       public Ogre::ResourceGroupListener,
                       public Ogre::ResourceLoadingListener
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
    /// Initialises one resource group, with the errors of initialiseAllResourceGroups.
    void initialiseResourceGroup(const std::string& group);
    /** Reads one script as the resource groups read theirs, with the same
        errors as initialiseAllResourceGroups. */
    void parseScript(Ogre::DataStreamPtr& stream, const std::string& group);

    /** Leaves the program scripts, and the material scripts that refer to
        programs, to parseLateScripts, which the first opening of a file
        of the trigger folders (or of a folder below one) also calls: call
        before the resource groups are initialised. Folders are named as
        the resource locations are ("../../models"). Opening a file of one of
        the self-contained folders (also trigger folders) reads only the
        late scripts that lie in that folder. Every script of the late
        folders (or of a folder below one) is left for later too, unread,
        whatever it holds: for a first frame that draws nothing of theirs. */
    void readProgramsLater(const std::vector<std::string>& triggerFolders,
                           const std::vector<std::string>& selfContainedFolders = {},
                           const std::vector<std::string>& lateFolders = {});
    /** Reads the scripts left for later, in the order the engine would
        have read them, with the errors of initialiseAllResourceGroups;
        once: afterwards, and when none was left, it does nothing. */
    void parseLateScripts();
    /** Reads the first of the scripts left for later, as parseLateScripts
        would, and leaves the others waiting: called once a frame, the
        scripts are read over as many frames, and no frame waits for them
        all. Nothing when none is left. */
    void parseNextLateScript();
    /// Whether scripts are still left for later.
    bool hasLateScripts() const { return !mLateScripts.empty(); }
    /** What to do once the last of the scripts left for later is read
        (after it, whatever read it); an error it throws passes on as the
        scripts' own do. Called at once when none is left. */
    void whenLateScriptsRead(std::function<void()> action);
    /// Reads the scripts left for later before a file of the trigger folders is opened.
    Ogre::DataStreamPtr resourceLoading(const Ogre::String& name, const Ogre::String& group,
                                        Ogre::Resource* resource) override;

    void resourceGroupScriptingStarted(const Ogre::String& groupName, size_t scriptCount) override;
    /// Holds back a script whose text the engine's compiler can't take.
    void scriptParseStarted(const Ogre::String& scriptName, bool& skipThisScript) override;
    void scriptParseEnded(const Ogre::String& scriptName, bool skipped) override;
    /// Listens for the engine opening a file of the trigger folders once scripts were left for later.
    void resourceGroupScriptingEnded(const Ogre::String& groupName) override;

    /// How many script errors were told so far.
    int getErrorCount() const { return mErrorCount; }

private:
    /// Runs the engine's reading of scripts, with the errors of initialiseAllResourceGroups.
    void readScripts(const std::function<void()>& read);
    int mErrorCount = 0;        ///< errors told since construction
    std::string mRefusal;       ///< what was wrong in the first script held back, or empty
    std::string mCurrentScript; ///< the script being read, or empty
    std::string mCurrentGroup;  ///< the resource group whose scripts are read

    /// A script left for later, the resource group it belongs to and the folder it lies in.
    struct LateScript
    {
        std::string name;
        std::string group;
        std::string folder; ///< its location's name, or empty when unknown
    };
    bool mProgramsLater = false;                    ///< readProgramsLater was called
    std::vector<std::string> mTriggerFolders;       ///< opening a file of these reads the late scripts
    std::vector<std::string> mSelfContainedFolders; ///< ... only their own, for these
    std::vector<std::string> mLateFolders;          ///< every script of these is left for later
    std::vector<LateScript> mLateScripts;           ///< left unread so far, in reading order
    bool mReadingLate = false;                      ///< parseLateScripts is at work
    std::function<void()> mLateScriptsRead;         ///< to do once the last late script is read, or empty

    /// Whether the script declares programs or refers to them.
    static bool compilesPrograms(const std::string& scriptName, const std::string& text);
    /// The name of the current group's location that holds the script, or empty.
    std::string findScriptFolder(const std::string& scriptName) const;
    /// Whether the location (an archive's name) is the folder or below it.
    static bool isInFolder(const std::string& location, const std::string& folder);
    /// The first of the folders that holds the location, or null.
    static const std::string* findFolderOf(const std::string& location, const std::vector<std::string>& folders);
    /// Reads the scripts left for later that the test picks, in reading order.
    void parseLateScriptsWhere(const std::function<bool(const LateScript&)>& picked);
    /// Listens for the engine opening a file of the trigger folders.
    void watchTriggerFiles();
    void stopWatchingTriggerFiles();
    /** Whether a location of the trigger folders holds the file, with the
        self-contained folder it lies in (empty when it lies in another
        trigger folder, or in several). */
    bool findTriggerFile(const std::string& name, std::string& ownFolder) const;

    /// False, with the refusal kept and logged, for a text the engine's compiler can't take.
    bool checkText(const std::string& scriptName, const std::string& text);
};

} // namespace Game
