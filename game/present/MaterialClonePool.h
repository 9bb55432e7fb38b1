#pragma once

#include <OgreMaterial.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Game
{

/** Spare clones of materials that contents wear for a while and drop again
    and again, as a tilth strip does while its earth is turned. The engine
    walks every material of a resource group to remove one, so on a large
    farm each dropped clone would cost in proportion to the farm: a clone
    given back here stays in the engine, and the next clone asked for in its
    group is that one, made like its new source anew. Owned by whoever makes
    the contents' entities; removes its spare clones when it goes, and a
    clone given back afterwards is the wearer's to remove. Main thread only. */
class MaterialClonePool
{
public:
    /// Clones made here are named the prefix and a number.
    explicit MaterialClonePool(std::string namePrefix);
    ~MaterialClonePool();
    MaterialClonePool(const MaterialClonePool&) = delete;
    MaterialClonePool& operator=(const MaterialClonePool&) = delete;

    /// A clone of the source, in its group, for one wearer: a spare one made like the source, or a new one.
    Ogre::MaterialPtr take(const Ogre::MaterialPtr& source);
    /// Nothing wears the clone any more; it is kept for the next take in its group.
    void giveBack(const Ogre::MaterialPtr& clone);

    std::size_t countSpare() const;

private:
    std::string mPrefix;                                          ///< of the names of the clones made here
    unsigned long mMade = 0;                                      ///< clones made, which numbers the next name
    std::map<std::string, std::vector<Ogre::MaterialPtr>> mSpare; ///< by resource group, the last given back last
};

} // namespace Game
