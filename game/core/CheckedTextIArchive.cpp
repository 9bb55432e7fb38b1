#include "game/core/CheckedTextIArchive.h"

// The library's text archive code, made for this archive class as well.
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_text_iarchive.ipp>
#include <boost/archive/impl/text_iarchive_impl.ipp>

#include <boost/archive/detail/basic_iserializer.hpp>
#include <boost/archive/detail/basic_pointer_iserializer.hpp>
#include <boost/serialization/extended_type_info.hpp>

#include <algorithm>
#include <limits>

namespace Game
{

CheckedTextIArchive::Refusal::Refusal(const std::string& what) : mWhat(what)
{
    code = input_stream_error;
}

CheckedTextIArchive::CheckedTextIArchive(std::istream& in, unsigned int flags)
    : text_iarchive_impl<CheckedTextIArchive>(in, flags)
{
    const std::streampos at = in.tellg();
    if (at != std::streampos(-1))
    {
        if (in.seekg(0, std::ios::end))
            mEnd = in.tellg();
        in.clear();
        in.seekg(at);
    }
    if ((flags & boost::archive::no_header) == 0)
        init();
}

std::size_t CheckedTextIArchive::remaining() const
{
    if (mEnd < 0)
        return std::numeric_limits<std::size_t>::max();
    const std::streamoff at = is.tellg();
    if (at < 0 || at > mEnd)
        return 0;
    return static_cast<std::size_t>(mEnd - at);
}

void CheckedTextIArchive::load(std::string& text)
{
    std::size_t length = 0;
    *this->This() >> length;
    is.get(); // the blank after the length
    if (length > kMaxTextLength)
        throw Refusal("a text of " + std::to_string(length) + " characters, longer than any saved text");
    const std::size_t left = remaining();
    if (length > left)
        throw Refusal("a text of " + std::to_string(length) + " characters, more than the " + std::to_string(left) +
                      " left");
    text.resize(length);
    if (length > 0 && !is.read(&text[0], static_cast<std::streamsize>(length)))
        throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error);
}

void CheckedTextIArchive::load_override(boost::serialization::collection_size_type& count)
{
    text_iarchive_impl<CheckedTextIArchive>::load_override(count);
    const std::size_t items = count;
    if (items > kMaxCount)
        throw Refusal("a list of " + std::to_string(items) + " items, more than any saved list holds");
    // Every item takes at least one character of the text.
    const std::size_t left = remaining();
    if (items > left)
        throw Refusal("a list of " + std::to_string(items) + " items, more than the " + std::to_string(left) +
                      " characters left");
}

void CheckedTextIArchive::noteClass(const boost::archive::detail::basic_iserializer& serializer)
{
    if (!knowsClass(serializer))
        mClasses.push_back(&serializer);
}

bool CheckedTextIArchive::knowsClass(const boost::archive::detail::basic_iserializer& serializer) const
{
    // One serializer per class and archive: the library keys its table by the class.
    return std::find(mClasses.begin(), mClasses.end(), &serializer) != mClasses.end();
}

void CheckedTextIArchive::load_object(void* object, const boost::archive::detail::basic_iserializer& serializer)
{
    noteClass(serializer);
    mObjectClass = &serializer;
    text_iarchive_impl<CheckedTextIArchive>::load_object(object, serializer);
}

const boost::archive::detail::basic_pointer_iserializer* CheckedTextIArchive::load_pointer(
    void*& pointer, const boost::archive::detail::basic_pointer_iserializer* serializer, PointerFinder finder)
{
    // The class id and any class name are read before what the pointer
    // points to, which may hold pointers of its own.
    mPointerSerializer = serializer;
    mPointerFinder = finder;
    mClassNameNext = false;
    return text_iarchive_impl<CheckedTextIArchive>::load_pointer(pointer, serializer, finder);
}

void CheckedTextIArchive::register_basic_serializer(const boost::archive::detail::basic_iserializer& serializer)
{
    noteClass(serializer);
    text_iarchive_impl<CheckedTextIArchive>::register_basic_serializer(serializer);
}

void CheckedTextIArchive::load_override(boost::archive::class_id_type& id)
{
    text_iarchive_impl<CheckedTextIArchive>::load_override(id);
    if (id == BOOST_SERIALIZATION_NULL_POINTER_TAG)
        return;
    const int read = id;
    const int known = static_cast<int>(mClasses.size());
    if (read < 0 || read > known)
        throw Refusal("a class id " + std::to_string(read) + " where " + std::to_string(known) + " classes are known");
    mObjectClass = nullptr;
    if (read < known)
    {
        // A class read so far by value only has no pointer serializer to read a pointer with.
        if (!mClasses[static_cast<std::size_t>(read)]->get_bpis_ptr())
            throw Refusal("a class id " + std::to_string(read) + " of a class not read through pointers");
        mObjectClass = mClasses[static_cast<std::size_t>(read)];
        return;
    }
    // A new class: the declared one, or for an abstract or polymorphic one, the class named next.
    if (!mPointerSerializer || mPointerSerializer->get_basic_serializer().is_polymorphic())
    {
        mClassNameNext = true;
        return;
    }
    if (knowsClass(mPointerSerializer->get_basic_serializer()))
        throw Refusal("a new class id " + std::to_string(read) + " for a class known already");
    noteClass(mPointerSerializer->get_basic_serializer());
    mObjectClass = &mPointerSerializer->get_basic_serializer();
}

void CheckedTextIArchive::load_override(boost::archive::class_name_type& name)
{
    text_iarchive_impl<CheckedTextIArchive>::load_override(name);
    if (!mClassNameNext)
        return;
    mClassNameNext = false;
    const char* key = name;
    const boost::serialization::extended_type_info* type =
        *key ? boost::serialization::extended_type_info::find(key) : nullptr;
    // The library refuses an unknown name itself.
    if (!type || !mPointerFinder)
        return;
    const boost::archive::detail::basic_pointer_iserializer* found = mPointerFinder(*type);
    if (!found)
        return;
    if (knowsClass(found->get_basic_serializer()))
        throw Refusal("a new class id for the class " + std::string(key) + ", known already");
    noteClass(found->get_basic_serializer());
    mObjectClass = &found->get_basic_serializer();
}

void CheckedTextIArchive::load_override(boost::archive::object_id_type& id)
{
    text_iarchive_impl<CheckedTextIArchive>::load_override(id);
    // The library takes an id below its count for the object of that id, whatever its class, and any other for a new one.
    const std::size_t read = static_cast<unsigned int>(id);
    if (read >= mObjects.size())
    {
        mObjects.push_back(mObjectClass);
        return;
    }
    if (!mObjectClass || mObjects[read] != mObjectClass)
        throw Refusal("a reference to object " + std::to_string(read) + ", which is of another class");
}

} // namespace Game

namespace boost
{
namespace archive
{
template class detail::archive_serializer_map<Game::CheckedTextIArchive>;
template class basic_text_iarchive<Game::CheckedTextIArchive>;
template class text_iarchive_impl<Game::CheckedTextIArchive>;
} // namespace archive
} // namespace boost
