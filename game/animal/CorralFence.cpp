/*
 * Builds one tile's share of a corral fence as scene nodes paired with construction activities,
 * and holds the nodes of gates and mangers until they are destroyed. The constructor finds the
 * border sides, addParts turns them into posts and planks, and refreshModels then attaches the
 * models. Activity reports come back by pointer and change the look of the matching part; a loaded
 * job is joined to freshly made parts by id instead. The job owns the activities and the parts
 * only borrow them, so forgetActivities has to run before a job that still has unfinished ones
 * goes away.
 */
#include "game/animal/CorralFence.h"

#include "game/content/TileContentFactory.h"
#include "game/content/TileContentPlan.h"
#include "game/design/GameDesignData.h"
#include "game/entity/Door.h"
#include "game/terrain/FieldSet.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "qor/QorAssert.h"

#include <OgreMath.h>
#include <OgreMovableObject.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cmath>

#include <utility>

namespace Game
{

namespace
{
const char* const kPostActivity = "corral_build_hit";
const char* const kPlankActivity = "corral_build_hammer";
/// Where a plank's worker stands, in the plank node's frame: the middle of the side.
const Ogre::Vector3 kPlankMiddle(0.0f, 0.0f, 3.0f);
const int kFinishedPlankLevel = 5;
const int kPlankSteps = 4;

// Ground points are 2D, so world z becomes the y of the result: (4, 1, 7) gives (4, 7).
Ogre::Vector2 fenceGround(const Ogre::Vector3& point)
{
    return Ogre::Vector2(point.x, point.z);
}
} // namespace

// A null node is accepted. Destroying an Ogre scene node only detaches its objects, so they are
// destroyed first; index 0 is taken each time because detaching shortens the list.
void destroyCorralNode(Ogre::SceneNode* node)
{
    if (!node)
        return;
    Ogre::SceneManager* scene = node->getCreator();
    while (node->numAttachedObjects() > 0)
        scene->destroyMovableObject(node->detachObject(static_cast<unsigned short>(0)));
    scene->destroySceneNode(node);
}

// --- CorralFenceTile -------------------------------------------------------

CorralFenceTile::CorralFenceTile(Tile* tile, int index) : mpTile(tile), mIndex(index)
{
    QOR_ASSERT(tile != NULL);
    // Sides are gathered in ascending order, which addParts relies on when it tests s[0]. They are
    // read only here, so a change of the plan's tiles needs a new record.
    for (int side = 0; side < 4; ++side)
    {
        const Tile* neighbour = tile->getNeighbour(side);
        if (!neighbour || neighbour->getPlan() != tile->getPlan())
            mSides.push_back(side);
    }
}

CorralFenceTile::~CorralFenceTile()
{
    destroyParts();
}

bool CorralFenceTile::hasSide(int side) const
{
    for (int own : mSides)
        if (own == side)
            return true;
    return false;
}

CorralFencePart* CorralFenceTile::findPart(int kind, int side) const
{
    for (const auto& part : mParts)
        if (part->kind == kind && part->side == side)
            return part.get();
    return nullptr;
}

int CorralFenceTile::plankLevel(float progress)
{
    const int level = static_cast<int>(std::floor(kPlankSteps * progress)) + 1;
    return std::max(1, std::min(kFinishedPlankLevel, level));
}

CorralFencePart* CorralFenceTile::addPost(int side, Job* job)
{
    return addPart(CorralFencePart::PK_POST, side, job);
}

CorralFencePart* CorralFenceTile::addPlank(int side, Job* job)
{
    return addPart(CorralFencePart::PK_PLANK, side, job);
}

CorralFencePart* CorralFenceTile::addPart(int kind, int side, Job* job)
{
    QOR_ASSERT(side >= 0 && side < 4);
    // At most one part exists per kind and side. Asking again returns it with no new id or
    // activity, even when a job is given.
    if (CorralFencePart* existing = findPart(kind, side))
    {
        existing->needed = true;
        return existing;
    }

    Ogre::SceneNode* node = mpTile->getNode()->createChildSceneNode();
    // A post turns by -90 degrees per side and a plank by 90 more. For side 0 the plank's yaw is
    // +90, which carries kPlankMiddle from (0, 0, 3) to (3, 0, 0), the middle of the +X side.
    const float turns = kind == CorralFencePart::PK_POST ? 0.0f : 1.0f;
    node->yaw(Ogre::Radian(-Ogre::Math::HALF_PI * static_cast<float>(side) + Ogre::Math::HALF_PI * turns),
              Ogre::Node::TS_LOCAL);
    std::unique_ptr<CorralFencePart> part(new CorralFencePart);
    // The third part of the tile with index 2 gets id 23. A tile with three border sides makes
    // four posts and three planks, so its ids stay below the next tile's range.
    part->id = ++mPartCounter + kIdsPerTile * mIndex;
    part->builtNode = node;
    part->kind = kind;
    part->side = side;
    part->needed = true;

    if (job)
    {
        const bool post = kind == CorralFencePart::PK_POST;
        std::unique_ptr<Activity> activity(
            new Activity(GameDesignData::single().getActivityType(post ? kPostActivity : kPlankActivity)));
        if (post)
            activity->addSpot(new ActivitySpot(fenceGround(mpTile->getCorner(side)), Ogre::Vector2::ZERO));
        else
        {
            // Uses the node's full transform, so the yaw must already be set. The spot's second
            // vector points from the tile's centre out through the side.
            const Ogre::Vector2 middle = fenceGround(node->_getFullTransform() * kPlankMiddle);
            const Ogre::Vector2 centre = fenceGround(mpTile->getNode()->_getDerivedPosition());
            activity->addSpot(new ActivitySpot(middle, (middle - centre).normalisedCopy()));
        }
        activity->setTag(part->id);
        part->activity = activity.get();
        job->addActivity(activity.release());
    }
    mParts.push_back(std::move(part));
    return mParts.back().get();
}

// The order of the calls below fixes the part ids, and restoreParts finds saved activities by
// those ids. Reordering them would pair loaded activities with the wrong parts.
void CorralFenceTile::addParts(Job* job)
{
    mPartCounter = 0;
    const std::vector<int>& s = mSides;
    if (s.size() == 1)
    {
        addPost(s[0], job);
        addPost(previousSide(s[0]), job);
        addPlank(s[0], job);
    }
    else if (s.size() == 2 && (s[1] - s[0]) % 2 == 0)
    {
        // Opposite sides (no corral shape has them): each side on its own.
        for (int side : s)
        {
            addPost(side, job);
            addPost(previousSide(side), job);
            addPlank(side, job);
        }
    }
    else if (s.size() == 2 && s[0] == 0)
    {
        // Sides 0 and 1 share corner 0, sides 0 and 3 share corner 3. Three posts therefore carry
        // both planks: 0, 3, 1 or 0, 3, 2.
        addPost(0, job);
        addPost(3, job);
        addPlank(0, job);
        if (hasSide(1))
        {
            addPost(1, job);
            addPlank(1, job);
        }
        else
        {
            addPost(2, job);
            addPlank(3, job);
        }
    }
    else if (s.size() == 2)
    {
        // Left are sides 1 and 2, meeting at corner 1, and sides 2 and 3, meeting at corner 2.
        // Side 2 is in both, so its posts and plank come first.
        addPost(1, job);
        addPost(2, job);
        addPlank(2, job);
        if (hasSide(1))
        {
            addPost(0, job);
            addPlank(1, job);
        }
        else
        {
            addPost(3, job);
            addPlank(3, job);
        }
    }
    else if (s.size() == 3)
    {
        // Three sides touch all four corners.
        for (int side = 0; side < 4; ++side)
            addPost(side, job);
        for (int side : s)
            addPlank(side, job);
    }

    // A plank is hammered only once both its posts stand.
    for (const auto& part : mParts)
    {
        if (part->kind != CorralFencePart::PK_PLANK || !part->activity)
            continue;
        part->activity->clearPrerequisites();
        for (int end : {part->side, previousSide(part->side)})
        {
            const CorralFencePart* post = findPart(CorralFencePart::PK_POST, end);
            if (post && post->activity)
                part->activity->addPrerequisite(post->activity);
        }
    }
}

void CorralFenceTile::refreshModels()
{
    TileContentFactory& factory = TileContentFactory::single();
    for (const auto& part : mParts)
    {
        // Parts that already have a model are skipped, so repeated calls attach nothing twice.
        if (part->builtNode->numAttachedObjects() > 0)
            continue;
        if (part->kind == CorralFencePart::PK_POST)
        {
            factory.addFencePole(part->builtNode);
            // Ogre passes visibility to the objects attached at that moment, so this must follow
            // addFencePole. An unfinished post stays hidden, while a plank shows its current
            // level.
            part->builtNode->setVisible(!part->activity || part->activity->isFinished());
        }
        else
            factory.addFenceEdge(part->builtNode,
                                 part->activity ? plankLevel(part->activity->getProgress()) : kFinishedPlankLevel);
    }
}

void CorralFenceTile::showPlankLevel(CorralFencePart& part, int level)
{
    Ogre::SceneNode* node = part.builtNode;
    Ogre::SceneManager* scene = node->getCreator();
    while (node->numAttachedObjects() > 0)
        scene->destroyMovableObject(node->detachObject(static_cast<unsigned short>(0)));
    TileContentFactory::single().addFenceEdge(node, level);
}

void CorralFenceTile::onActivityProgress(Activity* activity)
{
    for (const auto& part : mParts)
        if (part->kind == CorralFencePart::PK_PLANK && part->activity == activity)
            showPlankLevel(*part, plankLevel(activity->getProgress()));
}

void CorralFenceTile::onActivityFinished(Activity* activity)
{
    for (const auto& part : mParts)
    {
        if (part->activity != activity)
            continue;
        part->builtNode->setVisible(true);
        // Cleared so that no later report or refresh reaches an activity that is done; without
        // one, a part counts as finished.
        part->activity = nullptr;
        // A finished plank is whole, as it is when the fence is built again from the plan.
        if (part->kind == CorralFencePart::PK_PLANK)
            showPlankLevel(*part, kFinishedPlankLevel);
        return;
    }
}

void CorralFenceTile::restoreParts(Job* job)
{
    QOR_ASSERT(job != NULL);
    // Without a job the parts get ids but no activities, and the prerequisite pass skips them. The
    // loop below then attaches the job's own activities, before refreshModels reads their
    // progress.
    addParts(nullptr);
    for (const auto& part : mParts)
    {
        Activity* act = job->getActivityByTag(part->id);
        QOR_ASSERT(act != NULL);
        part->activity = act;
    }
    refreshModels();
}

void CorralFenceTile::forgetActivities()
{
    for (const auto& part : mParts)
        part->activity = nullptr;
}

void CorralFenceTile::destroyParts()
{
    for (const auto& part : mParts)
    {
        QOR_ASSERT(part->builtNode != NULL);
        destroyCorralNode(part->builtNode);
        part->builtNode = nullptr;
    }
    mParts.clear();
    // With no sides left, a later addParts makes nothing.
    mSides.clear();
}

// --- CorralDoor ------------------------------------------------------------

CorralDoor::CorralDoor(Ogre::SceneNode* node, int side, float yaw, std::function<void()> onOpened)
    : mpNode(node), mSide(side), mYaw(yaw), mOnOpened(std::move(onOpened))
{
    QOR_ASSERT(node != NULL);
    mpDoor.reset(new Door(node, false));
}

CorralDoor::~CorralDoor()
{
    // The door swings the node, so it goes before the node does.
    mpDoor.reset();
    destroyCorralNode(mpNode);
}

void CorralDoor::open()
{
    mpDoor->setOpening(kOpenSeconds);
    // The callback is optional, and calling an empty std::function would throw.
    if (mOnOpened)
        mOnOpened();
}

bool CorralDoor::isMoving() const
{
    // A gate standing fully open no longer swings but still needs updates to run down its open
    // time, so both are checked.
    return mpDoor->isSwinging() || mpDoor->getOpenTimeLeft() > 0.0f;
}

Ogre::Vector3 CorralDoor::getPosition() const
{
    return mpDoor->getPosition();
}

void CorralDoor::update(float dt)
{
    mpDoor->update(dt);
}

// --- CorralManger ----------------------------------------------------------

CorralManger::CorralManger(Ogre::SceneNode* node, int side) : mpNode(node), mSide(side)
{
    QOR_ASSERT(node != NULL);
    // Taken once, so the node must be in its final place before the manger is made.
    mPosition = fenceGround(node->_getDerivedPosition());
}

CorralManger::~CorralManger()
{
    destroyCorralNode(mpNode);
}

} // namespace Game
