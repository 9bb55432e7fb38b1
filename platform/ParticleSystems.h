#pragma once

#include <OgreVector.h>

#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class ParticleSystem;
class SceneManager;
}

/** The game's particle systems: a system made from a named template (the
    ".particle" scripts of the data folder, run by the engine's ParticleFX
    plug-in) that can be started, stopped at once or by letting its live
    particles end, paused and resumed, scaled in size and in speed, and
    whose emitters stand at fixed positions in the template's frame.

    Templates are written in centimetres; effects scale them to the world.
    Main thread only. */
namespace ParticleSystems
{

/** One particle system, not yet emitting when made. Owned by whoever made
    it; destroying it destroys the engine's system in its scene manager. */
class System
{
public:
    System(Ogre::SceneManager* scene, Ogre::ParticleSystem* system);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    Ogre::ParticleSystem* getOgreSystem() const { return mpSystem; }

    void start();
    /// Stops emitting and removes every live particle.
    void stop();
    /// Stops emitting; the live particles run out.
    void stopFade();
    void pause();
    void resume();
    bool isEmitting() const;
    bool isPaused() const { return mPaused; }

    /** Sizes, the growth of sizes and emitter positions relative to the
        template. A Scaler grows both sides of a particle by one rate, so
        its rate follows the width's scale. */
    void setScale(const Ogre::Vector3& scale);
    /// Particle speeds and forces relative to the template.
    void setScaleVelocity(float factor);

    /// The emitters' positions in the template's frame, one per emitter.
    std::vector<Ogre::Vector3> getEmitterPositions() const;
    /// Places the emitters (template frame, before scaling), in emitter order.
    void setEmitterPositions(const std::vector<Ogre::Vector3>& positions);

private:
    void applyScale();

    /// What the template said, before any scaling.
    struct EmitterBase
    {
        Ogre::Vector3 position;
        float minVelocity;
        float maxVelocity;
        Ogre::Vector3 size; ///< width, height, depth of area emitters; zero otherwise
    };

    /// What the template said of an affector, before any scaling.
    struct AffectorBase
    {
        Ogre::Vector3 force; ///< a linear force's vector; zero for others
        float sizeRate;      ///< a Scaler's growth of both sides per second; zero for others
    };

    Ogre::SceneManager* mpScene;
    Ogre::ParticleSystem* mpSystem;
    std::vector<EmitterBase> mEmitters;
    std::vector<AffectorBase> mAffectors; ///< by affector
    float mWidth;
    float mHeight;
    Ogre::Vector3 mScale = Ogre::Vector3::UNIT_SCALE;
    float mScaleVelocity = 1.0f;
    float mSpeedFactor = 1.0f; ///< the template's speed, restored by resume
    bool mPaused = false;
};

/** Makes a system named name from the template in the scene manager.
    Throws QOR::Exception "Unknown particle template: " + the template name
    when there is no such template. */
std::unique_ptr<System> create(const std::string& name, const std::string& templateName, Ogre::SceneManager* scene);

/// Whether a template of that name has been read.
bool hasTemplate(const std::string& templateName);

} // namespace ParticleSystems
