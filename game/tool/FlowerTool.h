#pragma once

#include "game/tool/FlowerToolServices.h"
#include "game/ui/ToolMode.h"

#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class SceneNode;
}

namespace Game
{
class Flower;
class FlowerBed;
class FlowerBedDecoration;
class Model;
class NodeViewMode;
class View;

/** What hangs translucent under the cursor while the hand holds an item:
    a flower or a decoration model (at most one), the spots side × side it
    covers and the turn of a decoration. Owned by the flower tool. */
class FlowerToolCarriedItem
{
public:
    FlowerToolCarriedItem() = default;
    ~FlowerToolCarriedItem();
    FlowerToolCarriedItem(const FlowerToolCarriedItem&) = delete;
    FlowerToolCarriedItem& operator=(const FlowerToolCarriedItem&) = delete;

    /// Deletes the models there are.
    void clearModels();
    /// Shows or hides the carried model's node with its children.
    void setVisible(bool visible);
    bool hasModel() const { return mpFlower || mpDecoration; }
    /// Moves the carried model.
    void setPosition(const Ogre::Vector3& position);

    Flower* mpFlower = nullptr;                  ///< owned, null when none
    FlowerBedDecoration* mpDecoration = nullptr; ///< owned, null when none
    bool mIsFlower = true;
    int mSide = 0;       ///< the item covers side × side spots
    float mAngle = 0.0f; ///< the turn of a carried decoration, radians
};

/** The markers on a bed's spots while the flower tool works on it: free,
    occupied, and where the carried item would go (fits, or not). Four
    pools of marker models, each taken from the front and given back all at
    once; a pool grows when a bed needs more markers than it holds. Owned
    by the flower tool; the models are made by the farm's flower-bed
    factory when first needed and go with the farm. */
class FlowerToolHelpers
{
public:
    /// Markers each pool makes at once: a free and an occupied one per spot, a few for a footprint.
    static constexpr int kSpotMarkers = 200;
    static constexpr int kPlacementMarkers = 10;
    /// Markers float this far over the ground under their spots.
    static constexpr float kMarkerLift = 0.05f;

    FlowerToolHelpers() = default;
    ~FlowerToolHelpers();
    FlowerToolHelpers(const FlowerToolHelpers&) = delete;
    FlowerToolHelpers& operator=(const FlowerToolHelpers&) = delete;

    /// Every marker taken goes out of the scene.
    void reset();
    /** Markers on every spot of the bed: the footprint's spots (null for
        none) show whether the carried item fits there (exactly columns ×
        rows spots, none occupied), the others whether they are occupied. */
    void update(const FlowerBed* bed, const std::vector<FlowerSpot*>* footprint, int columns, int rows);
    /// Turns the occupied and placement markers by the angle (radians) about the vertical.
    void setOrientation(float angle);
    /// Deletes every marker (the farm that made them goes).
    void clear();

    Model* takeEmpty() { return take(mHelperEmpty, mHelperEmptyIndex, "empty"); }
    Model* takeOccupied() { return take(mHelperOccupied, mHelperOccupiedIndex, "occupied"); }
    Model* takePlacementOccupied()
    {
        return take(mHelperPlacementOccupied, mHelperPlacementOccupiedIndex, "placementoccupied");
    }
    Model* takePlacementOk() { return take(mHelperPlacementOK, mHelperPlacementOKIndex, "placementok"); }

    /// Markers of the kind ("empty", "occupied", "placementoccupied", "placementok") now shown.
    int countShown(const std::string& kind) const;
    /// Markers the pools hold.
    size_t poolSize() const;
    /// The pool of the kind, the markers shown first.
    const std::vector<Model*>& getPool(const std::string& kind) const;

private:
    Model* take(std::vector<Model*>& pool, int& index, const char* kind);
    void apply(Model* model) const;

    std::vector<Model*> mHelperEmpty;             ///< owned
    std::vector<Model*> mHelperOccupied;          ///< owned
    std::vector<Model*> mHelperPlacementOccupied; ///< owned
    std::vector<Model*> mHelperPlacementOK;       ///< owned
    int mHelperEmptyIndex = 0;                    ///< markers of the pool in use
    int mHelperOccupiedIndex = 0;
    int mHelperPlacementOccupiedIndex = 0;
    int mHelperPlacementOKIndex = 0;
    float mAngle = 0.0f; ///< the turn the turned pools show
};

/** The editor of the farm's flower beds. While it is active the farm's time
    stands still, the node camera glides from bed to bed, every spot of the
    current bed carries a marker and the player moves one item at a time: a
    flower or a decoration lifted from the bed, or seeds from the palette.
    The carried item hangs translucent under the cursor, snaps to the spots
    it would cover and is put down with a left click; a right click turns a
    carried decoration by 45 degrees.

    States: inactive; active on a bed, whose models are shown one by one
    (its batches dissolved) until the tool moves on or leaves. Its panel is
    the flower menu. Made by the interface builder, owned by the interface;
    owns its camera, its services (the palette and the hand), the markers and
    the carried item. Main thread only. */
class FlowerTool : public ToolMode, public PickedItemListener, public PlaceContentTypeInfoService
{
public:
    static constexpr float kCameraSpeed = 20.0f;
    static constexpr float kCameraSlowDownDistance = 5.0f;
    /// A bed without a camera spot is looked at from this high above it.
    static constexpr float kCameraHeight = 12.0f;
    /// Ground kept in view round a bed's bounding circle.
    static constexpr float kBedViewMargin = 1.5f;
    static constexpr float kTurnDegrees = 45.0f;
    static constexpr const char* kPanel = "tool_flower_menu";
    static constexpr const char* kEnvironmentWindow = "environment";

    explicit FlowerTool(View* view);
    ~FlowerTool() override;

    // ToolMode
    int getType() const override;
    void init() override;
    void onMousePressed(int button) override;
    /// Escape goes back to the manager tool; no other key is used.
    bool onKeyPressed(int key) override;
    void onMouseMoved(const OIS::MouseState& state) override;
    void update(float dt) override;
    void onFarmChanged(Farm* farm) override;

    // PickedItemListener
    void onItemDropped() override;
    void onItemPicked(const ContentTypeInfo* item, bool fromGround) override;
    void onItemUsed() override {}

    // PlaceContentTypeInfoService
    /// Puts an item back on the current bed's spots (asserts "mpCurrentFlowerBed").
    void place(const ContentTypeInfo* item, const std::vector<FlowerSpot*>& spots) override;

    /// The palette and the hand (asserts "mpFlowerToolServices").
    FlowerToolServices* getServices() const;
    void nextFlowerBed();
    void previousFlowerBed();
    /// A left click at the ground point: put down what the hand holds, or lift what lies there.
    void handleLeftClick(const Ogre::Vector2& point);

    // Queries
    FlowerBed* getCurrentFlowerBed() const { return mpCurrentFlowerBed; }
    const std::vector<FlowerBed*>& getFlowerBeds() const { return mFlowerBeds; }
    const FlowerToolCarriedItem& getCarriedItem() const { return *mpCarriedItem; }
    const FlowerToolHelpers& getHelpers() const { return *mpHelpers; }
    NodeViewMode* getCamera() const { return mpCamera.get(); }
    const std::vector<Ogre::SceneNode*>& getCameraNodes() const { return mCameraNodes; }
    /** The turn the markers of a bed take: the bed's grid angle, and for a
        park's bed the yaw of its field set too. */
    static float helperAngle(const FlowerBed* bed);

protected:
    void onActivate(int forced) override;
    void onDeactivate() override;

private:
    PickedItemManipulator* hand() const;
    void createCarriedFlower(const ContentTypeInfo* item);
    void createCarriedDecoration(const ContentTypeInfo* item);
    /// The cursor's ground point at the current bed's height.
    Ogre::Vector2 cursorPoint() const;
    void playCursor(const char* state);
    /// Files the beds of every unlocked area from the one nearest the point, each with a camera target.
    void collectFlowerBeds(const Ogre::Vector3& start);
    void addCameraTarget(FlowerBed* bed);
    /// The current bed's markers without a footprint.
    void showHelpers();
    /// Moves from the current bed to the one the camera now heads to.
    void switchBed();
    void hookStock(Farm* farm);

    View* mpView;                                         ///< not owned
    FlowerBed* mpCurrentFlowerBed = nullptr;              ///< null while inactive
    std::unique_ptr<FlowerToolCarriedItem> mpCarriedItem; ///< what hangs under the cursor
    std::unique_ptr<NodeViewMode> mpCamera;               ///< made by init
    std::vector<Ogre::SceneNode*> mCameraNodes;           ///< made for beds without a camera spot; one activation
    std::unique_ptr<FlowerToolServicesImpl> mpFlowerToolServices; ///< made by init
    std::unique_ptr<FlowerToolHelpers> mpHelpers;                 ///< the spot markers
    std::vector<FlowerBed*> mFlowerBeds;                          ///< this activation's beds, in camera order
    Farm* mpStockFarm = nullptr;                                  ///< the farm whose beds keep the packs
};

} // namespace Game
