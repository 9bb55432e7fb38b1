#pragma once

#include "game/ui/MenuWidget.h"

namespace Game
{
class Button;

/** "menu": the main bar: continue, play, the manual, options, credits,
    the sandbox and leaving the game. */
class MenuMainSideWidget : public MenuWidget
{
public:
    std::string getName() const override { return "menu"; }
    void onCreate() override;
    void onOpen() override;
    void onControlClicked(VelGui::Control* control) override;

private:
    Button* mpContinue = nullptr;
    Button* mpSandbox = nullptr;
};

/// "logo": the game's logo over the pages.
class MenuLogoWidget : public MenuWidget
{
public:
    std::string getName() const override { return "logo"; }
    void onCreate() override {}
};

/// "profile": the active profile's name and rank; a click opens the profiles.
class MenuProfileWidget : public MenuWidget
{
public:
    std::string getName() const override { return "profile"; }
    void onCreate() override;
    void onOpen() override;
    void onControlClicked(VelGui::Control* control) override;
};

/// "hint": the menu's two hint texts (the greeting's title and message).
class MenuHintWidget : public MenuWidget
{
public:
    std::string getName() const override { return "hint"; }
    void onCreate() override;
    void onOpen() override;
};

/// "credits": the credits with the configured publisher's logo.
class MenuCreditsWidget : public MenuWidget
{
public:
    std::string getName() const override { return "credits"; }
    void onCreate() override;
    void onOpen() override;
};

/// A side bar whose one button leads back to another page.
class MenuBackSideWidget : public MenuWidget
{
public:
    MenuBackSideWidget(const std::string& name, const std::string& button, const std::string& target);
    std::string getName() const override { return mName; }
    void onCreate() override;
    void onControlClicked(VelGui::Control* control) override;

private:
    std::string mName;   ///< the widget's name
    std::string mButton; ///< its button's element
    std::string mTarget; ///< the page it leads to
};

/// "side_countries": back to the main bar.
class MenuCountriesSideWidget : public MenuBackSideWidget
{
public:
    MenuCountriesSideWidget() : MenuBackSideWidget("side_countries", "btn_itmland_1", "menu") {}
};

/// "side_scenarios": back to the countries.
class MenuScenariosSideWidget : public MenuBackSideWidget
{
public:
    MenuScenariosSideWidget() : MenuBackSideWidget("side_scenarios", "btn_itmfarm_1", "countries") {}
};

/// "side_credits": back to the main bar.
class MenuCreditsSideWidget : public MenuBackSideWidget
{
public:
    MenuCreditsSideWidget() : MenuBackSideWidget("side_credits", "btn_itmcred_1", "menu") {}
};

/** "side_profiles": back to the main bar with a profile, else out of the
    game. */
class MenuProfilesSideWidget : public MenuWidget
{
public:
    std::string getName() const override { return "side_profiles"; }
    void onCreate() override;
    void onOpen() override;
    void onControlClicked(VelGui::Control* control) override;
};

} // namespace Game
