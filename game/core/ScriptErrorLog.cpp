#include "game/core/ScriptErrorLog.h"

#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <OgreArchive.h>
#include <OgreException.h>
#include <Overlay/OgreOverlayManager.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

namespace Game
{

namespace
{

/// A whole number of plain decimal digits, as the engine's reader takes it, no more than the limit.
bool isWholeNumberUpTo(const std::string& text, unsigned long limit)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return std::strtoul(text.c_str(), nullptr, 10) <= limit;
}

/** Reads a script's text into tokens as the engine's lexer does, and
    tells what in them the engine's compiler can't be trusted with: a
    variable ("$name"), on which it can fail in ways that end the program
    (the game's scripts use none), or braces that don't pair. A quote opens
    a quoted text only where a token starts ("b\"" is a word), a backslash
    keeps the quote after it inside one, "//" and "/ *" open comments only
    where a token starts, and "\r" ends a line as "\n" does. */
class ScriptTokenCheck
{
public:
    /// What is wrong, naming the line; empty when nothing is.
    std::string find(const std::string& text)
    {
        enum State
        {
            kReady,
            kComment,
            kMultiComment,
            kWord,
            kQuote,
            kPossibleComment
        };
        State state = kReady;
        char c = 0;
        std::string lexeme;
        int line = 1;
        for (const char next : text)
        {
            const char last = c;
            c = next;
            switch (state)
            {
            case kReady:
                if (c == '/' && last == '/')
                    state = kComment;
                else if (c == '*' && last == '/')
                    state = kMultiComment;
                else if (c == '"')
                    state = kQuote;
                else if (c == '$')
                    return "a variable at line " + std::to_string(line) + " (the game's scripts use none)";
                else if (!isSpace(c))
                {
                    lexeme = c;
                    state = c == '/' ? kPossibleComment : kWord;
                }
                break;
            case kComment:
                if (isNewline(c))
                    state = kReady;
                break;
            case kMultiComment:
                if (c == '/' && last == '*')
                    state = kReady;
                break;
            case kQuote:
                if (c == '"' && last != '\\')
                    state = kReady;
                break;
            case kPossibleComment:
                if (c == '/' || c == '*')
                {
                    state = c == '/' ? kComment : kMultiComment;
                    break;
                }
                state = kWord; // the '/' starts a word
                [[fallthrough]];
            case kWord:
                if (isSpace(c) || c == '{' || c == '}' || c == ':')
                {
                    if (!endToken(lexeme, line))
                        return mProblem;
                    if (!isSpace(c) && !endToken(std::string(1, c), line))
                        return mProblem;
                    state = kReady;
                }
                else
                    lexeme += c;
                break;
            }
            if (c == '\r' || (c == '\n' && last != '\r'))
                ++line;
        }
        if (state == kWord && !endToken(lexeme, line))
            return mProblem;
        if (!mOpenLines.empty())
            return "a '{' at line " + std::to_string(mOpenLines.back()) + " that is never closed";
        return std::string();
    }

private:
    std::vector<int> mOpenLines; ///< the lines of the braces still open, innermost last
    std::string mProblem;        ///< what endToken found wrong

    static bool isNewline(char c) { return c == '\n' || c == '\r'; }
    /// White space as the engine's lexer counts it, line ends included.
    static bool isSpace(char c) { return c == ' ' || c == '\t' || isNewline(c); }

    /// Pairs the braces; false, with the problem kept, for a '}' with no '{'.
    bool endToken(const std::string& lexeme, int line)
    {
        if (lexeme == "{")
            mOpenLines.push_back(line);
        else if (lexeme == "}")
        {
            if (mOpenLines.empty())
            {
                mProblem = "a '}' at line " + std::to_string(line) + " that closes nothing";
                return false;
            }
            mOpenLines.pop_back();
        }
        return true;
    }
};

/** Finds what is wrong in the objects of one script: a z-order the engine
    stops the program on, or a name the engine would throw for because an
    overlay or element has it already (in the script or before it). */
class RefusalFinder
{
public:
    std::string find(const Ogre::AbstractNodeList& nodes)
    {
        for (const Ogre::AbstractNodePtr& node : nodes)
        {
            if (node->type != Ogre::ANT_OBJECT)
                continue;
            const Ogre::ObjectAbstractNode& object = static_cast<const Ogre::ObjectAbstractNode&>(*node);
            std::string problem = object.abstract ? std::string() : check(object);
            if (problem.empty())
                problem = find(object.children);
            if (!problem.empty())
                return problem;
        }
        return std::string();
    }

private:
    std::string check(const Ogre::ObjectAbstractNode& object)
    {
        Ogre::OverlayManager* overlays = Ogre::OverlayManager::getSingletonPtr();
        const std::string where = " at line " + std::to_string(object.line);
        if (object.cls == "overlay_element" || object.cls == "container" || object.cls == "element")
        {
            const bool taken = overlays && (overlays->hasOverlayElement(object.name, false) ||
                                            overlays->hasOverlayElement(object.name, true));
            if (!mElements.insert(object.name).second || taken)
                return "a second overlay element " + object.name + where;
            return std::string();
        }
        if (object.cls == "overlay" &&
            (!mOverlays.insert(object.name).second || (overlays && overlays->getByName(object.name))))
            return "a second overlay " + object.name + where;
        // The engine takes an object of a class it doesn't know for an
        // overlay of the old form, named by its class: any z-order but an
        // element's is an overlay's.
        for (const Ogre::AbstractNodePtr& child : object.children)
        {
            if (child->type != Ogre::ANT_PROPERTY)
                continue;
            const Ogre::PropertyAbstractNode& property = static_cast<const Ogre::PropertyAbstractNode&>(*child);
            if (property.name != "zorder")
                continue;
            const bool valid =
                property.values.size() == 1 && property.values.front()->type == Ogre::ANT_ATOM &&
                isWholeNumberUpTo(property.values.front()->getValue(), ScriptErrorLog::kMaxOverlayZOrder);
            if (!valid)
                return "the overlay " + (object.cls == "overlay" ? object.name : object.cls) + " at line " +
                       std::to_string(property.line) + " needs a zorder from 0 to " +
                       std::to_string(ScriptErrorLog::kMaxOverlayZOrder);
        }
        return std::string();
    }

    std::set<std::string> mOverlays; ///< overlay names of the script so far
    std::set<std::string> mElements; ///< element names of the script so far
};

bool scriptNameEndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

ScriptErrorLog::ScriptErrorLog()
{
    Ogre::ScriptCompilerManager::getSingleton().setListener(this);
    Ogre::ResourceGroupManager::getSingleton().addResourceGroupListener(this);
}

ScriptErrorLog::~ScriptErrorLog()
{
    stopWatchingTriggerFiles();
    if (Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr())
        groups->removeResourceGroupListener(this);
    Ogre::ScriptCompilerManager* manager = Ogre::ScriptCompilerManager::getSingletonPtr();
    if (manager && manager->getListener() == this)
        manager->setListener(nullptr);
}

void ScriptErrorLog::handleError(Ogre::ScriptCompiler* compiler, Ogre::uint32 code, const Ogre::String& file, int line,
                                 const Ogre::String& msg)
{
    ++mErrorCount;
    std::string text = "Script error in " + file + " at line " + std::to_string(line) + ": " +
                       Ogre::ScriptCompiler::formatErrorCode(code);
    if (!msg.empty())
        text += ": " + QOR::clipText(msg);
    QOR::logMessage(QOR::classChannel<ScriptErrorLog>(), text, QOR::LL_WARNING);
    // The engine's own report in Ogre.log stays as it was.
    Ogre::ScriptCompilerListener::handleError(compiler, code, file, line, msg);
}

bool ScriptErrorLog::postConversion(Ogre::ScriptCompiler*, const Ogre::AbstractNodeListPtr& nodes)
{
    const std::string problem = nodes ? RefusalFinder().find(*nodes) : std::string();
    if (problem.empty())
        return true;
    const std::string file = nodes->empty() ? std::string("?") : nodes->front()->file;
    QOR::logMessage(QOR::classChannel<ScriptErrorLog>(), "Script refused: " + file + ": " + problem, QOR::LL_WARNING);
    if (mRefusal.empty())
        mRefusal = file + ": " + problem;
    return false;
}

void ScriptErrorLog::throwIfRefused() const
{
    if (!mRefusal.empty())
        QOR_THROW("An engine script can't be used: " + mRefusal);
}

void ScriptErrorLog::resourceGroupScriptingStarted(const Ogre::String& groupName, size_t)
{
    mCurrentGroup = groupName;
}

void ScriptErrorLog::scriptParseStarted(const Ogre::String& scriptName, bool& skipThisScript)
{
    mCurrentScript = scriptName;
    const bool leavesScripts = mProgramsLater && !mReadingLate;
    // The folder is looked up only for a script that may be left.
    std::string folder;
    const auto leave = [&] {
        if (folder.empty())
            folder = findScriptFolder(scriptName);
        mLateScripts.push_back({scriptName, mCurrentGroup, folder});
        skipThisScript = true;
    };
    // A script of a folder read later is left unread, whatever it holds.
    if (leavesScripts && !mLateFolders.empty())
    {
        folder = findScriptFolder(scriptName);
        if (findFolderOf(folder, mLateFolders))
            return leave();
    }
    std::string text;
    try
    {
        text = Ogre::ResourceGroupManager::getSingleton().openResource(scriptName, mCurrentGroup)->getAsString();
    }
    catch (const Ogre::Exception&)
    {
        return; // the engine tells of a script it can't open itself
    }
    if (leavesScripts && compilesPrograms(scriptName, text))
        return leave();
    skipThisScript = !checkText(scriptName, text);
}

std::string ScriptErrorLog::findScriptFolder(const std::string& scriptName) const
{
    for (const Ogre::ResourceGroupManager::ResourceLocation& location :
         Ogre::ResourceGroupManager::getSingleton().getResourceLocationList(mCurrentGroup))
    {
        if (location.archive && location.archive->exists(scriptName))
            return location.archive->getName();
    }
    return std::string();
}

bool ScriptErrorLog::checkText(const std::string& scriptName, const std::string& text)
{
    const std::string problem = ScriptTokenCheck().find(text);
    if (problem.empty())
        return true;
    QOR::logMessage(QOR::classChannel<ScriptErrorLog>(), "Script refused: " + scriptName + ": " + problem,
                    QOR::LL_WARNING);
    if (mRefusal.empty())
        mRefusal = scriptName + ": " + problem;
    return false;
}

void ScriptErrorLog::scriptParseEnded(const Ogre::String&, bool)
{
    mCurrentScript.clear();
}

void ScriptErrorLog::resourceGroupScriptingEnded(const Ogre::String&)
{
    if (!mLateScripts.empty())
        watchTriggerFiles();
}

void ScriptErrorLog::initialiseAllResourceGroups()
{
    readScripts([] { Ogre::ResourceGroupManager::getSingleton().initialiseAllResourceGroups(); });
}

void ScriptErrorLog::initialiseResourceGroup(const std::string& group)
{
    readScripts([&group] { Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(group); });
}

void ScriptErrorLog::readScripts(const std::function<void()>& read)
{
    try
    {
        read();
    }
    catch (const Ogre::Exception& error)
    {
        if (mCurrentScript.empty())
            throw;
        // The engine's own text doesn't say which script it was reading.
        const std::string script = mCurrentScript;
        mCurrentScript.clear();
        QOR_THROW("An engine script can't be used: " + script + ": " + error.getDescription());
    }
    throwIfRefused();
}

void ScriptErrorLog::parseScript(Ogre::DataStreamPtr& stream, const std::string& group)
{
    try
    {
        mCurrentScript = stream->getName();
        const std::string text = stream->getAsString();
        if (checkText(mCurrentScript, text))
        {
            Ogre::DataStreamPtr copy(
                new Ogre::MemoryDataStream(mCurrentScript, const_cast<char*>(text.data()), text.size(), false, true));
            Ogre::ScriptCompilerManager::getSingleton().parseScript(copy, group);
        }
        mCurrentScript.clear();
    }
    catch (const Ogre::Exception& error)
    {
        const std::string script = mCurrentScript;
        mCurrentScript.clear();
        QOR_THROW("An engine script can't be used: " + script + ": " + error.getDescription());
    }
    throwIfRefused();
}

void ScriptErrorLog::readProgramsLater(const std::vector<std::string>& triggerFolders,
                                       const std::vector<std::string>& selfContainedFolders,
                                       const std::vector<std::string>& lateFolders)
{
    const auto trimmed = [](std::string folder) {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        return folder;
    };
    mProgramsLater = true;
    mTriggerFolders.clear();
    mSelfContainedFolders.clear();
    for (const std::string& folder : triggerFolders)
        mTriggerFolders.push_back(trimmed(folder));
    for (const std::string& folder : selfContainedFolders)
    {
        mSelfContainedFolders.push_back(trimmed(folder));
        mTriggerFolders.push_back(mSelfContainedFolders.back());
    }
    mLateFolders.clear();
    for (const std::string& folder : lateFolders)
        mLateFolders.push_back(trimmed(folder));
}

bool ScriptErrorLog::compilesPrograms(const std::string& scriptName, const std::string& text)
{
    if (scriptNameEndsWith(scriptName, ".program"))
        return true;
    return scriptNameEndsWith(scriptName, ".material") && (text.find("vertex_program_ref") != std::string::npos ||
                                                           text.find("fragment_program_ref") != std::string::npos);
}

bool ScriptErrorLog::isInFolder(const std::string& location, const std::string& folder)
{
    return location.compare(0, folder.size(), folder) == 0 &&
           (location.size() == folder.size() || location[folder.size()] == '/');
}

const std::string* ScriptErrorLog::findFolderOf(const std::string& location, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders)
    {
        if (isInFolder(location, folder))
            return &folder;
    }
    return nullptr;
}

void ScriptErrorLog::watchTriggerFiles()
{
    Ogre::ResourceGroupManager::getSingleton().setLoadingListener(this);
}

void ScriptErrorLog::stopWatchingTriggerFiles()
{
    Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr();
    if (groups && groups->getLoadingListener() == this)
        groups->setLoadingListener(nullptr);
}

bool ScriptErrorLog::findTriggerFile(const std::string& name, std::string& ownFolder) const
{
    // The folders are asked for the one name instead of listed: listing
    // the models' folders would cost the start more than every look-up
    // until the late scripts are read.
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    bool found = false;
    for (const std::string& group : groups.getResourceGroups())
    {
        for (const Ogre::ResourceGroupManager::ResourceLocation& location : groups.getResourceLocationList(group))
        {
            if (!location.archive || !findFolderOf(location.archive->getName(), mTriggerFolders))
                continue;
            const bool holds = location.recursive ? !location.archive->find(name, true, false)->empty()
                                                  : location.archive->exists(name);
            if (!holds)
                continue;
            const std::string* own = findFolderOf(location.archive->getName(), mSelfContainedFolders);
            const std::string folder = own ? *own : std::string();
            // A name that several folders hold reads every late script, as the wider of them would.
            ownFolder = found && ownFolder != folder ? std::string() : folder;
            found = true;
        }
    }
    return found;
}

Ogre::DataStreamPtr ScriptErrorLog::resourceLoading(const Ogre::String& name, const Ogre::String&, Ogre::Resource*)
{
    // What draws with the programs opens such a file first: a model's mesh
    // names its materials as it is read, a font loads its texture.
    // Not while the groups read their scripts, which opens them too.
    if (mReadingLate || !mCurrentScript.empty())
        return Ogre::DataStreamPtr();
    std::string folder;
    if (!findTriggerFile(name, folder))
        return Ogre::DataStreamPtr();
    // A file of a self-contained folder (a font) needs only that folder's programs: the models' wait.
    if (folder.empty())
        parseLateScripts();
    else
        parseLateScriptsWhere([&folder](const LateScript& script) { return isInFolder(script.folder, folder); });
    return Ogre::DataStreamPtr();
}

void ScriptErrorLog::whenLateScriptsRead(std::function<void()> action)
{
    if (mLateScripts.empty())
        action();
    else
        mLateScriptsRead = std::move(action);
}

void ScriptErrorLog::parseLateScripts()
{
    parseLateScriptsWhere([](const LateScript&) { return true; });
}

void ScriptErrorLog::parseNextLateScript()
{
    if (mLateScripts.empty())
        return;
    const LateScript* first = &mLateScripts.front();
    parseLateScriptsWhere([first](const LateScript& script) { return &script == first; });
}

void ScriptErrorLog::parseLateScriptsWhere(const std::function<bool(const LateScript&)>& picked)
{
    if (mLateScripts.empty() || mReadingLate)
        return;
    std::vector<LateScript> scripts;
    std::vector<LateScript> left;
    for (LateScript& script : mLateScripts)
        (picked(script) ? scripts : left).push_back(std::move(script));
    mLateScripts.swap(left);
    if (mLateScripts.empty())
        stopWatchingTriggerFiles();
    if (scripts.empty())
        return;
    mReadingLate = true;
    try
    {
        for (const LateScript& script : scripts)
        {
            Ogre::DataStreamPtr stream;
            try
            {
                stream = Ogre::ResourceGroupManager::getSingleton().openResource(script.name, script.group);
            }
            catch (const Ogre::Exception& error)
            {
                QOR_THROW("An engine script can't be used: " + script.name + ": " + error.getDescription());
            }
            parseScript(stream, script.group);
        }
    }
    catch (...)
    {
        mReadingLate = false;
        throw;
    }
    mReadingLate = false;
    if (mLateScripts.empty() && mLateScriptsRead)
    {
        const std::function<void()> action = std::move(mLateScriptsRead);
        mLateScriptsRead = nullptr;
        action();
    }
}

} // namespace Game
