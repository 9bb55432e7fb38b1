#pragma once

namespace Game
{

/** What an animal's affector processor tells the animal's brain when the
    closest attractor or the closest repulsor the animal stands in changes
    (the processor holds the new ones when it calls). */
class AffectorReceiverListener
{
public:
    virtual ~AffectorReceiverListener() = default;

    virtual void onClosestAttractionChanged() = 0;
    virtual void onClosestRepulsionChanged() = 0;
};

} // namespace Game
