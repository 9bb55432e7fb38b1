// The bare engine program the game's start is held against: the same engine
// plug-ins and the same 1280 x 720 window without vertical sync as the game,
// one empty scene with a camera, one frame drawn. Like the game it writes the
// engine's log to a file and nowhere else. Started by the start-up
// benchmark in the game's executable folder; argument: the result file.

#include "bench/startup/StartProbe.h"

#include <Ogre.h>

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
        root.initialise(false);
        Ogre::NameValuePairList options;
        options["vsync"] = "false";
        Ogre::RenderWindow* window = root.createRenderWindow("Bare", 1280, 720, false, &options);
        Ogre::SceneManager* scene = root.createSceneManager();
        Ogre::Camera* camera = scene->createCamera("Camera");
        camera->setAutoAspectRatio(true);
        scene->getRootSceneNode()->attachObject(camera);
        window->addViewport(camera)->setBackgroundColour(Ogre::ColourValue::Black);
        root.renderOneFrame();
        figures.firstFrame.take();
    }
    return figures.write(argv[1]) ? 0 : 1;
}
