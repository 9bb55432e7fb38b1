#include "game/design/ParkTemplates.h"

#include "game/design/DesignXml.h"

#include <tinyxml.h>

#include <cstdlib>

namespace Game
{

ParkTemplate::ParkTemplate() = default;
ParkTemplate::~ParkTemplate() = default;

void ParkTemplate::load(const TiXmlElement& element, const std::string& path)
{
    name = DesignXml::requireAttribute(element, "name", path);
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const std::string& part = child->ValueStr();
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
                entryPoints.push_back(Ogre::Vector2(static_cast<float>(std::atof(x.c_str())),
                                                    static_cast<float>(std::atof(y.c_str()))));
            }
        }
    }
}

void loadParkTemplates(const std::string& path, ParkTemplateMap& templates)
{
    TiXmlDocument document;
    DesignXml::loadDocument(document, path, "Failed to load park templates!");
    const TiXmlElement* root = document.RootElement();
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
    {
        std::unique_ptr<ParkTemplate> park(new ParkTemplate);
        park->load(*e, path);
        const std::string key = park->name;
        templates.emplace(key, std::move(park));
    }
}

} // namespace Game
