#pragma once

#include "game/animal/Steerable.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class SceneNode;
}

namespace Game
{

class AffectorProcessor;
class AffectorReceiverListener;
class AnimalActiveEntity;
class AnimalGroup;
class AnimalHome;
class AnimalTemplate;
class AnimalTraits;
class AnimalVisual;
class AnimalWork;
class AnimalYard;
class Brain;
class DebugLabel;
class Dummy;
class Route;

/** One living animal on the farm: a cow in a corral, a hen in a coop, a
    butterfly over a flower bed, a fish in a pond. It ties its species
    template, its saved traits, its visual, its body (locomotion, agent,
    steering), its affector processor and its brain together; its group
    updates it once a frame, its yard or group destroys it. Main thread only. */
class Animal : public Steerable
{
public:
    /// The root of the animal's goals, which it processes every frame.
    typedef Game::Brain Brain;

    /// Steering runs at most once per this much accumulated frame time.
    static const float kSteeringInterval;
    /// Seconds of the first idle-sound draw: [0, kFirstIdleSpan).
    static const float kFirstIdleSpan;
    /// Seconds between idle sounds: kIdleBase + kIdleBase * [0, 1).
    static const float kIdleBase;
    /// How far each line of the debug label moves its line offset.
    static const Ogre::Vector2 kLabelLineStep;
    /// The sound events of the species' templates.
    static const char* const kIdleEvent;           ///< "onIdle"
    static const char* const kFailedMaintainEvent; ///< "onFailedMaintain"

    /** An animal of the template's species and the variant, owning the agent,
        the visual and the brain (may be null), whose owner it becomes.
        Asserts "mpAgent" and "mpAnimalVisual". */
    Animal(const AnimalTemplate* pTemplate, Agent* pAgent, AnimalVisual* pVisual, Brain* pBrain,
           const std::string& variant);
    ~Animal() override;
    Animal(const Animal&) = delete;
    Animal& operator=(const Animal&) = delete;

    /** Takes the traits (asserts "pTraits != NULL") and, when the species
        keeps traits, makes its models pickable. */
    void setTraits(AnimalTraits* pTraits);
    AnimalTraits* getTraits() const { return mpTraits.get(); }
    /// Null for animals without traits: they cannot be picked.
    AnimalActiveEntity* getActiveEntity() const { return mpActiveEntity.get(); }
    /// Takes the maintenance work over (asserts "work != NULL").
    void setAnimalWork(AnimalWork* work);
    /// The maintenance work of a corral animal, or null.
    AnimalWork* getAnimalWork() const { return mpAnimalWork.get(); }

    /** Sets the yard (null allowed); with traits, the traits take the guid of
        the yard's home (asserts "mpAnimalHome"). */
    void setYard(AnimalYard* pYard);
    AnimalYard* getYard() const { return mpYard; }
    void setGroup(AnimalGroup* pGroup) { mpAnimalGroup = pGroup; }
    AnimalGroup* getGroup() const { return mpAnimalGroup; }
    /// The home of the yard (asserts "mpAnimalHome").
    AnimalHome* getHome() const;

    const Ogre::Vector2& getPosition() const;
    void setPosition(const Ogre::Vector2& position);
    /// Height = y + heightOffset; ground position = (x, z).
    void set3DPosition(const Ogre::Vector3& position);
    Ogre::Vector3 getWorldPosition() const;
    Ogre::Vector2 getHeading() const;
    Ogre::SceneNode* getNode() const;
    /// The template's radius, halved for a young animal.
    float getRadius() const;
    float getMaxSpeed() const;
    float getRotationRate() const;
    float getSlowRotation() const;
    bool usesDummy() const;
    /** The collision dummy, made with the animal when its species uses one,
        of the template's bounding radius (asserts "getMisc().useDummy"). */
    Dummy* getDummy() const;
    /// Puts the dummy ahead of the animal by the template's distance; nothing without a dummy.
    void placeDummy();
    int getId() const { return mId; }
    const AnimalTemplate& getTemplate() const { return *mpTemplate; }
    const std::string& getClassName() const { return mClass; }
    const std::string& getVariant() const { return mVariant; }
    const std::string& getTypeName() const { return mTypeName; }
    AnimalVisual* getVisual() const { return mpAnimalVisual.get(); }
    Brain* getBrain() const { return mpBrain.get(); }
    AffectorProcessor& getAffectorProcessor() { return *mpAffectorProcessor; }
    /// The brain's affector face, or null without a brain.
    AffectorReceiverListener* getAffectorListener();

    /// Asserts "mpTraits && mpAnimalVisual"; young animals show at half size.
    void setYoung(bool young);
    bool isYoung() const;
    void setVisible(bool visible);
    bool isVisible() const { return mVisible; }
    void useSecondModel();
    void useFirstModel();
    bool isFirstModelActive() const;
    void lockMovement();
    void unlockMovement();
    bool isMovementLocked() const;
    void setLocked(bool locked) { mLocked = locked; }
    bool isLocked() const { return mLocked; }

    /** A route over the home's navigation graph that keeps clear of the
        yard's dummies but the allowed ones (the first allowed is the
        walker's own); null when there is none. The caller owns it. Asserts
        "mpAnimalHome" outside a yard and "pRouteManager" in a yard whose
        home has no graph. */
    Route* findRouteInYard(const Ogre::Vector2& from, const Ogre::Vector2& to,
                           const std::vector<Dummy*>& allowed) const;
    /** Where a worker stands to tend the animal: the offset turned with the
        animal, then turned a quarter to either side of it. With nearest
        false the side of the negative perpendicular; with it true the side
        nearer the point (the negative one on a tie). The facing is the unit
        vector from the stand point to the animal. */
    Ogre::Vector2 getWorkerStandPoint(const Ogre::Vector3& offset, const Ogre::Vector2& towards, bool nearest,
                                      Ogre::Vector2* pFacing) const;
    /** A free position for the animal's radius inside the yard (asserts
        "pAnimalYard"), clear of the yard's dummies unless told to ignore
        them; false when none was found in the boundary's tries. */
    bool findFreePosition(Ogre::Vector2* pPosition, const AnimalYard* pAnimalYard, bool ignoreDummies) const;
    /// As above for a circle of the radius.
    static bool findFreePosition(float radius, Ogre::Vector2* pPosition, const AnimalYard* pAnimalYard,
                                 bool ignoreDummies);

    /** Plays the sound of the effect template at the animal's node; the
        animal owns the effect until it is destroyed. */
    void startEffect(const std::string& effectName);
    /// The effect of the event from the species' sound map, when it has one.
    void playSound(const std::string& eventId);
    /// The event's effect name from the species' sound map, or empty.
    std::string findSound(const std::string& eventId) const;
    void onIdle();
    /// A worker failed to tend the animal.
    void onFailedMaintain();
    /// Adds a line to the debug label (only while "DrawLabel" is on).
    void addLabelLine(const std::string& text);
    const DebugLabel& getLabel() const { return *mpLabel; }
    int getIdleCount() const { return mIdleCount; }
    float getIdleSoundTimer() const { return mIdleSoundTimer; }
    void setIdleSoundTimer(float seconds) { mIdleSoundTimer = seconds; }

    /** The frame: brain, steering (at most once per kSteeringInterval of
        accumulated time), visual and idle sound; nothing while invisible. */
    void update(float dt);

    // Steerable
    Locomotion& getLocomotion() override { return *mpLocomotion; }
    const Locomotion& getLocomotion() const override { return *mpLocomotion; }
    SteeringBehavior& getSteering() override { return *mpSteering; }
    const SteeringBehavior& getSteering() const override { return *mpSteering; }
    Agent& getAgent() override { return *mpAgent; }
    const SteeringTuning& getSteeringTuning() const override;
    /// Asserts "mpAnimalGroup"; the record of the group in its yard, or null.
    const GroupRelation* findGroupRelation() const override;
    AnimalRelationListener* getRelationListener() override;

private:
    void steer(float dt);
    void updateIdleSound(float dt);
    /// Lets the effect manager delete the effects this animal started.
    void releaseEffects();

    int mId;              ///< from a process-wide counter
    bool mLocked = false; ///< held by a worker's assignment
    std::unique_ptr<AffectorProcessor> mpAffectorProcessor;
    std::unique_ptr<Agent> mpAgent;
    std::unique_ptr<AnimalActiveEntity> mpActiveEntity; ///< with traits only
    AnimalGroup* mpAnimalGroup = nullptr;               ///< not owned
    const AnimalTemplate* mpTemplate;                   ///< not owned
    std::unique_ptr<AnimalTraits> mpTraits;
    std::unique_ptr<AnimalVisual> mpAnimalVisual;
    AnimalYard* mpYard = nullptr; ///< not owned; null outside any yard
    std::unique_ptr<Brain> mpBrain;
    std::unique_ptr<Locomotion> mpLocomotion;
    std::unique_ptr<AnimalWork> mpAnimalWork; ///< corral animals only
    std::unique_ptr<Dummy> mpDummy;           ///< only when the species uses one
    std::unique_ptr<DebugLabel> mpLabel;
    float mIdleSoundTimer; ///< seconds to the next idle sound
    int mIdleCount = 0;    ///< idle sounds raised so far
    std::string mClass;
    std::string mVariant;
    std::unique_ptr<SteeringBehavior> mpSteering;
    bool mVisible = false;
    float mSteeringTime = 0.0f; ///< accumulated since the last steering step
    std::string mTypeName;      ///< class + "_" + variant
};

/** Destroys and frees the animal; an animal with work first gives the
    work's workplace back. */
void destroyAnimal(Animal* pAnimal);

/** The price of the animal of the traits: its content's price by the type
    name at the traits' level (asserts "pAnimalTraits"); an unknown content
    throws "Can't find content: " + name. */
int getAnimalPrice(const AnimalTraits* pAnimalTraits);
/// The sum of the animals' prices (what the animal mover sells them for); asserts "pAnimal".
int getAnimalsPrice(const std::vector<Animal*>& animals);

} // namespace Game
