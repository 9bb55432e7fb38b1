// The program's entry: finds the folders, makes the application root,
// registers the runs, starts up and runs the main loop.

#include "game/app/AppRoot.h"
#include "game/app/CommandLine.h"
#include "game/app/ErrorReport.h"
#include "game/app/Run.h"
#include "platform/CrashReporter.h"
#include "platform/Desktop.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <OgreException.h>

#include <iostream>
#include <memory>
#include <string>

#ifndef ORVALEN_REVISION
#define ORVALEN_REVISION "0"
#endif

namespace
{
const int kExitFailure = 1;

/// The text the program was started with, its arguments joined by blanks.
std::string commandLineText(int argc, char** argv)
{
    std::string text;
    for (int i = 1; i < argc; ++i)
    {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

/// An engine error told without its source file, which may lie in an engine
/// plug-in that was already unloaded when its start-up failed.
std::string engineErrorText(const Ogre::Exception& e)
{
    return e.getDescription() + " (in " + e.getSource() + ")";
}

/// The end of start-up or of the loop through an error: reported, and told to the player as it is.
void reportFailure(const std::string& text, bool alreadyLogged)
{
    if (!alreadyLogged)
        QOR::logMessage("Main", text, QOR::LL_SYSTEM);
    Game::reportError(text);
}
}

int main(int argc, char** argv)
{
    Desktop::startWithHeapOnHugePages(argv);
    // The usage and a line the game cannot follow end here, before any folder, window or report.
    const std::string commandLine = commandLineText(argc, argv);
    const Game::CommandLineCheck check = Game::checkCommandLine(Game::AppRoot::splitCommandLine(commandLine));
    if (check.verdict == Game::CommandLineCheck::CL_HELP)
    {
        std::cout << Game::commandLineUsage();
        return 0;
    }
    if (check.verdict == Game::CommandLineCheck::CL_BAD)
    {
        std::cerr << "orvalen: " << check.problem << "\n\n" << Game::commandLineUsage();
        return Game::kExitBadCommandLine;
    }

    // A save past the file-size limit fails and is said, as on a full disk.
    Desktop::failWritesPastFileSizeLimit();
    std::string userPath;
    Desktop::FolderFailure failure;
    switch (Desktop::findUserFolder(userPath, Desktop::kLocalUserFolder, &failure))
    {
    case Desktop::UFS_NOT_FOUND:
        Desktop::showErrorMessage("Failed to find user directory!");
        return kExitFailure;
    case Desktop::UFS_NOT_CREATED:
        // The folder comes from the environment: quoted, as any outside text.
        Desktop::showErrorMessage("Failed to create user directory! " + QOR::clipText(failure.folder) + " (" +
                                  failure.reason + ")");
        return kExitFailure;
    case Desktop::UFS_FOUND:
        break;
    }
    std::string dataPath;
    Desktop::getDataFolder(dataPath);
    Game::startErrorReports(userPath, ORVALEN_REVISION);

    // Made inside the try, so that a failing start-up is reported like any
    // other error, and destroyed after the handlers, which still log.
    std::unique_ptr<Game::AppRoot> root;
    int exitCode = 0;
    try
    {
        root.reset(new Game::AppRoot(userPath, dataPath));
        QOR::Log::single().print(std::string("\"Orvalen\" build: ") + __DATE__ + " " + __TIME__ +
                                 " revision: " + ORVALEN_REVISION);
        QOR::logMessage("User path: " + userPath, QOR::LL_SYSTEM);
        CrashReporter::install(userPath, &Game::onCrashDumpWritten);

        Game::RunManager& runs = root->getRunManager();
        runs.addRun(new Game::GameRun());
        runs.addRun(new Game::QuickRun());
        runs.setDefaultRunName("game");

        root->init(commandLine);
        root->run();
    }
    catch (const Ogre::Exception& e)
    {
        // The engine wrote it to its own log only.
        reportFailure(engineErrorText(e), false);
        exitCode = kExitFailure;
    }
    catch (const QOR::Exception& e)
    {
        reportFailure(e.what(), !e.getFile().empty());
        exitCode = kExitFailure;
    }
    catch (const std::exception& e)
    {
        reportFailure(e.what(), false);
        exitCode = kExitFailure;
    }
    catch (...)
    {
        reportFailure("Unknown error.", false);
        exitCode = kExitFailure;
    }
    root.reset();
    return exitCode;
}
