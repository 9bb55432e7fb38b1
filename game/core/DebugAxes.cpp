#include "game/core/DebugAxes.h"

#include "qor/QorAssert.h"

#include <OgreManualObject.h>
#include <OgreResourceGroupManager.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

namespace Game
{

namespace
{
const char* const kMaterialName = "DevelAxes";
const char* const kNameSuffix = "DebugAxes";
const Ogre::uint8 kRenderQueue = 100;

struct AxisLine
{
    unsigned int bit;
    Ogre::Vector3 direction;
    Ogre::ColourValue colour;
};
}

DebugAxes::DebugAxes(Ogre::SceneNode* node, int length, unsigned int axes)
    : mpLines(NULL), mpNode(node), mLength(length), mAttached(false), mAxes(axes)
{
    QOR_ASSERT(node != NULL);

    Ogre::SceneManager* scene = node->getCreator();
    // Lines on a node without a name are named by the scene, so that such
    // nodes don't all ask for the same name.
    mpLines = node->getName().empty() ? scene->createManualObject()
                                      : scene->createManualObject(node->getName() + kNameSuffix);
    mpLines->setRenderQueueGroup(kRenderQueue);

    const AxisLine lines[] = {
        {DA_X, Ogre::Vector3::UNIT_X, Ogre::ColourValue(1, 0, 0, 1)},
        {DA_Y, Ogre::Vector3::UNIT_Y, Ogre::ColourValue(0, 1, 0, 1)},
        {DA_Z, Ogre::Vector3::UNIT_Z, Ogre::ColourValue(0, 0, 1, 1)},
    };
    mpLines->begin(kMaterialName, Ogre::RenderOperation::OT_LINE_LIST,
                   Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    for (const AxisLine& line : lines)
    {
        if (!(mAxes & line.bit))
            continue;
        mpLines->position(Ogre::Vector3::ZERO);
        mpLines->colour(line.colour);
        mpLines->position(line.direction * static_cast<Ogre::Real>(mLength));
        mpLines->colour(line.colour);
    }
    mpLines->end();

    node->attachObject(mpLines);
    mAttached = true;
    // Only a whole marker listens: one that failed above must not be left
    // behind as the node's listener.
    node->setListener(this);
}

DebugAxes::~DebugAxes()
{
    if (mpNode && mpNode->getListener() == this)
        mpNode->setListener(NULL);
    if (mpLines)
        mpLines->_getManager()->destroyManualObject(mpLines);
}

void DebugAxes::nodeDestroyed(const Ogre::Node*)
{
    mpNode = NULL;
    mpLines = NULL;
    mAttached = false;
}

void DebugAxes::nodeDetached(const Ogre::Node*)
{
    mAttached = false;
}

} // namespace Game
