// The bare engine program the game's start is held against: the same engine
// plug-ins and the same 1280 x 720 window without vertical sync as the game,
// one scene with a camera, a light and one mesh of the game's data folder
// (the farmhouse, read from its file without any script, in the engine's
// default material), and one frame that shows it, read back afterwards.
// Like the game it writes the engine's log to a file and nowhere else.
// Started by the start-up benchmark in the game's executable folder;
// argument: the result file.

#include "bench/startup/StartProbe.h"

#include <Ogre.h>

namespace
{

/// The data folder seen from the executable's folder, and the mesh drawn.
const char* const kMeshFolder = "../../models/buildings";
const char* const kMeshFile = "farmhouse_house1.mesh";
const char* const kGroup = "Bare";

} // namespace

int main(int argc, char** argv)
{
    StartProbe::Figures figures;
    figures.mainEntered = StartProbe::now();
    if (argc != 2)
        return 2;
    {
        Ogre::LogManager logs;
        logs.createLog("bare.log", true, false, false);
        Ogre::Root root("OgrePlugins.cfg", "", "");
        Ogre::RenderSystem* system = root.getRenderSystemByName("OpenGL Rendering Subsystem");
        if (!system)
            return 1;
        root.setRenderSystem(system);
        StartProbe::WindowProbe windowProbe(figures.windowMade);
        system->addListener(&windowProbe);
        root.initialise(false);
        Ogre::NameValuePairList options;
        options["vsync"] = "false";
        Ogre::RenderWindow* window = root.createRenderWindow("Bare", 1280, 720, false, &options);
        Ogre::SceneManager* scene = root.createSceneManager();
        Ogre::Camera* camera = scene->createCamera("Camera");
        camera->setAutoAspectRatio(true);
        camera->setNearClipDistance(0.1f);
        window->addViewport(camera)->setBackgroundColour(Ogre::ColourValue::Black);

        Ogre::ResourceGroupManager::getSingleton().addResourceLocation(kMeshFolder, "FileSystem", kGroup);
        Ogre::Entity* mesh = scene->createEntity(kMeshFile, kMeshFile, kGroup);
        mesh->setMaterialName("BaseWhite");
        scene->getRootSceneNode()->attachObject(mesh);
        scene->setAmbientLight(Ogre::ColourValue(0.4f, 0.4f, 0.4f));
        Ogre::Light* sun = scene->createLight("Sun");
        sun->setType(Ogre::Light::LT_DIRECTIONAL);
        Ogre::SceneNode* sunNode = scene->getRootSceneNode()->createChildSceneNode();
        sunNode->setDirection(Ogre::Vector3(-1.0f, -2.0f, -1.0f), Ogre::Node::TS_WORLD);
        sunNode->attachObject(sun);

        // The camera looks at the mesh from before it and above, far enough to see it whole.
        const Ogre::AxisAlignedBox& bounds = mesh->getBoundingBox();
        const Ogre::Vector3 centre = bounds.getCenter();
        const float radius = bounds.getHalfSize().length();
        Ogre::SceneNode* eye = scene->getRootSceneNode()->createChildSceneNode();
        eye->attachObject(camera);
        eye->setPosition(centre + Ogre::Vector3(0.0f, radius, 2.5f * radius));
        eye->lookAt(centre, Ogre::Node::TS_WORLD);

        root.renderOneFrame();
        figures.sceneFrame.take();
        StartProbe::stopForBenchmark();
        figures.scenePicture.take(*window);
        system->removeListener(&windowProbe);
        if (figures.windowMade.time == 0.0)
            return 1;
    }
    return figures.write(argv[1]) ? 0 : 1;
}
