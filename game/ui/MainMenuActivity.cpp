/*
 * Holds the main menu's state and rules: which page is up, which profile plays, what that profile
 * has unlocked, and the sandbox and options being edited. Windows, dialogs and the loading screen
 * are reached through the host. The active profile's rank and progress feed the country and
 * scenario lists, so these are rebuilt whenever the profile changes. Profile errors thrown while
 * choosing, deleting or starting are caught here and told in a dialog. The sandbox and options
 * must be opened before they are stepped; options are edited in a copy that reaches the
 * configuration at closing, if accepted.
 */
#include "game/ui/MainMenuActivity.h"

#include "game/core/AppConfig.h"
#include "game/core/Language.h"
#include "game/design/DesignRecords.h"
#include "game/design/DesignXml.h"
#include "game/design/GameDesignData.h"
#include "game/play/NetRequests.h"
#include "game/play/Profile.h"
#include "game/play/ProfileManager.h"
#include "game/ui/MainMenuHost.h"
#include "gui/OgTextBox.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"
#include "qor/XmlUtils.h"

#include <tinyxml.h>

#include <algorithm>
#include <climits>

namespace Game
{

namespace
{
// Also serves as a marker: SandboxLists::parse looks for it at the start of an error to see
// whether the path was already added.
const char* const kSandboxFailure = "Failed to load custom scenarios!";
const char* const kMenuPage = "menu";
const char* const kSidePrefix = "side_";
const char* const kManualPrefix = "docs/Manual_";
const char* const kManualSuffix = ".html";

// The sandbox's ranges.
const int kMinTime = 5;
const int kMaxTime = 20;
const int kMinFamily = 1;
const int kMaxFamily = 7;
const int kDifficulties = 3;

// The options' steps.
const int kPercentStep = 5;
const int kMaxPercent = 100;
const float kMouseFactorPerStep = 0.25f;

[[noreturn]] void failSandbox(const std::string& problem, const std::string& path)
{
    QOR_THROW(std::string(kSandboxFailure) + " " + path + ": " + problem);
}

/// The n-th (from 0) child element, or null.
const TiXmlElement* nthChild(const TiXmlElement* parent, int n)
{
    // A null parent gives null, so a document without a root needs no check of its own before the
    // lists are looked up.
    const TiXmlElement* child = parent ? parent->FirstChildElement() : nullptr;
    for (int i = 0; child && i < n; ++i)
        child = child->NextSiblingElement();
    return child;
}

// Keeps the file's order, which is the order the sandbox steps through. An empty list throws, so a
// returned list has at least one entry and index 0 is valid.
std::vector<SandboxChoice> readChoices(const TiXmlElement& list, const std::string& path)
{
    std::vector<SandboxChoice> choices;
    for (const TiXmlElement* item = list.FirstChildElement(); item; item = item->NextSiblingElement())
    {
        SandboxChoice choice;
        choice.name = DesignXml::requireAttribute(*item, "name", path);
        if (choice.name.empty())
            failSandbox("an empty \"name\" in " + DesignXml::describeElement(*item), path);
        choice.picture =
            DesignXml::requireInt(*item, "pic", DesignXml::requireAttribute(*item, "pic", path), path, 0, 99);
        choice.rank =
            DesignXml::requireInt(*item, "rank", DesignXml::requireAttribute(*item, "rank", path), path, 0, 1000);
        choices.push_back(choice);
    }
    if (choices.empty())
        failSandbox("the list " + DesignXml::describeElement(list) + " is empty", path);
    return choices;
}

/// Steps an index through a list of the size, wrapping at both ends.
std::size_t wrapStep(std::size_t index, std::size_t size, bool down)
{
    if (size == 0)
        return 0;
    if (down)
        return index == 0 ? size - 1 : index - 1;
    // With three entries, stepping up from 2 gives 0 and stepping down from 0 gives 2. An index
    // past the end also returns to 0 on a step up.
    return index + 1 >= size ? 0 : index + 1;
}

// Counts code points, not bytes: "é" takes two bytes in UTF-8 but counts as one.
std::size_t utf8Length(const std::string& text)
{
    std::vector<unsigned int> codes;
    if (VelGui::decodeUtf8(text, codes))
        return codes.size();
    // Not UTF-8 (an edit only ever holds UTF-8): every byte counts.
    return text.size();
}

}

const char* const MainMenuActivity::kGreetingTitle = "Hi!";
const float MainMenuActivity::kGreetingSeconds = 5.0f;
const char* const MainMenuActivity::kSandboxFile = "scripts/game/scenarios/custom_scenarios.xml";

SandboxLists SandboxLists::load(const std::string& path)
{
    std::string text;
    std::string problem;
    if (!QOR::readWholeFile(path, text, problem))
        failSandbox(problem, path);
    return parse(text, path);
}

// The lists are told apart by position, not by element name: first scenes, then houses, then cash.
// Either all three are returned filled or an exception leaves the caller with nothing.
SandboxLists SandboxLists::parse(const std::string& text, const std::string& path)
{
    TiXmlDocument document;
    std::string problem;
    if (!XmlUtils::parseText(document, text, problem))
    {
        QOR::logMessage(QOR::classChannel<MainMenuActivity>(), path + ": " + problem, QOR::LL_WARNING);
        failSandbox(problem, path);
    }
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* scenes = nthChild(root, 0);
    const TiXmlElement* buildings = nthChild(root, 1);
    const TiXmlElement* cash = nthChild(root, 2);
    if (!scenes || !buildings || !cash)
        failSandbox("the root needs three lists: scenes, houses and cash", path);
    SandboxLists lists;
    try
    {
        lists.scenes = readChoices(*scenes, path);
        lists.buildings = readChoices(*buildings, path);
        for (const TiXmlElement* amount = cash->FirstChildElement(); amount; amount = amount->NextSiblingElement())
        {
            // GetText gives null for an element without text; the empty string lets requireInt
            // deal with it like any other value.
            const char* value = amount->GetText();
            lists.cash.push_back(DesignXml::requireInt(*amount, "text", value ? value : "", path, 0, INT_MAX / 2));
        }
    }
    catch (const QOR::Exception& error)
    {
        const std::string what = error.what();
        // Errors from failSandbox already carry the prefix and path and go on unchanged. Those
        // from the attribute readers are wrapped below, so every failure reads the same and none
        // is prefixed twice.
        if (what.compare(0, std::string(kSandboxFailure).size(), kSandboxFailure) == 0)
            throw;
        failSandbox(what, path);
    }
    if (lists.cash.empty())
        failSandbox("the list " + DesignXml::describeElement(*cash) + " is empty", path);
    return lists;
}

// The slots start as kProfileSlots nulls, so a slot number can be looked up even before
// rebuildProfileSlots has run.
MainMenuActivity::MainMenuActivity(MainMenuHost& host, ProfileManager& profiles, GameDesignData& design,
                                   AppConfig& config, const Language& language, const std::string& dataPath)
    : mHost(host)
    , mProfiles(profiles)
    , mDesign(design)
    , mConfig(config)
    , mLanguage(language)
    , mDataPath(dataPath)
    , mProfileSlots(kProfileSlots, nullptr)
{
}

MainMenuActivity::~MainMenuActivity() = default;

// Every page but "menu" has a side bar named after it. Going from "profiles" to "menu" hides
// "profiles" and "side_profiles", then shows "menu" alone. An empty current page means nothing is
// up yet.
void MainMenuActivity::showMenuPage(const std::string& page)
{
    if (!mCurrentPage.empty())
    {
        mHost.hideWidget(mCurrentPage);
        if (mCurrentPage != kMenuPage)
            mHost.hideWidget(kSidePrefix + mCurrentPage);
    }
    mHost.showWidget(page);
    if (page != kMenuPage)
        mHost.showWidget(kSidePrefix + page);
    mCurrentPage = page;
}

// Without an active profile the lists stay as they were; mpProfile is null from then on.
void MainMenuActivity::takeActiveProfile()
{
    mpProfile = mProfiles.getActiveProfile();
    if (!mpProfile)
        return;
    rebuildCountries();
    // rebuildScenarios asserts a selected country, and none is selected until the player or a
    // result picks one.
    if (mpSelectedCountry)
        rebuildScenarios();
}

// Counts each country's playable scenarios for its button. It needs mpProfile set first; without
// one the rank is 0 and nothing counts as completed.
void MainMenuActivity::rebuildCountries()
{
    mCountries.clear();
    const int rank = mpProfile ? mpProfile->getRank() : 0;
    for (const std::unique_ptr<CountryInfo>& country : mDesign.getCountries())
    {
        if (static_cast<int>(mCountries.size()) == kCountries)
            break;
        MenuCountryEntry entry;
        entry.country = country.get();
        for (const ScenarioInfo* scenario : country->scenarios)
        {
            if (!scenario->available)
                continue;
            const ScenarioProgress* progress = mpProfile ? mpProfile->findProgress(scenario->id) : nullptr;
            // Completed scenarios count and the walk goes on; the first uncompleted one ends it,
            // counting only if the rank suffices. With three done and a fourth needing rank 2, a
            // player of rank 2 gets 4 and one of rank 1 gets 3.
            if (progress && progress->mCompleted)
            {
                ++entry.unlocked;
                continue;
            }
            if (rank >= scenario->rank)
                ++entry.unlocked;
            break;
        }
        entry.available = country->hasAvailableScenario() && entry.unlocked > 0;
        mCountries.push_back(entry);
    }
}

// The country must not be null. The offset goes back to the top because the old one belonged to
// another list.
void MainMenuActivity::selectCountry(const CountryInfo* country)
{
    mpSelectedCountry = country;
    mScrollOffset = 0;
    rebuildScenarios();
}

// Unlike the country's count, this keeps unavailable scenarios in the list, so the entries match
// the country's own order.
void MainMenuActivity::rebuildScenarios()
{
    QOR_ASSERT(mpSelectedCountry);
    mScenarios.clear();
    const int rank = mpProfile ? mpProfile->getRank() : 0;
    const ScenarioProgress* previous = nullptr;
    for (ScenarioInfo* scenario : mpSelectedCountry->scenarios)
    {
        MenuScenarioEntry entry;
        entry.scenario = scenario;
        entry.progress = mpProfile ? mpProfile->findProgress(scenario->id) : nullptr;
        entry.rankLocked = rank < scenario->rank;
        // The list is empty only for the first scenario, which needs no predecessor. Later ones
        // need the entry directly before them completed; one never played has no progress and so
        // keeps the next locked. A rank too low makes this false as well.
        entry.previousDone = !entry.rankLocked && (mScenarios.empty() || (previous && previous->mCompleted));
        entry.unlocked = scenario->available && entry.previousDone;
        // Moved on after the tests, so the next round sees this scenario as its predecessor.
        previous = entry.progress;
        mScenarios.push_back(entry);
    }
}

void MainMenuActivity::scroll(int step)
{
    // The last offset that still fills the view; it is 0 when all scenarios fit, so scrolling then
    // does nothing.
    const int last = std::max(0, static_cast<int>(mScenarios.size()) - kVisibleScenarios);
    mScrollOffset = std::min(std::max(mScrollOffset + step, 0), last);
}

const CountryInfo* MainMenuActivity::findCountryOfScenario(int scenarioId) const
{
    for (const std::unique_ptr<CountryInfo>& country : mDesign.getCountries())
        for (const ScenarioInfo* scenario : country->scenarios)
            if (scenario->id == scenarioId)
                return country.get();
    return nullptr;
}

// The index is into the selected country's list as last rebuilt; -1 means the scenario is not in
// that country.
int MainMenuActivity::findScenarioIndex(int scenarioId) const
{
    QOR_ASSERT(mpSelectedCountry);
    for (std::size_t i = 0; i < mScenarios.size(); ++i)
        if (mScenarios[i].scenario->id == scenarioId)
            return static_cast<int>(i);
    return -1;
}

// Brings the menu up to date when it is entered. The result is null when no scenario was just
// played; otherwise it is copied, and its scenario is scrolled into view if its main goal was met.
void MainMenuActivity::refreshOnEnter(const MenuResult* result)
{
    takeActiveProfile();
    mHasResult = result != nullptr;
    if (result)
        mLastResult = *result;
    // Custom scenarios have the ids from this bound up and no place in a country's list, so there
    // is nothing to select or scroll to.
    if (!result || result->scenarioId >= ProfileManager::kFirstCustomScenarioId)
        return;
    // A country chosen earlier is kept, even if the result belongs to another; the index search
    // below then fails and the list starts at the top.
    if (!mpSelectedCountry)
    {
        const CountryInfo* country = findCountryOfScenario(result->scenarioId);
        if (!country)
        {
            // A scenario the design data has no country for: the menu opens as it would without a result.
            QOR::logMessage(QOR::classChannel<MainMenuActivity>(),
                            "Scenario " + std::to_string(result->scenarioId) + " is in no country", QOR::LL_WARNING);
            return;
        }
        selectCountry(country);
    }
    if (!result->primaryCompleted)
        return;
    const int index = findScenarioIndex(result->scenarioId);
    if (index < 0)
    {
        QOR::logMessage(QOR::classChannel<MainMenuActivity>(),
                        "Failed to find scenario slot to " + std::to_string(result->scenarioId), QOR::LL_WARNING);
        mScrollOffset = 0;
        return;
    }
    const int last = static_cast<int>(mScenarios.size()) - kVisibleScenarios;
    // Puts the played scenario first in view unless that would scroll past the end. If 4 of 10
    // were visible, index 8 would give offset 6. The outer maximum catches a negative last offset
    // when the list is shorter than the view.
    mScrollOffset = std::max(0, std::min(index, last));
}

// Takes over what the reply brings and returns true only if there is a message to show as a hint.
// The request must be finished and not failed.
bool MainMenuActivity::showGreeting(const HelloRequest& reply)
{
    QOR_ASSERT(reply.isFinished() && !reply.isFailed());
    // The player can switch or delete the profile while the request runs, and the key must not
    // land in another profile.
    if (!mpProfile || reply.getProfileId() != mpProfile->getId())
    {
        QOR::logMessage(QOR::classChannel<MainMenuActivity>(),
                        "A greeting's reply for profile " + std::to_string(reply.getProfileId()) +
                            " came after another profile was chosen; dropped",
                        QOR::LL_REPORT);
        return false;
    }
    if (!reply.getKey().empty())
    {
        // Set in memory before the write, so a failed write loses nothing for this session.
        mpProfile->setLiveKey(reply.getKey());
        try
        {
            mpProfile->writeProfileRow();
        }
        catch (const QOR::Exception& e)
        {
            // Nothing the player did: the key stays with the profile and goes with its next written row.
            QOR::logMessage(QOR::classChannel<MainMenuActivity>(),
                            "The online key waits for the profile's next write: " + mProfiles.nameFile(e.what()),
                            QOR::LL_WARNING);
        }
    }
    // Pairs of scenario id and median score. They go into the shared design data, so they hold for
    // every profile; ids without a scenario are passed over.
    for (const std::pair<const int, int>& median : reply.getMedians())
        for (const std::unique_ptr<ScenarioInfo>& scenario : mDesign.getScenarios())
            if (scenario->id == median.first)
                scenario->targetScore = median.second;
    // No hint to show, but the key and the scores above have been applied.
    if (reply.getMessage().empty())
        return false;
    mHintTitle = kGreetingTitle;
    mHintText = reply.getMessage();
    return true;
}

// The loading screen comes only after the profile took the start; if that throws, the player stays
// in the menu with the dialog.
void MainMenuActivity::startScenario(int scenarioId)
{
    QOR_ASSERT(mpProfile);
    try
    {
        mpProfile->startScenario(scenarioId);
    }
    catch (const QOR::Exception& e)
    {
        tellProfilesInUse(e);
        return;
    }
    mHost.showLoading();
}

void MainMenuActivity::continueRecent()
{
    QOR_ASSERT(mpProfile);
    const ScenarioProgress* progress = mpProfile->findProgress(mpProfile->getRecentScenarioId());
    if (progress && progress->mHasSave)
    {
        // Play is set up from a save it can read: a database another program holds is no damaged save.
        try
        {
            // The text read is thrown away: the read is a trial, made so that a failure shows here
            // in the menu and not once loading has begun. Without a save the trial is skipped.
            std::string savedFarm;
            mpProfile->readRecentSave(savedFarm);
        }
        catch (const QOR::Exception& e)
        {
            tellProfilesInUse(e);
            return;
        }
    }
    mHost.showLoading();
}

// The same text goes to the log and, in place of $ERROR, into the translated message.
void MainMenuActivity::tellProfilesInUse(const QOR::Exception& error)
{
    const std::string said = mProfiles.nameFile(error.what());
    QOR::logMessage(QOR::classChannel<MainMenuActivity>(), "The profiles can't be used: " + said, QOR::LL_WARNING);
    mHost.openDialog(MainMenuHost::DM_OK,
                     TextUtils::fillPlaceholders(translate(mLanguage, ProfileManager::kInUseKey), {{"$ERROR", said}}),
                     nullptr);
}

void MainMenuActivity::rebuildProfileSlots()
{
    // Refilled from nulls, so no pointer to a deleted profile stays behind; profiles beyond the
    // last slot are not shown.
    mProfileSlots.assign(kProfileSlots, nullptr);
    const std::vector<std::unique_ptr<Profile>>& profiles = mProfiles.getProfiles();
    for (std::size_t i = 0; i < profiles.size() && i < mProfileSlots.size(); ++i)
        mProfileSlots[i] = profiles[i].get();
}

// Slots are numbered from 1. The new name is used only when the slot is empty, where it creates a
// profile; otherwise the slot's own profile is chosen.
void MainMenuActivity::chooseProfile(int slot, const std::string& newName)
{
    QOR_ASSERT(slot >= 1 && slot <= kProfileSlots);
    Profile* profile = mProfileSlots[slot - 1];
    try
    {
        if (!profile)
        {
            profile = mProfiles.createProfile(newName);
            // Kept before activating: if that throws, the next try finds the new profile in the
            // slot and does not create a second one.
            mProfileSlots[slot - 1] = profile;
        }
        mProfiles.setActiveProfile(profile);
    }
    catch (const QOR::Exception& e)
    {
        tellProfilesInUse(e);
        return;
    }
    // Must come before the rebuilds, which read rank and progress through mpProfile.
    mpProfile = mProfiles.getActiveProfile();
    mHost.selectProfile();
    rebuildCountries();
    if (mpSelectedCountry)
        rebuildScenarios();
    showMenuPage(kMenuPage);
}

void MainMenuActivity::deleteProfile(int slot)
{
    QOR_ASSERT(slot >= 1 && slot <= kProfileSlots);
    Profile* profile = mProfileSlots[slot - 1];
    if (!profile)
        return;
    // Compared before the delete, so the pointer is not needed afterwards.
    const bool wasActive = profile == mpProfile;
    try
    {
        mProfiles.deleteProfile(profile);
    }
    catch (const QOR::Exception& e)
    {
        // Nothing was deleted: the profile and the active one stay as they were.
        tellProfilesInUse(e);
        return;
    }
    // Cleared before the check below, which would otherwise activate the deleted profile again.
    if (wasActive)
        mpProfile = nullptr;
    // A delete leaves the manager without an active profile: the one the menu plays on stays active.
    if (mpProfile)
    {
        try
        {
            mProfiles.setActiveProfile(mpProfile);
        }
        catch (const QOR::Exception& e)
        {
            // Its records are read already: it stays active, and its row is written when the profiles let go.
            mProfiles.setActiveProfile(mpProfile, ProfileManager::RW_LATER);
            tellProfilesInUse(e);
        }
    }
    // The remaining profiles close up, so a slot number can mean another profile after a delete.
    rebuildProfileSlots();
    // Without a profile the side bar no longer goes back to the menu: it leaves the game, and says so.
    if (wasActive && mCurrentPage == "profiles")
        mHost.showWidget("side_profiles");
}

// A name of exactly the maximum length still passes.
bool MainMenuActivity::isProfileNameTooLong(const std::string& name)
{
    return utf8Length(name) > static_cast<std::size_t>(kMaxProfileNameChars);
}

// With "en" and "de" loaded, a configured "de" gives "docs/Manual_de.html" and an unknown code
// falls back to the first, "docs/Manual_en.html". With no language loaded the path is empty.
std::string MainMenuActivity::manualPath(const std::string& configured, const std::vector<std::string>& loaded)
{
    if (loaded.empty())
        return std::string();
    // The file name is built only from a code the game loaded itself, never from the settings' text.
    const auto found = std::find(loaded.begin(), loaded.end(), configured);
    const std::string& code = found != loaded.end() ? *found : loaded.front();
    return kManualPrefix + code + kManualSuffix;
}

// Reads the lists once and starts each opening at their first entries; the other settings keep
// their last values. A failed load throws with the flag still false, so the next opening tries
// again.
void MainMenuActivity::openSandbox()
{
    if (!mSandboxLoaded)
    {
        mSandbox = SandboxLists::load(mDataPath + kSandboxFile);
        mSandboxLoaded = true;
    }
    mSceneIndex = 0;
    mBuildingIndex = 0;
    mCashIndex = 0;
    mCustom.sceneName = mSandbox.scenes[0].name;
    mCustom.houseName = mSandbox.buildings[0].name;
    mCustom.cash = mSandbox.cash[0];
}

// Changes one setting and keeps mCustom in step with the indices, since mCustom is what
// startSandbox hands to the profile.
void MainMenuActivity::stepSandbox(int tag, bool down)
{
    switch (tag)
    {
    case ST_SCENE:
        mSceneIndex = wrapStep(mSceneIndex, mSandbox.scenes.size(), down);
        mCustom.sceneName = getScene().name;
        break;
    case ST_BUILDING:
        mBuildingIndex = wrapStep(mBuildingIndex, mSandbox.buildings.size(), down);
        mCustom.houseName = getBuilding().name;
        break;
    case ST_CASH:
        mCashIndex = wrapStep(mCashIndex, mSandbox.cash.size(), down);
        mCustom.cash = mSandbox.cash[mCashIndex];
        break;
    case ST_TIME:
        // Wraps upwards only: a step up from 20 gives 5, while a step down at 5 stays at 5. The
        // family size below works the same way.
        mCustom.time = down ? std::max(mCustom.time - 1, kMinTime) : mCustom.time + 1;
        if (mCustom.time > kMaxTime)
            mCustom.time = kMinTime;
        break;
    case ST_FAMILY:
        mCustom.family = down ? std::max(mCustom.family - 1, kMinFamily) : mCustom.family + 1;
        if (mCustom.family > kMaxFamily)
            mCustom.family = kMinFamily;
        break;
    case ST_LABOUR:
        // A switch with two states, so the direction makes no difference.
        mCustom.labour = !mCustom.labour;
        break;
    case ST_DIFFICULTY:
        // Adding 2 before the remainder keeps the sum from going negative: down from 0 gives (0 +
        // 2) % 3 = 2.
        mCustom.diff = down ? (mCustom.diff + kDifficulties - 1) % kDifficulties : (mCustom.diff + 1) % kDifficulties;
        break;
    default:
        break;
    }
}

const SandboxChoice& MainMenuActivity::getScene() const
{
    QOR_ASSERT(mSceneIndex < mSandbox.scenes.size());
    return mSandbox.scenes[mSceneIndex];
}

const SandboxChoice& MainMenuActivity::getBuilding() const
{
    QOR_ASSERT(mBuildingIndex < mSandbox.buildings.size());
    return mSandbox.buildings[mBuildingIndex];
}

// A rank equal to the scene's is enough, and without a profile nothing counts as locked. The same
// holds for buildings.
bool MainMenuActivity::isSceneLocked() const
{
    return mpProfile && mpProfile->getRank() < getScene().rank;
}

bool MainMenuActivity::isBuildingLocked() const
{
    return mpProfile && mpProfile->getRank() < getBuilding().rank;
}

void MainMenuActivity::startSandbox()
{
    QOR_ASSERT(mpProfile);
    // Stored in the profile first, so the settings are in place when the custom scenario starts.
    mpProfile->setCustomParams(mCustom);
    startScenario(ProfileManager::kCustomScenarioId);
}

// Fills a fresh copy from the configuration and what the host offers, and finds the current
// value's index in each list.
void MainMenuActivity::openOptions()
{
    MenuOptions options;
    options.resolutions = mHost.getVideoModes();
    // std::unique drops only neighbouring duplicates, so the modes must be sorted first, by width
    // and then height.
    std::sort(options.resolutions.begin(), options.resolutions.end());
    options.resolutions.erase(std::unique(options.resolutions.begin(), options.resolutions.end()),
                              options.resolutions.end());
    const std::pair<int, int> current(mConfig.getScreenWidth(), mConfig.getScreenHeight());
    auto mode = std::find(options.resolutions.begin(), options.resolutions.end(), current);
    // A current size the host doesn't offer is added at the end, so the index always points at the
    // real setting. The iterator is taken anew because inserting may move the list.
    if (mode == options.resolutions.end())
        mode = options.resolutions.insert(options.resolutions.end(), current);
    options.resolution = static_cast<std::size_t>(mode - options.resolutions.begin());

    options.antiAliasing = mHost.getAntiAliasingLevels();
    // Keeps the list from being empty, so index 0 is valid; a configured level that isn't offered
    // also falls back to index 0.
    if (options.antiAliasing.empty())
        options.antiAliasing.push_back(0);
    const auto level = std::find(options.antiAliasing.begin(), options.antiAliasing.end(), mConfig.getFsaa());
    options.antiAliasingIndex =
        level == options.antiAliasing.end() ? 0 : static_cast<std::size_t>(level - options.antiAliasing.begin());

    mLanguage.getLanguageCodes(options.languages);
    const auto language = std::find(options.languages.begin(), options.languages.end(), mConfig.getLanguage());
    options.language =
        language == options.languages.end() ? 0 : static_cast<std::size_t>(language - options.languages.begin());

    options.fullscreen = mConfig.isFullscreen();
    options.volume = mConfig.getVolume();
    options.scrolling = mConfig.getScrolling();
    options.mouse = mConfig.getMouse();
    options.tutorial = mConfig.isTutorial();
    // Replaces the whole copy, so steps from an earlier visit that was not accepted are gone.
    mOptions = options;
    mOptionsAccepted = false;
}

void MainMenuActivity::stepOption(int tag, bool down)
{
    MenuOptions& o = mOptions;
    // Records that the option was touched, not that it differs: switching fullscreen on and off
    // again still asks for a restart.
    o.changed.insert(tag);
    switch (tag)
    {
    case OT_RESOLUTION:
        o.resolution = wrapStep(o.resolution, o.resolutions.size(), down);
        break;
    case OT_FULLSCREEN:
        o.fullscreen = !o.fullscreen;
        break;
    case OT_VOLUME:
        // Percentages stop at the ends and don't wrap: 98 goes to 100 and stays there.
        o.volume = down ? std::max(o.volume - kPercentStep, 0) : std::min(o.volume + kPercentStep, kMaxPercent);
        // Heard at once while the player chooses; closeOptions sets the configured volume again if
        // the change isn't accepted.
        mHost.setVolume(o.volume);
        break;
    case OT_ANTI_ALIASING:
        o.antiAliasingIndex = wrapStep(o.antiAliasingIndex, o.antiAliasing.size(), down);
        break;
    case OT_SCROLLING:
        o.scrolling =
            down ? std::max(o.scrolling - kPercentStep, 0) : std::min(o.scrolling + kPercentStep, kMaxPercent);
        break;
    case OT_LANGUAGE:
        o.language = wrapStep(o.language, o.languages.size(), down);
        break;
    case OT_TUTORIAL:
        o.tutorial = !o.tutorial;
        break;
    default:
        break;
    }
    const int needRestart[] = {OT_RESOLUTION, OT_FULLSCREEN, OT_ANTI_ALIASING, OT_LANGUAGE};
    for (const int changed : needRestart)
        if (o.changed.count(changed))
            o.restart = true;
}

// Must run however the options are left, since it also takes back the volume tried out while
// stepping.
void MainMenuActivity::closeOptions()
{
    if (mOptionsAccepted)
    {
        const MenuOptions& o = mOptions;
        // An empty list fails this test even at index 0, and the configured value then stays. The
        // other lists are guarded the same way.
        if (o.resolution < o.resolutions.size())
        {
            mConfig.setScreenWidth(o.resolutions[o.resolution].first);
            mConfig.setScreenHeight(o.resolutions[o.resolution].second);
        }
        mConfig.setFullscreen(o.fullscreen);
        if (o.antiAliasingIndex < o.antiAliasing.size())
            mConfig.setFsaa(o.antiAliasing[o.antiAliasingIndex]);
        mConfig.setVolume(o.volume);
        mConfig.setScrolling(o.scrolling);
        mConfig.setMouse(o.mouse);
        mConfig.setTutorial(o.tutorial);
        if (o.language < o.languages.size())
            mConfig.setLanguage(o.languages[o.language]);
        mConfig.save();
    }
    // Done in both cases: after accepting, the configuration holds the new values; otherwise it
    // still holds the old ones.
    mHost.setVolume(mConfig.getVolume());
    // A mouse setting of 4 gives the factor 1.0.
    mHost.setMouseFactor(static_cast<float>(mConfig.getMouse()) * kMouseFactorPerStep);
    // Cleared so that the next closing needs an acceptance of its own.
    mOptionsAccepted = false;
}

} // namespace Game
