#pragma once

#include "game/core/Animable.h"
#include "game/present/AlphaFader.h"

#include <OgreMaterial.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class Entity;
class SceneNode;
}

namespace Game
{
class Activity;
class EffectHandle;
class Field;
class Job;
class Model;
class SimpleAnimBlender;
class StaticGeometryBuilder;

/** The crop of one block of a crop row at the summer start: its quality
    class, its model with the harvest animations (none for a bad crop), the
    big-yield effect of a class-3 block and the harvest activity. Owned by
    its row; owns its model (with the node and entity), blender and effect.
    Only the flag is saved; a default block holds nothing. */
struct CropBlock
{
    Ogre::SceneNode* mpNode = nullptr;      ///< child of the field's node; the model owns it
    Ogre::Entity* mpEntity = nullptr;       ///< the crop mesh; the model owns it
    SimpleAnimBlender* mpBlender = nullptr; ///< harvest animations; owned; none for class 1 or after a load
    Model* mpModel = nullptr;               ///< what the crop batch holds; owned
    int mClass = 0;                         ///< 0 none, 1 bad, 2 normal, 3 big yield
    EffectHandle* mpEffect = nullptr;       ///< "bigyield_field" of a class-3 block; owned through the field
    int mDirection = 1;                     ///< +1 or -1: the harvester's walking direction
    Activity* mpActivity = nullptr;         ///< the block's harvest activity, or null
    std::int16_t mFallStage = 0;            ///< 0 standing, 1 front fallen, 2 middle fallen, 3 all fallen
    bool enabled = false;                   ///< saved; a set flag keeps the block out of every crop
};

/** The sown ground of one block: shown from the moment the block is sown,
    and made then. Only the flag is saved. */
struct SownBlock
{
    Ogre::SceneNode* mpNode = nullptr; ///< child of the field's node; owned by the row
    Ogre::Entity* mpEntity = nullptr;  ///< "tilecontent_field_sown" + suffix; owned by the row
    bool enabled = false;              ///< the block is sown (saved)
};

/** One of a field's three crop rows of eight blocks. It shows the sown
    ground block by block, turns the field's quality classes into crop
    models at the summer start, lays out the sowing and harvest activities
    of its blocks and plays the harvest: a crop shakes and falls in three
    parts as the harvester advances, then fades out.

    Made by its field with the field and deleted with it. It registers with
    the gameplay hub while it shows its crop and drives its harvest
    animations every frame. States over a year: sown ground hidden -> blocks shown as sown
    (spring) -> crop models with classes and harvest activities (summer)
    -> crops fall and vanish as harvested -> cleared at the next spring.
    Main thread only. */
class FieldCropRow : public Animable
{
public:
    static const int kBlocks = 8;

    FieldCropRow();
    ~FieldCropRow() override;
    FieldCropRow(const FieldCropRow&) = delete;
    FieldCropRow& operator=(const FieldCropRow&) = delete;

    void update(float dt) override;

    void setField(Field* field) { mpField = field; }
    void setRowIndex(int index) { mRowIdx = index; }
    Field* getField() const { return mpField; }
    int getRowIndex() const { return mRowIdx; }

    /// Makes the hidden sown ground; asserts "mpField != NULL" and "mRowIdx != -1".
    void build();
    /// Back to bare ground: no crop, nothing sown, the sown ground made again.
    void clear();
    /// The eight sowing activities of the job ("field_sow" or "field_sow_extra").
    void prepareSowing(Job* job);
    /// The activity's block is sown and its ground fades in.
    void sowBlock(Activity* activity, int block);
    /** Takes one class per sown block from the front of the shared list,
        makes the crop models and the harvest activities of the job. */
    void prepareHarvest(Job* job, std::deque<int>& yieldsRandVec);
    void setCropMaterials(const Ogre::MaterialPtr& badMaterial, const Ogre::MaterialPtr& cropMaterial);
    void setBlockDirection(int block, int direction);
    bool hasCropsToHarvest() const;
    /// One animation event of a harvest activity: the block's next part shakes or falls.
    void advanceHarvest(Activity* activity, const std::string& event, const std::string& argument);
    /// The activity's crop fades out.
    void onBlockHarvested(Activity* activity);

    /** What a saved farm gives back: whether the row showed its crop and
        the sown and crop flags of its blocks (eight each). The field builds
        the row afterwards. */
    void restoreSaved(bool cropGrown, const std::vector<bool>& sown, const std::vector<bool>& cropFlags);

    bool isCropGrown() const { return mCropGrown; }
    const std::vector<CropBlock>& getCropBlocks() const { return mCropBlocks; }
    const std::vector<SownBlock>& getSownBlocks() const { return mSownBlocks; }
    /// "_horizontal" on a turned field, else "_vertical".
    std::string getSuffix() const;

private:
    void setCropGrown(bool grown);
    /// A block's crop moves: the frame updates the row until no block's does.
    void startShaking();
    void stopShaking();
    /// The blocks may show sown ground again; each makes it when it is first sown.
    void createSownBlocks();
    void destroySownBlocks();
    /// The block's sown ground, hidden, unless it has it.
    void makeSownBlock(int block);
    void destroyCropBlocks();
    void destroyCropBlock(CropBlock& block);
    /// Steps 1 to 3 of the harvest: the classes of the row's sown blocks.
    void assignClasses(std::deque<int>& yieldsRandVec);
    void makeCropModel(int block);
    /// The block whose harvest activity it is, or -1.
    int findActivityBlock(const Activity* activity) const;

    Field* mpField = nullptr;           ///< the owner; saved as "owner"
    int mRowIdx = -1;                   ///< 0, 1 or 2; saved as "idx"
    bool mCropGrown = false;            ///< the row shows its crop; saved as "cropGrown"
    bool mShaking = false;              ///< a block's crop moves, and the hub updates the row
    std::vector<CropBlock> mCropBlocks; ///< eight; saved as "cropBlocks"
    std::vector<SownBlock> mSownBlocks; ///< eight; saved as "sownBlocks"
    bool mSownLaidOut = false;          ///< the blocks may show sown ground: from the build or clear to the crop
};

/** A field's two batches: the crop models whose harvest has not started
    and the sown ground. Blocks being animated or fading stay out of the
    batches and are drawn on their own. Owned by the field; listens to the
    field's fader so that the end of the last running fade-in rebuilds the
    sown batch. */
class StaticFieldGeom : public AlphaFader::Listener
{
public:
    StaticFieldGeom(Field* field, AlphaFader& fader);
    ~StaticFieldGeom();
    StaticFieldGeom(const StaticFieldGeom&) = delete;
    StaticFieldGeom& operator=(const StaticFieldGeom&) = delete;

    /// Adds every crop block with a model and a harvest activity, builds and detaches.
    void rebuildCrops();
    /// Gives the crops back, then batches only the unstarted ones other than the activity's.
    void rebuildCropsExcept(const Activity* activity);
    void onFadeInFinished(Ogre::Entity* entity) override;

    /// Gives both batches' models back to the scene and empties them.
    void reset();
    void setVisible(bool visible);

    StaticGeometryBuilder& getCropBatch() const { return *mpCrops; }
    StaticGeometryBuilder& getSownBatch() const { return *mpSown; }

private:
    Field* mpField;                                 ///< the owner
    AlphaFader& mFader;                             ///< the field's; heard while this lives
    std::unique_ptr<StaticGeometryBuilder> mpCrops; ///< crop models of unstarted harvests
    std::unique_ptr<StaticGeometryBuilder> mpSown;  ///< sown ground of blocks not fading
};

} // namespace Game
