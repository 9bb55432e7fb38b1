#pragma once

#include "game/content/AnimalHome.h"
#include "game/content/TileContent.h"
#include "game/core/Animable.h"
#include "game/design/GameRules.h"
#include "game/work/ActivityModes.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>
#include <string>

namespace Ogre
{
class Entity;
class SceneNode;
}

namespace Game
{
class ContentTypeInfo;
class PickableRegistry;

/** A one-tile hen house with its yard of poultry. Workers build it in seven
    stages (W_BUILD_COOP) and then tend it (W_MAINTAIN_COOP): each visit
    feeds the flock and, once it was fed before, collects the eggs laid
    since, every whole egg reported to the gameplay hub as produce. The coop
    counts care ticks of ten seconds of farm time while it has a flock
    chosen and posts the next visit itself once the flock went hungry.

    It is the tile content of its plan (so the listener of the plan's
    workplace), an Animable on the gameplay hub for as long as it lives
    (the door swings each frame; still, it sleeps out of the hub's walk),
    and the animal home of its flock, whose
    yard the yard manager keeps and which answers the hens' questions about
    the ladder and the fence. The keeper's eggs mode reads the count of
    egg activities started through it, bound as each activity starts.

    States: under construction (stage 1, each finished "coop_build" raises
    the stage) -> built (stage 7, ground and door shown, flock visible).
    The care cycle: a maintenance job comes with a season start, new
    properties, or hunger reaching the limit while the workplace has no
    job; the first visit after a feeding was cleared only feeds, later
    visits collect the eggs and feed. The door: closed -> opening -> open
    -> closing -> closed, moved by the keeper's animation events.

    Owned by its plan; owns its stage, door and egg models and nodes.
    Made through the tile-content factory while a CoopKind is registered.
    Main thread only. */
class Coop : public TileContent, public Animable, public AnimalHome, public EggActivitySource
{
public:
    /// The door's swing.
    enum DoorState
    {
        DS_CLOSED = 0,
        DS_OPENING = 1,
        DS_OPEN = 2,
        DS_CLOSING = 3,
    };

    /// Tags of the maintenance activities found again by tag.
    static constexpr int kFeedTag = 1;
    static constexpr int kEggTag = 10;
    /// The last construction stage: the coop stands.
    static constexpr int kBuiltStage = 7;
    /// Care ticks without a visit after which the coop asks for one.
    static constexpr int kHungerLimit = 20;
    /// Places in the coop the hens of a new flock may walk into.
    static constexpr int kCoopPlaces = 3;

    /** Registers with the gameplay hub. The flock's animals become
        pickable through the interface (not owned; it outlives the coop). */
    explicit Coop(PickableRegistry* pInterface);
    /// Leaves the gameplay hub; the models and nodes go.
    ~Coop() override;

    // The tile content
    TileContentType getType() const override { return TC_COOP; }
    bool hasAnimals() const override;
    bool hasProductIcon() const override { return false; }
    /** Entries round the coop, the door and egg nodes, the yard, the
        models of the stage and the flock of the chosen properties. */
    void build(bool restored) override;
    /// The yard and its animals go.
    void onRemoving() override;
    void applyProperties() override;
    void onSeasonStarted(const SeasonInfo& season) override;
    /// Only an empty coop takes a new flock.
    bool acceptsProperties() const override;
    bool needsPropertiesChoice() const override;
    void placeWorkplaceIcons() override;
    Job* createFollowUpJob(Job* job) override;
    /// The care clock's fixed step, through the game rules.
    void stepCoopClock() override;

    // What the workplace reports
    void onWorkerArrived(Job* job, Worker* worker) override;
    void onWorkerEntered(Job* job, Worker* worker) override;
    void onActivityStarted(Activity* activity, Worker* worker) override;
    void onActivityProgress(Activity* activity) override;
    void onActivityFinished(Activity* activity) override;
    void onActivityAnimEvent(Activity* activity, const std::string& name, const std::string& argument) override;
    void onJobCancelled(Job* job) override;

    // What the hens ask of their home
    Ogre::Quaternion getCoopLadderOrientation() const override;
    Ogre::Vector2 getCoopLadderPosition() const override;
    Ogre::Quaternion getCoopFenceOrientation() const override;
    /// A point on the fence beside the ladder, a little different at each call.
    Ogre::Vector2 getCoopFencePosition() const override;
    /// The animal factory filled the yard with a flock of the kind.
    void setRememberedContentType(const ContentTypeInfo* pContentType) override;

    /// Swings the door.
    void update(float dt) override;

    // Its own
    /// Shows the model and shadow of the construction stage.
    void setStage(int stage);
    /** A new flock of the properties' kind in the yard (nothing without
        properties); with chicks the last five are chicks. */
    void addFlock(bool withChicks);
    /// Ten seconds of care passed: the flock grows hungrier, and asks for its keeper.
    void onCareTick();
    /// "coop_eggs_ok" and "coop_eggs_end" activities started since the visit was prepared.
    int getEggActivitiesStarted() const override { return mEggActivitiesStarted; }

    /// The saved state a loaded coop comes back with, before it is built.
    void restoreState(int hunger, int stage, int eggs);
    int getHunger() const { return mHunger; }
    int getStage() const { return mStage; }
    int getEggs() const { return mEggs; }
    /// A scenario's coop lays this many eggs per visit; 0 rolls them.
    void setFixedEggs(int eggs) { mFixedEggs = eggs; }
    int getFixedEggs() const { return mFixedEggs; }
    bool isFed() const { return mFed; }
    bool isEggVisitDue() const override { return mFed; }
    CoopTimer& getCareTimer() { return mCareTimer; }
    DoorState getDoorState() const { return mDoorState; }
    Ogre::SceneNode* getDoorNode() const { return mpDoorNode; }
    Ogre::SceneNode* getEggNode() const { return mpEggNode; }
    Ogre::Entity* getStageEntity() const { return mpStageEntity; }
    Ogre::Entity* getStageShadowEntity() const { return mpStageShadowEntity; }
    /// The kind of the flock in the yard; null once the yard was emptied.
    const ContentTypeInfo* getFlockItem() const { return mpFlockItem; }

    /// Where the door hangs and how it rests, in the coop node's frame.
    static const Ogre::Vector3 kDoorPosition;
    static const Ogre::Quaternion kDoorRestOrientation;

protected:
    SavedContent* makeSavedKind(SavedRecordSet& records) const override;
    void takeSavedKind(const SavedContent& saved) override;

private:
    void buildEntries();
    void makeDoorNode();
    void makeEggNode();
    /// A saved maintenance job stays on the workplace with its activities; the egg counts follow it.
    void adoptLoadedMaintenance(const Job& job);
    void showBuilt();
    /// The flock goes; the kind is forgotten.
    void clearFlock();
    void prepareMaintenance(Job* job, Worker* worker);
    /// The spot the keeper collects eggs from.
    void makeEggSpot(Ogre::Vector2& position, Ogre::Vector2& direction) const;
    /// The feeding spot faces the flock; without a flock it keeps its direction.
    void aimFeedingAtFlock(Job* job);
    void destroyStageModels();

    int mHunger = 0;                       ///< care ticks since the last visit ended; saved as "hunger"
    int mStage = 1;                        ///< construction stage shown, 7 when built; saved as "stage"
    int mEggs = 0;                         ///< whole eggs of the visit still to collect; saved as "eggs"
    int mFixedEggs = 0;                    ///< eggs per visit set by the scenario; 0 rolls them
    int mEggActivitiesStarted = 0;         ///< egg and end activities started since the visit was prepared
    bool mAttractorPlaced = false;         ///< the feeder drew the flock on this visit
    bool mFed = false;                     ///< a feeding finished since the last preparation
    Ogre::Entity* mpStageEntity = nullptr; ///< on the content node
    Ogre::Entity* mpStageShadowEntity = nullptr;
    Ogre::Entity* mpGroundEntity = nullptr; ///< on the content node once built
    Ogre::Entity* mpDoorEntity = nullptr;
    Ogre::SceneNode* mpDoorNode = nullptr; ///< content node name + "_door"
    Ogre::Entity* mpEggEntity = nullptr;
    Ogre::SceneNode* mpEggNode = nullptr;         ///< under the scene root, carried in the keeper's hands
    CoopTimer mCareTimer;                         ///< towards the next care tick
    float mDoorTime = 0.0f;                       ///< seconds since the door began its swing
    const ContentTypeInfo* mpFlockItem = nullptr; ///< the kind of the flock in the yard
    DoorState mDoorState = DS_CLOSED;
    PickableRegistry* mpInterface; ///< where the flock becomes pickable; not owned
};

} // namespace Game

namespace GameRules
{
/** The coop's fixed step: while it has a flock chosen, every ten seconds
    of steps its care tick runs; while it is fed the clock draws twice at
    each reset, as the plain rule says. */
void updateCoopTimer(Game::Coop& coop);
} // namespace GameRules
