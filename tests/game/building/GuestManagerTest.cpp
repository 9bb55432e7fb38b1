/*
 * Checks how the guest manager turns labourer grades into figures waiting beside a sign, and what
 * becomes of them on hiring or at the season's end. The fixture builds a small scene with a sign
 * and three spots, and hands the manager a picking stub and a hub listener, so the tests can read
 * its side effects from plain fields. Grades are added first and then spawned; a hire or a mass
 * removal follows, and the tests compare the guests, the remaining counts, the sign and the
 * surviving figures. Guests are matched to grades by address, so the grade objects must stay in
 * place while the manager uses them.
 */
#include "game/building/GuestManager.h"

#include "game/core/GameplayHub.h"
#include "game/core/GameplayListener.h"
#include "game/core/Language.h"
#include "game/entity/CharacterTraits.h"
#include "game/work/PickableRegistry.h"
#include "tests/game/entity/CharacterFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <OgreEntity.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

using Game::Guest;
using Game::GuestManager;
using Game::LabourerGrade;

/** The game interface's picking as the guests meet it: what is pickable
    and what the pointer rests on, which it forgets when told. */
class HoverRegistry : public Game::PickableRegistry
{
public:
    void addPickable(Game::ActiveEntity* entity, int layer) override
    {
        // A set holds an entity once however often it is added, while layers gains an entry per
        // call and is not shortened on removal. The layer check can therefore count the
        // registrations as well as their values.
        pickable.insert(entity);
        layers.push_back(layer);
    }
    void removePickable(Game::ActiveEntity* entity) override { pickable.erase(entity); }
    void notifyWorkplaceRemoved(Game::Workplace*) override {}
    void clearHover(Game::ActiveEntity* entity) override
    {
        // Only the entity under the pointer clears the hover; removing some other guest leaves it
        // as it was.
        if (hovered == entity)
            hovered = nullptr;
    }
    void notifyPropRemoved(Game::Prop*) override {}
    Game::Worker* getSelectedWorker() const override { return nullptr; }
    void deselectWorker() override {}

    std::set<Game::ActiveEntity*> pickable;
    std::vector<int> layers;
    Game::ActiveEntity* hovered = nullptr;
};

// Counts the hire notices sent through the gameplay hub, which lets a test tell a hire from a
// guest merely sent away.
class HireCounter : public Game::GameplayListener
{
public:
    void onLabourerHired() override { ++hired; }
    int hired = 0;
};

/** The headless figures, a language with the labourers' names and the
    hire hint, a sign with three spots in the scene and a guest manager. */
class GuestManagerTest : public EntityTest::CharacterScene
{
protected:
    void SetUp() override
    {
        CharacterScene::SetUp();
        mLanguage.load(writeFile("language.tmx", R"xml(<?xml version="1.0" encoding="UTF-8"?>
<tmx version="1.4"><header/><body>
  <tu tuid="_language"><tuv xml:lang="EN-UK"><seg>English</seg></tuv></tu>
  <tu tuid="name/male/count"><tuv xml:lang="EN-UK"><seg>2</seg></tuv></tu>
  <tu tuid="name/male/1"><tuv xml:lang="EN-UK"><seg>Tom</seg></tuv></tu>
  <tu tuid="name/male/2"><tuv xml:lang="EN-UK"><seg>Will</seg></tuv></tu>
  <tu tuid="hint/hire"><tuv xml:lang="EN-UK"><seg>Hire me</seg></tuv></tu>
</body></tmx>
)xml"),
                       "");
        mLanguage.setLanguage("EN-UK");
        // The hub is a single shared object that outlives the test, so TearDown has to take this
        // listener out again before the fixture is destroyed.
        Game::GameplayHub::single().addGameplayListener(&mHires);

        Ogre::SceneNode* root = mScene->getRootSceneNode();
        mSign = root->createChildSceneNode("guest_sign_misc_laborersign", Ogre::Vector3(10.0f, 0.0f, 10.0f));
        // The mesh is the first object attached to the sign node, which is why signShows can read
        // it at index 0.
        mSign->attachObject(mScene->createEntity("misc_laborersign.mesh"));
        for (int spot = 1; spot <= 3; ++spot)
        {
            // Spot 1 is at x = 2 turned by 90 degrees, spot 2 at x = 4 by 180 and spot 3 at x = 6
            // by 270. Distinct places and headings make a labourer on the wrong spot show up in
            // the comparison.
            Ogre::SceneNode* node =
                root->createChildSceneNode("guest_" + std::to_string(spot), Ogre::Vector3(2.0f * spot, 0.0f, 8.0f));
            node->yaw(Ogre::Degree(90.0f * spot));
            mSpots.push_back(node);
        }
        mGuests.reset(new GuestManager(*mpManager, &mPicking, mLanguage));
        mGuests->setLabourClothes("clothes2");
        mGuests->setSignNode(mSign);
        for (Ogre::SceneNode* spot : mSpots)
            mGuests->addSpawnNode(spot);
        for (int g = 0; g < 3; ++g)
        {
            // The counts become 2, 3 and 4, so each grade still has a labourer left after its
            // first one is spawned.
            mGrades[g].grade = g;
            mGrades[g].count = g + 2;
        }
    }
    void TearDown() override
    {
        // The manager goes first, while the character manager, the scene and the picking stub it
        // was built with still exist.
        mGuests.reset();
        Game::GameplayHub::single().removeGameplayListener(&mHires);
        CharacterScene::TearDown();
    }

    /// The guest standing for the grade, or null.
    Guest* standing(const LabourerGrade& grade) const
    {
        // The comparison is by address, not by grade number: a copy of a grade would find nobody.
        for (const auto& guest : mGuests->getGuests())
            if (guest->getGrade() == &grade)
                return guest.get();
        return nullptr;
    }

    bool signShows() const { return static_cast<Ogre::Entity*>(mSign->getAttachedObject(0))->isVisible(); }

    /// What the executor does with a guest it hires: it takes the traits, and the worker the figure.
    std::unique_ptr<Game::CharacterTraits> hire(Guest* guest)
    {
        // Traits and figure are fetched before hireGuest, because that call deletes the guest. The
        // caller's guest pointer must not be dereferenced afterwards.
        std::unique_ptr<Game::CharacterTraits> traits = guest->takeTraits();
        mHiredFigures.push_back(guest->getCharacter());
        mGuests->hireGuest(guest);
        return traits;
    }

    Game::Language mLanguage;
    HoverRegistry mPicking;
    HireCounter mHires;
    Ogre::SceneNode* mSign = nullptr;
    std::vector<Ogre::SceneNode*> mSpots;
    std::unique_ptr<GuestManager> mGuests;
    LabourerGrade mGrades[3];
    // Plain pointers to figures that the character manager keeps; they are noted so a test can ask
    // whether a figure outlived its guest.
    std::vector<Game::Character*> mHiredFigures;
};

TEST_F(GuestManagerTest, TheSignHidesUntilALabourerStands)
{
    // The sign is already hidden here, after SetUp has handed it over but before anything has
    // spawned.
    EXPECT_FALSE(signShows());
    mGuests->addGrade(&mGrades[0]);
    mGuests->spawnGuests();
    EXPECT_TRUE(signShows());
    mGuests->removeAllGuests();
    EXPECT_FALSE(signShows());
    EXPECT_TRUE(mGuests->getGuests().empty());
    // Sending away nobody only hides the sign.
    mGuests->removeAllGuests();
    EXPECT_FALSE(signShows());
}

TEST_F(GuestManagerTest, EachGradeStandsOneLabourerAtItsOwnSpot)
{
    // Spots are given out in the order the grades are added, so grade g is expected at mSpots[g].
    for (const LabourerGrade& grade : mGrades)
        mGuests->addGrade(&grade);
    mGuests->spawnGuests();
    ASSERT_EQ(mGuests->getGuests().size(), 3u);
    for (int g = 0; g < 3; ++g)
    {
        Guest* guest = standing(mGrades[g]);
        ASSERT_NE(guest, nullptr) << g;
        const Game::Character* figure = guest->getCharacter();
        EXPECT_TRUE(figure->getSceneNode()->getPosition().positionEquals(mSpots[static_cast<size_t>(g)]->getPosition()))
            << g;
        // The figure looks along the spot's local +Z. For the first spot, a yaw of 90 degrees
        // turns +Z into +X. The tolerance absorbs the rounding of the rotation.
        const Ogre::Vector3 facing = mSpots[static_cast<size_t>(g)]->getOrientation() * Ogre::Vector3::UNIT_Z;
        EXPECT_TRUE(figure->getDirection().normalisedCopy().positionEquals(facing, 1e-4f)) << g;
        // A standing labourer is already taken off the count: the grades start with 2, 3 and 4 and
        // now offer 1, 2 and 3.
        EXPECT_EQ(mGuests->getAvailableCount(&mGrades[g]), mGrades[g].count - 1) << g;
        EXPECT_EQ(guest->getBindingId(), Game::AB_GUEST);
        EXPECT_EQ(guest->getTraits()->getRole(), Game::CR_LABOURER);
        // Grades count from 0 but body names from 1, so grade 0 wears mlaborer1.
        EXPECT_EQ(guest->getTraits()->getBody(), "mlaborer" + std::to_string(g + 1));
        EXPECT_EQ(guest->getTraits()->getClothes(), "clothes2");
        EXPECT_EQ(*guest->getTextHint(), "Hire me");
        EXPECT_EQ(guest->getController().getTypeName(), "labourer");
        EXPECT_TRUE(mPicking.pickable.count(guest));
    }
    EXPECT_EQ(mPicking.layers, std::vector<int>(3, 0));
    // Spawning again adds nobody while each grade has one standing.
    mGuests->spawnGuests();
    EXPECT_EQ(mGuests->getGuests().size(), 3u);
}

TEST_F(GuestManagerTest, HiringBringsTheNextOfTheGradeUntilItIsUsedUp)
{
    mGrades[0].count = 2;
    mGuests->addGrade(&mGrades[0]);
    mGuests->spawnGuests();
    Guest* first = standing(mGrades[0]);
    ASSERT_NE(first, nullptr);
    const std::unique_ptr<Game::CharacterTraits> firstTraits = hire(first);
    ASSERT_TRUE(firstTraits);
    EXPECT_EQ(mHires.hired, 1);

    // No spawnGuests call comes between: hiring the first labourer itself put the next one on the
    // same spot. Of the count of 2, one went at the spawn and one here, leaving 0.
    Guest* second = standing(mGrades[0]);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->getCharacter()->getSceneNode()->getPosition().positionEquals(mSpots[0]->getPosition()));
    EXPECT_EQ(mGuests->getAvailableCount(&mGrades[0]), 0);
    // The hired figure is the worker's now: it lives on.
    EXPECT_TRUE(mpManager->hasCharacter(mHiredFigures[0]));

    const std::unique_ptr<Game::CharacterTraits> secondTraits = hire(second);
    EXPECT_EQ(mHires.hired, 2);
    EXPECT_TRUE(mGuests->getGuests().empty());
    // Running out of labourers does not hide the sign; it stays visible although nobody stands
    // there.
    EXPECT_TRUE(signShows());
    // Both hired figures remain, and no third was created once the count had reached 0.
    EXPECT_EQ(mpManager->getCharacterCount(), 2u);

    // Handing the grade in again offers its whole number once more.
    mGuests->addGrade(&mGrades[0]);
    EXPECT_EQ(mGuests->getAvailableCount(&mGrades[0]), 2);
    mGuests->spawnGuests();
    EXPECT_NE(standing(mGrades[0]), nullptr);
    EXPECT_EQ(mGuests->getAvailableCount(&mGrades[0]), 1);
}

TEST_F(GuestManagerTest, AHiredLabourerLeavesPickingAndTheHoverBeforeItIsDeleted)
{
    mGuests->addGrade(&mGrades[1]);
    mGuests->spawnGuests();
    Guest* guest = standing(mGrades[1]);
    ASSERT_NE(guest, nullptr);
    // The pointer is put on the guest by hand, so the hire has a hover to clear.
    mPicking.hovered = guest;
    hire(guest);
    EXPECT_EQ(mPicking.hovered, nullptr);
    EXPECT_FALSE(mPicking.pickable.count(guest));
    // Only the next labourer is pickable.
    ASSERT_EQ(mPicking.pickable.size(), 1u);
    EXPECT_EQ(*mPicking.pickable.begin(), standing(mGrades[1]));
}

TEST_F(GuestManagerTest, TheSeasonEndSendsEveryLabourerAwayWithItsFigure)
{
    for (const LabourerGrade& grade : mGrades)
        mGuests->addGrade(&grade);
    mGuests->spawnGuests();
    mPicking.hovered = standing(mGrades[2]);
    mGuests->removeAllGuests();
    EXPECT_TRUE(mGuests->getGuests().empty());
    EXPECT_TRUE(mPicking.pickable.empty());
    EXPECT_EQ(mPicking.hovered, nullptr);
    // Unlike a hire, sending guests away destroys their figures too.
    EXPECT_EQ(mpManager->getCharacterCount(), 0u);
    EXPECT_EQ(mHires.hired, 0);
    // The counts stay until the grades are handed in again; the next season's start brings them back.
    EXPECT_EQ(mGuests->getAvailableCount(&mGrades[1]), mGrades[1].count - 1);
    // Spawning works without adding the grades again, since after the first round they still have
    // 1, 2 and 3 labourers left.
    mGuests->spawnGuests();
    EXPECT_EQ(mGuests->getGuests().size(), 3u);
}

TEST_F(GuestManagerTest, GradesBeyondTheSpotsAreRefused)
{
    for (const LabourerGrade& grade : mGrades)
        mGuests->addGrade(&grade);
    LabourerGrade extra;
    // A count of 5 shows that the 0 available below comes from the missing fourth spot, not from
    // an empty grade.
    extra.count = 5;
    mGuests->addGrade(&extra);
    EXPECT_EQ(mGuests->getSpawnNode(&extra), nullptr);
    EXPECT_EQ(mGuests->getAvailableCount(&extra), 0);
    mGuests->spawnGuests();
    EXPECT_EQ(mGuests->getGuests().size(), 3u);
    EXPECT_EQ(standing(extra), nullptr);
}

TEST_F(GuestManagerTest, ALabourerIdlesForEver)
{
    mGuests->addGrade(&mGrades[0]);
    mGuests->spawnGuests();
    Guest* guest = standing(mGrades[0]);
    ASSERT_NE(guest, nullptr);
    Game::Character* figure = guest->getCharacter();
    ASSERT_EQ(figure->getAnimationBlockCount(), 1u);
    // 600 frames of 0.05 seconds make 30 seconds of play. The block count must stay at exactly 1
    // throughout, so idling neither runs dry nor piles up blocks.
    for (int frame = 0; frame < 600; ++frame)
    {
        mpManager->update(0.05f);
        ASSERT_EQ(figure->getAnimationBlockCount(), 1u) << frame;
        // The front block is fetched afresh each frame, since an update may have replaced it; the
        // count check above makes sure there is one.
        const std::string& idle = figure->getFrontAnimationBlock().getSteps().front().name;
        ASSERT_TRUE(idle == "idle1" || idle == "idle2") << idle;
        const float speed = figure->getFrontAnimationBlock().getSteps().front().speed;
        ASSERT_TRUE(speed >= 0.8f && speed <= 1.2f) << speed;
    }
}

TEST_F(GuestManagerTest, AskingWithoutAGradeIsAnAssertion)
{
    // A null grade must trip the assertion, whereas a grade that was refused a spot is simply
    // answered with 0.
    EXPECT_ASSERTION(mGuests->getAvailableCount(nullptr), "grade");
}

} // namespace
