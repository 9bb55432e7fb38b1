/*
 * Wraps an Ogre particle system so that it can be scaled, paused and faded without losing the
 * values its template gave it. The constructor records those values, and each later change of
 * scale, velocity factor or emitter position is computed afresh from the record, so repeated
 * changes don't build up. The records are matched to the emitters and affectors by index, which
 * relies on none being added or removed later. A system is silent until started.
 */
#include "platform/ParticleSystems.h"

#include "qor/QorException.h"

#include <OgreParticleAffector.h>
#include <OgreParticleEmitter.h>
#include <OgreParticleSystem.h>
#include <OgreParticleSystemManager.h>
#include <OgreSceneManager.h>
#include <OgreStringConverter.h>

namespace ParticleSystems
{

namespace
{
const char* const kAreaSizes[] = {"width", "height", "depth"};

// Ogre returns an empty text for a parameter the object doesn't have, such as the width of a point
// emitter; that reads as 0.
float readFloat(const Ogre::StringInterface& object, const char* name)
{
    const std::string text = object.getParameter(name);
    return text.empty() ? 0.0f : Ogre::StringConverter::parseReal(text);
}
}

System::System(Ogre::SceneManager* scene, Ogre::ParticleSystem* system)
    : mpScene(scene), mpSystem(system), mWidth(system->getDefaultWidth()), mHeight(system->getDefaultHeight())
{
    for (unsigned short i = 0; i < mpSystem->getNumEmitters(); ++i)
    {
        const Ogre::ParticleEmitter* emitter = mpSystem->getEmitter(i);
        EmitterBase base;
        base.position = emitter->getPosition();
        base.minVelocity = emitter->getMinParticleVelocity();
        base.maxVelocity = emitter->getMaxParticleVelocity();
        base.size = Ogre::Vector3::ZERO;
        for (int axis = 0; axis < 3; ++axis)
            base.size[axis] = readFloat(*emitter, kAreaSizes[axis]);
        mEmitters.push_back(base);
    }
    for (unsigned short i = 0; i < mpSystem->getNumAffectors(); ++i)
    {
        const Ogre::ParticleAffector* affector = mpSystem->getAffector(i);
        // Affectors of other types get a zero record too, keeping the indexes in step with the
        // system's affectors.
        AffectorBase base{Ogre::Vector3::ZERO, 0.0f};
        if (affector->getType() == "LinearForce")
            base.force = Ogre::StringConverter::parseVector3(affector->getParameter("force_vector"));
        else if (affector->getType() == "Scaler")
            base.sizeRate = readFloat(*affector, "rate");
        mAffectors.push_back(base);
    }
    // Kept for resume, since pausing overwrites the system's own factor with 0.
    mSpeedFactor = mpSystem->getSpeedFactor();
    mpSystem->setEmitting(false);
}

System::~System()
{
    // The scene manager owns the particle system, so it must still exist here.
    mpScene->destroyParticleSystem(mpSystem);
}

void System::start()
{
    // Without this, a system paused earlier would emit at speed 0 and stand still.
    resume();
    mpSystem->setEmitting(true);
}

void System::stop()
{
    mpSystem->setEmitting(false);
    // Living particles vanish at once, unlike in stopFade, which lets them run out their time.
    mpSystem->clear();
}

void System::stopFade()
{
    mpSystem->setEmitting(false);
}

void System::pause()
{
    mPaused = true;
    // Time stands still for the particles, but the emitting flag is untouched, so isEmitting can
    // stay true during a pause.
    mpSystem->setSpeedFactor(0.0f);
}

void System::resume()
{
    mPaused = false;
    mpSystem->setSpeedFactor(mSpeedFactor);
}

bool System::isEmitting() const
{
    return mpSystem->getEmitting();
}

void System::setScale(const Ogre::Vector3& scale)
{
    mScale = scale;
    applyScale();
}

void System::setScaleVelocity(float factor)
{
    mScaleVelocity = factor;
    applyScale();
}

// Gives the unscaled positions, the same measure setEmitterPositions takes, so handing them back
// doesn't apply the scale twice.
std::vector<Ogre::Vector3> System::getEmitterPositions() const
{
    std::vector<Ogre::Vector3> positions;
    for (const EmitterBase& emitter : mEmitters)
        positions.push_back(emitter.position);
    return positions;
}

void System::setEmitterPositions(const std::vector<Ogre::Vector3>& positions)
{
    // Surplus positions are ignored, and emitters beyond the end of a shorter list keep theirs.
    for (std::size_t i = 0; i < positions.size() && i < mEmitters.size(); ++i)
        mEmitters[i].position = positions[i];
    applyScale();
}

// Writes the recorded values, multiplied by the current factors, into the system. A recorded width
// of 10 gives 20 at scale 2 and then 30 at scale 3, not 60.
void System::applyScale()
{
    mpSystem->setDefaultDimensions(mWidth * mScale.x, mHeight * mScale.y);
    for (unsigned short i = 0; i < mpSystem->getNumEmitters() && i < mEmitters.size(); ++i)
    {
        Ogre::ParticleEmitter* emitter = mpSystem->getEmitter(i);
        const EmitterBase& base = mEmitters[i];
        emitter->setPosition(base.position * mScale);
        // Speeds follow the velocity factor alone: 10 to 20 at factor 0.5 becomes 5 to 10,
        // whatever the scale.
        emitter->setParticleVelocity(base.minVelocity * mScaleVelocity, base.maxVelocity * mScaleVelocity);
        for (int axis = 0; axis < 3; ++axis)
        {
            // Zero means the emitter has no extent on this axis, or no such parameter, so there is
            // nothing to scale.
            if (base.size[axis] > 0.0f)
                emitter->setParameter(kAreaSizes[axis],
                                      Ogre::StringConverter::toString(base.size[axis] * mScale[axis]));
        }
    }
    for (unsigned short i = 0; i < mpSystem->getNumAffectors() && i < mAffectors.size(); ++i)
    {
        Ogre::ParticleAffector* affector = mpSystem->getAffector(i);
        const AffectorBase& base = mAffectors[i];
        // The force takes the velocity factor like the speeds, so that paths bend in keeping with
        // them. A zero record also marks affectors of another type, which lack this parameter.
        if (base.force != Ogre::Vector3::ZERO)
            affector->setParameter("force_vector", Ogre::StringConverter::toString(base.force * mScaleVelocity));
        // The growth rate is a single number for both dimensions, so the x scale stands for all
        // axes.
        if (base.sizeRate != 0.0f)
            affector->setParameter("rate", Ogre::StringConverter::toString(base.sizeRate * mScale.x));
    }
}

// The caller owns the result, and destroying it removes the particle system from the scene. The
// name must be unused in that scene, as Ogre throws on a duplicate.
std::unique_ptr<System> create(const std::string& name, const std::string& templateName, Ogre::SceneManager* scene)
{
    if (!hasTemplate(templateName))
        QOR_THROW("Unknown particle template: " + templateName);
    Ogre::ParticleSystem* system = scene->createParticleSystem(name, templateName);
    return std::unique_ptr<System>(new System(scene, system));
}

bool hasTemplate(const std::string& templateName)
{
    return Ogre::ParticleSystemManager::getSingleton().getTemplate(templateName) != nullptr;
}

} // namespace ParticleSystems
