// The farm's animals as a whole: browsing them by their traits, collecting
// the traits for a save, and a loaded farm's animals restored into their
// homes, including archives that must be refused.

#include "game/animal/Animal.h"
#include "game/animal/AnimalFactory.h"
#include "game/animal/AnimalManager.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/AnimalYardManager.h"
#include "game/building/FarmServices.h"
#include "game/core/CheckedTextIArchive.h"
#include "game/core/OgreUtils.h"
#include "game/core/SavedCollection.h"
#include "qor/QorException.h"
#include "tests/game/animal/AnimalScene.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <OgreSceneNode.h>

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Game::Animal;
using Game::AnimalManager;
using Game::AnimalTraits;
using Game::AnimalYard;

/** Builds animals for the restore as the game's factory does: the look of
    the traits, from the bundled templates, owning the traits; it counts them. */
class SceneFactory : public Game::AnimalFactory
{
public:
    SceneFactory(Ogre::SceneManager* scene, std::function<Animal*(AnimalTraits*)> build)
        : Game::AnimalFactory(scene, OrvalenTest::dataDir() + "/" + Game::kAnimalTemplateFolder)
        , mBuild(std::move(build))
    {
    }
    Animal* createAnimalWithTraits(AnimalTraits* pAnimalTraits) override
    {
        ++made;
        return mBuild(pAnimalTraits);
    }

    int made = 0;

private:
    std::function<Animal*(AnimalTraits*)> mBuild;
};

/// The farm's animal manager with its yard manager and a factory over the bundled animals.
class AnimalFarm : public AnimalTest::AnimalScene
{
protected:
    AnimalFarm() : AnimalScene(41) {}
    void SetUp() override
    {
        AnimalScene::SetUp();
        mFarm.setInterface(&mPicks);
        startManager();
    }
    void TearDown() override
    {
        mpManager.reset();
        AnimalScene::TearDown();
    }

    /// A manager of a new farm, after the old one went with its yards and animals.
    void startManager()
    {
        mpManager.reset();
        mpManager.reset(new AnimalManager(&mFarm));
        mpFactory = new SceneFactory(
            mScene, [this](AnimalTraits* traits) { return build(traits->species, traits->variant, traits); });
        mpManager->setFactory(mpFactory);
        mpManager->setYardManager(new Game::AnimalYardManager);
    }
    /// The home's fenced yard of the yard manager.
    AnimalYard* yardOf(AnimalTest::PlainHome* home, const std::vector<std::string>& groups)
    {
        AnimalYard* yard = mpManager->getYardManager()->getOrCreateYard(home);
        fence(yard, 6.0f, groups);
        return yard;
    }
    /// A fenced yard of the yard manager on a new home at the height.
    AnimalYard* farmYard(const std::vector<std::string>& groups, float height = 0.0f)
    {
        return yardOf(makeHome(height), groups);
    }
    Animal* placeNew(const std::string& species, const std::string& look, AnimalYard* yard, const Ogre::Vector2& at,
                     bool withTraits = true)
    {
        Animal* animal = make(species, look, withTraits);
        place(animal, yard, at);
        return animal;
    }

    Game::FarmServices mFarm;
    std::unique_ptr<AnimalManager> mpManager;
    SceneFactory* mpFactory = nullptr; ///< the manager's
};

TEST_F(AnimalFarm, BrowsingStepsThroughTheFarmsAnimalsWithTraitsAndWraps)
{
    EXPECT_FALSE(mpManager->hasAnimals());
    AnimalYard* coop = farmYard({"hen", "fish"});
    AnimalYard* corral = farmYard({"cow", "sheep"});
    Animal* fish = placeNew("fish", "general", coop, Ogre::Vector2(1, 1), false);
    EXPECT_FALSE(mpManager->hasAnimals()) << "an animal without traits is not browsed";

    Animal* hen = placeNew("hen", "white", coop, Ogre::Vector2::ZERO);
    EXPECT_TRUE(mpManager->hasAnimals());
    EXPECT_EQ(mpManager->getNextAnimalTraits(hen), hen->getTraits());
    EXPECT_EQ(mpManager->getPreviousAnimalTraits(hen), hen->getTraits());

    // Yards in creation order, then groups, then animals in their order.
    Animal* sheep = placeNew("sheep", "white", corral, Ogre::Vector2(2, 2));
    EXPECT_EQ(mpManager->getNextAnimalTraits(hen), sheep->getTraits());
    EXPECT_EQ(mpManager->getPreviousAnimalTraits(hen), sheep->getTraits());
    Animal* cow = placeNew("cow", "brown", corral, Ogre::Vector2(-2, -2));
    Animal* hen2 = placeNew("hen", "brown", coop, Ogre::Vector2(-1, 1));
    const std::vector<Animal*> order{hen, hen2, cow, sheep};
    mpManager->collectTraits(false);
    ASSERT_EQ(mpManager->getTraits().size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ(mpManager->getTraits()[i], order[i]->getTraits()) << i;
        EXPECT_EQ(mpManager->getNextAnimalTraits(order[i]), order[(i + 1) % order.size()]->getTraits()) << i;
        EXPECT_EQ(mpManager->getPreviousAnimalTraits(order[i]), order[(i + 3) % order.size()]->getTraits()) << i;
    }
    EXPECT_ASSERTION(mpManager->getNextAnimalTraits(fish), "it != animals.end()");
}

TEST_F(AnimalFarm, CollectingForASaveStoresEachAnimalsPose)
{
    AnimalYard* corral = farmYard({"cow"});
    Animal* cow = placeNew("cow", "brown", corral, Ogre::Vector2(1.5f, -2.0f));
    const Ogre::Quaternion turned = OgreUtils::getHeadingQuaternion(Ogre::Vector2(1, 1).normalisedCopy());
    cow->getNode()->setOrientation(turned);

    mpManager->collectTraits(false);
    EXPECT_EQ(cow->getTraits()->position, Ogre::Vector2::ZERO) << "a browse leaves the pose alone";
    mpManager->collectTraits(true);
    EXPECT_EQ(cow->getTraits()->position, Ogre::Vector2(1.5f, -2.0f));
    EXPECT_TRUE(cow->getTraits()->orientation.equals(turned, Ogre::Radian(1e-4f)));
}

/// Traits of the type name that live in the home, at the place, turned to face the heading.
std::unique_ptr<AnimalTraits> savedTraits(const std::string& typeName, uint32_t home, const Ogre::Vector2& at,
                                          const Ogre::Vector2& heading)
{
    std::unique_ptr<AnimalTraits> traits(new AnimalTraits(typeName));
    traits->home = static_cast<int>(home);
    traits->setPose(at, OgreUtils::getHeadingQuaternion(heading));
    return traits;
}

TEST_F(AnimalFarm, RestoringPutsEveryLoadedAnimalBackIntoItsHome)
{
    AnimalYard* coop = farmYard({"hen"}, 1.0f);
    AnimalYard* corral = farmYard({"cow", "sheep"}, 2.0f);
    std::vector<std::unique_ptr<AnimalTraits>> loaded;
    loaded.push_back(
        savedTraits("cow_spotted", corral->getHome()->getGuid(), Ogre::Vector2(2, 3), Ogre::Vector2(1, 0)));
    loaded.push_back(savedTraits("hen_brown", coop->getHome()->getGuid(), Ogre::Vector2(-1, 0), Ogre::Vector2(0, -1)));
    loaded.back()->level = 4;
    loaded.push_back(
        savedTraits("sheep_black", corral->getHome()->getGuid(), Ogre::Vector2(-3, 1), Ogre::Vector2(0, 1)));
    std::vector<AnimalTraits*> records;
    for (const auto& traits : loaded)
        records.push_back(traits.get());
    mpManager->setLoadedTraits(std::move(loaded));

    mpManager->restoreAnimals(true);
    EXPECT_FALSE(mpManager->isRestoring());
    EXPECT_TRUE(mpManager->getLoadedTraits().empty());
    EXPECT_EQ(mpFactory->made, 3);
    const AnimalYard* homes[] = {corral, coop, corral};
    const float heights[] = {2.0f, 1.0f, 2.0f};
    for (size_t i = 0; i < records.size(); ++i)
    {
        Animal* animal = records[i]->owner;
        ASSERT_NE(animal, nullptr) << i;
        EXPECT_EQ(animal->getYard(), homes[i]) << i;
        EXPECT_TRUE(animal->isVisible()) << i;
        EXPECT_EQ(animal->getPosition(), records[i]->position) << i;
        EXPECT_FLOAT_EQ(animal->getNode()->getPosition().y,
                        heights[i] + animal->getTemplate().getPhysics().heightOffset);
        EXPECT_TRUE(animal->getNode()->getOrientation().equals(records[i]->orientation, Ogre::Radian(1e-4f))) << i;
    }
    EXPECT_EQ(records[1]->level, 4);
    EXPECT_EQ(mPicks.added.size(), 3u) << "every restored animal can be picked";
    // The list is collected again, by yard, group and animal.
    EXPECT_EQ(mpManager->getTraits(), (std::vector<AnimalTraits*>{records[1], records[0], records[2]}));
}

TEST_F(AnimalFarm, ARestoreIntoAMissingHomeStopsWithoutLeavingHalfMadeAnimals)
{
    AnimalYard* corral = farmYard({"cow"});
    std::vector<std::unique_ptr<AnimalTraits>> loaded;
    loaded.push_back(savedTraits("cow_brown", corral->getHome()->getGuid(), Ogre::Vector2(1, 1), Ogre::Vector2(0, 1)));
    loaded.push_back(savedTraits("cow_bull", 99999, Ogre::Vector2(2, 2), Ogre::Vector2(0, 1)));
    loaded.push_back(
        savedTraits("cow_spotted", corral->getHome()->getGuid(), Ogre::Vector2(3, 3), Ogre::Vector2(0, 1)));
    mpManager->setLoadedTraits(std::move(loaded));

    EXPECT_QOR_EXCEPTION(mpManager->restoreAnimals(true), "Animal yard not found!");
    EXPECT_FALSE(mpManager->isRestoring());
    EXPECT_EQ(mpFactory->made, 1) << "no animal is made for a home that is not there";
    std::vector<Animal*> animals;
    corral->collectAnimals(animals, true);
    EXPECT_EQ(animals.size(), 1u);
    ASSERT_EQ(mpManager->getLoadedTraits().size(), 2u);
    EXPECT_EQ(mpManager->getLoadedTraits()[0]->variant, "bull");
    // What was never restored goes with clear (the sanitizer build checks for leaks).
    mpManager->clear();
    EXPECT_TRUE(mpManager->getLoadedTraits().empty());
}

/// The manager written to a text or XML archive as the saved farm writes it.
template <class Out>
std::string saveManager(const AnimalManager& manager)
{
    std::ostringstream out;
    {
        Out archive(out);
        archive << boost::serialization::make_nvp("animals", manager);
    }
    return out.str();
}

template <class In>
void loadManager(AnimalManager& manager, const std::string& text)
{
    std::istringstream in(text);
    In archive(in);
    archive >> boost::serialization::make_nvp("animals", manager);
}

TEST_F(AnimalFarm, SavedTraitsComeBackFieldForFieldAndRestoreAgain)
{
    AnimalTest::PlainHome* home = makeHome(0.5f);
    AnimalYard* corral = yardOf(home, {"cow", "sheep"});
    Animal* cow = placeNew("cow", "bull", corral, Ogre::Vector2(2.5f, -1.0f));
    AnimalTraits& saved = *cow->getTraits();
    saved.materialIndex = 0;
    saved.level = 5;
    saved.sex = true;
    saved.fitCp = 7;
    cow->setYoung(true);
    const Ogre::Quaternion turned = OgreUtils::getHeadingQuaternion(Ogre::Vector2(-1, 0));
    cow->getNode()->setOrientation(turned);
    placeNew("sheep", "white", corral, Ogre::Vector2(-2.0f, 2.0f));

    for (const char* format : {"text", "xml"})
    {
        SCOPED_TRACE(format);
        const bool text = format == std::string("text");
        const std::string archive = text ? saveManager<boost::archive::text_oarchive>(*mpManager)
                                         : saveManager<boost::archive::xml_oarchive>(*mpManager);
        // A new farm on the same homes reads it.
        startManager();
        corral = yardOf(home, {"cow", "sheep"});
        if (text)
            loadManager<Game::CheckedTextIArchive>(*mpManager, archive);
        else
            loadManager<boost::archive::xml_iarchive>(*mpManager, archive);
        ASSERT_EQ(mpManager->getLoadedTraits().size(), 2u);
        const AnimalTraits& back = *mpManager->getLoadedTraits()[0];
        EXPECT_EQ(back.species, "cow");
        EXPECT_EQ(back.variant, "bull");
        EXPECT_EQ(back.materialIndex, 0);
        EXPECT_EQ(back.home, static_cast<int>(home->getGuid()));
        EXPECT_EQ(back.level, 5);
        EXPECT_TRUE(back.position.positionEquals(Ogre::Vector2(2.5f, -1.0f), 1e-5f));
        EXPECT_TRUE(back.orientation.equals(turned, Ogre::Radian(1e-4f)));
        EXPECT_TRUE(back.young);
        EXPECT_TRUE(back.sex);
        EXPECT_EQ(back.fitCp, 7);
        EXPECT_EQ(mpManager->getLoadedTraits()[1]->getTypeName(), "sheep_white");

        mpManager->restoreAnimals(true);
        std::vector<Animal*> animals;
        corral->collectAnimals(animals, true);
        ASSERT_EQ(animals.size(), 2u);
        cow = animals[0];
        EXPECT_EQ(cow->getTypeName(), "cow_bull");
        EXPECT_TRUE(cow->isYoung());
        EXPECT_FLOAT_EQ(cow->getRadius(), 0.5f * cow->getTemplate().getPhysics().boundingRadius);
        EXPECT_TRUE(cow->getPosition().positionEquals(Ogre::Vector2(2.5f, -1.0f), 1e-5f));
    }
}

/** A list of records that says it holds `count` of them, whatever it holds:
    written as the manager writes its list, it forges the stored count. */
struct CountedList
{
    using value_type = AnimalTraits*;
    std::vector<AnimalTraits*> records;
    std::size_t count = 0;
    std::size_t size() const { return count; }
    std::vector<AnimalTraits*>::const_iterator begin() const { return records.begin(); }
    std::vector<AnimalTraits*>::const_iterator end() const { return records.end(); }
    void push_back(AnimalTraits* record) { records.push_back(record); }
};

/** A saved list of the records as the manager writes it ("traits": a list
    of pointers to the records), without the manager's own object header; a
    binary archive keeps every value as it stands, also those that are no
    number. */
std::string savedList(const std::vector<const AnimalTraits*>& records, std::uint32_t count)
{
    CountedList list;
    for (const AnimalTraits* traits : records)
        list.records.push_back(const_cast<AnimalTraits*>(traits));
    list.count = count;
    std::ostringstream out;
    {
        boost::archive::binary_oarchive archive(out);
        const Game::SavedCollection<CountedList> saved(list);
        archive << boost::serialization::make_nvp("traits", saved);
    }
    return out.str();
}

std::string savedList(const std::vector<const AnimalTraits*>& records)
{
    return savedList(records, static_cast<std::uint32_t>(records.size()));
}

/// The manager's reading of the text; its refusal's message, or empty when it took the list.
std::string refusalOf(AnimalManager& manager, const std::string& text)
{
    std::istringstream in(text);
    boost::archive::binary_iarchive archive(in);
    try
    {
        manager.load(archive, 0);
    }
    catch (const QOR::Exception& e)
    {
        const std::string message = e.what();
        return message.substr(0, message.find("\nThrown in "));
    }
    return "";
}

TEST_F(AnimalFarm, ABrokenSavedListIsRefusedWholeAndKeepsNothing)
{
    AnimalTraits good("hen_white");
    good.home = 3;
    const auto with = [&good](const std::function<void(AnimalTraits&)>& change) {
        std::unique_ptr<AnimalTraits> traits(new AnimalTraits(good));
        change(*traits);
        return traits;
    };
    struct Case
    {
        const char* what;
        std::unique_ptr<AnimalTraits> bad;
        const char* refusal;
    };
    Case cases[] = {
        {"level above", with([](AnimalTraits& t) { t.level = 7; }), "Bad animal traits: level 7 of hen"},
        {"level below", with([](AnimalTraits& t) { t.level = -1; }), "Bad animal traits: level -1 of hen"},
        {"material", with([](AnimalTraits& t) { t.materialIndex = -2; }),
         "Bad animal traits: material index -2 of hen"},
        {"no species", with([](AnimalTraits& t) { t.species.clear(); }), "Bad animal traits: no species"},
        {"position", with([](AnimalTraits& t) { t.position.y = std::numeric_limits<float>::infinity(); }),
         "Bad animal traits: position of hen"},
        {"no number", with([](AnimalTraits& t) { t.position.x = std::numeric_limits<float>::quiet_NaN(); }),
         "Bad animal traits: position of hen"},
        {"no rotation", with([](AnimalTraits& t) { t.orientation = Ogre::Quaternion(0, 0, 0, 0); }),
         "Bad animal traits: orientation of hen"},
        {"huge rotation", with([](AnimalTraits& t) { t.orientation = Ogre::Quaternion(3e38f, 3e38f, 0, 0); }),
         "Bad animal traits: orientation of hen"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The good record first: it must not survive its list's refusal.
        EXPECT_EQ(refusalOf(*mpManager, savedList({&good, test.bad.get()})), test.refusal);
        EXPECT_TRUE(mpManager->getLoadedTraits().empty());
    }

    // Lists broken as a whole.
    EXPECT_EQ(refusalOf(*mpManager, savedList({}, 200000)), "Saved list too long: 200000 items");
    const std::unique_ptr<AnimalTraits> second = with([](AnimalTraits& t) { t.variant = "brown"; });
    const std::string whole = savedList({&good, second.get()});
    EXPECT_EQ(refusalOf(*mpManager, whole.substr(0, whole.size() - 12)).rfind("Bad saved animals: ", 0), 0u)
        << "a list cut short";
    EXPECT_TRUE(mpManager->getLoadedTraits().empty());

    // The good list is taken.
    EXPECT_EQ(refusalOf(*mpManager, savedList({&good})), "");
    ASSERT_EQ(mpManager->getLoadedTraits().size(), 1u);
    EXPECT_EQ(mpManager->getLoadedTraits()[0]->home, 3);
}

/** A saved text list of one hen record of the class version, its fields
    after the names as given: the list's class information (the list is
    class 0), its count and item version, then the record through its
    pointer (class 1, tracking, version, object number). */
std::string oneHenOfVersion(int version, const std::string& fields)
{
    return "22 serialization::archive 18 0 0 1 0 1 1 " + std::to_string(version) + "\n0 3 hen 5 white " + fields + "\n";
}

TEST_F(AnimalFarm, RecordsOfEveryKnownVersionLoadAndLaterOnesAreRefused)
{
    struct Case
    {
        int version;
        const char* fields; ///< mat, home, q, x, y, w, x, y, z, young, sex[, fitCp]
        int fitCp;
    };
    // Version 0 has no fitness points: they start at 0.
    const Case known[] = {{0, "2 7 3 1.5 -2 1 0 0 0 1 0", 0}, {1, "2 7 3 1.5 -2 1 0 0 0 1 0 9", 9}};
    for (const Case& test : known)
    {
        SCOPED_TRACE(test.version);
        std::istringstream in(oneHenOfVersion(test.version, test.fields));
        Game::CheckedTextIArchive archive(in);
        mpManager->load(archive, 0);
        ASSERT_EQ(mpManager->getLoadedTraits().size(), 1u);
        const AnimalTraits& hen = *mpManager->getLoadedTraits()[0];
        EXPECT_EQ(hen.getTypeName(), "hen_white");
        EXPECT_EQ(hen.materialIndex, 2);
        EXPECT_EQ(hen.home, 7);
        EXPECT_EQ(hen.level, 3);
        EXPECT_EQ(hen.position, Ogre::Vector2(1.5f, -2.0f));
        EXPECT_EQ(hen.orientation, Ogre::Quaternion::IDENTITY);
        EXPECT_TRUE(hen.young);
        EXPECT_FALSE(hen.sex);
        EXPECT_EQ(hen.fitCp, test.fitCp);
    }
    // A record of a later version than this game knows.
    std::istringstream in(oneHenOfVersion(2, "2 7 3 1.5 -2 1 0 0 0 1 0 9 4"));
    Game::CheckedTextIArchive archive(in);
    try
    {
        mpManager->load(archive, 0);
        ADD_FAILURE() << "a later version was read";
    }
    catch (const QOR::Exception& e)
    {
        EXPECT_EQ(std::string(e.what()).rfind("Bad ", 0), 0u) << e.what();
    }
    EXPECT_TRUE(mpManager->getLoadedTraits().empty());
}

/** The seeds of the saved animals' fuzz target are stored texts of this
    format, read as the target reads them (the manager's record under the
    name "animals"): the good ones load as many records as they hold, each
    damaged one is refused for the fault its name gives. With
    ORVALEN_WRITE_ANIMAL_SEEDS set the test first writes "valid_two" anew
    from a real save of a cow and a sheep; the others are that form by hand
    ("version0" a hen as the first version wrote it, without fitness
    points). */
TEST_F(AnimalFarm, TheStoredSeedsOfTheSavedAnimalsLoadOrAreRefusedForWhatTheirNamesSay)
{
    const std::string corpus = std::string(ORVALEN_SOURCE_DIR) + "/tests/fuzz/corpus/animal_traits";
    if (std::getenv("ORVALEN_WRITE_ANIMAL_SEEDS"))
    {
        AnimalYard* corral = farmYard({"cow", "sheep"});
        Animal* cow = placeNew("cow", "bull", corral, Ogre::Vector2(2.5f, -1.0f));
        cow->getTraits()->level = 2;
        cow->getTraits()->fitCp = 4;
        placeNew("sheep", "white", corral, Ogre::Vector2(-2.0f, 2.0f));
        std::ofstream(corpus + "/valid_two") << saveManager<boost::archive::text_oarchive>(*mpManager);
    }
    struct Seed
    {
        const char* file;
        int records;         ///< loaded; -1 for a refusal
        const char* refusal; ///< the start of the refusal's text
    };
    const Seed seeds[] = {
        {"valid_two", 2, ""},
        {"version0", 1, ""},
        {"bad_level", -1, "Bad animal traits: level 9 of hen"},
        {"huge_count", -1, "Bad saved animals: a list of 4000000000 items, more than any saved list holds"},
        {"count_past_end", -1, "Bad saved animals: a list of 1000 items, more than the "},
        {"huge_species", -1, "Bad saved animals: a text of 4000000000 characters, longer than any saved text"},
        {"later_version", -1, "Bad animal traits: unknown version 7"},
        {"no_rotation", -1, "Bad animal traits: orientation of hen"},
        {"no_species", -1, "Bad animal traits: no species"},
        // A text archive's stream reads no "nan": the list is refused before the record's checks.
        {"not_a_number", -1, "Bad saved animals: input stream error"},
        {"truncated", -1, "Bad saved animals: "},
    };
    for (const Seed& seed : seeds)
    {
        SCOPED_TRACE(seed.file);
        std::ifstream file(corpus + "/" + seed.file, std::ios::binary);
        ASSERT_TRUE(file.good());
        std::ostringstream text;
        text << file.rdbuf();
        startManager();
        std::string refusal;
        try
        {
            loadManager<Game::CheckedTextIArchive>(*mpManager, text.str());
        }
        catch (const QOR::Exception& e)
        {
            refusal = e.what();
        }
        if (seed.records < 0)
        {
            EXPECT_EQ(refusal.rfind(seed.refusal, 0), 0u) << refusal;
            EXPECT_TRUE(mpManager->getLoadedTraits().empty());
        }
        else
        {
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(mpManager->getLoadedTraits().size(), static_cast<std::size_t>(seed.records));
        }
    }
}

} // namespace
