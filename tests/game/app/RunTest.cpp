/*
 * Checks how the quick run turns its command-line tokens into play parameters, and which names it
 * refuses. Both tests call QuickRun::readPlayParams directly, so no run or session is set up; one
 * compares the returned fields, the other the exceptions and their text.
 */
#include "game/app/Run.h"
#include "qor/QorException.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

typedef std::vector<std::string> Tokens;

TEST(QuickRun, ReadsDatabaseReplayAndRecordFromTheCommandLine)
{
    struct Case
    {
        Tokens tokens;
        std::string database;
        std::string replay;
        bool record;
    };
    // A replay name without the word record changes the database as well: spring and farm.db give
    // replays/spring-farm.db. The last row shows that a name which merely begins with two dots is
    // accepted.
    const Case cases[] = {
        {{"quick"}, "profiles.db", "", false},
        {{"quick", "farm.db"}, "farm.db", "", false},
        {{"quick", "farm.db", "spring"}, "replays/spring-farm.db", "spring", false},
        // A recording starts on the database itself; the play state copies it beside the replay.
        {{"quick", "farm.db", "spring", "record"}, "farm.db", "spring", true},
        {{"quick", "..farm.db"}, "..farm.db", "", false},
    };
    for (const Case& c : cases)
    {
        const Game::SessionPlayStateParams params = Game::QuickRun::readPlayParams(c.tokens);
        EXPECT_EQ(params.mProfileDbName, c.database) << c.tokens.size();
        EXPECT_EQ(params.mReplayName, c.replay) << c.tokens.size();
        EXPECT_EQ(params.mRecord, c.record) << c.tokens.size();
    }
}

TEST(QuickRun, RefusesNamesThatLeaveTheUserFolder)
{
    EXPECT_QOR_EXCEPTION(Game::QuickRun::readPlayParams({"quick", "../other.db"}),
                         "Quick run: the profile database name must be a plain file name, without a folder or \"..\": "
                         "\"../other.db\"");
    EXPECT_QOR_EXCEPTION(Game::QuickRun::readPlayParams({"quick", "farm.db", "/tmp/x"}),
                         "Quick run: the replay name must be a plain file name, without a folder or \"..\": "
                         "\"/tmp/x\"");

    struct Refusal
    {
        Tokens tokens;
        std::string name; ///< the refused one
    };
    // Both separators are refused, the slash and the backslash, and the last row shows that a
    // replay name is checked for a recording too.
    const Refusal refusals[] = {
        {{"quick", ".."}, ".."},
        {{"quick", "."}, "."},
        {{"quick", "saves/farm.db"}, "saves/farm.db"},
        {{"quick", "saves\\farm.db"}, "saves\\farm.db"},
        {{"quick", "farm.db", ".."}, ".."},
        {{"quick", "farm.db", "../../bin/x", "record"}, "../../bin/x"},
    };
    for (const Refusal& refusal : refusals)
    {
        // Without the flag, a call that returned normally would skip the catch block and the row
        // would pass with nothing checked.
        bool thrown = false;
        try
        {
            Game::QuickRun::readPlayParams(refusal.tokens);
        }
        catch (const QOR::Exception& e)
        {
            thrown = true;
            EXPECT_NE(std::string(e.what()).find("\"" + refusal.name + "\""), std::string::npos) << e.what();
        }
        EXPECT_TRUE(thrown) << refusal.name;
    }
}

} // namespace
