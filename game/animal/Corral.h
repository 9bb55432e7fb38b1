#pragma once

#include "game/animal/AnimalHomeServices.h"
#include "game/content/AnimalHome.h"
#include "game/content/TileContent.h"
#include "game/core/Animable.h"

#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace Game
{
class Animal;
class CorralDoor;
class CorralFenceTile;
class CorralManger;
class CorralVisitor;
class PickableRegistry;
class Tile;
class Workplace;

/** A fenced pasture of 2, 4 or 6 tiles for cows, horses or sheep. Workers
    first build its fence (posts, planks, gates and mangers, W_BUILD_CORRAL);
    once it stands, every animal that needs care gets a W_MAINTAIN_CORRAL
    job on its own animal work (milking a cow, grooming a horse, shearing a
    sheep), and workers sent to the corral pass its gates to tend them. At
    every spring its young grow up and a pair may have a young one, as long
    as the herd is below the corral's capacity.

    It is the tile content of its plan (the listener of the plan's
    workplace), the home whose yard holds the herd (handing out free mangers
    and keeping the workers visiting) and an Animable that swings its gates
    every frame while it lives.

    States: under construction (gates and mangers hidden, fence parts
    appearing as they are built) -> built. A resize starts the construction
    over on the new tiles; the herd stays. Nothing of its own is saved: the
    fence, gates and mangers are rebuilt from the plan when it is built.
    Owned by its plan; owns its fence records, gates, mangers and visitor
    list. Main thread only. */
class Corral : public TileContent, public AnimalHome, public AnimalHomeServices, public Animable
{
public:
    /// The workers now in the corral; not owned.
    struct VisitorList
    {
        explicit VisitorList(Corral* pCorral);
        void add(CorralVisitor* pCorralVisitor);
        void remove(CorralVisitor* pCorralVisitor);

        Corral* mpCorral;
        std::list<CorralVisitor*> mCorralVisitors;
    };

    /** Makes the assignment that sends a worker into the corral to tend its
        animals, from the corral's workplace; the worker's side of the care
        registers it. */
    using AnimalWorkAssignmentMaker = std::function<WorkerAssignment*(Workplace* pCorralWorkplace)>;

    Corral();
    ~Corral() override;

    // The tile content
    TileContentType getType() const override { return TC_CORRAL; }
    bool hasAnimals() const override { return AnimalHome::hasAnimals(); }
    bool hasProductIcon() const override { return true; }
    void build(bool restored) override;
    /// The plan's tiles changed: the fence is built anew around them.
    void rebuild(int direction, bool grow) override;
    void onRemoving() override;
    void applyProperties() override {}
    void onAnimalsChanged() override;
    void onSeasonStarted(const SeasonInfo& season) override;
    bool acceptsProperties() const override;
    bool needsPropertiesChoice() const override;
    void placeWorkplaceIcons() override;
    Job* createFollowUpJob(Job* job) override;
    void addFenceParts(Job* job) override;

    // What the workplace reports
    void onWorkerArrived(Job* job, Worker* worker) override;
    void onActivityProgress(Activity* activity) override;
    void onActivityFinished(Activity* activity) override;
    void onJobCancelled(Job* job) override;
    /** The construction while it is open; otherwise, with animals, the
        care of the herd; otherwise none. */
    WorkerAssignment* createWorkerAssignment() override;

    // The home
    CorralManger* onAskForCorralManger(const Ogre::Vector2& position) override;
    void onLeaveCorralManger(CorralManger* pCorralManger) override;
    void startVisit(CorralVisitor* pCorralVisitor) override;
    void endVisit(CorralVisitor* pCorralVisitor) override;
    /** A new animal of the herd is taken into the corral's care: its job
        when it needs one. */
    void onAnimalPlaced(Animal& animal) override;

    // What the herd's goals ask of the home
    Dummy* getAnimalDummy(const Animal& animal) const override;
    void collectYardDummies(std::vector<Dummy*>& dummies) const override;
    bool isMaintenanceInProgress(const Animal& animal) const override;
    Dummy* getMaintainingWorkerDummy(const Animal& animal) const override;

    /** Swings the gates; the hub updates the corral only from a gate's
        opening until every gate stands closed again. */
    void update(float dt) override;

    // Its own
    /// The gate nearest the point (asserts "closestDoor" when there is none).
    CorralDoor* getClosestDoor(const Ogre::Vector3& position) const;
    /// As above for a point on the ground, lifted to the corral's height.
    CorralDoor* getClosestDoor(const Ogre::Vector2& position) const;
    /// The herd has reached the corral's capacity (as of the last change of the herd).
    bool isFull() const { return mFull; }
    /** Whether the herd has reached the capacity for the first animal's
        species on the corral's tiles; false without animals. A herd above
        the capacity (the corral was made smaller) is full too. */
    bool computeFull() const;
    /** Posts the animal's care job when it needs one: none for a young
        animal; grooming for a horse; shearing for a sheep (with no season
        or in spring it shows its fleece again, in summer only while not
        shorn); milking for a cow that is no bull. The season is 0 for
        spring, 1 for summer and -1 outside a season start. */
    void updateAnimalWork(Animal* animal, int season);
    /** In spring: a sire (the last male) and a dam (the female of the
        highest level, the first of equals) of a herd below its capacity
        have a young one. */
    void breedAnimals();

    /// Builds the gates and mangers of the fence records' border sides.
    void placeDoorsAndMangers();
    /// A gate between two neighbouring tiles on their common border side.
    void addDoor(Tile* a, Tile* b, int side);
    /// A manger on the tile's border side.
    void addManger(Tile* tile, int side);

    const std::vector<std::unique_ptr<CorralFenceTile>>& getFenceTiles() const { return mFenceTiles; }
    const std::vector<std::unique_ptr<CorralDoor>>& getDoors() const { return mDoors; }
    const std::vector<std::unique_ptr<CorralManger>>& getMangers() const { return mCorralMangers; }
    const std::list<CorralVisitor*>& getVisitors() const { return mpVisitors->mCorralVisitors; }

    /// How many animals the corral holds for the species at its size.
    int getCapacity(const std::string& species) const;

    /// The assignment that tends the herd (null: none is offered).
    static void setAnimalWorkAssignmentMaker(AnimalWorkAssignmentMaker maker);

protected:
    SavedContent* makeSavedKind(SavedRecordSet& records) const override;
    void takeSavedKind(const SavedContent& saved) override;

private:
    /// Deletes the fence records with their parts, the gates and the mangers.
    void destroyFence();
    /// Makes the fence records of the plan's tiles, in plan order.
    void createFenceTiles();
    /** Lets go of everything that points at the gates and mangers before
        they go: the visitors forget the gates and the herd's goals (which
        may hold a manger) are cancelled. */
    void releaseFenceUsers();
    void setFenceShown(bool shown);
    /** The young animal grows up; grown, it is moved to a free place when it
        no longer fits where it stands. */
    void growUp(Animal& animal);
    /// The manger is one of the corral's.
    bool ownsManger(const CorralManger* pCorralManger) const;
    /// Where the animal factory puts the corral's young.
    PickableRegistry* getPicking() const;
    /// A gate opens: the hub updates the corral from now on, once.
    void startSwinging();

    std::vector<std::unique_ptr<CorralFenceTile>> mFenceTiles; ///< one per plan tile, in plan order
    std::vector<std::unique_ptr<CorralDoor>> mDoors;
    std::vector<std::unique_ptr<CorralManger>> mCorralMangers;
    std::unique_ptr<VisitorList> mpVisitors;
    bool mFull = false;     ///< the herd is at its capacity
    bool mSwinging = false; ///< a gate moves: the hub updates the corral
};

} // namespace Game
