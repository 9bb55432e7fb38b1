#pragma once

#include <OgreVector.h>

namespace Ogre
{
class SceneNode;
}

namespace Game
{
class Job;
class Workplace;

/** A planned tile content as the job factory reads it: the content's type,
    its node and fitness, the plan's workplace, and the kind-specific parts
    the standard jobs are laid out on. Declared here as far as the job
    factory uses it; the tile contents fill it in. A kind's operation asked
    of another kind throws QOR::Exception naming the operation. */
class TileContentPlan
{
public:
    virtual ~TileContentPlan() = default;

    /// TC_* type of the content.
    virtual int getContentType() const = 0;
    virtual Workplace* getWorkplace() const = 0;
    /// The content's scene node.
    virtual Ogre::SceneNode* getContentNode() const = 0;
    virtual int getFitness() const = 0;
    virtual int getMaxFitness() const = 0;

    // Fields and corrals
    /// A field's tilth rows as activities of the job (build flag: the construction).
    virtual void createTilthRows(Job* job, bool build) = 0;
    /// A corral's fence parts as activities of the job.
    virtual void addFenceParts(Job* job) = 0;

    // Wild land
    virtual bool hasUncutTrees() const = 0;
    virtual void prepareTreeJob(Job* job) = 0;
    virtual void prepareStoneJob(Job* job) = 0;

    // Patches: four slots
    virtual bool isBigVegetable() const = 0;
    virtual bool isWeedy() const = 0;
    /// The root node of the slot's model (its children are the plant places).
    virtual Ogre::SceneNode* getSlotModelNode(int slot) const = 0;
    /// The node of a slot (its ground frame for ploughing and weeding).
    virtual Ogre::SceneNode* getSlotNode(int slot) const = 0;
    virtual int getSlotPlantCount(int slot) const = 0;
    virtual bool isSlotPlantGrown(int slot, int plant) const = 0;
    /// World ground position of a plant of a slot.
    virtual Ogre::Vector2 getSlotPlantPosition(int slot, int plant) const = 0;
};

} // namespace Game
