/*
 * Flies the camera from one chosen node to the next and, when another kind of mode takes over,
 * back to a pose from which that mode sees the same ground. Choosing a target fixes a start and a
 * destination pose; update then moves the camera along the straight line between them and works
 * out the progress from the distance still to go. The target list has to be filled before a goTo
 * call, and a caller with a list in the same order can follow the current index. Listeners are
 * told through mWalk.
 */
#include "game/tool/NodeViewMode.h"

#include "game/content/Area.h"
#include "game/content/TileContentPlan.h"
#include "game/terrain/FieldSet.h"
#include "game/terrain/Terrain.h"
#include "game/tool/ManagerViewMode.h"
#include "game/tool/View.h"
#include "qor/QorAssert.h"
#include "qor/QorLog.h"

#include <OgreCamera.h>
#include <OgreNode.h>
#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreSceneNode.h>
#include <OgreStringConverter.h>

#include <algorithm>
#include <cmath>

namespace Game
{

NodeViewMode::NodeViewMode(View* view) : ViewMode(view) {}

bool NodeViewMode::addListener(NodeViewModeListener* pListenerTemplate)
{
    // Two lists are kept in step: the base decides whether the listener is taken, and mWalk, which
    // the notifications run over, changes only after it has agreed.
    if (!ListenerManager<NodeViewModeListener>::addListener(pListenerTemplate))
        return false;
    mWalk.add(pListenerTemplate);
    return true;
}

bool NodeViewMode::removeListener(NodeViewModeListener* pListenerTemplate)
{
    if (!ListenerManager<NodeViewModeListener>::removeListener(pListenerTemplate))
        return false;
    mWalk.remove(pListenerTemplate);
    return true;
}

void NodeViewMode::onActivate(ViewMode* /*previous*/, bool /*forced*/)
{
    // The node camera always glides, forced or not.
    startTravel();
}

void NodeViewMode::takeTargetPose()
{
    // Without a target the camera holds its pose: a glide of no length.
    if (!mpTarget)
    {
        mDestination = mpView->getCameraPosition();
        mDestOrientation = mpView->getCameraOrientation();
        return;
    }
    // A negative radius marks a target whose node gives the pose itself; from zero up the pose is
    // worked out from the centre of view, and the node's own turn is ignored.
    const Target& target = mTargets[static_cast<size_t>(mCurrentIndex)];
    if (target.overheadRadius < 0.0f)
    {
        mDestination = mpTarget->_getDerivedPosition();
        mDestOrientation = mpTarget->_getDerivedOrientation();
        return;
    }
    mDestOrientation = View::startOrientation();
    mDestination = overheadPosition(target.centreOfView, target.overheadRadius, mDestOrientation, halfFieldOfView());
}

Ogre::Vector3 NodeViewMode::overheadPosition(const Ogre::Vector3& centreOfView, float radius,
                                             const Ogre::Quaternion& turn, const Ogre::Radian& halfFieldOfView)
{
    // A sphere of the radius fits a cone of the half angle from this far on.
    const float fitting = radius / std::max(Ogre::Math::Sin(halfFieldOfView), 0.05f);
    const float distance = std::max(fitting, kOverheadMinDistance);
    return centreOfView - (turn * Ogre::Vector3::NEGATIVE_UNIT_Z) * distance;
}

Ogre::Radian NodeViewMode::halfFieldOfView() const
{
    const Ogre::Camera* camera = mpView->getCamera();
    if (!camera)
        return Ogre::Radian(Ogre::Degree(kDefaultFieldOfViewDegrees * 0.5f));
    const Ogre::Radian halfHeight = camera->getFOVy() * 0.5f;
    // The width's angle follows from the tangent, not from the angle times the aspect ratio. A
    // half height of 22.5 degrees at an aspect of 0.5 gives about 11.7 degrees, so in a tall
    // window the width is what limits the view.
    const Ogre::Radian halfWidth = Ogre::Math::ATan(Ogre::Math::Tan(halfHeight) * camera->getAspectRatio());
    return std::min(halfHeight, halfWidth);
}

void NodeViewMode::startTravel()
{
    // The destination must be known before the distance is taken. A glide already under way is
    // simply replaced, starting where the camera is now.
    takeTargetPose();
    mStart = mpView->getCameraPosition();
    mStartOrientation = mpView->getCameraOrientation();
    mDistance = mStart.distance(mDestination);
    mFinished = false;
    mProgress = 0.0f;
}

// Next must not be null. The way back is found by going from the centre of view against the next
// mode's view direction up to that mode's camera height. With the centre at the origin, a view 45
// degrees downwards and a height of 20, the camera ends 20 units up and 20 units back.
void NodeViewMode::onDeactivate(ViewMode* next, bool forced)
{
    if (dynamic_cast<NodeViewMode*>(next))
    {
        mFinished = true;
        return;
    }

    // The manager mode is asked for its stored pose, so the camera returns to the height and turn
    // kept there; other modes give their current position and orientation.
    const ManagerViewMode* strategy = dynamic_cast<const ManagerViewMode*>(next);
    const float height = strategy ? strategy->getStoredPosition().y : next->getPosition().y;
    mDestOrientation = strategy ? strategy->getStoredOrientation() : next->getOrientation();
    const size_t index = static_cast<size_t>(mCurrentIndex);
    // With no target at the index, the ground point the view gives at height zero takes the place
    // of the centre of view.
    const Ogre::Vector3 centreOfView =
        index < mTargets.size() ? mTargets[index].centreOfView : mpView->getGroundPointAtHeight(0.0f);
    const Ogre::Vector3 viewDirection = mDestOrientation * Ogre::Vector3::NEGATIVE_UNIT_Z;
    // Back from the centre of view, against the direction the next mode looks in.
    const Ogre::Ray ray(centreOfView, -viewDirection);
    const std::pair<bool, Ogre::Real> result = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, height));
    // The ray misses when the view direction is level or when the plane lies on its other side.
    // The values are logged before the assertion, so they are on record when it fails.
    if (!result.first)
    {
        const std::string channel = QOR::classChannel<NodeViewMode>();
        if (strategy)
        {
            QOR::logMessage(channel, "next mode is manager", QOR::LL_WARNING);
            QOR::logMessage(channel,
                            "getStoredPosition: " + Ogre::StringConverter::toString(strategy->getStoredPosition()),
                            QOR::LL_WARNING);
        }
        else
        {
            QOR::logMessage(channel, "getDefaultCamPos: " + Ogre::StringConverter::toString(next->getPosition()),
                            QOR::LL_WARNING);
        }
        QOR::logMessage(channel, "mDestOrientation: " + Ogre::StringConverter::toString(mDestOrientation),
                        QOR::LL_WARNING);
        QOR::logMessage(channel, "centerOfView: " + Ogre::StringConverter::toString(centreOfView), QOR::LL_WARNING);
        QOR::logMessage(channel, "getDefaultCamDirection: " + Ogre::StringConverter::toString(viewDirection),
                        QOR::LL_WARNING);
    }
    QOR_ASSERT(result.first);

    mDestination = ray.getPoint(result.second);
    mStart = mpView->getCameraPosition();
    mStartOrientation = mpView->getCameraOrientation();
    mDistance = mStart.distance(mDestination);
    mProgress = 0.0f;
    mFinished = false;
    // Setting the progress to 1 makes update return early, so a forced jump brings no
    // onTravelFinished.
    if (forced)
    {
        mpView->setNodePosition(mDestination);
        mpView->setCameraOrientation(mDestOrientation);
        mProgress = 1.0f;
        mFinished = true;
    }
}

void NodeViewMode::update(float dt)
{
    // This looks at the progress left by the previous update, so the mark is reported one update
    // after it was passed.
    if (mProgress > kHalfwayProgress && !mHalfwayReported)
    {
        mHalfwayReported = true;
        mWalk.forEach([](NodeViewModeListener* listener) { listener->onTravelHalfway(); });
    }
    if (mProgress >= 1.0f)
        return;

    const float remaining = mpView->getCameraPosition().distance(mDestination);
    // Inside the slow-down distance the speed falls with the square root of the rest: with a
    // distance of 5 and 1.25 units to go, the camera moves at half speed. A slow-down distance of
    // zero keeps full speed and avoids the division.
    const float slowDown =
        mSlowDownDistance > 0.0f ? std::sqrt(std::min(remaining, mSlowDownDistance) / mSlowDownDistance) : 1.0f;
    const float step = mSpeed * slowDown * dt;
    // A glide of no length (the camera already at the target) ends at once.
    const bool arrives = !(mDistance > 0.0f) || remaining - step <= 0.0f;
    // With a glide of 20 units, 10 still to go and a step of 1, the progress becomes 1 - 9 / 20 =
    // 0.55.
    mProgress = arrives ? 1.0f : std::min(1.0f, 1.0f - (remaining - step) / mDistance);

    if (mProgress >= 1.0f)
    {
        // The exact destination pose is set on arrival, so no rounding from the interpolation
        // remains.
        mpView->setNodePosition(mDestination);
        mpView->setCameraOrientation(mDestOrientation);
        mFinished = true;
        mWalk.forEach([](NodeViewModeListener* listener) { listener->onTravelFinished(); });
        return;
    }
    mpView->setNodePosition(mStart + (mDestination - mStart) * mProgress);
    mpView->setCameraOrientation(Ogre::Quaternion::Slerp(mProgress, mStartOrientation, mDestOrientation, true));
}

void NodeViewMode::clearTargets()
{
    mTargets.clear();
    mCurrentIndex = 0;
}

void NodeViewMode::addTarget(Ogre::Node* node, const Ogre::Vector3& centreOfView)
{
    QOR_ASSERT(node);
    mTargets.push_back(Target{node, centreOfView, -1.0f});
}

void NodeViewMode::addOverheadTarget(Ogre::Node* node, const Ogre::Vector3& centreOfView, float radius)
{
    QOR_ASSERT(node);
    // A negative radius is raised to zero, since below zero it would mean the node's own pose.
    mTargets.push_back(Target{node, centreOfView, std::max(radius, 0.0f)});
}

void NodeViewMode::addFieldSetTarget(const FieldSet& fieldSet)
{
    const Ogre::Vector3 centre = TileContentPlan::getTilesCenter(fieldSet.getTiles());
    float radius = 0.0f;
    for (const Tile* tile : fieldSet.getTiles())
        radius = std::max(radius, tile->getNode()->_getDerivedPosition().distance(centre));
    addOverheadTarget(fieldSet.getNode(), centre, radius + kOverheadMargin);
}

void NodeViewMode::chooseTarget()
{
    // The halfway report is armed again for the new target. The listeners are told before mpTarget
    // changes: at that moment getCurrentIndex already gives the new target and getTarget still the
    // old one.
    mHalfwayReported = false;
    mWalk.forEach([](NodeViewModeListener* listener) { listener->onTravelStarted(); });
    mpTarget = mTargets[static_cast<size_t>(mCurrentIndex)].node;
    startTravel();
}

void NodeViewMode::goToFirst()
{
    QOR_ASSERT(!mTargets.empty());
    mCurrentIndex = 0;
    chooseTarget();
}

void NodeViewMode::goToNext()
{
    QOR_ASSERT(!mTargets.empty());
    if (mTargets.size() == 1)
        return;
    mCurrentIndex = (mCurrentIndex + 1) % static_cast<int>(mTargets.size());
    chooseTarget();
}

void NodeViewMode::goToPrevious()
{
    QOR_ASSERT(!mTargets.empty());
    if (mTargets.size() == 1)
        return;
    const int count = static_cast<int>(mTargets.size());
    // Adding the count first keeps the value from going below zero: from index 0 of 4 it gives 3.
    mCurrentIndex = (mCurrentIndex + count - 1) % count;
    chooseTarget();
}

std::vector<Area*> NodeViewMode::orderAreas(const AreaManager& areas, const Ogre::Vector3& lookPoint)
{
    std::vector<Area*> ordered;
    const FieldSet* nearest = areas.getTerrain().getNearestFieldSet(lookPoint);
    if (!nearest)
        return ordered;
    Area* area = areas.getArea(nearest->getId());
    const size_t count = areas.getAreas().size();
    // The count bounds the walk, which would otherwise go round for ever through the main area.
    for (size_t i = 0; i < count && area; ++i)
    {
        ordered.push_back(area);
        Area* next = areas.getNextArea(area);
        area = next ? next : areas.getMainArea();
    }
    return ordered;
}

std::vector<Area*> NodeViewMode::setAreaTargets(AreaManager& areas, const Ogre::Vector3& lookPoint)
{
    clearTargets();
    const std::vector<Area*> ordered = orderAreas(areas, lookPoint);
    for (Area* area : ordered)
    {
        const FieldSet* fieldSet = area->getFieldSet();
        QOR_ASSERT(fieldSet);
        addFieldSetTarget(*fieldSet);
    }
    // The index in this vector equals the target's index, which lets the caller find the area for
    // getCurrentIndex.
    return ordered;
}

void NodeViewMode::setFieldSetTargets(const Ogre::Vector3& lookPoint)
{
    QOR_ASSERT(mpTerrain);
    clearTargets();
    std::vector<FieldSet*> fieldSets = mpTerrain->getFieldSets();
    std::stable_sort(fieldSets.begin(), fieldSets.end(),
                     [](const FieldSet* a, const FieldSet* b) { return a->getId() < b->getId(); });
    const int first = findNearestByNode(fieldSets, lookPoint);
    if (first < 0)
        return;
    for (size_t i = 0; i < fieldSets.size(); ++i)
    {
        // With four field sets and the nearest at index 2, the order is 2, 3, 0, 1.
        const FieldSet* fieldSet = fieldSets[(static_cast<size_t>(first) + i) % fieldSets.size()];
        addFieldSetTarget(*fieldSet);
    }
}

} // namespace Game
