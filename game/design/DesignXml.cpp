#include "game/design/DesignXml.h"

#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <tinyxml.h>

#include <iostream>

namespace Game
{
namespace DesignXml
{

void loadDocument(TiXmlDocument& document, const std::string& path, const std::string& failureText)
{
    if (document.LoadFile(path))
        return;
    // The parser's text goes to the log unadorned, as it reads best there.
    if (QOR::Log* log = QOR::Log::singlePtr())
        log->print(document.ErrorDesc());
    else
        std::cerr << document.ErrorDesc() << '\n';
    std::string where = path;
    if (document.ErrorRow() > 0)
        where += ", line " + std::to_string(document.ErrorRow()) + ", column " +
                 std::to_string(document.ErrorCol());
    QOR_THROW(failureText + " (" + where + ": " + document.ErrorDesc() + ")");
}

std::string describeElement(const TiXmlElement& element)
{
    std::string text = "<" + element.ValueStr();
    if (const std::string* name = element.Attribute(std::string("name")))
        text += " name=\"" + *name + "\"";
    return text + "> at line " + std::to_string(element.Row());
}

void fail(const std::string& problem, const TiXmlElement& element, const std::string& path)
{
    QOR_THROW(problem + " (" + describeElement(element) + " of " + path + ")");
}

const std::string& requireAttribute(const TiXmlElement& element, const std::string& name,
                                    const std::string& path)
{
    const std::string* value = element.Attribute(name);
    if (!value)
        fail("Missing attribute \"" + name + "\"", element, path);
    return *value;
}

} // namespace DesignXml
} // namespace Game
