/*
 * Runs a WorkManager against a headless scene and checks what it decides and whom it tells. The
 * fixture builds a fresh manager for each test and hands it recorders for picking, workplace
 * events and dropped traits, so the tests compare lists of calls in order. Two clocks matter:
 * step() handles ended activities, finished jobs and recovery from fatigue, while update() drives
 * the workers' states. Workers borrow states that belong to the tests, so a worker who outlives
 * such a state must forget it first.
 */
#include "game/core/CheckedTextIArchive.h"
#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/design/GameEnums.h"
#include "game/entity/ActiveEntity.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterManager.h"
#include "game/entity/CharacterTraits.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/JobIcon.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/WorkerState.h"
#include "game/work/Workplace.h"
#include "game/work/WorkplaceSites.h"
#include "qor/QorException.h"
#include "tests/game/entity/CharacterFixture.h"
#include "tests/game/work/JobFixture.h"
#include "tests/game/work/WorkFixture.h"

#include <OgreResourceGroupManager.h>

#include <boost/archive/text_oarchive.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Game::Job;
using Game::Worker;
using Game::WorkManager;
using Game::Workplace;
using Ogre::Vector2;
using Ogre::Vector3;
using ::testing::ElementsAre;

namespace
{

/// A state of a given kind that does nothing, to stand a worker in a state without its behaviour.
class StandInState : public Game::WorkerState
{
public:
    explicit StandInState(Game::WorkerStateType kind) : mKind(kind) {}
    Game::WorkerStateType getType() const override { return mKind; }
    void update(float dt) override
    {
        (void)dt;
        // Counted before the hook runs, so the hook already sees the current frame in the number.
        ++updates;
        if (onUpdate)
            onUpdate();
    }
    void onAnimEvent(const std::string& name, const std::string& argument) override
    {
        // Name and argument are joined by one blank: the mark "work" with the argument "chop1" is
        // kept as "work chop1".
        events.push_back(name + " " + argument);
    }
    std::vector<std::string> events; ///< every event mark the state heard
    int updates = 0;                 ///< frames the state was updated in
    // Empty unless a test sets it; update() asks first because calling an empty std::function
    // throws.
    std::function<void()> onUpdate;  ///< runs inside each update

private:
    // Fixed at construction. It is what makes a worker count as idle, walking or resting in the
    // tests, as the state itself does nothing.
    Game::WorkerStateType mKind;
};

/// An assignment that leaves the worker in whatever state he is in.
class StandStill : public Game::WorkerAssignment
{
public:
    int getKind() const override { return Game::AK_IDLE; }
    bool isAtWorkplace() const override { return false; }
    // The end of a state is ignored and no other state is set in its place, so the test's own
    // state stays current from frame to frame.
    void onStateDone(Game::WorkerState*) override {}

protected:
    void doStart(Game::WorkerAssignment*) override {}
    void onFinished() override {}
    void onAborted(bool) override {}
};

/** A work manager over the headless engine with the generated people and
    icons, the bundled rule tables and activities, a character manager and a
    picking registry that writes down what it hears. Workers are hired from
    traits the fixture keeps; traits the manager drops are written down. */
class WorkManagerTest : public EntityTest::CharacterScene
{
protected:
    void SetUp() override
    {
        // The base scene comes first: the rule data and the character manager used below belong to
        // it.
        CharacterScene::SetUp();
        mData.loadActivities(OrvalenTest::dataDir() + "/scripts/game/activities.xml");
        WorkTest::useNullTextures();
        WorkTest::IconScene::readIconMaterials();
        manager.reset(new WorkManager(nullptr, nullptr, &picking));
        manager->setCharacterManager(mpManager.get());
        // The fixture owns the traits, so the dropper writes down the pointer and deletes nothing;
        // a delete here would free them a second time when the vector goes.
        manager->setTraitsDropper([this](Game::CharacterTraits* traits) { dropped.push_back(traits); });
    }
    void TearDown() override
    {
        // The manager goes while the scene that holds its icons and figures is still there. Where
        // a test has already reset the manager, this does nothing.
        manager.reset();
        CharacterScene::TearDown();
    }

    /// A new worker: 'A' a grown-up, 'c' a child, 'h' a hidden grown-up, 'u' a grown-up out of picking.
    Worker* hire(char kind, Game::CharacterRole role = Game::CR_FAMILY)
    {
        // Any letter but 'c' makes a grown-up. The manager gets a raw pointer, which stays good as
        // the vector grows because the vector moves the owning pointers and not the traits.
        traits.push_back(kind == 'c' ? girl() : labourer());
        traits.back()->setRole(role);
        Worker* worker = manager->createWorker(traits.back().get());
        if (kind == 'h')
            worker->setVisible(false);
        // The flag is set after the worker was made, so by then he has already been put into
        // picking; the flag alone takes nobody out of the registry.
        if (kind == 'u')
            traits.back()->setUnpickable(true);
        return worker;
    }

    /// A workplace of the type whose icon stands at (x, 0, z), with a job of the work type and one activity.
    Workplace* place(int type, float x, float z, Game::WorkType workType)
    {
        Workplace* wp = manager->createWorkplace(type, nullptr);
        // The listener is set before the job, so the owner also hears the job start.
        wp->setListener(&owner);
        wp->placeJobIcon(Vector3(x, 0.0f, z), Ogre::Quaternion::IDENTITY);
        // W_NONE leaves the workplace with an icon but no job at all, which is not the same as a
        // job of another type.
        if (workType != Game::W_NONE)
        {
            Job* job = new Job(workType);
            Game::Activity* activity = new Game::Activity(mData.getActivityType("field_plough"));
            activity->addSpot(new Game::ActivitySpot(Vector2(x, z), Vector2::ZERO));
            job->addActivity(activity);
            wp->setJob(job);
        }
        return wp;
    }

    /// Tires the traits to the fatigue level.
    static void tire(Game::CharacterTraits& t, int level)
    {
        // Adds fatigue in small portions until the level is reached. The bound turns an
        // unreachable level into a failed check instead of an endless loop. Traits that are
        // already above the level fail too, since nothing here lowers fatigue.
        for (int i = 0; i < 1000000 && t.getFatigueLevel() < level; ++i)
            t.addFatigue(0.05f);
        ASSERT_EQ(t.getFatigueLevel(), level);
    }

    int indexOf(const Worker* worker) const
    {
        // The place in the manager's list, or -1 for a worker who is not in it; the tables use the
        // same -1 for "none".
        const std::list<Worker*>& workers = manager->getWorkers();
        const auto it = std::find(workers.begin(), workers.end(), worker);
        return it == workers.end() ? -1 : static_cast<int>(std::distance(workers.begin(), it));
    }
    // The index must lie within the list, as nothing checks it. Workers stand in the order they
    // were hired, less those removed.
    Worker* at(int index) const { return *std::next(manager->getWorkers().begin(), index); }

    WorkTest::PickRecorder picking;
    WorkTest::RecordingOwner owner;
    // Kept in hiring order and not shortened when a worker goes, so an index here still names the
    // same person after the manager's list has changed.
    std::vector<std::unique_ptr<Game::CharacterTraits>> traits;
    std::vector<Game::CharacterTraits*> dropped;
    // Declared last and so destroyed first, while the recorders and traits it points to still
    // exist.
    std::unique_ptr<WorkManager> manager;
};

// ---------------------------------------------------------------------------

TEST_F(WorkManagerTest, RefusesAJobForTheReasonThatApplies)
{
    struct Case
    {
        Game::WorkType workType;
        bool noCash;
        int fatigueLevel;
        bool fed;
        bool allowed;
        const char* reason;
    };
    // The rows fix which reason wins. Lack of cash refuses even rest, which is otherwise open at
    // level 6. Having eaten refuses a meal, but an exhausted worker who has not eaten may still
    // eat. Ploughing is allowed at level 5 and refused at 6, so the limit lies between them.
    const Case cases[] = {
        {Game::W_PLOUGH_FIELD, true, 0, false, false, "nocash"},
        {Game::W_REST, true, 6, false, false, "nocash"},
        {Game::W_REST, false, 6, false, true, ""},
        {Game::W_CARE_BABY, false, 6, false, true, ""},
        {Game::W_EAT, false, 0, true, false, "hadfood"},
        {Game::W_EAT, false, 6, false, true, ""},
        {Game::W_PLOUGH_FIELD, false, 5, false, true, ""},
        {Game::W_PLOUGH_FIELD, false, 6, false, false, "exhausted"},
        {Game::W_HARVEST_ORCHARD, false, 6, true, false, "exhausted"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(GameEnums::workTypeName(c.workType) + " level " + std::to_string(c.fatigueLevel));
        // Each row hires anew, because fatigue and the fed mark would carry over into the next
        // one.
        Worker* worker = hire('A');
        tire(*worker->getTraits(), c.fatigueLevel);
        if (c.fed)
            worker->getTraits()->setFed(true);
        Job job(c.workType);
        job.setNoCash(c.noCash);
        // Starts empty, so the rows with an allowed job also show that no reason is written for
        // them.
        std::string reason;
        EXPECT_EQ(manager->canWorkerDoJob(worker, &job, reason), c.allowed);
        EXPECT_EQ(reason, c.reason);
        // With true the traits are not handed to the dropper; they stay with the fixture either
        // way.
        manager->removeWorker(worker, true);
    }
}

TEST_F(WorkManagerTest, BrowsingSkipsChildrenHiddenAndUnpickableWorkers)
{
    // Rosters: A grown-up, c child, h hidden, u out of picking. Given -1 is no worker; -2 one not listed.
    struct Case
    {
        const char* roster;
        int given;
        bool forward;
        int expected; ///< -1: none
    };
    // The search goes round the list in the given direction and ends at the start if nobody else
    // will do. In "AchAu" going on from 0 passes 1 (child) and 2 (hidden) and stops at 3; going on
    // from 3 passes 4 and comes round to 0. With no worker given, the first in the list counts as
    // the start, so the answer is 3 although 0 would also do.
    const Case cases[] = {
        {"AchAu", 0, true, 3},                                              // past the child and the hidden one
        {"AchAu", 3, true, 0},                                              // past the unpickable one, round the end
        {"AchAu", 0, false, 3},                                             // backwards round the start
        {"AchAu", 3, false, 0}, {"AchAu", -1, true, 3},                     // without a worker: after the first
        {"AchAu", 1, true, 3},                                              // from a child
        {"Acc", 0, true, 0},                                                // nobody else will do: the given one
        {"Acc", 0, false, 0},   {"cA", 1, true, 1},     {"c", -1, true, 0}, // the only worker, whatever he is
        {"AA", -2, true, -1},                                               // not in the list
        {"AA", -2, false, -1},  {"", -1, true, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.roster) + " from " + std::to_string(c.given) + (c.forward ? " on" : " back"));
        for (const char* kind = c.roster; *kind; ++kind)
            hire(*kind);
        Worker* stranger = nullptr;
        // A worker the manager has never listed. Both directions must answer with none for him
        // rather than fall back to somebody from the list.
        if (c.given == -2)
            stranger = new WorkTest::StubWorker;
        Worker* given = c.given >= 0 ? at(c.given) : stranger;
        Worker* found = c.forward ? manager->getNextWorker(given) : manager->getPreviousWorker(given);
        EXPECT_EQ(found ? indexOf(found) : -1, c.expected);
        delete stranger;
        // The indexes of the next row count from the front of an empty list. The front is asked
        // for again each time because the removal takes that element out.
        while (!manager->getWorkers().empty())
            manager->removeWorker(manager->getWorkers().front(), true);
    }
}

// With a radius of 15 around the origin, the places at 20, 9, 1 and 0 each fail for one reason:
// distance, no room, other work, no job. The one at 12 is then the first that fits, and it wins
// over the one at 2 because it was created earlier.
TEST_F(WorkManagerTest, FindsTheFirstWorkplaceInCreationOrderNotTheNearest)
{
    place(Workplace::WT_BUSHES, 20, 0, Game::W_EAT);                  // too far
    Workplace* full = place(Workplace::WT_BUSHES, 9, 0, Game::W_EAT); // taken
    place(Workplace::WT_BUSHES, 1, 0, Game::W_REST);                  // other work
    place(Workplace::WT_BUSHES, 0, 0, Game::W_NONE);                  // no job
    Workplace* first = place(Workplace::WT_BUSHES, 12, 0, Game::W_EAT);
    place(Workplace::WT_BUSHES, 2, 0, Game::W_EAT); // nearer, but later
    std::vector<std::unique_ptr<WorkTest::StubWorker>> takers;
    // The bound of ten keeps a workplace that never fills from looping for ever; the check after
    // the loop then fails instead.
    while (!full->isFull() && takers.size() < 10)
    {
        takers.emplace_back(new WorkTest::StubWorker);
        full->addWorker(takers.back().get());
    }
    ASSERT_TRUE(full->isFull());

    EXPECT_EQ(manager->findWorkplaceNear(Vector2::ZERO, 15.0f, Game::W_EAT), first);
    // The place at exactly 12 is outside a radius of 12, so the limit itself does not count as
    // near, and the later place at 2 is found.
    EXPECT_EQ(manager->findWorkplaceNear(Vector2::ZERO, 12.0f, Game::W_EAT)->getJobIconPosition(), Vector2(2, 0));
    EXPECT_EQ(manager->findWorkplaceNear(Vector2(40, 0), 15.0f, Game::W_EAT), nullptr);
    // The stub workers die with this test, but the workplace lives until the manager goes in
    // TearDown, so it must let go of them here.
    for (const auto& taker : takers)
        full->removeWorker(taker.get());
}

TEST_F(WorkManagerTest, AnIconBelowAWorkplacesNodeSaysWhereTheNodeStandsInTheWorld)
{
    // A fishpond's or bushes' workplace hangs its icon below its own node, which stands in a farm's node:
    // the job log, the job window and the child's errands need the world's point, not the offset.
    struct Posted : Game::GameplayListener
    {
        void onJobPosted(int, const std::string&, const Vector2& where) override { at.push_back(where); }
        std::vector<Vector2> at;
    } posted;
    // Registered before the job is set, since the posting is told at that moment. The listener is
    // a local object, so it must be taken off the hub again before the test ends.
    Game::GameplayHub::single().addGameplayListener(&posted);
    Ogre::SceneNode* farm = mScene->getRootSceneNode()->createChildSceneNode(Vector3(100.0f, 2.0f, 40.0f));
    Ogre::SceneNode* pond = farm->createChildSceneNode(Vector3(-30.0f, 0.5f, 12.0f));
    Workplace* wp = manager->createWorkplace(Workplace::WT_FISHPOND, pond);
    wp->setListener(&owner);
    wp->setJob(new Job(Game::W_HARVEST_FISH));
    Game::GameplayHub::single().removeGameplayListener(&posted);

    // The farm's node at (100, 40) plus the pond's offset (-30, 12) gives (70, 52) on the ground
    // plane; the heights 2 and 0.5 play no part.
    EXPECT_EQ(wp->getJobIconPosition(), Vector2(70.0f, 52.0f));
    EXPECT_THAT(posted.at, ElementsAre(Vector2(70.0f, 52.0f)));
    // The search must use the same world point: (70, 50) is 2 away from the icon and finds it,
    // while the bare offset (-30, 12) finds nothing.
    EXPECT_EQ(manager->findWorkplaceNear(Vector2(70.0f, 50.0f), 5.0f, Game::W_HARVEST_FISH), wp);
    EXPECT_EQ(manager->findWorkplaceNear(Vector2(-30.0f, 12.0f), 5.0f, Game::W_HARVEST_FISH), nullptr);
}

/// A pickable thing that stands for what it is given (a workplace, something else, or nothing).
class StandingFor : public Game::ActiveEntity
{
public:
    explicit StandingFor(void* owner) : mOwner(owner) {}
    bool intersects(const Ogre::Ray&) override { return true; }
    bool isHighlightable() override { return false; }
    bool isPickable() override { return true; }
    int getBindingId() override { return Game::AB_KITCHEN; }
    // The pointer carries no type, so whoever asks has to compare it with the workplaces he knows
    // before using it as one.
    void* getOwner() override { return mOwner; }
    bool highlightsSharedMaterials() override { return false; }

private:
    void* mOwner;
};

/// The plan and the prop place the ray finds, as the farm would answer.
struct PointedSites : public Game::WorkplaceSites
{
    // The ray is ignored: each answer is whatever the test put into the field, and null stands for
    // a ray that hits no such place.
    Workplace* pickPlanWorkplace(const Ogre::Ray&) const override { return plan; }
    Workplace* pickPropSiteWorkplace(const Ogre::Ray&) const override { return prop; }
    Workplace* plan = nullptr;
    Workplace* prop = nullptr;
};

TEST_F(WorkManagerTest, PicksThePlanThenWhatTheHoveredEntityStandsForThenAPropPlace)
{
    Workplace* field = place(Workplace::WT_TILE_CONTENT, 0, 0, Game::W_PLOUGH_FIELD);
    Workplace* kitchen = place(Workplace::WT_KITCHEN, 5, 0, Game::W_NONE);
    Workplace* well = place(Workplace::WT_PROP, 9, 0, Game::W_NONE);
    // Its address serves as an owner that is not a workplace. Casting it without looking it up in
    // the manager's list would read an int as a Workplace.
    int notAWorkplace = 0;
    StandingFor house(kitchen);
    StandingFor stranger(&notAWorkplace);
    StandingFor plain(nullptr);
    struct Case
    {
        const char* name;
        Workplace* plan;
        Workplace* prop;
        Game::ActiveEntity* hovered;
        Workplace* expected;
    };
    // Each row takes away what won in the row before: with the plan gone the hovered kitchen
    // counts, and with an owner that is unknown or null the prop place counts. The last row has
    // nothing left and must give null.
    const Case cases[] = {
        {"the plan first", field, well, &house, field},
        {"the kitchen the house stands for, though it has no job", nullptr, well, &house, kitchen},
        {"an owner that is none of the workplaces", nullptr, well, &stranger, well},
        {"an entity standing for nothing", nullptr, well, &plain, well},
        {"nothing hovered", nullptr, nullptr, nullptr, nullptr},
    };
    const Ogre::Ray ray(Vector3(0, 10, 0), Vector3::NEGATIVE_UNIT_Y);
    EXPECT_EQ(manager->pickWorkplace(ray, &house), kitchen) << "without sites the hovered entity still counts";
    PointedSites sites;
    manager->setWorkplaceSites(&sites);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sites.plan = c.plan;
        sites.prop = c.prop;
        EXPECT_EQ(manager->pickWorkplace(ray, c.hovered), c.expected);
    }
    // The sites are local to this test while the manager lives on into TearDown, so the pointer is
    // taken back.
    manager->setWorkplaceSites(nullptr);
}

TEST_F(WorkManagerTest, KeepsOnlyTileContentAndBuildingWorkplacesForSaving)
{
    std::vector<std::unique_ptr<Workplace>> owned;
    std::list<Workplace*> list;
    for (int type = 1; type <= 7; ++type)
    {
        // The vector owns the workplaces and the list merely points at them, so taking one out of
        // the list leaks nothing and deletes nothing.
        owned.emplace_back(new Workplace(type, "", nullptr, nullptr));
        list.push_back(owned.back().get());
    }
    WorkManager::keepSavedWorkplaces(list);
    std::vector<int> kept;
    for (const Workplace* wp : list)
        kept.push_back(wp->getType());
    EXPECT_EQ(kept, (std::vector<int>{Workplace::WT_TILE_CONTENT, Workplace::WT_BUILDING}));

    // The values just outside the range 1 to 7 used above. Such a type must be refused with an
    // exception, also when it comes after a valid one as here; dropping it quietly would lose a
    // workplace from the save.
    for (int type : {0, 8})
    {
        Workplace odd(type, "", nullptr, nullptr);
        std::list<Workplace*> withOdd{owned[0].get(), &odd};
        try
        {
            WorkManager::keepSavedWorkplaces(withOdd);
            ADD_FAILURE() << "type " << type << " was kept or dropped without a word";
        }
        catch (const QOR::Exception& e)
        {
            EXPECT_NE(std::string(e.what()).find("Unserved workplace type!"), std::string::npos) << e.what();
        }
    }
}

TEST_F(WorkManagerTest, ASavedFarmBringsBackItsWorkplacesWithTheirIcons)
{
    // The node has a name because the name is what the save keeps of it; after loading, the icon
    // must hang below this same node again.
    Ogre::SceneNode* plot = mScene->getRootSceneNode()->createChildSceneNode("plot_node");
    Workplace* content = manager->createWorkplace(Workplace::WT_TILE_CONTENT, plot);
    content->setListener(&owner);
    manager->createWorkplace(Workplace::WT_KITCHEN, nullptr);
    manager->createWorkplace(Workplace::WT_BUILDING, nullptr);
    manager->createWorkplace(Workplace::WT_FISHPOND, nullptr);
    EXPECT_EQ(content->getNodeName(), "plot_node");
    ASSERT_NE(content->getQueryIcon(), nullptr);

    std::stringstream text;
    {
        // The inner block ends the archive, and with it the writing, before the text is read.
        boost::archive::text_oarchive out(text);
        out << *manager;
    }
    // The job factory is one per process: the farm that saved goes before the loaded one comes.
    manager.reset();
    // Cleared so that the comparison at the end sees just what the loaded manager registers.
    picking.added.clear();
    WorkManager loaded(nullptr, nullptr, &picking);
    {
        Game::CheckedTextIArchive in(text);
        in >> loaded;
    }
    std::vector<int> types;
    // Loading brings back the data alone: the workplaces know their new manager and can be found
    // by id, but have no icons until restoreWorkplaces() makes them.
    for (const Workplace* wp : loaded.getWorkplaces())
    {
        types.push_back(wp->getType());
        EXPECT_EQ(wp->getManager(), &loaded);
        EXPECT_EQ(wp->getJobIcon(), nullptr);
        EXPECT_TRUE(loaded.hasWorkplace(wp->getId())) << "the assignments find a loaded workplace held";
    }
    EXPECT_EQ(types, (std::vector<int>{Workplace::WT_TILE_CONTENT, Workplace::WT_BUILDING}));

    loaded.restoreWorkplaces();
    const Workplace* back = loaded.getWorkplaces().front();
    ASSERT_NE(back->getJobIcon(), nullptr);
    EXPECT_EQ(back->getJobIcon()->getRootNode()->getParentSceneNode(), plot);
    EXPECT_NE(back->getQueryIcon(), nullptr);
    // The building was saved without a node and comes back without a query icon, unlike the tile
    // content; both get a job icon, registered in layer 20 in list order.
    EXPECT_EQ(loaded.getWorkplaces().back()->getQueryIcon(), nullptr);
    using Pick = std::pair<Game::ActiveEntity*, int>;
    EXPECT_EQ(picking.added,
              (std::vector<Pick>{{back->getJobIcon(), 20}, {loaded.getWorkplaces().back()->getJobIcon(), 20}}));
}

TEST_F(WorkManagerTest, AWorkplaceWhoseIconCannotBeMadeIsNotKept)
{
    Ogre::ResourceGroupManager& groups = Ogre::ResourceGroupManager::getSingleton();
    const std::string misc = OrvalenTest::dataDir() + "/models/misc";
    groups.removeResourceLocation(misc, Ogre::RGN_DEFAULT);
    // An EXPECT and not an ASSERT: leaving the test here would skip the next line, and the
    // resource location would stay out of the default group for the tests that follow in the
    // process.
    EXPECT_ANY_THROW(manager->createWorkplace(Workplace::WT_TILE_CONTENT, nullptr));
    groups.addResourceLocation(misc, "FileSystem", Ogre::RGN_DEFAULT);
    // Nothing is listed, and the sanitizer build sees nothing lost.
    EXPECT_TRUE(manager->getWorkplaces().empty());
}

TEST_F(WorkManagerTest, AHiredWorkerHearsEachEventOfHisFigureOnce)
{
    Worker* worker = hire('A');
    StandInState state(Game::WS_IDLE);
    worker->setState(&state);
    // The mark travels from the figure through the worker to his state. Were the worker joined to
    // his figure twice, the list would hold two entries.
    worker->getCharacter()->notifyAnimationEvent("work", "chop1");
    EXPECT_EQ(state.events, std::vector<std::string>({"work chop1"}));
    worker->forgetState();
}

TEST_F(WorkManagerTest, WorkersAndJobIconsComeAndGoFromPickingInTheirLayers)
{
    Worker* worker = hire('A');
    Workplace* wp = manager->createWorkplace(Workplace::WT_BUSHES, nullptr);
    Game::JobIcon* icon = wp->getJobIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getWorkplace(), wp);
    using Pick = std::pair<Game::ActiveEntity*, int>;
    EXPECT_EQ(picking.added, (std::vector<Pick>{{worker, 0}, {icon, 20}}));

    // The id is taken first because the workplace is gone after the removal; its old pointer is
    // then just compared, not followed.
    const Workplace::Id id = wp->getId();
    EXPECT_TRUE(manager->hasWorkplace(id));
    manager->removeWorkplace(wp);
    EXPECT_EQ(picking.removed, (std::vector<Game::ActiveEntity*>{icon}));
    EXPECT_EQ(picking.hoverCleared, (std::vector<Game::ActiveEntity*>{icon})) << "a hovered icon must not stay hovered";
    EXPECT_EQ(picking.workplacesRemoved, (std::vector<Workplace*>{wp}));
    EXPECT_FALSE(manager->hasWorkplace(id));

    // Taken out of picking (a mother caring for her baby), back in the morning.
    worker->getTraits()->setUnpickable(true);
    manager->wakeWorkers();
    EXPECT_FALSE(worker->getTraits()->isUnpickable());
    EXPECT_EQ(picking.added.back(), Pick(worker, 0));
    const size_t registered = picking.added.size();
    // Nobody is out of picking any more, so a second waking must not register the worker again.
    manager->wakeWorkers();
    EXPECT_EQ(picking.added.size(), registered);

    manager->removeWorker(worker, true);
    EXPECT_EQ(picking.hoverCleared.back(), static_cast<Game::ActiveEntity*>(worker));
    EXPECT_EQ(picking.removed.back(), static_cast<Game::ActiveEntity*>(worker));
}

TEST_F(WorkManagerTest, WorkplacesGoingWithTheManagerTakeTheirIconsOutOfPickingFirst)
{
    // The farm's teardown deletes what is left: a hovered icon must not stay hovered, nor pickable.
    std::vector<Game::ActiveEntity*> icons;
    for (int type : {Workplace::WT_TILE_CONTENT, Workplace::WT_BUSHES})
        icons.push_back(manager->createWorkplace(type, nullptr)->getJobIcon());
    Workplace* iconless = manager->createWorkplace(Workplace::WT_PROP, nullptr);
    iconless->destroyJobIcon();
    // Whatever was recorded while the prop lost its icon is forgotten, so the lists below show the
    // teardown alone: two icons in creation order, each once, and nothing for the workplace
    // without one.
    picking.removed.clear();
    picking.hoverCleared.clear();

    manager.reset();

    EXPECT_EQ(picking.hoverCleared, icons);
    EXPECT_EQ(picking.removed, icons);
}

TEST_F(WorkManagerTest, AFrameReachesEveryWorkerStillThereAndNoneRemoved)
{
    // One worker's update takes the next one away and hires another.
    const Game::WorkerStateType idle = Game::WS_IDLE;
    std::vector<std::unique_ptr<StandInState>> states;
    std::vector<Worker*> workers;
    const auto standStill = [](Worker* worker, Game::WorkerState* state) {
        worker->pushAssignment(new StandStill);
        worker->setState(state);
    };
    for (int i = 0; i < 3; ++i)
    {
        workers.push_back(hire('A'));
        states.emplace_back(new StandInState(idle));
        standStill(workers.back(), states.back().get());
    }
    Worker* hired = nullptr;
    StandInState hiredState(idle);
    states[0]->onUpdate = [&] {
        // The hook runs again in the second frame, when the neighbour is already deleted; the
        // guard keeps him from being removed twice.
        if (hired)
            return;
        manager->removeWorker(workers[1], true);
        hired = hire('A');
        standStill(hired, &hiredState);
    };

    // The first worker's update removes the second and adds one at the end of the list. The same
    // pass must then go on to the third and still reach the newcomer, without touching the deleted
    // one.
    manager->update(0.04f);

    EXPECT_EQ(states[0]->updates, 1);
    EXPECT_EQ(states[1]->updates, 0);
    EXPECT_EQ(states[2]->updates, 1);
    EXPECT_EQ(hiredState.updates, 1) << "one hired during the frame is reached by it";
    EXPECT_EQ(manager->getWorkers(), (std::list<Worker*>{workers[0], workers[2], hired}));
    manager->update(0.04f);
    EXPECT_EQ(states[0]->updates, 2);
    EXPECT_EQ(hiredState.updates, 2);
    for (Worker* worker : manager->getWorkers())
        worker->forgetState();
}

TEST_F(WorkManagerTest, TheStepHandlesNotedJobsInListingOrderAndLaterOnesNotedOnTheWay)
{
    // Each workplace's job has one activity per tag; their ends are told to the shared owner.
    const auto listed = [this](std::initializer_list<int> tags) {
        Workplace* wp = manager->createWorkplace(Workplace::WT_BUSHES, nullptr);
        wp->setListener(&owner);
        wp->placeJobIcon(Vector3::ZERO, Ogre::Quaternion::IDENTITY);
        Job* job = new Job(Game::W_PLOUGH_FIELD);
        for (int tag : tags)
        {
            Game::Activity* activity = new Game::Activity(mData.getActivityType("field_plough"));
            activity->setTag(tag);
            activity->addSpot(new Game::ActivitySpot(Vector2::ZERO, Vector2::ZERO));
            job->addActivity(activity);
        }
        wp->setJob(job);
        return wp;
    };
    Workplace* first = listed({11, 12});
    Workplace* second = listed({21});
    Workplace* third = listed({31});
    Workplace* removed = listed({41});
    Workplace* added = nullptr;
    /// Hearing the second workplace's activity end, finishes work before and after it and lists another.
    struct Reacher : Job::Listener
    {
        void onActivityEnded(Game::Activity*) override { onEnd(); }
        std::function<void()> onEnd;
    } reacher;
    reacher.onEnd = [&] {
        first->getJob()->getActivityByTag(12)->finish();
        third->getJob()->getActivityByTag(31)->finish();
        added = listed({51});
        added->getJob()->getActivityByTag(51)->finish();
    };
    second->getJob()->addListener(&reacher);
    // Lets the jobs get going, so that clearing the events leaves just what the following finishes
    // cause.
    for (int i = 0; i < 3; ++i)
        manager->step();
    owner.events.clear();

    second->getJob()->getActivityByTag(21)->finish();
    removed->getJob()->getActivityByTag(41)->finish();
    // The end of activity 41 has been noted but not yet handled. Removing the workplace must drop
    // the note, hence no "activity 41" below.
    manager->removeWorkplace(removed);
    manager->step();
    // The pass meets the second workplace first, as it has the earliest note. Its listener
    // finishes 31 and 51, which lie further on and are handled in the same pass. The one "started"
    // belongs to the workplace listed on the way. Activity 12 lies behind the pass and has to
    // wait.
    EXPECT_THAT(owner.events,
                ElementsAre("activity 21", "started W_PLOUGH_FIELD", "finished W_PLOUGH_FIELD", "activity 31",
                            "finished W_PLOUGH_FIELD", "activity 51", "finished W_PLOUGH_FIELD"));

    // The first comes before the note in the order: its activity is handled at the next step.
    owner.events.clear();
    manager->step();
    // The first job does not finish along with activity 12, because its activity 11 is still open.
    EXPECT_THAT(owner.events, ElementsAre("activity 12"));
    // A job finished from outside is moved on from at the next step.
    owner.events.clear();
    first->getJob()->finish();
    // finish() by itself tells the owner nothing; the step reports it and then clears the job from
    // the workplace.
    EXPECT_TRUE(owner.events.empty());
    manager->step();
    EXPECT_THAT(owner.events, ElementsAre("finished W_PLOUGH_FIELD"));
    EXPECT_EQ(first->getJob(), nullptr);
}

TEST_F(WorkManagerTest, HidingJobIconsReachesEveryIconAndLaterOnes)
{
    Workplace* before = place(Workplace::WT_BUSHES, 0, 0, Game::W_NONE);
    // The manager has to remember the setting and not just pass it to the icons it has, since the
    // icon made next must come out hidden as well.
    manager->setJobIconsVisible(false);
    Workplace* after = place(Workplace::WT_BUSHES, 5, 0, Game::W_NONE);
    EXPECT_FALSE(before->getJobIcon()->isShownAllowed());
    EXPECT_FALSE(after->getJobIcon()->isShownAllowed());
    manager->setJobIconsVisible(true);
    EXPECT_TRUE(before->getJobIcon()->isShownAllowed());
}

TEST_F(WorkManagerTest, RestingWorkersRecoverOnlyThroughTheFixedStep)
{
    Worker* resting = hire('A');
    Worker* standing = hire('A');
    for (Worker* worker : {resting, standing})
    {
        worker->getTraits()->setBaseAttributes(4, 4, 4);
        worker->getTraits()->updateAttributes();
        tire(*worker->getTraits(), 4);
    }
    StandInState rest(Game::WS_RESTING);
    StandInState idle(Game::WS_IDLE);
    resting->setState(&rest);
    standing->setState(&idle);
    // A twin unknown to the manager, with the same attributes and fatigue as the workers.
    // Recovering him by hand gives the value to compare with.
    std::unique_ptr<Game::CharacterTraits> twinTraits = labourer();
    Game::CharacterTraits& twin = *twinTraits;
    twin.setBaseAttributes(4, 4, 4);
    twin.updateAttributes();
    tire(twin, 4);
    ASSERT_FLOAT_EQ(twin.getFatiguePoints(), resting->getTraits()->getFatiguePoints());
    const float standingPoints = standing->getTraits()->getFatiguePoints();

    // Twenty-five steps of 0.04 make one second of rest, and each step must equal one
    // recoverFatigue(0.04f) of the twin.
    for (int i = 0; i < 25; ++i)
    {
        manager->step();
        twin.recoverFatigue(0.04f);
    }
    // Makes sure the twin recovered at all; otherwise the comparison below would also hold if
    // resting did nothing.
    EXPECT_LT(twin.getFatiguePoints(), standingPoints);
    EXPECT_FLOAT_EQ(resting->getTraits()->getFatiguePoints(), twin.getFatiguePoints());
    EXPECT_FLOAT_EQ(standing->getTraits()->getFatiguePoints(), standingPoints);

    const float afterSteps = resting->getTraits()->getFatiguePoints();
    // A whole second of frame time changes nothing, so recovery does not depend on the frame rate.
    manager->update(1.0f);
    EXPECT_FLOAT_EQ(resting->getTraits()->getFatiguePoints(), afterSteps);

    // The step follows each change of state: now the other one rests, and a forgotten state rests nobody.
    resting->setState(&idle);
    standing->setState(&rest);
    manager->step();
    EXPECT_FLOAT_EQ(resting->getTraits()->getFatiguePoints(), afterSteps);
    EXPECT_LT(standing->getTraits()->getFatiguePoints(), standingPoints);
    const float rested = standing->getTraits()->getFatiguePoints();
    standing->forgetState();
    EXPECT_EQ(standing->getStateKind(), Game::WS_BLANK);
    manager->step();
    EXPECT_FLOAT_EQ(standing->getTraits()->getFatiguePoints(), rested);

    // One who leaves while resting takes only himself out of the rest.
    standing->setState(&rest);
    resting->setState(&rest);
    manager->removeWorker(resting, true);
    manager->step();
    EXPECT_LT(standing->getTraits()->getFatiguePoints(), rested) << "the other one still recovers";
    standing->forgetState();
}

TEST_F(WorkManagerTest, FindsTheClosestWorkerInAState)
{
    struct Spot
    {
        float x;
        Game::WorkerStateType kind; ///< WS_BLANK: no state at all
    };
    // Seen from the first worker at 0, the one at 1 has no state and is passed over, leaving the
    // one at 2 with a squared distance of 4. Among the walkers, -2.5 gives 6.25 and beats 3 with
    // 9. The searcher himself is idle at distance 0 and must not be his own answer.
    const Spot spots[] = {{0, Game::WS_IDLE},
                          {1, Game::WS_BLANK},
                          {3, Game::WS_WALK_NAV},
                          {2, Game::WS_IDLE},
                          {-2.5f, Game::WS_WALK_NAV}};
    std::vector<std::unique_ptr<StandInState>> states;
    for (const Spot& spot : spots)
    {
        Worker* worker = hire('A');
        worker->getCharacter()->setPosition(Vector3(spot.x, 0, 0));
        if (spot.kind != Game::WS_BLANK)
        {
            states.emplace_back(new StandInState(spot.kind));
            worker->setState(states.back().get());
        }
    }
    Worker* from = at(0);
    struct Case
    {
        int kind;
        int expected;
        float squared;
    };
    const Case cases[] = {
        {Game::WS_BLANK, 3, 4.0f}, // any state; the one without a state is passed over
        {Game::WS_WALK_NAV, 4, 6.25f},
        {Game::WS_RESTING, -1, std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases)
    {
        // Starts at zero, so the infinity expected when nobody matches must have been written by
        // the call.
        float squared = 0.0f;
        Worker* found = manager->findClosestWorker(from, &squared, c.kind);
        EXPECT_EQ(found ? indexOf(found) : -1, c.expected) << c.kind;
        EXPECT_FLOAT_EQ(squared, c.squared) << c.kind;
    }
    float squared = 0.0f;
    EXPECT_EQ(manager->findClosestWalkingWorker(from, &squared), at(4));
    for (Worker* worker : manager->getWorkers())
        worker->forgetState();
}

TEST_F(WorkManagerTest, ARemovedWorkerLeavesNoWorkplaceOrJobHoldingHim)
{
    Workplace* wp = place(Workplace::WT_BUSHES, 4, 4, Game::W_PLOUGH_FIELD);
    Job* job = wp->getJob();
    Game::ActivityGroup* group = new Game::ActivityGroup;
    job->addActivityGroup(group);
    Worker* gone = hire('A');
    Worker* staying = hire('A');
    // Figure and traits are noted now because the worker cannot be asked once he has been removed.
    Game::Character* figure = gone->getCharacter();
    Game::CharacterTraits* goneTraits = gone->getTraits();
    wp->addWorker(gone);
    wp->addWorker(staying);
    job->reserveGroup(group, gone);
    owner.events.clear();

    // With false the traits go to the dropper. Besides that, the removal has to clear the worker
    // from the workplace, the group's reservation, the character manager and picking, any of which
    // would otherwise keep a dangling pointer.
    manager->removeWorker(gone, false);

    EXPECT_EQ(wp->getWorkers(), (std::vector<Worker*>{staying}));
    EXPECT_EQ(owner.events, (std::vector<std::string>{"removed"}));
    EXPECT_FALSE(group->isReserved());
    EXPECT_FALSE(mpManager->hasCharacter(figure));
    EXPECT_EQ(dropped, (std::vector<Game::CharacterTraits*>{goneTraits}));
    EXPECT_EQ(std::count(picking.removed.begin(), picking.removed.end(), gone), 1);
    EXPECT_EQ(manager->getWorkers(), (std::list<Worker*>{staying}));
    // The farm goes on without him.
    manager->step();
    manager->update(0.04f);
    wp->removeWorker(staying);

    manager->removeWorker(staying, true);
    EXPECT_EQ(dropped.size(), 1u);
}

TEST_F(WorkManagerTest, DismissingLabourersKeepsTheFamily)
{
    hire('A', Game::CR_LABOURER);
    Worker* father = hire('A', Game::CR_FAMILY);
    hire('A', Game::CR_LABOURER);
    Worker* maid = hire('A', Game::CR_SERVANT);
    hire('A', Game::CR_LABOURER);

    // The labourers stand first, in the middle and last, so the walk through the list has to
    // survive removals at each of these places. Servants stay as well as the family.
    manager->dismissLabourers();

    EXPECT_EQ(manager->getWorkers(), (std::list<Worker*>{father, maid}));
    EXPECT_EQ(dropped, (std::vector<Game::CharacterTraits*>{traits[0].get(), traits[2].get(), traits[4].get()}));
    EXPECT_EQ(manager->findWorkerByTraits(traits[1].get()), father);
    EXPECT_EQ(manager->findWorkerByTraits(traits[0].get()), nullptr);
}

} // namespace
