// The tutorial's lessons in every bundled language name what the windows
// they point at show, in those windows' own words: the finances lesson once
// spoke of what the farm earned and spent, while the window shows its cash,
// credit, interest rate and interest due.

#include "game/core/Language.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace
{

/// The words of a text, their ASCII letters lowered, without brackets, points and commas.
std::vector<std::string> wordsOf(const std::string& text)
{
    std::string plain;
    for (char c : text)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80 && !std::isalnum(u) && c != '\'')
            plain += ' ';
        else
            plain += u < 0x80 ? static_cast<char>(std::tolower(u)) : c;
    }
    std::istringstream in(plain);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

/** Whether the lesson says the label: its words one after another, each word of the label beginning a word
    of the lesson (a German label's word may take an ending there). A placeholder of the label is left out. */
bool says(const std::string& lesson, const std::string& label)
{
    std::vector<std::string> wanted;
    for (const std::string& word : wordsOf(label))
        if (word.find('$') == std::string::npos && word != "param")
            wanted.push_back(word);
    const std::vector<std::string> words = wordsOf(lesson);
    for (std::size_t start = 0; start + wanted.size() <= words.size(); ++start)
    {
        bool all = true;
        for (std::size_t i = 0; i < wanted.size() && all; ++i)
            all = words[start + i].compare(0, wanted[i].size(), wanted[i]) == 0;
        if (all)
            return true;
    }
    return false;
}

TEST(TutorialWords, EachLessonNamesWhatItsWindowShowsInTheWindowsOwnWords)
{
    Game::Language language;
    language.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
    std::vector<std::string> codes;
    language.getLanguageCodes(codes);
    ASSERT_GE(codes.size(), 2u);
    const struct
    {
        const char* lesson;
        std::vector<std::string> labels; ///< what the window it points at shows
    } cases[] = {
        {"tutorial/text/finances",
         {"win/fininfo/cash", "win/fininfo/credit", "win/fininfo/rate", "win/fininfo/interest"}},
        {"tutorial/text/goals", {"win/goals/G_PRIMARY", "win/goals/G_REGULAR", "win/goals/G_TROPHY"}},
        {"tutorial/text/cooking", {"win/cooking/title"}},
    };
    for (const std::string& code : codes)
        for (const auto& c : cases)
        {
            const std::string& lesson = language.getTranslation(code, c.lesson);
            for (const std::string& label : c.labels)
                EXPECT_TRUE(says(lesson, language.getTranslation(code, label)))
                    << code << " " << c.lesson << " \"" << lesson << "\" does not name \""
                    << language.getTranslation(code, label) << "\"";
        }
}

TEST(TutorialWords, ALabelIsFoundWordByWordWithGermanEndingsAndWithoutItsPlaceholder)
{
    EXPECT_TRUE(says("the interest rate and the interest due.", "Interest due"));
    EXPECT_TRUE(says("die fälligen Zinsen", "Fällige Zinsen"));
    EXPECT_TRUE(says("reach the main goal before", "Main goal ($PARAM)"));
    EXPECT_FALSE(says("what the farm earned and spent", "Interest rate"));
    EXPECT_FALSE(says("the interest on the rate", "Interest rate"));
}

} // namespace
