#pragma once

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/detail/register_archive.hpp>
#include <boost/archive/text_iarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>

#include <cstddef>
#include <ios>
#include <istream>
#include <string>
#include <vector>

namespace Game
{

/** The text archive that saved farms, profiles and replays are read with.
    It reads exactly what boost::archive::text_oarchive writes, like the
    library's own text_iarchive, but checks every stored length before it
    makes room for it: the library sizes a string by its stored length
    before reading a character, and a collection by its stored count, so a
    damaged or forged number would allocate gigabytes before any reader
    could look at it.

    A text longer than kMaxTextLength or than the characters left in the
    input, a collection count above kMaxCount or above the characters
    left (every item takes at least one), a pointer's class id that
    names no class read so far (the library would look it up out of its
    table's bounds) or that opens a class read already, and a reference to
    an object read before that is of another class than the one read (the
    library would hand out that object as one of this class) are refused
    with a Refusal, an archive_exception that every reader already turns into its own
    QOR::Exception naming the file or record. The input's size is measured
    once, when the archive is made; an input that cannot seek is held to the
    fixed limits only. Lives for one read, on the reader's stack. */
class CheckedTextIArchive : public boost::archive::text_iarchive_impl<CheckedTextIArchive>
{
public:
    /// Longest text a saved archive may hold: longer than any name the game saves.
    static constexpr std::size_t kMaxTextLength = std::size_t(1) << 20;
    /// Most items a collection of a saved archive may hold.
    static constexpr std::size_t kMaxCount = std::size_t(1) << 24;

    /** A stored length or count the archive refuses before making anything
        of it. Its text says what was refused; the reader adds the file. */
    class Refusal : public boost::archive::archive_exception
    {
    public:
        explicit Refusal(const std::string& what);
        const char* what() const noexcept override { return mWhat.c_str(); }

    private:
        std::string mWhat; ///< what was refused, and why
    };

    /** Reads the archive header at once (unless flags hold no_header), as
        text_iarchive does; a bad header throws archive_exception. */
    explicit CheckedTextIArchive(std::istream& in, unsigned int flags = 0);
    ~CheckedTextIArchive() override = default;

    /// Characters left in the input, or the largest size_t when its size cannot be told.
    std::size_t remaining() const;

    /// What finds the pointer serializer of a class named in the archive.
    using PointerFinder =
        const boost::archive::detail::basic_pointer_iserializer* (*)(const boost::serialization::extended_type_info&);

    /** The library's entry points that give a class its id, in the order
        it gives them: each notes the class before the library does, so
        that a stored class id can be held against the classes known. */
    void load_object(void* object, const boost::archive::detail::basic_iserializer& serializer);
    const boost::archive::detail::basic_pointer_iserializer* load_pointer(
        void*& pointer, const boost::archive::detail::basic_pointer_iserializer* serializer, PointerFinder finder);
    void register_basic_serializer(const boost::archive::detail::basic_iserializer& serializer);

protected:
    friend class boost::archive::detail::interface_iarchive<CheckedTextIArchive>;
    friend class boost::archive::load_access;

    template <class T>
    void load(T& value)
    {
        text_iarchive_impl<CheckedTextIArchive>::load(value);
    }
    /// A text: its length, a blank, its characters.
    void load(std::string& text);

    template <class T>
    void load_override(T& value)
    {
        text_iarchive_impl<CheckedTextIArchive>::load_override(value);
    }
    /// The count that opens a collection.
    void load_override(boost::serialization::collection_size_type& count);
    /// The class id that opens a pointer.
    void load_override(boost::archive::class_id_type& id);
    /// The name of a polymorphic class that a pointer opens.
    void load_override(boost::archive::class_name_type& name);
    /// The id of a tracked object: a new one, or a reference to one read before.
    void load_override(boost::archive::object_id_type& id);

private:
    std::streamoff mEnd = -1; ///< where the input ends, or -1 when it cannot be told
    /// The classes the library has given ids to, by id.
    std::vector<const boost::archive::detail::basic_iserializer*> mClasses;
    /// The pointer being read: the serializer of its declared class (null for an abstract one) and its finder.
    const boost::archive::detail::basic_pointer_iserializer* mPointerSerializer = nullptr;
    PointerFinder mPointerFinder = nullptr;
    bool mClassNameNext = false; ///< the pointer's class id was a new one, whose class is named next
    /// The class of every object the library tracks, by object id.
    std::vector<const boost::archive::detail::basic_iserializer*> mObjects;
    /// The class of the object being read, whose id comes next when it is tracked.
    const boost::archive::detail::basic_iserializer* mObjectClass = nullptr;

    /// Notes a class as the library gives it an id: once.
    void noteClass(const boost::archive::detail::basic_iserializer& serializer);
    /// Whether the class has an id already.
    bool knowsClass(const boost::archive::detail::basic_iserializer& serializer) const;
};

} // namespace Game

BOOST_SERIALIZATION_REGISTER_ARCHIVE(Game::CheckedTextIArchive)
