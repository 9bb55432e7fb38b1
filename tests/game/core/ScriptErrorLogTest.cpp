#include "game/core/ScriptErrorLog.h"
#include "qor/QorLog.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>
#include <OgreDataStream.h>
#include <OgreResourceGroupManager.h>
#include <OgreScriptCompiler.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{

std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void compileScript(const std::string& name, const std::string& text)
{
    Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(name, const_cast<char*>(text.data()), text.size(), false,
                                                          true));
    Ogre::ScriptCompilerManager::getSingleton().parseScript(stream, Ogre::RGN_DEFAULT);
}

} // namespace

TEST(ScriptErrorLog, TellsRunLogOfEveryBrokenScriptByNameAndLine)
{
    OrvalenTest::headlessOgre();
    const std::string logPath = OrvalenTest::makeTempDir("scripterrors") + "/Run.log";
    std::unique_ptr<QOR::Log> log(new QOR::Log(logPath.c_str()));
    {
        Game::ScriptErrorLog errors;
        EXPECT_EQ(Ogre::ScriptCompilerManager::getSingleton().getListener(), &errors);
        compileScript("sound.material", "material Sound\n{\n    technique\n    {\n    }\n}\n");
        EXPECT_EQ(errors.getErrorCount(), 0);
        compileScript("broken.material", "material Broken\n{\n    technique\n    {\n        pass\n        {\n"
                                         "            ambient 1 1 banana\n        }\n    }\n}\n");
        compileScript("orphan.material", "\n\nmaterial Orphan : NoSuchParent\n{\n}\n");
        EXPECT_EQ(errors.getErrorCount(), 2);
    }
    EXPECT_EQ(Ogre::ScriptCompilerManager::getSingleton().getListener(), nullptr);
    log.reset();

    const std::string text = readFile(logPath);
    EXPECT_NE(text.find("[warning] class Game::ScriptErrorLog: Script error in broken.material at line 7: "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Script error in orphan.material at line 3: "), std::string::npos) << text;
    EXPECT_EQ(text.find("sound.material"), std::string::npos) << text;
}
