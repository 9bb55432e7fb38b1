/*
 * Holds the behaviour shared by the contents that stand on a plan's tiles: scene node, selection
 * markers, critical bar, properties, fitness and yield. setup needs the plan to be attached; it
 * builds the content and registers it as listener of the plan's workplace. Job reports then drive
 * the critical bar and raise the maximum fitness or the quality grade, while fitness and property
 * changes feed recomputeYield. Hooks such as build, onSeasonStarted and onPropertiesChanged let
 * specific contents add their part, and GameplayHub passes the changes on to the rest of the game.
 */
#include "game/content/TileContent.h"

#include "game/content/AnimalHome.h"
#include "game/content/ContentScenario.h"
#include "game/content/CriticalProgressBar.h"
#include "game/content/TileContentFactory.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/OgreUtils.h"
#include "game/core/ScenarioListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameRules.h"
#include "game/design/RuleTables.h"
#include "game/present/EffectManager.h"
#include "game/terrain/FieldSet.h"
#include "game/work/GoRegularWorkAssignment.h"
#include "game/work/Job.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Game
{

namespace
{
/// The job and query icons stand this far into the corner tile from its -x and -z edges' centre.
const float kIconInset = 1.8f;
const char* const kSelectionMesh = "misc_tcselection.mesh";
/// Texts of the quality-up notices: the first round, then every later one.
const int kFirstQualityPercent = 10;
// Only the text of the notice depends on the round; the quality grade rises by one each time.
const int kLaterQualityPercent = 25;

/// Destroys the node with everything attached to it and below it.
void destroyNodeTree(Ogre::SceneNode* node)
{
    Ogre::SceneManager* scene = node->getCreator();
    // Iterates over a copy of the child map, because destroying a child removes it from the node's
    // own map.
    for (Ogre::Node* child : Ogre::SceneNode::ChildNodeMap(node->getChildren()))
        destroyNodeTree(static_cast<Ogre::SceneNode*>(child));
    // Detaching shortens the list, so index 0 is the next object each time. The objects must
    // belong to the node's scene manager.
    while (node->numAttachedObjects() > 0)
        scene->destroyMovableObject(node->detachObject(static_cast<unsigned short>(0)));
    scene->destroySceneNode(node);
}

ContentEffectType contentEffectOf(const Job* job)
{
    return GameDesignData::single().getRuleTables().getJobAttributes(job->getWorkType()).contentEffect;
}
} // namespace

TileContent::TileContent() = default;

TileContent::~TileContent()
{
    // The markers hang on tile nodes, not below mpNode, so destroying the content's node tree
    // would not reach them.
    for (Ogre::Entity* marker : mSelectionMarkers)
    {
        if (marker->getParentSceneNode())
            marker->detachFromParent();
        marker->_getManager()->destroyEntity(marker);
    }
    mSelectionMarkers.clear();
    mpProperties.reset();
    if (mpNode)
        destroyNodeTree(mpNode);
    mpNode = nullptr;
    // The node is fetched while the bar still exists, and destroyed only after the bar that uses
    // it.
    Ogre::SceneNode* barNode = mpCriticalBar ? mpCriticalBar->getNode() : nullptr;
    mpCriticalBar.reset();
    if (barNode)
        destroyNodeTree(barNode);
}

// Takes the pointer by reference and nulls it, so a second call does nothing.
void TileContent::destroyOwnEntity(Ogre::Entity*& entity)
{
    if (!entity)
        return;
    if (entity->getParentSceneNode())
        entity->detachFromParent();
    entity->_getManager()->destroyEntity(entity);
    entity = nullptr;
}

// Stores the finished share of the job's tasks, 3 of 4 giving 0.75. With no task finished the
// earlier factor stays. The yield is not recomputed here.
void TileContent::keepWorkShareOf(const Job& job)
{
    if (job.getFinishedTaskCount() > 0 && job.getTaskCount() > 0 && getProperties())
        getProperties()->mWorkFactor =
            static_cast<float>(job.getFinishedTaskCount()) / static_cast<float>(job.getTaskCount());
}

void TileContent::restorePloughedShare(const Job& job, int toRestore)
{
    if (job.getTaskCount() <= 0)
        return;
    const float share = static_cast<float>(toRestore) / static_cast<float>(job.getTaskCount());
    // Counts back from the maximum: with 5 of 8 tasks finished, 4 points to restore and a maximum
    // of 10, floor(5 * 0.5) is 2 and the target is 2 + 10 - 4 = 8.
    const int target = static_cast<int>(std::floor(static_cast<float>(job.getFinishedTaskCount()) * share)) +
                       getMaxFitness() - toRestore;
    // Fitness is only ever raised here; a content already above the target keeps its points.
    if (getFitness() < target)
        setFitness(target);
}

// Throws with the operation's name. The operations below rely on that: those with a result have no
// value to return, so a content for which they are called must supply its own.
void TileContent::notProvided(const char* operation)
{
    QOR_THROW(operation);
}

// --- What the job factory reads ---------------------------------------------

void TileContent::createTilthRows(Job*, bool)
{
    notProvided("createTilthRows");
}
void TileContent::addFenceParts(Job*)
{
    notProvided("addFenceParts");
}
bool TileContent::isEggVisitDue() const
{
    notProvided("isEggVisitDue");
}
bool TileContent::hasUncutTrees() const
{
    notProvided("hasUncutTrees");
}
void TileContent::prepareTreeJob(Job*)
{
    notProvided("prepareTreeJob");
}
void TileContent::prepareStoneJob(Job*)
{
    notProvided("prepareStoneJob");
}
bool TileContent::isBigVegetable() const
{
    notProvided("isBigVegetable");
}
bool TileContent::isWeedy() const
{
    notProvided("isWeedy");
}
Ogre::SceneNode* TileContent::getSlotModelNode(int) const
{
    notProvided("getSlotModelNode");
}
Ogre::SceneNode* TileContent::getSlotNode(int) const
{
    notProvided("getSlotNode");
}
int TileContent::getSlotPlantCount(int) const
{
    notProvided("getSlotPlantCount");
}
bool TileContent::isSlotPlantGrown(int, int) const
{
    notProvided("isSlotPlantGrown");
}
Ogre::Vector2 TileContent::getSlotPlantPosition(int, int) const
{
    notProvided("getSlotPlantPosition");
}

// --- What the workplace reports ---------------------------------------------

void TileContent::onJobStarted(Job* job)
{
    if (mpCriticalBar)
    {
        mpCriticalBar->reset();
        // A fitness job continues from the critical amount an earlier one left behind. The amount
        // is handed to the job before the bar is set up from the job's progress.
        if (contentEffectOf(job) == CE_FITNESS_UP && mFitnessCarry > 0)
        {
            job->setCriticalAmount(mFitnessCarry);
            mpCriticalBar->setup(job->getProgress(), 0);
        }
    }
    updateWorkProgress(job);
}

Job* TileContent::onJobFinished(Job* job)
{
    return createFollowUpJob(job);
}

void TileContent::onWorkerAdded(int workplaceType, Worker* worker)
{
    GameplayHub::single().fireWorkerAssigned(workplaceType, this, worker);
}

Ogre::Entity* TileContent::createSelectionMarker()
{
    TileContentFactory& factory = TileContentFactory::single();
    // The scene manager refuses two entities of the same name, hence the unique number.
    return factory.getSceneManager()->createEntity(factory.appendUniqueNumber("ent_"), kSelectionMesh);
}

// The markers stay in mSelectionMarkers for refreshWorkSpots to use again.
void TileContent::detachSelectionMarkers()
{
    for (Ogre::Entity* marker : mSelectionMarkers)
    {
        if (marker->getParentSceneNode())
            marker->detachFromParent();
    }
}

void TileContent::refreshWorkSpots()
{
    if (!mpTCPlan)
        return;
    // An entity can hang on one node at a time, so the markers must come off their old tiles
    // before they are attached again.
    detachSelectionMarkers();
    const std::vector<Tile*>& tiles = mpTCPlan->getTiles();
    // The pool grows to the tile count but does not shrink: with 6 markers and 4 tiles, two stay
    // detached.
    while (mSelectionMarkers.size() < tiles.size())
        mSelectionMarkers.push_back(createSelectionMarker());
    for (std::size_t i = 0; i < tiles.size(); ++i)
        tiles[i]->getNode()->attachObject(mSelectionMarkers[i]);
}

void TileContent::resetWorkSpots()
{
    if (mpTCPlan)
        detachSelectionMarkers();
}

// Handles both steps towards a critical and the critical itself. While reached is false only the
// carried amount and the bar are updated; the effect, the notice and the gain follow when it is
// true.
void TileContent::onJobCritical(Job* job, bool reached)
{
    const ContentEffectType effect = contentEffectOf(job);
    if (effect == CE_FITNESS_UP)
    {
        // At the ceiling nothing more can be gained, so the bar, the effect and the notice are
        // skipped as well.
        if (mMaxFitness == kMaxFitnessCeiling)
            return;
        // Kept on the content so that the next fitness job can go on from here, see onJobStarted.
        mFitnessCarry = job->getCriticalAmount();
    }
    if (mpCriticalBar)
        mpCriticalBar->setProgress(job->getCriticalProgress(), job->getCriticalRounds());
    if (!reached)
        return;

    QOR_ASSERT(mpTCPlan != NULL);
    const char* effectName = mpTCPlan->getType() == TC_FIELD ? "game_critical_tile2" : "game_critical_tile1";
    Effect* fx = EffectManager::single().createEffect(effectName, false);
    if (fx->getNode() && mpNode)
        fx->setTransform(mpNode);
    fx->start();

    // A content without a node of its own shows its notice at the plan's position.
    const Ogre::Vector3 at = mpNode ? mpNode->_getDerivedPosition() : mpTCPlan->getContentPosition();
    switch (effect)
    {
    case CE_FITNESS_UP:
        if (mpManager)
            mpManager->showCriticalNotice(at, "interface_icon_fsquality_" + std::to_string(job->getCriticalRounds()));
        // Raises the limit, not the current fitness. The carry is cleared because this critical
        // has used it up, and both happen before listeners are told.
        mMaxFitness += 1;
        mFitnessCarry = 0;
        GameplayHub::single().fireContentCritical(this);
        break;
    case CE_QUALITY_UP:
    {
        char text[16];
        std::snprintf(text, sizeof text, "%d%%",
                      job->getCriticalRounds() == 1 ? kFirstQualityPercent : kLaterQualityPercent);
        if (mpManager)
            mpManager->showCriticalNoticeWithText(at, "interface_icon_animalgrade_1", text);
        if (mpProperties)
        {
            // The grade is an input of the yield factor, so the factor must be computed again at
            // once.
            mpProperties->mQualityGrade += 1;
            recomputeYield();
        }
        break;
    }
    case CE_YIELD_UP:
        // This effect only shows its notice here; no value of the content changes.
        if (mpManager)
            mpManager->showCriticalNoticeWithText(at, "interface_context_goalrewardmoney", "10%");
        break;
    default:
        QOR_THROW("Unsupported critical type!");
    }
}

// Null means that there is nothing to assign to: no workplace, no job, or no room for another
// worker. Otherwise the new assignment goes to the caller and is not kept here.
WorkerAssignment* TileContent::createWorkerAssignment()
{
    QOR_ASSERT(mpTCPlan != NULL);
    Workplace* workplace = mpTCPlan->getWorkplace();
    if (!workplace || !workplace->getJob() || workplace->isFull())
        return nullptr;
    return new GoRegularWorkAssignment(workplace);
}

// --- Set-up and removal -----------------------------------------------------

void TileContent::setup(bool restored)
{
    QOR_ASSERT(mpTCPlan != NULL);
    build(restored);
    placeWorkplaceIcons();
    Workplace* workplace = mpTCPlan->getWorkplace();
    // Registered after build, so that job reports reach a content whose parts exist.
    workplace->setListener(this);
    if (restored)
        workplace->updateJobIcon();
}

// The hook runs first, while the workplace still has its entries. The object itself is not deleted
// here.
void TileContent::destroy()
{
    onRemoving();
    if (mpTCPlan && mpTCPlan->getWorkplace())
        mpTCPlan->getWorkplace()->removeEntries();
}

void TileContent::onResized(int direction, bool grow)
{
    rebuild(direction, grow);
    // Resizing can change which tile is the plan's corner, so the icons have to be placed again.
    placeWorkplaceIcons();
}

void TileContent::placeWorkplaceIcons()
{
    QOR_ASSERT(getPlan()->getWorkplace()->getJobIcon());
    Tile* tile = mpTCPlan->getCornerTile();
    QOR_ASSERT(tile != NULL);
    const Ogre::Quaternion r = tile->getNode()->_getDerivedOrientation();
    // Offsets are turned with the tile: an unrotated tile at (10, 0, 10) puts the icons at (8.2,
    // 0, 8.2).
    const Ogre::Vector3 p = tile->getNode()->_getDerivedPosition() + r * Ogre::Vector3(-1, 0, 0) * kIconInset +
                            r * Ogre::Vector3(0, 0, -1) * kIconInset;
    Workplace* workplace = mpTCPlan->getWorkplace();
    workplace->placeJobIcon(p, r);
    workplace->placeQueryIcon(p, r);
}

// --- State and properties ---------------------------------------------------

void TileContent::setState(bool operational, bool updateQueryIconToo)
{
    // Stored first, so the query icon and the listeners see the new state.
    mOperational = operational;
    if (updateQueryIconToo)
        updateQueryIcon();
    GameplayHub::single().fireContentStateChanged(this);
}

// Takes ownership. Properties can only go from none to some or back; replacing them means clearing
// them with null first. Null on a content without properties is ignored, with no event sent.
void TileContent::setProperties(TileContentProperties* props)
{
    if (!mpProperties && !props)
        return;
    QOR_ASSERT_MSG((mpProperties && !props) || (!mpProperties && props), "Properties change not allowed!");
    mpProperties.reset(props);
    // The yield is brought up to date before onPropertiesChanged, so listeners do not read an old
    // factor.
    if (mpProperties && mpProperties->hasYieldInfo())
        recomputeYield();
    updateQueryIcon();
    onPropertiesChanged();
}

// Takes ownership without recomputing the yield, updating the query icon or telling listeners;
// only for a content that has no properties yet.
void TileContent::adoptProperties(TileContentProperties* props)
{
    QOR_ASSERT(mpProperties == NULL);
    mpProperties.reset(props);
}

void TileContent::onPropertiesChanged()
{
    GameplayHub::single().fireContentPropertiesChanged(this);
    applyProperties();
}

bool TileContent::canChangeProperties() const
{
    if (!acceptsProperties())
        return false;
    const bool idle = !mpTCPlan || !mpTCPlan->getWorkplace() || !mpTCPlan->getWorkplace()->getJob();
    // Existing properties may be changed whenever no job is present; a first choice also needs the
    // content to be operational. A content without plan or workplace counts as idle.
    return mpProperties ? idle : mOperational && idle;
}

void TileContent::updateQueryIcon()
{
    if (mpTCPlan && mpTCPlan->getWorkplace())
        mpTCPlan->getWorkplace()->setQueryIconVisible(needsPropertiesChoice());
}

void TileContent::refreshQueryIcon()
{
    updateQueryIcon();
    onAnimalsChanged();
}

// --- Fitness ----------------------------------------------------------------

void TileContent::initFitness(int value)
{
    // Sets both values directly, since setFitness would cut the points to the old maximum.
    mFitness = value;
    mMaxFitness = value;
}

void TileContent::addFitness(int n)
{
    // Capped at the maximum: 8 plus 5 with a maximum of 10 gives 10.
    mFitness = std::min(mFitness + n, mMaxFitness);
    recomputeYield();
    onPropertiesRecomputed();
}

void TileContent::removeFitness(int n)
{
    // Stops at zero: 3 minus 5 gives 0.
    mFitness = std::max(mFitness - n, 0);
    onPropertiesRecomputed();
}

void TileContent::setFitness(int points)
{
    QOR_ASSERT(points >= 0);
    // Points above the maximum are cut without notice, while negative ones fail the assertion.
    mFitness = std::min(points, mMaxFitness);
    recomputeYield();
    onPropertiesRecomputed();
}

void TileContent::recomputeYield()
{
    if (!mpProperties)
        return;
    const int weather = mpManager ? mpManager->getWeather() : 0;
    // Computed from the current inputs, not adjusted from the previous factor, so repeated calls
    // do not pile up. Without a manager the weather counts as 0.
    mpProperties->mYieldFactor = GameRules::computeYieldFactor(mpProperties->getItem(), mFitness, weather,
                                                               mpProperties->mWorkFactor, mpProperties->mQualityGrade);
}

// --- Seasons and visibility -------------------------------------------------

void TileContent::startSeason(const SeasonInfo& season)
{
    updateQueryIcon();
    if (mpCriticalBar)
        mpCriticalBar->reset();
    detachSelectionMarkers();
    // Runs last, so the specific content starts its season with the bar reset and the markers
    // already off the tiles.
    onSeasonStarted(season);
}

void TileContent::setVisible(bool visible)
{
    if (mAlwaysVisible)
        return;
    if (mpNode)
    {
        // Hiding takes the node out of the scene graph, so a missing parent means hidden. The
        // parent checks make repeated calls harmless, as Ogre does not accept a child that already
        // has a parent.
        if (visible && !mpNode->getParent())
            mpNode->getCreator()->getRootSceneNode()->addChild(mpNode);
        else if (!visible && mpNode->getParent())
            mpNode->getParent()->removeChild(mpNode);
    }
    if (mpCriticalBar)
        mpCriticalBar->setVisible(visible);
    onVisibilityChanged(visible);
}

// The content owns the bar from here on; null leaves it without one.
void TileContent::setCriticalBar(CriticalProgressBar* bar)
{
    mpCriticalBar.reset(bar);
}

// --- Helpers ----------------------------------------------------------------

int TileContent::getTileCount() const
{
    return mpTCPlan ? static_cast<int>(mpTCPlan->getTiles().size()) : 0;
}

int TileContent::getAreaId() const
{
    // The first tile answers for the whole plan; -1 means no plan or no tiles.
    return mpTCPlan && !mpTCPlan->getTiles().empty() ? mpTCPlan->getTiles().front()->getFieldSetId() : -1;
}

Ogre::Quaternion TileContent::getHeadingTo(const Ogre::Vector2& point) const
{
    QOR_ASSERT(mpTCPlan != NULL);
    const Ogre::Vector3& at = mpTCPlan->getContentPosition();
    // Works in the ground plane, with z as the second coordinate. Content at (3, 5) and a point at
    // (1, 5) give d = (2, 0), whose perpendicular is (0, 2).
    const Ogre::Vector2 d = Ogre::Vector2(at.x, at.z) - point;
    return OgreUtils::getHeadingQuaternion(d.perpendicular());
}

bool TileContent::isPlayerContentType(int type)
{
    // Depends on the order of the enum: a type counts when its value lies from TC_FIELD to
    // TC_COOP, both included.
    return type >= TC_FIELD && type <= TC_COOP;
}

bool TileContent::isCoop(const TileContent* pContent)
{
    QOR_ASSERT(pContent);
    return pContent->getType() == TC_COOP;
}

bool TileContent::hasHomeAnimals(const TileContent* pContent)
{
    QOR_ASSERT(pContent);
    // Contents that are not an AnimalHome fail the cast and count as having no animals.
    const AnimalHome* home = dynamic_cast<const AnimalHome*>(pContent);
    return home && home->hasAnimals();
}

bool TileContent::isCoopWithAnimals(const TileContent* pContent)
{
    QOR_ASSERT(pContent);
    return isCoop(pContent) && hasHomeAnimals(pContent);
}

} // namespace Game
