#include "orvik/core/string_array_set.h"

#include <gtest/gtest.h>

using orvik::CStringArraySet;

TEST(StringArraySet, SlotsCreateFillAndRemoveIndependently) {
    CStringArraySet set;
    EXPECT_EQ(set.GetCount(0), -1);
    EXPECT_FALSE(set.HasSlot(0));
    set.Append(0, u"one");
    EXPECT_EQ(set.GetCount(0), 1);
    EXPECT_TRUE(set.HasSlot(0, 5, 6));
    set.Append(0, u"two");
    set.Append(0, u"three");
    set.Append(23, u"last");
    EXPECT_EQ(std::u16string(set.GetAt(0, 2)), u"three");
    EXPECT_EQ(set.GetAt(0, 3), nullptr);  // index equal to the count
    EXPECT_EQ(set.GetAt(0, -1), nullptr);
    EXPECT_EQ(set.GetAt(1, 0), nullptr);

    EXPECT_EQ(set.CreateSlot(0), 1);  // three strings -> an empty array, not none
    EXPECT_EQ(set.GetCount(0), 0);
    EXPECT_TRUE(set.HasSlot(0));
    EXPECT_EQ(std::u16string(set.GetAt(23, 0)), u"last");

    EXPECT_EQ(set.RemoveSlot(0), 1);
    EXPECT_EQ(set.RemoveSlot(0), 0);
    EXPECT_EQ(set.GetCount(0), -1);
    EXPECT_EQ(set.GetCount(23), 1);
    EXPECT_EQ(set.Reserved(23), 0);

    set.ClearAll();
    EXPECT_EQ(set.GetCount(23), -1);
}

TEST(StringArraySet, SlotsOutsideTheTableTakeNothing) {
    CStringArraySet set;
    for (int slot : {-1, 24, 1000}) {
        SCOPED_TRACE(slot);
        set.Append(slot, std::u16string(100, u'x'));  // released, not kept (the leak checker sees it)
        EXPECT_EQ(set.GetCount(slot), -1);
        EXPECT_EQ(set.GetAt(slot, 0), nullptr);
        EXPECT_EQ(set.CreateSlot(slot), 0);
        EXPECT_EQ(set.RemoveSlot(slot), 0);
        EXPECT_FALSE(set.HasSlot(slot));
    }
    for (int s = 0; s < CStringArraySet::SLOT_COUNT; ++s) EXPECT_EQ(set.GetCount(s), -1);
}
