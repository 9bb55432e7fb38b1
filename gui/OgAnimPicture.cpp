/*
 * Plays a range of texture frames in a screen rectangle. FrameStepper turns elapsed seconds into a
 * frame number, and OgAnimPicture::update takes that number, tells the listeners when a run ends
 * and sets the frame on the texture unit of the picture's own material. setMaterialName has to
 * come before createRectangle, which hands the material to the rectangle. The size and the element
 * must be set by then too, because the size in clip space is worked out there.
 */
#include "gui/OgAnimPicture.h"

#include "gui/Element.h"
#include "qor/QorAssert.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRectangle2D.h>
#include <OgreRenderQueue.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <limits>

namespace VelGui
{

namespace
{
/// Clone names of animated pictures' materials.
unsigned int gCloneCounter = 0;
// The rectangle's corners are in clip space, which culling does not know about; a box this large
// keeps it from being culled.
const float kBoundsExtent = 100000.0f;
}

void FrameStepper::setRange(int first, int last)
{
    mFirst = first;
    mLast = last;
    // A range of 5 to 2 steps by -1.
    mStep = first < last ? 1 : first > last ? -1 : 0;
}

void FrameStepper::setFrameRate(float rate)
{
    mFrameRate = rate;
    // At a rate of 0 or below no sum of seconds reaches the frame time, so the frame is held while
    // the run still counts as playing.
    mFrameTime = rate > 0.0f ? 1.0f / rate : std::numeric_limits<float>::infinity();
}

void FrameStepper::play(bool loop)
{
    // setRange leaves the current frame alone, so a new range starts only here. A range of one
    // frame does not play and therefore never reports an end.
    mCurrent = mFirst;
    mPlaying = mFirst != mLast;
    mLoop = loop;
    mAccumulated = 0.0f;
}

bool FrameStepper::update(float dt)
{
    if (!mPlaying)
        return false;
    mAccumulated += dt;
    if (mAccumulated < mFrameTime)
        return false;
    // Time left over is dropped, not carried on: at 0.1 seconds a frame, an update of 0.25 moves
    // one frame and loses the rest.
    mAccumulated = 0.0f;
    // The last frame also shows for its full time. Frames 0 to 2 at 0.1 seconds each end on the
    // third step, not on reaching frame 2.
    if (mCurrent != mLast)
        mCurrent += mStep;
    else if (mLoop)
        mCurrent = mFirst;
    else
    {
        mPlaying = false;
        return true;
    }
    return false;
}

OgAnimPicture::OgAnimPicture(Ogre::SceneManager* sceneManager) : mpSceneManager(sceneManager) {}

OgAnimPicture::~OgAnimPicture()
{
    if (mMaterial && Ogre::MaterialManager::getSingletonPtr())
        Ogre::MaterialManager::getSingleton().remove(mMaterial);
    if (mpNode)
    {
        // The rectangle leaves the node before the node is destroyed and is deleted after it, so
        // the node never holds a dead object.
        mpNode->detachAllObjects();
        mpSceneManager->destroySceneNode(mpNode);
    }
    delete mpRectangle;
    mListeners.clear();
}

void OgAnimPicture::setMaterialName(const std::string& name)
{
    Ogre::MaterialPtr source = Ogre::MaterialManager::getSingleton().getByName(
        name, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    QOR_ASSERT(source);
    // The current frame is stored in the material's texture unit, so a shared material would step
    // all its pictures together. The counter keeps the clone names apart.
    mMaterial = source->clone(name + "clone" + std::to_string(gCloneCounter++));
    mMaterial->load();
    Ogre::Pass* pass = mMaterial->getTechnique(0)->getPass(0);
    mpTextureUnit = pass->getNumTextureUnitStates() > 0 ? pass->getTextureUnitState(0) : nullptr;
}

void OgAnimPicture::createRectangle()
{
    QOR_ASSERT(mpSceneManager);
    mpNode = mpSceneManager->getRootSceneNode()->createChildSceneNode();
    const Ogre::Vector2 layerSize =
        mpElement && mpElement->getLayer() ? mpElement->getLayer()->getSize() : Ogre::Vector2::UNIT_SCALE;
    // Clip space is 2 wide, hence the halves: 400 units on a layer 800 wide give 1, half the
    // screen.
    mClipSize = Ogre::Vector2(mSize.x / (layerSize.x / 2), mSize.y / (layerSize.y / 2));
    mpRectangle = new Ogre::Rectangle2D(true, Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY);
    if (mMaterial)
        mpRectangle->setMaterial(mMaterial);
    mpRectangle->setRenderQueueGroup(kGuiRenderQueue);
    mpRectangle->setVisible(true);
    mpNode->attachObject(mpRectangle);
    mpNode->setVisible(mVisible);
    placeRectangle();
    mpNode->setPosition(Ogre::Vector3::ZERO);
    mpNode->_update(true, false);
}

void OgAnimPicture::placeRectangle()
{
    if (!mpRectangle)
        return;
    // Maps 0..1 with y down to -1..1 with y up: (0.5, 0.25) becomes left 0, top 0.5.
    const float left = 2.0f * mPosition.x - 1.0f;
    const float top = 1.0f - 2.0f * mPosition.y;
    mpRectangle->setCorners(left, top, left + mClipSize.x, top - mClipSize.y);
    mpRectangle->setBoundingBox(Ogre::AxisAlignedBox(Ogre::Vector3(-kBoundsExtent), Ogre::Vector3(kBoundsExtent)));
}

void OgAnimPicture::setPosition(const Ogre::Vector2& position)
{
    OgPane::setPosition(position);
    placeRectangle();
}

void OgAnimPicture::onVisibilityChanged()
{
    if (mpNode)
        mpNode->setVisible(mVisible);
}

void OgAnimPicture::removeListener(OgAnimPictureListener* listener)
{
    auto it = std::find(mListeners.begin(), mListeners.end(), listener);
    if (it != mListeners.end())
        mListeners.erase(it);
}

void OgAnimPicture::update(float dt)
{
    if (!mVisible)
        return;
    if (mStepper.update(dt))
    {
        // Works on a copy, so a listener may remove itself during its call.
        const std::vector<OgAnimPictureListener*> listeners = mListeners;
        for (OgAnimPictureListener* listener : listeners)
            listener->onAnimationFinished(this);
    }
    // A negative frame shows as 0; one beyond the texture's frames leaves the former one standing.
    const unsigned int frame = static_cast<unsigned int>(std::max(0, mStepper.getFrame()));
    if (mpTextureUnit && frame < mpTextureUnit->getNumFrames())
        mpTextureUnit->setCurrentFrame(frame);
    placeRectangle();
}

} // namespace VelGui
