/*
 * Runs a tile of wild land from overgrown to cleared. build loads a detailed model and sorts its
 * child models into trees and stones; their order ties them to the saved states and to the tags of
 * the job activities. Until the first tree worker enters, a simpler static model stands in for the
 * detailed one. The tree job then fells trees through animation events and finished activities,
 * and the stone job takes the stones away, after which the tile is queued for removal. Each tree's
 * or stone's state decides whether it is shown, highlighted or given work.
 */
#include "game/content/Wild.h"

#include "game/content/ContentEntries.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/OgreUtils.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/present/AlphaFader.h"
#include "game/present/Model.h"
#include "game/present/PresentationHost.h"
#include "game/present/SimpleAnimBlender.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobFactory.h"
#include "game/work/PickableRegistry.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <cstdint>
#include <limits>
#include <list>

namespace Game
{

namespace
{
/// Entrances stand this far from the tile's centre and join walkable nodes this near.
const float kWildEntryRadius = 3.0f;
const float kWildEntryReach = 1.5f;
/// Half a tile, and the pitch of the tile grid.
const float kWildHalfTile = 3.0f;
const float kWildTilePitch = 7.5f;
/// The static model's occlusion box: half sizes and how far its centre is raised.
const Ogre::Vector3 kWildStaticHalfSize(4.0f, 3.0f, 4.0f);
const float kWildStaticRaise = 3.0f;
/// Fades, in seconds.
const float kWildStoneShadowFade = 1.5f;
const float kWildTreeShadowFade = 6.0f;
const float kWildFallenTreeFade = 5.0f;
/// The cleared ground fades on the application's fader, after the tile's own ground is drawn.
const float kWildGroundFade = 2.0f;
const std::uint8_t kWildGroundFadeGroup = 60;
/// The job icon goes to the corner of the trees nearest this way (ground x, z).
const Ogre::Vector2 kWildIconDirection(0.5f, 1.0f);
const float kWildIconReach = 10.0f;
/// Where the stone search starts: farther than any border of a tile's field set.
const Ogre::Vector2 kWildFarPoint(-100.0f, 100.0f);

bool wildNameStarts(const std::string& text, const std::string& prefix)
{
    // A text shorter than the prefix compares as unequal, so no length test is needed here.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool wildNameEnds(const std::string& text, const std::string& suffix)
{
    // The length test comes first: without it the subtraction would wrap around for a short text
    // and compare would throw std::out_of_range.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

OcclusionManager* wildOcclusion()
{
    // May be null, so each caller tests the result before using it.
    return OcclusionManager::singlePtr();
}

/// The node the model file placed the child model at: it carries the child's place in the detailed model.
Ogre::SceneNode* wildHolderOf(const Model& child)
{
    // The child's root hangs under this holder node, and the holder carries the placement. Its
    // local position and orientation stay usable while the detailed model is out of the scene.
    Ogre::SceneNode* root = child.getRootNode();
    QOR_ASSERT(root != NULL);
    return static_cast<Ogre::SceneNode*>(root->getParent());
}

std::unique_ptr<Activity> wildActivity(const std::string& type, int tag)
{
    std::unique_ptr<Activity> activity(new Activity(GameDesignData::single().getActivityType(type)));
    activity->setTag(tag);
    return activity;
}

/// Every activity of the job gets a group of its own, so that each is one worker's.
void groupEachWildActivity(Job* job)
{
    // Goes over all activities the job has at this moment, so it is called once, after the last
    // one was added; one added later would stay without a group.
    for (Activity* activity : job->getActivities())
    {
        ActivityGroup* group = new ActivityGroup;
        group->addActivity(activity);
        job->addActivityGroup(group);
    }
}
} // namespace

// --- Tree, Trees, WildStatic ----------------------------------------------------

Tree::Tree() = default;

Tree::~Tree()
{
    // The manager was given this tree's address, so it has to let go of it before the tree's
    // memory does.
    if (OcclusionManager* manager = wildOcclusion())
        manager->removeOccluder(this);
}

const OBB* Tree::getOcclusionBox()
{
    // Null while the detailed model is detached. Standing trees can therefore be registered in
    // build already and begin to occlude when onWorkerEntered attaches the model.
    return model && model->getRootNode() && model->getRootNode()->isInSceneGraph() ? &box : nullptr;
}

Trees::Trees(Wild& owner) : mOwner(owner)
{
    GameplayHub::single().addAnimable(this);
}

Trees::~Trees()
{
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
}

void Trees::update(float dt)
{
    for (const std::unique_ptr<Tree>& tree : list)
    {
        // Trees made by restoreState have no blender until build has matched them with their
        // models.
        if (!tree->blender)
            continue;
        tree->blender->update(dt);
        if (tree->state == Tree::TS_FALLING && tree->blender->isComplete())
        {
            // The state changes before the fade starts, so the next update no longer finds the
            // tree falling and the fade is begun once.
            tree->state = Tree::TS_FALLEN;
            mOwner.fadeOutTree(*tree);
        }
    }
}

WildStatic::WildStatic() = default;

WildStatic::~WildStatic()
{
    if (OcclusionManager* manager = wildOcclusion())
        manager->removeOccluder(this);
}

// --- Wild -------------------------------------------------------------------

Wild::Wild() : mpFader(new AlphaFader(true)), mpTrees(new Trees(*this))
{
    setAlwaysVisible(true);
}

// The order matters: the highlights and the fader let go of their entities first, then the trees
// go with their blenders and occlusion boxes, and the models that own those entities go last.
Wild::~Wild()
{
    if (mPickRegistered && getManager())
    {
        if (PickableRegistry* picking = getManager()->getWorkManager().getPicking())
            picking->forgetPickable(this);
    }
    clearEntities();
    mpFader->clear();
    mpTrees.reset();
    if (OcclusionManager* manager = wildOcclusion())
        manager->removeOccluder(&mStatic);
    mStatic.model.reset();
    mpDetailed.reset();
}

void Wild::restoreState(int variant, bool workStarted, const std::vector<int>& treeStates,
                        const std::vector<int>& stoneStates)
{
    // States are restored into an empty tile and before build, which then hands them out by
    // position to the trees and stones of the model.
    QOR_ASSERT(mStones.empty() && mpTrees->list.empty());
    mVariant = variant;
    mWorkStarted = workStarted;
    for (int state : treeStates)
    {
        mpTrees->list.emplace_back(new Tree);
        mpTrees->list.back()->state = state;
    }
    for (int state : stoneStates)
    {
        mStones.emplace_back();
        mStones.back().state = state;
    }
}

void Wild::build(bool restored)
{
    (void)restored;
    if (!mPickRegistered && getManager())
    {
        if (PickableRegistry* picking = getManager()->getWorkManager().getPicking())
        {
            picking->addPickable(this, kPickLayer);
            mPickRegistered = true;
        }
    }
    addEntryRing(*this, kWildEntryRadius, NNK_PATH | NNK_ROAD | NNK_TILE, kWildEntryReach);

    // Fresh land is told by its empty stone list, not by the argument. Fresh land takes its
    // variant from the properties and grows its lists from the model; restored land keeps its
    // variant and must match the model's counts.
    const bool fresh = mStones.empty();
    if (fresh && getProperties())
        mVariant = getProperties()->mWildVariant;
    // The variant has been copied by now; nothing else of the properties is used here.
    setProperties(nullptr);

    Ogre::SceneManager* scene = getNode()->getCreator();
    const std::string fileName = "tilecontent_wild" + std::to_string(mVariant) + ".model";
    mpDetailed.reset(new Model);
    mpDetailed->load(fileName);
    mpDetailed->createInstance(scene);
    Ogre::SceneNode* root = mpDetailed->getRootNode();
    // An Ogre node can have one parent at a time, so the root leaves the node createInstance gave
    // it before it joins the tile's node and moves with the tile.
    if (root->getParent())
        root->getParent()->removeChild(root);
    getNode()->addChild(root);

    const std::string& prefix = mpDetailed->getName();
    std::size_t stoneCount = 0;
    std::size_t treeCount = 0;
    for (Model* child : mpDetailed->getChildModels())
    {
        std::string name = wildHolderOf(*child)->getName();
        // Node names begin with the name of this model instance. With the prefix "m7", a node
        // "m7env_rock2" is tested as "env_rock2".
        if (wildNameStarts(name, prefix))
            name = name.substr(prefix.size());
        const std::vector<Ogre::Entity*>& entities = child->getEntities();
        if (wildNameStarts(name, "env_rock"))
        {
            if (fresh)
                mStones.emplace_back();
            // Tested before the index is used. With three saved states a fourth stone in the model
            // throws here; a model with two gets past this and fails at the count test after the
            // loop.
            if (stoneCount >= mStones.size())
                QOR_THROW("Wild land with more stones than its saved state: " + fileName);
            if (entities.size() < 2)
                QOR_THROW("Wild stone without its shadow: " + fileName + " " + name);
            // Taken after the list has grown, since growing may move the stones in memory; the
            // reference is not kept beyond this round.
            Stone& stone = mStones[stoneCount++];
            stone.model = child;
            stone.entity = entities[0];
            stone.shadow = entities[1];
            if (stone.state == Stone::SS_GONE)
            {
                stone.entity->setVisible(false);
                stone.shadow->setVisible(false);
            }
        }
        else if (wildNameStarts(name, "tree"))
        {
            if (fresh)
                mpTrees->list.emplace_back(new Tree);
            if (treeCount >= mpTrees->list.size())
                QOR_THROW("Wild land with more trees than its saved state: " + fileName);
            Tree& tree = *mpTrees->list[treeCount++];
            tree.model = child;
            tree.top = child->findEntity("_top", true);
            tree.shadow = child->findEntity("_shadow", true);
            const Ogre::SceneNode* boxNode = child->getNode("box", true, Model::NM_SUFFIX);
            if (!tree.top || !tree.shadow || !boxNode || !tree.top->getAllAnimationStates())
                QOR_THROW("Wild tree without its top, shadow, box or animations: " + fileName + " " + name);
            // During this loop the model hangs under the tile's node, so the box node's place in
            // the scene includes the tile's. It is detached only afterwards.
            std::unique_ptr<OBB> box(OBB::fromSceneNode(boxNode));
            tree.box = *box;
            // Half of the node's box is enough for occlusion: half sizes of (2, 4, 2) become (1,
            // 2, 1) around the same centre.
            tree.box.setHalfSizes(box->getHalfSizes() * 0.5f);
            tree.blender.reset(new SimpleAnimBlender(tree.top->getAllAnimationStates()));
            tree.blender->setAnimation("chop1", false);
            // Trees in any other state are hidden and don't occlude. The address given to the
            // occlusion manager stays valid while the list grows, because the list holds pointers
            // to the trees.
            if (tree.state != Tree::TS_STANDING)
                child->getRootNode()->setVisible(false);
            else if (OcclusionManager* manager = wildOcclusion())
                manager->addOccluder(&tree);
        }
    }
    // Catches saved states left without a model, whose null pointers would be used later. On fresh
    // land the counts agree by construction.
    if (stoneCount != mStones.size() || treeCount != mpTrees->list.size())
        QOR_THROW("Wild land with fewer trees or stones than its saved state: " + fileName);

    if (!mWorkStarted)
    {
        // Detached but not deleted: the trees and stones point into this model, and the jobs are
        // laid out from its nodes before it is shown.
        attachDetailed(false);
        mStatic.model.reset(new Model);
        mStatic.model->load("tilecontent_wild" + std::to_string(mVariant) + "_static.model");
        mStatic.model->createInstance(scene);
        Ogre::SceneNode* staticRoot = mStatic.model->getRootNode();
        if (staticRoot->getParent())
            staticRoot->getParent()->removeChild(staticRoot);
        getNode()->addChild(staticRoot);
        // Raised by 3 with a half height of 3, the box reaches from the tile's ground to 6 above
        // it, and 4 to each side. It is worked out once and doesn't follow the node afterwards.
        mStatic.box.setCentre(getNode()->_getDerivedPosition() + Ogre::Vector3(0, kWildStaticRaise, 0));
        mStatic.box.setOrientation(getNode()->_getDerivedOrientation());
        mStatic.box.setHalfSizes(kWildStaticHalfSize);
        if (OcclusionManager* manager = wildOcclusion())
            manager->addOccluder(&mStatic);
    }

    Job* job = getPlan()->getWorkplace()->getJob();
    // A job that was there before the restored tile was built gets its highlights here; for new
    // jobs prepareTreeJob and prepareStoneJob register them.
    if (!fresh && job)
    {
        clearEntities();
        if (job->getWorkType() == W_CLEAR_TREES_WILD)
            registerTreeHighlights();
        else if (job->getWorkType() == W_CLEAR_STONES_WILD)
            registerStoneHighlights();
    }
}

// Testing the parent makes a repeated call harmless: a root already attached is not added twice,
// and one already detached is not removed again.
void Wild::attachDetailed(bool attach)
{
    Ogre::SceneNode* root = mpDetailed ? mpDetailed->getRootNode() : nullptr;
    if (!root)
        return;
    if (attach && !root->getParent())
        getNode()->addChild(root);
    else if (!attach && root->getParent())
        root->getParent()->removeChild(root);
}

Ogre::Vector2 Wild::localGround(const Model& model) const
{
    const Ogre::Vector3 local = wildHolderOf(model)->getPosition();
    return Ogre::Vector2(local.x, local.z);
}

void Wild::onSeasonStarted(const SeasonInfo& season)
{
    (void)season;
    setHighlighted(false, true);
    // A stone lifted by an activity that did not finish lies on the ground again in the new
    // season. Stones that are gone stay gone.
    for (Stone& stone : mStones)
    {
        if (stone.state != Stone::SS_LIFTED)
            continue;
        stone.state = Stone::SS_LYING;
        stone.entity->setVisible(true);
        stone.shadow->setVisible(true);
    }
}

void Wild::placeWorkplaceIcons()
{
    // The corner of the standing trees' rectangle nearest the camera's side of the tile; a tile without
    // standing trees puts the icon at its centre.
    Ogre::Vector2 low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    // The lowest value is -max(), as min() of a float is the smallest positive one. The first tree
    // found sets both corners.
    Ogre::Vector2 high(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
    bool any = false;
    for (const std::unique_ptr<Tree>& tree : mpTrees->list)
    {
        if (tree->state != Tree::TS_STANDING || !tree->model)
            continue;
        const Ogre::Vector2 at = localGround(*tree->model);
        low.makeFloor(at);
        high.makeCeil(at);
        any = true;
    }
    const Ogre::Quaternion turn = getNode()->_getDerivedOrientation();
    Ogre::Vector3 corner = Ogre::Vector3::ZERO;
    if (any)
    {
        // About (4.5, 8.9), measured along the scene's axes and not the tile's, so the icon keeps
        // to the same side however the tile is turned.
        const Ogre::Vector2 target = kWildIconDirection.normalisedCopy() * kWildIconReach;
        const Ogre::Vector2 corners[4] = {low, Ogre::Vector2(high.x, low.y), high, Ogre::Vector2(low.x, high.y)};
        float best = std::numeric_limits<float>::max();
        for (const Ogre::Vector2& c : corners)
        {
            // The corners are turned before they are compared. For a rectangle from (-2,-2) to
            // (2,2) on an unturned tile, (2,2) is at a squared distance of about 54 and (-2,2) of
            // about 90, so the icon goes to (2,2).
            const Ogre::Vector3 turned = turn * Ogre::Vector3(c.x, 0, c.y);
            const float distance = Ogre::Vector2(turned.x, turned.z).squaredDistance(target);
            if (distance < best)
            {
                best = distance;
                corner = turned;
            }
        }
    }
    getPlan()->getWorkplace()->placeJobIcon(getNode()->_getDerivedPosition() + corner, turn);
}

// Returns null in every case. After the trees the factory makes the maintain job for the plan;
// after the stones the tile is queued for removal, so nothing follows.
Job* Wild::createFollowUpJob(Job* job)
{
    const Ogre::Vector3 at = getNode()->_getDerivedPosition();
    switch (job->getWorkType())
    {
    case W_CLEAR_TREES_WILD:
        GameplayHub::single().firePointsEarned(job->getRankPoints(), at);
        JobFactory::single().createMaintainJob(getPlan());
        break;
    case W_CLEAR_STONES_WILD:
        fadeOutGround();
        GameplayHub::single().firePointsEarned(job->getRankPoints(), at);
        if (getManager())
            getManager()->queueRemoval(getPlan());
        break;
    default:
        break;
    }
    return nullptr;
}

void Wild::fadeOutGround()
{
    if (!mpDetailed || mpDetailed->getEntities().empty())
        return;
    // The detailed model's first entity is taken as the ground.
    Ogre::Entity* ground = mpDetailed->getEntities().front();
    // The tile goes at the manager's next step: a copy fades on the application's fader, which outlives it.
    if (ground->isInScene() && ground->isVisible())
        PresentationHost::single().getAlphaFader().fadeOutEntity(ground, kWildGroundFade, true, true,
                                                                 kWildGroundFadeGroup);
    ground->setVisible(false);
}

void Wild::onWorkerArrived(Job* job, Worker* worker)
{
    (void)job, (void)worker;
}

void Wild::onWorkerEntered(Job* job, Worker* worker)
{
    (void)worker;
    if (!job || job->getWorkType() != W_CLEAR_TREES_WILD || mWorkStarted)
        return;
    // Set before the highlights are registered, because registerTreeHighlights chooses by this
    // flag between the detailed tree tops and the static model. It also makes later workers skip
    // the swap.
    mWorkStarted = true;
    // The entries registered so far belong to the static model, which leaves the scene next.
    clearEntities();
    registerTreeHighlights();
    if (mStatic.model)
    {
        Ogre::SceneNode* staticRoot = mStatic.model->getRootNode();
        if (staticRoot->getParent())
            staticRoot->getParent()->removeChild(staticRoot);
    }
    attachDetailed(true);
    if (OcclusionManager* manager = wildOcclusion())
        manager->removeOccluder(&mStatic);
}

// May be called twice for a tree, by the "tree_cut" event and by the end of the activity; the
// second call does nothing. The shadow fades for 6 seconds from the start of the fall, the tree
// itself for 5 seconds once the fall is complete.
void Wild::fellTree(Tree& tree)
{
    if (tree.state == Tree::TS_FALLING || tree.state == Tree::TS_FALLEN)
        return;
    tree.state = Tree::TS_FALLING;
    tree.blender->blendTo("fall", false);
    mpFader->fadeOutEntity(tree.shadow, kWildTreeShadowFade, true, false, TileContentFactory::kShadowGroup);
}

void Wild::fadeOutTree(Tree& tree)
{
    for (Ogre::Entity* entity : tree.model->getEntities())
    {
        // The shadow is left out because fellTree has started its fade already.
        if (!wildNameEnds(entity->getName(), "shadow"))
            mpFader->fadeOutEntity(entity, kWildFallenTreeFade, true, false, 0);
    }
}

void Wild::onActivityAnimEvent(Activity* activity, const std::string& name, const std::string& argument)
{
    const Job* job = activity->getOwner();
    if (name != "work" || !job)
        return;
    // The stones are lifted by the carrier's rock-picking mode.
    if (job->getWorkType() != W_CLEAR_TREES_WILD)
        return;
    const int index = activity->getTag();
    if (index < 0 || index >= static_cast<int>(mpTrees->list.size()))
        return;
    Tree& tree = *mpTrees->list[index];
    if (argument == "chop1" || argument == "chop2")
    {
        // The argument is also the animation's name. A chop that arrives late must not break off a
        // fall, so just standing trees react.
        if (tree.state == Tree::TS_STANDING)
            tree.blender->blendTo(argument, false);
    }
    else if (argument == "tree_cut")
        fellTree(tree);
}

void Wild::bindActivityMode(Activity* activity, WorkerStateMode* mode)
{
    const Job* job = activity->getOwner();
    if (!job || (job->getWorkType() != W_CLEAR_TREES_WILD && job->getWorkType() != W_CLEAR_STONES_WILD))
        return;
    // Modes of other kinds don't need the tile and are passed over.
    if (auto* picking = dynamic_cast<RockPickingActivityMode*>(mode))
        picking->setWild(this);
}

void Wild::onActivityFinished(Activity* activity)
{
    const Job* job = activity->getOwner();
    QOR_ASSERT(job != NULL);
    const int tag = activity->getTag();
    if (job->getWorkType() == W_CLEAR_TREES_WILD && tag >= 0 && tag < static_cast<int>(mpTrees->list.size()))
    {
        Tree& tree = *mpTrees->list[tag];
        const ContentTypeInfo* wood = GameDesignData::single().getContentType("wood");
        // The wood appears at the worker's spot, at the tile's height; an activity without spots
        // puts it at the ground origin.
        const Ogre::Vector2 spot =
            activity->getSpots().empty() ? Ogre::Vector2::ZERO : activity->getSpots().front()->getPosition();
        GameplayHub::single().fireProduced(wood, wood->revenue,
                                           Ogre::Vector3(spot.x, getNode()->_getDerivedPosition().y, spot.y));
        if (tree.state == Tree::TS_STANDING)
            tree.state = Tree::TS_CUT;
        if (OcclusionManager* manager = wildOcclusion())
            manager->removeOccluder(&tree);
        // Makes sure that the tree falls even when no "tree_cut" event came. A tree still standing
        // was marked as cut just above and starts to fall now; one already falling or fallen is
        // left as it is.
        fellTree(tree);
    }
    // Stone tags are kStoneTagBase plus the index, so the quotient 1 marks a stone and the
    // remainder is its index: base + 3 means stone 3. This holds as long as a tile has fewer than
    // kStoneTagBase stones.
    if (!hasUncutTrees() && job->getWorkType() == W_CLEAR_STONES_WILD && tag / kStoneTagBase == 1)
    {
        const int index = tag % kStoneTagBase;
        if (index < static_cast<int>(mStones.size()))
        {
            Stone& stone = mStones[index];
            stone.state = Stone::SS_GONE;
            // Nobody carries it in his hands yet: it leaves the ground with the end of its activity.
            stone.entity->setVisible(false);
            stone.shadow->setVisible(false);
        }
    }
}

bool Wild::hasUncutTrees() const
{
    for (const std::unique_ptr<Tree>& tree : mpTrees->list)
    {
        // A tree that is falling counts as cut already.
        if (tree->state == Tree::TS_STANDING)
            return true;
    }
    return false;
}

void Wild::prepareTreeJob(Job* job)
{
    QOR_ASSERT(job != NULL);
    Ogre::SceneNode* node = getNode();
    for (std::size_t i = 0; i < mpTrees->list.size(); ++i)
    {
        const Tree& tree = *mpTrees->list[i];
        if (tree.state != Tree::TS_STANDING)
            continue;
        const Ogre::SceneNode* holder = wildHolderOf(*tree.model);
        // Worked out from the holder's local place and the tile's node. The detailed model may be
        // detached at this time, and its derived positions would then lack the tile's own place.
        const Ogre::Vector3 at = node->convertLocalToWorldPosition(holder->getPosition());
        const Ogre::Vector3 facing =
            node->_getDerivedOrientation() * holder->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z;
        // The tag is the index in the list, not a running count: with trees 0 and 2 standing the
        // tags are 0 and 2, which is how events and finished activities find their tree.
        std::unique_ptr<Activity> cut = wildActivity("tree_cut", static_cast<int>(i));
        cut->addSpot(new ActivitySpot(Ogre::Vector2(at.x, at.z), Ogre::Vector2(facing.x, facing.z).normalisedCopy()));
        job->addActivity(cut.release());
    }
    groupEachWildActivity(job);
    clearEntities();
    registerTreeHighlights();
}

void Wild::prepareStoneJob(Job* job)
{
    QOR_ASSERT(job != NULL);
    const Tile* tile = getPlan()->getTiles().front();
    // The outer edges of the last tiles of the field set in each direction, in the content's frame.
    const float east = kWildHalfTile + kWildTilePitch * static_cast<float>(tile->countInDirection(0));
    // With two more tiles in a direction the edge lies at 3 + 2 * 7.5 = 18; with none it is the
    // tile's own edge at 3.
    const float south = kWildHalfTile + kWildTilePitch * static_cast<float>(tile->countInDirection(1));
    const float west = -kWildHalfTile - kWildTilePitch * static_cast<float>(tile->countInDirection(2));
    const float north = -kWildHalfTile - kWildTilePitch * static_cast<float>(tile->countInDirection(3));
    // Each line is as wide as the tile. The end points go round the field in one turning sense, so
    // the sign of a line's distance means the same side for all four.
    const Line2D borders[4] = {
        Line2D(Ogre::Vector2(east, -kWildHalfTile), Ogre::Vector2(east, kWildHalfTile)),
        Line2D(Ogre::Vector2(kWildHalfTile, south), Ogre::Vector2(-kWildHalfTile, south)),
        Line2D(Ogre::Vector2(west, kWildHalfTile), Ogre::Vector2(west, -kWildHalfTile)),
        Line2D(Ogre::Vector2(-kWildHalfTile, north), Ogre::Vector2(kWildHalfTile, north)),
    };

    const std::list<Worker*>& workers = getManager()->getWorkManager().getWorkers();
    // The walking times below are worked out with the first worker, so there must be one.
    QOR_ASSERT(!workers.empty());
    Ogre::SceneNode* node = getNode();
    for (std::size_t k = 0; k < mStones.size(); ++k)
    {
        const Stone& stone = mStones[k];
        if (stone.state != Stone::SS_LYING)
            continue;
        const Ogre::Vector2 p = localGround(*stone.model);
        const Line2D* closestLine = nullptr;
        Ogre::Vector2 closest = kWildFarPoint;
        float best = p.squaredDistance(kWildFarPoint);
        for (const Line2D& line : borders)
        {
            const Ogre::Vector2 point = line.closestPoint(p);
            // Without further tiles a stone at (1, 0.5) has squared distances of 4 to the east
            // edge and 6.25 to the south, so it goes east to (3, 0.5), a walk of 2. With two more
            // tiles to the east the south edge wins, with a walk of 2.5. On a tie the earlier
            // border is kept.
            const float distance = p.squaredDistance(point);
            if (distance < best)
            {
                best = distance;
                closest = point;
                closestLine = &line;
            }
        }
        QOR_ASSERT(closestLine);
        // A negative distance means that the stone lies beyond the border already; it then needs
        // no carrying.
        const bool outside = closestLine->distance(p) < 0.0f;
        const float walk = outside ? 0.0f : closest.distance(p);

        std::unique_ptr<Activity> pick = wildActivity("rock_pick_big_walk", kStoneTagBase + static_cast<int>(k));
        pick->setWalkDist(walk);
        const float duration = pick->getWalkingDuration(workers.front(), walk);
        // A duration of zero, as may come from a walk of zero, leaves the activity's own time plan
        // in place.
        if (duration > 0.0f)
            pick->setTimePlan(duration);
        const Ogre::Vector3 at = node->convertLocalToWorldPosition(Ogre::Vector3(p.x, 0, p.y));
        const Ogre::Vector3 to = node->convertLocalToWorldPosition(Ogre::Vector3(closest.x, 0, closest.y));
        Ogre::Vector2 facing(to.x - at.x, to.z - at.z);
        // From outside, the way to the border leads back into the field, so it is turned round and
        // the worker faces away from it.
        if (outside)
            facing = -facing;
        pick->addSpot(new ActivitySpot(Ogre::Vector2(at.x, at.z), facing.normalisedCopy()));
        job->addActivity(pick.release());
    }
    groupEachWildActivity(job);
    clearEntities();
    registerStoneHighlights();
}

bool Wild::intersects(const Ogre::Ray& ray)
{
    // The test is made on the tiles of the plan and not on the models, so a ray between two trees
    // still hits the wild land.
    return getPlan() && getPlan()->intersects(ray);
}

bool Wild::isHighlightable()
{
    // Land without a job can be neither highlighted nor picked.
    return getPlan() && getPlan()->getWorkplace() && getPlan()->getWorkplace()->getJob();
}

bool Wild::isPickable()
{
    return isHighlightable();
}

void Wild::liftStone(int index)
{
    QOR_ASSERT(index >= 0 && index < static_cast<int>(mStones.size()));
    Stone& stone = mStones[index];
    // Lifted is a state in between: the end of the activity makes the stone gone, and a season
    // that starts first lays it down again.
    stone.state = Stone::SS_LIFTED;
    stone.entity->setVisible(false);
    mpFader->fadeOutEntity(stone.shadow, kWildStoneShadowFade, true, false, TileContentFactory::kShadowGroup);
}

Ogre::Entity* Wild::cloneStone(int index, Ogre::Quaternion& orientation)
{
    QOR_ASSERT(index >= 0 && index < static_cast<int>(mStones.size()));
    const Stone& stone = mStones[index];
    // The orientation handed back is the one in the scene. The clone is not attached to a node, so
    // it would not get this turn by itself.
    orientation = wildHolderOf(*stone.model)->_getDerivedOrientation();
    // Ogre refuses two entities of the same name in a scene, so a unique part is added.
    return stone.entity->clone(stone.entity->getName() + "clone" + PresentationHost::single().getUniqueName());
}

void Wild::registerTreeHighlights()
{
    // Once work has started each standing tree lights up by its own top. Before that the trees are
    // just parts of the static model and are picked out by material name, which keeps its other
    // parts dark.
    if (mWorkStarted)
    {
        for (const std::unique_ptr<Tree>& tree : mpTrees->list)
        {
            if (tree->state == Tree::TS_STANDING)
                addEntity(tree->top);
        }
        return;
    }
    if (!mStatic.model)
        return;
    for (Ogre::Entity* entity : mStatic.model->getEntities())
    {
        if (!wildNameEnds(entity->getName(), "static_obj"))
            continue;
        for (unsigned i = 0; i < entity->getNumSubEntities(); ++i)
        {
            Ogre::SubEntity* sub = entity->getSubEntity(i);
            if (wildNameStarts(sub->getMaterialName(), "tree"))
                addSubEntity(sub);
        }
    }
}

void Wild::registerStoneHighlights()
{
    for (const Stone& stone : mStones)
    {
        // Lifted and gone stones are hidden, so there is nothing of them to light up.
        if (stone.state == Stone::SS_LYING)
            addEntity(stone.entity);
    }
}

} // namespace Game
