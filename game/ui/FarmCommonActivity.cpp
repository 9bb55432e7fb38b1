/*
 * Answers the HUD panels' questions about the farm by forwarding to the scenario state, the farm's
 * managers and the design tables. It stores nothing but the farm pointer, so each answer reflects
 * the moment of the call. The rank and environment calculations take their inputs as plain
 * arguments in two free functions, and the methods gather those inputs. Windows are opened through
 * the interface's factory, and the request is dropped when there is none.
 */
#include "game/ui/FarmCommonActivity.h"

#include "game/content/FlowerBedManager.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/design/RuleTables.h"
#include "game/play/Farm.h"
#include "game/play/PlayInterface.h"
#include "game/play/Scenario.h"
#include "game/play/ScenarioState.h"
#include "game/play/UIActivityFactory.h"
#include "game/work/WorkManager.h"
#include "gui/TextUtils.h"

#include <algorithm>

namespace Game
{

namespace
{

// Levels run up to this one; at it the "more needed" texts are empty and the status switches to
// its maxed wording.
const int kMaxEnvironmentLevel = 3;
/// Hungry in this many seasons or more: one more fails the scenario.
const int kCriticalHungrySeasons = 2;

const RuleTables& designRules()
{
    return GameDesignData::single().getRuleTables();
}

} // namespace

float rankProgress(const RuleTables& rules, int rank, int points)
{
    // The top rank has no next threshold, so this must return before rank + 1 is looked up.
    if (rank >= rules.getMaxRank())
        return 0.0f;
    const int from = rules.getRankPoints(rank);
    // With thresholds 100 and 300, 150 points give 50 / 200 = 0.25, while 350 points give 1.25 and
    // are clamped to 1. The casts to float matter: integer division would give 0 for everything
    // below the next threshold.
    const int span = rules.getRankPoints(rank + 1) - from;
    // Equal thresholds leave nothing to go through.
    if (span <= 0)
        return 0.0f;
    // Points short of the rank's threshold or past the next one (a profile written by another program) keep the
    // bar inside its frame.
    return std::min(1.0f, std::max(0.0f, static_cast<float>(points - from) / static_cast<float>(span)));
}

std::string moreEnvironmentText(const std::string& key, int level, int threshold, int farmValue, bool groupThousands)
{
    if (level >= kMaxEnvironmentLevel)
        return "";
    // A threshold of 50 with 38 on the farm leaves 12 to show. A farm already at or past the
    // threshold gives zero or less, and then no text, because the two requirements are met
    // separately and one may be done before the other.
    const int needed = threshold - farmValue;
    if (needed <= 0)
        return "";
    const std::string value = groupThousands ? TextUtils::formatThousandsInText(needed) : std::to_string(needed);
    return TextUtils::translateWithValues(key, {{"$VAL", value}});
}

void FarmCommonActivity::addScenarioListener(ScenarioListener* listener)
{
    getScenarioState()->addScenarioListener(listener);
}

void FarmCommonActivity::removeScenarioListener(ScenarioListener* listener)
{
    getScenarioState()->removeScenarioListener(listener);
}

int FarmCommonActivity::getCash() const
{
    return getScenarioState()->getCash();
}

int FarmCommonActivity::getRank() const
{
    return getScenarioState()->getRank();
}

int FarmCommonActivity::getRankPoints() const
{
    return getScenarioState()->getRankPoints();
}

int FarmCommonActivity::getNextRankPoints() const
{
    const RuleTables& rules = designRules();
    const int rank = getRank();
    // The same top-rank guard as in rankProgress: no threshold is read past the last rank.
    return rank >= rules.getMaxRank() ? 0 : rules.getRankPoints(rank + 1);
}

float FarmCommonActivity::getRankProgress() const
{
    return rankProgress(designRules(), getRank(), getRankPoints());
}

int FarmCommonActivity::getSeason() const
{
    return getScenarioState()->getSeason();
}

float FarmCommonActivity::getDayTime() const
{
    return getScenarioState()->getDayTime();
}

void FarmCommonActivity::setFastForward(bool on)
{
    getScenarioState()->setFastForward(on);
}

bool FarmCommonActivity::isFastForward() const
{
    return getScenarioState()->isFastForward();
}

bool FarmCommonActivity::isHungerCritical() const
{
    // The farm is judged by its worst case, the highest hungry count, not by an average.
    return getScenarioState()->getHungriest() >= kCriticalHungrySeasons;
}

bool FarmCommonActivity::canSkipSeason() const
{
    return !mpFarm->getWorkManager()->hasWorkingWorker();
}

void FarmCommonActivity::skipSeason()
{
    getScenarioState()->skipSeason();
}

bool FarmCommonActivity::isCustomScenario() const
{
    return !getScenarioState()->getScenario().hasGoals();
}

int FarmCommonActivity::getEnvironmentLevel() const
{
    return getScenarioState()->getEnvironmentLevel();
}

bool FarmCommonActivity::isEnvironmentMaxed() const
{
    return getEnvironmentLevel() == kMaxEnvironmentLevel;
}

std::string FarmCommonActivity::getEnvironmentBonusText() const
{
    return TextUtils::formatSigned(getEnvironmentLevel());
}

std::string FarmCommonActivity::getEnvironmentStatusText() const
{
    if (isEnvironmentMaxed())
        return TextUtils::translate("context/moralebonus/status/maxed");
    // Names the level to be reached, not the present one: at level 1 the value put in is 2 with
    // its sign.
    return TextUtils::translateWithValues("context/moralebonus/status/notmaxed",
                                          {{"$VAL", TextUtils::formatSigned(getEnvironmentLevel() + 1)}});
}

std::string FarmCommonActivity::getMoreFlowersText() const
{
    const int level = getEnvironmentLevel();
    const Scenario& scenario = getScenarioState()->getScenario();
    // The scenario may define fewer entries than there are levels. With 3 entries, indexes 0 to 2,
    // level 2 would ask for entry 3, so the text stays empty instead.
    if (level >= kMaxEnvironmentLevel || level + 1 >= scenario.getEnvironmentEntryCount())
        return "";
    // Flowers are measured against thresholdA and counted one by one, without grouping of
    // thousands.
    return moreEnvironmentText("context/moralebonus/more/flowers", level,
                               scenario.getEnvironmentEntry(level + 1).thresholdA,
                               mpFarm->getFlowerBedManager()->getFlowerCount(), false);
}

std::string FarmCommonActivity::getMoreDecorationsText() const
{
    const int level = getEnvironmentLevel();
    const Scenario& scenario = getScenarioState()->getScenario();
    if (level >= kMaxEnvironmentLevel || level + 1 >= scenario.getEnvironmentEntryCount())
        return "";
    // Decorations are measured by their value, not their number, against thresholdB, and the
    // larger sums are grouped by thousands.
    return moreEnvironmentText("context/moralebonus/more/decorations", level,
                               scenario.getEnvironmentEntry(level + 1).thresholdB,
                               mpFarm->getFlowerBedManager()->getDecorationValue(), true);
}

// Appends to the list without clearing it, so a caller that reuses a vector must empty it first.
// The pointers belong to the design data and must not be deleted.
void FarmCommonActivity::listNextRankContents(std::vector<const ContentTypeInfo*>& list) const
{
    const int next = getRank() + 1;
    for (const auto& entry : GameDesignData::single().getContentTypes())
        if (entry.second->rank == next)
            list.push_back(entry.second.get());
}

void FarmCommonActivity::openDialog(const std::string& text, int mode, DialogListener* listener)
{
    if (UIActivityFactory* factory = getInterface()->getUIActivityFactory())
        factory->openDialog(mode, text, listener);
}

void FarmCommonActivity::openCooking()
{
    if (UIActivityFactory* factory = getInterface()->getUIActivityFactory())
        factory->openCooking();
}

PlayInterface* FarmCommonActivity::getInterface() const
{
    return mpFarm->getInterface();
}

ScenarioState* FarmCommonActivity::getScenarioState() const
{
    return mpFarm->getState();
}

} // namespace Game
