#include "platform/win/byte_order.h"
#include "platform/win/last_error.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ByteOrder, LoadsAndStoresBothOrders) {
    const uint8_t bytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    EXPECT_EQ(win::LoadLE16(bytes), 0x0201);
    EXPECT_EQ(win::LoadBE16(bytes), 0x0102);
    EXPECT_EQ(win::LoadLE32(bytes), 0x04030201u);
    EXPECT_EQ(win::LoadBE32(bytes), 0x01020304u);
    EXPECT_EQ(win::LoadLE64(bytes), 0x0807060504030201ull);
    EXPECT_EQ(win::LoadBE64(bytes), 0x0102030405060708ull);

    uint8_t out[8] = {};
    win::StoreBE32(out + 1, 0xA1B2C3D4u);  // unaligned on purpose
    EXPECT_EQ(out[1], 0xA1);
    EXPECT_EQ(out[4], 0xD4);
    win::Store16(out, 0x1234, /*bigEndian=*/false);
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(win::Load32(out + 1, /*bigEndian=*/true), 0x12B2C3D4u);
}

TEST(LastError, IsKeptPerThread) {
    win::SetLastError(win::ERROR_FILE_NOT_FOUND);
    win::DWORD seenOnOtherThread = 1;
    std::thread([&] { seenOnOtherThread = win::GetLastError(); }).join();
    EXPECT_EQ(seenOnOtherThread, win::ERROR_SUCCESS);
    EXPECT_EQ(win::GetLastError(), win::ERROR_FILE_NOT_FOUND);
}

}  // namespace
