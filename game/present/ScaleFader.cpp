/*
 * Keeps a list of running scales and steps each by the frame time, turning the time left into a
 * curve position and that into a node scale. Starting a scale adds an entry and wakes a registered
 * fader; an update with nothing to do puts it back to sleep. Finished nodes are gathered during
 * the step and told to the listeners afterwards, so a listener may start or drop scales freely.
 * Listener changes asked for during the telling are parked and merged at its end. Nodes and
 * listeners are held as plain pointers, so they must be taken out before they are deleted.
 */
#include "game/present/ScaleFader.h"

#include "game/core/GameplayHub.h"
#include "game/core/Hermite.h"

#include <OgreNode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Game
{

namespace
{
const float kSwellHeightShare = 0.3f; ///< how much of the swell goes upwards

std::unique_ptr<Hermite> makeCurve(const Ogre::Vector3& first, const Ogre::Vector3& second,
                                   const Ogre::Vector3& startTangent, const Ogre::Vector3& endTangent)
{
    std::unique_ptr<Hermite> curve(new Hermite());
    curve->setPoints(first, second, startTangent, endTangent);
    return curve;
}

/** The curves every fader reads: built once for all of them, as there are
    many faders (every job icon has one) and a built curve is only read. */
struct Curves
{
    std::unique_ptr<Hermite> overshoot =
        makeCurve(Ogre::Vector3(0, 0, 0), Ogre::Vector3(1, 1, 0), Ogre::Vector3(0, 1, 0), Ogre::Vector3(1, -1, 0));
    std::unique_ptr<Hermite> bigOvershoot =
        makeCurve(Ogre::Vector3(0, 0, 0), Ogre::Vector3(1, 1, 0), Ogre::Vector3(0, 1, 0), Ogre::Vector3(5, -5, 0));
    // Starts and ends at 1, so a scale-in with this curve jumps from zero to about full size on
    // its first step.
    std::unique_ptr<Hermite> swell = makeCurve(Ogre::Vector3(1, 1, 0), Ogre::Vector3(1, 1, 0),
                                               Ogre::Vector3(0, 0.2f, 0), Ogre::Vector3(0, -0.5f, 0));
};

const Curves& curves()
{
    // Built on first use, then shared by every fader.
    static const Curves sCurves;
    return sCurves;
}
}

// A registered fader needs the hub both here and in its destructor.
ScaleFader::ScaleFader(bool registered) : mRegistered(registered)
{
    if (mRegistered)
        GameplayHub::single().addAnimable(this);
}

ScaleFader::~ScaleFader()
{
    if (mRegistered)
        GameplayHub::single().removeAnimable(this);
}

void ScaleFader::scaleIn(Ogre::Node* node, float duration, int curve)
{
    node->setScale(Ogre::Vector3::ZERO);
    // Remaining and total start equal. A duration of zero or less ends in the next update, before
    // anything is divided by it.
    mScales.push_back(ScaleEntry{node, duration, duration, curve, 0});
    wake();
}

void ScaleFader::scaleOut(Ogre::Node* node, float duration, int curve)
{
    node->setScale(Ogre::Vector3::UNIT_SCALE);
    mScales.push_back(ScaleEntry{node, duration, duration, curve, 1});
    wake();
}

bool ScaleFader::isIdle() const
{
    return mScales.empty() && mPendingAdditions.empty() && mPendingRemovals.empty() && mForgotten.empty();
}

void ScaleFader::wake()
{
    if (mRegistered)
        GameplayHub::single().wakeAnimable(this);
}

// Takes out one entry only: a node scaled twice at once needs two calls before it is deleted, and
// isScaling tells whether one is left.
void ScaleFader::removeNode(Ogre::Node* node)
{
    std::vector<ScaleEntry>::iterator it =
        std::find_if(mScales.begin(), mScales.end(), [node](const ScaleEntry& e) { return e.node == node; });
    if (it != mScales.end())
        mScales.erase(it);
}

void ScaleFader::clear()
{
    mScales.clear();
}

bool ScaleFader::isScaling(const Ogre::Node* node) const
{
    return std::any_of(mScales.begin(), mScales.end(), [node](const ScaleEntry& e) { return e.node == node; });
}

void ScaleFader::addListener(Listener* listener)
{
    // Growing the list while update iterates over it would invalidate its iterators.
    if (mNotifying)
        mPendingAdditions.push_back(listener);
    else
        mListeners.push_back(listener);
}

void ScaleFader::removeListener(Listener* listener)
{
    if (mNotifying)
        mPendingRemovals.push_back(listener);
    else
        removeListenerNow(listener);
}

void ScaleFader::forgetListener(Listener* listener)
{
    // A parked addition is dropped at once, or the end of the telling would register a listener
    // that may be gone by then.
    mPendingAdditions.erase(std::remove(mPendingAdditions.begin(), mPendingAdditions.end(), listener),
                            mPendingAdditions.end());
    if (mNotifying)
        mForgotten.push_back(listener);
    else
        mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

// Removes the earliest copy only, so a listener added twice is still told once per ending;
// forgetListener removes all copies.
void ScaleFader::removeListenerNow(Listener* listener)
{
    std::vector<Listener*>::iterator it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it != mListeners.end())
        mListeners.erase(it);
}

float ScaleFader::getCurveValue(int curve, float t) const
{
    switch (curve)
    {
    case SC_LINEAR:
        return t;
    case SC_SQRT:
        return std::sqrt(std::max(t, 0.0f));
    case SC_OVERSHOOT:
        return curves().overshoot->getPoint(t).y;
    case SC_BIG_OVERSHOOT:
        return curves().bigOvershoot->getPoint(t).y;
    case SC_SWELL:
        return curves().swell->getPoint(t).y;
    default:
        return t; // no other kinds are made; linear keeps a mistake harmless
    }
}

void ScaleFader::setScale(Ogre::Node* node, int curve, float t) const
{
    // Squaring delays the large overshoot: halfway through, the curve is read at 0.25.
    if (curve == SC_BIG_OVERSHOOT)
        t *= t;
    const float value = getCurveValue(curve, t);
    // Height follows only part of the swell: a value of 1.1 widens the node to 1.1 but raises it
    // to 0.3 * 1.1 + 0.7 = 1.03.
    if (curve == SC_SWELL)
        node->setScale(value, kSwellHeightShare * value + (1.0f - kSwellHeightShare), value);
    else
        node->setScale(value, value, value);
}

void ScaleFader::update(float dt)
{
    // Most faders of a farm have nothing to scale most of the time: they
    // sleep out of the hub's walk until a scale starts. Listeners wait only
    // while one is told.
    if (isIdle())
    {
        if (mRegistered)
            GameplayHub::single().sleepAnimable(this);
        return;
    }
    std::vector<Ogre::Node*> finishedIn;
    std::vector<Ogre::Node*> finishedOut;
    std::size_t i = 0;
    while (i < mScales.size())
    {
        ScaleEntry& entry = mScales[i];
        entry.remaining -= dt;
        if (entry.remaining > 0.0f)
        {
            // With 0.5 of 2 seconds left this is 0.25: a scale-out reads its curve there, running
            // backwards, while a scale-in reads it at 0.75.
            float t = entry.remaining / entry.total;
            if (entry.direction == 0)
                t = 1.0f - t;
            setScale(entry.node, entry.curve, t);
            ++i;
            continue;
        }
        if (entry.direction == 0)
        {
            // The end size is set outright, so it is exact whatever value the curve ends on.
            entry.node->setScale(Ogre::Vector3::UNIT_SCALE);
            finishedIn.push_back(entry.node);
        }
        else
        {
            entry.node->setScale(Ogre::Vector3::ZERO);
            finishedOut.push_back(entry.node);
        }
        // The next entry slides into this slot, so i stays; advancing it would skip that entry for
        // this frame.
        mScales.erase(mScales.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // Asked anew before each call, since an earlier call may have forgotten a listener. The
    // pointer is only compared, so it may already be deleted.
    const auto forgotten = [this](Listener* listener) {
        return std::find(mForgotten.begin(), mForgotten.end(), listener) != mForgotten.end();
    };
    mNotifying = true;
    for (Ogre::Node* node : finishedIn)
    {
        for (Listener* listener : mListeners)
            if (!forgotten(listener))
                listener->onScaleInFinished(node);
    }
    for (Ogre::Node* node : finishedOut)
    {
        for (Listener* listener : mListeners)
            if (!forgotten(listener))
                listener->onScaleOutFinished(node);
    }
    mNotifying = false;

    // With removals before additions, a registered listener that removes and re-adds itself during
    // one telling stays registered.
    for (Listener* listener : mPendingRemovals)
        removeListenerNow(listener);
    mPendingRemovals.clear();
    for (Listener* listener : mForgotten)
        mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
    mForgotten.clear();
    mListeners.insert(mListeners.end(), mPendingAdditions.begin(), mPendingAdditions.end());
    mPendingAdditions.clear();
}

} // namespace Game
