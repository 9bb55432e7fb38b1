// The tile contents of a saved farm, headless on the bundled farm: every
// kind of content saved with the work manager and the flower beds as the
// saved farm writes them, removed, loaded and rebuilt, and described the
// same before and after; damaged and stale records refused with the farm
// left without the read plans.

#include "game/animal/AnimalYard.h"
#include "game/animal/Coop.h"
#include "game/animal/CoopKind.h"
#include "game/animal/Corral.h"
#include "game/animal/CorralKind.h"
#include "game/building/PropManager.h"
#include "game/content/ContentRecords.h"
#include "game/content/Field.h"
#include "game/content/FieldCropRow.h"
#include "game/content/FieldTilthRow.h"
#include "game/content/Flower.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedFactory.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/Orchard.h"
#include "game/content/OrchardTree.h"
#include "game/content/Park.h"
#include "game/content/Patch.h"
#include "game/content/PatchSlot.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/content/Wild.h"
#include "game/core/CheckedTextIArchive.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/design/ParkTemplates.h"
#include "game/present/EffectManager.h"
#include "game/work/Job.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/AnimalMaterials.h"
#include "tests/game/animal/HomeAnimalsScene.h"
#include "tests/game/animal/NoPicking.h"
#include "tests/game/content/ContentFixture.h"
#include "tests/game/content/HeadlessBatch.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/TestMaterials.h"

#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Game::TileContentPlan;

// Drives a farm through saving and loading and compares it with itself. Placed contents are put
// into words by describe, written as text by save, cleared by removePlans, then read back and
// rebuilt by load. The refusal tests take the same path, but spoil the farm before it is saved or
// edit the text afterwards, and pass the result to refusal, which gives back the message. Saving
// and loading work on the same managers, so a test that placed contents clears them before it
// loads, or the saved tiles would still be taken.
class SavedEvents : public Game::GameplayListener
{
};

/** The bundled farm with its tile contents, every kind of content of the
    game (coops and corrals registered, parks with their prop manager and
    flower beds), the game's design and models, and the animal side that
    keeps the homes' animals. */
class SavedContents : public AnimalTest::HomeAnimalsScene
{
protected:
    void SetUp() override
    {
        WorkerScene::SetUp();
        // Replaces the batch geometry the host would make with a headless one, so that it needs no
        // renderer.
        mpHost->makeInstancedGeometry = [](const std::string&) { return new HeadlessBatch::Geometry; };
        const std::string design = OrvalenTest::dataDir() + "/scripts/game/";
        mData.loadActivities(design + "activities.xml");
        mData.loadContentDb(design + "content.db");
        mData.loadParks(design + "parks.xml");
        GameEnums::init();
        mData.loadRuleTables(design + "rule_tables.xml");
        enableJobIcons();
        openBundledFarm();
        ContentTest::makeContentAssets();
        useModelFolders({"models/tilecontent", "models/fields", "models/orchard", "models/wild", "models/flowers"});
        for (const char* script :
             {"models/tilecontent/tilecontent.material", "models/tilecontent/patches.material",
              "models/fields/fields.material", "models/orchard/orchard.material", "models/flowers/flowers.material"})
            OrvalenTest::makeMaterialsOf(script);
        AnimalTest::readAnimalMaterials();
        effects.reset(new Game::EffectManager);
        effects->loadTemplates(writeQuietEffects(design + "effects.xml", "saved_contents_effects"));
        // Stops here if an earlier step recorded a failure. A fatal failure in SetUp makes gtest
        // skip the test body but still run TearDown, so everything made below may still be null
        // there.
        ASSERT_FALSE(HasFailure());
        // A fixed seed makes the random choices drawn from this generator the same on each run, so
        // a failure can be repeated.
        QOR::seedRandom(3611);

        // The manager must exist before the next steps use it. Props and beds are lent as raw
        // pointers and stay owned by the fixture, and the beds come before the factory that is
        // given them.
        startContents(scenario, events);
        props.reset(new Game::PropManager(nullptr));
        manager->setPropManager(props.get());
        beds.reset(new Game::FlowerBedManager);
        bedFactory.reset(new Game::FlowerBedFactory(beds.get(), mScene));
        keepFactoryAnimals(picks);
        coops.reset(new Game::CoopKind(picks));
        corrals.reset(new Game::CorralKind);
    }
    void TearDown() override
    {
        // Users go before what they use: the manager holds a raw pointer to the props and the
        // factory one to the beds. Resetting props or beds earlier would leave those pointers
        // dangling while the plans are taken down.
        manager.reset();
        bedFactory.reset();
        beds.reset();
        props.reset();
        coops.reset();
        corrals.reset();
        releaseAnimals();
        effects.reset();
        // The hub is a singleton that outlives the fixture, while the listener is a member of it,
        // so it has to be taken off before the fixture is destroyed.
        Game::GameplayHub::single().removeGameplayListener(&events);
        WorkerScene::TearDown();
    }

    Game::Tile* tile(int x, int y) const { return mpTerrain->getTile(1, x, y); }

    /// A content of the kind over the tiles, built at once (as a scenario places it) or planned, with its item.
    TileContentPlan* place(Game::TileContentType type, const std::vector<Game::Tile*>& tiles, const char* item,
                           bool built = true)
    {
        Game::TileContentProperties* choice = nullptr;
        // Without an item the choice stays null and the content is made with no kind chosen, as
        // the corral is in placeEveryKind.
        if (item)
        {
            choice = new Game::TileContentProperties;
            choice->setItemByName(item);
        }
        const std::vector<TileContentPlan*> made = manager->createPlans(tiles, type, choice, built);
        // Throws instead of recording a failure because a plan has to be returned, and front() of
        // an empty list is undefined. gtest catches the exception and fails the test.
        if (made.size() != 1u)
            throw std::logic_error("not one plan made");
        return made.front();
    }

    /// Wild land of the look, as the scenario's start-up places it.
    TileContentPlan* placeWild(Game::Tile* at, int variant)
    {
        Game::TileContentProperties* choice = new Game::TileContentProperties;
        choice->mWildVariant = variant;
        return manager->createPlans({at}, Game::TC_WILD, choice, false).front();
    }

    /// The first park template of the game that has a flower bed.
    std::string parkWithBed() const
    {
        for (const auto& entry : mData.getParkTemplates())
        {
            if (entry.second->flowerBed)
                return entry.first;
        }
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and some template name is still given back. The caller's own check for a bed
        // then fails as well.
        ADD_FAILURE() << "no park template with a bed";
        return mData.getParkTemplates().begin()->first;
    }

    /** A farm with every kind of content, most of them part way through
        their year: a field with turned earth and sown blocks, a corral still
        being built, a picked patch with weedy slots, an orchard whose tree
        grew, lost fitness and dropped fruit, a coop with eggs, a park with a
        flower in its bed and wild land of the second look. */
    void placeEveryKind()
    {
        // The values are keyed by field set and content type and are set before the contents are
        // made. With 4 for fields, an untouched wheat field is saved as "wheat 4 4", which the
        // first-version test relies on.
        scenario.areaValues[{1, Game::TC_FIELD}] = 4;
        scenario.areaValues[{1, Game::TC_ORCHARD}] = 3;
        scenario.areaValues[{1, Game::TC_PATCH}] = 2;

        Game::Field& field =
            dynamic_cast<Game::Field&>(*place(Game::TC_FIELD, {tile(0, 0), tile(1, 0)}, "wheat")->getContent());
        // Takes the fitness below its maximum, so that a load that filled it up again or mixed up
        // the two numbers would show.
        field.removeFitness(1);
        // Only row 1 is given turned earth, with blocks 2 and 7 done. The null entries stand for
        // rows without any, which describe prints as "none", so both forms are saved.
        Game::FieldTilthRow* tilth[Game::Field::kRows] = {nullptr, new Game::FieldTilthRow, nullptr};
        tilth[1]->getBlock(2).setDone(true);
        tilth[1]->getBlock(7).setDone(true);
        field.restoreTilthRows(tilth);
        // The sown blocks (0 and 3) and the crop block (5) do not overlap, so swapping the two
        // lists while saving or loading would change the description.
        std::vector<bool> sown(8, false);
        std::vector<bool> crops(8, false);
        sown[0] = sown[3] = true;
        crops[5] = true;
        field.getCropRow(2)->restoreSaved(true, sown, crops);

        place(Game::TC_CORRAL, {tile(0, 1), tile(1, 1)}, nullptr, false);

        Game::Patch& patch = dynamic_cast<Game::Patch&>(*place(Game::TC_PATCH, {tile(2, 0)}, "carrot")->getContent());
        patch.getSlot(1).setGrowth(0.75f);
        patch.getSlot(1).markHarvested();
        patch.makeWeedy();
        // Picked: the patch let go of its vegetable, the slots keep their flags till spring.
        Game::SavedPatchSlot picked;
        // The index matches the slot being restored. Slot 1 above is harvested at growth 0.75 and
        // this one at full growth, so the slots differ from each other after loading.
        picked.index = 2;
        picked.growth = 1.0f;
        picked.vegGrown = true;
        picked.harvested = true;
        picked.slotBuilt = true;
        patch.getSlot(2).restoreFrom(picked);
        patch.setProperties(nullptr);

        Game::Orchard& orchard =
            dynamic_cast<Game::Orchard&>(*place(Game::TC_ORCHARD, {tile(2, 1)}, "apple_red")->getContent());
        orchard.setTreeStage(3);
        orchard.removeFitness(2);
        Game::OrchardTree* tree = orchard.getTree();
        // Not fatal, so a missing tree fails the test while the coop, park and wild land are still
        // placed.
        EXPECT_NE(tree, nullptr);
        if (tree)
        {
            tree->onBlossomed();
            orchard.applyOvergrowth();
            tree->getGrowthPhase().restore(0.5f, 3);
            Game::SavedRecordSet piles;
            Game::SavedDroppingPhase dropping;
            // Six fruits grown with two still on the tree, and 12.5 left of a dropping time of 40.
            // The time left must not exceed the whole time, or the record is refused on loading,
            // as a case further down shows.
            dropping.grownFruits = 6;
            dropping.onTreeFruits = 2;
            dropping.duration = 40.0f;
            dropping.timeout = 12.5f;
            dropping.finished = 0;
            // Gives two piles that differ in phase and place: phase 1.0 lies at x 2.0 and phase
            // 0.5 at x 1.0, both at z -1.5. The describe text holds only the phases; the places
            // are covered by comparing the saved texts.
            for (float phase : {1.0f, 0.5f})
            {
                Game::SavedDropArea* area = piles.make<Game::SavedDropArea>();
                area->phase = phase;
                area->pickX = 2.0f * phase;
                area->pickZ = -1.5f;
                dropping.dropAreas.push_back(area);
            }
            tree->getDroppingPhase().restoreFrom(dropping);
        }

        Game::Coop& coop = dynamic_cast<Game::Coop&>(*place(Game::TC_COOP, {tile(2, 2)}, "hen_white")->getContent());
        // The middle number is the stage. Stage 7 is accepted on loading, while the refusal test
        // uses 9 as one that coops do not have.
        coop.restoreState(4, 7, 2);

        Game::TileContentProperties* kind = new Game::TileContentProperties;
        kind->setItemByName("park_" + parkWithBed());
        Game::Park& park = dynamic_cast<Game::Park&>(
            *manager->createPlans({tile(0, 2)}, Game::TC_PARK, kind, true).front()->getContent());
        EXPECT_NE(park.getFlowerBed(), nullptr);
        if (park.getFlowerBed())
        {
            Game::FlowerBed& bed = *park.getFlowerBed();
            // Only the first spot gets a flower, so the saved bed has a planted spot as well as
            // empty ones and the flower's place in the list matters.
            EXPECT_NE(bed.plantFlower("rose_red", bed.getSpots().front()), nullptr);
        }

        placeWild(tile(1, 2), 2);
        // One plan each for field, corral, patch, orchard, coop, park and wild land, together
        // covering all nine tiles from 0,0 to 2,2. The edits of the plan count look for this 7 in
        // the text. The assertion leaves only this method, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(manager->getPlans().size(), 7u);
    }

    /** The work manager, the tile contents and the flower beds, as the saved
        farm writes them in order; the parts after the count given are left out. */
    std::string save(int parts = 3) const
    {
        std::ostringstream out;
        {
            // The archive may still write to the stream when it is destroyed, so it gets its own
            // scope and the text is taken only after that.
            boost::archive::text_oarchive archive(out);
            archive << boost::serialization::make_nvp("workManager", *mpWorkManager);
            // The parts are only ever left off at the end, so the length of save(1) tells where
            // the tile contents begin in a longer text. The tests cut and edit at that point.
            if (parts > 1)
                archive << boost::serialization::make_nvp("tileContents", *manager);
            if (parts > 2)
                archive << boost::serialization::make_nvp("flowerBeds", *beds);
        }
        return out.str();
    }

    /// Loads the text, which must be refused; gives the refusal and takes back the workplaces it read.
    std::string refusal(const std::string& text)
    {
        // The work manager is read first, so its workplaces are already in place when a later part
        // is refused. Everything past the old count is taken off the back: with 2 before and 9
        // after, the last 7 go. Otherwise they would pile up from case to case.
        const std::size_t workplaces = mpWorkManager->getWorkplaces().size();
        const std::string message = OrvalenTest::qorMessage([&] { load(text); });
        while (mpWorkManager->getWorkplaces().size() > workplaces)
            mpWorkManager->removeWorkplace(mpWorkManager->getWorkplaces().back());
        return message;
    }

    /// The text with the one match of the pattern changed as the replacement says.
    static std::string alter(const std::string& text, const std::string& pattern, const std::string& replacement)
    {
        const std::regex expression(pattern);
        const auto matches =
            std::distance(std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator());
        // A pattern that no longer matches would leave the text whole and the refusal test would
        // load a good farm; one that matches twice could change the wrong record. The failure is
        // not fatal, and only the first match is replaced.
        EXPECT_EQ(matches, 1) << pattern;
        return std::regex_replace(text, expression, replacement, std::regex_constants::format_first_only);
    }

    template <class Kind>
    Kind& contentOf(Game::TileContentType type) const
    {
        // Gives the first plan of the type. The cast is to a reference, so a content of another
        // class throws std::bad_cast instead of giving null.
        for (TileContentPlan* plan : manager->getPlans())
        {
            if (plan->getType() == type)
                return dynamic_cast<Kind&>(*plan->getContent());
        }
        throw std::logic_error("no content of the type");
    }

    /// The farm without its plans (their workplaces gone with them), as a fresh farm is before a load.
    void removePlans()
    {
        // Takes the front anew each time, because removing a plan changes the list that an
        // iterator would be walking.
        while (!manager->getPlans().empty())
            manager->removePlan(manager->getPlans().front());
    }

    /// Reads the text over the farm and rebuilds what was read, as loading a farm does.
    void load(const std::string& text)
    {
        std::istringstream in(text);
        Game::CheckedTextIArchive archive(in);
        // The parts must be read in the order save writes them, since a text archive stores values
        // without their names. Rebuilding waits until all three are read, workplaces before the
        // plans that use them; an exception in a read skips it altogether.
        archive >> boost::serialization::make_nvp("workManager", *mpWorkManager);
        archive >> boost::serialization::make_nvp("tileContents", *manager);
        archive >> boost::serialization::make_nvp("flowerBeds", *beds);
        mpWorkManager->restoreWorkplaces();
        manager->restorePlans();
    }

    /// What every plan holds, plan by plan, in words that do not depend on the record's code.
    std::vector<std::string> describe() const
    {
        std::vector<std::string> lines;
        for (const TileContentPlan* plan : manager->getPlans())
        {
            std::ostringstream line;
            line << "type " << plan->getType() << " tiles";
            for (const Game::Tile* at : plan->getTiles())
                line << " " << at->getFieldSetId() << ":" << at->getX() << "," << at->getY();
            const Game::Workplace* workplace = plan->getWorkplace();
            line << " workplace " << (workplace ? workplace->getType() : -1);
            if (workplace && workplace->getJob())
                line << " job " << workplace->getJob()->getWorkType();
            const Game::TileContent* content = plan->getContent();
            // Everything after this point uses the content, so a plan without one ends its line
            // here.
            if (!content)
            {
                lines.push_back(line.str() + " no content");
                continue;
            }
            // A stream prints floats with six significant digits by default, so smaller
            // differences do not show in these lines. Comparing the saved texts is the finer
            // check.
            line << " | op " << content->isOperational() << " fit " << content->getFitness() << "/"
                 << content->getMaxFitness() << " carry " << content->getFitnessCarry() << " item ";
            const Game::TileContentProperties* choice = content->getProperties();
            line << (choice && choice->getItem() ? choice->getItem()->name : std::string("-"));
            describeKind(*content, line);
            lines.push_back(line.str());
        }
        // Added even without plans, so a farm of seven plans gives eight lines and an empty one
        // gives a single line.
        lines.push_back(std::string("parks ") + (manager->hasParks() ? "yes" : "no"));
        return lines;
    }

    static void describeKind(const Game::TileContent& content, std::ostream& line)
    {
        // A pointer cast gives null for any other class, so the chain goes on until one kind fits
        // and only that branch writes.
        if (const auto* field = dynamic_cast<const Game::Field*>(&content))
        {
            for (int row = 0; row < Game::Field::kRows; ++row)
            {
                line << " | tilth " << row << ":";
                // The else belongs to this if, not to the loop inside it. With blocks 2 and 7
                // done, the digits for row 1 begin 00100001.
                if (const Game::FieldTilthRow* tilth = field->getTilthRow(row))
                    for (int block = 0; block < Game::FieldTilthRow::kBlocks; ++block)
                        line << tilth->getBlock(block).isDone();
                else
                    line << "none";
                // Used without a null check, unlike the turned earth above: each row is expected
                // to have its crop row. Crop blocks come before the slash and sown blocks after
                // it, so row 2 of placeEveryKind begins 00000100/10010000.
                const Game::FieldCropRow& crops = *field->getCropRow(row);
                line << " crops " << crops.isCropGrown() << ":";
                for (const Game::CropBlock& block : crops.getCropBlocks())
                    line << block.enabled;
                line << "/";
                for (const Game::SownBlock& block : crops.getSownBlocks())
                    line << block.enabled;
            }
        }
        else if (const auto* orchard = dynamic_cast<const Game::Orchard*>(&content))
        {
            line << " | grow " << orchard->getGrow() << " planted " << orchard->isPlanted();
            // An orchard may have no tree; its line then ends after the planted flag.
            if (Game::OrchardTree* tree = orchard->getTree())
            {
                line << " tree " << tree->getStage() << " " << tree->getState() << " over "
                     << tree->getOverGrowing().getOvergrowth() << " blossoms " << tree->getGrowthPhase().getGrowth()
                     << " fruit " << tree->getFruitGrowthPhase().getGrowth();
                const Game::DroppingPhase& dropping = tree->getDroppingPhase();
                line << " dropping " << dropping.getGrownFruits() << " " << dropping.getOnTreeFruits() << " "
                     << dropping.getDroppingDuration() << " " << dropping.getDroppingTimeout() << " "
                     << dropping.isFinished() << " piles " << dropping.getDropAreas().size();
                for (const auto& area : dropping.getDropAreas())
                    line << " " << area->phase;
            }
        }
        else if (const auto* patch = dynamic_cast<const Game::Patch*>(&content))
        {
            for (int i = 0; i < Game::Patch::kSlotCount; ++i)
            {
                const Game::PatchSlot& slot = patch->getSlot(i);
                // The five flags run together as digits in the order grown, growing, harvested,
                // planting and built, so a 1 in the third place means harvested.
                line << " | slot " << slot.getIndex() << " " << slot.getGrowth() << " " << slot.getYieldLevel() << " "
                     << slot.isVegGrown() << slot.isVegGrowing() << slot.isHarvested() << slot.isPlanting()
                     << slot.isSlotBuilt();
            }
            line << " weedy " << patch->isWeedy();
        }
        else if (const auto* park = dynamic_cast<const Game::Park*>(&content))
        {
            line << " | template " << park->getTemplateName() << " bed";
            if (const Game::FlowerBed* bed = park->getFlowerBed())
                for (const Game::FlowerSpot* spot : bed->getSpots())
                    line << (spot->flower ? " " + spot->flower->getContentName() : std::string(" -"));
        }
        else if (const auto* wild = dynamic_cast<const Game::Wild*>(&content))
        {
            line << " | look " << wild->getVariant() << " started " << wild->isWorkStarted() << " trees";
            for (const auto& tree : wild->getTrees().list)
                line << " " << tree->state;
            line << " stones";
            for (const Game::Stone& stone : wild->getStones())
                line << " " << stone.state;
        }
        else if (const auto* coop = dynamic_cast<const Game::Coop*>(&content))
            line << " | home " << coop->getGuid() << " hunger " << coop->getHunger() << " stage " << coop->getStage()
                 << " eggs " << coop->getEggs();
        else if (const auto* corral = dynamic_cast<const Game::Corral*>(&content))
            line << " | home " << corral->getGuid();
        else
            line << " | an unknown kind";
    }

    ContentTest::RecordingScenario scenario;
    SavedEvents events;
    AnimalTest::NoPicking picks;
    // These are reset by hand in TearDown, so the order there counts and not the order of
    // declaration.
    std::unique_ptr<Game::EffectManager> effects;
    std::unique_ptr<Game::PropManager> props;
    std::unique_ptr<Game::FlowerBedManager> beds;
    std::unique_ptr<Game::FlowerBedFactory> bedFactory;
    std::unique_ptr<Game::CoopKind> coops;
    std::unique_ptr<Game::CorralKind> corrals;
};

} // namespace

TEST_F(SavedContents, EveryKindOfContentComesBackAsItWasSaved)
{
    ASSERT_NO_FATAL_FAILURE(placeEveryKind());
    const std::vector<std::string> before = describe();
    const std::string text = save();
    removePlans();
    ASSERT_TRUE(manager->getPlans().empty());

    load(text);
    EXPECT_EQ(describe(), before);
    // Every plan's workplace is the one the work manager read, listened to by the plan's content.
    const std::list<Game::Workplace*>& kept = mpWorkManager->getWorkplaces();
    for (const TileContentPlan* plan : manager->getPlans())
    {
        ASSERT_NE(plan->getWorkplace(), nullptr);
        EXPECT_NE(std::find(kept.begin(), kept.end(), plan->getWorkplace()), kept.end());
        EXPECT_EQ(plan->getContent()->getPlan(), plan);
        // The link is checked from both ends, since a plan could list its tiles while the tiles do
        // not know the plan.
        for (const Game::Tile* at : plan->getTiles())
            EXPECT_EQ(at->getPlan(), plan);
    }
    // Saving the loaded farm must give the same text to the character. This covers values that
    // describe leaves out, such as where the fruit piles lie, and also the order in which things
    // are written.
    EXPECT_EQ(save(), text);
}

TEST_F(SavedContents, AFarmWithoutPlansSavesAnEmptyListAndLoadsNone)
{
    const std::string work = save(1);
    const std::string text = save();
    std::istringstream part(save(2).substr(work.size()));
    // Splits at white space, so it does not matter whether the archive parts its values with
    // blanks or line ends. The fifth zero is the plan count, in the place where the seven-plan
    // farm has its 7.
    const std::vector<std::string> tokens{std::istream_iterator<std::string>(part),
                                          std::istream_iterator<std::string>()};
    // The manager's and the list's class information, no plan, no park: no content kind is named.
    EXPECT_EQ(tokens, std::vector<std::string>(7, "0"));
    load(text);
    EXPECT_TRUE(manager->getPlans().empty());
    EXPECT_FALSE(manager->hasParks());
}

TEST_F(SavedContents, ARecordOfTheFirstVersionLoadsWithoutRepairProgress)
{
    scenario.areaValues[{1, Game::TC_FIELD}] = 4;
    place(Game::TC_FIELD, {tile(0, 1), tile(1, 1)}, "wheat");
    const std::vector<std::string> before = describe();
    // The content's class information says version 0, and the record has no repair progress.
    const std::string first = alter(save(), R"((\d+ 0) 1( 1 \d+ 1 0\s+\d+ 5 wheat 4 4) 0 )", "$1 0$2 ");
    removePlans();
    load(first);
    EXPECT_EQ(describe(), before);
}

TEST_F(SavedContents, ADamagedOrStaleRecordIsRefusedAndNoPlanIsAdded)
{
    // Never added to the design data, so its name cannot be found on loading. The field keeps a
    // pointer to it until the plans are removed, so it has to live as long as the cases do.
    Game::ContentTypeInfo gone;
    gone.name = "violet_blue";
    gone.home = Game::TC_FIELD;
    struct Case
    {
        const char* name;
        std::function<void()> spoil;                  ///< changes the farm before it is saved
        std::function<std::string(std::string)> edit; ///< changes the saved text
        const char* message;                          ///< the start of the refusal or a part of it
    };
    // Stand for the half a case does not use: most cases either spoil the farm or edit the text.
    const auto same = [](std::string text) { return text; };
    const auto nothing = [] {};
    // In the edited tile lists each tile is written as x, y, field set, while the messages give
    // the field set first. The field's tiles are "0 0 1" and "1 0 1". Changing the last 1 of the
    // second to 77 gives tile 77 1 0; changing its x to 0 repeats the field's own first tile; a
    // count of 1 with the second tile left out gives a field of one tile.
    const Case cases[] = {
        {"an item the design data no longer has",
         [&] { contentOf<Game::Field>(Game::TC_FIELD).getProperties()->setItem(&gone); }, same,
         "Can't find content: violet_blue"},
        {"an item that grows elsewhere",
         [&] { contentOf<Game::Field>(Game::TC_FIELD).getProperties()->setItem(mData.getContentType("hen_white")); },
         same, "hen_white that does not grow there"},
        {"a park template the design data no longer has",
         [&] { contentOf<Game::Park>(Game::TC_PARK).setTemplateName("gone"); }, same, "Can't find park template: gone"},
        {"a maximum fitness above the scale",
         [&] { contentOf<Game::Field>(Game::TC_FIELD).initFitness(Game::TileContent::kMaxFitnessCeiling + 1); }, same,
         "fitness 7 of 7"},
        {"a coop stage that coops do not have", [&] { contentOf<Game::Coop>(Game::TC_COOP).restoreState(0, 9, 0); },
         same, "coop stage 9"},
        {"two homes of one id",
         [&] { contentOf<Game::Coop>(Game::TC_COOP).restoreGuid(contentOf<Game::Corral>(Game::TC_CORRAL).getGuid()); },
         same, "of another home too"},
        {"a tile the ground does not have", nothing,
         [](std::string text) { return alter(text, R"(\b2 0 0 0 0 0 1 1 0 1 1\b)", "2 0 0 0 0 0 1 1 0 77 1"); },
         "plan 0: tile 77 1 0 that the ground does not have"},
        {"two plans on one tile", nothing,
         [](std::string text) { return alter(text, R"(\b2 0 0 0 0 0 1 1 0 1 1\b)", "2 0 0 0 0 0 1 0 0 1 1"); },
         "plan 0: tile 1 0 0 that another plan has"},
        {"a field of one tile", nothing,
         [](std::string text) { return alter(text, R"(\b2 0 0 0 0 0 1 1 0 1 1\b)", "1 0 0 0 0 0 1 1"); },
         "plan 0: tiles of a shape its type does not allow"},
        {"a dropping phase with time left over no dropping time",
         [&] {
             // All three fruits are still on the tree and there are no piles, so the counts agree
             // and only the time is wrong: 5 left of a dropping that takes 0.
             Game::SavedDroppingPhase dropping;
             dropping.grownFruits = 3;
             dropping.onTreeFruits = 3;
             dropping.duration = 0.0f;
             dropping.timeout = 5.0f;
             Game::OrchardTree* tree = contentOf<Game::Orchard>(Game::TC_ORCHARD).getTree();
             if (!tree)
                 throw std::logic_error("no orchard tree");
             tree->getDroppingPhase().restoreFrom(dropping);
         },
         same, ": more dropping time left than the dropping takes"},
        {"a class version above the content's", nothing,
         [](std::string text) { return alter(text, R"((\d+ 0) 1( 1 \d+ 1 0\s+\d+ 5 wheat))", "$1 2$2"); },
         "Bad saved tile contents: a content record of version 2, newer than this game's 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a full new farm, which needs the tiles, beds and workplaces of the
        // case before to be gone. The checks at the end of the loop and the clearing in refusal
        // see to that.
        ASSERT_NO_FATAL_FAILURE(placeEveryKind());
        c.spoil();
        const std::string text = c.edit(save());
        removePlans();
        const std::string message = refusal(text);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_TRUE(manager->getPlans().empty());
        // These nine tiles are the ones placeEveryKind fills, so a plan left behind from any of
        // its contents would be found.
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y)
                EXPECT_EQ(tile(x, y)->getPlan(), nullptr) << x << "," << y;
        EXPECT_TRUE(beds->getAllBeds().empty()) << "no park made its bed";
    }
}

TEST_F(SavedContents, ATextCutShortOrSwollenIsRefusedAndNoPlanIsAdded)
{
    ASSERT_NO_FATAL_FAILURE(placeEveryKind());
    const std::string work = save(1);
    const std::string contents = save(2);
    const std::string text = save();
    removePlans();
    // Each entry holds a text and the start of its refusal. The 4097 blanks added to the last text
    // give it at least one character for each plan claimed, so the count passes as one the text
    // could hold and the limit of 4096 is what refuses it.
    std::vector<std::pair<std::string, std::string>> cases;
    // Cuts only within the tile contents. If the work part took 1000 characters and both parts
    // 2000, the texts would end at 1100, 1200 and so on to 1900. Multiplying before dividing keeps
    // the fraction from rounding down to zero.
    for (std::size_t tenth = 1; tenth < 10; ++tenth)
        cases.emplace_back(text.substr(0, work.size() + (contents.size() - work.size()) * tenth / 10),
                           "Bad saved tile contents: ");
    // The plan count, after the manager's and the list's class information.
    cases.emplace_back(work + alter(text.substr(work.size()), R"(^(\s*0 0 0 0) 7 )", "$1 4000000000 "),
                       "Bad saved tile contents: a list of 4000000000 items, more than any saved list holds");
    // A count the text could hold, past the most plans a farm may have.
    cases.emplace_back(work + alter(text.substr(work.size()), R"(^(\s*0 0 0 0) 7 )", "$1 4097 ") +
                           std::string(4097, ' '),
                       "Bad saved tile contents: 4097 plans, more than 4096");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first.size());
        const std::string message = refusal(c.first);
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the message begins with the expected text.
        EXPECT_EQ(message.rfind(c.second, 0), 0u) << message;
        EXPECT_TRUE(manager->getPlans().empty());
        EXPECT_EQ(tile(0, 0)->getPlan(), nullptr);
    }
}
