// The animal factory over the bundled templates and design: the brain of
// every template class, coops filled with their flocks, animals drawn among
// their variants, animals with traits and their work placed in corrals.

#include "game/animal/AnimalFactory.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalVisual.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/Brain.h"
#include "game/design/GameDesignData.h"
#include "game/work/Workplace.h"
#include "qor/QorException.h"
#include "tests/game/animal/AnimalFactoryScene.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{

using AnimalTest::PenContent;
using Game::Animal;
using Game::AnimalFactory;

// The class name has to match exactly. The empty name and "Cow" with a capital letter both fall
// through to the plain brain, as fish and butterflies do.
TEST(AnimalFactoryBrains, EachTemplateClassGetsItsSpeciesBrainAndEveryOtherThePlainOne)
{
    const struct
    {
        const char* className;
        // Held by reference because a type_info cannot be copied; the objects behind typeid live
        // as long as the program.
        const std::type_info& brain;
    } table[] = {
        {"cow", typeid(Game::CowBrain)},         {"horse", typeid(Game::HorseBrain)},
        {"sheep", typeid(Game::SheepBrain)},     {"hen", typeid(Game::HenBrain)},
        {"duck", typeid(Game::HenBrain)},        {"turkey", typeid(Game::HenBrain)},
        {"chicken", typeid(Game::ChickenBrain)}, {"fish", typeid(Game::StupidBrain)},
        {"bigFish", typeid(Game::StupidBrain)},  {"butterfly", typeid(Game::StupidBrain)},
        {"", typeid(Game::StupidBrain)},         {"Cow", typeid(Game::StupidBrain)},
    };
    for (const auto& row : table)
    {
        std::unique_ptr<Game::Brain> brain(AnimalFactory::createBrain(row.className));
        // Stops before the typeid below, which throws when it is applied to a null pointer of a
        // polymorphic class.
        ASSERT_NE(brain, nullptr) << row.className;
        // Gives the type the brain was made as, not its base, so a species brain derived from
        // another would not pass for it.
        EXPECT_EQ(typeid(*brain), row.brain) << "\"" << row.className << "\"";
    }
}

class AnimalFactoryTest : public AnimalTest::AnimalFactoryScene
{
protected:
    /// Counts of the home's animals by type name (species + "_" + variant).
    static std::map<std::string, int> flockOf(const PenContent* pen)
    {
        // Names without an animal have no entry, so comparing the whole map also proves that no
        // other kind is in the yard.
        std::map<std::string, int> flock;
        for (const Animal* animal : animalsOf(pen))
            ++flock[animal->getTypeName()];
        return flock;
    }
    const Game::ContentTypeInfo* content(const std::string& name) const { return mData.getContentType(name); }
};

TEST_F(AnimalFactoryTest, ACoopIsFilledWithItsFlockWithOrWithoutChicksAndFewerWhenItsYardIsFull)
{
    const std::vector<std::string> coopGroups{"hen", "turkey", "duck", "chicken"};
    PenContent* withChicks = plan(Game::TC_COOP, 6.0f, coopGroups);
    PenContent* without = plan(Game::TC_COOP, 6.0f, coopGroups);
    // The two items differ on purpose: the first decides which birds fill the coop, the second is
    // what the coop is told to remember.
    mpFactory->createAnimalForHome(&mPicks, planOf(withChicks), content("hen_brown"), content("hen_white"), true);
    mpFactory->createAnimalForHome(&mPicks, planOf(without), content("duck_white"), content("duck_white"), false);

    // One cock, seven hens and five chicks make the 13 counted below; without chicks, one cock and
    // twelve ducks fill the same number.
    std::map<std::string, int> flock = flockOf(withChicks);
    EXPECT_EQ(flock["hen_cock"], 1);
    EXPECT_EQ(flock["hen_brown"], 7);
    int chicks = 0;
    // Adds the chicks up by the eight letters of "chicken_", so the total does not depend on their
    // looks.
    for (const auto& entry : flock)
        if (entry.first.compare(0, 8, "chicken_") == 0)
            chicks += entry.second;
    EXPECT_EQ(chicks, 5);
    EXPECT_EQ(withChicks->getAnimalCount(), 13);
    EXPECT_EQ(withChicks->remembered, content("hen_white")) << "the coop remembers the item it was given";
    EXPECT_EQ(flockOf(without), (std::map<std::string, int>{{"duck_cock", 1}, {"duck_white", 12}}));

    // Flocks have no traits: nothing of them is pickable, no workplace is made.
    for (const Animal* animal : animalsOf(withChicks))
    {
        EXPECT_EQ(animal->getTraits(), nullptr);
        EXPECT_EQ(animal->getAnimalWork(), nullptr);
        EXPECT_TRUE(animal->isVisible());
    }
    EXPECT_TRUE(mPicks.added.empty());
    EXPECT_TRUE(mpWorkManager->getWorkplaces().empty());
    EXPECT_TRUE(withChicks->placed.empty()) << "coops take no animal into care";

    // Birds keep no dummies, so a yard is full for a bird that does not fit
    // between its walls: here the cock and the hens, but not the chicks.
    PenContent* cramped = plan(Game::TC_COOP, 0.3f, coopGroups);
    mpFactory->createAnimalForHome(&mPicks, planOf(cramped), content("hen_white"), content("hen_white"), true);
    EXPECT_EQ(flockOf(cramped), (std::map<std::string, int>{{"chicken_yellow", 5}}));
    // The coop is told its item once even though no adult bird fitted in.
    EXPECT_EQ(cramped->rememberCalls, 1);
}

TEST_F(AnimalFactoryTest, AnEmptyVariantDrawsEveryLookOfTheSpeciesButTheGhostAlike)
{
    for (const char* species : {"cow", "hen", "butterfly"})
    {
        // Taken from the template itself, so a look added to the data is expected here without a
        // change to the test.
        std::set<std::string> looks;
        for (const auto& look : mpFactory->getTemplate(species).getVisual().models)
            if (look.first != "ghost")
                looks.insert(look.first);
        ASSERT_GE(looks.size(), 2u) << species;
        // Scales with the number of looks so that each can expect 120 draws: four looks make 480.
        const int draws = 120 * static_cast<int>(looks.size());
        std::map<std::string, int> counts;
        for (int i = 0; i < draws; ++i)
        {
            std::unique_ptr<Animal> animal(mpFactory->createAnimal(species, "", -1));
            ++counts[animal->getVariant()];
            EXPECT_EQ(animal->getTypeName(), std::string(species) + "_" + animal->getVariant());
        }
        // As many names drawn as there are looks, and each of them known to the template below:
        // together the two checks make the sets equal.
        EXPECT_EQ(counts.size(), looks.size()) << species << ": every look and only the species' looks";
        for (const auto& count : counts)
        {
            EXPECT_TRUE(looks.count(count.first)) << species << " drew " << count.first;
            // The limits are half and one and a half times the expected 120. With four looks the
            // standard deviation is about 9.5, so an even draw stays well inside them, while a
            // clearly favoured look does not.
            EXPECT_GT(count.second, 60) << species << " " << count.first << ": about 120 of each";
            EXPECT_LT(count.second, 180) << species << " " << count.first;
        }
    }
    // A named look is kept; one the species lacks is refused by name.
    std::unique_ptr<Animal> bull(mpFactory->createAnimal("cow", "bull", -1));
    EXPECT_EQ(bull->getVariant(), "bull");
    EXPECT_EQ(typeid(*bull->getBrain()), typeid(Game::CowBrain));
    // The factory also ties the new brain to its animal; a brain without an owner would have
    // nothing to steer.
    EXPECT_EQ(bull->getBrain()->getOwner(), bull.get());
    EXPECT_EQ(OrvalenTest::qorMessage([&] { mpFactory->createAnimal("cow", "purple", -1); }), "Can't getpurple");
    EXPECT_EQ(OrvalenTest::qorMessage([&] { mpFactory->createAnimal("bear", "", -1); }), "Can't get:bear");
}

TEST_F(AnimalFactoryTest, AnAnimalWithTraitsTakesItsSexFromTheDesignAndItsMaterialAndWorkFromTheFactory)
{
    // A material of -1 leaves the choice to the visual, while 0 asks for a certain one. The table
    // mixes both with males and females.
    const struct
    {
        const char* typeName;
        int material;
        bool male;
    } table[] = {
        {"cow_bull", -1, true},   {"cow_spotted", -1, false},   {"sheep_ram", 0, true},
        {"horse_grey", 0, false}, {"horse_stallion", -1, true},
    };
    for (const auto& row : table)
    {
        Game::AnimalTraits* traits = new Game::AnimalTraits(row.typeName);
        // Starts from the opposite of the right answer, so a factory that left the field alone
        // would fail in every row.
        traits->sex = !row.male; // the design decides, not what the traits held
        traits->materialIndex = row.material;
        std::unique_ptr<Animal> animal(mpFactory->createAnimalWithTraits(traits));
        ASSERT_EQ(animal->getTraits(), traits) << row.typeName;
        EXPECT_EQ(traits->sex, row.male) << row.typeName;
        // The index is written back into the traits: a row that starts with -1 ends with the index
        // the visual really uses.
        EXPECT_EQ(traits->materialIndex, animal->getVisual()->getMaterialIndex()) << row.typeName;
        EXPECT_GE(traits->materialIndex, 0) << row.typeName << ": the visual's choice is kept";
        ASSERT_NE(animal->getAnimalWork(), nullptr);
        Game::Workplace* workplace = animal->getAnimalWork()->getWorkplace();
        ASSERT_NE(workplace, nullptr);
        EXPECT_EQ(workplace->getType(), Game::Workplace::WT_ANIMAL_WORK);
        // The work listens to its own workplace, which is how it can hear of what happens there;
        // no job exists yet at this point.
        EXPECT_EQ(workplace->getListener(), animal->getAnimalWork());
        EXPECT_FALSE(animal->getAnimalWork()->hasJob());
        EXPECT_NE(animal->getActiveEntity(), nullptr);
        // Gives up the pointer first, so the animal is deleted once, by the call that also returns
        // its workplace.
        Game::destroyAnimal(animal.release());
    }
    EXPECT_TRUE(mpWorkManager->getWorkplaces().empty()) << "each workplace went with its animal";

    // An unknown type name is refused before anything is made.
    EXPECT_EQ(OrvalenTest::qorMessage([&] { mpFactory->createAnimalWithTraits(new Game::AnimalTraits("cow_blue")); }),
              "Can't find animal info: cow_blue");
    EXPECT_TRUE(mpWorkManager->getWorkplaces().empty());
    EXPECT_ASSERTION(mpFactory->createAnimalWithTraits(nullptr), "pAnimalTraits");
}

TEST_F(AnimalFactoryTest, NewCorralAnimalsArePlacedPickableAndTakenIntoCareOrDroppedWhenThereIsNoRoom)
{
    PenContent* corral = plan(Game::TC_CORRAL, 8.0f, {"cow", "horse", "sheep"});
    // A young animal differs from one made by species in its young flag. Both take their level
    // from the content's ribbons and get the guid of their home.
    Animal* calf = mpFactory->createYoung(&mPicks, planOf(corral), "cow_spotted");
    ASSERT_NE(calf, nullptr);
    EXPECT_TRUE(calf->getTraits()->young);
    EXPECT_TRUE(calf->isYoung());
    EXPECT_EQ(calf->getTraits()->level, content("cow_spotted")->catalogRibbons);
    EXPECT_NE(content("cow_spotted")->catalogRibbons, 0) << "a level the test can tell from the default";
    EXPECT_EQ(calf->getTraits()->home, static_cast<int>(corral->getGuid()));
    Animal* mare = mpFactory->createAnimalOfSpecies(&mPicks, planOf(corral), "horse_grey");
    ASSERT_NE(mare, nullptr);
    EXPECT_FALSE(mare->getTraits()->young);
    EXPECT_EQ(mare->getTraits()->level, content("horse_grey")->catalogRibbons);
    EXPECT_EQ(corral->placed, (std::vector<Animal*>{calf, mare})) << "the corral takes each into its care";
    EXPECT_EQ(animalsOf(corral).size(), 2u);
    EXPECT_EQ(mPicks.added.size(), 2u + 2u) << "two job icons and two animals";
    EXPECT_EQ(mpWorkManager->getWorkplaces().size(), 2u);

    // Another kind of home keeps its new animal without being told.
    PenContent* field = plan(Game::TC_FIELD, 8.0f, {"cow"});
    ASSERT_NE(mpFactory->createAnimalOfSpecies(&mPicks, planOf(field), "cow_brown"), nullptr);
    EXPECT_TRUE(field->placed.empty());

    // No room: the animal and its workplace are gone again.
    PenContent* tight = plan(Game::TC_CORRAL, 0.3f, {"cow"});
    // Counted again here, not taken as the 2 from above, because the cow for the field was made in
    // between.
    const size_t workplaces = mpWorkManager->getWorkplaces().size();
    // Null is the answer for a full yard, so callers have to check it. The animal was already made
    // by then, and the checks below show that it leaves nothing behind.
    EXPECT_EQ(mpFactory->createAnimalOfSpecies(&mPicks, planOf(tight), "cow_brown"), nullptr);
    EXPECT_EQ(tight->getAnimalCount(), 0);
    EXPECT_TRUE(tight->placed.empty());
    EXPECT_EQ(mpWorkManager->getWorkplaces().size(), workplaces);

    EXPECT_EQ(OrvalenTest::qorMessage([&] { mpFactory->createYoung(&mPicks, planOf(corral), "cow_blue"); }),
              "Can't find content: cow_blue");
    EXPECT_ASSERTION(mpFactory->placeNewAnimal(nullptr, planOf(corral), nullptr), "pInterface && pTileContentPlan");
}

TEST_F(AnimalFactoryTest, AWaterAreasFishAndButterfliesComeFromTheFactoryWithTheirBrainsAndNoTraits)
{
    // Planned without any groups, yet all the animals get in: filling the water area does not rely
    // on groups set up beforehand.
    PenContent* pond = plan(Game::TC_FIELD, 6.0f, {});
    // The border has to be known before the area is filled; it is the same square that the plan
    // fenced.
    pond->setBorderPoints(AnimalTest::squareOf(6.0f));
    pond->populateWaterArea();
    std::map<std::string, int> kinds;
    for (const Animal* animal : animalsOf(pond))
    {
        // Counted by class and not by type name, because the looks are drawn at random and would
        // split the counts.
        ++kinds[animal->getClassName()];
        EXPECT_NE(animal->getVariant(), "ghost");
        EXPECT_EQ(animal->getTraits(), nullptr);
        ASSERT_NE(animal->getBrain(), nullptr);
        EXPECT_EQ(typeid(*animal->getBrain()), typeid(Game::StupidBrain)) << animal->getTypeName();
    }
    // Sixteen animals in all, and the comparison of whole maps leaves no room for a further kind.
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"fish", 10}, {"butterfly", 5}, {"bigFish", 1}}));
    EXPECT_TRUE(mpWorkManager->getWorkplaces().empty());
}

} // namespace
