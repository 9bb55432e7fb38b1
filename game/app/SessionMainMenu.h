#pragma once

#include "game/app/SessionManager.h"
#include "game/present/SoundManager.h"
#include "game/ui/MainMenuHost.h"
#include "gui/Element.h"

#include <OIS/OISKeyboard.h>
#include <OIS/OISMouse.h>
#include <OIS/OISMultiTouch.h>

#include <memory>
#include <string>

namespace VelGui
{
class GuiPlatformOgre;
class OgCursor;
class Widget;
}

namespace Game
{
class AppRoot;
class HelloRequest;
class MainMenuActivity;
class NetRequests;
class ProfileManager;

/** "menu": the main menu. Each enter builds the menu's GUI on the scene
    (the layout "ui/interface/interface_menu" with the hint, dialog and menu
    layers cloned from it), plays the intro the first time and the return
    afterwards with their music, routes the input to the menu's widgets,
    greets the online service for the active profile and shows its reply,
    and hands over to "play" a moment after the loading animation, or ends
    the program after the fade to black. When play could not set up its
    scenario, the menu says so in its dialog once its pages show. Leave deletes the GUI and resets
    the scene; the menu's view-model lives on with the state.

    States within an enter: the intro (a key or click skips it), the pages,
    loading (then play), exiting (then the program's end). The greeting:
    not sent, sent, reply shown, reply hint closed.

    Registered with and owned by the game run's session manager. Main
    thread only. */
class SessionMainMenu : public SessionState,
                        public MainMenuHost,
                        public OIS::KeyListener,
                        public OIS::MouseListener,
                        public OIS::MultiTouchListener,
                        public VelGui::AnimListener,
                        public SoundEventsListener
{
public:
    static const char* const kName;        ///< "menu"
    static const char* const kLayout;      ///< "ui/interface/interface_menu"
    static const char* const kVersion;     ///< shown as "Version " + it
    static const float kStartDelaySeconds; ///< from the loading animation's end to play
    static const float kMediaSeconds;      ///< the media notice after the intro
    static const float kMediaFadeSeconds;  ///< ... its fade at the end

    enum HelloState
    {
        HS_NOT_SENT = 0,
        HS_SENT = 1,
        HS_SHOWN = 2,
        HS_CLOSED = 3,
    };

    /** The greeting's reply is shown now: it was sent and not shown yet, the
        intro has ended (the reply waits for it) and the request answered
        without failing. */
    static bool isGreetingDue(int helloState, bool introRunning, const HelloRequest* hello);

    explicit SessionMainMenu(AppRoot& root);
    ~SessionMainMenu() override;

    void enter() override;
    void leave() override;
    void update(float dt) override;

    // MainMenuHost
    void showWidget(const std::string& name) override;
    void hideWidget(const std::string& name) override;
    void showLoading() override;
    void exitMenu() override;
    void selectProfile() override;
    void openDialog(DialogMode mode, const std::string& text, DialogListener* listener) override;
    void openDataFile(const std::string& relativePath) override;
    std::vector<std::pair<int, int>> getVideoModes() const override;
    std::vector<int> getAntiAliasingLevels() const override;
    void setVolume(int percent) override;
    void setMouseFactor(float factor) override;

    /// Changes to "play" for the active profile.
    void startPlay();

    // Input.
    bool keyPressed(const OIS::KeyEvent& arg) override;
    bool keyReleased(const OIS::KeyEvent& arg) override;
    bool mouseMoved(const OIS::MouseEvent& arg) override;
    bool mousePressed(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;
    bool mouseReleased(const OIS::MouseEvent& arg, OIS::MouseButtonID id) override;
    bool touchMoved(const OIS::MultiTouchEvent& arg) override;
    bool touchPressed(const OIS::MultiTouchEvent& arg) override;
    bool touchReleased(const OIS::MultiTouchEvent& arg) override;
    bool touchCancelled(const OIS::MultiTouchEvent& arg) override;

    void onAnimationEvent(VelGui::Element* element, const std::string& name) override;
    void onPlaybackFinished(SoundPlayback* playback) override;

    MainMenuActivity* getActivity() const { return mpActivity.get(); }
    VelGui::GuiPlatformOgre* getGui() const { return mpGui.get(); }
    bool isIntroRunning() const { return mIntroRunning; }
    int getHelloState() const { return mHelloState; }
    bool isExiting() const { return mExiting; }
    /// The element "menu", which plays the return, loading and fade animations; null while left.
    VelGui::Element* getMenuElement() const { return mpMenu; }
    /// The menu's pointer; null outside the menu.
    const VelGui::OgCursor* getCursor() const { return mpCursor.get(); }

private:
    void buildGui();
    void destroyGui();
    void skipIntro();
    /// Sends the greeting for the active profile; the message of an earlier one still shown goes.
    void sendGreeting();
    /// The greeting's message goes.
    void closeGreeting();
    /// The cursor to the normalised position and the widgets told.
    void moveTo(const Ogre::Vector2& position);
    /// Tells the widgets where the cursor is.
    void tellWidgetsOfCursor();

    AppRoot& mRoot;
    ProfileManager* mpProfiles = nullptr;           ///< the session's, taken at enter
    std::unique_ptr<NetRequests> mpOnline;          ///< the greeting's sender
    std::unique_ptr<MainMenuActivity> mpActivity;   ///< kept across enters
    std::unique_ptr<VelGui::GuiPlatformOgre> mpGui; ///< rebuilt at every enter
    std::unique_ptr<VelGui::OgCursor> mpCursor;     ///< rebuilt at every enter
    VelGui::Element* mpBackground = nullptr;        ///< "menu_bg"
    VelGui::Element* mpMenu = nullptr;              ///< "menu"
    VelGui::Element* mpMedia = nullptr;             ///< "copy_media"
    std::shared_ptr<HelloRequest> mpHello;          ///< the last greeting sent, or null
    bool mReturned = false;                         ///< entered before
    int mPending = 0; ///< 1 the start or return animation ended, 2 the loading animation ended
    int mHelloState = HS_NOT_SENT;
    float mHintSeconds = 0.0f;        ///< left for the greeting's hint
    bool mIntroRunning = false;       ///< the start animation plays
    bool mExiting = false;            ///< the fade to black runs
    float mMediaSeconds = 0.0f;       ///< left for the media notice
    float mStartDelay = 0.0f;         ///< left between the loading animation's end and play
    bool mTellStartFailure = false;   ///< play could not set up its scenario: said once the pages show
    std::string mTellProfilesInUse;   ///< play could not read the profiles: the error, said once the pages show
    bool mUnreadProfilesTold = false; ///< the profile rows that could not be read were told of
};

} // namespace Game
