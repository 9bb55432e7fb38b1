#include "game/core/CheckedTextIArchive.h"

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace
{

/** A record with a text and the library's own collections: a vector of
    numbers (which the library reserves by its stored count) and a vector of
    texts. */
struct Basket
{
    std::string name;
    std::vector<int> weights;
    std::vector<std::string> fruits;

    template <class Archive>
    void serialize(Archive& archive, unsigned int /*version*/)
    {
        archive& name& weights& fruits;
    }
};

/// What text_oarchive writes for {"rose", {1, 2, 3}, {"red", "blue"}}: the header, the class information, the fields.
const std::string kGood = "22 serialization::archive 18 0 0 4 rose 3 0 1 2 3 0 0 2 0 3 red 4 blue";
/// The same for an empty basket.
const std::string kEmpty = "22 serialization::archive 18 0 0 0  0 0 0 0 0 0";

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

/// Reads a basket: "" when it reads, the refusal's text, or "archive error: ..." for the library's own errors.
std::string readBasket(std::istream& in, Basket& basket)
{
    try
    {
        Game::CheckedTextIArchive archive(in);
        archive >> basket;
        return "";
    }
    catch (const Game::CheckedTextIArchive::Refusal& e)
    {
        return e.what();
    }
    catch (const boost::archive::archive_exception& e)
    {
        return std::string("archive error: ") + e.what();
    }
}

/// An input that cannot seek: its size cannot be told in advance.
class UnseekableBuffer : public std::streambuf
{
public:
    explicit UnseekableBuffer(const std::string& text) : mText(text)
    {
        setg(&mText[0], &mText[0], &mText[0] + mText.size());
    }

private:
    std::string mText;
};

TEST(CheckedTextIArchive, ReadsWhatTheLibraryWrites)
{
    const Basket saved{"rose", {1, 2, 3}, {"red", "blue"}};
    std::ostringstream out;
    {
        boost::archive::text_oarchive archive(out);
        archive << saved;
    }
    // The table below edits this text: it must be the library's own.
    const std::string written = out.str();
    ASSERT_EQ(written.substr(0, 26), kGood.substr(0, 26));
    EXPECT_EQ(written.substr(written.find(" 0 0 4 rose")), kGood.substr(kGood.find(" 0 0 4 rose")) + "\n");

    std::istringstream in(written);
    Basket read;
    EXPECT_EQ(readBasket(in, read), "");
    EXPECT_EQ(read.name, "rose");
    EXPECT_EQ(read.weights, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(read.fruits, (std::vector<std::string>{"red", "blue"}));
}

TEST(CheckedTextIArchive, RefusesALengthOrCountTheTextCannotHoldBeforeMakingRoomForIt)
{
    const struct
    {
        const char* what;
        std::string text;
        const char* result; ///< "" when the text reads
    } cases[] = {
        // Its last text ends the input: a length as long as what is left.
        {"a good archive", kGood, ""},
        {"empty lists and texts", kEmpty, ""},
        {"a huge text length", replaced(kGood, "4 rose", "4000000000 rose"),
         "a text of 4000000000 characters, longer than any saved text"},
        {"a text just over the longest", replaced(kGood, "4 rose", "1048577 rose"),
         "a text of 1048577 characters, longer than any saved text"},
        {"a text length just over what is left", replaced(kGood, "4 blue", "5 blue"),
         "a text of 5 characters, more than the 4 left"},
        {"a huge signature length", replaced(kGood, "22 serialization", "4000000000 serialization"),
         "a text of 4000000000 characters, longer than any saved text"},
        {"a huge collection count", replaced(kGood, "3 0 1 2 3", "4000000000 0 1 2 3"),
         "a list of 4000000000 items, more than any saved list holds"},
        {"a count of texts just over what is left", replaced(kGood, "2 0 3 red", "16 0 3 red"),
         "a list of 16 items, more than the 15 characters left"},
        {"a count the text could hold, cut short", replaced(kGood, "2 0 3 red", "15 0 3 red"),
         "archive error: input stream error"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::istringstream in(c.text);
        Basket basket;
        EXPECT_EQ(readBasket(in, basket), c.result);
    }
}

TEST(CheckedTextIArchive, HoldsAnInputOfUnknownSizeToTheFixedLimits)
{
    const struct
    {
        const char* what;
        std::string text;
        const char* result;
    } cases[] = {
        {"a good archive", kGood, ""},
        {"a huge text length", replaced(kGood, "4 blue", "4000000000 blue"),
         "a text of 4000000000 characters, longer than any saved text"},
        {"a huge collection count", replaced(kGood, "3 0 1 2 3", "4000000000 0 1 2 3"),
         "a list of 4000000000 items, more than any saved list holds"},
        // Within the limits, the library finds the end of the text itself.
        {"a text longer than what is left", replaced(kGood, "4 blue", "1000 blue"), "archive error: input stream error"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UnseekableBuffer buffer(c.text);
        std::istream in(&buffer);
        Basket basket;
        EXPECT_EQ(readBasket(in, basket), c.result);
        if (!*c.result)
        {
            EXPECT_EQ(basket.fruits, (std::vector<std::string>{"red", "blue"}));
        }
    }
}

TEST(CheckedTextIArchive, ARefusalIsAnArchiveErrorThatTheReadersAlreadyName)
{
    std::istringstream in(replaced(kGood, "4 rose", "4000000000 rose"));
    Basket basket;
    try
    {
        Game::CheckedTextIArchive archive(in);
        archive >> basket;
        FAIL() << "read a text of 4000000000 characters";
    }
    catch (const boost::archive::archive_exception& e)
    {
        EXPECT_EQ(std::string(e.what()), "a text of 4000000000 characters, longer than any saved text");
        EXPECT_EQ(e.code, boost::archive::archive_exception::input_stream_error);
    }
    EXPECT_TRUE(basket.name.empty());
}

} // namespace
