/*
 * Draws portraits of workers from their live figures into cells of one shared render texture,
 * which GUI layers use as an atlas. requestPortrait only queues; refreshPortraits makes room, then
 * lends each queued figure to a small set scene, draws it and gives it back before the next. A
 * cell is either in mFreePortraits or held by an entry of mPortraits, and the worker's number
 * joined with the pose names it on the layers. A larger texture or a restored device loses the
 * pictures, so drawn portraits are queued again before their entries are cleared.
 */
#include "game/ui/PortraitRenderer.h"

#include "game/entity/Character.h"
#include "game/present/Occlusion.h"
#include "game/present/PresentationHost.h"
#include "game/work/Worker.h"
#include "gui/OgLayer.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <Ogre.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace Game
{

const char* const PortraitRenderer::kTextureName = "interface_portraits";
const char* const PortraitRenderer::kSceneFile = "character_guirender.scene";
const char* const PortraitRenderer::kCookPose = "cook";

namespace
{

const char* const kSunLight = "light_sun";
const char* const kCookCamera = "camera_cook";
const char* const kCameraPrefix = "camera";
const char* const kCharacterPrefix = "character";
const char* const kPoseAnimation = "idle1";
const char* const kOutlineMaterial = "CharacterRenderBorder";
const char* const kHairColourSlot = "BaseWhite";
const char* const kDeviceRestored = "DeviceRestored";
// Alpha is zero too, so whatever part of a cell the figure leaves uncovered stays transparent in
// the texture.
const Ogre::ColourValue kClearColour(0.0f, 0.0f, 0.0f, 0.0f);
const Ogre::Degree kCameraFov(45.0f);
const float kCameraNear = 0.1f;
const float kCameraFar = 500.0f;
/// The camera nodes look down their own -Y: the camera turns to look along it.
const Ogre::Degree kCameraPitch(-90.0f);
/// From its end, the place of the hat's digit in a hair mesh name ("..._hat3.mesh").
const std::size_t kHatDigitFromEnd = 6;

std::string channel()
{
    return QOR::classChannel<PortraitRenderer>();
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// Head, hair and body of the figure, and the stand-in hair when there is one.
std::vector<Ogre::Entity*> figureEntities(const Character& figure, Ogre::Entity* temporaryHair)
{
    std::vector<Ogre::Entity*> entities{figure.getHeadEntity(), figure.getHairEntity(), figure.getBodyEntity()};
    if (temporaryHair)
        entities.push_back(temporaryHair);
    return entities;
}

/** Poses the body's skeleton from its animation states now. The engine
    poses a skeleton from its states once per frame number only, and a
    portrait changes the states twice within one frame: without this the
    figure would keep the portrait's pose in the farm's next frame (or the
    farm's pose in the portrait). */
void applyAnimation(Ogre::Entity* body)
{
    if (body->hasSkeleton())
    {
        body->getSkeleton()->setAnimationState(*body->getAllAnimationStates());
        // The dirty mark makes the entity rebuild its bone matrices even though the frame number
        // has not changed.
        body->getSkeleton()->_notifyManualBonesDirty();
    }
    body->_updateAnimation();
}

/// The smallest power of two not below the value.
int powerOfTwoAtLeast(int value)
{
    // A value of 1 or less gives 1; 512 gives 512 and 560 gives 1024.
    int size = 1;
    while (size < value)
        size *= 2;
    return size;
}

} // namespace

PortraitRenderer::PortraitRenderer(Ogre::SceneManager* scene) : mpScene(scene)
{
    QOR_ASSERT(scene != NULL);
    // Created without a parent, so the set is not drawn with the farm until refreshPortraits adds
    // it to the root node.
    mpSetNode = scene->createSceneNode();
    scene->addSpecialCaseRenderQueue(kPortraitQueueGroup);
    // In this mode the scene manager skips the portrait queue group in ordinary rendering.
    // drawPortrait switches to include for its own updates, when that group alone is drawn.
    scene->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_EXCLUDE);

    mpCamera = scene->createCamera("PortraitCamera");
    mpCamera->setAspectRatio(1.0f);
    mpCamera->setFOVy(kCameraFov);
    mpCamera->setAutoAspectRatio(true);
    mpCamera->setNearClipDistance(kCameraNear);
    mpCamera->setFarClipDistance(kCameraFar);
    mpCameraNode = mpSetNode->createChildSceneNode();
    mpCameraNode->attachObject(mpCamera);

    // Needs mpCamera, to which the texture's viewport is bound. The first size holds 512 / 80 = 6
    // cells a side, 36 in all.
    createRenderTexture(kFirstTextureSize);
    mpRenderSystem = Ogre::Root::getSingleton().getRenderSystem();
    QOR_ASSERT(mpRenderSystem != NULL);
    mpRenderSystem->addListener(this);
}

// The listener goes first, so that no device event reaches a renderer half gone. The loaded nodes
// follow, last created first, each emptied of its objects before it is destroyed; the texture goes
// after its target has given up its viewports.
PortraitRenderer::~PortraitRenderer()
{
    mpRenderSystem->removeListener(this);
    for (auto it = mCreatedNodes.rbegin(); it != mCreatedNodes.rend(); ++it)
    {
        (*it)->detachAllObjects();
        mpScene->destroySceneNode(*it);
    }
    if (mpLight)
        mpScene->destroyLight(mpLight);
    mpCameraNode->detachAllObjects();
    mpScene->destroyCamera(mpCamera);
    mpScene->destroySceneNode(mpCameraNode);
    mpScene->destroySceneNode(mpSetNode);
    mpTarget->removeAllViewports();
    Ogre::TextureManager::getSingleton().remove(mTexture);
    mpScene->removeSpecialCaseRenderQueue(kPortraitQueueGroup);
}

void PortraitRenderer::loadScene(const std::string& fileName)
{
    // Passing this as the callback brings the loaded nodes and lights to onSceneNodeCreated and
    // onLightCreated, which keep the ones drawing needs.
    SceneFiles::loadScene(fileName, mpScene, mpSetNode, this);
}

void PortraitRenderer::onSceneNodeCreated(Ogre::SceneNode* node)
{
    const std::string& name = node->getName();
    // The exact name is tested first: "camera_cook" also begins with "camera" and would otherwise
    // land in mCameraNodes, whose first entry serves the plain portraits.
    if (name == kCookCamera)
        mpCookCameraNode = node;
    else if (startsWith(name, kCameraPrefix))
        mCameraNodes.push_back(node);
    else if (startsWith(name, kCharacterPrefix))
        mpCharacterNode = node;
    // Kept whatever its name, since the destructor destroys the set's nodes from this list.
    mCreatedNodes.push_back(node);
}

void PortraitRenderer::onLightCreated(Ogre::Light* light)
{
    mpLight = light;
    // Stays off outside refreshPortraits, which swaps it with the farm's sun while it draws.
    light->setVisible(false);
}

void PortraitRenderer::addPortraitLayer(VelGui::OgLayer* layer)
{
    QOR_ASSERT(layer != NULL);
    VelGui::RenderableLayer* batch = layer->getRenderableLayer(layer->getAtlasId(kTextureName));
    mPortraitLayers.push_back(batch);
    // A layer that comes late still shows what is drawn already.
    for (const auto& portrait : mPortraits)
    {
        const PortraitCell& c = portrait.second.cell;
        // The rectangle is left, top, right, bottom, so the size is added to the corner: a cell at
        // x 0.3125 with width 0.15625 ends at 0.46875.
        if (!batch->hasAtlasTexture(portrait.first))
            batch->addAtlasTexture(portrait.first, Ogre::FloatRect(c.x, c.y, c.x + c.width, c.y + c.height));
    }
}

// ---------------------------------------------------------------- the texture

void PortraitRenderer::createRenderTexture(int size)
{
    // A caller that grows the texture must queue the drawn portraits again and clear mPortraits
    // afterwards, as ensureCapacity does: the new texture is blank and buildCells lists every cell
    // as free.
    Ogre::TextureManager& textures = Ogre::TextureManager::getSingleton();
    if (mTexture)
    {
        mpTarget->removeAllViewports();
        textures.remove(mTexture);
        mTexture.reset();
    }
    mTextureSize = size;
    mTexture = textures.getByName(kTextureName, Ogre::RGN_DEFAULT);
    // A picture that asked for the atlas first made an empty texture of that name: it gives way.
    if (mTexture && (!(mTexture->getUsage() & Ogre::TU_RENDERTARGET) || !mTexture->isLoaded() ||
                     mTexture->getWidth() != static_cast<Ogre::uint32>(size)))
    {
        textures.remove(mTexture);
        mTexture.reset();
    }
    if (!mTexture)
    {
        mTexture = textures.createManual(kTextureName, Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, size, size, 0,
                                         Ogre::PF_A8R8G8B8, Ogre::TU_RENDERTARGET, nullptr, false, 0);
        QOR::logMessage(channel(), "Creating RenderTexture without AA.", QOR::LL_REPORT);
    }
    mpTarget = mTexture->getBuffer()->getRenderTarget();
    mpTarget->setAutoUpdated(false);
    mpViewport = mpTarget->addViewport(mpCamera);
    // A clear on each update would wipe the outline that drawPortrait's first update leaves for
    // its second, so clearing is done by hand.
    mpViewport->setClearEveryFrame(false);
    mpViewport->setBackgroundColour(kClearColour);
    mpViewport->setOverlaysEnabled(false);
    mpViewport->clear(Ogre::FBT_COLOUR | Ogre::FBT_DEPTH, kClearColour, 1.0f);
    buildCells();
    setLayerTextures();
}

// What does not make a whole cell stays unused: at 512 pixels n is 6 and 32 pixels are left over
// at the right and bottom. The third cell of a row starts at 160 / 512 = 0.3125 and is 80 / 512 =
// 0.15625 wide. Only the free list is rebuilt, so mPortraits must be empty or about to be emptied,
// or one cell would belong to two portraits.
void PortraitRenderer::buildCells()
{
    mFreePortraits.clear();
    const int n = mTextureSize / kCellPixels;
    const float step = static_cast<float>(kCellPixels) / static_cast<float>(mTextureSize);
    for (int row = 0; row < n; ++row)
    {
        for (int column = 0; column < n; ++column)
        {
            PortraitCell cell;
            cell.x = static_cast<float>(column * kCellPixels) / static_cast<float>(mTextureSize);
            cell.y = static_cast<float>(row * kCellPixels) / static_cast<float>(mTextureSize);
            cell.width = step;
            cell.height = step;
            mFreePortraits.push_back(cell);
        }
    }
}

void PortraitRenderer::setLayerTextures()
{
    for (VelGui::RenderableLayer* layer : mPortraitLayers)
        layer->setTexture(kTextureName);
}

// ---------------------------------------------------------------- keys and requests

int PortraitRenderer::workerNumber(const Worker* worker)
{
    // The counter is not turned back, even by forgetWorkers, so a key left over from a removed
    // worker does not come to name someone else's portrait.
    auto found = mWorkerNumbers.find(worker);
    if (found != mWorkerNumbers.end())
        return found->second;
    const int number = mNextWorkerNumber++;
    mWorkerNumbers[worker] = number;
    return number;
}

// Worker 7 has the key "7" for the plain pose and "7cook" for cooking. No number is given out
// here, so a worker who never asked for a portrait, or was removed, gets an empty key.
std::string PortraitRenderer::getPortraitKey(const Worker* worker, const std::string& pose) const
{
    auto found = mWorkerNumbers.find(worker);
    if (found == mWorkerNumbers.end())
        return std::string();
    return std::to_string(found->second) + pose;
}

void PortraitRenderer::requestPortrait(Worker* worker, const std::string& pose)
{
    QOR_ASSERT(worker != NULL);
    // Done before queueing, because refreshPortraits builds the key with getPortraitKey, which
    // returns an empty one for a worker without a number.
    workerNumber(worker);
    for (const PortraitRequest& pending : mPendingPortraits)
    {
        if (pending.worker == worker && pending.pose == pose)
            return;
    }
    mPendingPortraits.push_back(PortraitRequest{worker, pose});
}

// Looks for the plain pose only: a worker with just a cook portrait counts as having none, and so
// does one whose request is still waiting.
bool PortraitRenderer::hasPortrait(const Worker* worker) const
{
    const std::string key = getPortraitKey(worker, "");
    return !key.empty() && mPortraits.count(key) != 0;
}

// Drops the worker's portraits in every pose, hence the walk by worker instead of a lookup by key.
// The old picture stays in the texture until drawPortrait clears the cell for its next user.
void PortraitRenderer::removePortrait(Worker* worker)
{
    for (auto it = mPortraits.begin(); it != mPortraits.end();)
    {
        if (it->second.request.worker != worker)
        {
            ++it;
            continue;
        }
        // Key and cell are used before erase destroys them; erase then hands back the next entry,
        // so the walk can go on.
        for (VelGui::RenderableLayer* layer : mPortraitLayers)
            layer->removeAtlasTexture(it->first);
        mFreePortraits.push_back(it->second.cell);
        it = mPortraits.erase(it);
    }
    // A worker who left is never drawn again: his figure may be gone by the next refresh.
    mPendingPortraits.remove_if([worker](const PortraitRequest& request) { return request.worker == worker; });
    mWorkerNumbers.erase(worker);
}

// Leaves mPendingPortraits and mWorkerNumbers alone, so that requeueDrawn followed by this call
// redraws everything under the same keys. The elements come off the layers while mPortraits still
// holds those keys.
void PortraitRenderer::clearPortraits()
{
    mWorkerInfoMap.clear();
    for (const auto& portrait : mPortraits)
        for (VelGui::RenderableLayer* layer : mPortraitLayers)
            layer->removeAtlasTexture(portrait.first);
    mPortraits.clear();
    buildCells();
    // A clear reaches only as far as the viewport, which may still lie on the last cell drawn, so
    // it is first spread over the whole texture.
    mpViewport->setDimensions(0.0f, 0.0f, 1.0f, 1.0f);
    mpViewport->clear(Ogre::FBT_COLOUR | Ogre::FBT_DEPTH, kClearColour, 1.0f);
}

// clearPortraits alone would leave pointers to the workers in the queue and in the number map.
void PortraitRenderer::forgetWorkers()
{
    clearPortraits();
    mPendingPortraits.clear();
    mWorkerNumbers.clear();
}

// Must run before clearPortraits, which empties the map read here. Portraits already waiting are
// not queued twice, as requestPortrait drops repeats.
void PortraitRenderer::requeueDrawn()
{
    for (const auto& portrait : mPortraits)
        requestPortrait(portrait.second.request.worker, portrait.second.request.pose);
}

void PortraitRenderer::eventOccurred(const Ogre::String& eventName, const Ogre::NameValuePairList*)
{
    if (eventName != kDeviceRestored)
        return;
    QOR::logMessage(channel(), kDeviceRestored, QOR::LL_WARNING);
    // The requests are taken from mPortraits before it is cleared, and the redraw follows at once
    // instead of waiting for the next refresh.
    requeueDrawn();
    clearPortraits();
    refreshPortraits();
    setLayerTextures();
}

// ---------------------------------------------------------------- drawing

void PortraitRenderer::showSun(bool visible)
{
    // getLight throws for a name the scene does not have, so the light is looked for first;
    // without it drawing goes on.
    if (!mpScene->hasLight(kSunLight))
    {
        QOR::logMessage(channel(), std::string("Light '") + kSunLight + "' not found.", QOR::LL_WARNING);
        return;
    }
    mpScene->getLight(kSunLight)->setVisible(visible);
}

// Counts keys in a set, so a portrait both drawn and waiting takes one cell: 30 drawn and 8
// waiting, 2 of them redraws, make 36 and just fit 36 cells. refreshPortraits relies on this count
// when it takes free cells.
void PortraitRenderer::ensureCapacity()
{
    const int side = mTextureSize / kCellPixels;
    const int cells = side * side;
    std::set<std::string> keys;
    for (const auto& portrait : mPortraits)
        keys.insert(portrait.first);
    for (const PortraitRequest& request : mPendingPortraits)
        keys.insert(getPortraitKey(request.worker, request.pose));
    const int total = static_cast<int>(keys.size());
    if (cells >= total)
        return;
    QOR::logMessage(channel(),
                    "newWorkerNum: " + std::to_string(total) + " availablePortrairs: " + std::to_string(cells),
                    QOR::LL_WARNING);
    // For 37 portraits the root rounds up to 7 a side, which needs 560 pixels; the texture becomes
    // 1024 wide and holds 12 * 12 = 144 cells.
    const int perSide = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(total))));
    createRenderTexture(powerOfTwoAtLeast(perSide * kCellPixels));
    requeueDrawn();
    clearPortraits();
}

// Disables the figures for one occlusion update, then puts their flags back. It runs before
// saveWorkerState, so the materials saved there are those this update leaves.
void PortraitRenderer::suspendOcclusion()
{
    OcclusionManager* occlusion = OcclusionManager::singlePtr();
    if (!occlusion)
        return;
    std::vector<std::pair<Worker*, bool>> figures;
    // Every flag is read before the first one is changed, and a worker with several portraits is
    // listed once.
    auto add = [&figures](Worker* worker) {
        for (const auto& figure : figures)
            if (figure.first == worker)
                return;
        figures.emplace_back(worker, worker->isEnabled());
    };
    for (const PortraitRequest& request : mPendingPortraits)
        add(request.worker);
    for (const auto& portrait : mPortraits)
        add(portrait.second.request.worker);
    for (const auto& figure : figures)
        figure.first->setEnabled(false);
    occlusion->update(0.0f, true);
    // Each goes back to taking part as it did: one left out stays out.
    for (const auto& figure : figures)
        figure.first->setEnabled(figure.second);
}

void PortraitRenderer::refreshPortraits()
{
    if (mPendingPortraits.empty())
        return;
    mWorkerInfoMap.clear();
    showSun(false);
    if (mpLight)
        mpLight->setVisible(true);
    mpScene->getRootSceneNode()->addChild(mpSetNode);
    // drawPortrait reads the derived places of the camera and character nodes, which are stale
    // until this update.
    mpSetNode->_update(true, false);

    ensureCapacity();
    suspendOcclusion();

    for (const PortraitRequest& request : mPendingPortraits)
    {
        const std::string key = getPortraitKey(request.worker, request.pose);
        auto drawn = mPortraits.find(key);
        PortraitCell cell;
        if (drawn != mPortraits.end())
        {
            // Drawn already: drawn again in its own cell.
            cell = drawn->second.cell;
        }
        else
        {
            QOR_ASSERT_MSG(!mFreePortraits.empty(), "\"Too much portraits.\"");
            // The cell leaves the free list as it enters mPortraits; left in both, it would be
            // drawn over by another portrait.
            cell = mFreePortraits.front();
            mFreePortraits.pop_front();
            mPortraits[key] = PortraitEntry{request, cell};
            for (VelGui::RenderableLayer* layer : mPortraitLayers)
                layer->addAtlasTexture(key, Ogre::FloatRect(cell.x, cell.y, cell.x + cell.width, cell.y + cell.height));
        }
        drawPortrait(request, cell);
    }

    mPendingPortraits.clear();
    showSun(true);
    if (mpLight)
        mpLight->setVisible(false);
    mpScene->getRootSceneNode()->removeChild(mpSetNode);
}

// Saving must come before the first change and restoring before the next request: a worker with
// two poses is saved anew for each, and portrait settings would otherwise be recorded as his own.
void PortraitRenderer::drawPortrait(const PortraitRequest& request, const PortraitCell& cell)
{
    Worker* worker = request.worker;
    Character* figure = worker->getCharacter();
    QOR_ASSERT(figure != NULL);
    saveWorkerState(worker);
    auto saved = mWorkerInfoMap.find(worker);
    QOR_ASSERT(saved != mWorkerInfoMap.end());

    Ogre::Entity* body = figure->getBodyEntity();
    Ogre::AnimationStateSet* states = body->getAllAnimationStates();
    // saveWorkerState has switched the animations off, so this one alone shapes the figure, held
    // at its start. A body without it is drawn in its binding pose.
    if (states && states->hasAnimationState(kPoseAnimation))
    {
        Ogre::AnimationState* pose = states->getAnimationState(kPoseAnimation);
        pose->setEnabled(true);
        pose->setTimePosition(0.0f);
        pose->setWeight(1.0f);
    }
    applyAnimation(body);

    Ogre::SceneNode* cameraNode = mCameraNodes.empty() ? nullptr : mCameraNodes.front();
    // Without a cook camera node the cooking portrait uses the first plain camera and keeps the
    // hat. Any other pose text also gets that camera.
    if (request.pose == kCookPose && mpCookCameraNode)
    {
        cameraNode = mpCookCameraNode;
        makeHatlessHair(worker);
    }
    if (cameraNode)
    {
        mpCameraNode->setPosition(cameraNode->_getDerivedPosition());
        // A camera looks along its own -Z; the turn of -90 degrees about X carries that onto the
        // node's -Y.
        mpCameraNode->setOrientation(cameraNode->_getDerivedOrientation() *
                                     Ogre::Quaternion(Ogre::Radian(kCameraPitch), Ogre::Vector3::UNIT_X));
        mpCameraNode->_update(true, false);
    }

    const WorkerPortraitState& state = saved->second;
    // The queue group is what singles the figure out: in include mode the rest of the farm is left
    // undrawn.
    for (Ogre::Entity* entity : figureEntities(*figure, state.temporaryHair))
        entity->setRenderQueueGroup(kPortraitQueueGroup);

    Ogre::SceneNode* figureNode = figure->getSceneNode();
    if (mpCharacterNode)
    {
        Ogre::Node* parent = figureNode->getParent();
        const Ogre::Vector3 place = mpCharacterNode->_getDerivedPosition();
        const Ogre::Quaternion turn = mpCharacterNode->_getDerivedOrientation();
        // A node's position is relative to its parent, so the world place is converted; otherwise
        // a parent away from the origin would shift the figure out of the picture.
        figureNode->setPosition(parent ? parent->convertWorldToLocalPosition(place) : place);
        figureNode->setOrientation(parent ? parent->convertWorldToLocalOrientation(turn) : turn);
    }
    figureNode->_update(true, false);

    // Confines clearing and drawing to this cell, so the neighbouring portraits survive.
    mpViewport->setDimensions(cell.x, cell.y, cell.width, cell.height);
    // A reused cell may still hold another portrait.
    mpViewport->clear(Ogre::FBT_COLOUR | Ogre::FBT_DEPTH, kClearColour, 1.0f);
    mpScene->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_INCLUDE);
    if (!startsWith(mpRenderSystem->getName(), "OpenGL"))
    {
        // Elsewhere the figure gets an outline: drawn first in one colour, the figure then over it.
        for (Ogre::Entity* entity : figureEntities(*figure, state.temporaryHair))
            entity->setMaterialName(kOutlineMaterial);
        mpTarget->update();
        // Depth alone is cleared: the outline's colour must stay, but its depth could hide the
        // figure drawn next.
        mpViewport->clear(Ogre::FBT_DEPTH, kClearColour, 1.0f);
        restoreMaterials(worker, state);
    }
    mpTarget->update();
    mpScene->setSpecialCaseRenderQueueMode(Ogre::SceneManager::SCRQM_EXCLUDE);
    restoreWorkerState(worker);
}

// Does more than save: it also switches off and rewinds each body animation, so that the farm's
// movement does not blend into the portrait pose.
void PortraitRenderer::saveWorkerState(Worker* worker)
{
    const Character& figure = *worker->getCharacter();
    WorkerPortraitState state;
    const std::vector<Ogre::Entity*> entities = figureEntities(figure, nullptr);
    for (std::size_t i = 0; i < entities.size(); ++i)
    {
        state.renderQueueGroups[i] = entities[i]->getRenderQueueGroup();
        for (unsigned part = 0; part < entities[i]->getNumSubEntities(); ++part)
            state.materials.push_back(entities[i]->getSubEntity(part)->getMaterial());
    }
    Ogre::Entity* body = figure.getBodyEntity();
    if (Ogre::AnimationStateSet* states = body->getAllAnimationStates())
    {
        for (const auto& entry : states->getAnimationStates())
        {
            Ogre::AnimationState* animation = entry.second;
            // Records carry no names; restoreWorkerState matches them by position, so the set of
            // states must not change while the portrait is drawn.
            state.animationStates.push_back(WorkerPortraitState::AnimationStateRecord{
                animation->getEnabled(), animation->getWeight(), animation->getTimePosition()});
            animation->setEnabled(false);
            animation->setWeight(0.0f);
            animation->setTimePosition(0.0f);
        }
    }
    state.position = figure.getSceneNode()->getPosition();
    state.orientation = figure.getSceneNode()->getOrientation();
    mWorkerInfoMap[worker] = state;
}

void PortraitRenderer::restoreMaterials(Worker* worker, const WorkerPortraitState& state)
{
    const Character& figure = *worker->getCharacter();
    std::size_t next = 0;
    for (Ogre::Entity* entity : figureEntities(figure, state.temporaryHair))
    {
        for (unsigned part = 0; part < entity->getNumSubEntities() && next < state.materials.size(); ++part)
        {
            // The stand-in hair keeps its other parts' looks; only its first was kept.
            if (entity == state.temporaryHair && part > 0)
                break;
            entity->getSubEntity(part)->setMaterial(state.materials[next++]);
        }
    }
}

void PortraitRenderer::restoreWorkerState(Worker* worker)
{
    auto saved = mWorkerInfoMap.find(worker);
    QOR_ASSERT(saved != mWorkerInfoMap.end());
    WorkerPortraitState& state = saved->second;
    Character& figure = *worker->getCharacter();
    figure.getSceneNode()->setPosition(state.position);
    figure.getSceneNode()->setOrientation(state.orientation);

    Ogre::Entity* body = figure.getBodyEntity();
    if (Ogre::AnimationStateSet* states = body->getAllAnimationStates())
    {
        std::size_t i = 0;
        for (const auto& entry : states->getAnimationStates())
        {
            if (i >= state.animationStates.size())
                break;
            const WorkerPortraitState::AnimationStateRecord& record = state.animationStates[i++];
            entry.second->setEnabled(record.enabled);
            entry.second->setWeight(record.weight);
            entry.second->setTimePosition(record.time);
        }
    }
    restoreMaterials(worker, state);
    if (state.temporaryHair)
    {
        body->detachObjectFromBone(state.temporaryHair);
        figure.attachHair(figure.getHairEntity());
        mpScene->destroyEntity(state.temporaryHair);
        state.temporaryHair = nullptr;
    }
    const std::vector<Ogre::Entity*> entities = figureEntities(figure, nullptr);
    for (std::size_t i = 0; i < entities.size(); ++i)
        entities[i]->setRenderQueueGroup(state.renderQueueGroups[i]);
    applyAnimation(body);
    figure.getSceneNode()->_update(true, false);
}

void PortraitRenderer::makeHatlessHair(Worker* worker)
{
    Character& figure = *worker->getCharacter();
    if (!figure.getHatSubEntity())
        return;
    auto saved = mWorkerInfoMap.find(worker);
    QOR_ASSERT(saved != mWorkerInfoMap.end());
    std::string mesh = figure.getHairEntity()->getMesh()->getName();
    if (mesh.size() < kHatDigitFromEnd)
        return;
    // "hair_hat3.mesh" has 14 characters, so index 8, the 3, is replaced and the mesh becomes
    // "hair_hat0.mesh".
    mesh[mesh.size() - kHatDigitFromEnd] = '0';
    Ogre::Entity* hair = mpScene->createEntity("fakeHead" + PresentationHost::single().getUniqueName(), mesh);
    // Parts still on the placeholder material take the worker's own hair colour; parts with
    // another material keep it.
    if (Ogre::SubEntity* colour = figure.getHairSubEntity())
    {
        for (unsigned part = 0; part < hair->getNumSubEntities(); ++part)
        {
            if (hair->getSubEntity(part)->getMaterialName() == kHairColourSlot)
                hair->getSubEntity(part)->setMaterial(colour->getMaterial());
        }
    }
    figure.detachHair();
    figure.attachHair(hair);
    // Appended after the head, hair and body materials, where restoreMaterials expects it, and
    // after colouring, so the worker's hair colour is what gets put back.
    if (hair->getNumSubEntities() > 0)
        saved->second.materials.push_back(hair->getSubEntity(0)->getMaterial());
    saved->second.temporaryHair = hair;
}

} // namespace Game
