#pragma once

#include "game/core/ListenerManager.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace Game
{

/// Hears when the active language changes, to refresh fonts and texts.
class LanguageListener
{
public:
    virtual ~LanguageListener() = default;
    virtual void onLanguageChanged(const std::string& langCode) = 0;
};

/** The texts of one language, by key. A key added again points at the
    newer text, so the later entry of a file wins. */
class Translation
{
public:
    explicit Translation(const std::string& langCode);

    void add(const std::string& key, const std::string& text);

    /// The key's text; a missing key gives the text of "_blank" (empty).
    const std::string& get(const std::string& key) const;

    const std::string& getLangCode() const { return mLangCode; }

private:
    std::map<std::string, std::size_t> mIndex; ///< key to its text in mTexts
    std::vector<std::string> mTexts;           ///< texts in the order they were added
    std::string mLangCode;                     ///< language code, such as "EN-UK"
};

/** Every player-visible text of the program, by key, in every language of
    the language file. Owned by the application root, which loads the file
    once at start-up and then makes the configured language active; the
    options window may switch to another loaded language later. A key that
    the active language lacks falls back to "EN-UK". */
class Language : public ListenerManager<LanguageListener>
{
public:
    Language();
    virtual ~Language();
    Language(const Language&) = delete;
    Language& operator=(const Language&) = delete;

    /// Loads the language file; with a non-empty filter only that language.
    /// A file that is missing or not in the expected shape throws
    /// QOR::Exception naming the file.
    void load(const std::string& path, const std::string& langFilter);

    /// Adds an empty translation for a language that is not loaded yet.
    void addLanguage(const std::string& langCode);
    bool isAvailLang(const std::string& langCode) const;

    /// Makes a loaded language active and tells the listeners, in the order
    /// they registered; an unknown code throws QOR::Exception.
    void setLanguage(const std::string& langCode);

    /// The key's text in the active language, else in "EN-UK" after a
    /// warning; throws QOR::Exception when "EN-UK" is needed but not loaded.
    const std::string& get(const std::string& key) const;

    /// The key's text in the given language; throws QOR::Exception when the
    /// language is not loaded.
    const std::string& getTranslation(const std::string& langCode, const std::string& key) const;

    /// The active language code, or "N/A" before one is set.
    std::string getActiveLanguageName() const;

    /// Appends every loaded code, in code order.
    void getLanguageCodes(std::vector<std::string>& codes) const;

private:
    typedef std::map<std::string, Translation> TranslationMap;

    TranslationMap mTranslations; ///< every loaded language, by code
    Translation* mActiveTrans;    ///< the active language, or null before one is set
};

} // namespace Game

/** The text of a key in the language's active language, falling back to
    "EN-UK". Never throws: when "EN-UK" is needed but not loaded, a warning
    is logged and the text is empty. */
const std::string& translate(const Game::Language& language, const std::string& key);

/// The same lookup on the application's language texts; the one the rest
/// of the program uses. Defined beside the application root.
const std::string& translate(const std::string& key);
