/*
 * Tests how a query icon is shown, hidden, disabled and destroyed. Each test builds its icon on a
 * fresh scene node, then alternates calls on it with run(), which lets the scaling proceed. The
 * checks compare the icon's own visible flag with its entity's, as the two differ while it shrinks
 * or is disabled.
 */
#include "tests/game/work/WorkFixture.h"

namespace
{

using Game::QueryIcon;

class QueryIconTest : public WorkTest::IconScene
{
protected:
    /// A query icon as the work manager makes it: the mesh on a new node below the scene's root.
    std::unique_ptr<QueryIcon> makeQueryIcon(const std::string& name)
    {
        Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode(name);
        // Node and entity share the name, so the last test can look up both by it.
        node->attachObject(mScene->createEntity(name, QueryIcon::kMeshFile));
        return std::unique_ptr<QueryIcon>(new QueryIcon(node));
    }

    // Index 0 is the mesh, the one object makeQueryIcon attaches.
    static bool entityVisible(const QueryIcon& icon) { return icon.getNode()->getAttachedObject(0)->getVisible(); }
};

TEST_F(QueryIconTest, FadesInAndIsHiddenOnlyAfterItHasShrunk)
{
    std::unique_ptr<QueryIcon> icon = makeQueryIcon("query_1");
    EXPECT_FALSE(icon->isVisible());
    EXPECT_FALSE(entityVisible(*icon));

    icon->setVisible(true);
    EXPECT_TRUE(entityVisible(*icon));
    EXPECT_EQ(Ogre::Vector3::ZERO, icon->getNode()->getScale());
    run(QueryIcon::kGrowSeconds + 0.1f);
    EXPECT_EQ(Ogre::Vector3::UNIT_SCALE, icon->getNode()->getScale());
    EXPECT_FALSE(icon->getFader().isScaling(icon->getNode()));

    icon->setVisible(false);
    EXPECT_FALSE(icon->isVisible());
    // Stops 0.2 s short of the shrink's end; the next 0.3 s passes it by 0.1 s.
    run(QueryIcon::kShrinkSeconds - 0.2f);
    EXPECT_TRUE(entityVisible(*icon));
    run(0.3f);
    EXPECT_FALSE(entityVisible(*icon));

    // Asking twice changes nothing.
    icon->setVisible(false);
    EXPECT_FALSE(icon->getFader().isScaling(icon->getNode()));
}

TEST_F(QueryIconTest, ShownAgainWhileShrinkingItStaysShown)
{
    std::unique_ptr<QueryIcon> icon = makeQueryIcon("query_1");
    icon->setVisible(true);
    run(QueryIcon::kGrowSeconds + 0.1f);
    icon->setVisible(false);
    // Long enough to be mid-shrink, so the pending hide must not take effect after the icon is
    // shown again.
    run(0.2f);
    icon->setVisible(true);
    run(QueryIcon::kGrowSeconds + 0.1f);
    EXPECT_TRUE(entityVisible(*icon));
    EXPECT_EQ(Ogre::Vector3::UNIT_SCALE, icon->getNode()->getScale());
}

TEST_F(QueryIconTest, ADisabledIconStaysHiddenWhenMadeVisible)
{
    std::unique_ptr<QueryIcon> icon = makeQueryIcon("query_1");
    icon->setEnabled(false);
    icon->setVisible(true);
    // The flag records the request, even though the disabled entity is not drawn.
    EXPECT_TRUE(icon->isVisible());
    run(QueryIcon::kGrowSeconds + 0.1f);
    EXPECT_FALSE(entityVisible(*icon));
}

TEST_F(QueryIconTest, TakesItsNodeAndModelWithIt)
{
    std::unique_ptr<QueryIcon> icon = makeQueryIcon("query_1");
    icon->setVisible(true);
    run(0.1f);
    icon.reset();
    EXPECT_FALSE(mScene->hasSceneNode("query_1"));
    EXPECT_FALSE(mScene->hasEntity("query_1"));
    run(1.0f); // its fader has left the hub
}

} // namespace
