/*
 * Ties an animal's body, looks, brain and saved data into one object that is driven once a frame
 * through update(). A frame runs the brain first, then steering, which turns the group, the yard's
 * boundary and the tuning into a force for the locomotion, then the visual, the dummy and the idle
 * sound. The locomotion holds the position while the active model's root node shows it, so code
 * that moves the animal or swaps its model has to keep both in step. An animal starts invisible
 * and does nothing in update() until setVisible(true), and it needs a group by its first steering
 * step.
 */
#include "game/animal/Animal.h"

#include "game/animal/AffectorProcessor.h"
#include "game/animal/AffectorReceiverListener.h"
#include "game/animal/Agent.h"
#include "game/animal/AnimalActiveEntity.h"
#include "game/animal/AnimalMoverInterface.h"
#include "game/animal/AnimalRelationListener.h"
#include "game/animal/AnimalTemplate.h"
#include "game/animal/AnimalTraits.h"
#include "game/animal/AnimalVisual.h"
#include "game/animal/AnimalWork.h"
#include "game/animal/AnimalYard.h"
#include "game/animal/Boundary.h"
#include "game/animal/Brain.h"
#include "game/animal/DebugLabel.h"
#include "game/animal/Goal.h"
#include "game/animal/Locomotion.h"
#include "game/animal/SteeringBehavior.h"
#include "game/content/AnimalHome.h"
#include "game/core/OgreUtils.h"
#include "game/design/GameDesignData.h"
#include "game/design/GameRules.h"
#include "game/present/EffectManager.h"
#include "game/present/Model.h"
#include "game/terrain/Dummy.h"
#include "game/terrain/Route.h"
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
const Ogre::Vector2 Animal::kLabelLineStep(0.0f, 1.0f);
const char* const Animal::kIdleEvent = "onIdle";
const char* const Animal::kFailedMaintainEvent = "onFailedMaintain";

// Takes ownership of the agent, the visual and the brain; the template is only pointed at and must
// outlive the animal. The asserts come first because the locomotion and the label are bound to the
// root node of the visual's active model.
Animal::Animal(const AnimalTemplate* pTemplate, Agent* pAgent, AnimalVisual* pVisual, Brain* pBrain,
               const std::string& variant)
    : mId(gNextAnimalId++)
    , mpAffectorProcessor(new AffectorProcessor)
    , mpAgent(pAgent)
    , mpTemplate(pTemplate)
    , mpAnimalVisual(pVisual)
    , mpBrain(pBrain)
    , mIdleSoundTimer(0.0f)
    , mVariant(variant)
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
    // A random first wait between 0 and 30 seconds keeps animals made in the same frame from
    // calling in unison.
    mIdleSoundTimer = QOR::randFloat(0.0f, kFirstIdleSpan);
    if (mpTemplate->getMisc().useDummy)
        mpDummy.reset(new Dummy(mpTemplate->getPhysics().boundingRadius));
    mpLabel.reset(new DebugLabel(getNode(), kLabelLineStep));
}

Animal::~Animal()
{
    // Effects are looked up by this animal as their owner and by the template's sound names, and
    // they were attached to the visual's node, so they go before any part is freed.
    releaseEffects();
    // The goals may still point at the animal: drop them without letting them act.
    if (mpBrain)
        mpBrain->clearSubgoals("", true);
    // The parts are reset by hand because their order matters: the brain goes while the parts its
    // goals may use still exist, and the active entity leaves picking before the visual that holds
    // its models is freed.
    mpBrain.reset();
    mpAgent.reset();
    mpActiveEntity.reset();
    mpAnimalVisual.reset();
    mpLocomotion.reset();
    mpAffectorProcessor.reset();
    mpTraits.reset();
    mpAnimalWork.reset();
    mpSteering.reset();
    mpDummy.reset();
    mpLabel.reset();
}

// Accepts null. The destructor merely resets mpAnimalWork, so an animal with work has to be
// destroyed through here, where the workplace is given back while the animal and its work still
// exist.
void destroyAnimal(Animal* pAnimal)
{
    if (pAnimal && pAnimal->getAnimalWork())
        pAnimal->getAnimalWork()->removeWorkplace();
    delete pAnimal;
}

int getAnimalPrice(const AnimalTraits* pAnimalTraits)
{
    QOR_ASSERT_MSG(pAnimalTraits, "pAnimalTraits");
    const ContentTypeInfo* content = GameDesignData::single().getContentType(pAnimalTraits->getTypeName());
    return GameRules::getContentPrice(content, pAnimalTraits->level);
}

// An empty list gives 0. Each animal in it needs traits, since getAnimalPrice() asserts on null
// ones; the flock made by AnimalFactory::createAnimalForHome() has none.
int getAnimalsPrice(const std::vector<Animal*>& animals)
{
    int sum = 0;
    for (const Animal* pAnimal : animals)
    {
        QOR_ASSERT_MSG(pAnimal, "pAnimal");
        sum += getAnimalPrice(pAnimal->getTraits());
    }
    return sum;
}

void Animal::setAnimalWork(AnimalWork* work)
{
    QOR_ASSERT(work != NULL);
    mpAnimalWork.reset(work);
}

// Frees any earlier traits and rebuilds the active entity. The home's guid is written by setYard()
// and not here, so the traits must be set before the yard for the home to be recorded.
void Animal::setTraits(AnimalTraits* pTraits)
{
    QOR_ASSERT(pTraits != NULL);
    pTraits->owner = this;
    mpTraits.reset(pTraits);
    mpActiveEntity.reset(
        new AnimalActiveEntity(this, mpAnimalVisual->getFirstModel(), mpAnimalVisual->getSecondModel()));
}

// Leaving a yard with null keeps the guid of the last home in the traits.
void Animal::setYard(AnimalYard* pYard)
{
    mpYard = pYard;
    if (mpTraits && mpYard)
    {
        const AnimalHome* mpAnimalHome = mpYard->getHome();
        QOR_ASSERT(mpAnimalHome);
        mpTraits->home = static_cast<int>(mpAnimalHome->getGuid());
    }
}

AnimalHome* Animal::getHome() const
{
    AnimalHome* mpAnimalHome = mpYard ? mpYard->getHome() : nullptr;
    QOR_ASSERT(mpAnimalHome);
    return mpAnimalHome;
}

const Ogre::Vector2& Animal::getPosition() const
{
    return mpLocomotion->getPosition();
}

// The vector is a ground position: its y becomes the node's z, and the node's height comes from
// the locomotion. For example, (3, 7) puts the node at x 3 and z 7.
void Animal::setPosition(const Ogre::Vector2& position)
{
    mpLocomotion->setPosition2D(position);
    Ogre::SceneNode* node = getNode();
    node->setPosition(position.x, mpLocomotion->getHeight(), position.y);
}

void Animal::set3DPosition(const Ogre::Vector3& position)
{
    mpLocomotion->set3DPosition(position);
    // The height is read back from the locomotion instead of using position.y, so that the node
    // gets the height offset as well.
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

// setYoung() scales the model by the same 0.5, and picking uses this radius, so the two factors
// have to change together. A template radius of 1.2 gives 0.6 for a young animal; one without
// traits counts as grown.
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

Dummy* Animal::getDummy() const
{
    const auto getMisc = [this]() -> const AnimalTemplate::Misc& { return mpTemplate->getMisc(); };
    QOR_ASSERT(getMisc().useDummy);
    return mpDummy.get();
}

// update() calls this after steering, so the dummy follows the new position. At (10, 10) with
// heading (1, 0) and a distance of 2 it lands at (12, 10).
void Animal::placeDummy()
{
    if (!mpDummy)
        return;
    mpDummy->setPosition(getPosition() + getHeading() * mpTemplate->getMisc().moveDummyAlongDirection);
}

// The cast gives null without a brain and also for a brain that does not implement the listener,
// so callers have to test the result.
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

// Hiding stops more than the drawing: update() returns early, which freezes the brain, the
// steering and the idle timer, and the active entity no longer answers to picking rays.
void Animal::setVisible(bool visible)
{
    mVisible = visible;
    mpAnimalVisual->setVisible(visible);
    if (mpAnimalWork)
        mpAnimalWork->setIconShown(visible);
}

// getNode() answers for the active model, so the switch has to come first. Without the two
// setNode() calls the locomotion and the label would stay bound to the model just left.
void Animal::useSecondModel()
{
    mpAnimalVisual->useSecondModel();
    mpLocomotion->setNode(getNode());
    mpLabel->setNode(getNode());
}

void Animal::useFirstModel()
{
    mpAnimalVisual->useFirstModel();
    mpLocomotion->setNode(getNode());
    mpLabel->setNode(getNode());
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

Route* Animal::findRouteInYard(const Ogre::Vector2& from, const Ogre::Vector2& to,
                               const std::vector<Dummy*>& allowed) const
{
    // The yard's graph is its home's: no home, no graph.
    const AnimalYard* pAnimalYard = mpYard;
    // getHome() asserts that there is a yard, which is why it runs before the yard's dummies are
    // read through the pointer.
    RouteManager* pRouteManager = getHome()->getRouteManager();
    QOR_ASSERT_MSG(pRouteManager, "pRouteManager");
    return findRouteAvoidingStatic(*pRouteManager, from, to, pAnimalYard->getDummies(), allowed);
}

Ogre::Vector2 Animal::getWorkerStandPoint(const Ogre::Vector3& offset, const Ogre::Vector2& towards, bool nearest,
                                          Ogre::Vector2* pFacing) const
{
    QOR_ASSERT(pFacing);
    const Ogre::Quaternion orientation = OgreUtils::getHeadingQuaternion(getHeading());
    // At position (10, 10) with a turned offset e of (0, 2), side is (-2, 0), so first is (8, 10)
    // and second is (12, 10). For towards at (0, 10) the squared distances are 64 and 144: with
    // nearest set the worker stands at (8, 10) facing (1, 0), without it at (12, 10) facing (-1,
    // 0).
    const Ogre::Vector2 e = OgreUtils::toVector2XZ(orientation * offset);
    const Ogre::Vector2 side(-e.y, e.x);
    const Ogre::Vector2& position = getPosition();
    const Ogre::Vector2 first = position + side;
    const Ogre::Vector2 second = position - side;
    Ogre::Vector2 chosen = second;
    if (nearest && first.squaredDistance(towards) < second.squaredDistance(towards))
        chosen = first;
    *pFacing = (position - chosen).normalisedCopy();
    return chosen;
}

bool Animal::findFreePosition(Ogre::Vector2* pPosition, const AnimalYard* pAnimalYard, bool ignoreDummies) const
{
    return findFreePosition(getRadius(), pPosition, pAnimalYard, ignoreDummies);
}

bool Animal::findFreePosition(float radius, Ogre::Vector2* pPosition, const AnimalYard* pAnimalYard, bool ignoreDummies)
{
    QOR_ASSERT_MSG(pAnimalYard, "pAnimalYard");
    QOR_ASSERT(pPosition);
    // The yard's own boundary is changed for the length of the search: it borrows a pointer to the
    // local copy of the dummies. A return added before the pointer is taken back would leave it
    // dangling.
    Boundary& boundary = *pAnimalYard->getBoundary();
    const std::vector<Dummy*> dummies = pAnimalYard->getDummies();
    if (!dummies.empty() && !ignoreDummies)
        boundary.setExtraDummies(&dummies);
    const bool found = findRandomFreePosition(boundary, radius, pPosition);
    const Ogre::Vector2& position = *pPosition;
    // This check runs while the boundary still has the dummies, the one below after they are taken
    // away. The position is read only after a successful search.
    if (found)
        QOR_ASSERT(IsPositionFree(*pAnimalYard->getBoundary(), radius, position));
    // Also after a failed search: the boundary must not keep the copy, which dies here.
    boundary.setExtraDummies(nullptr);
    if (found)
        QOR_ASSERT(IsPositionFree(*pAnimalYard->getBoundary(), radius, position));
    return found;
}

// Nothing happens without an effect manager or when it hands back no effect. The animal is passed
// as the owner, which is how releaseEffects() finds the effect again.
void Animal::startEffect(const std::string& effectName)
{
    EffectManager* effects = EffectManager::singlePtr();
    if (!effects)
        return;
    Effect* fx = effects->attachEffect(effectName, this, getNode(), false);
    if (fx)
        fx->startSound();
}

void Animal::playSound(const std::string& eventId)
{
    const std::string effectName = findSound(eventId);
    if (!effectName.empty())
        startEffect(effectName);
}

std::string Animal::findSound(const std::string& eventId) const
{
    const auto& sounds = mpTemplate->getSounds();
    const auto it = sounds.find(eventId);
    return it == sounds.end() ? std::string() : it->second;
}

// The count rises with each idle event, even when the species has no sound for it.
void Animal::onIdle()
{
    ++mIdleCount;
    playSound(kIdleEvent);
}

void Animal::onFailedMaintain()
{
    playSound(kFailedMaintainEvent);
}

void Animal::addLabelLine(const std::string& text)
{
    mpLabel->addLine(text);
}

void Animal::releaseEffects()
{
    EffectManager* effects = EffectManager::singlePtr();
    if (!effects)
        return;
    // Effects are found by name and owner, so this list needs each name under which an animal's
    // effects are started: the placing effect and the values of the sound map.
    std::vector<std::string> names{AnimalMoverInterface::kPlaceEffect};
    for (const auto& sound : mpTemplate->getSounds())
        names.push_back(sound.second);
    for (const std::string& name : names)
        if (Effect* fx = effects->findEffect(name, this))
        {
            // A later animal at this address must not find it.
            fx->setOwner(nullptr);
            fx->release();
        }
}

void Animal::update(float dt)
{
    mpLabel->reset();
    if (!mVisible)
        return;
    // The brain runs ahead of steering, so what its goals decide can already count in a step that
    // falls due in this frame.
    if (mpBrain)
        mpBrain->process(dt);
    steer(dt);
    mpAnimalVisual->update(dt);
    placeDummy();
    updateIdleSound(dt);
}

void Animal::steer(float dt)
{
    mSteeringTime += dt;
    if (mSteeringTime <= kSteeringInterval)
        return;
    // The whole accumulated time becomes the step, so none is lost. With frames of 0.016 s the
    // first is not enough; the second reaches 0.032, above 0.02, and steers with 0.032. A single
    // frame of 0.1 s gives one step of 0.1, not five short ones.
    const float step = mSteeringTime;
    mSteeringTime = 0.0f;
    // Reached only when a step is due, so the group may be set after the animal is made, but no
    // later than this.
    QOR_ASSERT_MSG(mpAnimalGroup, "mpAnimalGroup");
    mpAgent->update();
    // Outside a yard the boundary is null, and both the steering and the locomotion are given it
    // that way.
    const Boundary* boundary = mpYard ? mpYard->getBoundary() : nullptr;
    const Ogre::Vector2 force = mpSteering->getSteeringForce(step, boundary, mpAnimalGroup, mpTemplate->getSteering());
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
        // The next wait is 15 to 30 seconds, for example 22.5 for a draw of 0.5. Time below zero
        // is dropped, not carried over, so a long frame raises one idle event and not several.
        mIdleSoundTimer = kIdleBase + kIdleBase * QOR::rand01();
        onIdle();
    }
}

} // namespace Game
