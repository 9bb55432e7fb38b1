#pragma once

#include "game/entity/PortraitManager.h"
#include "platform/SceneFile.h"

#include <OgreMaterial.h>
#include <OgreQuaternion.h>
#include <OgreRenderSystem.h>
#include <OgreTexture.h>
#include <OgreVector.h>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace VelGui
{
class OgLayer;
class RenderableLayer;
}

namespace Game
{
class Worker;

/// A portrait asked for and not drawn yet: the worker and the pose ("" plain, "cook").
struct PortraitRequest
{
    Worker* worker = nullptr;
    std::string pose;
};

/// One cell of the portrait texture, as fractions of the texture.
struct PortraitCell
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

/// A drawn portrait: its request and its cell.
struct PortraitEntry
{
    PortraitRequest request;
    PortraitCell cell;
};

/** What drawing a portrait changes on a figure, kept to give it back:
    the render queue groups of head, hair and body, the materials of their
    parts (and of the stand-in hair's first part), every body animation
    state's enabled flag, weight and time, the figure's place, and the
    stand-in hair worn for the portrait or null. */
struct WorkerPortraitState
{
    struct AnimationStateRecord
    {
        bool enabled = false;
        float weight = 0.0f;
        float time = 0.0f;
    };

    std::uint8_t renderQueueGroups[3] = {0, 0, 0};     ///< head, hair, body
    std::vector<Ogre::MaterialPtr> materials;          ///< head, hair, body parts in order, then the stand-in's first
    std::vector<AnimationStateRecord> animationStates; ///< in the body's state set order
    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    Ogre::Entity* temporaryHair = nullptr; ///< owned while the portrait is drawn
};

/** Draws the workers' portraits with their own figures: each figure is
    lent to a small portrait set (the scene "character_guirender.scene":
    a "character" node where the figure stands, "camera…" nodes, a
    "camera_cook" node for the cooking pose and one light), drawn by the
    portrait camera into one 80-pixel cell of the square render texture
    "interface_portraits", and given back as it was. Every cell is an
    element of that atlas on the registered GUI layers, named by the
    portrait's key, so a picture shows a portrait by its key. The texture
    grows to the next power of two when the cells run out, and everything
    is drawn again then, and after the render system restored its device.

    A portrait is asked for, then waits until refreshPortraits draws it;
    asking again for one drawn or waiting redraws it in its own cell. Each
    worker keeps one number for his keys while he has portraits, so two
    workers never share a key.

    Owned by the in-game interface; made on the farm's scene manager once
    the render system is up. Main thread only, between frames. */
class PortraitRenderer : public PortraitManager, public SceneFiles::SceneCallback, public Ogre::RenderSystem::Listener
{
public:
    static const char* const kTextureName; ///< "interface_portraits", the texture and the atlas
    static const char* const kSceneFile;   ///< "character_guirender.scene"
    static const char* const kCookPose;    ///< "cook", the pose drawn before the kitchen's camera
    static const int kCellPixels = 80;
    static const int kFirstTextureSize = 512;
    static const std::uint8_t kPortraitQueueGroup = 10;

    /// The scene manager must exist and have a render system under it.
    explicit PortraitRenderer(Ogre::SceneManager* scene);
    ~PortraitRenderer() override;
    PortraitRenderer(const PortraitRenderer&) = delete;
    PortraitRenderer& operator=(const PortraitRenderer&) = delete;

    /// Loads the portrait set; a missing or broken file throws QOR::Exception naming it.
    void loadScene(const std::string& fileName = kSceneFile);
    /** Forgets every worker, drawn or waiting, and his number: the farm and
        its workers go, and nothing may reach them again. */
    void forgetWorkers();
    /// The layer's batch of the portraits atlas shows the portraits from now on; it must draw that atlas.
    void addPortraitLayer(VelGui::OgLayer* layer);

    // PortraitManager
    void requestPortrait(Worker* worker, const std::string& pose) override;
    void refreshPortraits() override;
    bool hasPortrait(const Worker* worker) const override;
    void removePortrait(Worker* worker) override;
    void clearPortraits() override;
    std::string getPortraitKey(const Worker* worker, const std::string& pose) const override;

    // Ogre::RenderSystem::Listener
    void eventOccurred(const Ogre::String& eventName, const Ogre::NameValuePairList* parameters) override;

    // SceneFiles::SceneCallback
    void onSceneNodeCreated(Ogre::SceneNode* node) override;
    void onLightCreated(Ogre::Light* light) override;

    int getTextureSize() const { return mTextureSize; }
    const Ogre::TexturePtr& getTexture() const { return mTexture; }
    const std::map<std::string, PortraitEntry>& getPortraits() const { return mPortraits; }
    const std::list<PortraitRequest>& getPendingPortraits() const { return mPendingPortraits; }
    const std::list<PortraitCell>& getFreeCells() const { return mFreePortraits; }
    /// The batches of the registered layers that show the portraits.
    const std::vector<VelGui::RenderableLayer*>& getPortraitLayers() const { return mPortraitLayers; }

private:
    /// The texture anew at that size, with its viewport, cleared; the cells built and the layers told.
    void createRenderTexture(int size);
    void buildCells();
    void setLayerTextures();
    /// The worker's number for his keys, given on first use.
    int workerNumber(const Worker* worker);
    /// Queues a redraw of every drawn portrait, in key order.
    void requeueDrawn();
    /// Grows the texture when the drawn and waiting portraits do not fit, all to be drawn anew.
    void ensureCapacity();
    /// Takes the see-through look off every figure about to be lent.
    void suspendOcclusion();
    void drawPortrait(const PortraitRequest& request, const PortraitCell& cell);
    void saveWorkerState(Worker* worker);
    void restoreWorkerState(Worker* worker);
    void restoreMaterials(Worker* worker, const WorkerPortraitState& state);
    void makeHatlessHair(Worker* worker);
    /// Shows or hides the farm's sun; a farm without one is told in the log.
    void showSun(bool visible);

    Ogre::SceneManager* mpScene;                           ///< the farm's; not owned
    std::list<PortraitRequest> mPendingPortraits;          ///< in request order
    std::map<std::string, PortraitEntry> mPortraits;       ///< by key
    std::list<PortraitCell> mFreePortraits;                ///< taken from the front
    std::map<Worker*, WorkerPortraitState> mWorkerInfoMap; ///< while portraits are drawn
    std::map<const Worker*, int> mWorkerNumbers;           ///< the workers' numbers in their keys
    int mNextWorkerNumber = 1;
    Ogre::Camera* mpCamera = nullptr;                      ///< "PortraitCamera"
    Ogre::SceneNode* mpCameraNode = nullptr;               ///< carries the camera, below the set's node
    Ogre::TexturePtr mTexture;                             ///< "interface_portraits"
    Ogre::RenderTarget* mpTarget = nullptr;                ///< the texture's surface
    Ogre::Viewport* mpViewport = nullptr;                  ///< the target's only one
    int mTextureSize = 0;                                  ///< pixels, square
    Ogre::SceneNode* mpSetNode = nullptr;                  ///< the portrait set, in the scene only while drawing
    Ogre::SceneNode* mpCharacterNode = nullptr;            ///< where a figure stands
    std::vector<Ogre::SceneNode*> mCameraNodes;            ///< in creation order
    Ogre::SceneNode* mpCookCameraNode = nullptr;           ///< or null
    Ogre::Light* mpLight = nullptr;                        ///< or null
    std::vector<Ogre::SceneNode*> mCreatedNodes;           ///< every node of the set's scene
    std::vector<VelGui::RenderableLayer*> mPortraitLayers; ///< not owned
    Ogre::RenderSystem* mpRenderSystem = nullptr;          ///< listened to
};

} // namespace Game
