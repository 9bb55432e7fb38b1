// The game run on the real engine from a fresh user folder: the main menu
// comes up with its intro, and the player goes through it by the input
// service alone, in named steps: skips the intro, makes and chooses a
// profile, starts the first scenario, comes back from play and leaves the
// game.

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
#include "tests/support/PlaySteps.h"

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
    explicit ScriptedGameRun(std::function<void(ScriptedGameRun&)> script) : mScript(std::move(script)) {}

    void update(float dt) override
    {
        ++index;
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

    long index = 0; ///< the frame's number: frames run so far, this one counted
    /** The game's time: the times of the frames the session has run so far,
        summed as the menu and play count their delays, so that a loaded
        machine makes the frames longer but never these seconds. */
    double seconds = 0.0;
    double lastFrameSeconds = 0.0; ///< of the last frame the session ran

private:
    std::function<void(ScriptedGameRun&)> mScript;
};

/// The player's steps through the menu, one a frame after the step before.
using MenuSteps = OrvalenTest::PlayerSteps<ScriptedGameRun>;

/// Frames a step may wait for what it looks for before it gives up.
const long kMenuStepFrames = 3000;
/// Frames the game has to end by itself after the last step before the script ends it.
const long kLeaveFrames = 600;

/** The script of a menu run: in each frame the watcher first (when given),
    then the step due. The game is ended when a step gives up, or when it
    has not ended by itself kLeaveFrames after the last step. */
std::function<void(ScriptedGameRun&)> playing(MenuSteps& steps, std::function<void(ScriptedGameRun&)> watch = nullptr)
{
    auto doneAt = std::make_shared<long>(-1);
    return [&steps, watch, doneAt](ScriptedGameRun& r) {
        if (watch)
            watch(r);
        if (steps.run(r))
            return;
        if (!steps.allDone())
            Game::AppRoot::single().quit();
        else if (*doneAt < 0)
            *doneAt = r.index;
        else if (r.index - *doneAt > kLeaveFrames)
            Game::AppRoot::single().quit();
    };
}

/// A step that clicks the button of that element in the shown widget of that name.
MenuSteps::Step clicking(const char* widget, const char* element)
{
    return [widget, element](ScriptedGameRun& r) { return r.click(widget, element); };
}

/** A step that lets the frames pass from its first try, then runs the
    step given in each frame until it is done. */
MenuSteps::Step afterFrames(long frames, MenuSteps::Step then)
{
    return [waited = MenuSteps::wait(frames), then](ScriptedGameRun& r) mutable { return waited(r) && then(r); };
}

/// The step that skips the intro with the space bar once the menu is up.
MenuSteps::Step skippingTheIntro()
{
    return [](ScriptedGameRun& r) {
        if (!r.menu())
            return false;
        r.key(OIS::KC_SPACE);
        return true;
    };
}

/// The step that types the name into the first slot of the profiles page.
MenuSteps::Step typingTheName(const std::u32string& name)
{
    return [name](ScriptedGameRun& r) {
        if (!r.shown("profiles") || !r.click("profiles", "btn_conprof_1_3"))
            return false;
        r.type(name);
        return true;
    };
}

/// The step that chooses the profile typed: by the select button, or by Enter as the button would.
MenuSteps::Step choosingTheProfile(bool byEnter)
{
    if (!byEnter)
        return clicking("profiles", "btn_conprof_1_1");
    return [](ScriptedGameRun& r) {
        if (!r.shown("profiles"))
            return false;
        r.key(OIS::KC_RETURN, 13);
        return true;
    };
}

/** The opening of every journey through the menu: the intro skipped, a
    profile of the name made in the first slot and chosen. */
void addOpening(MenuSteps& steps, const std::u32string& name)
{
    steps.add("skip the intro", skippingTheIntro());
    steps.add("type the profile's name", typingTheName(name));
    steps.add("choose the profile", choosingTheProfile(false));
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

/// A step for each of the clicks, from the first'th on, each clicking its button once it shows.
void addClicks(MenuSteps& steps, const std::vector<MenuClick>& clicks, std::size_t first = 0)
{
    for (std::size_t i = first; i < clicks.size(); ++i)
        steps.add(std::string("click ") + clicks[i].element, clicking(clicks[i].widget, clicks[i].element));
}

/** A fresh game folder for a windowed run in this process, with the GL
    library kept loaded past the engine (what it keeps is not ours). */
class MenuGame
{
public:
    explicit MenuGame(const std::string& tag, const std::string& extraSettings = "") : mFolder(tag)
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
    double chosenAt = 0.0;      ///< the game's seconds at the profile's choice
    double loadingEnded = -1.0; ///< the game's seconds when the loading animation ended
    bool loadingSeen = false;
    double secondsFromLoadingToPlay = -1.0;
    bool pointerWhereLeft = false; ///< back in the menu, its pointer where the player's is
    bool hintShown = false;
    double hintShownAt = -1.0; ///< the game's seconds
    double hintSeconds = -1.0;
    std::string hintText;
    bool hintEverShown = false;
    int recentAfterNo = 0;
};

/** The journey's steps: skip the intro, make a profile of sixteen letters,
    choose it, go through the options, the sandbox page and the credits,
    start the first scenario, leave play for the menu, start it again, say
    no to the question and quit. With waitForGreeting the steps wait after
    the choice until the greeting's hint has come and gone. */
void addJourney(MenuSteps& steps, Journey& seen, bool waitForGreeting)
{
    steps.add("see the intro at the start", [&seen](ScriptedGameRun& r) {
        if (!r.menu())
            return false;
        seen.introAtStart = r.menu()->isIntroRunning();
        return true;
    });
    steps.add("skip the intro", skippingTheIntro());
    steps.add("see the profiles page", [&seen](ScriptedGameRun& r) {
        seen.profilesAfterSkip = r.shown("profiles") != nullptr;
        return seen.profilesAfterSkip;
    });
    // A letter the font cannot draw first, then the name chosen by Enter.
    steps.add("type the profile's name",
              typingTheName(std::u32string(1, kUndrawnLetter) + std::u32string(kTypedLetters, kNameLetter)));
    steps.add("choose the profile by Enter", choosingTheProfile(true));
    steps.add("see the profile chosen", [&seen](ScriptedGameRun& r) {
        const Game::Profile* profile = r.menu()->getActivity()->getProfile();
        seen.chosenName = profile ? profile->getName() : "";
        seen.chosenAt = r.seconds;
        return true;
    });
    if (waitForGreeting)
    {
        steps.add("the greeting's hint comes", [&seen](ScriptedGameRun& r) {
            if (!r.shown("hint"))
                return false;
            seen.hintShown = true;
            seen.hintText = r.menu()->getActivity()->getHintText();
            seen.hintShownAt = r.seconds;
            return true;
        });
        steps.add("the greeting's hint goes", [&seen](ScriptedGameRun& r) {
            if (r.shown("hint"))
                return false;
            seen.hintSeconds = r.seconds - seen.hintShownAt;
            return true;
        });
    }
    // A change of the volume alone is saved without asking for a new start.
    steps.add("open the options", clicking("menu", "btn_itmmain_5"));
    steps.add("lower the volume", clicking("options", "btn_conopti_3d"));
    steps.add("accept the options", clicking("side_options", "btn_itmopti_1"));
    // The sandbox page reads its choices and goes back; so do the credits.
    steps.add("open the sandbox page", clicking("menu", "btn_itmmain_7"));
    steps.add("go back from the sandbox page",
              [](ScriptedGameRun& r) { return r.shown("sandbox") && r.click("side_sandbox", "btn_itmsand_2"); });
    steps.add("open the credits", clicking("menu", "btn_itmmain_4"));
    steps.add("go back from the credits",
              [](ScriptedGameRun& r) { return r.shown("credits") && r.click("side_credits", "btn_itmcred_1"); });
    addClicks(steps, kToTheFirstFarm);
    steps.add("the farm comes up after the loading", [&seen](ScriptedGameRun& r) {
        if (Game::SessionMainMenu* menu = r.menu())
        {
            // The loading animation runs on the menu element; its end starts the delay to play.
            const VelGui::Element* element = menu->getMenuElement();
            const bool loading =
                element && element->getCurrentAnimation() && element->getCurrentAnimation()->name == "a_loading";
            if (loading)
                seen.loadingSeen = true;
            // The animation ended during the last frame: the menu counts its delay from then.
            else if (seen.loadingSeen && seen.loadingEnded < 0.0)
                seen.loadingEnded = r.seconds - r.lastFrameSeconds;
            return false;
        }
        if (!r.play())
            return false;
        if (seen.loadingEnded >= 0.0)
            seen.secondsFromLoadingToPlay = r.seconds - seen.loadingEnded;
        return true;
    });
    steps.add("leave the first scenario for the menu", [](ScriptedGameRun& r) {
        if (!r.play() || r.play()->getScenarioId() != 1)
            return false;
        auto& services = static_cast<Game::EnginePlayServices&>(r.play()->getServices());
        services.getInterface()->setExitRequest(Game::Interface::ER_MAIN_MENU);
        return true;
    });
    // The scenario left is still under way: starting one asks first, and "no" keeps it.
    steps.add("back in the menu, click play", [&seen](ScriptedGameRun& r) {
        Game::SessionMainMenu* menu = r.menu();
        if (menu && menu->getCursor() && menu->getCursor()->isVisible() && !seen.pointerWhereLeft)
            seen.pointerWhereLeft =
                menu->getCursor()->getPosition() == Game::AppRoot::single().getInput().getAbsolutePosition();
        return r.shown("menu") && r.click("menu", "btn_itmmain_2");
    });
    addClicks(steps, kToTheFirstFarm, 1);
    steps.add("answer no to the question",
              [](ScriptedGameRun& r) { return r.shown("dialog") && r.click("dialog", "btnt_dlgno"); });
    steps.add("leave the game", [&seen](ScriptedGameRun& r) {
        if (r.shown("dialog"))
            return false;
        const Game::Profile* profile = r.menu() ? r.menu()->getActivity()->getProfile() : nullptr;
        seen.recentAfterNo = profile ? profile->getRecentScenarioId() : -1;
        r.key(OIS::KC_ESCAPE);
        return true;
    });
}

/// The journey's steps played; what they saw goes to seen.
ScriptedGameRun* journeyRun(MenuSteps& steps, Journey& seen, bool waitForGreeting)
{
    addJourney(steps, seen, waitForGreeting);
    return new ScriptedGameRun(playing(steps, [&seen](ScriptedGameRun& r) {
        if (r.shown("hint"))
            seen.hintEverShown = true;
    }));
}

TEST(MainMenu, AFreshPlayerMakesAProfileStartsTheFirstFarmComesBackAndLeaves)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    // The online service is switched on, but nothing listens at its address.
    MenuGame game("menujourney", "[dev]\nlive=true\nlive_url=http://127.0.0.1:9\n");
    Journey seen;
    MenuSteps steps(kMenuStepFrames, 1);
    EXPECT_EQ(game.run(journeyRun(steps, seen, false)), 0) << game.runLog();

    EXPECT_EQ(steps.reached(), "all") << game.runLog();
    EXPECT_TRUE(seen.introAtStart);
    EXPECT_TRUE(seen.profilesAfterSkip) << "a first start asks for a profile";
    // The service does not answer: the menu works on and shows nothing of it.
    EXPECT_FALSE(seen.hintEverShown);
    // A letter the font cannot draw refused, sixteen typed, fifteen kept, counted as letters and not as bytes.
    std::string fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen += "\xc3\xbc";
    EXPECT_EQ(seen.chosenName, fifteen);
    EXPECT_GE(seen.secondsFromLoadingToPlay, 0.2);
    EXPECT_LT(seen.secondsFromLoadingToPlay, 2.0);
    EXPECT_TRUE(seen.pointerWhereLeft) << "the pointer came back to the menu where the player left it";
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
    Ogre::Vector2 point(-1.0f, -1.0f);
    bool startUnderPoint = false;
    MenuSteps steps(kMenuStepFrames, 1);
    addOpening(steps, U"Still");
    steps.add("click play", clicking("menu", "btn_itmmain_2"));
    steps.add("click the region's choose in its middle", [&point](ScriptedGameRun& r) {
        if (!r.shown("m_conland_1") || !r.button("m_conland_1", "btn_conland_1")->isEnabled())
            return false;
        // The pointer stays where it clicked.
        point = r.middleOf(r.button("m_conland_1", "btn_conland_1"));
        const OIS::MouseState state = r.pointerAt(point);
        Game::Input& input = Game::AppRoot::single().getInput();
        input.mouseMoved(OIS::MouseEvent(nullptr, state));
        input.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
        input.mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
        return true;
    });
    // The player looks at the farms a moment before the second click.
    steps.add("click again without a move", afterFrames(30, [&point, &startUnderPoint](ScriptedGameRun& r) {
                  if (!r.shown("m_confarm_1"))
                      return false;
                  Game::Button* start = r.button("m_confarm_1", "btn_confarm_1");
                  startUnderPoint = start && start->hitTest(point.x, point.y);
                  const OIS::MouseState state = r.pointerAt(point);
                  Game::Input& input = Game::AppRoot::single().getInput();
                  input.mousePressed(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
                  input.mouseReleased(OIS::MouseEvent(nullptr, state), OIS::MB_Left);
                  return true;
              }));
    steps.add("the farm comes up", 1500, [](ScriptedGameRun& r) {
        if (!r.play())
            return false;
        Game::AppRoot::single().quit();
        return true;
    });
    EXPECT_EQ(game.run(new ScriptedGameRun(playing(steps))), 0) << game.runLog();

    ASSERT_TRUE(startUnderPoint) << "the farm's start button lies elsewhere: the test clicks no longer meet";
    EXPECT_EQ(steps.reached(), "all") << "the second click, without a move, did not start the farm";
}

TEST(MainMenu, DeletingTheActiveProfileTurnsTheProfilesBackButtonIntoExit)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    MenuGame game("menudelete");
    std::string before;
    std::string after;
    const auto sideText = [](ScriptedGameRun& r) {
        VelGui::Widget* side = r.shown("side_profiles");
        VelGui::Element* text = side ? side->getRootElement()->findChild("btn_itmprof_1_t", true, false) : nullptr;
        return text ? VelGui::toTextElement(text)->getText() : std::string("(not shown)");
    };
    MenuSteps steps(kMenuStepFrames, 1);
    addOpening(steps, U"Gone");
    steps.add("open the profiles page",
              [](ScriptedGameRun& r) { return r.shown("menu") && r.click("profile", "btn_profile_1"); });
    steps.add("delete the active profile", [&](ScriptedGameRun& r) {
        if (!r.shown("profiles") || !r.shown("side_profiles"))
            return false;
        before = sideText(r);
        return r.click("profiles", "btn_conprof_1_2");
    });
    steps.add("say yes to the question",
              [](ScriptedGameRun& r) { return r.shown("dialog") && r.click("dialog", "btnt_dlgyes"); });
    // The game ends by itself after this click; the run's end checks it.
    steps.add("leave by the side's button", [&](ScriptedGameRun& r) {
        if (r.shown("dialog") || r.menu()->getActivity()->getProfile() != nullptr)
            return false;
        after = sideText(r);
        return r.click("side_profiles", "btn_itmprof_1");
    });
    EXPECT_EQ(game.run(new ScriptedGameRun(playing(steps))), 0) << game.runLog();

    EXPECT_EQ(steps.reached(), "all");
    EXPECT_EQ(before, "Back");
    EXPECT_EQ(after, "Leave the game");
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
    std::string said;
    MenuSteps steps(kMenuStepFrames, 1);
    addOpening(steps, U"Lost");
    addClicks(steps, kToTheFirstFarm);
    steps.add("read the message and click ok", [&said](ScriptedGameRun& r) {
        VelGui::Widget* dialog = r.shown("dialog");
        if (!dialog)
            return false;
        VelGui::Element* text = dialog->getRootElement()->findChild("dlg_simple_txt", true, false);
        said = text ? VelGui::toTextElement(text)->getText() : "(no text)";
        return r.click("dialog", "btnt_dlgok");
    });
    steps.add("the menu goes on; leave the game", [](ScriptedGameRun& r) {
        if (r.shown("dialog") || !r.shown("menu"))
            return false;
        r.key(OIS::KC_ESCAPE);
        return true;
    });
    EXPECT_EQ(game.run(new ScriptedGameRun(playing(steps))), 0) << game.runLog();

    EXPECT_EQ(said, "This farm could not be loaded. Please choose another one.");
    EXPECT_EQ(steps.reached(), "all") << "the menu did not go on after the message";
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
    MenuSteps steps(kMenuStepFrames, 1);
    EXPECT_EQ(game.run(journeyRun(steps, seen, true)), 0) << game.runLog();

    EXPECT_EQ(steps.reached(), "all") << game.runLog();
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
    double shownAt = 0.0;        ///< the game's seconds
    double secondChosenAt = 0.0; ///< the game's seconds
    double secondsBeforeSecondChoice = -1.0;
    int hintFramesAfterChoice = 0;
    MenuSteps steps(kMenuStepFrames, 1);
    addOpening(steps, U"Ann");
    steps.add("the first profile's message shows", [&](ScriptedGameRun& r) {
        if (!r.shown("hint"))
            return false;
        shownAt = r.seconds;
        return true;
    });
    steps.add("open the profiles page",
              [](ScriptedGameRun& r) { return r.shown("menu") && r.click("profile", "btn_profile_1"); });
    steps.add("type a second profile's name", [](ScriptedGameRun& r) {
        if (!r.shown("profiles") || !r.click("profiles", "btn_conprof_2_3"))
            return false;
        r.type(U"Bob");
        return true;
    });
    steps.add("choose the second profile", [&](ScriptedGameRun& r) {
        if (!r.click("profiles", "btn_conprof_2_1"))
            return false;
        secondChosenAt = r.seconds;
        secondsBeforeSecondChoice = secondChosenAt - shownAt;
        return true;
    });
    // Past the first message's five seconds, whatever the failed reply did.
    steps.add("watch the hint for seven seconds, then leave", [&](ScriptedGameRun& r) {
        if (r.shown("hint"))
            ++hintFramesAfterChoice;
        if (r.seconds - secondChosenAt <= 7.0)
            return false;
        r.key(OIS::KC_ESCAPE);
        return true;
    });
    EXPECT_EQ(game.run(new ScriptedGameRun(playing(steps))), 0) << game.runLog();

    ASSERT_EQ(steps.reached(), "all") << game.runLog();
    ASSERT_GE(secondsBeforeSecondChoice, 0.0);
    ASSERT_LT(secondsBeforeSecondChoice, 4.0) << "the second profile came too late to meet the first message";
    EXPECT_EQ(hintFramesAfterChoice, 0) << "the first profile's message stayed after the second was chosen";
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
    std::string bubbleLayer; ///< its name, priority and batch orders
    int closedAtOnce = -1;   ///< right after the first click
    std::string secondCaption;
    int closedBeforeSecond = -1; ///< when the second task showed
    int nextBeforeSecond = -1;
    int closedAtTheEnd = -1;
    std::vector<std::string> finishedAfterFirstVisit;
    bool bubbleOnSecondVisit = false;
    bool tutorialLayerPicks = true;
    std::vector<std::string> finishedAtTheEnd;
};

/// The interface of the farm in play, or null.
Game::Interface* playInterface(ScriptedGameRun& r)
{
    return r.play() ? static_cast<Game::EnginePlayServices&>(r.play()->getServices()).getInterface() : nullptr;
}

/// The tutorial's bubble in play, or null.
Game::TutorialHintWidget* tutorialBubble(ScriptedGameRun& r)
{
    Game::Interface* ui = playInterface(r);
    return ui ? dynamic_cast<Game::TutorialHintWidget*>(ui->getWidgetManager()->findWidget("tutorial_text")) : nullptr;
}

/// The tutorials the chosen profile has finished, seen from the menu.
std::vector<std::string> profileFinished(ScriptedGameRun& r)
{
    const Game::Profile* profile = r.menu() ? r.menu()->getActivity()->getProfile() : nullptr;
    return profile ? profile->getHintTutorials() : std::vector<std::string>{"(no profile)"};
}

/** With the tutorial on: make a profile, start the first scenario, close
    the welcome lesson's two bubbles by their buttons, go back to the menu,
    continue the scenario (the lesson stays done), back again and quit. */
void addTutorialJourney(MenuSteps& steps, TutorialJourney& seen, TutorialReports& reports)
{
    addOpening(steps, U"Tutor");
    addClicks(steps, kToTheFirstFarm);
    // The first season's start shows the welcome lesson's bubble.
    steps.add("close the welcome bubble", [&seen, &reports](ScriptedGameRun& r) {
        Game::TutorialHintWidget* bubble = tutorialBubble(r);
        if (!bubble || !bubble->isShown() || bubble->isCollapsed())
            return false;
        playInterface(r)->getTutorialWidgetsManager()->addListener(&reports);
        seen.firstCaption = bubble->getCaption()->getText();
        const auto* layer = static_cast<const VelGui::OgLayer*>(bubble->getRootElement()->getLayer());
        seen.bubbleLayer = bubble->getRootElement()->getLayer()->getName() + " " + std::to_string(layer->priority) +
                           " " + std::to_string(layer->getRenderableLayer(0)->priority) + " " +
                           std::to_string(layer->getRenderableLayer(1)->priority);
        return r.clickButton(bubble->getButton());
    });
    // The input service hands the click on at once; a few frames more report nothing else.
    steps.add("a moment after the click", afterFrames(20, [&seen, &reports](ScriptedGameRun&) {
                  seen.closedAtOnce = reports.closed;
                  return true;
              }));
    steps.add("close the second task's bubble", 2000, [&seen, &reports](ScriptedGameRun& r) {
        Game::TutorialHintWidget* bubble = tutorialBubble(r);
        if (!bubble || !bubble->isShown() || bubble->isCollapsed() || reports.next == 0)
            return false;
        seen.secondCaption = bubble->getCaption()->getText();
        seen.closedBeforeSecond = reports.closed;
        seen.nextBeforeSecond = reports.next;
        return r.clickButton(bubble->getButton());
    });
    steps.add("both closes reported; leave for the menu", 200, [&seen, &reports](ScriptedGameRun& r) {
        if (reports.closed < 2)
            return false;
        Game::Interface* ui = playInterface(r);
        ui->getTutorialWidgetsManager()->removeListener(&reports);
        seen.closedAtTheEnd = reports.closed;
        ui->setExitRequest(Game::Interface::ER_MAIN_MENU);
        return true;
    });
    steps.add("continue the scenario", [&seen](ScriptedGameRun& r) {
        if (!r.shown("menu"))
            return false;
        seen.finishedAfterFirstVisit = profileFinished(r);
        return r.click("menu", "btn_itmmain_1");
    });
    // A second farm of the same profile: its tools and windows switch, no lesson shows.
    steps.add("switch the windows on the second visit, then leave", afterFrames(60, [&seen](ScriptedGameRun& r) {
                  Game::Interface* ui = playInterface(r);
                  if (!ui)
                      return false;
                  r.key(OIS::KC_F12);
                  r.key(OIS::KC_F12);
                  Game::TutorialHintWidget* bubble = tutorialBubble(r);
                  seen.bubbleOnSecondVisit = bubble && bubble->isShown();
                  // Without a bubble up, the tutorial's layer takes no click meant for the farm.
                  seen.tutorialLayerPicks =
                      bubble && bubble->getRootElement()->getLayer()->pickAtScreenPoint(0.8f, 0.3f) != nullptr;
                  ui->setExitRequest(Game::Interface::ER_MAIN_MENU);
                  return true;
              }));
    steps.add("leave the game", [&seen](ScriptedGameRun& r) {
        if (!r.shown("menu"))
            return false;
        seen.finishedAtTheEnd = profileFinished(r);
        r.key(OIS::KC_ESCAPE);
        return true;
    });
}

TEST(TutorialPlay, TheWelcomeLessonsBubblesCloseOnceEachAndTheLessonStaysDoneOnTheNextVisit)
{
    OrvalenTest::PlayDisplay display;
    ASSERT_TRUE(display.ok());
    MenuGame game("tutorialplay", "tutorial=true\n");
    TutorialJourney seen;
    TutorialReports reports;
    MenuSteps steps(kMenuStepFrames, 1);
    addTutorialJourney(steps, seen, reports);
    EXPECT_EQ(game.run(new ScriptedGameRun(playing(steps))), 0) << game.runLog();

    ASSERT_EQ(steps.reached(), "all") << game.runLog();
    EXPECT_EQ(seen.firstCaption, "Welcome to the farm");
    EXPECT_EQ(seen.bubbleLayer, "tutorial_left 50 1 0");
    EXPECT_EQ(seen.closedAtOnce, 1);
    // The acknowledgement ran out before the second task showed; the first close was reported once.
    EXPECT_EQ(seen.secondCaption, "Looking around");
    EXPECT_EQ(seen.closedBeforeSecond, 1);
    EXPECT_EQ(seen.nextBeforeSecond, 1);
    EXPECT_EQ(seen.closedAtTheEnd, 2);
    EXPECT_EQ(seen.finishedAfterFirstVisit, std::vector<std::string>{"welcome"});
    EXPECT_FALSE(seen.bubbleOnSecondVisit);
    EXPECT_FALSE(seen.tutorialLayerPicks);
    EXPECT_EQ(seen.finishedAtTheEnd, std::vector<std::string>{"welcome"});
}

} // namespace
