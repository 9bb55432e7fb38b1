#pragma once

#include <OgrePrerequisites.h>

#include <map>
#include <memory>
#include <string>

namespace Game
{
class TileContentPlan;

/** The model floating over a planned content while the plan tool is
    active, showing what the content produces. Stands on its own node under
    the scene root; owns the node and the entity. Takes no part in picking. */
class ProductIcon
{
public:
    /// How far over the plan's centre the icon floats.
    static constexpr float kRaise = 0.5f;

    /// Asserts "mpTileContentPlan" and "pModelName"; an empty material name keeps the mesh's own.
    ProductIcon(TileContentPlan* plan, const char* pModelName, const std::string& materialName);
    virtual ~ProductIcon();
    ProductIcon(const ProductIcon&) = delete;
    ProductIcon& operator=(const ProductIcon&) = delete;

    /// Replaces the entity by one of the mesh, named after the node.
    void setModel(const std::string& modelName);
    /// Over the plan's centre, turned with the plan (a quarter more for corrals, single tiles and
    /// fields of vertical rows), then half a turn.
    void place(TileContentPlan* plan);
    void setVisible(bool on);

    bool isVisible() const { return mVisible; }
    Ogre::SceneNode* getNode() const { return mpNode; }
    Ogre::Entity* getEntity() const { return mpEntity; }
    TileContentPlan* getPlan() const { return mpTileContentPlan; }

private:
    bool mVisible = true;
    Ogre::SceneNode* mpNode;            ///< owned
    Ogre::Entity* mpEntity = nullptr;   ///< owned
    TileContentPlan* mpTileContentPlan; ///< not owned
};

/** The plan tool's product icons by plan. Owns the icons. */
class ProductIconSet
{
public:
    /// Takes the icon over; asserts "pPlan && pIcon".
    void add(TileContentPlan* pPlan, ProductIcon* pIcon);
    /// Deletes the plan's icon; false when it has none. Asserts "pPlan".
    bool remove(TileContentPlan* pPlan);
    void clear();
    void setVisible(bool on);
    ProductIcon* find(TileContentPlan* pPlan) const;
    size_t size() const { return mIcons.size(); }

private:
    bool mVisible = true;
    std::map<TileContentPlan*, std::unique_ptr<ProductIcon>> mIcons;
};

} // namespace Game
