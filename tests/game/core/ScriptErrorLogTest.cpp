/*
 * Runs Game::ScriptErrorLog against a headless Ogre, with scripts held in memory or written to
 * temporary folders. While it lives, the object is the script compiler's listener, logging and
 * counting errors. Its own parsing calls turn a script that can't be used into an exception naming
 * the file. It can also hold scripts back while groups are initialised and read them when a file
 * is opened or when asked, staying the resource loading listener until none are left. Outcomes are
 * read from the log file, the exception text or the materials and overlays that exist afterwards.
 * Engine managers are shared by all tests, so group and material names must not clash.
 */
#include "game/core/ScriptErrorLog.h"
#include "qor/QorLog.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreDataStream.h>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreScriptCompiler.h>
#include <Overlay/OgreOverlay.h>
#include <Overlay/OgreOverlayManager.h>
#include <Overlay/OgreOverlaySystem.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{

// Returns the whole file as one string, or an empty one if it can't be opened, in which case the
// searches for expected text fail.
std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Goes through the engine's compiler manager, not the parseScript of ScriptErrorLog, so it
// exercises the listener role alone.
void compileScript(const std::string& name, const std::string& text)
{
    // The stream borrows the text: the first flag says not to free the memory on close, the second
    // makes the stream read-only, which is why casting away const is harmless. The text must
    // outlive the stream.
    Ogre::DataStreamPtr stream(
        new Ogre::MemoryDataStream(name, const_cast<char*>(text.data()), text.size(), false, true));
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
        // Constructing the object is enough to register it as listener.
        EXPECT_EQ(Ogre::ScriptCompilerManager::getSingleton().getListener(), &errors);
        compileScript("sound.material", "material Sound\n{\n    technique\n    {\n    }\n}\n");
        EXPECT_EQ(errors.getErrorCount(), 0);
        // The faulty line is the seventh: material, brace, technique, brace, pass, brace, ambient.
        // The log has to give that number, not the line where the material starts.
        compileScript("broken.material", "material Broken\n{\n    technique\n    {\n        pass\n        {\n"
                                         "            ambient 1 1 banana\n        }\n    }\n}\n");
        compileScript("orphan.material", "\n\nmaterial Orphan : NoSuchParent\n{\n}\n");
        EXPECT_EQ(errors.getErrorCount(), 2);
    }
    // The destructor has to withdraw the listener, or the engine would keep a pointer to an object
    // that is gone.
    EXPECT_EQ(Ogre::ScriptCompilerManager::getSingleton().getListener(), nullptr);
    // The log is destroyed before its file is read, so the checks don't depend on when it writes
    // out its text.
    log.reset();

    const std::string text = readFile(logPath);
    EXPECT_NE(text.find("[warning] class Game::ScriptErrorLog: Script error in broken.material at line 7: "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Script error in orphan.material at line 3: "), std::string::npos) << text;
    EXPECT_EQ(text.find("sound.material"), std::string::npos) << text;
}

TEST(ScriptErrorLog, AnEngineErrorWhileReadingAScriptNamesTheScript)
{
    OrvalenTest::headlessOgre();
    Game::ScriptErrorLog errors;
    // A material of a name in use: the engine throws for it itself.
    const std::string text = "material Test/Twice\n{\n}\n";
    // Both streams read the same text and differ in name alone, so the name in the message has to
    // come from the stream.
    const auto stream = [&text](const char* name) {
        return Ogre::DataStreamPtr(
            new Ogre::MemoryDataStream(name, const_cast<char*>(text.data()), text.size(), false, true));
    };
    Ogre::DataStreamPtr first = stream("first.material");
    errors.parseScript(first, Ogre::RGN_DEFAULT);
    Ogre::DataStreamPtr second = stream("second.material");
    const std::string message = OrvalenTest::qorMessage([&] { errors.parseScript(second, Ogre::RGN_DEFAULT); });
    // Compared as a beginning, since the engine's own wording follows the script's name.
    const std::string start = "An engine script can't be used: second.material: ";
    EXPECT_EQ(message.substr(0, start.size()), start) << message;
}

// Here the engine opens the scripts itself while it initialises the group, so no caller passes the
// script's name. ScriptErrorLog has to know which one was being read when the engine threw.
TEST(ScriptErrorLog, AGroupInitialisedAloneNamesTheScriptTheEngineFailedOn)
{
    OrvalenTest::headlessOgre();
    const std::string folder = OrvalenTest::makeTempDir("scriptgroup");
    // Two scripts of one material name: the engine throws for the second it reads.
    for (const char* name : {"a.material", "b.material"})
        std::ofstream(folder + "/" + name) << "material Test/GroupTwice\n{\n}\n";
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    // Adding a location to a group that doesn't exist yet creates it.
    groups.addResourceLocation(folder, "FileSystem", "ScriptGroup");
    Game::ScriptErrorLog errors;
    const std::string message = OrvalenTest::qorMessage([&] { errors.initialiseResourceGroup("ScriptGroup"); });
    const std::string start = "An engine script can't be used: ";
    EXPECT_EQ(message.substr(0, start.size()), start) << message;
    // The order in which a folder's files are listed isn't fixed, so either script may be the
    // second one and be named.
    EXPECT_TRUE(message.find("a.material: ") != std::string::npos || message.find("b.material: ") != std::string::npos)
        << message;
    groups.destroyResourceGroup("ScriptGroup");
}

TEST(ScriptErrorLog, HoldsBackAnOverlayWhoseZOrderTheEngineWouldEndTheProgramOn)
{
    OrvalenTest::headlessOgre();
    // The overlay system creates the overlay manager, which is a singleton, so a second system in
    // the same process must be avoided.
    if (!Ogre::OverlayManager::getSingletonPtr())
        new Ogre::OverlaySystem(); // kept to the process's end
    Ogre::OverlayManager& overlays = Ogre::OverlayManager::getSingleton();
    struct Case
    {
        const char* name;
        const char* zorder;
        const char* refusal; ///< null: the overlay is made
    };
    const Case cases[] = {
        {"Test/Top", "650", nullptr},
        // The engine throws for a name it has, without naming the script.
        {"Test/Top", "1", "top.overlay: a second overlay Test/Top at line 1"},
        {"Test/Above", "651", "above.overlay: the overlay Test/Above at line 3 needs a zorder from 0 to 650"},
        {"Test/Negative", "-1", "negative.overlay: the overlay Test/Negative at line 3 needs a zorder from 0 to 650"},
        // The engine keeps a z-order in 16 bits: 65536 would wrap to 0, 66186 to 650.
        {"Test/Wraps", "66186", "wraps.overlay: the overlay Test/Wraps at line 3 needs a zorder from 0 to 650"},
        // The engine's compiler can crash on a variable it doesn't find.
        {"Test/Variable", "$z", "variable.overlay: a variable at line 3 (the game's scripts use none)"},
        {"Test/Two", "1 2", "two.overlay: the overlay Test/Two at line 3 needs a zorder from 0 to 650"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Game::ScriptErrorLog errors;
        // Dropping the five characters of "Test/" and lowering the first letter turns Test/Above
        // into above.overlay, the file name the refusals expect.
        std::string file = std::string(c.name).substr(5) + ".overlay";
        file[0] = static_cast<char>(std::tolower(file[0]));
        const std::string text = std::string("overlay ") + c.name + "\n{\n    zorder " + c.zorder + "\n}\n";
        Ogre::DataStreamPtr stream(
            new Ogre::MemoryDataStream(file, const_cast<char*>(text.data()), text.size(), false, true));
        if (!c.refusal)
        {
            errors.parseScript(stream, Ogre::RGN_DEFAULT);
            Ogre::Overlay* made = overlays.getByName(c.name);
            ASSERT_TRUE(made);
            EXPECT_EQ(made->getZOrder(), 650);
            continue;
        }
        // The whole message is compared: these refusals come from ScriptErrorLog's own check, so
        // no engine wording is mixed in.
        EXPECT_EQ(OrvalenTest::qorMessage([&] { errors.parseScript(stream, Ogre::RGN_DEFAULT); }),
                  std::string("An engine script can't be used: ") + c.refusal);
        Ogre::Overlay* made = overlays.getByName(c.name);
        // Nothing of a script held back is made; a name taken keeps the first overlay.
        if (made)
        {
            // For the second Test/Top this shows that the refused zorder of 1 did not replace the
            // first overlay's 650.
            EXPECT_EQ(made->getZOrder(), 650);
        }
        EXPECT_TRUE(!made || std::string(c.name) == "Test/Top");
    }
}

// The check has to split a script into words, quoted texts and comments just as the engine does.
// If the two disagreed, a variable could slip through or a sound script could be refused.
TEST(ScriptErrorLog, HoldsBackVariablesAndUnpairedBracesAsTheEngineReadsThem)
{
    OrvalenTest::headlessOgre();
    struct Case
    {
        const char* what;
        const char* text;
        const char* refusal; ///< null: handed to the engine
    };
    const Case cases[] = {
        // A quote inside a word is part of it and opens no quoted text.
        {"quote in a word", "b\" {\nx $v {\n}\n", "a variable at line 2 (the game's scripts use none)"},
        {"escaped quote in a text", "a \"q\\\" $v\" $w \"b\"\n", "a variable at line 1 (the game's scripts use none)"},
        {"comment ended by a carriage return", "a // c\r$v\n", "a variable at line 2 (the game's scripts use none)"},
        {"comment closed by its own slash", "a /*/ $v */\n", "a variable at line 1 (the game's scripts use none)"},
        {"slashes in a word", "a//b $v\n", "a variable at line 1 (the game's scripts use none)"},
        {"brace never closed", "material Test/Open\n{\n    technique\n    {\n}\n",
         "a '{' at line 2 that is never closed"},
        {"brace closing nothing", "material Test/Extra\n{\n}\n}\n", "a '}' at line 4 that closes nothing"},
        {"dollars in words, texts and comments",
         "material Test/Dollars\n{\n    set_texture_alias a$b \"$c\" // $d\n    /* $e */ {f }g\n}\n", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Game::ScriptErrorLog errors;
        const std::string text = c.text;
        Ogre::DataStreamPtr stream(
            new Ogre::MemoryDataStream("case.material", const_cast<char*>(text.data()), text.size(), false, true));
        if (!c.refusal)
        {
            // Passing means that nothing is thrown; what the engine makes of the script isn't
            // checked.
            EXPECT_NO_THROW(errors.parseScript(stream, Ogre::RGN_DEFAULT));
            continue;
        }
        EXPECT_EQ(OrvalenTest::qorMessage([&] { errors.parseScript(stream, Ogre::RGN_DEFAULT); }),
                  std::string("An engine script can't be used: case.material: ") + c.refusal);
    }
}

// A script that refers to a program is held back while its group is initialised. It is read later,
// either because a file in a trigger folder is opened or because parseLateScripts is called.
TEST(ScriptErrorLog, ScriptsThatCompileProgramsAreReadWhenATriggerFileIsOpenedOrWhenAsked)
{
    OrvalenTest::headlessOgre();
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // Refers to a program (unknown to a headless engine, which only tells of it).
    const std::string drawnWithProgram = "material Test/Late\n{\n    technique\n    {\n        pass\n        {\n"
                                         "            fragment_program_ref Test/LateFP\n            {\n            }\n"
                                         "        }\n    }\n}\n";
    struct Case
    {
        const char* what;
        std::string lateMaterial; ///< text of the material script that refers to a program
        bool openFile;            ///< read by opening a file of the trigger folder, else by asking
        const char* refusal;      ///< what reading the late scripts throws, or null
    };
    const Case cases[] = {
        {"opened", drawnWithProgram, true, nullptr},
        {"asked", drawnWithProgram, false, nullptr},
        // A fault of a late script is told when it is read, as at start.
        {"refused", "material Test/Late\n{\n    $colour\n" + drawnWithProgram.substr(20), true,
         "An engine script can't be used: late.material: a variable at line 3 (the game's scripts use none)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string root = OrvalenTest::makeTempDir("latescripts");
        const std::string group = "LateScriptsTest";
        // The trigger folder as the locations name it: a folder beside it
        // whose name only starts the same is not in it.
        for (const char* folder : {"/models/figures", "/models-early"})
            std::filesystem::create_directories(root + folder);
        // This folder name begins with the same letters as the trigger folder /models/, so
        // comparing without the slash would wrongly match it.
        std::ofstream(root + "/models-early/late.material") << c.lateMaterial;
        std::ofstream(root + "/models-early/late.program") << "// declares nothing yet\n";
        std::ofstream(root + "/models-early/early.material") << "material Test/Early\n{\n}\n";
        // The mesh files are opened as plain streams and not loaded as meshes, so their content
        // doesn't matter.
        std::ofstream(root + "/models-early/early.mesh") << "not read";
        std::ofstream(root + "/models/figures/figure.mesh") << "not read";
        // Read at start: reading it opens a file of the trigger folder, which reads nothing more.
        std::ofstream(root + "/models/figures/figure.material") << "material Test/Figure\n{\n}\n";
        // The figures come in a group read after the one that leaves a script for later.
        const std::string figureGroup = "LateScriptsTestFigures";
        groups.createResourceGroup(group);
        groups.createResourceGroup(figureGroup);
        groups.addResourceLocation(root + "/models-early", "FileSystem", group);
        groups.addResourceLocation(root + "/models/figures", "FileSystem", figureGroup);
        {
            Game::ScriptErrorLog errors;
            // Has to come before the groups are initialised, because that is when each script is
            // either read or put aside.
            errors.readProgramsLater({root + "/models/"});
            // This group goes first, so late.material is already waiting when the next group's
            // figure.material is opened inside the trigger folder. That opening must not set off
            // the late scripts.
            groups.initialiseResourceGroup(group);
            groups.initialiseResourceGroup(figureGroup);
            // Materials without programs are read at start.
            EXPECT_TRUE(materials.getByName("Test/Early", group));
            EXPECT_TRUE(materials.getByName("Test/Figure", figureGroup));
            // Shows that figure.material, though opened from the trigger folder, did not cause the
            // waiting script to be read.
            EXPECT_FALSE(materials.getByName("Test/Late", group));
            EXPECT_TRUE(errors.hasLateScripts());
            // Opening a file outside the trigger folders reads nothing.
            groups.openResource("early.mesh", group);
            EXPECT_FALSE(materials.getByName("Test/Late", group));

            // Both ways of reading are put behind one call, so the same checks apply to each.
            const auto read = [&] {
                if (c.openFile)
                    groups.openResource("figure.mesh", figureGroup);
                else
                    errors.parseLateScripts();
            };
            if (c.refusal)
            {
                EXPECT_EQ(OrvalenTest::qorMessage(read), c.refusal);
                // A refused script leaves no material behind.
                EXPECT_FALSE(materials.getByName("Test/Late", group));
            }
            else
            {
                read();
                EXPECT_TRUE(materials.getByName("Test/Late", group));
            }
            // Holds after a refusal too: the script is dropped from the waiting ones and not tried
            // again.
            EXPECT_FALSE(errors.hasLateScripts());
            // With nothing left to wait for, the object takes itself off as loading listener, so
            // later files open without passing through it.
            EXPECT_EQ(groups.getLoadingListener(), nullptr);
            // Once read, the scripts are not read again.
            errors.parseLateScripts();
            // A second reading would throw, either for the taken name Test/Late or for the same
            // variable again, and the test would fail here.
            groups.openResource("figure.mesh", figureGroup);
        }
        // The groups go after the ScriptErrorLog has left its scope. The next round creates them
        // again under the same names, which the engine refuses while they exist, and destroying
        // them also removes their materials.
        groups.destroyResourceGroup(group);
        groups.destroyResourceGroup(figureGroup);
        std::filesystem::remove_all(root);
    }
}

// A self-contained folder, given as the second argument, is a narrower trigger: opening one of its
// files reads the late scripts of that folder and leaves the others waiting.
TEST(ScriptErrorLog, AFileOfASelfContainedFolderReadsOnlyThatFoldersLateScripts)
{
    OrvalenTest::headlessOgre();
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    // Makes a material with a program reference, which is what causes it to be held back.
    const auto drawnWithProgram = [](const std::string& name) {
        return "material " + name +
               "\n{\n    technique\n    {\n        pass\n        {\n"
               "            fragment_program_ref Test/OwnFP\n            {\n            }\n        }\n    }\n}\n";
    };
    const std::string root = OrvalenTest::makeTempDir("ownlatescripts");
    for (const char* folder : {"/models", "/fonts"})
        std::filesystem::create_directories(root + folder);
    std::ofstream(root + "/models/model.material") << drawnWithProgram("Test/ModelLate");
    std::ofstream(root + "/models/model.mesh") << "not read";
    std::ofstream(root + "/fonts/font.material") << drawnWithProgram("Test/FontLate");
    std::ofstream(root + "/fonts/font.ttf") << "not read";
    // One group holds both folders, the fonts' first, as a script's reading order may have it.
    const std::string group = "OwnLateScriptsTest";
    groups.createResourceGroup(group);
    groups.addResourceLocation(root + "/fonts", "FileSystem", group);
    groups.addResourceLocation(root + "/models", "FileSystem", group);
    {
        Game::ScriptErrorLog errors;
        // One folder is given without a trailing slash and the other with one; both forms have to
        // work.
        errors.readProgramsLater({root + "/models"}, {root + "/fonts/"});
        groups.initialiseResourceGroup(group);
        EXPECT_FALSE(materials.getByName("Test/FontLate", group));
        EXPECT_FALSE(materials.getByName("Test/ModelLate", group));

        groups.openResource("font.ttf", group);
        EXPECT_TRUE(materials.getByName("Test/FontLate", group));
        EXPECT_FALSE(materials.getByName("Test/ModelLate", group));
        EXPECT_TRUE(errors.hasLateScripts());
        // A model script is still waiting, so the object has to remain the loading listener to
        // notice the next file.
        EXPECT_EQ(groups.getLoadingListener(), &errors);

        // A model's file reads the rest; the fonts' are not read twice.
        groups.openResource("model.mesh", group);
        EXPECT_TRUE(materials.getByName("Test/ModelLate", group));
        EXPECT_FALSE(errors.hasLateScripts());
        EXPECT_EQ(groups.getLoadingListener(), nullptr);
    }
    groups.destroyResourceGroup(group);
    std::filesystem::remove_all(root);
}

// Folders in the third argument are late as a whole: their scripts wait whether or not they refer
// to a program. Work handed to whenLateScriptsRead runs once after all of them, and is dropped if
// one is refused.
TEST(ScriptErrorLog, EveryScriptOfALateFolderWaitsAndWhatWaitsForThemFollowsTheLastOne)
{
    OrvalenTest::headlessOgre();
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    struct Case
    {
        const char* what;
        bool openFile;       ///< read by opening a model's file, else by asking
        const char* refusal; ///< what reading the late scripts throws, or null
    };
    const Case cases[] = {
        {"opened", true, nullptr},
        {"asked", false, nullptr},
        // A broken script of a late folder is found when it is read, and what waited is not done.
        {"refused", false, "An engine script can't be used: broken.material: a '}' at line 1 that closes nothing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string root = OrvalenTest::makeTempDir("latefolders");
        for (const char* folder : {"/models/fields", "/particles", "/interface"})
            std::filesystem::create_directories(root + folder);
        // Plain materials, without programs: only their folder makes them wait.
        std::ofstream(root + "/models/fields/field.material") << "material Test/Field\n{\n}\n";
        std::ofstream(root + "/models/fields/field.mesh") << "not read";
        std::ofstream(root + "/particles/smoke.material") << "material Test/Smoke\n{\n}\n";
        if (c.refusal)
            std::ofstream(root + "/particles/broken.material") << "}\n";
        std::ofstream(root + "/interface/menu.material") << "material Test/Menu\n{\n}\n";
        const std::string group = "LateFoldersTest";
        groups.createResourceGroup(group);
        for (const char* folder : {"/interface", "/models/fields", "/particles"})
            groups.addResourceLocation(root + folder, "FileSystem", group);
        {
            Game::ScriptErrorLog errors;
            // Three lists: trigger folders, self-contained folders (none here) and late folders.
            // /interface is in none of them, so menu.material is read while the group is
            // initialised.
            errors.readProgramsLater({root + "/models"}, {}, {root + "/models/", root + "/particles"});
            groups.initialiseResourceGroup(group);
            int done = 0;
            // Handed over while scripts are waiting, so it is kept for later. It captures local
            // variables by reference, which is sound because errors is declared in the same scope
            // and no call outlives it.
            errors.whenLateScriptsRead([&] {
                // Done after the last of them, not before.
                EXPECT_TRUE(materials.getByName("Test/Smoke", group));
                EXPECT_TRUE(materials.getByName("Test/Field", group));
                ++done;
            });
            EXPECT_TRUE(materials.getByName("Test/Menu", group));
            EXPECT_FALSE(materials.getByName("Test/Field", group));
            EXPECT_FALSE(materials.getByName("Test/Smoke", group));
            EXPECT_EQ(done, 0);

            const auto read = [&] {
                if (c.openFile)
                    groups.openResource("field.mesh", group);
                else
                    errors.parseLateScripts();
            };
            if (c.refusal)
            {
                // The whole message is compared; it names broken.material although the caller
                // asked for the late scripts as a whole.
                EXPECT_EQ(OrvalenTest::qorMessage(read), c.refusal);
                EXPECT_EQ(done, 0);
            }
            else
            {
                read();
                EXPECT_EQ(done, 1);
            }
            EXPECT_FALSE(errors.hasLateScripts());
            // Once is all: reading again does nothing, and what comes to wait now is done at once.
            errors.parseLateScripts();
            // The count stays at 1 after a good reading and at 0 after a refused one, so the work
            // is neither repeated nor made up for later.
            EXPECT_EQ(done, c.refusal ? 0 : 1);
            int later = 0;
            // Nothing is waiting any more, even after a refusal, so this runs inside the call
            // itself.
            errors.whenLateScriptsRead([&] { ++later; });
            EXPECT_EQ(later, 1);
        }
        groups.destroyResourceGroup(group);
        std::filesystem::remove_all(root);
    }
}

// parseNextLateScript reads one waiting script per call, which lets a caller spread the reading
// out. Opening a file of a trigger folder in between reads all that remain at once.
TEST(ScriptErrorLog, LateScriptsAreReadOneAtATimeInTheirOrderUnlessAFileOfTheirsIsOpened)
{
    OrvalenTest::headlessOgre();
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    struct Case
    {
        const char* what;
        bool openFileAfterFirst; ///< a model's file is opened once the first script is read
    };
    const Case cases[] = {{"one a frame", false}, {"a model opened meanwhile", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string root = OrvalenTest::makeTempDir("latebyone");
        for (const char* folder : {"/models", "/particles"})
            std::filesystem::create_directories(root + folder);
        std::ofstream(root + "/models/field.material") << "material Test/OneField\n{\n}\n";
        std::ofstream(root + "/models/field.mesh") << "not read";
        std::ofstream(root + "/particles/smoke.material") << "material Test/OneSmoke\n{\n}\n";
        std::ofstream(root + "/particles/steam.material") << "material Test/OneSteam\n{\n}\n";
        const std::string group = "LateByOneTest";
        groups.createResourceGroup(group);
        for (const char* folder : {"/models", "/particles"})
            groups.addResourceLocation(root + folder, "FileSystem", group);
        {
            Game::ScriptErrorLog errors;
            // /models is both a trigger folder and a late one, so its plain material waits and
            // opening its mesh sets off the reading. /particles is late but no trigger.
            errors.readProgramsLater({root + "/models"}, {}, {root + "/models", root + "/particles"});
            groups.initialiseResourceGroup(group);
            int done = 0;
            errors.whenLateScriptsRead([&] { ++done; });
            // Gives one digit per material in the order field, smoke, steam: 1 if it exists, 0 if
            // not. For instance, 100 means that just the field material has been read.
            const auto read = [&] {
                std::string names;
                for (const char* name : {"Test/OneField", "Test/OneSmoke", "Test/OneSteam"})
                    names += materials.getByName(name, group) ? "1" : "0";
                return names;
            };
            EXPECT_EQ(read(), "000");
            errors.parseNextLateScript();
            // The script from /models comes first, as that location was added to the group before
            // /particles.
            EXPECT_EQ(read(), "100");
            EXPECT_EQ(done, 0);
            if (c.openFileAfterFirst)
                groups.openResource("field.mesh", group);
            else
            {
                // The second call leaves one script waiting, so the work is still not done. Which
                // of the two particle scripts it read isn't checked, as their order within a
                // folder isn't fixed.
                errors.parseNextLateScript();
                EXPECT_EQ(done, 0);
                errors.parseNextLateScript();
            }
            EXPECT_EQ(read(), "111");
            // The work runs once whichever way the last script came to be read, by a third single
            // step or by the opened file.
            EXPECT_EQ(done, 1);
            EXPECT_FALSE(errors.hasLateScripts());
            // A further call with nothing waiting has no effect and doesn't run the work again.
            errors.parseNextLateScript();
            EXPECT_EQ(done, 1);
        }
        groups.destroyResourceGroup(group);
        std::filesystem::remove_all(root);
    }
}
