#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>

namespace Ogre
{
class Ray;
class SceneNode;
}

namespace SceneFiles
{
class ModelFile;
}

namespace Game
{
class FarmServices;
class PickableRegistry;
class Prop;
class PropPlace;
class Workplace;

/// A prop place registered as a workplace, with the workplace the work manager made for it.
class PropPlaceSite
{
public:
    PropPlaceSite(PropPlace* place, Workplace* workplace) : mpPropPlace(place), mpWorkplace(workplace) {}
    PropPlace* getPlace() const { return mpPropPlace; }
    Workplace* getWorkplace() const { return mpWorkplace; }
    /// Whether the ray hits the prop standing on the place; false without one.
    bool intersects(const Ogre::Ray& ray) const;

private:
    PropPlace* mpPropPlace;
    Workplace* mpWorkplace; ///< owned by the work manager
};

/** The farm's factory and registry of props and prop places: makes a prop
    of a catalog type on a node (mesh or model instance, pickable entity,
    controller), deletes props and places, finds them, shows the places'
    markers for the prop tool, and registers places as workplaces with
    their entrances into the navigation graph. Owned by the farm, deleted
    before the work manager. */
class PropManager
{
public:
    explicit PropManager(FarmServices* farm);
    /// Deletes every prop (each detached first), then every place, then every site.
    ~PropManager();
    PropManager(const PropManager&) = delete;
    PropManager& operator=(const PropManager&) = delete;

    /** A new prop of the named type on the node, or on a node of its own
        at the scene root. An unknown type throws the design data's "Can't
        find prop type: "; an unknown controller class throws too. */
    Prop* createProp(const std::string& typeName, Ogre::SceneNode* node);
    /// Out of the prop tool, the hover and picking, detached, deleted.
    void deleteProp(Prop* prop);
    /// A new place of the type with its drop-spot marker, hidden.
    PropPlace* addPropPlace(int placeType, Ogre::SceneNode* node);
    /// Deletes the place, and first the prop standing on it.
    void deletePropPlace(PropPlace* place);
    /** Makes the place a workplace (type 7) with its job icon at the node:
        with the entrance flag one entrance toward the nearest graph node,
        else up to four around the place joined to the graph nearby. */
    PropPlaceSite* registerPlace(PropPlace* place, bool entranceToGraph, Ogre::SceneNode* jobIconNode);

    /// The oldest prop of the type, or null.
    Prop* findProp(const std::string& typeName) const;
    /// Appends every prop of the type, oldest first.
    void findPropsOfType(const std::string& typeName, std::list<Prop*>& props) const;
    /// The first place of the type, or null.
    PropPlace* findPropPlace(int placeType) const;
    void showAllPlaces(bool visible);
    /// The markers of the free places that share a bit with the mask.
    void showFreePlaces(bool visible, int placeMask);
    /// The first site, in registration order, whose prop the ray hits; null for none.
    PropPlaceSite* pickPropSite(const Ogre::Ray& ray) const;

    FarmServices* getFarm() const { return mpFarm; }
    const std::list<Prop*>& getProps() const { return mProps; }
    const std::list<PropPlace*>& getPropPlaces() const { return mPropPlaces; }
    const std::list<PropPlaceSite*>& getPlaceSites() const { return mPlaceSites; }

    /// The pick layers of props and of places.
    static const int kPropPickLayer = 10;
    static const int kPlacePickLayer = 20;

private:
    /// The farm's interface, or null.
    PickableRegistry* picking() const;
    /// The model file, read on its first use.
    const SceneFiles::ModelFile& loadModel(const std::string& fileName);

    FarmServices* mpFarm;
    std::list<Prop*> mProps;                                               ///< owned, creation order
    std::list<PropPlace*> mPropPlaces;                                     ///< owned, creation order
    std::list<PropPlaceSite*> mPlaceSites;                                 ///< owned, registration order
    std::map<std::string, std::unique_ptr<SceneFiles::ModelFile>> mModels; ///< read model files by name
};

} // namespace Game
