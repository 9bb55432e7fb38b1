/*
 * Runs the panel of the animal mover tool, showing the held animals as a row of cells and offering
 * camera, close and sell buttons. The tool owns the list of held animals; the widget mirrors it in
 * mCodes, one species code per cell, filled from the front. Opening registers the widget as the
 * tool's listener and draws what is already held; after that each pick fills a cell and each
 * placement removes one. Closing with animals in hand asks a question first, and mPending blocks
 * the buttons until the answer arrives.
 */
#include "game/tool/MoverToolWidget.h"

#include "game/animal/Animal.h"
#include "game/animal/AnimalTraits.h"
#include "game/content/TileContentCommon.h"
#include "game/play/UIActivityFactory.h"
#include "game/ui/Interface.h"
#include "gui/Control.h"
#include "gui/Cursor.h"
#include "gui/Element.h"
#include "gui/TextUtils.h"
#include "qor/QorAssert.h"

namespace Game
{

namespace
{
// Required at creation and hidden on closing. pnl_moveicons3 is not among the panels onOpen shows,
// because refreshCloseButton shows it only while the held animals have a price.
const char* const kMoverRequired[] = {"pnl_moveicons2", "panelbottom3", "pnl_moveicons4", "pnl_moveicons3"};
const char* const kCellPrefix = "mov_ico";
const char* const kClosePicture = "interface_topicon_ico_close";
const char* const kSellPicture = "interface_topicon_ico_sell";
} // namespace

// Matches the exact, case-sensitive name; any other species gives S_EMPTY, which drawHeld treats
// as a cell to hide.
int MoverToolWidget::speciesCode(const std::string& species)
{
    if (species == "cow")
        return S_COW;
    if (species == "horse")
        return S_HORSE;
    if (species == "sheep")
        return S_SHEEP;
    return S_EMPTY;
}

std::string MoverToolWidget::speciesPicture(int code)
{
    switch (code)
    {
    case S_COW:
        return "interface_icon_animal_cow1";
    case S_SHEEP:
        return "interface_icon_animal_sheep1";
    case S_HORSE:
        return "interface_icon_animal_horse1";
    default:
        QOR_ASSERT(!"");
        return "";
    }
}

// Null when the current activity is not an AnimalMoverTool, so callers assert or test the result
// before using it.
AnimalMoverTool* MoverToolWidget::tool() const
{
    return dynamic_cast<AnimalMoverTool*>(getActivity());
}

VelGui::Element* MoverToolWidget::element(const std::string& name) const
{
    return getRootElement()->findInLayer(name);
}

// Indices count from 0 but element names from 1: index 0 finds "mov_ico1".
VelGui::PictureElement* MoverToolWidget::cell(int index) const
{
    VelGui::PictureElement* pCell = VelGui::toPictureElement(element(kCellPrefix + std::to_string(index + 1)));
    QOR_ASSERT(pCell);
    return pCell;
}

void MoverToolWidget::onCreate()
{
    createButton(this, "btn_movclose", T_CLOSE);
    createButton(this, "btn_movenext", T_NEXT);
    createButton(this, "btn_moveprev", T_PREVIOUS);
    for (const char* name : kMoverRequired)
        VelGui::requireElement(getRootElement(), name, true);
    for (int i = 0; i < kCells; ++i)
        cell(i)->setVisible(false);
}

void MoverToolWidget::onOpen()
{
    AnimalMoverTool* mover = tool();
    QOR_ASSERT(mover);
    mover->getInterface()->closeInfoWindows();
    mover->addListener(this);
    // The hands may hold animals already: the cells show those.
    drawHeld();
    // A question left over from an earlier opening must not keep the buttons blocked.
    mPending = P_NONE;
    for (const char* name : {"pnl_moveicons2", "panelbottom3", "pnl_moveicons4"})
        VelGui::showElement(element(name));
    refreshCloseButton();
}

void MoverToolWidget::onClose()
{
    AnimalMoverTool* pAnimalMoverTool = tool();
    QOR_ASSERT(pAnimalMoverTool);
    pAnimalMoverTool->removeListener(this);
    for (const char* name : kMoverRequired)
        VelGui::hideElement(element(name));
}

// Rebuilds every cell from the tool's list. With two animals held, cells 0 and 1 show their
// pictures and the rest are hidden; animals beyond kCells get no cell.
void MoverToolWidget::drawHeld()
{
    clearCodes();
    const std::vector<Animal*>& held = tool()->getHeldAnimals();
    for (int i = 0; i < kCells; ++i)
    {
        const Animal* animal = i < static_cast<int>(held.size()) ? held[static_cast<size_t>(i)] : nullptr;
        mCodes[i] = animal && animal->getTraits() ? speciesCode(animal->getTraits()->species) : S_EMPTY;
        if (mCodes[i] == S_EMPTY)
        {
            cell(i)->setVisible(false);
            continue;
        }
        cell(i)->setPicture(speciesPicture(mCodes[i]).c_str());
        cell(i)->setVisible(true);
    }
}

void MoverToolWidget::clearCodes()
{
    for (int& code : mCodes)
        code = S_EMPTY;
}

void MoverToolWidget::playCursor(const char* state)
{
    AnimalMoverTool* mover = tool();
    VelGui::Cursor* cursor = mover ? mover->getInterface()->getCursor() : nullptr;
    if (cursor && cursor->hasState(state))
        cursor->playState(state);
}

void MoverToolWidget::onControlClicked(VelGui::Control* control)
{
    // The question blocks the panel until it is answered.
    if (mPending != P_NONE)
        return;
    AnimalMoverTool* mover = tool();
    QOR_ASSERT(mover);
    switch (control->getTag())
    {
    case T_PREVIOUS:
        mover->previousCamera();
        break;
    case T_NEXT:
        mover->nextCamera();
        break;
    case T_CLOSE:
        if (mover->getHeldAnimalCount() == 0)
        {
            clearCodes();
            mPending = P_NONE;
            mover->switchToManagerTool();
        }
        else if (UIActivityFactory* windows = mover->getInterface()->getUIActivityFactory())
        {
            // Set before the dialog opens, so that onDialogResult accepts the answer even if it
            // came during the call.
            mPending = P_EXIT;
            windows->openDialog(1, TextUtils::translate("dialog/mover/exit"), this);
        }
        break;
    default:
        return;
    }
    playCursor("idle");
}

void MoverToolWidget::onDialogResult(int result)
{
    if (mPending != P_EXIT)
        return;
    if (result == DR_YES)
    {
        AnimalMoverTool* mover = tool();
        QOR_ASSERT(mover);
        // The sale comes before the tool switch, while the mover is still the current activity.
        mover->sellHeldAnimals();
        clearCodes();
        mPending = P_NONE;
        mover->switchToManagerTool();
    }
    else if (result == DR_NO)
    {
        playCursor("picking");
        mPending = P_NONE;
    }
}

void MoverToolWidget::onAnimalPicked(Animal* animal)
{
    // The first S_EMPTY code marks the free cell; when all cells are taken, the row stays as it is
    // and only the button and price are refreshed.
    int free = 0;
    while (free < kCells && mCodes[free] != S_EMPTY)
        ++free;
    if (free < kCells && animal && animal->getTraits())
    {
        mCodes[free] = speciesCode(animal->getTraits()->species);
        VelGui::PictureElement* picked = cell(free);
        picked->setPicture(TileContentCommon::getIconNameByItemName(animal->getTraits()->getTypeName()).c_str());
        picked->setVisible(true);
    }
    refreshCloseButton();
}

void MoverToolWidget::onAnimalPlaced(Animal* animal)
{
    (void)animal;
    int used = 0;
    while (used < kCells && mCodes[used] != S_EMPTY)
        ++used;
    // Moves the row one place forward, dropping the first cell whichever animal was placed: cow,
    // horse, sheep becomes horse, sheep, empty, and cell 2 is hidden. Going upwards reads each
    // neighbour before it is overwritten.
    for (int j = 0; j + 1 < used; ++j)
    {
        mCodes[j] = mCodes[j + 1];
        cell(j)->setPicture(cell(j + 1)->getPicture().c_str());
    }
    if (used > 0)
    {
        mCodes[used - 1] = S_EMPTY;
        cell(used - 1)->setVisible(false);
    }
    refreshCloseButton();
}

void MoverToolWidget::refreshCloseButton()
{
    AnimalMoverTool* mover = tool();
    QOR_ASSERT(mover);
    VelGui::PictureElement* mpRoot = VelGui::toPictureElement(element("btn_movclose_img"));
    QOR_ASSERT(mpRoot);
    // The same button closes with empty hands and offers the sale otherwise, matching the T_CLOSE
    // branch, which tests the same count.
    mpRoot->setPicture(mover->getHeldAnimalCount() == 0 ? kClosePicture : kSellPicture);
    const int value = mover->getHeldAnimalsPrice();
    VelGui::setElementNumber(element("mov_value_val"), value, false);
    if (value != 0)
        VelGui::showElement(element("pnl_moveicons3"));
    else
        VelGui::hideElement(element("pnl_moveicons3"));
}

} // namespace Game
