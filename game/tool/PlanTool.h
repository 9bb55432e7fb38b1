#pragma once

#include "game/content/PlanTileSet.h"
#include "game/core/ListenerManager.h"
#include "game/core/WalkList.h"
#include "game/play/DialogListener.h"
#include "game/tool/NodeViewMode.h"
#include "game/tool/ProductIcon.h"
#include "game/ui/CatalogListener.h"
#include "game/ui/ToolMode.h"

#include <OgreVector.h>

#include <list>
#include <memory>
#include <vector>

namespace Game
{
class ActiveEntity;
class Area;
class CatalogWidget;
class ResizeArrowManager;
class ScenarioState;
class Tile;
class TileContent;
class TileContentManager;
class TileContentPlan;
class View;
struct TilePlanChange;

/** Hears every step of the plan tool: the plan panel and the tutorial do. */
class PlanToolListener
{
public:
    /// The camera is on its way to an area: whether its land is locked and whether it can be bought.
    virtual void onQualityShown(bool locked, bool expandable) = 0;
    /// The drawn plan changed (also after it was put or dropped, then empty).
    virtual void onPlanChanged(PlanTileSet* plan) = 0;
    virtual void onPlanPut(PlanTileSet* plan) = 0;
    virtual void onPlanCancelled() = 0;
    /// A corral resize began: + the row's tiles when growing, - when shrinking.
    virtual void onResizeStarted(int tiles) = 0;
    /// The resize was applied (the same sign rule); 0 when it was refused.
    virtual void onResized(int tiles) = 0;
    virtual void onCameraTravelStarted() = 0;
    virtual void onCameraArrived() = 0;
    /// The camera covered 0.3 of its way (right after onQualityShown).
    virtual void onCameraHalfway() = 0;

protected:
    ~PlanToolListener() = default;
};

/// The answer to the "content disabled" notice, which needs none.
class DisabledContent : public DialogListener
{
public:
    void onDialogResult(int result) override { (void)result; }
};

/** The tool where the player lays out new tile contents on the farm's
    areas and grows or shrinks corrals. While it is active the scenario's
    clock stands, the contents are hidden and every tile of the current
    area shows its plan icon; its node camera glides from area to area.

    States: idle (hovering previews the tiles a new plan would take),
    drawing (the left button went down on free land with a type chosen;
    every tile dragged over joins the plan; the release puts and pays for
    it, or drops it) and resizing (the left button went down on a corral's
    arrow; the release adds or removes a row of tiles, however far the
    arrow was dragged, and charges or refunds the row). Escape goes back to
    the manager tool. A plan or a resize that would shut a content of its
    area, or the new plan itself, off from the house shows in the invalid
    look and is refused at the release, as the workers could not walk there.

    Made by the interface builder, owned by the interface; owns its node
    camera, its resize arrows (made at the first activation, where the farm's
    data is loaded) and its product icons. Main thread only. */
class PlanTool : public ToolMode,
                 public CatalogListener,
                 public NodeViewModeListener,
                 public ListenerManager<PlanToolListener>
{
public:
    static constexpr int kPickMask = 1056;
    static constexpr float kCameraSpeed = 30.0f;
    static constexpr float kCameraSlowDownDistance = 8.0f;
    static constexpr const char* kPutSound = "ui/putplan.ogg";
    static constexpr const char* kPanel = "tool_plan";
    /// The farm's environment window, open beside the panel while the tool is active.
    static constexpr const char* kEnvironmentWindow = "environment";
    /// The catalog, opened on a clicked plan; the tool hears it while active.
    static constexpr const char* kCatalogWindow = "catalog";

    enum State
    {
        ST_IDLE = 0,
        ST_DRAWING = 1,
        ST_RESIZING = 2,
    };

    explicit PlanTool(View* view);
    ~PlanTool() override;

    // ToolMode
    int getType() const override;
    void init() override;
    void onMousePressed(int button) override;
    void onMouseReleased(int button) override;
    /// Escape goes back to the manager tool; no other key is used.
    bool onKeyPressed(int key) override;
    void onEntityEnter(ActiveEntity* entity) override;
    void onEntityLeave(ActiveEntity* entity) override;
    void onMouseMoved(const OIS::MouseState& state) override;
    void update(float dt) override;

    // ListenerManager
    bool addListener(PlanToolListener* pListenerTemplate) override;
    bool removeListener(PlanToolListener* pListenerTemplate) override;

    // CatalogListener: the catalog opens over the tool on a clicked plan.
    /// A purchase may bring animals (ghosts) or a crop (a product icon).
    void onCatalogItemBought(const ContentTypeInfo* item, int amount) override;
    /// Back to planning: the icons, the planning look and the arrows anew.
    void onCatalogClosed() override;
    /// The cleared plan is gone: nothing may point to it.
    void onCatalogContentCleared() override;
    void onCatalogOpened() override {}

    // NodeViewModeListener
    void onTravelStarted() override;
    void onTravelFinished() override;
    void onTravelHalfway() override;

    // For the panel
    void setPlanType(int type) { mNewPlan.setType(static_cast<TileContentType>(type)); }
    int getPlanType() const { return mNewPlan.getType(); }
    /** True unless the scenario permits the type and some content of it is
        open at the player's rank; with showDialog a disabled type opens the
        "dialog/content_disabled" notice. */
    bool isContentDisabled(int type, bool showDialog);
    void nextArea();
    void previousArea();
    /// The current area's limit for the type; 0 without an area.
    int getAreaContentLimit(int type) const;

    // Rules the tool follows, by themselves
    /** The neighbour direction (0 to 3) for a signed angle in degrees from
        the way to the cursor to the tile's x axis. */
    static int neighbourForAngle(float degrees);
    /** The tiles a new plan of the type would take at the hovered tile: the
        tile, and for a type of several tiles the neighbour towards the
        cursor's ground point when it exists and is free, else the first
        free one in direction order. The set is valid. */
    static PlanTileSet makeCandidate(Tile* hovered, const Ogre::Vector3& cursorGround, TileContentType type);
    /// A price of 0 is always affordable; another needs as much cash.
    static bool isAffordable(int price, int cash) { return price == 0 || cash >= price; }
    /** Whether a click on a plan opens the content's info window rather
        than the catalog: a content not built yet, or one that has its item
        and is no corral; otherwise a crop's land outside spring (its crop is
        chosen in spring). */
    static bool clickOpensInfo(TileContentType type, bool built, bool hasItem, bool spring);
    /// What a corral resize of a row of tiles costs: + for growing, - (a refund) for shrinking.
    static int resizeCharge(int rowTiles, bool grow);

    /** Why the plan being drawn cannot be put: the language key the plan
        panel shows, or "" while nothing stands in its way. The reasons are
        tested in this order: a tile taken, a shape the type does not take
        ("plan/refused/shape/" + the type's name), a content shut off from
        the house, the cash. */
    std::string findRefusal(const PlanTileSet& plan) const;

    // Queries
    int getState() const { return mState; }
    /// The plan being drawn, or the corral's row being resized, would shut a content off from the house.
    bool isShuttingOff() const { return mShuttingOff; }
    /** Why the plan being drawn, or the last one dropped on release, is
        refused: a language key, "" for none. */
    const std::string& getRefusal() const { return mRefusal; }
    const PlanTileSet& getNewPlan() const { return mNewPlan; }
    const PlanTileSet& getCandidate() const { return mCandidate; }
    Area* getCurrentArea() const { return mpCurrentArea; }
    const std::vector<Area*>& getAreas() const { return mAreas; }
    NodeViewMode* getNodeCamera() const { return mpNodeCamera.get(); }
    ResizeArrowManager* getResizeArrows() const { return mpArrows.get(); }
    const ProductIconSet& getProductIcons() const { return mProductIcons; }
    const std::list<TileContentPlan*>& getCorralPlans() const { return mCorralPlans; }
    const std::vector<Tile*>& getResizeRow() const { return mResizeRow; }
    TileContentPlan* getHighlightedPlan() const { return mpHighlightPlan; }
    Tile* getHighlightedTile() const { return mpHighlightTile; }

    /** What a click on a plan opens: its info window (a toggle) or the
        catalog on its content (clickOpensInfo). */
    void openContentWindow(TileContent* content);
    /// Puts the drawn plan down: pays, makes the plans with their icons, plays the sound.
    void putPlan();
    /// The corral ghosts of the built corrals with animals.
    void showCorralGhosts();
    void rebuildProductIcons();

protected:
    void onActivate(int forced) override;
    void onDeactivate() override;

private:
    TileContentManager* contents() const;
    ScenarioState* scenarioState() const;
    void playCursor(const char* state);
    Tile* pickTile() const;
    TileContentPlan* pickPlan(Tile* tile) const;
    /// The tile lies in the current area's field set and that land is open.
    bool isInCurrentArea(const Tile* tile) const;
    Ogre::Vector3 cursorGroundPoint(float height) const;
    void hover();
    void drawTo();
    void finishPlan();
    void startResize(ActiveEntity* arrow);
    void finishResize();
    /// The drawn plan's tiles as the roads would see them: one new plan, or one a tile for the types of one a tile.
    static std::vector<TilePlanChange> newPlanChanges(const PlanTileSet& plan);
    /// Whether the tiles taking the changes would shut a content of their area, or a new plan, off from the house.
    bool cutsOff(const std::vector<TilePlanChange>& changes) const;
    /// Shows the drawn plan in the invalid look when it may not be put.
    void refuseUnacceptablePlan();
    void clearHover(bool restoreIcons);
    void setPlanningLook(bool on, Area* area);
    void rebuildCorralPlans();
    void clickOther();
    void goToArea(bool next);

    template <class Fn>
    void tell(Fn fn)
    {
        mWalk.forEach(fn);
    }

    View* mpView;                     ///< not owned
    WalkList<PlanToolListener> mWalk; ///< the listeners, safe to change while told
    int mState = ST_IDLE;
    ActiveEntity* mpClickedEntity = nullptr;    ///< picked as the button went down
    TileContentPlan* mpHighlightPlan = nullptr; ///< shown in the hover colours, or null
    Tile* mpHighlightTile = nullptr;            ///< shown in the hover colours, or null
    PlanTileSet mNewPlan;                       ///< the plan being drawn; its type is the chosen one
    PlanTileSet mCandidate;                     ///< what a press would start with
    PlanTileSet mPreviousCandidate;
    std::list<TileContentPlan*> mCorralPlans; ///< every corral plan; rebuilt on demand
    ProductIconSet mProductIcons;
    std::unique_ptr<ResizeArrowManager> mpArrows; ///< made at the first activation
    bool mResizeShrink = false;
    std::vector<Tile*> mResizeRow;           ///< tiles being added or removed
    bool mShuttingOff = false;               ///< the drawn plan or the resize would shut a content off
    std::string mRefusal;                    ///< why the drawn or last dropped plan is refused; "" none
    TileContentPlan* mpResizePlan = nullptr; ///< the corral being resized
    Tile* mpHoveredTile = nullptr;
    std::unique_ptr<NodeViewMode> mpNodeCamera; ///< made by init
    std::vector<Area*> mAreas;                  ///< in visiting order
    Area* mpCurrentArea = nullptr;
    std::shared_ptr<DisabledContent> mpDisabledContent;
    CatalogWidget* mpCatalog = nullptr; ///< the catalog we listen to while active, or null
};

} // namespace Game
