/*
 * Gives an object hidden behind scenery a see-through look and takes it away again. On a timer,
 * OcclusionManager::update follows the line from an occludee's centre towards the camera, tests it
 * against the occluders' boxes, and passes the verdict to showOccluded or showNormal, which act
 * only on a change of state. They lock or unlock the owner's highlight around Occludee's work of
 * saving materials and queue groups, putting on clones and later undoing this. The saved materials
 * and groups and the list of clones are valid only between one showOccludedLook and the matching
 * showNormalLook.
 */
#include "game/present/Occlusion.h"

#include "game/present/OccludeeOwner.h"
#include "game/present/PresentationHost.h"
#include "game/present/SkinnedPass.h"
#include "qor/QorAssert.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <algorithm>

namespace Game
{

namespace
{

const char* const kClonePrefix = "_OMclone_";
const char* const kShadowMaterial = "SimpleShadow";
const char* const kRimPass = "rim";
const char* const kRimVertexProgram = "RimLightingVP";
const char* const kSkinnedRimVertexProgram = "RimLightingSkinnedVP";
const char* const kRimFragmentProgram = "RimLightingFP";
// Has to match a constant of the rim fragment program, because setNamedConstant throws by default
// on a name it can't find.
const char* const kRimColourConstant = "rimcolor";

/// The material's best technique, or its first while it has no supported one (not compiled yet).
Ogre::Technique* bestTechnique(const Ogre::MaterialPtr& material)
{
    if (Ogre::Technique* technique = material->getBestTechnique())
        return technique;
    return material->getNumTechniques() > 0 ? material->getTechnique(0) : nullptr;
}

} // namespace

// Ogre draws higher groups later and its main group is 50. At 80, scenery in the main group is
// already in the colour and depth buffers, which both looks depend on.
const std::uint8_t Occludee::kOccludedQueueGroup = 80;
const Ogre::ColourValue Occludee::kOccludedColour(1.0f, 1.0f, 1.0f, 0.7f);

const float OcclusionManager::kTestPeriodSeconds = 0.2f;
const float OcclusionManager::kNearOccluderDistance = 10.0f;
const float OcclusionManager::kTestBoxGrowth = 1.5f;
const Ogre::ColourValue OcclusionManager::kRimColour(0.0f, 0.5f, 1.0f, 1.0f);
const Ogre::ColourValue OcclusionManager::kWantedRimColour(1.0f, 1.0f, 0.0f, 1.0f);

// DummyOccluder

DummyOccluder::DummyOccluder() = default;
DummyOccluder::~DummyOccluder() = default;

void DummyOccluder::setFromNode(const Ogre::SceneNode* sceneNode)
{
    // A second call frees the earlier box, so a pointer got from getOcclusionBox must not be kept
    // across it.
    mpBox.reset(OBB::fromSceneNode(sceneNode));
}

// Occludee

Occludee::Occludee() = default;

// The derived part is already gone here, so the virtual methods and the entities can't be used;
// only the clones, which this class holds itself, are dropped.
Occludee::~Occludee()
{
    removeClones();
}

// Writes straight into the parameters the rim passes hold, so it takes effect without touching the
// materials. With no rim worn the list is empty and nothing happens.
void Occludee::setRimColour(const Ogre::ColourValue& colour)
{
    for (const Ogre::GpuProgramParametersSharedPtr& params : mRimParams)
    {
        QOR_ASSERT(params != nullptr);
        params->setNamedConstant(kRimColourConstant, colour);
    }
}

// Needs at least one clone. Under alpha blending, an alpha of 0.7 weighs the figure 0.7 and what
// is already drawn behind it 0.3.
void Occludee::setOccludedAlpha()
{
    QOR_ASSERT(!mClonedMaterials.empty());
    for (const Ogre::MaterialPtr& clone : mClonedMaterials)
    {
        Ogre::Technique* technique = bestTechnique(clone);
        if (technique && technique->getNumPasses() > 0)
            technique->getPass(0)->setDiffuse(kOccludedColour);
    }
}

void Occludee::showOccludedLook()
{
    // The pointer is fetched before prepareOccludedLook but read after it, so values the hook
    // writes into that same vector still count. The entities are asked for after the hook.
    const std::vector<std::uint8_t>* groups = getOccludedRenderQueueGroups();
    prepareOccludedLook();
    const std::vector<Ogre::Entity*>& entities = getEntities();
    for (size_t i = 0; i < entities.size(); ++i)
    {
        Ogre::Entity* entity = entities[i];
        // Collected in full before a material is replaced, since the map is also the record
        // showNormalLook restores from. Two sub-entities sharing a material make one key with two
        // entries, and later get two clones.
        for (Ogre::SubEntity* subEntity : entity->getSubEntities())
            mMaterialMap[subEntity->getMaterial()].push_back(subEntity);
        mSavedGroups.emplace_back(entity, entity->getRenderQueueGroup());
        // A list shorter than the entities is allowed: with groups {70} and two entities, the
        // first goes to 70 and the second to 80. The original group must be saved before this call
        // overwrites it.
        entity->setRenderQueueGroup(groups && i < groups->size() ? (*groups)[i] : kOccludedQueueGroup);
    }

    PresentationHost& host = PresentationHost::single();
    for (const auto& group : mMaterialMap)
    {
        const Ogre::MaterialPtr& material = group.first;
        // Skipped sub-entities stay in the map, so restoring merely sets the material they already
        // wear.
        if (!material || material->getName() == kShadowMaterial)
            continue;
        for (Ogre::SubEntity* subEntity : group.second)
        {
            // The material manager refuses a name twice, and one material may be cloned for
            // several sub-entities, hence the unique suffix.
            Ogre::MaterialPtr clone = material->clone(kClonePrefix + material->getName() + host.getUniqueName());
            subEntity->setMaterial(clone);
            mClonedMaterials.push_back(clone);
            if (mKind == OK_RIM)
            {
                addRimPass(clone);
            }
            else
            {
                // Without the depth check the nearer scenery can't reject the figure's pixels, so
                // they blend over it.
                clone->setDepthCheckEnabled(false);
                clone->setDepthWriteEnabled(true);
                clone->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
            }
        }
    }
    // An occludee may wear nothing but shadows, which stay as they are.
    if (mKind == OK_TRANSLUCENT && !mClonedMaterials.empty())
        setOccludedAlpha();
    // Set before the hook runs, so that onOcclusionChanged sees isOccluded() true and the finished
    // clones.
    mOccluded = true;
    onOcclusionChanged(true);
}

// Works on technique 0, the same one carryTextureFrames reads, and adds exactly one pass there;
// that method's offset of 1 relies on it. A clone without techniques gets no rim and no entry in
// mRimParams.
void Occludee::addRimPass(const Ogre::MaterialPtr& clone)
{
    if (clone->getNumTechniques() == 0)
        return;
    Ogre::Technique* technique = clone->getTechnique(0);
    // The rim goes first, and the engine skins a figure on the GPU only while
    // its first pass does: a skinned figure's rim is skinned too.
    const bool skinned = technique->getNumPasses() > 0 && isSkinnedByProgram(*technique->getPass(0));
    Ogre::Pass* pass = technique->createPass();
    pass->setName(kRimPass);
    pass->setDepthCheckEnabled(true);
    pass->setDepthWriteEnabled(false);
    // Passes where something nearer is already drawn. A figure at depth 0.6 behind a wall at 0.4
    // gets its rim, as 0.6 >= 0.4; in front of ground at 0.9 it gets none. Depth writing is off so
    // that the rim leaves the depths for the figure's own passes unchanged.
    pass->setDepthFunction(Ogre::CMPF_GREATER_EQUAL);
    pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    pass->setVertexProgram(skinned ? kSkinnedRimVertexProgram : kRimVertexProgram);
    pass->setFragmentProgram(kRimFragmentProgram);
    // Drawn first, where other geometry covers the occludee; its own passes follow.
    const bool moved = technique->movePass(static_cast<unsigned short>(technique->getNumPasses() - 1), 0);
    QOR_ASSERT_MSG(moved, "sux");
    // Read after the move, when index 0 is the rim pass; before it, index 0 could be one of the
    // figure's own passes.
    mRimParams.push_back(technique->getPass(0)->getFragmentProgramParameters());
}

void Occludee::showNormalLook()
{
    for (const auto& group : mMaterialMap)
    {
        for (Ogre::SubEntity* subEntity : group.second)
        {
            // Has to come before setMaterial, as the clone is reached through the sub-entity
            // wearing it. The comparison leaves out sub-entities that never got a clone. Where
            // several share a material, the last one's frames remain.
            if (mKeepTextureFrames && subEntity->getMaterial() != group.first)
                carryTextureFrames(group.first, subEntity->getMaterial());
            subEntity->setMaterial(group.first);
        }
    }
    mMaterialMap.clear();
    for (const auto& saved : mSavedGroups)
        saved.first->setRenderQueueGroup(saved.second);
    mSavedGroups.clear();
    // Only now, when the sub-entities wear their own materials again, are the clones taken out of
    // the engine.
    removeClones();
    mOccluded = false;
    onOcclusionChanged(false);
}

void Occludee::carryTextureFrames(const Ogre::MaterialPtr& material, const Ogre::MaterialPtr& clone) const
{
    if (!material || !clone || material->getNumTechniques() == 0 || clone->getNumTechniques() == 0)
        return;
    Ogre::Technique* own = material->getTechnique(0);
    Ogre::Technique* cloned = clone->getTechnique(0);
    // The rim look put its pass in front of the clone's own.
    const size_t offset = mKind == OK_RIM ? 1 : 0;
    // Stops at whichever material runs out of passes first. With two own passes and a rim clone of
    // three, clone pass 1 goes to own pass 0 and clone pass 2 to own pass 1. Only the first
    // texture unit is carried over.
    for (size_t i = 0; i < own->getNumPasses() && i + offset < cloned->getNumPasses(); ++i)
    {
        Ogre::Pass* from = cloned->getPass(static_cast<unsigned short>(i + offset));
        Ogre::Pass* to = own->getPass(static_cast<unsigned short>(i));
        if (from->getNumTextureUnitStates() > 0 && to->getNumTextureUnitStates() > 0)
            to->getTextureUnitState(0)->setCurrentFrame(from->getTextureUnitState(0)->getCurrentFrame());
    }
}

void Occludee::removeClones()
{
    // The material manager keeps its own reference, so dropping the pointers here would not be
    // enough to free the clones.
    for (const Ogre::MaterialPtr& clone : mClonedMaterials)
        Ogre::MaterialManager::getSingleton().remove(clone);
    mClonedMaterials.clear();
    mRimParams.clear();
}

// OcclusionManager

OcclusionManager::OcclusionManager() = default;

OcclusionManager::~OcclusionManager() = default;

void OcclusionManager::addOccluder(Occluder* occluder)
{
    QOR_ASSERT(occluder != NULL);
    // Duplicates are not filtered: an occluder added twice has to be removed twice.
    mOccluders.push_back(occluder);
}

void OcclusionManager::removeOccluder(Occluder* occluder)
{
    auto it = std::find(mOccluders.begin(), mOccluders.end(), occluder);
    if (it != mOccluders.end())
        mOccluders.erase(it);
}

void OcclusionManager::addDummyOccluder(DummyOccluder* dummy)
{
    QOR_ASSERT(dummy != NULL);
    mDummies.emplace_back(dummy);
    // Listed by raw pointer as well, so isHidden treats it like any other occluder. removeOccluder
    // takes it out of the tests, but the object lives until clear.
    mOccluders.push_back(dummy);
}

void OcclusionManager::addOccludee(Occludee* occludee, int kind, OccludeeOwner* owner)
{
    QOR_ASSERT(occludee != NULL);
    // Set this only while the occludee wears its normal look: the kind decides both how the look
    // is built and how texture frames are carried back.
    occludee->mKind = kind;
    mOccludees.push_back(Entry{occludee, owner});
}

void OcclusionManager::removeOccludee(Occludee* occludee)
{
    auto it = std::find_if(mOccludees.begin(), mOccludees.end(),
                           [occludee](const Entry& entry) { return entry.mpOccludee == occludee; });
    if (it != mOccludees.end())
        mOccludees.erase(it);
}

void OcclusionManager::clear()
{
    // The raw pointers go before the dummies they may point to are deleted. No look is restored
    // here, and the timer and the enabled flag keep their values.
    mOccluders.clear();
    mDummies.clear();
    mOccludees.clear();
    // The camera goes with the scene that is torn down.
    mpCamera = nullptr;
}

void OcclusionManager::setEnabled(bool on)
{
    mEnabled = on;
    if (on)
        return;
    // update returns early while disabled, so a look still worn would otherwise stay on.
    for (const Entry& entry : mOccludees)
        showNormal(entry);
}

void OcclusionManager::update(float dt, bool force)
{
    if (!mEnabled || !mpCamera)
        return;
    // The period restarts in full and overshoot is dropped. With dt 0.15, the timer goes from 0.2
    // to 0.05, then to -0.1, which tests once and sets 0.2 again. It stands still while disabled
    // or without a camera.
    mTimer -= dt;
    if (!force && mTimer > 0.0f)
        return;
    mTimer = kTestPeriodSeconds;

    // Runs before the tests, so it recolours rims already worn; one put on further down gets its
    // colour from here at the next test.
    for (const Entry& entry : mOccludees)
    {
        Occludee* occludee = entry.mpOccludee;
        if (occludee->isOccluded() && occludee->getKind() == Occludee::OK_RIM && entry.mpOwner)
            occludee->setRimColour(entry.mpOwner->isHighlightWanted() ? kWantedRimColour : kRimColour);
    }

    // Flattened so that the occluders' planes stand upright whatever the camera's pitch: (0.6,
    // -0.8, 0) becomes (1, 0, 0). Looking straight down leaves a zero vector, which no line
    // crosses, and hidesAlong then falls back to plain box overlap.
    Ogre::Vector3 viewDirection = mpCamera->getRealDirection();
    viewDirection.y = 0.0f;
    viewDirection.normalise();
    const Ogre::Vector3 cameraPosition = mpCamera->getRealPosition();

    // The occludees' hooks run inside this loop, so they must not add or remove occludees, which
    // would invalidate the iteration.
    for (const Entry& entry : mOccludees)
    {
        Occludee* occludee = entry.mpOccludee;
        const std::vector<Ogre::Entity*>& entities = occludee->getEntities();
        // False for an empty entity list, so such an occludee is given its normal look.
        const bool visible = std::any_of(entities.begin(), entities.end(),
                                         [](const Ogre::Entity* entity) { return entity->isVisible(); });
        if (occludee->isEnabled() && visible)
        {
            if (isHidden(occludee->getOcclusionBox(), cameraPosition, viewDirection))
                showOccluded(entry);
            else
                showNormal(entry);
        }
        else
        {
            showNormal(entry);
        }
    }
}

bool OcclusionManager::isHidden(const OBB& box, const Ogre::Vector3& cameraPosition,
                                const Ogre::Vector3& viewDirection) const
{
    // The line depends only on the occludee and the camera, so it is worked out once for the whole
    // list. The first occluder that hides the box ends the search.
    const Ogre::Ray line = lineToCamera(box, cameraPosition);
    for (Occluder* occluder : mOccluders)
    {
        const OBB* occluderBox = occluder->getOcclusionBox();
        if (occluderBox && hidesAlong(*occluderBox, box, line, viewDirection))
            return true;
    }
    return false;
}

bool OcclusionManager::hides(const OBB& occluder, const OBB& occludee, const Ogre::Vector3& cameraPosition,
                             const Ogre::Vector3& horizontalViewDirection)
{
    return hidesAlong(occluder, occludee, lineToCamera(occludee, cameraPosition), horizontalViewDirection);
}

Ogre::Ray OcclusionManager::lineToCamera(const OBB& occludee, const Ogre::Vector3& cameraPosition)
{
    // Unit length makes the crossing distance a world distance. A camera exactly at the centre
    // gives a zero direction, which crosses no plane.
    return Ogre::Ray(occludee.getCentre(), (cameraPosition - occludee.getCentre()).normalisedCopy());
}

bool OcclusionManager::hidesAlong(const OBB& occluder, const OBB& occludee, const Ogre::Ray& line,
                                  const Ogre::Vector3& horizontalViewDirection)
{
    const Ogre::Plane plane(horizontalViewDirection, occluder.getCentre());
    const std::pair<bool, Ogre::Real> crossing = line.intersects(plane);
    // The ray runs only towards the camera. With the view along +z and the occludee at z 20, an
    // occluder at z 10 is crossed after 10 units, while one at z 25 lies behind the start. Such an
    // occluder, or a plane parallel to the line, counts only if the boxes overlap.
    if (!crossing.first)
        return OBB::intersects(occluder, occludee);
    const Ogre::Vector3 point = line.getPoint(crossing.second);
    // The plane is endless, so a crossing far from the occluder says nothing about it. Squares
    // save the root: 8 units away gives 64, below 100, and goes on; exactly 10 is rejected.
    if (point.squaredDistance(occluder.getCentre()) >= kNearOccluderDistance * kNearOccluderDistance)
        return false;
    // The occludee as it would stand in the occluder's plane, a little larger.
    OBB moved = occludee;
    // Orientation is kept and no perspective is applied; only the growth changes the size, so a
    // half size of 2 becomes 3.
    moved.setCentre(point);
    moved.setHalfSizes(occludee.getHalfSizes() * kTestBoxGrowth);
    return OBB::intersects(occluder, moved);
}

void OcclusionManager::showOccluded(const Entry& entry)
{
    // Building the look twice would record the clones as the sub-entities' own materials and lose
    // the real ones.
    if (entry.mpOccludee->isOccluded())
        return;
    if (entry.mpOwner)
    {
        // Switched off before locking, because an unforced request is refused once the lock is
        // held.
        entry.mpOwner->setHighlighted(false, false);
        entry.mpOwner->setHighlightLocked(true);
    }
    entry.mpOccludee->showOccludedLook();
}

void OcclusionManager::showNormal(const Entry& entry)
{
    if (!entry.mpOccludee->isOccluded())
        return;
    // Unlocked first, so the highlight is already free when onOcclusionChanged(false) runs.
    if (entry.mpOwner)
        entry.mpOwner->setHighlightLocked(false);
    entry.mpOccludee->showNormalLook();
}

} // namespace Game
