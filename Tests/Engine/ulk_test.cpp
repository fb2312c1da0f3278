#include "Engine/ulk.h"

#include <vector>

#include <gtest/gtest.h>

// What the dialogs' tests do not reach: an item added and taken out again within one walk, an item taken
// out and added again, nested walks, and refusals while changes wait.
TEST(WalkedList, ChangesDuringAWalkWaitForTheOutermostEndAndApplyInOrder)
{
    ulk::walked_list<int> list;
    for (int item : {1, 2, 3})
        EXPECT_TRUE(list.add(item));
    EXPECT_FALSE(list.add(2));

    std::vector<int> walked;
    list.for_each(
        [&](int item)
        {
            walked.push_back(item);
            if (item != 1)
                return;
            EXPECT_TRUE(list.remove(2)); // not yet walked: skipped
            EXPECT_FALSE(list.remove(2));
            EXPECT_TRUE(list.add(4));
            EXPECT_TRUE(list.remove(4)); // never arrives
            EXPECT_TRUE(list.remove(1));
            EXPECT_TRUE(list.add(1)); // moves to the end
            EXPECT_FALSE(list.add(3));
            {
                ulk::walked_list<int>::scope inner(list);
                EXPECT_TRUE(list.add(5));
            }
            EXPECT_EQ(list.items(), (std::vector<int>{1, 2, 3})) << "an inner walk applies nothing";
            EXPECT_TRUE(list.holds(5));
            EXPECT_FALSE(list.holds(2));
            EXPECT_EQ(list.find_if([](int i) { return i > 3; }), 5);
        });
    EXPECT_EQ(walked, (std::vector<int>{1, 3}));
    EXPECT_EQ(list.items(), (std::vector<int>{3, 1, 5}));
    EXPECT_FALSE(list.walking());

    // Cleared during a walk and filled again: only the new items stay.
    list.for_each(
        [&](int item)
        {
            if (item != 3)
                return;
            list.clear();
            EXPECT_TRUE(list.empty());
            EXPECT_TRUE(list.add(7));
            EXPECT_FALSE(list.empty());
        });
    EXPECT_EQ(list.items(), (std::vector<int>{7}));
}
