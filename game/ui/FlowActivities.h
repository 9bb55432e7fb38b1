#pragma once

#include "game/play/DialogListener.h"
#include "gui/Widget.h"

#include <memory>
#include <string>

namespace Game
{
class DialogActivity;
class PlayInterface;
class ScenarioState;

/** The in-game menu's view-model: leaving for the main menu once the
    player confirmed that the year is not saved. Owned by its window. */
class IngameMenuActivity : public VelGui::UIActivity
{
public:
    explicit IngameMenuActivity(PlayInterface& ui) : mUi(ui) {}
    /// Back to the main menu.
    void quit();
    /** The question "leave without saving?" that takes the menu's place:
        yes goes back to the main menu; no, or the question put away, back
        to play. The dialog window owns it. */
    DialogActivity* askToLeave() const;

private:
    PlayInterface& mUi;
};

/** The failed scenario's window: why it failed, and the two ways back in,
    from the season's save or afresh. Owned by its window. */
class ScenarioFailedActivity : public VelGui::UIActivity
{
public:
    /// The sections of the failure text.
    enum Section
    {
        FS_CAPTION = 0,
        FS_TEXT = 1,
    };

    /// Over the farm's scenario, whose interface carries the exit request.
    explicit ScenarioFailedActivity(ScenarioState& state) : mState(state) {}
    /// The translated caption (0) or text (1) of the failure's reason.
    std::string getText(int section) const;
    /// Plays on from the last save.
    void reload();
    /** Drops the save and starts the scenario afresh; true when it did.
        Profiles that can't be written (another program holds them) keep the
        save: the player is told so, naming the file, and may try again. */
    bool restart();

private:
    ScenarioState& mState; ///< the farm's
};

/// The key of a failure text: section "caption" or "text" and the outcome reason 2 time, 3 hunger, 4 debt; another reason fails an assertion.
std::string scenarioFailedTextKey(const std::string& section, int reason);

/** The completed scenario's window: the grades, the trophy, the year's
    valuation and cash, and whether to finish or play on. Owned by its
    window. */
class ScenarioCompletedActivity : public VelGui::UIActivity
{
public:
    /// Over the farm's scenario, whose interface carries the exit request.
    explicit ScenarioCompletedActivity(ScenarioState& state) : mState(state) {}

    bool isTrophyGoalCompleted() const;
    bool isScenarioOver() const;
    /// A sandbox: the scenario sets no goals.
    bool isCustomScenario() const;
    int getGrowthLevel() const;
    int getHarvestLevel() const;
    int getHappinessLevel() const;
    std::string getValuationText() const;
    std::string getCashText() const;
    std::string getSuccessText() const;
    /** Records the scenario as finished without its save and goes back to
        the main menu; true when it did. Profiles that can't be written keep
        everything as it was: the player is told so, naming the file, and
        may try again. */
    bool finish();
    /** Records the scenario as finished, keeps its save and plays on: a
        scenario whose years are over is no longer over (its outcome stays
        recorded), so every later year's end saves again; a goal reached in
        play leaves the year running. True when the record was written; when
        the profiles can't be written the player is told as for finish. */
    bool continuePlaying();

    /** The scenario was completed by its years but the profiles could not
        record it: the window says so and offers to try again or to leave. */
    bool isCompletionUnrecorded() const;
    /// Tries again to record the completion; true once it is recorded.
    bool recordCompletion();
    /// Back to the main menu without the completion: the scenario goes on later from its last save.
    void leaveUnrecorded();

private:
    /// Records the finish in the profile; false, with the player told, when the profiles can't be written.
    bool recordFinish(bool keepSave);

    ScenarioState& mState; ///< the farm's
};

/** A message with OK (mode 0) or a yes/no question (mode 1) and who hears
    the answer (may be null). Owned by the dialog window. */
class DialogActivity : public VelGui::UIActivity
{
public:
    enum Mode
    {
        DM_MESSAGE = 0,
        DM_QUESTION = 1,
    };

    DialogActivity(int mode, const std::string& text, DialogListener* listener)
        : mMode(mode), mText(text), mpListener(listener)
    {
    }
    /// A question whose listener lives only for its answer: it goes with the question, answered or not.
    DialogActivity(int mode, const std::string& text, std::unique_ptr<DialogListener> listener)
        : mMode(mode), mText(text), mpListener(listener.get()), mpOwnedListener(std::move(listener))
    {
    }
    int getMode() const { return mMode; }
    const std::string& getText() const { return mText; }
    DialogListener* getListener() const { return mpListener; }
    /// The listener the question owns, handed over (null when it owns none): it outlives the closing window.
    std::unique_ptr<DialogListener> takeOwnedListener() { return std::move(mpOwnedListener); }

private:
    int mMode;
    std::string mText;
    DialogListener* mpListener;                      ///< may be null; not owned unless it is the one below
    std::unique_ptr<DialogListener> mpOwnedListener; ///< the listener when the question owns it, else null
};

} // namespace Game
