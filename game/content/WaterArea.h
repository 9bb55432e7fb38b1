#pragma once

#include "game/content/AnimalHome.h"
#include "qor/QorSingleton.h"

#include <OgreVector.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

namespace Ogre
{
class SceneManager;
}

namespace Game
{

class Model;

/// Largest distance from the farm's origin that a water outline point may lie at.
const float kMaxWaterCoordinate = 100000.0f;
/// Most points a water area's outline may have.
const std::size_t kMaxWaterOutlinePoints = 1024;
/// Most water areas one water file may hold.
const std::size_t kMaxWaterAreas = 256;

/** One pond as the farm's water file gives it: the farm area (field set) it
    belongs to, the model that draws its water and its outline on the ground. */
struct WaterAreaDefinition
{
    int fieldSet = 0;                   ///< 0 to 9
    std::string modelName;              ///< the water's model file without ".model"
    std::vector<Ogre::Vector2> outline; ///< ground points (x, z) in file order; none or at least three
};

/** Reads one water element. Its attributes count by their place, not their
    name: the first one's value ends in the digit of the field set, the
    second is the model's name. Each child element is an outline point with
    the numbers "x" and "y". Anything missing or out of range throws
    QOR::Exception naming the file and the element's number (from 1). */
WaterAreaDefinition readWaterAreaElement(const TiXmlElement& element, const std::string& fileName, int number);
/** Reads a whole water file: the root element holds one water element per
    area, each read as above. A file without a root holds no areas; XML
    that does not parse, or nests too deep, throws naming the file. */
std::vector<WaterAreaDefinition> readWaterAreaFile(const std::string& text, const std::string& fileName);

/** A pond of the farm where fish live: an animal home whose yard is the
    outline on the ground, at the height of its water model, stocked with
    fish, a big fish hunting them and butterflies above. Made by the water
    area factory when the farm is built, owned by the water-area manager and
    never saved. Going, it removes its yard with its animals and its model.
    Main thread only. */
class WaterArea : public AnimalHome
{
public:
    WaterArea();
    ~WaterArea() override;
    WaterArea(const WaterArea&) = delete;
    WaterArea& operator=(const WaterArea&) = delete;

    /// Takes the field set, model name and outline of the definition.
    void read(const WaterAreaDefinition& definition);
    /** Loads the model name + ".model" and places its instance in the scene;
        a missing or broken model throws QOR::Exception naming it. */
    void loadModel(Ogre::SceneManager* scene);
    /** The home's border is the outline, turned clockwise seen from above
        (x right, z up) so that the yard's walls face inwards, and its height
        the height of the model's water (its file's top node); then the fish
        come, where the animal side is there to keep them. */
    void initHome();

    int getFieldSetId() const { return mFieldSetId; }
    const std::string& getModelName() const { return mModelName; }
    const std::vector<Ogre::Vector2>& getOutline() const { return mOutline; }
    /// Null before loadModel.
    Model* getModel() const { return mpModel.get(); }

private:
    std::unique_ptr<Model> mpModel;      ///< the water, owned
    int mFieldSetId = 0;                 ///< the farm area the water belongs to
    std::string mModelName;              ///< without ".model"
    std::vector<Ogre::Vector2> mOutline; ///< ground points (x, z)
};

/** Makes water areas from their definitions in the farm's scene. The farm
    makes the one factory and hands it to its water-area manager, which owns
    it. Main thread only. */
class WaterAreaFactory : public QOR::Singleton<WaterAreaFactory>
{
public:
    explicit WaterAreaFactory(Ogre::SceneManager* scene);
    ~WaterAreaFactory();
    WaterAreaFactory(const WaterAreaFactory&) = delete;
    WaterAreaFactory& operator=(const WaterAreaFactory&) = delete;

    /** A new water area, read, drawn and stocked; the caller owns it. A model
        that can't be loaded throws QOR::Exception and leaves nothing behind. */
    WaterArea* create(const WaterAreaDefinition& definition);

private:
    Ogre::SceneManager* mpScene; ///< the farm's scene
};

/** The ponds of the farm, read from the scenario's water file when the
    farm is built; a fishpond finds its water here by its field set. Owns
    the factory and the water areas and deletes the areas before the
    factory. Main thread only. */
class WaterAreaManager
{
public:
    /// Takes the factory over; asserts it is given.
    explicit WaterAreaManager(WaterAreaFactory* factory);
    ~WaterAreaManager();
    WaterAreaManager(const WaterAreaManager&) = delete;
    WaterAreaManager& operator=(const WaterAreaManager&) = delete;

    /** Reads scenarioName + ".water" from the default resource group and
        makes its water areas in file order. A file that can't be opened or
        read throws QOR::Exception naming it. */
    void loadWaterAreas(const std::string& scenarioName);
    /** The same from the file's text. Every area is read and checked before
        the first is made, so a bad file leaves no area behind; an area whose
        model fails leaves those made before it. */
    void loadWaterAreasFromText(const std::string& text, const std::string& fileName);
    /** The first water area of the field set in file order; none throws
        QOR::Exception "Bad fieldset id! Fishpond misplaced in scenario?". */
    WaterArea* getWaterArea(int fieldSetId) const;
    /// The same, or null.
    WaterArea* findWaterArea(int fieldSetId) const;
    const std::vector<std::unique_ptr<WaterArea>>& getList() const { return mWaterAreas; }

private:
    std::unique_ptr<WaterAreaFactory> mpFactory;         ///< owned; goes after the areas
    std::vector<std::unique_ptr<WaterArea>> mWaterAreas; ///< in file order
};

} // namespace Game
