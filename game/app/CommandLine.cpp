/*
 * Decides from the words alone whether to start a run, print the usage or refuse the line, and
 * holds the usage text. The checks run in a fixed order: help words, the run's name, the number of
 * words, the fourth word and last the two names. The first check that fails words the message, so
 * a line with two mistakes tells of one. No state is kept between calls.
 */
#include "game/app/CommandLine.h"

#include "game/app/Run.h"

#include <algorithm>

namespace Game
{

namespace
{
const char* const kGameRun = "game";
const char* const kDefaultRun = "_default"; ///< what the root makes of an empty line
const char* const kQuickRun = "quick";
const char* const kRecordWord = "record";
/// The quick run's words after its name: database, replay, "record".
const std::size_t kMostQuickWords = 4;

bool isHelpWord(const std::string& word)
{
    return word == "-h" || word == "--help";
}

CommandLineCheck bad(const std::string& problem)
{
    CommandLineCheck check;
    check.verdict = CommandLineCheck::CL_BAD;
    check.problem = problem;
    return check;
}

/// What is wrong with a name the quick run joins to a folder, or empty.
std::string checkName(const std::string& name, const char* what)
{
    if (isPlainFileName(name))
        return std::string();
    return std::string("the ") + what + " must be a plain file name, without a folder or \"..\": \"" + name + "\"";
}
} // namespace

CommandLineCheck checkCommandLine(const std::vector<std::string>& words)
{
    // Help wins even in a line that would otherwise be refused: "quick a b c -h" has one word too
    // many and still gives CL_HELP.
    if (std::any_of(words.begin(), words.end(), isHelpWord))
    {
        CommandLineCheck help;
        help.verdict = CommandLineCheck::CL_HELP;
        return help;
    }
    // With no words the default run's name stands in, so words[0] is read only when it exists.
    const std::string run = words.empty() ? std::string(kDefaultRun) : words[0];
    if (run == kGameRun || run == kDefaultRun)
    {
        if (words.size() > 1)
            return bad("the run \"" + run + "\" takes no further words: \"" + words[1] + "\"");
        return CommandLineCheck();
    }
    if (run != kQuickRun)
        return bad("unknown run \"" + run + "\"");
    // The limit counts "quick" itself: "quick a b record x" has five words, and the message names
    // words[4], "x".
    if (words.size() > kMostQuickWords)
        return bad("the quick run takes at most three words after \"quick\": \"" + words[kMostQuickWords] + "\"");
    if (words.size() == kMostQuickWords && words[3] != kRecordWord)
        return bad("the quick run's fourth word can only be \"record\": \"" + words[3] + "\"");
    const char* const names[] = {"profile database name", "replay name"};
    // Word 1 is checked as the database and word 2 as the replay. The size bound covers shorter
    // lines, and the bound of 2 keeps i - 1 inside the two entries of names and leaves out
    // "record".
    for (std::size_t i = 1; i < words.size() && i <= 2; ++i)
    {
        const std::string problem = checkName(words[i], names[i - 1]);
        if (!problem.empty())
            return bad(problem);
    }
    // A fresh check already has the verdict CL_RUN and no problem.
    return CommandLineCheck();
}

std::string commandLineUsage()
{
    return "Usage: orvalen [game]\n"
           "       orvalen quick [DATABASE [REPLAY [record]]]\n"
           "       orvalen -h | --help\n"
           "\n"
           "  game         the main menu (the default)\n"
           "  quick        straight into play on the profile database DATABASE of the\n"
           "               user folder (default profiles.db): the most recent profile's\n"
           "               scenario; leaving play ends the program\n"
           "    REPLAY         plays back the replay replays/REPLAY on a copy of\n"
           "                   replays/REPLAY-DATABASE and ends when it has run out\n"
           "    REPLAY record  records the input as the replay replays/REPLAY\n"
           "  -h, --help   prints this text\n"
           "\n"
           "Environment:\n"
           "  ORVALEN_SERVICE_HOST  the report server and online service\n"
           "                        (default http://localhost:8080); empty sends nothing\n"
           "  XDG_DATA_HOME         where the user folder Orvalen/ is made when there is\n"
           "                        no gamedata/user/ beside the data folder\n"
           "                        (default ~/.local/share)\n";
}

} // namespace Game
