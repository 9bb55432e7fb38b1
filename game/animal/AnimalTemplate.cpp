/*
 * Reads what the game knows of an animal species from XML, looks it up by name, and picks among
 * the animations bound to a state. The AnimalTemplate constructor does the whole load: it takes
 * the class from the root, finds the five sections by position, runs one reader per section and
 * finally compares the bound states with those the class needs. The readers walk sibling elements
 * with a cursor, so the order of elements matters. Problems go through templateFail, which throws
 * with the element and the file, so a template that exists has passed these checks.
 */
#include "game/animal/AnimalTemplate.h"

#include "game/design/DesignXml.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorRandom.h"

#include <tinyxml.h>

#include <cmath>
#include <sstream>

namespace Game
{

// The names double as file names and map keys: loadAnimalTemplates turns "cow" into "cow.xml" and
// stores the result under "cow". Lookups are case-sensitive, so "bigFish" needs its capital F.
const char* const kAnimalSpecies[10] = {"bigFish", "butterfly", "cow",    "horse",   "fish",
                                        "hen",     "duck",      "turkey", "chicken", "sheep"};
// The trailing slash is part of the value because loadAnimalTemplates joins folder and species
// without adding one.
const char* const kAnimalTemplateFolder = "scripts/game/animals/";

// Redraws the whole set, so earlier picks no longer weigh on the next one. With one animation the
// count is 0; with three, each count is 0, 1 or 2.
void AnimationSet::addAnimation(const std::string& name)
{
    // Inserting before the size is taken lets the range cover the new entry; a repeated name
    // leaves the size as it was.
    useCounts[name] = 0;
    const int size = static_cast<int>(useCounts.size());
    for (auto& entry : useCounts)
        entry.second = QOR::randInt(0, size - 1);
}

// Walks the map in name order and adds up shares until the sum reaches a random draw, unless a
// zero count stops it earlier. With counts a=4 and b=4 and a chosen last, the average is 4 and the
// draw runs from 0 to 7: a brings the sum to 2 and takes draws 0 to 2, b brings it to 6 and takes
// 3 to 6, and 7 falls through to the end.
std::string AnimationSet::pickAnimation()
{
    // An empty set would make the average a division by zero and leave the fall-back without an
    // entry to return.
    QOR_ASSERT(!useCounts.empty());
    float total = 0.0f;
    for (const auto& entry : useCounts)
        total += static_cast<float>(entry.second);
    const float average = total / static_cast<float>(useCounts.size());
    // With a total of 0 the upper bound would be -1, so the draw is fixed at 0; the first entry is
    // then taken for its zero count anyway.
    const int draw = total == 0.0f ? 0 : QOR::randInt(0, static_cast<int>(total - 1.0f));
    float sum = 0.0f;
    for (auto& entry : useCounts)
    {
        // A zero count wins without regard to the draw, but an entry earlier in the walk may be
        // chosen first, so an unused animation can wait for several picks.
        if (entry.second == 0)
        {
            entry.second = 1;
            lastAnimation = entry.first;
            return entry.first;
        }
        // Halving one share makes the shares add up to less than the total, which is why the walk
        // can end without a choice.
        sum += entry.first == lastAnimation ? average * 0.5f : average;
        if (static_cast<float>(draw) <= sum)
        {
            lastAnimation = entry.first;
            ++entry.second;
            return entry.first;
        }
    }
    // Reached when the draw lies above the sum of the shares. lastAnimation stays as it was, so
    // the halved share remains with the earlier choice.
    auto first = useCounts.begin();
    ++first->second;
    return first->first;
}

// The look is handed out as a copy, so changes made by the caller do not reach the block.
ModelDescription AnimalVisualBlock::getModelDescription(const std::string& variant) const
{
    const auto found = models.find(variant);
    if (found == models.end())
        QOR_THROW("Can't get" + variant);
    return found->second;
}

namespace
{

// Entry i names the element whose number readSteering stores through entry i of its pointer table.
// Both lists and the count must change together, and their order is also the order of the elements
// in the file.
const char* const kTemplateSteeringKeys[] = {"wanderRad",
                                             "wanderDist",
                                             "wanderJitterPerSec",
                                             "separationWeight",
                                             "alignmentWeight",
                                             "cohesionWeight",
                                             "obstacleAvoidanceWeight",
                                             "wallAvoidanceWeight",
                                             "wanderWeight",
                                             "seekWeight",
                                             "fleeWeight",
                                             "arriveWeight",
                                             "pursuitWeight",
                                             "offsetPursuitWeight",
                                             "hideWeight",
                                             "evadeWeight",
                                             "viewDistance",
                                             "minDetectionBoxLength",
                                             "wallDetectionFeelerLength",
                                             "threatRangeSq",
                                             "pursuitRangeSq"};
const int kTemplateSteeringCount = 21;

// Bounds of the values a template may hold; beyond them a value is damage.
const float kTemplateMaxWeight = 1.0e6f;
const float kTemplateMaxDistance = 1.0e4f;
// Bounds two values: the bounding radius and, in both directions, the distance of the dummy along
// the heading.
const float kTemplateMaxBodyRadius = 100.0f;
// Also the upper bound of the "rotation" value in readPhysics, so a change here moves two limits.
const float kTemplateMaxSpeed = 1000.0f;
const float kTemplateMaxScale = 1000.0f;
const int kTemplateMaxSamples = 1000;

/** The context of a message about the template: the element and the file,
    or the file alone when there is no element. */
std::string templateContext(const TiXmlElement* element, const std::string& path)
{
    // Null comes from two places: a document without a root, and checkStates, which works on the
    // finished data and has no element at hand.
    if (!element)
        return " (" + path + ")";
    return " (" + DesignXml::describeElement(*element) + " of " + path + ")";
}

// Never returns, so callers may use the pointer or value they have just checked without an else
// branch.
[[noreturn]] void templateFail(const std::string& problem, const TiXmlElement* element, const std::string& path)
{
    QOR_THROW(problem + templateContext(element, path));
}

/// The element's text when it is named `key` and has one.
bool templateElementText(const TiXmlElement* element, const std::string& key, std::string& text)
{
    // GetText gives null for an element without text, so an empty element counts as absent, and
    // the caller's string is left untouched.
    if (!element || element->ValueStr() != key || !element->GetText())
        return false;
    text = element->GetText();
    return true;
}

// A normal return means the element is not null, which lets callers step straight to its next
// sibling. A missing element is reported at its parent; one with another name or no text is
// reported itself.
std::string requireTemplateElement(const TiXmlElement* element, const TiXmlElement* parent, const std::string& key,
                                   const std::string& path)
{
    std::string text;
    if (!templateElementText(element, key, text))
        templateFail("Can't get element: " + key, element ? element : parent, path);
    return text;
}

// The reference points into the loaded document, which is a local of the AnimalTemplate
// constructor. Whatever must outlast the load has to be copied, as mClass and the sound map do.
const std::string& requireTemplateAttribute(const TiXmlElement& element, const std::string& name,
                                            const std::string& path)
{
    const std::string* value = element.Attribute(name);
    if (!value)
        templateFail("Can't get attribute: " + name, &element, path);
    return *value;
}

/// The text as a number in [min, max]; with `aboveMin` the minimum itself is refused.
float templateFloat(const std::string& text, const std::string& key, float min, float max, bool aboveMin,
                    const TiXmlElement* element, const std::string& path)
{
    double value = 0.0;
    if (!DesignXml::parseNumber(text, value))
        templateFail("\"" + key + "\" is no number: \"" + QOR::clipText(text) + "\"", element, path);
    // The range is compared in double, before the value is narrowed, so rounding cannot bring a
    // number back into range: 1.00000001 is refused for a maximum of 1 although it would become 1
    // as a float.
    if (value < min || value > max || (aboveMin && value == min))
    {
        std::ostringstream range;
        range << (aboveMin ? "above " : "from ") << min << " to " << max;
        templateFail("\"" + key + "\" must be " + range.str() + ", is \"" + QOR::clipText(text) + "\"", element, path);
    }
    return static_cast<float>(value);
}

bool templateBool(const std::string& text, const std::string& key, const TiXmlElement* element, const std::string& path)
{
    // Other spellings such as "True" or "1" are refused rather than read as false.
    if (text == "true")
        return true;
    if (text != "false")
        templateFail("\"" + key + "\" must be true or false, is \"" + QOR::clipText(text) + "\"", element, path);
    return false;
}

/** Reads the optional element under the cursor when it carries the key and
    moves the cursor on; otherwise the value keeps its default and the
    cursor stays. Answers whether it read. */
bool readTemplateOptional(const TiXmlElement*& cursor, const std::string& key, std::string& text)
{
    // An element that does not match stays under the cursor and is tried again with the next key,
    // so callers ask in file order. If a misc section holds just "useDummy", the first two
    // questions of readMisc pass it by and the third reads it.
    if (!templateElementText(cursor, key, text))
        return false;
    cursor = cursor->NextSiblingElement();
    return true;
}

/// The file name without its folder and extension.
std::string templateSpecies(const std::string& path)
{
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
    // kept. "scripts/game/animals/cow.xml" becomes "cow.xml" here and "cow" below.
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

// The path is stored first because the readers put it in their messages. A throw from any step
// ends the construction, so no half-read template is left behind.
AnimalTemplate::AnimalTemplate(const std::string& path) : mPath(path), mSpecies(templateSpecies(path))
{
    TiXmlDocument document;
    DesignXml::loadDocument(document, path, "Failed to load the animal template!");
    const TiXmlElement* root = document.RootElement();
    if (!root)
        templateFail("The animal template has no root element", nullptr, path);
    mClass = requireTemplateAttribute(*root, "class", path);

    const TiXmlElement* section = root->FirstChildElement();
    const TiXmlElement* sections[5] = {};
    // Sections are told apart by position. The loop stops after five and leaves the cursor on a
    // sixth element or on null, which the check for surplus sections relies on.
    for (int i = 0; i < 5 && section; ++i, section = section->NextSiblingElement())
        sections[i] = section;
    const char* const names[5] = {"steering", "misc", "physics", "sound", "visual"};
    for (int i = 0; i < 5; ++i)
    {
        if (!sections[i])
            templateFail(std::string("The animal template has no ") + names[i] + " section", root, path);
    }
    if (section)
        templateFail("The animal template has more than five sections", section, path);

    // The five pointers are known to be set by now, so the readers use them without a null check.
    readSteering(sections[0]);
    readMisc(sections[1]);
    readPhysics(sections[2]);
    readSounds(sections[3]);
    readVisual(sections[4]);
    // Has to come last, as it needs the class from the root and the bindings from readVisual.
    checkStates();
}

void AnimalTemplate::readSteering(const TiXmlElement* section)
{
    float* const values[kTemplateSteeringCount] = {&mSteering.wanderRad,
                                                   &mSteering.wanderDist,
                                                   &mSteering.wanderJitterPerSec,
                                                   &mSteering.separationWeight,
                                                   &mSteering.alignmentWeight,
                                                   &mSteering.cohesionWeight,
                                                   &mSteering.obstacleAvoidanceWeight,
                                                   &mSteering.wallAvoidanceWeight,
                                                   &mSteering.wanderWeight,
                                                   &mSteering.seekWeight,
                                                   &mSteering.fleeWeight,
                                                   &mSteering.arriveWeight,
                                                   &mSteering.pursuitWeight,
                                                   &mSteering.offsetPursuitWeight,
                                                   &mSteering.hideWeight,
                                                   &mSteering.evadeWeight,
                                                   &mSteering.viewDistance,
                                                   &mSteering.minDetectionBoxLength,
                                                   &mSteering.wallDetectionFeelerLength,
                                                   &mSteering.threatRangeSq,
                                                   &mSteering.pursuitRangeSq};
    const TiXmlElement* element = section->FirstChildElement();
    // Each element is required, with a value from 0 to 1000000, both ends allowed. When one is
    // left out in the middle, the message names the missing key but describes the element found in
    // its place.
    for (int i = 0; i < kTemplateSteeringCount; ++i)
    {
        const std::string text = requireTemplateElement(element, section, kTemplateSteeringKeys[i], mPath);
        *values[i] = templateFloat(text, kTemplateSteeringKeys[i], 0.0f, kTemplateMaxWeight, false, element, mPath);
        element = element->NextSiblingElement();
    }
    // Worked out from the value just read, so it must follow the loop: a viewDistance of 20 gives
    // 400.
    mSteering.viewDistanceSq = mSteering.viewDistance * mSteering.viewDistance;
}

// The four values are optional, and one that is not read keeps its default from the Misc struct.
void AnimalTemplate::readMisc(const TiXmlElement* section)
{
    const TiXmlElement* cursor = section->FirstChildElement();
    std::string text;
    if (readTemplateOptional(cursor, "sampleNumber", text))
    {
        const float samples =
            templateFloat(text, "sampleNumber", 1.0f, static_cast<float>(kTemplateMaxSamples), false, section, mPath);
        // A value such as 25.5 lies in the range and is stopped only here, so the cast below never
        // cuts off a fraction.
        if (std::floor(samples) != samples)
            templateFail("\"sampleNumber\" must be a whole number, is \"" + QOR::clipText(text) + "\"", section, mPath);
        mMisc.sampleNumber = static_cast<int>(samples);
    }
    // The bounds are those of a cosine; the default of 0.7 corresponds to a turn of about 46
    // degrees.
    if (readTemplateOptional(cursor, "slowRotation", text))
        mMisc.slowRotation = templateFloat(text, "slowRotation", -1.0f, 1.0f, false, section, mPath);
    if (readTemplateOptional(cursor, "useDummy", text))
        mMisc.useDummy = templateBool(text, "useDummy", section, mPath);
    if (readTemplateOptional(cursor, "moveDummyAlongDirection", text))
        mMisc.moveDummyAlongDirection = templateFloat(text, "moveDummyAlongDirection", -kTemplateMaxBodyRadius,
                                                      kTemplateMaxBodyRadius, false, section, mPath);
}

// Reads four required values in table order, then two optional ones with the same cursor, so
// "heightOffset" and "rotation" are looked for after the four and in that order.
void AnimalTemplate::readPhysics(const TiXmlElement* section)
{
    struct Required
    {
        const char* key;
        float* value;
        float min;
        float max;
        // Refuses the minimum itself: a radius or mass of 0 is an error, while maxForce and
        // maxSpeed may be 0.
        bool aboveMin;
    };
    const Required required[] = {
        {"boundingRadius", &mPhysics.boundingRadius, 0.0f, kTemplateMaxBodyRadius, true},
        {"mass", &mPhysics.mass, 0.0f, kTemplateMaxWeight, true},
        {"maxForce", &mPhysics.maxForce, 0.0f, kTemplateMaxWeight, false},
        {"maxSpeed", &mPhysics.maxSpeed, 0.0f, kTemplateMaxSpeed, false},
    };
    const TiXmlElement* cursor = section->FirstChildElement();
    for (const Required& entry : required)
    {
        const std::string text = requireTemplateElement(cursor, section, entry.key, mPath);
        *entry.value = templateFloat(text, entry.key, entry.min, entry.max, entry.aboveMin, cursor, mPath);
        cursor = cursor->NextSiblingElement();
    }
    std::string text;
    if (readTemplateOptional(cursor, "heightOffset", text))
        mPhysics.heightOffset =
            templateFloat(text, "heightOffset", -kTemplateMaxDistance, kTemplateMaxDistance, false, section, mPath);
    if (readTemplateOptional(cursor, "rotation", text))
        mPhysics.rotation = templateFloat(text, "rotation", 0.0f, kTemplateMaxSpeed, false, section, mPath);
}

// A section without entries is allowed and leaves the map empty. When an id comes twice, emplace
// keeps the first file.
void AnimalTemplate::readSounds(const TiXmlElement* section)
{
    for (const TiXmlElement* entry = section->FirstChildElement(); entry; entry = entry->NextSiblingElement())
    {
        const std::string& id = requireTemplateAttribute(*entry, "id", mPath);
        const std::string& file = requireTemplateAttribute(*entry, "file", mPath);
        if (file.empty())
            templateFail("A sound names no effect", entry, mPath);
        mSounds.emplace(id, file);
    }
}

// The first child holds the models and must have at least one; the second, if there is one, holds
// the animations. Without it animationsGiven stays false and checkStates asks for nothing.
void AnimalTemplate::readVisual(const TiXmlElement* section)
{
    const TiXmlElement* modelList = section->FirstChildElement();
    if (!modelList || !modelList->FirstChildElement())
        templateFail("The visual section has no model", section, mPath);
    for (const TiXmlElement* model = modelList->FirstChildElement(); model; model = model->NextSiblingElement())
        readModel(*model);

    const TiXmlElement* animations = modelList->NextSiblingElement();
    if (animations)
    {
        if (animations->NextSiblingElement())
            templateFail("The visual section has more than a model list and an animation list",
                         animations->NextSiblingElement(), mPath);
        readAnimations(*animations);
    }
}

// After the required model come an optional model2, an optional scale and then the materials. The
// cursor only moves forward, so a model2 placed after the scale reaches the last loop and is
// refused there.
void AnimalTemplate::readModel(const TiXmlElement& element)
{
    const std::string& id = requireTemplateAttribute(element, "id", mPath);
    ModelDescription description;
    const TiXmlElement* cursor = element.FirstChildElement();
    description.model = requireTemplateElement(cursor, &element, "model", mPath);
    cursor = cursor->NextSiblingElement();
    std::string text;
    if (readTemplateOptional(cursor, "model2", text))
        description.model2 = text;
    if (cursor && cursor->ValueStr() == "scale")
    {
        // A scale must give three axes, each above 0 and at most 1000; without the element the
        // unit scale stays.
        float* const axes[3] = {&description.scale.x, &description.scale.y, &description.scale.z};
        const char* const names[3] = {"x", "y", "z"};
        for (int i = 0; i < 3; ++i)
        {
            const std::string& text = requireTemplateAttribute(*cursor, names[i], mPath);
            *axes[i] = templateFloat(text, names[i], 0.0f, kTemplateMaxScale, true, cursor, mPath);
        }
        cursor = cursor->NextSiblingElement();
    }
    for (; cursor; cursor = cursor->NextSiblingElement())
    {
        if (cursor->ValueStr() != "material")
            templateFail("A model may hold only materials after its model files and scale", cursor, mPath);
        description.materials.push_back(requireTemplateElement(cursor, &element, "material", mPath));
    }
    if (description.model.empty())
        templateFail("A model names no model file", &element, mPath);
    // A later model with an id already taken is still checked, but the first one stays in the map.
    mVisual.models.emplace(id, description);
}

void AnimalTemplate::readAnimations(const TiXmlElement& list)
{
    mVisual.animationsGiven = true;
    const std::string& type = requireTemplateAttribute(list, "type", mPath);
    if (type == "blending")
        mVisual.animationKind = AK_BLENDING;
    else if (type == "morphing")
        mVisual.animationKind = AK_MORPHING;
    else
        templateFail("Bad animations type.", &list, mPath);
    if (!list.FirstChildElement())
        templateFail("The animation list has no state", &list, mPath);
    for (const TiXmlElement* state = list.FirstChildElement(); state; state = state->NextSiblingElement())
    {
        const std::string& name = requireTemplateAttribute(*state, "stateName", mPath);
        if (!state->FirstChildElement())
            templateFail("Can't get element: anim", state, mPath);
        // The set is filled before it is copied into the map, so its counts are drawn for the
        // final number of animations. A state name that comes twice keeps its first set.
        AnimationSet set;
        for (const TiXmlElement* anim = state->FirstChildElement(); anim; anim = anim->NextSiblingElement())
        {
            const std::string animation = requireTemplateElement(anim, state, "anim", mPath);
            if (animation.empty())
                templateFail("Can't get element: anim", anim, mPath);
            set.addAnimation(animation);
        }
        mVisual.stateToAnimBindings.emplace(name, set);
    }
}

// Goes by the class attribute of the file, not by the species. "hen" needs 11 states, "duck" and
// "turkey" 9, "chicken" 7, "cow" and "sheep" 13 and "horse" 9; another class gets by with "move"
// and "flee".
std::vector<std::string> AnimalTemplate::requiredStates(const std::string& className)
{
    // Every brain wanders, flees and evades; the others also idle and turn
    // to face where they go.
    std::vector<std::string> states = {"move", "flee"};
    const bool hen = className == "hen" || className == "duck" || className == "turkey";
    const bool grazer = className == "cow" || className == "horse" || className == "sheep";
    if (!hen && !grazer && className != "chicken")
        return states;
    for (const char* state : {"idle", "rotation-slow", "rotation-left", "rotation-right"})
        states.push_back(state);
    if (hen || className == "chicken")
        states.push_back("eat");
    if (hen)
    {
        states.push_back("intoCoop");
        states.push_back("outCoop");
    }
    // Only the hen's cock flies up onto the coop and back down.
    if (className == "hen")
    {
        states.push_back("flyUpRotate");
        states.push_back("flyDown");
    }
    if (className == "cow" || className == "sheep")
    {
        for (const char* state : {"sit", "sitIdle", "stand"})
            states.push_back(state);
    }
    // What the animal does while a worker milks, grooms or shears it.
    const std::string maintenance = className == "cow" ? "milking" : className == "horse" ? "grooming" : "cut";
    if (grazer)
    {
        // A cow adds "milking", "milking-yes", "milking-no" and "milking-idle", a sheep the same
        // four with "cut". A horse adds the three suffixed names but no bare "grooming".
        if (className != "horse")
            states.push_back(maintenance);
        for (const char* suffix : {"-yes", "-no", "-idle"})
            states.push_back(maintenance + suffix);
    }
    return states;
}

// Bindings beyond the required ones are accepted. The first missing state, in the order of
// requiredStates, ends the load.
void AnimalTemplate::checkStates() const
{
    if (!mVisual.animationsGiven)
        return;
    for (const std::string& state : requiredStates(mClass))
    {
        if (!mVisual.stateToAnimBindings.count(state))
        {
            const std::string problem =
                "The animal template of \"" + mSpecies + "\" binds no animation to the state \"" + state + "\"";
            templateFail(problem, nullptr, mPath);
        }
    }
}

ModelDescription AnimalTemplate::getModelDescription(const std::string& variant) const
{
    return mVisual.getModelDescription(variant);
}

// The folder must end in a separator. A species already in the map keeps its template, so pointers
// to it stay valid, although its file is read again.
void loadAnimalTemplates(const std::string& folder, AnimalTemplateMap& templates)
{
    for (const char* species : kAnimalSpecies)
        templates.emplace(species, AnimalTemplate(folder + species + ".xml"));
}

// The reference is to the map's own entry, so it holds only while that entry exists.
const AnimalTemplate& getAnimalTemplate(const AnimalTemplateMap& templates, const std::string& species)
{
    const auto found = templates.find(species);
    if (found == templates.end())
        QOR_THROW("Can't get:" + species);
    return found->second;
}

} // namespace Game
