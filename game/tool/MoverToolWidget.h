#pragma once

#include "game/play/DialogListener.h"
#include "game/tool/AnimalMoverTool.h"
#include "gui/Widget.h"

#include <string>

namespace VelGui
{
class Element;
class PictureElement;
}

namespace Game
{

/** The animal mover's panel ("tool_mover" on "pnl_moveicons1"): a cell per
    animal in the tool's hands, in the order they will be put down, their
    value, the arrows to the previous and next field set and the close
    button, which leaves the tool with empty hands and otherwise asks
    whether to sell the animals held. It reads and commands the mover tool,
    its activity, and keeps only the species in each cell and the pending
    question. Made by the interface builder, owned by the widget manager; in
    the tool's listener list from open to close. Main thread only. */
class MoverToolWidget : public VelGui::Widget, public AnimalMoverToolListener, public DialogListener
{
public:
    enum Tag
    {
        T_CLOSE = 0,
        T_NEXT = 1,
        T_PREVIOUS = 2,
    };

    /// What a cell shows.
    enum Species
    {
        S_EMPTY = 0,
        S_COW = 1,
        S_SHEEP = 2,
        S_HORSE = 3,
    };

    /// The question pending.
    enum Pending
    {
        P_NONE = 0,
        P_EXIT = 1,
    };

    static constexpr int kCells = AnimalMoverTool::kMaxHeld;

    /// The cell's code of a species name; S_EMPTY for one the panel has no picture for.
    static int speciesCode(const std::string& species);
    /// The picture of a cell's code (asserts a code from S_COW to S_HORSE).
    static std::string speciesPicture(int code);

    std::string getName() const override { return AnimalMoverTool::kPanel; }
    void onCreate() override;
    void onOpen() override;
    void onClose() override;
    void onControlClicked(VelGui::Control* control) override;

    // DialogListener: the answer to the sale question.
    void onDialogResult(int result) override;

    // AnimalMoverToolListener
    void onAnimalPicked(Animal* animal) override;
    void onAnimalPlaced(Animal* animal) override;

    int getCellCode(int cell) const { return mCodes[cell]; }
    int getPending() const { return mPending; }

private:
    AnimalMoverTool* tool() const;
    VelGui::Element* element(const std::string& name) const;
    VelGui::PictureElement* cell(int index) const;
    /// The cells as the tool's hands hold the animals now.
    void drawHeld();
    /// The close or sell picture and the value of the animals held.
    void refreshCloseButton();
    void clearCodes();
    void playCursor(const char* state);

    int mPending = P_NONE;
    int mCodes[kCells] = {}; ///< per cell, a Species
};

} // namespace Game
