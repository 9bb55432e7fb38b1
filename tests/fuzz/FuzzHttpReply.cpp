// Replies of the online service, as the transfer thread hands them on to a
// request that reads every element and attribute.

#include "game/core/NetManager.h"
#include "tests/fuzz/FuzzSupport.h"

#include <tinyxml.h>

namespace
{

class Reader : public Game::NetRequest
{
public:
    void onReply(const TiXmlDocument& reply) override { walk(reply.RootElement()); }
    void onError() override {}

private:
    void walk(const TiXmlElement* element)
    {
        for (; element; element = element->NextSiblingElement())
        {
            for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
                mLength += a->ValueStr().size();
            if (const char* text = element->GetText())
                mLength += std::string(text).size();
            walk(element->FirstChildElement());
        }
    }

    std::size_t mLength = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string reply(reinterpret_cast<const char*>(data), size);
    FuzzSupport::expectUsedOrRefused([&] {
        Reader request;
        Game::NetManager::deliver(reply, "/live/hello", request);
        if (!request.isFinished())
            std::abort();
    });
    return 0;
}
