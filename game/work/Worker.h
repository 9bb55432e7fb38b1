#pragma once

#include "game/entity/ActiveEntity.h"
#include "game/entity/Character.h"
#include "game/entity/CharacterTraits.h"
#include "game/present/Occlusion.h"

#include <OgreVector.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
class ActivityProgressAnim;
class Dummy;
class GoFromHouseAssignment;
class HouseDoors;
class Language;
class ScaleFader;
struct FarmHousing;
class TalkBubbles;
class WorkManager;
class WorkerAssignment;
class WorkerState;
struct AnimationStep;

/** A member of the farm's workforce on the map: a figure with its traits,
    a queue of assignments of which one is current, and a current state that
    moves and animates the figure. The player can point at, highlight and
    select it; it says short texts in talk bubbles, plays effects on itself
    and carries a collision dummy that animals steer around. Created,
    updated once a frame and removed by the work manager. Main thread only.

    What jobs, activities and workplaces ask of a worker (position,
    direction, animation lengths, animation steps, cancelling) is virtual,
    so that logic tests can stand a worker in without a figure. */
class Worker : public ActiveEntity, public Character::AnimationListener, public CharacterTraitsListener, public Occludee
{
public:
    /// Radius of the worker's collision dummy.
    static const float kDummyRadius;
    /// A worker whose fatigue level reaches this cannot work.
    static const int kExhaustedFatigueLevel;

    /** A worker for the figure and traits (neither owned; asserts both);
        the bubbles may be null (nothing is said). The manager is set by the
        work manager that creates the worker. */
    Worker(Character* chr, CharacterTraits* traits, TalkBubbles* bubbles);
    ~Worker() override;

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Assignments

    /// Queues the assignment (owned) after dropping every waiting one; asserts it.
    void pushAssignment(WorkerAssignment* wa);
    /// Aborts the current assignment, when there is one; a silent abort says no refusal.
    virtual void cancelAssignment(bool silent);
    /// Forgets the state, deletes the queued and the current assignments.
    void clearAssignments();
    WorkerAssignment* getCurrentAssignment() const { return mpAssignment.get(); }
    const std::deque<std::unique_ptr<WorkerAssignment>>& getQueuedAssignments() const { return mQueue; }
    /// A child's play or an adult's idling, for when the queue runs empty.
    WorkerAssignment* createIdleAssignment();
    /// A new walk out of the house (not queued: the caller pushes it).
    WorkerAssignment* goFromHouse(const Ogre::Vector2& target, int count, HouseDoors* house);

    // The frame and the state

    /// Once a frame, from the work manager.
    void update(float dt) override;
    WorkerState* getCurrentState() const { return mpState; }
    /// Makes the state current (asserts it); the previous state leaves towards it.
    void setState(WorkerState* state);
    /// Forgets the current state without telling it (its owner is going away).
    void forgetState();

    /** The language the hover hint's role text is translated with; without
        one the hint shows the text's key. Set by the application. */
    static void setLanguage(const Language* language);
    /** What the mood comments know of the farm (its people and house);
        without it they see an empty farm. Set by the scenario state, which
        keeps it up to date as the family grows and the house is upgraded. */
    static void setFarmHousing(const FarmHousing* housing);
    static const FarmHousing* getFarmHousing();

    // Queries

    bool isWorking(bool ignoreWaiting) const;
    bool isFree() const;
    bool isAbleToWork() const;
    bool isResting() const;
    int getStateKind() const;
    bool isAssignmentAborted() const;
    class Workplace* getCurrentWorkplace() const;

    /// The figure's ground position (world x, world z).
    virtual Ogre::Vector2 getPosition2D() const;
    /// The figure's facing direction on the ground.
    virtual Ogre::Vector2 getDirection2D() const;

    void setSelected(bool selected);
    bool isSelected() const { return mSelected; }
    /// Shows or hides the figure (hidden while cooking or asleep in the house).
    void setVisible(bool visible);
    bool isVisible() const { return mVisible; }

    // The figure

    /// Seconds of the figure's animation of that name.
    virtual float getAnimationLength(const std::string& name) const;
    /** Fills the step from an activity's progress animation: its name,
        transitions, walk distance per cycle, cycles as the play count, no
        loop, and its marks. */
    virtual void makeAnimationStep(const ActivityProgressAnim& anim, AnimationStep& step) const;
    /// Takes the hand tools and the carried entity off the figure and destroys them.
    void releaseTools();

    // Effects and talk

    void playEffect(const std::string& templateName);
    void playSound(const std::string& templateName);
    void playParticles(const std::string& templateName);
    /// The line in a talk bubble over his head (speakerNode), and the "talk" effect.
    void say(const std::string& key, bool forced);
    /// The node his talk bubbles hang from: over his head.
    Ogre::SceneNode* speakerNode() const;
    void sayMood(bool quiet);
    void sayRefusal(bool accepted);

    // Parts

    Character* getCharacter() const { return mpCharacter; }
    CharacterTraits* getTraits() const { return mpTraits; }
    Dummy* getDummy() const { return mpDummy.get(); }
    WorkManager* getManager() const { return mpManager; }
    /// Joins the manager; a resting worker is counted by the manager he is with.
    void setManager(WorkManager* manager);
    /// Set by the walks to an entry while they head for one.
    void setHeadingForEntry(bool heading) { mHeadingForEntry = heading; }
    bool isHeadingForEntry() const { return mHeadingForEntry; }
    bool haveLooksChanged() const { return mLooksChanged; }
    void clearLooksChanged() { mLooksChanged = false; }

    // ActiveEntity
    void onHighlightChanged() override;
    /// As the base, but the pulse runs in update: the hub never updates a worker.
    void setHighlighted(bool on, bool force) override;
    bool intersects(const Ogre::Ray& ray) override;
    float getPickDepth(const Ogre::Ray& ray) override;
    bool isHighlightable() override { return true; }
    bool isPickable() override { return true; }
    int getBindingId() override { return 8; }
    const std::string* getTextHint() override;
    void* getOwner() override { return nullptr; }
    bool highlightsSharedMaterials() override { return false; }

    // Character::AnimationListener
    void onAnimationEvent(Character* character, const std::string& name, const std::string& value) override;
    void onAnimationStepStarted(Character* character, const AnimationStep& step) override;
    void onAnimationBlockFinished(Character* character) override;

    // CharacterTraitsListener
    void onSkillLevelUp(SkillType skill, int newLevel) override;
    void onFatigueLevelChanged(bool rose) override;
    void onFed(int moraleBonus) override;
    void onAgeGroupChanged(AgeType newGroup, bool looksChanged) override;

    // Occludee
    const OBB& getOcclusionBox() override;
    const std::vector<Ogre::Entity*>& getEntities() override;
    const std::vector<std::uint8_t>* getOccludedRenderQueueGroups() override;

protected:
    /** A stand-in without figure or traits, for logic that only asks a
        worker where it stands and what its animations last; everything
        that needs the figure asserts it. */
    Worker();

private:
    /// Every change of the current state goes through here, so that its kind is kept beside it.
    void setCurrentState(WorkerState* state);

    void startNextAssignment();

    bool mSelected = false;
    bool mVisible = true;
    Character* mpCharacter = nullptr;             ///< not owned: the character manager owns it
    CharacterTraits* mpTraits = nullptr;          ///< not owned
    TalkBubbles* mpBubbles = nullptr;             ///< not owned; may be null
    std::vector<Ogre::Entity*> mOccludeeEntities; ///< body and head, gathered on first use
    std::vector<std::uint8_t> mOccludedQueues;    ///< 80 per entity
    std::unique_ptr<ScaleFader> mpFader;          ///< the highlight pop
    bool mPopping = false;                        ///< the fader scales the figure
    std::unique_ptr<Dummy> mpDummy;               ///< animals steer around it
    WorkManager* mpManager = nullptr;
    std::unique_ptr<WorkerAssignment> mpAssignment;       ///< the current one, or null
    std::deque<std::unique_ptr<WorkerAssignment>> mQueue; ///< waiting to start, in order
    WorkerState* mpState = nullptr;                       ///< not owned
    int mStateKind = 0; ///< mpState's kind, WS_BLANK (0) without one: beside it for the step that looks at every worker
    std::string mHint;  ///< name and role text
    bool mHeadingForEntry = false;
    bool mLooksChanged = false;
    bool mMoodPending = false;
    float mMoodCountdown = 0.0f;
};

} // namespace Game
