#pragma once

#include "game/entity/HoverText.h"
#include "game/entity/WorkplaceListener.h"
#include "game/present/ScaleFader.h"
#include "platform/ModelFile.h"

#include <cstdint>
#include <string>

namespace Ogre
{
class Entity;
}

namespace Game
{
class FarmServices;
class Language;
class Prop;
class PropManager;
class PropPlace;
class WorkManager;
class Workplace;

/** The behaviour of a prop: it hears what the prop's model instance
    creates, is set up once the prop exists, hears the prop being placed
    and taken off, and is torn down before the prop is deleted. It may
    become the workplace listener of its place, post jobs there, show a
    hint and scale the prop in and out. Owned by its prop; each controller
    leaves every service it registered with in its destructor. */
class PropController : public SceneFiles::ModelInstanceCallback
{
public:
    ~PropController() override = default;

    /// Once, after the prop and its model instance exist.
    virtual void setup() = 0;
    /// Before the prop manager deletes the prop.
    virtual void teardown() {}
    /// The prop was taken off its place (or out of a stack); the place or null.
    virtual void onUnplaced(PropPlace* place) { (void)place; }
    /// The prop was put on a place.
    virtual void onPlaced() {}

    Prop* getProp() const { return mpProp; }
    void setProp(Prop* prop) { mpProp = prop; }

    /// The manager that made the prop, or null for a prop made by hand.
    PropManager* getPropManager() const;
    /// The manager's farm, or null.
    FarmServices* getFarm() const;
    /// The farm's scale fader, or null (then props appear and go at once).
    ScaleFader* getScaleFader() const;

    /** The language the controllers' hints are written in; without one a
        hint shows its key. The application sets it once it has loaded its
        texts. */
    static void setLanguage(const Language* language);
    /// The key's text in that language, else the key itself.
    static std::string translateHint(const std::string& key);

protected:
    Prop* mpProp = nullptr;
};

/** A prop that holds other props the prop tool takes out one by one: the
    well holds its bucket, the food stack its plates. */
class IPropStack
{
public:
    /// The top prop taken off, or null.
    virtual Prop* pop() = 0;
    virtual void push(Prop* prop) = 0;
    /// After a prop taken from here was put on a place.
    virtual void restock() = 0;
    virtual bool isEmpty() = 0;

protected:
    ~IPropStack() = default; ///< deleted as a controller
};

/** A controller's seat as the listener of its place's workplace. A park's
    place shares the park's own workplace: the listener found there is
    remembered and given back when the prop's use ends. A workplace that
    has a job already is not taken, so no second job is ever posted on
    it. */
class WorkplaceLease
{
public:
    /** Becomes the listener of the place's workplace, remembering the one
        before; false (nothing changed) when there is no workplace or it
        has a job. */
    bool take(PropPlace* place, WorkplaceListener* tenant);
    /** Gives the seat back to the remembered listener (or none), when the
        workplace is still held by the work manager and the tenant still
        sits there. Harmless when nothing is held. */
    void giveBack();
    Workplace* getWorkplace() const { return mpWorkplace; }
    bool isHeld() const { return mpWorkplace != nullptr; }
    /// The listener that sat there before, given back at the end.
    WorkplaceListener* getPrevious() const { return mpPrevious; }

private:
    Workplace* mpWorkplace = nullptr; ///< held, or null
    std::uint64_t mWorkplaceId = 0;   ///< its id: the manager is asked by it whether it still holds it
    WorkManager* mpManager = nullptr; ///< the workplace's manager when taken, to see it still holds it
    WorkplaceListener* mpTenant = nullptr;
    WorkplaceListener* mpPrevious = nullptr;
};

/** A new controller of the named class ("PropCradle", "PropCradleEmpty",
    "PropSalver", "PropFoodStack", "PropWell", "PropBucket"); another name
    throws QOR::Exception "Unknown PropController class name: " + name. */
PropController* createPropController(const std::string& className);

/** The farm's well: holds a bucket while it is switched on, gives it to
    the prop tool and makes a new one once that bucket is placed. */
class PropWell : public PropController, public IPropStack, public HoverText
{
public:
    PropWell();
    ~PropWell() override;

    /// The scenario switches the well on (with a bucket) or off (without).
    void setState(bool enabled);
    bool isEnabled() const { return mEnabled; }
    Prop* getStackedBucket() const { return mpStackedBucket; }

    void setup() override;
    void teardown() override;
    Prop* pop() override;
    void push(Prop* bucket) override;
    void restock() override;
    /// True while the well is off.
    bool isEmpty() override { return !mEnabled; }
    const std::string& getText() const override { return mHintText; }

private:
    /// Moves the bucket onto the well's rim.
    void putOnWell(Prop* bucket);
    /// Shows the water in the well's shaft or leaves it dry.
    void showWater(bool shown);

    std::string mHintText;
    Prop* mpStackedBucket = nullptr;
    Ogre::Entity* mpWater = nullptr; ///< the water in the shaft; the scene owns it
    bool mEnabled = false;
};

/** A bucket of water put on a park's prop place: workers refresh
    themselves from it until it is empty, then it shrinks away. */
class PropBucket : public PropController, public WorkplaceListener, public HoverText, public ScaleFader::Listener
{
public:
    PropBucket();
    ~PropBucket() override;

    /// 4 full to 0 empty.
    int getFillState() const { return mFillState; }
    /// Shows the fill mesh of that state.
    void setFillState(int state);
    /// The fill state that the progress (0 to 1) of the water activity leaves.
    static int fillStateForProgress(float progress);
    const WorkplaceLease& getLease() const { return mLease; }

    void setup() override;
    void teardown() override;
    void onPlaced() override;
    void onUnplaced(PropPlace* place) override;

    void onWorkerArrived(Job* job, Worker* worker) override;
    void onActivityProgress(Activity* activity) override;
    Job* onJobFinished(Job* job) override;
    void onWorkerAdded(int workplaceType, Worker* worker) override;
    WorkerAssignment* createWorkerAssignment() override;

    const std::string& getText() const override { return mHintText; }
    void onScaleOutFinished(Ogre::Node* node) override;

    /// Seconds and curve of the shrinking at the end.
    static const float kScaleOutSeconds;
    static const int kScaleOutCurve = ScaleFader::SC_BIG_OVERSHOOT;

private:
    std::string mHintText;
    int mFillState = 0;
    WorkplaceLease mLease;
    ScaleFader* mpFader = nullptr; ///< listened to since setup
};

} // namespace Game
