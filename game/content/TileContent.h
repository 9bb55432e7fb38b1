#pragma once

#include "game/design/GameEnums.h"
#include "game/entity/WorkplaceListener.h"
#include "game/work/JobSite.h"

#include <OgreVector.h>

#include <memory>
#include <vector>

namespace Ogre
{
class Entity;
class Quaternion;
class SceneNode;
}

namespace Game
{
class CriticalProgressBar;
class SavedContent;
class SavedRecordSet;
struct SeasonInfo;
class TileContentManager;
class TileContentPlan;
class TileContentProperties;

/** The base of everything the player plans on tiles: fields, corrals,
    vegetable patches, orchards, coops, wild land and parks. A content
    stands on one plan and is the owner of the plan's workplace: the
    workplace reports its jobs and workers here, and the content answers
    with follow-up jobs and worker assignments. The base keeps whether the
    content is built, the player's choice of what it produces, its fitness
    and the critical-job bookkeeping, its scene node, the selection markers
    on its tiles, a crop content's critical progress bar and its manager.

    States: under construction (not operational) until its construction
    job finishes, then operational. Owned by its plan; owns its properties,
    node (with what is attached to it), markers and bar. It is also what
    the job factory reads of the content; the kind-specific parts of the
    jobs are provided by the kinds that have them, and any other kind
    throws QOR::Exception with the operation's name. Main thread only. */
class TileContent : public WorkplaceListener, public JobSiteContent
{
public:
    /// Fitness ceiling that critical jobs can raise a content to.
    static constexpr int kMaxFitnessCeiling = 6;

    TileContent();
    ~TileContent() override;
    TileContent(const TileContent&) = delete;
    TileContent& operator=(const TileContent&) = delete;

    // What the workplace reports
    void onJobStarted(Job* job) override;
    Job* onJobFinished(Job* job) override;
    void onWorkerAdded(int workplaceType, Worker* worker) override;
    void refreshWorkSpots() override;
    void resetWorkSpots() override;
    void onJobCritical(Job* job, bool reached) override;
    /// A regular-work assignment at the plan's workplace; null without a job or when it is full.
    WorkerAssignment* createWorkerAssignment() override;

    // The kinds' own operations
    virtual TileContentType getType() const = 0;
    virtual bool hasAnimals() const { return false; }
    /// Runs on a loaded content once its plan has its tiles back.
    virtual void buildFromTemplate() {}
    /// Whether the plan tool shows a product icon for the content.
    virtual bool hasProductIcon() const { return true; }
    /// Builds the content's scene and first job; restored after loading.
    virtual void build(bool restored) = 0;
    /// Before the content is removed.
    virtual void onRemoving() {}
    /// After the plan was resized.
    virtual void rebuild(int direction, bool grow) { (void)direction, (void)grow; }
    /// After the properties were set or cleared.
    virtual void applyProperties() {}
    virtual void onAnimalsChanged() {}
    /// After every change of the fitness.
    virtual void onPropertiesRecomputed() {}
    virtual void onSeasonStarted(const SeasonInfo& season) { (void)season; }
    virtual void onSeasonEnded(const SeasonInfo& season) { (void)season; }
    virtual void onVisibilityChanged(bool visible) { (void)visible; }
    /// Whether the content can take a properties choice at all.
    virtual bool acceptsProperties() const { return true; }
    /// Whether the query icon should ask the player for a choice now.
    virtual bool needsPropertiesChoice() const { return false; }
    /// Puts the job and query icons at the plan's corner tile.
    virtual void placeWorkplaceIcons();
    /// When a job starts.
    virtual void updateWorkProgress(Job* job) { (void)job; }
    /// The job to post after a finished one, or null.
    virtual Job* createFollowUpJob(Job* job)
    {
        (void)job;
        return nullptr;
    }
    /// A coop's clock, run by the manager once per fixed step; only coops have one.
    virtual void stepCoopClock() { notProvided("stepCoopClock"); }
    /// A field learns whether the factory turned its node (it runs along y).
    virtual void setRotated(bool rotated) { (void)rotated; }

    // What the job factory reads
    Ogre::SceneNode* getContentNode() const override { return mpNode; }
    int getFitness() const override { return mFitness; }
    int getMaxFitness() const override { return mMaxFitness; }
    void createTilthRows(Job* job, bool build) override;
    void addFenceParts(Job* job) override;
    bool isEggVisitDue() const override;
    bool hasUncutTrees() const override;
    void prepareTreeJob(Job* job) override;
    void prepareStoneJob(Job* job) override;
    bool isBigVegetable() const override;
    bool isWeedy() const override;
    Ogre::SceneNode* getSlotModelNode(int slot) const override;
    Ogre::SceneNode* getSlotNode(int slot) const override;
    int getSlotPlantCount(int slot) const override;
    bool isSlotPlantGrown(int slot, int plant) const override;
    Ogre::Vector2 getSlotPlantPosition(int slot, int plant) const override;

    // Set-up and removal
    void setPlan(TileContentPlan* plan) { mpTCPlan = plan; }
    TileContentPlan* getPlan() const { return mpTCPlan; }
    /// Builds the content on its plan and becomes the listener of the plan's workplace.
    void setup(bool restored);
    /// Before the manager removes the plan: the kind lets go, the workplace's entries go.
    void destroy();
    void onResized(int direction, bool grow);

    // The saved farm
    /// The content's record, made in the set: the base fields and the kind's own.
    SavedContent* makeSavedRecord(SavedRecordSet& records) const;
    /** Takes a checked record of the content's kind back, once the plan has
        its tiles and the content its node, before the content is built. */
    void takeSavedRecord(const SavedContent& saved);

    // State and properties
    void setState(bool operational, bool updateQueryIcon);
    bool isOperational() const { return mOperational; }
    /** Takes the properties over (null clears them). Replacing properties by
        other properties is a broken program: asserted. */
    void setProperties(TileContentProperties* props);
    TileContentProperties* getProperties() const { return mpProperties.get(); }
    /** Takes the properties of a new plan over, before the content is built:
        no event, no applyProperties. Asserts the content has none yet. */
    void adoptProperties(TileContentProperties* props);
    void onPropertiesChanged();
    bool canChangeProperties() const;
    void updateQueryIcon();
    void refreshQueryIcon();

    // Fitness
    void initFitness(int value);
    void addFitness(int n);
    void removeFitness(int n);
    void setFitness(int points);
    int getFitnessCarry() const { return mFitnessCarry; }
    /// The properties' yield factor from the fitness, weather, work and grade; nothing without properties.
    void recomputeYield();

    // Seasons and visibility
    void startSeason(const SeasonInfo& season);
    void setVisible(bool visible);

    // Links
    Ogre::SceneNode* getNode() const { return mpNode; }
    void setNode(Ogre::SceneNode* node) { mpNode = node; }
    CriticalProgressBar* getCriticalBar() const { return mpCriticalBar.get(); }
    void setCriticalBar(CriticalProgressBar* bar);
    TileContentManager* getManager() const { return mpManager; }
    void setManager(TileContentManager* manager) { mpManager = manager; }
    float getEntryWeight() const { return mEntryWeight; }
    const std::vector<Ogre::Entity*>& getSelectionMarkers() const { return mSelectionMarkers; }

    // Helpers
    /// How many tiles the content stands on (0 without a plan).
    int getTileCount() const;
    /// The scenario's farm area of the content: the field set of its first tile; -1 without tiles.
    int getAreaId() const;
    /// Levels of fence parts, dirt piles and trees run from 1 to 5.
    static bool isValidLevel(int level) { return level >= 1 && level <= 5; }
    /// A heading about the up axis along the content's edge facing the point.
    Ogre::Quaternion getHeadingTo(const Ogre::Vector2& point) const;
    /// TC_FIELD to TC_COOP.
    static bool isPlayerContentType(int type);
    static bool isCoop(const TileContent* pContent);
    /// The content keeps animals and has some now.
    static bool hasHomeAnimals(const TileContent* pContent);
    static bool isCoopWithAnimals(const TileContent* pContent);
    /// Detaches the entity, destroys it with its scene manager and clears the pointer; null is left alone.
    static void destroyOwnEntity(Ogre::Entity*& entity);

protected:
    /// Wild land: setVisible leaves it as it is.
    void setAlwaysVisible(bool always) { mAlwaysVisible = always; }
    /// The operation is not one this kind provides.
    [[noreturn]] static void notProvided(const char* operation);
    /** A job given up part way keeps the share of its tasks that was done as the next job's work
        factor; a job with no finished task, or no player's choice to keep it in, changes nothing. */
    void keepWorkShareOf(const Job& job);
    /** Each finished task of a ploughing gives back its share of the fitness
        lost (toRestore points over the job's tasks, rounded down); the
        fitness never goes down by it. */
    void restorePloughedShare(const Job& job, int toRestore);
    /// The kind's own record with its own fields, made in the set; kinds without one throw.
    virtual SavedContent* makeSavedKind(SavedRecordSet& records) const;
    /// The kind's own fields back from its record (of the kind's type, checked).
    virtual void takeSavedKind(const SavedContent& saved);

    float mEntryWeight = 1.0f; ///< the weight of the workplace entries the content makes

private:
    Ogre::Entity* createSelectionMarker();
    void detachSelectionMarkers();

    bool mOperational = false;                           ///< built
    std::unique_ptr<TileContentProperties> mpProperties; ///< the player's choice, or null
    int mFitness = 0;
    int mMaxFitness = 0;                                ///< at most 6 through critical jobs
    int mFitnessCarry = 0;                              ///< critical amount of an interrupted fitness job
    TileContentPlan* mpTCPlan = nullptr;                ///< not owned
    bool mAlwaysVisible = false;                        ///< wild land
    Ogre::SceneNode* mpNode = nullptr;                  ///< "tc_" + n; owned with what hangs on it
    std::vector<Ogre::Entity*> mSelectionMarkers;       ///< owned, one per tile once first shown
    std::unique_ptr<CriticalProgressBar> mpCriticalBar; ///< crop contents only
    TileContentManager* mpManager = nullptr;            ///< not owned
};

} // namespace Game
