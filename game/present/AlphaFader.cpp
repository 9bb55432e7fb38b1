/*
 * Fades entities in and out over time by giving each sub-entity a cloned material and changing the
 * diffuse alpha of that clone. A fade works either on the caller's entity or on a copy placed
 * under the scene root while the original is hidden. Starting a fade swaps the materials and puts
 * an entry on the list; update advances the entries, and a finished one is taken off, gets its
 * materials back and is then reported to the listeners. Material clones are reused, through a
 * shared pool if one was given and otherwise through spares kept by group. A registered fader is
 * woken by the gameplay hub for a new fade and sent to sleep when none is left.
 */
#include "game/present/AlphaFader.h"

#include "game/core/GameplayHub.h"
#include "game/present/MaterialClonePool.h"
#include "game/present/Model.h"
#include "game/present/PresentationHost.h"
#include "qor/QorAssert.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <utility>

namespace Game
{

// With registered false the hub is never involved, and the owner has to call update itself.
// Without a pool the fader keeps its own spare clones.
AlphaFader::AlphaFader(bool registered, std::shared_ptr<MaterialClonePool> clones)
    : mRegistered(registered), mpClones(std::move(clones))
{
    if (mRegistered)
        GameplayHub::single().addAnimable(this);
}

// Leaves the hub first, then ends the remaining fades and drops the spares.
AlphaFader::~AlphaFader()
{
    if (mRegistered)
        GameplayHub::single().removeAnimable(this);
    clear();
}

void AlphaFader::fadeOutEntity(Ogre::Entity* entity, float duration, bool transparent, bool cloneMode,
                               std::uint8_t group)
{
    startEntityFade(entity, FD_OUT, duration, transparent, cloneMode, group);
}

void AlphaFader::fadeInEntity(Ogre::Entity* entity, float duration, bool transparent, bool cloneMode,
                              std::uint8_t group)
{
    startEntityFade(entity, FD_IN, duration, transparent, cloneMode, group);
}

void AlphaFader::fadeOutModel(Model* model, float duration, bool transparent, bool cloneMode, std::uint8_t group)
{
    startModelFade(model, FD_OUT, duration, transparent, cloneMode, group);
}

void AlphaFader::fadeInModel(Model* model, float duration, bool transparent, bool cloneMode, std::uint8_t group)
{
    startModelFade(model, FD_IN, duration, transparent, cloneMode, group);
}

void AlphaFader::startEntityFade(Ogre::Entity* entity, int direction, float duration, bool transparent, bool cloneMode,
                                 std::uint8_t group)
{
    QOR_ASSERT(entity != NULL);
    FadeEntry entry;
    if (cloneMode)
    {
        // The copy hangs from the root node, so it needs the derived, world-space transform of the
        // entity's parent. An entity without a parent node is copied at the origin, unrotated and
        // unscaled.
        const Ogre::SceneNode* parent = entity->getParentSceneNode();
        startClone(entry, entity, parent ? parent->_getDerivedPosition() : Ogre::Vector3::ZERO,
                   parent ? parent->_getDerivedOrientation() : Ogre::Quaternion::IDENTITY,
                   parent ? parent->_getDerivedScale() : Ogre::Vector3::UNIT_SCALE, nullptr);
    }
    else
        entry.entity = entity;
    startFade(entry, direction, duration, transparent, group);
}

void AlphaFader::startModelFade(Model* model, int direction, float duration, bool transparent, bool cloneMode,
                                std::uint8_t group)
{
    QOR_ASSERT(model != NULL);
    QOR_ASSERT_MSG(!model->getEntities().empty(), "a faded model needs an entity");
    // Only the model's first entity is faded; others it may have are left alone.
    Ogre::Entity* entity = model->getEntities().front();
    FadeEntry entry;
    // Here the group is passed on, so the copy is in it even for a fade that is not transparent;
    // the entity version passes null and leaves the copy's group alone.
    if (cloneMode)
        startClone(entry, entity, model->getPosition(), model->getOrientation(), model->getScale(), &group);
    else
        entry.entity = entity;
    startFade(entry, direction, duration, transparent, group);
}

void AlphaFader::startClone(FadeEntry& entry, Ogre::Entity* entity, const Ogre::Vector3& position,
                            const Ogre::Quaternion& orientation, const Ogre::Vector3& scale, const std::uint8_t* group)
{
    entity->setVisible(false);
    entry.sourceEntity = entity;
    // Name and scene are kept beside the pointer so that findCallersEntity can later tell whether
    // the original still exists without touching it.
    entry.sourceName = entity->getName();
    entry.scene = entity->_getManager();
    Ogre::SceneNode* node = entry.scene->getRootSceneNode()->createChildSceneNode(position, orientation);
    node->setScale(scale);
    // Entity names must be unique within a scene, and the same entity may be copied again while an
    // earlier copy is still fading.
    Ogre::Entity* clone = entity->clone("clone" + entity->getName() + PresentationHost::single().getUniqueName());
    if (group)
        clone->setRenderQueueGroup(*group);
    node->attachObject(clone);
    entry.entity = clone;
    entry.cloneNode = node;
}

void AlphaFader::startFade(FadeEntry& entry, int direction, float timeout, bool transparent, std::uint8_t group)
{
    entry.direction = direction;
    entry.transparent = transparent;
    // An entity that was hidden has to be shown for its fade to be seen, also when fading in.
    entry.entity->setVisible(true);
    if (direction == FD_OUT)
    {
        // Walks a copy, since a listener may add or remove listeners while being told; the search
        // below skips those removed meanwhile. They hear of the fade before its materials are
        // swapped and before it is on the list.
        const std::vector<Listener*> listeners = mListeners;
        for (Listener* listener : listeners)
        {
            if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
                listener->onFadeOutStarted(entry.sourceEntity ? entry.sourceEntity : entry.entity);
        }
        if (transparent && entry.entity->getNumSubEntities() > 0)
        {
            // The starting alpha comes from the first sub-entity alone and is used for all of
            // them. It must be read before the materials are replaced below.
            const Ogre::MaterialPtr& material = entry.entity->getSubEntity(0)->getMaterial();
            entry.startAlpha = material->getTechnique(0)->getPass(0)->getDiffuse().a;
        }
    }
    if (transparent)
    {
        // Remembered so that update can put the entity back into its own group when the fade ends.
        entry.savedGroup = entry.entity->getRenderQueueGroup();
        entry.entity->setRenderQueueGroup(group);
    }
    // Every clone gets a name of its own: an entity may have several
    // sub-entities and may be faded again before an earlier clone is gone.
    PresentationHost& host = PresentationHost::single();
    for (unsigned i = 0; i < entry.entity->getNumSubEntities(); ++i)
    {
        Ogre::SubEntity* sub = entry.entity->getSubEntity(i);
        // Held by value: setMaterial below replaces the sub-entity's pointer, and the original is
        // needed again in release.
        const Ogre::MaterialPtr current = sub->getMaterial();
        Ogre::MaterialPtr clone = cloneMaterial(current, entry.entity->getName() + "_clonemat" + host.getUniqueName());
        if (transparent)
        {
            // The best technique can be null when none is supported; the first technique is used
            // then.
            Ogre::Pass* pass =
                clone->getBestTechnique() ? clone->getBestTechnique()->getPass(0) : clone->getTechnique(0)->getPass(0);
            pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
            // An alpha test left at a higher threshold would cut pixels away as their alpha falls,
            // instead of letting them blend out.
            pass->setAlphaRejectValue(0);
        }
        // Both lists grow together in sub-entity order; release relies on that index to give each
        // sub-entity its own material back.
        entry.clonedMaterials.push_back(clone);
        entry.savedMaterials.push_back(current);
        sub->setMaterial(clone);
    }
    // The duration must be above zero because update divides by it.
    QOR_ASSERT(timeout > 0);
    entry.total = timeout;
    entry.remaining = timeout;
    // Serials rise with each started fade, which lets update recognise those started during its
    // own walk.
    entry.serial = mNextSerial++;
    // Sets the starting look at once, so that no frame shows the clone with the alpha of its
    // original.
    applyAlpha(entry, 0.0f);
    mFades.push_back(entry);
    if (mRegistered)
        GameplayHub::single().wakeAnimable(this);
}

// Collects the passes of a sub-entity's current material once and reuses them on each update,
// until the sub-entity carries another material. The result refers into a vector that may grow for
// a higher index, so finish with it before asking for the next sub-entity.
const AlphaFader::FadedPasses& AlphaFader::fadedPasses(FadeEntry& entry, unsigned subEntity)
{
    const Ogre::MaterialPtr& material = entry.entity->getSubEntity(subEntity)->getMaterial();
    if (entry.fadedPasses.size() <= subEntity)
        entry.fadedPasses.resize(subEntity + 1);
    FadedPasses& faded = entry.fadedPasses[subEntity];
    if (faded.material == material)
        return faded;
    faded.material = material;
    faded.colourPass = material->getTechnique(0)->getPass(0);
    faded.passes.clear();
    // Passes of all techniques are gathered, so the alpha holds whichever technique is drawn.
    for (unsigned short t = 0; t < material->getNumTechniques(); ++t)
    {
        const Ogre::Technique* technique = material->getTechnique(t);
        for (unsigned short p = 0; p < technique->getNumPasses(); ++p)
            faded.passes.push_back(technique->getPass(p));
    }
    return faded;
}

void AlphaFader::applyAlpha(FadeEntry& entry, float progress)
{
    for (unsigned i = 0; i < entry.entity->getNumSubEntities(); ++i)
    {
        const FadedPasses& faded = fadedPasses(entry, i);
        // Red, green and blue come from the first pass and are written to every pass; only alpha
        // is computed.
        Ogre::ColourValue colour = faded.colourPass->getDiffuse();
        if (entry.direction == FD_IN)
            colour.a = progress;
        else if (entry.direction == FD_OUT)
            colour.a = (1.0f - progress) * entry.startAlpha;
        // A transparent fade-out from alpha 0.8 stands at 0.6 after a quarter of its time. Without
        // transparency the value is inverted: a fade-in at a quarter has 0.25 turned into 0.75.
        if (!entry.transparent)
            colour.a = 1.0f - colour.a;
        for (Ogre::Pass* pass : faded.passes)
            pass->setDiffuse(colour);
    }
}

Ogre::Entity* AlphaFader::findCallersEntity(const FadeEntry& entry)
{
    if (!entry.sourceEntity)
        return entry.entity;
    // Only compared, never followed: the caller may have destroyed it while its copy faded.
    if (!entry.scene->hasEntity(entry.sourceName))
        return nullptr;
    // The name alone is not enough, as a new entity may have taken it; the address must match too.
    // Otherwise the listeners are told null.
    Ogre::Entity* named = entry.scene->getEntity(entry.sourceName);
    return named == entry.sourceEntity ? named : nullptr;
}

void AlphaFader::release(FadeEntry& entry)
{
    // The originals go back first, so no sub-entity still uses a clone when it is handed on for
    // reuse.
    for (unsigned i = 0; i < entry.entity->getNumSubEntities() && i < entry.savedMaterials.size(); ++i)
        entry.entity->getSubEntity(i)->setMaterial(entry.savedMaterials[i]);
    for (const Ogre::MaterialPtr& clone : entry.clonedMaterials)
    {
        if (mpClones)
            mpClones->giveBack(clone);
        else
            mSpareClones[clone->getGroup()].push_back(clone);
    }
    entry.clonedMaterials.clear();
    if (entry.cloneNode)
    {
        // Only copies have a node of their own. The scene is fetched before the node goes, and
        // afterwards the entry's entity is null; findCallersEntity still works because it uses the
        // source fields for copies.
        Ogre::SceneManager* scene = entry.cloneNode->getCreator();
        scene->destroySceneNode(entry.cloneNode);
        scene->destroyEntity(entry.entity);
        entry.cloneNode = nullptr;
        entry.entity = nullptr;
    }
}

// The name is used only when a new material is really created; one from the pool or the spares
// keeps the name it has.
Ogre::MaterialPtr AlphaFader::cloneMaterial(const Ogre::MaterialPtr& material, const std::string& name)
{
    if (mpClones)
        return mpClones->take(material);
    // Spares are looked up by resource group because a reused clone stays in the group it was
    // created in.
    std::vector<Ogre::MaterialPtr>& spares = mSpareClones[material->getGroup()];
    if (spares.empty())
        return material->clone(name, true, material->getGroup());
    Ogre::MaterialPtr clone = spares.back();
    spares.pop_back();
    // Everything but the clone's own name, handle and group, as a new clone would have it.
    material->copyDetailsTo(clone);
    return clone;
}

bool AlphaFader::isFadingIn() const
{
    return std::any_of(mFades.begin(), mFades.end(), [](const FadeEntry& entry) { return entry.direction == FD_IN; });
}

// Counts only the fader's own spares, so it stays 0 with a shared pool.
std::size_t AlphaFader::getSpareCloneCount() const
{
    std::size_t count = 0;
    for (const auto& group : mSpareClones)
        count += group.second.size();
    return count;
}

void AlphaFader::fireFinished(const FadeEntry& entry)
{
    // A copy again, with the same check for removed listeners as at the start of a fade.
    const std::vector<Listener*> listeners = mListeners;
    for (Listener* listener : listeners)
    {
        if (std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
            continue;
        // Looked up for each listener: one told earlier may have destroyed it.
        Ogre::Entity* told = findCallersEntity(entry);
        if (entry.direction == FD_IN)
            listener->onFadeInFinished(told);
        else
            listener->onFadeOutFinished(told);
    }
}

void AlphaFader::addListener(Listener* listener)
{
    mListeners.push_back(listener);
}

// Takes out one occurrence. Adding does not check for duplicates, so a listener added twice is
// told twice and must be removed twice; an unknown one is ignored.
void AlphaFader::removeListener(Listener* listener)
{
    std::vector<Listener*>::iterator it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it != mListeners.end())
        mListeners.erase(it);
}

// Ends the fades without telling the listeners.
void AlphaFader::stopAll()
{
    // Released one by one off the list, so a release never meets a half-cleared list.
    std::vector<FadeEntry> fades;
    fades.swap(mFades);
    for (FadeEntry& entry : fades)
        release(entry);
}

void AlphaFader::clear()
{
    stopAll();
    // A fader that outlives the engine's materials has nothing to take out of them.
    if (Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr())
    {
        // The material manager keeps its own reference to each clone, so emptying the list alone
        // would not free them. Clones given to a shared pool are not touched.
        for (const auto& group : mSpareClones)
            for (const Ogre::MaterialPtr& clone : group.second)
                materials->remove(clone->getHandle());
    }
    mSpareClones.clear();
}

void AlphaFader::update(float dt)
{
    // Fades started by listeners during this walk begin with the next update;
    // a listener that clears the fader ends the walk.
    const unsigned walkEnd = mNextSerial;
    // An index is used because listeners may add or remove fades during the walk, which would
    // invalidate an iterator.
    std::size_t i = 0;
    while (i < mFades.size())
    {
        FadeEntry& entry = mFades[i];
        // With fades 4 and 5 running the walk ends at serial 6, so a fade a listener starts now
        // gets 6 and is passed over without losing any time.
        if (entry.serial >= walkEnd)
        {
            ++i;
            continue;
        }
        entry.remaining -= dt;
        if (entry.remaining > 0.0f)
        {
            // Progress runs from 0 to 1: with 0.5 of 2 seconds remaining it is 0.75.
            applyAlpha(entry, 1.0f - entry.remaining / entry.total);
            ++i;
            continue;
        }
        // A large step may overshoot the end, so the final value is set exactly.
        applyAlpha(entry, 1.0f);
        if (entry.direction == FD_IN)
        {
            entry.entity->setVisible(true);
            if (entry.sourceEntity)
            {
                // The original was hidden when its copy was made; it is shown again if it still
                // exists.
                if (Ogre::Entity* source = findCallersEntity(entry))
                    source->setVisible(true);
            }
        }
        else
            entry.entity->setVisible(false);
        if (entry.transparent)
            entry.entity->setRenderQueueGroup(entry.savedGroup);
        // Done with and off the list before anybody hears of it, so that
        // listeners may start, clear or change fades freely.
        FadeEntry finished = entry;
        // The next fade moves into this position, so the index is not advanced. The reference to
        // the entry is no longer valid after this, hence the copy.
        mFades.erase(mFades.begin() + static_cast<std::ptrdiff_t>(i));
        release(finished);
        fireFinished(finished);
    }
    // Checked after the listeners have run, so a fade started by one of them keeps the fader
    // awake.
    if (mFades.empty() && mRegistered)
        GameplayHub::single().sleepAnimable(this);
}

} // namespace Game
