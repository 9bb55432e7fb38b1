/*
 * Computes where rows and blocks lie in the field node's frame and builds the activities worked
 * there. A caller makes one activity per block with makeBlockActivity and hands the list to
 * addHalfRows, which puts the activities on the job and chooses the ends where work may begin.
 * Nothing is kept between calls.
 */
#include "game/content/FieldLayout.h"

#include "game/design/GameDesignData.h"
#include "game/work/Activity.h"
#include "game/work/Job.h"
#include "qor/QorAssert.h"

#include <OgreSceneNode.h>

#include <memory>

namespace Game
{

namespace FieldLayout
{

namespace
{
const float kRowSpacing = 1.8f;
const float kBlockLength = 1.6f;
const float kFirstBlockX = -5.6f;
const float kFirstSpotX = -6.25f;
} // namespace

float rowZ(int row)
{
    return kRowSpacing * static_cast<float>(row - 1);
}

float blockX(int block)
{
    return kBlockLength * static_cast<float>(block) + kFirstBlockX;
}

Activity* makeBlockActivity(const std::string& activityType, const Ogre::SceneNode* fieldNode, int row, int block)
{
    QOR_ASSERT(fieldNode != NULL);
    std::unique_ptr<Activity> activity(new Activity(GameDesignData::single().getActivityType(activityType)));
    activity->setTag(tagOf(row, block));
    const float z = rowZ(row);
    for (int end = 0; end < 2; ++end)
    {
        std::unique_ptr<ActivitySpot> spot(new ActivitySpot);
        // Neighbouring blocks share a spot position: block 3 gets x -1.45 and 0.15, and block 4
        // starts at 0.15.
        makeSpotPosition(fieldNode, Ogre::Vector2(kFirstSpotX + kBlockLength * static_cast<float>(block + end), z),
                         *spot);
        makeSpotDirection(fieldNode, Ogre::Vector2(end == 0 ? 1.0f : -1.0f, 0.0f), *spot);
        activity->addSpot(spot.release());
    }
    return activity.release();
}

void addHalfRows(Job* job, const std::vector<std::pair<int, Activity*>>& activities)
{
    QOR_ASSERT(job != NULL);
    std::unique_ptr<ActivityGroup> groups[2] = {std::unique_ptr<ActivityGroup>(new ActivityGroup),
                                                std::unique_ptr<ActivityGroup>(new ActivityGroup)};
    for (const auto& entry : activities)
    {
        job->addActivity(entry.second);
        groups[entry.first < kBlocksPerHalf ? 0 : 1]->addActivity(entry.second);
    }
    for (std::unique_ptr<ActivityGroup>& group : groups)
    {
        const std::vector<Activity*>& list = group->getActivities();
        // A group skipped here is still held by its unique_ptr, so it is deleted on return.
        if (list.empty())
            continue;
        // First and last follow the order of the given list, so the pairs must come in rising
        // block order for the entries to lie at the half row's outer ends.
        Activity* first = list.front();
        first->setStartSpot(*first->getSpots()[0]);
        group->addEntryActivity(first);
        if (list.size() > 1)
        {
            Activity* last = list.back();
            last->setStartSpot(*last->getSpots()[1]);
            group->addEntryActivity(last);
        }
        job->addActivityGroup(group.release());
    }
}

} // namespace FieldLayout

} // namespace Game
