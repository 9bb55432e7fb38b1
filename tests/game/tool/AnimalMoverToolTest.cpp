// The animal mover on corrals of the bundled farm, without a window: which
// corral takes the first held animal, the tenth pick that full hands refuse,
// a drop onto a free point of the yard, the held animals going home when
// the tool is left, and its panel's cells on the game's own layout.

#include "game/animal/Animal.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/Corral.h"
#include "game/content/TileContentCommon.h"
#include "game/core/Input.h"
#include "game/core/Language.h"
#include "game/play/ToolModeType.h"
#include "game/terrain/Dummy.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "game/tool/AnimalMoverTool.h"
#include "game/tool/MoverToolWidget.h"
#include "game/tool/View.h"
#include "game/ui/Interface.h"
#include "gui/Element.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/TextUtils.h"
#include "tests/game/animal/CorralFarm.h"
#include "tests/game/play/ExecutorFixture.h"
#include "tests/game/tool/ViewFixture.h"
#include "tests/game/ui/HudLayout.h"

#include <OgreSceneManager.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Game::Animal;
using Game::AnimalMoverTool;
using Game::Corral;

/// Writes down what the tool tells its listeners.
class MoverRecorder : public Game::AnimalMoverToolListener
{
public:
    void onAnimalPicked(Animal* animal) override { picked.push_back(animal); }
    void onAnimalPlaced(Animal* animal) override { placed.push_back(animal); }

    std::vector<Animal*> picked;
    std::vector<Animal*> placed;
};

/** Corrals of two tiles (three cows or six sheep each) on the bundled farm,
    with the in-game interface over the farm's scene and the mover
    registered with it. */
class AnimalMoverOnAFarm : public AnimalTest::CorralFarm
{
protected:
    void SetUp() override
    {
        CorralFarm::SetUp();
        if (HasFatalFailure())
            return;
        language.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
        language.setLanguage("EN-UK");
        TextUtils::setLanguage(&language);
        layer = UiTest::BundledLayer::mainInterface(mScene, &language);
        panel = layer->bind(new Game::MoverToolWidget(), "pnl_moveicons1");
        view = new Game::View(mScene);
        view->setCamera(mScene->createCamera("MoverCamera"));
        ui.reset(new Game::Interface(layer->gui.get(), std::unique_ptr<Game::InterfaceView>(view), &input));
        ui->setCursor(std::unique_ptr<VelGui::Cursor>(new ViewTest::CursorDouble));
        ui->registerTool(std::unique_ptr<Game::ToolMode>(mover = new AnimalMoverTool(view)));
        mover->addListener(&heard);
    }
    void TearDown() override
    {
        // Leaving the tool sends what it holds home, as leaving play does; then the animals go with their
        // yards before the interface they were picked through.
        if (ui)
            ui->setToolMode(Game::TM_NULL, 0, nullptr, nullptr);
        manager.reset();
        releaseAnimals();
        ui.reset();
        layer.reset();
        TextUtils::setLanguage(nullptr);
        CorralFarm::TearDown();
    }

    /// The first two free tiles side by side (along a row or a column) of any field set, or none.
    std::vector<Game::Tile*> freePair() const
    {
        for (Game::FieldSet* set : mpTerrain->getFieldSets())
            for (Game::Tile* tile : set->getTiles())
                for (Game::Tile* beside : set->getTiles())
                    if (((beside->getX() == tile->getX() + 1 && beside->getY() == tile->getY()) ||
                         (beside->getX() == tile->getX() && beside->getY() == tile->getY() + 1)) &&
                        !tile->getPlan() && !beside->getPlan() && tile->getContentType() != Game::TC_WILD &&
                        beside->getContentType() != Game::TC_WILD)
                        return {tile, beside};
        return {};
    }

    /// A corral of two free tiles, standing or still to be built, holding the animals of the types.
    Corral& corral(const std::vector<std::string>& types, bool standing = true)
    {
        const std::vector<Game::Tile*> pair = freePair();
        EXPECT_EQ(pair.size(), 2u) << "no two free tiles side by side left";
        std::vector<Game::TileContentPlan*> made = manager->createPlans(pair, Game::TC_CORRAL, nullptr, standing);
        EXPECT_EQ(made.size(), 1u);
        Corral& home = dynamic_cast<Corral&>(*made.front()->getContent());
        for (const std::string& type : types)
            buy(home, type);
        return home;
    }

    static bool standsIn(const Animal* animal, const Corral& home)
    {
        return animal->getYard() && animal->getYard()->getHome() == &home && animal->isVisible();
    }

    Game::Input input;
    Game::Language language;
    std::unique_ptr<UiTest::BundledLayer> layer; ///< the main layout with the mover's panel bound
    Game::MoverToolWidget* panel = nullptr;
    Game::View* view = nullptr;
    std::unique_ptr<Game::Interface> ui;
    AnimalMoverTool* mover = nullptr;
    MoverRecorder heard;
};

/// What the hint over an animal reads when a pick is refused for the reason.
std::string refusedPick(const std::string& reason)
{
    return TextUtils::translateWithValues("hint/animalmove/pickdisabled",
                                          {{"$PARAM", TextUtils::translate("hint/animalmove/pickdisabled/" + reason)}});
}

TEST_F(AnimalMoverOnAFarm, TheFirstHeldAnimalGoesOnlyIntoABuiltCorralWithRoomThatKeepsItsKindAndOneMale)
{
    Corral& cows = corral({"cow_brown", "cow_brown"});
    Corral& full = corral({"cow_brown", "cow_brown", "cow_brown"});
    Corral& sheep = corral({"sheep_white", "sheep_white"});
    Corral& rams = corral({"sheep_ram", "sheep_ram"});
    Corral& unbuilt = corral({}, false);
    Corral& herd = corral({"cow_spotted", "cow_bull"});
    // In hand: the herd's cow and bull (their corral is left empty), a ewe and a ram.
    ui->setToolMode(Game::TM_ANIMAL_MOVER, 0, nullptr, nullptr);
    const std::vector<Animal*> pair = herdOf(herd);
    ASSERT_EQ(pair.size(), 2u);
    Animal* cow = pair[0]->getTraits()->sex ? pair[1] : pair[0];
    Animal* bull = pair[0]->getTraits()->sex ? pair[0] : pair[1];
    Animal* ewe = herdOf(sheep).front();
    Animal* ram = herdOf(rams).front();
    for (Animal* animal : {cow, bull, ewe, ram})
        ASSERT_TRUE(mover->tryPick(animal));
    ASSERT_TRUE(bull->getTraits()->sex && !cow->getTraits()->sex && ram->getTraits()->sex && !ewe->getTraits()->sex);

    struct Case
    {
        const char* name;
        const Corral* into;
        const Animal* held;
        AnimalMoverTool::DropRefusal expected;
    };
    const Case cases[] = {
        {"a cow into cows with room", &cows, cow, AnimalMoverTool::DR_NONE},
        {"a bull into cows without a male", &cows, bull, AnimalMoverTool::DR_NONE},
        {"a ewe beside a ram", &rams, ewe, AnimalMoverTool::DR_NONE},
        {"a ram beside ewes", &sheep, ram, AnimalMoverTool::DR_NONE},
        {"a ram beside another ram", &rams, ram, AnimalMoverTool::DR_SECOND_MALE},
        {"a cow into sheep", &sheep, cow, AnimalMoverTool::DR_OTHER_KIND},
        {"a ram into cows", &cows, ram, AnimalMoverTool::DR_OTHER_KIND},
        {"a cow into a full corral", &full, cow, AnimalMoverTool::DR_FULL},
        {"a ram into a full corral of cows: no room comes first", &full, ram, AnimalMoverTool::DR_FULL},
        {"any kind into an emptied corral", &herd, ram, AnimalMoverTool::DR_NONE},
        {"a corral still to be built", &unbuilt, cow, AnimalMoverTool::DR_NOT_A_CORRAL},
        {"no corral", nullptr, cow, AnimalMoverTool::DR_NOT_A_CORRAL},
        {"empty hands", &cows, nullptr, AnimalMoverTool::DR_NOTHING_HELD},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnimalMoverTool::whyNotDrop(c.into, c.held), c.expected) << c.name;

    // The hint over a corral names each reason the player can mend, and says nothing off a corral.
    const auto refused = [](const std::string& reason) {
        return TextUtils::translateWithValues(
            "hint/animalmove/dropdisabled",
            {{"$PARAM", TextUtils::translate("hint/animalmove/dropdisabled/" + reason)}});
    };
    struct Hint
    {
        const Corral* over;
        const Animal* held;
        std::string expected;
    };
    const Hint hints[] = {
        {&cows, cow, TextUtils::translate("hint/animalmove/drop")},
        {&full, cow, refused("full")},
        {&sheep, cow, refused("samekind")},
        {&rams, ram, refused("onemale")},
        {&unbuilt, cow, ""},
        {nullptr, cow, ""},
        {&cows, nullptr, ""},
    };
    for (const Hint& hint : hints)
        EXPECT_EQ(AnimalMoverTool::dropHintText(hint.over, hint.held), hint.expected);
    EXPECT_FALSE(hints[0].expected.empty());
    EXPECT_NE(refused("full"), refused("samekind"));
}

TEST_F(AnimalMoverOnAFarm, ATenthPickIsRefusedBeforeAnyoneHearsOfItAndTheAnimalStaysInItsYard)
{
    std::vector<Animal*> cows;
    for (int y = 0; y < 4; ++y)
        for (Animal* animal : herdOf(corral({"cow_brown", "cow_brown", "cow_brown"})))
            cows.push_back(animal);
    ASSERT_EQ(cows.size(), 12u);
    ui->setToolMode(Game::TM_ANIMAL_MOVER, 0, nullptr, nullptr);
    // One that a worker holds is not taken, and the hint over it says so.
    Animal* tended = cows.back();
    tended->setLocked(true);
    mover->onEntityEnter(tended->getActiveEntity());
    EXPECT_EQ(mover->getAnimalHint().getText(), refusedPick("working"));
    EXPECT_FALSE(mover->tryPick(tended));
    EXPECT_TRUE(tended->getYard() && tended->isVisible());
    tended->setLocked(false);
    mover->onEntityEnter(tended->getActiveEntity());
    EXPECT_EQ(mover->getAnimalHint().getText(), TextUtils::translate("hint/animalmove/pick"));
    for (int i = 0; i < AnimalMoverTool::kMaxHeld; ++i)
        ASSERT_TRUE(mover->tryPick(cows[static_cast<size_t>(i)])) << "pick " << i + 1;
    Animal* tenth = cows[AnimalMoverTool::kMaxHeld];
    Game::AnimalYard* yard = tenth->getYard();
    ASSERT_NE(yard, nullptr);

    mover->onEntityEnter(tenth->getActiveEntity());
    EXPECT_EQ(mover->getAnimalHint().getText(), refusedPick("palletefull"));
    EXPECT_NE(refusedPick("palletefull"), refusedPick("working"));
    EXPECT_FALSE(mover->tryPick(tenth));
    EXPECT_EQ(mover->getHeldAnimalCount(), AnimalMoverTool::kMaxHeld);
    EXPECT_EQ(heard.picked.size(), static_cast<size_t>(AnimalMoverTool::kMaxHeld)) << "nobody hears of the tenth";
    EXPECT_EQ(tenth->getYard(), yard) << "the tenth stays in its yard";
    EXPECT_TRUE(tenth->isVisible());
    EXPECT_EQ(std::count(mover->getHeldAnimals().begin(), mover->getHeldAnimals().end(), tenth), 0);
    // A lifted animal cannot be picked a second time either.
    EXPECT_FALSE(mover->tryPick(cows[0]));
    EXPECT_EQ(heard.picked.size(), static_cast<size_t>(AnimalMoverTool::kMaxHeld));
}

TEST_F(AnimalMoverOnAFarm, ADropNeedsAFreePointOfTheYardAndLeavingTheToolSendsTheHeldAnimalsHome)
{
    Corral& home = corral({"cow_brown", "cow_spotted", "cow_brown"});
    Corral& target = corral({"cow_brown"});
    const std::vector<Animal*> herd = herdOf(home);
    ASSERT_EQ(herd.size(), 3u);
    ui->setToolMode(Game::TM_ANIMAL_MOVER, 0, nullptr, nullptr);
    ASSERT_TRUE(mover->tryPick(herd[0]));
    ASSERT_TRUE(mover->tryPick(herd[1]));
    const Ogre::Vector2 leftFrom = herd[1]->getPosition();
    EXPECT_FALSE(herd[0]->getYard()) << "a held animal belongs to no yard";
    EXPECT_EQ(mover->getHeldAnimalsPrice(), Game::getAnimalsPrice({herd[0], herd[1]}));

    // On the target's cow, or outside its fence: nothing happens.
    Animal* standing = herdOf(target).front();
    EXPECT_FALSE(mover->dropAt(&target, standing->getDummy()->getPosition()));
    EXPECT_FALSE(mover->dropAt(&target, Ogre::Vector2(-1000.0f, -1000.0f)));
    EXPECT_EQ(mover->getHeldAnimalCount(), 2);
    EXPECT_TRUE(heard.placed.empty());

    Ogre::Vector2 free;
    ASSERT_TRUE(Animal::findFreePosition(herd[0]->getRadius(), &free, target.getAnimalYard(), false));
    EXPECT_TRUE(mover->dropAt(&target, free));
    EXPECT_TRUE(standsIn(herd[0], target)) << "the first held goes first";
    EXPECT_LT(herd[0]->getPosition().distance(free), 0.01f);
    EXPECT_EQ(heard.placed, std::vector<Animal*>{herd[0]});
    EXPECT_EQ(mover->getHeldAnimals(), std::vector<Animal*>{herd[1]});
    EXPECT_EQ(ui->getActiveToolType(), Game::TM_ANIMAL_MOVER) << "an animal is still in hand";

    // Leaving the tool by any switch puts the one in hand back where it was lifted.
    ui->setToolMode(Game::TM_NULL, 0, nullptr, nullptr);
    EXPECT_EQ(mover->getHeldAnimalCount(), 0);
    EXPECT_TRUE(standsIn(herd[1], home));
    EXPECT_LT(herd[1]->getPosition().distance(leftFrom), 0.01f);
    EXPECT_EQ(home.getAnimalCount(), 2);
    EXPECT_EQ(target.getAnimalCount(), 2);
}

/// The manager's place in the tool switch: the mover goes back to it.
class WaitingManager : public Game::ToolMode
{
public:
    int getType() const override { return Game::TM_MANAGER; }
};

TEST_F(AnimalMoverOnAFarm, EscapeLeavesWithEmptyHandsButWithAnimalsInHandOpensTheMenu)
{
    ui->registerTool(std::unique_ptr<Game::ToolMode>(new WaitingManager));
    auto* windows = new PlayTest::RecordingWindows;
    ui->setUIActivityFactory(std::unique_ptr<Game::UIActivityFactory>(windows));
    Corral& home = corral({"cow_brown"});
    Animal* cow = herdOf(home).front();
    struct Case
    {
        const char* what;
        bool holding;
        int toolAfter;
        std::vector<std::string> windowsOpened;
    };
    const Case cases[] = {
        {"a cow in hand", true, Game::TM_ANIMAL_MOVER, {"ingameMenu"}},
        {"empty hands", false, Game::TM_MANAGER, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ui->setToolMode(Game::TM_ANIMAL_MOVER, 0, nullptr, nullptr);
        if (c.holding)
        {
            ASSERT_TRUE(mover->tryPick(cow));
        }
        windows->calls.clear();
        EXPECT_EQ(mover->onKeyPressed(OIS::KC_ESCAPE), !c.holding) << "the key used";
        EXPECT_EQ(ui->getActiveToolType(), c.toolAfter);
        // The same key through the interface: unused by the tool, it opens the in-game menu.
        if (ui->getActiveToolType() == Game::TM_ANIMAL_MOVER)
        {
            ui->keyPressed(OIS::KeyEvent(nullptr, OIS::KC_ESCAPE, 0));
            EXPECT_EQ(ui->getActiveToolType(), Game::TM_ANIMAL_MOVER);
            EXPECT_EQ(mover->getHeldAnimals(), std::vector<Animal*>{cow}) << "the cow stays in hand";
        }
        EXPECT_EQ(windows->calls, c.windowsOpened);
        ui->setToolMode(Game::TM_NULL, 0, nullptr, nullptr);
        EXPECT_TRUE(standsIn(cow, home));
    }
}

TEST_F(AnimalMoverOnAFarm, ThePanelDrawsTheAnimalsInHandAsItOpensAndMovesThemUpAsEachIsPutDown)
{
    Animal* cow = herdOf(corral({"cow_brown"})).front();
    Animal* sheep = herdOf(corral({"sheep_white"})).front();
    Animal* horse = herdOf(corral({"horse_bay"})).front();
    Corral& target = corral({"cow_spotted"});
    const auto cell = [this](int index) {
        return VelGui::toPictureElement(layer->element("mov_ico" + std::to_string(index + 1)));
    };
    const auto codes = [this]() {
        std::vector<int> all;
        for (int index = 0; index < Game::MoverToolWidget::kCells; ++index)
            all.push_back(panel->getCellCode(index));
        return all;
    };
    const auto closePicture = [this]() {
        return VelGui::toPictureElement(layer->element("btn_movclose_img"))->getPicture();
    };

    // Two already in hand as the panel opens: it shows them.
    ASSERT_TRUE(mover->tryPick(cow));
    ASSERT_TRUE(mover->tryPick(sheep));
    ui->setToolMode(Game::TM_ANIMAL_MOVER, 0, nullptr, nullptr);
    ASSERT_TRUE(panel->isShown());
    EXPECT_EQ(codes(), (std::vector<int>{1, 2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(cell(0)->isVisible() && cell(1)->isVisible());
    EXPECT_FALSE(cell(2)->isVisible());
    EXPECT_EQ(cell(1)->getPicture(), "interface_icon_animal_sheep1");
    EXPECT_EQ(closePicture(), "interface_topicon_ico_sell");

    // A third lifted takes the next cell with its own icon.
    ASSERT_TRUE(mover->tryPick(horse));
    EXPECT_EQ(codes(), (std::vector<int>{1, 2, 3, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(cell(2)->isVisible());
    EXPECT_EQ(cell(2)->getPicture(), Game::TileContentCommon::getIconNameByItemName("horse_bay"));

    // The cow goes into the corral: the sheep and the horse move up, the third cell empties.
    Ogre::Vector2 free;
    ASSERT_TRUE(Animal::findFreePosition(cow->getRadius(), &free, target.getAnimalYard(), false));
    ASSERT_TRUE(mover->dropAt(&target, free));
    EXPECT_EQ(codes(), (std::vector<int>{2, 3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cell(0)->getPicture(), "interface_icon_animal_sheep1");
    EXPECT_EQ(cell(1)->getPicture(), Game::TileContentCommon::getIconNameByItemName("horse_bay"));
    EXPECT_FALSE(cell(2)->isVisible());

    // Leaving the tool closes the panel; the two in hand went home with it.
    ui->setToolMode(Game::TM_NULL, 0, nullptr, nullptr);
    EXPECT_FALSE(panel->isShown());
    EXPECT_TRUE(sheep->getYard() && horse->getYard());
}

} // namespace
