/*
 * Builds display texts from numbers and language keys through one shared language pointer, which
 * setLanguage installs and this code only borrows. Plain lookups go through lookUp, which yields
 * an empty text while no language is set. setTranslatedText and translateWithValues read the
 * language directly and assert that it is there, so setLanguage has to come before them. The rank
 * and food helpers compose a key and then take one of these routes.
 */
#include "gui/TextUtils.h"

#include "game/core/Language.h"
#include "game/design/DesignRecords.h"
#include "game/design/GameEnums.h"
#include "gui/Element.h"
#include "qor/QorAssert.h"

#include <cstdlib>

namespace TextUtils
{

namespace
{
const Game::Language* gLanguage = nullptr;

const std::string& lookUp(const std::string& key)
{
    // The function returns a reference, so the fallback has to outlive the call.
    static const std::string kEmpty;
    return gLanguage ? translate(*gLanguage, key) : kEmpty;
}
}

void setLanguage(const Game::Language* language)
{
    gLanguage = language;
}

const std::string& translate(const std::string& key)
{
    return lookUp(key);
}
const Game::Language* getLanguage()
{
    return gLanguage;
}

std::string formatSigned(int n)
{
    return n > 0 ? "+" + std::to_string(n) : std::to_string(n);
}

// Works from the last digit to the front: 123456 has become " 456" after three steps and " 123
// 456" after six.
std::string formatThousands(int n)
{
    const std::string digits = std::to_string(n);
    std::string result;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
    {
        result.insert(result.begin(), *it);
        if (++count % 3 == 0)
            result.insert(result.begin(), ' ');
    }
    return result;
}

std::string formatThousandsInText(int n)
{
    // Grouped by its digits alone: the minus sign stands before them.
    const long long value = n;
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string result = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i)
    {
        // Counts the digits still to come: in 1234 three are left at i = 1, which puts the blank
        // before the 2.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += ' ';
        result += digits[i];
    }
    return result;
}

const std::string& translateSigned(const std::string& prefix, int n)
{
    if (n > 0)
        return lookUp(prefix + std::to_string(n) + "plus");
    // The magnitude of the most negative int does not fit an int.
    return lookUp(prefix + std::to_string(-static_cast<long long>(n)));
}

int rankBucket(int id)
{
    QOR_ASSERT(id != 0);
    if (id < 0 || id <= 2)
        return id;
    if (id <= 4)
        return 2;
    // Integer division drops the remainder, so 17 gives 17 / 5 * 5 = 15.
    if (id < 30)
        return id / 5 * 5;
    return 30;
}

const std::string& getRankName(int id)
{
    return lookUp("ranks/" + std::to_string(rankBucket(id)));
}

void setTranslatedText(VelGui::Element* element, const std::string& key)
{
    QOR_ASSERT(gLanguage != NULL);
    VelGui::toTextElement(element)->setText(gLanguage->get(key));
}

std::string fillPlaceholders(std::string text, const PlaceholderMap& values)
{
    // Entries run in key order over the text as changed so far, so a "$VAL" inside the text put in
    // for "$MOD" is filled too.
    for (const auto& entry : values)
    {
        // An empty name would be found at position 0 and put its value in front of the text.
        if (entry.first.empty())
            continue;
        const std::size_t at = text.find(entry.first);
        if (at != std::string::npos)
            text.replace(at, entry.first.size(), entry.second);
    }
    return text;
}

std::string translateWithValues(const std::string& key, const PlaceholderMap& values)
{
    QOR_ASSERT(gLanguage != NULL);
    return fillPlaceholders(gLanguage->get(key), values);
}

std::string getFoodEffectText(const Game::FoodTypeInfo* info)
{
    QOR_ASSERT(info);
    using Game::FE_NONE;
    QOR_ASSERT(info->effect != FE_NONE);
    PlaceholderMap values;
    values["$VAL"] = formatSigned(info->effectParam);
    if (info->effect == Game::FE_MODIFIER)
    {
        values["$MOD"] = lookUp("character/" + GameEnums::characterAttributeTypeName(info->traitModifier));
        return translateWithValues("food/effect/FE_MODIFIER", values);
    }
    return translateWithValues("food/effect/" + GameEnums::foodEffectTypeName(info->effect), values);
}

std::string getRankRequiredText(int n)
{
    PlaceholderMap values;
    values["$NUM"] = std::to_string(n);
    return translateWithValues("common/rank/required", values);
}

} // namespace TextUtils
