#pragma once

#include "game/content/TileContent.h"

#include <memory>
#include <string>

namespace Game
{
class FlowerBed;
class Model;
class PropPlace;

/** A decorative one-tile content built from a park template of the design
    data: the template's model with a prop place in it, entries on the
    navigation graph where visitors come in, and optionally a flower bed
    that the park owns and files with the flower-bed manager. A bed that is
    well planted at a season start attracts butterflies. Parks get no
    construction job: a park planned without a kind stands empty and
    operational until the player chooses one in the catalog; a park made
    by the farm builder or loaded is built from its template at once.

    The park tells the tile-content manager that the farm has a park (the
    scenario feeds the well with it). Owned by its plan; owns its model and
    bed, and its prop place through the prop manager. Main thread only. */
class Park : public TileContent
{
public:
    /// Share of a bed's spots that must be taken for butterflies to come.
    static constexpr float kButterflyOccupancy = 0.7f;
    /// Place type of the prop place in a park's model.
    static constexpr int kPropPlaceType = 4;

    Park();
    ~Park() override;
    Park(const Park&) = delete;
    Park& operator=(const Park&) = delete;

    TileContentType getType() const override { return TC_PARK; }
    /// A park posts no job of its own: nobody arrives for one.
    void onWorkerArrived(Job* job, Worker* worker) override
    {
        (void)job;
        (void)worker;
    }
    /// A loaded park makes its bed again before the flower beds' saved state is read into it.
    void buildFromTemplate() override;
    bool hasProductIcon() const override { return !getProperties(); }
    bool acceptsProperties() const override { return !getProperties(); }
    bool needsPropertiesChoice() const override { return !getProperties(); }
    /** A loaded park is built from its template; a park made at once with
        its kind is built from the kind. Either way it is operational. */
    void build(bool restored) override;
    /// The template named by the kind's item: its name after the first "_".
    void applyProperties() override;
    /// A well-planted bed gets new butterflies, any other bed loses them.
    void onSeasonStarted(const SeasonInfo& season) override;
    /// The job icon at the model's "icon" node, the query icon at the park's node.
    void placeWorkplaceIcons() override;

    /** Builds the park from the template (which the design must hold):
        entries, model with its prop place, flower bed (made when new, only
        placed when restored), and the manager's park flag. */
    void applyTemplate(const std::string& name, bool restored);
    /// A new bed from the template's flower-bed description, filed with the manager and shown.
    void createFlowerBed();
    /// Carries the bed by the park's node and batches its models again.
    void placeFlowerBed();

    /// The template a park kind's item names: the text after its first "_", or all of it.
    static std::string templateNameOfItem(const std::string& itemName);
    /// The id of a park bed on the tile: 10 x (x + 1) + y.
    static int bedIdOfTile(int x, int y) { return 10 * (x + 1) + y; }

    FlowerBed* getFlowerBed() const { return mpFlowerBed.get(); }
    Model* getModel() const { return mpModel.get(); }
    PropPlace* getPropPlace() const { return mpPropPlace; }
    const std::string& getTemplateName() const { return mTemplateName; }
    /// Restores the template name of a saved park, before buildFromTemplate.
    void setTemplateName(const std::string& name) { mTemplateName = name; }
    int getBedId() const { return mBedId; }

protected:
    SavedContent* makeSavedKind(SavedRecordSet& records) const override;
    void takeSavedKind(const SavedContent& saved) override;

private:
    /** Entries at the template's points that the navigation graph reaches;
        a side without a way in is logged, under the park's channel when it
        is built, at the debug level when it is loaded. */
    void addEntries(const std::vector<Ogre::Vector2>& points, bool restored);
    /// "Park "bench" on tile (x, y) of area n", as the log names it.
    std::string describe() const;
    /// The template's model at the park's node, with its prop place.
    void createModel(const std::string& fileName);

    std::unique_ptr<FlowerBed> mpFlowerBed; ///< owned; null without a bed
    std::unique_ptr<Model> mpModel;         ///< the template's model, or null
    PropPlace* mpPropPlace = nullptr;       ///< made in the model by the prop manager, or null
    std::string mTemplateName;              ///< empty until a template is applied; saved
    int mBedId = -1;                        ///< the id given to the bed
};

} // namespace Game
