/*
 * Runs the main menu as one state of the session. Each entry builds the GUI from a single layout
 * and each leave tears it down with the scene, while the page logic, the online requests and a few
 * flags live on between visits. Input events move the cursor and go on to the widget manager.
 * Ended animations arrive in onAnimationEvent, which notes the next step in mPending; update then
 * opens the first page or, after a short delay, switches to play. Quitting likewise waits until a
 * fade has ended.
 */
#include "game/app/SessionMainMenu.h"

#include "game/app/AppRoot.h"
#include "game/app/Run.h"
#include "game/app/SessionPlayState.h"
#include "game/core/AppConfig.h"
#include "game/core/Input.h"
#include "game/core/Language.h"
#include "game/core/NetManager.h"
#include "game/design/GameDesignData.h"
#include "game/play/NetRequests.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/present/Occlusion.h"
#include "game/ui/DialogWidget.h"
#include "game/ui/FlowActivities.h"
#include "game/ui/MainMenuActivity.h"
#include "game/ui/MenuCampaignWidgets.h"
#include "game/ui/MenuPageWidgets.h"
#include "game/ui/MenuProfilesWidget.h"
#include "game/ui/MenuSettingsWidgets.h"
#include "gui/Cursor.h"
#include "gui/GuiPlatformOgre.h"
#include "gui/OgLayer.h"
#include "gui/OgPane.h"
#include "gui/TextUtils.h"
#include "platform/Desktop.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"

#include <OgreRenderSystem.h>
#include <OgreRoot.h>
#include <OgreSceneManager.h>
#include <OgreStringConverter.h>
#include <OgreViewport.h>

#include <algorithm>

namespace Game
{

namespace
{
const char* const kAtlas = "interface_menu.dds";
const char* const kCursorFile = "ui/cursors/cursor_hand.xml";
const char* const kGuiNodeName = "VelGui";
const char* const kIntroSound = "ui\\intro.ogg";
const char* const kIntroEndingSound = "ui\\intro_ending.ogg";
const char* const kThemeSound = "ui\\theme.ogg";
// The value OIS gives the Escape key.
const int kKeyEscape = 1;

// The layers' drawing order: the base below the pages, the hint and the dialog above them, the cursor on top.
const int kBasePriority = 0;
const int kMenuPriority = 10;
const int kHintPriority = 15;
const int kDialogPriority = 17;
const int kCursorPriority = 80;

/// What the dialog says when play could not set up the scenario chosen.
const char* const kStartFailedKey = "menu/startfailed";
/// What the dialog says once when profile rows could not be read: "$NUM" of them, "$ERROR" the first one's fault.
const char* const kUnreadProfilesKey = "menu/profilesunread";

const float kSkipFadeSeconds = 0.5f;
const float kEnterFadeSeconds = 0.5f;
const float kExitFadeSeconds = 1.0f;
const float kLeaveFadeSeconds = 0.5f;
/// The alpha of the media notice per second left in its fade.
const float kMediaAlphaPerSecond = 1.4285715f;

// A null layer or one without a root counts as a missing element too. Since it throws rather than
// returning null, callers use the result unchecked.
VelGui::Element* requireElement(VelGui::Layer* layer, const std::string& name)
{
    VelGui::Element* element = layer && layer->getRoot() ? layer->getRoot()->findChild(name, true, false) : nullptr;
    if (!element)
        QOR_THROW(std::string(SessionMainMenu::kLayout) + ".ui: Element missing: " + name);
    return element;
}
}

const char* const SessionMainMenu::kName = "menu";
const char* const SessionMainMenu::kLayout = "ui/interface/interface_menu";
const char* const SessionMainMenu::kVersion = "1.3.4";
const float SessionMainMenu::kStartDelaySeconds = 0.25f;
const float SessionMainMenu::kMediaSeconds = 4.0f;
// kMediaAlphaPerSecond is the reciprocal of this (1 / 0.7). Change both together, or the notice's
// alpha jumps when the fade begins or no longer starts from full.
const float SessionMainMenu::kMediaFadeSeconds = 0.7f;

// No GUI is built here; that waits for enter. The online requests are made once and serve every
// later visit.
SessionMainMenu::SessionMainMenu(AppRoot& root)
    : SessionState(kName)
    , mRoot(root)
    , mpOnline(
          new NetRequests(&root.getNetManager(), root.getConfig().isLiveOn(), root.getConfig().getBuildPublisher()))
{
}

// After a normal leave the GUI is already gone and the first two steps do nothing. They matter
// when the state is destroyed while entered: the activity must be detached while the widget
// manager still exists, and it is deleted only after the GUI.
SessionMainMenu::~SessionMainMenu()
{
    if (mpGui && mpActivity)
        mpGui->getWidgetManager().detachActivity(mpActivity.get());
    destroyGui();
    mpActivity.reset();
}

// The order matters: language and fonts come first, the layouts read ahead are adopted before
// loadLayer asks for one, and the base layer must exist before its parts are cloned. Widgets are
// then bound to elements of the clones, not to the originals in the base.
void SessionMainMenu::buildGui()
{
    Ogre::SceneManager* scene = mRoot.getSceneManager();
    Ogre::Viewport* viewport = mRoot.getViewport();
    mRoot.getOcclusionManager().setCamera(viewport->getCamera());
    TextUtils::setLanguage(&mRoot.getLanguage());
    mpGui.reset(new VelGui::GuiPlatformOgre(mRoot.getDataPath(""), &mRoot.getLanguage(), scene));
    mpGui->setViewport(viewport);
    // The node has a fixed name, and Ogre refuses a second node of the same name in one scene
    // manager, so the previous visit's scene must be gone by now.
    mpGui->setSceneNode(
        scene->getRootSceneNode()->createChildSceneNode(kGuiNodeName, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY));
    mpGui->setUseUiFiles(mRoot.getConfig().isAnimationFilesOn());
    mpGui->loadFonts();
    // The menu's layout and its animation were read while the window came up.
    mpGui->adoptReadLayouts(mRoot.takeLayoutsReadAhead());
    mpGui->adoptReadAnimations(mRoot.takeAnimationsReadAhead());

    VelGui::OgLayer* base = mpGui->loadLayer(kLayout, kLayout, {kAtlas});
    base->priority = kBasePriority;
    // The element is looked up before cloning so that a part missing from the layout fails with
    // its name in the message.
    const auto clone = [&](const std::string& name, int priority) {
        requireElement(base, name);
        VelGui::OgLayer* layer = mpGui->cloneLayer(base, name);
        layer->setName(name);
        layer->priority = priority;
        return layer;
    };
    VelGui::OgLayer* hintLayer = clone("m_hint", kHintPriority);
    VelGui::OgLayer* dialogLayer = clone("dlg_simple", kDialogPriority);
    VelGui::OgLayer* menuLayer = clone("menu", kMenuPriority);

    // These two carry the state's own animations: the background plays "a_start" and "a_clouds",
    // the menu clone "a_return", "a_loading" and "a_fade2black". Without the listener the menu
    // would never get past its opening.
    mpBackground = requireElement(base, "menu_bg");
    mpMenu = requireElement(menuLayer, "menu");
    mpBackground->setAnimListener(this);
    mpMenu->setAnimListener(this);

    VelGui::WidgetManager& widgets = mpGui->getWidgetManager();
    // The unique_ptr keeps the widget from leaking if its root element is missing and
    // requireElement throws. Once the manager has the widget, ownership is released and
    // onRegistered is called, so that call can rely on the root element and the registration.
    const auto add = [&](VelGui::Layer* layer, const std::string& root, MenuWidget* made) {
        std::unique_ptr<MenuWidget> widget(made);
        widget->setRootElement(requireElement(layer, root));
        widgets.addWidget(widget.get());
        widget.release()->onRegistered();
    };
    add(menuLayer, "m_profile", new MenuProfileWidget);
    add(menuLayer, "m_conland", new MenuCountriesWidget);
    add(menuLayer, "m_confarm", new MenuScenariosWidget);
    add(menuLayer, "m_conopti", new MenuOptionsWidget);
    add(menuLayer, "m_concred", new MenuCreditsWidget);
    add(menuLayer, "m_itmmain", new MenuMainSideWidget);
    add(menuLayer, "m_farmlogo", new MenuLogoWidget);
    add(menuLayer, "m_itmland", new MenuCountriesSideWidget);
    add(menuLayer, "m_itmfarm", new MenuScenariosSideWidget);
    add(menuLayer, "m_itmopti", new MenuOptionsSideWidget);
    add(menuLayer, "m_itmcred", new MenuCreditsSideWidget);
    add(menuLayer, "m_itmprof", new MenuProfilesSideWidget);
    add(menuLayer, "m_itmsand", new MenuSandboxSideWidget);
    add(hintLayer, "m_hint", new MenuHintWidget);
    add(menuLayer, "m_conprof", new MenuProfilesWidget);
    add(menuLayer, "m_consand", new MenuSandboxWidget);
    // The dialog does not go through the helper above, so it gets no onRegistered call.
    std::unique_ptr<DialogWidget> dialog(new DialogWidget);
    dialog->setRootElement(requireElement(dialogLayer, "dlg_simple"));
    widgets.addWidget(dialog.release());

    VelGui::TextElement* version = VelGui::toTextElement(requireElement(base, "menu_version"));
    version->setText(std::string("Version ") + kVersion);
    const std::string& publisher = mRoot.getConfig().getBuildPublisher();
    // At most one of the three first logos shows, and none for a publisher not listed here. The
    // two second logos exclude each other, so exactly one of them is visible whatever the
    // publisher.
    requireElement(base, "start_logo1_vw")->setVisible(publisher == "velworks");
    requireElement(base, "start_logo1_pel")->setVisible(publisher == "pellucor");
    requireElement(base, "start_logo1_mar")->setVisible(publisher == "marbeck");
    requireElement(base, "start_logo2_tov")->setVisible(publisher == "velworks");
    requireElement(base, "start_logo2_vw")->setVisible(publisher != "velworks");
    mpMedia = requireElement(base, "copy_media");

    // The cursor measures itself against the base layer, on a layer of its own above everything.
    VelGui::Layer* cursorLayer = mpGui->newLayer();
    cursorLayer->setName("cursor");
    cursorLayer->setSize(base->getSize());
    static_cast<VelGui::OgLayer*>(cursorLayer)->priority = kCursorPriority;
    mpCursor.reset(new VelGui::OgCursor(base->getSize()));
    mpCursor->load(mpGui->getDataPath() + kCursorFile, cursorLayer);
    mpCursor->playState("idle");
    // Hidden until the opening animation ends; onAnimationEvent shows it.
    mpCursor->setVisible(false);
}

// Does nothing when the GUI is already gone, so leave and the destructor can both call it. The
// cursor goes first because its layer belongs to the GUI. The element pointers are not owned and
// would dangle after the reset, hence the nulls. The scene, which holds the GUI's node, is
// destroyed last.
void SessionMainMenu::destroyGui()
{
    if (!mpGui)
        return;
    mpCursor.reset();
    mpGui.reset();
    mpBackground = nullptr;
    mpMenu = nullptr;
    mpMedia = nullptr;
    TextUtils::setLanguage(nullptr);
    mRoot.destroyScene();
}

void SessionMainMenu::enter()
{
    Desktop::showCursor(mRoot.getWindowHandle(), false);
    mpProfiles = getOwner()->getProfileManager();
    QOR_ASSERT(mpProfiles);
    // Made on the first entry and kept by leave, so what the activity remembers carries over to
    // the next visit.
    if (!mpActivity)
        mpActivity.reset(new MainMenuActivity(*this, *mpProfiles, GameDesignData::single(), mRoot.getConfig(),
                                              mRoot.getLanguage(), mRoot.getDataPath("")));
    buildGui();
    mpCursor->setVisible(false);

    mRoot.getInput().addKeyListener(this);
    mRoot.getInput().addMouseListener(this);
    mRoot.getInput().addMultiTouchListener(this);
    mRoot.getSoundManager().addListener(this);
    SoundManager& sounds = mRoot.getSoundManager();
    // Must come before the opening sound is started below, or it would stop that one as well.
    sounds.stopAllPlaybacks(kEnterFadeSeconds);

    // mReturned still tells of earlier visits here; it is set just after. The first visit plays
    // the full intro with the media notice, later ones the short return animation without it.
    if (mReturned)
    {
        mpMenu->playAnimation("a_return", false);
        sounds.startPlayback(kIntroEndingSound, 0.0f, false);
        mIntroRunning = false;
        // Zero keeps the notice's countdown in update from running.
        mMediaSeconds = 0.0f;
        mpMedia->setVisible(false);
    }
    else
    {
        mpBackground->playAnimation("a_start", false);
        sounds.startPlayback(kIntroSound, 0.0f, false);
        mIntroRunning = true;
        mMediaSeconds = kMediaSeconds;
        mpMedia->setVisible(true);
        mpMedia->setAlpha(1.0f);
    }
    mReturned = true;
    // mPending is 0 for nothing to do, 1 for opening the first page and 2 for starting play. The
    // start delay is refilled here, as update uses it up.
    mPending = 0;
    mStartDelay = kStartDelaySeconds;
    mExiting = false;

    // mHelloState outlives a visit, so coming back from play does not greet again. Without a
    // profile the greeting waits for selectProfile.
    if (mpProfiles->getActiveProfile() && mHelloState == HS_NOT_SENT)
        sendGreeting();

    // Null when the menu was entered without parameters, as at program start. The activity then
    // gets no result rather than an empty one.
    const SessionMainMenuParams* params = dynamic_cast<const SessionMainMenuParams*>(getParams());
    MenuResult result;
    if (params)
    {
        result.scenarioId = params->mScenarioId;
        result.primaryCompleted = params->mPrimaryCompleted;
        result.trophyCompleted = params->mTrophyCompleted;
    }
    // Kept for later: the dialogs open only once the opening animation has ended and update
    // handles mPending 1.
    mTellStartFailure = params && params->mFailedToStart;
    mTellProfilesInUse = params ? params->mProfilesInUse : std::string();
    mpActivity->refreshOnEnter(params ? &result : nullptr);
    QOR::logMessage(QOR::classChannel<SessionMainMenu>(), "Main menu complete. Entering loop...", QOR::LL_REPORT);
}

// The activity outlives the GUI, so it is detached while the widget manager still exists. The
// listeners are removed before destroyGui because the input handlers use the cursor and the GUI
// without checking for null.
void SessionMainMenu::leave()
{
    if (mpGui && mpActivity)
        mpGui->getWidgetManager().detachActivity(mpActivity.get());
    mRoot.getInput().removeKeyListener(this);
    mRoot.getInput().removeMouseListener(this);
    mRoot.getInput().removeMultiTouchListener(this);
    mRoot.getSoundManager().removeListener(this);
    mRoot.getSoundManager().stopPlayback(kThemeSound, kLeaveFadeSeconds);
    destroyGui();
}

// Also works when there is no GUI or the hint was never opened; the state still moves on to
// closed.
void SessionMainMenu::closeGreeting()
{
    VelGui::Widget* hint = mpGui ? mpGui->getWidgetManager().findWidget("hint") : nullptr;
    if (hint && hint->isShown())
        hint->close();
    mHelloState = HS_CLOSED;
}

void SessionMainMenu::sendGreeting()
{
    // The message of the greeting before spoke to the profile chosen then: it goes now, whatever the new reply.
    if (mHelloState == HS_SHOWN)
        closeGreeting();
    const Profile* profile = mpProfiles->getActiveProfile();
    // A new request every time: a late reply to the one before is never taken for this one.
    mpHello = profile ? mpOnline->sendHelloRequest(*profile) : nullptr;
    mHelloState = HS_SENT;
}

// A reply that arrives during the intro waits until the intro is over. A failed one is never due,
// so the player sees nothing of it.
bool SessionMainMenu::isGreetingDue(int helloState, bool introRunning, const HelloRequest* hello)
{
    return helloState == HS_SENT && !introRunning && hello && hello->isFinished() && !hello->isFailed();
}

// The greeting is settled before the GUI advances, the pointer is reported after it, and the step
// in mPending comes last. Starting play must stay at the very end, since leaving this state
// destroys the GUI that the code above uses.
void SessionMainMenu::update(float dt)
{
    if (!mpGui)
        return;
    if (!mpCursor->isVisible() && mpMenu->isVisible())
        mpMenu->getPane()->invalidate();

    if (isGreetingDue(mHelloState, mIntroRunning, mpHello.get()))
    {
        if (mpActivity->showGreeting(*mpHello))
        {
            showWidget("hint");
            mHintSeconds = MainMenuActivity::kGreetingSeconds;
        }
        // Set even when the activity declined to show the reply, or the same reply would be
        // offered again every frame.
        mHelloState = HS_SHOWN;
    }
    else if (mHelloState == HS_SHOWN)
    {
        mHintSeconds -= dt;
        if (mHintSeconds <= 0.0f)
            closeGreeting();
    }

    mpGui->update(dt);
    // A page a click showed, or one still growing in, may come to lie under
    // the still pointer: its widgets learn each frame what lies under it, or
    // a click there would do nothing until the mouse moved.
    tellWidgetsOfCursor();

    // The notice stays at full alpha through the intro and for 3.3 of its 4 seconds, then fades.
    // With 0.35 s left the alpha is 0.35 x 1.4285715, about 0.5.
    if (!mIntroRunning && mMediaSeconds > 0.0f)
    {
        mMediaSeconds -= dt;
        if (mMediaSeconds <= 0.0f)
            mpMedia->setVisible(false);
        else if (mMediaSeconds < kMediaFadeSeconds)
            mpMedia->setAlpha(mMediaSeconds * kMediaAlphaPerSecond);
    }

    if (mPending == 1)
    {
        // Cleared first, so the opening is done once per visit.
        mPending = 0;
        if (mpProfiles->getActiveProfile())
        {
            showWidget("profile");
            const MenuResult* result = mpActivity->getLastResult();
            // The scenarios page comes up directly only after a scenario's primary goal was
            // completed and while a country is selected; otherwise the player lands on the main
            // page. Without a profile the profiles page comes first.
            const bool completed = result && result->primaryCompleted && mpActivity->getSelectedCountry();
            mpActivity->showMenuPage(completed ? "scenarios" : "menu");
        }
        else
            mpActivity->showMenuPage("profiles");
        mpBackground->playAnimation("a_clouds", true);
        if (VelGui::Widget* logo = mpGui->getWidgetManager().findWidget("logo"))
            logo->show(false);
        // At most one notice opens per visit, as all of them use the same dialog widget. A failed
        // start goes first; unread profile rows that lose out stay untold and get their turn on a
        // later visit.
        if (mTellStartFailure)
        {
            mTellStartFailure = false;
            openDialog(DM_OK, translate(mRoot.getLanguage(), kStartFailedKey), nullptr);
        }
        else if (!mTellProfilesInUse.empty())
        {
            const std::string error = mTellProfilesInUse;
            mTellProfilesInUse.clear();
            openDialog(DM_OK, TextUtils::translateWithValues(ProfileManager::kInUseKey, {{"$ERROR", error}}), nullptr);
        }
        else if (!mUnreadProfilesTold && !mpProfiles->getUnreadProfiles().empty())
        {
            // Said once: the rows stay in the file as they are, for the player or a later version to mend.
            mUnreadProfilesTold = true;
            const std::vector<std::string>& unread = mpProfiles->getUnreadProfiles();
            openDialog(DM_OK,
                       TextUtils::translateWithValues(kUnreadProfilesKey, {{"$NUM", std::to_string(unread.size())},
                                                                           {"$ERROR", QOR::clipText(unread.front())}}),
                       nullptr);
        }
    }
    else if (mPending == 2)
    {
        // Counts only after the loading animation has ended. With frames of 0.1 s the 0.25 s go to
        // 0.15, 0.05 and -0.05, so play starts in the third update.
        mStartDelay -= dt;
        if (mStartDelay <= 0.0f)
        {
            mPending = 0;
            startPlay();
        }
    }
}

// The name must be that of a registered widget. All widgets opened here share the state's one
// activity, which this class owns, hence the false; openDialog passes true for an activity the
// window is to delete.
void SessionMainMenu::showWidget(const std::string& name)
{
    VelGui::Widget* widget = mpGui->getWidgetManager().findWidget(name);
    QOR_ASSERT(widget);
    widget->open(mpActivity.get(), false);
}

void SessionMainMenu::hideWidget(const std::string& name)
{
    VelGui::Widget* widget = mpGui->getWidgetManager().findWidget(name);
    QOR_ASSERT(widget);
    widget->close();
}

// First step on the way to play: the end of "a_loading" sets mPending to 2, and update calls
// startPlay once the delay has run out.
void SessionMainMenu::showLoading()
{
    mpMenu->playAnimation("a_loading", false);
    mpCursor->setVisible(false);
}

// The parameters keep their defaults, which means no replay and no recording. An active profile is
// a precondition.
void SessionMainMenu::startPlay()
{
    QOR_ASSERT(mpProfiles->getActiveProfile() != NULL);
    std::unique_ptr<SessionPlayStateParams> params(new SessionPlayStateParams);
    QOR::logMessage(QOR::classChannel<SessionMainMenu>(), "Entered play state", QOR::LL_REPORT);
    getOwner()->changeState(SessionPlayState::kName, std::move(params));
}

// Opens the profile widget again and asks for a greeting for the profile now active, dropping a
// message still on screen.
void SessionMainMenu::selectProfile()
{
    showWidget("profile");
    sendGreeting();
}

// Only begins the exit. The program quits when "a_fade2black" ends and onAnimationEvent finds
// mExiting set; the guard keeps a second Escape from restarting the fade.
void SessionMainMenu::exitMenu()
{
    if (mExiting)
        return;
    mExiting = true;
    QOR::logMessage(QOR::classChannel<SessionMainMenu>(), "Exitting from main menu", QOR::LL_REPORT);
    mRoot.getSoundManager().stopAllPlaybacks(kExitFadeSeconds);
    mpMenu->playAnimation("a_fade2black", false);
    mpCursor->setVisible(false);
}

// Any mode but DM_OK becomes a question. The notices opened by update pass a null listener, as
// they need no answer.
void SessionMainMenu::openDialog(DialogMode mode, const std::string& text, DialogListener* listener)
{
    VelGui::Widget* dialog = mpGui->getWidgetManager().findWidget("dialog");
    QOR_ASSERT(dialog);
    const int dialogMode = mode == DM_OK ? DialogActivity::DM_MESSAGE : DialogActivity::DM_QUESTION;
    // The window owns its activity and deletes it when it closes.
    dialog->open(new DialogActivity(dialogMode, text, listener), true);
}

void SessionMainMenu::openDataFile(const std::string& relativePath)
{
    Desktop::shellOpen(mRoot.getDataPath(relativePath));
}

std::vector<std::pair<int, int>> SessionMainMenu::getVideoModes() const
{
    return mRoot.getVideoModes();
}

// Reads the choices from Ogre's "FSAA" option. The list is empty when the render system has no
// such option, and a value that does not start with a number becomes 0.
std::vector<int> SessionMainMenu::getAntiAliasingLevels() const
{
    std::vector<int> levels;
    const Ogre::ConfigOptionMap& options = Ogre::Root::getSingleton().getRenderSystem()->getConfigOptions();
    const Ogre::ConfigOptionMap::const_iterator option = options.find("FSAA");
    if (option != options.end())
        for (const std::string& value : option->second.possibleValues)
            levels.push_back(Ogre::StringConverter::parseInt(value));
    return levels;
}

void SessionMainMenu::setVolume(int percent)
{
    mRoot.getSoundManager().setVolume(percent);
}

void SessionMainMenu::setMouseFactor(float factor)
{
    mRoot.getInput().setMouseSpeed(factor);
}

// mIntroRunning is not cleared here: the end event of "a_start" does that, shows the cursor and
// sets mPending, so a skipped intro continues exactly like one that was watched.
void SessionMainMenu::skipIntro()
{
    mRoot.getSoundManager().stopAllPlaybacks(kSkipFadeSeconds);
    // Stopping the start animation ends it at once, as its end would.
    mpBackground->stopAnimation();
}

bool SessionMainMenu::keyPressed(const OIS::KeyEvent& arg)
{
    // During the intro any key, Escape included, only skips it and reaches neither the widgets nor
    // exitMenu.
    if (mIntroRunning)
    {
        skipIntro();
        return true;
    }
    VelGui::KeyEvent event;
    event.key = arg.key;
    event.text = arg.text;
    mpGui->getWidgetManager().onKeyPressed(event);
    // The widgets have already received the key, so Escape exits the menu whatever they did with
    // it.
    if (arg.key == kKeyEscape)
        exitMenu();
    return true;
}

bool SessionMainMenu::keyReleased(const OIS::KeyEvent&)
{
    return true;
}

// Mouse, touch and the end of the opening all come through here, so the drawn cursor and the
// position the widgets know stay the same.
void SessionMainMenu::moveTo(const Ogre::Vector2& position)
{
    mpCursor->setPosition(position);
    tellWidgetsOfCursor();
}

void SessionMainMenu::tellWidgetsOfCursor()
{
    mpGui->getWidgetManager().onMouseMoved(mpCursor->getPosition().x, mpCursor->getPosition().y);
}

bool SessionMainMenu::mouseMoved(const OIS::MouseEvent&)
{
    // The position comes from the input service, not from the event, so that mouse and touch share
    // one pointer.
    moveTo(mRoot.getInput().getAbsolutePosition());
    return true;
}

bool SessionMainMenu::mousePressed(const OIS::MouseEvent&, OIS::MouseButtonID id)
{
    if (mIntroRunning)
    {
        skipIntro();
        return true;
    }
    // Any button skips the intro, but only the left one clicks.
    if (id == OIS::MB_Left)
        mpGui->getWidgetManager().onMousePressed();
    return true;
}

bool SessionMainMenu::mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID)
{
    return true;
}

bool SessionMainMenu::touchMoved(const OIS::MultiTouchEvent&)
{
    moveTo(mRoot.getInput().getAbsolutePosition());
    return true;
}

bool SessionMainMenu::touchPressed(const OIS::MultiTouchEvent&)
{
    if (mIntroRunning)
    {
        skipIntro();
        return true;
    }
    // A finger can land anywhere without a move before it. The pointer is brought there first, or
    // the press would go to the widget under the old position.
    moveTo(mRoot.getInput().getAbsolutePosition());
    mpGui->getWidgetManager().onMousePressed();
    return true;
}

bool SessionMainMenu::touchReleased(const OIS::MultiTouchEvent&)
{
    return true;
}

bool SessionMainMenu::touchCancelled(const OIS::MultiTouchEvent&)
{
    return true;
}

// Called for the background and the menu alike, so the animation's name alone decides. The looping
// "a_clouds" needs no handling here.
void SessionMainMenu::onAnimationEvent(VelGui::Element*, const std::string& name)
{
    if (name == "a_start" || name == "a_return")
    {
        mPending = 1;
        mIntroRunning = false;
        // The pointer shows where the player left it, in play too, not at the corner.
        moveTo(mRoot.getInput().getAbsolutePosition());
        mpCursor->setVisible(true);
    }
    else if (name == "a_loading")
    {
        mPending = 2;
        mpCursor->setVisible(false);
    }
    else if (name == "a_fade2black" && mExiting)
        mRoot.quit();
}

// Either opening sound hands over to the theme when it finishes. The names are compared with the
// same constants that started the sounds, and the theme's own end starts nothing.
void SessionMainMenu::onPlaybackFinished(SoundPlayback* playback)
{
    if (playback->getName() == kIntroSound || playback->getName() == kIntroEndingSound)
        mRoot.getSoundManager().startPlayback(kThemeSound, 0.0f, true);
}

} // namespace Game
