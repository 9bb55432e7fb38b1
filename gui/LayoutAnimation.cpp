/*
 * Turns a layer's animation XML into curves for each pane and samples those curves at a frame.
 * RlanBuilder::build reads the file and hands its text to buildFromText, which walks type blocks,
 * panes and targets down to readTarget, where the keys are checked. Those checks are what let
 * evaluateAnimCurve bisect the keys without testing their order again. A refusal throws in the
 * middle of the walk, so panes added before it stay in the LayoutAnimation.
 */
#include "gui/LayoutAnimation.h"

#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/XmlTree.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>

namespace VelGui
{

namespace
{

/// Keys closer than this to a key's frame take that key's value.
const float kKeyTolerance = 0.001f;

struct TargetCode
{
    const char* name;
    int code;
};

// Codes tell targets apart only within one animation type: TranslateX and LT_r are both 1, RotateZ
// and RT_g both 6. Whoever uses a code has to know which type its curve came from.
const TargetCode kTargetCodes[] = {
    {"TranslateX", 1}, {"TranslateY", 2}, {"RotateZ", 6}, {"ScaleX", 7}, {"ScaleY", 8}, {"PaneAlpha", 0},
    {"LT_r", 1},       {"LT_g", 2},       {"LT_b", 3},    {"LT_a", 4},   {"RT_r", 5},   {"RT_g", 6},
    {"RT_b", 7},       {"RT_a", 8},       {"LB_r", 9},    {"LB_g", 10},  {"LB_b", 11},  {"LB_a", 12},
    {"RB_r", 13},      {"RB_g", 14},      {"RB_b", 15},   {"RB_a", 16},
};

[[noreturn]] void refuse(const std::string& file, const std::string& what)
{
    QOR_THROW("Bad layout animation file " + file + ": " + what);
}

// Takes the first attribute whatever it is called, so the order of attributes in the file decides
// what counts as a name. Null means no attribute at all; an empty value comes back as an empty
// text.
const char* firstAttributeValue(const pugi::xml_node& element)
{
    const pugi::xml_attribute attribute = element.first_attribute();
    return attribute ? attribute.value() : nullptr;
}

/// The attribute's value, or null when the element has none of that name.
const char* attributeValue(const pugi::xml_node& element, const char* name)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? attribute.value() : nullptr;
}

/// A whole finite number, or a refusal naming the file and the attribute.
float readNumber(const pugi::xml_node& key, const char* name, const std::string& file, const std::string& where)
{
    const char* text = attributeValue(key, name);
    if (!text)
        refuse(file, where + ": key without \"" + name + "\"");
    // The end pointer must reach the terminator, so "12px" and a trailing blank are refused. The
    // finite test catches texts that strtof accepts, such as "nan", and "1e999", which overflows
    // to infinity.
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value))
        refuse(file, where + ": \"" + name + "\" is not a number: '" + QOR::clipText(text) + "'");
    return value;
}

void readTarget(const pugi::xml_node& element, AnimContent& content, const std::string& file, const std::string& where)
{
    AnimTarget target;
    const char* name = firstAttributeValue(element);
    if (!name)
        refuse(file, where + ": target without a name");
    target.name = name;
    target.code = animTargetFromName(target.name);
    const std::string here = where + " target " + QOR::clipText(target.name);
    for (pugi::xml_node key = XmlTree::firstElement(element); key; key = XmlTree::nextElement(key))
    {
        AnimKey k;
        k.frame = readNumber(key, "frame", file, here);
        k.value = readNumber(key, "value", file, here);
        // A key without a slope keeps 0, which makes the curve flat at that key.
        if (attributeValue(key, "slope"))
            k.slope = readNumber(key, "slope", file, here);
        if (const char* slopeType = attributeValue(key, "slopeType"))
            k.slopeType = slopeType;
        if (const char* curveType = attributeValue(key, "xsi:type"))
            k.curveType = curveType;
        // Only a step backwards is refused. Equal frames pass, because two keys on one frame form
        // a step that evaluateAnimCurve handles.
        if (!target.keys.empty() && k.frame < target.keys.back().frame)
            refuse(file, here + ": keys out of frame order");
        target.keys.push_back(k);
    }
    if (target.keys.empty())
        refuse(file, here + ": target without keys");
    // The target is added only once all its keys have passed. The answer is dropped, so a second
    // target of the same name is ignored without an error.
    content.addTarget(target);
}

} // namespace

// An unknown name gives 0, which is also the code of PaneAlpha, so the code alone does not tell
// the two apart.
int animTargetFromName(const std::string& name)
{
    for (const TargetCode& entry : kTargetCodes)
        if (name == entry.name)
            return entry.code;
    return 0;
}

float evaluateAnimCurve(float frame, const std::vector<AnimKey>& keys)
{
    QOR_ASSERT(!keys.empty());
    const std::size_t n = keys.size();
    // The ends are held flat. Past these two tests the frame lies strictly between the first and
    // the last key, which the search below relies on.
    if (n == 1 || frame <= keys[0].frame)
        return keys[0].value;
    if (frame >= keys[n - 1].frame)
        return keys[n - 1].value;

    // The search keeps keys[lo].frame < frame <= keys[hi].frame and stops when the two are
    // neighbours. The span between them is therefore above zero and can be divided by.
    std::size_t lo = 0;
    std::size_t hi = n - 1;
    while (hi != lo && hi != lo + 1)
    {
        const std::size_t mid = (lo + hi) / 2;
        if (frame <= keys[mid].frame)
            hi = mid;
        else
            lo = mid;
    }

    const float d = frame - keys[hi].frame;
    if (d > -kKeyTolerance && d < kKeyTolerance)
    {
        // The search lands on the first key of a step. With keys at 0, 10, 10 and 20 and frame 10,
        // hi ends at 1, and the value comes from key 2.
        if (hi + 1 < n && keys[hi + 1].frame == keys[hi].frame)
            return keys[hi + 1].value;
        return keys[hi].value;
    }

    // Slopes are per frame while s runs from 0 to 1, hence the factor span. For values 0 and 100
    // at frames 0 and 10, frame 5 gives s = 0.5 and value weights of 0.5 each, so 50 with flat
    // slopes. A slope of 4 at the first key adds 0.125 * 10 * 4 = 5.
    const AnimKey& k0 = keys[lo];
    const AnimKey& k1 = keys[hi];
    const float span = k1.frame - k0.frame;
    const float s = (frame - k0.frame) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * k0.value + (3.0f * s2 - 2.0f * s3) * k1.value +
           (s3 - 2.0f * s2 + s) * span * k0.slope + (s3 - s2) * span * k1.slope;
}

int animColourByte(float value)
{
    // Written as a negated test so that NaN also gives 0; converting NaN to int would be
    // undefined.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<int>(value);
}

bool AnimContent::addTarget(const AnimTarget& target)
{
    return mTargets.emplace(target.name, target).second;
}

bool AnimType::addContent(std::unique_ptr<AnimContent> content)
{
    QOR_ASSERT(content);
    // The key is a copy of its own, taken before ownership moves. If the pane name is taken, the
    // content is gone when this returns, so a caller must not keep a pointer to it.
    const std::string id = content->getID();
    return mContents.emplace(id, std::move(content)).second;
}

const AnimContent* AnimType::findContent(const std::string& paneName) const
{
    auto it = mContents.find(paneName);
    return it == mContents.end() ? nullptr : it->second.get();
}

const char* const LayoutAnimation::kSrtType = "PainSRT";
const char* const LayoutAnimation::kColourType = "VertexColor";

LayoutAnimation::LayoutAnimation()
{
    mTypes[kSrtType].reset(new AnimType(kSrtType));
    mTypes[kColourType].reset(new AnimType(kColourType));
}

LayoutAnimation::~LayoutAnimation() = default;

AnimType* LayoutAnimation::findType(const std::string& name)
{
    auto it = mTypes.find(name);
    return it == mTypes.end() ? nullptr : it->second.get();
}

const AnimType* LayoutAnimation::findType(const std::string& name) const
{
    auto it = mTypes.find(name);
    return it == mTypes.end() ? nullptr : it->second.get();
}

std::string fileBaseName(const std::string& file)
{
    // The directory is cut off first, so that a dot in a folder name cannot end the base name
    // early: "ui.old/menu.main.uia" gives "menu".
    const std::size_t slash = file.find_last_of("\\/");
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    const std::size_t dot = base.find('.');
    if (dot != std::string::npos)
        base.erase(dot);
    return base;
}

void RlanBuilder::build(const std::string& file, LayoutAnimation* pLytAnim)
{
    QOR_ASSERT(pLytAnim != 0);
    std::string text;
    std::string problem;
    if (!QOR::readWholeFile(file, text, problem))
        QOR_THROW("Layout animation file " + file + ": " + problem);
    buildFromText(text, file, pLytAnim);
}

void RlanBuilder::buildFromText(const std::string& text, const std::string& file, LayoutAnimation* pLytAnim)
{
    QOR_ASSERT(pLytAnim != 0);
    pLytAnim->setName(fileBaseName(file));

    // Comments stay in the tree: one ends a pane's list of targets.
    pugi::xml_document document;
    std::string problem;
    if (!XmlTree::parse(document, text, problem, true))
        refuse(file, problem);
    const pugi::xml_node root = document.document_element();
    // The body is found by position, not by name: the root's first child is skipped whatever it
    // is, and the node right after it must be an element. Comments count as nodes here, so one
    // placed before the body shifts the count.
    const pugi::xml_node first = root.first_child();
    const pugi::xml_node body = first ? first.next_sibling() : pugi::xml_node();
    if (body.type() != pugi::node_element)
        refuse(file, "no body element after the root's first child");

    for (pugi::xml_node block = XmlTree::firstElement(body); block; block = XmlTree::nextElement(block))
    {
        const char* typeName = firstAttributeValue(block);
        if (!typeName)
            continue;
        AnimType* type = pLytAnim->findType(typeName);
        // A block of an unknown type, or one that is empty or begins with something other than an
        // element, is passed over whole and without an error.
        if (!type || block.first_child().type() != pugi::node_element)
            continue;
        for (pugi::xml_node pane = XmlTree::firstElement(block); pane; pane = XmlTree::nextElement(pane))
        {
            const char* paneName = firstAttributeValue(pane);
            if (!paneName)
                refuse(file, std::string(typeName) + ": pane content without a name");
            std::unique_ptr<AnimContent> content(new AnimContent(paneName));
            const std::string where = std::string(typeName) + " pane " + QOR::clipText(paneName);
            // A pane whose first child is not an element gets no targets but is still added, so
            // its name counts as used.
            for (pugi::xml_node node = pane.first_child(); node.type() == pugi::node_element;
                 node = node.next_sibling())
                readTarget(node, *content, file, where);
            if (!type->addContent(std::move(content)))
                refuse(file, where + ": pane named twice");
        }
    }
}

} // namespace VelGui
