#pragma once

#include <OgreColourValue.h>

#include <array>
#include <string>
#include <vector>

class TiXmlElement;

namespace Game
{

/** The plan tool's colours from "scripts/ui/ui.xml": one colour per
    marking mode, and colours for named materials. A colour colours an
    icon's "main" pass with (r, g, b, a) and its "darken" pass with (r, g,
    b, a2). A plain value; the application root reads it at start-up. */
class PlanColours
{
public:
    /// The marking modes, in the order of the file.
    enum Mode
    {
        PCM_RESIZE_INCOMPLETE = 0,
        PCM_RESIZE_COMPLETE,
        PCM_FIRST_DRAFT,
        PCM_INVALID,
        PCM_CURSOR_ABOVE,
        PCM_COUNT
    };

    struct Colour
    {
        Ogre::ColourValue main = Ogre::ColourValue::White;   ///< r, g, b, a
        Ogre::ColourValue darken = Ogre::ColourValue::White; ///< r, g, b, a2
    };

    /// The colour of one material, named by the file.
    struct MaterialColour
    {
        std::string material;
        Colour colour;
    };

    /** Reads the file: its root element's first child holds the colours.
        Its first five child elements, whatever their names, are the modes
        in order; every further one has the attribute "name" naming a
        material and, as its first child, that material's colour. Each
        colour has the attributes "r", "g", "b", "a" and "a2", numbers from
        0 to 1. Anything else throws QOR::Exception "Failed to load user
        interface!" with the file and what is wrong (a missing attribute:
        "Can't get attribute: " and its name), and the colours stay as
        they were. A material must be known to the engine when it runs. */
    void load(const std::string& path);
    /** Gives every named material its colour: its pass "main" the diffuse
        (r, g, b, a), its pass "darken" (r, g, b, a2); a pass it lacks is left. */
    void applyToMaterials() const;

    const Colour& getModeColour(Mode mode) const { return mModes[mode]; }
    const std::vector<MaterialColour>& getMaterialColours() const { return mMaterials; }

private:
    std::array<Colour, PCM_COUNT> mModes;   ///< by mode
    std::vector<MaterialColour> mMaterials; ///< in file order
};

} // namespace Game
