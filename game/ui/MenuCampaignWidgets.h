#pragma once

#include "game/core/Animable.h"
#include "game/play/DialogListener.h"
#include "game/ui/MenuWidget.h"

#include <memory>
#include <vector>

namespace Game
{
class Button;
struct MenuScenarioEntry;

/** One of the three country items of the countries page, on
    "m_conland_<n>": the country's name and story, its scenario counts, its
    locks, and the button that opens its scenarios. */
class MenuCountryItemWidget : public MenuWidget
{
public:
    explicit MenuCountryItemWidget(int number) : mNumber(number) {}
    std::string getName() const override { return "m_conland_" + std::to_string(mNumber); }
    void onCreate() override;
    void onOpen() override;
    void onControlClicked(VelGui::Control* control) override;

private:
    std::string prefix() const { return "m_conland_" + std::to_string(mNumber); }

    int mNumber; ///< 1 to 3
    Button* mpButton = nullptr;
};

/// "countries": the three country items; the paging buttons stay hidden.
class MenuCountriesWidget : public MenuWidget
{
public:
    std::string getName() const override { return "countries"; }
    void onCreate() override;
    void onRegistered() override;
    void onOpen() override;
    void onClose() override;

private:
    std::vector<std::unique_ptr<MenuCountryItemWidget>> mpItemsToRegister; ///< until the manager takes them
    std::vector<MenuCountryItemWidget*> mItems;                            ///< owned by the manager
    Button* mpPrevious = nullptr;
    Button* mpNext = nullptr;
};

/** One of the three scenario items of the scenarios page, on
    "m_confarm_<n>": the scenario of the list's offset + n - 1 with its
    picture, difficulty, scores, completion and trophy marks and locks. Once
    the page has appeared it plays the completion marks of the scenario
    just completed, once. A click starts the scenario, after a question
    when another one is under way. Registered with the gameplay hub for its
    lifetime. */
class MenuScenarioItemWidget : public MenuWidget, public Animable, public DialogListener
{
public:
    explicit MenuScenarioItemWidget(int number);
    ~MenuScenarioItemWidget() override;
    std::string getName() const override { return "m_confarm_" + std::to_string(mNumber); }
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onControlClicked(VelGui::Control* control) override;
    void onDialogResult(int result) override;
    void update(float dt) override;

    /// Draws the entry the list's offset shows in this item.
    void draw();
    /// The page has appeared: the completion marks may play.
    void setReady() { mReady = true; }

private:
    std::string prefix() const { return "m_confarm_" + std::to_string(mNumber); }
    /// The entry shown, or null when the list is shorter.
    const MenuScenarioEntry* entry() const;

    int mNumber; ///< 1 to 3
    Button* mpButton = nullptr;
    bool mReady = false;      ///< the page's "a_show" has ended
    bool mPlayed = false;     ///< the completion marks have played
    int mPendingScenario = 0; ///< asked about, waiting for the answer
};

/// "scenarios": the three scenario items and the paging buttons.
class MenuScenariosWidget : public MenuWidget
{
public:
    std::string getName() const override { return "scenarios"; }
    void onCreate() override;
    void onRegistered() override;
    void onOpen() override;
    void onClose() override;
    void onControlClicked(VelGui::Control* control) override;
    void onAnimationEvent(VelGui::Element* element, const std::string& name) override;

    /// Enables the paging buttons that lead somewhere and draws the items.
    void refresh();

private:
    std::vector<std::unique_ptr<MenuScenarioItemWidget>> mpItemsToRegister; ///< until the manager takes them
    std::vector<MenuScenarioItemWidget*> mItems;                            ///< owned by the manager
    Button* mpPrevious = nullptr;
    Button* mpNext = nullptr;
};

} // namespace Game
