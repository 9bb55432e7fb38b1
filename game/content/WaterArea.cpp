/*
 * Turns a farm's water file into ponds: the text is parsed into plain definitions, and each
 * definition becomes a WaterArea that takes its settings, loads its model and sets up its animal
 * home, in that order. Reading is strict and throws at the first bad value, with the file name and
 * the element's number in the message. Parsing is kept apart from making, so the limits on counts,
 * names and coordinates are checked before a model is loaded. The manager keeps the finished areas
 * in file order and walks them to find the one of a field set.
 */
#include "game/content/WaterArea.h"

#include "game/content/AnimalHomeYards.h"
#include "game/present/Model.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/XmlUtils.h"

#include <OgreException.h>
#include <OgreNode.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneNode.h>

#include <tinyxml.h>

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace Game
{

namespace
{

/// Fewer outline points than this enclose no water.
const std::size_t kMinWaterOutlinePoints = 3;
/// Longest model name a water element may give.
const std::size_t kMaxWaterModelName = 128;
const char* const kWaterModelEnding = ".model";
const char* const kNoWaterOfFieldSet = "Bad fieldset id! Fishpond misplaced in scenario?";

std::string waterPlace(const std::string& fileName, int number)
{
    return "The water file " + fileName + " has a water area (number " + std::to_string(number) + ")";
}

/// Letters, digits and "_-." only: a name that stays a name wherever the engine looks it up.
bool isPlainWaterName(const std::string& name)
{
    for (const char c : name)
    {
        // The cast matters because std::isalnum is undefined for negative values, which a plain
        // char may hold for bytes above 127. "pond_2" passes, "pond/big" fails at the slash.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    }
    // An empty name ends up here as well and counts as plain, so readWaterAreaElement tests for
    // emptiness itself.
    return true;
}

/// A required finite coordinate of an outline point; anything else throws naming the file.
float readWaterCoordinate(const TiXmlElement& point, const char* name, const std::string& place)
{
    const char* text = point.Attribute(name);
    if (!text)
        QOR_THROW(place + " without \"" + name + "\"");
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    // White space after the number is skipped: "12.5 " gives 12.5, while "12.5m" stops at the m
    // and is refused below.
    while (end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    // strtof also accepts "inf" and "nan", which isfinite turns away. The limit holds for both
    // signs and includes its ends, so -100000 still passes.
    if (end == text || !end || *end != '\0' || !std::isfinite(value) || std::fabs(value) > kMaxWaterCoordinate)
        QOR_THROW(place + " whose \"" + name + "\" is not a number within " +
                  std::to_string(static_cast<int>(kMaxWaterCoordinate)) + ": \"" + QOR::clipText(text) + "\"");
    return value;
}

/** The outline turning clockwise seen from above (x right, z up), as the
    yard's walls need it to face inwards: reversed when it turns the other way. */
std::vector<Ogre::Vector2> clockwiseOutline(const std::vector<Ogre::Vector2>& outline)
{
    // The shoelace sum, twice the signed area. It is kept in double because products of
    // coordinates near 100000 reach ten digits, more than a float can hold exactly.
    double twiceArea = 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i)
    {
        const Ogre::Vector2& a = outline[i];
        // The modulo pairs the last point with the first and so closes the outline.
        const Ogre::Vector2& b = outline[(i + 1) % outline.size()];
        twiceArea += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    // A positive sum means counterclockwise. (0,0), (4,0), (4,3) gives 0 + 12 + 0 = 12 and is
    // reversed to (4,3), (4,0), (0,0). An outline without area, an empty one included, is returned
    // as it came.
    if (twiceArea <= 0.0)
        return outline;
    return std::vector<Ogre::Vector2>(outline.rbegin(), outline.rend());
}

} // namespace

WaterAreaDefinition readWaterAreaElement(const TiXmlElement& element, const std::string& fileName, int number)
{
    const std::string place = waterPlace(fileName, number);
    WaterAreaDefinition area;

    const TiXmlAttribute* fieldSet = element.FirstAttribute();
    if (!fieldSet)
        QOR_THROW(place + " without attributes (its field set and its model are needed)");
    const std::string fieldSetText = fieldSet->Value();
    // Emptiness is tested first because back() on an empty string is undefined.
    if (fieldSetText.empty() || !std::isdigit(static_cast<unsigned char>(fieldSetText.back())))
        QOR_THROW(place + " whose first attribute does not end in the digit of its field set: \"" +
                  QOR::clipText(fieldSetText) + "\"");
    // Just the last character counts: "field3" gives 3, and "field12" gives 2.
    area.fieldSet = fieldSetText.back() - '0';

    const TiXmlAttribute* model = fieldSet->Next();
    if (!model)
        QOR_THROW(place + " without a second attribute (its model)");
    area.modelName = model->Value();
    if (area.modelName.empty() || area.modelName.size() > kMaxWaterModelName || !isPlainWaterName(area.modelName))
        QOR_THROW(place + " whose model name is empty, longer than " + std::to_string(kMaxWaterModelName) +
                  " or not made of letters, digits and \"_-.\": \"" + QOR::clipText(area.modelName) + "\"");

    int pointNumber = 0;
    for (const TiXmlElement* point = element.FirstChildElement(); point; point = point->NextSiblingElement())
    {
        // Tested before the point is read, so the 1024th point is still taken and the 1025th
        // throws.
        if (area.outline.size() >= kMaxWaterOutlinePoints)
            QOR_THROW(place + " with more than " + std::to_string(kMaxWaterOutlinePoints) + " outline points");
        const std::string pointPlace = place + " with a point (number " + std::to_string(++pointNumber) + ")";
        const float x = readWaterCoordinate(*point, "x", pointPlace);
        const float y = readWaterCoordinate(*point, "y", pointPlace);
        area.outline.emplace_back(x, y);
    }
    // An element without any points passes and leaves the outline empty; one or two points are an
    // error.
    if (!area.outline.empty() && area.outline.size() < kMinWaterOutlinePoints)
        QOR_THROW(place + " whose outline has fewer than " + std::to_string(kMinWaterOutlinePoints) + " points");
    return area;
}

std::vector<WaterAreaDefinition> readWaterAreaFile(const std::string& text, const std::string& fileName)
{
    TiXmlDocument document;
    XmlUtils::parseDataText(document, text, fileName, "water", true);
    std::vector<WaterAreaDefinition> areas;
    const TiXmlElement* root = document.FirstChildElement();
    if (!root)
        return areas;
    int number = 0;
    for (const TiXmlElement* water = root->FirstChildElement(); water; water = water->NextSiblingElement())
    {
        if (areas.size() >= kMaxWaterAreas)
            QOR_THROW("The water file " + fileName + " has more than " + std::to_string(kMaxWaterAreas) +
                      " water areas");
        areas.push_back(readWaterAreaElement(*water, fileName, ++number));
    }
    return areas;
}

// --- WaterArea -------------------------------------------------------------------

WaterArea::WaterArea() = default;

// This body runs before the model and the AnimalHome base are destroyed, so the yard is looked up
// and removed while its home is still whole.
WaterArea::~WaterArea()
{
    // The fish live in the yard kept for this home: they go with it.
    AnimalHomeYards* yards = AnimalHome::getYards();
    if (yards && yards->findYard(*this))
        yards->removeYard(*this);
}

void WaterArea::read(const WaterAreaDefinition& definition)
{
    mFieldSetId = definition.fieldSet;
    mModelName = definition.modelName;
    mOutline = definition.outline;
}

void WaterArea::loadModel(Ogre::SceneManager* scene)
{
    QOR_ASSERT(scene != NULL);
    // The model is held locally until it is loaded and placed, so a throw on the way frees it and
    // leaves mpModel as it was.
    std::unique_ptr<Model> model(new Model());
    model->load(mModelName + kWaterModelEnding);
    model->createInstance(scene);
    mpModel = std::move(model);
}

// Needs read for the outline and loadModel for the height. Border and height are set before the
// home is populated, so the animals come into a finished yard.
void WaterArea::initHome()
{
    QOR_ASSERT(mpModel != NULL);
    // Files give outlines either way round; the fish would swim out through walls facing outwards.
    setBorderPoints(clockwiseOutline(mOutline));
    // The model's instance root stands at the scene's origin; the water's
    // surface is the file's top node.
    const Ogre::SceneNode* root = mpModel->getRootNode();
    QOR_ASSERT(root != NULL);
    // A model file without nodes of its own leaves the instance root childless; its root then
    // gives the height.
    const Ogre::Node* surface = root->numChildren() > 0 ? root->getChild(0) : root;
    // The derived position is the one in the scene, with the transforms of the parent nodes
    // included.
    setHeight(surface->_getDerivedPosition().y);
    if (AnimalHome::getYards())
        populateWaterArea();
}

// --- WaterAreaFactory ------------------------------------------------------------

WaterAreaFactory::WaterAreaFactory(Ogre::SceneManager* scene) : mpScene(scene)
{
    QOR_ASSERT(scene != NULL);
}

WaterAreaFactory::~WaterAreaFactory() = default;

WaterArea* WaterAreaFactory::create(const WaterAreaDefinition& definition)
{
    // Held by a unique_ptr until the end: when loadModel or initHome throws, the half-made area is
    // deleted with its model. The order is fixed, since loadModel uses the name that read stores
    // and initHome uses the loaded model.
    std::unique_ptr<WaterArea> pWaterArea(new WaterArea());
    QOR_ASSERT_MSG(pWaterArea != NULL, "pWaterArea");
    pWaterArea->read(definition);
    pWaterArea->loadModel(mpScene);
    pWaterArea->initHome();
    return pWaterArea.release();
}

// --- WaterAreaManager ------------------------------------------------------------

WaterAreaManager::WaterAreaManager(WaterAreaFactory* factory) : mpFactory(factory)
{
    QOR_ASSERT(factory != NULL);
}

WaterAreaManager::~WaterAreaManager()
{
    mWaterAreas.clear();
    mpFactory.reset();
}

void WaterAreaManager::loadWaterAreas(const std::string& scenarioName)
{
    const std::string fileName = scenarioName + ".water";
    std::string text;
    try
    {
        // Ogre reports a file it can't find or open by its own exception type; it is turned into
        // the QOR::Exception that the other reading errors use.
        text = Ogre::ResourceGroupManager::getSingleton().openResource(fileName, Ogre::RGN_DEFAULT)->getAsString();
    }
    catch (const Ogre::Exception& error)
    {
        QOR_THROW("Can't open the XML file: " + fileName + " (" + error.getDescription() + ")");
    }
    loadWaterAreasFromText(text, fileName);
}

void WaterAreaManager::loadWaterAreasFromText(const std::string& text, const std::string& fileName)
{
    const std::vector<WaterAreaDefinition> definitions = readWaterAreaFile(text, fileName);
    // New areas go behind those already in the list, so a second load keeps the earlier ponds, and
    // these win a lookup when both name the same field set.
    for (const WaterAreaDefinition& definition : definitions)
        mWaterAreas.emplace_back(mpFactory->create(definition));
}

WaterArea* WaterAreaManager::getWaterArea(int fieldSetId) const
{
    WaterArea* area = findWaterArea(fieldSetId);
    if (!area)
        QOR_THROW(kNoWaterOfFieldSet);
    return area;
}

WaterArea* WaterAreaManager::findWaterArea(int fieldSetId) const
{
    for (const std::unique_ptr<WaterArea>& area : mWaterAreas)
    {
        if (area->getFieldSetId() == fieldSetId)
            return area.get();
    }
    return nullptr;
}

} // namespace Game
