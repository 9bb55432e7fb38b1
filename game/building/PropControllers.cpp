/*
 * Builds prop controllers by class name, lends them the listener seat of a workplace, and runs the
 * well and its bucket. The well gets a bucket from the prop manager, hands it out through pop and
 * makes another in restock. A placed bucket leases the place's workplace and posts a rest job
 * there; the job's callbacks then build the activity, swap the bucket's mesh as the water goes
 * down and finally shrink the bucket away. The end of the shrinking deletes the prop, and the
 * controller goes with it.
 */
#include "game/building/PropControllers.h"

#include "game/building/FarmServices.h"
#include "game/building/Prop.h"
#include "game/building/PropCradle.h"
#include "game/building/PropManager.h"
#include "game/building/PropMeal.h"
#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/core/OgreUtils.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreEntity.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <functional>
#include <map>

namespace Game
{

namespace
{

// Shared by all controllers and not owned; the language must live as long as hints are translated.
const Language* sHintLanguage = nullptr;

typedef std::function<PropController*()> ControllerCreator;

/// The controller classes by name; filled the first time it is found empty.
std::map<std::string, ControllerCreator>& controllerCreators()
{
    static std::map<std::string, ControllerCreator> sCreators;
    if (sCreators.empty())
    {
        sCreators["PropCradle"] = [] { return new PropCradle; };
        sCreators["PropCradleEmpty"] = [] { return new PropCradleEmpty; };
        sCreators["PropSalver"] = [] { return new PropSalver; };
        sCreators["PropFoodStack"] = [] { return new PropFoodStack; };
        sCreators["PropWell"] = [] { return new PropWell; };
        sCreators["PropBucket"] = [] { return new PropBucket; };
    }
    return sCreators;
}

/// Where a bucket hangs on the well, in the well's own frame.
const Ogre::Vector3 kBucketOnWell(0.55f, 0.0f, 1.1f);
/// The water standing in the well, shown only while the well gives water.
const char* const kWellWaterMesh = "misc_well_water.mesh";
/// The render queue of flat shadows under props.
const Ogre::uint8 kPropShadowRenderQueue = 40;
/// The bucket's fill states.
const int kBucketFull = 4;

} // namespace

// ---------------------------------------------------------------------------
// PropController

PropManager* PropController::getPropManager() const
{
    return mpProp ? mpProp->getManager() : nullptr;
}

FarmServices* PropController::getFarm() const
{
    PropManager* manager = getPropManager();
    return manager ? manager->getFarm() : nullptr;
}

ScaleFader* PropController::getScaleFader() const
{
    FarmServices* farm = getFarm();
    return farm ? farm->getScaleFader() : nullptr;
}

// Hints already stored in a controller keep their old text; only later calls of translateHint use
// the new language.
void PropController::setLanguage(const Language* language)
{
    sHintLanguage = language;
}

std::string PropController::translateHint(const std::string& key)
{
    return sHintLanguage ? translate(*sHintLanguage, key) : key;
}

// The caller gets a bare new object and must hand it to an owner, as a prop does in its
// unique_ptr.
PropController* createPropController(const std::string& className)
{
    const std::map<std::string, ControllerCreator>& creators = controllerCreators();
    const auto it = creators.find(className);
    if (it == creators.end())
        QOR_THROW("Unknown PropController class name: " + className);
    return it->second();
}

// ---------------------------------------------------------------------------
// WorkplaceLease

bool WorkplaceLease::take(PropPlace* place, WorkplaceListener* tenant)
{
    Workplace* workplace = place ? place->getWorkplace() : nullptr;
    // A job refuses even the present tenant: once the bucket has posted its own job, a second take
    // returns false while the lease stays held.
    if (!workplace || workplace->getJob())
        return false;
    if (mpWorkplace == workplace && mpTenant == tenant)
        return true;
    // Must come before the listener is read below. If another tenant of this lease sat on the same
    // workplace, it would otherwise be remembered as the previous listener.
    giveBack();
    mpWorkplace = workplace;
    mWorkplaceId = workplace->getId();
    mpManager = workplace->getManager();
    mpTenant = tenant;
    mpPrevious = workplace->getListener();
    workplace->setListener(tenant);
    return true;
}

// Example: with the park's listener A seated, take remembers A and seats the bucket; giveBack
// seats A again. A second call finds no workplace and changes nothing.
void WorkplaceLease::giveBack()
{
    Workplace* workplace = mpWorkplace;
    mpWorkplace = nullptr;
    // A workplace its manager no longer holds is gone: nothing to give back to.
    const bool stillThere = workplace && (!mpManager || mpManager->hasWorkplace(mWorkplaceId));
    // The workplace pointer may dangle, so it is used only after the manager has confirmed the id.
    // If someone else has taken the seat meanwhile, that listener stays.
    if (stillThere && workplace->getListener() == mpTenant)
        workplace->setListener(mpPrevious);
    mWorkplaceId = 0;
    mpManager = nullptr;
    mpTenant = nullptr;
    mpPrevious = nullptr;
}

// ---------------------------------------------------------------------------
// PropWell

PropWell::PropWell() : mHintText(translateHint("prop/well/hint/disabled")) {}

PropWell::~PropWell() = default;

// Switching on while a bucket is stacked makes no second one. Creating or deleting the bucket
// needs a prop manager, so a well made by hand cannot be switched on.
void PropWell::setState(bool enabled)
{
    mEnabled = enabled;
    if (enabled)
    {
        if (!mpStackedBucket)
        {
            Prop* bucket = getPropManager()->createProp("bucket", nullptr);
            putOnWell(bucket);
            mpStackedBucket = bucket;
        }
        mHintText = translateHint("prop/well/hint");
    }
    else
    {
        if (mpStackedBucket)
        {
            Prop* bucket = mpStackedBucket;
            // Cleared before the deletion, so the well never points to a deleted bucket.
            mpStackedBucket = nullptr;
            getPropManager()->deleteProp(bucket);
        }
        mHintText = translateHint("prop/well/hint/disabled");
    }
    showWater(enabled);
}

void PropWell::showWater(bool shown)
{
    if (mpWater)
        mpWater->setVisible(shown);
}

void PropWell::setup()
{
    mpProp->setMovable(false);
    Ogre::SceneNode* node = mpProp->getNode();
    // Ogre entity names are unique within a scene manager, so these fixed names allow one well per
    // scene.
    Ogre::Entity* shadow =
        node->getCreator()->createEntity("wellshadow", "misc_well_shadow.mesh", Ogre::RGN_AUTODETECT);
    // Queue 40 is drawn before Ogre's default queue 50, so the shadow lies beneath what is drawn
    // there.
    shadow->setRenderQueueGroup(kPropShadowRenderQueue);
    node->attachObject(shadow);
    mpWater = node->getCreator()->createEntity("wellwater", kWellWaterMesh, Ogre::RGN_AUTODETECT);
    node->attachObject(mpWater);
    if (PropActiveEntity* entity = mpProp->getActiveEntity())
        entity->setTextHint(this);
    // Brings the new water entity in line with the current state, since showWater does nothing
    // while there is no entity.
    showWater(mEnabled);
}

// Only forgets the pointers; neither the bucket nor the water is destroyed here.
void PropWell::teardown()
{
    mpStackedBucket = nullptr;
    mpWater = nullptr;
}

// The bucket's node stays where it is; the caller has to move it. Returns null when no bucket is
// stacked.
Prop* PropWell::pop()
{
    Prop* bucket = mpStackedBucket;
    mpStackedBucket = nullptr;
    return bucket;
}

void PropWell::push(Prop* bucket)
{
    QOR_ASSERT(mpStackedBucket == NULL);
    mpStackedBucket = bucket;
    putOnWell(bucket);
}

// The former bucket must have been popped first, or the assert fires.
void PropWell::restock()
{
    QOR_ASSERT(mpStackedBucket == NULL);
    Prop* bucket = getPropManager()->createProp("bucket", nullptr);
    putOnWell(bucket);
    mpStackedBucket = bucket;
}

void PropWell::putOnWell(Prop* bucket)
{
    // The full transform applies the well's scale, rotation and position, so the spot turns with
    // the well. An unturned, unscaled well at (10, 0, 5) puts the bucket at (10.55, 0, 6.1).
    const Ogre::Vector3 rim = mpProp->getNode()->_getFullTransform() * kBucketOnWell;
    bucket->getNode()->_setDerivedPosition(rim);
}

// ---------------------------------------------------------------------------
// PropBucket

const float PropBucket::kScaleOutSeconds = 0.8f;

PropBucket::PropBucket() = default;

// Leaves the fader as well as the workplace, so that no later callback reaches a deleted bucket.
// The lease may already be back after teardown; giving it back twice does no harm.
PropBucket::~PropBucket()
{
    mLease.giveBack();
    if (mpFader)
    {
        if (mpProp && mpProp->getNode())
            mpFader->removeNode(mpProp->getNode());
        mpFader->forgetListener(this);
    }
}

// A limit belongs to the lower state: 0.19 gives 4, 0.2 gives 3, 0.5 gives 2, 0.8 gives 1, and
// only 1.0 or more gives 0.
int PropBucket::fillStateForProgress(float progress)
{
    if (progress < 0.2f)
        return 4;
    if (progress < 0.5f)
        return 3;
    if (progress < 0.8f)
        return 2;
    if (progress < 1.0f)
        return 1;
    return 0;
}

// The state is stored even without a node, but then no mesh is shown. Otherwise the object
// attached first is taken for the old mesh and destroyed; state 3 loads
// misc_well_bucket_fill3.mesh.
void PropBucket::setFillState(int state)
{
    mFillState = state;
    if (!mpProp || !mpProp->getNode())
        return;
    Ogre::SceneNode* node = mpProp->getNode();
    Ogre::SceneManager* scene = node->getCreator();
    PropActiveEntity* picked = mpProp->getActiveEntity();
    // The highlight lets go of the old mesh before it goes.
    if (picked)
        picked->clearEntities();
    if (node->numAttachedObjects() > 0)
    {
        Ogre::MovableObject* old = node->getAttachedObject(0);
        node->detachObject(old);
        scene->destroyMovableObject(old);
    }
    Ogre::Entity* filled = scene->createEntity("misc_well_bucket_fill" + std::to_string(state) + ".mesh");
    node->attachObject(filled);
    // Without this the new mesh would be missing from the entity that clearEntities has just
    // emptied.
    if (picked)
        picked->addEntity(filled);
}

void PropBucket::setup()
{
    mpProp->setPlaceMask(PPT_PARK);
    mpProp->setMovable(false);
    mpFader = getScaleFader();
    if (mpFader)
        mpFader->addListener(this);
}

void PropBucket::teardown()
{
    mLease.giveBack();
}

void PropBucket::onPlaced()
{
    // On a place without a workplace, or with one that is busy, the bucket just stands there and
    // posts no job.
    if (!mLease.take(mpProp->getPlace(), this))
        return;
    // Posted after the lease is taken, so this bucket is already the listener when the job starts.
    mLease.getWorkplace()->setJob(new Job(W_REST));
}

void PropBucket::onUnplaced(PropPlace*)
{
    // The state starts at 0, so the first removal also loads the full mesh.
    if (mFillState != kBucketFull)
        setFillState(kBucketFull);
}

void PropBucket::onWorkerArrived(Job* job, Worker*)
{
    PropPlace* place = mpProp->getPlace();
    const Ogre::Vector2 centre =
        place ? place->getPosition2D() : OgreUtils::toVector2XZ(mpProp->getNode()->_getDerivedPosition());
    Activity* activity = new Activity(GameDesignData::single().getActivityType("water_refresh"));
    for (int i = 0; i < mpProp->getActionPointCount(); ++i)
    {
        const Ogre::Vector2 point = mpProp->getActionPoint(i);
        // Each spot faces the centre: with the centre at (10, 10), a point at (10, 8) looks along
        // (0, 1).
        activity->addSpot(new ActivitySpot(point, (centre - point).normalisedCopy()));
    }
    job->addActivity(activity);
}

void PropBucket::onActivityProgress(Activity* activity)
{
    const int state = fillStateForProgress(activity->getProgress());
    // Each change destroys and creates an entity, so progress within the same state is skipped.
    if (state != mFillState)
        setFillState(state);
}

Job* PropBucket::onJobFinished(Job*)
{
    // Given back before the shrinking, so the former listener is seated again while the bucket is
    // still visible.
    mLease.giveBack();
    if (mpFader)
    {
        mpFader->scaleOut(mpProp->getNode(), kScaleOutSeconds, kScaleOutCurve);
    }
    else if (PropManager* manager = getPropManager())
    {
        // Without a fader the bucket goes at once, as if it had shrunk away;
        // this controller goes with it, so nothing here is touched after.
        manager->deleteProp(mpProp);
    }
    return nullptr;
}

void PropBucket::onWorkerAdded(int, Worker* worker)
{
    GameplayHub::single().fireWorkerAssigned(Workplace::WT_PROP, nullptr, worker);
}

// Needs a bucket standing on a place with a workplace. It asks the place and not the lease, so it
// also works after the lease is given back.
WorkerAssignment* PropBucket::createWorkerAssignment()
{
    PropPlace* place = mpProp ? mpProp->getPlace() : nullptr;
    Workplace* wp = place ? place->getWorkplace() : nullptr;
    QOR_ASSERT(wp);
    return wp->createRegularWorkAssignment();
}

void PropBucket::onScaleOutFinished(Ogre::Node* node)
{
    // Other nodes are ignored. The deletion must stay the last step, because this controller is
    // deleted with its prop.
    if (mpProp && node == mpProp->getNode())
    {
        if (PropManager* manager = getPropManager())
            manager->deleteProp(mpProp);
    }
}

} // namespace Game
