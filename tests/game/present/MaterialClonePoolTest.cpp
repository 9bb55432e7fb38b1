/*
 * Takes, gives back and retakes material clones in one long scenario, then lets the pool go out of
 * scope to see which clones the material manager still holds. The fixture builds the sources and
 * keeps a list of materials for its teardown to remove. The steps lean on each other: the clone
 * numbers and spare counts hold only for this order of takes and returns.
 */
#include "game/present/MaterialClonePool.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <string>
#include <vector>

namespace
{

using Game::MaterialClonePool;

class MaterialClonePoolTest : public ::testing::Test
{
protected:
    void SetUp() override { OrvalenTest::headlessOgre(); }

    /// The sources and a clone still worn at the end go, whatever the test found.
    void TearDown() override
    {
        // A pointer in the list doesn't prove that the manager still knows the material, so it is
        // looked up by name and group first.
        for (const Ogre::MaterialPtr& material : mMade)
            if (materials().resourceExists(material->getName(), material->getGroup()))
                materials().remove(material);
    }

    static Ogre::MaterialManager& materials() { return Ogre::MaterialManager::getSingleton(); }

    /// A material of one pass in the colour, depth writing, in the group.
    Ogre::MaterialPtr source(const std::string& name, const Ogre::ColourValue& colour,
                             const std::string& group = Ogre::RGN_DEFAULT)
    {
        // Ogre throws when a group is created twice, and teardown leaves the group standing.
        if (!Ogre::ResourceGroupManager::getSingleton().resourceGroupExists(group))
            Ogre::ResourceGroupManager::getSingleton().createResourceGroup(group);
        Ogre::MaterialPtr material = materials().create(name, group);
        material->getTechnique(0)->getPass(0)->setDiffuse(colour);
        mMade.push_back(material);
        return material;
    }

    static Ogre::ColourValue diffuse(const Ogre::MaterialPtr& material)
    {
        return material->getTechnique(0)->getPass(0)->getDiffuse();
    }

    static constexpr const char* kOtherGroup = "clonepool_group";
    std::vector<Ogre::MaterialPtr> mMade; ///< removed at the end
};

TEST_F(MaterialClonePoolTest, AGivenBackCloneIsTakenAgainInItsGroupMadeLikeTheNewSource)
{
    const Ogre::MaterialPtr red = source("clonepool_red", Ogre::ColourValue::Red);
    const Ogre::MaterialPtr blue = source("clonepool_blue", Ogre::ColourValue::Blue);
    const Ogre::MaterialPtr other = source("clonepool_other", Ogre::ColourValue::Green, kOtherGroup);
    std::string wornName;
    {
        MaterialClonePool pool("clonepool_clone");
        Ogre::MaterialPtr first = pool.take(red);
        Ogre::MaterialPtr second = pool.take(red);
        // This clone is never given back, so the pool won't remove it; teardown has to.
        mMade.push_back(second);
        EXPECT_EQ(first->getName(), "clonepool_clone0");
        EXPECT_EQ(second->getName(), "clonepool_clone1") << "each wearer has a clone of its own";
        EXPECT_EQ(diffuse(first), Ogre::ColourValue::Red);

        // The wearer changed its clone; whoever takes it next sees nothing of that.
        first->getTechnique(0)->getPass(0)->setDiffuse(Ogre::ColourValue(1, 0, 0, 0.25f));
        first->setDepthWriteEnabled(false);
        pool.giveBack(first);
        EXPECT_EQ(pool.countSpare(), 1u);

        // The one spare clone lies in the default group and this source doesn't, so a third clone
        // is made, numbered 2, and the spare count stays at 1.
        const Ogre::MaterialPtr elsewhere = pool.take(other);
        EXPECT_NE(elsewhere, first) << "a spare clone serves its own group only";
        EXPECT_EQ(elsewhere->getGroup(), kOtherGroup);
        EXPECT_EQ(pool.countSpare(), 1u);

        // Blue shares red's group, so clone 0 comes out again, refilled from blue: the alpha of
        // 0.25 and the disabled depth writing are gone.
        const Ogre::MaterialPtr again = pool.take(blue);
        EXPECT_EQ(again, first);
        EXPECT_EQ(again->getName(), "clonepool_clone0");
        EXPECT_EQ(diffuse(again), Ogre::ColourValue::Blue);
        EXPECT_TRUE(again->getTechnique(0)->getPass(0)->getDepthWriteEnabled());
        EXPECT_EQ(diffuse(blue), Ogre::ColourValue::Blue) << "the source stays as it was";
        EXPECT_EQ(pool.countSpare(), 0u);

        // The pool removes its spare clones when it goes; a clone still worn stays its wearer's.
        pool.giveBack(again);
        pool.giveBack(elsewhere);
        wornName = second->getName();
    }
    // Clones 0 and 2 were spare when the pool ended, while clone 1 was still out.
    EXPECT_FALSE(materials().resourceExists("clonepool_clone0", Ogre::RGN_DEFAULT));
    EXPECT_FALSE(materials().resourceExists("clonepool_clone2", kOtherGroup));
    EXPECT_TRUE(materials().resourceExists(wornName, Ogre::RGN_DEFAULT));
}

} // namespace
