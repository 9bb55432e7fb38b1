/*
 * Turns the environment XML into named sun colour animations and cloud settings, then uses them to
 * light the farm scene, scroll cloud shadows over the ground and keep rain near the camera. The
 * definitions must be loaded before a season starts, because the sun and the cloud shadows keep
 * plain pointers into their maps. A season start picks entries by name, collects the materials
 * that show clouds and makes new rain effects. After that, one update per frame reads the scenario
 * clock and viewpoint and pushes the results into Ogre's lights, program constants and effects.
 */
#include "game/terrain/Environment.h"

#include "game/design/GameEnums.h"
#include "game/present/PresentationHost.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "platform/ParticleSystems.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorRandom.h"
#include "qor/XmlUtils.h"

#include <OgreAnimationState.h>
#include <OgreEntity.h>
#include <OgreLight.h>
#include <OgreMaterialManager.h>
#include <OgreParticleSystem.h>
#include <OgrePass.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <tinyxml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace Game
{

namespace
{
const char* const kSunNodeName = "light_sun";
const char* const kSunLightName = "light_sun";
const char* const kSunDayAnimation = "light_sunday";

// Being noreturn, this ends the caller's path too, so the checks below can use a pointer straight
// after testing it, with no return of their own.
[[noreturn]] void environmentFault(const std::string& file, const std::string& fault)
{
    QOR_THROW("Failed to load environment: " + file + ": " + fault);
}

std::string environmentPlace(const TiXmlElement& element)
{
    return "<" + element.ValueStr() + "> on line " + std::to_string(element.Row());
}

/// The whole text as a finite number, or a fault naming what it is.
float parseEnvironmentNumber(const std::string& text, const std::string& what, const TiXmlElement& element,
                             const std::string& file)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an ERANGE left by
    // earlier code would otherwise refuse a good number.
    errno = 0;
    const double value = std::strtod(begin, &end);
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    // Text left after the number, as in "12abc", is refused. strtod also accepts "inf" and "nan",
    // which isfinite turns away, and "1e400" is caught by ERANGE. The limit of 1e9 either way
    // keeps the narrowing to float within range.
    if (text.empty() || end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(value) ||
        std::fabs(value) > 1.0e9)
        environmentFault(file, what + " \"" + text + "\" is not a number, in " + environmentPlace(element));
    return static_cast<float>(value);
}

// Only an absent attribute takes the fallback; one that is present but malformed or out of range
// is a fault. NaN never reaches the range test, since the number parser has already refused it.
float readColourPart(const TiXmlElement& element, const char* name, float fallback, const std::string& file)
{
    const char* text = element.Attribute(name);
    if (!text)
        return fallback;
    const float value = parseEnvironmentNumber(text, std::string("colour part ") + name, element, file);
    if (value < 0.0f || value > 1.0f)
        environmentFault(file, std::string("colour part ") + name + " " + text + " lies outside 0 to 1, in " +
                                   environmentPlace(element));
    return value;
}

Ogre::ColourValue readEnvironmentColour(const TiXmlElement& element, const std::string& file)
{
    return Ogre::ColourValue(readColourPart(element, "r", 0.0f, file), readColourPart(element, "g", 0.0f, file),
                             readColourPart(element, "b", 0.0f, file), readColourPart(element, "a", 1.0f, file));
}

std::unique_ptr<SunColorAnimation> readSunAnimation(const TiXmlElement& element, const std::string& file)
{
    const TiXmlAttribute* name = element.FirstAttribute();
    if (!name || name->ValueStr().empty())
        environmentFault(file, "a sun animation without a name, in " + environmentPlace(element));
    std::unique_ptr<SunColorAnimation> animation(new SunColorAnimation);
    animation->mName = name->ValueStr();
    // Each child element counts as a key frame whatever its tag is, and the two colours inside it
    // are told apart by order alone: ambient first, sun second.
    for (const TiXmlElement* key = element.FirstChildElement(); key; key = key->NextSiblingElement())
    {
        const TiXmlAttribute* time = key->FirstAttribute();
        if (!time)
            environmentFault(file, "a key frame without its time, in " + environmentPlace(*key));
        SunColorKeyFrame frame;
        frame.time = parseEnvironmentNumber(time->ValueStr(), "key time", *key, file);
        if (frame.time < 0.0f)
            environmentFault(file, "a key frame before time 0, in " + environmentPlace(*key));
        // Strictly rising times keep the divisor in Sun::update above zero and leave no empty span
        // for findKeyFrame. Times 0, 10, 10 are refused at the third key.
        if (!animation->mKeyFrames.empty() && !(frame.time > animation->mKeyFrames.back().time))
            environmentFault(file, "a key frame that does not come after the one before, in " + environmentPlace(*key));
        const TiXmlElement* ambient = key->FirstChildElement();
        const TiXmlElement* sun = ambient ? ambient->NextSiblingElement() : nullptr;
        if (!sun)
            environmentFault(file, "a key frame without its ambient and sun colours, in " + environmentPlace(*key));
        frame.ambient = readEnvironmentColour(*ambient, file);
        frame.sun = readEnvironmentColour(*sun, file);
        animation->mKeyFrames.push_back(frame);
    }
    // Sun::update indexes the last key without checking for an empty list, so an animation must
    // have at least one.
    if (animation->mKeyFrames.empty())
        environmentFault(file, "the sun animation " + animation->mName + " has no key frame, in " +
                                   environmentPlace(element));
    return animation;
}

// Only a missing attribute is a fault here. An empty value is returned as it is, which is why
// readClouds tests the name and the texture again.
std::string requireEnvironmentAttribute(const TiXmlElement& element, const char* name, const std::string& file)
{
    const char* text = element.Attribute(name);
    if (!text)
        environmentFault(file, std::string("Can't get attribute: ") + name + ", in " + environmentPlace(element));
    return text;
}

std::unique_ptr<CloudsInfo> readClouds(const TiXmlElement& element, const std::string& file)
{
    std::unique_ptr<CloudsInfo> clouds(new CloudsInfo);
    clouds->name = requireEnvironmentAttribute(element, "name", file);
    clouds->texture = requireEnvironmentAttribute(element, "texture", file);
    clouds->speed =
        parseEnvironmentNumber(requireEnvironmentAttribute(element, "speed", file), "cloud speed", element, file);
    clouds->textureWorldSize = parseEnvironmentNumber(requireEnvironmentAttribute(element, "textureWorldSize", file),
                                                      "cloud texture size", element, file);
    if (clouds->name.empty() || clouds->texture.empty())
        environmentFault(file, "clouds without a name or a texture, in " + environmentPlace(element));
    if (clouds->speed < 0.0f)
        environmentFault(file, "clouds of negative speed, in " + environmentPlace(element));
    // Written as a negated comparison, so that zero is refused along with negative sizes.
    if (!(clouds->textureWorldSize > 0.0f))
        environmentFault(file, "clouds whose texture covers no ground, in " + environmentPlace(element));
    return clouds;
}
} // namespace

// Definitions

const char* const EnvironmentDefinitions::kFileName = "scripts/game/scenarios/environment.xml";
// These two lists must match the names that Environment::startSeason asks for. A name used there
// but not listed here would pass loading and only come up as a failed lookup when that season
// starts.
const std::vector<std::string> EnvironmentDefinitions::kRequiredSunAnimations = {"spring", "summer_sunny",
                                                                                 "summer_cloudy"};
const std::vector<std::string> EnvironmentDefinitions::kRequiredClouds = {"spring", "sunny", "cloudy", "rainy"};

// Spans include their start and exclude their end, so a key's own time belongs to the span it
// opens. With times 0, 10 and 20, x = 10 gives 1, x = 25 gives 2 and x = -1 gives 0.
int SunColorAnimation::findKeyFrame(float x) const
{
    const int last = static_cast<int>(mKeyFrames.size()) - 1;
    if (last < 0)
        return 0;
    for (int i = 0; i < last; ++i)
    {
        if (mKeyFrames[static_cast<size_t>(i)].time <= x && x < mKeyFrames[static_cast<size_t>(i) + 1].time)
            return i;
    }
    return x >= mKeyFrames[static_cast<size_t>(last)].time ? last : 0;
}

void EnvironmentDefinitions::loadDefinitions(const std::string& dataPath)
{
    const std::string path = dataPath + kFileName;
    std::string text;
    std::string problem;
    if (!QOR::readWholeFile(path, text, problem))
        QOR_THROW("File not found: " + path);
    loadFromText(text, path);
}

void EnvironmentDefinitions::loadFromText(const std::string& text, const std::string& file)
{
    TiXmlDocument document;
    std::string problem;
    if (!XmlUtils::parseText(document, text, problem, TIXML_ENCODING_UTF8))
        environmentFault(file, problem);
    const TiXmlElement* root = document.FirstChildElement();
    if (!root)
        environmentFault(file, "the file has no root element");

    // Everything is gathered in local maps first, so a fault thrown halfway through the file
    // leaves the members untouched.
    std::map<std::string, std::unique_ptr<SunColorAnimation>> suns;
    std::map<std::string, std::unique_ptr<CloudsInfo>> clouds;
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (child->ValueStr() == "sun")
        {
            std::unique_ptr<SunColorAnimation> animation = readSunAnimation(*child, file);
            // The name is copied out because the animation that holds it is moved away in the next
            // call.
            const std::string name = animation->mName;
            suns.emplace(name, std::move(animation)); // the first of a name stays
        }
        else if (child->ValueStr() == "clouds")
        {
            std::unique_ptr<CloudsInfo> info = readClouds(*child, file);
            const std::string name = info->name;
            clouds.emplace(name, std::move(info));
        }
    }
    // This runs after the whole file is read, so the order of the definitions in the file does not
    // matter.
    for (const std::string& name : kRequiredSunAnimations)
    {
        if (!suns.count(name))
            environmentFault(file, "the sun animation " + name + " is missing");
    }
    for (const std::string& name : kRequiredClouds)
    {
        if (!clouds.count(name))
            environmentFault(file, "the clouds " + name + " are missing");
    }
    // Nothing below can fail any more, so both maps change together. The previous definitions are
    // destroyed with the locals on return, so pointers obtained from the getters before a
    // successful load must not be used after it.
    mSunColorAnimMap.swap(suns);
    mCloudsInfoMap.swap(clouds);
}

const SunColorAnimation* EnvironmentDefinitions::getSunColorAnimation(const std::string& name) const
{
    const auto it = mSunColorAnimMap.find(name);
    QOR_ASSERT(it != mSunColorAnimMap.end());
    // If execution goes on after the failed assertion, the caller gets null. Sun::update then
    // still moves the sun but leaves the colours alone.
    return it != mSunColorAnimMap.end() ? it->second.get() : nullptr;
}

const CloudsInfo* EnvironmentDefinitions::getCloudsInfo(const std::string& name) const
{
    const auto it = mCloudsInfoMap.find(name);
    QOR_ASSERT(it != mCloudsInfoMap.end());
    return it != mCloudsInfoMap.end() ? it->second.get() : nullptr;
}

// Sun

const float Sun::kSeasonClock = 550.0f;

Sun::Sun(const EnvironmentScenario* scenario, const EnvironmentDefinitions* definitions)
    : mScenario(scenario), mDefinitions(definitions)
{
}

// All the objects are checked before any member is set, because Ogre's own getters throw on an
// unknown name. A failed first call thus leaves mpDayAnimation null, and update keeps doing
// nothing.
void Sun::init()
{
    Ogre::SceneManager* scene = PresentationHost::single().getSceneManager();
    QOR_ASSERT(scene != NULL);
    if (!scene->hasSceneNode(kSunNodeName))
        QOR_THROW(std::string("The farm scene has no sun node ") + kSunNodeName);
    if (!scene->hasLight(kSunLightName))
        QOR_THROW(std::string("The farm scene has no sun light ") + kSunLightName);
    if (!scene->hasAnimationState(kSunDayAnimation))
        QOR_THROW(std::string("The farm scene has no day animation ") + kSunDayAnimation);
    mpScene = scene;
    mpNode = scene->getSceneNode(kSunNodeName);
    mpLight = scene->getLight(kSunLightName);
    mpDayAnimation = scene->getAnimationState(kSunDayAnimation);
    // Ogre applies only enabled animation states, so without this the time position set in update
    // would not move the light.
    mpDayAnimation->setEnabled(true);
    mKeyIndex = 0;
}

void Sun::setColorAnimation(const SunColorAnimation* animation)
{
    mpColorAnimation = animation;
    // An index kept from the previous animation could lie beyond the end of the new one's keys.
    // Zero is valid for any loaded animation, since each has at least one key.
    mKeyIndex = 0;
}

void Sun::update()
{
    if (!mpDayAnimation)
        return;
    const float t = mScenario->getClock() / kSeasonClock;
    // The clock is scaled to the length of the day animation and clamped at both ends. At clock
    // 275, t is 0.5 and the sun stands halfway; from 550 on it stays at the end. The key times are
    // compared with this x, not with the clock.
    const float x = mpDayAnimation->getLength() * std::min(std::max(t, 0.0f), 1.0f);
    mpDayAnimation->setTimePosition(x);

    if (!mpColorAnimation)
        return;
    const std::vector<SunColorKeyFrame>& keys = mpColorAnimation->mKeyFrames;
    const int last = static_cast<int>(keys.size()) - 1;
    // The search runs only once x has reached the next key, so most frames keep their index. The
    // index only moves forward here, and may skip keys after a long step: with times 0, 10, 20, 30
    // and index 0, x = 25 gives 2. Testing against last first keeps the access to the next key
    // within the list.
    if (mKeyIndex != last && x >= keys[static_cast<size_t>(mKeyIndex) + 1].time)
        mKeyIndex = mpColorAnimation->findKeyFrame(x);
    // The last key has no next one to blend towards. An animation with a single key comes here
    // from its first update.
    if (mKeyIndex == last)
    {
        mpLight->setDiffuseColour(keys[static_cast<size_t>(last)].sun);
        return;
    }
    const SunColorKeyFrame& from = keys[static_cast<size_t>(mKeyIndex)];
    const SunColorKeyFrame& to = keys[static_cast<size_t>(mKeyIndex) + 1];
    // Before the first key f is negative: the colours run on from the first two keys.
    const float f = (x - from.time) / (to.time - from.time);
    // A linear blend of the two keys. With times 0 and 10 and x = 2.5, f is 0.25, giving three
    // quarters of the first colour and one quarter of the second.
    mpLight->setDiffuseColour(from.sun * (1.0f - f) + to.sun * f);
    mpScene->setAmbientLight(from.ambient * (1.0f - f) + to.ambient * f);
}

// Cloud shadows

void CloudsShadows::setEnabled(bool enabled)
{
    mEnabled = enabled;
    onEnabledChanged();
}

void CloudsShadows::setCloudsName(const std::string& name)
{
    // The name must be stored before the call, because applySettings looks the settings up by
    // mCloudsName.
    mCloudsName = name;
    applySettings();
}

const char* const ShaderCloudsShadow::kProgramName = "Terrain/VP";
const char* const ShaderCloudsShadow::kConstantName = "cloudparams";
const char* const ShaderCloudsShadow::kTextureUnit = "cloud";

ShaderCloudsShadow::ShaderCloudsShadow(const EnvironmentDefinitions* definitions, Terrain* terrain)
    : mTerrain(terrain), mDefinitions(definitions)
{
}

// Takes speed and size from the named settings, then walks the terrain entity and the entities on
// the tiles to find materials not yet collected. Materials from an earlier call are passed over,
// so a change of clouds reaches them only after reset. When the lookup gives null, the former
// speed, size and direction stay.
void ShaderCloudsShadow::applySettings()
{
    mpSettings = mDefinitions->getCloudsInfo(mCloudsName);
    if (!mpSettings)
        return;
    mSpeed = mpSettings->speed;
    mWorldSize = mpSettings->textureWorldSize;

    if (mTerrain)
    {
        collectEntity(mTerrain->getTerrainEntity());
        for (FieldSet* fieldSet : mTerrain->getFieldSets())
        {
            for (Tile* tile : fieldSet->getTiles())
            {
                Ogre::SceneNode* node = tile->getNode();
                if (!node)
                    continue;
                // Only objects attached directly to the tile's node are visited, not those on
                // child nodes. The type test makes the cast valid, since other movable objects can
                // hang on the same node.
                for (unsigned short i = 0; i < node->numAttachedObjects(); ++i)
                {
                    Ogre::MovableObject* object = node->getAttachedObject(i);
                    if (object->getMovableType() == "Entity")
                        collectEntity(static_cast<Ogre::Entity*>(object));
                }
            }
        }
    }

    // The drift direction is drawn anew on each call. Normalising makes the speed alone decide the
    // pace: a draw of (0.3, 0.4) has length 0.5 and becomes (0.6, 0.8).
    const float r1 = QOR::randFloat(-1.0f, 1.0f);
    const float r2 = QOR::randFloat(-1.0f, 1.0f);
    mDirection = Ogre::Vector2(r1, r2);
    mDirection.normalise();
}

void ShaderCloudsShadow::collectEntity(Ogre::Entity* entity)
{
    if (!entity)
        return;
    for (unsigned i = 0; i < entity->getNumSubEntities(); ++i)
    {
        const Ogre::MaterialPtr& material = entity->getSubEntity(i)->getMaterial();
        if (material)
            collectMaterial(material);
    }
}

// Materials are keyed by name, so one shared by many entities is set up once and its parameters
// are listed once. Only the first pass of the best technique is looked at.
void ShaderCloudsShadow::collectMaterial(const Ogre::MaterialPtr& material)
{
    if (mMaterials.count(material->getName()))
        return;
    // Ogre works out which techniques the hardware supports when a material loads, so
    // getBestTechnique needs the material loaded first.
    if (!material->isLoaded())
        material->load();
    Ogre::Technique* technique = material->getBestTechnique();
    Ogre::Pass* pass = technique && technique->getNumPasses() > 0 ? technique->getPass(0) : nullptr;
    // A material without a program yet is looked at again next time.
    if (!pass || !pass->hasVertexProgram())
        return;
    if (pass->getVertexProgramName() == kProgramName)
    {
        Ogre::GpuProgramParametersSharedPtr parameters = pass->getVertexProgramParameters();
        // setNamedConstant throws on a name the program does not define, so only parameter sets
        // that have the constant are kept for the loop in update.
        if (parameters && parameters->_findNamedConstantDefinition(kConstantName))
            mParameterSets.push_back(parameters);
        Ogre::TextureUnitState* unit = pass->getTextureUnitState(kTextureUnit);
        if (!unit)
        {
            unit = pass->createTextureUnitState();
            unit->setName(kTextureUnit);
        }
        unit->setTextureName(mpSettings->texture, Ogre::TEX_TYPE_2D);
        unit->setTextureAddressingMode(Ogre::TAM_WRAP);
    }
    // Materials drawn with another program are recorded too, so they are not examined again. The
    // shared pointer keeps each material alive until reset.
    mMaterials[material->getName()] = material;
}

// While disabled, the offset stands still and the constants keep their last values. With direction
// (0.6, 0.8), speed 2 and dt 0.5, the offset grows by (0.6, 0.8).
void ShaderCloudsShadow::update(float dt)
{
    if (!mEnabled)
        return;
    mOffset += mDirection * mSpeed * dt;
    const Ogre::Vector4 values(mOffset.x, mOffset.y, mWorldSize, 0.0f);
    for (const Ogre::GpuProgramParametersSharedPtr& parameters : mParameterSets)
        parameters->setNamedConstant(kConstantName, values);
}

// Leaves the settings, the direction and the textures already set on materials as they are. With
// the parameter list empty, update reaches no program until applySettings has collected again.
void ShaderCloudsShadow::reset()
{
    mParameterSets.clear();
    mMaterials.clear();
    mOffset = Ogre::Vector2::ZERO;
}

// Rain

const float WeatherFollower::kFrontDistance = 13.0f;
const float WeatherFollower::kFollowRate = 5.0f;
const float WeatherFollower::kGroundLift = 0.5f;

namespace
{
const char* const kRainEffect = "rain";
const char* const kRainGroundEffect = "rain_ground";

/// A new effect of the template whose particles move with its node.
Effect* createRainEffect(const char* templateName)
{
    Effect* effect = EffectManager::single().createEffect(templateName, true);
    if (ParticleSystems::System* particles = effect->getParticleSystem())
        particles->getOgreSystem()->setKeepParticlesInLocalSpace(true);
    return effect;
}

// An empty handle is passed over, which covers effects the manager has already deleted. The handle
// is forgotten last because stopping and releasing still go through it.
void dropRainEffect(HeldEffect& held)
{
    if (!held)
        return;
    held->stop();
    held->release();
    held.forget();
}
} // namespace

WeatherFollower::WeatherFollower(const EnvironmentScenario* scenario) : mScenario(scenario) {}

WeatherFollower::~WeatherFollower()
{
    dropRainEffect(mRain);
    dropRainEffect(mGround);
}

Ogre::Vector3 WeatherFollower::getFrontPoint() const
{
    const WeatherViewpoint* view = mScenario->getWeatherViewpoint();
    if (!view)
        return mPosition;
    // An Ogre camera looks along its negative z axis. An unrotated camera at (0, 10, 0) gives (0,
    // 10, -13).
    return view->getCameraPosition() + view->getCameraOrientation() * Ogre::Vector3(0.0f, 0.0f, -kFrontDistance);
}

void WeatherFollower::setWeather()
{
    // Effects a season start did not delete would otherwise run on unreachable.
    dropRainEffect(mRain);
    dropRainEffect(mGround);
    // Without effects (a scenario played without a scene) there is no rain to show.
    if (!EffectManager::singlePtr())
    {
        // With this flag false, pause and update return before they touch the handles, which are
        // empty here.
        mRaining = false;
        return;
    }
    mRain.hold(createRainEffect(kRainEffect));
    mGround.hold(createRainEffect(kRainGroundEffect));

    // Season and weather come from the scenario, not from arguments, so the scenario must already
    // report the new season when this is called. The effects are made for dry seasons too, and
    // simply stopped below.
    mRaining = mScenario->getSeason() == Environment::kSummer && mScenario->getSeasonWeather() == W_RAINY;
    if (mRaining)
    {
        mRain->start();
        mGround->start();
        // Starts the rain at the camera at once; otherwise update would let it glide in from where
        // it last was.
        mPosition = getFrontPoint();
    }
    else
    {
        mRain->stop();
        mGround->stop();
    }
}

void WeatherFollower::pause(bool active)
{
    // Without this test, a resume in a dry season would reach the effects that setWeather stopped.
    if (!mRaining)
        return;
    for (HeldEffect* held : {&mRain, &mGround})
    {
        if (!*held)
            continue;
        if (active)
            (*held)->resume();
        else
            (*held)->pause();
        (*held)->setVisible(active);
    }
}

void WeatherFollower::update(float dt)
{
    if (!mRaining)
        return;
    // The share of the remaining way covered in this frame. At dt 0.02 it is a tenth; from dt 0.2
    // on it is the whole way. Without the cap, dt 0.4 would give 2 and throw the rain past its
    // target.
    const float f = std::min(kFollowRate * dt, 1.0f);
    mPosition = mPosition * (1.0f - f) + getFrontPoint() * f;
    if (mRain)
        mRain->setPosition(mPosition);
    WeatherViewpoint* view = mScenario->getWeatherViewpoint();
    // Unlike the rain, the ground effect is placed directly under the pointer each frame, with no
    // smoothing.
    if (mGround && view)
        mGround->setPosition(view->getPointerTerrainPoint() + Ogre::Vector3(0.0f, kGroundLift, 0.0f));
}

// The environment

Environment::Environment(const EnvironmentDefinitions* definitions, const EnvironmentScenario* scenario,
                         Terrain* terrain)
    : mDefinitions(definitions)
    , mSun(scenario, definitions)
    , mpClouds(new ShaderCloudsShadow(definitions, terrain))
    , mWeather(scenario)
{
}

Environment::~Environment() = default;

void Environment::setSunAnimation(const std::string& name)
{
    mSun.setColorAnimation(mDefinitions->getSunColorAnimation(name));
}

// The arguments choose the clouds and the sun, while setWeather asks the scenario itself, so both
// must describe the same season. Any season other than summer is treated as spring and its weather
// is ignored.
void Environment::startSeason(int season, int weather)
{
    // Must come before setClouds, because materials still recorded from the last season would keep
    // their old cloud texture.
    resetClouds();
    setCloudsEnabled(true);
    if (season != kSummer)
    {
        setClouds("spring");
        setWeather();
        setSunAnimation("spring");
        return;
    }
    switch (weather)
    {
    case W_CLOUDY:
        setClouds("cloudy");
        setSunAnimation("summer_sunny");
        break;
    case W_RAINY:
        setClouds("rainy");
        setSunAnimation("summer_cloudy");
        break;
    // Takes sunny weather and any value the cases above do not name.
    default:
        setClouds("sunny");
        setSunAnimation("summer_sunny");
        break;
    }
    setWeather();
}

// Each part guards itself: the sun does nothing before init, the clouds nothing while disabled and
// the rain nothing in dry weather. Calling this before the first season is therefore harmless.
void Environment::update(float dt)
{
    mSun.update();
    mpClouds->update(dt);
    mWeather.update(dt);
}

} // namespace Game
