#pragma once

namespace Game
{

/** The object an occludee stands for when it has a mouse highlight of its
    own (the active entities): while the occlusion manager draws the
    occludee see-through it switches the highlight off and locks it, and it
    colours the rim by the highlight the player asks for meanwhile. The
    owner outlives its entry in the manager. */
class OccludeeOwner
{
public:
    /// Shows or hides the highlight; unless forced, only when allowed and not locked.
    virtual void setHighlighted(bool on, bool force) = 0;
    /// Held while the occludee is drawn see-through: requests are only remembered.
    virtual void setHighlightLocked(bool locked) = 0;
    /// The highlight state last asked for while requests were refused.
    virtual bool isHighlightWanted() const = 0;

protected:
    ~OccludeeOwner() = default;
};

} // namespace Game
