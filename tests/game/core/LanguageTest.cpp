/*
 * Checks Game::Language with small translation files written to a temporary folder, and then with
 * the shipped language file. The fixture gives each of its tests a folder, a log on its own file
 * and a fresh language object; a test writes a file, loads it, and compares the texts, the
 * listeners' notes and the log lines. Most log checks look at the last line, so they have to
 * follow the call they are about directly. The two tests at the end do without the fixture: one
 * loads the shipped file, the other searches its raw text for words that should not be used.
 */
#include "game/core/Language.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

/// A language file of the given units, wrapped in the usual header and body.
std::string languageFile(const std::string& units)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<tmx version=\"1.4\">\n"
           "  <header srclang=\"EN-UK\"/>\n"
           "  <body>\n" +
           units +
           "  </body>\n"
           "</tmx>\n";
}

/// Units of a small game: two languages, one key that only "EN-UK" has.
const char* const kTwoLanguages = "<tu tuid=\"_language\">"
                                  "  <tuv xml:lang=\"EN-UK\"><seg>English</seg></tuv>"
                                  "  <tuv xml:lang=\"DE\"><seg>Deutsch</seg></tuv>"
                                  "</tu>"
                                  "<tu tuid=\"m_title\">"
                                  "  <tuv xml:lang=\"EN-UK\"><seg>Farm</seg></tuv>"
                                  "</tu>"
                                  "<tu tuid=\"m_start\">"
                                  "  <tuv xml:lang=\"EN-UK\"><seg>Start</seg></tuv>"
                                  "  <tuv xml:lang=\"DE\"><seg>Los</seg></tuv>"
                                  "</tu>";

/// Records what it hears, and can leave the list while being told.
class RecordingListener : public Game::LanguageListener
{
public:
    // The list is shared by reference, so several listeners write into one vector and the order of
    // their entries is the order in which they were told. The vector has to outlive the listeners.
    RecordingListener(std::vector<std::string>& heard, const std::string& name) : mHeard(heard), mName(name) {}

    void onLanguageChanged(const std::string& langCode) override
    {
        // The note is made before anything is removed, for example "first:DE" for the listener
        // named "first".
        mHeard.push_back(mName + ":" + langCode);
        if (mpRemoveOnCall)
            mpLanguage->removeListener(mpRemoveOnCall);
    }

    // Has to be set whenever mpRemoveOnCall is: the callback uses this pointer without checking
    // it.
    Game::Language* mpLanguage = nullptr;
    // The listener to take out during the callback; null leaves the list alone.
    Game::LanguageListener* mpRemoveOnCall = nullptr;

private:
    std::vector<std::string>& mHeard;
    std::string mName;
};

/// A fresh folder and a log on its own file.
class LanguageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = OrvalenTest::makeTempDir("language");
        mLogPath = mDir + "/Run.log";
        mpLog.reset(new QOR::Log(mLogPath.c_str()));
    }
    // The log ends here, while mLanguage lives on until the fixture itself is destroyed.
    void TearDown() override { mpLog.reset(); }

    /// Writes the text as a language file and answers its path.
    std::string writeFile(const std::string& text, const std::string& name = "language.tmx")
    {
        const std::string path = mDir + "/" + name;
        // Binary mode writes the bytes as given, and a second file of the same name replaces the
        // first. The stream closes as the method returns, so the text is complete on disk before a
        // caller loads it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        return path;
    }

    /// Log lines logged through logMessage, without their time stamps.
    std::vector<std::string> logLines() const
    {
        // The file is read anew on each call while the log is still open, so the result grows
        // during a test.
        std::ifstream in(mLogPath);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
        {
            // Cuts at the first "] " only: "[stamp] [system] text" becomes "[system] text", and
            // the level in brackets stays. Lines that do not start with a bracket are left out.
            if (line.compare(0, 1, "[") == 0)
                lines.push_back(line.substr(line.find("] ") + 2));
        }
        return lines;
    }

    std::vector<std::string> codes() const
    {
        std::vector<std::string> result;
        mLanguage.getLanguageCodes(result);
        return result;
    }

    std::string mDir;
    std::string mLogPath;
    std::unique_ptr<QOR::Log> mpLog;
    Game::Language mLanguage;
};

} // namespace

TEST_F(LanguageFixture, LoadsEveryLanguageOfTheFirstUnit)
{
    const std::string path = writeFile(languageFile(kTwoLanguages));
    mLanguage.load(path, "");

    // The file names EN-UK first, yet DE is expected first: the order is not that of the file.
    EXPECT_EQ(codes(), (std::vector<std::string>{"DE", "EN-UK"}));
    EXPECT_TRUE(mLanguage.isAvailLang("DE"));
    EXPECT_FALSE(mLanguage.isAvailLang("FR"));
    // Loading alone makes no language active; that takes a call of setLanguage.
    EXPECT_EQ(mLanguage.getActiveLanguageName(), "N/A");
    EXPECT_EQ(mLanguage.getTranslation("DE", "_language"), "Deutsch");
    EXPECT_EQ(mLanguage.getTranslation("EN-UK", "m_title"), "Farm");
    // A missing key is the empty "_blank" text, in every language.
    EXPECT_EQ(mLanguage.getTranslation("DE", "m_title"), "");
    EXPECT_EQ(mLanguage.getTranslation("EN-UK", "_blank"), "");
    // The whole log is compared, so this also shows that the lookup of a missing key through
    // getTranslation wrote no warning, unlike get in a later test.
    EXPECT_EQ(logLines(),
              (std::vector<std::string>{"[system] Language: Translations loaded from " + path + ": DE EN-UK"}));
}

TEST_F(LanguageFixture, TextsOfTheFile)
{
    const std::string path =
        writeFile(languageFile("<tu tuid=\"_language\"><tuv xml:lang=\"EN-UK\"><seg>English</seg></tuv>"
                               "<tuv xml:lang=\"DE\"><seg>Deutsch</seg></tuv></tu>"
                               // A bar stands for a line break.
                               "<tu tuid=\"two_lines\"><tuv xml:lang=\"EN-UK\"><seg>Sow|Reap</seg></tuv></tu>"
                               "<tu tuid=\"three_lines\"><tuv xml:lang=\"EN-UK\"><seg>a||b</seg></tuv></tu>"
                               // The later entry of a key wins.
                               "<tu tuid=\"twice\"><tuv xml:lang=\"EN-UK\"><seg>first</seg></tuv></tu>"
                               "<tu tuid=\"twice\"><tuv xml:lang=\"EN-UK\"><seg>second</seg></tuv></tu>"
                               // Only attribute and element order matter, not their names.
                               "<unit id=\"renamed\"><variant lang=\"DE\"><text>Umbenannt</text></variant></unit>"
                               // Entities and UTF-8 text come through decoded.
                               "<tu tuid=\"special\"><tuv xml:lang=\"DE\"><seg>Kühe &amp; Schafe</seg></tuv></tu>"));
    // An empty second argument loads all the languages of the file.
    mLanguage.load(path, "");

    struct Case
    {
        const char* lang;
        const char* key;
        const char* expected;
    };
    // Each bar is a break of its own, so "a||b" has an empty line in the middle. The umlaut is
    // spelled as its two UTF-8 bytes, C3 BC; the escape ends there because the "h" after it is not
    // a hex digit.
    const Case cases[] = {
        {"EN-UK", "two_lines", "Sow\nReap"}, {"EN-UK", "three_lines", "a\n\nb"},        {"EN-UK", "twice", "second"},
        {"DE", "renamed", "Umbenannt"},      {"DE", "special", "K\xC3\xBChe & Schafe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mLanguage.getTranslation(c.lang, c.key), c.expected) << c.key;
}

TEST_F(LanguageFixture, EntriesThatAddNothing)
{
    // The units differ in what they lack: the key, the language attribute, the text element, the
    // text itself, or a language known from the first keyed unit. In three of them a good variant
    // follows the odd one, to show that reading goes on after it.
    const std::string path = writeFile(
        languageFile("<tu><tuv xml:lang=\"FR\"><seg>skipped unit</seg></tuv></tu>"
                     "<tu tuid=\"_language\"><tuv xml:lang=\"EN-UK\"><seg>English</seg></tuv>"
                     "<tuv xml:lang=\"DE\"><seg>Deutsch</seg></tuv></tu>"
                     "<tu tuid=\"no_attr\"><tuv><seg>x</seg></tuv><tuv xml:lang=\"DE\"><seg>ja</seg></tuv></tu>"
                     "<tu tuid=\"no_seg\"><tuv xml:lang=\"DE\"/><tuv xml:lang=\"EN-UK\"><seg>yes</seg></tuv></tu>"
                     "<tu tuid=\"empty_seg\"><tuv xml:lang=\"DE\"><seg></seg></tuv></tu>"
                     "<tu tuid=\"late_lang\"><tuv xml:lang=\"FR\"><seg>oui</seg></tuv>"
                     "<tuv xml:lang=\"DE\"><seg>ja</seg></tuv></tu>"));
    mLanguage.load(path, "");

    // The unit without a key names no languages; a language that only later
    // units use is not one of the file's.
    EXPECT_EQ(codes(), (std::vector<std::string>{"DE", "EN-UK"}));
    struct Case
    {
        const char* lang;
        const char* key;
        const char* expected;
    };
    // An absent and an empty text element both give "". In "no_attr" and "late_lang" the first
    // variant is passed over and the German one after it still counts.
    const Case cases[] = {
        {"DE", "no_attr", "ja"}, {"DE", "no_seg", ""},      {"EN-UK", "no_seg", "yes"},
        {"DE", "empty_seg", ""}, {"DE", "late_lang", "ja"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mLanguage.getTranslation(c.lang, c.key), c.expected) << c.lang << " " << c.key;
}

TEST_F(LanguageFixture, FilterLoadsOneLanguage)
{
    const std::string path = writeFile(languageFile(kTwoLanguages));
    mLanguage.load(path, "DE");
    EXPECT_EQ(codes(), (std::vector<std::string>{"DE"}));
    EXPECT_EQ(mLanguage.getTranslation("DE", "m_start"), "Los");
    // A language left out by the filter does not exist for the object, so asking for it throws; it
    // is not treated like a missing key, which gives an empty text.
    EXPECT_QOR_EXCEPTION(mLanguage.getTranslation("EN-UK", "m_start"), "Missing language");
}

TEST_F(LanguageFixture, SwitchingLanguageTellsTheListenersInOrder)
{
    mLanguage.load(writeFile(languageFile(kTwoLanguages)), "");
    std::vector<std::string> heard;
    RecordingListener first(heard, "first");
    RecordingListener second(heard, "second");
    RecordingListener third(heard, "third");
    mLanguage.addListener(&first);
    mLanguage.addListener(&second);
    mLanguage.addListener(&third);

    mLanguage.setLanguage("DE");
    EXPECT_EQ(mLanguage.getActiveLanguageName(), "DE");
    EXPECT_EQ(mLanguage.get("m_start"), "Los");
    // They are told in the order in which they were added, once each.
    EXPECT_EQ(heard, (std::vector<std::string>{"first:DE", "second:DE", "third:DE"}));
    EXPECT_EQ(logLines().back(), "[system] Language: Active language: DE");

    // A listener that takes another out while being told: the removed one is
    // not told any more, neither now nor later.
    heard.clear();
    // The first listener takes out the second, which is the next in turn. This is the hard case
    // for a walk over the list, since the entry it would go to next vanishes during the call.
    first.mpLanguage = &mLanguage;
    first.mpRemoveOnCall = &second;
    mLanguage.setLanguage("EN-UK");
    EXPECT_EQ(mLanguage.get("m_start"), "Start");
    // The third is still told in the same round, so the removal neither ends the walk nor makes it
    // skip anyone else.
    EXPECT_EQ(heard, (std::vector<std::string>{"first:EN-UK", "third:EN-UK"}));

    heard.clear();
    // The second is already out; without this the first would try to remove it again on the next
    // switch.
    first.mpRemoveOnCall = nullptr;
    EXPECT_TRUE(mLanguage.removeListener(&third));
    mLanguage.setLanguage("DE");
    // Only the first is left: the third was removed just now, and the second has stayed out since
    // the round before.
    EXPECT_EQ(heard, (std::vector<std::string>{"first:DE"}));
}

TEST_F(LanguageFixture, UnknownLanguageCodeThrowsAndKeepsTheActiveOne)
{
    mLanguage.load(writeFile(languageFile(kTwoLanguages)), "");
    std::vector<std::string> heard;
    RecordingListener listener(heard, "l");
    mLanguage.addListener(&listener);
    mLanguage.setLanguage("DE");

    // The code is refused before anything changes: the active name stays DE, and the listener's
    // list below holds just the entry from the earlier switch.
    EXPECT_QOR_EXCEPTION(mLanguage.setLanguage("FR"), "Unknown language code: FR");
    EXPECT_EQ(mLanguage.getActiveLanguageName(), "DE");
    EXPECT_EQ(heard, (std::vector<std::string>{"l:DE"}));
}

TEST_F(LanguageFixture, MissingKeyFallsBackToEnglishWithAWarning)
{
    mLanguage.load(writeFile(languageFile(kTwoLanguages)), "");
    mLanguage.setLanguage("DE");

    // The title has no German text, so get answers with the EN-UK one.
    EXPECT_EQ(mLanguage.get("m_title"), "Farm");
    // The warning names the active language, which lacks the key, and not the one the text came
    // from.
    EXPECT_EQ(logLines().back(), "[warning] class Game::Language: Translation (DE) is missing entry for key: m_title");
    EXPECT_EQ(translate(mLanguage, "m_title"), "Farm");

    // Missing everywhere: the warning and an empty text.
    EXPECT_EQ(mLanguage.get("nowhere"), "");
    EXPECT_EQ(logLines().back(), "[warning] class Game::Language: Translation (DE) is missing entry for key: nowhere");

    // A key that the active language has gives no warning, and neither
    // does the blank entry, whose text is empty in every language.
    const size_t before = logLines().size();
    EXPECT_EQ(translate(mLanguage, "m_start"), "Los");
    for (const char* code : {"DE", "EN-UK"})
    {
        mLanguage.setLanguage(code);
        EXPECT_EQ(translate(mLanguage, "_blank"), "") << code;
    }
    const std::vector<std::string> lines = logLines();
    for (size_t i = before; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].find("missing entry"), std::string::npos) << lines[i];
}

TEST_F(LanguageFixture, WithoutEnglishTranslateGivesAnEmptyText)
{
    // EN-UK is the language that get falls back to, and this file does not have it.
    mLanguage.load(writeFile(languageFile("<tu tuid=\"_language\"><tuv xml:lang=\"DE\"><seg>Deutsch</seg></tuv></tu>")),
                   "");
    mLanguage.setLanguage("DE");

    // With no fallback loaded, get throws for a missing key, while translate catches the same case
    // and gives an empty text and a warning.
    EXPECT_QOR_EXCEPTION(mLanguage.get("m_title"), "Missing language");
    // Starts with other words, so that the empty text can only come from the call.
    std::string text = "not set";
    EXPECT_NO_THROW(text = translate(mLanguage, "m_title"));
    EXPECT_EQ(text, "");
    EXPECT_EQ(logLines().back(),
              "[warning] class Game::Language: Fallback language EN-UK is not loaded; no text for key: m_title");
    EXPECT_EQ(translate(mLanguage, "_language"), "Deutsch");
}

TEST_F(LanguageFixture, MisuseIsAnAssertion)
{
    // Nothing has been loaded or made active yet, and get needs an active language.
    EXPECT_ASSERTION(mLanguage.get("m_title"), "mActiveTrans != NULL");
    // A language can be added without a file; adding the same code twice is the misuse tested
    // next.
    mLanguage.addLanguage("DE");
    EXPECT_ASSERTION(mLanguage.addLanguage("DE"), "!isAvailLang(langCode)");
    EXPECT_QOR_EXCEPTION(mLanguage.getTranslation("FR", "_language"), "Missing language");
}

TEST_F(LanguageFixture, BadFilesThrowNamingTheFileAndTheProblem)
{
    struct Case
    {
        const char* name;
        std::string text;
        // A part of the expected message, looked for after the fixed beginning with the path.
        const char* problem;
    };
    const Case cases[] = {
        {"broken.tmx", "<tmx><header/><body><tu tuid=\"a\"></body></tmx>", "Error"},
        {"empty.tmx", "", "Error"},
        {"nobody.tmx", "<tmx><header/></tmx>", "no body after the header"},
        // A unit left open until a later one closes: the units between would be lost.
        {"open_unit.tmx",
         languageFile("<tu tuid=\"a\"><tuv xml:lang=\"DE\"><seg>a</seg></tuv>\n"
                      "<tu tuid=\"b\"><tuv xml:lang=\"DE\"><seg>b</seg></tuv></tu></tu>"),
         "a unit inside another at line 6"},
        {"noroot.tmx", "<?xml version=\"1.0\"?>\n<!-- nothing -->\n", "no root element"},
        {"twice.tmx",
         languageFile("<tu tuid=\"_language\"><tuv xml:lang=\"DE\"><seg>a</seg></tuv>"
                      "<tuv xml:lang=\"DE\"><seg>b</seg></tuv></tu>"),
         "language DE listed twice in unit _language"},
        // The parser recursed once per level until the stack ran out.
        {"deep.tmx",
         "<tmx><header/><body>" +
             [] {
                 std::string nested;
                 for (int i = 0; i < 40000; ++i)
                     nested += "<tu>";
                 return nested;
             }(),
         "elements nested deeper than 256 levels at line 1"},
    };
    for (const Case& c : cases)
    {
        const std::string path = writeFile(c.text, c.name);
        // A new object for each file keeps whatever a failed load left behind out of the next
        // case.
        Game::Language language;
        // The flag catches a load that succeeds by mistake: without an exception, none of the
        // checks in the handler would run.
        bool thrown = false;
        try
        {
            language.load(path, "");
        }
        catch (const QOR::Exception& e)
        {
            thrown = true;
            const std::string message = e.what();
            // Position 0 means that the message starts with this text, so the path of the file
            // comes before the problem.
            EXPECT_EQ(message.find("Failed to load: " + path + " ("), 0u) << message;
            EXPECT_NE(message.find(c.problem), std::string::npos) << message;
        }
        EXPECT_TRUE(thrown) << c.name;
    }

    const std::string missing = mDir + "/missing.tmx";
    EXPECT_THROW(mLanguage.load(missing, ""), QOR::Exception);
    const std::string folder = mDir + "/folder.tmx";
    // On Linux a folder can be opened for reading and only the read itself fails, so it is tested
    // apart from the missing file, with a message of its own.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    EXPECT_QOR_EXCEPTION(mLanguage.load(folder, ""), "Failed to load: " + folder + " (is a directory, not a file)");
}

TEST(Language, ShippedFileHasEveryLanguageNamed)
{
    Game::Language language;
    language.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
    std::vector<std::string> codes;
    language.getLanguageCodes(codes);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_TRUE(language.isAvailLang("EN-UK"));
    EXPECT_TRUE(language.isAvailLang("DE"));
    // Asks getTranslation and not get, so that a language without a name of its own is not covered
    // up by the English text.
    for (const std::string& code : codes)
        EXPECT_NE(language.getTranslation(code, "_language"), "") << code;
    EXPECT_EQ(language.getTranslation("EN-UK", "_language"), "English");
    language.setLanguage("EN-UK");
    EXPECT_EQ(translate(language, "_language"), "English");
}

TEST(Language, ShippedTextsCallAThingByOneWord)
{
    // The German texts once called a worker's morale "Laune" in his window, "Moral" in the environment window
    // and "Stimmung" in the goals and the farm's bonus: one thing, three words. The manual says "Moral".
    const struct
    {
        const char* language;
        const char* word;
        std::vector<std::string> others; ///< in lower case: no text has them in any case
    } glossary[] = {{"DE", "Moral", {"laune", "stimmung"}}};
    // The raw file is searched, since this way all texts of a language are found without a list of
    // their keys.
    std::ifstream in(OrvalenTest::dataDir() + "/scripts/game/language.tmx", std::ios::binary);
    ASSERT_TRUE(in);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a string.
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& entry : glossary)
    {
        // Has to match the spelling in the file to the letter, spaces and quotes included; a text
        // whose tags are written differently would be passed over.
        const std::string open = std::string("<tuv xml:lang=\"") + entry.language + "\"><seg>";
        int uses = 0;
        for (std::size_t at = file.find(open); at != std::string::npos; at = file.find(open, at + 1))
        {
            const std::size_t start = at + open.size();
            // The text runs up to the next closing tag: after the opening tags, "Los</seg>" gives
            // "Los".
            const std::string text = file.substr(start, file.find("</seg>", start) - start);
            std::string lower = text;
            // The parameter is an unsigned char because std::tolower is undefined for negative
            // values, which the bytes of a UTF-8 umlaut can be as plain char.
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // Compared as parts of the text, so a compound word that contains one of them is found
            // too.
            for (const std::string& other : entry.others)
                EXPECT_EQ(lower.find(other), std::string::npos)
                    << entry.language << " \"" << text << "\" says \"" << other << "\" for \"" << entry.word << "\"";
            if (text.find(entry.word) != std::string::npos)
                ++uses;
        }
        // Also guards the test itself: if the opening tags matched nothing, the loop would find no
        // forbidden word and the count would be zero.
        EXPECT_GT(uses, 0) << entry.language << " never says \"" << entry.word << "\"";
    }
}
