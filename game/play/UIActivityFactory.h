#pragma once

#include <string>

namespace Game
{
class DialogListener;
class Guest;
struct FiscalYearStats;
struct YearComparison;

/** Opens the game's windows for the scenario play: the end-of-year
    statistics ("EoY"), the failed and completed outcomes, the short
    new-season notice, the in-game menu, the dialogs, the hire window and
    the cooking window.
    The in-game interface owns the factory; the scenario executor calls it.
    The outcome and year-end operations tell whether a window opened, so the
    executor takes the window's default where none did. Main thread only. */
class UIActivityFactory
{
public:
    virtual ~UIActivityFactory() = default;

    /// The modal "EoY" window on this year's books and their comparison with the last; false when none opened.
    virtual bool openEndOfYear(const FiscalYearStats& thisYear, const YearComparison& comparison) = 0;
    /// The modal "scenario_fail" window; false when none opened.
    virtual bool openScenarioFailed() = 0;
    /// The modal "scenario_complete" window; false when none opened.
    virtual bool openScenarioCompleted() = 0;
    /// The "newseason" notice for spring or summer, not modal.
    virtual void showNewSeason(bool spring) = 0;
    /// The modal "ingame_menu" window: Escape that no tool used asks for it.
    virtual void openIngameMenu() = 0;
    /** The modal "dialog": mode 0 a message with OK, 1 a question with yes
        and no; the listener (may be null) hears the answer. */
    virtual void openDialog(int mode, const std::string& text, DialogListener* listener) = 0;
    /// The modal "hire" window over a labourer standing by the sign.
    virtual void openHire(Guest* guest) = 0;
    /** The modal "cooking" window on the farm's kitchen; before the day's
        cooking time, or once the day's meal is done and nobody waits for
        one, a message says so instead. */
    virtual void openCooking() = 0;
};

} // namespace Game
