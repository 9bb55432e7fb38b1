#pragma once

#include <string>
#include <vector>

namespace Game
{

/** What the command line asks for, worked out before anything starts: a
    run the game has with the words it takes, the usage, or a line the game
    cannot follow, with what is wrong with it. main asks it first, so that
    neither the usage nor a mistyped word opens the window or posts a
    report. */
struct CommandLineCheck
{
    enum Verdict
    {
        CL_RUN,  ///< start the run the first word names
        CL_HELP, ///< print the usage and end
        CL_BAD,  ///< say what is wrong, print the usage and end
    };

    Verdict verdict = CL_RUN;
    std::string problem; ///< of a bad line: what is wrong, naming the word
};

/// Exit code of a command line the game cannot follow.
const int kExitBadCommandLine = 2;

/** Checks the command line's words as the application root splits them
    (AppRoot::splitCommandLine; an empty line is the default run's word):
    "game" alone, or "quick" with a profile database, a replay and
    "record", each optional in that order, the names plain file names;
    "-h" or "--help" anywhere asks for the usage. */
CommandLineCheck checkCommandLine(const std::vector<std::string>& words);

/// The usage: the runs, the quick run's words and the environment variables the game reads.
std::string commandLineUsage();

} // namespace Game
