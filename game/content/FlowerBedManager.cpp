/*
 * Keeps the farm's beds in a map from field set to a vector of pointers, and passes simulation
 * steps, season starts and marker visibility on to the enabled ones. A bed comes in through
 * insertBed, which stamps it with a filing order; sortBeds then arranges each vector, so code that
 * calls insertBed directly has to sort afterwards. Flower count and decoration value are running
 * totals, changed by the planting and decoration callbacks and by removeBed, which pass them to
 * the environment receiver; restoreCounters sets them silently.
 */
#include "game/content/FlowerBedManager.h"

#include "game/content/EnvironmentReceiver.h"
#include "game/content/FlowerBed.h"
#include "game/content/FlowerBedFactory.h"
#include "qor/QorAssert.h"
#include "qor/QorException.h"

#include <OgreException.h>
#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <utility>

namespace Game
{

FlowerBedManager::FlowerBedManager() = default;

FlowerBedManager::~FlowerBedManager()
{
    for (auto& entry : mFlowerBedsMap)
    {
        for (FlowerBed* bed : entry.second)
            delete bed;
    }
    mFlowerBedsMap.clear();
}

void FlowerBedManager::loadFlowerBeds(const std::string& scenarioName)
{
    const std::string fileName = scenarioName + ".flowers";
    std::string text;
    try
    {
        text = Ogre::ResourceGroupManager::getSingleton().openResource(fileName, Ogre::RGN_DEFAULT)->getAsString();
    }
    catch (const Ogre::Exception& error)
    {
        // Ogre's exception becomes the QOR one, so a caller catches the same type for a file that
        // cannot be opened as for one that does not parse.
        QOR_THROW("Can't open the XML file: " + fileName + " (" + error.getDescription() + ")");
    }
    loadFlowerBedsFromText(text, fileName);
}

void FlowerBedManager::loadFlowerBedsFromText(const std::string& text, const std::string& fileName)
{
    // Every bed is checked before the first is made: a bad file leaves no bed behind.
    const std::vector<FlowerBedDefinition> definitions = readFlowerBedFile(text, fileName);
    FlowerBedFactory& factory = FlowerBedFactory::single();
    for (const FlowerBedDefinition& definition : definitions)
    {
        FlowerBed* bed = factory.createFlowerBed(definition);
        // Nothing else on the farm's ground shows where the bed lies.
        bed->setSoil(factory.createSoil(definition.polygons));
        insertBed(bed);
    }
    // One sort after the loop is enough, where addBed would sort the whole map again for each bed.
    sortBeds();
}

void FlowerBedManager::insertBed(FlowerBed* bed)
{
    QOR_ASSERT(bed);
    bed->setManager(this);
    // The number breaks ties between beds of one id and is not reused after a removal. Beds with
    // ids 3, 1, 3 filed as 0, 1, 2 sort to (1, 1), (3, 0), (3, 2).
    bed->setFilingOrder(mNextFilingOrder++);
    // The first bed of a field set creates its vector here and removeBed erases the vector with
    // the last one, so a filed field set has at least one bed. The bed's field set must stay the
    // same while it is filed, because removeBed looks it up by that value.
    mFlowerBedsMap[bed->getFieldSet()].push_back(bed);
}

void FlowerBedManager::addBed(FlowerBed* bed)
{
    insertBed(bed);
    sortBeds();
}

void FlowerBedManager::sortBeds()
{
    for (auto& entry : mFlowerBedsMap)
    {
        std::stable_sort(entry.second.begin(), entry.second.end(), [](const FlowerBed* a, const FlowerBed* b) {
            return std::make_pair(a->getId(), a->getFilingOrder()) < std::make_pair(b->getId(), b->getFilingOrder());
        });
    }
}

void FlowerBedManager::removeBed(FlowerBed* bed)
{
    QOR_ASSERT(bed);
    const auto mapIt = mFlowerBedsMap.find(bed->getFieldSet());
    QOR_ASSERT(mapIt != mFlowerBedsMap.end());
    std::vector<FlowerBed*>& beds = mapIt->second;
    const auto it = std::find(beds.begin(), beds.end(), bed);
    // A bed that is not in its field set's vector changes neither the map nor the counters.
    if (it == beds.end())
        return;
    beds.erase(it);
    // Erasing the entry destroys the vector that beds refers to, so the code below works on the
    // bed alone.
    if (beds.empty())
        mFlowerBedsMap.erase(mapIt);
    if (bed->getManager() == this)
        bed->setManager(nullptr);
    // What grew and stood on the bed leaves the farm with it.
    int flowers = 0;
    int value = 0;
    for (const FlowerSpot* spot : bed->getSpots())
    {
        if (spot->flower)
            ++flowers;
    }
    for (const FlowerBedDecoration* decoration : bed->getDecorations())
        value += decoration->getPrice();
    // Unchanged totals are not reported; otherwise both are lowered first and the receiver hears
    // of the removal once.
    if (flowers == 0 && value == 0)
        return;
    mFlowerCount -= flowers;
    mDecorationValue -= value;
    notifyEnvironment();
}

const std::vector<FlowerBed*>& FlowerBedManager::getFlowerBed(int fieldSet) const
{
    const auto it = mFlowerBedsMap.find(fieldSet);
    QOR_ASSERT(it != mFlowerBedsMap.end());
    // The reference is to the live vector: filing, sorting or removing beds changes it, and
    // removing the field set's last bed leaves it dangling.
    return it->second;
}

bool FlowerBedManager::hasFieldSet(int fieldSet) const
{
    return mFlowerBedsMap.find(fieldSet) != mFlowerBedsMap.end();
}

void FlowerBedManager::enableFieldSet(int fieldSet)
{
    const auto it = mFlowerBedsMap.find(fieldSet);
    if (it == mFlowerBedsMap.end())
        return;
    for (FlowerBed* bed : it->second)
    {
        if (bed->getFieldSet() == fieldSet)
            bed->setEnabled(true);
    }
}

void FlowerBedManager::step()
{
    for (const auto& entry : mFlowerBedsMap)
    {
        // The loops hold iterators into the map and its vectors, so updateFlowers must not file or
        // remove beds.
        for (FlowerBed* bed : entry.second)
        {
            if (bed->isEnabled())
                bed->updateFlowers();
        }
    }
}

void FlowerBedManager::onSeasonStarted(const SeasonInfo& season)
{
    for (const auto& entry : mFlowerBedsMap)
    {
        for (FlowerBed* bed : entry.second)
        {
            if (bed->isEnabled())
                bed->onSeasonStarted(season.season);
        }
    }
}

void FlowerBedManager::setBedHelpersVisible(bool visible)
{
    for (const auto& entry : mFlowerBedsMap)
    {
        for (FlowerBed* bed : entry.second)
        {
            if (bed->isEnabled())
                bed->setHelpersVisible(visible);
        }
    }
}

FlowerBed* FlowerBedManager::findFlowerBedAt(const Ogre::Vector2& point) const
{
    for (const auto& entry : mFlowerBedsMap)
    {
        for (FlowerBed* bed : entry.second)
        {
            // Where enabled beds overlap, the lowest field set wins, and within it the bed that
            // sorts first.
            if (bed->isEnabled() && bed->contains(point))
                return bed;
        }
    }
    return nullptr;
}

void FlowerBedManager::onFlowerPlanted()
{
    ++mFlowerCount;
    notifyEnvironment();
}

void FlowerBedManager::onFlowerRemoved()
{
    --mFlowerCount;
    notifyEnvironment();
}

void FlowerBedManager::onDecorationAdded(int price)
{
    mDecorationValue += price;
    notifyEnvironment();
}

void FlowerBedManager::onDecorationRemoved(int price)
{
    mDecorationValue -= price;
    notifyEnvironment();
}

void FlowerBedManager::restoreCounters(int flowers, int decorations)
{
    // The receiver learns these values with the next counted change, since notifyEnvironment sends
    // both totals.
    mFlowerCount = flowers;
    mDecorationValue = decorations;
}

std::vector<FlowerBed*> FlowerBedManager::getAllBeds() const
{
    std::vector<FlowerBed*> beds;
    // The map yields field sets in ascending order. Saved records are matched to beds by this
    // order, so changing it would put flowers on the wrong beds.
    for (const auto& entry : mFlowerBedsMap)
        beds.insert(beds.end(), entry.second.begin(), entry.second.end());
    return beds;
}

void FlowerBedManager::notifyEnvironment()
{
    if (mpEnvironmentReceiver)
        mpEnvironmentReceiver->updateEnvironment(mFlowerCount, mDecorationValue);
}

} // namespace Game
