#pragma once

#include <OgreMaterial.h>

#include <vector>

namespace Ogre
{
class Entity;
class Pass;
class SceneNode;
}

namespace Game
{
class Field;
class Job;

/** One block of a tilth row: a strip of turned earth that fades in with the
    progress of the worker's activity on the block and takes its full look
    when the activity finishes. Owned by its row; owns its node, its entity
    and, once progress was shown, a clone of the strip's material of its
    own, which it gives back to the factory's tilth clones when it goes.
    States: not started (no entity), in progress (shown through the clone
    at 0.8 x the progress), done (the strip's own material). */
class TilthBlock
{
public:
    /// Opacity of a strip whose activity is all but finished; a finished strip jumps to its full look.
    static constexpr float kMaxProgressOpacity = 0.8f;

    TilthBlock() = default;
    ~TilthBlock();
    TilthBlock(const TilthBlock&) = delete;
    TilthBlock& operator=(const TilthBlock&) = delete;

    /// The block's node, made by the row; the block destroys it.
    void setNode(Ogre::SceneNode* node) { mpNode = node; }
    /// The strip entity on the node, made when first needed.
    Ogre::Entity* ensureEntity();
    /// Shows the activity's progress 0..1 through the block's clone of the strip's material.
    void setProgress(float progress);
    /** The earth is turned: the strip is made when no progress was ever shown,
        and wears the strip mesh's own material. */
    void finish();

    bool isDone() const { return mDone; }
    /// Restored from a saved farm, before the row is built.
    void setDone(bool done) { mDone = done; }
    float getProgress() const { return mProgress; }
    Ogre::SceneNode* getNode() const { return mpNode; }
    Ogre::Entity* getEntity() const { return mpEntity; }
    const Ogre::MaterialPtr& getClone() const { return mClone; }
    const Ogre::MaterialPtr& getOriginalMaterial() const { return mOrigMat; }

private:
    /// Remembers the strip mesh's own material once.
    void rememberOriginal();

    bool mDone = false;                ///< the earth is turned; the only saved member
    float mProgress = 0.0f;            ///< shown progress of the block's activity, 0..1
    Ogre::SceneNode* mpNode = nullptr; ///< child of the field's node; owned
    Ogre::Entity* mpEntity = nullptr;  ///< the strip, "tilecontent_field_row.mesh"; owned, null until needed
    Ogre::MaterialPtr mClone; ///< taken from the factory's tilth clones when progress is first shown; given back
    std::vector<Ogre::Pass*> mClonePasses; ///< every pass of the clone's techniques, found when it is taken
    Ogre::MaterialPtr mOrigMat;            ///< the strip mesh's own material
};

/** One of the three rows of a field while it is being built or ploughed:
    eight blocks of turned earth and the eight activities that turn them.
    Made by the field when the build or plough job is prepared, deleted when
    the job ends or a season starts on a built field. Owns its blocks.
    Main thread only. */
class FieldTilthRow
{
public:
    static const int kBlocks = 8;

    FieldTilthRow();
    virtual ~FieldTilthRow();
    FieldTilthRow(const FieldTilthRow&) = delete;
    FieldTilthRow& operator=(const FieldTilthRow&) = delete;

    void setField(Field* field) { mpField = field; }
    void setRowIndex(int index) { mRowIdx = index; }
    Field* getField() const { return mpField; }
    int getRowIndex() const { return mRowIdx; }

    /** Makes the blocks' nodes, and the strips of the blocks already done.
        Asserts "mpField != NULL" and "mRowIdx != -1". */
    void build();
    /// The eight activities of "field_build" (build flag) or "field_plough" in two half rows.
    void addActivities(Job* job, bool build);
    void setBlockProgress(float progress, int block);
    /// The block is done and shows its full look, whether or not progress was shown before.
    void finishBlock(int block);
    /// Blocks started but not done lose their shown progress.
    void resetUnfinished();

    TilthBlock& getBlock(int block) const;

    /// Block x positions in the field node's frame (not evenly spaced).
    static const float kBlockX[kBlocks];

private:
    Field* mpField = nullptr;         ///< the owner; saved as "owner"
    int mRowIdx = -1;                 ///< 0, 1 or 2; saved as "idx"
    std::vector<TilthBlock*> mBlocks; ///< eight, owned; saved in order without keys
};

} // namespace Game
