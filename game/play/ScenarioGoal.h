#pragma once

#include "game/core/GameplayListener.h"
#include "game/core/ScenarioListener.h"
#include "game/design/GameEnums.h"

#include <memory>
#include <string>
#include <vector>

namespace Game
{
class ScenarioGoal;
class ScenarioGoalDefinition;
class ScenarioGoalManager;
class ScenarioState;
struct FiscalYearStats;
struct YearComparison;

/** Counts the progress of one goal from the game's events. Each kind of
    goal has its own evaluator, made by name (createScenarioGoalEvaluator);
    every event slot does nothing here. The farm-level slots receive the
    scenario state, through which they read the farm. Owned by its goal. */
class ScenarioGoalEvaluator
{
public:
    ScenarioGoalEvaluator() = default;
    virtual ~ScenarioGoalEvaluator();
    ScenarioGoalEvaluator(const ScenarioGoalEvaluator&) = delete;
    ScenarioGoalEvaluator& operator=(const ScenarioGoalEvaluator&) = delete;

    void setGoal(ScenarioGoal* goal) { mpGoal = goal; }
    ScenarioGoal* getGoal() const { return mpGoal; }

    /// Reads the goal's parameter.
    virtual void init() {}
    virtual void onIncome(ProductType /*type*/, int /*amount*/) {}
    virtual void onCookingFinished(const FoodTypeInfo* /*food*/) {}
    virtual void onProduced(const ContentTypeInfo* /*content*/, int /*amount*/) {}
    virtual void onYearClosed(const FiscalYearStats& /*year*/, const YearComparison& /*comparison*/) {}
    virtual void onHouseUpgraded(int /*level*/) {}
    virtual void onWildCleared(const ScenarioState& /*state*/) {}
    virtual void onRankUp(const ScenarioState& /*state*/) {}
    virtual void onCorralPopulationChanged(const ScenarioState& /*state*/) {}
    virtual void onAnimalCritical(const ScenarioState& /*state*/) {}
    virtual void onContentCritical(const ScenarioState& /*state*/) {}
    virtual void onContentStateChanged(const ScenarioState& /*state*/) {}
    virtual void onEnvironmentChanged(const ScenarioState& /*state*/) {}
    /// Only when the goal is added: the farm as it stands.
    virtual void evaluateState(const ScenarioState& /*state*/) {}
    virtual bool hasProgressCounter() const { return true; }
    /// "progress/target".
    virtual std::string getProgressText() const;

    /// The goal's text with its parameter filled in; empty when the goal's plain text serves.
    const std::string& getText() const { return mText; }

protected:
    /// progress := min(value, target).
    void setProgress(int value);
    /// progress := min(progress + value, target).
    void addProgress(int value);
    /// The text is the goal's info text with "$PARAM" replaced by the value.
    void setParamText(const std::string& value);
    const std::string& getParameter() const;

    ScenarioGoal* mpGoal = nullptr; ///< the goal it counts for; not owned
    std::string mText;              ///< the goal's text with its parameter; may be empty
};

/// Whether createScenarioGoalEvaluator knows the name.
bool isScenarioGoalEvaluatorName(const std::string& name);
/// The evaluator of a goal name; an unknown name throws "Unknown ScenarioGoalEvaluator class name: ".
std::unique_ptr<ScenarioGoalEvaluator> createScenarioGoalEvaluator(const std::string& name);

/** One goal of the running scenario: its progress towards the target of
    its definition and the evaluator that counts it. Owned by the goal
    manager; the goals window and the HUD read it. */
class ScenarioGoal
{
public:
    ScenarioGoal() = default;
    virtual ~ScenarioGoal();
    ScenarioGoal(const ScenarioGoal&) = delete;
    ScenarioGoal& operator=(const ScenarioGoal&) = delete;

    /// Takes the definition and makes and starts its evaluator.
    void bind(const ScenarioGoalDefinition* definition);

    int getId() const { return mId; }
    void setId(int id) { mId = id; }
    const ScenarioGoalDefinition* getDefinition() const { return mpDefinition; }
    ScenarioGoalEvaluator* getEvaluator() const { return mpEvaluator.get(); }
    const std::string& getName() const;
    GoalKind getKind() const;
    int getTarget() const;
    int getProgress() const { return mProgress; }
    /// Sets the progress as it stands (a saved goal); no change is flagged.
    void restoreProgress(int progress) { mProgress = progress; }
    /// Progress changed since the manager last told the listeners.
    bool isChanged() const { return mChanged; }
    void clearChanged() { mChanged = false; }
    int getLife() const { return mLife; }
    void setLife(int life) { mLife = life; }
    bool isFinished() const { return mFinished; }
    void setFinished(bool finished) { mFinished = finished; }
    /// The rewards were paid.
    bool isRewarded() const { return mRewarded; }
    void setRewarded(bool rewarded) { mRewarded = rewarded; }
    bool isCompleted() const { return mProgress >= getTarget(); }
    /// The evaluator's text, else the text of "goal/" + name + "/info"; read once.
    const std::string& getInfoText() const;
    /// The evaluator's progress text, or "-" when the goal counts no progress.
    std::string getProgressText() const;

    /// Saves or loads "id", "prgrs" and "life"; the definition is bound again by the manager.
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);

private:
    friend class ScenarioGoalEvaluator;
    void changeProgress(int progress);

    int mId = 0;
    int mProgress = 0; ///< 0 to the target
    bool mChanged = false;
    int mLife = 0;                                        ///< season ends lived through
    const ScenarioGoalDefinition* mpDefinition = nullptr; ///< the scenario's
    std::unique_ptr<ScenarioGoalEvaluator> mpEvaluator;
    bool mFinished = false;
    bool mRewarded = false;    ///< paid once, even when its notice waits
    mutable std::string mText; ///< the info text once read
    mutable bool mTextRead = false;
};

/** Keeps the active goals of the running scenario: the primary and trophy
    goals for the whole scenario, and one regular goal at a time, offered
    in the scenario's order and taken away at the end of the summer after
    its life. Feeds the game's events to every goal's evaluator, finishes
    goals that reach their target and pays their rewards once.

    Created, owned and registered by the scenario state (as its first
    scenario listener and as a gameplay listener). Main thread only. */
class ScenarioGoalManager : public ScenarioListener, public GameplayListener
{
public:
    /// Seasons a regular goal is offered.
    static constexpr int kRegularGoalLife = 2;

    explicit ScenarioGoalManager(ScenarioState& state);
    ~ScenarioGoalManager() override;
    ScenarioGoalManager(const ScenarioGoalManager&) = delete;
    ScenarioGoalManager& operator=(const ScenarioGoalManager&) = delete;

    /// Adds a goal that starts from the farm as it stands; the definition is the scenario's.
    ScenarioGoal* addGoal(const ScenarioGoalDefinition* definition);
    /// A new farm: the primary and trophy goals, and the queue of regular goals.
    void setUp();
    /** After the saved goals were read: binds each to its definition again
        and finishes those that reached their target; a goal that the
        scenario no longer defines is dropped with a warning. */
    void rebindAfterLoad();
    /** Saves "goals" and "queue", or loads them in place of the manager's
        and rebinds the goals (rebindAfterLoad). */
    template <class Archive>
    void serialize(Archive& archive, unsigned int version);
    /// After loading: the valuation goals see the loaded year.
    void initAfterLoad();
    /// Every step: finishes the goals that reached their target.
    void update();

    ScenarioGoal* getPrimaryGoal() const { return findGoalOfKind(G_PRIMARY); }
    ScenarioGoal* getTrophyGoal() const { return findGoalOfKind(G_TROPHY); }
    ScenarioGoal* getRegularGoal() const { return findGoalOfKind(G_REGULAR); }
    /// Whether the profile already holds what the goal gives.
    bool isGoalAlreadyAchieved(const ScenarioGoal& goal) const;
    const std::vector<std::unique_ptr<ScenarioGoal>>& getGoals() const { return mGoals; }
    /// For loading: takes a goal as it was saved (id, progress, life).
    void addSavedGoal(std::unique_ptr<ScenarioGoal> goal) { mGoals.push_back(std::move(goal)); }
    const std::vector<int>& getQueue() const { return mQueue; }
    std::vector<int>& getQueue() { return mQueue; }
    bool areGoalsEnabled() const { return mGoalsEnabled; }

    /// Cash earned (from the scenario state); ignored while a reward is booked.
    void onIncome(ProductType type, int amount);
    /// The year end: the valuation goals see the year, then update.
    void onYearClosed(const FiscalYearStats& year, const YearComparison& comparison);

    // ScenarioListener
    void onSeasonStarted(const SeasonInfo& season) override;
    void onSeasonEnded(const SeasonInfo& season) override;
    void onHouseUpgraded(int level) override;
    void onRankUp() override;
    void onEnvironmentChanged(bool increased) override;
    void onWildCleared() override;

    // GameplayListener
    void onProduced(const ContentTypeInfo* product, int amount, const Ogre::Vector3& position) override;
    void onCookingFinished(const FoodTypeInfo* food, int portions) override;
    void onCorralPopulationChanged(Corral* corral) override;
    void onAnimalCritical(AnimalTraits* traits) override;
    void onContentCritical(TileContent* content) override;
    void onContentStateChanged(TileContent* content) override;

private:
    ScenarioGoal* findGoalOfKind(GoalKind kind) const;
    void bindGoal(ScenarioGoal& goal, const ScenarioGoalDefinition* definition);
    /// Pays the rewards, once, and tells the state.
    void finishGoal(ScenarioGoal& goal);
    void fillQueue();
    /// The next regular goal's id from the queue, or 0 when there is none.
    int takeNextRegularId();
    /// Tells the state of every goal whose progress changed.
    void reportProgress();
    template <class Slot>
    void forward(Slot slot);

    ScenarioState& mState;                             ///< the owner
    std::vector<std::unique_ptr<ScenarioGoal>> mGoals; ///< active goals
    std::vector<int> mQueue;                           ///< regular goal ids, taken from the back
    bool mIncomeSuppressed = false;                    ///< a goal's own reward is being booked
    bool mGoalsEnabled = true;                         ///< the scenario defines goals
};

} // namespace Game
