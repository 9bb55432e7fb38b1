// The tutorial's lessons file: what a lesson and its tasks read, and the
// files that are refused, each naming the file.

#include "game/design/GameEnums.h"
#include "game/ui/TutorialLesson.h"
#include "game/ui/TutorialTask.h"
#include "qor/QorException.h"
#include "tests/game/design/DesignDbFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Game::TutorialLesson;

namespace
{

class TutorialLessonTest : public DesignTest::DesignFilesFixture
{
protected:
    void SetUp() override
    {
        DesignFilesFixture::SetUp();
        // The files give their triggers by enum name, so the enums are set up before any lesson is
        // read.
        GameEnums::init();
    }
    std::vector<std::unique_ptr<TutorialLesson>> read(const std::string& text)
    {
        // The text goes through a real file, written under the same name each time, so a test
        // covers the reading from disk as well as the parsing.
        return TutorialLesson::loadFile(writeFile("tutorial.xml", text), nullptr);
    }
};

TEST_F(TutorialLessonTest, ALessonReadsItsStartPriorityAndTasksInFileOrder)
{
    // The elements are called b, a, x and y on purpose: lessons and tasks are told by their place
    // in the tree, not by their tags. With b ahead of a, a list sorted by tag would fail the
    // checks on file order.
    const auto lessons = read("<tutorial>"
                              "<b name=\"debt\" start=\"TT_IN_DEBT\" priority=\"high\">"
                              "<x caption=\"debt\" text=\"\" trigger=\"TT_TIMEOUTED\" showOk=\"true\"/>"
                              "<y caption=\"\" text=\"more\" trigger=\"TT_TUTORIAL_CLOSED\" showOk=\"no\"/></b>"
                              "<a name=\"goals\" start=\"TT_GOALS_OPENED\" priority=\"High\">"
                              "<x caption=\"c\" text=\"t\" trigger=\"TT_BABY_CRYING\" showOk=\"false\"/></a>"
                              "</tutorial>");
    // This and the task count are ASSERTs because the lines after them index into the lists.
    ASSERT_EQ(lessons.size(), 2u);
    const TutorialLesson& debt = *lessons[0];
    EXPECT_EQ(debt.getName(), "debt");
    EXPECT_EQ(debt.getStartTrigger(), Game::TT_IN_DEBT);
    EXPECT_TRUE(debt.isHighPriority());
    EXPECT_TRUE(debt.isEnabled());
    EXPECT_FALSE(debt.isFinished());
    ASSERT_EQ(debt.getTasks().size(), 2u);
    EXPECT_EQ(debt.getTasks()[0]->getCaption(), "debt");
    // An attribute that is present but empty is accepted and read as an empty string. A missing
    // one refuses the file, as the next test shows.
    EXPECT_EQ(debt.getTasks()[0]->getText(), "");
    EXPECT_EQ(debt.getTasks()[0]->getTrigger(), Game::TT_TIMEOUTED);
    EXPECT_TRUE(debt.getTasks()[0]->hasOk());
    EXPECT_EQ(debt.getTasks()[1]->getTrigger(), Game::TT_TUTORIAL_CLOSED);
    // The second task has showOk="no", which reads as false and is not an error.
    EXPECT_FALSE(debt.getTasks()[1]->hasOk());
    // Only the exact "high" makes a lesson of high priority.
    EXPECT_FALSE(lessons[1]->isHighPriority());
    EXPECT_EQ(lessons[1]->getTasks()[0]->getTrigger(), Game::TT_BABY_CRYING);
}

TEST_F(TutorialLessonTest, AFileThatIsNotSoundIsRefusedNamingTheFile)
{
    // A complete lesson that loads by itself, so in the rows that use it the refusal comes from
    // what is added. Put twice it gives the repeated name; put before a lesson without tasks it
    // shows that one bad lesson refuses the whole file.
    const std::string good = "<lesson name=\"goals\" start=\"TT_GOALS_OPENED\" priority=\"normal\">"
                             "<task caption=\"a\" text=\"b\" trigger=\"TT_TIMEOUTED\" showOk=\"false\"/></lesson>";
    const std::string task = "<task caption=\"a\" text=\"b\" trigger=\"TT_TIMEOUTED\" showOk=\"true\"/>";
    // Each row gives a file with one fault and a part of the message expected for it. The row with
    // trigger "2" shows that a number is not taken in place of a trigger's name.
    const struct
    {
        const char* what;
        std::string text;
        const char* says;
    } cases[] = {
        {"a second lesson of a name", "<tutorial>" + good + good + "</tutorial>", "a second lesson named goals"},
        {"a lesson without tasks",
         "<tutorial>" + good + "<lesson name=\"x\" start=\"TT_IN_DEBT\" priority=\"high\"/></tutorial>",
         "a lesson without tasks: x"},
        {"no name", "<tutorial><lesson start=\"TT_IN_DEBT\" priority=\"high\">" + task + "</lesson></tutorial>",
         "without \"name\""},
        {"no start", "<tutorial><lesson name=\"x\" priority=\"high\">" + task + "</lesson></tutorial>",
         "without \"start\""},
        {"no priority", "<tutorial><lesson name=\"x\" start=\"TT_IN_DEBT\">" + task + "</lesson></tutorial>",
         "without \"priority\""},
        {"no caption",
         "<tutorial><lesson name=\"x\" start=\"TT_IN_DEBT\" priority=\"high\"><task text=\"b\" "
         "trigger=\"TT_TIMEOUTED\" showOk=\"true\"/></lesson></tutorial>",
         "without \"caption\""},
        {"no showOk",
         "<tutorial><lesson name=\"x\" start=\"TT_IN_DEBT\" priority=\"high\"><task caption=\"a\" text=\"b\" "
         "trigger=\"TT_TIMEOUTED\"/></lesson></tutorial>",
         "without \"showOk\""},
        {"an unknown start",
         "<tutorial><lesson name=\"x\" start=\"TT_NO_SUCH\" priority=\"high\">" + task + "</lesson></tutorial>",
         "unknown trigger: TT_NO_SUCH"},
        {"the nameless next as a task's trigger",
         "<tutorial><lesson name=\"x\" start=\"TT_IN_DEBT\" priority=\"high\"><task caption=\"a\" text=\"b\" "
         "trigger=\"2\" showOk=\"true\"/></lesson></tutorial>",
         "unknown trigger: 2"},
        {"broken XML", "<tutorial><lesson", "Failed to load tutorials!"},
        {"no root element", "<?xml version=\"1.0\"?>", "Failed to load tutorials!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same file. The path is kept because the message has to contain
        // it.
        const std::string path = writeFile("tutorial.xml", c.text);
        try
        {
            TutorialLesson::loadFile(path, nullptr);
            // Reached only when the file was accepted. ADD_FAILURE records the failure without
            // stopping, so the remaining cases still run.
            ADD_FAILURE() << "taken";
        }
        catch (const QOR::Exception& e)
        {
            const std::string text = e.what();
            // The message must hold both the path and the reason, so whoever reads it knows which
            // file to mend and why.
            EXPECT_NE(text.find(path), std::string::npos) << text;
            EXPECT_NE(text.find(c.says), std::string::npos) << text;
        }
    }
    // A file that does not exist is refused with the same exception type, not read as an empty
    // list of lessons.
    EXPECT_THROW(TutorialLesson::loadFile(mDir + "/missing.xml", nullptr), QOR::Exception);
}

TEST_F(TutorialLessonTest, ALessonWithoutTasksMadeInCodeIsRefusedWhenItStarts)
{
    // Building the lesson directly bypasses loadFile() and its check for tasks, so the lesson has
    // to refuse for itself when started.
    TutorialLesson lesson("empty", Game::TT_IN_DEBT, false, nullptr);
    EXPECT_THROW(lesson.start(), QOR::Exception);
    // The lesson's own start trigger leads to the same start, so it must throw just as the direct
    // call does.
    EXPECT_THROW(lesson.handleTrigger(Game::TT_IN_DEBT), QOR::Exception);
}

} // namespace
