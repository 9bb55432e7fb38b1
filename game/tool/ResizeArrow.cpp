/*
 * Builds, fades, slides and drags a single resize arrow in the Ogre scene. Arrow ties an entity to
 * a scene node, ActiveArrow makes that entity pickable by ray, and ResizeArrow adds the states and
 * the motion. place() fixes three points, the start, the end of the idle slide and the end of the
 * drag, and update() then moves the node between them, so an arrow has to be placed before it is
 * dragged. The animation clocks are passed in by the caller and are only read here.
 */
#include "game/tool/ResizeArrow.h"

#include "game/present/PresentationHost.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreEntity.h>
#include <OgrePass.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreSubEntity.h>
#include <OgreTechnique.h>

#include <algorithm>
#include <cmath>

namespace Game
{

namespace
{
const float cEpsilon = 0.00001f;
/// The arrows are raised over the ground by this.
const float kRaise = 0.2f;
/// How far the arrow stands out from the tiles' centre, and how far it slides while idle.
const float kStandOff = 3.0f;
const float kSlideLength = 0.5f;
/// Below this share of the way along the arrow's axis the cursor does not pull it.
const float kPullDot = 0.1f;

// A gap at any stage of the lookup gives null, and the callers then leave the colours alone.
Ogre::Pass* mainPass(Ogre::Entity* entity)
{
    if (!entity || entity->getNumSubEntities() == 0)
        return nullptr;
    const Ogre::MaterialPtr& material = entity->getSubEntity(0)->getMaterial();
    Ogre::Technique* technique = material ? material->getTechnique(0) : nullptr;
    return technique ? technique->getPass("main") : nullptr;
}

Ogre::Vector3 horizontal(Ogre::Vector3 v)
{
    v.y = 0.0f;
    return v;
}
} // namespace

const char* const Arrow::kMeshes[2] = {"misc_resizearrow.mesh", "misc_resizearrow_target.mesh"};

// Any kind other than 1 gets the draggable mesh. Ogre refuses two entities of one name in a scene,
// so the node's name must be unique among them.
Arrow::Arrow(Ogre::SceneNode* node, int kind) : mpSceneNode(node)
{
    QOR_ASSERT(mpSceneNode);
    mpEntity = sceneOf(node)->createEntity(node->getName(), kMeshes[kind == 1 ? 1 : 0]);
    mpSceneNode->attachObject(mpEntity);
    if (Ogre::Pass* pass = mainPass(mpEntity))
        mBaseColour = pass->getDiffuse();
    mpSceneNode->setVisible(false);
}

Arrow::~Arrow()
{
    mpSceneNode->detachObject(mpEntity);
    mpSceneNode->getCreator()->destroyEntity(mpEntity);
}

void Arrow::setVisible(bool on)
{
    mVisible = on;
    mpSceneNode->setVisible(on);
}

void Arrow::setAlpha(float x)
{
    if (Ogre::Pass* pass = mainPass(mpEntity))
    {
        // Starts from the stored base colour, not from the pass, so calls on successive frames do
        // not multiply up: with a base alpha of 1, x = 0.7 gives 0.7 however often it is set.
        Ogre::ColourValue colour = mBaseColour;
        colour.a *= x;
        pass->setDiffuse(colour);
    }
}

ActiveArrow::ActiveArrow(Ogre::SceneNode* node)
{
    QOR_ASSERT_MSG(node, "mpSceneNode");
    mpArrow.reset(new Arrow(node, 0));
    QOR_ASSERT(mpArrow);
    addEntity(mpArrow->getEntity());
}

ActiveArrow::~ActiveArrow()
{
    // Members are destroyed after this body, so the entity still exists at this point.
    clearEntities();
}

bool ActiveArrow::intersects(const Ogre::Ray& ray)
{
    Ogre::Entity* entity = mpArrow ? mpArrow->getEntity() : nullptr;
    return entity && ray.intersects(entity->getWorldBoundingBox(true)).first;
}

void ArrowAnimation::advance(float dt)
{
    if (time <= duration)
    {
        time += dt;
        return;
    }
    finished = true;
    if (looping)
    {
        direction = !direction;
        time = 0.0f;
        finished = false;
    }
}

void ArrowAnimation::restart()
{
    finished = false;
    direction = false;
    time = 0.0f;
}

ResizeArrow::ResizeArrow(int side, bool grow, const Ogre::MaterialPtr& plain, const Ogre::MaterialPtr& translucent,
                         const Ogre::MaterialPtr& red)
    : mSide(side), mGrow(grow), mRed(red), mPlain(plain), mTranslucent(translucent)
{
    Ogre::SceneManager* scene = sceneOf(nullptr);
    Ogre::SceneNode* pSceneNode = scene->getRootSceneNode()->createChildSceneNode(uniqueEngineName("resizearrow"));
    QOR_ASSERT(pSceneNode);
    mpActiveArrow.reset(new ActiveArrow(pSceneNode));
    reset();
}

ResizeArrow::~ResizeArrow()
{
    // The node is fetched first because the arrow that knows it is about to go, and it is
    // destroyed last because the arrow's destructor still detaches its entity from it.
    Ogre::SceneNode* node = mpActiveArrow->getArrow().getNode();
    mpActiveArrow.reset();
    node->getCreator()->destroySceneNode(node);
}

ActiveArrow* ResizeArrow::getActiveArrow() const
{
    QOR_ASSERT(mpActiveArrow);
    return mpActiveArrow.get();
}

void ResizeArrow::setMaterial(const Ogre::MaterialPtr& material)
{
    if (material)
        getEntity()->setMaterial(material);
}

// Touches neither mActive nor the node's visibility and position, so a caller that wants the arrow
// gone must also call hide().
void ResizeArrow::reset()
{
    mpActiveArrow->setHighlightable(true);
    setMaterial(mRed);
    mShowing = false;
    mHidden = false;
    mDragging = false;
    mRequestResize = 0.0f;
}

void ResizeArrow::setActive(bool on)
{
    if (on)
        reset();
    mActive = on;
    mpActiveArrow->getArrow().setVisible(on);
}

void ResizeArrow::hide()
{
    mActive = false;
    mpActiveArrow->getArrow().setVisible(false);
}

// Only swaps the material and stops the idle slide; the node stays visible, and the fading itself
// is the changing alpha of the translucent material.
void ResizeArrow::fadeOut()
{
    mpActiveArrow->setHighlightable(false);
    mHidden = true;
    setMaterial(mTranslucent);
}

// mHidden is left as it is, so after a fadeOut() the arrow stands still until reset() clears it.
void ResizeArrow::fadeIn()
{
    mpActiveArrow->setHighlightable(true);
    mShowing = true;
    setMaterial(mTranslucent);
}

// Growing and shrinking arrows of one side point opposite ways: side 2 gives half pi when
// shrinking and one and a half pi when growing.
Ogre::Radian ResizeArrow::sideAngle(int side, bool grow)
{
    static const float kAngles[4] = {1.5f, 1.0f, 0.5f, 0.0f};
    if (side < 0 || side > 3)
        QOR_THROW("Wrong direction");
    return Ogre::Radian(kAngles[side] * Ogre::Math::PI + (grow ? Ogre::Math::PI : 0.0f));
}

void ResizeArrow::place(const Ogre::Vector3& adjacentCentre, const Ogre::Vector3& borderCentre,
                        const Ogre::Quaternion& tileOrientation)
{
    Ogre::SceneNode* node = mpActiveArrow->getArrow().getNode();
    const Ogre::Quaternion orientation =
        tileOrientation * Ogre::Quaternion(sideAngle(mSide, mGrow), Ogre::Vector3::UNIT_Y);
    node->setOrientation(orientation);
    // With the base at the origin and no turn, the start is (0, 0.2, -3), the slide ends at z =
    // -2.5 and the drag at z = 3, so a full drag crosses the base and ends as far beyond it as it
    // began before it.
    const Ogre::Vector3 base = mGrow ? adjacentCentre : borderCentre;
    const Ogre::Vector3 d = orientation * Ogre::Vector3::NEGATIVE_UNIT_Z;
    const Ogre::Vector3 b = orientation * Ogre::Vector3::UNIT_Z;
    const Ogre::Vector3 raise(0.0f, kRaise, 0.0f);
    mStart = base + kStandOff * d + raise;
    mSlideEnd = mStart + kSlideLength * b;
    mDragEnd = mStart + kDragLength * b;
    node->setPosition(mStart);
    mDragLength = mStart.distance(mDragEnd);
}

bool ResizeArrow::moveTowards(Ogre::SceneNode* node, const Ogre::Vector3& from, const Ogre::Vector3& to, float t,
                              float tolerance, const Interpolator& interpolator)
{
    const Ogre::Vector3 target = from + (to - from) * t;
    // An interpolator that covers a share of the remaining gap never quite arrives, so the last
    // bit is a jump to the target.
    if (node->getPosition().squaredDistance(target) > tolerance * tolerance)
    {
        node->setPosition(interpolator.interpolate(node->getPosition(), target));
        return false;
    }
    node->setPosition(target);
    return true;
}

void ResizeArrow::update(const Ogre::Vector3& cursorPoint, const ArrowAnimations& animations)
{
    static const LogInterpolator sInterpolator(0.1f);
    if (!mActive)
        return;
    Ogre::SceneNode* node = mpActiveArrow->getArrow().getNode();
    if (mDragging)
    {
        const float f = node->getPosition().distance(mStart);
        const Ogre::Vector3 toCursor = horizontal(cursorPoint - mStart);
        const Ogre::Vector3 axis = (mSlideEnd - mStart).normalisedCopy();
        // This is the cosine between the cursor's direction and the drag axis. A cursor right on
        // the start gives a zero vector, hence 0 and no pull.
        const float dot = toCursor.normalisedCopy().dotProduct(axis);
        if (dot > kPullDot)
        {
            const float e = toCursor.length() * dot;
            // Taking the larger of the cursor's reach e and the present distance f keeps the arrow
            // from moving back. At f = 2, a cursor at 5 sets the goal to 5 and this frame moves
            // the arrow to 2.3; a cursor at 1 leaves it at 2, and one at 9 is cut to 6.
            const float h = std::min(std::max(e, f), mDragLength);
            if (std::fabs(h - f) > cEpsilon)
                moveTowards(node, mStart, mDragEnd, h / mDragLength, kSnapDistance, sInterpolator);
        }
        // Measured from where the node really is, not from the cursor. Before place() both ends
        // coincide and the divisor would be zero.
        mRequestResize = node->getPosition().distance(mStart) / mStart.distance(mDragEnd);
        QOR_ASSERT(((mRequestResize) >= (0.0f - cEpsilon)) && ((mRequestResize) <= (1.0f + cEpsilon)));
        return;
    }
    if (mShowing)
    {
        const auto show = animations.find("SlowShow");
        if (show != animations.end() && show->second.finished)
            reset();
    }
    if (!mHidden)
    {
        const auto slide = animations.find("Slide");
        if (slide != animations.end())
        {
            // The way back counts down from 1, so the flip of direction causes no jump. The clamp
            // below catches the overshoot: a progress of 1.2 becomes 1 going out and 0 coming
            // back.
            const float t = slide->second.direction ? 1.0f - slide->second.progress() : slide->second.progress();
            moveTowards(node, mStart, mSlideEnd, std::min(std::max(t, 0.0f), 1.0f), kSnapDistance, sInterpolator);
        }
    }
}

} // namespace Game
