/*
 * Runs the set of resize arrows around one corral and turns a picked arrow into a drag with a
 * readable progress. Each update() advances the shared animation clocks, then either tints the
 * start mark of a running drag or picks a corral and places the arrows on it, and at last sets the
 * fade and moves the arrows. activate() must come before update(), and deactivate() before
 * destruction. startDrag() and endDrag() switch between the two modes through mpDraggedArrow,
 * while mpCurrentPlan remembers which corral needs no new placing.
 */
#include "game/tool/ResizeArrowManager.h"

#include "game/content/AnimalHome.h"
#include "game/content/TileContent.h"
#include "game/content/TileContentPlan.h"
#include "game/present/PresentationHost.h"
#include "game/terrain/FieldSet.h"
#include "game/ui/Interface.h"
#include "game/work/Workplace.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <limits>

namespace Game
{

const char* const ResizeArrowManager::kPlainMaterial = "misc_resizearrow";

namespace
{
/// The target mark's alpha while a drag goes on: from this to 1.
const float kTargetBaseAlpha = 0.7f;

// Material names must be unique in Ogre, so each clone gets the plain name, its look and a
// generated ending.
Ogre::MaterialPtr cloneArrowMaterial(const Ogre::MaterialPtr& plain, const std::string& look)
{
    return plain->clone(std::string(ResizeArrowManager::kPlainMaterial) + "_" + look + uniqueEngineName("_"));
}

void dropMaterial(Ogre::MaterialPtr& material)
{
    if (!material)
        return;
    // Name and group are copied while the pointer is still held, since the removal needs them
    // after it is released. The caller's pointer ends up null, so a second call does nothing.
    const std::string name = material->getName();
    const std::string group = material->getGroup();
    material.reset();
    Ogre::MaterialManager::getSingleton().remove(name, group);
}
} // namespace

ResizeArrowManager::ResizeArrowManager()
{
    Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
    mPlain = materials.getByName(kPlainMaterial, Ogre::RGN_AUTODETECT);
    if (!mPlain)
        QOR_THROW(std::string("Can't find material: ") + kPlainMaterial);
    mPlain->load();
    // Cloning keeps the changes below, alpha blending on one and a red diffuse on the other, away
    // from the plain material. All eight arrows share these two clones, so one change of the
    // translucent alpha fades every arrow that wears it.
    mTranslucent = cloneArrowMaterial(mPlain, "translucent");
    mTranslucent->getTechnique(0)->getPass(0)->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
    mRed = cloneArrowMaterial(mPlain, "red");
    // The red clone replaces the colour but keeps the plain material's own alpha.
    const float alpha = mPlain->getTechnique(0)->getPass(0)->getDiffuse().a;
    mRed->getTechnique(0)->getPass(0)->setDiffuse(Ogre::ColourValue(1.0f, 0.0f, 0.0f, alpha));
    for (int side = 0; side < 4; ++side)
    {
        mArrowsOut[side].reset(new ResizeArrow(side, true, mPlain, mTranslucent, mRed));
        mArrowsIn[side].reset(new ResizeArrow(side, false, mPlain, mTranslucent, mRed));
    }
    // The names must match those that ResizeArrow::update() looks up; an arrow skips an animation
    // it cannot find.
    for (const char* name : {"SlowShow", "SlowHide", "Slide"})
        mAnimations[name] = ArrowAnimation();
    mAnimations["Slide"].looping = true;
    mpTargetNode = sceneOf(nullptr)->getRootSceneNode()->createChildSceneNode(uniqueEngineName("resizetarget"));
    mpTargetArrow.reset(new Arrow(mpTargetNode, 1));
}

ResizeArrowManager::~ResizeArrowManager()
{
    // activate() hands the interface raw pointers to the active arrows, so they have to be taken
    // back before the arrows are deleted.
    QOR_ASSERT(mDeactivated);
    for (int side = 0; side < 4; ++side)
    {
        mArrowsIn[side].reset();
        mArrowsOut[side].reset();
    }
    // The mark goes before its node, because its destructor detaches the entity from that node.
    mpTargetArrow.reset();
    mpTargetNode->getCreator()->destroySceneNode(mpTargetNode);
    // Both clones go: a later manager (a restart, a new farm) makes its own.
    dropMaterial(mTranslucent);
    dropMaterial(mRed);
}

template <class Visit>
void ResizeArrowManager::forEachArrow(Visit visit)
{
    for (int i = 0; i < 4; ++i)
    {
        QOR_ASSERT(mArrowsIn[i] && mArrowsOut[i]);
        visit(*mArrowsIn[i]);
        visit(*mArrowsOut[i]);
    }
}

void ResizeArrowManager::activate(Interface* pInterface)
{
    QOR_ASSERT(pInterface);
    // Without a current corral the next update() places the arrows on whichever free corral it
    // picks, even the one they stood on before.
    mpCurrentPlan = nullptr;
    mDeactivated = false;
    forEachArrow([pInterface](ResizeArrow& arrow) {
        pInterface->addPickable(arrow.getActiveArrow(), kPickLayer);
        arrow.hide();
    });
}

void ResizeArrowManager::deactivate(Interface* pInterface)
{
    mpTargetArrow->setVisible(false);
    mpDraggedArrow = nullptr;
    mDeactivated = true;
    forEachArrow([pInterface](ResizeArrow& arrow) {
        // A null interface is accepted: the arrows are then reset and hidden but not unregistered.
        if (pInterface)
            pInterface->removePickable(arrow.getActiveArrow());
        arrow.reset();
        // Needed after reset(), which leaves the arrow active and visible.
        arrow.hide();
    });
}

ResizeArrow* ResizeArrowManager::findArrow(ActiveEntity* pActiveEntity) const
{
    QOR_ASSERT(pActiveEntity);
    for (int i = 0; i < 4; ++i)
    {
        if (mArrowsIn[i]->getActiveArrow() == pActiveEntity)
            return mArrowsIn[i].get();
        if (mArrowsOut[i]->getActiveArrow() == pActiveEntity)
            return mArrowsOut[i].get();
    }
    return nullptr;
}

// The entity must belong to one of the eight arrows. The mark and the dragged arrow are set up
// first, then the others are faded.
void ResizeArrowManager::startDrag(ActiveEntity* pActiveEntity)
{
    mAnimations["SlowHide"].restart();
    mpDraggedArrow = findArrow(pActiveEntity);
    if (!mpDraggedArrow)
        QOR_ASSERT(!"getResizeArrow");
    mpDraggedArrow->setDragging(true);
    Ogre::SceneNode* dragged = mpDraggedArrow->getActiveArrow()->getArrow().getNode();
    mpTargetNode->setOrientation(dragged->getOrientation());
    // Uses the arrow's start, not its present position, which the idle slide may have shifted by
    // up to half a unit.
    mpTargetNode->setPosition(mpDraggedArrow->getStart());
    mpTargetArrow->setVisible(true);
    forEachArrow([this](ResizeArrow& arrow) {
        if (&arrow != mpDraggedArrow)
        {
            // reset() comes first as it would undo the fade. It also ends a fade-in still under
            // way, which would otherwise turn the arrow red again once "SlowShow" finishes.
            arrow.reset();
            arrow.fadeOut();
        }
    });
}

// Works without a running drag too, in which case all eight arrows fade in. The reset sets the
// dragged arrow's request to 0, so getDragProgress() has to be read before this call.
void ResizeArrowManager::endDrag(ActiveEntity* pActiveEntity)
{
    (void)pActiveEntity;
    mAnimations["SlowShow"].restart();
    if (mpDraggedArrow)
        mpDraggedArrow->reset();
    forEachArrow([this](ResizeArrow& arrow) {
        if (&arrow != mpDraggedArrow)
            arrow.fadeIn();
    });
    // Cleared only after the loop, which uses it to leave the dragged arrow out of the fade-in.
    mpDraggedArrow = nullptr;
    mpCurrentPlan = nullptr;
    mpTargetArrow->setVisible(false);
}

bool ResizeArrowManager::canResize(const CorralPlans& corrals, TileContentPlan* corral, int side, bool grow)
{
    // Content that is not an AnimalHome gives null here and does not block the resize.
    if (const AnimalHome* home = dynamic_cast<const AnimalHome*>(corral->getContent()))
        if (home->hasAnimals())
            return false;
    if (!TileContentPlan::canResize(side, grow, corral->getTiles(), TC_CORRAL))
        return false;
    if (grow)
    {
        std::vector<Tile*> adjacent;
        TileContentPlan::getAdjacentTiles(corral->getTiles(), side, &adjacent);
        for (const Tile* tile : adjacent)
        {
            // A neighbouring tile blocks growth only if its plan is a different one from the given
            // list; a tile with no plan, or with a plan outside the list, does not.
            TileContentPlan* other = tile->getPlan();
            if (other && other != corral && std::find(corrals.begin(), corrals.end(), other) != corrals.end())
                return false;
        }
    }
    return true;
}

// Goes through all eight arrows, so those left over from another corral are either moved here or
// hidden.
void ResizeArrowManager::placeArrows(const CorralPlans& corrals, TileContentPlan* corral)
{
    QOR_ASSERT(corral);
    const TileContentPlan& plan = *corral;
    QOR_ASSERT(!plan.getTiles().empty());
    for (bool grow : {false, true})
        for (int side = 0; side < 4; ++side)
        {
            ResizeArrow& arrow = *getArrow(side, grow);
            const bool possible = canResize(corrals, corral, side, grow);
            arrow.setActive(possible);
            if (!possible)
                continue;
            std::vector<Tile*> border, adjacent;
            TileContentPlan::getBorderTiles(plan.getTiles(), side, &border);
            TileContentPlan::getAdjacentTiles(plan.getTiles(), side, &adjacent);
            // With no adjacent tiles the border's centre stands in, so no centre is asked of an
            // empty list. A shrinking arrow ignores this value anyway.
            const Ogre::Vector3 adjacentCentre =
                adjacent.empty() ? TileContentPlan::getTilesCenter(border) : TileContentPlan::getTilesCenter(adjacent);
            // The arrow nodes hang directly from the root, so the tile's world orientation can
            // serve as their local one. It is read from the first border tile, so the border must
            // not be empty.
            arrow.place(adjacentCentre, TileContentPlan::getTilesCenter(border),
                        border.front()->getNode()->_getDerivedOrientation());
        }
}

void ResizeArrowManager::update(float dt, const Ogre::Vector3& cursorPoint, const Ogre::Ray& cursorRay,
                                const CorralPlans& corrals)
{
    QOR_ASSERT(!mDeactivated);
    // The clocks advance before anything reads them, so the fade and all arrows work with the same
    // times in this frame.
    for (auto& animation : mAnimations)
        animation.second.advance(dt);
    // The mark grows more solid as the drag goes on: half way gives 0.5 x 0.3 + 0.7 = 0.85. The
    // arrows move at the end of this method, so the share used is that of the previous frame. No
    // corral is picked during a drag, which keeps the arrows from being placed anew under the
    // cursor.
    if (mpDraggedArrow)
        mpTargetArrow->setAlpha(mpDraggedArrow->getRequestResize() * (1.0f - kTargetBaseAlpha) + kTargetBaseAlpha);
    else
    {
        TileContentPlan* chosen = nullptr;
        // The first corral in list order that the cursor's ray hits wins, whatever its distance.
        for (TileContentPlan* plan : corrals)
            if (plan->getType() == TC_CORRAL && plan->intersects(cursorRay))
            {
                chosen = plan;
                break;
            }
        float nearest = std::numeric_limits<float>::max();
        for (TileContentPlan* plan : corrals)
        {
            if (chosen || plan->getType() != TC_CORRAL || plan->getTiles().empty())
                continue;
            const float distance = TileContentPlan::getTilesCenter(plan->getTiles()).squaredDistance(cursorPoint);
            if (distance < nearest)
            {
                nearest = distance;
                chosen = plan;
            }
        }
        const Workplace* workplace = chosen ? chosen->getWorkplace() : nullptr;
        const bool busy = workplace && (workplace->getJob() || !workplace->getWorkers().empty() ||
                                        workplace->getNumWorkersOnPlace() > 0);
        // Placing resets the arrows and puts them back at their start, so doing it every frame
        // would stop the idle slide. If the chosen corral is busy, or there is none, the arrows
        // stay where they are.
        if (chosen && !busy && chosen != mpCurrentPlan)
        {
            mpCurrentPlan = chosen;
            placeArrows(corrals, chosen);
        }
    }
    Ogre::Pass* pass = mTranslucent->getTechnique(0)->getPass(0);
    const ArrowAnimation& hide = mAnimations["SlowHide"];
    const ArrowAnimation& show = mAnimations["SlowShow"];
    Ogre::ColourValue colour = pass->getDiffuse();
    // The hide has precedence while it runs: a quarter of the way gives alpha 0.75. The show
    // counts up from 0 to 1, and once both are finished the last alpha stays. The limit of 1 is
    // needed because progress() can overshoot.
    if (!hide.finished)
        colour.a = 1.0f - std::min(hide.progress(), 1.0f);
    else if (!show.finished)
        colour.a = std::min(show.progress(), 1.0f);
    pass->setDiffuse(colour);
    // Comes last so that arrows placed in this frame already move in it.
    forEachArrow([this, &cursorPoint](ResizeArrow& arrow) { arrow.update(cursorPoint, mAnimations); });
}

float ResizeArrowManager::getDragProgress() const
{
    return mpDraggedArrow ? mpDraggedArrow->getRequestResize() : 0.0f;
}

} // namespace Game
