/*
 * Keeps a corral's fence, gates and mangers, its herd and its visitors in step with one another.
 * Building derives fence records from the plan's tiles, then gates and mangers from those records,
 * and lays the yard last. A rebuild destroys these objects, so it first makes visitors and animal
 * goals let go of them and takes the herd out of the yard until the new one is laid. Finished and
 * cancelled jobs change the corral's state, while season starts drive growing up, care jobs and
 * breeding. Gates receive a callback that registers the corral for frame updates, and update drops
 * the registration once no gate moves.
 */
#include "game/animal/Corral.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/Boundary.h"
#include "game/animal/Brain.h"
#include "game/animal/CorralFence.h"
#include "game/content/AnimalHomeYards.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/core/GameplayHub.h"
#include "game/core/ScenarioListener.h"
#include "game/design/GameDesignData.h"
#include "game/terrain/Dummy.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/WorkManager.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <iterator>
#include <limits>

namespace Game
{

namespace
{
/// Gate hinges, gate passages and gate yaws by side, from the middle of two tiles in the first tile's frame.
const Ogre::Vector3 kDoorHinge[4] = {Ogre::Vector3(2.95591f, 0, -0.863981f), Ogre::Vector3(0.863981f, 0, 2.95591f),
                                     Ogre::Vector3(-2.95591f, 0, 0.863981f), Ogre::Vector3(-0.863981f, 0, -2.95591f)};
// Sides are numbered 0 for +x, 1 for +z, 2 for -x and 3 for -z in the tile's frame. The tables by
// side must keep the same order.
const Ogre::Vector3 kDoorPassage[4] = {Ogre::Vector3(2.5f, 0, 0), Ogre::Vector3(0, 0, 2.5f), Ogre::Vector3(-2.5f, 0, 0),
                                       Ogre::Vector3(0, 0, -2.5f)};
const float kDoorYaw[4] = {Ogre::Math::HALF_PI, 0.0f, -Ogre::Math::HALF_PI, Ogre::Math::PI};
/// Mangers by side, from the tile's centre in its frame.
const Ogre::Vector3 kMangerOffset[4] = {Ogre::Vector3(2.5f, 0, 0), Ogre::Vector3(0, 0, 2.5f),
                                        Ogre::Vector3(-2.5f, 0, 0), Ogre::Vector3(0, 0, -2.5f)};
const float kMangerYaw[4] = {-Ogre::Math::HALF_PI, 0.0f, Ogre::Math::HALF_PI, Ogre::Math::PI};
/// A gate's passage joins paths, roads and tile nodes this near.
const int kDoorLinkKinds = NNK_PATH | NNK_ROAD | NNK_TILE;
const float kDoorLinkReach = 1.5f;
/// The seasons, and none for an animal taken into care outside a season start.
const int kCorralSpring = 0;
const int kCorralSummer = 1;
const int kCorralNoSeason = -1;
/// The species a corral keeps.
const char* const kCorralSpecies[] = {"sheep", "cow", "horse"};
/// Below any level a dam can have.
const int kNoDamLevel = -999;

// Shared by all corrals and created on first use, so it can be set before any corral exists. It is
// empty until then, which createWorkerAssignment checks.
Corral::AnimalWorkAssignmentMaker& animalWorkAssignmentMaker()
{
    static Corral::AnimalWorkAssignmentMaker sMaker;
    return sMaker;
}

bool isCorralSpecies(const std::string& species)
{
    return std::find(std::begin(kCorralSpecies), std::end(kCorralSpecies), species) != std::end(kCorralSpecies);
}
} // namespace

// --- VisitorList -----------------------------------------------------------

Corral::VisitorList::VisitorList(Corral* pCorral) : mpCorral(pCorral)
{
    QOR_ASSERT(mpCorral);
}

void Corral::VisitorList::add(CorralVisitor* pCorralVisitor)
{
    // A visitor may be listed only once; starting a second visit without ending the first trips
    // this.
    QOR_ASSERT(find(mCorralVisitors.begin(), mCorralVisitors.end(), pCorralVisitor) == mCorralVisitors.end());
    mCorralVisitors.push_back(pCorralVisitor);
}

void Corral::VisitorList::remove(CorralVisitor* pCorralVisitor)
{
    // Removing a visitor that is not listed does nothing, so ending a visit twice does no harm.
    mCorralVisitors.remove(pCorralVisitor);
}

// --- Corral ----------------------------------------------------------------

Corral::Corral() : mpVisitors(new VisitorList(this)) {}

Corral::~Corral()
{
    destroyFence();
    mpVisitors.reset();
    // The hub may already be gone at shutdown, hence the pointer test. While it lives, it must not
    // keep a pointer to a destroyed corral.
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
}

void Corral::setAnimalWorkAssignmentMaker(AnimalWorkAssignmentMaker maker)
{
    animalWorkAssignmentMaker() = std::move(maker);
}

int Corral::getCapacity(const std::string& species) const
{
    // Depends on the tile count, so a rebuild with fewer tiles can leave the herd above its
    // capacity.
    return GetMaxAnimals(species, getTileCount());
}

// --- Fence -------------------------------------------------------------------

void Corral::createFenceTiles()
{
    // Records are numbered 0, 1, 2 and so on, because the size is read before the record is added.
    // The list has to be empty beforehand, which rebuild ensures with destroyFence.
    for (Tile* tile : getPlan()->getTiles())
        mFenceTiles.emplace_back(new CorralFenceTile(tile, static_cast<int>(mFenceTiles.size())));
}

void Corral::destroyFence()
{
    // The corral owns these objects, so pointers given out by getClosestDoor and
    // onAskForCorralManger end here. Call releaseFenceUsers first if anyone may still hold one.
    mFenceTiles.clear();
    mDoors.clear();
    mCorralMangers.clear();
}

void Corral::setFenceShown(bool shown)
{
    for (const auto& door : mDoors)
        door->getNode()->setVisible(shown);
    for (const auto& manger : mCorralMangers)
        manger->getNode()->setVisible(shown);
}

void Corral::releaseFenceUsers()
{
    // Iterates over a copy, because a visitor may end its visit in the callback and so remove
    // itself from the live list.
    for (CorralVisitor* visitor : std::list<CorralVisitor*>(mpVisitors->mCorralVisitors))
        visitor->onCorralRebuilt();
    // Goals that hold a manger give it back as they are cancelled.
    std::vector<Animal*> herd;
    collectAnimals(herd, false);
    // This has to happen while the mangers still exist: onLeaveCorralManger asserts that the
    // corral owns the manger handed back.
    for (Animal* animal : herd)
        if (Brain* brain = animal->getBrain())
            brain->clearSubgoals("", false);
    // Frees whatever is still marked as taken after the goals are gone.
    for (const auto& manger : mCorralMangers)
        manger->setFree(true);
}

void Corral::placeDoorsAndMangers()
{
    // Gates sit between two neighbouring tiles that are both fenced on the same side. With three
    // such tiles in a row, the pairs 0-1 and 1-2 get a gate, but 0-2 does not, as they do not
    // touch. Mangers go on sides 1 and 3 only, one for each tile fenced there.
    for (int side = 0; side < 4; ++side)
    {
        std::vector<CorralFenceTile*> along;
        for (const auto& record : mFenceTiles)
            if (record->hasSide(side))
                along.push_back(record.get());
        for (std::size_t i = 0; i < along.size(); ++i)
        {
            Tile* a = along[i]->getTile();
            if (side == 1 || side == 3)
                addManger(a, side);
            // Starting after i visits each pair once, so no gate is placed twice on a side.
            for (std::size_t j = i + 1; j < along.size(); ++j)
            {
                Tile* b = along[j]->getTile();
                for (int n = 0; n < 4; ++n)
                    if (a->getNeighbour(n) == b)
                    {
                        addDoor(a, b, side);
                        break;
                    }
            }
        }
    }
}

void Corral::addDoor(Tile* a, Tile* b, int side)
{
    QOR_ASSERT(a && b && side >= 0 && side < 4);
    TileContentFactory& factory = TileContentFactory::single();
    Ogre::SceneManager* scene = factory.getSceneManager();
    Ogre::SceneNode* node = scene->getRootSceneNode()->createChildSceneNode(factory.appendUniqueNumber("cdoor_"));
    // The offsets are given in the first tile's frame, so they are turned with that tile before
    // being added. For an unturned tile with the middle at (10, 0, 4), side 0 puts the passage at
    // (12.5, 0, 4).
    const Ogre::Vector3 mid = (a->getNode()->_getDerivedPosition() + b->getNode()->_getDerivedPosition()) * 0.5f;
    const Ogre::Quaternion turn = a->getNode()->_getDerivedOrientation();

    const Ogre::Vector3 passage = mid + turn * kDoorPassage[side];
    std::unique_ptr<NavNode> navNode(new NavNode(Ogre::Vector2(passage.x, passage.z), NNK_ENTRANCE));
    // The number of links made decides below whether the passage can serve as an entrance.
    const int links = Terrain::single().getNavGraph().connectNode(navNode.get(), kDoorLinkKinds, kDoorLinkReach);

    node->setPosition(mid + turn * kDoorHinge[side]);
    node->setOrientation(turn);
    node->yaw(Ogre::Radian(kDoorYaw[side]), Ogre::Node::TS_LOCAL);
    factory.addCorralDoors(node);
    // The callback captures this corral, so a gate must not outlive it; the destructor clears the
    // gates first.
    mDoors.emplace_back(new CorralDoor(node, side, kDoorYaw[side], [this] { startSwinging(); }));
    // Hidden until the corral is operational: build shows the fence at once if it already is, and
    // createFollowUpJob does so when the building job ends.
    node->setVisible(false);

    // A passage with no path, road or tile node in reach gives the workplace no entry, though the
    // gate itself stays. The entry takes over the node through release; otherwise the node is
    // unlinked and then freed on return.
    if (links > 0)
    {
        const Ogre::Quaternion facing =
            node->_getDerivedOrientation() * Ogre::Quaternion(Ogre::Radian(Ogre::Math::HALF_PI), Ogre::Vector3::UNIT_Y);
        getPlan()->getWorkplace()->addEntry(new Entry(navNode.release(), facing, mEntryWeight, Ogre::Vector2::ZERO));
    }
    else
        navNode->unlinkAll();
}

void Corral::addManger(Tile* tile, int side)
{
    QOR_ASSERT(tile && side >= 0 && side < 4);
    TileContentFactory& factory = TileContentFactory::single();
    Ogre::SceneNode* node =
        factory.getSceneManager()->getRootSceneNode()->createChildSceneNode(factory.appendUniqueNumber("manger_"));
    const Ogre::Quaternion turn = tile->getNode()->_getDerivedOrientation();
    node->setPosition(tile->getNode()->_getDerivedPosition() + turn * kMangerOffset[side]);
    node->setOrientation(turn);
    node->yaw(Ogre::Radian(kMangerYaw[side]), Ogre::Node::TS_LOCAL);
    factory.addFenceManger(node);
    mCorralMangers.emplace_back(new CorralManger(node, side));
    node->setVisible(false);
}

// The job may be null: build passes none for a corral that is already finished.
void Corral::addFenceParts(Job* job)
{
    for (const auto& record : mFenceTiles)
    {
        record->addParts(job);
        record->refreshModels();
    }
}

// --- The tile content ------------------------------------------------------------

void Corral::build(bool restored)
{
    (void)restored;
    // The order matters: gates and mangers are worked out from the fence records, and
    // setFenceShown only reaches those that exist by then.
    createFenceTiles();
    placeDoorsAndMangers();
    setFenceShown(isOperational());
    // A corral still under construction takes its fence parts back from the running building job,
    // while a finished one gets them without a job.
    Job* job = getPlan()->getWorkplace()->getJob();
    if (job && job->getWorkType() == W_BUILD_CORRAL)
        for (const auto& record : mFenceTiles)
            record->restoreParts(job);
    if (isOperational())
        addFenceParts(nullptr);
    buildCorralYard(this);
}

void Corral::rebuild(int direction, bool grow)
{
    (void)direction, (void)grow;
    // Out of operation until the new building job ends and createFollowUpJob switches it back on.
    setState(false, true);
    Workplace* workplace = getPlan()->getWorkplace();
    if (workplace->getJob())
        workplace->removeJob();

    // The herd stays: out of the yard while it is laid out anew, then back in.
    releaseFenceUsers();
    // The list is kept for the whole rebuild, since the same animals are put into the new yard at
    // the end.
    std::vector<Animal*> herd;
    collectAnimals(herd, false);
    AnimalYard* yard = herd.empty() ? nullptr : getAnimalYard();
    for (Animal* animal : herd)
        yard->removeAnimal(animal);

    destroyFence();
    // The old gates' entries must go before placeDoorsAndMangers adds the new ones, or the new
    // ones would be removed with them.
    workplace->removeEntries();
    createFenceTiles();
    placeDoorsAndMangers();
    JobFactory::single().createBuildJob(getPlan());
    buildCorralYard(this);

    // Asked for again, because buildCorralYard has laid the yard anew and the earlier pointer may
    // no longer hold.
    yard = herd.empty() ? nullptr : getAnimalYard();
    for (Animal* animal : herd)
    {
        Ogre::Vector2 at = animal->getPosition();
        // An animal that still fits inside the new fence stays where it was. Otherwise two
        // searches for a free position are tried, and the first tile's centre is the last resort,
        // so each animal ends up with a position.
        if (!isInsideBoundary(*yard->getBoundary(), at, animal->getRadius()) &&
            !animal->findFreePosition(&at, yard, false) && !animal->findFreePosition(&at, yard, true))
            at = getTileCenters().front();
        yard->addAnimal(animal);
        animal->set3DPosition(Ogre::Vector3(at.x, getHeight(), at.y));
        animal->placeDummy();
    }
}

void Corral::onRemoving()
{
    removeYard();
}

bool Corral::acceptsProperties() const
{
    // Properties may change only while the corral is empty.
    return !hasAnimals();
}

bool Corral::needsPropertiesChoice() const
{
    return isOperational() && !hasAnimals();
}

void Corral::placeWorkplaceIcons()
{
    TileContent::placeWorkplaceIcons();
    getPlan()->getWorkplace()->placeQueryIcon(getPlan()->getContentPosition(), getPlan()->getContentOrientation());
}

Job* Corral::createFollowUpJob(Job* job)
{
    QOR_ASSERT(job != NULL);
    // Finishing the building job opens the corral, shows its gates and mangers and awards points.
    // Finishing maintenance only ends the busy state. Neither leads to another job, so the result
    // is null in every case.
    switch (job->getWorkType())
    {
    case W_BUILD_CORRAL:
        setFenceShown(true);
        setState(true, true);
        GameplayHub::single().firePointsEarned(job->getRankPoints(), getPlan()->getContentPosition());
        break;
    case W_MAINTAIN_CORRAL:
        setBusy(false);
        break;
    default:
        break;
    }
    return nullptr;
}

void Corral::onWorkerArrived(Job*, Worker*) {}

void Corral::onActivityProgress(Activity* activity)
{
    // Activities of other kinds of work, such as maintenance, must not advance the fence.
    const Job* job = getPlan()->getWorkplace()->getJob();
    if (!job || job->getWorkType() != W_BUILD_CORRAL)
        return;
    for (const auto& record : mFenceTiles)
        record->onActivityProgress(activity);
}

void Corral::onActivityFinished(Activity* activity)
{
    const Job* job = getPlan()->getWorkplace()->getJob();
    if (!job || job->getWorkType() != W_BUILD_CORRAL)
        return;
    for (const auto& record : mFenceTiles)
        record->onActivityFinished(activity);
}

void Corral::onJobCancelled(Job* job)
{
    if (!job)
        return;
    // A cancelled job never reaches createFollowUpJob, so the busy state has to be ended here as
    // well.
    if (job->getWorkType() == W_MAINTAIN_CORRAL)
        setBusy(false);
    // The fence parts forget the activities that go with the job.
    if (job->getWorkType() == W_BUILD_CORRAL)
        for (const auto& record : mFenceTiles)
            record->forgetActivities();
}

WorkerAssignment* Corral::createWorkerAssignment()
{
    Workplace* workplace = getPlan()->getWorkplace();
    // An open job with room for another worker comes first. With no job, or a full one, the worker
    // is sent to care for the animals, and with no animals either there is nothing to assign.
    if (workplace->getJob() && !workplace->isFull())
        return TileContent::createWorkerAssignment();
    if (!hasAnimals())
        return nullptr;
    const AnimalWorkAssignmentMaker& maker = animalWorkAssignmentMaker();
    if (!maker)
    {
        QOR::logMessage(QOR::classChannel<Corral>(), "No care of corral animals to send a worker to", QOR::LL_WARNING);
        return nullptr;
    }
    return maker(workplace);
}

// --- The herd ------------------------------------------------------------------

void Corral::onAnimalsChanged()
{
    // Icons share one offset and orientation across the herd: the offset is scaled by the first
    // animal's radius, or its dummy's if it uses one, and the orientation comes from the first
    // tile. Without a manager the offset is zero.
    if (hasAnimals())
    {
        std::vector<Animal*> herd;
        collectAnimals(herd, false);
        const Animal* first = herd.front();
        const float radius = first->usesDummy() ? first->getDummy()->getRadius() : first->getRadius();
        const Ogre::Vector3 offset = getManager() ? getManager()->getIconDirection() * radius : Ogre::Vector3::ZERO;
        const Ogre::Quaternion turn = getPlan()->getTiles().front()->getNode()->_getDerivedOrientation();
        for (Animal* animal : herd)
            if (AnimalWork* work = animal->getAnimalWork())
            {
                work->orientIcon(turn);
                work->setIconOffset(offset);
            }
    }
    // Updated before the event is fired, so that listeners asking the corral find the new state.
    mFull = computeFull();
    GameplayHub::single().fireCorralPopulationChanged(this);
}

bool Corral::computeFull() const
{
    std::string species;
    if (!hasAnimals() || !getSpeciesName(species))
        return false;
    // At least, not exactly: a corral made smaller may hold more animals than its capacity. An
    // empty corral, or one without a species name, is not full.
    return getAnimalCount() >= getCapacity(species);
}

void Corral::onSeasonStarted(const SeasonInfo& season)
{
    std::vector<Animal*> herd;
    collectAnimals(herd, true);
    // The order within a spring matters. Animals grow up before updateAnimalWork, which skips
    // young ones, so they get their job in the same pass. Breeding comes last, so a newborn stays
    // young until the following spring.
    for (Animal* animal : herd)
    {
        if (Brain* brain = animal->getBrain())
            brain->restart();
        if (season.season == kCorralSpring && animal->isYoung())
            growUp(*animal);
        updateAnimalWork(animal, season.season);
    }
    if (season.season == kCorralSpring)
        breedAnimals();
}

void Corral::growUp(Animal& animal)
{
    // Set before the radius is read, as the test below is about the grown animal's size.
    animal.setYoung(false);
    // A young one by the fence may not fit there grown: it would stay stuck in the fence.
    const AnimalYard* yard = getAnimalYard();
    Ogre::Vector2 at = animal.getPosition();
    if (isInsideBoundary(*yard->getBoundary(), at, animal.getRadius()))
        return;
    // If neither search finds room, the animal stays where it is.
    if (!animal.findFreePosition(&at, yard, false) && !animal.findFreePosition(&at, yard, true))
        return;
    animal.set3DPosition(Ogre::Vector3(at.x, getHeight(), at.y));
    animal.placeDummy();
}

void Corral::onAnimalPlaced(Animal& animal)
{
    // With no season given, a sheep is treated as in spring: it gets its job and its first model.
    updateAnimalWork(&animal, kCorralNoSeason);
}

void Corral::updateAnimalWork(Animal* animal, int season)
{
    QOR_ASSERT(animal);
    const AnimalTraits* traits = animal->getTraits();
    AnimalWork* work = animal->getAnimalWork();
    // Young animals have no work yet, whatever their species.
    if (!traits || !work || animal->isYoung())
        return;
    if (traits->species == "horse")
        work->ensureJob();
    else if (traits->species == "sheep")
    {
        // In spring a sheep goes back to its first model and gets a job. In summer it gets one
        // only if the first model is still showing. The other seasons add nothing.
        if (season == kCorralNoSeason || season == kCorralSpring)
        {
            work->ensureJob();
            animal->useFirstModel();
        }
        else if (season == kCorralSummer && animal->isFirstModelActive())
            work->ensureJob();
    }
    else if (traits->species == "cow")
    {
        // Only cows whose sex flag is false get a job; breedAnimals takes the same flag, when
        // true, as marking a sire.
        if (!traits->sex)
            work->ensureJob();
    }
}

// Adds at most one young animal per call. It needs a sire, a dam and room below the capacity, and
// the first animal's species stands for the whole herd.
void Corral::breedAnimals()
{
    std::vector<Animal*> herd;
    collectAnimals(herd, true);
    if (herd.size() < 2)
        return;
    const std::string species = herd.front()->getTraits()->species;
    if (!isCorralSpecies(species))
        return;
    // A herd at or above its capacity (a corral made smaller keeps its herd) has no young.
    if (static_cast<int>(herd.size()) >= getCapacity(species))
        return;

    const Animal* sire = nullptr;
    const Animal* dam = nullptr;
    int damLevel = kNoDamLevel;
    // The sire is the last one found. The dam is the one with the highest level, and the first
    // wins a tie: with dams of levels 2, 5 and 5, the second is chosen. kNoDamLevel lets even a
    // very low level count.
    for (const Animal* animal : herd)
    {
        const AnimalTraits* traits = animal->getTraits();
        if (traits->sex)
            sire = animal;
        else if (traits->level > damLevel)
        {
            dam = animal;
            damLevel = traits->level;
        }
    }
    if (!sire || !dam)
        return;

    const int sireLevel = sire->getTraits()->level;
    // The young one's kind combines the herd's species with the dam's variant; the sire
    // contributes only to the level.
    Animal* young =
        AnimalFactory::single().createYoung(getPicking(), getPlan(), species + "_" + dam->getTraits()->variant);
    if (!young)
        return;
    young->setYoung(true);
    young->getTraits()->sex = false;
    // The average of both levels with halves rounded up: 2 and 5 give 3.5 and so 4, while 2 and 4
    // give 3.
    young->getTraits()->level = static_cast<int>((sireLevel + damLevel) * 0.5f + 0.5f);
}

PickableRegistry* Corral::getPicking() const
{
    const WorkManager* manager = getPlan()->getWorkplace()->getManager();
    // Without a work manager there is no registry to pass on, and createYoung receives null.
    return manager ? manager->getPicking() : nullptr;
}

// --- The home ------------------------------------------------------------------

CorralManger* Corral::onAskForCorralManger(const Ogre::Vector2& position)
{
    // Picks the nearest free manger and marks it taken before returning, so that the next animal
    // to ask gets another one. With mangers at distances 1 (taken), 3 and 5, the one at 3 is
    // chosen. Returns null when none is free. The caller gives it back through
    // onLeaveCorralManger.
    CorralManger* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const auto& entry : mCorralMangers)
    {
        CorralManger* pCorralManger = entry.get();
        QOR_ASSERT(pCorralManger);
        if (!pCorralManger->isFree())
            continue;
        const float distance = pCorralManger->getPosition().distance(position);
        if (distance < best)
        {
            best = distance;
            nearest = pCorralManger;
        }
    }
    if (nearest)
        nearest->setFree(false);
    return nearest;
}

void Corral::onLeaveCorralManger(CorralManger* pCorralManger)
{
    QOR_ASSERT(pCorralManger);
    // Compares addresses only. A manger kept from before a rebuild would trip this, which is why
    // goals are cleared before the fence is destroyed.
    QOR_ASSERT(ownsManger(pCorralManger));
    pCorralManger->setFree(true);
}

bool Corral::ownsManger(const CorralManger* pCorralManger) const
{
    return std::any_of(
        mCorralMangers.begin(), mCorralMangers.end(),
        [pCorralManger](const std::unique_ptr<CorralManger>& own) { return own.get() == pCorralManger; });
}

void Corral::startVisit(CorralVisitor* pCorralVisitor)
{
    QOR_ASSERT(pCorralVisitor);
    // Listed before the callback, so the visitor already counts as present and may even end its
    // visit from inside it.
    mpVisitors->add(pCorralVisitor);
    pCorralVisitor->onVisitStarted(this);
}

void Corral::endVisit(CorralVisitor* pCorralVisitor)
{
    QOR_ASSERT(pCorralVisitor);
    mpVisitors->remove(pCorralVisitor);
}

void Corral::update(float dt)
{
    bool moving = false;
    for (const auto& door : mDoors)
    {
        // Each gate is updated first and asked afterwards, so one that comes to rest in this frame
        // no longer keeps the corral registered.
        door->update(dt);
        moving = moving || door->isMoving();
    }
    // A closed gate's update does nothing: a large farm's still corrals are not walked every frame.
    if (!moving)
    {
        GameplayHub::single().removeAnimable(this);
        mSwinging = false;
    }
}

void Corral::startSwinging()
{
    // Several gates may start while the corral is already registered; the flag keeps it to one
    // registration until update clears it.
    if (mSwinging)
        return;
    GameplayHub::single().addAnimable(this);
    mSwinging = true;
}

CorralDoor* Corral::getClosestDoor(const Ogre::Vector3& position) const
{
    CorralDoor* closestDoor = nullptr;
    float best = std::numeric_limits<float>::max();
    // Squared distances order the gates just as well as plain ones. At least one gate must exist,
    // or the assertion below trips.
    for (const auto& door : mDoors)
    {
        const float distance = door->getPosition().squaredDistance(position);
        if (distance < best)
        {
            best = distance;
            closestDoor = door.get();
        }
    }
    QOR_ASSERT(closestDoor);
    return closestDoor;
}

CorralDoor* Corral::getClosestDoor(const Ogre::Vector2& position) const
{
    // The flat position's y is the world's z. The height falls back to 0 until the corral has one.
    return getClosestDoor(Ogre::Vector3(position.x, isHeightSet() ? getHeight() : 0.0f, position.y));
}

// --- What the herd's goals ask -----------------------------------------------------

Dummy* Corral::getAnimalDummy(const Animal& animal) const
{
    return animal.usesDummy() ? animal.getDummy() : nullptr;
}

void Corral::collectYardDummies(std::vector<Dummy*>& dummies) const
{
    // Appends to the list without clearing it. Where there are no yards, or none for this corral,
    // only the visitors' workers are added, and a visitor without a worker dummy is skipped.
    if (AnimalHomeYards* yards = AnimalHome::getYards())
        if (const AnimalYard* yard = yards->findYard(*this))
            dummies.insert(dummies.end(), yard->getDummies().begin(), yard->getDummies().end());
    for (CorralVisitor* visitor : mpVisitors->mCorralVisitors)
        if (Dummy* dummy = visitor->getWorkerDummy())
            dummies.push_back(dummy);
}

bool Corral::isMaintenanceInProgress(const Animal& animal) const
{
    const AnimalWork* work = animal.getAnimalWork();
    // An animal without work counts as not being cared for.
    return work && work->isInProgress();
}

Dummy* Corral::getMaintainingWorkerDummy(const Animal& animal) const
{
    const AnimalWork* work = animal.getAnimalWork();
    return work ? work->getWorkerDummy() : nullptr;
}

} // namespace Game
