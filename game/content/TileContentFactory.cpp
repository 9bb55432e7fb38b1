/*
 * Makes tile contents and the Ogre entities that show them. Creation runs from a plan's type to a
 * maker, with a live registration going before the built-in kinds, then links content and plan and
 * gives the content its scene node. The smaller methods mostly compose a mesh name and pass it to
 * makeEntity, and a single running counter numbers the nodes and entities. Construction icons draw
 * with private material copies, remembered by entity, so such an entity should be given back
 * through destroyConstructionEntity to release its copy before the factory ends.
 */
#include "game/content/TileContentFactory.h"

#include "game/content/CriticalProgressBar.h"
#include "game/content/Field.h"
#include "game/content/Orchard.h"
#include "game/content/Park.h"
#include "game/content/Patch.h"
#include "game/content/TileConstructionIcon.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentPlan.h"
#include "game/content/Wild.h"
#include "game/core/OBB.h"
#include "game/present/AttachmentSet.h"
#include "game/present/MaterialClonePool.h"
#include "game/present/Model.h"
#include "game/present/PresentationHost.h"
#include "game/terrain/FieldSet.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorRandom.h"

#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>

#include <map>
#include <memory>

namespace Game
{

namespace
{
const char* const kCloneName = "tc_construction_clone";
/// Levels of fence edges and dirt piles, stages of trees.
const int kMinLevel = 1;
// Also the size of the branch table below. Raising it without adding an entry would leave the new
// stage with zero branches, and the level assertions further down spell out 5 themselves.
const int kMaxLevel = 5;
/// Branches of an overgrown tree by stage 1 to 5.
const int kBranchesByStage[kMaxLevel] = {2, 2, 2, 3, 4};

// The map is built on first use, so a static Registration in another source file finds it ready
// during start-up. Since it is complete before that Registration is, it is also destroyed after
// it.
std::map<int, TileContentFactory::Maker>& makers()
{
    static std::map<int, TileContentFactory::Maker> sMakers;
    return sMakers;
}

/** The kinds this library builds itself. A registration for the same kind
    stands in for its maker while it lives. */
const std::map<int, TileContentFactory::Maker>& ownKinds()
{
    static const std::map<int, TileContentFactory::Maker> sOwn = {
        {TC_PATCH, [] { return new Patch; }}, {TC_ORCHARD, [] { return new Orchard; }},
        {TC_WILD, [] { return new Wild; }},   {TC_FIELD, [] { return new Field; }},
        {TC_PARK, [] { return new Park; }},
    };
    return sOwn;
}

/// The maker for a kind: a registered one first, then the library's own; NULL without either.
const TileContentFactory::Maker* findMaker(int type)
{
    const auto registered = makers().find(type);
    // An entry with an empty maker counts as no registration, and the search goes on to the
    // built-in kinds. The returned pointer refers into the map, so it holds only while that
    // registration stays in place.
    if (registered != makers().end() && registered->second)
        return &registered->second;
    const auto own = ownKinds().find(type);
    return own != ownKinds().end() ? &own->second : NULL;
}

std::string number(int n)
{
    return std::to_string(n);
}
} // namespace

TileContentFactory::Registration::Registration(TileContentType type, Maker maker) : mType(type)
{
    // Indexing creates an empty slot for a new kind. Whatever was there moves into this object for
    // the destructor to put back, so registrations of one kind must end in reverse order: if A and
    // then B register, B holds A's maker and has to go first.
    Maker& slot = makers()[type];
    mPrevious = std::move(slot);
    slot = std::move(maker);
}

TileContentFactory::Registration::~Registration()
{
    // With no earlier maker the entry is erased, and findMaker falls back to the built-in kind if
    // there is one.
    if (mPrevious)
        makers()[mType] = std::move(mPrevious);
    else
        makers().erase(mType);
}

TileContentFactory::TileContentFactory(Ogre::SceneManager* sceneManager)
    : mpSceneManager(sceneManager)
    , mpTilthClones(new MaterialClonePool("tb_Clone"))
    , mpBedClones(new MaterialClonePool("bed_Clone"))
    , mpCropClones(new MaterialClonePool("crop_Clone"))
{
    QOR_ASSERT(sceneManager != NULL);
    // Numbered by factory: the faders of an earlier one may still hold clones of their own pool.
    static unsigned sFadePools = 0;
    // The first factory's pool is named "fade0_Clone", the next one's "fade1_Clone".
    mpFadeClones = std::make_shared<MaterialClonePool>("fade" + std::to_string(sFadePools++) + "_Clone");
}

// Hands out shared ownership, so a pool taken here lives on after the factory for as long as the
// caller keeps the pointer. Without a factory the answer is a null pointer, which callers must
// expect.
std::shared_ptr<MaterialClonePool> TileContentFactory::sharedFadeClones()
{
    TileContentFactory* factory = singlePtr();
    return factory ? factory->mpFadeClones : nullptr;
}

TileContentFactory::~TileContentFactory()
{
    // Icons outlive the factory only when their tiles do: their material copies go with the scene.
    Ogre::MaterialManager* materials = Ogre::MaterialManager::getSingletonPtr();
    // The material manager may already be gone at shutdown, and a copy may have been removed by
    // name before. In both cases there is nothing left to do for that entry.
    for (const auto& clone : mConstructionClones)
    {
        if (materials && materials->resourceExists(clone.second, Ogre::RGN_DEFAULT))
            materials->remove(clone.second, Ogre::RGN_DEFAULT);
    }
}

bool TileContentFactory::isConstructable(TileContentType type)
{
    return findMaker(type) != NULL;
}

TileContent* TileContentFactory::create(TileContentPlan* tcplan)
{
    QOR_ASSERT(tcplan);
    // The lookup comes before anything is changed, so an unknown type throws with the plan
    // untouched.
    const Maker* maker = findMaker(tcplan->getType());
    if (maker == NULL)
        QOR_THROW("Unconstructable tile content type");
    TileContent* content = (*maker)();
    QOR_ASSERT(content != NULL);
    // The plan must know its content before createContentNode runs, because that method fetches
    // the content from the plan.
    tcplan->setContent(content);
    content->setPlan(tcplan);
    createContentNode(tcplan);
    return content;
}

void TileContentFactory::createContentNode(TileContentPlan* tcplan)
{
    QOR_ASSERT(tcplan);
    TileContent* content = tcplan->getContent();
    QOR_ASSERT(content != NULL);
    // One counter value names the whole group: the node "tc_7", its bar "tc_7cpb" and the bar's
    // background "tc_7cpbg". Ogre keeps scene node and entity names apart, so the bar's node and
    // entity can share a name.
    const std::string name = "tc_" + number(++mCounter);
    Ogre::SceneNode* node = mpSceneManager->getRootSceneNode()->createChildSceneNode(name, tcplan->getContentPosition(),
                                                                                     tcplan->getContentOrientation());
    content->setNode(node);

    if (GameEnums::isCropContentChecked(content->getType()))
    {
        Tile* corner = tcplan->getCornerTile();
        QOR_ASSERT(corner != NULL);
        // The bar hangs from the root and not from the content's node, so the turn given to a
        // field further down does not move it. That is also why it needs the corner tile's
        // derived, scene-wide position and orientation.
        Ogre::SceneNode* barNode = mpSceneManager->getRootSceneNode()->createChildSceneNode(
            name + "cpb", corner->getNode()->_getDerivedPosition(), corner->getNode()->_getDerivedOrientation());
        Ogre::Entity* bar = mpSceneManager->createEntity(name + "cpb", "misc_criticalprogress.mesh");
        bar->setRenderQueueGroup(kCriticalBarGroup);
        barNode->attachObject(bar);
        Ogre::AnimationState* state = bar->getAnimationState("progress");
        const char* background = content->getType() == TC_FIELD ? "misc_criticalprogress_multiple2.mesh"
                                                                : "misc_criticalprogress_multiple1.mesh";
        Ogre::Entity* back = mpSceneManager->createEntity(name + "cpbg", background);
        back->setRenderQueueGroup(kCriticalBarGroup);
        barNode->attachObject(back);
        content->setCriticalBar(new CriticalProgressBar(barNode, state, back));
    }

    if (tcplan->getType() == TC_FIELD)
    {
        const std::vector<Tile*>& tiles = tcplan->getTiles();
        // A field is turned when a later tile has the first tile as its neighbour 1 or 3. For
        // tiles A and B, finding A at B's side 3 is enough. The loop starts at 1 because the first
        // tile is the reference, and an empty or single-tile list leaves the field unturned.
        bool alongY = false;
        for (std::size_t i = 1; i < tiles.size(); ++i)
        {
            if (tiles[i]->getNeighbour(1) == tiles.front() || tiles[i]->getNeighbour(3) == tiles.front())
                alongY = true;
        }
        if (alongY)
            node->yaw(Ogre::Radian(Ogre::Math::HALF_PI), Ogre::Node::TS_LOCAL);
        // The content is told of the turn as well, and for an unturned field it is set to false
        // explicitly.
        content->setRotated(alongY);
    }
}

// The kinds here differ from those that can be built: TC_WILD has a maker but throws here, while
// TC_CLEAR has a material but no built-in maker.
std::string TileContentFactory::getConstructionMaterial(int type)
{
    switch (type)
    {
    case TC_CLEAR:
        return "tilecontent_construction_empty";
    case TC_FIELD:
        return "tilecontent_construction_field";
    case TC_CORRAL:
        return "tilecontent_construction_fence";
    case TC_PATCH:
        return "tilecontent_construction_patch";
    case TC_ORCHARD:
        return "tilecontent_construction_orchard";
    case TC_COOP:
        return "tilecontent_construction_coop";
    case TC_PARK:
        return "tilecontent_construction_park";
    default:
        QOR_THROW("No plan material for this content");
    }
}

Ogre::Entity* TileContentFactory::createConstructionEntity(TileContentType kind)
{
    // Fetched first, so that a kind without a plan material throws before any entity exists.
    const std::string materialName = getConstructionMaterial(kind);
    Ogre::Entity* ent = makeEntity("tilecontent_construction.mesh", kConstructionGroup);
    QOR_ASSERT(ent->getNumSubEntities() == 1);
    Ogre::SubEntity* sub = ent->getSubEntity(0);
    // This must come before the cloning below, which copies whatever material the sub-entity has
    // at that moment.
    sub->setMaterialName(materialName);
    // The icon's colours change alone: it draws with a copy of its own.
    const std::string cloneName = std::string(kCloneName) + "_" + uniqueEngineName("");
    sub->setMaterial(sub->getMaterial()->clone(cloneName));
    // An entity the scene destroyed behind the factory's back may have left its copy under this address.
    std::string& kept = mConstructionClones[ent];
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (!kept.empty() && materials.resourceExists(kept, Ogre::RGN_DEFAULT))
        materials.remove(kept, Ogre::RGN_DEFAULT);
    kept = cloneName;
    return ent;
}

void TileContentFactory::destroyConstructionEntity(Ogre::Entity* entity)
{
    if (!entity)
        return;
    // Kept by entity: the icon may have given the entity yet another copy since.
    const auto it = mConstructionClones.find(entity);
    if (entity->getParentSceneNode())
        entity->detachFromParent();
    // The entity goes before its material copy, so it no longer uses the copy when that is
    // removed. From here on the pointer is just an old address, which is why the map was searched
    // earlier. An entity that is not in the map is still destroyed.
    entity->_getManager()->destroyEntity(entity);
    if (it == mConstructionClones.end())
        return;
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    if (materials.resourceExists(it->second, Ogre::RGN_DEFAULT))
        materials.remove(it->second, Ogre::RGN_DEFAULT);
    mConstructionClones.erase(it);
}

std::unique_ptr<TilePlanIcon> TileContentFactory::createPlanIcon(Tile& tile, TileContentType kind)
{
    (void)kind;
    // The icon is the same class for each kind and receives only the tile.
    return std::unique_ptr<TilePlanIcon>(new TileConstructionIcon(tile));
}

TileContentType TileContentFactory::getContentType(const TileContentPlan& plan) const
{
    return plan.getType();
}

Ogre::Entity* TileContentFactory::makeEntity(const std::string& mesh, Ogre::uint8 group)
{
    // Ogre refuses a second entity of the same name in a scene manager, hence the counter. The
    // entity comes back unattached, and group 0 leaves it in the queue Ogre gives it by default.
    Ogre::Entity* ent = mpSceneManager->createEntity("ent_" + number(++mCounter), mesh);
    if (group != 0)
        ent->setRenderQueueGroup(group);
    return ent;
}

void TileContentFactory::addWithShadow(Ogre::SceneNode* node, const std::string& base)
{
    QOR_ASSERT(node != NULL);
    node->attachObject(makeEntity(base + ".mesh"));
    node->attachObject(createShadowEntity(base));
}

int TileContentFactory::drawVariant(int variations)
{
    // Zero means that there are no variants: variantSuffix turns it into an empty string, while 2
    // becomes "_2".
    return variations > 0 ? QOR::randInt(1, variations) : 0;
}

std::string TileContentFactory::variantSuffix(int variant)
{
    return variant > 0 ? "_" + number(variant) : std::string();
}

Ogre::Entity* TileContentFactory::createShadowEntity(const std::string& base)
{
    return makeEntity(base + "_shadow.mesh", kShadowGroup);
}

void TileContentFactory::addFencePole(Ogre::SceneNode* node)
{
    addWithShadow(node, "tilecontent_fence_pole");
}

void TileContentFactory::addFenceEdge(Ogre::SceneNode* node, int level)
{
    QOR_ASSERT((level >= 1) && (level <= 5));
    QOR_ASSERT(node != NULL);
    // The edge does not use addWithShadow because all levels share one shadow: level 3 pairs
    // "tilecontent_fence_edge3.mesh" with "tilecontent_fence_edge_shadow.mesh".
    node->attachObject(makeEntity("tilecontent_fence_edge" + number(level) + ".mesh"));
    node->attachObject(createShadowEntity("tilecontent_fence_edge"));
}

void TileContentFactory::addFenceManger(Ogre::SceneNode* node)
{
    addWithShadow(node, "tilecontent_fence_manger");
}

void TileContentFactory::addCorralDoors(Ogre::SceneNode* node)
{
    QOR_ASSERT(node != NULL);
    node->attachObject(makeEntity("tilecontent_fence_doors.mesh"));
}

std::string TileContentFactory::appendUniqueNumber(const std::string& text)
{
    // Draws from the same counter as the nodes and entities, so repeating a call with the same
    // text gives a different name.
    return text + number(++mCounter);
}

Ogre::Entity* TileContentFactory::createDirtPile(int level)
{
    QOR_ASSERT((level >= 1) && (level <= 5));
    return makeEntity("tilecontent_orchard_dirtpile" + number(level) + ".mesh");
}

Ogre::Entity* TileContentFactory::createTree(const std::string& fruit, int stage, AttachmentSet*& attachments,
                                             Ogre::Entity*& shadow, OBB*& box)
{
    QOR_ASSERT((stage >= 1) && (stage <= 5));
    const std::string base = "tree_" + fruit + "_" + number(stage);
    Ogre::Entity* tree = makeEntity(base + ".mesh");
    shadow = makeEntity(base + "_shadow.mesh", kShadowGroup);
    // The model is loaded only to read its box node, found by a name ending in "box", and is freed
    // once the box is made. The smart pointer also frees it when the box is missing and the method
    // throws.
    std::unique_ptr<Model> model(new Model);
    model->load(base + ".model");
    model->createInstance(mpSceneManager);
    const Ogre::SceneNode* boxNode = model->getNode("box", true, Model::NM_SUFFIX);
    if (!boxNode)
        QOR_THROW("Tree model without a box: " + base + ".model");
    box = OBB::fromSceneNode(boxNode);
    model.reset();
    // The set stays owned here until its file has loaded, then passes to the caller through the
    // reference. If loading throws, it is freed and attachments keeps its old value.
    std::unique_ptr<AttachmentSet> set(new AttachmentSet(tree));
    set->load(base + ".attachments");
    attachments = set.release();
    return tree;
}

void TileContentFactory::createBranches(const std::string& fruit, int stage, std::vector<Ogre::Entity*>& list)
{
    QOR_ASSERT((stage >= 1) && (stage <= 5));
    // The table starts at stage 1, so the stage is shifted down by one: stage 4 reads entry 3 and
    // adds branches 1 to 3. The new entities are appended, and what the list already holds stays.
    for (int i = 1; i <= kBranchesByStage[stage - kMinLevel]; ++i)
        list.push_back(makeEntity("tree_" + fruit + "_" + number(stage) + "_branch" + number(i) + ".mesh"));
}

void TileContentFactory::createGroundFruitModels(const std::string& fruit, int variant, int count,
                                                 std::vector<ModelPrototype*>& list)
{
    // Each prototype is allocated here and appended as a plain pointer, so freeing it falls to the
    // list's owner. With variant 2 and count 3 the names run from "_fruits_ground2_1" to
    // "_fruits_ground2_3"; a count of 0 adds nothing.
    for (int i = 1; i <= count; ++i)
        list.push_back(new ModelPrototype(mpSceneManager, "tree_" + fruit + "_fruits_ground" + number(variant) + "_" +
                                                              number(i) + ".model"));
}

Ogre::Entity* TileContentFactory::addFishingSpot(Ogre::SceneNode* node, Ogre::Entity*& shadow)
{
    QOR_ASSERT(node != NULL);
    Ogre::Entity* marker = makeEntity("tool_fishingspot.mesh");
    // Both entities are attached here already, unlike those of createTree or createSeedling, which
    // the caller has to attach.
    node->attachObject(marker);
    shadow = createShadowEntity("tool_fishingspot");
    node->attachObject(shadow);
    return marker;
}

Ogre::Entity* TileContentFactory::createToolEntity(const std::string& name)
{
    // Bypasses makeEntity for the sake of its own name prefix, but still takes its number from the
    // shared counter.
    return mpSceneManager->createEntity("ct_tool_" + number(++mCounter), "tool_" + name + ".mesh");
}

Ogre::Entity* TileContentFactory::createCoopGround()
{
    return makeEntity("tilecontent_coop_ground.mesh", 27);
}

Ogre::Entity* TileContentFactory::createCoopStage(int stage, Ogre::Entity*& shadow)
{
    const std::string base = "tilecontent_coop_build" + number(stage);
    Ogre::Entity* ent = makeEntity(base + ".mesh");
    // The shadow belongs to this stage alone, and both entities are returned unattached. The stage
    // is not checked, so it must be one that has meshes.
    shadow = makeEntity(base + "_shadow.mesh", kShadowGroup);
    return ent;
}

Ogre::Entity* TileContentFactory::createCoopDoor()
{
    return makeEntity("tilecontent_coop_door.mesh");
}

Ogre::Entity* TileContentFactory::createFieldGround(int tiles)
{
    return makeEntity("tilecontent_field_" + number(tiles) + "tiles.mesh", 27);
}

Ogre::Entity* TileContentFactory::createFieldRows(int tiles)
{
    // Ogre draws lower queue groups first, so the rows in 28 come after the field ground in 27.
    return makeEntity("tilecontent_field_" + number(tiles) + "tiles_rows.mesh", 28);
}

Ogre::Entity* TileContentFactory::createFieldSticks()
{
    return makeEntity("tilecontent_field_2tiles_sticks.mesh");
}

Ogre::Entity* TileContentFactory::createFieldRow()
{
    return makeEntity("tilecontent_field_row.mesh", 28);
}

Ogre::Entity* TileContentFactory::createFieldCropEntity(const std::string& name, const std::string& suffix)
{
    return makeEntity("tilecontent_field_" + name + suffix + ".mesh", 50);
}

Ogre::Entity* TileContentFactory::createFieldCrop(const std::string& crop, const std::string& suffix, bool bad)
{
    // The bad mark comes last here, after the suffix: "wheat" with "_2" gives
    // "vegetable_wheat_2_bad.mesh". createVegetableEntity puts it before the suffix, so the two
    // are not interchangeable.
    return makeEntity("vegetable_" + crop + suffix + (bad ? "_bad" : "") + ".mesh");
}

Ogre::Entity* TileContentFactory::createOrchardSticks()
{
    return makeEntity("tilecontent_orchard_sticks.mesh", 27);
}

Ogre::Entity* TileContentFactory::createOrchardBuild()
{
    // One group after the sticks, so it is drawn later than they are.
    return makeEntity("tilecontent_orchard_build.mesh", 28);
}

Ogre::Entity* TileContentFactory::createTreeStageEntity(const std::string& fruit, int stage)
{
    return makeEntity("tree_" + fruit + "_" + number(stage) + ".mesh");
}

Ogre::Entity* TileContentFactory::createFruitEntity(const std::string& fruit)
{
    return makeEntity("tree_" + fruit + "_fruit.mesh");
}

Ogre::Entity* TileContentFactory::createBloomEntity(const std::string& fruit)
{
    return makeEntity("tree_" + fruit + "_bloom.mesh");
}

Ogre::Entity* TileContentFactory::createPatchSticks()
{
    return makeEntity("tilecontent_patch_sticks.mesh");
}

Ogre::Entity* TileContentFactory::createPatchSlots()
{
    return makeEntity("tilecontent_patch_4slots.mesh", 27);
}

Ogre::Entity* TileContentFactory::createPatchSlotsOverlay()
{
    // The same mesh as createPatchSlots, one queue group later, so that it is drawn over the
    // first.
    return makeEntity("tilecontent_patch_4slots.mesh", 28);
}

Ogre::Entity* TileContentFactory::createPatchStage(int a, int b)
{
    // The two numbers are joined without a separator, 1 and 3 giving "build13". They need to be
    // single digits to stay distinct, as 1 and 12 would read the same as 11 and 2.
    return makeEntity("tilecontent_patch_build" + number(a) + number(b) + ".mesh", 27);
}

Ogre::Entity* TileContentFactory::createVegetableEntity(const std::string& name, int variant, const std::string& suffix,
                                                        bool bad)
{
    // The order is name, variant, bad mark, suffix: "carrot", variant 2, bad and "_top" give
    // "vegetable_carrot_2_bad_top.mesh". Variant 0 drops its part.
    return makeEntity("vegetable_" + name + variantSuffix(variant) + (bad ? "_bad" : "") + suffix + ".mesh");
}

Ogre::Entity* TileContentFactory::createVegetableShadow(const std::string& name)
{
    // The shadow depends on the name alone, so all variants and the bad state share it.
    return makeEntity("vegetable_" + name + "_shadow.mesh", kShadowGroup);
}

void TileContentFactory::createVegetableLeaves(const std::string& name, int variant, Ogre::Entity*& first,
                                               Ogre::Entity*& second, bool bad)
{
    // Both leaf meshes share this base, so they agree in variant and bad state with each other and
    // with the name createVegetableEntity builds.
    const std::string base = "vegetable_" + name + variantSuffix(variant) + (bad ? "_bad" : "");
    first = makeEntity(base + "_leaves1.mesh");
    second = makeEntity(base + "_leaves2.mesh");
}

Ogre::Entity* TileContentFactory::createSeedling(Ogre::Entity*& shadow)
{
    Ogre::Entity* ent = makeEntity("tool_seedling.mesh");
    shadow = makeEntity("tool_seedling_shadow.mesh", kShadowGroup);
    return ent;
}

std::string TileContentFactory::weedMeshName(const std::string& name, int variant)
{
    // The underscore after "weed" stays even for variant 0, which gives a name ending in
    // "_weed_.mesh". variantSuffix would drop it and so cannot stand in here.
    return "tilecontent_" + name + "_weed_" + (variant > 0 ? number(variant) : std::string()) + ".mesh";
}

Ogre::Entity* TileContentFactory::createWeedEntity(const std::string& name, int variant)
{
    return makeEntity(weedMeshName(name, variant));
}

Ogre::Entity* TileContentFactory::createVegetableFruits(const std::string& name, int count)
{
    // The count selects a mesh and does not repeat one: 3 gives a single entity from the
    // "_fruits3" mesh.
    return makeEntity("vegetable_" + name + "_fruits" + number(count) + ".mesh");
}

} // namespace Game
