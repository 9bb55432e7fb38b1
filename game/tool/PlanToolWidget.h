#pragma once

#include "game/tool/PlanTool.h"
#include "gui/Widget.h"

#include <string>

namespace VelGui
{
class Element;
}

namespace Game
{

/** The plan tool's panel ("tool_plan" on "pnl_planicons"): a tab per
    content type with its lock and the chosen type's price, the arrows to
    the previous and next area, the soil-quality rows of the area the camera
    heads to, its lock sign, and the cost of a corral or coop being drawn or
    a corral being resized. It reads and commands the plan tool, its
    activity, and keeps only the last area's lock flags. Made by the
    interface builder, owned by the widget manager; in the tool's listener
    list from open to close. Main thread only. */
class PlanToolWidget : public VelGui::Widget, public PlanToolListener
{
public:
    enum Tag
    {
        T_CORRAL = 1,
        T_FIELD = 2,
        T_ORCHARD = 3,
        T_PATCH = 4,
        T_COOP = 5,
        T_PARK = 6,
        T_CLOSE = 13,
        T_PREVIOUS = 14,
        T_NEXT = 15,
    };

    /// The content type of a tab's tag; any other tag fails the assertion "!\"unknown tag\"".
    static TileContentType typeOfTag(int tag);
    /// The tab's tag of a content type; a type without a tab fails the assertion "!\"unknown tc\"".
    static int tagOfType(int type);
    /// The balance box's text: a resize's value with "+" for 0 and above.
    static std::string resizeBalanceText(int value);

    std::string getName() const override { return PlanTool::kPanel; }
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onControlClicked(VelGui::Control* control) override;

    // PlanToolListener
    void onQualityShown(bool locked, bool expandable) override;
    void onPlanChanged(PlanTileSet* plan) override;
    void onPlanPut(PlanTileSet* plan) override;
    void onPlanCancelled() override;
    void onResizeStarted(int tiles) override;
    void onResized(int tiles) override;
    void onCameraTravelStarted() override;
    void onCameraArrived() override;
    void onCameraHalfway() override;

    bool isLastAreaLocked() const { return mLocked; }
    bool isLastAreaExpandable() const { return mExpandable; }

private:
    PlanTool* tool() const;
    VelGui::Element* element(const std::string& name) const;
    void showPrice(int type);
    void showLocks();
    void showBalance(const std::string& text);
    /// Shows the hint that the plan or the row would shut a content off from the house, or hides it.
    /// The hint says why a plan is refused: the language key, or "" to hide it.
    void showRefusal(const std::string& key);
    void typeClicked(VelGui::Control* control, int type);

    bool mLocked = true;     ///< the last area's land is locked
    bool mExpandable = true; ///< the last area can be bought
};

} // namespace Game
