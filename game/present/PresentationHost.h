#pragma once

#include "qor/QorSingleton.h"

#include <string>

namespace Ogre
{
class SceneManager;
class SceneNode;
}

namespace Game
{

class AlphaFader;
class InstancedGeometry;
class SoundManager;

/** What the presentation services ask of the application that holds them:
    the scene they work in, fresh names for engine objects, the sound
    manager, the debug-view switch, instanced geometry and the alpha fader
    of the whole application. The application root is the one
    host of the game; tests set up hosts of their own. */
class PresentationHost : public QOR::Singleton<PresentationHost>
{
public:
    /// The application's scene manager, or null while there is no scene.
    virtual Ogre::SceneManager* getSceneManager() const = 0;
    /// "0", "1", ...: a running number for engine object names.
    virtual std::string getUniqueName() = 0;
    virtual SoundManager& getSoundManager() = 0;
    /// On while the debug tool shows the game's inner workings.
    virtual bool isDebugView() const = 0;
    /// Switched on and off by the debug tool as it comes and goes.
    virtual void setDebugView(bool on) = 0;
    /** On when the render system lacks what instanced geometry needs; the
        geometry builders then leave every model as it is. */
    virtual bool isInstancingDisabled() const = 0;
    /** A new, empty instanced geometry named name in the scene, drawn the
        way the render system supports; the caller owns it. */
    virtual InstancedGeometry* createInstancedGeometry(const std::string& name) = 0;
    /** The application's alpha fader, stepped every frame by whoever holds
        it. A fade that must outlive the object that starts it (a copy that
        fades after its original is gone) runs here. */
    virtual AlphaFader& getAlphaFader() = 0;

    /** Set while the debug tool's free camera looks at the bare farm: no
        particle effect starts, no talk bubble or critical notice shows and
        the contents' progress bars hide. */
    void setOverlaysHidden(bool hidden) { mOverlaysHidden = hidden; }
    bool areOverlaysHidden() const { return mOverlaysHidden; }

protected:
    PresentationHost() = default;
    virtual ~PresentationHost() = default;

private:
    bool mOverlaysHidden = false;
};

/// Whether the host hides the overlays; false where there is no host.
bool overlaysHidden();

/// The host's next unique name, or the prefix and a running number of our own where no host is.
std::string uniqueEngineName(const std::string& prefixWithoutHost);
/// The scene of the node, or the host's scene without one (asserted to exist).
Ogre::SceneManager* sceneOf(Ogre::SceneNode* node);

} // namespace Game
