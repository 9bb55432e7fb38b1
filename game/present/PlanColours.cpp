/*
 * Reads colours from an XML file and later writes them into the engine's materials. A load parses
 * everything into locals through the reader, whose checks all end in one throwing function, and
 * only then replaces the members. Applying walks the list that the last successful load left, so
 * before a load it does nothing.
 */
#include "game/present/PlanColours.h"

#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "qor/XmlUtils.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdlib>

namespace Game
{

namespace
{

const char* const kPlanColoursLoadFailed = "Failed to load user interface!";

class Reader
{
public:
    explicit Reader(const std::string& path) : mPath(path) {}

    // Never returns, so callers go on without an else: after a failed null check the pointer is
    // not used.
    [[noreturn]] void refuse(const std::string& reason) const
    {
        QOR_THROW(std::string(kPlanColoursLoadFailed) + "\n" + mPath + ": " + reason);
    }

    std::string where(const TiXmlElement* element) const
    {
        return " (element <" + element->ValueStr() + "> on line " + std::to_string(element->Row()) + ")";
    }

    float component(const TiXmlElement* element, const char* name) const
    {
        const char* text = element->Attribute(name);
        if (!text)
            refuse(std::string("Can't get attribute: ") + name + where(element));
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        // The first test catches empty or non-numeric text, the second trailing characters such as
        // "0.5x". The range test is negated so that NaN, which fails every comparison, is refused
        // too.
        if (end == text || *end != '\0' || !(value >= 0.0 && value <= 1.0))
            refuse(std::string("\"") + name + "\" is no number from 0 to 1" + where(element));
        return static_cast<float>(value);
    }

    PlanColours::Colour colour(const TiXmlElement* element) const
    {
        const float r = component(element, "r");
        const float g = component(element, "g");
        const float b = component(element, "b");
        PlanColours::Colour result;
        // Both colours share r, g and b and differ in alpha alone; all five attributes are
        // required.
        result.main = Ogre::ColourValue(r, g, b, component(element, "a"));
        result.darken = Ogre::ColourValue(r, g, b, component(element, "a2"));
        return result;
    }

private:
    std::string mPath;
};

} // namespace

void PlanColours::load(const std::string& path)
{
    const Reader reader(path);
    TiXmlDocument document;
    std::string problem;
    if (!XmlUtils::loadFile(document, path, problem))
    {
        QOR::Log::printLine(path + ": " + problem);
        reader.refuse(problem);
    }
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* element = root ? root->FirstChildElement() : nullptr;
    if (!element)
        reader.refuse("the root element holds no plan-tool colours");

    std::array<Colour, PCM_COUNT> modes;
    std::vector<MaterialColour> materials;
    const TiXmlElement* child = element->FirstChildElement();
    // The step to the next sibling runs only after the body has checked child, so it never follows
    // null. With three children, the round for mode 3 finds null and throws.
    for (std::size_t mode = 0; mode < modes.size(); ++mode, child = child->NextSiblingElement())
    {
        if (!child)
            reader.refuse("the plan-tool colours need " + std::to_string(modes.size()) + " modes" +
                          reader.where(element));
        modes[mode] = reader.colour(child);
    }
    // Null while the engine is not running; names are then accepted unchecked.
    Ogre::MaterialManager* engineMaterials = Ogre::MaterialManager::getSingletonPtr();
    for (; child; child = child->NextSiblingElement())
    {
        MaterialColour entry;
        const char* name = child->Attribute("name");
        if (!name)
            reader.refuse(std::string("Can't get attribute: name") + reader.where(child));
        entry.material = name;
        if (engineMaterials && !engineMaterials->getByName(entry.material))
            reader.refuse("no material " + entry.material + reader.where(child));
        const TiXmlElement* colour = child->FirstChildElement();
        if (!colour)
            reader.refuse("the material " + entry.material + " has no colour" + reader.where(child));
        entry.colour = reader.colour(colour);
        materials.push_back(entry);
    }
    // Nothing above touches the members, so a throw anywhere leaves the earlier colours whole.
    mModes = modes;
    mMaterials.swap(materials);
}

void PlanColours::applyToMaterials() const
{
    for (const MaterialColour& entry : mMaterials)
    {
        // Unlike load, this needs the material manager to exist. A name it doesn't find is
        // skipped, and only the material's first technique is coloured.
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(entry.material);
        Ogre::Technique* technique = material ? material->getTechnique(0) : nullptr;
        if (!technique)
            continue;
        if (Ogre::Pass* main = technique->getPass("main"))
            main->setDiffuse(entry.colour.main);
        if (Ogre::Pass* darken = technique->getPass("darken"))
            darken->setDiffuse(entry.colour.darken);
    }
}

} // namespace Game
