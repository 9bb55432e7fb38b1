#pragma once

#include "game/core/ScenarioListener.h"
#include "game/design/GameEnums.h"

#include <boost/serialization/split_member.hpp>

#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class Ray;
}

namespace Game
{
class ContentScenario;
class ContentTypeInfo;
class PropManager;
class SavedPlan;
class Tile;
class TileContentFactory;
class TileContentPlan;
class TileContentProperties;
class WorkManager;

/** Owns every plan of the farm and with them their contents. It creates
    plans with their workplace, content and construction job, removes them at
    once or once nobody works on them any more, restores them after loading,
    answers which plan the pointer is over, shows and hides the contents for
    the plan tool, deletes wild land that has nothing left to clear and
    passes the scenario's season and cash events on to the contents.

    One per farm, stepped once per fixed step after the work manager; it is
    a scenario listener, registered by the farm with the scenario state.
    It creates the tile-content factory and deletes it with itself, after
    the plans. The work manager and the scenario are given, not owned.
    Main thread only; removal during the fixed step is deferred so that no
    plan is deleted under the workers on it. */
class TileContentManager : public ScenarioListener
{
public:
    using PlanList = std::list<TileContentPlan*>;

    TileContentManager(WorkManager& workManager, ContentScenario& scenario, Ogre::SceneManager* sceneManager);
    ~TileContentManager() override;
    TileContentManager(const TileContentManager&) = delete;
    TileContentManager& operator=(const TileContentManager&) = delete;

    // Creation
    /** New plans over the tiles: one per tile for the per-tile types, else
        one over all. Each plan owns its properties: given for several
        per-tile plans, each gets its own copy and the caller's record goes
        to the first. The properties are taken over. Asserts "!tiles.empty()". */
    std::vector<TileContentPlan*> createPlans(const std::vector<Tile*>& tiles, TileContentType type,
                                              TileContentProperties* properties, bool instant);
    /** A new plan with its workplace, content and (unless instant, wild land
        or a park) construction job. A tile outside the terrain's grid, a
        tile already planned or a shape the type does not allow is refused
        with QOR::Exception before anything is made; so is a type without a
        content kind. The properties are taken over. */
    TileContentPlan* createPlan(const std::vector<Tile*>& tiles, TileContentType type,
                                TileContentProperties* properties, bool instant);

    // Removal
    /// Removes the plan with its content and workplace at once; asserts "tcplan != NULL".
    void removePlan(TileContentPlan* tcplan);
    /// Removes the plan at a later step, once nobody stands on its place; asserts "plan".
    void queueRemoval(TileContentPlan* plan);
    const std::vector<TileContentPlan*>& getPendingRemovals() const { return mPendingRemovals; }

    /// After loading: the contents rebuilt with their scene, jobs and icons.
    void restorePlans();

    /** The saved farm's record of the plans: every plan with its tiles, type,
        content and workplace, then whether the farm has a park. */
    template <class Archive>
    void save(Archive& archive, unsigned int version) const;
    /** Reads the record and appends its plans, each with its content made
        and linked to its workplace (which the work manager's record gave),
        its tiles occupied and a park's bed made from its template; the
        contents are built by restorePlans. The whole record is read and
        checked first: a broken archive or a record that does not fit the
        farm (tiles the ground lacks or another plan has, a shape or value
        out of range, a workplace the work manager lacks) throws
        QOR::Exception "Bad saved tile contents: " with what was wrong, an
        item the design data lacks "Can't find content: " with its name, and
        then no plan was added. */
    template <class Archive>
    void load(Archive& archive, unsigned int version);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

    // Queries and display
    /// The first plan the ray hits, or null.
    TileContentPlan* pickPlan(const Ogre::Ray& ray) const;
    void setContentsVisible(bool visible);
    /// Some content of the type is open to the player's rank and permitted by the scenario.
    bool isTypeAvailable(int type) const;
    /// The same question as the plan tool's panels ask it.
    bool isTypeUnlocked(int type) const { return isTypeAvailable(type); }
    bool isSpring() const;
    int getWeather() const;
    /// Pays for what a content plants; asserts "seedOf".
    void payForSeed(const ContentTypeInfo* seedOf, const Ogre::Vector3& position);
    void showCriticalNotice(const Ogre::Vector3& position, const std::string& picture);
    void showCriticalNoticeWithText(const Ogre::Vector3& position, const std::string& picture, const std::string& text);

    // Parks
    void markParkPresent();
    void updateParkPresence(const TileContentPlan* excluded);
    bool hasParks() const { return mHasParks; }
    /** The farm's prop manager, in which parks make the prop places of
        their models (not owned; it outlives the plans); may be null on a
        farm without props. */
    void setPropManager(PropManager* props) { mpPropManager = props; }
    PropManager* getPropManager() const { return mpPropManager; }

    // The scenario's events
    void onSeasonStarted(const SeasonInfo& season) override;
    void onSeasonEnded(const SeasonInfo& season) override;
    void onCashChanged(int delta) override;
    /// Flags the sowing and planting jobs that the spendable cash cannot pay for.
    void refreshPlantingCost();

    /// Hides every content's progress bar, or shows each as its state allows.
    void setProgressBarsVisible(bool shown);

    /// One fixed step: pending removals, the coops' clocks, empty wild land.
    void step();

    const PlanList& getPlans() const { return mPlans; }
    TileContentFactory& getFactory() const { return *mpFactory; }
    ContentScenario& getScenario() const { return mScenario; }
    WorkManager& getWorkManager() const { return mWorkManager; }
    const Ogre::Vector3& getIconDirection() const { return mIconDirection; }

private:
    /// Makes the live plans of checked records over their tiles; none when one fails.
    void restoreSavedPlans(const std::vector<SavedPlan*>& saved, const std::vector<std::vector<Tile*>>& tiles);

    WorkManager& mWorkManager;                      ///< makes and removes the plans' workplaces
    ContentScenario& mScenario;                     ///< the running scenario
    PlanList mPlans;                                ///< owned, creation or loading order
    std::unique_ptr<TileContentFactory> mpFactory;  ///< made here, deleted after the plans
    std::vector<TileContentPlan*> mPendingRemovals; ///< queued; each also in mPlans, none twice
    /// The coops and the wild land of mPlans, in its order: the plans a step looks at.
    std::vector<TileContentPlan*> mStepped;
    Ogre::Vector3 mIconDirection; ///< where corrals offset their animals' job icons
    bool mHasParks = false;       ///< the farm has a park
    /// The spendable cash paid for the dearest item of the design at the last refresh of the planting cost.
    bool mPaidAllAtRefresh = false;
    PropManager* mpPropManager = nullptr; ///< the farm's props; not owned
};

} // namespace Game
