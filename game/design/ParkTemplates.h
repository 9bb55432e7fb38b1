#pragma once

#include <OgreVector.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

namespace Game
{

/** A park the player can plan: its model, an optional flower bed and the
    points where visitors enter. Owned by the design data; parks keep plain
    pointers to it. */
class ParkTemplate
{
public:
    ParkTemplate();
    ~ParkTemplate();

    ParkTemplate(const ParkTemplate&) = delete;
    ParkTemplate& operator=(const ParkTemplate&) = delete;

    /** Fills the template from one element of the parks file. `path` names
        the file in errors: a template without "name", a "model" without
        "name" or an entry point without "x" or "y" throws QOR::Exception. */
    void load(const TiXmlElement& element, const std::string& path);

    std::string name;                        ///< key of the template
    std::string modelName;                   ///< model file of the park; empty: none
    std::unique_ptr<TiXmlElement> flowerBed; ///< copy of the flower-bed description; null: no bed
    std::vector<Ogre::Vector2> entryPoints;  ///< local ground points (x, z) where visitors enter
};

/// Park templates by name, owned.
using ParkTemplateMap = std::map<std::string, std::unique_ptr<ParkTemplate>>;

/** Reads the parks file: every child element of the root is one template,
    stored under its name; when a name repeats, the first template stays.
    A file that does not parse throws QOR::Exception "Failed to load park
    templates!" followed by the path and the parser's text. */
void loadParkTemplates(const std::string& path, ParkTemplateMap& templates);

} // namespace Game
