/*
 * Checks the parsers that turn comma-separated key=value lists into a device record and a setup
 * user record. Good lists are compared field by field, in decimal and hexadecimal; bad ones must
 * return false. For device lists the test also demands an error message and an unchanged record.
 */
#include "testing/setup_host/setup_records.h"

#include <gtest/gtest.h>

namespace {

using setup_host::BuildDeviceRecord;
using setup_host::BuildSetupUserInfo;
using setup_host::DeviceRecord;

TEST(SetupRecords, DeviceListsFillTheirFieldsAndBadListsAreRefused) {
    DeviceRecord d;
    std::string error;
    ASSERT_TRUE(
        BuildDeviceRecord("channels=16,audio=4,video=1,model=5,sensors=8,relays=2,ipmask=0xFF00,"
                          "flags=0x9,capability=0x4020,lang=1031,firmware=3605",
                          &d, &error))
        << error;
    EXPECT_EQ(d.info.wChannelCount, 16);
    EXPECT_EQ(d.info.wAudioCount, 4);
    EXPECT_EQ(d.info.wVideoSystem, 1);
    EXPECT_EQ(d.info.dwModelIndex, 5u);
    EXPECT_EQ(d.info.byInputCount, 8);
    EXPECT_EQ(d.info.byOutputCount, 2);
    EXPECT_EQ(d.info.dwIpChannelMask, 0xFF00u);
    EXPECT_EQ(d.info.dwFlags, DI_FLAG_TEXT_INPUT | DI_FLAG_TYPE9_FEATURE);
    EXPECT_EQ(d.info.dwCapability, DI_CAP_SETUP_USER_INFO | DI_CAP_SETUP_HOST_ORDER);
    EXPECT_EQ(d.langId, 1031);
    EXPECT_EQ(d.firmware, 3605);

    // An empty list is valid. The record still holds the previous list's values here, so a channel
    // count of 0 and language 1033 show that a successful build starts from defaults instead of
    // merging.
    ASSERT_TRUE(BuildDeviceRecord("", &d, &error));
    EXPECT_EQ(d.langId, 1033);
    EXPECT_EQ(d.info.wChannelCount, 0);

    // The numeric cases sit just past their limits: 65536 for 16 bits, 256 for a byte, 0x80000000
    // for a signed 32-bit value. The others lack a key or a value, repeat a key or use an unknown
    // one.
    for (const char* bad : {"channels", "=4", "channels=x", "channels=65536", "sensors=256", "channels=-1",
                            "model=5,model=6", "colour=2", "firmware=0x80000000"}) {
        // 7 is a marker that none of the lists contains, so finding it afterwards shows the failed
        // build wrote nothing to this field.
        d.info.wChannelCount = 7;
        error.clear();
        EXPECT_FALSE(BuildDeviceRecord(bad, &d, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(d.info.wChannelCount, 7) << bad;  // untouched
    }
}

TEST(SetupRecords, UserListsFillTheTextsAndBytes) {
    SETUP_USER_INFO u{};
    std::string error;
    ASSERT_TRUE(BuildSetupUserInfo("user=admin,ddns=cam.example.net,restricted=1,allowed=1", &u, &error)) << error;
    EXPECT_STREQ(u.szUser, "admin");
    EXPECT_STREQ(u.szDdnsHost, "cam.example.net");
    EXPECT_EQ(u.byAdminPwRestricted, 1);
    EXPECT_EQ(u.byAdminPwChangeAllowed, 1);
    // Overlong texts have to be refused, not cut to fit.
    EXPECT_FALSE(BuildSetupUserInfo("user=" + std::string(32, 'u'), &u, &error));
    EXPECT_FALSE(BuildSetupUserInfo("ddns=" + std::string(40, 'd'), &u, &error));
    EXPECT_FALSE(BuildSetupUserInfo("restricted=256", &u, &error));
    EXPECT_FALSE(BuildSetupUserInfo("password=x", &u, &error));
}

}  // namespace
