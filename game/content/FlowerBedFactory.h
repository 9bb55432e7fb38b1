#pragma once

#include "qor/QorSingleton.h"

#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <string>
#include <vector>

class TiXmlElement;

namespace Game
{
class Flower;
class FlowerBed;
class FlowerBedDecoration;
class FlowerBedManager;
class Model;

/** One flower bed as a flower-bed file or a park template describes it,
    every value checked: the grid's turn and steps, the field set and id
    it is filed under, and its outline as polygons of ground points. */
struct FlowerBedDefinition
{
    float angleDegrees = 0.0f;                        ///< turn of the spot grid
    float stepX = 0.0f;                               ///< distance between columns, above 0
    float stepY = 0.0f;                               ///< distance between rows, above 0
    int fieldSet = -1;                                ///< the field set the bed lies in; -1 when none
    int id = -1;                                      ///< ordering key within its field set; -1 when none
    std::vector<std::vector<Ogre::Vector2>> polygons; ///< each with three corners at least
};

/** Where a bed's spots lie: the centre of its outline, the bounding
    circle, each polygon's centre and the grid points inside the outline
    with their column and row. */
struct FlowerBedLayout
{
    struct Spot
    {
        Ogre::Vector2 position;
        int column;
        int row;
    };

    Ogre::Vector2 centre = Ogre::Vector2::ZERO;
    float radiusSq = 0.0f;
    std::vector<Ogre::Vector2> polygonCentres;
    int columns = 0;         ///< grid columns tried
    int rows = 0;            ///< grid rows tried
    std::vector<Spot> spots; ///< rows outer, columns inner
};

/// Most grid lines a bed may have along either side.
const int kMaxFlowerBedGridLines = 256;
/// Largest distance from the origin, in metres, of a bed's points, and the largest turn in degrees.
const float kMaxFlowerBedCoordinate = 100000.0f;

/** Reads one bed element ("angle", "stepX", "stepY", optional "fieldSet"
    and "id"; each child a polygon, each grandchild a point with "x" and
    "y"). A missing or malformed value, a step that is not above 0, a grid
    finer than kMaxFlowerBedGridLines a side, a bed without a polygon or a
    polygon of fewer than three points throws QOR::Exception naming the
    file. */
FlowerBedDefinition readFlowerBedElement(const TiXmlElement& element, const std::string& fileName);
/** Reads every bed of a flower-bed file's text, in document order; a text
    that does not parse throws QOR::Exception "There was an error with the
    XML file: " with the file's name, a document without a root element
    gives no beds, and a bad bed throws as above. */
std::vector<FlowerBedDefinition> readFlowerBedFile(const std::string& text, const std::string& fileName);
/** Lays out the spots of a checked definition: a square grid about the
    outline's centre with the outline's diagonal as side, turned by the
    angle, of which the points inside a polygon become spots. */
FlowerBedLayout layoutFlowerBed(const FlowerBedDefinition& definition);

/** Makes the farm's flower beds, flowers, flower-bed decorations and their
    models and markers, naming every entity uniquely with one running
    counter. One per farm, created with it after its flower-bed manager and
    deleted after that manager; everyone else reaches it through single().
    Main thread only. */
class FlowerBedFactory : public QOR::Singleton<FlowerBedFactory>
{
public:
    /// Render-queue groups of shadows, spot markers and the empty-bed markers (bed, cloud).
    /// A farm's bed's soil: after the ground, before the shadows and markers that lie on it.
    static constexpr Ogre::uint8 kSoilGroup = 39;
    static constexpr Ogre::uint8 kShadowGroup = 40;
    static constexpr Ogre::uint8 kMarkerGroup = 41;
    static constexpr Ogre::uint8 kEmptyBedGroup = 42;
    /// The material of a bed's soil.
    static constexpr const char* kSoilMaterial = "flower_bedsoil";
    /// How far a bed's soil lies above the terrain; it writes no depth, so hides nothing on it.
    static constexpr float kSoilLift = 0.04f;

    /// Makes its entities in the scene manager; the manager is the farm's.
    FlowerBedFactory(FlowerBedManager* manager, Ogre::SceneManager* sceneManager);
    ~FlowerBedFactory();
    FlowerBedFactory(const FlowerBedFactory&) = delete;
    FlowerBedFactory& operator=(const FlowerBedFactory&) = delete;

    /// The farm's flower-bed manager (asserts "mpManager").
    FlowerBedManager& getFlowerBedManager() const;
    Ogre::SceneManager* getSceneManager() const { return mpSceneManager; }

    /** A new bed (the caller owns it) from a bed element of the file; its
        errors throw as readFlowerBedElement does. */
    FlowerBed* createFlowerBed(const TiXmlElement& element, const std::string& fileName);
    /// A new bed (the caller owns it) from a checked definition.
    FlowerBed* createFlowerBed(const FlowerBedDefinition& definition);
    /** A new flower of the design item, growing from 0 (the caller owns
        it); an item that the design data lacks or that is no flower of the
        beds throws QOR::Exception. */
    Flower* createFlower(const std::string& itemName);
    /// A new decoration of the design item (the caller owns it); throws as above for a non-decoration.
    FlowerBedDecoration* createDecoration(const std::string& itemName);
    /** The flower model on a new node under the scene root, its shadow on
        the same node and its bloom on a child node, each in the colour
        variant; asserts "meshName.size() > 2". */
    Model* createFlowerModel(const std::string& meshName, int colour, Model*& bloom, Model*& shadow);
    /// The decoration's model on a new node under the scene root, with its shadow on the same node.
    Model* createDecorationModel(const std::string& meshName, int colour, Model*& shadow);
    /// The marker of an empty bed: the bed and its cloud on one new node.
    Model* createEmptyBedMarker();
    /** The soil of a bed on the farm's ground: each polygon a fan of
        triangles just above the terrain, under a new node of the scene root. */
    Ogre::ManualObject* createSoil(const std::vector<std::vector<Ogre::Vector2>>& polygons);
    /// A marker of a spot ("empty", "occupied", "placementoccupied", "placementok") on a new node.
    Model* createSpotMarker(const std::string& markerName);
    /** Gives the entity the colour's variant of its material: the last
        digit of its first sub-entity's material replaced by the colour.
        Nothing for colour 0 or a material not ending in a digit. */
    static void setColourVariant(Ogre::Entity* entity, int colour);

    int getCounter() const { return mCounter; }

private:
    /// The prefix with the counter's next value.
    std::string nextName(const std::string& prefix);
    Ogre::Entity* makeEntity(const std::string& prefix, const std::string& mesh, Ogre::uint8 group = 0);

    FlowerBedManager* mpManager;        ///< the farm's; not owned
    Ogre::SceneManager* mpSceneManager; ///< where everything is made
    int mCounter = 0;                   ///< raised before each name
};

} // namespace Game
