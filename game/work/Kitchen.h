#pragma once

namespace Game
{
class Workplace;

/** The farmhouse kitchen as the work manager runs it: cooking on the fixed
    step and a reset each morning. Declared here as far as the work manager
    uses it; the kitchen fills it in. Owned by the work manager. */
class Kitchen
{
public:
    virtual ~Kitchen() = default;
    /// One fixed step of cooking.
    virtual void updateCooking() = 0;
    /// The start of a day.
    virtual void reset() = 0;
    /// The kitchen's workplace, or null before it has one.
    virtual Workplace* getWorkplace() const = 0;
};

} // namespace Game
