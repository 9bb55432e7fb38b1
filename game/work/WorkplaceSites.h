#pragma once

namespace Ogre
{
class Ray;
}

namespace Game
{
class Workplace;

/** The workplaces above the work library that the pointer finds by a ray:
    those of the tile-content plans and of the prop places whose props
    stand on them. Implemented by the farm, which owns both. Main thread
    only. */
class WorkplaceSites
{
public:
    /// The workplace of the plan whose bounds the ray hits, or null.
    virtual Workplace* pickPlanWorkplace(const Ogre::Ray& ray) const = 0;
    /// The workplace of the prop place whose prop the ray hits, or null.
    virtual Workplace* pickPropSiteWorkplace(const Ogre::Ray& ray) const = 0;

protected:
    ~WorkplaceSites() = default; ///< never deleted through this interface
};

} // namespace Game
