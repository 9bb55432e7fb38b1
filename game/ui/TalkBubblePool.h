#pragma once

#include "game/core/Animable.h"
#include "game/ui/WorldGuiRegistry.h"
#include "game/work/TalkBubbles.h"
#include "gui/Hint.h"
#include "gui/Widget.h"

#include <OgreVector.h>

#include <list>
#include <string>
#include <vector>

namespace VelGui
{
class TextElement;
}

namespace Game
{
class TalkBubblePool;

/** One speech bubble over a speaker's head: it follows the speaker's node
    on screen, counts its time down and hides by itself, or when clicked.
    States: free (invisible, not in the registry), in use (shown, anchored,
    counting down), hiding ("a_hide" runs; still in use until it ends).
    Made by the interface builder on a layer of its own, owned by the widget
    manager, kept by the interface's pool. Updated through the gameplay hub
    from its making to its end. Main thread only. */
class TalkBubbleWidget : public VelGui::Widget, public WorldGuiElement, public Animable
{
public:
    /// Seconds left once the bubble is clicked: it starts hiding on the next frame.
    static constexpr float kClickedSeconds = 0.001f;

    TalkBubbleWidget(WorldGuiRegistry& registry, TalkBubblePool& pool, int index);
    ~TalkBubbleWidget() override;

    std::string getName() const override { return "talkbubble"; }
    void onCreate() override;
    void onControlClicked(VelGui::Control* control) override;
    void onAnimationEvent(VelGui::Element* element, const std::string& name) override;
    /// Over its anchor, moved clear of the HUD's panels the pool keeps it off.
    void setScreenPosition(const Ogre::Vector2& position) override;
    void update(float dt) override;

    /** Over the node with the text for that long. A bubble in use lets go of
        its old speaker first: text, anchor and time are replaced. */
    void showOver(Ogre::SceneNode* node, const std::string& text, float seconds);
    /// Invisible and free at once, without its hide animation.
    void hideNow();

    int getIndex() const { return mIndex; }
    bool isInUse() const { return mInUse; }
    float getTimeLeft() const { return mTimeLeft; }
    bool isFront() const { return mFront; }
    void setFront(bool front) { mFront = front; }
    /// The registry entry while anchored, else null.
    const WorldGuiRegistry::Entry* getEntry() const { return mpEntry; }
    VelGui::TextElement* getTextElement() const { return mpText; }

private:
    /// Out of the registry, free, not in front.
    void release();

    VelGui::TextElement* mpText = nullptr; ///< root name + "_txt"
    VelGui::Element* mpPicture = nullptr;  ///< root name + "_img": what is drawn of the bubble
    TalkBubblePool& mPool;
    WorldGuiRegistry& mRegistry;
    WorldGuiRegistry::Entry* mpEntry = nullptr; ///< while anchored; owned by the registry
    int mIndex;                                 ///< 1 to 5, as its layer
    bool mInUse = false;
    float mTimeLeft = 0.0f; ///< seconds
    bool mFront = false;    ///< drawn above every other bubble
};

/** The five talk bubbles the workers speak in. A line takes the first free
    bubble, else the one with the least time left; the same line said again
    near the same place is held back for twice its time; nothing is said
    while the overlays are hidden. The bubbles' layers are drawn from the
    farthest speaker to the nearest. Owned by the interface; the bubbles
    belong to the widget manager. Main thread only. */
class TalkBubblePool : public TalkBubbles
{
public:
    /// A line said near (squared ground distance below this) is held back.
    static constexpr float kNearSquared = 33.0f;

    explicit TalkBubblePool(WorldGuiRegistry& registry) : mRegistry(registry) {}

    void addBubble(TalkBubbleWidget* bubble) { mTalkBubbles.push_back(bubble); }
    const std::vector<TalkBubbleWidget*>& getBubbles() const { return mTalkBubbles; }

    /// "talk/" + key over the node for that long; see the class comment.
    void say(Ogre::SceneNode* node, const std::string& key, bool forced, float seconds) override;
    bool isFreeToSay(const std::string& key, const Ogre::Vector3& position) override;
    /** False when a line remembered near the ground position (x, z) matches
        the key: equal, or with the prefix flag, starting with it. */
    bool isFreeToSay(const Ogre::Vector2& ground, const std::string& key, bool prefix) const;
    void forgetSpeaker(Ogre::SceneNode* node) override;
    /// The remembered lines count down and go.
    void update(float dt);
    /// Every bubble in use hides at once.
    void hideAll();
    /// Hands the bubbles' layers their draw priorities: the farthest lowest, a front one highest.
    void sortLayers();
    /// How many lines are remembered.
    size_t getRecentCount() const { return mRecent.size(); }
    /// The HUD's panels the bubbles keep clear of from now on, in layer units; a bubble is never drawn over them.
    void setKeepClear(const std::vector<VelGui::LayerRect>& panels) { mKeepClear = panels; }
    const std::vector<VelGui::LayerRect>& getKeepClear() const { return mKeepClear; }

private:
    struct RecentLine
    {
        std::string key;
        float x;
        float z;
        float timeLeft; ///< seconds
    };

    WorldGuiRegistry& mRegistry;
    std::vector<TalkBubbleWidget*> mTalkBubbles; ///< in making order; not owned
    std::list<RecentLine> mRecent;
    std::vector<VelGui::LayerRect> mKeepClear; ///< as the interface last told
};

} // namespace Game
