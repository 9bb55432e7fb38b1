#pragma once

#include "game/present/InstancedGeometry.h"

#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace HeadlessBatch
{

/// A copy in a batch without a renderer: keeps the scale it was last given.
class Copy : public Game::InstancedCopy
{
public:
    void setTransform(const Ogre::Vector3&, const Ogre::Quaternion&, const Ogre::Vector3& s) override { scale = s; }
    Ogre::AnimationState* getAnimationState(const std::string&) const override { return nullptr; }
    Ogre::Vector3 scale = Ogre::Vector3::UNIT_SCALE;
};

/// Instanced geometry without a renderer: keeps a copy per entity it was given, its visibility and group.
class Geometry : public Game::InstancedGeometry
{
public:
    Game::InstancedCopy* addEntity(Ogre::Entity*) override
    {
        copies.emplace_back(new Copy);
        return copies.back().get();
    }
    void build() override {}
    void reset() override { copies.clear(); }
    void setVisible(bool v) override { visible = v; }
    bool isVisible() const override { return visible; }
    void setRenderQueueGroup(Ogre::uint8 g) override { group = g; }
    Ogre::uint8 getRenderQueueGroup() const override { return group; }

    std::vector<std::unique_ptr<Copy>> copies;
    bool visible = true;
    Ogre::uint8 group = 0;
};

} // namespace HeadlessBatch
