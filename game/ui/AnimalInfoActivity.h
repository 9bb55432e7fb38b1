#pragma once

#include "gui/Widget.h"

#include <string>

namespace Game
{
class Animal;
class AnimalManager;
class AnimalTraits;
class ContentTypeInfo;
class SelectionTool;

/** The animal window's view-model: the manager tool's selected animal as
    the window shows it (its content's name, description and price at its
    level, and how it fares in its corral), the steps to the next or
    previous animal of the farm and the hand-over to the animal mover. It
    always reads the tool's current selection. Owned by its window. Main
    thread only. */
class AnimalInfoActivity : public VelGui::UIActivity
{
public:
    /// The tool and the animal manager are not owned and must outlive the activity.
    AnimalInfoActivity(SelectionTool* tool, AnimalManager* animalManager);

    /** The animal after (before) the selected one in the farm's list; when
        it is another, the tool selects it and the camera glides to it. */
    void selectNextAnimal();
    void selectPreviousAnimal();
    /// The selected animal goes to the animal mover tool.
    void startMoving();

    /// The selected animal's content in the design data; asserts both exist.
    const ContentTypeInfo* getContentTypeInfo() const;
    std::string getNameText() const;
    std::string getInfoText() const;
    /// The content's price at the animal's level, plain decimal.
    std::string getPriceText() const;
    /** Ready to sell at the top level; else a full corral; else happy when
        its care has no job waiting; else empty. The animal must live in a
        corral. */
    std::string getStatusText() const;

    SelectionTool* getTool() const { return mpTool; }

private:
    /// The selected animal's traits; asserts there are some.
    const AnimalTraits& getTraits() const;
    void selectAnimal(bool next);

    SelectionTool* mpTool;          ///< not owned
    AnimalManager* mpAnimalManager; ///< not owned
};

} // namespace Game
