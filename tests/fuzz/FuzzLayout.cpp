// The GUI's layout files (".ui").

#include "gui/RlytBuilder.h"
#include "qor/QorFile.h"
#include "qor/XmlTree.h"
#include "qor/XmlUtils.h"
#include "tests/fuzz/FuzzSupport.h"

#include <pugixml.hpp>

#include <algorithm>
#include <string>

namespace
{

/** The depth of the deepest element of a document the tree parser took, the
    root element 1, walked without recursion. The readers of the tree
    recurse over its elements: the guard in front of the parser must have
    held the tree to its bound. */
int deepestLayoutElement(const pugi::xml_document& document)
{
    int deepest = 0;
    int depth = 0;
    pugi::xml_node node = XmlTree::firstElement(document);
    while (node)
    {
        ++depth;
        deepest = std::max(deepest, depth);
        if (const pugi::xml_node child = XmlTree::firstElement(node))
        {
            node = child;
            continue;
        }
        while (node && !XmlTree::nextElement(node))
        {
            node = node.parent();
            --depth;
        }
        if (node)
        {
            node = XmlTree::nextElement(node);
            --depth;
        }
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    const std::string path = FuzzSupport::writeScratchFile("layout.ui", data, size);
    {
        const std::string text(reinterpret_cast<const char*>(data), size);
        pugi::xml_document document;
        std::string problem;
        if (XmlTree::parse(document, text, problem))
            FuzzSupport::findingIf(deepestLayoutElement(document) > XmlUtils::kMaxElementDepth,
                                   "the depth guard let a layout deeper than it allows through");
    }
    FuzzSupport::expectUsedOrRefused([&] {
        std::string text;
        std::string problem;
        if (!QOR::readWholeFile(path, text, problem))
            return;
        const VelGui::LayoutDesc layout = VelGui::parseLayout(text, path);
        for (const VelGui::PaneDesc& pane : layout.panes)
            for (const VelGui::ElementAnimation& animation : pane.animations)
                (void)(animation.endFrame - animation.startFrame);
    });
    return 0;
}
