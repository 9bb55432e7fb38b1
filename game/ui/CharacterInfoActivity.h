#pragma once

#include "gui/Widget.h"

#include <string>

namespace Game
{
class CharacterTraits;
class SelectionTool;
class WorkManager;

/** The character window's view-model: the manager tool's selected worker
    as the window shows him (age, role, attributes with their bonuses,
    morale, skills) and the steps to the next or previous worker of the
    farm. It always reads the tool's current selection, so the window
    follows a new selection without being reopened. Owned by its window.
    Main thread only. */
class CharacterInfoActivity : public VelGui::UIActivity
{
public:
    /// The tool and the work manager are not owned and must outlive the activity.
    CharacterInfoActivity(SelectionTool* tool, WorkManager* workManager);

    /// The selected worker's traits; asserts there are some.
    const CharacterTraits& getTraits() const;
    /// The worker's name, as his panel shows it.
    std::string getNameText() const;
    /// "character/age" translated, ": ", then "age/" + the age group's name translated.
    std::string getAgeText() const;
    /// "character/" + the role's name, translated.
    std::string getRoleText() const;
    /// Attribute 1, 2 or 3 (strength, dexterity, vitality), plain decimal.
    std::string getAttributeText(int attribute) const;
    /// The attribute's modifiers summed, with its sign: "+0" for none.
    std::string getAttributeModifierText(int attribute) const;
    std::string getMoraleText() const;
    /// Skill 0 to 4: its level (one to three stars) and its progress to the next (0..1).
    int getSkillLevel(int skill) const;
    float getSkillProgress(int skill) const;

    /** The work manager's worker after (before) the selected one; when it is
        another, the tool selects him and the camera glides to him. */
    void selectNextWorker();
    void selectPreviousWorker();

    SelectionTool* getTool() const { return mpTool; }

private:
    void selectWorker(bool next);

    SelectionTool* mpTool;      ///< not owned
    WorkManager* mpWorkManager; ///< not owned
};

/// A bonus with its sign, "+0" for none: the character window's attribute bonus.
std::string bonusText(int sum);

} // namespace Game
