#pragma once

#include "game/animal/Steerable.h"

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <memory>
#include <string>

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
class AnimalYard;
class Brain;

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

    /// The event's effect name from the species' sound map, or empty; raised on idle.
    std::string findSound(const std::string& eventId) const;
    void onIdle();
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

    int mId;                                                 ///< from a process-wide counter
    bool mLocked = false;                                    ///< held by a worker's assignment
    std::unique_ptr<AffectorProcessor> mpAffectorProcessor;
    std::unique_ptr<Agent> mpAgent;
    std::unique_ptr<AnimalActiveEntity> mpActiveEntity;      ///< with traits only
    AnimalGroup* mpAnimalGroup = nullptr;                    ///< not owned
    const AnimalTemplate* mpTemplate;                        ///< not owned
    std::unique_ptr<AnimalTraits> mpTraits;
    std::unique_ptr<AnimalVisual> mpAnimalVisual;
    AnimalYard* mpYard = nullptr;                            ///< not owned; null outside any yard
    std::unique_ptr<Brain> mpBrain;
    std::unique_ptr<Locomotion> mpLocomotion;
    float mIdleSoundTimer;                                   ///< seconds to the next idle sound
    int mIdleCount = 0;                                      ///< idle sounds raised so far
    std::string mClass;
    std::string mVariant;
    std::unique_ptr<SteeringBehavior> mpSteering;
    bool mVisible = false;
    float mSteeringTime = 0.0f;                              ///< accumulated since the last steering step
    std::string mTypeName;                                   ///< class + "_" + variant
};

/// Destroys and frees the animal.
void destroyAnimal(Animal* pAnimal);

} // namespace Game
