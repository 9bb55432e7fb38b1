/*
 * Reads the activities XML into ActivityTypeInfo records and keeps them in a map by name.
 * loadActivityTypes parses the document and gives each child of the root to
 * ActivityTypeInfo::load, which takes the attributes first and then the child elements by
 * position: the offset, the optional parts in a fixed order, and the progress element last. The
 * start, end and progress animations are all read by ActivityProgressAnim::load. A failure leaves
 * as an exception, and records stored before it stay in the map.
 */
#include "game/design/ActivityTypes.h"

#include "game/design/DesignXml.h"
#include "qor/QorException.h"

#include <tinyxml.h>

namespace Game
{

namespace
{

/// Times and distances of an activity: never negative.
float readDuration(const TiXmlElement& element, const TiXmlAttribute& attribute, const std::string& path)
{
    return DesignXml::requireFloat(element, attribute.NameTStr(), attribute.ValueStr(), path, 0.0,
                                   DesignXml::kMaxDesignNumber);
}

/// Most times an animation may play in one activity cycle.
const int kMaxCycles = 1000;

/// The child elements of an activity after its offset, in the order they may appear.
enum ActivityPart
{
    // The values are compared, not just told apart: ActivityTypeInfo::load tests part >= next and
    // continues with part + 1. They must stay consecutive and in file order, with AP_PROGRESS
    // last.
    AP_TOOL = 0,
    AP_STATIC_TOOL = 1,
    AP_IN_ANIM = 2,
    AP_OUT_ANIM = 3,
    AP_PROGRESS = 4,
};

// Names match exactly, including case. Any other name counts as AP_PROGRESS, so a misspelled
// "inanim" is read as the progress element and ends the activity.
ActivityPart partOf(const std::string& elementName)
{
    if (elementName == "tool")
        return AP_TOOL;
    if (elementName == "staticTool")
        return AP_STATIC_TOOL;
    if (elementName == "inAnim")
        return AP_IN_ANIM;
    if (elementName == "outAnim")
        return AP_OUT_ANIM;
    return AP_PROGRESS;
}

} // namespace

// Attributes that are absent keep the member defaults, and unknown ones are skipped without an
// error. Marks are appended, so the object is expected to be freshly made.
void ActivityProgressAnim::load(const TiXmlElement& element, const std::string& path)
{
    // Later attributes override earlier ones, so "type" after
    // "walkDistPerCycle" wins over the walking type.
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
    {
        const std::string& attribute = a->NameTStr();
        if (attribute == "inTransitionTime")
            inTransitionTime = readDuration(element, *a, path);
        else if (attribute == "outTransitionTime")
            outTransitionTime = readDuration(element, *a, path);
        else if (attribute == "inFirstCycleOnly")
            inFirstCycleOnly = a->ValueStr() == "true";
        else if (attribute == "cycles")
            cycles = DesignXml::requireInt(element, attribute, a->ValueStr(), path, 1, kMaxCycles);
        else if (attribute == "type")
        {
            // An unknown value leaves the type as it was. With walkDistPerCycle="1.5" followed by
            // type="work" the type ends as AT_WORK, while the distance stays 1.5.
            if (a->ValueStr() == "fatigue")
                type = AT_FATIGUE;
            else if (a->ValueStr() == "work")
                type = AT_WORK;
            else if (a->ValueStr() == "other")
                type = AT_OTHER;
        }
        else if (attribute == "walkDistPerCycle")
        {
            // The walking distance is divided by it to find the cycles.
            walkDistPerCycle = readDuration(element, *a, path);
            // readDuration lets 0 through, which is fine for a time but not for a divisor, hence
            // this extra test.
            if (walkDistPerCycle <= 0.0f)
                DesignXml::fail("Attribute \"walkDistPerCycle\" must be above 0", element, path);
            type = AT_WALKING;
        }
    }

    // The loop ends at the first node that is not an element, and that node must be the text with
    // the animation name. An XML comment between the marks therefore ends the loop too and fails
    // the check below.
    const TiXmlNode* node = element.FirstChild();
    for (; node && node->ToElement(); node = node->NextSibling())
    {
        const TiXmlElement& markElement = *node->ToElement();
        // The three values are taken by position, not by name: the first attribute is the event,
        // the second the argument, the third the time. Each step tests the one before, so a short
        // mark ends with time null, and attributes after the third are ignored.
        const TiXmlAttribute* event = markElement.FirstAttribute();
        const TiXmlAttribute* argument = event ? event->Next() : nullptr;
        const TiXmlAttribute* time = argument ? argument->Next() : nullptr;
        if (!time)
            DesignXml::fail("Animation mark needs event, argument and time", markElement, path);
        marks.push_back(
            ActivityAnimMark{event->ValueStr(), argument->ValueStr(), readDuration(markElement, *time, path)});
    }
    if (!node || !node->ToText())
        DesignXml::fail("No animName in progress animation", element, path);
    animName = node->ToText()->ValueStr();
}

ActivityTypeInfo::ActivityTypeInfo() = default;
ActivityTypeInfo::~ActivityTypeInfo() = default;

void ActivityTypeInfo::load(const TiXmlElement& element, const std::string& path)
{
    // Tells a missing name from an empty one: name="" is accepted and the record gets the empty
    // string as its key.
    bool named = false;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
    {
        const std::string& attribute = a->NameTStr();
        if (attribute == "name")
        {
            name = a->ValueStr();
            named = true;
        }
        else if (attribute == "walkDist")
            walkDist = readDuration(element, *a, path);
        else if (attribute == "timePlan")
            timePlan = readDuration(element, *a, path);
    }
    if (!named)
        DesignXml::fail("Activity without a name", element, path);

    const TiXmlElement* child = element.FirstChildElement();
    if (!child)
        DesignXml::fail("Activity without its offset element", element, path);
    // The first child is taken as the offset whatever it is called, so leaving the offset out
    // would make the next part be read in its place.
    readOffset(*child, path);

    // Each optional part is recognised only at its place; the first element
    // out of place is the progress element, and it ends the activity.
    int next = AP_TOOL;
    for (child = child->NextSiblingElement(); child; child = child->NextSiblingElement())
    {
        const ActivityPart part = partOf(child->ValueStr());
        // A tool may repeat until another part has been read; the other parts may be skipped but
        // neither repeated nor moved back. For tool, tool, inAnim, staticTool the value of next
        // goes 0, 0, 3, and then staticTool (1) is below 3 and is read as progress.
        const bool inPlace = part == AP_TOOL ? next == AP_TOOL : (part != AP_PROGRESS && part >= next);
        if (!inPlace)
        {
            // Siblings after this element are not looked at.
            readProgress(*child, path);
            return;
        }
        switch (part)
        {
        case AP_TOOL:
            readTool(*child);
            break;
        case AP_STATIC_TOOL:
            readStaticTool(*child, path);
            break;
        case AP_IN_ANIM:
            inAnim.reset(new ActivityProgressAnim);
            inAnim->load(*child, path);
            break;
        case AP_OUT_ANIM:
            outAnim.reset(new ActivityProgressAnim);
            outAnim->load(*child, path);
            break;
        // Cannot be reached, as this part is never in place and has returned above; it completes
        // the switch.
        case AP_PROGRESS:
            break;
        }
        // After a tool next stays at AP_TOOL, which is what admits a second tool for the other
        // hand.
        if (part != AP_TOOL)
            next = part + 1;
    }
    // Children ended before the progress element: no progress animations.
}

void ActivityTypeInfo::readOffset(const TiXmlElement& element, const std::string& path)
{
    // x, y and z in attribute order, whatever their names.
    int component = 0;
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next(), ++component)
    {
        // Tested before the write, since index 3 lies outside the vector. Fewer than three
        // attributes leave the remaining components at 0.
        if (component == 3)
            DesignXml::fail("An offset has at most three components", element, path);
        offset[component] = DesignXml::requireFloat(element, a->NameTStr(), a->ValueStr(), path);
    }
}

void ActivityTypeInfo::readTool(const TiXmlElement& element)
{
    const char* text = element.GetText();
    // An element without text changes neither hand.
    if (!text)
        return;
    const TiXmlAttribute* first = element.FirstAttribute();
    // The value of the first attribute decides, whatever its name. Anything but "left", or no
    // attribute at all, means the right hand, and a second tool for the same hand replaces the
    // first.
    if (first && first->ValueStr() == "left")
        leftTool = text;
    else
        rightTool = text;
}

// Goes by attribute name, unlike readOffset, so the order is free but all three attributes must be
// present.
void ActivityTypeInfo::readStaticTool(const TiXmlElement& element, const std::string& path)
{
    staticToolName = DesignXml::requireAttribute(element, "name", path);
    staticToolPos.x =
        DesignXml::requireFloat(element, "posX", DesignXml::requireAttribute(element, "posX", path), path);
    staticToolPos.y =
        DesignXml::requireFloat(element, "posY", DesignXml::requireAttribute(element, "posY", path), path);
}

void ActivityTypeInfo::readProgress(const TiXmlElement& element, const std::string& path)
{
    const TiXmlElement* anim = element.FirstChildElement();
    // Leaves before the info is read, so an element without animations keeps progressInfo empty
    // even if it has an attribute.
    if (!anim)
        return;
    // The info is the first attribute's value whatever its name; without
    // one the planner treats the activity as neither walking nor content bound.
    if (const TiXmlAttribute* info = element.FirstAttribute())
        progressInfo = info->ValueStr();
    for (; anim; anim = anim->NextSiblingElement())
    {
        // Owned from the start, so a throwing load frees it, and the list receives fully read
        // animations only.
        std::unique_ptr<ActivityProgressAnim> progress(new ActivityProgressAnim);
        progress->load(*anim, path);
        progressAnims.push_back(std::move(progress));
    }
}

// inAnim and outAnim are not considered, even if their type is AT_FATIGUE.
bool ActivityTypeInfo::hasFatigueAnim() const
{
    for (const std::unique_ptr<ActivityProgressAnim>& anim : progressAnims)
        if (anim->type == ActivityProgressAnim::AT_FATIGUE)
            return true;
    return false;
}

void loadActivityTypes(const std::string& path, ActivityTypeMap& types)
{
    TiXmlDocument document;
    DesignXml::loadDocument(document, path, "Failed to load activities!");
    const TiXmlElement* root = document.RootElement();
    if (!root || !root->FirstChildElement())
        QOR_THROW("Failed to load activities! (" + path + ": no activity in the file)");
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement())
    {
        std::unique_ptr<ActivityTypeInfo> info(new ActivityTypeInfo);
        info->load(*e, path);
        const std::string key = info->name;
        // Replacing an entry deletes the earlier record, so loading has to be finished before
        // anyone keeps plain pointers to the map's records.
        types[key] = std::move(info);
    }
}

} // namespace Game
