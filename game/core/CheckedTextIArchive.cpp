#include "game/core/CheckedTextIArchive.h"

// The library's text archive code, made for this archive class as well.
#include <boost/archive/impl/archive_serializer_map.ipp>
#include <boost/archive/impl/basic_text_iarchive.ipp>
#include <boost/archive/impl/text_iarchive_impl.ipp>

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
