#pragma once

#include "game/core/Animable.h"

#include <OgreMaterial.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class Entity;
class SceneManager;
class SceneNode;
}

namespace Game
{

class MaterialClonePool;
class Model;

/** Fades entities in or out instead of letting them pop: each sub-entity
    wears a private clone of its material whose diffuse alpha the fader
    drives over the fade's duration. At the end the entity is shown or
    hidden, wears its own materials again and the listeners hear of it.

    In clone mode a copy of the entity on a node of its own fades, and the
    entity itself stays hidden for the time of the fade, its materials
    untouched; a fade-in shows it at the end. The caller may destroy its
    entity as soon as the copy fades (the usual way to let a removed thing
    fade out): the fader then finds it gone by its name when the fade ends,
    and neither shows it nor hands it on. Without clone mode the entity
    fades itself and must live until its fade ends or the fader is cleared.

    A model fades through the first of its entities; in clone mode the copy
    stands where the model stands (which is where its instanced objects
    draw it while it is batched) and takes the given render-queue group.

    In transparent mode the clones blend by alpha and the entity moves to the
    given render-queue group for the fade: the alpha runs 0 to 1 (fade-in) or
    from the material's own alpha to 0 (fade-out). Without it the clones keep
    the blending they copy and the alpha counts how far the entity has gone:
    1 to 0 on a fade-in, 0 to 1 on a fade-out.

    The material clones of a finished fade are kept, to be copied over from
    the next fade's materials of the same resource group: the engine's
    removal of a material walks every material of its group, which a farm
    of many fades and many materials paid at every fade's end. The spares
    go when the fader is cleared or goes; their number is the most fades
    that ran at once. Faders of many small owners (a farm's fields and
    patches) share one pool of clones instead: a finished fade's clones go
    back to it for the next fade of any of them, so that the spares number
    the most fades that ran at once on all of them together, not the sum
    of each one's most; the pool lives as long as a fader or its maker
    holds it.

    The application root owns one, updated by the main loop; objects that
    own one of their own make it registered with the gameplay hub, or update
    it themselves. A registered fader sleeps out of the hub's walk while no
    fade runs and wakes when one starts. Listeners may start fades, clear the fader and come or go
    while they are told. Main thread only. */
class AlphaFader : public Animable
{
public:
    /** Hears the ends of fades; the entity is the caller's, never a clone.
        A fade's end names a null entity when the caller's entity was
        destroyed while its copy faded, or by a listener told before. */
    class Listener
    {
    public:
        virtual void onFadeInFinished(Ogre::Entity* entity) { (void)entity; }
        virtual void onFadeOutFinished(Ogre::Entity* entity) { (void)entity; }
        /// Before the fade-out's material clones exist.
        virtual void onFadeOutStarted(Ogre::Entity* entity) { (void)entity; }

    protected:
        ~Listener() = default;
    };

    enum Direction
    {
        FD_IN = 0,
        FD_OUT = 1,
    };

    /// Without a pool the fader keeps spare clones of its own.
    explicit AlphaFader(bool registered, std::shared_ptr<MaterialClonePool> clones = nullptr);
    ~AlphaFader() override;
    AlphaFader(const AlphaFader&) = delete;
    AlphaFader& operator=(const AlphaFader&) = delete;

    void fadeOutEntity(Ogre::Entity* entity, float duration, bool transparent, bool cloneMode, std::uint8_t group);
    void fadeInEntity(Ogre::Entity* entity, float duration, bool transparent, bool cloneMode, std::uint8_t group);

    /// The model must have an entity; its first one fades.
    void fadeOutModel(Model* model, float duration, bool transparent, bool cloneMode, std::uint8_t group);
    void fadeInModel(Model* model, float duration, bool transparent, bool cloneMode, std::uint8_t group);

    void addListener(Listener* listener);
    /// Removes its first occurrence; nothing when absent.
    void removeListener(Listener* listener);

    /** Ends every fade where it stands, telling nobody: the entities wear
        their own materials again and keep their visibility. The material
        clones are kept for the next fades. */
    void stopAll();
    /// Ends every fade as stopAll does; the spare material clones go too.
    void clear();
    void update(float dt) override;

    std::size_t getFadeCount() const { return mFades.size(); }
    /// Whether a fade-in still runs; a listener told of an end hears of the others.
    bool isFadingIn() const;
    /// Material clones kept from finished fades for the next ones; none of its own with a pool.
    std::size_t getSpareCloneCount() const;

private:
    /** The passes one sub-entity's fade drives, looked up when the fade
        starts: the material's every pass, and the first technique's first
        pass, whose colour the fade reads. */
    struct FadedPasses
    {
        Ogre::MaterialPtr material; ///< the sub-entity's material they were looked up in
        Ogre::Pass* colourPass = nullptr;
        std::vector<Ogre::Pass*> passes;
    };

    /// One running fade.
    struct FadeEntry
    {
        Ogre::Entity* entity = nullptr;       ///< the faded entity: the caller's, or its clone
        Ogre::Entity* sourceEntity = nullptr; ///< clone mode: the caller's entity, hidden meanwhile; may be gone
        std::string sourceName;               ///< clone mode: the caller's entity's name in its scene
        Ogre::SceneManager* scene = nullptr;  ///< clone mode: the scene of both entities
        std::vector<Ogre::MaterialPtr> savedMaterials;  ///< per sub-entity, worn before the fade
        std::vector<Ogre::MaterialPtr> clonedMaterials; ///< per sub-entity, driven by the fade
        std::vector<FadedPasses> fadedPasses;           ///< per sub-entity, of the material it wears
        Ogre::SceneNode* cloneNode = nullptr;           ///< clone mode: the clone's node
        float total = 0.0f;                             ///< seconds
        float remaining = 0.0f;                         ///< seconds
        float startAlpha = 1.0f;                        ///< transparent fade-out: the material's alpha
        int direction = FD_IN;
        bool transparent = false;
        std::uint8_t savedGroup = 0; ///< transparent: the entity's render-queue group
        unsigned serial = 0;         ///< start order; a walk leaves later ones alone
    };

    void startEntityFade(Ogre::Entity* entity, int direction, float duration, bool transparent, bool cloneMode,
                         std::uint8_t group);
    void startModelFade(Model* model, int direction, float duration, bool transparent, bool cloneMode,
                        std::uint8_t group);
    /** Hides the entity and makes the entry fade a copy of it on a new node
        below the scene's root; the copy takes the group when one is given. */
    static void startClone(FadeEntry& entry, Ogre::Entity* entity, const Ogre::Vector3& position,
                           const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, const std::uint8_t* group);
    void startFade(FadeEntry& entry, int direction, float duration, bool transparent, std::uint8_t group);
    /// Sets the alpha on every pass of every sub-entity's material.
    static void applyAlpha(FadeEntry& entry, float progress);
    /// The passes of the sub-entity's material, looked up again when it wears another one.
    static const FadedPasses& fadedPasses(FadeEntry& entry, unsigned subEntity);
    /** The caller's entity of the fade, or null when it is gone: a clone-mode
        fade's original counts as alive while its scene still holds it under
        its name. */
    static Ogre::Entity* findCallersEntity(const FadeEntry& entry);
    /// Ends the fade's hold on the entity; its material clones become spares.
    void release(FadeEntry& entry);
    /** A clone of the material to fade, in its group: a spare of that group
        copied over, or a new one. */
    Ogre::MaterialPtr cloneMaterial(const Ogre::MaterialPtr& material, const std::string& name);
    void fireFinished(const FadeEntry& entry);

    std::vector<FadeEntry> mFades;                                      ///< running fades in start order
    std::vector<Listener*> mListeners;                                  ///< not owned; duplicates possible
    bool mRegistered;                                                   ///< in the gameplay hub's Animable list
    unsigned mNextSerial = 0;                                           ///< serial of the next fade
    std::map<std::string, std::vector<Ogre::MaterialPtr>> mSpareClones; ///< by resource group, unused; without a pool
    std::shared_ptr<MaterialClonePool> mpClones;                        ///< shared with other faders, or null
};

} // namespace Game
