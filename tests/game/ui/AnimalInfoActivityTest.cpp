// The animal window's view-model over corral animals of the bundled farm:
// which status line it shows when several hold at once.

#include "game/animal/Animal.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/Corral.h"
#include "game/ui/AnimalInfoActivity.h"
#include "game/ui/SelectionTool.h"
#include "game/work/Workplace.h"
#include "gui/TextUtils.h"
#include "tests/game/ui/CatalogFarm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

/// The manager tool as the animal window reads it: one animal selected.
class AnimalSelection : public Game::SelectionTool
{
public:
    Game::Worker* getSelectedWorker() const override { return nullptr; }
    Game::CharacterTraits* getSelectedWorkerTraits() const override { return nullptr; }
    bool selectWorker(Game::Worker*, bool, bool) override { return false; }
    void focusSelectedWorker() override {}
    // Reads the same public field that selectAnimal writes, so a test can change the selection by
    // plain assignment.
    Game::Animal* getSelectedAnimal() const override { return animal; }
    void selectAnimal(Game::Animal* a) override { animal = a; }
    void focusSelectedAnimal() override {}
    void startMovingSelectedAnimal() override {}
    bool orderToWorkplace(Game::Worker*, Game::Workplace*) override { return false; }

    // Not owned; null until a test selects an animal.
    Game::Animal* animal = nullptr;
};

class AnimalInfoActivityTest : public UiTest::CatalogFarm
{
};

// Each case puts one animal into a combination of corral, level and waiting job, then compares the
// text the view-model gives. The conditions overlap, so the expected text shows which one wins.
TEST_F(AnimalInfoActivityTest, TheStatusSaysSellFirstThenAFullCorralThenAContentAnimal)
{
    // Three cows fill a corral of two tiles; one leaves room.
    Game::TileContent& fullCorral = plan(Game::TC_CORRAL, "", true);
    addAnimals(fullCorral, {"cow_brown", "cow_brown", "cow_brown"});
    Game::TileContent& roomyCorral = plan(Game::TC_CORRAL, "", true);
    addAnimals(roomyCorral, {"cow_brown"});
    // The table relies on these two states. The reference cast throws if the planned content is no
    // corral, so a wrong setup cannot pass unnoticed.
    ASSERT_TRUE(dynamic_cast<Game::Corral&>(fullCorral).isFull());
    ASSERT_FALSE(dynamic_cast<Game::Corral&>(roomyCorral).isFull());

    struct Case
    {
        const char* what;
        bool full;
        int level;
        bool tended; ///< a job of tending waits at the animal
        std::string status;
    };
    // Looked up by key, so the cases do not depend on the wording of the texts.
    const std::string sell = TextUtils::translate("win/animalinfo/status/sell");
    const std::string fullCorralText = TextUtils::translate("win/animalinfo/status/fullcorral");
    const std::string happy = TextUtils::translate("win/animalinfo/status/happy");
    const int top = Game::AnimalTraits::kMaxLevel;
    // The first two cases differ only in level: at top the sell text beats the full corral, at top
    // - 1 the corral's text shows. The last two differ only in the job, which turns the content
    // text into an empty one.
    const Case cases[] = {
        {"grown in a full corral", true, top, false, sell},
        {"growing in a full corral", true, top - 1, false, fullCorralText},
        {"growing in a full corral, tended", true, top - 1, true, fullCorralText},
        {"grown with room, tended", false, top, true, sell},
        {"growing with room", false, top - 1, false, happy},
        {"growing with room, tended", false, top - 1, true, ""},
    };
    // Declared before the view-model that is given its address, so it is destroyed after it.
    AnimalSelection tool;
    Game::AnimalInfoActivity info(&tool, farm().getAnimalManager());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tool.animal = animalsOf(c.full ? fullCorral : roomyCorral).front();
        ASSERT_NE(tool.animal->getTraits(), nullptr);
        // Cases with the same corral share its front animal, so level and job are set afresh each
        // time.
        tool.animal->getTraits()->level = c.level;
        Game::AnimalWork* work = tool.animal->getAnimalWork();
        ASSERT_NE(work, nullptr);
        // A job outlives its case: the fourth leaves one on the roomy corral's animal, and the
        // fifth must remove it before expecting the content text.
        if (c.tended)
            work->ensureJob();
        else if (work->hasJob())
            work->getWorkplace()->removeJob();
        ASSERT_EQ(work->hasJob(), c.tended);
        EXPECT_EQ(info.getStatusText(), c.status);
    }
}

} // namespace
