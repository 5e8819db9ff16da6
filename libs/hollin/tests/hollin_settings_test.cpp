// The three settings: each Update takes the index of a choice; values
// outside the choices leave a setting as it was, except the operation
// time, which becomes 1 second.
#include "libs/hollin/hollin_settings.h"

#include <gtest/gtest.h>

namespace {

using hollin::CHollinSettings;

TEST(HollinSettings, UpdatesTakeTheIndexOfAChoice) {
    struct Row {
        int index;
        uint32_t eventType, operationTime, folderSize;
    };
    // From the stored values 9, 9, 9, so that "unchanged" shows.
    const Row rows[] = {
        {0, 1, 1, 5}, {1, 2, 3, 10}, {2, 3, 5, 25}, {3, 9, 10, 50}, {4, 9, 15, 100}, {5, 9, 1, 9}, {-1, 9, 1, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        CHollinSettings s;
        s.SetStored(9, 9, 9);
        s.UpdateEventType(row.index);
        s.UpdateOperationTime(row.index);
        s.UpdateFolderSize(row.index);
        EXPECT_EQ(s.GetEventType(), row.eventType);
        EXPECT_EQ(s.GetOperationTime(), row.operationTime);
        EXPECT_EQ(s.GetMaxFolderSize(), row.folderSize);
    }
}

TEST(HollinSettings, DefaultsAreOneThreeAndTwentyFive) {
    const CHollinSettings s;
    EXPECT_EQ(s.GetEventType(), 1u);
    EXPECT_EQ(s.GetOperationTime(), 3u);
    EXPECT_EQ(s.GetMaxFolderSize(), 25u);
}

}  // namespace
