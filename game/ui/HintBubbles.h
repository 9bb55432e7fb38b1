#pragma once

#include "gui/Hint.h"

#include <OgreVector.h>

#include <map>
#include <string>
#include <vector>

namespace VelGui
{
class PictureElement;
class TextElement;
}

namespace Game
{

/** A hint that rates the four kinds of land (1 field, 2 corral, 3 patch,
    4 orchard) with a level from 0 to 6 each, shown in "hint_fitness". */
class FitnessHint : public VelGui::HintProvider
{
public:
    std::string getBubbleName() const override { return "hint_fitness"; }
    virtual std::map<int, int> getFitnessLevels() const = 0;
};

/** The base of the game's hint bubbles: the provider it shows, read as the
    kind of hint the bubble draws. Owned by the hint manager; bound by the
    interface builder to its element of the interface's layout. */
class GameHintBubble : public VelGui::HintBubble
{
protected:
    /// The provider shown, as the kind the bubble draws; another kind fails the assertion "p".
    template <class Hint>
    Hint& getHint() const;
    /// The direct child of the root of that name; a missing one fails an assertion naming it.
    VelGui::Element* child(const std::string& name) const;
    /// The element of that name anywhere in the root's layer; a missing one fails an assertion naming it.
    VelGui::Element* inLayer(const std::string& name) const;
    /** Makes the bubble, which hangs from its top, end just under the lowest of the elements shown,
        never taller than its layout: it holds what it shows without empty room. */
    void fitHeightTo(const std::vector<VelGui::Element*>& shown);
};

/// A plain text ("hint_text"): the hint map's texts and the tools' own.
class TextHintBubble : public GameHintBubble
{
public:
    std::string getName() const override { return "hint_text"; }
    void onCreate() override;
    void fill() override;

private:
    VelGui::TextElement* mpText = nullptr;
    Ogre::Vector2 mTextPlace = Ogre::Vector2::ZERO; ///< the text's place in the layout, for one line
    Ogre::Vector2 mTextSize = Ogre::Vector2::ZERO;  ///< and its size
};

/** A worker's morale effects ("hint_effects"): up to four labels with their
    signed values, and the signed sum of every effect. */
class EffectsHintBubble : public GameHintBubble
{
public:
    /// The rows the bubble has room for.
    static const size_t kRows = 4;

    std::string getName() const override { return "hint_effects"; }
    void onCreate() override;
    void fill() override;

private:
    VelGui::TextElement* mpTexts[4] = {nullptr, nullptr, nullptr, nullptr}; ///< labels, values, (left), sum
};

/// The fitness of the four kinds of land ("hint_fitness"), three level icons each.
class FitnessHintBubble : public GameHintBubble
{
public:
    std::string getName() const override { return "hint_fitness"; }
    void onCreate() override;
    void fill() override;

private:
    std::map<char, std::vector<VelGui::PictureElement*>> mColumns; ///< by column letter, rows 1 to 5
};

/// An order over a workplace ("hint_job"): the order, the job's skill and the worker's stars in it.
class JobHintBubble : public GameHintBubble
{
public:
    std::string getName() const override { return "hint_job"; }
    void onCreate() override;
    void fill() override;

private:
    VelGui::TextElement* mpText = nullptr;
    VelGui::PictureElement* mpSkill = nullptr;
    std::vector<VelGui::PictureElement*> mStars;
};

/** The shape the tile-content, animal and worker bubbles share on their one
    element: a text, three rows of three icons and a progress bar with its
    percentage. Redrawn when shown and whenever the provider reports a change. */
class TileContentFamilyBubble : public GameHintBubble
{
public:
    enum Row
    {
        ROW_TOP = 0,
        ROW_CENTRE = 1,
        ROW_BOTTOM = 2,
    };
    typedef std::vector<VelGui::PictureElement*> IconRow;

    void onCreate() override;
    void fill() override { refresh(); }

    static void setIconRowVisible(const IconRow* pRow, bool visible);
    static void setIconGridVisible(const IconRow* pRow, bool visible);

protected:
    /// Whether binding hides the nine icons.
    virtual bool hidesIconsOnBind() const { return true; }
    /// The progress group shown at p percent (the bar full from 100 on), or hidden.
    void showProgress(bool shown, int percent);
    /// The bubble's height fitted to the text, the icons and the bar it shows.
    void fitToShown();

    VelGui::TextElement* mpText = nullptr;
    IconRow mRows[3];
    VelGui::Element* mpBar = nullptr;      ///< stretched in x with the progress
    VelGui::Element* mpBarFrame = nullptr; ///< shown and hidden with it
    VelGui::TextElement* mpPercent = nullptr;
};

/// The hovered tile content ("hint_tc"): what it is, its soil quality in half steps and its crop's progress.
class TileContentHintBubble : public TileContentFamilyBubble
{
public:
    std::string getName() const override { return "hint_tc"; }
    void refresh() override;
};

/// The hovered animal ("hint_animal"): its name and its grade in the centre row.
class AnimalHintBubble : public TileContentFamilyBubble
{
public:
    std::string getName() const override { return "hint_animal"; }
    void refresh() override;

protected:
    bool hidesIconsOnBind() const override { return false; }
};

/// The hovered worker ("hint_worker"): his name and role, his fatigue on top and his hunger below.
class WorkerHintBubble : public TileContentFamilyBubble
{
public:
    std::string getName() const override { return "hint_worker"; }
    void refresh() override;
};

/// A tile content's plain info ("hint_content"): its layout as it stands.
class ContentHintBubble : public GameHintBubble
{
public:
    std::string getName() const override { return "hint_content"; }
    void onCreate() override {}
};

} // namespace Game
