#pragma once

#include "game/core/Animable.h"
#include "gui/Widget.h"

#include <OgreVector.h>

#include <map>
#include <string>
#include <vector>

namespace VelGui
{
class Element;
class PictureElement;
class TextElement;
}

namespace Game
{
class Button;
class EndOfYearActivity;

/** The end-of-year statistics window "EoY": the closed year's revenue and
    costs by category with their change, the totals, the cash, the year's
    three grades and the farm's value over the last nine years; when the
    scenario is over, a last page with the grades over the whole scenario.
    It shows an EndOfYearActivity, which it owns while open.

    Pages: the figures (0), the graph (1), the scenario's grades (2, only
    when the scenario is over). The grades of the first and the last page
    pop up one after another, each with its sound, once the page is in.
    While the year-end save runs, its indicator turns; the buttons that
    lead on (continue, leave) appear once the save has ended and the
    indicator has lingered, so that leaving never races the save. A save
    that failed keeps the year: the text over the buttons says so,
    continue becomes "try again" (the save starts anew and the indicator
    turns again) and leaving goes without the year.

    Made once by the interface builder and owned by the widget manager;
    updated through the gameplay hub while open. Escape does not close it.
    Main thread only. */
class EndOfYearStatsWidget : public VelGui::Widget, public Animable
{
public:
    /// Button tags.
    enum Tag
    {
        T_CONTINUE = 0,
        T_NEXT_PAGE = 1,
        T_END_SCENARIO = 2,
        T_EXIT = 3,
    };

    /// How long the save indicator stays after the save, before the buttons that lead on appear.
    static constexpr float kLingerSeconds = 1.5f;
    static const int kGraphYears = 9;

    ~EndOfYearStatsWidget() override;

    std::string getName() const override { return "EoY"; }
    bool closableByEscape() override { return false; }
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onControlClicked(VelGui::Control* control) override;
    void onAnimationEvent(VelGui::Element* element, const std::string& name) override;

    // Animable
    void update(float dt) override;

    int getPage() const { return mPage; }
    int getGradePhase() const { return mGradePhase; }
    bool isSavingShown() const { return mSaving; }
    /// The save has ended and its indicator has gone: the buttons that lead on are there.
    bool isSettled() const { return mSettled; }
    /// The save ended without the year written: continue tries it again.
    bool isSaveFailedShown() const { return mSaveFailed; }

    /** The text's colours for a value of that sign: reddish for a negative
        one, dark olive for any other. A null element fails an assertion. */
    static void setValueColour(VelGui::TextElement* text, bool negative);

private:
    EndOfYearActivity* activity() const;
    VelGui::TextElement* text(const std::string& name) const;
    VelGui::PictureElement* picture(const std::string& name) const;
    /// The first grade picture of the page's three; null on the graph page.
    int firstGradeOfPage() const;
    /// The page's element shown, the others hidden, and what the page keeps back hidden again.
    void showPage(int page);
    void toSecondPage();
    void toThirdPage();
    /// The continue and exit buttons as the page and the save allow.
    void showButtonsThatLeadOn();
    /// Continue after a failed save: the save starts again and the window waits for it as before.
    void retrySave();
    void showYearsLeft();
    void stepGrades();
    void unregister();

    // Controls, owned as the widget's.
    Button* mpContinue = nullptr;
    Button* mpNextPage = nullptr;
    Button* mpEndScenario = nullptr;
    Button* mpExit = nullptr;

    std::map<int, std::vector<VelGui::TextElement*>> mRevenueRows; ///< by category: amount, change, change in per cent
    std::map<int, VelGui::TextElement*> mCostRows;                 ///< by category
    std::map<int, std::vector<VelGui::TextElement*>> mTotalRows;   ///< by row: amount, change
    VelGui::TextElement* mpCash = nullptr;                         ///< "yearend_t4_val1"
    VelGui::Element* mpCashChange = nullptr;                       ///< "yearend_t4_val2", hidden
    VelGui::TextElement* mpResult = nullptr;                       ///< "yearend_t5_val1"
    VelGui::TextElement* mpResultChange = nullptr;                 ///< "yearend_t5_val2"
    std::vector<VelGui::PictureElement*> mGrades;                  ///< the year's three, then the scenario's three
    VelGui::Element* mpSaveIndicator = nullptr;                    ///< "yearend_au"
    std::vector<VelGui::Element*> mPages;                          ///< the three pages
    std::vector<VelGui::Element*> mBars;                           ///< the graph's bars, oldest first
    std::vector<VelGui::TextElement*> mBarYears;                   ///< the year under each bar
    std::vector<VelGui::TextElement*> mBarValues; ///< the farm's value over each bar, lifted to its top
    std::vector<Ogre::Vector2> mBarValuePlaces;   ///< where each value stands over a flat bar
    VelGui::Element* mpExitText = nullptr;        ///< "yearend_txt24", shown with the exit button
    VelGui::TextElement* mpLastCash = nullptr;    ///< "yearend_txt17"
    VelGui::TextElement* mpLastResult = nullptr;  ///< "yearend_txt18"
    VelGui::TextElement* mpYearsLeft = nullptr;   ///< "yearend_txt22", shown through its parent

    int mPage = 0;
    int mGradePhase = -1;     ///< -1 idle; 0..5 the grade step under way
    bool mSaving = false;     ///< the save was running when last looked at
    bool mSaveFailed = false; ///< the save ended without the year written
    float mLinger = 0.0f;     ///< seconds the indicator stays after the save
    bool mSettled = false;    ///< the save ended and the indicator lingered
    bool mOnHub = false;      ///< registered for per-frame updates
};

} // namespace Game
