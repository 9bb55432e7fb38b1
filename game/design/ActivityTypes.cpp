#include "game/design/ActivityTypes.h"

#include "game/design/DesignXml.h"
#include "qor/XmlUtils.h"

#include <tinyxml.h>

#include <cstdlib>

namespace Game
{

namespace
{

float toFloat(const char* text) { return static_cast<float>(std::atof(text)); }

/// The child elements of an activity after its offset, in the order they may appear.
enum ActivityPart
{
    AP_TOOL = 0,
    AP_STATIC_TOOL = 1,
    AP_IN_ANIM = 2,
    AP_OUT_ANIM = 3,
    AP_PROGRESS = 4,
};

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

void ActivityProgressAnim::load(const TiXmlElement& element, const std::string& path)
{
    // Later attributes override earlier ones, so "type" after
    // "walkDistPerCycle" wins over the walking type.
    for (const TiXmlAttribute* a = element.FirstAttribute(); a; a = a->Next())
    {
        const std::string& attribute = a->NameTStr();
        const char* value = a->Value();
        if (attribute == "inTransitionTime")
            inTransitionTime = toFloat(value);
        else if (attribute == "outTransitionTime")
            outTransitionTime = toFloat(value);
        else if (attribute == "inFirstCycleOnly")
            inFirstCycleOnly = a->ValueStr() == "true";
        else if (attribute == "cycles")
            cycles = std::atoi(value);
        else if (attribute == "type")
        {
            if (a->ValueStr() == "fatigue")
                type = AT_FATIGUE;
            else if (a->ValueStr() == "work")
                type = AT_WORK;
            else if (a->ValueStr() == "other")
                type = AT_OTHER;
        }
        else if (attribute == "walkDistPerCycle")
        {
            walkDistPerCycle = toFloat(value);
            type = AT_WALKING;
        }
    }

    const TiXmlNode* node = element.FirstChild();
    for (; node && node->ToElement(); node = node->NextSibling())
    {
        const TiXmlElement& markElement = *node->ToElement();
        const TiXmlAttribute* event = markElement.FirstAttribute();
        const TiXmlAttribute* argument = event ? event->Next() : nullptr;
        const TiXmlAttribute* time = argument ? argument->Next() : nullptr;
        if (!time)
            DesignXml::fail("Animation mark needs event, argument and time", markElement, path);
        marks.push_back(ActivityAnimMark{event->ValueStr(), argument->ValueStr(), toFloat(time->Value())});
    }
    if (!node || !node->ToText())
        DesignXml::fail("No animName in progress animation", element, path);
    animName = node->ToText()->ValueStr();
}

ActivityTypeInfo::ActivityTypeInfo() = default;
ActivityTypeInfo::~ActivityTypeInfo() = default;

void ActivityTypeInfo::load(const TiXmlElement& element, const std::string& path)
{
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
            walkDist = toFloat(a->Value());
        else if (attribute == "timePlan")
            timePlan = toFloat(a->Value());
    }
    if (!named)
        DesignXml::fail("Activity without a name", element, path);

    const TiXmlElement* child = element.FirstChildElement();
    if (!child)
        DesignXml::fail("Activity without its offset element", element, path);
    XmlUtils::readVector3(*child, offset);

    // Each optional part is recognised only at its place; the first element
    // out of place is the progress element, and it ends the activity.
    int next = AP_TOOL;
    for (child = child->NextSiblingElement(); child; child = child->NextSiblingElement())
    {
        const ActivityPart part = partOf(child->ValueStr());
        const bool inPlace = part == AP_TOOL ? next == AP_TOOL : (part != AP_PROGRESS && part >= next);
        if (!inPlace)
        {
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
        case AP_PROGRESS:
            break;
        }
        if (part != AP_TOOL)
            next = part + 1;
    }
    // Children ended before the progress element: no progress animations.
}

void ActivityTypeInfo::readTool(const TiXmlElement& element)
{
    const char* text = element.GetText();
    if (!text)
        return;
    const TiXmlAttribute* first = element.FirstAttribute();
    if (first && first->ValueStr() == "left")
        leftTool = text;
    else
        rightTool = text;
}

void ActivityTypeInfo::readStaticTool(const TiXmlElement& element, const std::string& path)
{
    staticToolName = DesignXml::requireAttribute(element, "name", path);
    staticToolPos.x = toFloat(DesignXml::requireAttribute(element, "posX", path).c_str());
    staticToolPos.y = toFloat(DesignXml::requireAttribute(element, "posY", path).c_str());
}

void ActivityTypeInfo::readProgress(const TiXmlElement& element, const std::string& path)
{
    const TiXmlElement* anim = element.FirstChildElement();
    if (!anim)
        return;
    // The info is the first attribute's value whatever its name; without
    // one the planner treats the activity as neither walking nor content bound.
    if (const TiXmlAttribute* info = element.FirstAttribute())
        progressInfo = info->ValueStr();
    for (; anim; anim = anim->NextSiblingElement())
    {
        std::unique_ptr<ActivityProgressAnim> progress(new ActivityProgressAnim);
        progress->load(*anim, path);
        progressAnims.push_back(std::move(progress));
    }
}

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
    for (const TiXmlElement* e = root ? root->FirstChildElement() : nullptr; e; e = e->NextSiblingElement())
    {
        std::unique_ptr<ActivityTypeInfo> info(new ActivityTypeInfo);
        info->load(*e, path);
        const std::string key = info->name;
        types[key] = std::move(info);
    }
}

} // namespace Game
