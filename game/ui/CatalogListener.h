#pragma once

namespace Game
{
class ContentTypeInfo;

/** Hears what the player did in the catalog: a purchase, a cleared target,
    the window opening and closing. The plan tool, the flower tool's menu
    and the manager tool implement it and register with the "catalog"
    window while they are active. Main thread only. */
class CatalogListener
{
public:
    /// After every purchase: the seeds of flower packs (packs x 10), else the count bought.
    virtual void onCatalogItemBought(const ContentTypeInfo* item, int amount) = 0;
    virtual void onCatalogClosed() = 0;
    /// After the target's content was cleared.
    virtual void onCatalogContentCleared() = 0;
    /// First thing when the window opens.
    virtual void onCatalogOpened() = 0;

protected:
    ~CatalogListener() = default;
};

} // namespace Game
