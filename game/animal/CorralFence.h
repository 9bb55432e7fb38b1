#pragma once

#include <OgreVector.h>

#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace Ogre
{
class SceneNode;
}

namespace Game
{
class Activity;
class Door;
class Job;
class Tile;

/** One post or plank of a corral's fence. Its node hangs on the tile's
    node, turned for its side, and carries the part's model once made. */
struct CorralFencePart
{
    enum Kind
    {
        PK_POST = 0,
        PK_PLANK = 1
    };

    int id = 0;                           ///< the tile's part counter + 10 x the tile's index; the activity's tag
    Activity* activity = nullptr;         ///< the construction activity; null without one or once finished
    Ogre::SceneNode* builtNode = nullptr; ///< owned, with what is attached to it
    int kind = PK_POST;
    int side = 0;       ///< 0 +X, 1 +Z, 2 -X, 3 -Z of the tile's frame
    bool needed = true; ///< made, or asked for again
};

/** The fence of one tile of a corral: the tile's border sides (where it
    has no neighbour of the same plan) with their posts and planks, and
    the construction activities that raise them. A side s runs between the
    tile's corners s and s - 1 (3 for side 0); a post of side s stands at
    corner s. Owned by its corral; owns its parts and their nodes.
    Main thread only. */
class CorralFenceTile
{
public:
    /// Part ids of one tile are counted from index x this.
    static const int kIdsPerTile = 10;

    /// Reads the border sides of the tile; asserts "tile != NULL".
    CorralFenceTile(Tile* tile, int index);
    ~CorralFenceTile();
    CorralFenceTile(const CorralFenceTile&) = delete;
    CorralFenceTile& operator=(const CorralFenceTile&) = delete;

    /** The post of the side, made when the tile has none yet, with a
        "corral_build_hit" activity on the job when one is given. */
    CorralFencePart* addPost(int side, Job* job);
    /** The plank of the side, made when the tile has none yet, with a
        "corral_build_hammer" activity on the job when one is given. */
    CorralFencePart* addPlank(int side, Job* job);
    /** Every post and plank the tile's border sides need; planks with an
        activity wait for the posts at their ends. */
    void addParts(Job* job);
    /// Gives every part without a model its model for its state.
    void refreshModels();
    /// A plank being hammered shows the level of the activity's progress.
    void onActivityProgress(Activity* activity);
    /// The first part of the activity is shown and forgets it.
    void onActivityFinished(Activity* activity);
    /** The parts of a loaded construction: every part takes the job's
        activity tagged with its id (none is fatal: "act != NULL"). */
    void restoreParts(Job* job);
    /// Every part forgets its activity: the construction job is gone.
    void forgetActivities();
    /// Destroys every part with its node; the sides are forgotten too.
    void destroyParts();

    Tile* getTile() const { return mpTile; }
    int getIndex() const { return mIndex; }
    const std::vector<int>& getSides() const { return mSides; }
    bool hasSide(int side) const;
    const std::list<std::unique_ptr<CorralFencePart>>& getParts() const { return mParts; }
    /// The part of the kind and side, or null.
    CorralFencePart* findPart(int kind, int side) const;

    /// The side before the side, round the tile: 3 for side 0.
    static int previousSide(int side) { return side == 0 ? 3 : side - 1; }
    /// The model level of a plank at the progress (1..5).
    static int plankLevel(float progress);

private:
    CorralFencePart* addPart(int kind, int side, Job* job);
    /// The plank's model of the level, replacing what its node had.
    void showPlankLevel(CorralFencePart& part, int level);

    Tile* mpTile;            ///< the plan's tile; not owned
    int mIndex;              ///< in the corral's fence list when made
    std::vector<int> mSides; ///< border sides, ascending
    std::list<std::unique_ptr<CorralFencePart>> mParts;
    int mPartCounter = 0; ///< parts made since the last addParts
};

/** A gate in a corral's fence between two tiles on the same border side,
    swinging open as workers pass. Owned by its corral; owns its node with
    the gate model and the door that swings it. Hidden until the corral is
    built. Main thread only. */
class CorralDoor
{
public:
    /// Seconds a gate stays open once a worker opens it.
    static constexpr float kOpenSeconds = 3.0f;

    /// On the node (asserted), which it takes over; onOpened is called whenever the gate is told to open.
    CorralDoor(Ogre::SceneNode* node, int side, float yaw, std::function<void()> onOpened = {});
    virtual ~CorralDoor();
    CorralDoor(const CorralDoor&) = delete;
    CorralDoor& operator=(const CorralDoor&) = delete;

    /// Swings open and stays so for a while.
    void open();
    /// Swinging or standing open: the next update moves it or counts its time down.
    bool isMoving() const;
    /// The hinge's world position.
    Ogre::Vector3 getPosition() const;
    void update(float dt);

    Ogre::SceneNode* getNode() const { return mpNode; }
    int getSide() const { return mSide; }
    float getYaw() const { return mYaw; }
    const Door& getDoor() const { return *mpDoor; }

private:
    Ogre::SceneNode* mpNode; ///< "cdoor_" + n, owned with its model
    int mSide;
    float mYaw;                      ///< radians about the vertical, from the tile's frame
    std::unique_ptr<Door> mpDoor;    ///< swings the node
    std::function<void()> mOnOpened; ///< tells the corral, which then swings its gates
};

/** A hay trough on a corral's +Z or -Z fence, which one animal at a time
    eats from. Owned by its corral; owns its node with the model. Hidden
    until the corral is built. Main thread only. */
class CorralManger
{
public:
    /// On the node (asserted), which it takes over; free, at the node's ground position.
    CorralManger(Ogre::SceneNode* node, int side);
    virtual ~CorralManger();
    CorralManger(const CorralManger&) = delete;
    CorralManger& operator=(const CorralManger&) = delete;

    Ogre::SceneNode* getNode() const { return mpNode; }
    int getSide() const { return mSide; }
    /// World x and z of the node when the manger was made.
    const Ogre::Vector2& getPosition() const { return mPosition; }
    bool isFree() const { return mFree; }
    void setFree(bool free) { mFree = free; }

private:
    Ogre::SceneNode* mpNode; ///< "manger_" + n, owned with its model
    int mSide;
    Ogre::Vector2 mPosition;
    bool mFree = true;
};

/// Destroys every object attached to the node, then the node.
void destroyCorralNode(Ogre::SceneNode* node);

} // namespace Game
