#include "game/core/ScriptErrorLog.h"

#include "qor/QorFile.h"
#include "qor/QorLog.h"

namespace Game
{

ScriptErrorLog::ScriptErrorLog()
{
    Ogre::ScriptCompilerManager::getSingleton().setListener(this);
}

ScriptErrorLog::~ScriptErrorLog()
{
    Ogre::ScriptCompilerManager* manager = Ogre::ScriptCompilerManager::getSingletonPtr();
    if (manager && manager->getListener() == this)
        manager->setListener(nullptr);
}

void ScriptErrorLog::handleError(Ogre::ScriptCompiler* compiler, Ogre::uint32 code, const Ogre::String& file,
                                 int line, const Ogre::String& msg)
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

} // namespace Game
