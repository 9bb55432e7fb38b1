#pragma once

#include "game/content/TileContent.h"
#include "game/work/ActivityModes.h"

#include <map>
#include <memory>
#include <string>

namespace Ogre
{
class Entity;
class SceneNode;
}

namespace Game
{
class AlphaFader;
class OrchardTree;

/** A one-tile plan on which workers dig a planting pit, plant the fruit
    tree the player chooses, prune it and pick its fruit. The orchard owns
    its tree (null until planted) and runs the job cycle of the orchard
    work types: the dig (W_BUILD_ORCHARD), the planting (W_PLANT_ORCHARD),
    the spring pruning when it lost fitness (W_MAINTAIN_ORCHARD) and the
    picking of fallen fruit (W_HARVEST_ORCHARD); picked fruit is reported
    as produce on the gameplay hub.

    States: dug (under construction) -> built, asking for a tree kind ->
    kind chosen, planting -> planted; then every year spring blossom,
    pruning when unfit, summer fruit, fruit down, harvest, and a point of
    fitness lost at the end of summer. Owned by its plan. Main thread only. */
class Orchard : public TileContent, public OrchardWork
{
public:
    /// The heap of earth beside the digger; not saved.
    class DirtPile
    {
    public:
        /// Asserts "sn != NULL".
        explicit DirtPile(Ogre::SceneNode* sn);
        ~DirtPile();
        DirtPile(const DirtPile&) = delete;
        DirtPile& operator=(const DirtPile&) = delete;

        /** Rises at most one level towards the dig's share since the pile
            started; asserts "isStarted() && mProgress <= progress - mStartProgress". */
        void update(float progress);
        /// The dig's share at which the pile started.
        void start(float progress) { mStartProgress = progress; }
        /** A dig taken up again after an abort may count its share from the
            start again: the pile keeps its level and waits for the next
            share to continue from there. */
        void resume() { mStartProgress = -1.0f; }
        float getProgress() const { return mProgress; }
        bool isStarted() const { return mStartProgress != -1.0f; }
        int getStage() const { return mStage; }
        Ogre::SceneNode* getNode() const { return mpNode; }
        Ogre::Entity* getEntity() const { return mpEntity; }

    private:
        Ogre::SceneNode* mpNode;          ///< owned, with its entity
        Ogre::Entity* mpEntity = nullptr; ///< the pile of the current level, or null
        float mProgress = 0.0f;
        float mStartProgress = -1.0f; ///< -1 until the first progress
        int mStage = 0;
    };

    Orchard();
    ~Orchard() override;

    // The tile content
    TileContentType getType() const override { return TC_ORCHARD; }
    void build(bool restored) override;
    void applyProperties() override;
    void onPropertiesRecomputed() override;
    void onSeasonStarted(const SeasonInfo& season) override;
    void onSeasonEnded(const SeasonInfo& season) override;
    void onVisibilityChanged(bool visible) override;
    bool needsPropertiesChoice() const override;
    void placeWorkplaceIcons() override;
    void updateWorkProgress(Job* job) override;
    Job* createFollowUpJob(Job* job) override;

    // What the workplace reports
    void onWorkerArrived(Job* job, Worker* worker) override;
    /// The planter's and the picker's modes work on this orchard from now on.
    void onActivityStarted(Activity* activity, Worker* worker) override;
    void bindActivityMode(Activity* activity, WorkerStateMode* mode) override;
    void onActivityProgress(Activity* activity) override;
    void onActivityFinished(Activity* activity) override;

    // What the planter's and the picker's modes ask
    Ogre::Entity* createSeedlingEntity() override;
    /// Planted, with the orchard's seedling in the pit; a second planting mark changes nothing.
    void plantOwnSeedling() override;
    std::string getFruitMaterialName() const override;

    // Its own
    void plantTree();
    /// The seedling a worker puts in the pit; asserts "mpTreeSeedlingEntity == NULL".
    void plantSeedling();
    void setPlanted() { mPlanted = true; }
    bool isPlanted() const { return mPlanted; }
    /** The kind of tree in mesh and model names: the item's name up to its
        first "_", or the whole name when it has none. Asserts "getProperties()". */
    std::string getTreeKindName() const;
    int getTreeStage() const;
    /// A scenario's orchard placed with its tree at a stage (at most 5).
    void setTreeStage(int stage);
    /// The properties' amount: the fruit of the tree's stage.
    void updateYieldAmount();
    /// The fruit is down: the harvest job.
    void requestHarvest();
    /// The tree's overgrowth from the lost fitness; asserts "mpTree".
    void applyOvergrowth();
    /// The lost share of the fitness, 0 when the orchard has none to lose.
    float getOvergrowthValue() const;
    /** The share of the maximum fitness the orchard has; good seasons start
        with at least half. An orchard without fitness has no share: 0. */
    float getFitnessRatio() const;
    const std::map<int, int>& getProduceAmounts() const;
    /// How long the fruit takes to ripen, as a factor; asserts "getProperties()".
    float getRipeningFactor() const;

    /** The application's fader: what fades after the orchard let go of it
        (the dug earth) fades there. */
    AlphaFader& getFader() const;
    OrchardTree* getTree() const { return mpTree.get(); }
    int getGrow() const { return mGrow; }
    DirtPile* getDirtPile() const { return mpDirtPile.get(); }
    Ogre::SceneNode* getHoleNode() const { return mpHoleNode; }
    Ogre::Entity* getSticks() const { return mpSticks; }
    Ogre::Entity* getSeedling() const { return mpTreeSeedlingEntity; }

protected:
    SavedContent* makeSavedKind(SavedRecordSet& records) const override;
    void takeSavedKind(const SavedContent& saved) override;

private:
    void destroySeedling();
    void destroyHole();
    void buildHarvestActivities(Job* job);

    int mGrow = 0;                       ///< good seasons since the tree last rose a stage; saved as "grow"
    std::unique_ptr<OrchardTree> mpTree; ///< null until planted; saved as "tree"
    bool mPlanted = false;               ///< a seedling is in, the tree not yet; saved as "planted"
    Ogre::Entity* mpSticks = nullptr;    ///< marks the plot while the pit is dug
    Ogre::Entity* mpTreeSeedlingEntity = nullptr;
    Ogre::SceneNode* mpSeedlingNode = nullptr;
    Ogre::SceneNode* mpHoleNode = nullptr; ///< content node name + "_hole", with the pit
    std::unique_ptr<DirtPile> mpDirtPile;  ///< only while the pit is dug
};

} // namespace Game
