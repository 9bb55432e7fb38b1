#pragma once

// What the tile-content tests share: a scenario that writes down what it is
// told, a plain content kind of the tests' own (registered with the factory
// while a test needs it), the meshes and materials the contents ask for by
// name, and a grid of tiles.

#include "game/content/AnimalHome.h"
#include "game/content/ContentScenario.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentPlan.h"
#include "game/core/ScenarioListener.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/work/Job.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"

#include <OgreAnimation.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgrePass.h>
#include <OgrePlane.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ContentTest
{

/// The running scenario as the contents see it, writing down what it is told.
class RecordingScenario : public Game::ContentScenario
{
public:
    int getRank() const override { return rank; }
    int getSpendableCash() const override { return cash; }
    void payForContentAt(const Game::ContentTypeInfo* item, const Ogre::Vector3& position) override
    {
        (void)position;
        payments.push_back(item);
    }
    void setWellState(bool hasPark) override { wellStates.push_back(hasPark); }
    int getSeasonIndex() const override { return season; }
    int getWeather() const override { return weather; }
    void setHarvestQuality(float quality) override { harvestQualities.push_back(quality); }
    int getAreaValueForType(int areaId, int type) const override
    {
        if (unknownAreas.count(areaId))
            QOR_THROW("Unknown area: " + std::to_string(areaId));
        const auto it = areaValues.find(std::make_pair(areaId, type));
        return it == areaValues.end() ? 0 : it->second;
    }
    bool isAreaExpandable(int areaId) const override { return expandable.count(areaId) != 0; }
    void unlockAreaIfRequirementsMet(int areaId, Game::Tile* tile) override { unlocks.emplace_back(areaId, tile); }
    bool isContentPermitted(const Game::ContentTypeInfo* item) const override { return !forbidden.count(item); }
    void showCriticalNotice(const Ogre::Vector3& position, const std::string& picture) override
    {
        (void)position;
        notices.push_back(picture);
    }
    void showCriticalNoticeWithText(const Ogre::Vector3& position, const std::string& picture,
                                    const std::string& text) override
    {
        (void)position;
        notices.push_back(picture + " " + text);
    }
    bool isTimeFrozen() const override { return frozen; }

    int rank = 1;
    int cash = 1000;
    int season = 0;
    int weather = 0;
    bool frozen = false;
    std::map<std::pair<int, int>, int> areaValues; ///< (area, type) to value
    std::set<int> unknownAreas;
    std::set<int> expandable;
    std::set<const Game::ContentTypeInfo*> forbidden;
    std::vector<const Game::ContentTypeInfo*> payments;
    std::vector<bool> wellStates;
    std::vector<float> harvestQualities;
    std::vector<std::pair<int, Game::Tile*>> unlocks;
    std::vector<std::string> notices;
};

/** A content kind of the tests: it writes down the base's calls to its own
    operations, becomes operational when its construction job finishes and,
    given a navigation graph, gives its workplace an entry at its node joined
    to the roads around it, as the real kinds do when they build. */
class PlainContent : public Game::TileContent
{
public:
    explicit PlainContent(Game::TileContentType type, Game::NavGraph* graph = nullptr) : mType(type), mpGraph(graph) {}

    Game::TileContentType getType() const override { return mType; }
    void onWorkerArrived(Game::Job*, Game::Worker*) override { calls.push_back("arrived"); }
    void build(bool restored) override
    {
        calls.push_back(restored ? "build restored" : "build");
        if (!mpGraph)
            return;
        const Ogre::Vector3 at = getNode()->_getDerivedPosition();
        Game::NavNode* node = new Game::NavNode(Ogre::Vector2(at.x, at.z), Game::NNK_ENTRANCE);
        mpGraph->connectNode(node, Game::NNK_ROAD | Game::NNK_PATH, kEntryReach);
        getPlan()->getWorkplace()->addEntry(new Game::Entry(node, getEntryWeight(), Ogre::Vector2::ZERO));
    }
    void onRemoving() override { calls.push_back("removing"); }
    void applyProperties() override { calls.push_back("apply"); }
    void onPropertiesRecomputed() override { calls.push_back("recomputed"); }
    void onSeasonStarted(const Game::SeasonInfo& season) override
    {
        calls.push_back("season " + std::to_string(season.season));
    }
    void onSeasonEnded(const Game::SeasonInfo& season) override
    {
        calls.push_back("season end " + std::to_string(season.season));
    }
    void onVisibilityChanged(bool visible) override { calls.push_back(visible ? "shown" : "hidden"); }
    void rebuild(int direction, bool grow) override
    {
        calls.push_back("rebuild " + std::to_string(direction) + (grow ? " grow" : " shrink"));
    }
    Game::Job* createFollowUpJob(Game::Job* job) override
    {
        calls.push_back("follow " + std::to_string(job->getWorkType()));
        if (!isOperational())
            setState(true, true);
        return nullptr;
    }
    void setRotated(bool rotated) override { turned = rotated; }
    void stepCoopClock() override { ++coopSteps; }

    /// Roads and paths within this distance of the entry are joined to it.
    static constexpr float kEntryReach = 6.0f;

    std::vector<std::string> calls;
    bool turned = false;
    int coopSteps = 0;

private:
    Game::TileContentType mType;
    Game::NavGraph* mpGraph;
};

/// A plain content that keeps animals.
class HomeContent : public PlainContent, public Game::AnimalHome
{
public:
    HomeContent() : PlainContent(Game::TC_CORRAL) {}
    bool hasAnimals() const override { return animals; }
    bool animals = false;
};

/// Registers the plain kind for the types while it lives; the contents it made are listed.
class PlainKinds
{
public:
    explicit PlainKinds(const std::vector<Game::TileContentType>& types, Game::NavGraph* graph = nullptr)
    {
        for (Game::TileContentType type : types)
            mRegistrations.emplace_back(new Game::TileContentFactory::Registration(type, [this, type, graph]() {
                made.push_back(new PlainContent(type, graph));
                return made.back();
            }));
    }
    std::vector<PlainContent*> made; ///< in creation order; owned by their plans
private:
    std::vector<std::unique_ptr<Game::TileContentFactory::Registration>> mRegistrations;
};

/** The meshes and materials the contents ask for by name, made by hand
    where the data folder has none: a flat square for the construction
    marker, the selection marker and the bar backgrounds, the bar with its
    "progress" animation, and a construction material per type with the
    passes "main" and "darken" (main diffuse: 0.1 x type in red), whose
    colours are these whoever made the material first. */
inline void makeContentAssets()
{
    Ogre::MeshManager& meshes = Ogre::MeshManager::getSingleton();
    for (const char* name : {"tilecontent_construction.mesh", "misc_tcselection.mesh", "misc_criticalprogress.mesh",
                             "misc_criticalprogress_multiple1.mesh", "misc_criticalprogress_multiple2.mesh"})
    {
        if (meshes.resourceExists(name, Ogre::RGN_DEFAULT))
            continue;
        Ogre::MeshPtr mesh = meshes.createPlane(name, Ogre::RGN_DEFAULT, Ogre::Plane(Ogre::Vector3::UNIT_Y, 0), 6, 6, 1,
                                                1, true, 1, 1, 1, Ogre::Vector3::UNIT_Z);
        if (std::string(name) == "misc_criticalprogress.mesh")
            mesh->createAnimation("progress", 1.0f);
    }
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    const int types[] = {Game::TC_CLEAR,   Game::TC_FIELD, Game::TC_CORRAL, Game::TC_PATCH,
                         Game::TC_ORCHARD, Game::TC_COOP,  Game::TC_PARK};
    for (int type : types)
    {
        const std::string name = Game::TileContentFactory::getConstructionMaterial(type);
        Ogre::MaterialPtr material = materials.getByName(name, Ogre::RGN_DEFAULT);
        if (!material)
        {
            material = materials.create(name, Ogre::RGN_DEFAULT);
            material->getTechnique(0)->getPass(0)->setName("main");
        }
        // The passes and colours are set again on a material that is there
        // already: a suite of the same process may have read the generated
        // one, or made it by name, which the plan icon tests do not reckon with.
        Ogre::Technique* technique = material->getTechnique(0);
        const auto pass = [technique](const char* passName) {
            Ogre::Pass* found = technique->getPass(passName);
            if (!found)
            {
                found = technique->createPass();
                found->setName(passName);
            }
            return found;
        };
        pass("main")->setDiffuse(Ogre::ColourValue(0.1f * type, 0.5f, 0.5f, 0.8f));
        pass("darken")->setDiffuse(Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.4f));
    }
    for (const char* name : {"CriticalProgress2", "CriticalProgress3"})
    {
        if (!materials.resourceExists(name, Ogre::RGN_DEFAULT))
            materials.create(name, Ogre::RGN_DEFAULT);
    }
}

/** A field set of columns x rows tiles in a scene, 7.5 units apart along
    world x and z, joined to their neighbours; plan icons are made when the
    tile contents' services exist. Owns the field set. */
class TileGrid
{
public:
    TileGrid(Ogre::SceneManager* scene, int columns, int rows, int id = 1)
        : mSet(scene->getRootSceneNode()->createChildSceneNode("fieldset" + std::to_string(id)), id)
        , mColumns(columns)
        , mRows(rows)
    {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
            {
                Ogre::SceneNode* node = mSet.getNode()->createChildSceneNode(
                    "fs" + std::to_string(id) + "_field" + std::to_string(x) + "_" + std::to_string(y),
                    Ogre::Vector3(7.5f * x, 0, 7.5f * y));
                mSet.addTile(new Game::Tile(node, x, y));
            }
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x)
            {
                const int dx[4] = {1, 0, -1, 0};
                const int dy[4] = {0, 1, 0, -1};
                for (int d = 0; d < 4; ++d)
                {
                    if (Game::Tile* other = find(x + dx[d], y + dy[d]))
                        at(x, y)->setNeighbour(other, d);
                }
            }
    }

    void createPlanIcons()
    {
        for (Game::Tile* tile : mSet.getTiles())
            tile->createPlanIcon();
    }

    Game::Tile* at(int x, int y) const { return mSet.getTile(x, y); }
    Game::Tile* find(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < mColumns && y < mRows ? mSet.getTile(x, y) : nullptr;
    }
    /// The tiles at the coordinates, in the order given.
    std::vector<Game::Tile*> tiles(const std::vector<std::pair<int, int>>& coords) const
    {
        std::vector<Game::Tile*> result;
        for (const auto& c : coords)
            result.push_back(at(c.first, c.second));
        return result;
    }
    Game::FieldSet& set() { return mSet; }

private:
    Game::FieldSet mSet;
    int mColumns;
    int mRows;
};

} // namespace ContentTest
