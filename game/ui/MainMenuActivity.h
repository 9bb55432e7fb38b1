#pragma once

#include "game/play/CustomScenarioParams.h"
#include "gui/Widget.h"

#include <memory>

namespace QOR
{
class Exception;
}
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Game
{
class AppConfig;
class CountryInfo;
class GameDesignData;
class HelloRequest;
class Language;
class MainMenuHost;
class Profile;
class ProfileManager;
struct ScenarioInfo;
struct ScenarioProgress;

/// How the scenario just left ended, as play tells the menu.
struct MenuResult
{
    int scenarioId = 0;
    bool primaryCompleted = false;
    bool trophyCompleted = false;
};

/// A country of the campaign as the countries page shows it.
struct MenuCountryEntry
{
    const CountryInfo* country = nullptr;
    int unlocked = 0;       ///< scenarios the profile may play
    bool available = false; ///< it has an available scenario and one is unlocked
};

/// A scenario of the selected country as the scenarios page shows it.
struct MenuScenarioEntry
{
    ScenarioInfo* scenario = nullptr;
    const ScenarioProgress* progress = nullptr; ///< the profile's record, or null
    bool rankLocked = false;                    ///< the profile's rank is below the scenario's
    bool previousDone = false;                  ///< not rank-locked, and the scenario before it completed
    bool unlocked = false;                      ///< available and previous-done
};

/// One choice of the sandbox page's scene or house list.
struct SandboxChoice
{
    std::string name;
    int picture = 0;
    int rank = 0; ///< required rank
};

/** The sandbox page's choices, read from the sandbox file: scenes, houses
    and starting cash amounts, each list by position. */
struct SandboxLists
{
    std::vector<SandboxChoice> scenes;
    std::vector<SandboxChoice> buildings;
    std::vector<int> cash;

    /** Reads the file. A file that does not parse, has fewer than three
        lists, an empty list or a value that is missing or no whole number
        throws QOR::Exception "Failed to load custom scenarios!" naming the
        file (and the element). */
    static SandboxLists load(const std::string& path);
    static SandboxLists parse(const std::string& text, const std::string& path);
};

/** The options page's choices while it is open, read from the settings
    when it opens and written back only when it is accepted. */
struct MenuOptions
{
    std::vector<std::pair<int, int>> resolutions; ///< sorted, without duplicates
    std::size_t resolution = 0;
    std::vector<int> antiAliasing;
    std::size_t antiAliasingIndex = 0;
    std::vector<std::string> languages; ///< the loaded codes
    std::size_t language = 0;
    bool fullscreen = false;
    int volume = 100;
    int scrolling = 50;
    int mouse = 4;
    bool tutorial = true;
    std::set<int> changed; ///< the tags changed since opening
    bool restart = false;  ///< a change that takes effect at the next start
};

/** The main menu's view-model, shared by all of its widgets: the active
    profile, the country, scenario and profile entries the pages draw, the
    selected country and the scroll of the scenario list, the hint's texts,
    the sandbox's lists and choices, the options being edited and the last
    result of play. Owned by the menu's session state and kept across its
    enters; not owned by the widgets. Main thread only. */
class MainMenuActivity : public VelGui::UIActivity
{
public:
    static const int kCountries = 3;
    static const int kProfileSlots = 5;
    static const int kVisibleScenarios = 3;
    /// The longest profile name, in characters.
    static const int kMaxProfileNameChars = 15;
    /// What the hint says over a greeting's message.
    static const char* const kGreetingTitle;
    /// Seconds a greeting's message stays.
    static const float kGreetingSeconds;
    static const char* const kSandboxFile; ///< "scripts/game/scenarios/custom_scenarios.xml"

    enum OptionTag
    {
        OT_RESOLUTION = 0,
        OT_FULLSCREEN = 1,
        OT_VOLUME = 2,
        OT_ANTI_ALIASING = 3,
        OT_SCROLLING = 5,
        OT_LANGUAGE = 6,
        OT_TUTORIAL = 7,
    };
    enum SandboxTag
    {
        ST_SCENE = 0,
        ST_BUILDING = 1,
        ST_TIME = 2,
        ST_CASH = 3,
        ST_FAMILY = 4,
        ST_LABOUR = 5,
        ST_DIFFICULTY = 6,
    };

    MainMenuActivity(MainMenuHost& host, ProfileManager& profiles, GameDesignData& design, AppConfig& config,
                     const Language& language, const std::string& dataPath);
    ~MainMenuActivity() override;

    bool isWidgetOwned() const override { return false; }

    MainMenuHost& getHost() const { return mHost; }
    ProfileManager& getProfileManager() const { return mProfiles; }
    const Language& getLanguage() const { return mLanguage; }
    const AppConfig& getConfig() const { return mConfig; }

    /** Hides the current page (and its side bar) and shows the page (with
        "side_" + page, except for "menu"). */
    void showMenuPage(const std::string& page);
    const std::string& getCurrentPage() const { return mCurrentPage; }

    // The profile and the campaign.
    /// Takes the manager's active profile and rebuilds the entries that depend on it.
    void takeActiveProfile();
    Profile* getProfile() const { return mpProfile; }
    void rebuildCountries();
    const std::vector<MenuCountryEntry>& getCountries() const { return mCountries; }
    /// Selects the country, scrolls to the top and rebuilds the scenario entries.
    void selectCountry(const CountryInfo* country);
    const CountryInfo* getSelectedCountry() const { return mpSelectedCountry; }
    void rebuildScenarios();
    const std::vector<MenuScenarioEntry>& getScenarios() const { return mScenarios; }
    int getScrollOffset() const { return mScrollOffset; }
    /// Moves the list by the step, within 0 and the entry count - 3.
    void scroll(int step);
    const CountryInfo* findCountryOfScenario(int scenarioId) const;
    /// The scenario's index among the selected country's entries, or -1.
    int findScenarioIndex(int scenarioId) const;

    /** After the menu is entered: the active profile's entries, the
        result of play and, after a completed story scenario, the list
        scrolled to it. */
    void refreshOnEnter(const MenuResult* result);
    const MenuResult* getLastResult() const { return mHasResult ? &mLastResult : nullptr; }

    /** Takes a greeting's reply for the active profile: its key (written to
        the profile row), the medians as target scores, and its message as
        the hint. A reply to a greeting sent for another profile is dropped
        (logged). True when there is a message to show. */
    bool showGreeting(const HelloRequest& reply);
    const std::string& getHintTitle() const { return mHintTitle; }
    const std::string& getHintText() const { return mHintText; }

    /** Starts the story or custom scenario for the profile and plays the
        loading animation. Profiles that can't be written leave the menu as
        it is, and the player is told (tellProfilesInUse). */
    void startScenario(int scenarioId);
    /** "Continue": plays the loading animation once the recent scenario's
        save can be read; profiles another program holds keep the player in
        the menu, told so (tellProfilesInUse), and the save as it is. */
    void continueRecent();
    /** Profiles that could not be read or written: logged, and the player
        reads why in the dialog, with the database's file; nothing was
        changed and the player may try again. */
    void tellProfilesInUse(const QOR::Exception& error);

    // Profiles.
    void rebuildProfileSlots();
    /// Five slots: the stored profiles in the manager's order, then empty ones.
    const std::vector<Profile*>& getProfileSlots() const { return mProfileSlots; }
    /** Makes the slot's profile active, a new one named so for an empty
        slot; the badge and greeting follow. Profiles that can't be written
        leave the menu on the page it shows, the player told. */
    void chooseProfile(int slot, const std::string& newName);
    /** Deletes the slot's profile. When it was the active one the menu has
        none, and the profiles page's side bar, when it shows, is drawn
        again (it then leaves the game); another profile's delete keeps the
        active one active. Profiles that can't be written keep the profile
        and the menu as they were, the player told. */
    void deleteProfile(int slot);
    /// A name the profile edit must shorten: more than kMaxProfileNameChars characters (not bytes).
    static bool isProfileNameTooLong(const std::string& name);

    /** The manual of the configured language, "docs/Manual_<code>.html",
        with the code taken from the list of loaded languages (the
        configured one when it is loaded, else the first); empty when no
        language is loaded. */
    static std::string manualPath(const std::string& configured, const std::vector<std::string>& loaded);

    // The sandbox.
    /// Reads the sandbox file once; the choices start from the first of each list.
    void openSandbox();
    /// One step of a sandbox setting (the tags of SandboxTag), up or down.
    void stepSandbox(int tag, bool down);
    const SandboxLists& getSandboxLists() const { return mSandbox; }
    const CustomScenarioParams& getCustomParams() const { return mCustom; }
    const SandboxChoice& getScene() const;
    const SandboxChoice& getBuilding() const;
    bool isSceneLocked() const;
    bool isBuildingLocked() const;
    /// Copies the choices into the profile and starts the custom scenario.
    void startSandbox();

    // The options.
    /// Reads the settings into the page's choices.
    void openOptions();
    /// One step of a setting (the tags of OptionTag), up or down; the volume is heard at once.
    void stepOption(int tag, bool down);
    const MenuOptions& getOptions() const { return mOptions; }
    void setOptionsAccepted(bool accepted) { mOptionsAccepted = accepted; }
    bool isOptionsAccepted() const { return mOptionsAccepted; }
    /** The page closes: accepted choices are written and saved; the volume
        and mouse speed then follow the settings, undoing live changes that
        were not accepted. */
    void closeOptions();

private:
    MainMenuHost& mHost;
    ProfileManager& mProfiles;
    GameDesignData& mDesign;
    AppConfig& mConfig;
    const Language& mLanguage;
    std::string mDataPath; ///< the data folder, with its trailing separator

    std::string mCurrentPage;                 ///< the page shown, or empty
    Profile* mpProfile = nullptr;             ///< the active profile, or null
    std::vector<MenuCountryEntry> mCountries; ///< one per country
    const CountryInfo* mpSelectedCountry = nullptr;
    std::vector<MenuScenarioEntry> mScenarios; ///< of the selected country
    int mScrollOffset = 0;                     ///< first scenario entry shown
    std::vector<Profile*> mProfileSlots;       ///< kProfileSlots, null for empty ones
    MenuResult mLastResult;
    bool mHasResult = false;
    std::string mHintTitle;
    std::string mHintText;

    SandboxLists mSandbox;
    bool mSandboxLoaded = false;
    std::size_t mSceneIndex = 0;
    std::size_t mBuildingIndex = 0;
    std::size_t mCashIndex = 0;
    CustomScenarioParams mCustom;

    MenuOptions mOptions;
    bool mOptionsAccepted = false;
};

} // namespace Game
