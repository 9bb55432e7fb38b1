/*
 * Checks how a character manager builds figures from traits, keeps them in its list, updates them
 * and gives them up. The traits name the body, head, hair and hat, and these names lead to the
 * files that are loaded; figures of one body share a prototype. Each test starts with an empty
 * manager from the fixture and works on a labourer, a girl or both.
 */
#include "game/entity/CharacterManager.h"

#include "game/core/OBB.h"
#include "game/entity/Character.h"
#include "game/present/Model.h"
#include "tests/game/entity/CharacterFixture.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <Ogre.h>

#include <exception>
#include <functional>
#include <string>

using namespace Game;

namespace
{

class CharacterManagerTest : public EntityTest::CharacterScene
{
};

TEST_F(CharacterManagerTest, PersonsOfOneBodyShareOneLoadedFile)
{
    std::unique_ptr<CharacterTraits> traits = labourer();
    Character* first = mpManager->createCharacter(traits.get());
    Character* second = mpManager->createCharacter(traits.get());
    Character* child = mpManager->createCharacter(girl().get());

    EXPECT_EQ(3u, mpManager->getCharacterCount());
    // Three figures but two bodies: both men come from "character_mlaborer1", the girl from
    // "character_girl2".
    EXPECT_EQ(2u, mpManager->getPrototypeCount());
    EXPECT_TRUE(mpManager->getPrototype("character_mlaborer1"));
    EXPECT_TRUE(mpManager->getPrototype("character_girl2"));
    // The file is shared, the figure is not: each man has a model and a scene node of his own, so
    // one can move without the other.
    EXPECT_NE(first->getModel(), second->getModel());
    EXPECT_NE(first->getSceneNode(), second->getSceneNode());
    EXPECT_EQ(mpManager.get(), child->getManager());
    for (Character* chr : {first, second, child})
        EXPECT_TRUE(mpManager->hasCharacter(chr));
}

TEST_F(CharacterManagerTest, UpdatesEveryFigure)
{
    Character* first = mpManager->createCharacter(labourer().get());
    Character* second = mpManager->createCharacter(girl().get());
    first->setPosition(Ogre::Vector3(1.0f, 0.0f, 0.0f));
    second->setPosition(Ogre::Vector3(0.0f, 0.0f, 7.0f));
    mpManager->update(0.1f);
    // The pick box follows the position on update, with its centre 0.9 above it for the man and
    // the child alike.
    EXPECT_EQ(Ogre::Vector3(1.0f, 0.9f, 0.0f), first->getPickBox().getCentre());
    EXPECT_EQ(Ogre::Vector3(0.0f, 0.9f, 7.0f), second->getPickBox().getCentre());
    EXPECT_FLOAT_EQ(0.1f, first->getAnimationBlender()->getCurrent().state->getTimePosition());
}

TEST_F(CharacterManagerTest, NewFiguresAreVisible)
{
    Character* chr = mpManager->createCharacter(labourer().get());
    EXPECT_TRUE(chr->getBodyEntity()->isVisible());
    chr->setVisible(false);
    // What hangs on the body's bones is drawn with the body only.
    EXPECT_FALSE(chr->getBodyEntity()->isVisible());
}

TEST_F(CharacterManagerTest, RefusesNullsAndFiguresItDidNotMake)
{
    EXPECT_ASSERTION(mpManager->createCharacter(nullptr), "traits != NULL");
    EXPECT_ASSERTION(mpManager->destroyCharacter(nullptr), "chr != NULL");

    Character* own = mpManager->createCharacter(labourer().get());
    // A second manager with its own list, so that a valid figure can be offered to the wrong one.
    CharacterManager other;
    Character* foreign = other.createCharacter(labourer().get());
    EXPECT_ASSERTION(mpManager->destroyCharacter(foreign), "found != mCharacters.end()");
    // Neither list changed, and the foreign figure is still whole.
    EXPECT_EQ(1u, mpManager->getCharacterCount());
    EXPECT_TRUE(other.hasCharacter(foreign));
    EXPECT_TRUE(foreign->getBodyEntity()->isAttached());
    other.destroyCharacter(foreign);
    mpManager->destroyCharacter(own);
    EXPECT_EQ(0u, mpManager->getCharacterCount());
}

/// The message of what the call throws; empty when it throws nothing.
std::string errorOf(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const std::exception& error)
    {
        // Exceptions not derived from std::exception pass through and fail the test.
        return error.what();
    }
    return "";
}

TEST_F(CharacterManagerTest, MissingPartsOfAFigureGiveErrorsNamingTheFile)
{
    struct Case
    {
        const char* what;
        std::function<void(CharacterTraits&)> change;
        const char* file;
    };
    // Each case spoils one part of the labourer. Hair has no file of its own: head, hair and hat
    // together name one mesh, so a wrong hat is reported as "character_mhead1_hair2_hat9.mesh".
    const Case cases[] = {
        {"unknown body", [](CharacterTraits& t) { t.setBody("nobody"); }, "character_nobody.model"},
        {"unknown head", [](CharacterTraits& t) { t.setHead("mhead9"); }, "character_mhead9.mesh"},
        {"unknown hair", [](CharacterTraits& t) { t.setHair("hair9"); }, "character_mhead1_hair9_hat3.mesh"},
        {"unknown hat", [](CharacterTraits& t) { t.setHat("hat9"); }, "character_mhead1_hair2_hat9.mesh"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Fresh traits for each case, so that the changes do not add up.
        std::unique_ptr<CharacterTraits> traits = labourer();
        c.change(*traits);
        // Counted before the attempt, since the check is that the number stays the same, whatever
        // the scene held.
        const size_t entities = mScene->getMovableObjects("Entity").size();
        const std::string message = errorOf([&] { mpManager->createCharacter(traits.get()); });
        EXPECT_NE(std::string::npos, message.find(c.file)) << message;
        EXPECT_EQ(0u, mpManager->getCharacterCount());
        // A figure given up half-built leaves nothing in the scene.
        EXPECT_EQ(entities, mScene->getMovableObjects("Entity").size());
    }
}

} // namespace
