#pragma once

#include "game/content/AnimalHome.h"

#include <OgreMaterial.h>
#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace Game
{
class ContentTypeInfo;
class Flower;
class FlowerBedDecoration;
class FlowerBedManager;
class InstancedGeometryGroup;
class Model;
class StaticGeometryBuilder;

/// One place of a flower bed's grid: free, or holding a flower or a piece of a decoration.
struct FlowerSpot
{
    Ogre::Vector2 position = Ogre::Vector2::ZERO; ///< ground point
    Flower* flower = nullptr;                     ///< owned; null when none
    FlowerBedDecoration* decoration = nullptr;    ///< not owned; null when none
    bool occupied = false;
    int row = 0;
    int column = 0;
    int batch = -1; ///< index of the bed's batch that draws it

    bool isOccupied() const { return occupied; }
};

/** A piece the player places on a flower bed over one or more spots: a
    gnome, a bench. Its price counts for the farm's environment. Owned by
    its bed. Main thread only. */
class FlowerBedDecoration
{
public:
    FlowerBedDecoration() = default;
    ~FlowerBedDecoration();
    FlowerBedDecoration(const FlowerBedDecoration&) = delete;
    FlowerBedDecoration& operator=(const FlowerBedDecoration&) = delete;

    /// Takes over both models; the model's first sub-entity material becomes the base material.
    void setModels(Model* model, Model* shadow);
    void setName(const std::string& name) { mName = name; }
    void setContentName(const std::string& name) { mContentName = name; }
    void setContentInfo(const ContentTypeInfo* info) { mpContentTypeInfo = info; }
    void setColourFromMaterial(const std::string& materialName);
    void setColour(int colour) { mColour = colour; }
    /// Moves the model's node; the ground position follows.
    void setPosition(const Ogre::Vector3& position);
    /// Turns the model's node to the yaw (radians) about the vertical axis and keeps it.
    void setAngle(float radians);
    void applyAngle() { setAngle(mAngle); }
    void makeTransparent();
    void setHighlighted(bool highlighted);
    void releaseHighlight();

    const std::string& getName() const { return mName; }
    const std::string& getContentName() const { return mContentName; }
    const ContentTypeInfo* getContentInfo() const { return mpContentTypeInfo; }
    /// The item's price, 0 without an item.
    int getPrice() const;
    int getColour() const { return mColour; }
    float getAngle() const { return mAngle; }
    const Ogre::Vector2& getPosition() const { return mPosition; }
    Model* getModel() const { return mpModel; }
    Model* getShadowModel() const { return mpShadow; }
    Ogre::Entity* getEntity() const;
    const Ogre::MaterialPtr& getTransparentMaterial() const { return mTransparentMaterial; }
    const Ogre::MaterialPtr& getHighlightMaterial() const { return mHighlightMaterial; }

private:
    void releaseModels();

    Ogre::Vector2 mPosition = Ogre::Vector2::ZERO;      ///< ground position
    std::string mName;                                  ///< mesh name
    std::string mContentName;                           ///< item name
    int mColour = 0;                                    ///< colour variant
    float mAngle = 0.0f;                                ///< yaw, radians
    Model* mpModel = nullptr;                           ///< owned
    Model* mpShadow = nullptr;                          ///< owned; shares the model's node
    Ogre::MaterialPtr mTransparentMaterial;             ///< carried look's copy, or null
    Ogre::MaterialPtr mBaseMaterial;                    ///< the model's material as made
    Ogre::MaterialPtr mHighlightMaterial;               ///< highlight's copy, or null
    const ContentTypeInfo* mpContentTypeInfo = nullptr; ///< not owned
};

/** The batches of one part of a bed's grid: the flowers and decorations
    standing on its spots, drawn together. A planting or a removal batches
    its part again, not the whole bed. */
struct FlowerBedBatch
{
    FlowerBedBatch();
    ~FlowerBedBatch();
    FlowerBedBatch(const FlowerBedBatch&) = delete;
    FlowerBedBatch& operator=(const FlowerBedBatch&) = delete;

    int column = 0;                                 ///< the part's first column, in parts
    int row = 0;                                    ///< the part's first row, in parts
    std::vector<FlowerSpot*> spots;                 ///< not owned, in the bed's order
    std::unique_ptr<StaticGeometryBuilder> flowers; ///< flowers and decorations
    std::unique_ptr<StaticGeometryBuilder> shadows; ///< their shadows
    std::unique_ptr<InstancedGeometryGroup> blooms; ///< the blooms, each at its own scale
};

/** What a saved farm keeps of one bed, read and checked before the bed
    takes it: its decorations and, in the bed's grid order, every spot with
    its flower and decoration. The objects belong to the whole record
    (SavedFlowerBeds) until the bed takes them. */
struct SavedFlowerBed
{
    std::vector<FlowerBedDecoration*> decorations; ///< not owned
    std::vector<FlowerSpot> spots;                 ///< their flowers and decorations not owned
};

/** A planting area of the farm: one or more polygons covered by a grid of
    spots, on which the player plants flowers and places decorations. Beds
    come from the scenario's flower-bed file or from a park; the flower-bed
    manager (or the park) owns them. A bed batches its flowers, shadows,
    blooms and decorations, steps its flowers' growth, restarts it each
    spring and tells its manager what is planted and placed. Being an
    animal home, it can keep butterflies.

    States: disabled (its farm area is locked: it neither grows nor takes
    season starts nor is found by position) or enabled; batched (its models
    drawn by the geometry batches) or shown one by one (while the flower
    tool works on it). Main thread only. */
class FlowerBed : public AnimalHome
{
public:
    /// Butterflies a well-planted bed attracts.
    static constexpr int kButterflies = 10;
    /// Columns and rows of spots one batch draws.
    static constexpr int kBatchSide = 4;

    FlowerBed();
    ~FlowerBed() override;
    FlowerBed(const FlowerBed&) = delete;
    FlowerBed& operator=(const FlowerBed&) = delete;

    // Spots and shape
    void addSpot(const Ogre::Vector2& position, int column, int row);
    /// The spot with that column and row, or null.
    FlowerSpot* findSpot(int column, int row) const;
    /** The nearest spot within one grid step of the point (free ones only
        unless asked), or null. */
    FlowerSpot* findNearestSpot(const Ogre::Vector2& point, bool includeOccupied) const;
    /** The spots a footprint of columns x rows about the point covers
        (asserts "columns > 0 && rows > 0"): the nearest, then its
        neighbours toward the point, or the block around it. */
    void getFootprintSpots(const Ogre::Vector2& point, std::vector<FlowerSpot*>& spots, int columns, int rows) const;
    bool contains(const Ogre::Vector2& point) const;
    const Ogre::Vector2& getPosition() const { return mCentre; }
    bool hasFlowers() const { return mHasFlowers; }
    /// Occupied spots over all spots; 0 for a bed without spots.
    float getOccupancy() const;
    /// The mean of the spots' positions; zero for none.
    static Ogre::Vector2 averagePosition(const std::vector<FlowerSpot*>& spots);
    /// Exactly columns x rows spots, none occupied.
    static bool isFootprintFree(const std::vector<FlowerSpot*>& spots, int columns, int rows);
    void addPolygon(const std::vector<Ogre::Vector2>& points) { mPolygons.push_back(points); }
    void addPolygonCentre(const Ogre::Vector2& point) { mPolygonCentres.push_back(point); }
    void setCentre(const Ogre::Vector2& centre) { mCentre = centre; }
    /// The bed's ground height, also the home's.
    void setHeight(float height);
    float getBedHeight() const { return mHeight; }
    void setRadiusSq(float radiusSq) { mRadiusSq = radiusSq; }
    void setGrid(float angleRadians, float stepX, float stepY);
    /// Marker i over the centre of polygon i, at the bed's height.
    void positionHelpers();
    void setHelpersVisible(bool visible);
    /** Carries the bed by the node's transform (parks): spots, flowers,
        polygons, their centres and the bed's centre; its yaw turns the
        footprint's frame. */
    void placeByNode(Ogre::SceneNode* node);
    /** The outline the bed's butterflies keep within: the polygon itself
        for one polygon, else the box round all of them, corners in the
        order (min x, max y), (max x, max y), (max x, min y), (min x, min y). */
    std::vector<Ogre::Vector2> getButterflyBoundary() const;

    // Flowers and decorations
    /** Plants a new flower of the item on a free spot, shown at phase 0,
        and tells the manager; null (nothing done) on an occupied spot. */
    Flower* plantFlower(const std::string& itemName, FlowerSpot* spot);
    /// Deletes the spot's flower (nothing without one), frees the spot and tells the manager.
    void removeFlower(FlowerSpot* spot);
    /** Places a new decoration of the item over the free spots (asserts
        "!spot->isOccupied()"), turned by the angle (radians). */
    FlowerBedDecoration* placeDecoration(const std::string& itemName, const std::vector<FlowerSpot*>& spots,
                                         float angle);
    /** Deletes one of the bed's decorations (asserts "it !=
        mDecorations.end()"), handing back the spots it freed. */
    void removeDecoration(FlowerBedDecoration* decoration, std::vector<FlowerSpot*>& freedSpots);
    bool hasDecoration(const FlowerBedDecoration* decoration) const;

    // Visuals and seasons
    /** Makes every flower's and decoration's models again (after loading
        or for a new park bed), batches them and adds the markers. */
    void buildVisuals();
    /** Shows every model on its own, every flower in full bloom (the flower
        tool works on the bed, or a park moves it). */
    void clearGeometry();
    /** Ends what clearGeometry began: looks and phases back, growth
        restarted, the models batched again. */
    void rebuildGeometry();
    /// One simulation step of every flower's growth.
    void updateFlowers();
    /// Spring (season 0) starts every flower growing from 0 again.
    void onSeasonStarted(int season);

    /** Takes over a checked saved record's flowers and decorations in place
        of its own (the record is left empty), then makes their models. */
    void restoreSaved(SavedFlowerBed& saved);

    // Butterflies
    /** The old butterflies go and ten new ones come, each at a free place
        inside the bed's outline, which fences them in (a park's
        well-planted bed at a season start). Needs the animal side. */
    void releaseButterflies();
    /** The butterflies go; nothing for a bed that never had a yard. The
        yard itself goes with the bed. */
    void removeButterflies();

    // Filing
    void setManager(FlowerBedManager* manager) { mpManager = manager; }
    FlowerBedManager* getManager() const { return mpManager; }
    int getId() const { return mId; }
    void setId(int id) { mId = id; }
    int getFieldSet() const { return mFieldSet; }
    void setFieldSet(int fieldSet) { mFieldSet = fieldSet; }
    bool isEnabled() const { return mEnabled; }
    /// Opens or closes the bed with its area; its soil shows while it is open.
    void setEnabled(bool enabled);
    /** Gives the bed the soil that shows it on the farm's ground (a farm's
        bed; a park's model shows its own); the bed owns it. */
    void setSoil(Ogre::ManualObject* soil);
    const Ogre::ManualObject* getSoil() const { return mpSoil; }
    bool isParkBed() const { return mParkBed; }
    void setParkBed(bool park) { mParkBed = park; }
    /** The order in which the bed was filed with its manager; with the id it
        makes the key by which the manager keeps its beds, one per bed. */
    unsigned getFilingOrder() const { return mFilingOrder; }
    void setFilingOrder(unsigned order) { mFilingOrder = order; }

    const std::vector<FlowerSpot*>& getSpots() const { return mSpots; }
    const std::vector<FlowerBedDecoration*>& getDecorations() const { return mDecorations; }
    const std::vector<std::vector<Ogre::Vector2>>& getPolygons() const { return mPolygons; }
    const std::vector<Ogre::Vector2>& getPolygonCentres() const { return mPolygonCentres; }
    const std::vector<Model*>& getHelpers() const { return mHelpers; }
    float getAngle() const { return mAngle; }
    float getYaw() const { return mYaw; }
    float getStepX() const { return mStepX; }
    float getStepY() const { return mStepY; }
    float getRadiusSq() const { return mRadiusSq; }
    /// The models are drawn by the batches now.
    bool isBatched() const { return mBatched; }
    /// The parts of the grid, each batched on its own.
    const std::vector<std::unique_ptr<FlowerBedBatch>>& getBatches() const { return mBatches; }
    /// The ground point on the terrain, or at the bed's height without a terrain.
    Ogre::Vector3 groundPoint(const Ogre::Vector2& point) const;

private:
    /// Puts every model back into the scene and empties the batches.
    void releaseBatches();
    /// Fills the batches with every flower and decoration and draws them.
    void batchModels();
    /// Puts the part's models back into the scene and empties its batches.
    static void releaseBatch(FlowerBedBatch& batch);
    /// Fills the part's batches with what stands on its spots and draws them.
    void batchPart(FlowerBedBatch& batch);
    /// Batches the part again while the bed is batched; nothing for null.
    void rebatchPart(FlowerBedBatch* batch);
    /// The part that draws the decoration: the one of its first spot.
    FlowerBedBatch* findDecorationBatch(const FlowerBedDecoration* decoration) const;
    /// Whether any spot holds a flower with its models.
    bool findsFlowers() const;

    FlowerBedManager* mpManager = nullptr;                 ///< set when the manager takes the bed
    std::vector<FlowerSpot*> mSpots;                       ///< owned, in creation order
    std::vector<std::unique_ptr<FlowerBedBatch>> mBatches; ///< one per part of the grid that has spots
    std::vector<std::vector<Ogre::Vector2>> mPolygons;     ///< the outline(s)
    std::vector<Model*> mHelpers;                          ///< one empty-bed marker per polygon; owned
    Ogre::ManualObject* mpSoil = nullptr;                  ///< a farm's bed's soil on its own node; owned
    Ogre::Vector2 mCentre = Ogre::Vector2::ZERO;           ///< the bed's centre
    std::vector<Ogre::Vector2> mPolygonCentres;            ///< centre of each polygon's box
    float mRadiusSq = 0.0f;                                ///< bounding circle about the centre, squared
    float mStepSq = 0.0f;                                  ///< the larger grid step, squared
    float mAngle = 0.0f;                                   ///< grid turn, radians
    float mYaw = 0.0f;                                     ///< yaw of the node that placed the bed, radians
    float mStepX = 0.0f;
    float mStepY = 0.0f;
    float mHeight = 0.0f;                           ///< terrain height at the centre
    bool mEnabled = false;                          ///< its area is unlocked
    int mId = -1;                                   ///< ordering key within its field set
    int mFieldSet = -1;                             ///< field set the bed lies in
    bool mParkBed = false;                          ///< belongs to a park
    unsigned mFilingOrder = 0;                      ///< place in the order its manager filed beds
    std::vector<FlowerBedDecoration*> mDecorations; ///< owned
    bool mHasFlowers = false;                       ///< the last batching found a flower
    bool mBatched = false;                          ///< the batches draw the models
};

} // namespace Game
