/*
 * Checks that replacing a file either succeeds completely or leaves the old file and its folder as
 * they were, that whole files read back byte for byte, and that quoted text is escaped and cut
 * between characters. The disk state is set up and read back through plain stream helpers, so the
 * functions under test are not judged by one another. The failure cases compare folder listings
 * from before and after the write.
 */
#include "qor/QorFile.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{

namespace fs = std::filesystem;

std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path.c_str(), std::ios::binary | std::ios::trunc) << text;
}

/// The names in a folder, to see that no temporary file is left behind.
std::vector<std::string> folderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no set order; sorting makes two listings comparable with
    // ==.
    std::sort(names.begin(), names.end());
    return names;
}

/** Lets no file of this process grow beyond a size while it lives, as a
    full disk would stop a write part-way; the writes fail instead of the
    process being stopped by the signal. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &mSaved);
        // Ignoring the signal comes before lowering the limit: with its default action, a write
        // past the limit would end the process. Once ignored, such a write fails with EFBIG.
        mPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mSaved;
        // Lowering the soft limit alone leaves the hard limit in place, so the destructor may
        // raise it again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse: the limit is lifted while the signal is still ignored.
        setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mPreviousHandler);
    }

private:
    rlimit mSaved;
    void (*mPreviousHandler)(int);
};

TEST(QorFile, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions)
{
    const std::string folder = OrvalenTest::makeTempDir("atomic");
    const std::string path = folder + "/profile.db";
    std::string error;

    ASSERT_TRUE(QOR::writeFileAtomically(path, "first\n", error)) << error;
    EXPECT_EQ(readFile(path), "first\n");

    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    // The length of 7 is given because the text holds a zero byte; built from the literal alone it
    // would stop after "sec".
    ASSERT_TRUE(QOR::writeFileAtomically(path, std::string("sec\0ond", 7), error)) << error;
    EXPECT_EQ(readFile(path), std::string("sec\0ond", 7));
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    ASSERT_TRUE(QOR::writeFileAtomically(path, "", error)) << error;
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(folderNames(folder), std::vector<std::string>{"profile.db"});
}

TEST(QorFile, FailedWriteLeavesTheOldFileWholeAndNoTemporaryFile)
{
    const std::string oldText = "[user]\nlanguage=DE\n";
    struct Case
    {
        const char* what;
        bool targetIsFolder; ///< a folder stands where the file should go
        std::string contents;
        bool limitFileSize; ///< the write stops part-way, as on a full disk
        const char* reason; ///< in the error text
    };
    // 64 KiB against a limit of 4096 bytes fails during writing. The folder case gets as far as
    // the final replacement, since a file cannot take the place of a folder.
    const Case cases[] = {
        {"the disk fills up part-way", false, std::string(64 * 1024, 'x'), true, "writing failed: File too large"},
        {"a folder of that name", true, "new", false, "replacing failed: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string folder = OrvalenTest::makeTempDir("atomicfail");
        const std::string path = folder + "/settings.cfg";
        if (c.targetIsFolder)
            fs::create_directory(path);
        else
            writeFile(path, oldText);
        const std::vector<std::string> before = folderNames(folder);

        std::string error;
        bool written = true;
        {
            // The limit ends with this inner scope, before the checks run, since it holds for the
            // whole process and not just for the target.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.limitFileSize)
                limit.reset(new FileSizeLimit(4096));
            written = QOR::writeFileAtomically(path, c.contents, error);
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(error.find(path), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(fs::is_directory(path), c.targetIsFolder);
        if (!c.targetIsFolder)
        {
            EXPECT_EQ(readFile(path), oldText);
        }
        // Equal listings show both that the target is still there and that nothing was left beside
        // it.
        EXPECT_EQ(folderNames(folder), before);
    }
}

TEST(QorFile, UnwritablePlacesAreRefusedWithTheReason)
{
    const std::string folder = OrvalenTest::makeTempDir("atomicnowhere");
    std::string error;
    EXPECT_FALSE(QOR::writeFileAtomically(folder + "/missing/settings.cfg", "x", error));
    EXPECT_EQ(error.find(folder + "/missing/settings.cfg."), 0u) << error;
    EXPECT_NE(error.find("creating failed: No such file or directory"), std::string::npos) << error;

    EXPECT_FALSE(QOR::writeFileAtomically("", "x", error));
    EXPECT_EQ(error, "no file name given");
}

} // namespace

TEST(QorFile, AWholeFileIsReadByteForByteAndAMissingOneIsRefusedWithTheReason)
{
    const std::string dir = OrvalenTest::makeTempDir("qor_read_whole");
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    std::string large(3 * 1024 * 1024 + 17, 'x');
    // The marks depend on their position, for example 77 at index 4093, so a shifted or repeated
    // block does not pass as plain 'x' bytes. The 17 bytes beyond 3 MiB make the file end inside a
    // block.
    for (std::size_t i = 0; i < large.size(); i += 4093)
        large[i] = static_cast<char>(i % 251);
    const Case cases[] = {
        {"empty", ""},
        {"text", "<a>\n  b\r\n</a>"},
        {"binary", std::string("\0\x01\xff\0tail", 8)},
        {"large", large},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/" + c.name;
        writeFile(path, c.bytes);
        // Old content shows that a read replaces the text rather than adding to it; for the empty
        // file it must become empty.
        std::string text = "left over";
        std::string problem;
        ASSERT_TRUE(QOR::readWholeFile(path, text, problem)) << problem;
        EXPECT_EQ(text, c.bytes);
        EXPECT_TRUE(problem.empty());
    }

    std::string text = "kept";
    std::string problem;
    EXPECT_FALSE(QOR::readWholeFile(dir + "/none", text, problem));
    EXPECT_FALSE(problem.empty());
    // A failed read leaves the caller's text untouched.
    EXPECT_EQ(text, "kept");
}

TEST(QorFile, AQuotedTextShowsItsCharactersAndEscapesWhatWouldDriveTheTerminal)
{
    // Some literals are split because a hex escape swallows every hex digit after it: "\xc3a"
    // would be read as one escape instead of a byte and a letter.
    const struct
    {
        const char* what;
        std::string text;
        // Well-formed characters pass unchanged, while control characters and the bytes of
        // malformed sequences become \x and two hex digits, byte by byte. U+009F is valid UTF-8
        // but a control, so its two bytes are escaped; U+00A0 next to it passes.
        std::string quoted;
    } cases[] = {
        {"letters beyond ASCII",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac \xf0\x9f\x90\x84",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac \xf0\x9f\x90\x84"},
        {"C0 controls and DEL", "a\x1b[2J\n\x7f", "a\\x1b[2J\\x0a\\x7f"},
        {"a C1 control, the one-character CSI",
         "\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},
        {"the last C1 control and the first letter after", "\xc2\x9f\xc2\xa0", "\\xc2\\x9f\xc2\xa0"},
        {"a lone continuation byte", "a\x80z", "a\\x80z"},
        {"a byte that starts nothing", "\xff\xfe", "\\xff\\xfe"},
        {"a sequence cut short",
         "\xc3"
         "a \xe2\x82",
         "\\xc3a \\xe2\\x82"},
        {"an overlong slash", "\xc0\xaf \xe0\x80\xaf", "\\xc0\\xaf \\xe0\\x80\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past Unicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QOR::clipText(c.text), c.quoted);
    }

    // A long text is cut between characters, never within one.
    const std::string umlauts = std::string(QOR::kMaxQuotedChars - 1, 'x') + "\xc3\xbc\xc3\xbc";
    // The limit counts bytes: one byte is left for a two-byte letter, so the letter is dropped
    // whole before the dots are added.
    EXPECT_EQ(QOR::clipText(umlauts), std::string(QOR::kMaxQuotedChars - 1, 'x') + "...");

    // Outside the quotes the words are escaped as well: a quote within a value pairs with the wrong one.
    EXPECT_EQ(QOR::clipQuoted("the argument (''\xc2\x9b'x\xff') for option 'ogre.fsaa' is invalid"),
              "the argument (''\\xc2\\x9b'x\\xff') for option 'ogre.fsaa' is invalid");
}
