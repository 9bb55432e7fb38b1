/*
 * Checks how attractors and repulsors reach an animal and how a yard keeps them. The tests climb
 * from a single affector (lifetime, radius, marker) to the processor, which holds the affectors an
 * animal is in and tells a listener when the closest of a kind changes, then to the manager, which
 * owns a yard's affectors, deletes dead ones and gives nearby workers a repulsor. The last tests
 * compare the lookup of sighted workers by place with a plain walk over the whole list. Many tests
 * are tables run on one shared object, so a step relies on the state the steps before it left.
 */
#include "game/animal/Affector.h"
#include "game/animal/AffectorManager.h"
#include "game/animal/AffectorProcessor.h"
#include "game/animal/AffectorReceiverListener.h"
#include "game/animal/Boundary.h"
#include "game/animal/WorkerSightings.h"
#include "tests/game/animal/SteeringFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>

using namespace Game;

namespace
{

typedef std::vector<std::string> Calls;

// Keeps the notifications in the order they arrive, so that comparing the whole list shows a
// missing, a repeated and a swapped call alike.
class ClosestLog : public AffectorReceiverListener
{
public:
    void onClosestAttractionChanged() override { calls.push_back("attraction"); }
    void onClosestRepulsionChanged() override { calls.push_back("repulsion"); }
    Calls calls;
};

// The caller owns the result. The processor tests hold it in a unique_ptr, while the manager tests
// pass it to addAffector, after which the manager deletes it.
Affector* makeAffector(Affector::Kind kind, const Ogre::Vector2& position, float radius = 2.0f)
{
    Affector* affector = new Affector();
    affector->setKind(kind);
    affector->setPosition(position);
    affector->setRadius(radius);
    return affector;
}

/// Stand-ins for workers: only their addresses are used, as keys.
const Worker* workerKey(int n)
{
    // Static storage keeps the four addresses distinct and the same from call to call, so that
    // workerKey(0) means one worker throughout. n must stay within 0 to 3.
    static const char sKeys[4] = {};
    return reinterpret_cast<const Worker*>(&sKeys[n]);
}

TEST(Affector, ANewAffectorBelongsToNoAnimalAndLivesForEver)
{
    Affector affector;
    Affector next;
    // Ids are handed out one after the other, so this holds only while no other affector is made
    // between these two.
    EXPECT_EQ(next.getId(), affector.getId() + 1);
    EXPECT_EQ(affector.getOwnerKey(), Affector::kNoOwner);
    EXPECT_EQ(affector.getKind(), Affector::AK_ATTRACTOR);
    EXPECT_TRUE(affector.isAlive());
    // Without a set lifetime, ticks take nothing away: even one this large leaves the affector
    // alive.
    affector.tick(1e9f);
    EXPECT_TRUE(affector.isAlive());
    affector.setRadius(3.0f);
    EXPECT_FLOAT_EQ(affector.getRadiusSquared(), 9.0f);

    struct Case
    {
        float lifetime, tick;
        bool alive;
    };
    // An affector lives while some lifetime is left: 1.0 - 0.5 leaves 0.5, 1.0 - 1.0 leaves
    // exactly 0 and is dead, 0.1 - 0.2 overshoots, and a lifetime of 0 is over even after a tick
    // of 0.
    const Case cases[] = {{1.0f, 0.5f, true}, {1.0f, 1.0f, false}, {0.1f, 0.2f, false}, {0.0f, 0.0f, false}};
    for (const Case& c : cases)
    {
        // The cases share one affector, so the lifetime is set anew before the tick and nothing
        // carries over from the case before.
        affector.setLifetime(c.lifetime);
        affector.tick(c.tick);
        EXPECT_EQ(affector.isAlive(), c.alive) << c.lifetime << " - " << c.tick;
    }
}

TEST(Affector, TheMarkerStandsWhereTheAffectorStandsAsItMovesAndStays)
{
    OrvalenTest::headlessOgre();
    Ogre::SceneManager* scene = OrvalenTest::createTestScene();
    {
        // The inner block ends the affector's life before the scenes are cleared, because it holds
        // a node of this scene.
        Affector affector;
        affector.setPosition(Ogre::Vector2(1, 2));
        Ogre::SceneNode* marker = scene->getRootSceneNode()->createChildSceneNode();
        affector.setMarkerNode(marker);
        // The ground's y becomes the scene's z and the height is 0, so (1, 2) turns into (1, 0,
        // 2). The marker is moved when it is attached, without waiting for the next setPosition.
        EXPECT_EQ(marker->getPosition(), Ogre::Vector3(1, 0, 2)) << "put where the affector stood";
        // Some places repeat to cover an affector that stays put. The last two compare equal
        // though their x differs in sign, so a setter that skipped equal places would leave the
        // marker at -0.
        const Ogre::Vector2 places[] = {{1, 2}, {3, 4}, {3, 4}, {1, 2}, {-0.0f, 0.0f}, {0.0f, 0.0f}};
        for (const Ogre::Vector2& place : places)
        {
            affector.setPosition(place);
            EXPECT_EQ(affector.getPosition(), place);
            EXPECT_EQ(marker->getPosition(), Ogre::Vector3(place.x, 0, place.y)) << place;
        }
        // EXPECT_EQ takes -0 and 0 as equal, so the loop cannot see this difference; signbit looks
        // at the sign itself.
        EXPECT_FALSE(std::signbit(marker->getPosition().x)) << "the marker takes the zero's sign too";
    }
    OrvalenTest::clearScenes();
}

TEST(AffectorProcessor, TheFirstAnimalOfTheProcessFeelsAnAffectorWithoutOwner)
{
    // Animal ids start at 0: an affector without owner must not look like the
    // first animal's own.
    const int firstAnimal = 0;
    std::unique_ptr<Affector> feeder(makeAffector(Affector::AK_ATTRACTOR, Ogre::Vector2(1, 0)));
    std::unique_ptr<Affector> own(makeAffector(Affector::AK_REPULSOR, Ogre::Vector2(0, 1)));
    // Both affectors are 1 away and of different kinds, so distance decides nothing here: the
    // repulsor is passed over only because its owner key equals the key of the animal.
    own->setOwnerKey(firstAnimal);
    AffectorProcessor processor;
    ClosestLog log;
    processor.addAffector(feeder.get(), Ogre::Vector2::ZERO, &log, firstAnimal);
    processor.addAffector(own.get(), Ogre::Vector2::ZERO, &log, firstAnimal);
    EXPECT_EQ(processor.getClosestAttractor(), feeder.get());
    // Its own affector is held but never the closest.
    EXPECT_TRUE(processor.isInAffector(own.get()));
    EXPECT_EQ(processor.getClosestRepulsor(), nullptr);
    // Adding its own repulsor leaves the closest repulsor at null, so there is no change to tell.
    EXPECT_EQ(log.calls, Calls{"attraction"});
    // Another animal feels it.
    processor.updateClosest(Ogre::Vector2::ZERO, &log, 1);
    // The processor still holds the same two affectors. Key 1 differs from owner key 0, so the
    // repulsor now counts.
    EXPECT_EQ(processor.getClosestRepulsor(), own.get());
}

TEST(AffectorProcessor, TheClosestOfEachKindIsTheNearestAndOnTiesTheLater)
{
    std::unique_ptr<Affector> a(makeAffector(Affector::AK_ATTRACTOR, Ogre::Vector2(2, 0)));
    std::unique_ptr<Affector> b(makeAffector(Affector::AK_ATTRACTOR, Ogre::Vector2(0, 2)));
    std::unique_ptr<Affector> c(makeAffector(Affector::AK_ATTRACTOR, Ogre::Vector2(1, 0)));
    // r is 3 away with a radius of 2 and is still expected as the closest repulsor: being inside
    // is decided by adding and removing, not by the radius.
    std::unique_ptr<Affector> r(makeAffector(Affector::AK_REPULSOR, Ogre::Vector2(3, 0)));
    AffectorProcessor processor;
    ClosestLog log;
    const int key = 7;
    const Ogre::Vector2 here = Ogre::Vector2::ZERO;

    struct Step
    {
        const char* what;
        std::function<void()> change;
        Affector* attractor;
        Affector* repulsor;
        // What this step alone causes, since the log is emptied before the change.
        Calls calls;
    };
    // The steps run in order on one processor. The distances are 2 for a and b, 1 for c and 3 for
    // r, so b replaces a only because it came later, and c replaces b because it is nearer.
    const Step steps[] = {
        {"enter a", [&] { processor.addAffector(a.get(), here, &log, key); }, a.get(), nullptr, {"attraction"}},
        {"enter b, as near",
         [&] { processor.addAffector(b.get(), here, &log, key); },
         b.get(),
         nullptr,
         {"attraction"}},
        {"enter r", [&] { processor.addAffector(r.get(), here, &log, key); }, b.get(), r.get(), {"repulsion"}},
        {"enter c, nearer", [&] { processor.addAffector(c.get(), here, &log, key); }, c.get(), r.get(), {"attraction"}},
        {"leave b, not the closest", [&] { processor.removeAffector(b.get(), here, &log, key); }, c.get(), r.get(), {}},
        {"leave c and r at once",
         [&] {
             // With b gone already, a is the next attractor once c leaves. No repulsor remains
             // after r, and the fall to null is told as a change too.
             processor.removeAffector(c.get(), here, &log, key);
             processor.removeAffector(r.get(), here, &log, key);
         },
         a.get(),
         nullptr,
         {"attraction", "repulsion"}},
        {"forget everything", [&] { processor.clear(); }, nullptr, nullptr, {}},
    };
    for (const Step& step : steps)
    {
        log.calls.clear();
        step.change();
        EXPECT_EQ(processor.getClosestAttractor(), step.attractor) << step.what;
        EXPECT_EQ(processor.getClosestRepulsor(), step.repulsor) << step.what;
        EXPECT_EQ(log.calls, step.calls) << step.what;
    }
    // clear() ends the membership as well as the closest pointers, which is why a can be added
    // again below without an assertion. It takes no listener, so nobody hears of the loss.
    EXPECT_FALSE(processor.isInAffector(a.get()));

    // Both directions of the membership are invariants; without a listener nobody is told.
    processor.addAffector(a.get(), here, nullptr, key);
    EXPECT_ASSERTION(processor.addAffector(a.get(), here, nullptr, key), "!isInAffector(pAffector)");
    // b left during the steps, so removing it again must assert.
    EXPECT_ASSERTION(processor.removeAffector(b.get(), here, nullptr, key), "it != mAffectorIDs.end()");
}

// The manager here has a yard but neither of the things its second argument would bring, so the
// tests hand in the worker sightings themselves.
class AffectorManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A yard 4 by 6: its box diagonal is sqrt(52) = 7.21, so the repulsor
        // range reaches 9.21 from its centre (0, 0).
        buildBoundaryAroundPoints(&mYard, {{-2, -3}, {2, 3}}, Ogre::Quaternion::IDENTITY, 0.0f);
        // The reach takes the full diagonal, not half of it, so it goes far beyond the yard's
        // corners, which lie only 3.61 from the centre.
        mRange = std::sqrt(52.0f) + AffectorManager::kRepulsorRangeMargin;
    }

    Boundary mYard;
    float mRange = 0.0f;
    // Takes the yard's address, so it must stay declared after mYard. It is constructed before
    // SetUp builds the yard, so the range has to come from the yard at the time of use, not from
    // the constructor.
    AffectorManager mManager{&mYard, nullptr};
};

TEST_F(AffectorManagerTest, ADeadAffectorIsDeletedOneUpdateLater)
{
    Affector* food = makeAffector(Affector::AK_ATTRACTOR, Ogre::Vector2::ZERO);
    food->setLifetime(0.25f);
    mManager.addAffector(food);
    mManager.addAffector(makeAffector(Affector::AK_REPULSOR, Ogre::Vector2(1, 1)));
    EXPECT_EQ(food->getMarkerNode(), nullptr); // no scene: no marker

    // Leaves about 0.05 of the food's lifetime, so both affectors stay.
    mManager.update(0.2f);
    ASSERT_EQ(mManager.getAffectors().size(), 2u);
    mManager.update(0.2f); // runs out here; the yard takes it out of its animals now
    ASSERT_EQ(mManager.getAffectors().size(), 2u);
    EXPECT_FALSE(food->isAlive());
    // The food is deleted in this call and its pointer must not be used afterwards; the checks go
    // by the count and by the kind of the one that is left.
    mManager.update(0.2f);
    ASSERT_EQ(mManager.getAffectors().size(), 1u);
    EXPECT_EQ(mManager.getAffectors()[0]->getKind(), Affector::AK_REPULSOR);
    EXPECT_ASSERTION(mManager.addAffector(nullptr), "affector");
}

TEST_F(AffectorManagerTest, WorkersNearTheYardCarryARepulsor)
{
    const Worker* walker = workerKey(0);
    const Worker* farAway = workerKey(1);
    struct Step
    {
        const char* what;
        std::vector<AffectorManager::WorkerSighting> workers;
        // Also picks the branch of the loop below: a row with 0 expects the repulsor the row
        // before it left to die.
        float walkerRadius; ///< 0: no repulsor
        Ogre::Vector2 walkerPlace;
    };
    // The rows build on each other. The range is about 9.21, so the far worker at 9.3 stays just
    // outside it, while 0.01 beyond the range is enough to cost the walker his repulsor. The
    // radius is 1.2 for walking and 0.5 for standing.
    const Step steps[] = {
        // Comes into range standing: the walking radius at once...
        {"arrives", {{walker, {0, 5}, false}, {farAway, {0, 9.3f}, true}}, 1.2f, {0, 5}},
        // ...the standing one from the next pass.
        {"stands", {{walker, {0, 4}, false}, {farAway, {0, 9.3f}, true}}, 0.5f, {0, 4}},
        {"walks", {{walker, {1, 4}, true}, {farAway, {0, 9.3f}, true}}, 1.2f, {1, 4}},
        // Exactly at the range he keeps it.
        {"at the range", {{walker, {0, mRange}, true}}, 1.2f, {0, mRange}},
        {"beyond it", {{walker, {0, mRange + 0.01f}, true}}, 0.0f, {0, 0}},
        {"back", {{walker, {0, 1}, true}}, 1.2f, {0, 1}},
        // Dismissed: no longer among the workers.
        {"gone", {}, 0.0f, {0, 0}},
    };
    for (const Step& step : steps)
    {
        const size_t before = mManager.getAffectors().size();
        // Taken before the pass, so that the checks can tell a repulsor that was kept (the count
        // stays) from a new one (the count grows by one), and can still look at one that dies.
        Affector* old = mManager.findWorkerRepulsor(walker);
        mManager.updateRepulsors(step.workers);
        EXPECT_EQ(mManager.findWorkerRepulsor(farAway), nullptr) << step.what;
        Affector* repulsor = mManager.findWorkerRepulsor(walker);
        if (step.walkerRadius == 0.0f)
        {
            EXPECT_EQ(repulsor, nullptr) << step.what;
            ASSERT_TRUE(old) << step.what;
            // It dies now and leaves with the next update.
            EXPECT_FALSE(old->isAlive()) << step.what;
            // One update is enough, as the repulsor was dead before it began; one whose lifetime
            // runs out during an update stays until the next.
            mManager.update(0.04f);
            EXPECT_EQ(mManager.getAffectors().size(), before - 1) << step.what;
            continue;
        }
        ASSERT_TRUE(repulsor) << step.what;
        EXPECT_EQ(repulsor->getKind(), Affector::AK_REPULSOR);
        EXPECT_TRUE(repulsor->isAlive());
        EXPECT_FLOAT_EQ(repulsor->getRadius(), step.walkerRadius) << step.what;
        EXPECT_EQ(repulsor->getPosition(), step.walkerPlace) << step.what;
        EXPECT_EQ(mManager.getAffectors().size(), old ? before : before + 1) << step.what;
    }
}

// The workers come, go and come back, sighted in orders their keys do not
// follow: each keeps his own repulsor for as long as he stays near.
TEST_F(AffectorManagerTest, EachWorkerKeepsHisOwnRepulsorWhateverOrderTheyAreSightedIn)
{
    const Worker* w[4] = {workerKey(0), workerKey(1), workerKey(2), workerKey(3)};
    using Sightings = std::vector<AffectorManager::WorkerSighting>;
    // Worker 0, for example, is sighted in passes 0, 1 and 3: he keeps one repulsor over the first
    // two, loses it in pass 2 and gets another in pass 3.
    const Sightings passes[] = {
        {{w[2], {0, 1}, true}, {w[0], {1, 0}, true}},
        {{w[3], {2, 2}, false}, {w[2], {0, 2}, true}, {w[1], {-1, 0}, false}, {w[0], {1, 1}, true}},
        {{w[1], {-1, 1}, true}, {w[3], {2, 3}, true}},
        {{w[0], {3, 0}, false}, {w[2], {0, 3}, false}, {w[1], {-1, 2}, true}},
        {},
    };
    // The repulsors of the pass before, by worker. Only living ones are carried over, so a worker
    // who comes back is not compared with the one he lost.
    std::map<const Worker*, Affector*> followed;
    for (std::size_t pass = 0; pass < sizeof(passes) / sizeof(passes[0]); ++pass)
    {
        mManager.updateRepulsors(passes[pass]);
        std::map<const Worker*, Affector*> now;
        for (const AffectorManager::WorkerSighting& sighting : passes[pass])
        {
            Affector* repulsor = mManager.findWorkerRepulsor(sighting.worker);
            ASSERT_NE(repulsor, nullptr) << "pass " << pass;
            EXPECT_EQ(repulsor->getPosition(), sighting.position) << "pass " << pass;
            if (followed.count(sighting.worker))
            {
                EXPECT_EQ(repulsor, followed[sighting.worker]) << "pass " << pass << ": kept while near";
            }
            now[sighting.worker] = repulsor;
        }
        for (const auto& before : followed)
        {
            if (now.count(before.first))
                continue;
            EXPECT_EQ(mManager.findWorkerRepulsor(before.first), nullptr) << "pass " << pass;
            // Readable only because update() has not run since the pass: the dead repulsor still
            // exists here.
            EXPECT_FALSE(before.second->isAlive()) << "pass " << pass;
        }
        // Must come before update(): the dead repulsors drop out of the map first, so the next
        // pass reads no deleted one.
        followed = now;
        mManager.update(0.04f);
    }
    // The last pass sights nobody, so the remaining repulsors die in it and the update after it
    // deletes them.
    EXPECT_TRUE(mManager.getAffectors().empty());
}

TEST_F(AffectorManagerTest, RepulsorsNeedTheYardAndTheWorkforce)
{
    // The call without arguments needs the workforce, which the fixture leaves null. The one given
    // sightings needs only the yard. Where both are missing, the yard is the one expected to be
    // named.
    EXPECT_ASSERTION(mManager.updateWorkerRepulsors(), "mpWorkManager");
    AffectorManager noYard(nullptr, nullptr);
    EXPECT_ASSERTION(noYard.updateWorkerRepulsors(), "mpBoundary");
    EXPECT_ASSERTION(noYard.updateWorkerRepulsors(WorkerSightings()), "mpBoundary");
}

TEST_F(AffectorManagerTest, TheSightedWorkersNearTheYardCarryARepulsor)
{
    const Worker* near = workerKey(0);
    const Worker* farAway = workerKey(1);
    const Worker* atTheRange = workerKey(2);
    WorkerSightings workers;
    // The distances from the centre are about 2.2 and 56.6, and exactly the range for the third,
    // who still counts as near.
    workers.assign({{near, {1, -2}, true}, {farAway, {40, -40}, false}, {atTheRange, {-mRange, 0}, false}});
    mManager.updateWorkerRepulsors(workers);
    ASSERT_TRUE(mManager.findWorkerRepulsor(near));
    EXPECT_EQ(mManager.findWorkerRepulsor(near)->getPosition(), Ogre::Vector2(1, -2));
    EXPECT_TRUE(mManager.findWorkerRepulsor(atTheRange));
    EXPECT_EQ(mManager.findWorkerRepulsor(farAway), nullptr);
    // The near one walks away: his repulsor goes.
    workers.assign({{near, {1, 30}, true}, {atTheRange, {-mRange, 0}, false}});
    // assign() replaces the earlier sightings, and 30 away is out of range. The worker at the
    // range stands as before and keeps his repulsor.
    mManager.updateWorkerRepulsors(workers);
    EXPECT_EQ(mManager.findWorkerRepulsor(near), nullptr);
    EXPECT_TRUE(mManager.findWorkerRepulsor(atTheRange));
}

TEST(WorkerSightings, FindsTheWorkersInRangeAsAWalkOverEveryWorkerWould)
{
    // Workers on a slanted grid across cells on both sides of 0, in an order the cells do not follow.
    static const char sKeys[400] = {};
    std::vector<AffectorManager::WorkerSighting> all;
    for (int i = 0; i < 400; ++i)
    {
        // 37 and 400 share no factor, so the 400 workers get 400 different x values, from -50 to
        // 49.75 in steps of 0.25. Worker 1, for example, gets -50 + 37 * 0.25 = -40.75. No two
        // stand on one spot, which the look without reach relies on.
        const float x = -50.0f + static_cast<float>((i * 37) % 400) * 0.25f;
        const float y = -45.0f + static_cast<float>(i % 20) * 4.7f + x * 0.1f;
        all.push_back({reinterpret_cast<const Worker*>(&sKeys[i]), {x, y}, i % 3 == 0});
    }
    WorkerSightings sightings;
    sightings.assign(all);
    ASSERT_EQ(sightings.size(), all.size());
    struct Look
    {
        const char* what;
        Ogre::Vector2 centre;
        float range;
    };
    const Look looks[] = {
        {"a corral's reach round the middle", {0, 0}, 9.2f},
        {"across a corner of four cells", {16, -16}, 5.0f},
        {"wider than a cell", {-20, 10}, 37.0f},
        {"exactly on a worker, no reach", all[123].position, 0.0f},
        {"off the farm", {500, 500}, 10.0f},
        {"no reach at all", {0, 0}, -1.0f},
    };
    std::vector<AffectorManager::WorkerSighting> near;
    for (const Look& look : looks)
    {
        std::vector<const Worker*> expected;
        // The range is inclusive, so a range of 0 finds a worker on the very spot. A negative one
        // must find nobody, though its square is positive: -1 squared would let in workers up to 1
        // away.
        for (const AffectorManager::WorkerSighting& sighting : all)
            if (look.range >= 0.0f && sighting.position.distance(look.centre) <= look.range)
                expected.push_back(sighting.worker);
        // The same vector serves all looks, so collectNear has to replace what the look before
        // left in it.
        sightings.collectNear(look.centre, look.range, near);
        std::vector<const Worker*> found;
        for (const AffectorManager::WorkerSighting& sighting : near)
            found.push_back(sighting.worker);
        // Compares the order too: the finds must come in the order the workers were assigned, not
        // in the order of the cells.
        EXPECT_EQ(found, expected) << look.what;
    }
    // A worker sighted exactly on the look's centre is found once, with what he does.
    sightings.collectNear(all[123].position, 0.0f, near);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0].walking, all[123].walking);
}

TEST(WorkerSightings, FindsTheMovedWorkersFrameAfterFrame)
{
    // Each frame refiles the last frame's order: a few workers crossing
    // cells, everyone lined up anew, and workers coming and going must all
    // be found where they now stand.
    static const char sKeys[300] = {};
    const auto key = [](int i) { return reinterpret_cast<const Worker*>(&sKeys[i]); };
    // Spreads workers over x from -60 to 59.5 and y from -40 to 39.5; another seed moves them all.
    // Worker 1 stands at (-33.5, -25.5) with seed 0 and at (-8, -15) with seed 3.
    const auto scattered = [&](int count, int seed) {
        std::vector<AffectorManager::WorkerSighting> all;
        for (int i = 0; i < count; ++i)
        {
            const float x = -60.0f + static_cast<float>((i * 53 + seed * 17) % 240) * 0.5f;
            const float y = -40.0f + static_cast<float>((i * 29 + seed * 7) % 160) * 0.5f;
            all.push_back({key(i), {x, y}, (i + seed) % 2 == 0});
        }
        return all;
    };
    struct Frame
    {
        const char* what;
        std::function<void(std::vector<AffectorManager::WorkerSighting>&)> change;
    };
    // The frames change one list in turn, so a frame starts from the places and the order the one
    // before it left.
    const Frame frames[] = {
        {"nobody moves", [](std::vector<AffectorManager::WorkerSighting>&) {}},
        {"a few cross into other cells",
         [](std::vector<AffectorManager::WorkerSighting>& all) {
             // Moves workers 0, 37, 74, 111, 148 and 185. The full cell length along y takes them
             // out of their cell wherever in it they stood.
             for (std::size_t i = 0; i < all.size(); i += 37)
                 all[i].position += Ogre::Vector2(WorkerSightings::kCellMetres * 0.75f, -WorkerSightings::kCellMetres);
         }},
        {"one walks from the last cell to the first",
         [](std::vector<AffectorManager::WorkerSighting>& all) {
             // Lies outside the area scattered() fills, so the lookup must cope with a grown
             // extent. The last centre, (-65, -45), is about 7 away and has to find him.
             all[5].position = {-70.0f, -50.0f};
         }},
        {"everyone lines up anew", [&](std::vector<AffectorManager::WorkerSighting>& all) { all = scattered(200, 3); }},
        {"a worker leaves", [](std::vector<AffectorManager::WorkerSighting>& all) { all.erase(all.begin() + 11); }},
        {"two come",
         [&](std::vector<AffectorManager::WorkerSighting>& all) {
             // Keys from 250 on are free, as scattered() used only 0 to 199 here.
             all.push_back({key(250), {1.0f, 1.0f}, true});
             all.push_back({key(251), {-1.0f, -1.0f}, false});
         }},
        {"the same count, other workers",
         [&](std::vector<AffectorManager::WorkerSighting>& all) {
             // Swaps worker 251 for 252: an equal count must not be taken for the same workers.
             all.pop_back();
             all.push_back({key(252), {30.0f, 20.0f}, true});
         }},
    };
    const Ogre::Vector2 centres[] = {{0, 0}, {16, -16}, {-40, 25}, {55, 35}, {-65, -45}};
    std::vector<AffectorManager::WorkerSighting> all = scattered(200, 0);
    WorkerSightings sightings;
    // Gives the first frame an earlier order to start from, so "nobody moves" really assigns the
    // same sightings twice.
    sightings.assign(all);
    std::vector<AffectorManager::WorkerSighting> near;
    for (const Frame& frame : frames)
    {
        frame.change(all);
        sightings.assign(all);
        for (const Ogre::Vector2& centre : centres)
        {
            const float range = 14.0f;
            std::vector<const Worker*> expected;
            for (const AffectorManager::WorkerSighting& sighting : all)
                if (sighting.position.distance(centre) <= range)
                    expected.push_back(sighting.worker);
            sightings.collectNear(centre, range, near);
            std::vector<const Worker*> found;
            for (const AffectorManager::WorkerSighting& sighting : near)
                found.push_back(sighting.worker);
            // As above, the order must match that of the list as well, even after workers have
            // changed cells or left.
            EXPECT_EQ(found, expected) << frame.what << " at " << centre.x << ", " << centre.y;
        }
    }
}

} // namespace
