#pragma once

#include <cstdint>

namespace Game
{

/** The base of everything that keeps animals in a yard: coops and corrals,
    fields, flower beds with their butterflies and water areas with their
    fish. Each home has a guid that the traits of its animals keep, so that
    a loaded farm puts every animal back into its home. Main thread only. */
class AnimalHome
{
public:
    virtual ~AnimalHome() = default;

    /// The home's yard holds at least one animal.
    virtual bool hasAnimals() const = 0;

    /// The ground height the home's animals stand on; asserts "mIsHeightSet".
    float getHeight() const;
    void setHeight(float height)
    {
        mHeight = height;
        mIsHeightSet = true;
    }
    bool isHeightSet() const { return mIsHeightSet; }

    uint32_t getGuid() const { return mGuid; }
    /** Gives the home back the guid it was saved with; later homes get
        guids above it, so no new home ever takes a restored one. */
    void restoreGuid(uint32_t guid);

    /** Starts the guids of a new farm: the next home gets 1. Homes of the
        farm before must be gone. */
    static void resetGuids();
    /// The guid the next home will get.
    static uint32_t peekNextGuid();

protected:
    /// Takes the next guid of the farm.
    AnimalHome();
    AnimalHome(const AnimalHome& other);
    AnimalHome& operator=(const AnimalHome& other);

private:
    uint32_t mGuid;            ///< unique among the farm's homes; saved as "guid"
    float mHeight = 0.0f;      ///< ground height of the home's model
    bool mIsHeightSet = false;
};

} // namespace Game
