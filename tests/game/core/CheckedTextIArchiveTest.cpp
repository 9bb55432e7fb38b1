#include "game/core/CheckedTextIArchive.h"

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/unique_ptr.hpp>
#include <boost/serialization/vector.hpp>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

/// A class read by value and through pointers.
struct GardenLeaf
{
    int size = 0;

    template <class Archive>
    void serialize(Archive& archive, unsigned int /*version*/)
    {
        archive& size;
    }
};

/// A polymorphic class, read through a pointer to its base.
struct GardenShape
{
    virtual ~GardenShape() = default;
    int sides = 0;

    template <class Archive>
    void serialize(Archive& archive, unsigned int /*version*/)
    {
        archive& sides;
    }
};

struct GardenSquare : GardenShape
{
    int edge = 0;

    template <class Archive>
    void serialize(Archive& archive, unsigned int /*version*/)
    {
        archive& boost::serialization::base_object<GardenShape>(*this) & edge;
    }
};

BOOST_CLASS_EXPORT(GardenSquare)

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

/** A record with pointers: to a class it also holds by value, and to a
    derived class, registered before the fields are read. */
struct Garden
{
    GardenLeaf kept;
    std::unique_ptr<GardenLeaf> leaf;
    std::unique_ptr<GardenShape> shape;
    std::unique_ptr<GardenLeaf> second;

    template <class Archive>
    void serialize(Archive& archive, unsigned int /*version*/)
    {
        archive.template register_type<GardenSquare>();
        archive& kept& leaf& shape& second;
    }
};

/** What text_oarchive writes for a garden of 7, 8, a square of 4 sides and
    edge 9, and 5. Classes get their ids as they come: the garden 0, the
    square 1 (registered), the leaf 2, the pointers to a leaf 3 and to a
    shape 4; the leaf pointers name class 2 ("0 0 2", "9 2"), the shape
    pointer class 1 ("0 0 1"), and the shape, declared class of that
    pointer, becomes 5 as the pointer is read. Objects get their ids as
    they come too: the kept leaf 0, the leaf 1, the square 2, its shape
    part 3 and the second leaf 4. */
const std::string kGarden = "22 serialization::archive 18 0 0 1 0\n0 7 0 0 2\n1 8 0 0 1 1 0\n2 1 0\n3 4 9 2\n4 5\n";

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

/// Reads a garden as readBasket reads a basket.
std::string readGarden(const std::string& text, Garden& garden)
{
    std::istringstream in(text);
    try
    {
        Game::CheckedTextIArchive archive(in);
        archive >> garden;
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

TEST(CheckedTextIArchive, RefusesAPointersClassIdThatNamesNoClassItCanRead)
{
    Garden saved;
    saved.kept.size = 7;
    saved.leaf.reset(new GardenLeaf{8});
    GardenSquare* square = new GardenSquare;
    square->sides = 4;
    square->edge = 9;
    saved.shape.reset(square);
    saved.second.reset(new GardenLeaf{5});
    std::ostringstream out;
    {
        boost::archive::text_oarchive archive(out);
        archive << saved;
    }
    ASSERT_EQ(out.str(), kGarden) << "the table below edits the library's own text";

    const struct
    {
        const char* what;
        std::string text;
        const char* result; ///< "" when the text reads
    } cases[] = {
        {"a good archive", kGarden, ""},
        // The library would look these up past the end of its table of classes.
        {"a class id above the known", replaced(kGarden, "0 0 2\n", "0 0 163\n"),
         "a class id 163 where 4 classes are known"},
        {"a negative class id", replaced(kGarden, "0 0 2\n", "0 0 -7\n"), "a class id -7 where 4 classes are known"},
        {"a new class id for a class read already", replaced(kGarden, "9 2\n", "9 6\n"),
         "a new class id 6 for a class known already"},
        {"a new class id naming a class read already", replaced(kGarden, "0 0 1 1 0\n", "0 0 6 12 GardenSquare 1 0\n"),
         "a new class id for the class GardenSquare, known already"},
        {"a class read by value only", replaced(kGarden, "0 0 2\n", "0 0 0\n"),
         "a class id 0 of a class not read through pointers"},
        // The library would hand out the square as the second leaf, the kept leaf as a square.
        {"a reference to an object of another class", replaced(kGarden, "9 2\n4 5\n", "9 2\n2\n"),
         "a reference to object 2, which is of another class"},
        {"a class whose object read before is another's", replaced(kGarden, "0 0 2\n", "0 0 1\n"),
         "a reference to object 0, which is of another class"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Garden garden;
        EXPECT_EQ(readGarden(c.text, garden), c.result);
        if (!*c.result)
        {
            EXPECT_EQ(garden.kept.size, 7);
            EXPECT_EQ(garden.leaf->size, 8);
            ASSERT_TRUE(dynamic_cast<GardenSquare*>(garden.shape.get()));
            EXPECT_EQ(static_cast<GardenSquare&>(*garden.shape).edge, 9);
            EXPECT_EQ(garden.second->size, 5);
        }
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
        {"a text longer than what is left", replaced(kGood, "4 blue", "1000 blue"),
         "archive error: input stream error"},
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
