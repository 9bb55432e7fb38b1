/*
 * Turns flower-bed XML into beds and builds the scene objects that stand on them. A bed element is
 * first read into a definition, with bad input refused by an exception; the layout step then turns
 * the definition into a centre, a circle and a list of spots, and the factory copies these into a
 * new bed. The layout relies on the reader's checks and merely asserts them, so a definition made
 * by other means must keep the same limits. Flowers and decorations start from a design item,
 * whose mesh and material decide the models built for them. The model builders share one scene
 * manager and one running name counter.
 */
#include "game/content/FlowerBedFactory.h"

#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/core/OgreUtils.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/present/Model.h"
#include "game/terrain/Terrain.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/XmlUtils.h"

#include <OgreEntity.h>
#include <OgreManualObject.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <tinyxml.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace Game
{

namespace
{

/// A polygon needs this many corners to enclose any ground.
const std::size_t kMinPolygonPoints = 3;

// Begins an error text that the callers finish, for example with " without a polygon", so it
// carries no full stop.
std::string bedPlace(const std::string& fileName, int bed)
{
    return "The flower-bed file " + fileName + " has a bed (number " + std::to_string(bed) + ")";
}

/// The text after the trailing white space is gone is empty.
bool onlySpaceFrom(const char* end)
{
    // The cast matters: isspace is undefined for a negative char, which a non-ASCII byte can be. A
    // null pointer skips the loop and gives false.
    while (end && *end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    return end && *end == '\0';
}

/// A required finite number within the coordinate range; anything else throws naming the file.
float readBedNumber(const TiXmlElement& element, const char* name, const std::string& place)
{
    // Attribute gives null when the name is absent, and strtof must not be handed that, so the
    // missing value is refused first.
    const char* text = element.Attribute(name);
    if (!text)
        QOR_THROW(place + " without \"" + name + "\"");
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    // Each test stops a different input: "abc" leaves end at text, "12px" leaves letters behind,
    // and strtof itself accepts "nan" and "inf" and turns an overflow into infinity. "12 " passes
    // as 12.
    if (end == text || !onlySpaceFrom(end) || !std::isfinite(value) || std::fabs(value) > kMaxFlowerBedCoordinate)
        QOR_THROW(place + " whose \"" + name + "\" is not a number within " +
                  std::to_string(static_cast<int>(kMaxFlowerBedCoordinate)) + ": \"" + QOR::clipText(text) + "\"");
    return value;
}

/// The grid lines a side of length d takes at the step: the nearest whole number.
double gridLines(double diagonal, double step)
{
    // Stays in double because a tiny step can give a quotient far beyond an int, and the caller
    // has to compare it with the limit before anything is converted. A diagonal of 10 with a step
    // of 4 gives floor(2.5 + 0.5) = 3.
    return std::floor(diagonal / step + 0.5);
}

} // namespace

namespace
{
/// The bed element that is the number-th of its file.
FlowerBedDefinition readFlowerBedElementAt(const TiXmlElement& element, const std::string& fileName, int number)
{
    const std::string place = bedPlace(fileName, number);
    FlowerBedDefinition bed;
    bed.angleDegrees = readBedNumber(element, "angle", place);
    bed.stepX = readBedNumber(element, "stepX", place);
    bed.stepY = readBedNumber(element, "stepY", place);
    // The steps are divisors in the grid count and the stride of the layout loops, so zero or a
    // negative step has to stop here.
    if (!(bed.stepX > 0.0f) || !(bed.stepY > 0.0f))
        QOR_THROW(place + " whose grid steps are not both above 0");
    if (const char* fieldSet = element.Attribute("fieldSet"))
    {
        // The attribute is optional, and its last character alone counts: "set3" gives 3, and
        // "set12" gives 2. Without it the definition keeps its default.
        const std::string text = fieldSet;
        if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.back())))
            QOR_THROW(place + " whose \"fieldSet\" does not end in a digit: \"" + QOR::clipText(text) + "\"");
        bed.fieldSet = text.back() - '0';
    }
    if (const char* id = element.Attribute("id"))
    {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would
        // refuse a good id. The INT_MIN and INT_MAX tests are needed where long is wider than int.
        errno = 0;
        const long value = std::strtol(id, &end, 10);
        if (end == id || !onlySpaceFrom(end) || errno == ERANGE || value < INT_MIN || value > INT_MAX)
            QOR_THROW(place + " whose \"id\" is not a whole number: \"" + QOR::clipText(id) + "\"");
        bed.id = static_cast<int>(value);
    }

    // The box starts inside out, so that the first point read replaces both corners.
    Ogre::Vector2 low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Ogre::Vector2 high(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
    // Element names are not looked at: every child element of the bed counts as a polygon, and
    // every child element of that as a point.
    for (const TiXmlElement* polygon = element.FirstChildElement(); polygon; polygon = polygon->NextSiblingElement())
    {
        bed.polygons.emplace_back();
        std::vector<Ogre::Vector2>& points = bed.polygons.back();
        for (const TiXmlElement* point = polygon->FirstChildElement(); point; point = point->NextSiblingElement())
        {
            points.emplace_back(readBedNumber(*point, "x", place + " with a point"),
                                readBedNumber(*point, "y", place + " with a point"));
            low.makeFloor(points.back());
            high.makeCeil(points.back());
        }
        if (points.size() < kMinPolygonPoints)
            QOR_THROW(place + " with a polygon of fewer than " + std::to_string(kMinPolygonPoints) + " points");
    }
    if (bed.polygons.empty())
        QOR_THROW(place + " without a polygon");
    // This is the same diagonal that layoutFlowerBed computes from the polygons. The limit is
    // enforced here with an exception, ahead of the conversion to int and the nested loops over
    // rows and columns there.
    const double diagonal = (high - low).length();
    if (gridLines(diagonal, bed.stepX) > kMaxFlowerBedGridLines ||
        gridLines(diagonal, bed.stepY) > kMaxFlowerBedGridLines)
        QOR_THROW(place + " whose grid would take more than " + std::to_string(kMaxFlowerBedGridLines) +
                  " lines a side");
    return bed;
}
} // namespace

FlowerBedDefinition readFlowerBedElement(const TiXmlElement& element, const std::string& fileName)
{
    // A lone element has no position in a file, so errors call it number 1.
    return readFlowerBedElementAt(element, fileName, 1);
}

// Beds come back in file order, and errors count them from 1. One bad bed throws and so loses the
// whole list; a document without a root element gives an empty list.
std::vector<FlowerBedDefinition> readFlowerBedFile(const std::string& text, const std::string& fileName)
{
    TiXmlDocument document;
    XmlUtils::parseDataText(document, text, fileName, "flower-bed", true);
    std::vector<FlowerBedDefinition> beds;
    const TiXmlElement* root = document.FirstChildElement();
    if (!root)
        return beds;
    int number = 0;
    for (const TiXmlElement* bed = root->FirstChildElement(); bed; bed = bed->NextSiblingElement())
        beds.push_back(readFlowerBedElementAt(*bed, fileName, ++number));
    return beds;
}

// Lays a turned square grid over the circle around all the polygons and keeps the points that fall
// inside a polygon. Spots are listed row by row, each with its grid column and row. The saved farm
// is matched to a bed by spot index, column and row, so a change to the counts, the start corner
// or the loop order can make existing saves be refused.
FlowerBedLayout layoutFlowerBed(const FlowerBedDefinition& definition)
{
    FlowerBedLayout layout;
    Ogre::Vector2 low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Ogre::Vector2 high(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
    for (const std::vector<Ogre::Vector2>& polygon : definition.polygons)
    {
        QOR_ASSERT(!polygon.empty());
        Ogre::Vector2 polygonLow = polygon.front();
        Ogre::Vector2 polygonHigh = polygon.front();
        for (const Ogre::Vector2& point : polygon)
        {
            polygonLow.makeFloor(point);
            polygonHigh.makeCeil(point);
        }
        // This is the middle of the polygon's bounding box, not its centre of mass. The centres
        // keep the order of the polygons.
        layout.polygonCentres.push_back((polygonLow + polygonHigh) * 0.5f);
        low.makeFloor(polygonLow);
        high.makeCeil(polygonHigh);
    }
    QOR_ASSERT_MSG(!definition.polygons.empty() && definition.stepX > 0.0f && definition.stepY > 0.0f,
                   "a checked flower-bed definition");
    layout.centre = (low + high) * 0.5f;
    // Half the box's diagonal reaches its corners, so the circle holds every polygon whatever the
    // grid's angle. A box of 6 by 8 gives a diagonal of 10, a radius of 5 and a squared radius of
    // 25.
    const float diagonal = (high - low).length();
    const float radius = diagonal * 0.5f;
    layout.radiusSq = radius * radius;

    const float angle = Ogre::Degree(definition.angleDegrees).valueRadians();
    const float c = std::cos(angle), s = std::sin(angle);
    // Plain rotation about the origin: at 90 degrees (1, 0) becomes (0, 1). The steps and the
    // start corner go through the same turn, which keeps the grid square to itself.
    const auto turn = [c, s](const Ogre::Vector2& v) { return Ogre::Vector2(c * v.x - s * v.y, s * v.x + c * v.y); };
    // With a diagonal of 10 and a step of 2 this gives int(5.5) = 5 columns, at -5, -3, -1, 1 and
    // 3 from the centre along the turned axis; the far edge at 5 gets none.
    layout.columns = static_cast<int>(diagonal / definition.stepX + 0.5f);
    layout.rows = static_cast<int>(diagonal / definition.stepY + 0.5f);
    // The reader rounds in double and this code in float, so the two counts may differ by one at a
    // half; hence the extra line allowed.
    QOR_ASSERT_MSG(layout.columns <= kMaxFlowerBedGridLines + 1 && layout.rows <= kMaxFlowerBedGridLines + 1,
                   "a checked flower-bed definition");
    const Ogre::Vector2 columnStep = turn(Ogre::Vector2(definition.stepX, 0.0f));
    const Ogre::Vector2 rowStep = turn(Ogre::Vector2(0.0f, definition.stepY));
    Ogre::Vector2 rowStart = layout.centre + turn(Ogre::Vector2(-radius, -radius));
    for (int row = 0; row < layout.rows; ++row)
    {
        Ogre::Vector2 point = rowStart;
        for (int column = 0; column < layout.columns; ++column)
        {
            // A cheap test that spares the polygon search for the grid's corners. With a radius of
            // 5 the start corner lies at a squared distance of 50, above 25, and is skipped.
            if (point.squaredDistance(layout.centre) <= layout.radiusSq)
            {
                for (const std::vector<Ogre::Vector2>& polygon : definition.polygons)
                {
                    if (OgreUtils::isPointInPolygon(point, polygon))
                    {
                        // Column and row are grid indices, so they have gaps where points were
                        // left out. The break keeps a point shared by overlapping polygons from
                        // becoming two spots.
                        layout.spots.push_back({point, column, row});
                        break;
                    }
                }
            }
            point += columnStep;
        }
        rowStart += rowStep;
    }
    return layout;
}

// The manager may be null here, as long as getFlowerBedManager is not called; the scene manager is
// required.
FlowerBedFactory::FlowerBedFactory(FlowerBedManager* manager, Ogre::SceneManager* sceneManager)
    : mpManager(manager), mpSceneManager(sceneManager)
{
    QOR_ASSERT(sceneManager != nullptr);
}

FlowerBedFactory::~FlowerBedFactory() = default;

FlowerBedManager& FlowerBedFactory::getFlowerBedManager() const
{
    QOR_ASSERT(mpManager);
    return *mpManager;
}

FlowerBed* FlowerBedFactory::createFlowerBed(const TiXmlElement& element, const std::string& fileName)
{
    return createFlowerBed(readFlowerBedElement(element, fileName));
}

// The caller receives the new bed as a raw pointer. The angle is turned from degrees into radians
// here, just as the layout does for itself, so the bed's grid matches the spots it is given.
FlowerBed* FlowerBedFactory::createFlowerBed(const FlowerBedDefinition& definition)
{
    const FlowerBedLayout layout = layoutFlowerBed(definition);
    FlowerBed* bed = new FlowerBed;
    bed->setGrid(Ogre::Degree(definition.angleDegrees).valueRadians(), definition.stepX, definition.stepY);
    bed->setFieldSet(definition.fieldSet);
    bed->setId(definition.id);
    for (const std::vector<Ogre::Vector2>& polygon : definition.polygons)
        bed->addPolygon(polygon);
    for (const Ogre::Vector2& centre : layout.polygonCentres)
        bed->addPolygonCentre(centre);
    Terrain* terrain = Terrain::singlePtr();
    // One ground height, taken at the centre, serves the whole bed; without a terrain it is 0.
    bed->setHeight(terrain ? terrain->getHeight(layout.centre) : 0.0f);
    bed->setCentre(layout.centre);
    bed->setRadiusSq(layout.radiusSq);
    for (const FlowerBedLayout::Spot& spot : layout.spots)
        bed->addSpot(spot.position, spot.column, spot.row);
    return bed;
}

namespace
{
/// The flower-bed data of a design item; throws when the item is not of the kind asked for.
const FlowerbedPropTypeInfo& flowerBedData(const ContentTypeInfo& item, bool flower)
{
    // The cast gives null both for an item without specific data and for data of another type, so
    // one test covers these and a flower asked for as a decoration.
    const auto* info = dynamic_cast<const FlowerbedPropTypeInfo*>(item.specificInfo.get());
    if (!info || info->isFlower != flower)
        QOR_THROW(std::string(flower ? "Not a flower of the flower beds: " : "Not a flower-bed decoration: ") +
                  item.name);
    return *info;
}
} // namespace

// The item's kind is checked before any scene object is made, so a wrong item leaves nothing
// behind in the scene. The stored content name and mesh name are the pair that loading a saved
// farm compares with the design.
Flower* FlowerBedFactory::createFlower(const std::string& itemName)
{
    const ContentTypeInfo* item = GameDesignData::single().getContentType(itemName);
    const FlowerbedPropTypeInfo& data = flowerBedData(*item, true);
    const int colour = FlowerLooks::colourOfMaterial(data.material);
    Model* bloom = nullptr;
    Model* shadow = nullptr;
    Model* model = createFlowerModel(data.mesh, colour, bloom, shadow);
    Flower* flower = new Flower;
    flower->setModels(model, bloom, shadow);
    flower->setFlowerName(data.mesh);
    flower->setContentName(item->name);
    flower->setColourFromMaterial(data.material);
    flower->setGrowUp(static_cast<float>(data.growTime));
    flower->setContentInfo(item);
    // Comes last, when the models, the colour and the growth time are already in place.
    flower->randomizeAndGrow();
    return flower;
}

FlowerBedDecoration* FlowerBedFactory::createDecoration(const std::string& itemName)
{
    const ContentTypeInfo* item = GameDesignData::single().getContentType(itemName);
    const FlowerbedPropTypeInfo& data = flowerBedData(*item, false);
    FlowerBedDecoration* decoration = new FlowerBedDecoration;
    decoration->setName(data.mesh);
    decoration->setContentName(item->name);
    // The colour has to be set before the model is built, since createDecorationModel is passed
    // the decoration's own colour.
    decoration->setColourFromMaterial(data.material);
    Model* shadow = nullptr;
    Model* model = createDecorationModel(data.mesh, decoration->getColour(), shadow);
    decoration->setModels(model, shadow);
    decoration->setContentInfo(item);
    return decoration;
}

// Builds three models on two nodes and hands back the bloom and shadow through the reference
// parameters. The shadow and the plant share one node; the bloom has a child node, so it follows
// the plant but can be moved or scaled alone. A mesh name of "rose" loads flower_rose.mesh and
// flower_rose_bloom.mesh, while the shadow mesh is common to all flowers.
Model* FlowerBedFactory::createFlowerModel(const std::string& meshName, int colour, Model*& bloom, Model*& shadow)
{
    QOR_ASSERT(meshName.size() > 2);
    Ogre::SceneNode* node = mpSceneManager->getRootSceneNode()->createChildSceneNode();
    Ogre::Entity* shadowEntity = makeEntity("flower_", "flower_shadow.mesh", kShadowGroup);
    node->attachObject(shadowEntity);
    shadow = new Model(node, shadowEntity, true);
    Ogre::Entity* flowerEntity = makeEntity("flower_", "flower_" + meshName + ".mesh");
    node->attachObject(flowerEntity);
    setColourVariant(flowerEntity, colour);
    Ogre::SceneNode* bloomNode = node->createChildSceneNode();
    Ogre::Entity* bloomEntity = makeEntity("flower_", "flower_" + meshName + "_bloom.mesh");
    bloomNode->attachObject(bloomEntity);
    setColourVariant(bloomEntity, colour);
    bloom = new Model(bloomNode, bloomEntity, false);
    return new Model(node, flowerEntity, false);
}

// Unlike flowers, each decoration has a shadow mesh of its own: "gnome" loads
// item_gnome_shadow.mesh and item_gnome.mesh, both on one node. The colour is applied to the body
// and not to the shadow.
Model* FlowerBedFactory::createDecorationModel(const std::string& meshName, int colour, Model*& shadow)
{
    Ogre::SceneNode* node = mpSceneManager->getRootSceneNode()->createChildSceneNode();
    Ogre::Entity* shadowEntity = makeEntity("decor_", "item_" + meshName + "_shadow.mesh", kShadowGroup);
    node->attachObject(shadowEntity);
    shadow = new Model(node, shadowEntity, true);
    Ogre::Entity* entity = makeEntity("decor_", "item_" + meshName + ".mesh");
    node->attachObject(entity);
    setColourVariant(entity, colour);
    return new Model(node, entity, false);
}

Model* FlowerBedFactory::createEmptyBedMarker()
{
    Ogre::SceneNode* node = mpSceneManager->getRootSceneNode()->createChildSceneNode();
    Ogre::Entity* bed = makeEntity("emptyflower_", "misc_emptyflowerbed.mesh", kEmptyBedGroup);
    Ogre::Entity* cloud = makeEntity("emptyflower_", "misc_emptyflowerbed_cloud.mesh", kMarkerGroup);
    node->attachObject(bed);
    node->attachObject(cloud);
    // Both entities go into one Model but keep separate render groups, so they are handled
    // together and still drawn at their own stages.
    return new Model(node, std::vector<Ogre::Entity*>{bed, cloud}, false);
}

// Each polygon becomes a section of one manual object, filled as a fan of triangles from its first
// corner. The scene manager creates the object, so it must be destroyed through the scene manager
// and not deleted.
Ogre::ManualObject* FlowerBedFactory::createSoil(const std::vector<std::vector<Ogre::Vector2>>& polygons)
{
    Ogre::ManualObject* soil = mpSceneManager->createManualObject(nextName("flowersoil_"));
    Terrain* terrain = Terrain::singlePtr();
    const auto ground = [terrain](const Ogre::Vector2& point) {
        const float height = terrain ? terrain->getHeight(point) : 0.0f;
        return Ogre::Vector3(point.x, height + kSoilLift, point.y);
    };
    for (const std::vector<Ogre::Vector2>& polygon : polygons)
    {
        if (polygon.size() < 3)
            continue;
        soil->begin(kSoilMaterial, Ogre::RenderOperation::OT_TRIANGLE_LIST);
        for (const Ogre::Vector2& point : polygon)
        {
            // Each corner takes the ground height at its own place, so the soil follows a slope
            // from corner to corner; the lift keeps it above the terrain surface.
            soil->position(ground(point));
            soil->normal(Ogre::Vector3::UNIT_Y);
        }
        // Wound so that the face looks up, whichever way the outline runs.
        float area = 0.0f;
        // Sums twice the signed area, of which only the sign is used; the modulo joins the last
        // corner to the first. The unit square (0,0), (1,0), (1,1), (0,1) gives 2, so its
        // triangles are 0,2,1 and 0,3,2, which face up once y has become the scene's z.
        for (std::size_t i = 0; i < polygon.size(); ++i)
            area += polygon[i].crossProduct(polygon[(i + 1) % polygon.size()]);
        for (std::size_t i = 1; i + 1 < polygon.size(); ++i)
        {
            // Indices count from 0 within each section, so they need no offset for the polygons
            // before.
            const auto next = static_cast<Ogre::uint32>(i + 1), here = static_cast<Ogre::uint32>(i);
            if (area > 0.0f)
                soil->triangle(0, next, here);
            else
                soil->triangle(0, here, next);
        }
        soil->end();
    }
    soil->setRenderQueueGroup(kSoilGroup);
    mpSceneManager->getRootSceneNode()->createChildSceneNode()->attachObject(soil);
    return soil;
}

Model* FlowerBedFactory::createSpotMarker(const std::string& markerName)
{
    Ogre::SceneNode* node = mpSceneManager->getRootSceneNode()->createChildSceneNode();
    Ogre::Entity* entity = makeEntity("helper_", "misc_flowerbedhelper_" + markerName + ".mesh", kMarkerGroup);
    node->attachObject(entity);
    return new Model(node, entity, false);
}

// Swaps the last digit of the material name: "rose_0" with colour 3 becomes "rose_3". Colour 0
// keeps the mesh's own material, and so does a name that does not end in a digit. One digit is
// removed, so colours are meant to stay within 0 to 9, the range a saved farm is held to.
void FlowerBedFactory::setColourVariant(Ogre::Entity* entity, int colour)
{
    QOR_ASSERT(entity);
    if (colour == 0 || entity->getNumSubEntities() == 0)
        return;
    std::string name = entity->getSubEntity(0)->getMaterialName();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name.back())))
        return;
    name.pop_back();
    name += std::to_string(colour);
    // The name comes from the first sub-entity, but this call sets it on all of them.
    entity->setMaterialName(name);
}

std::string FlowerBedFactory::nextName(const std::string& prefix)
{
    // Ogre refuses two entities of the same name in one scene manager. The counter is shared by
    // all prefixes and never goes back, so a flower built after number 7 takes flower_8, flower_9
    // and flower_10.
    return prefix + std::to_string(++mCounter);
}

Ogre::Entity* FlowerBedFactory::makeEntity(const std::string& prefix, const std::string& mesh, Ogre::uint8 group)
{
    Ogre::Entity* entity = mpSceneManager->createEntity(nextName(prefix), mesh);
    // Group 0 means no choice: the entity stays in Ogre's default render queue.
    if (group != 0)
        entity->setRenderQueueGroup(group);
    return entity;
}

} // namespace Game
