// What create makes of the recorder description, the firmware and the user
// block: the channel split of each model and the firmware gates.
#include "libs/ulmen/library_context.h"

#include <gtest/gtest.h>

namespace {

using ulmen::CLibraryContext;

// Builds a context from a recorder description in which only the four fields set below can differ
// from zero. The rectangle and the other fixed arguments are the same in every case, so a
// difference between two contexts comes from the parameters. The defaults are firmware 3605, no
// capability bits, four sensors and a zeroed user block.
CLibraryContext Make(uint32_t model, uint16_t channels, uint32_t firmware = 3605, uint32_t capability = 0,
                     uint8_t sensors = 4, SETUP_USER_INFO user = {}) {
    DEVICE_INFO d{};
    d.dwModelIndex = model;
    d.wChannelCount = channels;
    d.byInputCount = sensors;
    d.dwCapability = capability;
    return ulmen::MakeLibraryContext(win::RECT{0, 0, 800, 700}, 11, 12, d, 1033, firmware, user);
}

// On models 3 and 4 two channels are IP ones and the rest are local: 16 give 2 and 14, while a
// single channel gives 0 local ones instead of wrapping below zero. On models 7 and 9 both counts
// equal the channel count, so the two must not be added up there.
TEST(LibraryContext, SplitsTheChannelsOfEachModel) {
    struct Case {
        uint32_t model;
        uint16_t channels;
        uint32_t ip, local, offset;
        bool allIp;
    } cases[] = {
        {3, 16, 2, 14, 0, false}, {4, 8, 2, 6, 0, false},    {5, 16, 8, 8, 4, false}, {5, 24, 8, 16, 8, false},
        {6, 16, 0, 16, 0, false}, {7, 16, 16, 16, 0, true},  {8, 8, 0, 8, 0, false},  {9, 8, 8, 8, 0, true},
        {2, 16, 0, 16, 0, false}, {10, 16, 0, 16, 0, false}, {3, 1, 2, 0, 0, false},  // fewer channels than IP ones
        {5, 32, 8, 16, 8, false},  // more than 24 channels count as 24
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << ", " << c.channels << " channels");
        const CLibraryContext ctx = Make(c.model, c.channels);
        EXPECT_EQ(ctx.ip_channel_count, c.ip);
        EXPECT_EQ(ctx.local_channel_count, c.local);
        EXPECT_EQ(ctx.ip_list_offset, c.offset);
        EXPECT_EQ(ctx.all_ip_model, c.allIp);
        EXPECT_EQ(ctx.model_3_or_4, c.model == 3 || c.model == 4);
        EXPECT_EQ(ctx.model_is_9, c.model == 9);
        EXPECT_LE(ctx.channel_count, 24u);
    }
}

TEST(LibraryContext, IpChannelCountOfTheModelTable) {
    // A count of 25 gives no IP channels here, while the context made for 32 channels above has 8.
    // A raw count therefore has to be limited to 24 before it is passed to this function.
    EXPECT_EQ(ulmen::IpChannelCount(5, 25), 0u);
    EXPECT_EQ(ulmen::IpChannelCount(7, 24), 24u);
    EXPECT_EQ(ulmen::IpChannelCount(9, 4), 4u);
    EXPECT_EQ(ulmen::IpChannelCount(11, 4), 0u);
}

// UTF-8 names start at firmware 3597 and the IP camera extension at 3604, but model 4 lacks the
// extension even at 3610. The 3605 gate also depends on the model: model 6 stays out at exactly
// that firmware.
TEST(LibraryContext, FirmwareGates) {
    struct Case {
        uint32_t model, firmware;
        bool utf8, ipcamExt, fw3605;
    } cases[] = {
        {5, 3596, false, false, false}, {5, 3597, true, false, false}, {5, 3604, true, true, false},
        {4, 3610, true, false, false},  {5, 3605, true, true, true},   {6, 3605, true, true, false},
        {7, 3605, true, true, true},    {9, 3605, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << ", firmware " << c.firmware);
        const CLibraryContext ctx = Make(c.model, 16, c.firmware);
        EXPECT_EQ(ctx.utf8_names, c.utf8);
        EXPECT_EQ(ctx.ipcam_ext_enabled, c.ipcamExt);
        EXPECT_EQ(ctx.fw3605_ip, c.fw3605);
    }
}

TEST(LibraryContext, ByteOrderSensorsAndTheAdministratorRule) {
    EXPECT_FALSE(Make(5, 16).host_byte_order);
    EXPECT_TRUE(Make(5, 16, 3605, DI_CAP_SETUP_HOST_ORDER).host_byte_order);
    EXPECT_EQ(Make(5, 16, 3605, 0, 30).sensor_count, 24u);
    // Only the value 1 restricts, so 2 counts as unrestricted. The permission is reported only
    // together with the restriction: 0 with 1 gives false for both.
    struct Case {
        uint8_t restricted, allowed;
        bool isRestricted, isAllowed;
    } cases[] = {
        {0, 0, false, false}, {0, 1, false, false}, {1, 0, true, false}, {1, 1, true, true}, {2, 1, false, false}};
    for (const Case& c : cases) {
        SETUP_USER_INFO user{};
        user.byAdminPwRestricted = c.restricted;
        user.byAdminPwChangeAllowed = c.allowed;
        const CLibraryContext ctx = Make(5, 16, 3605, 0, 4, user);
        EXPECT_EQ(ctx.admin_pw_restricted, c.isRestricted);
        EXPECT_EQ(ctx.admin_pw_allowed, c.isAllowed);
    }
}

}  // namespace
