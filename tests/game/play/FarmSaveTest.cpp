// The saved farm: a farm in play is written and read back into a farm built
// afresh for its scenario, and what was saved comes back; damaged, stale and
// foreign saves are refused with a clear error and leave a farm that can go.

#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalManager.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/animal/Coop.h"
#include "game/building/Building.h"
#include "game/content/AnimalHome.h"
#include "game/content/Area.h"
#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/Orchard.h"
#include "game/content/OrchardTree.h"
#include "game/content/Park.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/design/ParkTemplates.h"
#include "game/design/RuleTables.h"
#include "game/entity/CharacterTraits.h"
#include "game/play/FiscalYear.h"
#include "game/play/ScenarioGoal.h"
#include "game/terrain/Terrain.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Worker.h"
#include "game/work/WorkerAssignment.h"
#include "game/work/Workplace.h"
#include "qor/QorLog.h"
#include "tests/game/play/FarmFixture.h"
#include "tests/support/AssertCapture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using Game::Farm;

namespace PlayTest
{
namespace
{

/** How the dump treats work under way. A save writes an activity in
    progress as ready with no time planned, so the loaded farm is compared
    with the saved one as the save wrote it; the live farm after a save is
    compared with itself as it stood, untouched. */
enum class WorkUnderWay
{
    // An activity in progress is printed as ready with both times 0; one in any other state is
    // printed as it is.
    AsSaved,
    // Activities keep their real state and times, so two dumps of one farm show whether saving
    // disturbed the work.
    AsItStands,
};

// Refers to prerequisites and groups by tag and not by address, so the dumps of two separately
// built farms can be compared as plain text.
void dumpActivity(std::ostream& out, const Game::Activity& activity, WorkUnderWay underWay)
{
    // Only an activity in progress is reset. One with 12.5 left of 40 prints "0/0" under AsSaved
    // and "12.5/40" under AsItStands, while a finished one prints the same under both.
    const bool reset = underWay == WorkUnderWay::AsSaved && activity.isInProgress();
    out << "    activity " << activity.getInfo()->name << " tag " << activity.getTag() << " state "
        << (reset ? Game::AS_READY : activity.getState()) << " task " << activity.isTask() << " times "
        << (reset ? 0.0f : activity.getUnfinishedTime()) << "/" << (reset ? 0.0f : activity.getTime()) << " walk "
        << activity.getWalkDist() << " plan " << activity.getTimePlan() << " handled " << activity.isFinishHandled()
        << " group " << (activity.getGroup() ? std::to_string(activity.getGroup()->getTag()) : "-") << "\n";
    for (const Game::Activity* prerequisite : activity.getPrerequisites())
        out << "      after " << prerequisite->getTag() << "\n";
    for (const Game::ActivitySpot* spot : activity.getSpots())
        out << "      spot " << spot->getPosition() << " " << spot->getDirection() << "\n";
}

// Prints the job that getSavedJob() returns, whereas hasWorkUnderWay() looks at getJob(). A
// workplace without a saved job still gets its heading line, so losing the workplace itself shows
// up in a comparison.
void dumpWorkplace(std::ostream& out, const Game::Workplace& workplace, WorkUnderWay underWay)
{
    out << "  workplace " << workplace.getType() << " " << workplace.getNodeName() << "\n";
    const Game::Job* job = workplace.getSavedJob();
    if (!job)
        return;
    out << "   job " << job->getWorkType() << " progress " << job->getProgress() << " finished " << job->isFinished()
        << " tasks " << job->getFinishedTaskCount() << "/" << job->getTaskCount() << "\n";
    for (const Game::Activity* activity : job->getActivities())
        dumpActivity(out, *activity, underWay);
    // Membership is printed from both sides: an activity's line names its group's tag, and the
    // group's line lists the tags of its activities. A link restored in one direction only would
    // make the dumps differ.
    for (const Game::ActivityGroup* group : job->getActivityGroups())
    {
        out << "    group " << group->getTag() << ":";
        for (const Game::Activity* activity : group->getActivities())
            out << " " << activity->getTag();
        out << "\n";
    }
}

// The name tells this year's line from the previous year's, so books that were swapped by a load
// would not compare equal. A figure that is added to the yearly stats is compared by the dumps
// only once it is printed here too.
void dumpYear(std::ostream& out, const char* name, const Game::FiscalYearStats& y)
{
    out << name << " " << y.grains << " " << y.vegetables << " " << y.fruits << " " << y.animals << " " << y.inventory
        << " " << y.incomes << " " << y.investments << " " << y.wages << " " << y.food << " " << y.perHead << " "
        << y.otherOut << " " << y.outcomes << " " << y.result << " " << y.valuation << "\n";
}

/// What stands on a bed's spots, spot by spot ("-" for an empty one).
std::string dumpBedFlowers(const Game::FlowerBed* bed)
{
    if (!bed)
        return " none";
    std::string spots;
    for (const Game::FlowerSpot* spot : bed->getSpots())
    {
        // Flower and decoration are looked at separately: a spot with only a decoration reads "
        // -+" and its name, and one with both reads the two names joined by "+". Empty spots are
        // printed as well, so a flower that moved to another spot is noticed.
        spots += spot->flower ? " " + spot->flower->getContentName() : std::string(" -");
        if (spot->decoration)
            spots += "+" + spot->decoration->getContentName();
    }
    return spots;
}

/** Everything the saved farm keeps, in a fixed order and form. Not in it,
    on purpose: the scenario's clock and day phase, a person's passing
    modifiers, fatigue and hunger, a job's critical amounts and its workers'
    reservations, and the workers themselves (the play state makes them
    from the people again). */
std::string dumpSavedFarm(const Farm& farm, WorkUnderWay underWay)
{
    // Floating point numbers go out with the stream's default of six significant digits, so
    // smaller differences do not show in the dump. The tests that also compare two whole save
    // texts are stricter there.
    std::ostringstream out;
    const Game::ScenarioState& state = *farm.getState();
    out << "cash " << state.getCash() << " house " << state.getHouseLevel() << " beds " << state.getBeds()
        << " seasons " << state.getSeasonsPassed() << " env " << state.getEnvironmentLevel() << " lastBirth "
        << state.getLastBirth() << " maternity " << state.getMaternityState() << "\n";
    for (const auto* grades : {&state.getGrowthGrades(), &state.getHarvestGrades(), &state.getHappinessGrades()})
    {
        out << "grades";
        for (const int grade : *grades)
            out << " " << grade;
        out << "\n";
    }
    dumpYear(out, "thisYear", state.getThisYear());
    dumpYear(out, "prevYear", state.getPrevYear());
    out << "weather";
    // The farm is const here, so the cast is what makes getWeather() callable. The loop only reads
    // the values, which keeps the dump from changing the farm it describes.
    for (const int kind : const_cast<Game::ScenarioState&>(state).getWeather())
        out << " " << kind;
    out << "\nfarmValues";
    for (const int value : state.getFarmValues())
        out << " " << value;
    out << "\n";
    for (const auto& goal : state.getGoalManager().getGoals())
        out << "goal " << goal->getId() << " " << goal->getName() << " progress " << goal->getProgress() << " life "
            << goal->getLife() << " finished " << goal->isFinished() << "\n";
    out << "queue";
    // The ids are printed in queue order, so a queue with the same goals in another order counts
    // as a difference.
    for (const int id : state.getGoalManager().getQueue())
        out << " " << id;
    out << "\n";
    for (const auto& person : state.getCharacters())
    {
        out << "person " << person->getName() << " role " << person->getRole() << " male " << person->isMale() << " "
            << person->getBody() << "/" << person->getHead() << "/" << person->getHair() << "/" << person->getHat()
            << "/" << person->getHairColour() << "/" << person->getClothes() << " partner " << person->hasPartner()
            << " age " << person->getAge() << " group " << person->getAgeGroup() << " base "
            << person->getBaseStrength() << "," << person->getBaseDexterity() << "," << person->getBaseVitality()
            << " hungry " << person->getHungrySeasons() << " env " << person->getEnvironmentMorale() << "\n  skills";
        for (int skill = 0; skill < Game::CharacterTraits::kSkillCount; ++skill)
        {
            const Game::CharacterSkill& s = person->getSkill(static_cast<Game::SkillType>(skill));
            out << " " << s.getType() << ":" << s.getExperience() << ":" << s.getLevel();
        }
        out << "\n  tags";
        for (const int tag : person->getTags())
            out << " " << tag;
        out << "\n";
    }
    for (const auto& area : farm.getAreaManager()->getAreas())
        out << "area " << area->getId() << " unlocked " << area->isUnlocked() << " clearing " << area->isClearing()
            << "\n";
    out << "workplaces\n";
    for (const Game::Workplace* workplace : farm.getWorkManager()->getWorkplaces())
    {
        // Workplaces of other types are left out. EdgeCasesOfTheRecordsComeBackAsSaved depends on
        // this: its prop workplace does not survive the save, and the dumps must still match.
        if (workplace->getType() == Game::Workplace::WT_TILE_CONTENT ||
            workplace->getType() == Game::Workplace::WT_BUILDING)
            dumpWorkplace(out, *workplace, underWay);
    }
    for (const Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
    {
        out << "plan " << plan->getType() << " tiles";
        for (const Game::Tile* tile : plan->getTiles())
            out << " " << tile->getFieldSetId() << ":" << tile->getX() << "," << tile->getY();
        const Game::TileContent* content = plan->getContent();
        // A plan may stand without content. Its line ends here, and the loop moves on before the
        // content is used below.
        if (!content)
        {
            out << " no content\n";
            continue;
        }
        // The item can be absent in two ways: the content has no properties, or its properties
        // name no item, as with the wild land of placeEveryOtherKind(). Both print "-".
        const Game::TileContentProperties* choice = content->getProperties();
        out << " op " << content->isOperational() << " fit " << content->getFitness() << "/" << content->getMaxFitness()
            << " item " << (choice && choice->getItem() ? choice->getItem()->name : std::string("-"));
        if (const auto* park = dynamic_cast<const Game::Park*>(content))
            out << " park " << park->getTemplateName() << " bed " << dumpBedFlowers(park->getFlowerBed());
        out << "\n";
    }
    const Game::FlowerBedManager& beds = *farm.getFlowerBedManager();
    out << "flowers " << beds.getFlowerCount() << " decorations " << beds.getDecorationValue() << "\n";
    for (const Game::FlowerBed* bed : beds.getAllBeds())
        out << "bed" << dumpBedFlowers(bed) << "\n";
    // Animals by their home's place, each home's in the order the yard keeps them.
    std::vector<std::string> animals;
    for (const auto& yard : farm.getAnimalManager()->getYardManager()->getYards())
    {
        std::vector<Game::Animal*> inYard;
        yard->collectAnimals(inYard, true);
        for (const Game::Animal* animal : inYard)
        {
            std::ostringstream line;
            const Game::AnimalTraits* traits = animal->getTraits();
            // A turn about the vertical axis has only w and y parts in its quaternion, so these
            // two numbers are enough for an animal standing upright.
            const Ogre::Quaternion turn = animal->getNode()->getOrientation();
            line << "animal " << animal->getTypeName() << " at " << animal->getPosition().x << ","
                 << animal->getPosition().y << " turned " << turn.w << "," << turn.y << " young " << animal->isYoung();
            // Traits are optional. An animal without them gets a shorter line, which still differs
            // from that of an animal whose traits came back.
            if (traits)
                line << " home " << traits->home << " level " << traits->level << " sex " << traits->sex << " mat "
                     << traits->materialIndex;
            animals.push_back(line.str());
        }
    }
    for (const std::string& line : animals)
        out << line << "\n";
    const Game::Building& house = *farm.getBuilding();
    // Only the presence of the building site is told here; its job and activities are in the
    // workplace list above. A part that does not exist prints 0, the same as one that is not being
    // upgraded.
    out << "house level " << house.getLevel() << " site " << (house.getWorkplace() ? "yes" : "no") << " parts";
    for (const int part : {0, 1})
        out << " " << (house.getPart(part) && house.getPart(part)->isUpgrading());
    out << "\n";
    return out.str();
}

// Returns the archive as a string that no longer depends on the farm, so it can be kept, damaged
// or compared after the farm has been replaced.
std::string saveFarm(const Farm& farm)
{
    std::ostringstream out;
    farm.save(out);
    return out.str();
}

} // namespace

/** A farm of the first story scenario in play: started up, the family at
    work on the first field, the house being upgraded, the goals under way
    and the year's books and grades filled in. */
class FarmSave : public FarmScene
{
protected:
    // The park templates are read before a test builds its farm, because placeEveryOtherKind()
    // chooses one of them and names the park's item after it.
    void SetUp() override
    {
        FarmScene::SetUp();
        mData.loadParks(OrvalenTest::dataDir() + "/scripts/game/parks.xml");
    }

    Farm& playedFarm()
    {
        // The first call in a test finds no farm and builds one; later calls replace the one that
        // is there. References into an earlier farm must therefore not be used after calling this
        // again.
        Farm& farm = mpFarm ? freshFarm() : build();
        mpBuilder->startUp();
        Game::ScenarioState& state = *farm.getState();
        state.introduceCharacters();
        const Ogre::Vector3 door = farm.getBuilding()->getDoorEntry();
        // The whole family starts at the house door, so little walking comes between them and the
        // work on the house that the loop below waits for.
        for (Game::Worker* worker : farm.getWorkManager()->getWorkers())
            worker->getCharacter()->setPosition(door);
        state.startSession();

        // The field waits for its wheat (work that is not saved); the house is being upgraded, and the family works on it.
        Game::TileContentPlan* plan = farm.getTileContentManager()->getPlans().front();
        Game::TileContentProperties* wheat = new Game::TileContentProperties;
        wheat->setItemByName("wheat");
        plan->getContent()->setProperties(wheat);
        farm.getBuilding()->upgrade(farm.getBuilding()->getLevel() + 1);
        Game::Workplace* site = farm.getBuilding()->getWorkplace();
        // A failed EXPECT lets the function go on, and ASSERT cannot be used where a reference is
        // returned. That is why the loop and the check after it test the site for null again.
        EXPECT_NE(site, nullptr) << "the house is being upgraded";
        // Stops at the first step that leaves an activity running, so the farm is saved in the
        // middle of work. The limit of 3000 steps ends the loop if nobody ever starts, and the
        // check after it then reports that.
        for (int step = 0; site && step < 3000 && !hasWorkUnderWay(*site); ++step)
        {
            for (Game::Worker* worker : farm.getWorkManager()->getWorkers())
            {
                // Only a worker who is free and has nothing queued gets an assignment. Without the
                // look at the queue, one who has not yet begun would be given another assignment
                // on each step until the site was full.
                if (site->getJob() && !site->isFull() && worker->isFree() && worker->getQueuedAssignments().empty())
                {
                    // The site may have no assignment to give, in which case the worker is left
                    // alone until a later step.
                    if (Game::WorkerAssignment* assignment = site->createWorkerAssignment())
                        worker->pushAssignment(assignment);
                }
            }
            // Each pass moves the farm on by one step and then by the time that one step lasts, so
            // the step logic and the timed updates stay together.
            farm.step();
            farm.update(Farm::kStepSeconds);
        }
        EXPECT_TRUE(site && hasWorkUnderWay(*site)) << "the family is at work on the house";

        // Placed after the loop, so no time passes for these contents and animals before the save.
        // The values set below come last for the same reason: running the farm further could
        // change them.
        placeEveryOtherKind(farm);

        // Leaves each goal one short of its target, so it is under way and not done. A target of 5
        // gives 4, and a target of 0 gives 0 and not -1.
        for (const auto& goal : state.getGoalManager().getGoals())
            goal->restoreProgress(std::max(0, goal->getTarget() - 1));
        state.getThisYear().grains = 120;
        state.getThisYear().perHead = 2.5f;
        state.getPrevYear().valuation = 9000;
        // DamagedSavesAreRefusedWithAClearErrorAndTheScenarioStaysPlayable looks for exactly this
        // amount after its last load, so the two have to change together.
        state.setCash(4321);
        state.setMaternityState(Game::ScenarioState::MS_NEWBORN);
        // 3.25 has an exact binary form, so writing it as text and reading it back cannot round it
        // to a neighbouring value.
        state.getCharacters().front()->getSkill(Game::S_PLANTS).setExperience(3.25f);
        state.getCharacters().front()->getTags().push_back(Game::T_HARDWORKER);
        return farm;
    }

    /** Beside the starting field, patch and orchard: a corral with cows, a
        coop with its flock, a park with a flower in its bed, wild land, and
        a flower and a decoration in a flower bed of the farm. */
    void placeEveryOtherKind(Farm& farm)
    {
        Game::TileContentManager& contents = *farm.getTileContentManager();
        Game::Terrain& ground = *farm.getTerrain();
        // Makes a new object on each call, so no two plans are handed the same choice.
        const auto properties = [](const std::string& item) {
            Game::TileContentProperties* choice = new Game::TileContentProperties;
            choice->setItemByName(item);
            return choice;
        };
        // The calls here share no tile of field set 1: the corral takes (0, 1) and (0, 2), the
        // coop (2, 2), the park (2, 1) and the wild land (1, 2). A further kind needs a tile that
        // none of these uses.
        Game::TileContentPlan* corral = contents
                                            .createPlans({ground.getTile(1, 0, 1), ground.getTile(1, 0, 2)},
                                                         Game::TC_CORRAL, properties("cow_brown"), true)
                                            .front();
        Game::TileContentPlan* coop =
            contents.createPlans({ground.getTile(1, 2, 2)}, Game::TC_COOP, properties("hen_white"), true).front();
        std::string park;
        // Takes the first template, in the order of the container, that has a flower bed. A
        // template without one would leave the park no spot to plant in further down.
        for (const auto& entry : mData.getParkTemplates())
        {
            if (entry.second->flowerBed && park.empty())
                park = entry.first;
        }
        Game::TileContentPlan* parkPlan =
            contents.createPlans({ground.getTile(1, 2, 1)}, Game::TC_PARK, properties("park_" + park), true).front();
        // Wild land is described by a variant and not by an item, so its choice is made by hand
        // and not by the helper above.
        Game::TileContentProperties* wild = new Game::TileContentProperties;
        wild->mWildVariant = 2;
        contents.createPlans({ground.getTile(1, 1, 2)}, Game::TC_WILD, wild, false);

        Game::AnimalFactory& animals = *farm.getAnimalManager()->getFactory();
        // Two species go into one corral, so the saved farm has a home with animals that differ
        // and whose order can be compared.
        EXPECT_NE(animals.createAnimalOfSpecies(&ui, corral, "cow_brown"), nullptr);
        EXPECT_NE(animals.createAnimalOfSpecies(&ui, corral, "cow_spotted"), nullptr);
        // The coop's flock is made from the item its content was given, so the animals follow the
        // choice made above without naming the species again.
        animals.createAnimalForHome(&ui, coop, coop->getContent()->getProperties()->getItem(),
                                    coop->getContent()->getProperties()->getItem(), false);
        EXPECT_TRUE(farm.getAnimalManager()->hasAnimals());

        const Game::Park* built = dynamic_cast<const Game::Park*>(parkPlan->getContent());
        EXPECT_TRUE(built && built->getFlowerBed()) << "the park has a flower bed";
        if (built && built->getFlowerBed())
        {
            Game::FlowerBed& parkBed = *built->getFlowerBed();
            EXPECT_NE(parkBed.plantFlower("rose_red", parkBed.getSpots().front()), nullptr);
        }
        // This function returns nothing, so ASSERT may be used, but it leaves only this function.
        // playedFarm() still carries on, with the failure recorded.
        ASSERT_FALSE(farm.getFlowerBedManager()->getAllBeds().empty());
        Game::FlowerBed& bed = *farm.getFlowerBedManager()->getAllBeds().front();
        // The last spot is used and not the first, so a load that moved flowers up to the front of
        // the bed would be caught by the spot by spot dump.
        EXPECT_NE(bed.plantFlower("rose_red", bed.getSpots().back()), nullptr);
    }

    /** A farm of the scenario as a long game leaves it: two years gone, its
        people two years older and trained between them to every skill level
        the rule tables have, its orchards' trees fully grown and its animals
        grown up to the highest level. */
    Farm& laterYearsFarm(const std::string& scenario)
    {
        // The later years are set directly and not played through: no step is run, so the farm
        // comes out the same on each call for a scenario.
        Farm& farm = freshFarm(scenario);
        mpBuilder->startUp();
        Game::ScenarioState& state = *farm.getState();
        // Four seasons go with the two years that are added to each person's age below, so the
        // calendar and the people stay in agreement.
        state.setSeasonsPassed(state.getSeasonsPassed() + 4);

        const int maxLevel = mData.getRuleTables().getMaxSkillLevel();
        // Counts on across all people and is not reset for each of them, so the levels spread over
        // the family. With a highest level of 4, the slots 0 to 6 get the levels 0, 1, 2, 3, 4, 0,
        // 1.
        int slot = 0;
        for (const auto& person : state.getCharacters())
        {
            person->setAge(person->getAge() + 2);
            // The age group is brought up to date by hand after the age was set, since the dump
            // and the save carry both.
            person->updateAgeGroup();
            for (int skill = 0; skill < Game::CharacterTraits::kSkillCount; ++skill, ++slot)
            {
                const auto type = static_cast<Game::SkillType>(skill);
                const int level = slot % (maxLevel + 1);
                // The level is set before the experience is read and raised, so the extra amount
                // is added to what the person has at that level.
                person->setSkillLevel(type, level);
                // Experience part of the way to the next level, as work leaves it.
                person->getSkill(type).setExperience(person->getSkill(type).getExperience() + 17.25f);
            }
        }
        // Levels run from 0, so maxLevel + 1 slots are needed to reach each of them once. The
        // final slot count must therefore be greater than maxLevel.
        EXPECT_GT(slot, maxLevel) << "the people have a skill for every level";

        for (Game::TileContentPlan* plan : farm.getTileContentManager()->getPlans())
        {
            if (auto* orchard = dynamic_cast<Game::Orchard*>(plan->getContent()))
            {
                // A young orchard may have no tree yet, so one is planted before the stage is set;
                // an existing tree is kept.
                if (!orchard->getTree())
                    orchard->plantTree();
                orchard->setTreeStage(Game::OrchardTree::kMaxStage);
            }
        }
        for (const auto& yard : farm.getAnimalManager()->getYardManager()->getYards())
        {
            std::vector<Game::Animal*> inYard;
            yard->collectAnimals(inYard, true);
            for (Game::Animal* animal : inYard)
            {
                animal->setYoung(false);
                animal->getTraits()->level = Game::AnimalTraits::kMaxLevel;
            }
        }
        return farm;
    }

    // An activity counts only if it is in progress and has a time above 0, so a farm saved at that
    // moment has both a state and times for the save to reset. A workplace without a job gives
    // false.
    static bool hasWorkUnderWay(const Game::Workplace& workplace)
    {
        const Game::Job* job = workplace.getJob();
        return job && std::any_of(job->getActivities().begin(), job->getActivities().end(),
                                  [](const Game::Activity* a) { return a->isInProgress() && a->getTime() > 0.0f; });
    }
};

TEST_F(FarmSave, AFarmInPlayComesBackAsItWasSaved)
{
    Farm& played = playedFarm();
    // The first dump is the measure for the live farm after saving, the second for the loaded one.
    // They differ just in the activities in progress, and the check that follows makes sure there
    // are some; without them the reset would go untested.
    const std::string before = dumpSavedFarm(played, WorkUnderWay::AsItStands);
    const std::string expected = dumpSavedFarm(played, WorkUnderWay::AsSaved);
    ASSERT_NE(before, expected) << "work is under way when the farm is saved";
    const std::string text = saveFarm(played);
    // A Boost text archive opens with its signature, stored as a length and the text:
    // "serialization::archive" has 22 characters. rfind() from position 0 makes this a test of the
    // beginning only.
    EXPECT_EQ(text.rfind("22 serialization::archive ", 0), 0u) << text.substr(0, 40);

    // Saving is a snapshot: the live farm goes on as it stood, work under way included.
    EXPECT_EQ(dumpSavedFarm(played, WorkUnderWay::AsItStands), before);
    // Two saves can be equal only if nothing that varies between runs of save(), such as an
    // address, gets into the text, and if the first save changed nothing.
    EXPECT_EQ(saveFarm(played), text) << "a second save writes the same";

    // From here on the played farm is gone, and only the strings taken from it are used. The new
    // farm is not started up before the load, since the save brings what it had in play.
    Farm& loaded = freshFarm();
    std::istringstream in(text);
    loaded.load(in);
    // The loaded farm is dumped as it stands. Under AsSaved an activity that wrongly came back in
    // progress would be printed as ready and go unnoticed.
    EXPECT_EQ(dumpSavedFarm(loaded, WorkUnderWay::AsItStands), expected);

    // What the load sets up beyond the records.
    EXPECT_EQ(executor.count("rebuildPortraits"), 1);
    Game::Workplace* site = loaded.getBuilding()->getWorkplace();
    ASSERT_NE(site, nullptr);
    // The dump says only that there is a site. That the house listens to it again is a link
    // between objects, so it is checked on the objects themselves.
    EXPECT_EQ(site->getListener(), loaded.getBuilding());
    EXPECT_NE(site->getJobIcon(), nullptr) << "the workplaces are restored";
    for (const auto& goal : loaded.getState()->getGoalManager().getGoals())
        EXPECT_NE(goal->getDefinition(), nullptr);

    // And it saves again as it was saved.
    EXPECT_EQ(saveFarm(loaded), text);

    // The loaded coop's clock runs in the farm's step as the played one's does.
    Game::Coop* coop = nullptr;
    for (Game::TileContentPlan* plan : loaded.getTileContentManager()->getPlans())
        if (plan->getType() == Game::TC_COOP)
            coop = dynamic_cast<Game::Coop*>(plan->getContent());
    ASSERT_NE(coop, nullptr);
    // The count is read before the single step, because it may be at any point of its period. From
    // the last value, kStepsPerPeriod - 1, the step must lead back to 0, which the remainder below
    // allows for.
    const int steps = coop->getCareTimer().getSteps();
    loaded.getTileContentManager()->step();
    EXPECT_EQ(coop->getCareTimer().getSteps(), (steps + 1) % Game::CoopTimer::kStepsPerPeriod);
}

TEST_F(FarmSave, AFarmOfLaterYearsWithEverySkillLevelComesBackAsItWasSaved)
{
    Farm& played = laterYearsFarm("greenvale_1");
    const int maxLevel = mData.getRuleTables().getMaxSkillLevel();
    // Levels above L_MASTER have no enumerator and exist only as numbers cast to the type. The
    // test is about these, so it stops if the rule tables no longer reach that far.
    ASSERT_GT(maxLevel, Game::L_MASTER) << "skills rise past the levels that have names";
    std::vector<int> levels;
    for (const auto& person : played.getState()->getCharacters())
        for (int skill = 0; skill < Game::CharacterTraits::kSkillCount; ++skill)
            levels.push_back(person->getSkillLevel(static_cast<Game::SkillType>(skill)));
    // Looks for each level from 0 to the highest among the people, so that the comparison after
    // the load covers them all.
    for (int level = 0; level <= maxLevel; ++level)
        EXPECT_NE(std::find(levels.begin(), levels.end(), level), levels.end()) << "a worker of level " << level;
    const std::string expected = dumpSavedFarm(played, WorkUnderWay::AsSaved);
    const std::string text = saveFarm(played);

    Farm& loaded = freshFarm();
    std::istringstream in(text);
    ASSERT_NO_THROW(loaded.load(in));
    EXPECT_EQ(dumpSavedFarm(loaded, WorkUnderWay::AsSaved), expected);
    EXPECT_EQ(saveFarm(loaded), text);
    // Works out the value of the loaded farm, which uses the restored contents beyond merely
    // printing them.
    EXPECT_GT(loaded.computeFarmValue(), 0) << "the grown farm is valued";
}

TEST_F(FarmSave, AnActivityInProgressIsSavedAsReadyAndKeepsWorkingInTheGame)
{
    Farm& played = playedFarm();
    const Game::Job* job = played.getBuilding()->getWorkplace()->getJob();
    ASSERT_NE(job, nullptr);
    // Takes the first activity in progress on the house. playedFarm() ran the farm until there was
    // one, so finding none means that the preparation failed.
    const auto worked = std::find_if(job->getActivities().begin(), job->getActivities().end(),
                                     [](const Game::Activity* a) { return a->isInProgress(); });
    ASSERT_NE(worked, job->getActivities().end());
    // The tag and the times are copied as plain numbers. The activity belongs to the played farm,
    // and the tag is what finds its counterpart once that farm has been replaced.
    const int tag = (*worked)->getTag();
    const float left = (*worked)->getUnfinishedTime();
    const float time = (*worked)->getTime();
    const std::string text = saveFarm(played);
    EXPECT_TRUE((*worked)->isInProgress());
    EXPECT_FLOAT_EQ((*worked)->getUnfinishedTime(), left);
    EXPECT_FLOAT_EQ((*worked)->getTime(), time);

    Farm& loaded = freshFarm();
    std::istringstream in(text);
    loaded.load(in);
    const Game::Job* back = nullptr;
    // The job is looked up through the work manager's list and not through the house, which shows
    // that the restored workplace is registered there as well.
    for (const Game::Workplace* workplace : loaded.getWorkManager()->getWorkplaces())
    {
        if (workplace->getType() == Game::Workplace::WT_BUILDING && workplace->getJob())
            back = workplace->getJob();
    }
    ASSERT_NE(back, nullptr);
    const Game::Activity* again = back->getActivityByTag(tag);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isReady());
    // Exact comparison is right here: the times of an activity that was in progress are written as
    // 0, not worked out.
    EXPECT_EQ(again->getUnfinishedTime(), 0.0f);
    EXPECT_EQ(again->getTime(), 0.0f);
}

TEST_F(FarmSave, EdgeCasesOfTheRecordsComeBackAsSaved)
{
    Farm& farm = build();
    mpBuilder->startUp();
    Game::ScenarioState& state = *farm.getState();
    // No goals left, an empty queue, a birth under way, no site at the house, a workplace kept out of the save.
    while (!state.getGoalManager().getGoals().empty())
        const_cast<std::vector<std::unique_ptr<Game::ScenarioGoal>>&>(state.getGoalManager().getGoals()).pop_back();
    // The queue holds goal ids, and the goals themselves were just removed, so it is emptied along
    // with them.
    state.getGoalManager().getQueue().clear();
    state.setMaternityState(Game::ScenarioState::MS_INFANT);
    ASSERT_EQ(farm.getBuilding()->getWorkplace(), nullptr);
    farm.getWorkManager()->createWorkplace(Game::Workplace::WT_PROP, nullptr);
    // Counted after the prop's workplace was added and before the farm is replaced, so the sum at
    // the end has to take that one off again.
    const std::size_t built = farm.getWorkManager()->getWorkplaces().size();
    const std::string expected = dumpSavedFarm(farm, WorkUnderWay::AsSaved);
    const std::string text = saveFarm(farm);

    Farm& loaded = freshFarm();
    // Counted before the load: these workplaces come with building the farm and do not depend on
    // the save.
    const std::size_t fresh = loaded.getWorkManager()->getWorkplaces().size();
    std::istringstream in(text);
    loaded.load(in);
    EXPECT_EQ(dumpSavedFarm(loaded, WorkUnderWay::AsSaved), expected);
    EXPECT_TRUE(loaded.getState()->getGoalManager().getGoals().empty());
    EXPECT_TRUE(loaded.getState()->getGoalManager().getQueue().empty());
    EXPECT_EQ(loaded.getState()->getMaternityState(), Game::ScenarioState::MS_INFANT);
    EXPECT_EQ(loaded.getBuilding()->getWorkplace(), nullptr);
    EXPECT_FALSE(loaded.getBuilding()->isUpgrading());
    // The field's workplace came back; the prop's did not.
    EXPECT_EQ(loaded.getWorkManager()->getWorkplaces().size(), fresh + (built - fresh - 1));
}

TEST_F(FarmSave, ASavedGoalTheScenarioNoLongerDefinesIsSkippedWithAWarning)
{
    Farm& farm = build();
    mpBuilder->startUp();
    const auto& goals = farm.getState()->getGoalManager().getGoals();
    // With two goals or more, the first and the last are different ones, so changing the first
    // one's id leaves the last as a goal that has to survive.
    ASSERT_GE(goals.size(), 2u);
    // The id and the count are copied here, because the list they come from goes with its farm
    // when the next one is built.
    const int kept = goals.back()->getId();
    const std::size_t saved = goals.size();
    // Changing the id on the live goal gives a well formed save that names a goal the scenario
    // does not define, without editing the archive's text.
    goals.front()->setId(987);
    const std::string text = saveFarm(farm);

    Farm& loaded = freshFarm();
    std::istringstream in(text);
    loaded.load(in);
    const auto& back = loaded.getState()->getGoalManager().getGoals();
    ASSERT_EQ(back.size(), saved - 1);
    EXPECT_EQ(back.back()->getId(), kept);
    // The log is flushed before it is searched, so that a warning still waiting in a buffer is
    // found.
    mpLog->flush();
    EXPECT_TRUE(logContains("[warning] ScenarioGoalManager: Saved goal 987 is not one of the scenario's: skipped"));
}

TEST_F(FarmSave, ASaveOfAnotherScenarioIsRefusedByItsAreas)
{
    // The other scenario's farm has an area this one lacks.
    Farm& other = build();
    mpBuilder->startUp();
    // Adds area 7 to a farm of the same scenario. The save then differs from an ordinary one in
    // its areas, and the refusal can only be about them.
    other.getAreaManager()->restoreArea(7, true, false);
    const std::string text = saveFarm(other);

    Farm& farm = freshFarm();
    std::istringstream in(text);
    EXPECT_EQ(OrvalenTest::qorMessage([&] { farm.load(in); }),
              "Bad saved areas: area 7 is not one of the scenario's or comes twice");
    EXPECT_TRUE(farm.getAreaManager()->getAreas().empty()) << "nothing of the refused list is kept";
}

TEST_F(FarmSave, DamagedSavesAreRefusedWithAClearErrorAndTheScenarioStaysPlayable)
{
    const std::string text = saveFarm(playedFarm());
    // Replaces the first occurrence only. A pattern that is not found is reported, since the case
    // would otherwise load an undamaged save. The patterns copy the archive's exact spacing and
    // numbers, so a change to the saved records or to the first person may call for new ones.
    const auto replaced = [&text](const std::string& from, const std::string& to) {
        std::string damaged = text;
        const std::size_t at = damaged.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? damaged : damaged.replace(at, from.size(), to);
    };
    struct Case
    {
        const char* what;
        std::string text;
        const char* refusal; ///< the start of the error's text
    };
    // The cuts are measured from the length of the text: the further one lies towards the end, the
    // more records are read before the load fails. In "3 6 Martha" the 6 is the length of the name
    // that follows, which the two cases with long names overstate.
    const Case cases[] = {
        {"empty", "", "Bad saved farm: "},
        {"not an archive", "farm 1 2 3", "Bad saved farm: "},
        {"cut in the header", text.substr(0, 20), "Bad saved farm: "},
        {"cut in the scenario state", text.substr(0, text.size() / 8), "Bad saved farm: "},
        {"cut half way", text.substr(0, text.size() / 2), "Bad saved "},
        {"cut before the house", text.substr(0, text.size() - 6), "Bad saved farm: "},
        {"a later version of the farm", replaced("serialization::archive 18 0 0", "serialization::archive 18 0 7"),
         "Bad saved farm: the farm of version 7, newer than this game's 0"},
        {"a later version of a person", replaced(" 1 1\n3 6 Martha ", " 1 2\n3 6 Martha "),
         "Bad saved farm: a person of version 2, newer than this game's 1"},
        {"an activity type the design lacks", replaced("house_build", "house_bxild"),
         "Can't find activity type: house_bxild"},
        // Stored lengths are checked before room is made for them.
        {"a name of four billion characters", replaced("3 6 Martha ", "3 4000000000 Martha "),
         "Bad saved farm: a text of 4000000000 characters, longer than any saved text"},
        {"a name longer than the rest of the save", replaced("3 6 Martha ", "3 900000 Martha "),
         "Bad saved farm: a text of 900000 characters, more than the "},
        // The library would look a pointer's class up past the end of its table.
        {"a pointer's class id above the known ones", replaced(" 2 0 13 1 0\n5 ", " 2 0 163 1 0\n5 "),
         "Bad saved farm: a class id 163 where 14 classes are known"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a farm of its own, so what one refused load left behind cannot influence
        // the next.
        Farm& farm = freshFarm();
        std::istringstream in(c.text);
        const std::string message = OrvalenTest::qorMessage([&] { farm.load(in); });
        // The message has to start with the expected text. What follows may vary, such as the
        // number of characters that remain in the save.
        EXPECT_EQ(message.rfind(c.refusal, 0), 0u) << message;
    }

    // What a refused save left is deleted, and the scenario's farm is built and played afresh.
    Farm& farm = freshFarm();
    mpBuilder->startUp();
    farm.getState()->startSession();
    // Runs a hundred steps after all the refusals, so that leftovers of a failed load which only
    // matter in play have a chance to show.
    for (int step = 0; step < 100; ++step)
    {
        farm.step();
        farm.update(Farm::kStepSeconds);
    }
    std::istringstream good(text);
    // The undamaged text is loaded last, which shows that the cases failed because of their damage
    // and not because of the save they were made from.
    Farm& again = freshFarm();
    again.load(good);
    EXPECT_EQ(again.getState()->getCash(), 4321);
}

TEST_F(FarmSave, ASaveTheFarmCannotTakeUpIsRefusedBeforeItIsApplied)
{
    // Each differs from a played farm's save by one number, which the farm
    // would otherwise assert on while it takes the save up.
    struct Case
    {
        const char* what;
        std::function<void(Farm&)> damage;
        const char* refusal;
    };
    // The damage is done to the live farm before it is saved, so the archive is well formed and
    // can be read to the end. Only the check of the values against the farm can refuse it.
    const Case cases[] = {
        // Each level builds one part further: the other part's flag is wrong.
        {"both parts of the farmhouse upgrading",
         [](Farm& farm) {
             // An upgrade under way has already marked the part that the next level builds.
             // Setting both flags therefore adds exactly one wrong one.
             for (int part : {0, 1})
                 farm.getBuilding()->getPart(part)->setUpgrading(true);
         },
         ", where the next level does not build it"},
        {"upgrading at the farmhouse's last level",
         [](Farm& farm) {
             // Levels count from 0, so the last is one less than the number of rows: five rows
             // give level 4. The upgrade flags stay set, which makes the save claim an upgrade
             // with no level to go to.
             farm.getState()->setHouseLevel(static_cast<int>(farm.getBuilding()->getUpgradeRows().size()) - 1);
         },
         ", the last"},
        {"a cow living in a yard without cows",
         [](Farm&) {
             std::vector<Game::Animal*> animals;
             Game::AnimalYard* other = nullptr;
             for (const auto& yard : Game::AnimalYardManager::single().getYards())
             {
                 yard->collectAnimals(animals, true);
                 // Picks a yard that keeps no group of cows. It must also have a home, because the
                 // home's id is what the cow is given below.
                 if (yard->getHome() && !yard->getGroupManager()->findGroup("cow"))
                     other = yard.get();
             }
             const auto cow = std::find_if(animals.begin(), animals.end(),
                                           [](const Game::Animal* a) { return a->getClassName() == "cow"; });
             // These checks leave only the lambda. The farm is then saved without the damage, and
             // the refusal checks in the loop fail as well.
             ASSERT_NE(cow, animals.end());
             ASSERT_NE(other, nullptr);
             (*cow)->getTraits()->home = static_cast<int>(other->getHome()->getGuid());
         },
         ", which keeps no group of that kind"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // playedFarm() builds the farm anew for each case, so the damage of an earlier one is
        // gone.
        Farm& played = playedFarm();
        // The cases on the farmhouse only make sense while an upgrade is running, so this is made
        // sure of before the damage.
        ASSERT_TRUE(played.getBuilding()->isUpgrading());
        c.damage(played);
        const std::string text = saveFarm(played);

        Farm& farm = freshFarm();
        std::istringstream in(text);
        const std::string message = OrvalenTest::qorMessage([&] { farm.load(in); });
        EXPECT_EQ(message.rfind("Bad saved farm: ", 0), 0u) << message;
        // The fragment is searched for anywhere in the message, since the words before it depend
        // on the farm. The beginning was checked separately above.
        EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
    }
}

} // namespace PlayTest

namespace PlayTest
{

TEST_F(FarmSave, TheRoadsOfAnAreaClearedInPlayComeBackWalkableAndALockedAreasStayClosed)
{
    // The second story scenario starts with two areas under wild land; the family clears the first.
    Farm& played = build("greenvale_2");
    mpBuilder->startUp();
    played.getTerrain()->refreshRoads();
    clearWildLand(played, 2);
    // Confirms the starting point: one area cleared and one still locked. Otherwise the two halves
    // of the test would look at the same kind of area.
    ASSERT_TRUE(played.getAreaManager()->getArea(2)->isUnlocked());
    ASSERT_FALSE(played.getAreaManager()->getArea(3)->isUnlocked());
    // The clearing changed which roads may be open, so they are refreshed before their states are
    // recorded. The loaded farm is not refreshed by the test; its load has to bring the roads to
    // the same point.
    played.getTerrain()->refreshRoads();
    const std::vector<std::string> roads = roadStates(played);
    const std::string text = saveFarm(played);

    Farm& loaded = freshFarm("greenvale_2");
    std::istringstream in(text);
    loaded.load(in);
    EXPECT_EQ(roadStates(loaded), roads) << "every road of the ground is as it was saved, and reached as it was";
    int reached = 0;
    // Counts the roads that are open and that a route really uses. The route is only looked for
    // when the road is open.
    for (const Game::FieldRoad* road : loaded.getTerrain()->getFieldSet(2)->getRoads())
        reached += road->isOpen() && routesOver(loaded, *road);
    EXPECT_GT(reached, 0) << "workers walk over open roads of the cleared area";
    // The area still under wild land opens no road: its markers stay hidden.
    for (const Game::FieldRoad* road : loaded.getTerrain()->getFieldSet(3)->getRoads())
        EXPECT_FALSE(road->isOpen()) << road->getNode()->getName();
}

/** The seeds of the saved farm's fuzz target are saved farms of every
    bundled scenario as it starts, of the first story scenario in play and
    of every story scenario in its later years;
    they are stored files of this format and must keep loading, the way the
    fuzz target reads them, into the farm they name, and save again as they
    were. With ORVALEN_WRITE_FARM_SEEDS set the test writes them anew into
    the corpus folder first. */
/** Flowers on the farm's open beds: each planting tells the scenario, whose
    environment level, and with it every character's morale, follows; a
    loaded farm takes the level its beds make, also from a save whose level
    lagged behind its flowers. */
TEST_F(FarmSave, PlantedFlowersRaiseTheEnvironmentLevelAndTheFamilysMoraleAlsoAfterALoad)
{
    // The return type is written out because a lambda with a deduced type would return the farm by
    // value and not by reference.
    const auto startFarm = [this]() -> Farm& {
        Farm& farm = mpFarm ? freshFarm() : build();
        mpBuilder->startUp();
        farm.getState()->introduceCharacters();
        farm.getState()->startSession();
        return farm;
    };
    // Returns the first enabled bed with at least the given number of spots, or null. Disabled
    // beds are passed over, as the test is about the farm's open beds.
    const auto openBed = [](Farm& farm, std::size_t spots) -> Game::FlowerBed* {
        for (Game::FlowerBed* bed : farm.getFlowerBedManager()->getAllBeds())
            if (bed->isEnabled() && bed->getSpots().size() >= spots)
                return bed;
        return nullptr;
    };
    // Plants the spots from "from" up to but not including "to", so two calls can join without
    // using a spot twice: 0 to 4 and then 4 to 5 fill the first five.
    const auto plant = [](Game::FlowerBed& bed, int from, int to) {
        for (int i = from; i < to; ++i)
            ASSERT_NE(bed.plantFlower("rose_red", bed.getSpots()[static_cast<std::size_t>(i)]), nullptr) << i;
    };
    const auto expectLevel = [](const Farm& farm, int level, const std::vector<int>& moraleAtLevel0) {
        const Game::ScenarioState& state = *farm.getState();
        EXPECT_EQ(state.getEnvironmentLevel(), level);
        // Guards the index below: the morale list is read by the position of each person, so both
        // lists must have the same length and order.
        ASSERT_EQ(state.getCharacters().size(), moraleAtLevel0.size());
        std::size_t i = 0;
        for (const auto& traits : state.getCharacters())
        {
            EXPECT_EQ(traits->getEnvironmentMorale(), level) << traits->getName();
            // The level is added to the morale noted at level 0 and then capped, so a person
            // already at the maximum is expected to stay there. The index moves on inside the
            // check, which evaluates its arguments once.
            EXPECT_EQ(traits->getMorale(), std::min(moraleAtLevel0[i++] + level, Game::CharacterTraits::kMaxMorale))
                << traits->getName();
        }
    };

    Farm& farm = startFarm();
    Game::ScenarioState& state = *farm.getState();
    const Game::EnvironmentEntry first = state.getScenario().getEnvironmentEntry(1); // outlives the farm
    ASSERT_GT(first.level, 0);
    // A threshold above 1 means that the first planting, one flower short, puts at least one
    // flower into the bed. Level 0 is then tested with flowers present.
    ASSERT_GT(first.thresholdA, 1);
    ASSERT_EQ(first.thresholdB, 0) << "flowers alone reach the first level";
    // Noted before anything is planted, as the base for each later check. The other farms in this
    // test are compared with it too, so they must come from the same scenario.
    std::vector<int> morale;
    for (const auto& traits : state.getCharacters())
        morale.push_back(traits->getMorale());
    Game::FlowerBed* bed = openBed(farm, static_cast<std::size_t>(first.thresholdA));
    ASSERT_NE(bed, nullptr) << "the open area has a flower bed with room for the first level's flowers";

    // One flower below the threshold must change nothing, and the next one must bring the level.
    // With a threshold of 5, four flowers keep level 0 and the fifth gives the first level.
    plant(*bed, 0, first.thresholdA - 1);
    expectLevel(farm, 0, morale);
    plant(*bed, first.thresholdA - 1, first.thresholdA);
    ASSERT_EQ(farm.getFlowerBedManager()->getFlowerCount(), first.thresholdA);
    expectLevel(farm, first.level, morale);

    const std::string text = saveFarm(farm);
    Farm& loaded = freshFarm();
    std::istringstream in(text);
    loaded.load(in);
    expectLevel(loaded, first.level, morale);

    // A farm whose flowers came while nobody told the scenario saves the level 0 beside them.
    Farm& lagging = startFarm();
    // The receiver is taken away before planting, so the flowers stand in the bed while the
    // scenario still has level 0. The check before the save confirms that gap.
    lagging.getFlowerBedManager()->setEnvironmentReceiver(nullptr);
    Game::FlowerBed* laggingBed = openBed(lagging, static_cast<std::size_t>(first.thresholdA));
    ASSERT_NE(laggingBed, nullptr);
    plant(*laggingBed, 0, first.thresholdA);
    expectLevel(lagging, 0, morale);
    const std::string lagged = saveFarm(lagging);
    Farm& caughtUp = freshFarm();
    std::istringstream laggedIn(lagged);
    caughtUp.load(laggedIn);
    // The save holds level 0 here, so the first level can only come from counting the loaded beds
    // again.
    expectLevel(caughtUp, first.level, morale);
}

TEST_F(FarmSave, TheStoredSavesOfEveryBundledScenarioLoad)
{
    const std::string corpus = std::string(ORVALEN_SOURCE_DIR) + "/tests/fuzz/corpus/farm_save";
    // Any value switches the writing on, even an empty one, because only the presence of the
    // variable is tested. The new files are then read back by the rest of the test.
    if (std::getenv("ORVALEN_WRITE_FARM_SEEDS"))
    {
        for (const char* name : kBundledScenarioNames)
        {
            Farm& fresh = freshFarm(name);
            mpBuilder->startUp();
            // The stream is a temporary that closes at the end of the statement, so the file is
            // complete before the loop below opens it.
            std::ofstream(corpus + "/" + name + "_start") << writeSavedFarmSeed(name, saveFarm(fresh));
        }
        std::ofstream(corpus + "/greenvale_1_in_play") << writeSavedFarmSeed("greenvale_1", saveFarm(playedFarm()));
        for (const char* name : kBundledScenarioNames)
        {
            // Sandbox scenarios get only a seed of their start, so the three of them bring one
            // file each to the list at the end, against two for each story scenario and one more
            // for the farm in play.
            if (!isSandboxName(name))
                std::ofstream(corpus + "/" + name + "_later_years")
                    << writeSavedFarmSeed(name, saveFarm(laterYearsFarm(name)));
        }
    }
    std::vector<std::string> loaded;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
    {
        const std::string file = entry.path().filename().string();
        // The folder may hold other inputs as well; only files with the name of a stored save have
        // to load.
        if (!isStoredSaveName(file))
            continue;
        SCOPED_TRACE(file);
        // Read as binary, so that line endings are not translated: the archive in the file is
        // compared character by character with a new save further down.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const SavedFarmSeed seed = readSavedFarmSeed(bytes.str());
        EXPECT_TRUE(seed.named) << "the stored save names its scenario";
        // The seed carries its scenario's name, and the file name must begin with that name and an
        // underscore, so a save filed under the wrong scenario is noticed.
        EXPECT_EQ(file.rfind(seed.scenario + "_", 0), 0u) << "the file is named after the scenario it holds";
        Farm& farm = freshFarm(seed.scenario);
        std::istringstream archive(seed.archive);
        ASSERT_NO_THROW(farm.load(archive));
        EXPECT_FALSE(farm.getState()->getCharacters().empty());
        EXPECT_EQ(farm.getAreaManager()->getAreas().size(), farm.getScenario().getAreas().size());
        // Stricter than loading alone: a change to the saved format that still reads the old files
        // but writes something else fails here.
        EXPECT_EQ(saveFarm(farm), seed.archive) << "the loaded farm saves as it was stored";
        // The roads of the open areas come back refreshed: open where workers may walk, closed elsewhere.
        int open = 0;
        for (const Game::FieldSet* set : farm.getTerrain()->getFieldSets())
        {
            for (const Game::FieldRoad* road : set->getRoads())
            {
                open += road->isOpen();
                // The path node is compared with the road only in field sets that are clean, while
                // open roads are counted across all sets.
                if (set->isClean())
                {
                    EXPECT_EQ(road->getNavNode()->isEnabled(), road->isOpen()) << road->getNode()->getName();
                }
            }
        }
        EXPECT_GT(open, 0);
        loaded.push_back(file);
    }
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared with the alphabetical list.
    std::sort(loaded.begin(), loaded.end());
    // Lists the ten stored saves by name, so one that is absent or skipped fails the test, as does
    // an extra one. A new scenario or seed has to be entered here.
    EXPECT_EQ(loaded, (std::vector<std::string>{"greenvale_1_in_play", "greenvale_1_later_years", "greenvale_1_start",
                                                "greenvale_2_later_years", "greenvale_2_start",
                                                "greenvale_3_later_years", "greenvale_3_start", "hollow_sandbox_start",
                                                "meadow_sandbox_start", "ridge_sandbox_start"}));
}

} // namespace PlayTest
