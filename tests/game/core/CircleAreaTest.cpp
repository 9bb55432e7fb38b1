/*
 * Checks which points a circle counts as inside, directly and through a pointer to its base class.
 */
#include "game/core/CircleArea.h"

#include <gtest/gtest.h>

#include <memory>

TEST(CircleArea, ContainsPointsUpToTheRim)
{
    const Coll::CircleArea circle(Ogre::Vector2(0.0f, 0.0f), 2.0f);
    struct Case
    {
        Ogre::Vector2 point;
        bool inside;
    };
    // The rim belongs to the circle: (2, 0) lies exactly 2 away. For (1.5, 1) the squared distance
    // is 3.25, under 4; for (-1.5, -1.5) it is 4.5, so outside.
    const Case cases[] = {
        {Ogre::Vector2(2.0f, 0.0f), true},  {Ogre::Vector2(0.0f, -2.0f), true},   {Ogre::Vector2(1.5f, 1.0f), true},
        {Ogre::Vector2(2.0f, 0.1f), false}, {Ogre::Vector2(-1.5f, -1.5f), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(circle.contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
}

TEST(CircleArea, AnsweredThroughTheAreaBase)
{
    // The terrain keeps its no-dodge circles as areas; they are asked and deleted as such.
    std::unique_ptr<Coll::Area> area(new Coll::CircleArea(Ogre::Vector2(10.0f, -4.0f), 0.5f));
    EXPECT_TRUE(area->contains(Ogre::Vector2(10.2f, -4.3f)));
    EXPECT_FALSE(area->contains(Ogre::Vector2(0.0f, 0.0f)));
}
