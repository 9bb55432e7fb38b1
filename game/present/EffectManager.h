#pragma once

#include "game/core/Animable.h"
#include "game/core/ListenerManager.h"
#include "platform/SoundEngine.h"
#include "qor/QorSingleton.h"

#include <OgreVector.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ogre
{
class SceneNode;
}

namespace ParticleSystems
{
class System;
}

namespace Game
{

class EffectManager;

/** One effect of "scripts/game/effects.xml": particles, a 3D sound, or
    both, placed at an offset in the frame of the node it is attached to.
    Owned by the effect manager. */
struct EffectTemplate
{
    std::string name;             ///< the key of every request
    std::string particleTemplate; ///< particle system template; empty for none
    std::string sound;            ///< sound name below "fx/"; empty for none
    bool loop = false;            ///< the sound loops
    int variants = 1;             ///< numbered variants of the sound file ("$N")
    bool gender = false;          ///< the sound file name holds "$S" for "man" or "woman"
    Ogre::Vector3 offset = Ogre::Vector3::ZERO;

    /// "fx/" + the sound name with "$S" and "$N" filled in (one random draw for "$N").
    std::string getSoundFile(bool male) const;
};

/** A short-lived audio-visual event in the world: a particle system on a
    node of its own, a 3D sound, or both. Made, kept and deleted by the
    effect manager; an owner that holds one across frames gets it through
    EffectManager::attachEffect and forgets it when all effects are cleared.

    States: made (not playing), playing, paused, stopped or fading out;
    released ones are deleted by the manager's next update. While its sound
    fades out it is an Animable of the gameplay hub. */
class Effect : public Animable
{
public:
    Effect(const EffectTemplate* effectTemplate, Ogre::SceneNode* node, bool male);
    ~Effect() override;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    void start();
    void startParticles();
    void startSound();
    void stop();
    void pause();
    void resume();
    void setVisible(bool visible);
    /// Lets the particles run out and the sound fade over fadeTime seconds.
    void stopFade(float fadeTime);
    /// The sound's fade-out, while one runs.
    void update(float dt) override;
    /// Takes the world position and orientation of the given node.
    void setTransform(const Ogre::SceneNode* node);
    /// Takes the particle system; the effect must have a node and no system yet.
    void setParticleSystem(std::unique_ptr<ParticleSystems::System> system);
    /// Where the effect stands: its node's position, or (without a node) its sound's.
    void setPosition(const Ogre::Vector3& position);
    /// The owner is done with it; the manager deletes it at its next update.
    void release();

    const EffectTemplate* getTemplate() const { return mpTemplate; }
    Ogre::SceneNode* getNode() const { return mpNode; }
    const Ogre::Vector3& getPosition() const { return mPosition; }
    ParticleSystems::System* getParticleSystem() const { return mpPS.get(); }
    const SoundEngine::SoundPtr& getSound() const { return mpSound; }
    bool isFading() const { return mFading; }
    bool isReleased() const { return mReleased; }
    const void* getOwner() const { return mpOwner; }
    /** The manager finds an effect by the owner attachEffect gave it: another
        owner set here only lets it go (null), it is not found under the new one. */
    void setOwner(const void* owner) { mpOwner = owner; }

private:
    void dropSound();

    const EffectTemplate* mpTemplate;              ///< what to play; the manager's
    Ogre::SceneNode* mpNode;                       ///< own node below the scene root, or null
    Ogre::Vector3 mPosition = Ogre::Vector3::ZERO; ///< where a node-less effect plays its sound
    std::unique_ptr<ParticleSystems::System> mpPS; ///< on the node, or null
    std::vector<Ogre::Vector3> mTemplatePositions; ///< the emitters' positions before any turning
    SoundEngine::SoundPtr mpSound;                 ///< the playing sound, or null
    bool mFading = false;                          ///< the sound fades out; registered with the hub
    float mFadeElapsed = 0.0f;                     ///< seconds
    float mFadeTime = 0.0f;                        ///< seconds
    const void* mpOwner = nullptr;                 ///< who asked through attachEffect; never dereferenced
    bool mReleased = false;                        ///< deleted by the manager's next update
    bool mMale;                                    ///< "man" or "woman" for "$S"
    EffectManager* mpManager = nullptr;            ///< the manager that made it and is told of its release, or null

    friend class EffectManager;
};

/// Hears that every effect was deleted (a play session ended): forget them all.
class EffectManagerListener
{
public:
    virtual void onEffectsCleared() = 0;

protected:
    ~EffectManagerListener() = default;
};

/** Reads the effect templates at start-up, makes effects by template name,
    keeps every live one, deletes those their owners released, and deletes
    all of them when a play session ends, telling its listeners.

    A process-wide singleton made by the application root and registered
    with the gameplay hub. Effects are named "effect_N", their particle
    systems "<template>_N", from one counter that starts again at 0 when
    all effects are cleared. Main thread only. */
class EffectManager : public Animable,
                      public ListenerManager<EffectManagerListener>,
                      public QOR::Singleton<EffectManager>
{
public:
    /// Size and speed of the particle templates relative to the world (they are written in centimetres).
    static const float kParticleScale;

    EffectManager();
    ~EffectManager() override;

    /** Reads the templates; QOR::Exception "Failed to load effect
        templates!" with the file and element when it is missing or wrong. */
    void loadTemplates(const std::string& path);
    const EffectTemplate* findTemplate(const std::string& name) const;
    bool isLoaded() const { return mLoaded; }

    /// A new effect, not started; QOR::Exception "Effect template not found: " + name.
    Effect* createEffect(const std::string& templateName, bool male);
    /** The first made live effect of the template that the owner holds
        through attachEffect (for a null owner, of all effects without one);
        null when there is none. */
    Effect* findEffect(const std::string& templateName, const void* owner) const;
    /// The owner's effect of that template, made when missing, placed at the node with the template's offset.
    Effect* attachEffect(const std::string& templateName, const void* owner, const Ogre::SceneNode* node, bool male);
    /// Deletes a live effect; one that isn't live any more is left alone.
    void destroyEffect(Effect* fx);
    void destroyAllEffects();

    /// Deletes the released effects.
    void update(float dt) override;

    std::size_t getEffectCount() const { return mEffects.size(); }

private:
    friend class Effect;
    /// The live effect was released: the next update deletes it.
    void noteReleased(Effect* fx) { mReleased.push_back(fx); }
    void readTemplates(const std::string& path);
    /// Forgets the effect in the owners' lists, before it is deleted.
    void unfile(const Effect* fx);

    std::vector<std::unique_ptr<EffectTemplate>> mTemplates; ///< file order
    std::list<Effect*> mEffects;                             ///< live effects, owned, creation order
    /// Where each live effect stands in mEffects, so that one is found without a walk over all of them.
    std::unordered_map<const Effect*, std::list<Effect*>::iterator> mPlaces;
    std::vector<Effect*> mReleased; ///< live effects released since the last update, in the order released
    /** The effects attachEffect made for each owner, in creation order, so
        that a farm's many owners asking every frame do not walk every effect. */
    std::unordered_map<const void*, std::vector<Effect*>> mByOwner;
    std::unordered_map<const Effect*, const void*> mFiledUnder; ///< the owner each of those is listed under
    bool mLoaded = false;
    unsigned mCounter = 0; ///< last number given to a name
};

/** One effect an owner keeps for a while (a smoke, a cry), forgotten when
    the manager deletes every effect, so that no stop or release ever
    reaches a deleted effect. Holding nothing is allowed throughout. */
class HeldEffect : public EffectManagerListener
{
public:
    HeldEffect() = default;
    ~HeldEffect();
    HeldEffect(const HeldEffect&) = delete;
    HeldEffect& operator=(const HeldEffect&) = delete;

    Effect* get() const { return mpEffect; }
    Effect* operator->() const { return mpEffect; }
    explicit operator bool() const { return mpEffect != nullptr; }
    /// Keeps the effect (made by the manager); one held before is forgotten, not stopped.
    void hold(Effect* effect);
    /// Forgets the effect without touching it.
    void forget() { mpEffect = nullptr; }
    void onEffectsCleared() override { mpEffect = nullptr; }

private:
    Effect* mpEffect = nullptr;
    EffectManager* mpManager = nullptr; ///< listened to since the first hold
};

class EffectHandle;

/** Makes effects for a tile content and hands them out as handles; forgets
    them all when the manager clears every effect. */
class EffectInstanciator : public EffectManagerListener
{
public:
    explicit EffectInstanciator(EffectManager& manager);
    ~EffectInstanciator();
    EffectInstanciator(const EffectInstanciator&) = delete;
    EffectInstanciator& operator=(const EffectInstanciator&) = delete;

    /// A new effect (male voice) behind a handle the caller owns.
    EffectHandle* createEffect(const std::string& templateName);
    /// Deletes the handle and its effect.
    void destroyEffect(EffectHandle* handle);
    void onEffectsCleared() override;

    std::size_t getEffectCount() const { return mEffects.size(); }

private:
    EffectManager& mManager;
    std::vector<Effect*> mEffects; ///< made here and still live
};

/// A tile content's hold on one effect.
class EffectHandle
{
public:
    explicit EffectHandle(Effect* effect) : mpEffect(effect) {}

    void setPosition(const Ogre::Vector3& position) { mpEffect->setPosition(position); }
    void start() { mpEffect->start(); }
    Effect* getEffect() const { return mpEffect; }

private:
    Effect* mpEffect;
};

} // namespace Game
