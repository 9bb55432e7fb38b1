#include "game/animal/DebugLabel.h"

#include "game/core/DebugDrawRegistry.h"

namespace Game
{

const char* const DebugLabel::kSwitch = "DrawLabel";

DebugLabel::DebugLabel(Ogre::SceneNode* node, const Ogre::Vector2& lineStep) : mpNode(node), mLineStep(lineStep)
{
}

void DebugLabel::addLine(const std::string& text)
{
    const DebugDrawRegistry* switches = DebugDrawRegistry::singlePtr();
    if (!switches || !switches->isDebugDrawOn(kSwitch))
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
