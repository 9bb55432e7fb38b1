/*
 * Turns the parks XML into templates: the loader walks the root's children, lets a fresh template
 * fill itself from each element, and hands it to the map only once that has worked, so an element
 * that throws leaves the templates stored before it in place.
 */
#include "game/design/ParkTemplates.h"

#include "game/design/DesignXml.h"
#include "qor/QorException.h"

#include <tinyxml.h>

namespace Game
{

// Constructor and destructor stand here, where tinyxml.h makes TiXmlElement complete: the header
// only declares it, and unique_ptr needs the full type to delete the flower bed.
ParkTemplate::ParkTemplate() = default;
ParkTemplate::~ParkTemplate() = default;

void ParkTemplate::load(const TiXmlElement& element, const std::string& path)
{
    name = DesignXml::requireAttribute(element, "name", path);
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const std::string& part = child->ValueStr();
        // A repeated model or flowerBed replaces the earlier one, while entry points add up. The
        // flower bed is cloned because the document that owns the child dies when loading ends.
        if (part == "model")
            modelName = DesignXml::requireAttribute(*child, "name", path);
        else if (part == "flowerBed")
            flowerBed.reset(child->Clone()->ToElement());
        else if (part == "entryPoints")
        {
            for (const TiXmlElement* point = child->FirstChildElement(); point; point = point->NextSiblingElement())
            {
                const std::string& x = DesignXml::requireAttribute(*point, "x", path);
                const std::string& y = DesignXml::requireAttribute(*point, "y", path);
                entryPoints.push_back(Ogre::Vector2(DesignXml::requireFloat(*point, "x", x, path),
                                                    DesignXml::requireFloat(*point, "y", y, path)));
            }
        }
    }
}

void loadParkTemplates(const std::string& path, ParkTemplateMap& templates)
{
    TiXmlDocument document;
    DesignXml::loadDocument(document, path, "Failed to load park templates!");
    const TiXmlElement* root = document.RootElement();
    if (!root || !root->FirstChildElement())
        QOR_THROW("Failed to load park templates! (" + path + ": no park template in the file)");
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement())
    {
        std::unique_ptr<ParkTemplate> park(new ParkTemplate);
        park->load(*e, path);
        const std::string key = park->name;
        templates.emplace(key, std::move(park));
    }
}

} // namespace Game
