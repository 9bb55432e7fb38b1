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
#include <cstdlib>

namespace Game
{

const float EffectManager::kParticleScale = 0.01f;

namespace
{
const char* const kLoadFailed = "Failed to load effect templates!";
const char* const kGamePrefix = "game"; ///< in-game markers, hidden in the debug view

void replaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    const std::string::size_type at = text.find(what);
    if (at != std::string::npos)
        text.replace(at, what.size(), with);
}
}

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
    mpPS.reset();
    dropSound();
    if (mFading)
        GameplayHub::single().removeAnimable(this);
    if (mpNode)
        mpNode->getCreator()->destroySceneNode(mpNode);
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
    if (!mpPS)
        return;
    if (PresentationHost::single().isDebugView() && mpTemplate->name.compare(0, 4, kGamePrefix) == 0)
        return;
    // Always from the template's own positions, so that a restart turns them once only.
    if (mTemplatePositions.empty())
        mTemplatePositions = mpPS->getEmitterPositions();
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
    const Ogre::Vector3 where = mpNode ? mpNode->getPosition() : mPosition;
    mpSound = PresentationHost::single().getSoundManager().play3D(mpTemplate->getSoundFile(mMale), where,
                                                                   mpTemplate->loop);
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
    if (!mpSound)
        return;
    mFadeTime = fadeTime;
    mFadeElapsed = 0.0f;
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
    mpSound->setVolume(1.0f - mFadeElapsed / mFadeTime);
}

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
    GameplayHub::single().removeAnimable(this);
    destroyAllEffects();
}

void EffectManager::loadTemplates(const std::string& path)
{
    readTemplates(path);
    mLoaded = true;
}

void EffectManager::readTemplates(const std::string& path)
{
    TiXmlDocument document(path);
    if (!document.LoadFile())
    {
        const std::string where = std::string(document.ErrorDesc()) + " (line " + std::to_string(document.ErrorRow()) + ")";
        QOR::Log::printLine(path + ": " + where);
        QOR_THROW(std::string(kLoadFailed) + "\n" + path + ": " + where);
    }
    const TiXmlElement* root = document.RootElement();
    if (!root)
        QOR_THROW(std::string(kLoadFailed) + "\n" + path + ": no root element");
    std::vector<std::unique_ptr<EffectTemplate> > templates;
    for (const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement())
    {
        const std::string where = path + ": element <" + element->ValueStr() + "> at line " +
                                  std::to_string(element->Row()) + ": ";
        const TiXmlAttribute* name = element->FirstAttribute();
        const TiXmlElement* particles = element->FirstChildElement();
        const TiXmlElement* sound = particles ? particles->NextSiblingElement() : nullptr;
        const TiXmlElement* offset = sound ? sound->NextSiblingElement() : nullptr;
        if (!name)
            QOR_THROW(std::string(kLoadFailed) + "\n" + where + "no name attribute");
        if (!offset)
            QOR_THROW(std::string(kLoadFailed) + "\n" + where + "needs particles, sound and offset elements");
        int components = 0;
        double component = 0.0;
        for (const TiXmlAttribute* a = offset->FirstAttribute(); a && components < 3; a = a->Next(), ++components)
        {
            if (a->QueryDoubleValue(&component) != TIXML_SUCCESS)
                break;
        }
        if (components < 3)
            QOR_THROW(std::string(kLoadFailed) + "\n" + where + "the offset needs three numbers");

        std::unique_ptr<EffectTemplate> entry(new EffectTemplate());
        entry->name = name->ValueStr();
        entry->particleTemplate = particles->GetText() ? particles->GetText() : "";
        entry->sound = sound->GetText() ? sound->GetText() : "";
        entry->loop = XmlUtils::isTrue(sound->Attribute("loop"));
        entry->gender = XmlUtils::isTrue(sound->Attribute("gender"));
        if (const char* variants = sound->Attribute("variants"))
            entry->variants = std::atoi(variants);
        XmlUtils::readVector3(*offset, entry->offset);
        templates.push_back(std::move(entry));
    }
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
    ++mCounter;
    const std::string nodeName = "effect_" + std::to_string(mCounter);
    Ogre::SceneNode* node = nullptr;
    if (!effectTemplate->particleTemplate.empty() || effectTemplate->sound.empty())
        node = scene->getRootSceneNode()->createChildSceneNode(nodeName);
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
    mEffects.push_back(fx.release());
    return mEffects.back();
}

Effect* EffectManager::findEffect(const std::string& templateName, const void* owner) const
{
    for (Effect* fx : mEffects)
    {
        if (fx->getOwner() == owner && fx->getTemplate()->name == templateName)
            return fx;
    }
    return nullptr;
}

Effect* EffectManager::attachEffect(const std::string& templateName, const void* owner, const Ogre::SceneNode* node,
                                    bool male)
{
    Effect* fx = findEffect(templateName, owner);
    if (!fx)
    {
        fx = createEffect(templateName, male);
        fx->setOwner(owner);
    }
    if (node)
    {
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
    std::list<Effect*>::iterator it = std::find(mEffects.begin(), mEffects.end(), fx);
    if (it == mEffects.end())
        return; // deleted already
    mEffects.erase(it);
    delete fx;
}

void EffectManager::destroyAllEffects()
{
    std::list<Effect*> effects;
    effects.swap(mEffects);
    for (Effect* fx : effects)
        delete fx;
    mCounter = 0;
    const std::vector<EffectManagerListener*> listeners = mListeners;
    for (EffectManagerListener* listener : listeners)
    {
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            listener->onEffectsCleared();
    }
}

void EffectManager::update(float)
{
    std::list<Effect*>::iterator it = mEffects.begin();
    while (it != mEffects.end())
    {
        if ((*it)->isReleased())
        {
            delete *it;
            it = mEffects.erase(it);
        }
        else
            ++it;
    }
}

// ---------------------------------------------------------------- EffectInstanciator

EffectInstanciator::EffectInstanciator(EffectManager& manager) : mManager(manager)
{
    mManager.addListener(this);
}

EffectInstanciator::~EffectInstanciator()
{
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
    if (mpManager && mpManager == EffectManager::singlePtr())
        mpManager->removeListener(this);
}

void HeldEffect::hold(Effect* effect)
{
    EffectManager* manager = EffectManager::singlePtr();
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
