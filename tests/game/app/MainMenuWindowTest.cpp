// The game run on the real engine from a fresh user folder: the main menu
// comes up with its intro, and the player goes through it by the input
// service alone: skips the intro, makes and chooses a profile, starts the
// first scenario, comes back from play and leaves the game.

#include "game/app/AppRoot.h"
#include "game/app/EnginePlayServices.h"
#include "game/app/Run.h"
#include "game/app/SessionMainMenu.h"
#include "game/app/SessionManager.h"
#include "game/app/SessionPlayState.h"
#include "game/core/Input.h"
#include "game/play/Farm.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/ui/Interface.h"
#include "game/ui/MainMenuActivity.h"
#include "game/ui/TutorialHintWidget.h"
#include "game/ui/TutorialWidgetsManager.h"
#include "gui/Control.h"
#include "gui/Cursor.h"
#include "gui/Element.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/OgLayer.h"
#include "tests/game/app/GameProcess.h"
#include "tests/game/app/PlayRunTools.h"
#include "tests/support/LoopbackHttpServer.h"

#include <OgreViewport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

/// Sixteen umlauts: thirty-two bytes of UTF-8, which the menu's font draws.
const unsigned int kNameLetter = 0xFC;
const int kTypedLetters = 16;
/// A Cyrillic letter: the font of the English menu has no glyph for it.
const unsigned int kUndrawnLetter = 0x416;

/** The game run with a script: each frame, before the session's, the
    script may press keys and click buttons of the menu through the input
    service. */
class ScriptedGameRun : public Game::GameRun
{
public:
    explicit ScriptedGameRun(std::function<void(ScriptedGameRun&)> script)
        : mScript(std::move(script))
    {
    }

    void update(float dt) override
    {
        ++frames;
        mScript(*this);
        GameRun::update(dt);
        seconds += dt;
        lastFrameSeconds = dt;
    }

    Game::SessionState* current() const
    {
        return getSessionManager() ? getSessionManager()->getCurrentState() : nullptr;
    }
    Game::SessionMainMenu* menu() const { return dynamic_cast<Game::SessionMainMenu*>(current()); }
    Game::SessionPlayState* play() const { return dynamic_cast<Game::SessionPlayState*>(current()); }

    /// The shown widget of the name, or null.
    VelGui::Widget* shown(const std::string& name) const
    {
        Game::SessionMainMenu* m = menu();
        VelGui::Widget* widget = m && m->getGui() ? m->getGui()->getWidgetManager().findWidget(name) : nullptr;
        return widget && widget->isShown() ? widget : nullptr;
    }

    void key(OIS::KeyCode code, unsigned int text = 0) const
    {
        Game::Input& input = Game::AppRoot::single().getInput();
        input.keyPressed(OIS::KeyEvent(nullptr, code, text));
        input.keyReleased(OIS::KeyEvent(nullptr, code, text));
    }
    /// The letters typed one after another.
    void type(const std::u32string& letters) const
    {
        for (const char32_t letter : letters)
            key(OIS::KC_UNASSIGNED, static_cast<unsigned int>(letter));
    }

    /** Moves the mouse onto the button of that element in the shown
        widget and clicks it; false when no such button shows. */
    bool click(const std::string& widgetName, const std::string& element) const
    {
        return clickButton(shown(widgetName) ? button(widgetName, element) : nullptr);
    }

    /// Moves the mouse onto the enabled button and clicks it; false when it does not show.
    bool clickButton(Game::Button* button) const
    {
        if (!button || !button->isEnabled())
            return false;
        const Ogre::Viewport* viewport = Game::AppRoot::single().getViewport();
        const int width = static_cast<int>(viewport->getActualWidth());
        const int height = static_cast<int>(viewport->getActualHeight());
        for (int y = 1; y < height; y += 4)
            for (int x = 1; x < width; x += 4)
            {
                const float fx = static_cast<float>(x) / static_cast<float>(width);
                const float fy = static_cast<float>(y) / static_cast<float>(height);
                if (!button->hitTest(fx, fy))
                    continue;
                OIS::MouseState state;
                state.width = width;
                state.height = height;
                state.X.abs = x;
                state.Y.abs = y;
                Game::Input& input = Game::AppRoot::single().getInput();
                input.mouseMoved(OIS::MouseEvent(nullptr, state));
                input.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
                input.mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
                return true;
            }
        return false;
    }

    /// The middle of the button's clickable area in normalised window coordinates, or (-1, -1).
    Ogre::Vector2 middleOf(Game::Button* button) const
    {
        const Ogre::Viewport* viewport = Game::AppRoot::single().getViewport();
        const int width = static_cast<int>(viewport->getActualWidth());
        const int height = static_cast<int>(viewport->getActualHeight());
        Ogre::Vector2 sum(0.0f, 0.0f);
        int count = 0;
        for (int y = 1; button && y < height; y += 2)
            for (int x = 1; x < width; x += 2)
            {
                const Ogre::Vector2 point(static_cast<float>(x) / static_cast<float>(width),
                                          static_cast<float>(y) / static_cast<float>(height));
                if (button->hitTest(point.x, point.y))
                {
                    sum += point;
                    ++count;
                }
            }
        return count ? sum / static_cast<float>(count) : Ogre::Vector2(-1.0f, -1.0f);
    }

    /// A mouse state at that normalised point of the window.
    OIS::MouseState pointerAt(const Ogre::Vector2& point) const
    {
        const Ogre::Viewport* viewport = Game::AppRoot::single().getViewport();
        OIS::MouseState state;
        state.width = static_cast<int>(viewport->getActualWidth());
        state.height = static_cast<int>(viewport->getActualHeight());
        state.X.abs = static_cast<int>(point.x * static_cast<float>(state.width));
        state.Y.abs = static_cast<int>(point.y * static_cast<float>(state.height));
        return state;
    }

    /// The button of that element in the widget of that name, shown or not; or null.
    Game::Button* button(const std::string& widgetName, const std::string& element) const
    {
        Game::SessionMainMenu* m = menu();
        VelGui::Widget* widget = m && m->getGui() ? m->getGui()->getWidgetManager().findWidget(widgetName) : nullptr;
        Game::Button* found = nullptr;
        for (VelGui::Control* control : widget ? widget->getControls() : std::vector<VelGui::Control*>())
        {
            Game::Button* candidate = dynamic_cast<Game::Button*>(control);
            if (candidate && candidate->getRoot()->getName() == element)
                found = candidate;
        }
        return found;
    }

    long frames = 0;
    /** The game's time: the times of the frames the session has run so far,
        summed as the menu and play count their delays, so that a loaded
        machine makes the frames longer but never these seconds. */
    double seconds = 0.0;
    double lastFrameSeconds = 0.0; ///< of the last frame the session ran

private:
    std::function<void(ScriptedGameRun&)> mScript;
};

/// The stage a menu script reaches once its opening (openWithProfile) is done.
const int kOpened = 3;

/** The opening of every journey through the menu, a stage at a time from 0:
    the intro skipped, a profile of the name made in the first slot, then
    chosen by the select button, or by Enter as the select button would.
    True once stage has reached kOpened. */
bool openWithProfile(ScriptedGameRun& r, int& stage, const std::u32string& name, bool chooseByEnter = false)
{
    switch (stage)
    {
    case 0:
        if (r.menu())
        {
            r.key(OIS::KC_SPACE);
            ++stage;
        }
        break;
    case 1:
        if (r.shown("profiles") && r.click("profiles", "btn_conprof_1_3"))
        {
            r.type(name);
            ++stage;
        }
        break;
    case 2:
        if (chooseByEnter && r.shown("profiles"))
        {
            r.key(OIS::KC_RETURN, 13);
            ++stage;
        }
        else if (!chooseByEnter && r.click("profiles", "btn_conprof_1_1"))
            ++stage;
        break;
    default:
        break;
    }
    return stage >= kOpened;
}

/** The run of a menu script: the opening (openWithProfile) with a profile
    of the name, then the script's own stages from kOpened on. */
ScriptedGameRun* openedRun(const std::shared_ptr<int>& stage, const std::u32string& name,
                           const std::function<void(ScriptedGameRun&)>& then)
{
    return new ScriptedGameRun([stage, name, then](ScriptedGameRun& r) {
        if (*stage < kOpened)
            openWithProfile(r, *stage, name);
        else
            then(r);
    });
}

/// A button of the menu a script clicks: the widget's name and the button's element.
struct MenuClick
{
    const char* widget;
    const char* element;
};

/// From the main menu to the first farm: "Play", the first region's "Choose", its first farm's "Start".
const std::vector<MenuClick> kToTheFirstFarm = {
    {"menu", "btn_itmmain_2"}, {"m_conland_1", "btn_conland_1"}, {"m_confarm_1", "btn_confarm_1"}};

/** Clicks the buttons in turn, each once it shows, a stage each: the stage
    `first` clicks the first of them. True once the last one is clicked. */
bool clickInTurn(ScriptedGameRun& r, int& stage, int first, const std::vector<MenuClick>& clicks)
{
    const int at = stage - first;
    if (at >= 0 && at < static_cast<int>(clicks.size()) &&
        r.click(clicks[static_cast<std::size_t>(at)].widget, clicks[static_cast<std::size_t>(at)].element))
        ++stage;
    return stage - first >= static_cast<int>(clicks.size());
}

/** A fresh game folder for a windowed run in this process, with the GL
    library kept loaded past the engine (what it keeps is not ours). */
class MenuGame
{
public:
    explicit MenuGame(const std::string& tag, const std::string& extraSettings = "")
        : mFolder(tag)
    {
        dlopen("libGL.so.1", RTLD_NOW | RTLD_NODELETE);
        setenv("ALSOFT_DRIVERS", "null", 1);
        const std::string driver = OrvalenTest::softwareGlDriver();
        if (!driver.empty())
            dlopen(driver.c_str(), RTLD_NOW | RTLD_NODELETE);
        mFolder.writeUserFile("appconfig.cfg", "[ogre]\nfullscreen=false\nvsync=false\nscreen_width=800\n"
                                               "screen_height=600\n[user]\nfps_limit=60\n" +
                                                   extraSettings);
    }

    int run(ScriptedGameRun* run)
    {
        const fs::path working = fs::current_path();
        fs::current_path(mFolder.binDir());
        int result = -1;
        {
            Game::AppRoot root(mFolder.userDir() + "/", "../../");
            root.getRunManager().addRun(run); // the run manager owns it
            root.init("game");
            result = root.run();
        }
        fs::current_path(working);
        return result;
    }

    const OrvalenTest::GameFolder& folder() const { return mFolder; }
    std::string runLog() const { return OrvalenTest::readFile(mFolder.userFile("Run.log")); }

private:
    OrvalenTest::GameFolder mFolder;
};

/// What the script saw on its way through the menu.
struct Journey
{
    bool introAtStart = false;
    bool profilesAfterSkip = false;
    std::string chosenName;
    double loadingEnded = -1.0; ///< the game's seconds when the loading animation ended
    double secondsFromLoadingToPlay = -1.0;
    bool played = false;
    bool backInMenu = false;
    bool pointerWhereLeft = false; ///< back in the menu, its pointer where the player's is
    bool hintShown = false;
    double hintSeconds = -1.0;
    std::string hintText;
    bool hintEverShown = false;
    bool optionsAccepted = false;
    bool sandboxOpened = false;
    bool askedBeforeStarting = false;
    int recentAfterNo = 0;
    bool creditsOpened = false;
};

/** The journey: skip the intro, make a profile of sixteen letters, choose
    it, start the first scenario, leave play for the menu and quit. With
    waitForGreeting the script waits after the choice until the greeting's
    hint has come and gone. */
std::function<void(ScriptedGameRun&)> journey(Journey& seen, bool waitForGreeting)
{
    auto stage = std::make_shared<int>(0);
    auto stamp = std::make_shared<double>(0.0); ///< the game's seconds at the profile's choice or the hint
    auto loadingSeen = std::make_shared<bool>(false);
    return [&seen, waitForGreeting, stage, stamp, loadingSeen](ScriptedGameRun& run) {
        Game::SessionMainMenu* menu = run.menu();
        const auto next = [&] { ++*stage; };
        if (run.shown("hint"))
            seen.hintEverShown = true;
        if (*stage == 0 && menu)
            seen.introAtStart = menu->isIntroRunning();
        if (*stage == 1 && run.shown("profiles"))
            seen.profilesAfterSkip = true;
        switch (*stage)
        {
        case 0:
        case 1:
        case 2:
            // A letter the font cannot draw first, then the name chosen by Enter.
            openWithProfile(run, *stage,
                            std::u32string(1, kUndrawnLetter) + std::u32string(kTypedLetters, kNameLetter), true);
            break;
        case kOpened:
        {
            const Game::Profile* profile = menu->getActivity()->getProfile();
            seen.chosenName = profile ? profile->getName() : "";
            *stamp = run.seconds;
            next();
            break;
        }
        case 4:
            if (!waitForGreeting)
                next();
            else if (run.shown("hint") && !seen.hintShown)
            {
                seen.hintShown = true;
                seen.hintText = menu->getActivity()->getHintText();
                *stamp = run.seconds;
            }
            else if (seen.hintShown && !run.shown("hint"))
            {
                seen.hintSeconds = run.seconds - *stamp;
                next();
            }
            else if (run.seconds - *stamp > 30.0)
                next();
            break;
        case 5:
            // A change of the volume alone is saved without asking for a new start.
            if (run.click("menu", "btn_itmmain_5"))
                next();
            break;
        case 6:
            if (run.click("options", "btn_conopti_3d"))
                next();
            break;
        case 7:
            if (run.click("side_options", "btn_itmopti_1"))
            {
                seen.optionsAccepted = true;
                next();
            }
            break;
        case 8:
            // The sandbox page reads its choices and goes back; so do the credits.
            if (run.click("menu", "btn_itmmain_7"))
                next();
            break;
        case 9:
            if (run.shown("sandbox") && run.click("side_sandbox", "btn_itmsand_2"))
            {
                seen.sandboxOpened = true;
                next();
            }
            break;
        case 10:
            if (run.click("menu", "btn_itmmain_4"))
                next();
            break;
        case 11:
            if (run.shown("credits") && run.click("side_credits", "btn_itmcred_1"))
            {
                seen.creditsOpened = true;
                next();
            }
            break;
        case 12:
        case 13:
        case 14:
            clickInTurn(run, *stage, 12, kToTheFirstFarm);
            break;
        case 15:
            if (menu)
            {
                // The loading animation runs on the menu element; its end starts the delay to play.
                const VelGui::Element* element = menu->getMenuElement();
                const bool loading = element && element->getCurrentAnimation() &&
                                     element->getCurrentAnimation()->name == "a_loading";
                if (loading)
                    *loadingSeen = true;
                // The animation ended during the last frame: the menu counts its delay from then.
                else if (*loadingSeen && seen.loadingEnded < 0.0)
                    seen.loadingEnded = run.seconds - run.lastFrameSeconds;
            }
            else if (run.play())
            {
                if (seen.loadingEnded >= 0.0)
                    seen.secondsFromLoadingToPlay = run.seconds - seen.loadingEnded;
                next();
            }
            break;
        case 16:
            if (run.play() && run.play()->getScenarioId() == 1)
            {
                seen.played = true;
                auto& services = static_cast<Game::EnginePlayServices&>(run.play()->getServices());
                services.getInterface()->setExitRequest(Game::Interface::ER_MAIN_MENU);
                next();
            }
            break;
        case 17:
            // The scenario left is still under way: starting one asks first, and "no" keeps it.
            if (menu && menu->getCursor() && menu->getCursor()->isVisible() && !seen.pointerWhereLeft)
                seen.pointerWhereLeft = menu->getCursor()->getPosition() ==
                                        Game::AppRoot::single().getInput().getAbsolutePosition();
            if (run.shown("menu") && run.click("menu", "btn_itmmain_2"))
            {
                seen.backInMenu = true;
                next();
            }
            break;
        case 18:
        case 19:
            // The menu's "Play" was the stage before.
            clickInTurn(run, *stage, 17, kToTheFirstFarm);
            break;
        case 20:
            if (run.shown("dialog") && run.click("dialog", "btnt_dlgno"))
            {
                seen.askedBeforeStarting = true;
                next();
            }
            break;
        case 21:
            if (!run.shown("dialog"))
            {
                const Game::Profile* profile = menu ? menu->getActivity()->getProfile() : nullptr;
                seen.recentAfterNo = profile ? profile->getRecentScenarioId() : -1;
                run.key(OIS::KC_ESCAPE);
                next();
            }
            break;
        default:
            break;
        }
    };
}

TEST(MainMenu, AFreshPlayerMakesAProfileStartsTheFirstFarmComesBackAndLeaves)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    // The online service is switched on, but nothing listens at its address.
    MenuGame game("menujourney", "[dev]\nlive=true\nlive_url=http://127.0.0.1:9\n");
    Journey seen;
    ScriptedGameRun* run = new ScriptedGameRun(journey(seen, false));
    EXPECT_EQ(game.run(run), 0) << game.runLog();

    EXPECT_TRUE(seen.introAtStart);
    EXPECT_TRUE(seen.profilesAfterSkip) << "a first start asks for a profile";
    // The service does not answer: the menu works on and shows nothing of it.
    EXPECT_FALSE(seen.hintEverShown);
    EXPECT_TRUE(seen.optionsAccepted);
    EXPECT_TRUE(seen.sandboxOpened);
    EXPECT_TRUE(seen.creditsOpened);
    // A letter the font cannot draw refused, sixteen typed, fifteen kept, counted as letters and not as bytes.
    std::string fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen += "\xc3\xbc";
    EXPECT_EQ(seen.chosenName, fifteen);
    EXPECT_GE(seen.secondsFromLoadingToPlay, 0.2);
    EXPECT_LT(seen.secondsFromLoadingToPlay, 2.0);
    EXPECT_TRUE(seen.played);
    EXPECT_TRUE(seen.backInMenu);
    EXPECT_TRUE(seen.pointerWhereLeft) << "the pointer came back to the menu where the player left it";
    EXPECT_TRUE(seen.askedBeforeStarting);
    EXPECT_EQ(seen.recentAfterNo, 1) << "the answer no keeps the scenario under way";
    const std::string log = game.runLog();
    EXPECT_NE(log.find("Entered play state"), std::string::npos);
    EXPECT_NE(log.find("Exitting from main menu"), std::string::npos);
    EXPECT_NE(OrvalenTest::readFile(game.folder().userFile("appconfig.cfg")).find("volume=95"), std::string::npos);
    EXPECT_EQ(OrvalenTest::databaseRows(game.folder().userFile("profiles.db"), "SELECT name FROM profiles"),
              std::vector<std::string>{fifteen});
}

TEST(MainMenu, AClickOnAButtonThatTheLastClickShowedUnderTheStillPointerPressesIt)
{
    // A region's "Choose" and its first farm's "Start" lie at one place of
    // the window: the player clicks twice there without moving the mouse.
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    MenuGame game("stillclick");
    auto stage = std::make_shared<int>(0);
    auto point = std::make_shared<Ogre::Vector2>(-1.0f, -1.0f);
    auto startUnderPoint = std::make_shared<bool>(false);
    auto played = std::make_shared<bool>(false);
    auto shownFrames = std::make_shared<int>(0);
    ScriptedGameRun* run = openedRun(stage, U"Still", [=](ScriptedGameRun& r) {
        Game::Input& input = Game::AppRoot::single().getInput();
        switch (*stage)
        {
        case 3:
            if (r.click("menu", "btn_itmmain_2"))
                ++*stage;
            break;
        case 4:
            if (r.shown("m_conland_1") && r.button("m_conland_1", "btn_conland_1")->isEnabled())
            {
                // "Choose" is clicked in its middle; the pointer stays there.
                *point = r.middleOf(r.button("m_conland_1", "btn_conland_1"));
                const OIS::MouseState state = r.pointerAt(*point);
                input.mouseMoved(OIS::MouseEvent(nullptr, state));
                input.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
                input.mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
                ++*stage;
            }
            break;
        case 5:
            // The player looks at the farms a moment before the second click.
            if (r.shown("m_confarm_1") && ++*shownFrames > 30)
            {
                Game::Button* start = r.button("m_confarm_1", "btn_confarm_1");
                *startUnderPoint = start && start->hitTest(point->x, point->y);
                const OIS::MouseState state = r.pointerAt(*point);
                input.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
                input.mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
                ++*stage;
            }
            break;
        default:
            if (r.play())
            {
                *played = true;
                Game::AppRoot::single().quit();
            }
            else if (r.frames > 1500)
                Game::AppRoot::single().quit();
            break;
        }
    });
    EXPECT_EQ(game.run(run), 0) << game.runLog();

    ASSERT_GE(*stage, 6) << game.runLog();
    ASSERT_TRUE(*startUnderPoint) << "the farm's start button lies elsewhere: the test clicks no longer meet";
    EXPECT_TRUE(*played) << "the second click, without a move, did not start the farm";
}

TEST(MainMenu, DeletingTheActiveProfileTurnsTheProfilesBackButtonIntoExit)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    MenuGame game("menudelete");
    auto stage = std::make_shared<int>(0);
    auto before = std::make_shared<std::string>();
    auto after = std::make_shared<std::string>();
    const auto sideText = [](ScriptedGameRun& r) {
        VelGui::Widget* side = r.shown("side_profiles");
        VelGui::Element* text = side ? side->getRootElement()->findChild("btn_itmprof_1_t", true, false) : nullptr;
        return text ? VelGui::toTextElement(text)->getText() : std::string("(not shown)");
    };
    ScriptedGameRun* run = openedRun(stage, U"Gone", [=](ScriptedGameRun& r) {
        switch (*stage)
        {
        case 3:
            if (r.shown("menu") && r.click("profile", "btn_profile_1"))
                ++*stage;
            break;
        case 4:
            if (r.shown("profiles") && r.shown("side_profiles"))
            {
                *before = sideText(r);
                if (r.click("profiles", "btn_conprof_1_2"))
                    ++*stage;
            }
            break;
        case 5:
            if (r.shown("dialog") && r.click("dialog", "btnt_dlgyes"))
                ++*stage;
            break;
        case 6:
            if (!r.shown("dialog") && r.menu()->getActivity()->getProfile() == nullptr)
            {
                *after = sideText(r);
                if (r.click("side_profiles", "btn_itmprof_1"))
                    ++*stage;
            }
            break;
        default:
            if (r.frames > 5000)
                Game::AppRoot::single().quit();
            break;
        }
    });
    EXPECT_EQ(game.run(run), 0) << game.runLog();

    EXPECT_EQ(*before, "Back");
    EXPECT_EQ(*after, "Leave the game");
    EXPECT_EQ(*stage, 7);
    EXPECT_NE(game.runLog().find("Exitting from main menu"), std::string::npos) << "the exit button leaves the game";
    EXPECT_EQ(OrvalenTest::databaseRows(game.folder().userFile("profiles.db"), "SELECT name FROM profiles"),
              std::vector<std::string>());
}

TEST(MainMenu, AFarmThatCannotBeLoadedIsSaidInTheMenuWhichStaysUp)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    MenuGame game("menustartfails");
    game.folder().hideDataFile("scripts/game/scenarios/greenvale_1.xml");
    auto stage = std::make_shared<int>(0);
    auto said = std::make_shared<std::string>();
    auto pagesAfterOk = std::make_shared<bool>(false);
    ScriptedGameRun* run = openedRun(stage, U"Lost", [=](ScriptedGameRun& r) {
        switch (*stage)
        {
        case 3:
        case 4:
        case 5:
            clickInTurn(r, *stage, kOpened, kToTheFirstFarm);
            break;
        case 6:
            if (VelGui::Widget* dialog = r.shown("dialog"))
            {
                VelGui::Element* text = dialog->getRootElement()->findChild("dlg_simple_txt", true, false);
                *said = text ? VelGui::toTextElement(text)->getText() : "(no text)";
                if (r.click("dialog", "btnt_dlgok"))
                    ++*stage;
            }
            else if (r.frames > 3000)
                Game::AppRoot::single().quit();
            break;
        case 7:
            if (!r.shown("dialog") && r.shown("menu"))
            {
                *pagesAfterOk = true;
                r.key(OIS::KC_ESCAPE);
                ++*stage;
            }
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(game.run(run), 0) << game.runLog();

    EXPECT_EQ(*said, "This farm could not be loaded. Please choose another one.");
    EXPECT_TRUE(*pagesAfterOk) << "the menu did not go on after the message";
    const std::string log = game.runLog();
    EXPECT_NE(log.find("Entered play state"), std::string::npos);
    EXPECT_NE(log.find("Scenario 1 can't be set up: "), std::string::npos) << log;
    EXPECT_NE(log.find("greenvale_1.xml"), std::string::npos);
}

TEST(MainMenu, TheGreetingsKeyLandsInTheProfileAndItsMessageShowsForFiveSeconds)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    OrvalenTest::LoopbackHttpServer server([](const OrvalenTest::HttpRequest& request) {
        if (request.path == "/live/hello")
            return OrvalenTest::LoopbackHttpServer::reply(
                "<hello live=\"true\" key=\"K-77\" msg=\"Welcome to the farm\"><s id=\"1\" median=\"4321\"/></hello>");
        return OrvalenTest::LoopbackHttpServer::reply("<ok/>");
    });
    MenuGame game("menugreeting", "[dev]\nlive=true\nlive_url=" + server.url() + "\n");
    Journey seen;
    ScriptedGameRun* run = new ScriptedGameRun(journey(seen, true));
    EXPECT_EQ(game.run(run), 0) << game.runLog();

    EXPECT_TRUE(seen.hintShown);
    EXPECT_EQ(seen.hintText, "Welcome to the farm");
    EXPECT_GE(seen.hintSeconds, 4.5);
    EXPECT_LT(seen.hintSeconds, 8.0);
    ASSERT_GE(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/live/hello");
    EXPECT_NE(server.requests()[0].body.find("nick="), std::string::npos);
    EXPECT_EQ(OrvalenTest::databaseRows(game.folder().userFile("profiles.db"), "SELECT live_key FROM profiles"),
              std::vector<std::string>{"K-77"});
    EXPECT_EQ(game.runLog().find("K-77"), std::string::npos) << "the key is never logged";
}

TEST(MainMenu, AGreetingsMessageGoesWhenAnotherProfileIsChosenEvenIfItsGreetingFails)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    // The first greeting is answered, every later one fails.
    auto greetings = std::make_shared<std::atomic<int>>(0);
    OrvalenTest::LoopbackHttpServer server([greetings](const OrvalenTest::HttpRequest& request) {
        if (request.path == "/live/hello" && ++*greetings == 1)
            return OrvalenTest::LoopbackHttpServer::reply(
                "<hello live=\"true\" key=\"K-1\" msg=\"Welcome, Ann\"></hello>");
        return OrvalenTest::LoopbackHttpServer::reply("", 500);
    });
    MenuGame game("menuregreet", "[dev]\nlive=true\nlive_url=" + server.url() + "\n");
    auto stage = std::make_shared<int>(0);
    auto shownAt = std::make_shared<double>(0.0);        ///< the game's seconds
    auto secondChosenAt = std::make_shared<double>(0.0); ///< the game's seconds
    auto secondsBeforeSecondChoice = std::make_shared<double>(-1.0);
    auto hintFramesAfterChoice = std::make_shared<int>(0);
    ScriptedGameRun* run = openedRun(stage, U"Ann", [=](ScriptedGameRun& r) {
        switch (*stage)
        {
        case 3:
            if (r.shown("hint"))
            {
                *shownAt = r.seconds;
                ++*stage;
            }
            else if (r.frames > 3000)
                Game::AppRoot::single().quit();
            break;
        case 4:
            if (r.shown("menu") && r.click("profile", "btn_profile_1"))
                ++*stage;
            break;
        case 5:
            if (r.shown("profiles") && r.click("profiles", "btn_conprof_2_3"))
            {
                r.type(U"Bob");
                ++*stage;
            }
            break;
        case 6:
            if (r.click("profiles", "btn_conprof_2_1"))
            {
                *secondChosenAt = r.seconds;
                *secondsBeforeSecondChoice = *secondChosenAt - *shownAt;
                ++*stage;
            }
            break;
        case 7:
            // Past the first message's five seconds, whatever the failed reply did.
            if (r.shown("hint"))
                ++*hintFramesAfterChoice;
            if (r.seconds - *secondChosenAt > 7.0)
            {
                r.key(OIS::KC_ESCAPE);
                ++*stage;
            }
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(game.run(run), 0) << game.runLog();

    ASSERT_EQ(*stage, 8) << game.runLog();
    ASSERT_GE(*secondsBeforeSecondChoice, 0.0);
    ASSERT_LT(*secondsBeforeSecondChoice, 4.0) << "the second profile came too late to meet the first message";
    EXPECT_EQ(*hintFramesAfterChoice, 0) << "the first profile's message stayed after the second was chosen";
    EXPECT_GE(greetings->load(), 2);
}

/// Counts the closes and nexts the tutorial's widgets report in play.
class TutorialReports : public Game::TutorialWidgetsListener
{
public:
    void onTutorialClosed() override { ++closed; }
    void onTutorialNext() override { ++next; }

    int closed = 0;
    int next = 0;
};

/// What the script saw of the tutorial in its two visits to the first farm.
struct TutorialJourney
{
    std::string firstCaption;
    std::string bubbleLayer;     ///< its name, priority and batch orders
    int closedAtOnce = -1;       ///< right after the first click
    std::string secondCaption;
    int closedBeforeSecond = -1; ///< when the second task showed
    int nextBeforeSecond = -1;
    int closedAtTheEnd = -1;
    std::vector<std::string> finishedAfterFirstVisit;
    bool secondVisit = false;
    bool bubbleOnSecondVisit = false;
    bool tutorialLayerPicks = true;
    std::vector<std::string> finishedAtTheEnd;
    bool done = false;
};

/** With the tutorial on: make a profile, start the first scenario, close
    the welcome lesson's two bubbles by their buttons, go back to the menu,
    continue the scenario (the lesson stays done), back again and quit. */
std::function<void(ScriptedGameRun&)> tutorialJourney(TutorialJourney& seen, TutorialReports& reports)
{
    auto stage = std::make_shared<int>(0);
    auto since = std::make_shared<long>(0);
    return [&seen, &reports, stage, since](ScriptedGameRun& run) {
        const auto next = [&] {
            ++*stage;
            *since = run.frames;
        };
        Game::EnginePlayServices* services =
            run.play() ? static_cast<Game::EnginePlayServices*>(&run.play()->getServices()) : nullptr;
        Game::Interface* ui = services ? services->getInterface() : nullptr;
        Game::TutorialHintWidget* bubble =
            ui ? dynamic_cast<Game::TutorialHintWidget*>(ui->getWidgetManager()->findWidget("tutorial_text")) : nullptr;
        const auto profileFinished = [&] {
            const Game::Profile* profile = run.menu() ? run.menu()->getActivity()->getProfile() : nullptr;
            return profile ? profile->getHintTutorials() : std::vector<std::string>{"(no profile)"};
        };
        switch (*stage)
        {
        case 0:
        case 1:
        case 2:
            openWithProfile(run, *stage, U"Tutor");
            if (*stage == kOpened)
                *since = run.frames;
            break;
        case 3:
            if (run.click("menu", "btn_itmmain_2"))
                next();
            break;
        case 4:
            if (run.click("m_conland_1", "btn_conland_1"))
                next();
            break;
        case 5:
            if (run.click("m_confarm_1", "btn_confarm_1"))
                next();
            break;
        case 6:
            // The first season's start shows the welcome lesson's bubble.
            if (bubble && bubble->isShown() && !bubble->isCollapsed())
            {
                ui->getTutorialWidgetsManager()->addListener(&reports);
                seen.firstCaption = bubble->getCaption()->getText();
                const auto* layer = static_cast<const VelGui::OgLayer*>(bubble->getRootElement()->getLayer());
                seen.bubbleLayer = bubble->getRootElement()->getLayer()->getName() + " " +
                                   std::to_string(layer->priority) + " " +
                                   std::to_string(layer->getRenderableLayer(0)->priority) + " " +
                                   std::to_string(layer->getRenderableLayer(1)->priority);
                if (run.clickButton(bubble->getButton()))
                    next();
            }
            break;
        case 7:
            // The input service hands the click on at once; a few frames more report nothing else.
            if (run.frames - *since > 20)
            {
                seen.closedAtOnce = reports.closed;
                next();
            }
            break;
        case 8:
            if (bubble && bubble->isShown() && !bubble->isCollapsed() && reports.next > 0)
            {
                seen.secondCaption = bubble->getCaption()->getText();
                seen.closedBeforeSecond = reports.closed;
                seen.nextBeforeSecond = reports.next;
                if (run.clickButton(bubble->getButton()))
                    next();
            }
            else if (run.frames - *since > 2000)
                next();
            break;
        case 9:
            if (reports.closed >= 2 || run.frames - *since > 200)
            {
                ui->getTutorialWidgetsManager()->removeListener(&reports);
                seen.closedAtTheEnd = reports.closed;
                ui->setExitRequest(Game::Interface::ER_MAIN_MENU);
                next();
            }
            break;
        case 10:
            if (run.shown("menu"))
            {
                seen.finishedAfterFirstVisit = profileFinished();
                if (run.click("menu", "btn_itmmain_1"))
                    next();
            }
            break;
        case 11:
            // A second farm of the same profile: its tools and windows switch, no lesson shows.
            if (ui && run.frames - *since > 60)
            {
                seen.secondVisit = true;
                run.key(OIS::KC_F12);
                run.key(OIS::KC_F12);
                seen.bubbleOnSecondVisit = bubble && bubble->isShown();
                // Without a bubble up, the tutorial's layer takes no click meant for the farm.
                seen.tutorialLayerPicks =
                    bubble && bubble->getRootElement()->getLayer()->pickAtScreenPoint(0.8f, 0.3f) != nullptr;
                ui->setExitRequest(Game::Interface::ER_MAIN_MENU);
                next();
            }
            break;
        case 12:
            if (run.shown("menu"))
            {
                seen.finishedAtTheEnd = profileFinished();
                seen.done = true;
                run.key(OIS::KC_ESCAPE);
                next();
            }
            break;
        default:
            break;
        }
    };
}

TEST(TutorialPlay, TheWelcomeLessonsBubblesCloseOnceEachAndTheLessonStaysDoneOnTheNextVisit)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    MenuGame game("tutorialplay", "tutorial=true\n");
    TutorialJourney seen;
    TutorialReports reports;
    ScriptedGameRun* run = new ScriptedGameRun(tutorialJourney(seen, reports));
    EXPECT_EQ(game.run(run), 0) << game.runLog();

    ASSERT_TRUE(seen.done) << game.runLog();
    EXPECT_EQ(seen.firstCaption, "Welcome to the farm");
    EXPECT_EQ(seen.bubbleLayer, "tutorial_left 50 1 0");
    EXPECT_EQ(seen.closedAtOnce, 1);
    // The acknowledgement ran out before the second task showed; the first close was reported once.
    EXPECT_EQ(seen.secondCaption, "Looking around");
    EXPECT_EQ(seen.closedBeforeSecond, 1);
    EXPECT_EQ(seen.nextBeforeSecond, 1);
    EXPECT_EQ(seen.closedAtTheEnd, 2);
    EXPECT_EQ(seen.finishedAfterFirstVisit, std::vector<std::string>{"welcome"});
    EXPECT_TRUE(seen.secondVisit);
    EXPECT_FALSE(seen.bubbleOnSecondVisit);
    EXPECT_FALSE(seen.tutorialLayerPicks);
    EXPECT_EQ(seen.finishedAtTheEnd, std::vector<std::string>{"welcome"});
}

} // namespace
