#pragma once

#include "game/core/WalkList.h"
#include "game/tool/NodeViewMode.h"
#include "game/ui/HintProviders.h"
#include "game/ui/ToolMode.h"
#include "gui/Hint.h"

#include <OgreVector.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
class ActiveEntity;
class Animal;
class TileContent;
class TileContentPlan;
class View;
class Workplace;

/** Hears the animals going into and out of the animal mover's hands: the mover panel does. */
class AnimalMoverToolListener
{
public:
    /// The animal was lifted into the tool, last in its hands.
    virtual void onAnimalPicked(Animal* animal) { (void)animal; }
    /// The first animal in the tool's hands was put into a corral.
    virtual void onAnimalPlaced(Animal* animal) { (void)animal; }

protected:
    ~AnimalMoverToolListener() = default;
};

/** The tool where the player lifts animals out of their corrals, up to nine
    at a time, and puts them one by one (the first lifted first) into built
    corrals that have room, take their species and, for a male, hold no male
    yet. Held animals can be sold from its panel. While it is active the
    scenario's clock stands, only animals are picked and the node camera
    glides between the farm's field sets (right button, the panel's arrows).

    States: inactive; active with empty hands (Escape goes back to the
    manager tool); active with animals in hand (Escape opens the in-game
    menu, the last drop goes back to the manager tool). Every animal still
    in hand when the tool is left, by whatever switch, goes back to the home
    it was lifted from, so that nothing saves or tears down a farm with
    animals out of every yard.

    Made by the interface builder, owned by the interface; owns its node
    camera and its hints, not the animals it holds (their homes' yards own
    them again once they are put down). Main thread only. */
class AnimalMoverTool : public ToolMode
{
public:
    static constexpr int kMaxHeld = 9;
    static constexpr int kPickMask = 16;
    static constexpr float kCameraSpeed = 30.0f;
    static constexpr float kCameraSlowDownDistance = 8.0f;
    static constexpr const char* kPanel = "tool_mover";

    /// Why a drop into a corral is refused, in the order the rules are asked.
    enum DropRefusal
    {
        DR_NONE = 0,         ///< the corral takes the animal
        DR_NOT_A_CORRAL = 1, ///< no built corral there
        DR_NOTHING_HELD = 2,
        DR_FULL = 3,        ///< no room for one more
        DR_OTHER_KIND = 4,  ///< its animals are of another species
        DR_SECOND_MALE = 5, ///< the animal is male and the corral holds a male
    };

    explicit AnimalMoverTool(View* view);
    ~AnimalMoverTool() override;

    // ToolMode
    int getType() const override;
    void init() override;
    void onMousePressed(int button) override;
    /// Escape with empty hands goes back to the manager tool; no other key is used.
    bool onKeyPressed(int key) override;
    void onEntityEnter(ActiveEntity* entity) override;
    void onEntityLeave(ActiveEntity* entity) override;
    void update(float dt) override;
    void onWorkplaceRemoved(Workplace* workplace) override;

    /** Lifts the animal out of its yard into the tool's hands, last of them.
        Refused (false, nothing changes) for no animal, one a worker tends
        right now or that is locked, and when nine are held already. */
    bool tryPick(Animal* animal);
    /// Sells every held animal at its price as livestock income; the animals are gone.
    void sellHeldAnimals();
    /// What the held animals sell for.
    int getHeldAnimalsPrice() const;
    int getHeldAnimalCount() const { return static_cast<int>(mHeld.size()); }
    const std::vector<Animal*>& getHeldAnimals() const { return mHeld; }
    void nextCamera();
    void previousCamera();

    /// The panel joins from its opening to its closing; false when it is there already.
    bool addListener(AnimalMoverToolListener* listener);
    bool removeListener(AnimalMoverToolListener* listener);

    /** Whether the first held animal may go into the content: none when the
        content is a built corral with room for one more that takes the
        animal's species and, for a male, holds no male. */
    static DropRefusal whyNotDrop(const TileContent* content, const Animal* animal);
    /// The hint key of a refusal's reason under "hint/animalmove/dropdisabled/", empty for DR_NONE and the others.
    static std::string dropRefusalKey(DropRefusal refusal);
    /** What the hint over the content says of putting the animal there: the
        drop, or why not; empty off a built corral or with empty hands. */
    static std::string dropHintText(const TileContent* content, const Animal* animal);
    /** Puts the first held animal down at the ground point of the content's
        yard when the rules allow it there and no other animal stands in the
        way; with that the last one, back to the manager tool. */
    bool dropAt(TileContent* content, const Ogre::Vector2& point);

    // Queries
    NodeViewMode* getNodeCamera() const { return mpNodeCamera.get(); }
    const AnimalInfoHint& getAnimalHint() const { return mAnimalHint; }
    const DynamicTextHint& getDropHint() const { return mDropHint; }

protected:
    void onActivate(int forced) override;
    void onDeactivate() override;

private:
    /// Where a held animal was lifted from, to go back when the tool is left.
    struct Lifted
    {
        uint32_t homeGuid;
        Ogre::Vector2 position;
    };

    void playCursor(const char* state);
    TileContentPlan* pickPlan() const;
    /// Every held animal back into the yard of the home it came from.
    void returnHeldAnimals();
    /// The drop hint for the plan under the cursor, or none.
    void hintCorral(TileContentPlan* plan);

    View* mpView;                                 ///< not owned
    std::vector<Animal*> mHeld;                   ///< in pick order; not owned
    std::vector<Lifted> mLifted;                  ///< beside mHeld
    WalkList<AnimalMoverToolListener> mListeners; ///< the panel
    std::unique_ptr<NodeViewMode> mpNodeCamera;   ///< made by init
    AnimalInfoHint mAnimalHint;                   ///< over an animal
    DynamicTextHint mDropHint;                    ///< over a corral
    Workplace* mpLastWorkplace = nullptr;         ///< under the cursor at the last update; not owned
};

} // namespace Game
