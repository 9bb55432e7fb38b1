#pragma once

#include "gui/Element.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Game
{
class Language;
}

namespace VelGui
{

class Cursor;

/// Who asks for a hint; elements and controls outrank entities.
enum GuiHintType
{
    GUI_HINT_ENTITY = 0,
    GUI_HINT_ELEMENT = 1,
    GUI_HINT_CONTROL = 2,
    GUI_HINT_NONE = 3,
};

/** What a hint shows and which bubble shows it. A provider sets the
    changed flag when its content changed; the manager refreshes the bubble
    and clears it. */
class HintProvider
{
public:
    virtual ~HintProvider() = default;
    virtual std::string getBubbleName() const = 0;
    /// Called every frame while the hint is shown.
    virtual void update() {}

    bool isChanged() const { return mChanged; }
    void setChanged(bool changed) { mChanged = changed; }

private:
    bool mChanged = false;
};

/** A window-like layout subtree that shows one provider at a time. Owned
    by the hint manager. States: hidden, shown, hiding ("a_hide" runs). */
class HintBubble : public AnimListener
{
public:
    HintBubble() = default;
    ~HintBubble() override;
    HintBubble(const HintBubble&) = delete;
    HintBubble& operator=(const HintBubble&) = delete;

    void onAnimationEvent(Element* element, const std::string& name) override;
    virtual void refresh() {}
    virtual std::string getName() const;
    virtual void onCreate() = 0;
    virtual void fill() {}
    virtual void onHook() {}

    void setRootElement(Element* root);
    Element* getRootElement() const { return mpRootElement; }
    void show(HintProvider* hp);
    /// Hides the bubble: fading out by its "a_hide", or at once.
    void hide(bool fade = true);
    void setPosition(float x, float y);
    bool isShown() const { return mShown; }
    HintProvider* getProvider() const { return mpProvider; }

protected:
    bool mShown = false;
    Element* mpRootElement = nullptr;   ///< not owned
    HintProvider* mpProvider = nullptr; ///< not owned
    Ogre::Vector2 mLayoutSize = Ogre::Vector2::ZERO;
};

/// A rectangle of a layer in layer units, y upwards: a panel that floating bubbles keep clear of.
struct LayerRect
{
    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;

    bool overlaps(const LayerRect& other) const
    {
        return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
    }
    LayerRect movedBy(const Ogre::Vector2& offset) const
    {
        return {left + offset.x, right + offset.x, bottom + offset.y, top + offset.y};
    }
};

/** How far the box moves to lie clear of every panel: off one in the upper half of the layer (y above 0)
    down below it, off one in the lower half up above it, again from where it landed while it lands on
    another, a few times at most. Zero when it overlaps none. */
Ogre::Vector2 moveClearOf(const LayerRect& box, const std::vector<LayerRect>& panels);

/// The element-hint and control-hint maps of a hint map file.
struct HintMaps
{
    std::map<std::string, std::string> elements;
    std::map<std::string, std::string> controls;
};

/** Reads a hint map's text: whitespace-separated pairs of an element name
    and a text key. Names containing "btn" are control hints; a later pair
    replaces an earlier one. A name without its key throws QOR::Exception
    naming the file. */
HintMaps parseHintMap(const std::string& text, const std::string& file);

} // namespace VelGui

namespace Game
{

/// A hint with a text, shown in the "hint_text" bubble.
class TextHint : public VelGui::HintProvider
{
public:
    std::string getBubbleName() const override { return "hint_text"; }
    virtual std::string getText() const = 0;
};

/// A text hint whose text is set at run time.
class DynamicTextHint : public TextHint
{
public:
    std::string getText() const override { return mText; }
    void setText(const std::string& text)
    {
        mText = text;
        setChanged(true);
    }

private:
    std::string mText;
};

} // namespace Game

namespace VelGui
{

/** The tooltips: owns the bubbles and shows at most one of them, after a
    delay, beside the cursor. States: idle, waiting (a pending provider,
    the delay counting down), showing (an active bubble). A member of the
    GUI platform. */
class HintManager
{
public:
    static constexpr float kEntityDelaySeconds = 0.1f;
    static constexpr float kElementDelaySeconds = 1.0f;

    HintManager();
    ~HintManager();
    HintManager(const HintManager&) = delete;
    HintManager& operator=(const HintManager&) = delete;

    void setCursor(Cursor* cursor) { mpCursor = cursor; }
    Cursor* getCursor() const { return mpCursor; }
    /// The texts of element and control hints; without one the keys show as they stand.
    void setLanguage(const Game::Language* language) { mpLanguage = language; }

    void addBubble(HintBubble* hb);
    /// Whether a bubble of that name was added.
    bool hasBubble(const std::string& name) const;
    /// Reads the hint map file; a missing or bad file throws QOR::Exception naming it.
    void loadHintMap(const std::string& path);
    void setHintMaps(const HintMaps& maps) { mMaps = maps; }

    void requestBubble(HintProvider* provider, int type);
    void showHint(Element* element, int hintType);
    void cancelHint(int type);
    void cancelHintUnlessEffects(int type);
    /** Hides the bubble shown and forgets the one pending; without fading
        that bubble and those still fading out from before go at once. */
    void hideBubble(bool fade = true);
    void update(float dt);

    HintBubble* getActiveBubble() const { return mpActiveHintBubble; }
    HintProvider* getPendingProvider() const { return mpHintToShow; }
    int getShownType() const { return mShownType; }
    int getRequestedType() const { return mRequestedType; }
    float getDelay() const { return mDelay; }
    Game::DynamicTextHint& getTextHint() { return *mpTextHint; }

    /** Where a bubble goes beside the cursor: the cursor's layer position,
        pulled in at the right and bottom edges of a layer of size `layer`.
        `origin` is the position of the bubble root's grandparent. */
    static Ogre::Vector2 placeBubble(const Ogre::Vector2& cursor, const Ogre::Vector2& layer,
                                     const Ogre::Vector2& bubble, const Ogre::Vector2& origin);
    /** As `placeBubble`, then clear of the panels: a bubble that would lie on a panel of the lower half
        stands above the cursor instead, and what still lies on a panel moves off it (`moveClearOf`). */
    static Ogre::Vector2 placeBubbleClear(const Ogre::Vector2& cursor, const Ogre::Vector2& layer,
                                          const Ogre::Vector2& bubble, const Ogre::Vector2& origin,
                                          const std::vector<LayerRect>& panels);
    /// The panels the bubbles keep clear of from now on, in the bubbles' layer units.
    void setKeepClear(const std::vector<LayerRect>& panels) { mKeepClear = panels; }
    const std::vector<LayerRect>& getKeepClear() const { return mKeepClear; }

private:
    void showPending();
    void clearAll();

    Cursor* mpCursor = nullptr;
    std::vector<HintBubble*> mBubbles; ///< owned, in registration order
    HintBubble* mpActiveHintBubble = nullptr;
    HintMaps mMaps;
    std::unique_ptr<Game::DynamicTextHint> mpTextHint;
    int mShownType = GUI_HINT_NONE;
    int mRequestedType = GUI_HINT_NONE;
    float mDelay = 0.0f;
    HintProvider* mpHintToShow = nullptr;
    const Game::Language* mpLanguage = nullptr;
    std::vector<LayerRect> mKeepClear; ///< the HUD's panels shown, as the interface last told
};

} // namespace VelGui
