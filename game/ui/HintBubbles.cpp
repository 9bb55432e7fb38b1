/*
 * Fills the hint bubbles' layout elements from the provider being shown. onCreate looks the
 * elements up by name and stores the pointers, so it must run before fill or refresh, which reach
 * the provider through getHint. The tile-content, animal and worker bubbles inherit one binding
 * and differ in refresh, which sets text and icons, then the progress group, and last fits the
 * height to what is visible. Sizes are worked out from the stored layout sizes, so repeated draws
 * do not add up.
 */
#include "game/ui/HintBubbles.h"

#include "game/animal/AnimalTraits.h"
#include "game/entity/CharacterTraits.h"
#include "game/ui/HintProviders.h"
#include "game/ui/JobHint.h"
#include "gui/Element.h"
#include "gui/OgPane.h"
#include "gui/OgTextBox.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

#include <algorithm>

namespace Game
{

namespace
{
const std::vector<std::string> kQualityIcons = {"interface_icon_fsquality_1", "interface_icon_fsquality_2",
                                                "interface_icon_fsquality_3", "interface_icon_fsquality_4",
                                                "interface_icon_fsquality_5", "interface_icon_fsquality_6"};
const std::vector<std::string> kGradeIcons = {"interface_icon_animalgrade_3", "interface_icon_animalgrade_2",
                                              "interface_icon_animalgrade_1"};
const std::vector<std::string> kFatigueIcons = {"interface_icon_fatigue_3", "interface_icon_fatigue_2",
                                                "interface_icon_fatigue_1"};
const std::vector<std::string> kHungerIcons = {"interface_icon_hunger_3", "interface_icon_hunger_2",
                                               "interface_icon_hunger_1"};
const std::vector<std::string> kStarIcons = {"interface_icon_star_3", "interface_icon_star_2", "interface_icon_star_1"};

/// The fitness bubble's columns: their letter, the land kind they rate and its three level icons.
struct FitnessColumn
{
    // Part of the element names, as in con_fieldset_c1, and the key of the column in mColumns.
    char letter;
    int kind;
    // A picture name without its number; fill appends 1 to 3.
    const char* icon;
};
const FitnessColumn kFitnessColumns[] = {
    {'c', 2, "interface_icon_corral"},
    {'f', 1, "interface_icon_field"},
    {'o', 4, "interface_icon_orchard"},
    {'p', 3, "interface_icon_patch"},
};
const int kFitnessRows = 5;
// Must not exceed kFitnessRows, as fill takes this many pictures from the start of a column bound
// with that many.
const int kFitnessIcons = 3;

/// The room a bubble keeps under the lowest thing it shows, in layout units.
const float kBubbleBottomMargin = 12.0f;

/// How far under its parent's top the element's lowest edge lies (the parent hangs from its top).
float depthOf(const VelGui::Element* element)
{
    // The position is taken as the element's centre, with y negative going down, so half the
    // scaled height leads to the lower edge: at y -40, height 20 and scale 1 the depth is 40 + 10
    // = 50.
    return -element->getPosition().y + element->getSize().y * element->getPane()->getScale().y * 0.5f;
}
}

// ---------------------------------------------------------------- GameHintBubble

template <class Hint>
Hint& GameHintBubble::getHint() const
{
    // A null provider gives a null pointer here as well and fails the assertion. The template is
    // defined in this source file, so bubbles in other source files cannot instantiate it.
    Hint* p = dynamic_cast<Hint*>(mpProvider);
    QOR_ASSERT(p);
    return *p;
}

VelGui::Element* GameHintBubble::child(const std::string& name) const
{
    QOR_ASSERT(mpRootElement != NULL);
    VelGui::Element* element = mpRootElement->findChild(name, false, false);
    QOR_ASSERT(element);
    return element;
}

VelGui::Element* GameHintBubble::inLayer(const std::string& name) const
{
    QOR_ASSERT(mpRootElement != NULL);
    VelGui::Element* element = mpRootElement->findInLayer(name);
    QOR_ASSERT(element);
    return element;
}

void GameHintBubble::fitHeightTo(const std::vector<VelGui::Element*>& shown)
{
    QOR_ASSERT(mpRootElement != NULL);
    // Starting from 0, an empty list leaves just the bottom margin as height.
    float lowest = 0.0f;
    for (const VelGui::Element* element : shown)
        lowest = std::max(lowest, depthOf(element));
    // With the lowest edge at 50 the height becomes 62, but a layout 56 high holds it at 56. The
    // width stays the layout's.
    mpRootElement->setSize(Ogre::Vector2(mLayoutSize.x, std::min(mLayoutSize.y, lowest + kBubbleBottomMargin)));
}

// ---------------------------------------------------------------- TextHintBubble

void TextHintBubble::onCreate()
{
    mpText = VelGui::toTextElement(child("con_action_txt"));
    mpText->invalidate();
    // fill overwrites place and size, so the one-line values are kept as its base. Otherwise a
    // second long hint would grow from the size of the first.
    mTextPlace = mpText->getPosition();
    mTextSize = mpText->getSize();
}

void TextHintBubble::fill()
{
    mpText->setText(getHint<TextHint>().getText());
    // A long hint wraps: the text and the bubble grow downwards by the lines it takes beyond the first.
    const VelGui::OgTextBox* box = mpText->getTextBox();
    // A local copy, so wrapping it for measurement leaves the text box's own characters alone.
    std::vector<unsigned int> lines = box->getCodePoints();
    const float scale = mpText->getPane()->getScale().x;
    // The glyphs and the width limit both carry the x scale, so they are compared in the same
    // units. A hint that fits on one line gives 0 breaks and returns the bubble to its layout
    // size.
    const int breaks = VelGui::wrapText(lines, box->glyphMetrics(), scale, mTextSize.x * scale);
    const float grown =
        static_cast<float>(breaks) * static_cast<float>(box->getMetrics().lineHeight + box->getLineSpace());
    mpText->setSize(Ogre::Vector2(mTextSize.x, mTextSize.y + grown));
    // Moving the centre down by half the growth keeps the top edge still. At scale 1, two breaks
    // of 16 + 2 units grow the text by 36 and lower its centre by 18.
    mpText->setPosition(Ogre::Vector2(mTextPlace.x, mTextPlace.y - grown * 0.5f));
    mpRootElement->setSize(Ogre::Vector2(mLayoutSize.x, mLayoutSize.y + grown * mpText->getPane()->getScale().y));
}

// ---------------------------------------------------------------- EffectsHintBubble

void EffectsHintBubble::onCreate()
{
    for (int i = 0; i < 4; ++i)
        mpTexts[i] = VelGui::toTextElement(child("con_thought_txt" + std::to_string(i + 1)));
}

void EffectsHintBubble::fill()
{
    EffectsHint::EffectList effects;
    getHint<EffectsHint>().fillEffects(effects);
    std::string labels;
    std::string values;
    int sum = 0;
    for (size_t i = 0; i < effects.size(); ++i)
    {
        // Every effect counts in the sum, also those the bubble has no row for.
        sum += effects[i].second;
        if (i >= kRows)
            continue;
        labels += effects[i].first + "\n";
        // to_string writes the minus itself, so just the plus is added, and zero reads +0. Labels
        // and values both end in a line break, which keeps the two texts level row by row. Effects
        // of 10, -5 and 3 read +10, -5 and +3, with a sum of 8.
        values += (effects[i].second >= 0 ? "+" : "") + std::to_string(effects[i].second) + "\n";
    }
    // With nothing at work on his morale the bubble says so, rather than hold the sum alone.
    if (effects.empty())
        labels = TextUtils::translate("hint/morale/none");
    mpTexts[0]->setText(labels);
    mpTexts[1]->setText(values);
    // Index 2 is bound but not written, so that text stays as the layout has it.
    VelGui::setElementNumber(mpTexts[3], sum, true);
}

// ---------------------------------------------------------------- FitnessHintBubble

void FitnessHintBubble::onCreate()
{
    for (const FitnessColumn& column : kFitnessColumns)
        for (int row = 1; row <= kFitnessRows; ++row)
            mColumns[column.letter].push_back(VelGui::toPictureElement(
                inLayer("con_fieldset_" + std::string(1, column.letter) + std::to_string(row))));
}

void FitnessHintBubble::fill()
{
    const std::map<int, int> levels = getHint<FitnessHint>().getFitnessLevels();
    for (const FitnessColumn& column : kFitnessColumns)
    {
        std::vector<std::string> names;
        for (int i = 1; i <= kFitnessIcons; ++i)
            names.push_back(column.icon + std::to_string(i));
        // A kind the provider leaves out of its map is drawn as level 0.
        const auto found = levels.find(column.kind);
        const std::vector<VelGui::PictureElement*>& pictures = mColumns[column.letter];
        VelGui::setLevelPictures(names, {pictures.begin(), pictures.begin() + kFitnessIcons},
                                 found == levels.end() ? 0 : found->second);
    }
}

// ---------------------------------------------------------------- JobHintBubble

void JobHintBubble::onCreate()
{
    mpText = VelGui::toTextElement(inLayer("con_jobhint_txt"));
    mpSkill = VelGui::toPictureElement(inLayer("con_jobhint_img"));
    // Emptied first, so that binding again replaces the stars instead of appending three more.
    mStars.clear();
    for (int i = 1; i <= 3; ++i)
        mStars.push_back(VelGui::toPictureElement(inLayer("con_jobhint_img" + std::to_string(i))));
}

void JobHintBubble::fill()
{
    const JobHint& hint = getHint<JobHint>();
    mpText->setText(hint.getText());
    // Skills count from 0 and the pictures from 1: skill 0 takes interface_characterinfo_skill1.
    mpSkill->setPicture(("interface_characterinfo_skill" + std::to_string(hint.getSkill() + 1)).c_str());
    VelGui::setLevelPictures(kStarIcons, mStars, hint.getLevel());
}

// ---------------------------------------------------------------- TileContentFamilyBubble

void TileContentFamilyBubble::onCreate()
{
    mpText = VelGui::toTextElement(inLayer("con_tchint_txt"));
    // Listed in the order of the Row enum, so that mRows[ROW_TOP] gets con_tchint_top1 to
    // con_tchint_top3.
    const char* const rows[] = {"con_tchint_top", "con_tchint_cen", "con_tchint_bot"};
    for (int r = 0; r < 3; ++r)
    {
        mRows[r].clear();
        for (int i = 1; i <= 3; ++i)
            mRows[r].push_back(VelGui::toPictureElement(inLayer(rows[r] + std::to_string(i))));
    }
    mpBar = child("con_tcinfo_botp1");
    mpBarFrame = child("con_tcinfo_botp2");
    mpPercent = VelGui::toTextElement(child("con_tcinfo_botp3"));
    if (hidesIconsOnBind())
        setIconGridVisible(mRows, false);
}

void TileContentFamilyBubble::setIconRowVisible(const IconRow* pRow, bool visible)
{
    QOR_ASSERT(pRow);
    for (VelGui::PictureElement* icon : *pRow)
        icon->setVisible(visible);
}

void TileContentFamilyBubble::setIconGridVisible(const IconRow* pRow, bool visible)
{
    QOR_ASSERT(pRow);
    // pRow must point at the first of three consecutive rows, as mRows does.
    for (int r = 0; r < 3; ++r)
        setIconRowVisible(&pRow[r], visible);
}

void TileContentFamilyBubble::showProgress(bool shown, int percent)
{
    mpBar->setVisible(shown);
    mpBarFrame->setVisible(shown);
    mpPercent->setVisible(shown);
    if (!shown)
        return;
    // A crop grown past its time fills the bar, not more.
    const float fraction = std::min(std::max(static_cast<float>(percent) * 0.01f, 0.0f), 1.0f);
    // At 45 percent the bar is scaled to 0.45; at 130 it stays at 1 while the number still reads
    // 130%.
    mpBar->setScale(Ogre::Vector2(fraction, 1.0f));
    mpPercent->setText(std::to_string(percent) + "%");
}

void TileContentFamilyBubble::fitToShown()
{
    std::vector<VelGui::Element*> shown = {mpText};
    for (const IconRow& row : mRows)
        for (VelGui::PictureElement* icon : row)
            if (icon->isVisible())
                shown.push_back(icon);
    // The frame answers for the whole group, since showProgress switches its three parts together.
    if (mpBarFrame->isVisible())
    {
        shown.push_back(mpBarFrame);
        shown.push_back(mpPercent);
    }
    fitHeightTo(shown);
}

// ---------------------------------------------------------------- the family's three

void TileContentHintBubble::refresh()
{
    TileContentHint& hint = getHint<TileContentHint>();
    // The element is shared with other bubbles whose icons may still be visible, so all rows are
    // hidden and the top one comes back only with a fitness to show.
    setIconGridVisible(mRows, false);
    mpText->setText(hint.takeText());
    if (hint.hasFitness())
    {
        // The take methods also remember what is drawn, and the provider's update compares against
        // that, so the values have to be read through them.
        const int fitness = hint.takeFitness();
        const int capacity = hint.takeFitnessCapacity();
        VelGui::setHalfStepPictures(kQualityIcons, mRows[ROW_TOP], fitness, capacity);
        setIconRowVisible(&mRows[ROW_TOP], true);
    }
    const bool progress = hint.hasProgress();
    showProgress(progress, progress ? hint.takeProgressPercent() : 0);
    // Comes last, because it measures the visibility and text set above.
    fitToShown();
}

void AnimalHintBubble::refresh()
{
    AnimalInfoHint& hint = getHint<AnimalInfoHint>();
    mpText->setText(hint.getText());
    const AnimalTraits* traits = hint.getAnimalTraits();
    QOR_ASSERT(traits);
    VelGui::setLevelPictures(kGradeIcons, mRows[ROW_CENTRE], traits->level);
    // Every row is set, the hidden ones too, as the shared element may carry another bubble's
    // rows.
    setIconRowVisible(&mRows[ROW_TOP], false);
    setIconRowVisible(&mRows[ROW_CENTRE], true);
    setIconRowVisible(&mRows[ROW_BOTTOM], false);
    showProgress(false, 0);
    fitToShown();
}

void WorkerHintBubble::refresh()
{
    WorkerHint& hint = getHint<WorkerHint>();
    mpText->setText(hint.getText() + "\n" + hint.getSecondText());
    const CharacterTraits* traits = hint.getTraits();
    // The traits must have been set before the bubble is drawn, as both icon rows read from them.
    QOR_ASSERT(traits);
    VelGui::setLevelPictures(kFatigueIcons, mRows[ROW_TOP], traits->getFatigueLevel());
    VelGui::setLevelPictures(kHungerIcons, mRows[ROW_BOTTOM], traits->getHunger());
    setIconRowVisible(&mRows[ROW_TOP], true);
    setIconRowVisible(&mRows[ROW_CENTRE], false);
    setIconRowVisible(&mRows[ROW_BOTTOM], true);
    showProgress(false, 0);
    fitToShown();
}

} // namespace Game
