/*
 * Checks the walk list against a plain model and against small hand-written scenes. A long random
 * run applies the same calls to both the list and a vector of flagged entries and compares what a
 * walk reaches. A scripted table then changes the list from inside the walk's own callback, and a
 * last test puts one item on the list twice. Throughout, a sleeping entry keeps its place and
 * still counts in the size, but a walk passes over it.
 */
#include "game/core/WalkList.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

using Game::WalkList;

namespace
{

struct Item
{
    int id;
};

/// What a walk of the list reaches, by id.
std::vector<int> walk(WalkList<Item>& list)
{
    std::vector<int> reached;
    list.forEach([&reached](Item* item) { reached.push_back(item->id); });
    return reached;
}

/// The list as it was before entries could sleep: every entry in order, with a flag read by the walk.
struct Reference
{
    // One entry per add, so an item added twice has two entries, each with its own flag. A new
    // entry starts awake even when older entries of the same item sleep.
    struct Entry
    {
        Item* item;
        bool awake;
    };

    void add(Item* item) { entries.push_back(Entry{item, true}); }
    void remove(Item* item)
    {
        // Drops every entry of the item and keeps the rest in order. An item that is not listed
        // leaves the entries as they were.
        std::vector<Entry> kept;
        for (const Entry& entry : entries)
            if (entry.item != item)
                kept.push_back(entry);
        entries.swap(kept);
    }
    void setAwake(Item* item, bool awake)
    {
        for (Entry& entry : entries)
            if (entry.item == item)
                entry.awake = awake;
    }
    std::vector<int> walk() const
    {
        std::vector<int> reached;
        for (const Entry& entry : entries)
            if (entry.awake)
                reached.push_back(entry.item->id);
        return reached;
    }

    std::vector<Entry> entries;
};

} // namespace

TEST(WalkList, EntriesComingGoingAndSleepingKeepTheirOrder)
{
    // Held against the plain list: a few objects in a short list that is
    // scanned, and hundreds over several bit words in a long one that is
    // indexed, with removals enough to close the list up many times and a
    // clear now and then.
    for (std::size_t count : {std::size_t(5), std::size_t(300)})
    {
        SCOPED_TRACE(count);
        // Sized once and never grown, because both lists hold pointers into it.
        std::vector<Item> items(count);
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i].id = static_cast<int>(i);
        WalkList<Item> list;
        Reference reference;
        // The fixed seed repeats the same steps on every run, so the step number in a failure
        // message can be reached again.
        std::mt19937 random(7);
        std::uniform_int_distribution<std::size_t> pick(0, items.size() - 1);
        // Of 200 values, 60 add, 40 remove, 40 put to sleep, 20 wake, one clears and the other 39
        // compare. Adds outweigh removals, so the list can grow between clears.
        std::uniform_int_distribution<int> action(0, 199);
        for (int step = 0; step < 20000; ++step)
        {
            Item* item = &items[pick(random)];
            const int chosen = action(random);
            if (chosen < 60)
            {
                list.add(item);
                reference.add(item);
            }
            else if (chosen < 100)
            {
                // The item is picked at random and may be absent or listed several times; both
                // sides must treat that alike.
                list.remove(item);
                reference.remove(item);
            }
            else if (chosen < 140)
            {
                list.sleep(item);
                reference.setAwake(item, false);
            }
            else if (chosen < 160)
            {
                list.wake(item);
                reference.setAwake(item, true);
            }
            else if (chosen == 160)
            {
                list.clear();
                reference.entries.clear();
            }
            else
            {
                ASSERT_EQ(walk(list), reference.walk()) << "step " << step;
                // Sleepers count here, which the walk alone could not show.
                ASSERT_EQ(list.size(), reference.entries.size()) << "step " << step;
            }
        }
        // With everyone awake, the last walk also shows whether entries that slept at the end kept
        // their places.
        list.wakeAll();
        for (Reference::Entry& entry : reference.entries)
            entry.awake = true;
        EXPECT_EQ(walk(list), reference.walk());
    }
}

TEST(WalkList, SleepAndWakeDuringAWalk)
{
    struct Case
    {
        const char* what;
        std::string asleep;              ///< ids of the entries asleep before the walk
        std::vector<std::string> script; ///< per entry 0..3, what its call does
        std::vector<int> firstWalk;
        std::vector<int> secondWalk; ///< the script is not run again
    };
    // A script is a row of steps: "S2" sleeps entry 2, "W0" wakes 0, "R1" removes 1, "A3" adds 3.
    const std::vector<Case> cases = {
        {"an entry woken ahead of the walk is reached by it", "2", {"W2", "", "", ""}, {0, 1, 2, 3}, {0, 1, 2, 3}},
        {"an entry woken behind the walk waits for the next one", "0", {"", "", "", "W0"}, {1, 2, 3}, {0, 1, 2, 3}},
        {"an entry sent to sleep ahead of the walk is passed over", "", {"S2", "", "", ""}, {0, 1, 3}, {0, 1, 3}},
        {"an entry that sleeps and wakes in its own call is reached once",
         "",
         {"", "S1W1", "", ""},
         {0, 1, 2, 3},
         {0, 1, 2, 3}},
        {"an entry woken by the next after it slept is not reached again",
         "",
         {"", "S1", "W1", ""},
         {0, 1, 2, 3},
         {0, 1, 2, 3}},
        {"a sleeper removed and added again is awake, at the end",
         "0",
         {"", "R0A0", "", ""},
         {1, 2, 3, 0},
         {1, 2, 3, 0}},
        {"a removed sleeper stays gone when woken", "0", {"", "R0W0", "", ""}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Item> items = {{0}, {1}, {2}, {3}};
        WalkList<Item> list;
        for (Item& item : items)
            list.add(&item);
        // Ids are single digits, so subtracting '0' gives the index, and each item's id equals its
        // index.
        for (char id : c.asleep)
            list.sleep(&items[static_cast<std::size_t>(id - '0')]);
        bool scripted = true;
        std::vector<int> reached;
        // The id is noted before its script runs, so an entry that changes itself or others has
        // already been counted as reached.
        const auto run = [&](Item* item) {
            reached.push_back(item->id);
            const std::string& steps = c.script[static_cast<std::size_t>(item->id)];
            // Reads a letter and a digit at a time: "S1W1" sleeps 1 at i = 0 and wakes 1 at i = 2.
            // An empty script does nothing.
            for (std::size_t i = 0; scripted && i + 1 < steps.size(); i += 2)
            {
                Item* other = &items[static_cast<std::size_t>(steps[i + 1] - '0')];
                if (steps[i] == 'S')
                    list.sleep(other);
                else if (steps[i] == 'W')
                    list.wake(other);
                else if (steps[i] == 'R')
                    list.remove(other);
                else
                    list.add(other);
            }
        };
        // With "R0A0" in entry 1's call, the sleeper 0 leaves the front and comes back awake
        // behind 3, so this same walk still reaches it: 1, 2, 3, 0.
        list.forEach(run);
        EXPECT_EQ(reached, c.firstWalk);
        // The second walk changes nothing and so shows the state the first one left behind.
        scripted = false;
        reached.clear();
        list.forEach(run);
        EXPECT_EQ(reached, c.secondWalk);
    }
}

TEST(WalkList, SleepWakeAndRemovalTakeEveryOccurrence)
{
    Item a{0};
    Item b{1};
    WalkList<Item> list;
    list.add(&a);
    list.add(&b);
    list.add(&a);
    // One call puts both entries of a to sleep, leaving only b to be reached.
    list.sleep(&a);
    EXPECT_FALSE(list.isAwake(&a));
    EXPECT_EQ(walk(list), std::vector<int>{1});
    list.wake(&a);
    EXPECT_EQ(walk(list), (std::vector<int>{0, 1, 0}));
    list.sleep(&a);
    // Removal must find sleeping entries too, and both of them, which leaves a size of 1.
    list.remove(&a);
    EXPECT_EQ(list.size(), 1u);
    list.wake(&a);
    // An item that is no longer listed counts as not awake, and waking it does not bring it back.
    EXPECT_FALSE(list.isAwake(&a));
    EXPECT_EQ(walk(list), std::vector<int>{1});
}
