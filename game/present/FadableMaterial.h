#pragma once

#include <OgreColourValue.h>
#include <OgreMaterial.h>

namespace Ogre
{
class Entity;
}

namespace Game
{
class MaterialClonePool;

/** One private clone of an entity's material, worn by all its sub-entities,
    whose alpha the owner sets directly (the vegetable patch slots fade
    their crops this way). The clone comes from the owner's pool when it
    names one, else it is made under a name of its own. The owner calls
    destroy when done. */
class FadableMaterial
{
public:
    /// Clones the material of sub-entity 0, from the pool when there is one, and puts it on the whole entity.
    explicit FadableMaterial(Ogre::Entity* entity, MaterialClonePool* pool = nullptr);

    /// The base colour with its alpha times the factor.
    void setAlpha(float factor);
    /** Gives the clone back to the pool when one is named, else removes it
        from the engine's material manager. */
    void destroy(MaterialClonePool* pool = nullptr);

    const Ogre::MaterialPtr& getMaterial() const { return mClone; }

private:
    Ogre::MaterialPtr mClone;                                 ///< the clone, until destroyed
    Ogre::ColourValue mBaseColour = Ogre::ColourValue::White; ///< the clone's diffuse colour when made
};

} // namespace Game
