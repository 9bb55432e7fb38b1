/*
 * Puts occluded figures through the window's render system, where the GPU programs of the looks
 * load and run. The cases cover both kinds of look going on and coming off, a skinned figure
 * keeping its pose under either, and animated textures handing their frame back. Figures are
 * compared as masks of drawn pixels, so that a change of colour doesn't count but a change of
 * outline does. Setup goes from window to system programs, scene and viewport, and teardown undoes
 * it with the viewport first, because the viewport refers to the scene's camera.
 */
#include "game/present/Occlusion.h"

#include "tests/game/present/OcclusionFixture.h"
#include "tests/support/OgreTestEnv.h"
#include "tests/support/ResourceFolder.h"

#include <gtest/gtest.h>

#include <Ogre.h>

#include <algorithm>
#include <vector>

using Game::Occludee;
using Game::OcclusionManager;
using OcclusionTest::TestOccludee;
using OcclusionTest::TestOwner;

namespace
{

/// The window's engine with the bundled system programs, the occlusion scene and a viewport on its camera.
class OcclusionWindow : public OcclusionTest::OcclusionScene
{
protected:
    void SetUp() override
    {
        Ogre::RenderWindow& window = OrvalenTest::ogreWindow();
        OrvalenTest::useSystemGroup();
        setUpScene();
        // Needs the camera that setUpScene has just created.
        window.addViewport(mpCamera);
    }
    void TearDown() override
    {
        // The viewport has to go before the base class clears the scene and its camera with it.
        OrvalenTest::ogreWindow().removeAllViewports();
        OcclusionScene::TearDown();
        // Each case reads the programs afresh: some check which programs a look loads.
        OrvalenTest::releaseSystemGroup();
    }

    /// The four floats of the rim colour in the clone's rim pass.
    static Ogre::ColourValue rimColour(const Ogre::MaterialPtr& clone)
    {
        Ogre::GpuProgramParametersSharedPtr params = clone->getTechnique(0)->getPass(0)->getFragmentProgramParameters();
        // A named constant is found through its physical index, its place in the parameters' float
        // buffer; the four components lie one after another from there. Pass 0 must be the rim
        // pass, so this is for clones of the rim kind only.
        const float* value = params->getFloatPointer(params->getConstantDefinition("rimcolor").physicalIndex);
        return Ogre::ColourValue(value[0], value[1], value[2], value[3]);
    }

    /// Draws a frame; true for every pixel of it that is not the black background.
    static std::vector<bool> silhouette()
    {
        Ogre::RenderWindow& window = OrvalenTest::ogreWindow();
        const Ogre::Image image = OrvalenTest::renderWindowImage(window);
        std::vector<bool> drawn;
        for (size_t y = 0; y < window.getHeight(); ++y)
        {
            for (size_t x = 0; x < window.getWidth(); ++x)
            {
                const Ogre::ColourValue pixel = image.getColourAt(x, y, 0);
                // The brightest channel decides. In 8-bit steps, 5 of 255 is about 0.0196 and
                // still background, while 6 is about 0.0235 and drawn.
                drawn.push_back(std::max({pixel.r, pixel.g, pixel.b}) > 0.02f);
            }
        }
        return drawn;
    }

    // Counts the pixels drawn in one mask and not in the other. Only the common length is
    // compared, so both masks should come from a window of the same size: {1, 0, 1} against {1, 1,
    // 1} gives 1.
    static size_t differences(const std::vector<bool>& a, const std::vector<bool>& b)
    {
        size_t count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            count += a[i] != b[i] ? 1 : 0;
        return count;
    }
};

TEST_F(OcclusionWindow, BehindTheWallAFigureWearsItsLookAndLosesItWhenItComesOut)
{
    // The order matters: the translucent row expects the rim programs not to be loaded yet, which
    // would fail once the rim row had drawn with them.
    const int kinds[] = {Occludee::OK_TRANSLUCENT, Occludee::OK_RIM};
    mpManager->setCamera(mpCamera);
    mpManager->addOccluder(&mWall);
    for (int kind : kinds)
    {
        SCOPED_TRACE(kind);
        // Both rows build in one scene, so the kind in the name keeps their materials, meshes and
        // entities apart.
        const std::string name = named("Cloth") + std::to_string(kind);
        makeMaterial(name, Ogre::ColourValue(0.2f, 0.3f, 0.8f, 1.0f));
        makeMaterial("SimpleShadow", Ogre::ColourValue::Black);
        TestOccludee occludee;
        TestOwner owner;
        occludee.entities.push_back(makeEntity(name, {name, "SimpleShadow"}, kBehind));
        occludee.standAt(kBehind + Ogre::Vector3(0, 0.9f, 0));
        mpManager->addOccludee(&occludee, kind, &owner);

        mpManager->update(0.0f, true);
        ASSERT_TRUE(occludee.isOccluded());
        ASSERT_EQ(occludee.getClonedMaterials().size(), 1u);
        const Ogre::MaterialPtr clone = occludee.getClonedMaterials()[0];
        const std::string cloneName = clone->getName();
        // "_OMclone_" has 9 characters, so this compares the prefix and the original name and
        // leaves the serial after them open.
        EXPECT_EQ(cloneName.compare(0, 9 + name.size(), "_OMclone_" + name), 0) << cloneName;
        Ogre::Entity* entity = occludee.entities[0];
        EXPECT_EQ(entity->getSubEntity(0)->getMaterial(), clone);
        EXPECT_EQ(entity->getSubEntity(1)->getMaterialName(), "SimpleShadow");
        EXPECT_EQ(entity->getRenderQueueGroup(), Occludee::kOccludedQueueGroup);
        Ogre::Technique* technique = clone->getTechnique(0);
        if (kind == Occludee::OK_RIM)
        {
            // The rim is drawn first, and only where something covers the figure.
            ASSERT_EQ(technique->getNumPasses(), 2u);
            // A greater-or-equal depth test passes where something nearer, or equally near, has
            // already been drawn. Since the rim writes no depth, the figure's own pass after it
            // still tests against the depth of the scene.
            const Ogre::Pass* rim = technique->getPass(0);
            EXPECT_EQ(rim->getName(), "rim");
            EXPECT_EQ(rim->getVertexProgramName(), "RimLightingVP");
            EXPECT_EQ(rim->getFragmentProgramName(), "RimLightingFP");
            EXPECT_TRUE(rim->getDepthCheckEnabled());
            EXPECT_FALSE(rim->getDepthWriteEnabled());
            EXPECT_EQ(rim->getDepthFunction(), Ogre::CMPF_GREATER_EQUAL);
            EXPECT_EQ(rim->getSourceBlendFactor(), Ogre::SBF_SOURCE_ALPHA);
            EXPECT_EQ(rim->getDestBlendFactor(), Ogre::SBF_ONE_MINUS_SOURCE_ALPHA);
            EXPECT_EQ(technique->getPass(1)->getDiffuse(), Ogre::ColourValue(0.2f, 0.3f, 0.8f, 1.0f));

            // The next test colours the rim by what the player asks of the owner meanwhile.
            mpManager->update(0.0f, true);
            EXPECT_EQ(rimColour(clone), OcclusionManager::kRimColour);
            // The manager reads this wish through isHighlightWanted at its next test. The journal
            // checked at the end shows that the rim changes colour without any highlight call to
            // the owner.
            owner.wanted = true;
            mpManager->update(0.0f, true);
            EXPECT_EQ(rimColour(clone), OcclusionManager::kWantedRimColour);
        }
        else
        {
            ASSERT_EQ(technique->getNumPasses(), 1u);
            EXPECT_EQ(clone->getBestTechnique()->getPass(0)->getDiffuse(), Occludee::kOccludedColour);
            EXPECT_FALSE(technique->getPass(0)->getDepthCheckEnabled());
        }
        // Drawing puts the clone to use on the render system; the program checks below rely on
        // this frame having been drawn.
        EXPECT_NO_THROW(Ogre::Root::getSingleton().renderOneFrame());
        for (const char* program : {"RimLightingVP", "RimLightingFP"})
        {
            Ogre::GpuProgramPtr used = Ogre::GpuProgramManager::getSingleton().getByName(program, "System");
            ASSERT_TRUE(used) << program;
            EXPECT_EQ(used->isLoaded(), kind == Occludee::OK_RIM) << program;
            EXPECT_FALSE(used->hasCompileError()) << program;
        }

        entity->getParentSceneNode()->setPosition(kBeside);
        occludee.standAt(kBeside + Ogre::Vector3(0, 0.9f, 0));
        mpManager->update(0.0f, true);
        EXPECT_FALSE(occludee.isOccluded());
        EXPECT_EQ(entity->getSubEntity(0)->getMaterialName(), name);
        EXPECT_EQ(entity->getRenderQueueGroup(), 50);
        // Looks in the material manager's register, so the pointer this row still holds to the
        // clone doesn't matter.
        EXPECT_FALSE(materialExists(cloneName));
        EXPECT_EQ(owner.journal, (std::vector<std::string>{"highlight off", "lock", "unlock"}));
        EXPECT_NO_THROW(Ogre::Root::getSingleton().renderOneFrame());
        mpManager->removeOccludee(&occludee);
    }
}

/** A generated body posed mid-stride, seen from the side: its vertex program
    skins it on the GPU into the outline the engine's own CPU skinning gives
    it through the material's fallback technique (what a render system
    without programs draws), and neither look of an occluded figure loses
    the skinning or the pose. */
TEST_F(OcclusionWindow, AFigureSkinnedByItsProgramKeepsItsPoseInEveryLook)
{
    OrvalenTest::useGeneratedModels();
    // Parses the default group's scripts only if the body's material isn't there yet, as an
    // earlier case may have done it.
    if (!Ogre::MaterialManager::getSingleton().resourceExists("character_man1"))
        Ogre::ResourceGroupManager::getSingleton().initialiseResourceGroup(Ogre::RGN_DEFAULT);
    mpScene->setAmbientLight(Ogre::ColourValue(0.6f, 0.6f, 0.6f));
    // Narrows the view so that the figure fills it: the camera is about 31.3 from its target, and
    // 5 degrees there cover a height of about 2.7.
    mpCamera->setFOVy(Ogre::Degree(5.0f));
    Ogre::Entity* body = mpScene->createEntity("character_man1.mesh");
    mpScene->getRootSceneNode()
        ->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion(Ogre::Degree(90.0f), Ogre::Vector3::UNIT_Y))
        ->attachObject(body);
    // Taken before the walk is enabled, to prove later that the pose changes the outline at all.
    const std::vector<bool> rest = silhouette();
    Ogre::AnimationState* walk = body->getAnimationState("walk");
    walk->setEnabled(true);
    // Set once and not advanced in this case, so every later picture shows the same moment of the
    // stride.
    walk->setTimePosition(0.5f);
    EXPECT_TRUE(body->isHardwareAnimationEnabled());
    const std::vector<bool> onGpu = silhouette();

    std::vector<Ogre::MaterialPtr> own;
    for (Ogre::SubEntity* part : body->getSubEntities())
    {
        own.push_back(part->getMaterial());
        // Works on a copy, because removing a technique from the material itself would spoil it
        // for the looks tested below. With technique 0 gone, the fallback without a vertex program
        // moves up to index 0, and the engine has to skin on the CPU.
        Ogre::MaterialPtr fallback = part->getMaterial()->clone(named(part->getMaterialName() + "Fallback"));
        ASSERT_EQ(fallback->getNumTechniques(), 2u);
        fallback->removeTechnique(0);
        EXPECT_FALSE(fallback->getTechnique(0)->getPass("main")->hasVertexProgram());
        part->setMaterial(fallback);
    }
    EXPECT_FALSE(body->isHardwareAnimationEnabled());
    const std::vector<bool> onCpu = silhouette();
    for (size_t i = 0; i < own.size(); ++i)
    {
        const Ogre::MaterialPtr fallback = body->getSubEntity(i)->getMaterial();
        // The body's own material goes back on before the copy is removed, and the looks below
        // must clone these originals, not the fallbacks.
        body->getSubEntity(i)->setMaterial(own[i]);
        Ogre::MaterialManager::getSingleton().remove(fallback);
    }
    EXPECT_TRUE(body->isHardwareAnimationEnabled());

    const size_t figurePixels = static_cast<size_t>(std::count(onCpu.begin(), onCpu.end(), true));
    // Keeps the limits below meaningful: above 2000 pixels, a tenth is at least 200 and a fiftieth
    // at least 40. For 5000 pixels the pose must change more than 500, while GPU and CPU may
    // differ in fewer than 100.
    ASSERT_GT(figurePixels, 2000u);
    EXPECT_GT(differences(rest, onCpu), figurePixels / 10);
    EXPECT_LT(differences(onGpu, onCpu), figurePixels / 50);

    mpManager->setCamera(mpCamera);
    for (int kind : {Occludee::OK_TRANSLUCENT, Occludee::OK_RIM})
    {
        SCOPED_TRACE(kind);
        TestOccludee occludee;
        occludee.entities.push_back(body);
        occludee.standAt(Ogre::Vector3(0, 0.9f, 0));
        // The wall comes and goes instead of the figure, which has to stay in place for its
        // outline to be comparable. The wall is only a box with nothing to draw, so it never
        // covers pixels in the picture.
        mpManager->addOccluder(&mWall);
        mpManager->addOccludee(&occludee, kind, nullptr);
        mpManager->update(0.0f, true);
        ASSERT_TRUE(occludee.isOccluded());
        EXPECT_TRUE(body->isHardwareAnimationEnabled());
        if (kind == Occludee::OK_RIM)
        {
            const Ogre::Pass* rim = body->getSubEntity(0)->getMaterial()->getTechnique(0)->getPass(0);
            // A skinned figure needs a rim program that skins as well; the plain one would draw
            // the rim in the rest pose.
            EXPECT_EQ(rim->getVertexProgramName(), "RimLightingSkinnedVP");
        }
        EXPECT_LT(differences(silhouette(), onCpu), figurePixels / 50);
        if (kind == Occludee::OK_RIM)
        {
            const Ogre::GpuProgramPtr rim =
                Ogre::GpuProgramManager::getSingleton().getByName("RimLightingSkinnedVP", "System");
            ASSERT_TRUE(rim);
            EXPECT_TRUE(rim->isLoaded());
            EXPECT_FALSE(rim->hasCompileError());
        }

        mpManager->removeOccluder(&mWall);
        // Gives the body its own materials back, so that the next kind clones those and not this
        // look's clones.
        mpManager->update(0.0f, true);
        EXPECT_FALSE(occludee.isOccluded());
        mpManager->removeOccludee(&occludee);
    }
}

TEST_F(OcclusionWindow, AnimatedTexturesKeepTheFrameTheyReachedWhenAskedTo)
{
    const std::string texture = named("OcclusionIcon");
    // The names follow Ogre's pattern for animated textures: base name, underscore, frame number,
    // extension. Creating the textures by hand means that no image files are needed.
    for (int frame = 0; frame < 4; ++frame)
        Ogre::TextureManager::getSingleton().createManual(texture + "_" + std::to_string(frame) + ".png", "General",
                                                          Ogre::TEX_TYPE_2D, 4, 4, 0, Ogre::PF_BYTE_RGBA);
    struct Case
    {
        int kind;
        bool keep;
        unsigned frame; ///< of the icon's own material afterwards
    };
    const Case cases[] = {
        {Occludee::OK_TRANSLUCENT, false, 0},
        {Occludee::OK_TRANSLUCENT, true, 3},
        // The rim pass in front of the clone's own does not shift the frames.
        {Occludee::OK_RIM, true, 3},
    };
    mpManager->setCamera(mpCamera);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + (c.keep ? " kept" : " not kept"));
        // Each row needs a name of its own: makeMaterial would return an existing material, and
        // the unit added below would then be its second, while the case reads unit 0 of the clone.
        const std::string icon = named("Icon") + std::to_string(c.kind) + (c.keep ? "Kept" : "");
        Ogre::MaterialPtr material = makeMaterial(icon, Ogre::ColourValue::White);
        Ogre::TextureUnitState* unit = material->getTechnique(0)->getPass(0)->createTextureUnitState();
        unit->setAnimatedTextureName(texture + ".png", 4, 1.0f);
        TestOccludee occludee;
        occludee.setKeepTextureFrames(c.keep);
        occludee.entities.push_back(makeEntity(icon, {icon}, kBehind));
        occludee.standAt(kBehind);
        mpManager->addOccluder(&mWall);
        mpManager->addOccludee(&occludee, c.kind, nullptr);
        mpManager->update(0.0f, true);
        ASSERT_EQ(occludee.getClonedMaterials().size(), 1u);
        Ogre::Technique* cloned = occludee.getClonedMaterials()[0]->getTechnique(0);
        // The clone's own pass is the last one: index 0 for the translucent kind, index 1 behind
        // the rim. Setting frame 3 here stands for an animation that ran on while the figure was
        // hidden.
        cloned->getPass(static_cast<unsigned short>(cloned->getNumPasses() - 1))
            ->getTextureUnitState(0)
            ->setCurrentFrame(3);

        mpManager->removeOccluder(&mWall);
        mpManager->update(0.0f, true);
        EXPECT_FALSE(occludee.isOccluded());
        // The unit belongs to the original material, which the case never advances itself. It
        // shows 3 only if ending the look copied the clone's frame back, and stays at 0 otherwise.
        EXPECT_EQ(unit->getCurrentFrame(), c.frame);
        mpManager->removeOccludee(&occludee);
    }
}

} // namespace
