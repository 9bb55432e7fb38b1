#pragma once

#include "game/present/EffectManager.h"

#include <OgreColourValue.h>
#include <OgreGpuProgramParams.h>
#include <OgreMaterial.h>
#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ogre
{
class AnimationState;
class Entity;
class Light;
class SceneNode;
}

namespace Game
{

class Terrain;

/// One key of a sun colour animation: at the time, the ambient light and the sun's colour.
struct SunColorKeyFrame
{
    float time = 0.0f; ///< in the time units of the sun's day animation
    Ogre::ColourValue ambient = Ogre::ColourValue::Black;
    Ogre::ColourValue sun = Ogre::ColourValue::Black;
};

/** A named animation of the light's colours over the sun's day: key frames
    with strictly rising times. Owned by the environment definitions. */
class SunColorAnimation
{
public:
    /** The index of the key frame that starts the span holding x: the first
        i below the last with time(i) <= x < time(i + 1); the last index when
        x has reached the last time; 0 before the first. */
    int findKeyFrame(float x) const;

    std::string mName;
    std::vector<SunColorKeyFrame> mKeyFrames; ///< in file order, at least one
};

/// Named cloud settings: the texture scrolled over the ground, its speed and size.
struct CloudsInfo
{
    std::string name;
    std::string texture;           ///< a texture resource name
    float speed = 0.0f;            ///< world units per second
    float textureWorldSize = 1.0f; ///< world units one repeat of the texture covers
};

/** The named sun colour animations and cloud settings of the environment
    file. Filled once per farm, before the sun is initialised and the first
    season starts; read-only afterwards. Owned by the farm. Main thread only. */
class EnvironmentDefinitions
{
public:
    /// The environment file, relative to the data folder.
    static const char* const kFileName;
    /// The sun animations and cloud settings the seasons ask for; a file without one is refused.
    static const std::vector<std::string> kRequiredSunAnimations;
    static const std::vector<std::string> kRequiredClouds;

    EnvironmentDefinitions() = default;
    EnvironmentDefinitions(const EnvironmentDefinitions&) = delete;
    EnvironmentDefinitions& operator=(const EnvironmentDefinitions&) = delete;

    /** Reads the environment file below the data folder (its path ending in
        a slash). A missing file throws QOR::Exception "File not found: " and
        the path; anything else wrong throws one naming the file and the
        fault. A file that fails leaves the definitions as they were. */
    void loadDefinitions(const std::string& dataPath);
    /** Reads the definitions from the text of the named file. The root's
        children "sun" (named by the first attribute, one key frame per
        child: the time as its first attribute, the ambient and the sun
        colour as its first two child elements, "r", "g", "b" default 0 and
        "a" default 1, each within 0 to 1) and "clouds" ("name", "texture",
        "speed" and "textureWorldSize") are read; other children are passed
        over. A name given twice keeps its first definition. */
    void loadFromText(const std::string& text, const std::string& file);

    /// The animation of that name; one the definitions lack is an assertion.
    const SunColorAnimation* getSunColorAnimation(const std::string& name) const;
    /// The settings of that name; one the definitions lack is an assertion.
    const CloudsInfo* getCloudsInfo(const std::string& name) const;
    bool hasSunColorAnimation(const std::string& name) const { return mSunColorAnimMap.count(name) > 0; }
    bool hasCloudsInfo(const std::string& name) const { return mCloudsInfoMap.count(name) > 0; }
    const std::map<std::string, std::unique_ptr<SunColorAnimation>>& getSunColorAnimations() const
    {
        return mSunColorAnimMap;
    }
    const std::map<std::string, std::unique_ptr<CloudsInfo>>& getCloudsInfos() const { return mCloudsInfoMap; }

private:
    std::map<std::string, std::unique_ptr<SunColorAnimation>> mSunColorAnimMap; ///< by name
    std::map<std::string, std::unique_ptr<CloudsInfo>> mCloudsInfoMap;          ///< by name
};

/** The camera and the pointer the rain follows, as the game interface
    knows them. Main thread only. */
class WeatherViewpoint
{
public:
    virtual Ogre::Vector3 getCameraPosition() const = 0;
    virtual Ogre::Quaternion getCameraOrientation() const = 0;
    /// The point of the terrain under the mouse pointer.
    virtual Ogre::Vector3 getPointerTerrainPoint() = 0;

protected:
    ~WeatherViewpoint() = default; ///< never deleted through this interface
};

/** The running scenario as the environment reads it: the clock of the
    running season, the season, its weather, and the viewpoint of the game
    interface. The scenario state implements it. Main thread only. */
class EnvironmentScenario
{
public:
    /// Seconds of scenario time in the running season.
    virtual float getClock() const = 0;
    /// 0 spring, 1 summer.
    virtual int getSeason() const = 0;
    /// The running summer's weather (1 sunny, 2 cloudy, 3 rainy), 0 in spring.
    virtual int getSeasonWeather() const = 0;
    /// The camera and pointer of the game interface, or null while there is none.
    virtual WeatherViewpoint* getWeatherViewpoint() const = 0;

protected:
    ~EnvironmentScenario() = default; ///< never deleted through this interface
};

/** The sun of the farm scene: the light "light_sun" on its node follows the
    day animation "light_sunday" stretched over the running season, and its
    colour and the scene's ambient light follow the chosen colour animation.
    Does nothing until initialised on a loaded farm scene. Owned by the
    environment; the engine objects belong to the scene. */
class Sun
{
public:
    /// Scenario seconds over which the day animation runs once.
    static const float kSeasonClock;

    Sun(const EnvironmentScenario* scenario, const EnvironmentDefinitions* definitions);
    Sun(const Sun&) = delete;
    Sun& operator=(const Sun&) = delete;

    /** Finds the sun's node, light and day animation in the host's scene and
        enables the animation; a farm scene without them throws
        QOR::Exception naming the missing object. */
    void init();
    /// Takes the colour animation and starts from its first key.
    void setColorAnimation(const SunColorAnimation* animation);
    /// Moves the sun to the scenario clock and colours the light.
    void update();

    const SunColorAnimation* getColorAnimation() const { return mpColorAnimation; }
    int getKeyIndex() const { return mKeyIndex; }
    Ogre::Light* getLight() const { return mpLight; }

private:
    const EnvironmentScenario* mScenario;
    const EnvironmentDefinitions* mDefinitions;
    Ogre::SceneNode* mpNode = nullptr;                   ///< "light_sun", the scene's
    Ogre::AnimationState* mpDayAnimation = nullptr;      ///< "light_sunday", the scene's
    Ogre::Light* mpLight = nullptr;                      ///< "light_sun", the scene's
    Ogre::SceneManager* mpScene = nullptr;               ///< where the ambient light is set
    const SunColorAnimation* mpColorAnimation = nullptr; ///< the definitions'; null until chosen
    int mKeyIndex = 0;
};

/** The shadows of clouds drifting over the ground. Off until enabled; the
    settings are chosen by name. Owned by the environment. */
class CloudsShadows
{
public:
    virtual ~CloudsShadows() = default;
    void setEnabled(bool enabled);
    void setCloudsName(const std::string& name);
    bool isEnabled() const { return mEnabled; }
    const std::string& getCloudsName() const { return mCloudsName; }

    virtual void onEnabledChanged() = 0;
    /// Takes the settings of the clouds name.
    virtual void applySettings() = 0;
    virtual void update(float dt) = 0;
    /// Forgets what the settings reached, so that the next ones reach everything again.
    virtual void reset() = 0;

protected:
    bool mEnabled = false;
    std::string mCloudsName;
};

/** Cloud shadows drawn by the terrain's vertex program: the "cloud" texture
    unit of every material drawn with "Terrain/VP" (the terrain's and those
    of the entities standing directly on the tiles; made when the first pass
    has none) takes the clouds' texture, and the program's constant "cloudparams" gets the scroll offset
    and the texture's world size every frame. A material keeps the texture
    it got until the next reset. */
class ShaderCloudsShadow : public CloudsShadows
{
public:
    static const char* const kProgramName;  ///< "Terrain/VP"
    static const char* const kConstantName; ///< "cloudparams"
    static const char* const kTextureUnit;  ///< "cloud"

    ShaderCloudsShadow(const EnvironmentDefinitions* definitions, Terrain* terrain);

    void onEnabledChanged() override {}
    void applySettings() override;
    void update(float dt) override;
    void reset() override;

    const CloudsInfo* getSettings() const { return mpSettings; }
    float getSpeed() const { return mSpeed; }
    float getWorldSize() const { return mWorldSize; }
    const Ogre::Vector2& getDirection() const { return mDirection; }
    const Ogre::Vector2& getOffset() const { return mOffset; }
    const std::vector<Ogre::GpuProgramParametersSharedPtr>& getParameterSets() const { return mParameterSets; }
    const std::map<std::string, Ogre::MaterialPtr>& getMaterials() const { return mMaterials; }

private:
    void collectEntity(Ogre::Entity* entity);
    void collectMaterial(const Ogre::MaterialPtr& material);

    Terrain* mTerrain;
    const EnvironmentDefinitions* mDefinitions;
    const CloudsInfo* mpSettings = nullptr; ///< the definitions'; null until applied
    float mSpeed = 1.0f;
    float mWorldSize = 50.0f;
    Ogre::Vector2 mDirection = Ogre::Vector2::ZERO;
    Ogre::Vector2 mOffset = Ogre::Vector2::ZERO;
    std::vector<Ogre::GpuProgramParametersSharedPtr> mParameterSets; ///< of the collected "Terrain/VP" passes
    std::map<std::string, Ogre::MaterialPtr> mMaterials;             ///< looked at once until the next reset
};

/** The rain of a rainy summer: the effect "rain" kept just ahead of the
    camera and "rain_ground" on the ground under the pointer. Its effects
    belong to the effect manager, which may delete every effect at a season
    start; the follower then forgets them. Owned by the environment. */
class WeatherFollower
{
public:
    /// How far ahead of the camera the rain falls.
    static const float kFrontDistance;
    /// How fast the rain catches up with the camera: the share of the way per second.
    static const float kFollowRate;
    /// The ground effect's height above the terrain point.
    static const float kGroundLift;

    explicit WeatherFollower(const EnvironmentScenario* scenario);
    /// Stops and lets go of the rain effects that still live.
    ~WeatherFollower();
    WeatherFollower(const WeatherFollower&) = delete;
    WeatherFollower& operator=(const WeatherFollower&) = delete;

    /** New rain effects, started when the season rains and stopped when it
        does not; effects of an earlier call that still live are stopped and
        released. The effect templates must exist. */
    void setWeather();
    /// While it rains: false pauses and hides the rain, true resumes and shows it.
    void pause(bool active);
    void update(float dt);

    bool isRaining() const { return mRaining; }
    Effect* getRainEffect() const { return mRain.get(); }
    Effect* getGroundEffect() const { return mGround.get(); }
    const Ogre::Vector3& getPosition() const { return mPosition; }
    /// 13 units straight ahead of the camera; the kept position without a viewpoint.
    Ogre::Vector3 getFrontPoint() const;

private:
    const EnvironmentScenario* mScenario;
    HeldEffect mRain;   ///< "rain", forgotten when the manager deletes it
    HeldEffect mGround; ///< "rain_ground", likewise
    Ogre::Vector3 mPosition = Ogre::Vector3::ZERO;
    bool mRaining = false;
};

/** The farm's sky: the sun, the cloud shadows and the rain. Made with the
    farm from its environment definitions, its scenario state and its
    terrain, which all outlive it; updated once a frame while the scenario
    runs. Main thread only. */
class Environment
{
public:
    static const int kSpring = 0;
    static const int kSummer = 1;

    Environment(const EnvironmentDefinitions* definitions, const EnvironmentScenario* scenario, Terrain* terrain);
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    Sun& getSun() { return mSun; }
    CloudsShadows& getCloudsShadows() { return *mpClouds; }
    WeatherFollower& getWeatherFollower() { return mWeather; }

    void setSunAnimation(const std::string& name);
    void setCloudsEnabled(bool enabled) { mpClouds->setEnabled(enabled); }
    void setClouds(const std::string& name) { mpClouds->setCloudsName(name); }
    void resetClouds() { mpClouds->reset(); }
    void setWeather() { mWeather.setWeather(); }
    void pauseWeather(bool active) { mWeather.pause(active); }
    /** The sky of a season that starts, once every effect was deleted: the
        clouds reset, enabled and chosen, the rain and the sun's colours, by
        the season and its weather. */
    void startSeason(int season, int weather);
    /// The sun, then the clouds, then the rain.
    void update(float dt);

private:
    const EnvironmentDefinitions* mDefinitions;
    Sun mSun;
    std::unique_ptr<CloudsShadows> mpClouds;
    WeatherFollower mWeather;
};

} // namespace Game
