#pragma once

#include <OgrePrerequisites.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Game
{

/// An event at a time of an animation, raised once when the animation passes it.
struct AnimationMark
{
    std::string event;    ///< what happens ("fx.play", "show_tool", ...); the listeners interpret it
    std::string argument; ///< what it happens with
    float time = 0.0f;    ///< seconds of animation time
    bool passed = false;  ///< raised in the current cycle already
};

typedef std::vector<AnimationMark> AnimationMarks;

/// One animation being played by an AnimationBlender; copied as a whole.
struct AnimationChannel
{
    float speed = 1.0f;      ///< animation seconds per second
    unsigned cycleCount = 1; ///< cycles of a non-looping animation
    bool loop = false;
    Ogre::AnimationState* state = nullptr;
    AnimationMarks marks;
    /** No mark not yet passed lies before this time: before it the marks
        need no look (on a large farm they would miss the cache every frame). */
    float nextMark = -std::numeric_limits<float>::infinity();
};

/** The two-channel player behind a person's figure: cross-fades from the
    current animation into the next, plays non-looping animations a number
    of cycles, raises time marks and reports ends to its listeners (the
    figure's animation blocks). Owned by its figure, which updates it once a
    frame.

    States: playing one animation; transitioning (an incoming animation
    fades in); a non-looping animation that played its cycles is reported
    ended once and held at its last frame until the next blend. Main thread
    only. */
class AnimationBlender
{
public:
    /// Told of ends and marks; not owned.
    class Listener
    {
    public:
        /// The current non-looping animation has played its cycles.
        virtual void onAnimationEnd(Ogre::AnimationState* state) = 0;
        virtual void onAnimationMark(const std::string& event, const std::string& argument) = 0;

    protected:
        ~Listener() = default;
    };

    static const float kDefaultTransitionSeconds; ///< 0.3

    explicit AnimationBlender(Ogre::Entity* entity);

    /// Switches to the animation at once, from its start, ignoring the start offset.
    void play(const std::string& name, bool loop);
    /** Cross-fades into the animation over the in-transition time (at once
        when that is 0), starting at the start offset; the same animation as
        the current one restarts in place. Unknown names throw (the engine's error). */
    void blend(const std::string& name, float speed, unsigned cycleCount, bool loop, const AnimationMarks& marks);
    void finishTransition();
    /** Lets the current animation end: a looping one stops looping, a
        counted one plays its last cycle; with reportEarly the end is
        reported when no more than the out-transition time remains. */
    void stopLoop(bool reportEarly);
    void update(float dt);

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    /// Disables every animation state of the entity, at weight 0 and time 0.
    void resetAllStates();

    Ogre::Entity* getEntity() const { return mpEntity; }
    const AnimationChannel& getCurrent() const { return mCurrent; }
    const AnimationChannel& getIncoming() const { return mIncoming; }
    bool isInTransition() const { return mInTransition; }
    bool isEndReported() const { return mEndReported; }
    float getStartOffset() const { return mStartOffset; }

    float mInTransitionTime = kDefaultTransitionSeconds;  ///< length of the next in-transition; 0 switches at once
    float mOutTransitionTime = kDefaultTransitionSeconds; ///< how early an early-reported end comes

private:
    /** Raises the marks that the position has reached. False when a
        listener changed what plays (a new animation, another transition):
        the rest of this update is then dropped. */
    bool raiseMarks(AnimationChannel& channel, float position);
    void notifyEnd(Ogre::AnimationState* state);
    /** The entity's animation state of the name, looked up in the entity
        once per name: the engine's own lookup by name walks a tree of
        every animation of this figure, which a large farm has long pushed
        out of the cache. Unknown names throw (the engine's error). */
    Ogre::AnimationState* findState(const std::string& name);
    /// Every mark of the channel is to be raised again.
    static void clearPassed(AnimationChannel& channel);

    Ogre::Entity* mpEntity;            ///< the animated entity; not owned
    AnimationChannel mCurrent;         ///< the animation being played
    AnimationChannel mIncoming;        ///< the animation fading in
    float mTimeLeft = 0.0f;            ///< of the in-transition
    bool mInTransition = false;        ///< a transition started and has not finished
    bool mEndReported = false;         ///< the current animation's end was sent
    uint32_t mCyclesPlayed = 0;        ///< of the current non-looping animation
    std::vector<Listener*> mListeners; ///< in registration order; not owned
    float mStartOffset = 0.0f;         ///< overrun of the last non-looping animation; where the next blend starts
    bool mReportEarly = false;         ///< report the end the out-transition time early
    unsigned mChange = 0;              ///< counts every switch of what plays, so walks notice them
    std::vector<Ogre::AnimationState*>
        mStates; ///< by the number all blenders share for the name; null until first asked
};

} // namespace Game
