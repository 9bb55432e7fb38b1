/*
 * Lets speakers in the world talk through a fixed set of reusable bubbles. A line enters at say,
 * which drops it if the overlays are hidden or it was heard nearby lately, translates it, picks a
 * bubble and anchors that to the speaker's node through the registry. The bubble then counts down
 * by itself and returns to the free state by way of release, whether its hide animation ended or
 * it was hidden at once. The pool remembers spoken lines separately, so a line can still be held
 * back after its bubble is gone.
 */
#include "game/ui/TalkBubblePool.h"

#include "game/core/GameplayHub.h"
#include "game/present/PresentationHost.h"
#include "gui/Control.h"
#include "gui/Element.h"
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <limits>

namespace Game
{

// ---------------------------------------------------------------- TalkBubbleWidget

TalkBubbleWidget::TalkBubbleWidget(WorldGuiRegistry& registry, TalkBubblePool& pool, int index)
    : mPool(pool), mRegistry(registry), mIndex(index)
{
    GameplayHub::single().addAnimable(this);
}

TalkBubbleWidget::~TalkBubbleWidget()
{
    if (mpEntry)
        mRegistry.remove(this);
    // The hub may already be gone when the widget dies, so it is asked for by pointer here, while
    // the constructor needs it to exist.
    if (GameplayHub* hub = GameplayHub::singlePtr())
        hub->removeAnimable(this);
}

void TalkBubbleWidget::onCreate()
{
    VelGui::Element* root = getRootElement();
    mpText = VelGui::toTextElement(root->findChild(root->getName() + "_txt", false, false));
    mpPicture = root->findChild(root->getName() + "_img", false, false);
    QOR_ASSERT(mpPicture != NULL);
    root->setVisible(false);
    createTouchableArea(this, root->getName() + "_img", 0);
}

void TalkBubbleWidget::onControlClicked(VelGui::Control*)
{
    if (mInUse)
        mTimeLeft = kClickedSeconds;
}

void TalkBubbleWidget::onAnimationEvent(VelGui::Element* element, const std::string& name)
{
    // Only the root's own hide animation frees the bubble; events of its children or of other
    // animations leave it in use.
    if (element != getRootElement() || name != "a_hide")
        return;
    element->setVisible(false);
    release();
}

void TalkBubbleWidget::setScreenPosition(const Ogre::Vector2& position)
{
    // A bubble over a panel of the HUD would hide its buttons from the player's clicks.
    const Ogre::Vector2 half = mpPicture->getSize() * mpPicture->getPane()->getScale() * 0.5f;
    // The rectangle is that of the picture, not of the root. With position (100, 200), picture
    // offset (0, 10) and a scaled size of 80 by 40, it spans 60 to 140 across and 190 to 230 down;
    // the shift that clears the panels is then added to the root's position.
    const Ogre::Vector2 centre = position + mpPicture->getPosition();
    const VelGui::LayerRect drawn{centre.x - half.x, centre.x + half.x, centre.y - half.y, centre.y + half.y};
    getRootElement()->setPosition(position + VelGui::moveClearOf(drawn, mPool.getKeepClear()));
}

void TalkBubbleWidget::update(float dt)
{
    // During the hide animation the time is already zero or less, so this test also keeps hide
    // from being called again each frame.
    if (!mInUse || mTimeLeft <= 0.0f)
        return;
    mTimeLeft -= dt;
    if (mTimeLeft <= 0.0f)
        hide(true);
}

void TalkBubbleWidget::showOver(Ogre::SceneNode* node, const std::string& text, float seconds)
{
    // Taken over while in use: the old speaker's entry goes before the new one is made.
    if (mpEntry)
        mRegistry.remove(this);
    // The new entry replaces the pointer to the one just removed, so the bubble has one anchor at
    // a time.
    mpEntry = mRegistry.addAtNode(this, node);
    mInUse = true;
    mTimeLeft = seconds;
    mpText->setText(text);
    show(false);
}

void TalkBubbleWidget::hideNow()
{
    if (!mInUse)
        return;
    // No hide animation runs on this path to report its end, so release is called directly.
    getRootElement()->stopAnimation();
    getRootElement()->setVisible(false);
    release();
}

void TalkBubbleWidget::release()
{
    if (mpEntry)
        mRegistry.remove(this);
    mpEntry = nullptr;
    mInUse = false;
    mTimeLeft = 0.0f;
    mFront = false;
}

// ---------------------------------------------------------------- TalkBubblePool

bool TalkBubblePool::isFreeToSay(const Ogre::Vector2& ground, const std::string& key, bool prefix) const
{
    for (const RecentLine& line : mRecent)
    {
        // With the prefix flag a remembered "tired_2" matches the key "tired_"; without it the
        // keys must be equal.
        const bool same = prefix ? line.key.compare(0, key.size(), key) == 0 : line.key == key;
        if (same && ground.squaredDistance(Ogre::Vector2(line.x, line.z)) < kNearSquared)
            return false;
    }
    return true;
}

bool TalkBubblePool::isFreeToSay(const std::string& key, const Ogre::Vector3& position)
{
    return isFreeToSay(Ogre::Vector2(position.x, position.z), key, false);
}

void TalkBubblePool::say(Ogre::SceneNode* node, const std::string& key, bool forced, float seconds)
{
    // A line dropped here is not remembered either, so it can be said as soon as the overlays are
    // back.
    if (overlaysHidden())
        return;
    QOR_ASSERT(node);
    const Ogre::Vector3 at = node->_getDerivedPosition();
    const Ogre::Vector2 ground(at.x, at.z);
    // Forcing skips only this check: a forced line is still remembered below and holds back later
    // unforced ones.
    if (!forced && !isFreeToSay(ground, key, false))
        return;
    const std::string text = TextUtils::translate("talk/" + key);

    QOR_ASSERT(!mTalkBubbles.empty());
    TalkBubbleWidget* pBubble = nullptr;
    for (TalkBubbleWidget* bubble : mTalkBubbles)
        if (!bubble->isInUse())
        {
            pBubble = bubble;
            break;
        }
    if (!pBubble)
    {
        // With times of 1.2, 0.4 and 3 seconds left, the bubble with 0.4 is taken over. One
        // already hiding has none left and so goes first.
        TalkBubbleWidget* pOldestTalkBubble = nullptr;
        for (TalkBubbleWidget* bubble : mTalkBubbles)
            if (!pOldestTalkBubble || bubble->getTimeLeft() < pOldestTalkBubble->getTimeLeft())
                pOldestTalkBubble = bubble;
        QOR_ASSERT(pOldestTalkBubble);
        pBubble = pOldestTalkBubble;
    }
    pBubble->showOver(node, text, seconds);
    sortLayers();
    // The ground vector's y holds the world z. A line shown for 3 seconds is remembered for 6,
    // counted from now.
    mRecent.push_back(RecentLine{key, ground.x, ground.y, 2.0f * seconds});
}

void TalkBubblePool::forgetSpeaker(Ogre::SceneNode* node)
{
    // Bubbles are matched by the node's address, and hiding at once takes their entries for it out
    // of the registry.
    for (TalkBubbleWidget* bubble : mTalkBubbles)
        if (bubble->isInUse() && bubble->getEntry() && bubble->getEntry()->node == node)
            bubble->hideNow();
}

void TalkBubblePool::update(float dt)
{
    for (RecentLine& line : mRecent)
        line.timeLeft -= dt;
    mRecent.remove_if([](const RecentLine& line) { return line.timeLeft < 0.0f; });
}

void TalkBubblePool::hideAll()
{
    for (TalkBubbleWidget* bubble : mTalkBubbles)
        bubble->hideNow();
}

void TalkBubblePool::sortLayers()
{
    // The layers' existing priorities are dealt out anew, so the bubbles as a group keep the same
    // set of values. Priorities 12, 10, 11 with squared distances 4, 25, 9 become 12, 10, 11
    // again: the farthest, 25, gets the lowest.
    std::vector<int> priorities;
    std::vector<std::pair<TalkBubbleWidget*, float>> order;
    for (TalkBubbleWidget* bubble : mTalkBubbles)
    {
        VelGui::OgLayer* pLayer = dynamic_cast<VelGui::OgLayer*>(bubble->getRootElement()->getLayer());
        QOR_ASSERT(pLayer);
        priorities.push_back(pLayer->priority);
        const WorldGuiRegistry::Entry* entry = bubble->getEntry();
        // A bubble without an anchor counts as infinitely far and sorts to the back, unless it is
        // marked as front.
        order.emplace_back(bubble,
                           entry ? mRegistry.squaredDistanceToCamera(*entry) : std::numeric_limits<float>::infinity());
    }
    std::sort(priorities.begin(), priorities.end());
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<TalkBubbleWidget*, float>& a, const std::pair<TalkBubbleWidget*, float>& b) {
                         // A front bubble sorts after the others whatever its distance, and so
                         // receives one of the highest priorities.
                         if (a.first->isFront() != b.first->isFront())
                             return b.first->isFront();
                         return a.second > b.second;
                     });
    for (size_t i = 0; i < order.size(); ++i)
        static_cast<VelGui::OgLayer*>(order[i].first->getRootElement()->getLayer())->priority = priorities[i];
}

} // namespace Game
