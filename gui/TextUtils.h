#pragma once

#include <map>
#include <string>

namespace Game
{
class Language;
struct FoodTypeInfo;
}

namespace VelGui
{
class Element;
}

/** Numbers and language keys turned into the texts the player reads:
    signed numbers, numbers grouped by thousands, translations with their
    placeholders ("$CASH", "$VAL", ...) filled, rank names, food effects.
    The texts come from the language the application installs with
    setLanguage; without one every key reads as empty. */
namespace TextUtils
{

typedef std::map<std::string, std::string> PlaceholderMap;

/// The language every helper translates with; not owned. Main thread only.
void setLanguage(const Game::Language* language);
const Game::Language* getLanguage();

/// The key's text in the language set; empty without one.
const std::string& translate(const std::string& key);
/// "+5", "0", "-5".
std::string formatSigned(int n);
/// A blank before every completed group of three digits, counted from the right: 1234 "1 234", 150 " 150".
std::string formatThousands(int n);
/// A figure grouped as formatThousands groups it, for inside a sentence: no blank before its first digit (150
/// "150", -150 "-150", 120000 "120 000").
std::string formatThousandsInText(int n);
/// The text of prefix + |n| for n <= 0, of prefix + n + "plus" for n > 0.
const std::string& translateSigned(const std::string& prefix, int n);
/// The name of a rank; ids are grouped: 3 and 4 read as 2, 5..29 by fives, 30 and more as 30.
const std::string& getRankName(int id);
/// The id a rank name is looked up with.
int rankBucket(int id);
void setTranslatedText(VelGui::Element* element, const std::string& key);
/// The key's text with the first occurrence of each placeholder replaced, in the map's order.
std::string translateWithValues(const std::string& key, const PlaceholderMap& values);
/// The same over a text already looked up.
std::string fillPlaceholders(std::string text, const PlaceholderMap& values);
std::string getFoodEffectText(const Game::FoodTypeInfo* info);
std::string getRankRequiredText(int n);

} // namespace TextUtils
