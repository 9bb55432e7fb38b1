#pragma once

#include "game/ui/CookingActivity.h"
#include "gui/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace VelGui
{
class Control;
}

namespace Game
{
class Interface;

/** One part of the cooking window: it hears the window's view-model while
    it has one, and unregisters when it gets another or goes. The window
    offers each click to its parts in turn until one takes it. Owned by the
    cooking window. Main thread only. */
class CookingPart : public CookingActivityListener
{
public:
    CookingPart() = default;
    virtual ~CookingPart();
    CookingPart(const CookingPart&) = delete;
    CookingPart& operator=(const CookingPart&) = delete;

    /// Leaves the old view-model's listeners and joins the new one's (none: null).
    void setActivity(CookingActivity* activity);
    CookingActivity* getActivity() const { return mpActivity; }

    void onPageChanged() override {}
    void onSelectionChanged() override {}
    /// Whether the part took the click.
    virtual bool onControlClicked(VelGui::Control*) { return false; }
    virtual void refresh() {}
    virtual void onClose() {}

protected:
    CookingActivity& activity() const;

private:
    CookingActivity* mpActivity = nullptr; ///< the window's; not owned
};

/** The modal "cooking" window, where the player picks the farm's meal
    from the recipes eight to a page, sets its portions and orders it, or
    follows the meal under way and calls it off. Built from six parts that
    each hear the window's view-model; the window only hands them its
    opening, clicks and closing. Made by the interface builder over the
    interface (outlives us), owned by the widget manager; the parts are
    made at the first opening and live as long as the window. Main thread
    only. */
class CookingWidget : public VelGui::Widget
{
public:
    /// The portion buttons' fixed tags; the window's other controls count up from 0.
    static constexpr int kMorePortionsTag = 100;
    static constexpr int kFewerPortionsTag = 101;
    /// The other tags, in the order their controls are made.
    enum ControlTag
    {
        CT_Buy = 0,
        CT_Cancel = 1,
        CT_Close = 2,
        CT_FirstRecipe = 3,
        CT_Next = CT_FirstRecipe + CookingActivity::kRecipesPerPage,
        CT_Previous = CT_Next + 1,
    };
    /// The cook places the window shows.
    static constexpr int kCookSlots = 4;

    explicit CookingWidget(Interface& ui) : mUi(ui) {}
    ~CookingWidget() override;

    std::string getName() const override { return "cooking"; }
    void onCreate() override {}
    void onOpen() override;
    void onClose() override;
    void onShown() override;
    void onControlClicked(VelGui::Control* control) override;
    void onActivityDetached() override;

    /// The parts, in the order they were made; empty before the first opening.
    const std::vector<std::shared_ptr<CookingPart>>& getParts() const { return mParts; }

private:
    /// The next tag of the running count.
    int nextTag() { return mNextTag++; }
    void createParts();

    Interface& mUi;
    bool mPartsCreated = false;
    std::vector<std::shared_ptr<CookingPart>> mParts; ///< buy and cancel, cooks, recipes, right side, scroll, top
    int mNextTag = 0;
};

} // namespace Game
