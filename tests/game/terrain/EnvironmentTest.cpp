/*
 * Checks how sun animations and cloud settings are read from XML, and how the sun, the cloud
 * shadows and the rain then use them in a headless Ogre scene. Definition tests feed text that a
 * helper completes with the required names, then compare parsed values or the message of the
 * thrown exception. Scene tests share a fixture holding the scene, its host, an effect manager and
 * a scenario double whose clock, season, weather and camera they change before calling update. The
 * sun must be initialised after its light and animation exist, and released rain effects disappear
 * at the effect manager's next update.
 */
#include "game/terrain/Environment.h"

#include "game/design/GameEnums.h"
#include "platform/ParticleSystems.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"
#include "tests/game/present/PresentTestHost.h"
#include "tests/support/OgreTestEnv.h"

#include <gtest/gtest.h>

#include <Ogre.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Game::CloudsInfo;
using Game::Environment;
using Game::EnvironmentDefinitions;
using Game::SunColorAnimation;

/// Every required name with the smallest content; the parts to test come first.
std::string environmentFile(const std::string& extra)
{
    // The extra parts stand before the required ones because the first entry of a name wins: an
    // extra "rainy" with first.dds hides the rainy.dds further down. With the required names
    // always present, a case that expects a fault in its extra part is not answered with a missing
    // name instead.
    return "<environment>" + extra +
           "<sun name='spring'><k t='0'><a/><s/></k></sun>"
           "<sun name='summer_sunny'><k t='0'><a/><s/></k></sun>"
           "<sun name='summer_cloudy'><k t='0'><a/><s/></k></sun>"
           "<clouds name='spring' texture='spring.dds' speed='1' textureWorldSize='10'/>"
           "<clouds name='sunny' texture='sunny.dds' speed='1' textureWorldSize='10'/>"
           "<clouds name='cloudy' texture='cloudy.dds' speed='1' textureWorldSize='10'/>"
           "<clouds name='rainy' texture='rainy.dds' speed='1' textureWorldSize='10'/>"
           "</environment>";
}

std::string deepText(int depth)
{
    // The text is well formed at any depth, since as many elements are closed as were opened, so a
    // refusal can only come from the nesting. A depth of 2 opens two elements, one in the other,
    // and closes both.
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

std::string messageOf(const std::string& text)
{
    // Each call loads into new definitions, so no case sees names left by an earlier one. A text
    // that loads without a fault gives the empty string, in which neither the path nor the fault
    // is found, and so the caller's checks fail for that case. Exceptions of other types pass
    // through.
    try
    {
        EnvironmentDefinitions definitions;
        definitions.loadFromText(text, "env/test.xml");
    }
    catch (const QOR::Exception& e)
    {
        return e.what();
    }
    return "";
}

TEST(EnvironmentDefinitions, ReadsSunsAndCloudsKeepingTheFirstOfAName)
{
    EnvironmentDefinitions definitions;
    // The text holds an unknown element, which is skipped, a second "dawn" with a single key at
    // time 3, and a "rainy" that comes before the required one. If the later "dawn" won, there
    // would be one key frame instead of two; if the later "rainy" won, the texture would be
    // rainy.dds.
    definitions.loadFromText(
        environmentFile("<comment/>"
                        "<sun name='dawn'><k t='0'><a r='0.5'/><s r='1'/></k>"
                        "<k t='12'><a b='0.25' a='0.5'/><s g='1' r='0' b='1' a='0'/></k></sun>"
                        "<sun name='dawn'><k t='3'><a/><s/></k></sun>"
                        "<clouds name='rainy' texture='first.dds' speed='2' textureWorldSize='40'/>"),
        "env/test.xml");

    const SunColorAnimation* dawn = definitions.getSunColorAnimation("dawn");
    // The size is asserted, not just expected, because the lines below index both key frames.
    ASSERT_EQ(dawn->mKeyFrames.size(), 2u);
    EXPECT_EQ(dawn->mName, "dawn");
    EXPECT_EQ(dawn->mKeyFrames[0].time, 0.0f);
    // Channels left out of a colour are 0 and a missing alpha is 1, so r='0.5' alone reads as
    // (0.5, 0, 0, 1).
    EXPECT_EQ(dawn->mKeyFrames[0].ambient, Ogre::ColourValue(0.5f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(dawn->mKeyFrames[0].sun, Ogre::ColourValue(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(dawn->mKeyFrames[1].time, 12.0f);
    // Inside the ambient element the attribute "a" is the alpha: b='0.25' a='0.5' reads as (0, 0,
    // 0.25, 0.5).
    EXPECT_EQ(dawn->mKeyFrames[1].ambient, Ogre::ColourValue(0.0f, 0.0f, 0.25f, 0.5f));
    EXPECT_EQ(dawn->mKeyFrames[1].sun, Ogre::ColourValue(0.0f, 1.0f, 1.0f, 0.0f));

    const CloudsInfo* rainy = definitions.getCloudsInfo("rainy");
    EXPECT_EQ(rainy->texture, "first.dds");
    EXPECT_EQ(rainy->speed, 2.0f);
    EXPECT_EQ(rainy->textureWorldSize, 40.0f);
    EXPECT_FALSE(definitions.hasSunColorAnimation("comment"));
}

TEST(EnvironmentDefinitions, RefusesBrokenFilesNamingTheFileAndTheFault)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* fault;
    };
    // Faults inside an entry come first, then the two files that lack required names. The file
    // without a required sun also lacks most of the clouds, yet the sun is the one reported, so
    // suns are checked before clouds. Both of these files use another root name than the rest and
    // still get as far as that check. Key times must rise strictly: 5 after 5 is refused.
    const Case cases[] = {
        {"not XML", "<environment><sun name='x'></environment", "env/test.xml"},
        {"no root", "<!-- nothing -->", "no root element"},
        {"too deep", deepText(300), "deeper"},
        {"sun without name", environmentFile("<sun><k t='0'><a/><s/></k></sun>"), "a sun animation without a name"},
        {"sun without keys", environmentFile("<sun name='x'/>"), "has no key frame"},
        {"key without time", environmentFile("<sun name='x'><k><a/><s/></k></sun>"), "without its time"},
        {"time not a number", environmentFile("<sun name='x'><k t='noon'><a/><s/></k></sun>"),
         "\"noon\" is not a number"},
        {"time with text after", environmentFile("<sun name='x'><k t='3h'><a/><s/></k></sun>"), "is not a number"},
        {"time infinite", environmentFile("<sun name='x'><k t='inf'><a/><s/></k></sun>"), "is not a number"},
        {"negative time", environmentFile("<sun name='x'><k t='-1'><a/><s/></k></sun>"), "before time 0"},
        {"times that do not rise", environmentFile("<sun name='x'><k t='5'><a/><s/></k><k t='5'><a/><s/></k></sun>"),
         "does not come after"},
        {"key without sun colour", environmentFile("<sun name='x'><k t='0'><a/></k></sun>"),
         "without its ambient and sun colours"},
        {"colour above 1", environmentFile("<sun name='x'><k t='0'><a/><s g='1.5'/></k></sun>"), "outside 0 to 1"},
        {"colour below 0", environmentFile("<sun name='x'><k t='0'><a a='-0.1'/><s/></k></sun>"), "outside 0 to 1"},
        {"colour not a number", environmentFile("<sun name='x'><k t='0'><a r='red'/><s/></k></sun>"),
         "is not a number"},
        {"clouds without speed", environmentFile("<clouds name='x' texture='t' textureWorldSize='1'/>"),
         "Can't get attribute: speed"},
        {"clouds without texture", environmentFile("<clouds name='x' speed='1' textureWorldSize='1'/>"),
         "Can't get attribute: texture"},
        {"clouds of empty texture", environmentFile("<clouds name='x' texture='' speed='1' textureWorldSize='1'/>"),
         "without a name or a texture"},
        {"clouds of negative speed", environmentFile("<clouds name='x' texture='t' speed='-1' textureWorldSize='1'/>"),
         "negative speed"},
        {"clouds of no size", environmentFile("<clouds name='x' texture='t' speed='1' textureWorldSize='0'/>"),
         "covers no ground"},
        {"a required sun missing", "<e><clouds name='spring' texture='t' speed='1' textureWorldSize='1'/></e>",
         "the sun animation spring is missing"},
        {"required clouds missing",
         "<e><sun name='spring'><k t='0'><a/><s/></k></sun><sun name='summer_sunny'><k t='0'><a/><s/></k></sun>"
         "<sun name='summer_cloudy'><k t='0'><a/><s/></k></sun></e>",
         "the clouds spring are missing"},
    };
    for (const Case& c : cases)
    {
        // The message must hold both the path handed to loadFromText and the words of the fault.
        // The whole message is printed on failure, since a case may well be refused for another
        // reason than the one it was written for.
        const std::string message = messageOf(c.text);
        EXPECT_NE(message.find("env/test.xml"), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.fault), std::string::npos) << c.what << ": " << message;
    }
}

TEST(EnvironmentDefinitions, AFileThatFailsLeavesTheDefinitionsAsTheyWere)
{
    EnvironmentDefinitions definitions;
    definitions.loadFromText(environmentFile("<sun name='kept'><k t='0'><a/><s/></k></sun>"), "env/test.xml");
    // The second file breaks at the time of its own sun, "new". Neither that sun may appear nor
    // "kept" vanish, so a load has to succeed as a whole before it changes the definitions.
    EXPECT_THROW(definitions.loadFromText(environmentFile("<sun name='new'><k t='x'><a/><s/></k></sun>"), "env/b.xml"),
                 QOR::Exception);
    EXPECT_TRUE(definitions.hasSunColorAnimation("kept"));
    EXPECT_FALSE(definitions.hasSunColorAnimation("new"));
}

TEST(EnvironmentDefinitions, AMissingFileIsNotFoundByItsPath)
{
    EnvironmentDefinitions definitions;
    // The path inside the data folder is appended directly to the given text, so the caller
    // supplies the closing slash. The folder is new and empty, which makes the missing file
    // certain.
    const std::string folder = OrvalenTest::makeTempDir("environment") + "/";
    try
    {
        definitions.loadDefinitions(folder);
        // Reached only when nothing was thrown; without it a load that quietly accepts a missing
        // file would pass the test.
        FAIL() << "no file, no definitions";
    }
    catch (const QOR::Exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("File not found: " + folder + "scripts/game/scenarios/environment.xml"),
                  std::string::npos)
            << e.what();
    }
}

TEST(EnvironmentDefinitions, TheBundledFileDefinesWhatTheSeasonsAskFor)
{
    EnvironmentDefinitions definitions;
    definitions.loadDefinitions(OrvalenTest::dataDir() + "/");
    // The names come from the class's own lists, so a name added there is looked for in the
    // bundled file without a change here.
    for (const std::string& name : EnvironmentDefinitions::kRequiredSunAnimations)
        EXPECT_TRUE(definitions.hasSunColorAnimation(name)) << name;
    for (const std::string& name : EnvironmentDefinitions::kRequiredClouds)
        EXPECT_TRUE(definitions.hasCloudsInfo(name)) << name;
}

TEST(SunColorAnimation, FindsTheKeyThatStartsTheSpanOfATime)
{
    SunColorAnimation animation;
    for (float time : {2.0f, 12.0f, 24.0f})
    {
        Game::SunColorKeyFrame key;
        key.time = time;
        animation.mKeyFrames.push_back(key);
    }
    // The result is the last key whose time is not after the given one: 11.9 still belongs to key
    // 0 and 12 starts key 1. Times before the first key, such as 0 with a first key at 2, give key
    // 0 as well, and times past the end stay on the last key.
    const std::pair<float, int> cases[] = {{0.0f, 0},  {2.0f, 0},  {11.9f, 0}, {12.0f, 1},
                                           {23.9f, 1}, {24.0f, 2}, {30.0f, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(animation.findKeyFrame(c.first), c.second) << c.first;
}

/** The environment's view of the scenario and the interface: a clock, a
    season and its weather, and a camera and pointer the test moves. */
class SkyScenario : public Game::EnvironmentScenario, public Game::WeatherViewpoint
{
public:
    float getClock() const override { return clock; }
    int getSeason() const override { return season; }
    int getSeasonWeather() const override { return weather; }
    Game::WeatherViewpoint* getWeatherViewpoint() const override
    {
        // The getter is const, but the viewpoint it hands out must be changeable because
        // getPointerTerrainPoint is not const; hence the cast. Null stands for a scenario without
        // a view, which the rain has to cope with.
        return withView ? const_cast<SkyScenario*>(this) : nullptr;
    }
    Ogre::Vector3 getCameraPosition() const override { return camera; }
    Ogre::Quaternion getCameraOrientation() const override { return orientation; }
    Ogre::Vector3 getPointerTerrainPoint() override { return pointer; }

    float clock = 0.0f;
    int season = 0;
    int weather = 0;
    bool withView = true;
    // With the identity orientation the camera looks along -z, so a point 13 ahead of this default
    // is (10, 20, 17).
    Ogre::Vector3 camera = Ogre::Vector3(10.0f, 20.0f, 30.0f);
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Vector3 pointer = Ogre::Vector3(5.0f, 1.0f, 6.0f);
};

/// A headless scene with the farm scene's sun, effects of rain without sound, and the definitions of a test file.
class SkyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The particle templates come before the effects that name them, and the scene before the
        // host that is built on it. The weather follower is given just the scenario, yet its
        // effects are counted in this manager, so the manager has to exist before any rain is set.
        OrvalenTest::loadBundledParticles();
        mScene = OrvalenTest::createTestScene();
        mHost.reset(new OrvalenTest::PresentTestHost(mScene));
        const std::string folder = OrvalenTest::makeTempDir("sky");
        {
            // The inner block closes the stream, which writes the file out before loadTemplates
            // opens it.
            std::ofstream out(folder + "/effects.xml");
            out << "<effects><e name='rain'><p>Effects/Rain</p><s/><o x='0' y='0' z='0'/></e>"
                   "<e name='rain_ground'><p>Effects/RainGround</p><s/><o x='0' y='0' z='0'/></e></effects>";
        }
        mEffects.reset(new Game::EffectManager);
        mEffects->loadTemplates(folder + "/effects.xml");
        // "day" goes from black at 0 to white at 12 and back to black at 24, so its expected greys
        // are easy to work out. "still" has a single key at 6, with no second key to blend
        // towards. "fast" moves at speed 2 to tell it from the required clouds, which move at 1.
        mDefinitions.loadFromText(
            environmentFile("<sun name='day'><k t='0'><a/><s/></k><k t='12'><a r='1' g='1' b='1'/>"
                            "<s r='1' g='1' b='1'/></k><k t='24'><a/><s/></k></sun>"
                            "<sun name='still'><k t='6'><a/><s r='0.25' g='0.5' b='0.75'/></k></sun>"
                            "<clouds name='fast' texture='fast.dds' speed='2' textureWorldSize='30'/>"),
            "env/test.xml");
    }
    void TearDown() override
    {
        // Taken down in the opposite order of SetUp: the effects have nodes and particles in the
        // scene, so they go before the host, and the scenes go last.
        mEffects.reset();
        mHost.reset();
        OrvalenTest::clearScenes();
    }

    /// The farm scene's sun: its node, its light and a day animation of 24 units.
    void addSunToScene()
    {
        // The names matter: the sun finds its objects by them, and the refusal of a scene without
        // a sun mentions "light_sun".
        Ogre::SceneNode* node = mScene->getRootSceneNode()->createChildSceneNode("light_sun");
        Ogre::Light* light = mScene->createLight("light_sun");
        light->setType(Ogre::Light::LT_DIRECTIONAL);
        node->attachObject(light);
        Ogre::Animation* day = mScene->createAnimation("light_sunday", 24.0f);
        Ogre::NodeAnimationTrack* track = day->createNodeTrack(0, node);
        track->createNodeKeyFrame(0.0f);
        track->createNodeKeyFrame(24.0f)->setRotation(Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Z));
        // Ogre wraps the time of a looping state and clamps that of a state that does not loop.
        // With looping on, the end of the day at 24 would become 0 again.
        mScene->createAnimationState("light_sunday")->setLoop(false);
    }

    Ogre::SceneManager* mScene = nullptr;
    std::unique_ptr<OrvalenTest::PresentTestHost> mHost;
    std::unique_ptr<Game::EffectManager> mEffects;
    // Tests pass pointers to the definitions and the scenario to objects local to the test body,
    // which the fixture outlives.
    EnvironmentDefinitions mDefinitions;
    SkyScenario mScenario;
};

TEST_F(SkyTest, TheSunRunsItsDayOverTheSeasonAndStopsAtItsEnd)
{
    addSunToScene();
    // No terrain is passed, so there are no ground materials for the clouds to collect; the sun
    // needs none.
    Environment environment(&mDefinitions, &mScenario, nullptr);
    environment.getSun().init();
    Ogre::AnimationState* day = mScene->getAnimationState("light_sunday");
    EXPECT_TRUE(day->getEnabled());
    // A season of 550 clock units is spread over the 24 units of the animation. Clock 275 gives
    // 275 * 24 / 550 = 12; clock 700 would give about 30.5 and is held at 24.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {275.0f, 12.0f}, {550.0f, 24.0f}, {700.0f, 24.0f}};
    for (const auto& c : cases)
    {
        mScenario.clock = c.first;
        // The frame time is 0 and the sun moves all the same, because its position comes from the
        // scenario's clock and not from adding up frames.
        environment.update(0.0f);
        EXPECT_FLOAT_EQ(day->getTimePosition(), c.second) << "clock " << c.first;
    }
}

TEST_F(SkyTest, TheSunsColoursFollowTheKeysBetweenThem)
{
    addSunToScene();
    Environment environment(&mDefinitions, &mScenario, nullptr);
    environment.getSun().init();
    environment.setSunAnimation("day");
    Ogre::Light* light = mScene->getLight("light_sun");
    // A colour the animation would not produce, so that the ambient value checked below must have
    // been written by the update.
    mScene->setAmbientLight(Ogre::ColourValue(0.1f, 0.2f, 0.3f));

    mScenario.clock = 137.5f; // animation time 6, half way to the white key
    environment.update(0.04f);
    EXPECT_EQ(light->getDiffuseColour(), Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(mScene->getAmbientLight(), Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1.0f));

    // 530 * 24 / 550 is about 23.1, still in the span from key 1 to key 2, so the ambient light is
    // written here for the last time. At 560 the last key is reached, with no following key to
    // blend with: the light takes that key's colour and the ambient value of this frame remains.
    mScenario.clock = 530.0f;
    environment.update(0.04f);
    const Ogre::ColourValue lastAmbient = mScene->getAmbientLight();
    mScenario.clock = 560.0f; // at the last key the light is black, the ambient light stays
    environment.update(0.04f);
    EXPECT_EQ(light->getDiffuseColour(), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(mScene->getAmbientLight(), lastAmbient);
    EXPECT_EQ(environment.getSun().getKeyIndex(), 2);

    // A new season starts again from the first key.
    environment.setSunAnimation("day");
    mScenario.clock = 0.0f;
    environment.update(0.04f);
    EXPECT_EQ(light->getDiffuseColour(), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(environment.getSun().getKeyIndex(), 0);
}

TEST_F(SkyTest, ASunOfOneKeyTakesItsColourAndLeavesTheAmbientLight)
{
    addSunToScene();
    Environment environment(&mDefinitions, &mScenario, nullptr);
    environment.getSun().init();
    environment.setSunAnimation("still");
    const Ogre::ColourValue ambient(0.1f, 0.2f, 0.3f);
    mScene->setAmbientLight(ambient);
    // Clock 0 lies before the key at 6 and clock 300, about 13.1 in animation time, after it. Key
    // 0 is the answer to both and also the last key, so the light gets its colour and the ambient
    // light is left alone, as at the end of a longer animation.
    for (float clock : {0.0f, 300.0f})
    {
        mScenario.clock = clock;
        environment.update(0.04f);
        EXPECT_EQ(mScene->getLight("light_sun")->getDiffuseColour(), Ogre::ColourValue(0.25f, 0.5f, 0.75f, 1.0f));
        EXPECT_EQ(mScene->getAmbientLight(), ambient);
    }
}

TEST_F(SkyTest, AFarmSceneWithoutTheSunIsRefusedByName)
{
    Environment environment(&mDefinitions, &mScenario, nullptr);
    try
    {
        environment.getSun().init();
        FAIL() << "no sun in the scene";
    }
    catch (const QOR::Exception& e)
    {
        EXPECT_NE(std::string(e.what()).find("light_sun"), std::string::npos) << e.what();
    }
    // Without its scene objects the sun stands still and touches nothing.
    environment.setSunAnimation("day");
    // An exception here would fail the test: after a refused init, choosing an animation and
    // updating must still work without a light.
    environment.update(0.04f);
}

TEST_F(SkyTest, CloudsDriftBySpeedAlongTheirDirectionWhileEnabled)
{
    // Without a terrain there are no shader parameters to write, which leaves the movement itself
    // to be tested.
    Game::ShaderCloudsShadow clouds(&mDefinitions, nullptr);
    clouds.setCloudsName("fast");
    EXPECT_EQ(clouds.getSpeed(), 2.0f);
    EXPECT_EQ(clouds.getWorldSize(), 30.0f);
    EXPECT_NEAR(clouds.getDirection().length(), 1.0f, 1e-5f);

    clouds.update(0.5f);
    EXPECT_EQ(clouds.getOffset(), Ogre::Vector2::ZERO) << "disabled clouds stand still";
    clouds.setEnabled(true);
    clouds.update(0.5f);
    // Half a second at speed 2 is a way of 1. The length alone would allow any heading; a length
    // of 1 together with a dot product of 1 with the unit direction means the offset lies exactly
    // along it.
    EXPECT_NEAR(clouds.getOffset().length(), 1.0f, 1e-5f);
    EXPECT_NEAR(clouds.getOffset().dotProduct(clouds.getDirection()), 1.0f, 1e-5f);

    // Other settings without a reset change speed and size; the reset brings the offset back.
    clouds.setCloudsName("sunny");
    EXPECT_EQ(clouds.getSpeed(), 1.0f);
    EXPECT_EQ(clouds.getWorldSize(), 10.0f);
    EXPECT_EQ(clouds.getSettings()->texture, "sunny.dds");
    clouds.reset();
    EXPECT_EQ(clouds.getOffset(), Ogre::Vector2::ZERO);
}

TEST_F(SkyTest, EachSeasonChoosesItsCloudsSunAndRain)
{
    addSunToScene();
    Environment environment(&mDefinitions, &mScenario, nullptr);
    environment.getSun().init();
    struct Case
    {
        int season;
        int weather;
        const char* clouds;
        const char* sun;
        bool raining;
    };
    // Season 0 takes the spring settings. In season 1 the weather decides, but not one for one:
    // cloudy weather changes the clouds and keeps the sunny sun, and only rain brings the
    // "summer_cloudy" sun.
    const Case cases[] = {
        {0, 0, "spring", "spring", false},
        {1, Game::W_SUNNY, "sunny", "summer_sunny", false},
        {1, Game::W_CLOUDY, "cloudy", "summer_sunny", false},
        {1, Game::W_RAINY, "rainy", "summer_cloudy", true},
    };
    for (const Case& c : cases)
    {
        // Clears the effects of the previous round first, the order in which a season start goes.
        mEffects->destroyAllEffects();
        // Season and weather are set twice because they are read in two ways: startSeason gets
        // them as arguments, while the weather follower asks the scenario.
        mScenario.season = c.season;
        mScenario.weather = c.weather;
        environment.startSeason(c.season, c.weather);
        EXPECT_TRUE(environment.getCloudsShadows().isEnabled()) << c.clouds;
        EXPECT_EQ(environment.getCloudsShadows().getCloudsName(), c.clouds);
        EXPECT_EQ(environment.getSun().getColorAnimation(), mDefinitions.getSunColorAnimation(c.sun)) << c.clouds;
        EXPECT_EQ(environment.getWeatherFollower().isRaining(), c.raining) << c.clouds;
        // The rain effects exist in dry weather too and merely do not emit, so "no rain" must be
        // tested by the emission and not by a null pointer.
        ASSERT_NE(environment.getWeatherFollower().getRainEffect(), nullptr) << c.clouds;
        EXPECT_EQ(environment.getWeatherFollower().getRainEffect()->getParticleSystem()->isEmitting(), c.raining)
            << c.clouds;
    }
}

/// The effect's particles, emitting or not, and whether they show.
bool particlesShow(const Game::Effect* effect)
{
    // Showing and emitting are separate: a stopped system can still be visible, as the dry seasons
    // below expect, while a paused rain is hidden.
    return effect->getParticleSystem()->getOgreSystem()->isVisible();
}

TEST_F(SkyTest, RainFollowsTheCameraAndThePointer)
{
    mScenario.season = 1;
    mScenario.weather = Game::W_RAINY;
    Game::WeatherFollower rain(&mScenario);
    rain.setWeather();
    ASSERT_TRUE(rain.isRaining());
    Game::Effect* falling = rain.getRainEffect();
    Game::Effect* ground = rain.getGroundEffect();
    EXPECT_TRUE(falling->getParticleSystem()->isEmitting());
    EXPECT_TRUE(ground->getParticleSystem()->isEmitting());
    // In local space the drops already in the air move along with the node, so the rain stays
    // around the view when the camera moves.
    EXPECT_TRUE(falling->getParticleSystem()->getOgreSystem()->getKeepParticlesInLocalSpace());
    EXPECT_TRUE(ground->getParticleSystem()->getOgreSystem()->getKeepParticlesInLocalSpace());
    const Ogre::Vector3 front(10.0f, 20.0f, 17.0f); // 13 ahead of the camera, which looks along -z
    // Setting the weather puts the rain in front of the camera at once; only later moves are
    // eased.
    EXPECT_EQ(rain.getPosition(), front);

    // The camera moves on: a frame of 0.1 s covers half the way, one of 0.2 s or more all of it.
    mScenario.camera = Ogre::Vector3(30.0f, 20.0f, 30.0f);
    mScenario.orientation = Ogre::Quaternion(Ogre::Degree(90), Ogre::Vector3::UNIT_Y); // looks along -x
    const Ogre::Vector3 newFront(17.0f, 20.0f, 30.0f);
    rain.update(0.1f);
    // The share of the way is the frame time divided by 0.2: 0.1 s gives one half, so the rain
    // stands midway between the two points, at (13.5, 20, 23.5).
    EXPECT_TRUE(rain.getPosition().positionEquals((front + newFront) * 0.5f, 1e-4f)) << rain.getPosition();
    EXPECT_TRUE(falling->getNode()->getPosition().positionEquals(rain.getPosition(), 1e-4f));
    // The ground effect goes to the pointer's terrain point, raised by 0.5: height 1 becomes 1.5.
    EXPECT_TRUE(ground->getNode()->getPosition().positionEquals(Ogre::Vector3(5.0f, 1.5f, 6.0f), 1e-4f));
    // 0.25 s would be 1.25 times the way. The share is capped at 1, otherwise x would run past 17
    // to 17.875.
    rain.update(0.25f);
    EXPECT_TRUE(rain.getPosition().positionEquals(newFront, 1e-4f)) << rain.getPosition();

    // The plan tool pauses and hides the rain, and lets it go on again.
    rain.pause(false);
    // The argument of pause says whether the rain is to go on, so false is the call that pauses.
    EXPECT_TRUE(falling->getParticleSystem()->isPaused());
    EXPECT_FALSE(particlesShow(falling));
    EXPECT_FALSE(particlesShow(ground));
    rain.pause(true);
    EXPECT_FALSE(falling->getParticleSystem()->isPaused());
    EXPECT_TRUE(particlesShow(falling));
    EXPECT_TRUE(particlesShow(ground));
}

TEST_F(SkyTest, WithoutRainTheEffectsStandStoppedAndStill)
{
    for (const auto& season :
         {std::make_pair(0, 0), std::make_pair(1, int(Game::W_SUNNY)), std::make_pair(1, int(Game::W_CLOUDY))})
    {
        mEffects->destroyAllEffects();
        mScenario.season = season.first;
        mScenario.weather = season.second;
        Game::WeatherFollower rain(&mScenario);
        rain.setWeather();
        EXPECT_FALSE(rain.isRaining());
        ASSERT_NE(rain.getRainEffect(), nullptr);
        EXPECT_FALSE(rain.getRainEffect()->getParticleSystem()->isEmitting());
        EXPECT_FALSE(rain.getGroundEffect()->getParticleSystem()->isEmitting());
        const Ogre::Vector3 before = rain.getRainEffect()->getNode()->getPosition();
        // One second is far more than the 0.2 s in which falling rain reaches its target, so a dry
        // effect that followed the camera would have its full step here.
        rain.update(1.0f);
        EXPECT_EQ(rain.getRainEffect()->getNode()->getPosition(), before);
        rain.pause(false);
        // Pausing passes over dry effects: they are neither paused nor hidden.
        EXPECT_FALSE(rain.getRainEffect()->getParticleSystem()->isPaused());
        EXPECT_TRUE(particlesShow(rain.getRainEffect()));
    }
}

TEST_F(SkyTest, RainForgetsItsEffectsWhenASeasonStartDeletesEveryEffect)
{
    mScenario.season = 1;
    mScenario.weather = Game::W_RAINY;
    Game::WeatherFollower rain(&mScenario);
    rain.setWeather();
    // One effect falls in front of the camera and one plays on the ground.
    EXPECT_EQ(mEffects->getEffectCount(), 2u);

    // The next season start deletes every effect before the rain is set again.
    mEffects->destroyAllEffects();
    EXPECT_EQ(rain.getRainEffect(), nullptr);
    EXPECT_EQ(rain.getGroundEffect(), nullptr);
    // With both effects gone, pausing, resuming and updating must do nothing rather than reach for
    // deleted objects.
    rain.pause(false);
    rain.pause(true);
    rain.update(0.1f);
    rain.setWeather();
    EXPECT_EQ(mEffects->getEffectCount(), 2u);
    EXPECT_TRUE(rain.getRainEffect()->getParticleSystem()->isEmitting());
}

TEST_F(SkyTest, RainSetAgainLetsItsEarlierEffectsGo)
{
    mScenario.season = 1;
    mScenario.weather = Game::W_RAINY;
    Game::WeatherFollower rain(&mScenario);
    rain.setWeather();
    Game::Effect* first = rain.getRainEffect();
    rain.setWeather();
    // The first effect still exists at this point, so the new one cannot have been given the same
    // address by chance.
    EXPECT_NE(rain.getRainEffect(), first);
    EXPECT_TRUE(first->isReleased());
    EXPECT_FALSE(first->getParticleSystem()->isEmitting());
    // Released effects stay in the manager until it updates. Before this call it holds the old
    // pair and the new one; afterwards the new pair remains.
    mEffects->update(0.0f);
    EXPECT_EQ(mEffects->getEffectCount(), 2u);
}

TEST_F(SkyTest, TheRainGoesWithItsFollower)
{
    mScenario.season = 1;
    mScenario.weather = Game::W_RAINY;
    {
        // The block ends the follower's life, which releases both effects; the manager's update
        // below removes them.
        Game::WeatherFollower rain(&mScenario);
        rain.setWeather();
    }
    mEffects->update(0.0f);
    EXPECT_EQ(mEffects->getEffectCount(), 0u);
}

TEST_F(SkyTest, RainWithoutAViewpointStaysWhereItIs)
{
    mScenario.season = 1;
    mScenario.weather = Game::W_RAINY;
    mScenario.withView = false;
    Game::WeatherFollower rain(&mScenario);
    // Neither setting the weather nor updating may use the missing viewpoint, so the position
    // keeps its starting value of zero.
    rain.setWeather();
    rain.update(0.1f);
    EXPECT_EQ(rain.getPosition(), Ogre::Vector3::ZERO);
}

} // namespace
