/*
 * Draws one generated labourer in a real window and checks that highlighting touches only the
 * materials it should, and that switching it off restores them. The fixture prepares the engine, a
 * scene, a host and a manager for each test; the manager then builds the figure from traits. The
 * test hands the figure's entities to a TestEntity, which applies the highlight, and renders
 * before and after a time step. A list of material names taken before the highlight is compared
 * with one taken after it.
 */
#include "game/entity/Character.h"

#include "game/design/GameEnums.h"
#include "game/entity/CharacterManager.h"
#include "game/entity/CharacterTraits.h"
#include "tests/game/entity/ActiveEntityFixture.h"
#include "tests/game/entity/EntityFixture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <gtest/gtest.h>

#include <Ogre.h>

#include <memory>
#include <set>
#include <string>

using namespace Game;

namespace
{

/** The design data of the traits and the window's engine with the
    generated people (their scripts read) and the highlight programs. */
class CharacterWindow : public EntityTest::TraitsFixture
{
protected:
    // Runs once after the last test of the suite, while SetUp() asks for the system group before
    // each test.
    static void TearDownTestSuite() { OrvalenTest::releaseSystemGroup(); }
    void SetUp() override
    {
        TraitsFixture::SetUp();
        OrvalenTest::ogreWindow();
        OrvalenTest::useSystemGroup();
        OrvalenTest::useGeneratedModels();
        // This one material stands for the whole group: its presence means the scripts were
        // already read, so the group is initialised only while it is missing.
        if (!Ogre::MaterialManager::getSingleton().resourceExists("character_mlaborer1_clothes2"))
            Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(Ogre::RGN_DEFAULT);
        mScene = OrvalenTest::createTestScene();
        mpHost.reset(new OrvalenTest::PresentTestHost(mScene));
        mpManager.reset(new CharacterManager);
    }
    void TearDown() override
    {
        // Reverse order of SetUp(): the host was built on mScene, so it has to go before
        // clearScenes() takes the scenes away.
        mpManager.reset();
        mpHost.reset();
        OrvalenTest::clearScenes();
        TraitsFixture::TearDown();
    }

    // The test's material names follow from these values: body and clothes give
    // "character_mlaborer1_clothes2", while "hair3" with "color2" is expected as
    // "character_mhair3_color2", with an "m" that is not passed here.
    Character* createLabourer()
    {
        CharacterTraits traits;
        traits.setMale(true);
        traits.setAgeGroup(A_YOUTH);
        traits.setBody("mlaborer1");
        traits.setHead("mhead2");
        traits.setHair("hair3");
        traits.setHairColour("color2");
        traits.setHat("hat4");
        traits.setClothes("clothes2");
        return mpManager->createCharacter(&traits);
    }

    Ogre::SceneManager* mScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mpHost;
    std::unique_ptr<CharacterManager> mpManager;
};

// Copies names rather than pointers, so a snapshot keeps no material alive, and the set makes
// comparison independent of the manager's iteration order.
std::set<std::string> materialNames()
{
    std::set<std::string> names;
    for (const auto& entry : Ogre::MaterialManager::getSingleton().getResourceIterator())
        names.insert(entry.second->getName());
    return names;
}

TEST_F(CharacterWindow, AFigureIsHighlightedOnItsMainPassesAndLeavesNothingBehind)
{
    Character* chr = createLabourer();
    Ogre::Camera* camera = mScene->createCamera("CharacterCamera");
    Ogre::SceneNode* eye = mScene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(0, 1.0f, 3.0f));
    eye->attachObject(camera);
    eye->lookAt(Ogre::Vector3(0, 1.0f, 0), Ogre::Node::TS_WORLD);
    Ogre::RenderWindow& window = OrvalenTest::ogreWindow();
    // The camera needs the window's default Z-order, which an earlier viewport could still occupy.
    window.removeAllViewports();
    window.addViewport(camera);

    // A face made the figure's own keeps its programmable main pass, whose
    // parameters are the copy's, not the shared material's.
    const Ogre::GpuProgramParametersSharedPtr face = chr->getHeadProgramParameters(0);
    ASSERT_TRUE(face);
    ASSERT_EQ(2u, chr->getHeadMaterials().size());
    EXPECT_EQ(face, chr->getHeadMaterials()[0]->getBestTechnique()->getPass(0)->getFragmentProgramParameters());
    Ogre::MaterialPtr shared = Ogre::MaterialManager::getSingleton().getByName("character_mhead2");
    ASSERT_TRUE(shared);
    // Loading compiles the material and so settles which technique getBestTechnique() returns.
    shared->load();
    EXPECT_NE(face, shared->getBestTechnique()->getPass(0)->getFragmentProgramParameters());
    EXPECT_EQ("character_mhair3_color2", chr->getHairSubEntity()->getMaterialName());
    EXPECT_EQ("character_mhat4", chr->getHatSubEntity()->getMaterialName());
    const std::string shadowMaterial = chr->getShadowEntity()->getSubEntity(0)->getMaterialName();
    // Taken once the figure is built and the shared head is loaded, so their materials belong to
    // the baseline and only the highlight can change the set.
    const std::set<std::string> before = materialNames();

    EntityTest::TestEntity figure;
    // The hat is covered without an entity of its own in this list, and the shadow entity is left
    // out, so its material must stay as it was.
    for (Ogre::Entity* part : {chr->getBodyEntity(), chr->getHeadEntity(), chr->getHairEntity()})
        figure.addEntity(part);
    figure.setHighlighted(true, false);
    ASSERT_TRUE(figure.isHighlighted());
    // Body, two head parts, hair and hat: each highlighted on a private clone.
    ASSERT_EQ(5u, figure.getHighlightPasses().size());
    // A find() result of 0 means the name starts with this prefix; whatever follows it is left
    // open.
    EXPECT_EQ(0u, chr->getBodyEntity()->getSubEntity(0)->getMaterialName().find("_clone_character_mlaborer1_clothes2"));
    EXPECT_EQ(0u, chr->getHatSubEntity()->getMaterialName().find("_clone_character_mhat4"));
    EXPECT_EQ(shadowMaterial, chr->getShadowEntity()->getSubEntity(0)->getMaterialName());

    // The figure's programs and the highlight compile and draw, and the pulse runs.
    Ogre::Root::getSingleton().renderOneFrame();
    for (const char* name : {"character_mlaborer1_clothes2", "character_mhat4"})
    {
        Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(name);
        ASSERT_TRUE(material) << name;
        // Looked up by the shared name, so this inspects the original material and not the
        // highlighted clone.
        const Ogre::Pass* main = material->getBestTechnique()->getPass("main");
        ASSERT_TRUE(main && main->isProgrammable()) << name;
        EXPECT_FALSE(main->getVertexProgram()->hasCompileError()) << name;
        EXPECT_FALSE(main->getFragmentProgram()->hasCompileError()) << name;
    }
    // Body and head are skinned on the GPU, and so are their highlights;
    // hair and hat are rigid and keep the plain highlight.
    EXPECT_TRUE(chr->getBodyEntity()->isHardwareAnimationEnabled());
    EXPECT_TRUE(chr->getHeadEntity()->isHardwareAnimationEnabled());
    const std::pair<const Ogre::Entity*, const char*> highlights[] = {
        {chr->getBodyEntity(), "Highlight/ExtrudeSkinnedVP"},
        {chr->getHeadEntity(), "Highlight/ExtrudeSkinnedVP"},
        {chr->getHairEntity(), "Highlight/ExtrudeVP"},
    };
    for (const auto& highlighted : highlights)
    {
        for (const Ogre::SubEntity* part : highlighted.first->getSubEntities())
        {
            // Taken from the part's current material, which is its clone while the highlight is
            // on.
            const Ogre::Pass* pass = part->getTechnique()->getPass("highlight");
            ASSERT_TRUE(pass) << part->getMaterialName();
            EXPECT_EQ(pass->getVertexProgramName(), highlighted.second) << part->getMaterialName();
            EXPECT_FALSE(pass->getVertexProgram()->hasCompileError()) << part->getMaterialName();
        }
    }
    // Sampled before the quarter-second step so that the pulse shows as a different alpha
    // afterwards.
    const float alpha = figure.getHighlightPasses()[0]->getDiffuse().a;
    figure.update(0.25f);
    mpManager->update(0.25f);
    Ogre::Root::getSingleton().renderOneFrame();
    EXPECT_NE(alpha, figure.getHighlightPasses()[0]->getDiffuse().a);

    figure.setHighlighted(false, false);
    EXPECT_FALSE(figure.isHighlighted());
    EXPECT_EQ("character_mlaborer1_clothes2", chr->getBodyEntity()->getSubEntity(0)->getMaterialName());
    EXPECT_EQ("character_mhat4", chr->getHatSubEntity()->getMaterialName());
    // Equal sets mean the clones were removed from the material manager, not merely taken off the
    // parts.
    EXPECT_EQ(before, materialNames());
    figure.clearEntities();
    // The viewport refers to a camera of this scene, which TearDown() clears, so it must not stay
    // on the window.
    window.removeAllViewports();
}

} // namespace
