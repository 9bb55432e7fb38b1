#pragma once

#include "game/core/Animable.h"

#include <memory>
#include <vector>

namespace Ogre
{
class Node;
}

namespace Game
{

/** Grows nodes (scene nodes, or the tag points that tools hang on) from
    nothing to full size (scale-in) or shrinks them to nothing (scale-out)
    along one of five curves, and tells its listeners when a scale ends:

    - 0 linear, 1 square root,
    - 2 a small overshoot (about 1.067 at 86 %), 3 a large one read at t²
      (about 1.594), 4 a swell that keeps the node near its full size and
      widens it more than it grows upwards.

    A scale-out runs its curve backwards. A second scale of a node that is
    still scaling runs beside the first; the later one sets the scale last.

    The application root owns one, updated by the main loop; characters,
    workers, icons and trees own their own. A registered fader sleeps out of
    the hub's walk while it has nothing to scale and wakes when a scale
    starts. Listeners may come and go while they are told: removals and
    additions take effect after the telling, removals first. Main thread
    only. */
class ScaleFader : public Animable
{
public:
    /// Hears the ends of scales.
    class Listener
    {
    public:
        virtual void onScaleInFinished(Ogre::Node* node) { (void)node; }
        virtual void onScaleOutFinished(Ogre::Node* node) { (void)node; }

    protected:
        ~Listener() = default;
    };

    enum Curve
    {
        SC_LINEAR = 0,
        SC_SQRT = 1,
        SC_OVERSHOOT = 2,
        SC_BIG_OVERSHOOT = 3,
        SC_SWELL = 4,
    };

    explicit ScaleFader(bool registered);
    ~ScaleFader() override;
    ScaleFader(const ScaleFader&) = delete;
    ScaleFader& operator=(const ScaleFader&) = delete;

    /// Sets the node's scale to 0 at once and grows it over duration seconds.
    void scaleIn(Ogre::Node* node, float duration, int curve);
    /// Sets the node's scale to 1 at once and shrinks it over duration seconds.
    void scaleOut(Ogre::Node* node, float duration, int curve);
    /// Drops the node's first scale; the node keeps its scale, nobody is told.
    void removeNode(Ogre::Node* node);
    /// Drops every scale; no scale is set, nobody is told.
    void clear();
    bool isScaling(const Ogre::Node* node) const;
    /// Nothing to scale and nobody waiting to be told: an update would do nothing.
    bool isIdle() const;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    /** The listener is about to be deleted: it is removed and, unlike with
        removeListener, told nothing more, not even the rest of a telling
        that is under way (it may delete itself while it is told). */
    void forgetListener(Listener* listener);

    void update(float dt) override;

    /// The curve's factor at t (0..1): y of curves A, B, C or t, sqrt t.
    float getCurveValue(int curve, float t) const;

private:
    struct ScaleEntry
    {
        Ogre::Node* node;
        float remaining; ///< seconds
        float total;     ///< seconds
        int curve;
        int direction; ///< 0 scale-in, 1 scale-out
    };

    void setScale(Ogre::Node* node, int curve, float t) const;
    /// A registered fader is walked by the hub again.
    void wake();
    void removeListenerNow(Listener* listener);

    std::vector<ScaleEntry> mScales;          ///< running scales in start order
    std::vector<Listener*> mListeners;        ///< not owned; duplicates possible
    bool mRegistered;                         ///< in the gameplay hub's Animable list
    bool mNotifying = false;                  ///< the listeners are being told
    std::vector<Listener*> mPendingRemovals;  ///< asked for while notifying
    std::vector<Listener*> mPendingAdditions; ///< asked for while notifying
    std::vector<Listener*> mForgotten;        ///< going away during this telling: skipped
};

} // namespace Game
