/*
 * Turns the events of a coop's workplace into models, flock and egg counts. build() sets up
 * entries, nodes, yard and stage, and later calls rely on these. For a maintenance visit, arrival
 * creates the chain of activities, entry marks the flock busy, and the activity events move the
 * door, show the egg and report produce; createFollowUpJob or onJobCancelled ends the busy state.
 * mFed links one visit to the next: finishing a feeding sets it, and the next preparation reads it
 * to decide whether eggs are collected, then clears it. The door runs separately, from animation
 * events through update().
 */
#include "game/animal/Coop.h"

#include "game/animal/Affector.h"
#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalYard.h"
#include "game/content/AnimalHomeYards.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/OgreUtils.h"
#include "game/core/ScenarioListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterRules.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/ActivityModes.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorRandom.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Game
{

namespace
{
/// The entries stand on a circle round the coop, leaving out the side of its door.
const int kCoopEntryCount = 10;
const float kCoopEntryRadius = 2.0f;
// 117 degrees. The entries share the remaining 243 degrees in steps of 24.3, so the last of the
// ten stands at 335.7 and the arc from there through 0 to 117 stays free.
const float kCoopEntryFirstAngle = 1.3f * Ogre::Math::HALF_PI;
const int kCoopEntryKinds = NNK_PATH | NNK_ROAD | NNK_TILE;
const float kCoopEntryReach = 4.0f;

/// The door swings open by up to this yaw, squared in time.
const float kDoorSwingRadians = -1.4f;
const float kDoorOpeningSeconds = 0.43f;
const float kDoorClosingSeconds = 0.33f;
/// While eggs are collected the door moves slowly.
const float kDoorEggSeconds = 0.63f;

/// The nest the eggs are taken from, in the coop node's frame, and the keeper's turn there.
const Ogre::Vector2 kEggSpotLocal(0.512f, 1.216f);
const Ogre::Degree kEggSpotTurn(66.422f);
/// Where the egg lies in the keeper's hands, in his figure's model space.
const Ogre::Vector3 kEggInHands(0.038f, 0.508f, 1.349f);

/// The feeder draws the flock for a while.
const float kFeederRadius = 3.0f;
const float kFeederSeconds = 10.1f;

/// The hens' ladder and the fence beside it, in the tile's frame.
const Ogre::Vector3 kLadderOffset(0.563f, 0.0f, 0.282f);
// Ogre quaternions take w first, so this is a half turn about a horizontal axis, not a yaw.
const Ogre::Quaternion kLadderTurn(0.0f, 0.34f, 0.0f, 0.94f);
const float kFenceDistance = 1.27f;
const float kFenceBackMin = 0.9f;
const float kFenceBackMax = 1.05f;

/// Each keeper rolls three dice of 0..2 for the eggs of a visit.
const int kEggDice = 3;
const int kEggDieMax = 2;

// Compared with the season number in onSeasonStarted: only a flock made at the start of this
// season comes with chicks.
const int kSpring = 0;

// Drops the height; the world's z becomes the second ground coordinate, so (3, 1, 5) gives (3, 5).
Ogre::Vector2 groundOf(const Ogre::Vector3& point)
{
    return Ogre::Vector2(point.x, point.z);
}

// The tile whose node serves as the frame for the entries, the ladder and the fence. The plan must
// exist and hold at least one tile.
Tile* firstTileOf(const TileContent& content)
{
    QOR_ASSERT(content.getPlan() != NULL);
    const std::vector<Tile*>& tiles = content.getPlan()->getTiles();
    QOR_ASSERT(!tiles.empty());
    return tiles.front();
}

// Accepts null, so an activity without an owning job can be passed on from jobOf and counts as no
// maintenance.
bool isMaintenance(const Job* job)
{
    return job && job->getWorkType() == W_MAINTAIN_COOP;
}

const Job* jobOf(const Activity* activity)
{
    QOR_ASSERT(activity != NULL);
    return activity->getOwner();
}

/// A new activity of the named type with one spot, added to the job after the prerequisite (null: none).
Activity* addCoopActivity(Job* job, const char* type, int tag, const Ogre::Vector2& position,
                          const Ogre::Vector2& direction, Activity* prerequisite)
{
    std::unique_ptr<Activity> activity(new Activity(GameDesignData::single().getActivityType(type)));
    activity->addSpot(new ActivitySpot(position, direction));
    activity->setTag(tag);
    activity->addPrerequisite(prerequisite);
    // The local pointer lets go only after the job has taken the activity, so an exception thrown
    // before that still deletes it. The returned pointer is for chaining prerequisites; the job
    // owns the object.
    job->addActivity(activity.get());
    return activity.release();
}

bool isTypeNamed(const Activity* activity, const char* name)
{
    // An activity without type info matches no name.
    return activity->getInfo() && activity->getInfo()->name == name;
}
} // namespace

const Ogre::Vector3 Coop::kDoorPosition(1.66149f, 1.25426f, 0.963594f);
const Ogre::Quaternion Coop::kDoorRestOrientation(-0.321068f, 0.0038328f, 0.945509f, -0.0539703f);

Coop::Coop(PickableRegistry* pInterface) : mpInterface(pInterface)
{
    GameplayHub::single().addAnimable(this);
}

Coop::~Coop()
{
    GameplayHub::single().removeAnimable(this);
    // A farm torn down deletes its contents without removing them: the yard
    // must not outlive its home, or a later home could be given it.
    onRemoving();
    // The models go before the nodes they are attached to. The egg node hangs under the scene
    // root, not under the content node, so it has to be destroyed explicitly here.
    destroyStageModels();
    destroyOwnEntity(mpGroundEntity);
    destroyOwnEntity(mpDoorEntity);
    if (mpDoorNode)
        mpDoorNode->getCreator()->destroySceneNode(mpDoorNode);
    destroyOwnEntity(mpEggEntity);
    if (mpEggNode)
        mpEggNode->getCreator()->destroySceneNode(mpEggNode);
}

// --- The tile content -------------------------------------------------------

bool Coop::hasAnimals() const
{
    // Named explicitly so that the tile content's question is answered by the animal home's yard.
    return AnimalHome::hasAnimals();
}

// The order matters. The door node and the yard must exist before showBuilt() reveals the door and
// the flock, showBuilt() raises mStage before setStage() picks the model, and addFlock() needs the
// yard to put the animals in.
void Coop::build(bool restored)
{
    (void)restored;
    buildEntries();
    makeDoorNode();
    makeEggNode();
    if (Job* job = getPlan()->getWorkplace()->getJob())
    {
        // A job of another kind, such as construction, has no egg counts to recover.
        if (isMaintenance(job))
            adoptLoadedMaintenance(*job);
    }
    buildCoopYard(this);
    if (isOperational())
        showBuilt();
    setStage(mStage);
    if (getProperties())
    {
        addFlock(true);
        refreshQueryIcon();
    }
}

void Coop::buildEntries()
{
    const Tile* tile = firstTileOf(*this);
    const Ogre::SceneNode* tileNode = tile->getNode();
    NavGraph& graph = Terrain::single().getNavGraph();
    Workplace* workplace = getPlan()->getWorkplace();
    // Carries the tile's world position, so the points below are world points and can be joined to
    // the navigation graph.
    const Ogre::Matrix4& transform = tileNode->_getFullTransform();
    bool atLeastOneEntryCreated = false;
    for (int i = 0; i < kCoopEntryCount; ++i)
    {
        const float angle = kCoopEntryFirstAngle + (Ogre::Math::TWO_PI - kCoopEntryFirstAngle) * static_cast<float>(i) /
                                                       static_cast<float>(kCoopEntryCount);
        const Ogre::Quaternion turn(Ogre::Radian(angle), Ogre::Vector3::UNIT_Y);
        const Ogre::Vector3 local = tileNode->getOrientation() * (turn * Ogre::Vector3(kCoopEntryRadius, 0, 0));
        const Ogre::Vector2 point = groundOf(transform * local);
        std::unique_ptr<NavNode> node(new NavNode(point, NNK_ENTRANCE));
        // A point that finds nothing to connect to is left out, and its node is deleted at the end
        // of this pass. Once connected, the node is handed to the entry instead.
        if (graph.connectNode(node.get(), kCoopEntryKinds, kCoopEntryReach) == 0)
            continue;
        workplace->addEntry(new Entry(node.release(), getHeadingTo(point), getEntryWeight(), Ogre::Vector2::ZERO));
        atLeastOneEntryCreated = true;
    }
    // Without an entry no worker could reach the coop, and prepareMaintenance relies on finding a
    // closest one.
    QOR_ASSERT(atLeastOneEntryCreated);
}

void Coop::makeDoorNode()
{
    if (mpDoorNode)
        return;
    mpDoorNode = getNode()->createChildSceneNode(getNode()->getName() + "_door", kDoorPosition, kDoorRestOrientation);
    mpDoorEntity = TileContentFactory::single().createCoopDoor();
    mpDoorNode->attachObject(mpDoorEntity);
    // Stays hidden until showBuilt(), since a coop under construction has no door.
    mpDoorNode->setVisible(false);
}

void Coop::makeEggNode()
{
    if (mpEggNode)
        return;
    Ogre::SceneManager* scene = getNode()->getCreator();
    // Being under the scene root, the node takes world positions directly, as onActivityStarted
    // sets them from the keeper's figure.
    mpEggNode = scene->getRootSceneNode()->createChildSceneNode();
    mpEggEntity = TileContentFactory::single().createToolEntity("egg");
    mpEggNode->attachObject(mpEggEntity);
    mpEggNode->setVisible(false);
}

// Replaces the egg count given by restoreState(). With three whole eggs in the visit and one
// already taken, mEggs becomes 2 and mEggActivitiesStarted 1. Broken eggs carry no egg tag and
// enter neither count.
void Coop::adoptLoadedMaintenance(const Job& job)
{
    // The visit goes on where it was saved: the eggs still to collect are
    // the whole eggs not yet taken, and the eggs taken count as started.
    if (!job.hasActivities())
        return;
    mEggs = 0;
    mEggActivitiesStarted = 0;
    for (const Activity* activity : job.getActivities())
    {
        if (activity->getTag() == kEggTag && !activity->isFinished())
            ++mEggs;
        if ((isTypeNamed(activity, "coop_eggs_ok") || isTypeNamed(activity, "coop_eggs_end")) && activity->isFinished())
            ++mEggActivitiesStarted;
    }
}

// May run more than once: the ground is made only the first time, and the rest sets the same
// values again.
void Coop::showBuilt()
{
    if (!mpGroundEntity)
    {
        mpGroundEntity = TileContentFactory::single().createCoopGround();
        getNode()->attachObject(mpGroundEntity);
    }
    if (mpDoorNode)
        mpDoorNode->setVisible(true);
    if (AnimalYard* yard = getYards() ? getYards()->findYard(*this) : nullptr)
        getYards()->setAnimalsVisible(*yard, true);
    mStage = kBuiltStage;
}

void Coop::onRemoving()
{
    // Makes a second call harmless: the destructor calls this again after an ordinary removal,
    // when the yard is already gone.
    if (getYards() && getYards()->findYard(*this))
        removeYard();
}

void Coop::applyProperties()
{
    // The old flock goes first, so that the new one does not join it in the same yard.
    if (hasAnimals())
        clearFlock();
    addFlock(false);
    // A flock given up leaves nothing to tend.
    Workplace* workplace = getPlan()->getWorkplace();
    if (hasAnimals() && !workplace->getJob())
        JobFactory::single().createMaintainJob(getPlan());
}

// Replaces the whole flock each season. The visit is posted before the flock is cleared, because
// hasAnimals() would be false afterwards. As mFed is cleared, the next visit to be prepared only
// feeds.
void Coop::onSeasonStarted(const SeasonInfo& season)
{
    mFed = false;
    mEggs = 0;
    mEggActivitiesStarted = 0;
    // A visit still posted from the season before stays: there is one visit at a time.
    if (isOperational() && hasAnimals() && !getPlan()->getWorkplace()->getJob())
        JobFactory::single().createMaintainJob(getPlan());
    if (hasAnimals())
    {
        clearFlock();
        refreshQueryIcon();
    }
    addFlock(season.season == kSpring);
    if (mpDoorNode)
    {
        // Shuts the door at once without a swing, ending one that was under way.
        mpDoorNode->setOrientation(kDoorRestOrientation);
        mDoorState = DS_CLOSED;
    }
}

bool Coop::acceptsProperties() const
{
    return !hasAnimals();
}

// Asks for a choice only once the coop stands; acceptsProperties() alone would already agree
// during construction.
bool Coop::needsPropertiesChoice() const
{
    return isOperational() && !hasAnimals();
}

void Coop::placeWorkplaceIcons()
{
    TileContent::placeWorkplaceIcons();
    getPlan()->getWorkplace()->placeQueryIcon(getNode()->_getDerivedPosition(), getNode()->_getDerivedOrientation());
}

Job* Coop::createFollowUpJob(Job* job)
{
    const Ogre::Vector3 at = getNode()->_getDerivedPosition();
    switch (job->getWorkType())
    {
    case W_BUILD_COOP:
        // Brings the coop to its last stage if the finished activities had not taken it there.
        if (mStage < kBuiltStage)
            setStage(kBuiltStage);
        showBuilt();
        setState(true, true);
        GameplayHub::single().firePointsEarned(job->getRankPoints(), at);
        break;
    case W_MAINTAIN_COOP:
        // The only place where hunger returns to zero: a cancelled visit leaves it as it was, so
        // the next care tick can post a new one.
        mHunger = 0;
        setBusy(false);
        GameplayHub::single().firePointsEarned(job->getRankPoints(), at);
        break;
    default:
        break;
    }
    // No job follows directly. The next visit comes from a season start, new properties or hunger.
    return nullptr;
}

void Coop::stepCoopClock()
{
    GameRules::updateCoopTimer(*this);
}

// --- Care --------------------------------------------------------------------

void Coop::onCareTick()
{
    ++mHunger;
    // With a fixed number of eggs, hunger posts no further visit once egg collecting has begun.
    // The count returns to zero at a season start or when the next egg visit is prepared.
    if (mFixedEggs != 0 && mEggActivitiesStarted > 0)
        return;
    // Reached at the 20th tick, about 200 seconds of farm time. Hunger keeps growing past the
    // limit, so if a job occupies the workplace at tick 20, a later tick posts the visit once it
    // is free.
    if (mHunger < kHungerLimit)
        return;
    if (!getPlan()->getWorkplace()->getJob())
        JobFactory::single().createMaintainJob(getPlan());
}

void Coop::addFlock(bool withChicks)
{
    if (!getProperties())
        return;
    const ContentTypeInfo* pInfo = getProperties()->getItem();
    QOR_ASSERT(pInfo);
    AnimalFactory::single().createAnimalForHome(mpInterface, getPlan(), pInfo, pInfo, withChicks);
    setFreeCoopPlaces(kCoopPlaces);
    // A flock chosen while the coop is under construction exists but stays hidden until
    // showBuilt().
    getYards()->setAnimalsVisible(*getAnimalYard(), isOperational());
    refreshQueryIcon();
}

void Coop::clearFlock()
{
    getAnimalYard()->deleteAllAnimals();
    mpFlockItem = nullptr;
}

void Coop::restoreState(int hunger, int stage, int eggs)
{
    mHunger = hunger;
    mStage = stage;
    mEggs = eggs;
}

// --- The maintenance visit ------------------------------------------------------

void Coop::onWorkerArrived(Job* job, Worker* worker)
{
    // Only the maintenance visit depends on the coop's own state; other jobs get their activities
    // from the job factory.
    if (isMaintenance(job))
        prepareMaintenance(job, worker);
    else
        JobFactory::single().prepareJob(job, getPlan());
}

void Coop::prepareMaintenance(Job* job, Worker* worker)
{
    QOR_ASSERT(worker != NULL);
    if (!mFed)
    {
        // A visit that only feeds happens outside, at the entry nearest to the worker. After egg
        // collecting the feeding spot is the coop's own position instead.
        const Entry* entry = getPlan()->getWorkplace()->getClosestEntry(worker->getPosition2D());
        QOR_ASSERT(entry != NULL);
        addCoopActivity(job, "coop_feed", kFeedTag, entry->getPosition(), Ogre::Vector2::ZERO, nullptr);
    }
    else
    {
        Ogre::Vector2 nest, facing;
        makeEggSpot(nest, facing);
        int eggs = mFixedEggs;
        // Three dice give 0 to 6 eggs; rolls of 1, 2 and 0 make 3.
        if (eggs == 0)
        {
            for (int die = 0; die < kEggDice; ++die)
                eggs += QOR::randInt(0, kEggDieMax);
        }
        mEggs = eggs;
        mEggActivitiesStarted = 0;
        if (eggs <= 0)
            addCoopActivity(job, "coop_noeggs", 0, nest, facing, nullptr);
        else
        {
            Activity* previous = addCoopActivity(job, "coop_eggs_start", 0, nest, facing, nullptr);
            std::vector<bool> broken;
            // mEggs keeps the whole eggs only. With 4 eggs and the second broken it becomes 3, and
            // the chain runs start, ok, fail, ok, ok, end, feed, each step waiting for the one
            // before.
            mEggs = eggs - GameRules::rollBrokenEggs(worker->getTraits(), eggs, broken);
            // Each egg waits for the one before it, the first for the opened nest, so
            // that a keeper never takes an egg from a nest he has not opened.
            for (const bool isBroken : broken)
            {
                previous = isBroken ? addCoopActivity(job, "coop_eggs_fail", 0, nest, facing, previous)
                                    : addCoopActivity(job, "coop_eggs_ok", kEggTag, nest, facing, previous);
            }
            addCoopActivity(job, "coop_eggs_end", 0, nest, facing, previous);
        }
        // The last activity added so far is either the end of the eggs or the empty nest, so
        // feeding comes last in both cases.
        addCoopActivity(job, "coop_feed", kFeedTag, groundOf(getNode()->_getDerivedPosition()), Ogre::Vector2::ZERO,
                        job->getActivities().back());
    }
    // Set again when the feeding finishes. A visit broken off before that leaves it false, and the
    // next visit only feeds.
    mFed = false;
}

void Coop::makeEggSpot(Ogre::Vector2& position, Ogre::Vector2& direction) const
{
    ActivitySpot spot;
    makeSpotPosition(getNode(), kEggSpotLocal, spot);
    position = spot.getPosition();
    direction = OgreUtils::getHeadingVector(getNode()->_getDerivedOrientation() *
                                            Ogre::Quaternion(Ogre::Radian(kEggSpotTurn), Ogre::Vector3::UNIT_Y));
}

void Coop::onWorkerEntered(Job* job, Worker* worker)
{
    (void)worker;
    if (!isMaintenance(job))
        return;
    // Lets onActivityProgress place one feeder for this visit.
    mAttractorPlaced = false;
    // The flock keeps to itself while its keeper is inside.
    setBusy(true);
    // Done on entry, after the activities exist, because the feeding activity is looked up by its
    // tag and must be there.
    aimFeedingAtFlock(job);
}

void Coop::aimFeedingAtFlock(Job* job)
{
    Activity* pFeedAct = job->getActivityByTag(kFeedTag);
    QOR_ASSERT(pFeedAct);
    QOR_ASSERT(!pFeedAct->getSpots().empty());
    const std::vector<Animal*>& flock = getCoopFlockAnimals();
    // Without a flock, or with the flock right at the spot, there is nothing to face.
    if (flock.empty())
        return;
    Ogre::Vector2 centre = Ogre::Vector2::ZERO;
    for (const Animal* animal : flock)
        centre += animal->getPosition();
    centre /= static_cast<float>(flock.size());
    ActivitySpot* spot = pFeedAct->getSpots().front();
    // From the spot to the mean position of the flock: hens at (2, 0) and (4, 2) have their centre
    // at (3, 1), so a keeper at (0, 1) faces (1, 0).
    const Ogre::Vector2 toHens = centre - spot->getPosition();
    if (toHens.squaredLength() < 1e-8f)
        return;
    spot->setDirection(toHens.normalisedCopy());
}

void Coop::onActivityStarted(Activity* activity, Worker* worker)
{
    if (!isMaintenance(jobOf(activity)))
        return;
    QOR_ASSERT(worker != NULL);
    // Fixes the egg at the hands' world position at this moment; it does not follow the keeper
    // until another activity starts.
    if (mpEggNode && worker->getCharacter() && worker->getCharacter()->getSceneNode())
        mpEggNode->setPosition(worker->getCharacter()->getSceneNode()->_getFullTransform() * kEggInHands);
    // Broken eggs are not counted. A visit with three whole eggs reaches 4: one for each egg and
    // one for the end.
    if (isTypeNamed(activity, "coop_eggs_ok") || isTypeNamed(activity, "coop_eggs_end"))
        ++mEggActivitiesStarted;
    // The basket in the keeper's hand shows eggs by this coop's count.
    if (auto* eggs = dynamic_cast<EggsActivityMode*>(getCurrentMode(worker)))
        eggs->setCoop(this);
}

void Coop::onActivityProgress(Activity* activity)
{
    // Progress is reported repeatedly, so the flag keeps a second feeder from being placed on the
    // same visit.
    if (!isMaintenance(jobOf(activity)) || activity->getTag() != kFeedTag || mAttractorPlaced)
        return;
    if (activity->getSpots().empty())
        return;
    Affector* feeder = new Affector;
    feeder->setKind(Affector::AK_ATTRACTOR);
    feeder->setRadius(kFeederRadius);
    feeder->setLifetime(kFeederSeconds);
    feeder->setPosition(activity->getSpots().front()->getPosition());
    AnimalYard::addAffector(getAnimalYard(), feeder);
    mAttractorPlaced = true;
}

void Coop::onActivityFinished(Activity* activity)
{
    const Job* job = jobOf(activity);
    if (job && job->getWorkType() == W_BUILD_COOP)
    {
        // The tag of a construction activity is the number of the stage it completes.
        setStage(activity->getTag());
        return;
    }
    if (!isMaintenance(job))
        return;
    if (activity->getTag() == kEggTag)
    {
        // Counted down at the finish, not the start, so the egg in hand still counts for show_egg
        // and for the speed of the door.
        --mEggs;
        // A loaded visit may outlive the choice of its flock: the egg still counts as taken.
        if (getProperties() && getProperties()->getItem())
        {
            const ContentTypeInfo* item = getProperties()->getItem();
            GameplayHub::single().fireProduced(item, item->revenue, mpEggNode->_getDerivedPosition());
        }
    }
    else if (activity->getTag() == kFeedTag)
        mFed = true;
}

void Coop::onActivityAnimEvent(Activity* activity, const std::string& name, const std::string& argument)
{
    (void)activity, (void)argument;
    if (name == "open")
    {
        mDoorState = DS_OPENING;
        mDoorTime = 0.0f;
        // update() puts the coop to sleep whenever the door is still, so without this call the
        // swing would not advance.
        GameplayHub::single().wakeAnimable(this);
    }
    else if (name == "close")
    {
        mDoorState = DS_CLOSING;
        mDoorTime = 0.0f;
        GameplayHub::single().wakeAnimable(this);
    }
    else if (name == "show_egg")
    {
        // With no whole egg left to collect there is nothing to show in the keeper's hands.
        if (mEggs > 0 && mpEggNode)
            mpEggNode->setVisible(true);
    }
    else if (name == "hide_egg")
    {
        if (mpEggNode)
            mpEggNode->setVisible(false);
    }
}

void Coop::onJobCancelled(Job* job)
{
    (void)job;
    // onWorkerEntered made the flock busy, and a cancelled job does not pass through
    // createFollowUpJob, so the flock is released here.
    setBusy(false);
    if (mpEggNode)
        mpEggNode->setVisible(false);
}

// --- What the hens ask ------------------------------------------------------------

Ogre::Quaternion Coop::getCoopLadderOrientation() const
{
    return firstTileOf(*this)->getNode()->_getDerivedOrientation() * kLadderTurn;
}

Ogre::Vector2 Coop::getCoopLadderPosition() const
{
    const Ogre::SceneNode* tile = firstTileOf(*this)->getNode();
    return groundOf(tile->_getDerivedPosition() + tile->_getDerivedOrientation() * kLadderOffset);
}

void Coop::setRememberedContentType(const ContentTypeInfo* pContentType)
{
    mpFlockItem = pContentType;
}

Ogre::Quaternion Coop::getCoopFenceOrientation() const
{
    return getCoopLadderOrientation();
}

Ogre::Vector2 Coop::getCoopFencePosition() const
{
    const Ogre::SceneNode* tile = firstTileOf(*this)->getNode();
    const float back = QOR::randFloat(kFenceBackMin, kFenceBackMax);
    // Goes out along the ladder's direction to about (1.14, 0, 0.57) in the tile's frame, then
    // back along the ladder's own x axis by a random length. Hens sent to the fence therefore get
    // different points on one line.
    return groundOf(tile->_getDerivedPosition() +
                    tile->_getDerivedOrientation() * (kLadderOffset.normalisedCopy() * kFenceDistance) +
                    getCoopLadderOrientation() * Ogre::Vector3(-back, 0.0f, 0.0f));
}

// --- The door ----------------------------------------------------------------------

void Coop::update(float dt)
{
    // The door is still most of the time: the coop sleeps out of the hub's walk until it swings again.
    if (mDoorState != DS_OPENING && mDoorState != DS_CLOSING)
    {
        GameplayHub::single().sleepAnimable(this);
        return;
    }
    mDoorTime += dt;
    const bool opening = mDoorState == DS_OPENING;
    // Any whole egg still to collect selects the slower time, for opening and closing alike.
    const float duration = mEggs != 0 ? kDoorEggSeconds : (opening ? kDoorOpeningSeconds : kDoorClosingSeconds);
    const float r = mDoorTime / duration;
    float v = std::min(r, 1.0f);
    // Closing runs the opening curve backwards. With no eggs, opening for 0.215 of 0.43 seconds
    // gives r = 0.5, v = 0.5 and a yaw of -1.4 * 0.25 = -0.35 radians; halfway through closing the
    // angle is the same.
    if (!opening)
        v = 1.0f - v;
    // The state changes in the same frame that sets the final pose, because r is capped at 1; the
    // next update puts the coop to sleep. It comes before the node check so that a coop without a
    // door node also comes to rest.
    if (r >= 1.0f)
        mDoorState = opening ? DS_OPEN : DS_CLOSED;
    if (!mpDoorNode)
        return;
    // The yaw is relative, so each frame starts from the rest pose; otherwise the angles would add
    // up.
    mpDoorNode->setOrientation(kDoorRestOrientation);
    mpDoorNode->yaw(Ogre::Radian(kDoorSwingRadians * v * v), Ogre::Node::TS_LOCAL);
}

// --- The stages -------------------------------------------------------------------------

void Coop::setStage(int stage)
{
    mStage = stage;
    // The old models go first, since the two pointers are about to take the new ones. The shadow
    // comes back through the second argument and may be null.
    destroyStageModels();
    mpStageEntity = TileContentFactory::single().createCoopStage(stage, mpStageShadowEntity);
    getNode()->attachObject(mpStageEntity);
    if (mpStageShadowEntity)
        getNode()->attachObject(mpStageShadowEntity);
}

void Coop::destroyStageModels()
{
    destroyOwnEntity(mpStageEntity);
    destroyOwnEntity(mpStageShadowEntity);
}

} // namespace Game

namespace GameRules
{

void updateCoopTimer(Game::Coop& coop)
{
    // Calls the overload that holds the plain timing rule, giving it the coop's state as values
    // and its care tick as a callback. The clock depends on a flock being chosen, not on animals
    // being in the yard.
    updateCoopTimer(coop.getCareTimer(), coop.getProperties() != NULL, coop.isFed(), [&coop] { coop.onCareTick(); });
}

} // namespace GameRules
