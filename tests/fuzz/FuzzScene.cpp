// Scene and model files (".scene", ".model"). The input is both a scene file
// and a model file, so that a file placing itself nests; it loads as a
// scene and as two instances of a model, then the scene updates and plays
// its node animations as a frame would.

#include "platform/ModelFile.h"
#include "platform/SceneFile.h"
#include "tests/fuzz/FuzzSupport.h"

#include <Ogre.h>

namespace
{

/// A mesh for the files to name, made once: the engine's plane, 1 m across.
const char* const kMesh = "fuzz_plane.mesh";

/// Places every model file a node names, as a Game::Model does.
class Placer : public SceneFiles::ModelInstanceCallback
{
public:
    explicit Placer(Ogre::SceneManager* scene) : mpScene(scene) {}

    void onModelFileReferenced(Ogre::SceneNode* node, const std::string& fileName) override
    {
        SceneFiles::ModelFile model;
        model.load(fileName);
        model.createInstance(mpScene, node->getName() + "/" + std::to_string(++mCount), this, node);
    }

private:
    Ogre::SceneManager* mpScene;
    int mCount = 0;
};

Ogre::SceneManager* makeScene()
{
    FuzzSupport::headlessOgre();
    Ogre::MeshManager::getSingleton().createPlane(kMesh, Ogre::RGN_DEFAULT, Ogre::Plane(Ogre::Vector3::UNIT_Z, 0.0f),
                                                  1.0f, 1.0f);
    const std::string part = "<scene><nodes><node name=\"part\"><entity meshFile=\"fuzz_plane.mesh\"/>"
                             "</node></nodes></scene>";
    FuzzSupport::writeScratchResource("part.model", reinterpret_cast<const std::uint8_t*>(part.data()), part.size());
    return Ogre::Root::getSingleton().createSceneManager();
}

void playFrame(Ogre::SceneManager* scene)
{
    for (const auto& entry : scene->getAnimationStates())
    {
        entry.second->setEnabled(true);
        entry.second->addTime(0.7f);
    }
    scene->_applySceneAnimations();
    scene->getRootSceneNode()->_update(true, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzSupport::init();
    static Ogre::SceneManager* sScene = makeScene();
    FuzzSupport::writeScratchResource("fuzz.scene", data, size);
    FuzzSupport::writeScratchResource("fuzz.model", data, size);
    FuzzSupport::expectUsedOrRefused([&] {
        SceneFiles::SceneCallback callback;
        SceneFiles::loadScene("fuzz.scene", sScene, nullptr, &callback);
        playFrame(sScene);
    });
    FuzzSupport::expectUsedOrRefused([&] {
        SceneFiles::ModelFile model;
        model.load("fuzz.model");
        Placer placer(sScene);
        model.createInstance(sScene, "A", &placer);
        model.createInstance(sScene, "B", &placer, sScene->getRootSceneNode()->createChildSceneNode("B/parent"));
        playFrame(sScene);
    });
    sScene->destroyAllAnimationStates();
    sScene->destroyAllAnimations();
    sScene->clearScene();
    sScene->destroyAllCameras(); // kept by clearScene for the viewports
    return 0;
}
