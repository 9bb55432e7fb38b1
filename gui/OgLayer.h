#pragma once

#include "gui/Element.h"

#include <OgreMaterial.h>
#include <OgreMovableObject.h>
#include <OgreRenderOperation.h>
#include <OgreRenderable.h>

#include <map>
#include <string>
#include <vector>

namespace VelGui
{

class OgPane;
class OgTextBox;
class RenderableLayer;

/// Added to a layer's priority for its batches and for its text boxes.
const int kBatchPriority = 1;
const int kTextPriority = 5;

/// A picture's place in an atlas texture, in texture coordinates.
struct AtlasRect
{
    std::string name;
    float u = 0.0f;
    float v = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

/** Reads an atlas coordinate file's text: one picture a line, "name u v w
    h" separated by single blanks (two blanks make an empty field, read as
    0). Lines with fewer than five fields are skipped and fields after the
    fifth ignored; a name already present keeps its first rectangle. A
    field that is not a number, or a rectangle outside 0..1, throws
    QOR::Exception naming the file and the line. */
std::map<std::string, AtlasRect> parseAtlasCoords(const std::string& text, const std::string& file);

/// The coordinate file of an atlas: "ui/interface/" + name up to its last "." + ".txt".
std::string atlasCoordsPath(const std::string& dataPath, const std::string& atlasName);

/// One corner-ordered quad of a batch (left-top, left-bottom, right-bottom, right-top), in clip space.
struct Quad
{
    Ogre::Vector2 position[4];
    Ogre::Vector2 uv[4];
    Ogre::ColourValue colour[4];
};

/** Builds a picture's quad in layer coordinates (before the clip
    conversion): corners cut toward zero around the world position, turned
    by the world rotation; the first and third corner are exchanged when
    exactly one of the world width and height is negative, to keep the
    winding. */
Quad makeQuad(const Ogre::Vector2& position, const Ogre::Vector2& offset, const Ogre::Vector2& size,
              const Ogre::Matrix3& rotation, const Ogre::ColourValue* colours, const Ogre::Vector2& uv0,
              const Ogre::Vector2& uv1);

/** One draw batch of a layer: every picture of the layer that uses one
    atlas texture, drawn as one engine renderable in clip space with its
    own material. Owned by its layer. At most kMaxQuads quads (16-bit
    indices). */
class RenderableLayer : public Ogre::Renderable
{
public:
    static constexpr std::size_t kMaxQuads = 16384;

    RenderableLayer(class OgLayer* owner);
    ~RenderableLayer() override;

    /// The texture must exist (where a render system draws) and the coordinate file be readable, else QOR::Exception.
    void loadAtlas(const std::string& dataPath, const std::string& atlasName);
    void createMaterial(const std::string& textureName);
    void setTexture(const std::string& textureName);
    void addAtlasTexture(const std::string& textureName, const Ogre::FloatRect& rect);
    void removeAtlasTexture(const std::string& textureName);
    /// The corners (u, v) and (u + w, v + h) of a picture; an unknown name throws.
    void getAtlasUV(const std::string& textureName, Ogre::Vector2& uv0, Ogre::Vector2& uv1) const;
    bool hasAtlasTexture(const std::string& textureName) const;
    /// Whether the atlas holds no picture (yet).
    bool isEmpty() const { return mAtlasRects.empty(); }

    void clearQuads();
    /// Appends a picture's quad; more than kMaxQuads throws QOR::Exception.
    void addQuad(const Ogre::Vector2& position, const Ogre::Vector2& offset, const Ogre::Vector2& size,
                 const Ogre::Matrix3& rotation, const Ogre::ColourValue* colours, const Ogre::Vector2& uv0,
                 const Ogre::Vector2& uv1);
    const std::vector<Quad>& getQuads() const { return mQuads; }
    std::size_t getCapacity() const { return mCapacity; }
    void ensureBuffers();
    void writeVertices();

    int priority = 0; ///< added to the batch's submission priority

    const Ogre::MaterialPtr& getMaterial() const override { return mMaterial; }
    void getRenderOperation(Ogre::RenderOperation& op) override;
    void getWorldTransforms(Ogre::Matrix4* xform) const override;
    Ogre::Real getSquaredViewDepth(const Ogre::Camera* camera) const override;
    const Ogre::LightList& getLights() const override;
    bool preRender(Ogre::SceneManager* sm, Ogre::RenderSystem* rsys) override;

private:
    void createBuffers();

    std::vector<Quad> mQuads;
    Ogre::VertexData* mpVertexData = nullptr;
    Ogre::IndexData* mpIndexData = nullptr;
    std::size_t mCapacity = 100;
    bool mVerticesDirty = true;
    Ogre::MaterialPtr mMaterial;
    std::map<std::string, AtlasRect> mAtlasRects;
    OgLayer* mpOwner;
};

/** The engine side of a layer: the logic layer and an engine movable
    object attached to the GUI's scene node at once. Owns one batch per
    atlas. When its tree changed (the rebuild mark), the next render-queue
    update walks the panes, refills the batches and remembers the visible
    text boxes; every update then hands the batches and text boxes to the
    engine's render queue, which is emptied each frame. */
class OgLayer : public Layer, public Ogre::MovableObject
{
public:
    OgLayer(GuiPlatform* platform, const std::string& dataPath);
    ~OgLayer() override;

    void worldToLayer(Ogre::Vector2& out, const Ogre::Vector3& point, const Ogre::Camera* camera) const override;
    Ogre::Vector2 layerToClip(const Ogre::Vector2& p) const;

    void setAtlases(const std::vector<std::string>& names);
    void addAtlas(const std::string& name);
    const std::vector<std::string>& getAtlasNames() const { return mAtlasNames; }
    RenderableLayer* getRenderableLayer(int index) const;
    int getAtlasId(const std::string& name) const;
    void setCamera(Ogre::Camera* camera) { mpCamera = camera; }
    Ogre::Camera* getCamera() const { return mpCamera; }

    int priority = 0; ///< added to every submission priority of the layer

    /// Rebuilds when marked, then submits the batches and text boxes.
    void fillQueue(Ogre::RenderQueue* queue);
    /// How often the batches were built anew since the layer was made.
    unsigned long getRebuildCount() const { return mRebuildCount; }

    // Movable object.
    const Ogre::String& getMovableType() const override;
    const Ogre::AxisAlignedBox& getBoundingBox() const override;
    Ogre::Real getBoundingRadius() const override { return 2.0f; }
    void _updateRenderQueue(Ogre::RenderQueue* queue) override;
    void visitRenderables(Ogre::Renderable::Visitor* visitor, bool debugRenderables) override;

private:
    void rebuild(Ogre::RenderQueue* queue);
    void walkPaneTree(Ogre::RenderQueue* queue, OgPane* pane, const Ogre::Vector2& position, const Ogre::Vector2& scale,
                      const Ogre::Matrix3& rotation, float factor);

    std::string mDataPath;
    Ogre::Camera* mpCamera = nullptr;
    std::vector<std::string> mAtlasNames;
    float mTexelOffsetX = 0.0f;
    float mTexelOffsetY = 0.0f;
    std::vector<RenderableLayer*> mRenderableLayer; ///< owned, one per atlas
    std::vector<OgTextBox*> mTextBoxes;             ///< visible text boxes of the last rebuild
    unsigned long mRebuildCount = 0;
};

} // namespace VelGui
