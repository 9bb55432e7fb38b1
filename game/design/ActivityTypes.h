#pragma once

#include <OgreVector.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

namespace Game
{

/// One event of an activity animation: fired when the animation passes `time`.
struct ActivityAnimMark
{
    std::string event;    ///< what happens, e.g. "work" or "sfx.play"
    std::string argument; ///< what the event acts on, e.g. "pick" or a sound name
    float time = 0.0f;    ///< animation time at which it fires, in seconds
};

/** One animation of an activity: played before, during or after the work.
    Owned by its activity type. */
class ActivityProgressAnim
{
public:
    enum Type
    {
        AT_WORK = 0,
        AT_FATIGUE = 1,
        AT_WALKING = 2,
        AT_OTHER = 3,
    };

    ActivityProgressAnim() = default;
    virtual ~ActivityProgressAnim() = default;

    /** Reads the element: its attributes, its marks (the leading child
        elements) and the animation name (the text after them). `path` names
        the file in errors; a mark with fewer than three attributes or a
        missing name text throws QOR::Exception. */
    void load(const TiXmlElement& element, const std::string& path);

    std::string animName;                ///< the character animation to play
    float walkDistPerCycle = 0.0f;       ///< distance walked per cycle; non-zero makes it a walking animation
    float inTransitionTime = 0.0f;       ///< blend-in time, seconds
    float outTransitionTime = 0.0f;      ///< blend-out time, seconds
    int type = AT_WORK;                  ///< one of Type
    bool inFirstCycleOnly = false;       ///< played in the first cycle of the activity only
    int cycles = 1;                      ///< plays per activity cycle
    std::vector<ActivityAnimMark> marks; ///< events of the animation, in file order
};

/** What a worker does in one step of a job: tools in hand, a tool placed in
    the world, the animations and the planned time. One per activity type,
    owned by the design data; jobs and workers keep plain pointers to it. */
class ActivityTypeInfo
{
public:
    ActivityTypeInfo();
    virtual ~ActivityTypeInfo();

    ActivityTypeInfo(const ActivityTypeInfo&) = delete;
    ActivityTypeInfo& operator=(const ActivityTypeInfo&) = delete;

    /** Fills the record from one activity element of the activities file.
        `path` names the file in errors: an element without "name", without
        its offset element or with an incomplete static tool throws
        QOR::Exception. */
    void load(const TiXmlElement& element, const std::string& path);

    /// Whether one of the progress animations is a fatigue animation.
    bool hasFatigueAnim() const;
    float getTimePlan() const { return timePlan; }

    std::string name;           ///< key of the activity type
    std::string rightTool;      ///< tool in the right hand; empty: none
    std::string leftTool;       ///< tool in the left hand; empty: none
    std::string staticToolName; ///< tool placed in the world while the activity runs; empty: none
    Ogre::Vector2 staticToolPos = Ogre::Vector2::ZERO;                ///< where the static tool stands
    std::unique_ptr<ActivityProgressAnim> inAnim;                     ///< played when the activity starts; may be null
    std::unique_ptr<ActivityProgressAnim> outAnim;                    ///< played when it ends; may be null
    std::vector<std::unique_ptr<ActivityProgressAnim>> progressAnims; ///< played while it runs, in file order
    std::string
        progressInfo; ///< how the planner fits the progress animations: "walking_dependent", "content_dependent" or other
    Ogre::Vector3 offset = Ogre::Vector3::ZERO; ///< used by the worker's tasks with the activity's spots
    float walkDist = 0.0f;                      ///< distance walked during the activity
    float timePlan = 0.0f;                      ///< planned duration, seconds

private:
    void readOffset(const TiXmlElement& element, const std::string& path);
    void readTool(const TiXmlElement& element);
    void readStaticTool(const TiXmlElement& element, const std::string& path);
    void readProgress(const TiXmlElement& element, const std::string& path);
};

/// Activity types by name, owned.
using ActivityTypeMap = std::map<std::string, std::unique_ptr<ActivityTypeInfo>>;

/** Reads the activities file: every child element of the root is one
    activity type, stored under its name; a later one of the same name
    replaces the earlier. A file that does not parse throws QOR::Exception
    "Failed to load activities!" followed by the path and the parser's text. */
void loadActivityTypes(const std::string& path, ActivityTypeMap& types);

} // namespace Game
