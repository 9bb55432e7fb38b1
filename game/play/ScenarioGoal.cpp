/*
 * Tracks the goals of a running scenario: it turns game events into progress, tells the scenario
 * state about changes and pays rewards. An event enters through a manager slot, which passes it to
 * the evaluator of each active goal; the evaluator writes the new progress into its goal, and the
 * manager then reports the goals flagged as changed. Evaluators come from a table keyed by the
 * goal's name, and the same name selects the goal's text. A goal must be bound to its definition
 * before its evaluator, name or kind is used. Completion is checked separately, in update and at
 * the season end, and not while events are being forwarded.
 */
#include "game/play/ScenarioGoal.h"

#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/play/FarmFacts.h"
#include "game/play/FiscalYear.h"
#include "game/play/ProfileServices.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "qor/XmlUtils.h"

#include <algorithm>
#include <functional>
#include <map>

namespace Game
{

namespace
{

const char* const kGoalChannel = "ScenarioGoalManager";
/// The fitness of a content and the value of an animal at their best.
const float kBestGoalRating = 6.0f;

// The goal's name serves both as evaluator name and as part of the text key, so "house" gives
// "goal/house/info". Renaming a table entry therefore also means renaming its text.
std::string goalTextKey(const std::string& name)
{
    return "goal/" + name + "/info";
}

std::string goalTranslate(const std::string& key)
{
    return TextUtils::translateWithValues(key, TextUtils::PlaceholderMap());
}

/// The parameter as a number, as the goal files write them: the leading digits, 0 without.
int goalParameterInt(const std::string& parameter)
{
    return transform(parameter, int());
}

const FarmFacts* goalFarm(const ScenarioState& state)
{
    return state.getFarmFacts();
}

/// The farm's contents, none while the state has no farm.
std::vector<FarmContentFact> goalContents(const ScenarioState& state)
{
    std::vector<FarmContentFact> contents;
    if (const FarmFacts* farm = goalFarm(state))
        farm->collectContents(contents);
    return contents;
}

/// The farm's animals, none while the state has no farm.
std::vector<FarmAnimalFact> goalAnimals(const ScenarioState& state)
{
    std::vector<FarmAnimalFact> animals;
    if (const FarmFacts* farm = goalFarm(state))
        farm->collectAnimals(animals);
    return animals;
}

// The evaluators, one per kind of goal.

class ValuationEvaluator : public ScenarioGoalEvaluator
{
public:
    void init() override
    {
        mValue = goalParameterInt(getParameter());
        setParamText(TextUtils::formatThousandsInText(mValue));
        mLastValuation = 0;
    }
    void onYearClosed(const FiscalYearStats& year, const YearComparison& /*comparison*/) override
    {
        // Reaching the value exactly is enough: with a parameter of 50000, a year closing at 50000
        // adds 1 and one closing at 49999 adds nothing.
        if (year.valuation >= mValue)
            addProgress(1);
        mLastValuation = year.valuation;
    }
    std::string getProgressText() const override { return TextUtils::formatThousands(mLastValuation); }

private:
    int mValue = 0;         ///< the valuation a year must reach
    int mLastValuation = 0; ///< at the last year end
};

// Sums cash, whatever product it came from. Income events are not replayed when a goal is added,
// so only what is earned afterwards counts.
class IncomeEvaluator : public ScenarioGoalEvaluator
{
public:
    void onIncome(ProductType /*type*/, int amount) override { addProgress(amount); }
};

// Counts income events of one product type, not their cash: three sales of 200 each bring the
// progress to 3, not 600.
class CommodityEvaluator : public ScenarioGoalEvaluator
{
public:
    void init() override
    {
        mType = GameEnums::parseProductType(getParameter());
        setParamText(goalTranslate("commodity/" + getParameter()));
    }
    void onIncome(ProductType type, int /*amount*/) override
    {
        if (type == mType)
            addProgress(1);
    }

private:
    ProductType mType = C_VOID;
};

/// Grains and vegetables: one for every harvest of the content.
class ProductionEvaluator : public ScenarioGoalEvaluator
{
public:
    void init() override
    {
        mpContent = GameDesignData::single().getContentType(getParameter());
        setParamText(goalTranslate("content/" + getParameter()));
    }
    // Compares addresses, not names, so this relies on the event passing the same design data
    // object that init looked up. The amount is ignored: a harvest of 12 units adds 1.
    void onProduced(const ContentTypeInfo* content, int /*amount*/) override
    {
        if (content == mpContent)
            addProgress(1);
    }

private:
    const ContentTypeInfo* mpContent = nullptr; ///< the design data's
};

// Adds nothing to its base. It exists so that the goal name has its own type in the evaluator
// table, as does the vegetables one below.
class GrainsEvaluator : public ProductionEvaluator
{
};

class VegetablesEvaluator : public ProductionEvaluator
{
};

// A yes-or-no goal: clearing a single area leaves the progress alone, and 1 is added only once no
// expandable area is left locked.
class ExpansionEvaluator : public ScenarioGoalEvaluator
{
public:
    void onWildCleared(const ScenarioState& state) override
    {
        std::vector<bool> unlocked;
        if (const FarmFacts* farm = goalFarm(state))
            farm->collectExpandableAreas(unlocked);
        if (std::all_of(unlocked.begin(), unlocked.end(), [](bool open) { return open; }))
            addProgress(1);
    }
    bool hasProgressCounter() const override { return false; }
};

class MaxfitnessEvaluator : public ScenarioGoalEvaluator
{
public:
    void init() override
    {
        mType = GameEnums::parseTileContentType(getParameter());
        setParamText(goalTranslate("plan/" + getParameter()));
    }
    // Recounts the whole farm instead of adding to the old figure, so the progress falls again
    // when a content loses its best fitness. The comparison is exact: a fitness of 5.9 does not
    // count.
    void onContentCritical(const ScenarioState& state) override
    {
        const std::vector<FarmContentFact> contents = goalContents(state);
        setProgress(static_cast<int>(std::count_if(contents.begin(), contents.end(), [this](const FarmContentFact& c) {
            return c.type == mType && c.fitness == kBestGoalRating;
        })));
    }

private:
    TileContentType mType = TC_CLEAR;
};

class ChampionsEvaluator : public ScenarioGoalEvaluator
{
public:
    void init() override { setParamText(goalTranslate("common/animal/" + getParameter())); }
    // Same recount as for contents, here over animals of one species. The parameter is compared
    // with the species as plain text, so the two must be spelled alike.
    void onAnimalCritical(const ScenarioState& state) override
    {
        const std::vector<FarmAnimalFact> animals = goalAnimals(state);
        const std::string& species = getParameter();
        setProgress(static_cast<int>(std::count_if(animals.begin(), animals.end(), [&species](const FarmAnimalFact& a) {
            return a.species == species && a.value == kBestGoalRating;
        })));
    }
};

// Progress is the current head count over all species, capped at the target. With a target of 10,
// twelve animals give 10, and selling down to seven gives 7.
class LivestockEvaluator : public ScenarioGoalEvaluator
{
public:
    void onCorralPopulationChanged(const ScenarioState& state) override
    {
        const std::vector<FarmAnimalFact> animals = goalAnimals(state);
        setProgress(static_cast<int>(animals.size()));
    }
};

class ContentsEvaluator : public ScenarioGoalEvaluator
{
public:
    void init() override
    {
        mType = GameEnums::parseTileContentType(getParameter());
        setParamText(goalTranslate("plan/" + getParameter()));
    }
    // Only finished contents of the type count, at any fitness. Since this is a recount, removing
    // one lowers the progress.
    void onContentStateChanged(const ScenarioState& state) override
    {
        const std::vector<FarmContentFact> contents = goalContents(state);
        setProgress(static_cast<int>(std::count_if(contents.begin(), contents.end(), [this](const FarmContentFact& c) {
            return c.type == mType && c.built;
        })));
    }

private:
    TileContentType mType = TC_CLEAR;
};

class HouseEvaluator : public ScenarioGoalEvaluator
{
public:
    void init() override
    {
        mLevel = goalParameterInt(getParameter());
        // Levels count from 0 in the code but from 1 in the text: a parameter of "1" asks for
        // level 1 and is shown to the player as 2.
        setParamText(std::to_string(mLevel + 1));
    }
    void onHouseUpgraded(int level) override
    {
        if (level >= mLevel)
            addProgress(1);
    }
    // The upgrade event carries just a level and is not sent when a goal is added. Without this
    // check, a house already at the wanted level would not count for a new goal.
    void evaluateState(const ScenarioState& state) override
    {
        if (state.getHouseLevel() >= mLevel)
            addProgress(1);
    }
    bool hasProgressCounter() const override { return false; }

private:
    int mLevel = 0; ///< the house level to reach
};

class HappymealEvaluator : public ScenarioGoalEvaluator
{
public:
    void init() override
    {
        setParamText(getParameter());
        mMorale = goalParameterInt(getParameter());
    }
    void onCookingFinished(const FoodTypeInfo* food) override
    {
        // A null food is skipped. A meal above the wanted popularity counts as well as one that
        // just meets it.
        if (food && food->popularity >= mMorale)
            addProgress(1);
    }
    bool hasProgressCounter() const override { return false; }

private:
    int mMorale = 0; ///< the morale a meal must give
};

class FlowersEvaluator : public ScenarioGoalEvaluator
{
public:
    void onEnvironmentChanged(const ScenarioState& state) override
    {
        const FarmFacts* farm = goalFarm(state);
        setProgress(farm ? farm->getPlantedFlowerCount() : 0);
    }
};

class RankEvaluator : public ScenarioGoalEvaluator
{
public:
    void init() override
    {
        mRank = goalParameterInt(getParameter());
        setParamText(getParameter());
    }
    // The rank is read from the state, so the same slot serves both a rank-up and the moment the
    // goal is added, when the rank may already be high enough.
    void onRankUp(const ScenarioState& state) override
    {
        if (state.getRank() >= mRank)
            addProgress(1);
    }
    bool hasProgressCounter() const override { return false; }

private:
    int mRank = 0; ///< the rank to reach
};

typedef std::function<ScenarioGoalEvaluator*()> EvaluatorMaker;
typedef std::vector<std::pair<std::string, EvaluatorMaker>> EvaluatorTable;

template <class Evaluator>
std::pair<std::string, EvaluatorMaker> evaluatorEntry(const char* name)
{
    return {name, [] { return new Evaluator; }};
}

// The single list of goal kinds: a new kind needs an evaluator class and an entry here, and both
// the name check and the creation then know it. The table is built on first use and lives until
// the program ends, which keeps the pointers handed out by findEvaluatorMaker valid.
const EvaluatorTable& evaluatorTable()
{
    static const EvaluatorTable table = {
        evaluatorEntry<ValuationEvaluator>("valuation"),   evaluatorEntry<IncomeEvaluator>("income"),
        evaluatorEntry<CommodityEvaluator>("commodity"),   evaluatorEntry<GrainsEvaluator>("grains"),
        evaluatorEntry<VegetablesEvaluator>("vegetables"), evaluatorEntry<ExpansionEvaluator>("expansion"),
        evaluatorEntry<MaxfitnessEvaluator>("maxfitness"), evaluatorEntry<ChampionsEvaluator>("champions"),
        evaluatorEntry<LivestockEvaluator>("livestock"),   evaluatorEntry<ContentsEvaluator>("contents"),
        evaluatorEntry<HouseEvaluator>("house"),           evaluatorEntry<HappymealEvaluator>("happymeal"),
        evaluatorEntry<FlowersEvaluator>("flowers"),       evaluatorEntry<RankEvaluator>("rank"),
    };
    return table;
}

const EvaluatorMaker* findEvaluatorMaker(const std::string& name)
{
    for (const auto& entry : evaluatorTable())
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

} // namespace

// ScenarioGoalEvaluator

ScenarioGoalEvaluator::~ScenarioGoalEvaluator() = default;

std::string ScenarioGoalEvaluator::getProgressText() const
{
    if (!mpGoal)
        return "0/0";
    return std::to_string(mpGoal->getProgress()) + "/" + std::to_string(mpGoal->getTarget());
}

// For evaluators that recount: replaces the old progress, so it may go down as well as up. Needs a
// bound goal, as mpGoal is used unchecked.
void ScenarioGoalEvaluator::setProgress(int value)
{
    mpGoal->changeProgress(std::min(value, mpGoal->getTarget()));
}

// For evaluators that count events. With a progress of 950, a target of 1000 and an income of 100,
// the result is 1000, not 1050.
void ScenarioGoalEvaluator::addProgress(int value)
{
    mpGoal->changeProgress(std::min(mpGoal->getProgress() + value, mpGoal->getTarget()));
}

// Needs the goal and its definition in place, since the text key comes from the goal's name.
// Evaluators that never call this leave the text empty, and the goal then falls back to its plain
// text.
void ScenarioGoalEvaluator::setParamText(const std::string& value)
{
    mText = TextUtils::translateWithValues(goalTextKey(mpGoal->getName()), {{"$PARAM", value}});
}

const std::string& ScenarioGoalEvaluator::getParameter() const
{
    return mpGoal->getDefinition()->parameter;
}

bool isScenarioGoalEvaluatorName(const std::string& name)
{
    return findEvaluatorMaker(name) != nullptr;
}

std::unique_ptr<ScenarioGoalEvaluator> createScenarioGoalEvaluator(const std::string& name)
{
    const EvaluatorMaker* maker = findEvaluatorMaker(name);
    if (!maker)
        QOR_THROW("Unknown ScenarioGoalEvaluator class name: " + name);
    return std::unique_ptr<ScenarioGoalEvaluator>((*maker)());
}

// ScenarioGoal

ScenarioGoal::~ScenarioGoal() = default;

// The order matters. The evaluator is made first, so an unknown name throws before the goal has
// been altered. The definition and the back pointer must be set before init, which reads the
// parameter and the name through them. Progress and life are left as they are.
void ScenarioGoal::bind(const ScenarioGoalDefinition* definition)
{
    QOR_ASSERT(definition);
    std::unique_ptr<ScenarioGoalEvaluator> evaluator = createScenarioGoalEvaluator(definition->name);
    mId = definition->id;
    mpDefinition = definition;
    evaluator->setGoal(this);
    evaluator->init();
    mpEvaluator = std::move(evaluator);
    // Drops the cached info text, which may belong to an earlier definition.
    mTextRead = false;
}

const std::string& ScenarioGoal::getName() const
{
    return mpDefinition->name;
}

GoalKind ScenarioGoal::getKind() const
{
    return mpDefinition->kind;
}

int ScenarioGoal::getTarget() const
{
    // Without a definition the target is 0, so an unbound goal with no progress reads as
    // completed. Bind a goal before asking whether it is completed.
    return mpDefinition ? mpDefinition->target : 0;
}

void ScenarioGoal::changeProgress(int progress)
{
    // An unchanged value raises no flag, so a recount that gives the same figure, or income after
    // the target is reached, causes no notice to the listeners.
    if (progress == mProgress)
        return;
    mProgress = progress;
    mChanged = true;
}

const std::string& ScenarioGoal::getInfoText() const
{
    // The text is looked up on first use and then kept; only a new bind makes it be read again.
    if (!mTextRead)
    {
        mText = mpEvaluator && !mpEvaluator->getText().empty() ? mpEvaluator->getText()
                                                               : goalTranslate(goalTextKey(getName()));
        mTextRead = true;
    }
    return mText;
}

std::string ScenarioGoal::getProgressText() const
{
    if (!mpEvaluator || !mpEvaluator->hasProgressCounter())
        return "-";
    return mpEvaluator->getProgressText();
}

// ScenarioGoalManager

ScenarioGoalManager::ScenarioGoalManager(ScenarioState& state) : mState(state) {}

ScenarioGoalManager::~ScenarioGoalManager() = default;

// The goal joins the list only after a successful bind, so a throw leaves the list untouched.
// Listeners told by bindGoal do not find the goal in the list yet.
ScenarioGoal* ScenarioGoalManager::addGoal(const ScenarioGoalDefinition* info)
{
    QOR_ASSERT(info);
    std::unique_ptr<ScenarioGoal> goal(new ScenarioGoal);
    ScenarioGoal* added = goal.get();
    bindGoal(*added, info);
    mGoals.push_back(std::move(goal));

    // The goal starts from the farm as it stands.
    ScenarioGoalEvaluator& evaluator = *added->getEvaluator();
    // Just the slots that can be answered from the state are called here. Income, harvests, meals
    // and year ends are events of the past, so goals that count them start at 0.
    evaluator.onWildCleared(mState);
    evaluator.onRankUp(mState);
    evaluator.onCorralPopulationChanged(mState);
    evaluator.onAnimalCritical(mState);
    evaluator.onContentCritical(mState);
    evaluator.onContentStateChanged(mState);
    evaluator.onEnvironmentChanged(mState);
    evaluator.evaluateState(mState);
    reportProgress();
    return added;
}

// Shared by new and loaded goals, so listeners hear of a loaded goal in the same way as of a new
// one.
void ScenarioGoalManager::bindGoal(ScenarioGoal& goal, const ScenarioGoalDefinition* definition)
{
    goal.bind(definition);
    mState.notifyGoalAdded(&goal);
    QOR_LOG(kGoalChannel, "Goal added: " + definition->name, QOR::LL_REPORT);
}

void ScenarioGoalManager::setUp()
{
    const Scenario& scenario = mState.getScenario();
    mGoalsEnabled = scenario.hasGoals();
    // Regular goals are left out here; they go into the queue and are offered one at a time at a
    // season start.
    for (const auto& definition : scenario.getGoalDefinitions())
        if (definition->kind == G_PRIMARY || definition->kind == G_TROPHY)
            addGoal(definition.get());
    fillQueue();
}

void ScenarioGoalManager::rebindAfterLoad()
{
    const Scenario& scenario = mState.getScenario();
    for (auto it = mGoals.begin(); it != mGoals.end();)
    {
        ScenarioGoal& goal = **it;
        const ScenarioGoalDefinition* gtype = scenario.findGoalDefinition(goal.getId());
        // A save from before the scenario changed: the goal it no longer has is dropped, the farm stays playable.
        if (!gtype)
        {
            QOR_LOG(kGoalChannel,
                    "Saved goal " + std::to_string(goal.getId()) + " is not one of the scenario's: skipped",
                    QOR::LL_WARNING);
            it = mGoals.erase(it);
            continue;
        }
        // The saved progress is put back after binding, so nothing done while binding can alter
        // it, and without a change flag, so a load is not reported as progress.
        const int progress = goal.getProgress();
        bindGoal(goal, gtype);
        goal.restoreProgress(progress);
        // Can be asked only now, because the target comes from the definition. Marking the goal as
        // finished and rewarded keeps update from paying it again after each load.
        if (goal.isCompleted())
        {
            goal.setFinished(true);
            goal.setRewarded(true);
        }
        ++it;
    }
}

void ScenarioGoalManager::initAfterLoad()
{
    mGoalsEnabled = mState.getScenario().hasGoals();
    // The last valuation is kept in the evaluator, which binding has just made anew, so it is fed
    // again from the loaded year. The slot is called directly rather than through forward, because
    // no year has actually closed for the other goals.
    for (const auto& goal : mGoals)
        if (goal->getName() == "valuation")
            goal->getEvaluator()->onYearClosed(mState.getThisYear(), mState.getYearComparison());
    reportProgress();
}

void ScenarioGoalManager::update()
{
    // By index: finishing a goal tells listeners, who may look at the list.
    for (size_t i = 0; i < mGoals.size(); ++i)
    {
        ScenarioGoal& goal = *mGoals[i];
        if (goal.isCompleted() && !goal.isFinished())
            finishGoal(goal);
    }
}

// Does not set the finished flag itself. While that flag stays unset, update calls this again on
// the next step: the state is told once more, but the rewarded flag prevents a second payment.
void ScenarioGoalManager::finishGoal(ScenarioGoal& goal)
{
    // A primary or trophy goal reached while the season ends is finished a
    // step later, when its notice can be given; it was paid the first time.
    if (!goal.isRewarded())
    {
        QOR_LOG(kGoalChannel, "Goal completed: " + goal.getName(), QOR::LL_REPORT);
        // Set before paying, so that a call coming back to the manager during the payment already
        // finds the goal rewarded.
        goal.setRewarded(true);
        // Booking the cash can come back as onIncome. Without this flag a goal's reward would
        // count towards an income goal, and might even complete it.
        mIncomeSuppressed = true;
        // A scenario won earlier on this profile gives no rank points a second time, but the cash
        // is paid in either case.
        if (!isGoalAlreadyAchieved(goal))
            mState.addRankPoints(goal.getDefinition()->rankPoints);
        mState.addIncome(C_VOID, goal.getDefinition()->cash);
        mIncomeSuppressed = false;
    }
    mState.notifyGoalFinished(&goal);
}

// Without a profile nothing counts as achieved, so rank points are given. Regular goals can be
// repeated and earn their points each time.
bool ScenarioGoalManager::isGoalAlreadyAchieved(const ScenarioGoal& goal) const
{
    const ProfileServices* profile = mState.getProfile();
    switch (goal.getKind())
    {
    case G_PRIMARY:
        return profile && profile->isCurrentScenarioCompleted();
    case G_TROPHY:
        return profile && profile->hasCurrentScenarioTrophy();
    case G_REGULAR:
        return false;
    }
    QOR_ASSERT(false);
    return false;
}

ScenarioGoal* ScenarioGoalManager::findGoalOfKind(GoalKind kind) const
{
    // Goals not yet bound are passed over, since getKind needs a definition. If several goals
    // share a kind, the first in the list is returned.
    for (const auto& goal : mGoals)
        if (goal->getDefinition() && goal->getKind() == kind)
            return goal.get();
    return nullptr;
}

void ScenarioGoalManager::fillQueue()
{
    mQueue.clear();
    for (const auto& definition : mState.getScenario().getGoalDefinitions())
        if (definition->kind == G_REGULAR)
            mQueue.push_back(definition->id);
    // Ids are taken from the back, so the reversal restores the scenario's order: definitions 4,
    // 7, 9 are stored as 9, 7, 4 and offered as 4, 7, 9.
    std::reverse(mQueue.begin(), mQueue.end());
}

// An empty queue is filled again, so the regular goals start over after the last one. If it is
// still empty, the scenario has none, and 0 tells the caller so.
int ScenarioGoalManager::takeNextRegularId()
{
    if (mQueue.empty())
    {
        QOR_LOG(kGoalChannel, "Goals queue empty!", QOR::LL_WARNING);
        fillQueue();
    }
    if (mQueue.empty())
    {
        QOR_LOG(kGoalChannel, "No regular goal selected!", QOR::LL_WARNING);
        return 0;
    }
    const int id = mQueue.back();
    mQueue.pop_back();
    return id;
}

void ScenarioGoalManager::reportProgress()
{
    for (size_t i = 0; i < mGoals.size(); ++i)
    {
        ScenarioGoal& goal = *mGoals[i];
        if (goal.isChanged())
        {
            // Cleared before the listeners are told, so a change made during the notice is flagged
            // anew instead of being lost.
            goal.clearChanged();
            mState.notifyGoalProgress(&goal);
        }
    }
}

template <class Slot>
void ScenarioGoalManager::forward(Slot slot)
{
    for (size_t i = 0; i < mGoals.size(); ++i)
        slot(*mGoals[i]->getEvaluator());
    reportProgress();
}

void ScenarioGoalManager::onIncome(ProductType type, int amount)
{
    if (mIncomeSuppressed)
        return;
    forward([&](ScenarioGoalEvaluator& e) { e.onIncome(type, amount); });
}

void ScenarioGoalManager::onYearClosed(const FiscalYearStats& year, const YearComparison& comparison)
{
    forward([&](ScenarioGoalEvaluator& e) { e.onYearClosed(year, comparison); });
    // Finishes goals at once, so one completed by the closing year does not wait for the next
    // step.
    update();
}

void ScenarioGoalManager::onSeasonStarted(const SeasonInfo& /*season*/)
{
    // A regular goal still in the list blocks the next one, even when it is completed;
    // onSeasonEnded has to remove it first.
    if (!mGoalsEnabled || getRegularGoal())
        return;
    if (const int id = takeNextRegularId())
        if (const ScenarioGoalDefinition* definition = mState.getScenario().findGoalDefinition(id))
            addGoal(definition);
}

void ScenarioGoalManager::onSeasonEnded(const SeasonInfo& season)
{
    if (!mGoalsEnabled)
        return;
    if (ScenarioGoal* regular = getRegularGoal())
    {
        regular->setLife(regular->getLife() + 1);
        const int life = regular->getDefinition()->life;
        // A life of 0 means the goal does not expire with age. With a life of 2, the first season
        // end gives 1 and the goal stays; the second gives 2 and it is expired. A completed goal
        // counts as expired at any age.
        const bool expired = (life != 0 && regular->getLife() >= life) || regular->isCompleted();
        // An expired goal remains until a season end with number 1, whichever season its life ran
        // out in. The erase destroys the goal, so the pointer must not be used afterwards.
        if (expired && season.season == 1)
            mGoals.erase(std::find_if(mGoals.begin(), mGoals.end(), [regular](const std::unique_ptr<ScenarioGoal>& g) {
                return g.get() == regular;
            }));
    }
    else
    {
        QOR_LOG(kGoalChannel, "No active regular goal at the season end", QOR::LL_WARNING);
    }
    for (size_t i = 0; i < mGoals.size(); ++i)
    {
        ScenarioGoal& goal = *mGoals[i];
        if (goal.isCompleted() && !goal.isFinished())
            finishGoal(goal);
    }
}

void ScenarioGoalManager::onHouseUpgraded(int level)
{
    forward([&](ScenarioGoalEvaluator& e) { e.onHouseUpgraded(level); });
}

void ScenarioGoalManager::onRankUp()
{
    forward([&](ScenarioGoalEvaluator& e) { e.onRankUp(mState); });
}

// The direction of the change is not passed on, as the flower goal counts again from the state.
void ScenarioGoalManager::onEnvironmentChanged(bool /*increased*/)
{
    forward([&](ScenarioGoalEvaluator& e) { e.onEnvironmentChanged(mState); });
}

void ScenarioGoalManager::onWildCleared()
{
    forward([&](ScenarioGoalEvaluator& e) { e.onWildCleared(mState); });
}

void ScenarioGoalManager::onProduced(const ContentTypeInfo* product, int amount, const Ogre::Vector3& /*position*/)
{
    forward([&](ScenarioGoalEvaluator& e) { e.onProduced(product, amount); });
}

void ScenarioGoalManager::onCookingFinished(const FoodTypeInfo* food, int /*portions*/)
{
    forward([&](ScenarioGoalEvaluator& e) { e.onCookingFinished(food); });
}

// The corral is not needed: evaluators look at the whole farm through the state. The animal and
// content slots below drop their argument for the same reason.
void ScenarioGoalManager::onCorralPopulationChanged(Corral* /*corral*/)
{
    forward([&](ScenarioGoalEvaluator& e) { e.onCorralPopulationChanged(mState); });
}

void ScenarioGoalManager::onAnimalCritical(AnimalTraits* /*traits*/)
{
    forward([&](ScenarioGoalEvaluator& e) { e.onAnimalCritical(mState); });
}

void ScenarioGoalManager::onContentCritical(TileContent* /*content*/)
{
    forward([&](ScenarioGoalEvaluator& e) { e.onContentCritical(mState); });
}

void ScenarioGoalManager::onContentStateChanged(TileContent* /*content*/)
{
    forward([&](ScenarioGoalEvaluator& e) { e.onContentStateChanged(mState); });
}

} // namespace Game
