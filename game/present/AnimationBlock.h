#pragma once

#include "game/present/AnimationBlender.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game
{

/// One animation of a block with how to play it; copied as a whole.
struct AnimationStep
{
    std::string name;        ///< animation of the figure's entity
    uint16_t cycleCount = 1; ///< cycles of a non-looping animation
    bool loop = false;
    float inTransitionTime = 0.0f; ///< seconds; written into the blender before the step plays
    float outTransitionTime = 0.0f;
    float fitTime = 0.0f; ///< when positive, the figure fits its walking speed to this time
    float speed = 1.0f;
    AnimationMarks marks;
};

/** What an animation block asks of the figure that plays it. A person's
    figure implements it: it owns the blender, hears the step starts and
    marks and passes them to its own listeners (workers, labourers). */
class AnimationBlockCharacter
{
public:
    virtual AnimationBlender* getAnimationBlender() = 0;
    virtual void notifyAnimationStepStarted(const AnimationStep& step) = 0;
    virtual void setMoveSpeedFromAnimation(const std::string& name, float fitTime, float speed) = 0;
    virtual void notifyAnimationEvent(const std::string& name, const std::string& value) = 0;

protected:
    ~AnimationBlockCharacter() = default;
};

/** An ordered list of animation steps played one after another through a
    figure's blender; a figure keeps a queue of them, workers build them for
    their activities. A plain value: the figure's queue holds copies.

    States: stopped; started, playing step after step; then finished (a
    block that does not loop) or looped (a looping block that reached its
    end and waits to be started again). Stopping lets the playing animation
    end and then finishes the block. */
class AnimationBlock : public AnimationBlender::Listener
{
public:
    AnimationBlock() = default;

    /// Binds the block to the figure and its blender.
    void setCharacter(AnimationBlockCharacter* character);
    void setLoop(bool loop) { mLoop = loop; }

    void addStep(const AnimationStep& step) { mSteps.push_back(step); }
    void addAnimation(const std::string& name, uint16_t cycleCount, bool loop, float speed,
                      const AnimationMarks& marks);

    /** Plays the step at the current index. Nothing for an empty block, nor
        for a finished one (its index is past the last step). */
    void start();
    /// Lets the playing animation end (the end is reported early with reportEarly); then the block finishes.
    void stop(bool reportEarly);
    void playStep(const AnimationStep& step);

    bool isFinished() const { return mFinished; }
    bool hasLooped() const { return mLooped; }
    bool isStopped() const { return mStopped; }
    const std::vector<AnimationStep>& getSteps() const { return mSteps; }
    unsigned getIndex() const { return mIndex; }

    void onAnimationEnd(Ogre::AnimationState* state) override;
    void onAnimationMark(const std::string& event, const std::string& argument) override;

private:
    std::vector<AnimationStep> mSteps;              ///< played in order
    unsigned mIndex = 0;                            ///< the step being played
    bool mFinished = false;                         ///< a block that does not loop played its last step
    bool mLoop = false;                             ///< starts over after its last step
    bool mLooped = false;                           ///< reached its end since it was started
    bool mStopped = true;                           ///< not playing
    AnimationBlockCharacter* mpCharacter = nullptr; ///< the figure that plays it; not owned
    AnimationBlender* mpBlender = nullptr;          ///< that figure's blender; not owned
};

} // namespace Game
