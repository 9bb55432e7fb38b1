#pragma once

#include "gui/Hint.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Game
{
class AnimalTraits;
class CharacterTraits;
class Farm;
class TileContent;
class TileContentInfoActivity;

/** The hovered tile content (a field, a patch, an orchard, a corral), shown
    in "hint_tc": what it is (with how much of its crop was sown, or that
    its weeding comes first), its fitness against its capacity and how far
    its crop has grown. Redraws only when one of these changed since the
    bubble read it. Owned by the manager tool; owns its view-model. */
class TileContentHint : public VelGui::HintProvider
{
public:
    TileContentHint();
    ~TileContentHint() override;

    std::string getBubbleName() const override { return "hint_tc"; }
    void update() override;

    /// The first call makes the view-model; later calls point it at the content. Clears the product flag.
    void setContent(Farm* farm, TileContent* content);
    void setProduct(bool product) { mProduct = product; }
    bool isProduct() const { return mProduct; }
    TileContentInfoActivity* getActivity() const { return mpTileContentInfoActivity.get(); }

    std::string getText() const;
    /// The text, remembered as the last one shown: a sowing that goes on, or a weeding that ends, redraws.
    std::string takeText();
    bool hasFitness() const;
    bool hasProgress() const;
    /// The values the bubble shows, each remembered as the last one shown.
    int takeFitness();
    int takeFitnessCapacity();
    int takeProgressPercent();

private:
    bool mProduct = false;                                              ///< hovered as the product of a workplace
    std::unique_ptr<TileContentInfoActivity> mpTileContentInfoActivity; ///< made on first use
    std::string mLastText;                                              ///< the text last shown
    int mLastProgress = 0;                                              ///< percent
    int mLastFitness = 0;
    int mLastFitnessCapacity = 0;
};

/** The hovered animal, shown in "hint_animal": its name and its grade.
    Redraws when its growth stage changes. Owned by the manager tool. */
class AnimalInfoHint : public VelGui::HintProvider
{
public:
    std::string getBubbleName() const override { return "hint_animal"; }
    void update() override;

    void setText(const std::string& text) { mText = text; }
    const std::string& getText() const { return mText; }
    /// The animal's traits, not owned; the owner drops them before the animal goes.
    void setAnimalTraits(const AnimalTraits* traits) { mpAnimalTraits = traits; }
    const AnimalTraits* getAnimalTraits() const { return mpAnimalTraits; }
    int getLastValue() const { return mLastValue; }

private:
    std::string mText;                            ///< already translated
    int mLastValue = 0;                           ///< the growth stage shown
    const AnimalTraits* mpAnimalTraits = nullptr; ///< not owned
};

/** The hovered worker, shown in "hint_worker": his name, his role, his
    fatigue and his hunger. Redraws when the fatigue or hunger changes.
    Owned by the manager tool, pointed at the worker hovered. */
class WorkerHint : public VelGui::HintProvider
{
public:
    std::string getBubbleName() const override { return "hint_worker"; }
    void update() override;

    void setTexts(const std::string& text, const std::string& second)
    {
        mText = text;
        mSecondText = second;
    }
    const std::string& getText() const { return mText; }
    const std::string& getSecondText() const { return mSecondText; }
    /// The worker's traits, not owned; the owner drops them before the worker goes.
    void setTraits(const CharacterTraits* traits) { mpCharacterTraits = traits; }
    const CharacterTraits* getTraits() const { return mpCharacterTraits; }

private:
    std::string mText;
    std::string mSecondText;
    int mLastFatigue = 0;
    int mLastHunger = 0;
    const CharacterTraits* mpCharacterTraits = nullptr; ///< not owned
};

/** What lifts or lowers a worker's morale, shown in "hint_effects": the
    environment, fatigue, hunger, starving and the season's morale
    modifiers, each with its signed value. Owned by whoever shows it (the
    selected worker's panel). */
class EffectsHint : public VelGui::HintProvider
{
public:
    typedef std::vector<std::pair<std::string, int>> EffectList;

    std::string getBubbleName() const override { return "hint_effects"; }

    void setTraits(const CharacterTraits* traits) { mpTraits = traits; }
    /// Appends the worker's effects to the list, in their fixed order.
    virtual void fillEffects(EffectList& effects) const;
    static void addEffect(EffectList& effects, const std::string& label, int value);

private:
    const CharacterTraits* mpTraits = nullptr; ///< not owned
};

} // namespace Game
