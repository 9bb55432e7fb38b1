#pragma once

#include "game/core/Animable.h"
#include "game/play/HudWidgets.h"
#include "game/ui/WorldGuiRegistry.h"
#include "gui/Widget.h"

#include <memory>
#include <string>
#include <vector>

namespace VelGui
{
class Element;
class TextElement;
}

namespace Game
{

/** The "income" widget: numbers that rise where money comes in or goes out
    (the money elements) and where rank points are earned (the rank-points
    elements). Four elements, two of each kind, are made when the widget is
    created and reused ever after: a new number takes a free element of its
    kind, else one already fading out, else the one closest to its end.
    Owned by the widget manager; updated once a frame through the gameplay
    hub. The world GUI registry it anchors its numbers in must outlive its
    use: the interface that owns the registry is deleted before the GUI
    platform's widgets, and nothing updates the registry in between. Main
    thread only. */
class IncomeWidgetImpl : public VelGui::Widget, public IncomeWidget, public Animable
{
public:
    /** One floating number. States: free (hidden); shown (its life counts
        down and it rises, or falls for a loss); hiding ("a_hide" runs); then
        free again, its place in the world let go of. */
    class Income : public VelGui::AnimListener, public WorldGuiElement
    {
    public:
        /// How long a number stays before it fades, in seconds.
        static constexpr float kLifeSeconds = 1.7f;

        /// Over its layout element (hidden at once) and the value text under it; money or rank points.
        Income(VelGui::Element* root, WorldGuiRegistry& registry, bool money);
        ~Income();
        Income(const Income&) = delete;
        Income& operator=(const Income&) = delete;

        /// Shows the amount at the world position, taking the element over wherever it was.
        void show(int amount, const Ogre::Vector3& position);
        void update(float dt);
        void onAnimationEvent(VelGui::Element* element, const std::string& name) override;
        void setScreenPosition(const Ogre::Vector2& position) override;

        bool isActive() const { return mActive; }
        bool isHiding() const { return mHiding; }
        bool isMoney() const { return mMoney; }
        float getLife() const { return mLife; }
        float getRise() const { return mRise; }
        VelGui::Element* getRoot() const { return mpRoot; }

    private:
        VelGui::Element* mpRoot;      ///< not owned
        VelGui::TextElement* mpValue; ///< the root's child named after it + "val"
        WorldGuiRegistry& mRegistry;  ///< where its anchor is kept while it shows
        float mLife = 0.0f;           ///< seconds left before it hides
        bool mActive = false;
        bool mHiding = false;
        bool mMoney;
        float mRise = 0.0f;      ///< screen offset along y
        float mDirection = 1.0f; ///< +1 up for a gain, -1 for a loss
    };

    /// Over the interface's world GUI; updated through the gameplay hub while it lives.
    explicit IncomeWidgetImpl(WorldGuiRegistry& registry);
    ~IncomeWidgetImpl() override;

    std::string getName() const override { return "income"; }
    void onCreate() override;

    // IncomeWidget
    void showMoney(int amount, const Ogre::Vector3& position) override;
    void showPoints(int points, const Ogre::Vector3& position) override;

    // Animable
    void update(float dt) override;

    const std::vector<std::unique_ptr<Income>>& getIncomes() const { return mIncomes; }

private:
    void showRoot();

    WorldGuiRegistry& mRegistry;
    std::vector<std::unique_ptr<Income>> mIncomes; ///< two money, then two rank-points elements
};

/** The element a new number of the kind takes: the first free one, else
    the first already hiding, else the one with the least life left. None
    of the kind fails the assertion "next != NULL". */
IncomeWidgetImpl::Income* chooseIncome(const std::vector<std::unique_ptr<IncomeWidgetImpl::Income>>& incomes,
                                       bool money);

} // namespace Game
