/*
 * Builds a park from a template looked up in the design data: entry nodes joined to the navigation
 * graph, a model with a prop place, and a flower bed. A new park gets all of this in one pass
 * through applyTemplate. A loaded park takes two steps: buildFromTemplate makes the bed from the
 * restored template name, then build(true) adds entries and model and only places that bed.
 * Entries, icons and bed are placed by the content node's world transform, so that node must exist
 * and stand in its place beforehand.
 */
#include "game/content/Park.h"

#include "game/building/Prop.h"
#include "game/building/PropManager.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedFactory.h"
#include "game/content/FlowerBedManager.h"
#include "game/content/TileContentManager.h"
#include "game/content/TileContentPlan.h"
#include "game/content/TileContentProperties.h"
#include "game/core/ScenarioListener.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/present/Model.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorLog.h"

#include <OgreMatrix4.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <iomanip>
#include <memory>
#include <sstream>

namespace Game
{

namespace
{
/// The graph's nodes a park's entry may join, and how far away.
const int kParkEntryLinkKinds = NNK_PATH | NNK_ROAD | NNK_TILE;
const float kParkEntryReach = 1.5f;

/// "(x, y)" with a tenth of a unit, as the log names a place.
std::string pointText(const Ogre::Vector2& point)
{
    // Fixed notation keeps the decimal even for whole numbers: 12.34 and 5 read "(12.3, 5.0)".
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << "(" << point.x << ", " << point.y << ")";
    return text.str();
}
} // namespace

// Defined here because the header only forward-declares FlowerBed and Model, and the unique_ptr
// members need the complete types to destroy them.
Park::Park() = default;

Park::~Park()
{
    // The prop place was made on a node of the model, so it goes back to the prop manager before
    // mpModel is reset below.
    if (mpPropPlace)
    {
        PropManager* props = getManager() ? getManager()->getPropManager() : nullptr;
        QOR_ASSERT(props);
        props->deletePropPlace(mpPropPlace);
        mpPropPlace = nullptr;
    }
    if (mpFlowerBed)
    {
        // The manager was given a plain pointer to the bed, so the bed leaves its list while it
        // still exists.
        mpFlowerBed->removeButterflies();
        if (FlowerBedManager* beds = mpFlowerBed->getManager())
            beds->removeBed(mpFlowerBed.get());
        mpFlowerBed.reset();
    }
    mpModel.reset();
}

std::string Park::templateNameOfItem(const std::string& itemName)
{
    // Only the first underscore cuts: "park_rose_big" gives "rose_big", "bench" stays whole, and
    // "park_" gives an empty name.
    const std::string::size_type cut = itemName.find('_');
    return cut == std::string::npos ? itemName : itemName.substr(cut + 1);
}

void Park::buildFromTemplate()
{
    // Without a template name there is nothing to make, and a second call keeps the existing bed,
    // since createFlowerBed asserts that there is none.
    if (mTemplateName.empty() || mpFlowerBed)
        return;
    const ParkTemplateMap& templates = GameDesignData::single().getParkTemplates();
    const auto it = templates.find(mTemplateName);
    if (it == templates.end())
        QOR_THROW("Can't find park template: " + mTemplateName);
    // A template without a bed leaves the park without one.
    if (it->second->flowerBed)
        createFlowerBed();
}

void Park::build(bool restored)
{
    // A loaded park without a template name, or a new one that is not operational, gets nothing
    // built here; only its state is set.
    if (restored && !mTemplateName.empty())
        applyTemplate(mTemplateName, true);
    else if (!restored && isOperational())
        applyProperties();
    setState(true, true);
}

void Park::applyProperties()
{
    const TileContentProperties* props = getProperties();
    if (!props || !props->getItem())
        return;
    applyTemplate(templateNameOfItem(props->getItem()->name), false);
}

void Park::onSeasonStarted(const SeasonInfo& season)
{
    (void)season;
    if (!mpFlowerBed)
        return;
    // The comparison is strict: an occupancy equal to kButterflyOccupancy still loses the
    // butterflies, while 0.75 brings them.
    if (mpFlowerBed->getOccupancy() > kButterflyOccupancy)
        mpFlowerBed->releaseButterflies();
    else
        mpFlowerBed->removeButterflies();
}

void Park::placeWorkplaceIcons()
{
    Workplace* workplace = getPlan()->getWorkplace();
    Ogre::SceneNode* contentNode = getNode();
    QOR_ASSERT(contentNode);
    // Without a model both icons share the content node's place.
    Ogre::SceneNode* iconNode = contentNode;
    if (mpModel)
    {
        iconNode = mpModel->getNode("icon", true, Model::NM_EXACT);
        QOR_ASSERT_MSG(iconNode, "propicon");
    }
    workplace->placeJobIcon(iconNode->_getDerivedPosition(), iconNode->_getDerivedOrientation());
    workplace->placeQueryIcon(contentNode->_getDerivedPosition(), contentNode->_getDerivedOrientation());
}

void Park::applyTemplate(const std::string& name, bool restored)
{
    // Stored first because describe() and createFlowerBed() read mTemplateName further down this
    // call.
    mTemplateName = name;
    const ParkTemplate* parkTemplate = GameDesignData::single().getParkTemplate(name);
    QOR_ASSERT(parkTemplate);
    addEntries(parkTemplate->entryPoints, restored);
    if (!parkTemplate->modelName.empty() && !mpModel)
        createModel(parkTemplate->modelName);
    if (restored)
    {
        // The bed comes from buildFromTemplate, which must have run before; if it made none, there
        // is nothing to place.
        if (mpFlowerBed)
            placeFlowerBed();
    }
    else if (parkTemplate->flowerBed && !mpFlowerBed)
    {
        createFlowerBed();
        placeFlowerBed();
    }
    if (TileContentManager* manager = getManager())
        manager->markParkPresent();
}

void Park::addEntries(const std::vector<Ogre::Vector2>& points, bool restored)
{
    Ogre::SceneNode* node = getNode();
    QOR_ASSERT(node);
    const Ogre::Affine3& transform = node->_getFullTransform();
    NavGraph& graph = Terrain::single().getNavGraph();
    Workplace* workplace = getPlan()->getWorkplace();
    int added = 0;
    for (const Ogre::Vector2& point : points)
    {
        // The template's points lie in the park's own ground plane, so their y becomes local z.
        // With an unturned, unscaled park at (10, 0, 20), the point (0.5, -0.5) lands on the
        // ground at (10.5, 19.5).
        const Ogre::Vector3 at = transform * Ogre::Vector3(point.x, 0.0f, point.y);
        const Ogre::Vector2 ground(at.x, at.z);
        std::unique_ptr<NavNode> entrance(new NavNode(ground, NNK_ENTRANCE));
        // A result of 0 means the node joined nothing; the unique_ptr then destroys it on
        // continue. Otherwise release() below hands it to the new Entry.
        if (graph.connectNode(entrance.get(), kParkEntryLinkKinds, kParkEntryReach) == 0)
        {
            // A park on the edge of its area may face nothing on that side, no path and no tile of the area, as an
            // orchard's or the wild land's ring of entries may: visitors come in from its other sides. Said when
            // the park is built; a loaded park is the same park again.
            QOR_LOG(QOR::classChannel<Park>(),
                    describe() + ": no way in on its side at " + pointText(point) + ", on the ground at " +
                        pointText(ground) + ": that side has no entry",
                    restored ? QOR::LL_DEBUG : QOR::LL_REPORT);
            continue;
        }
        workplace->addEntry(new Entry(entrance.release(), getHeadingTo(ground), getEntryWeight(), Ogre::Vector2::ZERO));
        ++added;
    }
    // A template that lists no points at all gives no warning.
    if (added == 0 && !points.empty())
        QOR::logMessage(QOR::classChannel<Park>(), describe() + ": no way in on any side", QOR::LL_WARNING);
}

std::string Park::describe() const
{
    const std::vector<Tile*>& tiles = getPlan()->getTiles();
    std::string text = "Park \"" + mTemplateName + "\"";
    // The plan's first tile stands for the whole park; with no tiles the text ends after the
    // template name.
    if (!tiles.empty())
        text += " on tile (" + std::to_string(tiles.front()->getX()) + ", " + std::to_string(tiles.front()->getY()) +
                ") of area " + std::to_string(tiles.front()->getFieldSetId());
    return text;
}

void Park::createModel(const std::string& fileName)
{
    Ogre::SceneNode* node = getNode();
    QOR_ASSERT(node);
    std::unique_ptr<Model> model(new Model);
    model->load(fileName);
    model->createInstance(node->getCreator());
    // The instance hangs under the scene's root: it moves to the park.
    Ogre::SceneNode* root = model->getRootNode();
    // An Ogre node can have only one parent, so it must be detached before addChild.
    root->getParent()->removeChild(root);
    node->addChild(root);
    // Must come before placeWorkplaceIcons, which looks for the "icon" node only when mpModel is
    // set.
    mpModel = std::move(model);
    placeWorkplaceIcons();

    Ogre::SceneNode* placeNode = mpModel->getNode("propplace", true, Model::NM_EXACT);
    QOR_ASSERT_MSG(placeNode, "\"Park: node with name 'propplace' not found.\"");
    PropManager* props = getManager() ? getManager()->getPropManager() : nullptr;
    QOR_ASSERT(props);
    mpPropPlace = props->addPropPlace(kPropPlaceType, placeNode);
    mpPropPlace->setWorkplace(getPlan()->getWorkplace());
}

void Park::createFlowerBed()
{
    const ParkTemplate* parkTemplate = GameDesignData::single().getParkTemplate(mTemplateName);
    QOR_ASSERT(parkTemplate && parkTemplate->flowerBed);
    QOR_ASSERT(!mpFlowerBed);
    FlowerBedFactory& factory = FlowerBedFactory::single();
    mpFlowerBed.reset(factory.createFlowerBed(*parkTemplate->flowerBed, "park " + mTemplateName));
    mpFlowerBed->setParkBed(true);
    const std::vector<Tile*>& tiles = getPlan()->getTiles();
    QOR_ASSERT(!tiles.empty());
    const Tile* first = tiles.front();
    // Tile (3, 4) gives 10 * (3 + 1) + 4 = 44. Ids stay distinct only while y is 0 to 9: (0, 10)
    // and (1, 0) both give 20.
    mBedId = bedIdOfTile(first->getX(), first->getY());
    mpFlowerBed->setId(mBedId);
    mpFlowerBed->setFieldSet(first->getFieldSetId());
    mpFlowerBed->setEnabled(true);
    factory.getFlowerBedManager().addBed(mpFlowerBed.get());
    mpFlowerBed->buildVisuals();
}

void Park::placeFlowerBed()
{
    QOR_ASSERT(mpFlowerBed);
    Ogre::SceneNode* node = getNode();
    QOR_ASSERT(node);
    // The batch is emptied before the bed moves and rebuilt last, once height and node placement
    // are set.
    mpFlowerBed->clearGeometry();
    const Ogre::Vector3 at = node->_getDerivedPosition();
    mpFlowerBed->setHeight(at.y);
    mpFlowerBed->placeByNode(node);
    mpFlowerBed->rebuildGeometry();
}

} // namespace Game
