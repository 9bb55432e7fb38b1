#pragma once

#include <OgreColourValue.h>
#include <OgreMatrix3.h>
#include <OgrePrerequisites.h>
#include <OgreVector.h>

#include <string>
#include <vector>

namespace VelGui
{

class AnimContent;
class Element;
class LayoutAnimation;

/** The engine-side node of a layer's tree: geometry (position, rotation,
    scale, size, anchor), corner colours and alpha, visibility and
    pickability, the world transform the layer computes on each rebuild, and
    the binding to the layer's key-frame animation. Positions are layer
    coordinates (layout units, origin at the layout's centre, y up); angles
    are degrees about the screen's z axis. Owned by its element, which is
    owned by its layer; a pane does not own its children. This plain pane is
    the "Null" kind of the layout and the base of pictures and text boxes. */
/// The render queue every GUI layer and animated picture draws in, after the scene.
const Ogre::uint8 kGuiRenderQueue = 100;

/// A point of the screen plane turned by a world rotation about the screen's normal.
Ogre::Vector2 rotate(const Ogre::Matrix3& rotation, const Ogre::Vector2& v);

class OgPane
{
public:
    /// Corner order of the colours: left-top, left-bottom, right-bottom, right-top.
    enum Corner
    {
        LEFT_TOP = 0,
        LEFT_BOTTOM = 1,
        RIGHT_BOTTOM = 2,
        RIGHT_TOP = 3
    };

    OgPane();
    /// A copy of every field but the tree and the element: for grafting layers.
    OgPane(const OgPane& other);
    OgPane& operator=(const OgPane&) = delete;
    virtual ~OgPane();

    // Tree and lookup.
    void setName(const char* name);
    void setName(const std::string& name) { setName(name.c_str()); }
    const std::string& getName() const { return mName; }
    OgPane* getParent() const { return mpParent; }
    const std::vector<OgPane*>& getChildren() const { return mChildren; }
    void addChild(OgPane* child);
    void removeChild(OgPane* child);
    void clearChildren() { mChildren.clear(); }
    /** Direct children first: a child whose name equals the text, else, with
        `prefix`, one whose name in lower case starts with the text as given;
        then, with `recursive`, every child's subtree in order. Null when
        nothing matches. */
    OgPane* findPane(const std::string& name, bool recursive, bool prefix) const;
    static bool nameMatches(const std::string& paneName, const std::string& wanted, bool prefix);

    Element* getElement() const { return mpElement; }
    void setElement(Element* element) { mpElement = element; }

    // Geometry.
    virtual void setPosition(const Ogre::Vector2& position);
    const Ogre::Vector2& getPosition() const { return mPosition; }
    void setRotation(float degrees);
    float getRotationAngle() const { return mAngle; }
    const Ogre::Matrix3& getLocalRotation() const { return mLocalRotation; }
    void setScale(const Ogre::Vector2& scale)
    {
        mScale = scale;
        markLayer();
    }
    const Ogre::Vector2& getScale() const { return mScale; }
    void setSize(const Ogre::Vector2& size)
    {
        mSize = size;
        markLayer();
    }
    const Ogre::Vector2& getSize() const { return mSize; }
    void setAnchor(const Ogre::Vector2& anchor)
    {
        mAnchor = anchor;
        markLayer();
    }
    const Ogre::Vector2& getAnchor() const { return mAnchor; }

    void setWorldTransform(const Ogre::Vector2& position, const Ogre::Vector2& scale, const Ogre::Matrix3& rotation);
    const Ogre::Vector2& getWorldPosition() const { return mWorldPosition; }
    const Ogre::Vector2& getWorldScale() const { return mWorldScale; }
    const Ogre::Vector2& getWorldSize() const { return mWorldSize; }
    const Ogre::Matrix3& getWorldRotation() const { return mWorldRotation; }

    /// Marks the layer of the element for rebuild; answers the element.
    Element* invalidate();

    // Colours and alpha.
    virtual void setAlpha(float alpha);
    virtual void setAlphaFactor(float factor);
    float getAlpha() const { return mAlpha; }
    float getAlphaFactor() const { return mAlphaFactor; }
    const Ogre::ColourValue& getCornerColour(int corner) const { return mColours[corner]; }
    void setCornerColour(int corner, const Ogre::ColourValue& colour);

    // Flags.
    /// Sets the flag on this pane and, after it, on every descendant.
    void setVisible(bool visible);
    bool isVisible() const { return mVisible; }
    void setPickable(bool pickable) { mPickable = pickable; }
    bool isPickable() const { return mPickable; }
    void setInfluencedAlpha(bool influenced)
    {
        mInfluencedAlpha = influenced;
        markLayer();
    }
    bool isInfluencedAlpha() const { return mInfluencedAlpha; }

    // Picking, in layer coordinates.
    bool containsPoint(const Ogre::Vector2& point) const;
    Element* pick(float x, float y) const;

    // The layer's key-frame animation.
    void setLayoutAnimation(const LayoutAnimation* pLytAnim);
    void setAnimationFrame(float frame);
    float getAnimationFrame() const { return mFrame; }
    const AnimContent* getSrtContent() const { return mpSrtContent; }
    const AnimContent* getColourContent() const { return mpColourContent; }
    /// A colour-channel value 0..255 of an animation (code 0 alpha, 1..16 corner channels).
    void applyAnimationValue(int code, int value);
    /// A position, rotation or scale value of an animation.
    void applySrtValue(int code, float value);

    // What the kinds of pane add.
    virtual void onVisibilityChanged() {}
    virtual void resolveAtlas() {}
    /// Writes the pane's geometry during its layer's rebuild.
    virtual void render(Ogre::RenderQueue* queue, bool changed);
    virtual void updateGeometry(bool force);

protected:
    /// Marks the layer of the pane's element for rebuild, when there is one.
    void markLayer() const;
    void applyCornerAlphas();

    std::string mName;
    OgPane* mpParent = nullptr;
    std::vector<OgPane*> mChildren; ///< in draw order, not owned
    Element* mpElement = nullptr;   ///< the element bound to this pane
    Ogre::Matrix3 mLocalRotation = Ogre::Matrix3::IDENTITY;
    Ogre::Vector2 mAnchor = Ogre::Vector2::ZERO; ///< x -1 left .. 1 right; y 1 top .. -1 bottom
    Ogre::Vector2 mSize = Ogre::Vector2::UNIT_SCALE;
    Ogre::Vector2 mPosition = Ogre::Vector2::ZERO;
    Ogre::Vector2 mScale = Ogre::Vector2::UNIT_SCALE;
    Ogre::Matrix3 mWorldRotation = Ogre::Matrix3::IDENTITY;
    Ogre::Vector2 mWorldPosition = Ogre::Vector2::ZERO;
    Ogre::Vector2 mWorldScale = Ogre::Vector2::UNIT_SCALE;
    Ogre::Vector2 mWorldSize = Ogre::Vector2::ZERO;
    float mAngle = 0.0f;           ///< degrees about z
    Ogre::ColourValue mColours[4]; ///< corner colours, see Corner
    float mBaseAlphas[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    float mAlphaFactor = 1.0f;
    bool mInfluencedAlpha = false; ///< the pane's alpha scales its children's
    bool mVisible = true;
    bool mPickable = true;
    const AnimContent* mpSrtContent = nullptr;    ///< "PainSRT" curves of this pane, or null
    const AnimContent* mpColourContent = nullptr; ///< "VertexColor" curves of this pane, or null
    float mFrame = 0.0f;                          ///< current animation frame
};

/// Applies a pane's two animation contents at a frame: position, rotation, scale, then colours.
void applyPaneAnimation(OgPane* pane, float frame);

/** A pane that draws one textured quad, cut out of an atlas texture, into
    its layer's batch for that atlas. */
class OgPicture : public OgPane
{
public:
    OgPicture() = default;

    /// Shows the named picture of the pane's atlas; an unknown name throws.
    void setPicture(const std::string& textureName);
    const std::string& getPicture() const { return mTextureName; }
    int getAtlasIndex() const { return mAtlasIndex; }
    const Ogre::Vector2& getTopLeftUV() const { return mUV0; }
    const Ogre::Vector2& getBottomRightUV() const { return mUV1; }

    void resolveAtlas() override;
    void render(Ogre::RenderQueue* queue, bool changed) override;

private:
    std::string mTextureName;
    int mAtlasIndex = 0;                      ///< the layer's batch this picture draws into
    Ogre::Vector2 mUV0 = Ogre::Vector2::ZERO; ///< texture coordinates of the top-left corner
    Ogre::Vector2 mUV1 = Ogre::Vector2::ZERO; ///< texture coordinates of the bottom-right corner
};

} // namespace VelGui
