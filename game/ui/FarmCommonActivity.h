#pragma once

#include "gui/Widget.h"

#include <string>
#include <vector>

namespace Game
{
class DialogListener;
class Farm;
class PlayInterface;
class RuleTables;
class ScenarioListener;
class ScenarioState;
class ContentTypeInfo;

/** The farm as the HUD panels read and steer it: cash, rank and its
    progress, the season and the day's time, fast-forward, hunger, the
    season skip, the environment level and what the next level needs.
    Made by the window factory on the farm and shared by the status, time,
    environment and rank panels; not owned by any window: the interface
    deletes it when play ends, after the panels let go of it. Main thread
    only. */
class FarmCommonActivity : public VelGui::UIActivity
{
public:
    explicit FarmCommonActivity(Farm* farm) : mpFarm(farm) {}
    bool isWidgetOwned() const override { return false; }

    void addScenarioListener(ScenarioListener* listener);
    void removeScenarioListener(ScenarioListener* listener);

    int getCash() const;
    int getRank() const;
    int getRankPoints() const;
    /// The points the next rank needs; 0 at the top rank.
    int getNextRankPoints() const;
    /// How far the points went from this rank's threshold to the next one's, 0..1; 0 at the top rank.
    float getRankProgress() const;

    int getSeason() const;
    float getDayTime() const;
    void setFastForward(bool on);
    bool isFastForward() const;
    /// Someone went hungry two seasons or more: the next hungry season fails the scenario.
    bool isHungerCritical() const;
    /// No worker is at work, so the season may be skipped.
    bool canSkipSeason() const;
    void skipSeason();
    /// A sandbox: the scenario sets no goals.
    bool isCustomScenario() const;

    int getEnvironmentLevel() const;
    bool isEnvironmentMaxed() const;
    std::string getEnvironmentBonusText() const;
    std::string getEnvironmentStatusText() const;
    /// How many flowers the next environment level still needs; empty when none or at the top.
    std::string getMoreFlowersText() const;
    /// How much decoration value the next environment level still needs; empty when none or at the top.
    std::string getMoreDecorationsText() const;
    /// The content types the next rank unlocks, in the design's order.
    void listNextRankContents(std::vector<const ContentTypeInfo*>& list) const;

    /// A dialog through the window factory: mode 0 a message, 1 a yes/no question.
    void openDialog(const std::string& text, int mode, DialogListener* listener);
    /// The cooking window, or what the kitchen says instead (the factory decides).
    void openCooking();
    PlayInterface* getInterface() const;
    ScenarioState* getScenarioState() const;

private:
    Farm* mpFarm; ///< not owned
};

/// The progress from this rank's threshold to the next one's, 0..1; 0 at the top rank or when the two thresholds are equal.
float rankProgress(const RuleTables& rules, int rank, int points);

/** The text of the key with "$VAL" = what the next environment level still
    needs (its threshold less the farm's value); empty at level 3 or above,
    and when nothing more is needed. */
std::string moreEnvironmentText(const std::string& key, int level, int threshold, int farmValue, bool groupThousands);

} // namespace Game
