/*
 * Reads effect templates from XML, then makes, places, plays and deletes effects that combine
 * particles with a 3D sound. Templates must be loaded before createEffect or attachEffect can find
 * them; the new effect is then placed and started by its user. Deletion is either immediate
 * through destroyEffect or deferred: Effect::release queues the effect and the manager's update
 * deletes it. The manager's list, place index, release queue and two owner maps all refer to the
 * same live effects, so code that deletes one must clear it from each of them. Listeners drop
 * their pointers when everything is cleared at once.
 */
#include "game/present/EffectManager.h"

#include "game/core/GameplayHub.h"
#include "game/present/PresentationHost.h"
#include "game/present/SoundManager.h"
#include "platform/ParticleSystems.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"
#include "qor/QorRandom.h"
#include "qor/XmlUtils.h"

#include <OgreParticleSystem.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Game
{

const float EffectManager::kParticleScale = 0.01f;

namespace
{
const char* const kLoadFailed = "Failed to load effect templates!";
const char* const kGamePrefix = "game"; ///< in-game markers, hidden in the debug view

/// Most numbered variants a sound may have.
const int kMaxVariants = 99;
/// Farthest an effect may stand from the node it is attached to, in metres.
const double kMaxEffectOffset = 1.0e4;

/// A switch of the file: missing is false; anything but "true" or "false" answers false.
bool readSwitch(const TiXmlElement* element, const char* name, bool& value)
{
    const char* text = element->Attribute(name);
    value = text && std::string(text) == "true";
    // A missing attribute succeeds with false. Text such as "True" or "1" also leaves value false
    // but returns false, which makes the caller refuse the file.
    return !text || value || std::string(text) == "false";
}

bool readWholeNumber(const char* text, int& value)
{
    char* end = nullptr;
    // strtol sets errno on overflow but doesn't clear it on success, so an old ERANGE would reject
    // a good number.
    errno = 0;
    const long number = std::strtol(text, &end, 10);
    // Refuses text without digits, trailing characters as in "3x", and values outside int, which a
    // wider long could hold without ERANGE.
    if (end == text || *end != '\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

/// Exactly three attributes, x, y and z in document order whatever their names, each a finite number in range.
bool readOffset(const TiXmlElement& element, Ogre::Vector3& offset)
{
    int count = 0;
    for (const TiXmlAttribute* attribute = element.FirstAttribute(); attribute; attribute = attribute->Next(), ++count)
    {
        const char* text = attribute->Value();
        char* end = nullptr;
        const double value = std::strtod(text, &end);
        // The count is tested before the write below, so a fourth attribute fails instead of
        // writing past z. strtod accepts "nan" and "inf", hence the finite check.
        if (count >= 3 || end == text || *end != '\0' || !std::isfinite(value) || std::fabs(value) > kMaxEffectOffset)
            return false;
        offset[static_cast<std::size_t>(count)] = static_cast<float>(value);
    }
    return count == 3;
}

void replaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    const std::string::size_type at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
}
}

// With sound "cow_$S_$N", gender on and 3 variants, a male call that draws 2 gives "fx/cow_man_2".
// The draw is made anew on each call, so restarting an effect can play another variant. Only the
// first "$S" and the first "$N" are filled in.
std::string EffectTemplate::getSoundFile(bool male) const
{
    std::string file = "fx/" + sound;
    if (gender)
        replaceFirst(file, "$S", male ? "man" : "woman");
    if (variants > 1)
        replaceFirst(file, "$N", std::to_string(QOR::randInt(1, variants)));
    return file;
}

// ---------------------------------------------------------------- Effect

Effect::Effect(const EffectTemplate* effectTemplate, Ogre::SceneNode* node, bool male)
    : mpTemplate(effectTemplate), mpNode(node), mMale(male)
{
}

Effect::~Effect()
{
    // The particle system hangs on the node, so it goes first and the node last.
    mpPS.reset();
    dropSound();
    // During a fade the hub holds a pointer to this effect, which must be gone before the memory
    // is.
    if (mFading)
        GameplayHub::single().removeAnimable(this);
    if (mpNode)
        mpNode->getCreator()->destroySceneNode(mpNode);
}

void Effect::release()
{
    // Queues the effect once, however often it is released. Nothing is stopped here: particles and
    // sound go on until the manager deletes the effect.
    if (mReleased)
        return;
    mReleased = true;
    if (mpManager)
        mpManager->noteReleased(this);
}

void Effect::dropSound()
{
    if (mpSound)
        mpSound->stop();
    mpSound.reset();
}

void Effect::start()
{
    startParticles();
    startSound();
}

void Effect::startParticles()
{
    if (!mpPS || overlaysHidden())
        return;
    // The 4 is the length of kGamePrefix and must change with it. Any template name that begins
    // with "game" is held back in the debug view.
    if (PresentationHost::single().isDebugView() && mpTemplate->name.compare(0, 4, kGamePrefix) == 0)
        return;
    // Always from the template's own positions, so that a restart turns them once only.
    if (mTemplatePositions.empty())
        mTemplatePositions = mpPS->getEmitterPositions();
    // The emitters are turned here and nowhere else, so the node needs its orientation before the
    // start; a later turn of the node reaches the emitter positions at the next start.
    const Ogre::Quaternion orientation = mpNode->getOrientation();
    std::vector<Ogre::Vector3> turned;
    for (const Ogre::Vector3& position : mTemplatePositions)
        turned.push_back(orientation * position);
    mpPS->setEmitterPositions(turned);
    mpPS->start();
}

void Effect::startSound()
{
    if (mpTemplate->sound.empty())
        return;
    mpSound.reset();
    // The place is read once, at the start. Moving an effect that has a node afterwards moves the
    // node and its particles, not the sound already playing.
    const Ogre::Vector3 where = mpNode ? mpNode->getPosition() : mPosition;
    mpSound =
        PresentationHost::single().getSoundManager().play3D(mpTemplate->getSoundFile(mMale), where, mpTemplate->loop);
}

void Effect::stop()
{
    if (mpPS)
        mpPS->stop();
    dropSound();
}

void Effect::pause()
{
    if (mpPS)
        mpPS->pause();
    if (mpSound)
        mpSound->setPaused(true);
}

void Effect::resume()
{
    if (mpPS)
        mpPS->resume();
    if (mpSound)
        mpSound->setPaused(false);
}

void Effect::setVisible(bool visible)
{
    if (mpNode)
        mpNode->setVisible(visible, true);
}

void Effect::stopFade(float fadeTime)
{
    if (mpPS)
        mpPS->stopFade();
    // Without a sound there is nothing to fade, and the effect needs no updates from the hub.
    if (!mpSound)
        return;
    mFadeTime = fadeTime;
    mFadeElapsed = 0.0f;
    // A second call during a fade starts the timing again but must not register the effect twice.
    if (!mFading)
        GameplayHub::single().addAnimable(this);
    mFading = true;
}

void Effect::update(float dt)
{
    QOR_ASSERT(mpSound);
    mFadeElapsed += dt;
    if (mFadeElapsed > mFadeTime)
    {
        dropSound();
        mFading = false;
        GameplayHub::single().removeAnimable(this);
        return;
    }
    // Falls in a straight line: with a fade time of 2 s, the volume is 0.75 after 0.5 s and 0.25
    // after 1.5 s.
    mpSound->setVolume(1.0f - mFadeElapsed / mFadeTime);
}

// World values can be set as local ones because the effect's node sits directly below the scene
// root. The template's offset is not added here, unlike in attachEffect.
void Effect::setTransform(const Ogre::SceneNode* node)
{
    QOR_ASSERT(mpNode);
    mpNode->setPosition(node->_getDerivedPosition());
    mpNode->setOrientation(node->_getDerivedOrientation());
}

void Effect::setParticleSystem(std::unique_ptr<ParticleSystems::System> ps)
{
    QOR_ASSERT(ps);
    QOR_ASSERT(mpPS == NULL);
    QOR_ASSERT(mpNode);
    mpPS = std::move(ps);
    mpNode->attachObject(mpPS->getOgreSystem());
}

void Effect::setPosition(const Ogre::Vector3& position)
{
    if (mpNode)
    {
        mpNode->setPosition(position);
        return;
    }
    // A sound-only effect moves its sound.
    mPosition = position;
    if (mpSound)
    {
        SoundEngine::Vec3 where;
        where.x = position.x;
        where.z = position.z;
        mpSound->setPosition(where);
    }
}

// ---------------------------------------------------------------- EffectManager

EffectManager::EffectManager()
{
    GameplayHub::single().addAnimable(this);
}

EffectManager::~EffectManager()
{
    // Leaves the hub first, then clears the effects while the listener base class still exists, so
    // that listeners can be told.
    GameplayHub::single().removeAnimable(this);
    destroyAllEffects();
}

void EffectManager::loadTemplates(const std::string& path)
{
    readTemplates(path);
    // Reached only when the whole file was read; a throw leaves the flag as it was.
    mLoaded = true;
}

void EffectManager::readTemplates(const std::string& path)
{
    TiXmlDocument document;
    std::string problem;
    if (!XmlUtils::loadFile(document, path, problem))
    {
        QOR::Log::printLine(path + ": " + problem);
        QOR_THROW(std::string(kLoadFailed) + "\n" + path + ": " + problem);
    }
    const TiXmlElement* root = document.RootElement();
    if (!root)
        QOR_THROW(std::string(kLoadFailed) + "\n" + path + ": no root element");
    // Gathered apart from mTemplates, so a refused element leaves the templates already loaded
    // unchanged.
    std::vector<std::unique_ptr<EffectTemplate>> templates;
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement())
    {
        const std::string where =
            path + ": element <" + element->ValueStr() + "> at line " + std::to_string(element->Row()) + ": ";
        const auto refuse = [&where](const std::string& reason) {
            QOR_THROW(std::string(kLoadFailed) + "\n" + where + reason);
        };
        // The format goes by position: the first attribute is the name, and the first three child
        // elements are particles, sound and offset, whatever they are called. A null passes down
        // the chain, so testing offset covers all three. Since refuse throws, the code after the
        // tests can use each pointer.
        const TiXmlAttribute* name = element->FirstAttribute();
        const TiXmlElement* particles = element->FirstChildElement();
        const TiXmlElement* sound = particles ? particles->NextSiblingElement() : nullptr;
        const TiXmlElement* offset = sound ? sound->NextSiblingElement() : nullptr;
        if (!name)
            refuse("no name attribute");
        if (!offset)
            refuse("needs particles, sound and offset elements");
        if (name->ValueStr().empty())
            refuse("an empty name");
        const auto sameName = [name](const std::unique_ptr<EffectTemplate>& entry) {
            return entry->name == name->ValueStr();
        };
        if (std::any_of(templates.begin(), templates.end(), sameName) ||
            std::any_of(mTemplates.begin(), mTemplates.end(), sameName))
            refuse("a second template named " + name->ValueStr());

        std::unique_ptr<EffectTemplate> entry(new EffectTemplate());
        entry->name = name->ValueStr();
        entry->particleTemplate = particles->GetText() ? particles->GetText() : "";
        entry->sound = sound->GetText() ? sound->GetText() : "";
        if (!readSwitch(sound, "loop", entry->loop) || !readSwitch(sound, "gender", entry->gender))
            refuse("\"loop\" and \"gender\" are \"true\" or \"false\"");
        // Without the attribute the template keeps its default of one variant.
        if (const char* variants = sound->Attribute("variants"))
        {
            if (!readWholeNumber(variants, entry->variants) || entry->variants < 1 || entry->variants > kMaxVariants)
                refuse("\"variants\" is a whole number from 1 to " + std::to_string(kMaxVariants));
        }
        // A placeholder without its setting (or the other way round) names a file that isn't there.
        if ((entry->variants > 1) != (entry->sound.find("$N") != std::string::npos) ||
            entry->gender != (entry->sound.find("$S") != std::string::npos))
            refuse("\"$N\" goes with \"variants\" above 1, \"$S\" with \"gender\"");
        if (!readOffset(*offset, entry->offset))
            refuse("the offset needs three numbers");
        templates.push_back(std::move(entry));
    }
    // Only the pointers move. The templates keep their addresses, so live effects that point to
    // earlier ones are not disturbed by another load.
    for (std::unique_ptr<EffectTemplate>& entry : templates)
        mTemplates.push_back(std::move(entry));
}

const EffectTemplate* EffectManager::findTemplate(const std::string& name) const
{
    for (const std::unique_ptr<EffectTemplate>& entry : mTemplates)
    {
        if (entry->name == name)
            return entry.get();
    }
    return nullptr;
}

Effect* EffectManager::createEffect(const std::string& templateName, bool male)
{
    const EffectTemplate* effectTemplate = findTemplate(templateName);
    if (!effectTemplate)
        QOR_THROW("Effect template not found: " + templateName);
    Ogre::SceneManager* scene = PresentationHost::single().getSceneManager();
    // Node and particle system draw on the same counter. After a clear, a first effect from
    // template "smoke" gets the node "effect_1" and the system "smoke_2", and the next effect
    // starts at 3.
    ++mCounter;
    const std::string nodeName = "effect_" + std::to_string(mCounter);
    Ogre::SceneNode* node = nullptr;
    // Only a sound-only template goes without a node; one with neither particles nor sound still
    // gets one.
    if (!effectTemplate->particleTemplate.empty() || effectTemplate->sound.empty())
        node = scene->getRootSceneNode()->createChildSceneNode(nodeName);
    // Held by a unique_ptr until it is listed: if making the particle system throws, the effect's
    // destructor also removes the node.
    std::unique_ptr<Effect> fx(new Effect(effectTemplate, node, male));
    if (!effectTemplate->particleTemplate.empty())
    {
        ++mCounter;
        std::unique_ptr<ParticleSystems::System> ps = ParticleSystems::create(
            effectTemplate->particleTemplate + "_" + std::to_string(mCounter), effectTemplate->particleTemplate, scene);
        ps->setScale(Ogre::Vector3(kParticleScale));
        ps->setScaleVelocity(kParticleScale);
        fx->setParticleSystem(std::move(ps));
    }
    fx->mpManager = this;
    // This is unique_ptr's release, not Effect::release: from here on the manager owns the effect
    // through mEffects.
    Effect* made = fx.release();
    // A std::list iterator stays valid while other entries come and go, which is what lets mPlaces
    // keep it.
    mPlaces.emplace(made, mEffects.insert(mEffects.end(), made));
    return made;
}

Effect* EffectManager::findEffect(const std::string& templateName, const void* owner) const
{
    if (!owner)
    {
        // Walks all live effects, and also matches those made by plain createEffect, which have no
        // owner.
        for (Effect* fx : mEffects)
        {
            if (!fx->getOwner() && fx->getTemplate()->name == templateName)
                return fx;
        }
        return nullptr;
    }
    const auto owned = mByOwner.find(owner);
    if (owned == mByOwner.end())
        return nullptr;
    for (Effect* fx : owned->second)
    {
        // One let go since keeps its place in the list, and is no longer the owner's.
        if (fx->getOwner() == owner && fx->getTemplate()->name == templateName)
            return fx;
    }
    return nullptr;
}

void EffectManager::unfile(const Effect* fx)
{
    // Looks up the owner the effect was listed under, not getOwner(), which setOwner may have
    // changed since.
    const auto filed = mFiledUnder.find(fx);
    if (filed == mFiledUnder.end())
        return;
    // Must come before the erase below, which ends the life of filed.
    const auto owned = mByOwner.find(filed->second);
    mFiledUnder.erase(filed);
    if (owned == mByOwner.end())
        return;
    std::vector<Effect*>& list = owned->second;
    list.erase(std::remove(list.begin(), list.end(), fx), list.end());
    // Empty lists are dropped, so that owners long gone leave no entries behind.
    if (list.empty())
        mByOwner.erase(owned);
}

Effect* EffectManager::attachEffect(const std::string& templateName, const void* owner, const Ogre::SceneNode* node,
                                    bool male)
{
    Effect* fx = findEffect(templateName, owner);
    // An existing effect is reused with the voice it was made with; male counts only for a new
    // one. Neither is started here.
    if (!fx)
    {
        fx = createEffect(templateName, male);
        fx->setOwner(owner);
        if (owner)
        {
            mByOwner[owner].push_back(fx);
            mFiledUnder[fx] = owner;
        }
    }
    if (node)
    {
        // The offset turns and scales with the node: for an unturned, unscaled node at (10, 0, 5),
        // an offset of (0, 2, 0) gives (10, 2, 5).
        const Ogre::Vector3 where = node->_getFullTransform() * fx->getTemplate()->offset;
        if (Ogre::SceneNode* own = fx->getNode())
        {
            own->setPosition(where);
            own->setOrientation(node->getOrientation());
        }
        else
            fx->setPosition(where);
    }
    return fx;
}

void EffectManager::destroyEffect(Effect* fx)
{
    QOR_ASSERT(fx != NULL);
    // The pointer serves only as a key until it is known to be live, so nothing is read through it
    // before that.
    const auto place = mPlaces.find(fx);
    if (place == mPlaces.end())
        return; // deleted already
    mEffects.erase(place->second);
    mPlaces.erase(place);
    // Its address may come back with a new effect before the next update.
    mReleased.erase(std::remove(mReleased.begin(), mReleased.end(), fx), mReleased.end());
    unfile(fx);
    delete fx;
}

void EffectManager::destroyAllEffects()
{
    std::list<Effect*> effects;
    // The list is taken over and the indexes are emptied before the first delete, so no member
    // refers to an effect that is being deleted.
    effects.swap(mEffects);
    mPlaces.clear();
    mReleased.clear();
    mByOwner.clear();
    mFiledUnder.clear();
    for (Effect* fx : effects)
        delete fx;
    // The numbers may start again only now that the old effects and their node names are gone.
    mCounter = 0;
    // Iterates over a copy because a callback may add or remove listeners. The test in the loop
    // skips one removed meanwhile; one added meanwhile is not called. The effects are already
    // deleted at this point, so a listener may only forget its pointers.
    const std::vector<EffectManagerListener*> listeners = mListeners;
    for (EffectManagerListener* listener : listeners)
    {
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            listener->onEffectsCleared();
    }
}

void EffectManager::update(float)
{
    // Only the released ones are looked at: a large farm keeps many effects alive.
    std::vector<Effect*> released;
    // Swapped out first, so that a release during the loop lands in the fresh list and waits for
    // the next update.
    released.swap(mReleased);
    for (Effect* fx : released)
    {
        const auto place = mPlaces.find(fx);
        if (place == mPlaces.end())
            continue;
        mEffects.erase(place->second);
        mPlaces.erase(place);
        unfile(fx);
        delete fx;
    }
}

// ---------------------------------------------------------------- EffectInstanciator

EffectInstanciator::EffectInstanciator(EffectManager& manager) : mManager(manager)
{
    mManager.addListener(this);
}

EffectInstanciator::~EffectInstanciator()
{
    // Only stops listening: effects made here and not yet destroyed stay with the manager.
    mManager.removeListener(this);
}

EffectHandle* EffectInstanciator::createEffect(const std::string& templateName)
{
    Effect* fx = mManager.createEffect(templateName, true);
    mEffects.push_back(fx);
    return new EffectHandle(fx);
}

void EffectInstanciator::destroyEffect(EffectHandle* handle)
{
    Effect* fx = handle->getEffect();
    std::vector<Effect*>::iterator it = std::find(mEffects.begin(), mEffects.end(), fx);
    // After a clear the list is empty and the handle's pointer is stale. It is only compared,
    // never followed, and just the handle is deleted.
    if (it != mEffects.end())
    {
        mEffects.erase(it);
        mManager.destroyEffect(fx);
    }
    delete handle;
}

void EffectInstanciator::onEffectsCleared()
{
    mEffects.clear();
}

HeldEffect::~HeldEffect()
{
    // mpManager may point to a manager that is gone, so it is followed only while it is still the
    // current singleton.
    if (mpManager && mpManager == EffectManager::singlePtr())
        mpManager->removeListener(this);
}

void HeldEffect::hold(Effect* effect)
{
    EffectManager* manager = EffectManager::singlePtr();
    // Registers once per manager, so repeated holds add no second entry. Holding null registers as
    // well.
    if (manager != mpManager)
    {
        // Singletons: a manager other than the one listened to means that one is gone.
        mpManager = manager;
        if (mpManager)
            mpManager->addListener(this);
    }
    mpEffect = effect;
}

} // namespace Game
