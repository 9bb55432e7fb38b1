/*
 * Builds visuals from the bundled animal templates and checks which model is shown, which material
 * it wears and which animation plays. A visual starts its first state when it is built; playState
 * then picks an animation for a named state, and update moves the blend and the animation on, so
 * results are read after an update long enough for the fade. The templates are shared by the whole
 * test program, which is why tests that need other settings change a copy.
 */
#include "game/animal/AnimalTemplate.h"
#include "game/animal/AnimalVisual.h"
#include "game/present/Model.h"
#include "game/present/SimpleAnimBlender.h"
#include "qor/QorRandom.h"
#include "tests/game/animal/BundledAnimals.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <gtest/gtest.h>

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreMaterial.h>
#include <OgreMaterialManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <memory>
#include <string>

namespace
{

/** The headless engine with the generated animal models and the bundled
    templates, read once per test program. */
class AnimalVisualScene : public AnimalTest::BundledAnimals
{
protected:
    AnimalVisualScene() : BundledAnimals(5) {}

    // A material of -1 leaves the choice to the visual, which draws one at random from the look; 0
    // and above pick by index. The caller owns the visual, which places its models in the
    // fixture's scene.
    std::unique_ptr<Game::AnimalVisual> create(const std::string& species, const std::string& look, int material = -1)
    {
        const Game::AnimalTemplate& animal = Game::getAnimalTemplate(*sTemplates, species);
        return std::unique_ptr<Game::AnimalVisual>(
            new Game::AnimalVisual(mScene, animal.getModelDescription(look), animal.getVisual(), material));
    }

    /// The animation the blender of the visual plays or fades into.
    static std::string playing(const Game::AnimalVisual&, Game::Model* model)
    {
        // Returns the first enabled animation with any weight, or an empty string if none has one.
        // Midway through a cross-fade two animations can meet this test, so callers first step
        // past the transition time.
        for (const auto& entry : model->getAnimatedEntity()->getAllAnimationStates()->getAnimationStates())
        {
            if (entry.second->getEnabled() && entry.second->getWeight() > 0.0f)
                return entry.first;
        }
        return "";
    }
};

TEST_F(AnimalVisualScene, EveryLookOfEveryTemplatePlaysEachOfItsStates)
{
    // A state bound to an animation its skeleton lacks would throw here.
    for (const auto& species : *sTemplates)
    {
        for (const auto& look : species.second.getVisual().models)
        {
            std::unique_ptr<Game::AnimalVisual> visual = create(species.first, look.first);
            for (const auto& state : species.second.getVisual().stateToAnimBindings)
            {
                EXPECT_NO_THROW(visual->playState(state.first, true)) << species.first << " " << look.first;
                visual->update(0.5f);
            }
            if (visual->getSecondModel())
            {
                // The second model has a skeleton of its own, so every state is tried again after
                // the switch; success on the first model proves nothing for this one.
                visual->useSecondModel();
                for (const auto& state : species.second.getVisual().stateToAnimBindings)
                    EXPECT_NO_THROW(visual->playState(state.first, false)) << species.first << " shorn";
            }
        }
    }
}

TEST_F(AnimalVisualScene, PlaysTheFirstStateAtOnceAndCrossFadesToAnother)
{
    std::unique_ptr<Game::AnimalVisual> cow = create("cow", "brown");
    Game::Model* model = cow->getActiveModel();
    ASSERT_EQ(model, cow->getFirstModel());
    // The first state by name is "flee" for a cow.
    EXPECT_EQ(playing(*cow, model), "flee_run");
    EXPECT_TRUE(model->getEntities().front()->isVisible());

    cow->playState("sit", false);
    // The extra hundredth of a second carries the blend just past its end, so "flee_run" no longer
    // has weight and the helper can only find the new animation.
    cow->update(Game::SimpleAnimBlender::kTransitionSeconds + 0.01f);
    EXPECT_EQ(playing(*cow, model), "sit_down");
    EXPECT_FALSE(cow->isAnimationFinished());
    cow->update(5.0f); // reaches the end; the next update sees it
    cow->update(0.04f);
    EXPECT_TRUE(cow->isAnimationFinished());
    // The visual's own copy counts the choice; the template's does not change.
    EXPECT_EQ(cow->getAnimations().stateToAnimBindings.at("sit").lastAnimation, "sit_down");
    // The templates are read once per test program, so a choice written into them would affect
    // other cows and also tests that run later.
    EXPECT_EQ(Game::getAnimalTemplate(*sTemplates, "cow").getVisual().stateToAnimBindings.at("sit").lastAnimation, "");
}

TEST_F(AnimalVisualScene, AStateTheSpeciesLacksIsAnAssertion)
{
    std::unique_ptr<Game::AnimalVisual> hen = create("hen", "white");
    // The hen's template has animations, so a state it does not bind is a programming error. A
    // visual without animations accepts any state name instead.
    EXPECT_ASSERTION(hen->playState("milking", true), "it != animations.stateToAnimBindings.end()");
}

TEST_F(AnimalVisualScene, MaterialsComeFromTheLookByIndexOrAtRandom)
{
    const auto material = [](const Game::AnimalVisual& visual) {
        return visual.getFirstModel()->getEntities().front()->getSubEntity(0)->getMaterialName();
    };
    std::unique_ptr<Game::AnimalVisual> gold = create("fish", "general", 1);
    EXPECT_EQ(gold->getMaterialIndex(), 1);
    EXPECT_EQ(material(*gold), "animal_fish_gold");

    // A random draw can only be checked over many tries. If both materials are equally likely, 20
    // draws miss one of them about once in 520,000 runs.
    bool seen[2] = {false, false};
    for (int i = 0; i < 20; ++i)
    {
        std::unique_ptr<Game::AnimalVisual> fish = create("fish", "general");
        ASSERT_GE(fish->getMaterialIndex(), 0);
        ASSERT_LE(fish->getMaterialIndex(), 1);
        seen[fish->getMaterialIndex()] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);

    // The look has two materials, so 2 is the first index past the end. On the negative side -1
    // asks for a random one, and -2 must be refused and not treated the same way.
    for (int bad : {2, -2})
        EXPECT_EQ(OrvalenTest::qorMessage([&] { create("fish", "general", bad); }), "AnimalVisual") << bad;
}

TEST_F(AnimalVisualScene, TheShornSheepTakesTheWoollyOnesPlaceAndBack)
{
    std::unique_ptr<Game::AnimalVisual> sheep = create("sheep", "white");
    Game::Model* woolly = sheep->getFirstModel();
    Game::Model* shorn = sheep->getSecondModel();
    ASSERT_NE(shorn, nullptr);
    // The model that is not shown is detached from the scene graph, not just hidden, so a null
    // parent is how these checks recognise it.
    EXPECT_EQ(shorn->getRootNode()->getParent(), nullptr);
    // The position is set on the woolly model itself and the scale through the visual. Both are
    // set before the switch, so the shorn model can only match them if the switch carries them
    // over.
    woolly->setPosition(Ogre::Vector3(3, 0, 4));
    sheep->setScale(0.5f);

    sheep->useSecondModel();
    EXPECT_EQ(sheep->getActiveModel(), shorn);
    EXPECT_EQ(woolly->getRootNode()->getParent(), nullptr);
    EXPECT_NE(shorn->getRootNode()->getParent(), nullptr);
    EXPECT_EQ(shorn->getPosition(), Ogre::Vector3(3, 0, 4));
    EXPECT_EQ(shorn->getScale(), Ogre::Vector3(0.5f, 0.5f, 0.5f));
    // The blender follows: a state now plays on the shorn model.
    sheep->playState("move", true);
    sheep->update(1.0f);
    EXPECT_EQ(playing(*sheep, shorn), "move_walk");

    // The repeated call must leave the shorn model attached and active. Switching back afterwards
    // checks that the repeat did not upset the pairing of the two models.
    sheep->useSecondModel(); // already shown: nothing changes
    EXPECT_EQ(sheep->getActiveModel(), shorn);
    sheep->useFirstModel();
    EXPECT_EQ(sheep->getActiveModel(), woolly);
    EXPECT_EQ(shorn->getRootNode()->getParent(), nullptr);

    std::unique_ptr<Game::AnimalVisual> cow = create("cow", "spotted");
    EXPECT_ASSERTION(cow->useSecondModel(), "mpModel2");
}

TEST_F(AnimalVisualScene, WithoutAnimationsNothingPlaysAndEveryAnimationCountsAsFinished)
{
    // This is a copy by value, so clearing its bindings leaves the shared butterfly template as it
    // was.
    Game::AnimalVisualBlock still = Game::getAnimalTemplate(*sTemplates, "butterfly").getVisual();
    still.animationsGiven = false;
    still.stateToAnimBindings.clear();
    Game::AnimalVisual visual(mScene, still.getModelDescription("blue"), still, -1);
    visual.playState("anything", true);
    visual.update(1.0f);
    // With nothing to play, the visual reports its animation as finished, so code that waits for
    // the end of an animation goes on at once.
    EXPECT_TRUE(visual.isAnimationFinished());

    visual.setVisible(false);
    EXPECT_FALSE(visual.getFirstModel()->getEntities().front()->isVisible());
    visual.setVisible(true);
    EXPECT_TRUE(visual.getFirstModel()->getEntities().front()->isVisible());
}

TEST_F(AnimalVisualScene, TheMorphingKindFadesItsChoiceInWithoutCountingIt)
{
    Game::AnimalVisualBlock morphing = Game::getAnimalTemplate(*sTemplates, "fish").getVisual();
    morphing.animationKind = Game::AK_MORPHING;
    Game::AnimalVisual visual(mScene, morphing.getModelDescription("general"), morphing, 0);
    visual.playState("move", true);
    visual.update(0.1f);
    const Ogre::AnimationState* swim = visual.getFirstModel()->getEntities().front()->getAnimationState("move_swim");
    EXPECT_TRUE(swim->getEnabled());
    // The default kind records its choice in lastAnimation, as "sit_down" does for the cow; this
    // kind leaves it empty. It also reports finished while "move_swim" is still enabled, so
    // isAnimationFinished cannot be used here to tell when the movement ends.
    EXPECT_EQ(visual.getAnimations().stateToAnimBindings.at("move").lastAnimation, "");
    EXPECT_TRUE(visual.isAnimationFinished());
}

} // namespace
