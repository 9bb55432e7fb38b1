/*
 * Builds and tears down props and the places they stand on, and keeps both in owned lists, along
 * with the sites that tie a place to a workplace. Creation assembles node, mesh or model, pick
 * entity and controller, and lists the prop only after the controller's setup, so a failure leaves
 * nothing registered. Deletion takes the prop out of the interface first, then detaches it, then
 * frees it. A place takes its prop and its sites with it. Without an interface the pick
 * registration is skipped, but registering a place needs a farm with a work manager.
 */
#include "game/building/PropManager.h"

#include "game/building/FarmServices.h"
#include "game/building/Prop.h"
#include "game/building/PropControllers.h"
#include "game/core/OgreUtils.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameDesignData.h"
#include "game/present/PresentationHost.h"
#include "game/terrain/NavGraph.h"
#include "game/terrain/Terrain.h"
#include "game/work/PickableRegistry.h"
#include "game/work/WorkManager.h"
#include "game/work/Workplace.h"
#include "platform/ModelFile.h"
#include "qor/QorAssert.h"

#include <OgreEntity.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Game
{

namespace
{

/// Entrances around a place without one toward the graph: this far out, joined to paths this near.
const float kEntranceRadius = 1.5f;
// Tied to the quarter-turn step in registerPlace: four steps of 90 degrees close the circle, so
// changing one means changing the other.
const int kEntranceCandidates = 4;

bool modelEndsWith(const std::string& text, const std::string& tail)
{
    // The size test must come first: for a text shorter than the tail the unsigned subtraction
    // would wrap around and compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

/// A new node at the scene's root, at the origin and unturned.
Ogre::SceneNode* createRootChild(Ogre::SceneManager* scene)
{
    return scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY);
}

} // namespace

// ---------------------------------------------------------------------------
// PropPlaceSite

bool PropPlaceSite::intersects(const Ogre::Ray& ray) const
{
    Prop* placed = mpPropPlace->getPlacedProp();
    if (!placed)
        return false;
    // A prop standing on a registered place is expected to have a pick entity, since the ray is
    // tested against that and not against the node.
    QOR_ASSERT(mpPropPlace->getPlacedProp()->getActiveEntity());
    return placed->getActiveEntity()->intersects(ray);
}

// ---------------------------------------------------------------------------
// PropManager

PropManager::PropManager(FarmServices* farm) : mpFarm(farm) {}

// Both loops take the front anew each time, because deleting one prop may delete others and would
// leave a running iterator dangling.
PropManager::~PropManager()
{
    // Every prop lets go of its place and workplace before anything goes.
    while (!mProps.empty())
        deleteProp(mProps.front());
    while (!mPropPlaces.empty())
        deletePropPlace(mPropPlaces.front());
    // Sites of the places above went with them in deletePropPlace; this frees whatever is left.
    for (PropPlaceSite* site : mPlaceSites)
        delete site;
    mPlaceSites.clear();
}

PickableRegistry* PropManager::picking() const
{
    return mpFarm ? mpFarm->getInterface() : nullptr;
}

const SceneFiles::ModelFile& PropManager::loadModel(const std::string& fileName)
{
    // The lookup makes an empty slot for a new name. The slot is filled only after load has
    // returned, so a load that throws leaves it as it was and the next call tries again.
    std::unique_ptr<SceneFiles::ModelFile>& model = mModels[fileName];
    if (!model || !model->isLoaded())
    {
        std::unique_ptr<SceneFiles::ModelFile> loaded(new SceneFiles::ModelFile);
        loaded->load(fileName);
        model = std::move(loaded);
    }
    return *model;
}

Prop* PropManager::createProp(const std::string& typeName, Ogre::SceneNode* node)
{
    const PropTypeInfo* info = GameDesignData::single().getPropType(typeName);
    const bool isMesh = modelEndsWith(info->model, ".mesh");
    // A type that is not a plain mesh needs a controller, because the model instance is built
    // through it further down.
    if (!isMesh)
        QOR_ASSERT(info->hasController());
    // An unknown class throws before anything is made.
    std::unique_ptr<PropController> controller(info->hasController() ? createPropController(info->controllerClass)
                                                                     : nullptr);

    Ogre::SceneManager* scene = sceneOf(node);
    const bool ownsNode = node == nullptr;
    if (ownsNode)
        node = createRootChild(scene);
    // Kept outside the try block so that the catch can still destroy the entity when the prop was
    // never made.
    Ogre::Entity* meshEntity = nullptr;
    std::unique_ptr<Prop> prop;
    try
    {
        if (isMesh)
        {
            meshEntity = scene->createEntity(info->model);
            node->attachObject(meshEntity);
        }
        prop.reset(new Prop(info, node, ownsNode));
        prop->setManager(this);
        if (info->hasActiveEntity)
        {
            PropActiveEntity* picked = new PropActiveEntity(prop.get());
            prop->setActiveEntity(picked);
            if (meshEntity)
                picked->addEntity(meshEntity);
            if (PickableRegistry* ui = picking())
                ui->addPickable(picked, kPropPickLayer);
        }
        if (controller)
        {
            // The order matters: the controller knows its prop before the model instance is made,
            // since the entities of the instance are reported to it and may go into the prop's
            // pick entity. The setup comes last and finds the model complete.
            PropController* behaviour = controller.release();
            prop->setController(behaviour);
            behaviour->setProp(prop.get());
            if (modelEndsWith(info->model, ".model"))
                loadModel(info->model).createInstance(scene, uniqueEngineName("prop"), behaviour, node);
            behaviour->setup();
        }
    }
    catch (...)
    {
        // Half made: out of picking, and the node and what hangs on it go with the prop.
        if (prop)
        {
            // The interface was given the bare pointer, so it must forget the entity before the
            // prop is destroyed.
            if (PickableRegistry* ui = picking(); ui && prop->getActiveEntity())
                ui->forgetPickable(prop->getActiveEntity());
            prop.reset();
        }
        else
        {
            // No prop has taken over the mesh and the node yet, so they are undone by hand. A node
            // passed in by the caller stays.
            if (meshEntity)
                scene->destroyEntity(meshEntity);
            if (ownsNode)
                scene->destroySceneNode(node);
        }
        throw;
    }
    // From here on the manager owns the prop; the returned pointer is for use only and is given up
    // through deleteProp.
    mProps.push_back(prop.get());
    return prop.release();
}

void PropManager::deleteProp(Prop* prop)
{
    QOR_ASSERT(prop);
    const auto it = std::find(mProps.begin(), mProps.end(), prop);
    QOR_ASSERT(it != mProps.end());
    if (PickableRegistry* ui = picking())
    {
        // The interface is told while the prop is still whole and attached.
        ui->notifyPropRemoved(prop);
        if (prop->getActiveEntity())
            ui->forgetPickable(prop->getActiveEntity());
    }
    prop->detach();
    // The teardown may have deleted other props: look the prop up again.
    mProps.erase(std::find(mProps.begin(), mProps.end(), prop));
    delete prop;
}

PropPlace* PropManager::addPropPlace(int placeType, Ogre::SceneNode* node)
{
    Ogre::SceneManager* scene = sceneOf(node);
    const bool ownsNode = node == nullptr;
    if (ownsNode)
        node = createRootChild(scene);
    Ogre::Entity* marker = scene->createEntity("misc_dropspot.mesh");
    node->attachObject(marker);
    PropPlace* place = new PropPlace(node, ownsNode, placeType);
    place->setMarker(marker);
    place->addEntity(marker);
    place->setMarkerVisible(false);
    mPropPlaces.push_back(place);
    if (PickableRegistry* ui = picking())
        ui->addPickable(place, kPlacePickLayer);
    return place;
}

void PropManager::deletePropPlace(PropPlace* pp)
{
    QOR_ASSERT(pp != NULL);
    // The prop goes first, while its place, workplace and node still exist for its teardown.
    if (Prop* placed = pp->getPlacedProp())
        deleteProp(placed);
    if (PickableRegistry* ui = picking())
        ui->forgetPickable(pp);
    // A site of the place goes with it; its workplace stays with the work manager.
    for (auto it = mPlaceSites.begin(); it != mPlaceSites.end();)
    {
        if ((*it)->getPlace() == pp)
        {
            delete *it;
            it = mPlaceSites.erase(it);
        }
        else
        {
            ++it;
        }
    }
    // The place drops its entity pointers before the marker is destroyed, and the marker goes
    // before the node it hangs on.
    pp->clearEntities();
    if (Ogre::Entity* marker = pp->getMarker())
    {
        marker->detachFromParent();
        marker->_getManager()->destroyEntity(marker);
        pp->setMarker(nullptr);
    }
    pp->destroyNode();
    mPropPlaces.remove(pp);
    delete pp;
}

PropPlaceSite* PropManager::registerPlace(PropPlace* place, bool entranceToGraph, Ogre::SceneNode* jobIconNode)
{
    QOR_ASSERT(place);
    WorkManager* work = mpFarm ? mpFarm->getWorkManager() : nullptr;
    QOR_ASSERT(work != NULL);
    Workplace* wp = work->createWorkplace(Workplace::WT_PROP, jobIconNode);
    NavGraph* graph = mpFarm->getNavGraph();
    // The farm's own graph comes first; the terrain's graph serves when the farm has none.
    if (!graph && Terrain::singlePtr())
        graph = &Terrain::single().getNavGraph();
    QOR_ASSERT(graph != NULL);

    const Ogre::Vector2 centre = place->getPosition2D();
    if (entranceToGraph)
    {
        NavNode* envNN = graph->findNearestNode(centre, true);
        QOR_ASSERT(envNN);
        // Puts the entrance at most one unit from the centre. A nearest node 3 and 4 units away
        // has length 5, giving the offset (0.6, 0.8); a node within one unit gives zero, so the
        // entrance lies on the centre and does not overshoot the node.
        Ogre::Vector2 offset = envNN->getPosition() - centre;
        offset = offset.length() > 1.0f ? offset.normalisedCopy() : Ogre::Vector2::ZERO;
        NavNode* entrance = new NavNode(centre + offset, NNK_ENTRANCE);
        // Linked from both ends, so the entrance can be reached from the graph and left again.
        entrance->addLink(envNN);
        envNN->addLink(entrance);
        wp->addEntry(new Entry(entrance, 1.0f, Ogre::Vector2::ZERO));
    }
    else
    {
        // The candidates are laid out in the place's own space, at (1.5, 0), (0, 1.5), (-1.5, 0)
        // and (0, -1.5) on the ground, and so turn with its node.
        const Ogre::Matrix4& transform = place->getNode()->_getFullTransform();
        for (int i = 0; i < kEntranceCandidates; ++i)
        {
            const float angle = Ogre::Math::HALF_PI * static_cast<float>(i);
            const Ogre::Vector3 local(std::cos(angle) * kEntranceRadius, 0.0f, std::sin(angle) * kEntranceRadius);
            NavNode* entrance = new NavNode(OgreUtils::toVector2XZ(transform * local), NNK_ENTRANCE);
            // A candidate that finds no path or road nearby is deleted, so the workplace may end
            // up with fewer than four entries, or none.
            if (graph->connectNode(entrance, NNK_PATH | NNK_ROAD, kEntranceRadius) > 0)
                wp->addEntry(new Entry(entrance, 1.0f, Ogre::Vector2::ZERO));
            else
                delete entrance;
        }
    }

    PropPlaceSite* site = new PropPlaceSite(place, wp);
    place->setWorkplace(wp);
    mPlaceSites.push_back(site);
    return site;
}

Prop* PropManager::findProp(const std::string& typeName) const
{
    for (Prop* prop : mProps)
        if (prop->getInfo()->name == typeName)
            return prop;
    return nullptr;
}

void PropManager::findPropsOfType(const std::string& typeName, std::list<Prop*>& props) const
{
    for (Prop* prop : mProps)
        if (prop->getInfo()->name == typeName)
            props.push_back(prop);
}

PropPlace* PropManager::findPropPlace(int placeType) const
{
    // Compares the whole type value, unlike showFreePlaces, which matches single bits.
    for (PropPlace* place : mPropPlaces)
        if (place->getPlaceType() == placeType)
            return place;
    return nullptr;
}

void PropManager::showAllPlaces(bool visible)
{
    for (PropPlace* place : mPropPlaces)
        place->setMarkerVisible(visible);
}

void PropManager::showFreePlaces(bool visible, int placeMask)
{
    for (PropPlace* place : mPropPlaces)
        if ((place->getPlaceType() & placeMask) != 0 && !place->getPlacedProp())
            place->setMarkerVisible(visible);
}

PropPlaceSite* PropManager::pickPropSite(const Ogre::Ray& ray) const
{
    // No distances are compared, so where two props lie under the ray the site registered earlier
    // wins, even if it is farther away.
    for (PropPlaceSite* site : mPlaceSites)
        if (site->intersects(ray))
            return site;
    return nullptr;
}

} // namespace Game
