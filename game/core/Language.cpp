#include "game/core/Language.h"

#include "qor/QorAssert.h"
#include "qor/QorException.h"
#include "qor/QorFile.h"
#include "qor/QorLog.h"
#include "qor/XmlTree.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

namespace Game
{

namespace
{
/// The language every missing text falls back to.
const char* const kFallbackLanguage = "EN-UK";
/// Key of the empty text that a missing key resolves to.
const char* const kBlankKey = "_blank";
/// Stands for a line break inside a text of the language file.
const char kLineBreakMark = '|';

const std::string& emptyText()
{
    static const std::string empty;
    return empty;
}

/// Writes a line to the log as it is, without channel or level.
void printRaw(const std::string& line)
{
    if (QOR::Log* log = QOR::Log::singlePtr())
        log->print(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

[[noreturn]] void failLoad(const std::string& path, const std::string& problem)
{
    QOR_THROW("Failed to load: " + path + " (" + problem + ")");
}
}

Translation::Translation(const std::string& langCode) : mLangCode(langCode) {}

void Translation::add(const std::string& key, const std::string& text)
{
    mTexts.push_back(text);
    mIndex[key] = mTexts.size() - 1;
}

const std::string& Translation::get(const std::string& key) const
{
    std::map<std::string, std::size_t>::const_iterator it = mIndex.find(key);
    if (it == mIndex.end())
    {
        it = mIndex.find(kBlankKey);
        if (it == mIndex.end())
            return emptyText();
    }
    return mTexts[it->second];
}

Language::Language() : mActiveTrans(NULL) {}

Language::~Language() = default;

void Language::load(const std::string& path, const std::string& langFilter)
{
    std::string text;
    std::string problem;
    pugi::xml_document document;
    if (!QOR::readWholeFile(path, text, problem) || !XmlTree::parse(document, text, problem))
    {
        printRaw(problem);
        failLoad(path, problem);
    }

    // The root holds the header first and the body of translation units second.
    const pugi::xml_node root = document.document_element();
    const pugi::xml_node header = XmlTree::firstElement(root);
    const pugi::xml_node body = header ? XmlTree::nextElement(header) : pugi::xml_node();
    if (!body)
        failLoad(path, "no body after the header");

    if (!langFilter.empty())
        addLanguage(langFilter);

    // A unit's first attribute is its key, a variant's first attribute its
    // language; the first unit with a key names every language of the file.
    bool firstUnit = true;
    for (pugi::xml_node unit = XmlTree::firstElement(body); unit; unit = XmlTree::nextElement(unit))
    {
        // A unit left open takes the next units in as its variants, whose
        // segments then hold elements: refused, the units are not lost.
        for (pugi::xml_node variant = XmlTree::firstElement(unit); variant; variant = XmlTree::nextElement(variant))
        {
            const pugi::xml_node segment = XmlTree::firstElement(variant);
            if (segment && XmlTree::firstElement(segment))
                failLoad(path, "a unit inside another at line " + std::to_string(XmlTree::lineOf(text, variant)));
        }
        const pugi::xml_attribute keyAttribute = unit.first_attribute();
        if (!keyAttribute)
            continue;
        const std::string key = keyAttribute.value();

        for (pugi::xml_node variant = XmlTree::firstElement(unit); variant; variant = XmlTree::nextElement(variant))
        {
            const pugi::xml_attribute codeAttribute = variant.first_attribute();
            if (!codeAttribute)
                continue;
            const std::string langCode = codeAttribute.value();
            if (!langFilter.empty() && langCode != langFilter)
                continue;
            if (firstUnit && langFilter.empty())
            {
                if (isAvailLang(langCode))
                    failLoad(path,
                             "language " + QOR::clipText(langCode) + " listed twice in unit " + QOR::clipText(key));
                addLanguage(langCode);
            }

            // A variant of a language that the first unit did not name is
            // not part of the file's languages.
            TranslationMap::iterator translation = mTranslations.find(langCode);
            if (translation == mTranslations.end())
                continue;

            const pugi::xml_node content = XmlTree::firstElement(variant).first_child();
            if (!content)
                continue;
            std::string value =
                content.type() == pugi::node_element ? std::string(content.name()) : XmlTree::condensedText(content);
            std::replace(value.begin(), value.end(), kLineBreakMark, '\n');
            translation->second.add(key, value);
        }
        firstUnit = false;
    }

    std::string loaded = "Translations loaded from " + path + ":";
    for (TranslationMap::iterator it = mTranslations.begin(); it != mTranslations.end(); ++it)
    {
        it->second.add(kBlankKey, "");
        loaded += " " + it->first;
    }
    QOR::logMessage("Language", loaded, QOR::LL_SYSTEM);
}

void Language::addLanguage(const std::string& langCode)
{
    QOR_ASSERT(!isAvailLang(langCode));
    mTranslations.insert(TranslationMap::value_type(langCode, Translation(langCode)));
}

bool Language::isAvailLang(const std::string& langCode) const
{
    return mTranslations.find(langCode) != mTranslations.end();
}

void Language::setLanguage(const std::string& langCode)
{
    TranslationMap::iterator it = mTranslations.find(langCode);
    if (it == mTranslations.end())
        QOR_THROW("Unknown language code: " + QOR::clipText(langCode));
    mActiveTrans = &it->second;
    const std::string code = it->first;
    QOR::logMessage("Language", "Active language: " + code, QOR::LL_SYSTEM);

    // A listener may leave the list while it is told; one that has left is
    // not told any more.
    const std::vector<LanguageListener*> listeners = mListeners;
    for (LanguageListener* listener : listeners)
    {
        if (std::find(mListeners.begin(), mListeners.end(), listener) != mListeners.end())
            listener->onLanguageChanged(code);
    }
}

const std::string& Language::get(const std::string& key) const
{
    QOR_ASSERT(mActiveTrans != NULL);
    const std::string& text = mActiveTrans->get(key);
    // The blank entry is empty on purpose: asked for by name, it is no missing text.
    if (!text.empty() || key == kBlankKey)
        return text;
    QOR::logMessage(QOR::classChannel<Language>(),
                    "Translation (" + mActiveTrans->getLangCode() + ") is missing entry for key: " + key,
                    QOR::LL_WARNING);
    return getTranslation(kFallbackLanguage, key);
}

const std::string& Language::getTranslation(const std::string& langCode, const std::string& key) const
{
    TranslationMap::const_iterator it = mTranslations.find(langCode);
    if (it == mTranslations.end())
        QOR_THROW("Missing language");
    return it->second.get(key);
}

std::string Language::getActiveLanguageName() const
{
    return mActiveTrans ? mActiveTrans->getLangCode() : std::string("N/A");
}

void Language::getLanguageCodes(std::vector<std::string>& codes) const
{
    for (TranslationMap::const_iterator it = mTranslations.begin(); it != mTranslations.end(); ++it)
        codes.push_back(it->first);
}

} // namespace Game

const std::string& translate(const Game::Language& language, const std::string& key)
{
    try
    {
        return language.get(key);
    }
    catch (const QOR::Exception&)
    {
        QOR::logMessage(QOR::classChannel<Game::Language>(),
                        std::string("Fallback language ") + Game::kFallbackLanguage +
                            " is not loaded; no text for key: " + key,
                        QOR::LL_WARNING);
        return Game::emptyText();
    }
}
