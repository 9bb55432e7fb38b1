#pragma once

#include "game/core/Animable.h"
#include "game/ui/WorldGuiRegistry.h"
#include "gui/Element.h"

#include <memory>
#include <string>
#include <vector>

namespace Game
{

/** A warning over a tile content in trouble: a picture, with or without a
    text, shown at a point of the world for five seconds, then hidden with
    its "a_hide". States: hidden; showing (counting down, anchored); hiding
    (the animation runs, still anchored). A notice whose overlays are
    switched off hides at once. Owned by the interface's notice manager; its
    elements are the main layout's. Main thread only. */
class CriticalNotice : public WorldGuiElement, public VelGui::AnimListener, public Animable
{
public:
    /// How long a notice shows before it hides.
    static constexpr float kShowSeconds = 5.0f;

    /// On its root element (asserts "root"); with text, the root's "<name>_txt" shows it.
    CriticalNotice(VelGui::Element* root, bool withText);
    ~CriticalNotice() override;
    CriticalNotice(const CriticalNotice&) = delete;
    CriticalNotice& operator=(const CriticalNotice&) = delete;

    void setRegistry(WorldGuiRegistry* registry) { mpRegistry = registry; }
    /// Shows the picture at the point for five seconds.
    void show(const Ogre::Vector3& point, const std::string& picture);
    void setText(const std::string& text);
    /// Nothing unless showing; immediately: gone at once, else through "a_hide".
    void hide(bool immediately);

    void setScreenPosition(const Ogre::Vector2& position) override;
    void onAnimationEvent(VelGui::Element* element, const std::string& name) override;
    void update(float dt) override;

    bool hasText() const { return mWithText; }
    bool isShowing() const { return mShowing; }
    float getTimeLeft() const { return mTimeLeft; }
    VelGui::Element* getRoot() const { return mpRoot; }
    VelGui::PictureElement* getPicture() const { return mpPicture; }
    VelGui::TextElement* getCaption() const { return mpCaption; }

private:
    /// Invisible, out of the registry, not showing.
    void vanish();

    WorldGuiRegistry* mpRegistry = nullptr;   ///< set when the manager takes the notice
    VelGui::Element* mpRoot;                  ///< not owned
    VelGui::TextElement* mpCaption = nullptr; ///< "<root>_txt", with text only
    VelGui::PictureElement* mpPicture;        ///< "<root>_img"
    bool mWithText;
    bool mShowing = false;
    float mTimeLeft = 0.0f; ///< seconds
};

/** The interface's pool of critical notices, five without text and five
    with: a request takes a hidden notice of its kind, else the one of its
    kind shown longest, hidden at once. Nothing shows while the
    overlays are switched off. Owned by the interface; owns its notices. */
class CriticalNoticeManager
{
public:
    explicit CriticalNoticeManager(WorldGuiRegistry& registry) : mRegistry(registry) {}

    /// Takes the notice (owned from here on) and gives it the registry.
    void add(CriticalNotice* notice);
    /// A notice of the kind to show: a hidden one, else the one shown longest, hidden at once; else null.
    CriticalNotice* acquire(bool withText);
    void showNotice(const Ogre::Vector3& point, const std::string& picture);
    void showNoticeWithText(const Ogre::Vector3& point, const std::string& picture, const std::string& text);
    /// Every notice hidden at once.
    void hideAll();
    const std::vector<std::unique_ptr<CriticalNotice>>& getNotices() const { return mNotices; }

private:
    WorldGuiRegistry& mRegistry;
    std::vector<std::unique_ptr<CriticalNotice>> mNotices; ///< in adding order
};

} // namespace Game
