#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VelGui
{

/** One key of a curve: the value at a frame and the slope (value units per
    frame) that the curve leaves and enters it with. The two type texts are
    kept as the file gives them; they change nothing. */
struct AnimKey
{
    float frame = 0.0f;
    float value = 0.0f;
    float slope = 0.0f;
    std::string slopeType = "def";
    std::string curveType = "def";
};

/// The code of a target name: what a curve drives on a pane (see applySrtValue, applyAnimationValue).
int animTargetFromName(const std::string& name);

/** The value of a curve at a frame: the end values outside the keys, the
    later key of a step (two keys on one frame), cubic Hermite in between.
    The keys must not be empty and must be in ascending frame order. */
float evaluateAnimCurve(float frame, const std::vector<AnimKey>& keys);

/** A colour-channel value of a curve as the byte a pane receives: the
    whole part, clamped to 0..255. */
int animColourByte(float value);

/// One curve of a pane: its name, its target code and its keys in frame order.
struct AnimTarget
{
    std::string name;
    int code = 0;
    std::vector<AnimKey> keys;
};

/// The curves of one pane in one animation type, by target name (byte order).
class AnimContent
{
public:
    explicit AnimContent(const std::string& paneName) : mID(paneName) {}

    const std::string& getID() const { return mID; }
    /// Adds a target; a name present already keeps its first target (answers false).
    bool addTarget(const AnimTarget& target);
    const std::map<std::string, AnimTarget>& getTargets() const { return mTargets; }

private:
    std::string mID;                            ///< the pane's name
    std::map<std::string, AnimTarget> mTargets; ///< curves by target name
};

/// The contents of one animation type ("PainSRT" or "VertexColor"), by pane name.
class AnimType
{
public:
    explicit AnimType(const std::string& name) : mName(name) {}

    const std::string& getName() const { return mName; }
    /// Takes the content; a pane name present already is refused (answers false, the content is dropped).
    bool addContent(std::unique_ptr<AnimContent> content);
    /// The content of that pane, or null.
    const AnimContent* findContent(const std::string& paneName) const;
    bool isEmpty() const { return mContents.empty(); }
    const std::map<std::string, std::unique_ptr<AnimContent>>& getContents() const { return mContents; }

private:
    std::string mName;
    std::map<std::string, std::unique_ptr<AnimContent>> mContents; ///< owned, by pane name
};

/** The key-frame animation of one layer: per pane, curves for position,
    rotation and scale ("PainSRT") and for alpha and corner colours
    ("VertexColor") over one frame axis shared by the layer. Element
    animations cut named frame ranges out of it. Owned by the GUI platform;
    the panes of its layer keep plain pointers into it. */
class LayoutAnimation
{
public:
    static const char* const kSrtType;    ///< "PainSRT"
    static const char* const kColourType; ///< "VertexColor"

    LayoutAnimation();
    ~LayoutAnimation();

    const std::string& getName() const { return mName; }
    void setName(const std::string& name) { mName = name; }

    /// The type of that name, or null.
    AnimType* findType(const std::string& name);
    const AnimType* findType(const std::string& name) const;

private:
    std::string mName;                                       ///< the animation file's base name
    std::map<std::string, std::unique_ptr<AnimType>> mTypes; ///< the two types, owned
};

/** Reads a layer animation file (".uia" or ".rlan") into a layout
    animation. A file that is missing or not in the expected shape throws
    QOR::Exception naming the file and what is wrong: a type block or pane
    content in the wrong form, a pane named twice in one type, a target
    without keys, a key without a number for "frame" or "value", a number
    that is not finite, keys out of frame order. */
class RlanBuilder
{
public:
    void build(const std::string& file, LayoutAnimation* pLytAnim);
    /// The same from text already read; `file` names it in errors.
    void buildFromText(const std::string& text, const std::string& file, LayoutAnimation* pLytAnim);
};

/// The base name of a data file: after the last "\" or "/", up to the first ".".
std::string fileBaseName(const std::string& file);

} // namespace VelGui
