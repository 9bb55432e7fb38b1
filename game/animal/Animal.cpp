#include "game/animal/Animal.h"

#include "game/animal/AffectorProcessor.h"
#include "game/animal/AffectorReceiverListener.h"
#include "game/animal/Agent.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalRelationListener.h"
#include "game/animal/AnimalTemplate.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalVisual.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/Brain.h"
#include "game/animal/Locomotion.h"
#include "game/animal/SteeringBehavior.h"
#include "game/content/AnimalHome.h"
#include "game/present/Model.h"
#include "qor/QorAssert.h"
#include "qor/QorRandom.h"

#include <OgreSceneNode.h>

namespace Game
{

namespace
{
int gNextAnimalId = 0; ///< never reset: ids stay unique for the whole process
}

const float Animal::kSteeringInterval = 0.02f;
const float Animal::kFirstIdleSpan = 30.0f;
const float Animal::kIdleBase = 15.0f;

Animal::Animal(const AnimalTemplate* pTemplate, Agent* pAgent, AnimalVisual* pVisual, Brain* pBrain,
               const std::string& variant)
    : mId(gNextAnimalId++), mpAffectorProcessor(new AffectorProcessor), mpAgent(pAgent), mpTemplate(pTemplate),
      mpAnimalVisual(pVisual), mpBrain(pBrain), mIdleSoundTimer(0.0f), mVariant(variant)
{
    QOR_ASSERT(mpTemplate);
    QOR_ASSERT(mpAgent);
    QOR_ASSERT(mpAnimalVisual);
    mpLocomotion.reset(new Locomotion(mpTemplate->getPhysics(), mpTemplate->getMisc().sampleNumber,
                                      mpAnimalVisual->getActiveModel()->getRootNode()));
    mClass = mpTemplate->getClass();
    mTypeName = mClass + "_" + mVariant;
    mpSteering.reset(new SteeringBehavior(this));
    mpAgent->setOwner(this);
    if (mpBrain)
        mpBrain->setOwner(this);
    mIdleSoundTimer = QOR::randFloat(0.0f, kFirstIdleSpan);
}

Animal::~Animal()
{
    // The goals may still point at the animal: drop them without letting them act.
    if (mpBrain)
        mpBrain->clearSubgoals("", true);
    mpBrain.reset();
    mpAgent.reset();
    mpActiveEntity.reset();
    mpAnimalVisual.reset();
    mpLocomotion.reset();
    mpAffectorProcessor.reset();
    mpTraits.reset();
    mpSteering.reset();
}

void destroyAnimal(Animal* pAnimal)
{
    delete pAnimal;
}

void Animal::setTraits(AnimalTraits* pTraits)
{
    QOR_ASSERT_MSG(pTraits != nullptr, "pTraits != NULL");
    pTraits->owner = this;
    mpTraits.reset(pTraits);
    mpActiveEntity.reset(
        new AnimalActiveEntity(this, mpAnimalVisual->getFirstModel(), mpAnimalVisual->getSecondModel()));
}

void Animal::setYard(AnimalYard* pYard)
{
    mpYard = pYard;
    if (mpTraits && mpYard)
    {
        AnimalHome* home = mpYard->getHome();
        QOR_ASSERT_MSG(home, "mpAnimalHome");
        mpTraits->home = static_cast<int>(home->getGuid());
    }
}

AnimalHome* Animal::getHome() const
{
    AnimalHome* home = mpYard ? mpYard->getHome() : nullptr;
    QOR_ASSERT_MSG(home, "mpAnimalHome");
    return home;
}

const Ogre::Vector2& Animal::getPosition() const
{
    return mpLocomotion->getPosition();
}

void Animal::setPosition(const Ogre::Vector2& position)
{
    mpLocomotion->setPosition2D(position);
    Ogre::SceneNode* node = getNode();
    node->setPosition(position.x, mpLocomotion->getHeight(), position.y);
}

void Animal::set3DPosition(const Ogre::Vector3& position)
{
    mpLocomotion->set3DPosition(position);
    getNode()->setPosition(position.x, mpLocomotion->getHeight(), position.z);
}

Ogre::Vector3 Animal::getWorldPosition() const
{
    return mpLocomotion->getWorldPosition();
}

Ogre::Vector2 Animal::getHeading() const
{
    return mpLocomotion->getHeading();
}

Ogre::SceneNode* Animal::getNode() const
{
    return mpAnimalVisual->getActiveModel()->getRootNode();
}

float Animal::getRadius() const
{
    const float radius = mpTemplate->getPhysics().boundingRadius;
    return mpTraits && mpTraits->young ? radius * 0.5f : radius;
}

float Animal::getMaxSpeed() const
{
    return mpTemplate->getPhysics().maxSpeed;
}

float Animal::getRotationRate() const
{
    return mpTemplate->getPhysics().rotation;
}

float Animal::getSlowRotation() const
{
    return mpTemplate->getMisc().slowRotation;
}

bool Animal::usesDummy() const
{
    return mpTemplate->getMisc().useDummy;
}

AffectorReceiverListener* Animal::getAffectorListener()
{
    return dynamic_cast<AffectorReceiverListener*>(mpBrain.get());
}

AnimalRelationListener* Animal::getRelationListener()
{
    return dynamic_cast<AnimalRelationListener*>(mpBrain.get());
}

const SteeringTuning& Animal::getSteeringTuning() const
{
    return mpTemplate->getSteering();
}

const GroupRelation* Animal::findGroupRelation() const
{
    QOR_ASSERT_MSG(mpAnimalGroup, "mpAnimalGroup");
    if (!mpYard)
        return nullptr;
    return mpYard->getGroupManager()->findRelation(mpAnimalGroup->getId());
}

void Animal::setYoung(bool young)
{
    QOR_ASSERT_MSG(mpTraits && mpAnimalVisual, "mpTraits && mpAnimalVisual");
    mpTraits->setYoung(young);
    mpAnimalVisual->setScale(young ? 0.5f : 1.0f);
}

bool Animal::isYoung() const
{
    QOR_ASSERT_MSG(mpTraits, "mpTraits");
    return mpTraits->young;
}

void Animal::setVisible(bool visible)
{
    mVisible = visible;
    mpAnimalVisual->setVisible(visible);
}

void Animal::useSecondModel()
{
    mpAnimalVisual->useSecondModel();
    mpLocomotion->setNode(getNode());
}

void Animal::useFirstModel()
{
    mpAnimalVisual->useFirstModel();
    mpLocomotion->setNode(getNode());
}

bool Animal::isFirstModelActive() const
{
    return mpAnimalVisual->isFirstModelActive();
}

void Animal::lockMovement()
{
    mpLocomotion->lockMovement();
}

void Animal::unlockMovement()
{
    mpLocomotion->unlockMovement();
}

bool Animal::isMovementLocked() const
{
    return mpLocomotion->isMovementLocked();
}

std::string Animal::findSound(const std::string& eventId) const
{
    const auto& sounds = mpTemplate->getSounds();
    const auto it = sounds.find(eventId);
    return it == sounds.end() ? std::string() : it->second;
}

void Animal::onIdle()
{
    ++mIdleCount;
}

void Animal::update(float dt)
{
    if (!mVisible)
        return;
    if (mpBrain)
        mpBrain->process(dt);
    steer(dt);
    mpAnimalVisual->update(dt);
    updateIdleSound(dt);
}

void Animal::steer(float dt)
{
    mSteeringTime += dt;
    if (mSteeringTime <= kSteeringInterval)
        return;
    const float step = mSteeringTime;
    mSteeringTime = 0.0f;
    QOR_ASSERT_MSG(mpAnimalGroup, "mpAnimalGroup");
    mpAgent->update();
    const Boundary* boundary = mpYard ? mpYard->getBoundary() : nullptr;
    const Ogre::Vector2 force =
        mpSteering->getSteeringForce(step, boundary, mpAnimalGroup, mpTemplate->getSteering());
    mpLocomotion->update(force, step, boundary);
}

void Animal::updateIdleSound(float dt)
{
    if (mIdleSoundTimer > 0.0f)
        mIdleSoundTimer -= dt;
    // A timer at 0 or below is due, also one that was exactly 0: otherwise
    // it would never count down again and the animal would fall silent.
    if (mIdleSoundTimer <= 0.0f)
    {
        mIdleSoundTimer = kIdleBase + kIdleBase * QOR::rand01();
        onIdle();
    }
}

} // namespace Game
