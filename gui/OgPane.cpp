/*
 * Holds the state of a layer's pane tree, finds panes by name, plays key-frame animation on them
 * and answers which element lies under a point. Setters change local fields and at most mark the
 * layer through the bound element; the layer's rebuild then hands back a world transform, which
 * picking reads. A pick therefore sees the geometry of the last setWorldTransform, not a position
 * set since. For animation, setLayoutAnimation must bind the curves by pane name before
 * setAnimationFrame has anything to apply.
 */
#include "gui/OgPane.h"

#include "gui/Element.h"
#include "gui/LayoutAnimation.h"
#include "qor/QorAssert.h"

#include <OgreMath.h>

#include <algorithm>
#include <cctype>

namespace VelGui
{

namespace
{
/// Tolerance of the inverse of a world rotation.
const float kInverseTolerance = 1e-6f;

}

// Lifts the point to z = 0 and drops z afterwards, which loses nothing while the rotation is about
// z. A turn of 90 degrees takes (1, 0) to (0, 1).
Ogre::Vector2 rotate(const Ogre::Matrix3& rotation, const Ogre::Vector2& v)
{
    const Ogre::Vector3 r = rotation * Ogre::Vector3(v.x, v.y, 0.0f);
    return Ogre::Vector2(r.x, r.y);
}

OgPane::OgPane()
{
    for (Ogre::ColourValue& colour : mColours)
        colour = Ogre::ColourValue::White;
}

// The copy has no parent, children or element, so its setters mark no layer until setElement is
// called. It shares the animation contents with the original.
OgPane::OgPane(const OgPane& other)
    : mName(other.mName)
    , mLocalRotation(other.mLocalRotation)
    , mAnchor(other.mAnchor)
    , mSize(other.mSize)
    , mPosition(other.mPosition)
    , mScale(other.mScale)
    , mWorldRotation(other.mWorldRotation)
    , mWorldPosition(other.mWorldPosition)
    , mWorldScale(other.mWorldScale)
    , mWorldSize(other.mWorldSize)
    , mAngle(other.mAngle)
    , mAlpha(other.mAlpha)
    , mAlphaFactor(other.mAlphaFactor)
    , mInfluencedAlpha(other.mInfluencedAlpha)
    , mVisible(other.mVisible)
    , mPickable(other.mPickable)
    , mpSrtContent(other.mpSrtContent)
    , mpColourContent(other.mpColourContent)
    , mFrame(other.mFrame)
{
    for (int i = 0; i < 4; ++i)
    {
        mColours[i] = other.mColours[i];
        mBaseAlphas[i] = other.mBaseAlphas[i];
    }
}

OgPane::~OgPane() = default;

void OgPane::setName(const char* name)
{
    QOR_ASSERT(name);
    mName = name;
}

void OgPane::addChild(OgPane* child)
{
    QOR_ASSERT(child);
    mChildren.push_back(child);
    child->mpParent = this;
    markLayer();
}

void OgPane::removeChild(OgPane* child)
{
    auto it = std::find(mChildren.begin(), mChildren.end(), child);
    if (it != mChildren.end())
    {
        mChildren.erase(it);
        // A child already added to another pane keeps that new parent.
        if (child->mpParent == this)
            child->mpParent = nullptr;
        markLayer();
    }
}

// Only the pane's name is lowered, so a prefix must come in lower case: "btn_" matches "Btn_OK",
// "Btn_" never does. An empty prefix matches nothing.
bool OgPane::nameMatches(const std::string& paneName, const std::string& wanted, bool prefix)
{
    if (!prefix)
        return paneName == wanted;
    if (wanted.empty() || paneName.size() < wanted.size())
        return false;
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (static_cast<char>(std::tolower(static_cast<unsigned char>(paneName[i]))) != wanted[i])
            return false;
    return true;
}

OgPane* OgPane::findPane(const std::string& wanted, bool recursive, bool prefix) const
{
    // The exact name first: a prefix search is lower case and never meets a name with capitals.
    for (OgPane* child : mChildren)
        if (child->mName == wanted)
            return child;
    if (prefix)
        for (OgPane* child : mChildren)
            if (nameMatches(child->mName, wanted, true))
                return child;
    // The search goes down one child at a time, so a prefix match among the direct children wins
    // over an exact name deeper in the tree.
    if (recursive)
        for (OgPane* child : mChildren)
            if (OgPane* found = child->findPane(wanted, true, prefix))
                return found;
    return nullptr;
}

void OgPane::setPosition(const Ogre::Vector2& position)
{
    // Put where it stands (a bubble that follows a still cursor): the batches stay as they are.
    if (position == mPosition)
        return;
    mPosition = position;
    markLayer();
}

void OgPane::setRotation(float degrees)
{
    mAngle = degrees;
    mLocalRotation.FromAngleAxis(Ogre::Vector3::UNIT_Z, Ogre::Degree(degrees));
    markLayer();
}

// Does not mark the layer, since the layer calls it while rebuilding. The size is scaled per axis:
// 100 x 40 at scale (0.5, 2) gives 50 x 80.
void OgPane::setWorldTransform(const Ogre::Vector2& position, const Ogre::Vector2& scale, const Ogre::Matrix3& rotation)
{
    mWorldPosition = position;
    mWorldScale = scale;
    mWorldRotation = rotation;
    mWorldSize = mSize * scale;
}

Element* OgPane::invalidate()
{
    markLayer();
    return mpElement;
}

void OgPane::markLayer() const
{
    if (mpElement && mpElement->getLayer())
        mpElement->getLayer()->markForRebuild();
}

// Computes from the base alphas rather than the current ones, so repeated calls do not compound
// the factors.
void OgPane::applyCornerAlphas()
{
    for (int i = 0; i < 4; ++i)
        mColours[i].a = mBaseAlphas[i] * mAlpha * mAlphaFactor;
}

void OgPane::setAlpha(float alpha)
{
    // Compared before the new value is stored, so an unchanged alpha costs no rebuild.
    if (alpha != mAlpha)
        markLayer();
    mAlpha = alpha;
    for (int i = 0; i < 4; ++i)
        mColours[i].a = mBaseAlphas[i] * mAlpha;
}

void OgPane::setAlphaFactor(float factor)
{
    mAlphaFactor = factor;
    applyCornerAlphas();
}

void OgPane::setCornerColour(int corner, const Ogre::ColourValue& colour)
{
    QOR_ASSERT(corner >= 0 && corner < 4);
    mColours[corner] = colour;
    markLayer();
}

// Descendants lose their own setting: hiding and then showing a pane also shows a child that was
// hidden before. The hook runs even when the flag stays the same.
void OgPane::setVisible(bool visible)
{
    if (visible != mVisible)
        markLayer();
    mVisible = visible;
    onVisibilityChanged();
    for (OgPane* child : mChildren)
        child->setVisible(visible);
}

bool OgPane::containsPoint(const Ogre::Vector2& point) const
{
    const Ogre::Vector2 half = mWorldSize * 0.5f;
    // The world position is where the anchor sits. Unrotated at (0, 0) with size 100 x 40 and
    // anchor (-1, 1), the centre is (50, -20).
    const Ogre::Vector2 centre = mWorldPosition - rotate(mWorldRotation, mAnchor * half);
    Ogre::Matrix3 inverse;
    if (!mWorldRotation.Inverse(inverse, kInverseTolerance))
        return false;
    // Turning the point back about the centre allows a plain upright box test. The comparisons are
    // strict, so a point on the edge is outside.
    const Ogre::Vector2 q = rotate(inverse, point - centre) + centre;
    return centre.x - half.x < q.x && q.x < centre.x + half.x && centre.y - half.y < q.y && q.y < centre.y + half.y;
}

// A hidden pane hides its whole subtree from picking. A pane that is hit answers before its
// children are asked; among children the first in list order wins.
Element* OgPane::pick(float x, float y) const
{
    if (!mVisible)
        return nullptr;
    if (mPickable && containsPoint(Ogre::Vector2(x, y)))
        return mpElement;
    for (OgPane* child : mChildren)
        if (Element* found = child->pick(x, y))
            return found;
    return nullptr;
}

// A pane without curves of its name gets null, which also drops an earlier binding. The contents
// are not owned, and a later setName does not bind anew.
void OgPane::setLayoutAnimation(const LayoutAnimation* pLytAnim)
{
    QOR_ASSERT(pLytAnim);
    const AnimType* srt = pLytAnim->findType(LayoutAnimation::kSrtType);
    const AnimType* colour = pLytAnim->findType(LayoutAnimation::kColourType);
    mpSrtContent = srt ? srt->findContent(mName) : nullptr;
    mpColourContent = colour ? colour->findContent(mName) : nullptr;
    for (OgPane* child : mChildren)
        child->setLayoutAnimation(pLytAnim);
}

void OgPane::setAnimationFrame(float frame)
{
    mFrame = frame;
    markLayer();
    applyPaneAnimation(this, frame);
    for (OgPane* child : mChildren)
        child->setAnimationFrame(frame);
}

void OgPane::applyAnimationValue(int code, int value)
{
    const float v = static_cast<float>(value) / 255.0f;
    if (code == 0)
        setAlpha(v);
    else if (code >= 1 && code <= 16)
    {
        // Four channels per corner, the corners in the order LT, RT, LB, RB.
        static const int kCornerOfGroup[4] = {LEFT_TOP, RIGHT_TOP, LEFT_BOTTOM, RIGHT_BOTTOM};
        // Code 7 gives group 6 / 4 = 1, the right-top corner, and channel 6 % 4 = 2, blue.
        Ogre::ColourValue& colour = mColours[kCornerOfGroup[(code - 1) / 4]];
        colour[static_cast<std::size_t>((code - 1) % 4)] = v;
    }
    markLayer();
}

void OgPane::applySrtValue(int code, float value)
{
    switch (code)
    {
    case 1:
        mPosition.x = value;
        break;
    case 2:
        mPosition.y = value;
        break;
    case 6:
        // Goes through the setter because the rotation matrix must follow the angle.
        setRotation(value);
        break;
    case 7:
        mScale.x = value;
        break;
    case 8:
        mScale.y = value;
        break;
    default:
        break;
    }
    markLayer();
}

void OgPane::render(Ogre::RenderQueue*, bool) {}

void OgPane::updateGeometry(bool) {}

// Colour curves are turned into a byte value first, which applyAnimationValue divides by 255, so
// 51 becomes 0.2. Position, rotation and scale values are passed on as floats.
void applyPaneAnimation(OgPane* pane, float frame)
{
    if (const AnimContent* srt = pane->getSrtContent())
        for (const auto& entry : srt->getTargets())
            pane->applySrtValue(entry.second.code, evaluateAnimCurve(frame, entry.second.keys));
    if (const AnimContent* colour = pane->getColourContent())
        for (const auto& entry : colour->getTargets())
            pane->applyAnimationValue(entry.second.code, animColourByte(evaluateAnimCurve(frame, entry.second.keys)));
}

} // namespace VelGui
