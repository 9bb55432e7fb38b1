/*
 * Builds up to four navigation entrances round a tile content and hands those that join the graph
 * to its workplace; the plan gives the ring's centre, the node only its turn and scale.
 */
#include "game/content/ContentEntries.h"

#include "game/content/TileContent.h"
#include "game/content/TileContentPlan.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"

#include <OgreMath.h>
#include <OgreSceneNode.h>
#include <OgreVector.h>

#include <cmath>
#include <memory>

namespace Game
{

int addEntryRing(TileContent& content, float radius, int kindMask, float reach)
{
    QOR_ASSERT(content.getNode() != NULL && content.getPlan() != NULL);
    NavGraph& graph = Terrain::single().getNavGraph();
    Workplace* workplace = content.getPlan()->getWorkplace();
    const Ogre::Matrix4& transform = content.getNode()->_getFullTransform();
    const Ogre::Vector3 centre = content.getPlan()->getContentPosition();
    int added = 0;
    for (int k = 0; k < 4; ++k)
    {
        const float angle = Ogre::Math::HALF_PI * static_cast<float>(k);
        // The zero w leaves out the node's translation, so this is a pure offset; at k = 1 the
        // local one is about (0, 0, radius).
        const Ogre::Vector4 along = transform * Ogre::Vector4(radius * std::cos(angle), 0, radius * std::sin(angle), 0);
        const Ogre::Vector2 point(centre.x + along.x, centre.z + along.z);
        std::unique_ptr<NavNode> node(new NavNode(point, NNK_ENTRANCE));
        if (graph.connectNode(node.get(), kindMask, reach) == 0)
            continue;
        // The unique_ptr gives up only a linked node; one without links is deleted at the
        // continue.
        workplace->addEntry(
            new Entry(node.release(), content.getHeadingTo(point), content.getEntryWeight(), Ogre::Vector2::ZERO));
        ++added;
    }
    return added;
}

} // namespace Game
