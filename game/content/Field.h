#pragma once

#include "game/content/AnimalHome.h"
#include "game/content/TileContent.h"

#include <OgreMaterial.h>

#include <memory>
#include <set>

namespace Ogre
{
class Entity;
}

namespace Game
{
class AlphaFader;
class ContentTypeInfo;
class EffectInstanciator;
class FieldCropRow;
class FieldTilthRow;
class StaticFieldGeom;

/** A grain field over two neighbouring tiles: workers build it, sow a crop
    and sow it again, harvest it at the summer start and plough it after.
    It is laid out as three rows of eight blocks; each row is drawn by a
    crop row (sown ground and crop, always there) and, while the field is
    being built or ploughed, a tilth row of turned earth. The field runs the
    job cycle of its five work types, pays for seed, reports production and
    points to the gameplay hub and keeps its fitness in step with the work.

    States: under construction (build job with tilth rows) -> built, no crop
    -> sowing -> extra sowing -> growing -> harvest (summer start) ->
    ploughing -> built, no crop. A built field without a crop at the summer
    start is ploughed.

    Owned by its plan; owns its rows, fader, batches, effect maker and the
    entities on its node. Main thread only. */
class Field : public TileContent, public AnimalHome
{
public:
    static const int kRows = 3;

    Field();
    ~Field() override;

    // What the workplace reports
    void onWorkerArrived(Job* job, Worker* worker) override;
    void onActivityProgress(Activity* activity) override;
    void onActivityStarted(Activity* activity, Worker* worker) override;
    void onWorkerAtSpot(Activity* activity, Worker* worker, ActivitySpot* spot) override;
    void onActivityFinished(Activity* activity) override;
    void onJobCancelled(Job* job) override;
    void onActivityAnimEvent(Activity* activity, const std::string& name, const std::string& argument) override;

    // The tile content's operations
    TileContentType getType() const override { return TC_FIELD; }
    bool hasAnimals() const override { return false; }
    void build(bool restored) override;
    void applyProperties() override;
    void onSeasonStarted(const SeasonInfo& season) override;
    void onVisibilityChanged(bool visible) override;
    bool acceptsProperties() const override;
    bool needsPropertiesChoice() const override;
    void placeWorkplaceIcons() override;
    Job* createFollowUpJob(Job* job) override;
    void setRotated(bool rotated) override { mRotated = rotated; }
    void createTilthRows(Job* job, bool build) override;

    // Its own
    /// With the flag the ground and furrows are attached first; then the tilth rows go.
    void removeTilthRows(bool attach);
    /// The furrows wear "tilecontent_field_row_" + the fitness.
    void setRowsMaterial();
    bool hasCropsToHarvest() const;
    /// The crop of the properties; asserts "getProperties()".
    const ContentTypeInfo* getCropItem() const;

    bool isRotated() const { return mRotated; }
    FieldTilthRow* getTilthRow(int row) const { return mpTilthRows[row]; }
    FieldCropRow* getCropRow(int row) const { return mpCropRows[row]; }
    AlphaFader& getFader() const { return *mpFader; }
    StaticFieldGeom& getStaticGeom() const { return *mpStaticGeom; }
    EffectInstanciator& getEffects() const { return *mpEffects; }
    const Ogre::MaterialPtr& getCropMaterial() const { return mCropMaterial; }
    int getFitnessToRestore() const { return mFitnessToRestore; }
    Ogre::Entity* getGroundEntity() const { return mpGroundEntity; }
    Ogre::Entity* getRowsEntity() const { return mpRowsEntity; }
    Ogre::Entity* getSticksEntity() const { return mpSticksEntity; }

    /** A saved farm's tilth rows, taken over before the field is built
        (null slots for rows that were not there). */
    void restoreTilthRows(FieldTilthRow* rows[kRows]);

protected:
    SavedContent* makeSavedKind(SavedRecordSet& records) const override;
    void takeSavedKind(const SavedContent& saved) override;

private:
    void createEntries();
    /// The summer's harvest, or nothing when there is no crop to take.
    void prepareHarvestJob(const Ogre::MaterialPtr& badMaterial);
    /// The crop material and its bad twin, made when a summer starts.
    void prepareCropMaterial(Ogre::MaterialPtr& badMaterial);
    /// The crop's clone goes back to the factory's spares (or away without a factory).
    void releaseCropMaterial();
    /// The world ground point below the activity's first work spot.
    Ogre::Vector3 groundBelow(const Activity* activity) const;
    Workplace* getWorkplace() const;

    FieldTilthRow* mpTilthRows[kRows] = {nullptr, nullptr, nullptr}; ///< owned; only while built or ploughed ("tilth")
    FieldCropRow* mpCropRows[kRows] = {nullptr, nullptr, nullptr};   ///< owned; "crops_1" to "crops_3"
    Ogre::MaterialPtr mCropMaterial;               ///< own clone of the crop's material; taken at a summer start
    bool mRotated = false;                         ///< the rows run along the tiles' y
    std::unique_ptr<AlphaFader> mpFader;           ///< fades sown and harvested blocks
    Ogre::Entity* mpGroundEntity = nullptr;        ///< "tilecontent_field_" + N + "tiles.mesh"
    Ogre::Entity* mpRowsEntity = nullptr;          ///< the furrows, coloured by the fitness
    Ogre::Entity* mpSticksEntity = nullptr;        ///< construction sticks, only while not built
    std::unique_ptr<StaticFieldGeom> mpStaticGeom; ///< crop and sown batches
    std::unique_ptr<EffectInstanciator> mpEffects; ///< the big-yield effects
    int mFitnessToRestore = 0;                     ///< what the next ploughing gives back; not saved
    std::set<int> mSeedPaidTags;                   ///< sowing activities paid for in the running sowing job
};

} // namespace Game
