/*
 * Draws a layer's pane tree as batches, one RenderableLayer for each atlas, which collects the
 * quads of the pictures cut from it. When mRebuild is set, fillQueue has rebuild empty the
 * batches, walk the visible panes with their accumulated transforms and alpha, let them add their
 * quads, and then write the vertex buffers. Otherwise the buffers stay as they are, and just the
 * text boxes and batches are queued again. A picture finds its batch by an index into the layer's
 * atlas list, so atlases must be loaded before resolveAtlas and setPicture are called.
 */
#include "gui/OgLayer.h"

#include "gui/AtlasTexture.h"
#include "gui/OgPane.h"
#include "gui/OgTextBox.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <OgreCamera.h>
#include <OgreException.h>
#include <OgreGpuProgramManager.h>
#include <OgreHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRenderQueue.h>
#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreSceneNode.h>
#include <OgreTechnique.h>
#include <OgreTextureManager.h>
#include <OgreTextureUnitState.h>
#include <OgreViewport.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace VelGui
{

namespace
{
/// Every layer's movable object gets a name of its own.
unsigned int gLayerCounter = 0;
// Position 12 bytes, packed colour 4, texture coordinates 8. It must agree with the offsets 0, 12
// and 16 in createBuffers and writeVertices.
const std::size_t kVertexSize = 24;

// Each blank ends a field, so two blanks in a row give an empty field between them: "a  b" yields
// "a", "" and "b". An empty line yields one empty field.
std::vector<std::string> splitOnBlanks(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t blank = line.find(' ', start);
        fields.push_back(line.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos)
            break;
        start = blank + 1;
    }
    return fields;
}

std::string lowerCase(std::string text)
{
    // tolower is undefined for negative values, which a plain char above 127 may have, hence the
    // cast to unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
}

// ---------------------------------------------------------------- atlas files

std::map<std::string, AtlasRect> parseAtlasCoords(const std::string& text, const std::string& file)
{
    std::map<std::string, AtlasRect> rects;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        // getline leaves the carriage return of a Windows line ending in place, and the last
        // number would then fail the check for trailing characters.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> fields = splitOnBlanks(line);
        // Lines with fewer than five fields, blank ones among them, are ignored but still counted,
        // so line numbers in errors match the file. Fields after the fifth are not looked at.
        if (fields.size() < 5)
            continue;
        AtlasRect rect;
        rect.name = fields[0];
        // The four numbers follow the name in the order u, v, width, height. An empty field keeps
        // its place and leaves the default of AtlasRect.
        float* values[4] = {&rect.u, &rect.v, &rect.w, &rect.h};
        for (int i = 0; i < 4; ++i)
        {
            const std::string& field = fields[static_cast<std::size_t>(i + 1)];
            if (field.empty())
                continue;
            char* end = nullptr;
            const float value = std::strtof(field.c_str(), &end);
            if (end == field.c_str() || *end != '\0' || !std::isfinite(value))
                QOR_THROW("Bad atlas file " + file + ": line " + std::to_string(number) + " has a bad number '" +
                          QOR::clipText(field) + "'");
            *values[i] = value;
        }
        // Coordinates are fractions of the texture. u 0.75 with width 0.25 just fits; with width
        // 0.5 it would reach 1.25 and is refused.
        if (rect.u < 0.0f || rect.v < 0.0f || rect.w < 0.0f || rect.h < 0.0f || rect.u + rect.w > 1.0f ||
            rect.v + rect.h > 1.0f)
            QOR_THROW("Bad atlas file " + file + ": line " + std::to_string(number) + " (" + QOR::clipText(rect.name) +
                      ") lies outside the texture");
        // When a name comes twice, the first line wins.
        rects.emplace(rect.name, rect);
    }
    return rects;
}

std::string atlasCoordsPath(const std::string& dataPath, const std::string& atlasName)
{
    // Only the last suffix is replaced: "menu.dds" becomes "ui/interface/menu.txt". dataPath goes
    // in front as it is, so it must bring its own closing separator.
    const std::size_t dot = atlasName.rfind('.');
    return dataPath + "ui/interface/" + (dot == std::string::npos ? atlasName : atlasName.substr(0, dot)) + ".txt";
}

// Builds a picture's four corners around its position in layer units, y up, running left-top,
// left-bottom, right-bottom, right-top. The colours must come in that same order, four of them. A
// size of 100 by 40 without offset gives edges at -50, 50, 20 and -20, which are then rotated and
// moved to the position.
Quad makeQuad(const Ogre::Vector2& position, const Ogre::Vector2& offset, const Ogre::Vector2& size,
              const Ogre::Matrix3& rotation, const Ogre::ColourValue* colours, const Ogre::Vector2& uv0,
              const Ogre::Vector2& uv1)
{
    // The edges are cut to whole units before the rotation. The position is added later and keeps
    // its fraction.
    const float x0 = std::trunc(-size.x / 2 - offset.x);
    const float x1 = std::trunc(size.x / 2 - offset.x);
    const float y0 = std::trunc(size.y / 2 - offset.y);
    const float y1 = std::trunc(-size.y / 2 - offset.y);
    Quad quad;
    const Ogre::Vector2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
    const Ogre::Vector2 uvs[4] = {{uv0.x, uv0.y}, {uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}};
    for (int i = 0; i < 4; ++i)
    {
        quad.position[i] = position + rotate(rotation, corners[i]);
        quad.uv[i] = uvs[i];
        quad.colour[i] = colours[i];
    }
    // One negative size mirrors the picture and turns its corners the other way round. Swapping
    // two opposite corners with their colours and texture coordinates restores the winding and
    // leaves the image mirrored. Two negative sizes amount to a half turn, which keeps the
    // winding.
    if ((size.x < 0.0f) != (size.y < 0.0f))
    {
        std::swap(quad.position[0], quad.position[2]);
        std::swap(quad.uv[0], quad.uv[2]);
        std::swap(quad.colour[0], quad.colour[2]);
    }
    return quad;
}

// ---------------------------------------------------------------- RenderableLayer

RenderableLayer::RenderableLayer(OgLayer* owner) : mpOwner(owner)
{
    // addQuad stores corners already in clip space, so camera and projection must not be applied
    // to them again. The transform of the layer's node still is.
    mUseIdentityProjection = true;
    mUseIdentityView = true;
    createBuffers();
}

RenderableLayer::~RenderableLayer()
{
    OGRE_DELETE mpVertexData;
    OGRE_DELETE mpIndexData;
    if (mMaterial && Ogre::MaterialManager::getSingletonPtr())
        Ogre::MaterialManager::getSingleton().remove(mMaterial);
}

// Creates only what is absent, so it serves both the constructor and ensureBuffers, which drops
// the buffers that have become too small and calls it again.
void RenderableLayer::createBuffers()
{
    Ogre::HardwareBufferManager& buffers = Ogre::HardwareBufferManager::getSingleton();
    if (!mpVertexData)
    {
        mpVertexData = OGRE_NEW Ogre::VertexData();
        Ogre::VertexDeclaration* decl = mpVertexData->vertexDeclaration;
        decl->addElement(0, 0, Ogre::VET_FLOAT3, Ogre::VES_POSITION);
        decl->addElement(0, 12, Ogre::VertexElement::getBestColourVertexElementType(), Ogre::VES_DIFFUSE);
        decl->addElement(0, 16, Ogre::VET_FLOAT2, Ogre::VES_TEXTURE_COORDINATES, 0);
    }
    if (!mpVertexData->vertexBufferBinding->isBufferBound(0))
        mpVertexData->vertexBufferBinding->setBinding(
            0, buffers.createVertexBuffer(kVertexSize, mCapacity * 4,
                                          Ogre::HardwareBuffer::HBU_DYNAMIC_WRITE_ONLY_DISCARDABLE));
    if (!mpIndexData)
    {
        mpIndexData = OGRE_NEW Ogre::IndexData();
        // Indices are 16 bits wide and reach 65536 vertices, so the capacity, and with it
        // kMaxQuads, must not exceed 16384 quads.
        mpIndexData->indexBuffer = buffers.createIndexBuffer(Ogre::HardwareIndexBuffer::IT_16BIT, mCapacity * 6,
                                                             Ogre::HardwareBuffer::HBU_STATIC_WRITE_ONLY);
        Ogre::uint16* out =
            static_cast<Ogre::uint16*>(mpIndexData->indexBuffer->lock(Ogre::HardwareBuffer::HBL_DISCARD));
        // The pattern depends on the capacity alone, so it is written once for each buffer size.
        // Every quad becomes two triangles that share the edge from b + 1 to b + 2 and are wound
        // alike; the second quad gets 4, 6, 5 and 5, 6, 7.
        for (std::size_t i = 0; i < mCapacity; ++i)
        {
            const Ogre::uint16 b = static_cast<Ogre::uint16>(4 * i);
            const Ogre::uint16 indices[6] = {b,
                                             static_cast<Ogre::uint16>(b + 2),
                                             static_cast<Ogre::uint16>(b + 1),
                                             static_cast<Ogre::uint16>(b + 1),
                                             static_cast<Ogre::uint16>(b + 2),
                                             static_cast<Ogre::uint16>(b + 3)};
            for (Ogre::uint16 index : indices)
                *out++ = index;
        }
        mpIndexData->indexBuffer->unlock();
    }
    // Set even when nothing was created, so a writeVertices after ensureBuffers writes the quads
    // in full.
    mVerticesDirty = true;
}

void RenderableLayer::ensureBuffers()
{
    if (mQuads.size() > mCapacity)
    {
        // Doubling leaves room for growth: 130 quads on a capacity of 100 give 260. The cap still
        // holds all quads, because addQuad refuses more than kMaxQuads.
        mCapacity = std::min(mQuads.size() * 2, kMaxQuads);
        // Both buffers have to go together, as createBuffers sizes each by the capacity and skips
        // one that is still there.
        mpVertexData->vertexBufferBinding->unsetAllBindings();
        OGRE_DELETE mpIndexData;
        mpIndexData = nullptr;
    }
    createBuffers();
}

void RenderableLayer::writeVertices()
{
    if (!mVerticesDirty)
        return;
    mVerticesDirty = false;
    if (mQuads.empty())
        return;
    // Must be the same type as in the vertex declaration, or the packed colour channels would be
    // read in the wrong order.
    const Ogre::VertexElementType colourType = Ogre::VertexElement::getBestColourVertexElementType();
    Ogre::HardwareVertexBufferSharedPtr buffer = mpVertexData->vertexBufferBinding->getBuffer(0);
    // Discarding the old contents is possible because every vertex in use is written again below.
    unsigned char* out = static_cast<unsigned char*>(
        buffer->lock(0, mQuads.size() * 4 * kVertexSize, Ogre::HardwareBuffer::HBL_DISCARD));
    // The index pattern in createBuffers counts on this order, which differs from the
    // round-the-edge order of makeQuad. Changing one means changing the other.
    static const int kWriteOrder[4] = {OgPane::LEFT_TOP, OgPane::RIGHT_TOP, OgPane::LEFT_BOTTOM, OgPane::RIGHT_BOTTOM};
    for (const Quad& quad : mQuads)
        for (int corner : kWriteOrder)
        {
            float* f = reinterpret_cast<float*>(out);
            f[0] = quad.position[corner].x;
            f[1] = quad.position[corner].y;
            f[2] = 0.0f;
            *reinterpret_cast<Ogre::uint32*>(out + 12) =
                Ogre::VertexElement::convertColourValue(quad.colour[corner], colourType);
            float* t = reinterpret_cast<float*>(out + 16);
            t[0] = quad.uv[corner].x;
            t[1] = quad.uv[corner].y;
            out += kVertexSize;
        }
    buffer->unlock();
}

void RenderableLayer::loadAtlas(const std::string& dataPath, const std::string& atlasName)
{
    QOR::logMessage(QOR::classChannel(typeid(*this)), "Loading atlas coords for " + atlasName, QOR::LL_SYSTEM);
    const std::string path = atlasCoordsPath(dataPath, atlasName);
    std::string text;
    std::string problem;
    if (!QOR::readWholeFile(path, text, problem))
        QOR_THROW("Could not find file: " + path.substr(path.find_last_of('/') + 1));
    mAtlasRects = parseAtlasCoords(text, path);
    // The engine would draw a missing texture with a stand-in and say nothing: refuse it here.
    // Without a render system nothing is drawn, so nothing is looked for; an
    // atlas without pictures (a texture drawn into later) draws nothing yet.
    if (Ogre::TextureManager* textures = Ogre::TextureManager::getSingletonPtr())
        if (!mAtlasRects.empty() && !textures->resourceExists(atlasName) &&
            !Ogre::ResourceGroupManager::getSingleton().resourceExistsInAnyGroup(atlasName))
            QOR_THROW("Could not find the atlas texture " + atlasName + " of " + path);
    if (!mAtlasRects.empty())
        adoptAtlasTexture(atlasName);
    createMaterial(atlasName);
}

void RenderableLayer::createMaterial(const std::string& textureName)
{
    // Cloned layers use the same atlases: the layer's own name keeps the materials apart.
    const std::string name = textureName + "_material_" + mpOwner->Ogre::MovableObject::getName();
    mMaterial =
        Ogre::MaterialManager::getSingleton().create(name, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
    // With the interface's programs (read with the fonts' files) a picture
    // draws as the text boxes do, with their vertex program and vertex
    // layout: texts and pictures share one pipeline, which a software
    // renderer builds once. The fixed-function technique after it draws the
    // same where the programs are missing or unsupported.
    Ogre::GpuProgramManager& programs = Ogre::GpuProgramManager::getSingleton();
    const std::string& anyGroup = Ogre::ResourceGroupManager::AUTODETECT_RESOURCE_GROUP_NAME;
    // A new material already has one technique with one pass. The added one brings the count to
    // two, which the code below takes as the sign that the programs exist. The programs go into
    // technique 0, since the engine picks the first one it can use.
    if (programs.getByName(kTextVertexProgram, anyGroup) && programs.getByName(kLayerFragmentProgram, anyGroup))
        mMaterial->createTechnique()->createPass();
    for (unsigned short i = 0; i < mMaterial->getNumTechniques(); ++i)
    {
        Ogre::Pass* pass = mMaterial->getTechnique(i)->getPass(0);
        // What covers what is decided by the order in the render queue, so depth is neither tested
        // nor written.
        pass->setDepthCheckEnabled(false);
        pass->setDepthWriteEnabled(false);
        pass->setLightingEnabled(false);
        pass->setSceneBlending(Ogre::SBT_TRANSPARENT_ALPHA);
        pass->setVertexColourTracking(Ogre::TVC_DIFFUSE);
    }
    if (mMaterial->getNumTechniques() > 1)
    {
        Ogre::Pass* pass = mMaterial->getTechnique(0)->getPass(0);
        pass->setVertexProgram(kTextVertexProgram);
        // The script's default parameters put the transform in register 0
        // too, but a pass given the program after the text boxes named its
        // registers takes them at another place: it would draw nothing.
        pass->getVertexProgramParameters()->setAutoConstant(0, Ogre::GpuProgramParameters::ACT_WORLDVIEWPROJ_MATRIX);
        pass->setFragmentProgram(kLayerFragmentProgram);
    }
    // Has to come after the techniques are made, because it gives a texture unit to those it
    // finds.
    setTexture(textureName);
}

void RenderableLayer::setTexture(const std::string& textureName)
{
    // Without a render system there are no textures to point at.
    if (!mMaterial || !Ogre::TextureManager::getSingletonPtr())
        return;
    // Each technique gets the new texture, so the result does not depend on which one the engine
    // uses. The old unit is removed first, or the new one would be added behind it.
    for (unsigned short i = 0; i < mMaterial->getNumTechniques(); ++i)
    {
        Ogre::Pass* pass = mMaterial->getTechnique(i)->getPass(0);
        if (pass->getNumTextureUnitStates() > 0)
            pass->removeTextureUnitState(0);
        Ogre::TextureUnitState* unit = pass->createTextureUnitState();
        unit->setTextureName(textureName, Ogre::TEX_TYPE_2D);
        unit->setNumMipmaps(0);
        unit->setTextureFiltering(Ogre::FO_LINEAR, Ogre::FO_LINEAR, Ogre::FO_LINEAR);
        // Clamping keeps the linear filter from mixing in the opposite edge at the border of the
        // texture.
        unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
    }
}

// Registers a rectangle by hand, for names the atlas file does not have. The edges are turned into
// corner and size: left 0.25 and right 0.75 give u 0.25 and width 0.5. The range is not checked as
// it is in parseAtlasCoords.
void RenderableLayer::addAtlasTexture(const std::string& textureName, const Ogre::FloatRect& rect)
{
    QOR_ASSERT_MSG(mAtlasRects.find(textureName) == mAtlasRects.end(), "Atlas texture element duplicated.");
    AtlasRect atlas;
    atlas.name = textureName;
    atlas.u = rect.left;
    atlas.v = rect.top;
    atlas.w = rect.width();
    atlas.h = rect.height();
    mAtlasRects[textureName] = atlas;
}

// Pictures copy their texture coordinates in setPicture, so those already set keep drawing the old
// rectangle after this.
void RenderableLayer::removeAtlasTexture(const std::string& textureName)
{
    auto it = mAtlasRects.find(textureName);
    QOR_ASSERT_MSG(it != mAtlasRects.end(), "Removing missing atlas texture element.");
    mAtlasRects.erase(it);
}

bool RenderableLayer::hasAtlasTexture(const std::string& textureName) const
{
    return mAtlasRects.count(textureName) != 0;
}

void RenderableLayer::getAtlasUV(const std::string& textureName, Ogre::Vector2& uv0, Ogre::Vector2& uv1) const
{
    auto it = mAtlasRects.find(textureName);
    // An unknown name throws before either output is touched.
    if (it == mAtlasRects.end())
        OGRE_EXCEPT(Ogre::Exception::ERR_FILE_NOT_FOUND, "Texture " + textureName + " was not found in atlas texture.",
                    "RenderableLayer::getAtlasUV");
    uv0 = Ogre::Vector2(it->second.u, it->second.v);
    uv1 = Ogre::Vector2(it->second.u + it->second.w, it->second.v + it->second.h);
}

void RenderableLayer::clearQuads()
{
    mQuads.clear();
    mVerticesDirty = true;
}

void RenderableLayer::addQuad(const Ogre::Vector2& position, const Ogre::Vector2& offset, const Ogre::Vector2& size,
                              const Ogre::Matrix3& rotation, const Ogre::ColourValue* colours, const Ogre::Vector2& uv0,
                              const Ogre::Vector2& uv1)
{
    // The layers blend by alpha: a picture wholly transparent (faded out, as
    // the menu's sky on its first frames) changes no pixel and is not drawn,
    // or a software renderer would shade every pixel it covers for nothing.
    if (std::all_of(colours, colours + 4, [](const Ogre::ColourValue& c) { return c.a <= 0.0f; }))
        return;
    if (mQuads.size() >= kMaxQuads)
        QOR_THROW("Layer " + mpOwner->Layer::getName() + ": more than " + std::to_string(kMaxQuads) +
                  " pictures on one atlas");
    // The corners are built and rotated in layer units and only then taken to clip space. Clip
    // units differ in length along x and y on a layer that is not square, so rotating there would
    // skew the picture.
    Quad quad = makeQuad(position, offset, size, rotation, colours, uv0, uv1);
    for (Ogre::Vector2& corner : quad.position)
        corner = mpOwner->layerToClip(corner);
    mQuads.push_back(quad);
    mVerticesDirty = true;
}

void RenderableLayer::getRenderOperation(Ogre::RenderOperation& op)
{
    op.operationType = Ogre::RenderOperation::OT_TRIANGLE_LIST;
    op.vertexData = mpVertexData;
    op.vertexData->vertexStart = 0;
    // Only the filled part of the buffers is drawn: 3 quads use 12 vertices and 18 indices,
    // whatever the capacity.
    op.vertexData->vertexCount = 4 * mQuads.size();
    op.useIndexes = true;
    op.indexData = mpIndexData;
    op.indexData->indexStart = 0;
    op.indexData->indexCount = 6 * mQuads.size();
}

void RenderableLayer::getWorldTransforms(Ogre::Matrix4* xform) const
{
    const Ogre::Node* node = mpOwner->getParentNode();
    *xform = node ? node->_getFullTransform() : Ogre::Affine3::IDENTITY;
}

Ogre::Real RenderableLayer::getSquaredViewDepth(const Ogre::Camera* camera) const
{
    const Ogre::Node* node = mpOwner->getParentNode();
    QOR_ASSERT(node);
    return node->getSquaredViewDepth(camera);
}

const Ogre::LightList& RenderableLayer::getLights() const
{
    return mpOwner->queryLights();
}

bool RenderableLayer::preRender(Ogre::SceneManager* sm, Ogre::RenderSystem*)
{
    // Answering false makes the engine skip this batch. A layer without a camera draws in every
    // viewport, one with a camera just where that camera is shown; without a viewport nothing is
    // held back.
    const Ogre::Viewport* viewport = sm ? sm->getCurrentViewport() : nullptr;
    return !mpOwner->getCamera() || !viewport || viewport->getCamera() == mpOwner->getCamera();
}

// ---------------------------------------------------------------- OgPicture

void OgPicture::setPicture(const std::string& textureName)
{
    // The name is looked up in the atlas that mAtlasIndex points at, so resolveAtlas must have run
    // for the element's atlas. The coordinates are kept, and render does no lookup.
    mTextureName = textureName;
    OgLayer* layer = mpElement ? dynamic_cast<OgLayer*>(mpElement->getLayer()) : nullptr;
    QOR_ASSERT(layer);
    layer->getRenderableLayer(mAtlasIndex)->getAtlasUV(textureName, mUV0, mUV1);
    markLayer();
}

void OgPicture::resolveAtlas()
{
    OgLayer* layer = mpElement ? dynamic_cast<OgLayer*>(mpElement->getLayer()) : nullptr;
    QOR_ASSERT(layer);
    mAtlasIndex = layer->getAtlasId(mpElement->getAtlasName());
}

void OgPicture::render(Ogre::RenderQueue*, bool)
{
    if (!mVisible)
        return;
    OgLayer* layer = mpElement ? dynamic_cast<OgLayer*>(mpElement->getLayer()) : nullptr;
    if (!layer)
        return;
    // The offset is half the scaled size times the anchor, and makeQuad subtracts it. For a
    // picture drawn 200 wide, an anchor x of 1 gives 100 and edges at -200 and 0, so its right
    // edge lies on the position.
    const Ogre::Vector2 offset = mAnchor * (mWorldScale * mSize * 0.5f);
    layer->getRenderableLayer(mAtlasIndex)
        ->addQuad(mWorldPosition, offset, mWorldSize, mWorldRotation, mColours, mUV0, mUV1);
}

// ---------------------------------------------------------------- OgLayer

OgLayer::OgLayer(GuiPlatform* platform, const std::string& dataPath)
    : Layer(platform), Ogre::MovableObject("OgLayer" + std::to_string(gLayerCounter++)), mDataPath(dataPath)
{
    if (Ogre::Root::getSingletonPtr())
        if (Ogre::RenderSystem* system = Ogre::Root::getSingleton().getRenderSystem())
        {
            mTexelOffsetX = system->getHorizontalTexelOffset();
            mTexelOffsetY = system->getVerticalTexelOffset();
        }
}

OgLayer::~OgLayer()
{
    // Leaves the scene node first, so that the engine no longer reaches the layer while its parts
    // are being deleted.
    detachFromParent();
    // The panes go first: text boxes hold engine buffers, the batches their materials.
    for (auto it = mElements.rbegin(); it != mElements.rend(); ++it)
        delete *it;
    mElements.clear();
    for (RenderableLayer* batch : mRenderableLayer)
        delete batch;
}

// The layer's origin is its centre, so on an 800 by 600 layer the point (400, 300) maps to (1, 1),
// leaving the texel offset aside. That offset lines texels up with pixels on render systems that
// need it.
Ogre::Vector2 OgLayer::layerToClip(const Ogre::Vector2& p) const
{
    return Ogre::Vector2((p.x + mTexelOffsetX) / (mSize.x * 0.5f), (p.y + mTexelOffsetY) / (mSize.y * 0.5f));
}

void OgLayer::worldToLayer(Ogre::Vector2& out, const Ogre::Vector3& point, const Ogre::Camera* camera) const
{
    QOR_ASSERT(camera);
    // Multiplying the projection matrix by a Vector3 also divides by w, so p is in -1..1 inside
    // the view. An x of 0.5 on a layer 800 wide gives 200.
    const Ogre::Vector3 p = camera->getProjectionMatrix() * (camera->getViewMatrix() * point);
    out = Ogre::Vector2(mSize.x * p.x * 0.5f, mSize.y * p.y * 0.5f);
}

void OgLayer::setAtlases(const std::vector<std::string>& names)
{
    // Allowed only on a layer without atlases, as the order of the names becomes the order of the
    // indices that pictures store.
    QOR_ASSERT(mRenderableLayer.empty());
    for (const std::string& name : names)
        addAtlas(name);
}

void OgLayer::addAtlas(const std::string& name)
{
    // Name and batch are both stored before loading, which may throw. The two lists thus stay in
    // step, and the destructor still finds the batch.
    mAtlasNames.push_back(name);
    RenderableLayer* batch = new RenderableLayer(this);
    mRenderableLayer.push_back(batch);
    batch->loadAtlas(mDataPath, name);
}

RenderableLayer* OgLayer::getRenderableLayer(int index) const
{
    QOR_ASSERT(index >= 0 && index < (int)mRenderableLayer.size());
    return mRenderableLayer[static_cast<std::size_t>(index)];
}

int OgLayer::getAtlasId(const std::string& name) const
{
    // An atlas matches by its exact name or by ending in the name plus ".dds", with its case
    // ignored: "menu" finds "Textures/Menu.DDS". Only the atlas's side is lowered, so the wanted
    // name must be in lower case for that second match. The first match in the list wins.
    const std::string wanted = name + ".dds";
    for (std::size_t i = 0; i < mAtlasNames.size(); ++i)
    {
        const std::string& atlas = mAtlasNames[i];
        if (atlas == name)
            return static_cast<int>(i);
        if (atlas.size() >= wanted.size() && lowerCase(atlas.substr(atlas.size() - wanted.size())) == wanted)
            return static_cast<int>(i);
    }
    QOR_THROW("OgLayer::getAtlasId texture not found");
}

const Ogre::String& OgLayer::getMovableType() const
{
    static const Ogre::String kType = "OgLayer";
    return kType;
}

const Ogre::AxisAlignedBox& OgLayer::getBoundingBox() const
{
    // An infinite box keeps the layer from being culled; its quads are in clip space and have no
    // useful bounds in the world.
    static const Ogre::AxisAlignedBox kInfinite(Ogre::AxisAlignedBox::EXTENT_INFINITE);
    return kInfinite;
}

void OgLayer::_updateRenderQueue(Ogre::RenderQueue* queue)
{
    fillQueue(queue);
}

void OgLayer::fillQueue(Ogre::RenderQueue* queue)
{
    if (!mpRoot)
    {
        // The list holds plain pointers to panes of the tree, so it is emptied when there is no
        // root.
        mTextBoxes.clear();
        return;
    }
    // rebuild passes the queue to each pane's render, so text boxes are submitted separately only
    // on frames without a rebuild. Without a queue, a due rebuild still runs but nothing is queued
    // here.
    if (mRebuild)
        rebuild(queue);
    else if (queue)
        for (OgTextBox* text : mTextBoxes)
            text->submit(queue);
    for (RenderableLayer* batch : mRenderableLayer)
        if (queue && !batch->getQuads().empty())
            queue->addRenderable(batch, getRenderQueueGroup(),
                                 static_cast<Ogre::ushort>(priority + batch->priority + kBatchPriority));
}

void OgLayer::rebuild(Ogre::RenderQueue* queue)
{
    mTextBoxes.clear();
    for (RenderableLayer* batch : mRenderableLayer)
        batch->clearQuads();
    OgPane* root = mpRoot->getPane();
    // The root has no parent, so its own values are its world transform. It is also rendered as
    // changed on every rebuild.
    root->setWorldTransform(root->getPosition(), root->getScale(), root->getLocalRotation());
    if (root->isVisible())
    {
        root->render(queue, true);
        if (OgTextBox* text = dynamic_cast<OgTextBox*>(root))
            mTextBoxes.push_back(text);
        walkPaneTree(queue, root, root->getPosition(), root->getScale(), root->getLocalRotation(), root->getAlpha());
    }
    // The quad counts are known only after the walk. Buffers must grow before they are written, or
    // the lock would reach past their end.
    for (RenderableLayer* batch : mRenderableLayer)
    {
        batch->ensureBuffers();
        batch->writeVertices();
    }
    // Cleared last: if a pane throws during the walk, the flag stays set and the next call starts
    // the rebuild afresh.
    mRebuild = false;
    ++mRebuildCount;
}

// Goes depth first, a parent before its children, so within one batch later panes are drawn over
// earlier ones. An invisible child takes its whole subtree with it.
void OgLayer::walkPaneTree(Ogre::RenderQueue* queue, OgPane* pane, const Ogre::Vector2& position,
                           const Ogre::Vector2& scale, const Ogre::Matrix3& rotation, float factor)
{
    for (OgPane* child : pane->getChildren())
    {
        if (!child->isVisible())
            continue;
        const Ogre::Vector2 worldScale = scale * child->getScale();
        // A child's position is scaled by its parent's scale, not by its own. Under an unrotated
        // parent at (100, 0) with scale 2, a child at (10, 5) lands on (120, 10).
        const Ogre::Vector2 worldPosition = position + rotate(rotation, scale * child->getPosition());
        const Ogre::Matrix3 worldRotation = rotation * child->getLocalRotation();
        // With a factor of 0.5 from above and an alpha of 0.5, a child under its parent's
        // influence gets 0.25. One that is not takes the 0.5 and leaves its own alpha out, and
        // that value also goes down to its children.
        const float childFactor = child->isInfluencedAlpha() ? factor * child->getAlpha() : factor;
        child->setAlphaFactor(childFactor);
        // The comparison needs the transform of the last rebuild, so it has to come before
        // setWorldTransform overwrites it.
        const bool changed = worldPosition != child->getWorldPosition() || worldScale != child->getWorldScale() ||
                             worldRotation != child->getWorldRotation();
        child->setWorldTransform(worldPosition, worldScale, worldRotation);
        child->render(queue, changed);
        if (OgTextBox* text = dynamic_cast<OgTextBox*>(child))
            mTextBoxes.push_back(text);
        walkPaneTree(queue, child, worldPosition, worldScale, worldRotation, childFactor);
    }
}

void OgLayer::visitRenderables(Ogre::Renderable::Visitor* visitor, bool)
{
    for (RenderableLayer* batch : mRenderableLayer)
        visitor->visit(batch, 0, false);
}

} // namespace VelGui
