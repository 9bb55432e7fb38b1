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

/** A planned tile content's content as the job factory reads it: its node
    and fitness, and the kind-specific parts that the standard jobs are laid
    out on (a field's tilth rows, a corral's fences, wild land's trees and
    stones, a patch's four slots). The tile contents implement it; a content
    asked for another kind's part throws QOR::Exception naming the operation. */
class JobSiteContent
{
public:
    virtual ~JobSiteContent() = default;

    /// The content's scene node.
    virtual Ogre::SceneNode* getContentNode() const = 0;
    virtual int getFitness() const = 0;
    virtual int getMaxFitness() const = 0;

    // Fields and corrals
    /// A field's tilth rows as activities of the job (build flag: the construction).
    virtual void createTilthRows(Job* job, bool build) = 0;
    /// A corral's fence parts as activities of the job.
    virtual void addFenceParts(Job* job) = 0;

    // Coops
    /// The next visit collects the eggs as well: the flock was fed since the last visit was laid out.
    virtual bool isEggVisitDue() const = 0;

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

/** A planned tile content as the job factory reads it: the content's type,
    the plan's workplace on which the jobs are installed, and the content
    itself. The tile-content plans implement it. */
class JobSite
{
public:
    virtual ~JobSite() = default;

    /// TC_* type of the content.
    virtual int getContentType() const = 0;
    virtual Workplace* getWorkplace() const = 0;
    /// The content on the plan; null only while the plan is being made.
    virtual JobSiteContent* getSiteContent() const = 0;
};

} // namespace Game
