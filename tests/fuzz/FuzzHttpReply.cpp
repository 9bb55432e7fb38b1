// Replies of the online service, as the transfer thread hands them on to a
// request that reads every element and attribute. Every reader of XML goes
// through the same depth guard: a text it lets through must not parse into
// elements nested deeper than its limit, in either encoding the readers use.

#include "game/core/NetManager.h"
#include "qor/XmlUtils.h"
#include "tests/fuzz/FuzzSupport.h"

#include <tinyxml.h>

#include <algorithm>
#include <utility>
#include <vector>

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

/// How deep the parsed elements nest, also of a document the parser stopped in; walked without recursion.
int elementDepth(const TiXmlNode& document)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> open{{&document, 0}};
    while (!open.empty())
    {
        const std::pair<const TiXmlNode*, int> at = open.back();
        open.pop_back();
        deepest = std::max(deepest, at.second);
        for (const TiXmlNode* child = at.first->FirstChild(); child; child = child->NextSibling())
            if (child->ToElement())
                open.emplace_back(child, at.second + 1);
    }
    return deepest;
}

void checkDepthGuard(const std::string& text, TiXmlEncoding encoding)
{
    TiXmlDocument document;
    std::string problem;
    XmlUtils::parseText(document, text, problem, encoding);
    FuzzSupport::findingIf(elementDepth(document) > XmlUtils::kMaxElementDepth,
                           "the depth guard let elements nested deeper than its limit through");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string reply(reinterpret_cast<const char*>(data), size);
    checkDepthGuard(reply, TIXML_DEFAULT_ENCODING);
    checkDepthGuard(reply, TIXML_ENCODING_UTF8);
    FuzzSupport::expectUsedOrRefused([&] {
        Reader request;
        Game::NetManager::deliver(reply, "/live/hello", request);
        if (!request.isFinished())
            std::abort();
    });
    return 0;
}
