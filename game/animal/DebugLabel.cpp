/*
 * Collects text lines while the debug switch is on and moves the offset one step per line kept,
 * until reset clears both.
 */
#include "game/animal/DebugLabel.h"

#include "game/core/DebugDrawRegistry.h"

namespace Game
{

const char* const DebugLabel::kSwitch = "DrawLabel";

DebugLabel::DebugLabel(Ogre::SceneNode* node, const Ogre::Vector2& lineStep) : mpNode(node), mLineStep(lineStep) {}

bool DebugLabel::isSwitchedOn()
{
    const DebugDrawRegistry* switches = DebugDrawRegistry::singlePtr();
    // A missing registry counts as switched off, so no lines are kept.
    return switches && switches->isDebugDrawOn(kSwitch);
}

void DebugLabel::addLine(const std::string& text)
{
    if (!isSwitchedOn())
        return;
    mLines.push_back(text);
    mLineOffset += mLineStep;
}

void DebugLabel::reset()
{
    mLineOffset = Ogre::Vector2::ZERO;
    mLines.clear();
}

} // namespace Game
