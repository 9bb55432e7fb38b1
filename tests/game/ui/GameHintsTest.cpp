// The hints of the hovered world things: when their providers ask for a
// redraw, what the effects list holds, and how the bubbles draw them.

#include "game/ui/HintBubbles.h"
#include "game/ui/HintProviders.h"

#include "game/animal/AnimalTraits.h"
#include "game/content/Patch.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/GameplayHub.h"
#include "game/core/Language.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameEnums.h"
#include "game/entity/CharacterTraits.h"
#include "game/ui/JobHint.h"
#include "game/ui/JobLogActivity.h"
#include "game/ui/TileContentInfoActivity.h"
#include "game/work/Job.h"
#include "game/work/Workplace.h"
#include "gui/Element.h"
#include "gui/OgPane.h"
#include "gui/TextUtils.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/game/ui/CatalogFarm.h"
#include "tests/game/ui/HudLayout.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Game;

namespace
{

/// The bundled language over the rule tables, as the game reads both.
class GameHints : public EntityTest::TraitsFixture
{
protected:
    // The language must be loaded before one of its languages is chosen. TextUtils then keeps a
    // pointer to this fixture's member, through which the hints translate their texts.
    void SetUp() override
    {
        TraitsFixture::SetUp();
        mLanguage.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
        mLanguage.setLanguage("EN-UK");
        TextUtils::setLanguage(&mLanguage);
    }
    // The pointer is withdrawn first, since mLanguage dies with the fixture and later tests in the
    // same process would otherwise translate through a dangling pointer.
    void TearDown() override
    {
        TextUtils::setLanguage(nullptr);
        TraitsFixture::TearDown();
    }

    /// An adult whose fatigue has reached the level.
    static void tireTo(CharacterTraits& traits, int level)
    {
        // The bound keeps a level that cannot be reached from hanging the test: the loop ends and
        // the check below fails instead. Level 0 adds no fatigue at all.
        for (int i = 0; i < 100000 && traits.getFatigueLevel() < level; ++i)
            traits.addFatigue(1.0f);
        ASSERT_EQ(traits.getFatigueLevel(), level);
    }

    Language mLanguage;
};

/// Whether the provider asked for a redraw this frame; the flag is cleared as the hint manager does.
bool redraws(VelGui::HintProvider& hint)
{
    // The flag is read before it is cleared, so two calls in a row tell a single change from a
    // lasting one. A provider that remembers what it saw in update answers true, then false.
    hint.update();
    const bool changed = hint.isChanged();
    hint.setChanged(false);
    return changed;
}

// Both providers compare with the value they saw last, and update itself stores the new one.
// Nothing has to draw in between, unlike with the tile-content hint further down.
TEST_F(GameHints, AnimalAndWorkerRedrawOnlyWhenWhatTheyShowChanged)
{
    AnimalTraits animal("cow_brown");
    AnimalInfoHint animalHint;
    animalHint.setAnimalTraits(&animal);
    const struct
    {
        int level;
        // The rows run in order on one hint, so each depends on the row before. Stage 0 is what a
        // new hint starts from and asks for nothing; 2 asks once and then rests; 3 asks again, and
        // so does the fall back to 0.
        bool redraw;
    } stages[] = {{0, false}, {0, false}, {2, true}, {2, false}, {2, false}, {3, true}, {0, true}};
    for (const auto& stage : stages)
    {
        animal.level = stage.level;
        EXPECT_EQ(redraws(animalHint), stage.redraw) << "growth stage " << stage.level;
        EXPECT_EQ(animalHint.getLastValue(), stage.level);
    }

    CharacterTraits worker;
    worker.setAgeGroup(A_ADULT);
    worker.updateAgeGroup();
    WorkerHint workerHint;
    workerHint.setTraits(&worker);
    // A worker with no fatigue or hunger matches the values a new hint starts with, so even the
    // first update asks for nothing.
    EXPECT_FALSE(redraws(workerHint)) << "rested and fed, as last shown";
    worker.setHunger(2);
    EXPECT_TRUE(redraws(workerHint));
    EXPECT_FALSE(redraws(workerHint));
    // Fatigue is watched apart from hunger: the hunger does not move here, and the redraw comes
    // from the new fatigue level alone.
    tireTo(worker, 1);
    EXPECT_TRUE(redraws(workerHint));
    worker.setHunger(2);
    EXPECT_FALSE(redraws(workerHint)) << "the same hunger set again";

    // Updating without a target is a programming error that asserts. The second argument is text
    // expected in the assertion, here the name of the unset pointer.
    AnimalInfoHint unset;
    EXPECT_ASSERTION(unset.update(), "mpAnimalTraits");
    WorkerHint noTraits;
    EXPECT_ASSERTION(noTraits.update(), "mpCharacterTraits");
}

TEST_F(GameHints, EffectsListTheEnvironmentFatigueHungerStarvingAndMoraleModifiersInOrder)
{
    typedef std::vector<std::pair<std::string, int>> Effects;
    const struct
    {
        const char* name;
        int environment;
        int fatigue; ///< level
        int hunger;
        // How often the character grows older with nobody feeding him. One such season gives "Went
        // hungry" at -1, three give "Starving" at -2.
        int hungrySeasons;
        // Whether the three modifiers below are added; they are two on morale and one on strength.
        bool modifiers;
        // Order counts, as the lists are compared whole. For "every kind", environment 2 gives +2,
        // fatigue level 2 gives -1, hunger 4 gives -2 and one hungry season -1, followed by the
        // morale modifiers in the order they were added. Fatigue 1 and hunger 1 are too small to
        // be listed.
        Effects expected;
    } cases[] = {
        {"nothing", 0, 0, 0, 0, false, {}},
        {"small ones are none", 0, 1, 1, 0, false, {}},
        {"every kind",
         2,
         2,
         4,
         1,
         true,
         {{"A lovely farm", 2},
          {"Tired", -1},
          {"Hungry", -2},
          {"Went hungry", -1},
          {"A tasty meal", 2},
          {"A decent meal", -1}}},
        {"a poor environment is not listed",
         -2,
         6,
         6,
         3,
         false,
         {{"Exhausted", -3}, {"Very hungry", -3}, {"Starving", -2}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CharacterTraits traits;
        traits.setAgeGroup(A_ADULT);
        traits.updateAgeGroup();
        // A season older first: it rests and feeds him anew.
        for (int i = 0; i < c.hungrySeasons; ++i)
            traits.growOlder();
        // Environment, fatigue and hunger are set after the seasons have passed, because growing
        // older would overwrite the last two.
        traits.setEnvironmentMorale(c.environment);
        tireTo(traits, c.fatigue);
        traits.setHunger(c.hunger);
        if (c.modifiers)
        {
            traits.addModifier(new TraitModifier(CA_MORALE, 2, "hint/morale/food2"));
            // Must not appear in the list: it changes strength, and the hint tells about morale.
            // It stands between the two morale modifiers, so a filter that merely stopped at the
            // first other kind would lose the last one.
            traits.addModifier(new TraitModifier(CA_STRENGTH, 1, "hint/morale/food3"));
            traits.addModifier(new TraitModifier(CA_MORALE, -1, "hint/morale/food1"));
        }
        EffectsHint hint;
        hint.setTraits(&traits);
        EffectsHint::EffectList effects;
        hint.fillEffects(effects);
        EXPECT_EQ(effects, c.expected);
    }
    // As with the other providers, a missing target asserts instead of giving an empty list, which
    // would look like a character without any effects.
    EffectsHint unset;
    EffectsHint::EffectList effects;
    EXPECT_ASSERTION(unset.fillEffects(effects), "mpTraits");
}

// ---------------------------------------------------------------- the bubbles

using GuiTest::anim;
using GuiTest::node;
using GuiTest::pane;
using GuiTest::picture;

/// User data on the interface's main atlas, whose pictures the bubbles show.
std::string mainAtlasData(const std::string& entries)
{
    // The atlas and the other entries must share one userData block, so callers pass their
    // animations in here instead of appending a block of their own.
    return "<userData><entry key=\"atlas\">interface_main.dds</entry>" + entries + "</userData>";
}

std::string rootPane(const std::string& name)
{
    // Bubbles show and hide by animation like the windows do, so the root brings a_show on 0 to 10
    // and a_hide on 10 to 20.
    return pane("Picture", name, 200, 100, 0, 0,
                picture("interface_bubble_hint") + mainAtlasData(anim("a_show", "0 10 1") + anim("a_hide", "10 20 1")));
}
std::string textPane(const std::string& name)
{
    return pane("TextBox", name, 100, 20); // no font: the texts are read back, not drawn
}
std::string iconPane(const std::string& name)
{
    // Every icon starts out with the same star. Where a test reads back another picture, the
    // bubble must have set it.
    return pane("Picture", name, 20, 20, 0, 0, picture("interface_icon_star_3") + mainAtlasData(""));
}

/// The tile-content family's nine icons, row by row, then its bar and the bar's frame.
const std::vector<std::string> kFamilyIcons = {
    "con_tchint_top1", "con_tchint_top2", "con_tchint_top3", "con_tchint_cen1",  "con_tchint_cen2", "con_tchint_cen3",
    "con_tchint_bot1", "con_tchint_bot2", "con_tchint_bot3", "con_tcinfo_botp1", "con_tcinfo_botp2"};

/// A provider of the effects as given.
class GivenEffects : public EffectsHint
{
public:
    explicit GivenEffects(EffectList effects) : mEffects(std::move(effects)) {}
    // Replaces the list and does not look at any traits, so the bubble can be tested without a
    // character; the base class would assert as long as no traits were set.
    void fillEffects(EffectList& effects) const override { effects = mEffects; }

private:
    EffectList mEffects;
};

/// Bubbles over layers of the interface's main atlas, with the bundled language.
class GameHintBubbles : public GuiTest::GuiFixture
{
protected:
    // The atlases are located after the GUI fixture is up and before any test builds a layer that
    // names one of them.
    void SetUp() override
    {
        GuiFixture::SetUp();
        OrvalenTest::findInterfaceAtlases();
        mLanguage.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
        mLanguage.setLanguage("EN-UK");
        TextUtils::setLanguage(&mLanguage);
    }
    // Withdraws the pointer to mLanguage while the member still exists, for the same reason as in
    // the fixture above.
    void TearDown() override
    {
        TextUtils::setLanguage(nullptr);
        GuiFixture::TearDown();
    }
    // Makes a new layer for each call. Two bubbles with the same root name, as the family test
    // binds them, therefore live in separate trees and do not find each other's elements.
    VelGui::OgLayer* buildOnMainAtlas(const std::string& text)
    {
        VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(mPlatform->newLayer());
        layer->setAtlases({"interface_main.dds"});
        VelGui::RlytBuilder builder(mPlatform.get(), nullptr);
        builder.setLayer(layer);
        builder.build(VelGui::parseLayout(text, "bubble.ui"), "bubble.ui");
        // Fills the layer's render queue once, so the layout has gone through a drawing pass
        // before a bubble is bound to it.
        layer->fillQueue(nullptr);
        return layer;
    }

    /// The bubble bound to its root in a layout of its elements; owned by the platform's hint manager.
    template <class Bubble>
    Bubble* bind(const std::string& root, const std::vector<std::string>& texts, const std::vector<std::string>& icons)
    {
        std::string panes = rootPane(root);
        std::string children;
        for (const std::string& text : texts)
        {
            panes += textPane(text);
            children += node(text);
        }
        for (const std::string& icon : icons)
        {
            panes += iconPane(icon);
            children += node(icon);
        }
        VelGui::OgLayer* layer = buildOnMainAtlas(GuiTest::layout(panes, node(root, children)));
        Bubble* bubble = new Bubble();
        // Bound to its root before it is handed over. The bubble belongs to the hint manager from
        // then on, so the pointer returned is good until the platform is torn down and must not be
        // deleted.
        bubble->setRootElement(layer->getRoot()->findChild(root, true, false));
        mPlatform->getHintManager().addBubble(bubble);
        return bubble;
    }
    static std::string text(VelGui::HintBubble* bubble, const std::string& name)
    {
        // Searches the bubble's whole layer, not just the root's children. An unknown name is not
        // caught here, so it must be one of those given to bind.
        return VelGui::toTextElement(bubble->getRootElement()->findInLayer(name))->getText();
    }
    static VelGui::Element* element(VelGui::HintBubble* bubble, const std::string& name)
    {
        return bubble->getRootElement()->findInLayer(name);
    }

    Language mLanguage;
};

TEST_F(GameHintBubbles, EffectsShowFourRowsAndTheSumOfEveryEffect)
{
    EffectsHintBubble* bubble = bind<EffectsHintBubble>(
        "con_thought", {"con_thought_txt1", "con_thought_txt2", "con_thought_txt3", "con_thought_txt4"}, {});
    EXPECT_EQ(bubble->getName(), "hint_effects");
    const struct
    {
        const char* name;
        EffectsHint::EffectList effects;
        // Null stands for the case without effects, where the translated "none" text is expected
        // in place of rows.
        const char* labels;
        // Each row ends in a line break, the last one too. Values carry their sign, and zero is
        // written as "+0".
        const char* values;
        // Taken over all effects, not over the rows shown. In the last case the four rows add up
        // to -1, and the two that find no room bring -3 and -1, which makes -5.
        const char* sum;
    } cases[] = {
        // An empty bubble once held only the sum.
        {"none", {}, nullptr, "", "+0"},
        {"four, cancelling out", {{"a", 2}, {"b", -1}, {"c", 0}, {"d", -1}}, "a\nb\nc\nd\n", "+2\n-1\n+0\n-1\n", "+0"},
        {"six: four rows, every one summed",
         {{"a", 1}, {"b", -1}, {"c", -2}, {"d", 1}, {"e", -3}, {"f", -1}},
         "a\nb\nc\nd\n",
         "+1\n-1\n-2\n+1\n",
         "-5"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lives for one round, so the bubble is hidden at the end of the round, before the
        // provider it was shown with goes away.
        GivenEffects hint(c.effects);
        bubble->show(&hint);
        EXPECT_EQ(text(bubble, "con_thought_txt1"), c.labels ? c.labels : TextUtils::translate("hint/morale/none"));
        EXPECT_EQ(text(bubble, "con_thought_txt2"), c.values);
        EXPECT_EQ(text(bubble, "con_thought_txt4"), c.sum);
        bubble->hide();
    }
}

TEST_F(GameHintBubbles, TheFamilyDrawsAnimalsAndWorkersInTheirRowsAndRefusesAnotherKind)
{
    // The names come out in row order: indices 0 to 2 are the top row, 3 to 5 the centre and 6 to
    // 8 the bottom. The loops below rely on it when they add 3 or 6 to an index.
    std::vector<std::string> icons;
    for (const char* row : {"con_tchint_top", "con_tchint_cen", "con_tchint_bot"})
        for (int i = 1; i <= 3; ++i)
            icons.push_back(row + std::to_string(i));
    icons.push_back("con_tcinfo_botp1");
    icons.push_back("con_tcinfo_botp2");
    AnimalHintBubble* animalBubble =
        bind<AnimalHintBubble>("con_tchint", {"con_tchint_txt", "con_tcinfo_botp3"}, icons);
    AnimalTraits cow("cow_brown");
    // Grown to stage 3, which fills the centre row with the grade pictures 1 to 3.
    cow.level = 3;
    AnimalInfoHint animal;
    animal.setText("Brown cow");
    animal.setAnimalTraits(&cow);
    animalBubble->show(&animal);
    EXPECT_EQ(text(animalBubble, "con_tchint_txt"), "Brown cow");
    const char* grade[] = {"interface_icon_animalgrade_1", "interface_icon_animalgrade_2",
                           "interface_icon_animalgrade_3"};
    // An animal uses the centre row alone. The top and bottom rows belong to other kinds of the
    // family and must be hidden, as the layout itself has them visible.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(element(animalBubble, icons[i])->isVisible());
        EXPECT_TRUE(element(animalBubble, icons[3 + i])->isVisible());
        EXPECT_EQ(VelGui::toPictureElement(element(animalBubble, icons[3 + i]))->getPicture(), grade[i]);
        EXPECT_FALSE(element(animalBubble, icons[6 + i])->isVisible());
    }
    EXPECT_FALSE(element(animalBubble, "con_tcinfo_botp1")->isVisible());

    // A provider of an unrelated kind is a programming error: the bubble casts what it is given
    // and asserts when the cast does not fit.
    JobHint job;
    EXPECT_ASSERTION(animalBubble->show(&job), "p");

    // Uses the same element names as the animal's bubble but is bound in a layer of its own, so
    // the rows hidden above do not affect it.
    WorkerHintBubble* workerBubble =
        bind<WorkerHintBubble>("con_tchint", {"con_tchint_txt", "con_tcinfo_botp3"}, icons);
    CharacterTraits traits;
    // Hunger is set and fatigue left alone, so the top row has to show the rested picture three
    // times while the bottom row shows hunger pictures 1 to 3.
    traits.setHunger(3);
    WorkerHint worker;
    worker.setTexts("Tom", "Family");
    worker.setTraits(&traits);
    workerBubble->show(&worker);
    // The two texts given to setTexts share one element, the name first and a line break between
    // them.
    EXPECT_EQ(text(workerBubble, "con_tchint_txt"), "Tom\nFamily");
    const char* hunger[] = {"interface_icon_hunger_1", "interface_icon_hunger_2", "interface_icon_hunger_3"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(element(workerBubble, icons[i])->isVisible());
        EXPECT_EQ(VelGui::toPictureElement(element(workerBubble, icons[i]))->getPicture(), "interface_icon_fatigue_3")
            << "rested";
        EXPECT_FALSE(element(workerBubble, icons[3 + i])->isVisible());
        EXPECT_TRUE(element(workerBubble, icons[6 + i])->isVisible());
        EXPECT_EQ(VelGui::toPictureElement(element(workerBubble, icons[6 + i]))->getPicture(), hunger[i]);
    }
    EXPECT_FALSE(element(workerBubble, "con_tcinfo_botp1")->isVisible());
}

/// A rating of the land kinds as given.
class GivenFitness : public FitnessHint
{
public:
    // A fixed answer in place of a survey, so the bubble needs no farm. The map need not hold
    // every kind: key 3 is absent, and the bubble must still fill all its columns.
    std::map<int, int> getFitnessLevels() const override { return {{1, 3}, {2, 6}, {4, 1}}; }
};

TEST_F(GameHintBubbles, TheLandsFitnessShowsThreeLevelIconsPerKind)
{
    std::vector<std::string> icons;
    // Four columns of five rows make twenty elements, named by column letter and row, such as
    // con_fieldset_c1. The checks below read the first three rows of each column, which hold the
    // level icons.
    for (const char* column : {"c", "f", "o", "p"})
        for (int row = 1; row <= 5; ++row)
            icons.push_back(std::string("con_fieldset_") + column + std::to_string(row));
    FitnessHintBubble* bubble = bind<FitnessHintBubble>("con_fieldset", {}, icons);
    GivenFitness hint;
    bubble->show(&hint);
    const struct
    {
        const char* column;
        // Listed from row 1 to row 3. A level is told by three pictures together: the field
        // column, for example, has three different ones, while the corral column repeats one.
        const char* pictures[3];
    } columns[] = {
        {"c", {"interface_icon_corral3", "interface_icon_corral3", "interface_icon_corral3"}},
        {"f", {"interface_icon_field3", "interface_icon_field2", "interface_icon_field1"}},
        {"o", {"interface_icon_orchard2", "interface_icon_orchard1", "interface_icon_orchard1"}},
        {"p", {"interface_icon_patch1", "interface_icon_patch1", "interface_icon_patch1"}},
    };
    // Rows are numbered from 1 in the element names and from 0 in the expected pictures, hence the
    // row - 1.
    for (const auto& column : columns)
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(VelGui::toPictureElement(
                          element(bubble, std::string("con_fieldset_") + column.column + std::to_string(row)))
                          ->getPicture(),
                      column.pictures[row - 1])
                << column.column << row;
}

TEST_F(GameHintBubbles, AJobShowsItsOrderSkillAndStars)
{
    JobHintBubble* bubble =
        bind<JobHintBubble>("con_jobhint", {"con_jobhint_txt"},
                            {"con_jobhint_img", "con_jobhint_img1", "con_jobhint_img2", "con_jobhint_img3"});
    JobHint hint;
    hint.set("Plough the field", 2, 3);
    bubble->show(&hint);
    EXPECT_EQ(text(bubble, "con_jobhint_txt"), "Plough the field");
    EXPECT_EQ(VelGui::toPictureElement(element(bubble, "con_jobhint_img"))->getPicture(),
              "interface_characterinfo_skill3");
    // The stars are three separate pictures, not one repeated, so a bubble that gave all three
    // elements the same name would fail here.
    const char* stars[] = {"interface_icon_star_1", "interface_icon_star_2", "interface_icon_star_3"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(VelGui::toPictureElement(element(bubble, "con_jobhint_img" + std::to_string(i + 1)))->getPicture(),
                  stars[i]);
}

// ---------------------------------------------------------------- a content of the bundled farm

/// The bundled farm with contents planned on it, and a GUI over its scene for the bubble.
class HoveredContentHint : public UiTest::CatalogFarm
{
protected:
    // The farm brings up the scene that the platform is built on, so it has to come first. The
    // platform gets a named node of its own below the scene's root.
    void SetUp() override
    {
        CatalogFarm::SetUp();
        OrvalenTest::findInterfaceAtlases();
        mGui.reset(new VelGui::GuiPlatformOgre(OrvalenTest::dataDir() + "/", nullptr, mScene));
        mGui->setSceneNode(mScene->getRootSceneNode()->createChildSceneNode("HintGui"));
    }
    // The platform goes first, while the farm's scene, in which its node hangs, still exists.
    void TearDown() override
    {
        mGui.reset();
        CatalogFarm::TearDown();
    }

    /// The tile-content bubble bound to its elements on the interface's main atlas.
    TileContentHintBubble* bindBubble()
    {
        // Built by hand instead of through the bubble fixture's bind, because this fixture derives
        // from the farm and has its own platform.
        std::string panes = rootPane("con_tchint") + textPane("con_tchint_txt") + textPane("con_tcinfo_botp3");
        std::string children = node("con_tchint_txt") + node("con_tcinfo_botp3");
        for (const std::string& icon : kFamilyIcons)
        {
            panes += iconPane(icon);
            children += node(icon);
        }
        VelGui::OgLayer* layer = static_cast<VelGui::OgLayer*>(mGui->newLayer());
        layer->setAtlases({"interface_main.dds"});
        VelGui::RlytBuilder builder(mGui.get(), nullptr);
        builder.setLayer(layer);
        builder.build(VelGui::parseLayout(GuiTest::layout(panes, node("con_tchint", children)), "tc.ui"), "tc.ui");
        layer->fillQueue(nullptr);
        TileContentHintBubble* bubble = new TileContentHintBubble();
        bubble->setRootElement(layer->getRoot()->findChild("con_tchint", true, false));
        // The hint manager takes the bubble over, so it lives as long as mGui and the tests do not
        // delete it.
        mGui->getHintManager().addBubble(bubble);
        return bubble;
    }

    std::unique_ptr<VelGui::GuiPlatformOgre> mGui;
};

TEST_F(HoveredContentHint, RedrawsWhenItsFitnessOrProgressMovedSinceTheBubbleReadThemAndKeepsOneViewModel)
{
    TileContent& wheat = plan(TC_FIELD, "wheat", true);
    TileContent& bare = plan(TC_FIELD, "", true);
    // The capacity is set first, then the present fitness within it: 4 of 5, as the bubble's reads
    // confirm below.
    wheat.initFitness(5);
    wheat.setFitness(4);
    TileContentHint hint;
    // Updating before any content is set asserts on the missing view-model, which setContent
    // makes.
    EXPECT_ASSERTION(hint.update(), "mpTileContentInfoActivity");
    hint.setContent(&farm(), &wheat);
    // Kept to compare later: pointing the hint at another content must reuse this view-model, not
    // make a new one.
    TileContentInfoActivity* made = hint.getActivity();
    EXPECT_TRUE(hint.hasFitness());
    EXPECT_TRUE(hint.hasProgress()) << "wheat grows";
    EXPECT_TRUE(redraws(hint)) << "nothing read yet";
    // Here update merely compares. What was shown last is stored by the take methods, which the
    // bubble calls as it draws, so a redraw that was asked for but not drawn is asked for again.
    EXPECT_TRUE(redraws(hint)) << "the last values change only as the bubble reads them";
    EXPECT_EQ(hint.takeFitness(), 4);
    EXPECT_EQ(hint.takeFitnessCapacity(), 5);
    // Progress and text have to be taken as well before the hint falls silent, since a change in
    // any of them asks for a redraw.
    hint.takeProgressPercent();
    hint.takeText();
    EXPECT_FALSE(redraws(hint));
    EXPECT_FALSE(redraws(hint));
    wheat.setFitness(2);
    EXPECT_TRUE(redraws(hint)) << "the soil got worse";
    hint.takeFitness();
    hint.takeProgressPercent();
    EXPECT_FALSE(redraws(hint));
    // The yield factor is what the progress is worked out from, so raising it by 0.2 moves the
    // percentage without touching the fitness or the text.
    wheat.getProperties()->mYieldFactor += 0.2f;
    EXPECT_TRUE(redraws(hint)) << "the crop came on";
    hint.takeProgressPercent();
    EXPECT_EQ(hint.getText(), "Wheat\n0 of 24 rows sown");
    // All 24 rows are sown now, so the text turns from the count into the kind and its crop.
    // Neither fitness nor progress has moved: the redraw comes from the text.
    wheat.getProperties()->mAmount = 24;
    EXPECT_TRUE(redraws(hint)) << "the sowing went on";
    EXPECT_EQ(hint.takeText(), "Field\nWheat");
    EXPECT_FALSE(redraws(hint));

    // Set ahead of the change of content on purpose: setContent must clear it, or the next content
    // would wrongly speak of a product.
    hint.setProduct(true);
    hint.setContent(&farm(), &bare);
    EXPECT_EQ(hint.getActivity(), made) << "the view-model is pointed at the new content";
    EXPECT_EQ(made->getTarget(), &bare);
    EXPECT_FALSE(hint.isProduct());
    EXPECT_FALSE(hint.hasProgress()) << "nothing sown";
    // Every spring clears the crops: a field or patch without one says so, other contents name their kind.
    EXPECT_EQ(hint.getText(), TextUtils::translate("plan/TC_FIELD") + "\n" + TextUtils::translate("hint/nocrop"));
    TileContent& patch = plan(TC_PATCH, "", true);
    TileContent& orchard = plan(TC_ORCHARD, "", true);
    hint.setContent(&farm(), &patch);
    EXPECT_EQ(hint.getText(), TextUtils::translate("plan/TC_PATCH") + "\n" + TextUtils::translate("hint/nocrop"));
    hint.setContent(&farm(), &orchard);
    EXPECT_EQ(hint.getText(), TextUtils::translate("plan/TC_ORCHARD"));
    // Takes effect on an orchard, whose text gains a second row, but not on the bare field further
    // down, where the missing crop has precedence.
    hint.setProduct(true);
    EXPECT_EQ(hint.getText(), TextUtils::translate("plan/TC_ORCHARD") + "\n" + TextUtils::translate("hint/product"));
    // Where a click would open the catalog on a bare field, its hint still says that the crop is chosen anew
    // every spring.
    hint.setContent(&farm(), &bare);
    hint.setProduct(true);
    EXPECT_EQ(hint.getText(), TextUtils::translate("plan/TC_FIELD") + "\n" + TextUtils::translate("hint/nocrop"));
}

TEST_F(HoveredContentHint, APartSownFieldOrPatchSaysHowMuchOfItsCropWasSownOrPlanted)
{
    // Year 2 sowed 5 of the field's 24 rows and its hint said "Wheat" alone: the small harvest came unexplained.
    const struct
    {
        TileContentType kind;
        const char* crop;
        // The amount written into the content's properties. The total it is measured against
        // depends on the crop: 24 for wheat and carrots, 16 for pumpkins.
        int sown;
        // A part sowing names the crop first and then the count, as in 7 of 24. Once the amount
        // reaches the total, the count goes and the kind stands above the crop: 15 of 16 pumpkins
        // still counts, 16 does not.
        const char* text;
    } cases[] = {
        {TC_FIELD, "wheat", 7, "Wheat\n7 of 24 rows sown"},
        {TC_FIELD, "wheat", 24, "Field\nWheat"},
        {TC_PATCH, "carrot", 1, "Carrot\n1 of 24 plants set"},
        {TC_PATCH, "pumpkin", 15, "Pumpkin\n15 of 16 plants set"},
        {TC_PATCH, "pumpkin", 16, "Vegetable patch\nPumpkin"},
    };
    TileContentHint hint;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.crop) + " " + std::to_string(c.sown));
        // A new content is planned for each case while the one hint is pointed at each in turn, so
        // no text may carry over from the case before.
        TileContent& content = plan(c.kind, c.crop, true);
        content.getProperties()->mAmount = c.sown;
        hint.setContent(&farm(), &content);
        EXPECT_EQ(hint.getText(), c.text);
    }
    // Other kinds with a choice say nothing of a sowing.
    TileContent& orchard = plan(TC_ORCHARD, "apple_red", true);
    hint.setContent(&farm(), &orchard);
    // Asked of the view-model directly: an orchard has a chosen item too, but its sowing text is
    // empty, so the hint has no count to show.
    EXPECT_EQ(hint.getActivity()->getSowingText(), "");
}

TEST_F(HoveredContentHint, AWeedyPatchSaysItsWeedingComesFirstAndItsEndSaysTheCropMayBeChosen)
{
    // The catalog refuses a crop while the spring's weeding is under way, and says only that work is under way.
    Patch& patch = static_cast<Patch&>(plan(TC_PATCH, "", true));
    // Makes the refusal further down meaningful: the season allows a crop, so it is the weeding
    // that stands in the way.
    ASSERT_TRUE(patch.acceptsProperties()) << "spring";
    patch.makeWeedy();
    Workplace* workplace = patch.getPlan()->getWorkplace();
    // A job is put in by hand if the workplace has none yet. The check that follows makes sure
    // that whichever job is there is the weeding.
    if (!workplace->getJob())
        workplace->setJob(new Job(W_WEED_PATCH));
    ASSERT_EQ(workplace->getJob()->getWorkType(), W_WEED_PATCH);
    EXPECT_FALSE(patch.canChangeProperties());
    TileContentHint hint;
    hint.setContent(&farm(), &patch);
    EXPECT_EQ(hint.getText(), "Vegetable patch\nA crop once weeded");

    // Created before the job is finished, because the log gathers what happens while it exists and
    // would miss an earlier end.
    JobLogActivity log(ui);
    workplace->getJob()->finish();
    ASSERT_EQ(log.getEventManager().getEvents().size(), 1u);
    EXPECT_EQ(log.getEventManager().getEvents().back().text, "Weeded: now choose a crop");
    // The workplace is stepped after its job has ended and before the patch is asked for its
    // choice; finishing the job alone is not what this check relies on.
    workplace->step();
    EXPECT_TRUE(patch.needsPropertiesChoice());
    // The hint was not pointed at the patch again. Its text is worked out from the content's
    // present state, so it follows the end of the weeding by itself.
    EXPECT_EQ(hint.getText(), "Vegetable patch\nNo crop: sow each spring");

    // The weeding of a patch that has its crop is only finished work.
    TileContent& carrots = plan(TC_PATCH, "carrot", true);
    Workplace* planted = carrots.getPlan()->getWorkplace();
    // Planning a patch with a crop may already have given the workplace a job, which is removed to
    // make room for the weeding.
    if (planted->getJob())
        planted->removeJob();
    planted->setJob(new Job(W_WEED_PATCH));
    planted->getJob()->finish();
    // The same kind of job ends with the plain message here, because this patch has its crop and
    // there is nothing left to choose.
    EXPECT_EQ(log.getEventManager().getEvents().back().text, "Finished: Weeding");
}

TEST_F(HoveredContentHint, TheBubbleShowsTheQualityInHalfStepsAndTheProgressOnlyWhereTheContentHasThem)
{
    TileContentHintBubble* bubble = bindBubble();
    // Covers the three icon rows, the first nine names of the list; the bar and its frame come
    // after them and are checked per case.
    for (size_t i = 0; i < 9; ++i)
        EXPECT_FALSE(bubble->getRootElement()->findInLayer(kFamilyIcons[i])->isVisible()) << "hidden when bound";
    const auto element = [&](const std::string& name) { return bubble->getRootElement()->findInLayer(name); };
    const struct
    {
        const char* name;
        const char* item;
        int capacity; ///< 0: no fitness shown
        int fitness;
        float yield;
        bool quality;
        // One icon stands for two steps of fitness. With 3 of 5, the first icon is full (1), the
        // second half (2), and the third has room for one step but holds none (5). With 1 of 2,
        // the first is half and the other two lie beyond the capacity (6).
        const char* pictures[3];
        bool progress;
        // The bar stops at its full length while the text goes on: a yield of 1.3 gives a bar of
        // 1.0 and "130%".
        float bar;
        const char* percent;
    } cases[] = {
        {"bare land", "", 0, 0, 0.0f, false, {"", "", ""}, false, 0.0f, ""},
        {"just sown",
         "wheat",
         5,
         3,
         0.0f,
         true,
         {"interface_icon_fsquality_1", "interface_icon_fsquality_2", "interface_icon_fsquality_5"},
         true,
         0.0f,
         "0%"},
        {"ripe",
         "wheat",
         6,
         6,
         1.0f,
         true,
         {"interface_icon_fsquality_1", "interface_icon_fsquality_1", "interface_icon_fsquality_1"},
         true,
         1.0f,
         "100%"},
        {"a bumper crop",
         "barley",
         2,
         1,
         1.3f,
         true,
         {"interface_icon_fsquality_2", "interface_icon_fsquality_6", "interface_icon_fsquality_6"},
         true,
         1.0f,
         "130%"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TileContent& content = plan(TC_FIELD, c.item, true);
        content.initFitness(c.capacity);
        content.setFitness(c.fitness);
        // Bare land has no properties, so there is no yield to set; the hint then reports no
        // progress and the bar stays hidden.
        if (content.getProperties())
            content.getProperties()->mYieldFactor = c.yield;
        TileContentHint hint;
        hint.setContent(&farm(), &content);
        bubble->show(&hint);
        for (size_t i = 0; i < 3; ++i)
        {
            VelGui::Element* top = element(kFamilyIcons[i]);
            EXPECT_EQ(top->isVisible(), c.quality);
            // Pictures are compared for visible icons alone, since a hidden one may keep whatever
            // an earlier case left in it.
            if (c.quality)
            {
                EXPECT_EQ(VelGui::toPictureElement(top)->getPicture(), c.pictures[i]);
            }
            // The centre and bottom rows serve the animals and workers of the family and stay
            // hidden for a tile content, whatever it has to show.
            EXPECT_FALSE(element(kFamilyIcons[3 + i])->isVisible());
            EXPECT_FALSE(element(kFamilyIcons[6 + i])->isVisible());
        }
        EXPECT_EQ(element("con_tcinfo_botp1")->isVisible(), c.progress);
        EXPECT_EQ(element("con_tcinfo_botp2")->isVisible(), c.progress);
        EXPECT_EQ(element("con_tcinfo_botp3")->isVisible(), c.progress);
        if (c.progress)
        {
            // The bar's length is the horizontal scale of its pane, not a change of its size.
            EXPECT_FLOAT_EQ(element("con_tcinfo_botp1")->getPane()->getScale().x, c.bar);
            EXPECT_EQ(VelGui::toTextElement(element("con_tcinfo_botp3"))->getText(), c.percent);
        }
        // Hidden before the round ends, because the provider is a local of the loop and the bubble
        // outlives it.
        bubble->hide();
    }
}

} // namespace

/// On the interface's own layout, the family's bubble ends under what it shows: an animal's
/// name and grade take less room than a worker's two rows, and neither leaves the layout's empty room.
TEST(GameHintBubbleHeights, TheBubbleEndsUnderTheLowestThingItShows)
{
    // A plain TEST has no fixture, so the environment is brought up here and the scenes are
    // cleared by hand at the end.
    OrvalenTest::headlessOgre();
    Ogre::SceneManager* scene = OrvalenTest::createTestScene();
    {
        // The inner block makes the layer and the language go before the scenes are cleared.
        // Within it the layer is declared after the language it was given, and so is destroyed
        // first.
        Language language;
        language.load(OrvalenTest::dataDir() + "/scripts/game/language.tmx", "");
        language.setLanguage("EN-UK");
        std::unique_ptr<UiTest::BundledLayer> layer = UiTest::BundledLayer::mainInterface(scene, &language);
        VelGui::Element* root = layer->element("con_tchint");
        // Read before any bubble is bound or shown, as showing one changes the root's size.
        const float layoutHeight = root->getSize().y;
        // Gives how far down an element's lower edge lies. Positions are centres and y grows
        // upward, so an element centred at -40 with a height of 20 ends at 40 + 10 = 50.
        const auto depth = [&layer](const char* name) {
            const VelGui::Element* e = layer->element(name);
            return -e->getPosition().y + e->getSize().y * 0.5f;
        };

        AnimalHintBubble* animalBubble = new AnimalHintBubble();
        animalBubble->setRootElement(root);
        layer->gui->getHintManager().addBubble(animalBubble);
        AnimalTraits cow("cow_brown");
        cow.level = 2;
        AnimalInfoHint animal;
        animal.setText("Brown cow");
        animal.setAnimalTraits(&cow);
        animalBubble->show(&animal);
        // The grade icons in the centre row are the lowest thing an animal shows, and the bubble
        // ends 12 units under them. An icon edge at 50 would make it 62 high.
        EXPECT_FLOAT_EQ(root->getSize().y, depth("con_tchint_cen1") + 12.0f);
        EXPECT_LT(root->getSize().y, layoutHeight);
        animalBubble->hide();
        EXPECT_FLOAT_EQ(root->getSize().y, layoutHeight) << "hidden, the bubble takes its layout's size again";

        // A second bubble on the same root. It can be bound here because the first is hidden and
        // has given the root its layout size back.
        WorkerHintBubble* workerBubble = new WorkerHintBubble();
        workerBubble->setRootElement(root);
        layer->gui->getHintManager().addBubble(workerBubble);
        CharacterTraits traits;
        WorkerHint worker;
        worker.setTraits(&traits);
        workerBubble->show(&worker);
        // A worker's hunger stands in the bottom row, so the end is measured from there, with the
        // same margin of 12.
        EXPECT_FLOAT_EQ(root->getSize().y, depth("con_tchint_bot1") + 12.0f);
        // Equality is allowed here, unlike for the animal: the bottom row may reach as far as the
        // layout does, but the bubble must not grow beyond it.
        EXPECT_LE(root->getSize().y, layoutHeight);
        // The provider and its traits are destroyed before the layer that holds the bubble, so the
        // bubble has to be hidden while they still exist.
        workerBubble->hide();
    }
    OrvalenTest::clearScenes();
}
