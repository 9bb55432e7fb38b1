#pragma once

#include "game/content/TileContentPlan.h"
#include "game/entity/ActiveEntity.h"
#include "qor/QorSingleton.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Game
{

class AnimalVisual;
class PickableRegistry;
class Tile;

/** The preview of one free place of an animal home: a model of the home's
    species in its "ghost" look, standing beside the plan, pickable like an
    entity. Made and owned by the ghost manager. Main thread only. */
class Ghost : public ActiveEntity
{
public:
    /// Takes the visual over (asserts "mpAnimalVisual"); its models are highlighted.
    Ghost(AnimalVisual* pAnimalVisual, float radius);
    ~Ghost() override;

    /// Stands at the ground point on its height, turned about the up axis.
    void place(const Ogre::Vector3& position, const Ogre::Radian& heading);
    AnimalVisual* getVisual() const { return mpAnimalVisual.get(); }
    float getRadius() const { return mRadius; }
    Ogre::Vector3 getPosition() const;

    void onHighlightChanged() override {}
    /// The ray meets the world bounds of the shown model.
    bool intersects(const Ogre::Ray& ray) override;
    bool isHighlightable() override { return true; }
    bool isPickable() override { return true; }
    int getBindingId() override { return AB_GHOST; }
    bool highlightsSharedMaterials() override { return false; }

private:
    std::unique_ptr<AnimalVisual> mpAnimalVisual; ///< the "ghost" look of the species
    float mRadius;                                ///< the species' bounding radius
};

/** The previews of the free places of every built animal home while the
    plan or the manager tool is active: for each plan a row of ghosts along
    its edge, as many as the home has room for. The tools update each plan
    they show and clear everything when they are left; a plan that goes
    while its ghosts are shown takes them with it.

    A process-wide singleton with one static instance, there from before
    the program's entry to its end; the tools clear its ghosts before the
    scene goes. It makes ghosts through the animal factory and registers
    them for picking with the interface it is given. Main thread only. */
class GhostManager : public QOR::Singleton<GhostManager>, public TileContentPlanWatcher
{
public:
    /// The pick layer of ghosts.
    static const int kPickLayer; ///< 20
    /// The look of the species a ghost wears.
    static const char* const kGhostVariant; ///< "ghost"

    /// Watches the plans' ends while it lives (asserts no other watcher).
    GhostManager();
    /// Every ghost goes; the plans are no longer watched.
    ~GhostManager();
    GhostManager(const GhostManager&) = delete;
    GhostManager& operator=(const GhostManager&) = delete;

    /// Where ghosts become pickable (not owned); ghosts shown now stay where they are.
    void setInterface(PickableRegistry* pInterface) { mpInterface = pInterface; }

    /// A new ghost of the species' "ghost" look from the animal factory, not placed.
    Ghost* createGhost(const std::string& species) const;
    /** Makes the plan's ghosts match the free places of its home (asserts
        "pAnimalHome"): wanted total less the home's animals, never fewer
        than none, then lines them up along the plan's edge. */
    void updateGhosts(TileContentPlan* pTileContentPlan, const std::string& species, int wantedTotal);
    /// Takes every ghost out of picking and deletes it.
    void clearGhosts();
    /// The plan goes: its ghosts go with it.
    void onPlanDeleted(const TileContentPlan* pTileContentPlan) override;

    /// The plan's ghosts in their line order; null for a plan without any list.
    const std::vector<std::unique_ptr<Ghost>>* findGhosts(const TileContentPlan* pTileContentPlan) const;
    std::size_t countPlans() const { return mGhosts.size(); }

    /** Where the ghosts of a plan of these tiles stand: along the plan's
        longer run from its first border tile, 2 units before that tile's
        centre and 2 outside it, spaced by a ghost's diameter, all facing in.
        Asserts "dir != 4", "maxDir != -1" and "orthoDir != -1" for tiles
        that have no such edge. */
    static void lineUp(const std::vector<Tile*>& tiles, float radius, std::size_t count,
                       std::vector<Ogre::Vector3>& positions, Ogre::Radian& heading);

private:
    typedef std::vector<std::unique_ptr<Ghost>> GhostList;

    /// Out of picking, then deleted.
    void dropGhost(std::unique_ptr<Ghost>& ghost);
    void dropGhosts(GhostList& ghosts);
    static void lineUpGhosts(const TileContentPlan& plan, GhostList& ghosts);

    std::map<const TileContentPlan*, GhostList> mGhosts; ///< by plan, each in line order
    PickableRegistry* mpInterface = nullptr;             ///< not owned
};

} // namespace Game
