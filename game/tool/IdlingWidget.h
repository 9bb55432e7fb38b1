#pragma once

#include "game/core/Animable.h"
#include "game/ui/InfoWindows.h"
#include "gui/Widget.h"

#include <string>

namespace Game
{
class ManagerTool;

/** The idle workers' counter of the manager tool ("idling" on
    "con_charidl"): how many grown workers have nothing to do, showing while
    there is one; a rise plays its change and a sound, and a click selects
    the next of them. It reads and commands the manager tool, its activity,
    and counts every frame while it is open. Made by the interface builder,
    owned by the widget manager. Main thread only. */
class IdlingWidget : public VelGui::Widget, public Animable
{
public:
    enum Tag
    {
        T_NEXT = 0,
    };

    /// How the counter changes from the last count shown to a new one.
    enum CountChange
    {
        CC_NUMBER = 0, ///< only the number: a fall, or the first count after opening
        CC_SHOW = 1,   ///< from none: the counter comes in
        CC_RISE = 2,   ///< more than before: "a_change" and the rise's sound
        CC_HIDE = 3,   ///< none left: the counter goes, still showing 1
    };

    static const char* const kName;      ///< "idling"
    static const char* const kRiseSound; ///< "ui/idle.ogg"
    /// The count before the first one after opening: that one is written without animation or sound.
    static constexpr int kNotShown = 666;

    /// The change from the last count to another count n.
    static CountChange countChange(int last, int n);
    /// The number shown for n idle workers: 1 at least, so that the counter going away still reads 1.
    static int shownNumber(int n);

    ~IdlingWidget() override;

    std::string getName() const override { return kName; }
    void onCreate() override;
    void onControlClicked(VelGui::Control* control) override;
    void onOpen() override;
    void onClose() override;

    // Animable
    void update(float dt) override;

    int getLastCount() const { return mLastCount; }

private:
    ManagerTool* tool() const;
    /// Shows the count n as it changed from the last one.
    void showCount(int n);

    int mLastCount = kNotShown;      ///< the count shown
    FrameRegistration mFrames{this}; ///< on the gameplay hub's per-frame list while open
};

} // namespace Game
