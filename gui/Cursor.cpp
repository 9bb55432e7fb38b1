/*
 * Turns an XML cursor file into an animated pointer picture and works out which ground or terrain
 * point lies under it. Parsing and checking come before the picture is created, so a refused file
 * throws before anything is built. Afterwards setState may put a transition animation in front of
 * the wanted state, and the picture's finish callback moves on to that target. A move updates the
 * stored position and marks the cached points stale, but the ray changes in updateRay or setRay,
 * so a caller has to refresh the ray after a move before asking for a point.
 */
#include "gui/Cursor.h"

#include "game/terrain/Terrain.h"
#include "gui/Element.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/XmlUtils.h"

#include <OgreCamera.h>
#include <OgreMaterialManager.h>
#include <OgreMath.h>
#include <OgrePass.h>
#include <OgrePlane.h>
#include <OgreTechnique.h>
#include <OgreTextureUnitState.h>

#include <algorithm>
#include <cstdlib>

namespace VelGui
{

namespace
{
const long kMaxCursorNumber = 100000;
const char* const kTransition = "_to_";

int readInt(const TiXmlElement* element, const char* name, const std::string& file, const std::string& where)
{
    const char* text = element->Attribute(name);
    if (!text)
        QOR_THROW("Bad cursor file " + file + ": " + where + " lacks \"" + name + "\"");
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // An empty value leaves end at text, and "12px" leaves it on the 'p', so both are refused. A
    // number too long for long comes back from strtol as its largest value and fails the range
    // test, so errno need not be read. The upper limit also makes the cast to int lossless.
    if (end == text || *end != '\0' || value < 0 || value > kMaxCursorNumber)
        QOR_THROW("Bad cursor file " + file + ": " + where + " has a bad \"" + name + "\": '" + QOR::clipText(text) +
                  "'");
    return static_cast<int>(value);
}
}

CursorFileInfo parseCursorFile(const std::string& text, const std::string& file)
{
    TiXmlDocument document;
    std::string problem;
    if (!XmlUtils::parseText(document, text, problem, TIXML_ENCODING_UTF8))
        QOR_THROW("Bad cursor file " + file + ": " + problem);
    CursorFileInfo info;
    info.file = file;
    // One info collects the whole file: a later set overwrites the look of the earlier one, while
    // its states are appended to the same list.
    for (const TiXmlElement* set = document.RootElement(); set; set = set->NextSiblingElement())
    {
        const char* material = set->Attribute("material");
        if (!material || !*material)
            QOR_THROW("Bad cursor file " + file + ": a cursor set lacks \"material\"");
        info.material = material;
        info.sizeX = readInt(set, "sizeX", file, "cursor set");
        info.sizeY = readInt(set, "sizeY", file, "cursor set");
        info.fingertipX = readInt(set, "fingertipX", file, "cursor set");
        info.fingertipY = readInt(set, "fingertipY", file, "cursor set");
        for (const TiXmlElement* state = set->FirstChildElement(); state; state = state->NextSiblingElement())
        {
            CursorStateInfo s;
            const char* name = state->Attribute("name");
            if (!name || !*name)
                QOR_THROW("Bad cursor file " + file + ": a state lacks \"name\"");
            s.name = name;
            const std::string where = "state " + QOR::clipText(s.name);
            s.startFrame = readInt(state, "startFrame", file, where);
            s.endFrame = readInt(state, "endFrame", file, where);
            s.frameRate = readInt(state, "frameRate", file, where);
            const char* loop = state->Attribute("loop");
            if (!loop)
                QOR_THROW("Bad cursor file " + file + ": " + where + " lacks \"loop\"");
            // The match is exact, so "True" or "1" gives a state that plays once.
            s.loop = std::string(loop) == "true";
            // The search covers the states of earlier sets too. The table built in load is keyed
            // by name, and its emplace would silently drop a second state of the same name.
            for (const CursorStateInfo& earlier : info.states)
                if (earlier.name == s.name)
                    QOR_THROW("Bad cursor file " + file + ": " + where + " is named twice");
            info.states.push_back(s);
        }
    }
    if (info.states.empty())
        QOR_THROW("Bad cursor file " + file + ": no cursor states");
    return info;
}

// ---------------------------------------------------------------- Cursor

void Cursor::setPosition(const Ogre::Vector2& position)
{
    if (mLocked)
        return;
    mPosition = position;
    onPositionChanged(position);
}

void Cursor::moveBy(const Ogre::Vector2& delta)
{
    if (!mLocked)
    {
        // The sum is kept in a local because onPositionChanged takes a reference and writes
        // mPosition before it has finished reading its argument.
        const Ogre::Vector2 position = mPosition + delta;
        mPosition = position;
        onPositionChanged(position);
    }
    // Runs for a locked cursor as well: the position stays, but the cached ground and terrain
    // points are dropped.
    invalidate();
}

// ---------------------------------------------------------------- OgCursor

OgCursor::OgCursor(const Ogre::Vector2& screenSize)
    : Cursor(screenSize)
    , mRequiredStates(libraryStates())
    , mCursorRay(Ogre::Vector3(Ogre::Math::NEG_INFINITY, Ogre::Math::NEG_INFINITY, Ogre::Math::NEG_INFINITY),
                 Ogre::Vector3::NEGATIVE_UNIT_Y)
{
}

const std::vector<std::string>& OgCursor::libraryStates()
{
    static const std::vector<std::string> kStates = {"pointing", "idle", "hint"};
    return kStates;
}

// Has effect only before load, which is where the list is checked. A name given twice is merely
// looked up twice.
void OgCursor::requireStates(const std::vector<std::string>& names)
{
    mRequiredStates.insert(mRequiredStates.end(), names.begin(), names.end());
}

OgCursor::~OgCursor()
{
    if (!mpElement)
        return;
    // The listener is taken off first, so the picture holds no pointer to this cursor while it is
    // being destroyed. The element, its layer and the platform must still exist at this point,
    // since all three are used.
    if (OgAnimPicture* picture = mpElement->getAnimPicture())
        picture->removeListener(this);
    Layer* layer = mpElement->getLayer();
    if (layer && layer->getPlatform())
        layer->getPlatform()->destroyAnimPicture(mpElement);
    mpElement = nullptr;
}

bool OgCursor::hasState(const std::string& name) const
{
    return std::find(mStateNames.begin(), mStateNames.end(), name) != mStateNames.end();
}

void OgCursor::load(const std::string& file, Layer* layer)
{
    std::string text;
    std::string problem;
    if (!QOR::readWholeFile(file, text, problem))
        QOR_THROW("File not found: " + file);
    load(parseCursorFile(text, file), layer);
}

void OgCursor::load(const CursorFileInfo& info, Layer* layer)
{
    QOR_ASSERT(layer && layer->getPlatform());
    QOR_ASSERT(!mpElement);
    // Comes before the state names are stored and the element is created, so a throw leaves the
    // cursor as it was. The assertion above allows one successful load per cursor.
    refuseUnusable(info);
    std::map<std::string, PictureState> table;
    for (const CursorStateInfo& s : info.states)
    {
        PictureState state;
        state.firstFrame = s.startFrame;
        state.lastFrame = s.endFrame;
        state.loop = s.loop;
        state.frameRate = static_cast<float>(s.frameRate);
        table.emplace(s.name, state);
        mStateNames.push_back(s.name);
    }
    mpElement = layer->getPlatform()->createAnimPicture(layer, table);
    mpElement->setPosition(Ogre::Vector2::ZERO);
    mpElement->setSize(Ogre::Vector2(static_cast<float>(info.sizeX), static_cast<float>(info.sizeY)));
    mpElement->setVisible(true);
    OgAnimPicture* picture = mpElement->getAnimPicture();
    QOR_ASSERT(picture);
    picture->setMaterialName(info.material);
    picture->createRectangle();
    picture->addListener(this);
    // The offset is negative so that the picture shifts left and up until its fingertip pixel lies
    // on the pointer position. It is a fraction of the screen: fingertipX 16 on a screen 1024 wide
    // gives -16 / 1024 = -0.015625.
    setFingertip(Ogre::Vector2(-static_cast<float>(info.fingertipX) / mScreenSize.x,
                               -static_cast<float>(info.fingertipY) / mScreenSize.y));
}

void OgCursor::refuseUnusable(const CursorFileInfo& info) const
{
    const std::string bad = "Bad cursor file " + info.file + ": ";
    for (const std::string& required : mRequiredStates)
        if (std::none_of(info.states.begin(), info.states.end(),
                         [&](const CursorStateInfo& s) { return s.name == required; }))
            QOR_THROW(bad + "no state \"" + required + "\"");
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(
        info.material, Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME);
    if (!material)
        QOR_THROW(bad + "unknown material '" + QOR::clipText(info.material) + "'");
    // Frames past the material's flip-book would never show: the cursor would freeze on them.
    const Ogre::Technique* technique = material->getNumTechniques() > 0 ? material->getTechnique(0) : nullptr;
    const Ogre::Pass* pass = technique && technique->getNumPasses() > 0 ? technique->getPass(0) : nullptr;
    // Without a texture unit there is no frame count to compare with, so the material is accepted
    // as it is.
    if (!pass || pass->getNumTextureUnitStates() == 0)
        return;
    const int frames = static_cast<int>(pass->getTextureUnitState(0)->getNumFrames());
    // Frames count from 0: with 10 frames the last usable index is 9, and a state with endFrame 10
    // is refused.
    for (const CursorStateInfo& s : info.states)
        if (s.startFrame >= frames || s.endFrame >= frames)
            QOR_THROW(bad + "state " + QOR::clipText(s.name) + " shows frames past the " + std::to_string(frames) +
                      " of material " + info.material);
}

void OgCursor::setState(const std::string& name)
{
    // A transition is recognised purely by its name, so an ordinary state must not have "_to_" in
    // its name.
    if (mStateName.find(kTransition) != std::string::npos)
    {
        if (mTargetState == name)
            return;
        // The running transition is treated as if it had already arrived. With "idle_to_hint"
        // playing, a request for "pointing" looks for "hint_to_pointing" and, if the file has it,
        // cuts over at once; otherwise the running transition goes on to its old target.
        const std::string chained = mTargetState + kTransition + name;
        if (hasState(chained))
        {
            mStateName = mTargetState;
            mTargetState = name;
            playState(chained);
        }
        return;
    }
    if (mStateName == name)
        return;
    mTargetState = name;
    // From "idle" to "hint" this tries "idle_to_hint" and falls back to playing "hint" directly.
    // The target is stored beforehand because onAnimationFinished needs it once the transition has
    // ended.
    const std::string transition = mStateName + kTransition + name;
    playState(hasState(transition) ? transition : name);
}

// Leaves mTargetState alone, so after a direct call the finish callback can still switch to the
// target of an earlier setState. Before load just the name is recorded.
void OgCursor::playState(const std::string& name)
{
    mStateName = name;
    // Mode 2 uses the loop flag that the state had in the cursor file.
    if (mpElement)
        mpElement->playState(name, 2);
}

void OgCursor::invalidate()
{
    mGroundStale = true;
    mTerrainStale = true;
}

void OgCursor::onPositionChanged(const Ogre::Vector2& p)
{
    // Replaces the raw value stored by setPosition or moveBy, so the pointer cannot leave the 0..1
    // screen range.
    mPosition = Ogre::Vector2(Ogre::Math::Clamp(p.x, 0.0f, 1.0f), Ogre::Math::Clamp(p.y, 0.0f, 1.0f));
    // Layer coordinates have their origin at the screen's centre and y pointing up. On a 1000 by
    // 800 screen, (0.75, 0.25) becomes (250, 200).
    mLayerPosition = Ogre::Vector2((2.0f * p.x - 1.0f) * mScreenSize.x / 2, (1.0f - 2.0f * p.y) * mScreenSize.y / 2);
    if (mpElement)
        mpElement->setPosition(mPosition + mFingertip);
    invalidate();
}

void OgCursor::updateRay(const Ogre::Camera* camera)
{
    QOR_ASSERT(camera);
    setRay(camera->getCameraToViewportRay(mPosition.x, mPosition.y));
}

void OgCursor::setRay(const Ogre::Ray& ray)
{
    mCursorRay = ray;
    invalidate();
}

void OgCursor::setVisible(bool visible)
{
    if (mpElement)
        mpElement->setVisible(visible);
}

bool OgCursor::isVisible() const
{
    return mpElement && mpElement->isVisible();
}

Ogre::Vector2 OgCursor::getGroundPoint(float height)
{
    using Ogre::Math;
    // The constructor gives the ray an origin of negative infinity as a mark for "not set yet";
    // updateRay or setRay must have run before the first query.
    QOR_ASSERT(mCursorRay.getOrigin().x != Math::NEG_INFINITY);
    // The cache holds a single height, so asking for two heights in turn computes the point each
    // time.
    if (!mGroundStale && height == mGroundHeight)
        return mGroundPoint;
    ++mIntersections;
    const std::pair<bool, Ogre::Real> hit = mCursorRay.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, height));
    if (hit.first)
    {
        const Ogre::Vector3 point = mCursorRay.getPoint(hit.second);
        mGroundPoint = Ogre::Vector2(point.x, point.z);
    }
    mGroundStale = false;
    mGroundHeight = height;
    return mGroundPoint;
}

// Finds the point in two steps: the ray's hit on the plane at height 0 selects the place where the
// terrain height is read, and the ray is then cut again at that height. The result lies on the
// ray, but its height was sampled at the first hit, so on slopes it is an approximation.
Ogre::Vector3 OgCursor::getTerrainPoint()
{
    if (!mTerrainStale)
        return mTerrainPoint;
    const Ogre::Vector2 flat = getGroundPoint(0.0f);
    Game::Terrain* terrain = Game::Terrain::singlePtr();
    // Past the terrain's edge the view still shows ground (the farm's skirt): the pointer is on the plane there.
    const float h = terrain && terrain->findFace(flat) ? terrain->getTerrainPoint(flat).y : 0.0f;
    // When h is 0 this is answered from the cache filled a few lines above.
    const Ogre::Vector2 lifted = getGroundPoint(h);
    mTerrainPoint = Ogre::Vector3(lifted.x, h, lifted.y);
    mTerrainStale = false;
    return mTerrainPoint;
}

bool OgCursor::onAnimationFinished(OgAnimPicture*)
{
    // After "idle_to_hint" the target "hint" differs from the current name and is played. Once
    // "hint" itself ends the two names agree, and false reports that nothing new was started.
    if (!mTargetState.empty() && mTargetState != mStateName)
    {
        playState(mTargetState);
        return true;
    }
    return false;
}

} // namespace VelGui
