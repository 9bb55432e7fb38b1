// The info windows' view-models over a bundled farm built headless: the
// character's texts and the steps between workers, and the job's texts and
// the idle worker it sends.

#include "game/content/TileContent.h"
#include "game/content/TileContentProperties.h"
#include "game/design/GameEnums.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/ui/CharacterInfoActivity.h"
#include "game/ui/JobInfoActivity.h"
#include "game/ui/SelectionTool.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "tests/game/play/FarmFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

/// The manager tool as the view-models steer it, writing down what they ask for.
class RecordingSelection : public Game::SelectionTool
{
public:
    Game::Worker* getSelectedWorker() const override { return worker; }
    // Both getters read the same worker field, so they agree on who is selected; with nobody
    // selected this answers null instead of reading through a null worker.
    Game::CharacterTraits* getSelectedWorkerTraits() const override { return worker ? worker->getTraits() : nullptr; }
    // Only the flags that are true are written, in a fixed order, so a call with toggleInfo false
    // and focus true becomes "select focus". The worker is taken over at once, which lets a test
    // step on from the new selection.
    bool selectWorker(Game::Worker* w, bool toggleInfo, bool focus) override
    {
        calls.push_back(std::string("select") + (toggleInfo ? " toggle" : "") + (focus ? " focus" : ""));
        worker = w;
        return true;
    }
    void focusSelectedWorker() override { calls.push_back("focus"); }
    Game::Animal* getSelectedAnimal() const override { return nullptr; }
    void selectAnimal(Game::Animal*) override { calls.push_back("select animal"); }
    void focusSelectedAnimal() override { calls.push_back("focus animal"); }
    void startMovingSelectedAnimal() override { calls.push_back("move animal"); }
    // The worker is written down before the answer is given, so a refused order shows up in the
    // list as well. The refusal case below depends on that to see who was asked and in what order.
    bool orderToWorkplace(Game::Worker* w, Game::Workplace*) override
    {
        ordered.push_back(w);
        return accept;
    }

    Game::Worker* worker = nullptr;
    std::vector<std::string> calls;
    std::vector<Game::Worker*> ordered;
    bool accept = true;
};

// Builds the farm anew for every test, with workers, a running session and wheat chosen, and gives
// helpers that put a worker into a known state. The view-models get the recording tool, so their
// requests can be read back.
class InfoActivities : public PlayTest::FarmScene
{
protected:
    void SetUp() override
    {
        FarmScene::SetUp();
        farm = &build();
        work = farm->getWorkManager();
        // As the play state starts it: the family at the door, the first season begun.
        mpBuilder->startUp();
        Game::ScenarioState& state = *farm->getState();
        state.introduceCharacters();
        const Ogre::Vector3 door = farm->getBuilding()->getDoorEntry();
        for (Game::Worker* worker : work->getWorkers())
            worker->getCharacter()->setPosition(door);
        state.startSession();
        // The wheat chosen for the first field: its sowing is posted.
        for (Game::TileContentPlan* plan : farm->getTileContentManager()->getPlans())
            if (plan->getContent() && plan->getContent()->needsPropertiesChoice())
            {
                Game::TileContentProperties* wheat = new Game::TileContentProperties;
                wheat->setItemByName("wheat");
                plan->getContent()->setProperties(wheat);
                // One field is enough: the search ends with the first plan whose content still
                // asks for a choice, and later ones are left as they are.
                break;
            }
    }

    // Keeps the work manager's order, which the tests count on when they expect the first of two
    // suitable workers to be sent.
    std::vector<Game::Worker*> grownWorkers() const
    {
        std::vector<Game::Worker*> grown;
        for (Game::Worker* w : work->getWorkers())
            if (!w->getTraits()->isChild())
                grown.push_back(w);
        return grown;
    }

    /// A workplace of the farm with a job and its icon, or null.
    Game::Workplace* workplaceWithJob() const
    {
        // The first match wins. An icon is demanded because the distance tests measure from its
        // position, and meals are left out because they follow a rule of their own, tested
        // separately. Callers assert on the result before they use it.
        for (Game::Workplace* place : work->getWorkplaces())
            if (place->getJob() && place->getJobIcon() && !place->isFull() &&
                place->getJob()->getWorkType() != Game::W_EAT)
                return place;
        return nullptr;
    }

    /// The worker idles where he is put, at that squared distance east of the ground point.
    static void idleAt(Game::Worker& worker, const Ogre::Vector2& from, float squaredDistance)
    {
        // Whatever he was doing is dropped first, then one short update makes the pushed
        // assignment the current one. The two assertions check that; when they fail they leave
        // only this helper, so the calling test carries on.
        worker.clearAssignments();
        worker.pushAssignment(new Game::IdleAssignment());
        worker.update(0.04f);
        ASSERT_NE(worker.getCurrentAssignment(), nullptr);
        ASSERT_EQ(worker.getCurrentAssignment()->getKind(), Game::AK_IDLE);
        // The height is kept and only the ground position changes. The ground plane is Ogre's x
        // and z, so the y of the 2D point goes into z.
        const Ogre::Vector3 at = worker.getCharacter()->getSceneNode()->getPosition();
        const Ogre::Vector2 to = eastAt(from, squaredDistance);
        worker.getCharacter()->getSceneNode()->setPosition(to.x, at.y, to.y);
        // The boundary itself must be met exactly, not a rounding beside it.
        if (squaredDistance == Game::JobInfoActivity::kNearbySquaredDistance)
            ASSERT_EQ(worker.getPosition2D().squaredDistance(from), squaredDistance);
        else
            ASSERT_NEAR(worker.getPosition2D().squaredDistance(from), squaredDistance, 0.01f);
    }

    /** A ground point east of the point whose squared distance from it is the
        value to the last bit as the game computes it, where one near the
        root's nearest float hits it (a step aside to the south helps the
        rounding); else the nearest. */
    static Ogre::Vector2 eastAt(const Ogre::Vector2& from, float squaredDistance)
    {
        // For 300 the root is about 17.3205, and squaring the rounded sum again need not give
        // exactly 300. The search therefore starts here and tries neighbouring floats on both
        // sides.
        const float nearest = from.x + std::sqrt(squaredDistance);
        for (int south = 0; south < 512; ++south)
        {
            // The step south adds its own square to the distance: 8 / 1024 adds about 0.00006, so
            // small shifts move the result by a few of its last bits. The largest is just under
            // half a unit.
            const float z = from.y + static_cast<float>(south) / 1024.0f;
            float above = nearest;
            float below = nearest;
            for (int step = 0; step < 16; ++step)
            {
                // In the first round both values are the same float; after that they move apart by
                // one float per round, so up to fifteen neighbours on each side are tried.
                for (float x : {above, below})
                    if (Ogre::Vector2(x, z).squaredDistance(from) == squaredDistance)
                        return Ogre::Vector2(x, z);
                above = std::nextafter(above, 1e9f);
                below = std::nextafter(below, -1e9f);
            }
        }
        // Reached when no candidate matches to the bit. The caller's tolerance of 0.01 accepts
        // this point for ordinary distances, while the boundary distance must pass an exact
        // comparison and fails there.
        return Ogre::Vector2(nearest, from.y);
    }

    /// A worker busy elsewhere: not idle, so never sent.
    static void busy(Game::Worker& worker)
    {
        worker.clearAssignments();
        // A walk to a point 30 units off along x. He must still be on an assignment other than
        // idle after one update, which the last assertion checks, or he would count as free to be
        // sent.
        worker.pushAssignment(new Game::GoIdleAssignment(worker.getPosition2D() + Ogre::Vector2(30.0f, 0.0f), nullptr));
        worker.update(0.04f);
        ASSERT_NE(worker.getCurrentAssignment(), nullptr);
        ASSERT_NE(worker.getCurrentAssignment()->getKind(), Game::AK_IDLE);
    }

    Game::Farm* farm = nullptr;
    Game::WorkManager* work = nullptr;
    RecordingSelection tool;
};

TEST_F(InfoActivities, TheCharacterWindowReadsTheSelectedWorkerAndShowsAZeroBonusAsPlusZero)
{
    const std::vector<Game::Worker*> grown = grownWorkers();
    ASSERT_FALSE(grown.empty());
    Game::Worker* worker = grown.front();
    tool.worker = worker;
    Game::CharacterTraits& traits = *worker->getTraits();
    // Starting from no modifiers leaves strength with a sum of zero, the case that must read "+0".
    // The call to updateAttributes afterwards brings the attributes in line before the window
    // reads them.
    traits.clearModifiers();
    traits.addModifier(new Game::TraitModifier(Game::CA_DEXTERITY, 2, "meal"));
    traits.addModifier(new Game::TraitModifier(Game::CA_VITALITY, -1, "hunger"));
    traits.updateAttributes();
    Game::CharacterInfoActivity info(&tool, work);

    // Vitality adds the age's bonus to its modifiers: the expected sum is the traits' own.
    const int vitality = traits.getModifierSum(Game::CA_VITALITY);
    // Attributes are asked for by number, counted from 1: strength, dexterity, vitality.
    EXPECT_EQ(info.getAttributeModifierText(1), "+0");
    EXPECT_EQ(info.getAttributeModifierText(2), "+2");
    EXPECT_EQ(info.getAttributeModifierText(3), Game::bonusText(vitality));
    for (const auto& c : {std::make_pair(0, "+0"), std::make_pair(2, "+2"), std::make_pair(-1, "-1")})
        EXPECT_EQ(Game::bonusText(c.first), c.second);
    EXPECT_EQ(info.getAttributeText(1), std::to_string(traits.getStrength()));
    EXPECT_EQ(info.getMoraleText(), std::to_string(traits.getMorale()));
    EXPECT_EQ(info.getAgeText(), TextUtils::translate("character/age") + ": " +
                                     TextUtils::translate("age/" + GameEnums::ageTypeName(traits.getAgeGroup())));
    EXPECT_NE(info.getRoleText(), "");
    EXPECT_EQ(info.getSkillLevel(Game::S_TILTH), traits.getSkillLevel(Game::S_TILTH));
}

TEST_F(InfoActivities, NextAndPreviousWorkerWithOneWorkerLeaveTheSelectionAndTheCameraAlone)
{
    // A copy, because the loop below removes workers from the manager while walking the list.
    std::vector<Game::Worker*> all(work->getWorkers().begin(), work->getWorkers().end());
    ASSERT_GE(all.size(), 2u);
    for (std::size_t i = 1; i < all.size(); ++i)
        work->removeWorker(all[i], false);
    ASSERT_EQ(work->getWorkers().size(), 1u);
    tool.worker = all.front();
    Game::CharacterInfoActivity info(&tool, work);

    info.selectNextWorker();
    info.selectPreviousWorker();
    EXPECT_EQ(tool.worker, all.front());
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(tool.calls.empty()) << tool.calls.front();
}

TEST_F(InfoActivities, NextAndPreviousWorkerWalkTheWorkersAndGlideTheCameraToEach)
{
    const std::vector<Game::Worker*> grown = grownWorkers();
    ASSERT_GE(grown.size(), 2u);
    tool.worker = grown.front();
    Game::CharacterInfoActivity info(&tool, work);

    info.selectNextWorker();
    Game::Worker* next = tool.worker;
    EXPECT_EQ(next, work->getNextWorker(grown.front()));
    EXPECT_NE(next, grown.front());
    info.selectPreviousWorker();
    EXPECT_EQ(tool.worker, grown.front());
    EXPECT_EQ(tool.calls, (std::vector<std::string>{"select focus", "select focus"}));
}

TEST_F(InfoActivities, OnlyAnIdleWorkerWithinTheSquaredDistanceOf300FromTheIconIsSent)
{
    const std::vector<Game::Worker*> grown = grownWorkers();
    ASSERT_GE(grown.size(), 2u);
    Game::Workplace* place = workplaceWithJob();
    ASSERT_NE(place, nullptr) << "the farm starts with work posted";
    const Ogre::Vector2 icon = place->getJobIconPosition();
    Game::Worker* first = grown[0];
    Game::Worker* second = grown[1];
    // Any other idle adult near the icon could be sent too, so the rest are taken out of the
    // running.
    for (std::size_t i = 2; i < grown.size(); ++i)
        busy(*grown[i]);

    struct Case
    {
        const char* what;
        float first;  ///< squared distance of the first idle worker; < 0 busy
        float second; ///< of the second
        Game::Worker* sent;
    };
    const Case cases[] = {
        {"both at exactly 300: neither is near", 300.0f, 300.0f, nullptr},
        {"the first just inside", 299.5f, 300.0f, first},
        {"the first busy, the second inside", -1.0f, 10.0f, second},
        {"both inside: the first in the work manager's order", 200.0f, 10.0f, first},
        {"nobody idle", -1.0f, -1.0f, nullptr},
    };
    // Each case sets both workers anew. With 200 and 10 the second stands nearer (about 3.2 units
    // against 14.1), yet the first is sent: the choice follows the list, not the distance. At
    // exactly 300 nobody is sent, as the limit itself counts as outside.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.first < 0.0f)
            busy(*first);
        else
            idleAt(*first, icon, c.first);
        if (c.second < 0.0f)
            busy(*second);
        else
            idleAt(*second, icon, c.second);
        tool.ordered.clear();
        Game::JobInfoActivity info(farm, &tool, place->getJob());
        EXPECT_EQ(info.hasIdleWorkerNearby(), c.sent != nullptr);
        info.assignIdleWorkerNearby();
        if (c.sent)
            EXPECT_EQ(tool.ordered, std::vector<Game::Worker*>{c.sent});
        else
            EXPECT_TRUE(tool.ordered.empty());
    }

    // A worker the order refuses is passed over for the next one near.
    idleAt(*first, icon, 10.0f);
    idleAt(*second, icon, 20.0f);
    tool.ordered.clear();
    // With every order refused the search goes on to the end, so both workers appear in the list,
    // in the manager's order.
    tool.accept = false;
    Game::JobInfoActivity info(farm, &tool, place->getJob());
    info.assignIdleWorkerNearby();
    EXPECT_EQ(tool.ordered, (std::vector<Game::Worker*>{first, second}));
}

TEST_F(InfoActivities, AMealPassesOverAWorkerFedThisSeasonWhereOtherWorkDoesNot)
{
    const std::vector<Game::Worker*> grown = grownWorkers();
    ASSERT_FALSE(grown.empty());
    Game::Workplace* place = workplaceWithJob();
    ASSERT_NE(place, nullptr);
    Game::Worker* eater = grown[0];
    for (std::size_t i = 1; i < grown.size(); ++i)
        busy(*grown[i]);
    idleAt(*eater, place->getJobIconPosition(), 10.0f);
    // A meal at the same place: the window reads its work type and workplace.
    Game::Job meal(Game::W_EAT);
    meal.setWorkplace(place);

    struct Case
    {
        const char* what;
        Game::Job* job;
        bool fed;
        bool nearby;
    };
    const Case cases[] = {
        {"a meal, fed already", &meal, true, false},
        {"a meal, not fed yet", &meal, false, true},
        {"other work, fed already", place->getJob(), true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Game::CharacterTraits& traits = *eater->getTraits();
        // The mark is set in every case and then taken away by growOlder where needed, so a case
        // does not depend on the one before.
        traits.setFed(true);
        // A season's end takes the meal's mark away.
        if (!c.fed)
            traits.growOlder();
        ASSERT_EQ(traits.wasFedThisSeason(), c.fed);
        tool.ordered.clear();
        Game::JobInfoActivity info(farm, &tool, c.job);
        EXPECT_EQ(info.hasIdleWorkerNearby(), c.nearby);
        // Sending asks no meal question: the order itself refuses who may not go.
        info.assignIdleWorkerNearby();
        // Holds in the first row too, where hasIdleWorkerNearby says no: the two methods apply
        // different conditions.
        EXPECT_EQ(tool.ordered, std::vector<Game::Worker*>{eater});
    }
}

TEST_F(InfoActivities, TheJobWindowTextsFollowTheJobsWorkTypeRow)
{
    Game::Workplace* place = workplaceWithJob();
    ASSERT_NE(place, nullptr);
    Game::Job& job = *place->getJob();
    Game::JobInfoActivity info(farm, &tool, &job);
    const Game::JobAttributes& row = job.getAttributes();

    EXPECT_EQ(info.getJobNameText(), TextUtils::translate("job/" + GameEnums::workTypeName(job.getWorkType())));
    // The icon's number is the skill's value plus one, so a skill of 0 would ask for
    // "interface_characterinfo_skill1large".
    EXPECT_EQ(info.getSkillIconName(), "interface_characterinfo_skill" + std::to_string(job.getSkill() + 1) + "large");
    EXPECT_EQ(info.getWorkersText(),
              std::to_string(place->getWorkers().size()) + " / " + std::to_string(job.getMaxWorkers()));
    EXPECT_EQ(info.getDifficultyText(),
              TextUtils::translate("jobdifficulty/" + GameEnums::jobWeightTypeName(row.jobWeight)));
    EXPECT_EQ(info.hasCriticalEffect(), row.contentEffect != Game::CE_NONE);
    // Caption and text exclude each other: with an effect only the text is filled, without one
    // only the caption, which then says there is none.
    if (info.hasCriticalEffect())
    {
        EXPECT_EQ(info.getCriticalCaptionText(), "");
        EXPECT_EQ(info.getCriticalText(),
                  TextUtils::translate("win/jobinfo/critical/" + GameEnums::contentEffectTypeName(row.contentEffect)));
    }
    else
    {
        EXPECT_EQ(info.getCriticalCaptionText(), TextUtils::translate("win/jobinfo/critical/none"));
        EXPECT_EQ(info.getCriticalText(), "");
    }
    EXPECT_NE(TextUtils::translate("win/jobinfo/critical/none"), "");
    EXPECT_FLOAT_EQ(info.getFinishValue(), 0.0f);
}

TEST_F(InfoActivities, TheSkillLineNamesTheSkillOrSaysNoneIsNeeded)
{
    Game::Workplace* place = workplaceWithJob();
    ASSERT_NE(place, nullptr);
    struct Case
    {
        Game::WorkType type;
        std::string expected;
    };
    // Eating needs no skill; the job's own work needs the skill of its row.
    const Game::SkillType skill = place->getJob()->getSkill();
    ASSERT_NE(skill, Game::S_NONE);
    const Case cases[] = {
        {Game::W_EAT, TextUtils::translate("win/jobinfo/skill/none")},
        {place->getJob()->getWorkType(),
         TextUtils::translateWithValues(
             "win/jobinfo/skill", {{"$SKILL", TextUtils::translate("skill/" + GameEnums::skillTypeName(skill))}})},
    };
    for (const Case& c : cases)
    {
        // A bare job without a workplace is enough here, as the skill line follows from the work
        // type.
        Game::Job job(c.type);
        Game::JobInfoActivity info(farm, &tool, &job);
        EXPECT_EQ(info.getSkillText(), c.expected) << GameEnums::workTypeName(c.type);
        // Without this, a translation that comes back empty on both sides would let the comparison
        // above pass.
        EXPECT_NE(c.expected, "");
    }
}

} // namespace
