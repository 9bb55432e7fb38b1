#pragma once

#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/design/ActivityTypes.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/WorkplaceListener.h"
#include "game/present/AnimationBlock.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/PickableRegistry.h"
#include "game/work/Worker.h"
#include "game/work/Workplace.h"
#include "tests/support/OgreTestEnv.h"

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace WorkTest
{

/// A worker standing somewhere, facing somewhere, with animations of given lengths.
class StubWorker : public Game::Worker
{
public:
    explicit StubWorker(const Ogre::Vector2& position = Ogre::Vector2::ZERO,
                        const Ogre::Vector2& direction = Ogre::Vector2::UNIT_Y)
        : position(position), direction(direction)
    {
    }
    Ogre::Vector2 getPosition2D() const override { return position; }
    Ogre::Vector2 getDirection2D() const override { return direction; }
    float getAnimationLength(const std::string& name) const override { return animLengths.at(name); }
    /// Only what the tests read: the name and the play count.
    void makeAnimationStep(const Game::ActivityProgressAnim& anim, Game::AnimationStep& step) const override
    {
        step.name = anim.animName;
        step.cycleCount = static_cast<uint16_t>(anim.cycles);
    }
    void cancelAssignment(bool silent) override { cancels.push_back(silent); }

    Ogre::Vector2 position;
    Ogre::Vector2 direction;
    std::map<std::string, float> animLengths;
    std::vector<bool> cancels; ///< the silent flag of every cancel
};

/// An owner that writes down what its workplace tells it, in order.
class RecordingOwner : public Game::WorkplaceListener
{
public:
    void onWorkerArrived(Game::Job*, Game::Worker*) override { events.push_back("arrived"); }
    void onJobStarted(Game::Job* job) override
    {
        const bool held = place && place->getJob() == job;
        events.push_back("started " + GameEnums::workTypeName(job->getWorkType()) + (held ? " held" : ""));
    }
    void onActivityProgress(Game::Activity*) override { events.push_back("progress"); }
    void onActivityFinished(Game::Activity* activity) override
    {
        events.push_back("activity " + std::to_string(activity->getTag()));
    }
    void onProductDone(Game::ActivityGroup* group) override
    {
        events.push_back("group " + std::to_string(group->getTag()));
    }
    Game::Job* onJobFinished(Game::Job* job) override
    {
        events.push_back("finished " + GameEnums::workTypeName(job->getWorkType()));
        if (onFinished)
            onFinished();
        Game::Job* next = followUp;
        followUp = nullptr;
        return next;
    }
    void onJobCancelled(Game::Job* job) override
    {
        events.push_back(std::string("cancelled ") + (job ? GameEnums::workTypeName(job->getWorkType()) : "none"));
    }
    void onWorkerEntered(Game::Job* job, Game::Worker*) override
    {
        events.push_back(job ? "entered" : "entered without job");
    }
    void onWorkerLeft(Game::Worker*) override { events.push_back("left"); }
    void onWorkerAdded(int type, Game::Worker*) override { events.push_back("added " + std::to_string(type)); }
    void onWorkerRemoved(Game::Worker*) override { events.push_back("removed"); }
    void onJobCritical(Game::Job*, bool reached) override
    {
        events.push_back(reached ? "critical reached" : "critical");
    }

    std::vector<std::string> events;
    Game::Job* followUp = nullptr;    ///< handed back by the next onJobFinished
    std::function<void()> onFinished; ///< runs inside onJobFinished
    Game::Workplace* place = nullptr; ///< the workplace it owns, to see what it holds
};

/// Writes down the job events the gameplay hub broadcasts.
class HubRecorder : public Game::GameplayListener
{
public:
    void onJobFinished(Game::Job*, int workType, const Ogre::Vector2& at) override
    {
        events.push_back("job finished " + GameEnums::workTypeName(workType) + at_(at));
    }
    void onJobPosted(int workType, const std::string&, const Ogre::Vector2& at) override
    {
        events.push_back("job posted " + GameEnums::workTypeName(workType) + at_(at));
    }
    void onJobCritical(int workType, const Ogre::Vector2& at) override
    {
        events.push_back("job critical " + GameEnums::workTypeName(workType) + at_(at));
    }
    static std::string at_(const Ogre::Vector2& at)
    {
        return " at " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y));
    }
    std::vector<std::string> events;
};

/// Writes down what is taken out of picking.
class PickRecorder : public Game::PickableRegistry
{
public:
    void addPickable(Game::ActiveEntity* entity, int layer) override { added.emplace_back(entity, layer); }
    void removePickable(Game::ActiveEntity* entity) override { removed.push_back(entity); }
    void notifyWorkplaceRemoved(Game::Workplace* workplace) override { workplacesRemoved.push_back(workplace); }
    void clearHover(Game::ActiveEntity* entity) override { hoverCleared.push_back(entity); }
    void notifyPropRemoved(Game::Prop* prop) override { propsRemoved.push_back(prop); }
    Game::Worker* getSelectedWorker() const override { return selected; }
    void deselectWorker() override { selected = nullptr; }
    std::vector<std::pair<Game::ActiveEntity*, int>> added;
    std::vector<Game::ActiveEntity*> removed;
    std::vector<Game::Workplace*> workplacesRemoved;
    std::vector<Game::ActiveEntity*> hoverCleared;
    std::vector<Game::Prop*> propsRemoved;
    Game::Worker* selected = nullptr;
};

/// A job listener that writes down what it hears into a shared log.
class RecordingJobListener : public Game::Job::Listener
{
public:
    RecordingJobListener(const std::string& name, std::vector<std::string>& log) : name(name), log(log) {}
    void onActivityEnded(Game::Activity* activity) override
    {
        log.push_back(name + " activity " + std::to_string(activity->getTag()));
        if (removeOnActivity)
            removeOnActivity->removeListener(removeTarget ? removeTarget : this);
    }
    void onJobEnded(Game::Job* job) override
    {
        log.push_back(name + " job");
        if (removeOnJob)
            job->removeListener(this);
    }

    std::string name;
    std::vector<std::string>& log;
    Game::Job* removeOnActivity = nullptr;       ///< removes a listener from this job when an activity ends
    Game::Job::Listener* removeTarget = nullptr; ///< which one; itself when null
    bool removeOnJob = false;                    ///< removes itself when the job ends
};

/** The bundled rule tables and activities, loaded once per suite, without
    the design database (the jobs read only these two). */
class WorkDesign : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        GameEnums::init();
        const std::string dir = OrvalenTest::dataDir() + "/scripts/game/";
        sData = new Game::GameDesignData;
        sData->loadActivities(dir + "activities.xml");
        sData->loadRuleTables(dir + "rule_tables.xml");
    }
    static void TearDownTestSuite()
    {
        delete sData;
        sData = nullptr;
    }

    static const Game::ActivityTypeInfo* type(const std::string& name) { return sData->getActivityType(name); }

    /// A ready activity of a bundled type with one spot, tagged.
    static Game::Activity* activity(int tag, const Ogre::Vector2& spot, const std::string& typeName = "field_plough")
    {
        Game::Activity* a = new Game::Activity(type(typeName));
        a->setTag(tag);
        a->addSpot(new Game::ActivitySpot(spot, Ogre::Vector2::ZERO));
        return a;
    }

    static inline Game::GameDesignData* sData = nullptr;
};

/** A workplace of a tile content with a recording owner and a job icon
    (without its model) at (4, 2, 7), in a headless scene with a gameplay
    hub whose job events are written down. */
class WorkplaceScene : public WorkDesign
{
protected:
    void SetUp() override
    {
        OrvalenTest::headlessOgre();
        scene = OrvalenTest::createTestScene();
        hub.reset(new Game::GameplayHub);
        hub->addGameplayListener(&hubEvents);
        place.reset(new Game::Workplace(Game::Workplace::WT_TILE_CONTENT, "wp_node", nullptr, &picking));
        place->setListener(&owner);
        owner.place = place.get();
        icon = new Game::JobIcon(scene->getRootSceneNode()->createChildSceneNode());
        place->setJobIcon(icon);
        place->placeJobIcon(Ogre::Vector3(4, 2, 7), Ogre::Quaternion::IDENTITY);
    }
    void TearDown() override
    {
        place.reset();
        hub->removeGameplayListener(&hubEvents);
        hub.reset();
        OrvalenTest::clearScenes();
    }

    /// A job of the work type with activities tagged 1, 2, ... at spots (tag, 0).
    static Game::Job* job(Game::WorkType workType, int activities)
    {
        Game::Job* j = new Game::Job(workType);
        for (int tag = 1; tag <= activities; ++tag)
            j->addActivity(activity(tag, Ogre::Vector2(float(tag), 0.0f)));
        return j;
    }

    /// Finishes the activity with the tag and steps the workplace once.
    void finishAndStep(int tag)
    {
        place->getJob()->getActivityByTag(tag)->finish();
        place->step();
    }

    Ogre::SceneManager* scene = nullptr;
    std::unique_ptr<Game::GameplayHub> hub;
    HubRecorder hubEvents;
    PickRecorder picking;
    RecordingOwner owner;
    std::unique_ptr<Game::Workplace> place;
    Game::JobIcon* icon = nullptr; ///< owned by the workplace
};

} // namespace WorkTest
