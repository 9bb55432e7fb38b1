#pragma once

#include <OgreColourValue.h>
#include <OgreMaterial.h>

namespace Ogre
{
class Entity;
}

namespace Game
{

/** One private clone of an entity's material, worn by all its sub-entities,
    whose alpha the owner sets directly (the vegetable patch slots fade
    their crops this way). The owner calls destroy when done. */
class FadableMaterial
{
public:
    /// Clones the material of sub-entity 0 under a name of its own and puts it on the whole entity.
    explicit FadableMaterial(Ogre::Entity* entity);

    /// The base colour with its alpha times the factor.
    void setAlpha(float factor);
    /// Removes the clone from the engine's material manager.
    void destroy();

    const Ogre::MaterialPtr& getMaterial() const { return mClone; }

private:
    Ogre::MaterialPtr mClone;                              ///< the clone, until destroyed
    Ogre::ColourValue mBaseColour = Ogre::ColourValue::White; ///< the clone's diffuse colour when made
};

} // namespace Game
