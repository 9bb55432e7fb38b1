#pragma once

#include "gui/Hint.h"

#include <string>

namespace Game
{

/** What the manager tool shows over a workplace a selected worker may be
    sent to: the order's text, the job's skill and the worker's level in it
    (the "hint_job" bubble draws the stars). Owned by the manager tool. */
class JobHint : public VelGui::HintProvider
{
public:
    std::string getBubbleName() const override { return "hint_job"; }

    void set(const std::string& text, int skill, int level)
    {
        mText = text;
        mSkill = skill;
        mLevel = level;
        setChanged(true);
    }
    const std::string& getText() const { return mText; }
    int getSkill() const { return mSkill; }
    int getLevel() const { return mLevel; }

private:
    std::string mText;
    int mSkill = 0; ///< a SkillType value
    int mLevel = 0; ///< the worker's level in it
};

} // namespace Game
