// The records the host sends keep the byte layout of the recorder's replies.
#include "libs/varrow/varrow.h"

#include <gtest/gtest.h>

#include <cstring>

// Each test fills a raw byte buffer at fixed offsets, copies it whole into a status record and
// compares fields, so a member that moves reads a wrong number. In the storage test word i holds
// 100 + i, so used1, at byte 8, must read 102.
TEST(StatusRecords, StorageFieldsLieWhereTheReplyPutsThem) {
    uint8_t bytes[28];
    for (int i = 0; i < 7; ++i) {
        const int32_t v = 100 + i;
        std::memcpy(bytes + 4 * i, &v, 4);
    }
    STATUS_STORAGE_INFO info;
    std::memcpy(&info, bytes, sizeof info);
    EXPECT_EQ(info.full1, 100);
    EXPECT_EQ(info.used1, 102);
    EXPECT_EQ(info.capacity2, 104);
    EXPECT_EQ(info.storageState, 106);
}

TEST(StatusRecords, TimeZoneRecordFollowsTheSeconds) {
    uint8_t bytes[60] = {};
    bytes[36] = 2;  // start month
    // A non-zero byte in the gap after the start minute must not disturb the fields checked below.
    bytes[41] = 0xEE;
    bytes[48] = 9;   // end month
    bytes[52] = 30;  // end minute
    const int32_t bias = -60;
    std::memcpy(bytes + 56, &bias, 4);
    STATUS_TIME_INFO info;
    std::memcpy(&info, bytes, sizeof info);
    EXPECT_EQ(info.dstStartMonth, 2);
    EXPECT_EQ(info.dstEndMonth, 9);
    EXPECT_EQ(info.dstEndMinute, 30);
    EXPECT_EQ(info.daylightBias, -60);
    EXPECT_EQ(kStatusTimeZoneOffset, 32u);
}
