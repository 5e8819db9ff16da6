#pragma once
// setup.cfg of a first-design recorder: one fixed image of 12,124 bytes, a
// 20-byte head (carried, not read) and six sections back to back. Numbers
// wider than a byte are big-endian, or in the PC's order on the compact
// model (FileOrder32/FileOrder16 convert them); texts are ANSI.
#include <cstddef>
#include <cstdint>

namespace quorra {

struct SETUP_CFG_IMAGE {
    uint8_t head[20];
    uint8_t camera[1828];
    uint8_t schedule[6124];
    uint8_t display[108];
    uint8_t event[2092];
    uint8_t network[812];
    uint8_t system[1140];
};
static_assert(sizeof(SETUP_CFG_IMAGE) == 12124);
static_assert(offsetof(SETUP_CFG_IMAGE, camera) == 20);
static_assert(offsetof(SETUP_CFG_IMAGE, schedule) == 1848);
static_assert(offsetof(SETUP_CFG_IMAGE, display) == 7972);
static_assert(offsetof(SETUP_CFG_IMAGE, event) == 8080);
static_assert(offsetof(SETUP_CFG_IMAGE, network) == 10172);
static_assert(offsetof(SETUP_CFG_IMAGE, system) == 10984);

constexpr size_t kSetupCfgSize = sizeof(SETUP_CFG_IMAGE);
constexpr size_t kExtSetupInfoSize = 64;

// The sections, in file order.
enum SetupSection : int {
    SECTION_CAMERA = 0,
    SECTION_SCHEDULE,
    SECTION_DISPLAY,
    SECTION_EVENT,
    SECTION_NETWORK,
    SECTION_SYSTEM,
    SECTION_COUNT,
};
struct SetupSectionSpan {
    size_t offset;
    size_t size;
};
constexpr SetupSectionSpan kSetupSections[SECTION_COUNT] = {
    {offsetof(SETUP_CFG_IMAGE, camera), sizeof(SETUP_CFG_IMAGE::camera)},
    {offsetof(SETUP_CFG_IMAGE, schedule), sizeof(SETUP_CFG_IMAGE::schedule)},
    {offsetof(SETUP_CFG_IMAGE, display), sizeof(SETUP_CFG_IMAGE::display)},
    {offsetof(SETUP_CFG_IMAGE, event), sizeof(SETUP_CFG_IMAGE::event)},
    {offsetof(SETUP_CFG_IMAGE, network), sizeof(SETUP_CFG_IMAGE::network)},
    {offsetof(SETUP_CFG_IMAGE, system), sizeof(SETUP_CFG_IMAGE::system)},
};

// The schedule section: 60 bytes carried, seven weekdays of 192 bytes
// (Sunday first), then 20 special-day slots of 236 bytes. A day is 16
// cameras of 12 bytes; hour h of a camera is half-byte h / 2 (low half for
// an even hour).
constexpr size_t kScheduleSectionSize = sizeof(SETUP_CFG_IMAGE::schedule);
constexpr size_t kWeekdaysAt = 60;
constexpr size_t kDaySize = 192;
constexpr size_t kCameraRecordSize = 12;
constexpr int kScheduleCameras = 16;
constexpr size_t kSpecialSlotsAt = 1404;
constexpr size_t kSpecialSlotSize = 236;
constexpr int kSpecialSlots = 20;
// Inside a special-day slot: the name, the date (year << 16 | month << 8 |
// day in the file's order, 0 = unused), the day's schedule, 20 carried bytes.
constexpr size_t kSlotNameAt = 0;
constexpr size_t kSlotNameSize = 20;
constexpr size_t kSlotDateAt = 20;
constexpr size_t kSlotScheduleAt = 24;
static_assert(kWeekdaysAt + 7 * kDaySize == kSpecialSlotsAt);
static_assert(kSpecialSlotsAt + kSpecialSlots * kSpecialSlotSize == kScheduleSectionSize);
static_assert(kScheduleCameras * kCameraRecordSize == kDaySize);
static_assert(kSlotScheduleAt + kDaySize + 20 == kSpecialSlotSize);

// What the schedule window hands the page: section bytes 40 to the end.
constexpr size_t kWorkingCopyAt = 40;
constexpr size_t kWorkingCopySize = kScheduleSectionSize - kWorkingCopyAt;

}  // namespace quorra

namespace quorra {

// The camera section: per camera c a name record at 40 + 36 c (16 bytes of
// ANSI name, the covert byte, the audio input byte), a PTZ record at
// 912 + 20 c (port, control ID, protocol, baud rate), and the frame-rate
// block at 1,232.
constexpr size_t kCameraSectionSize = sizeof(SETUP_CFG_IMAGE::camera);
constexpr size_t kNameRecordsAt = 40;
constexpr size_t kNameRecordSize = 36;
constexpr size_t kNameFieldSize = 16;
constexpr size_t kCovertAt = 16;
constexpr size_t kAudioAt = 17;
constexpr size_t kPtzRecordsAt = 912;
constexpr size_t kPtzRecordSize = 20;
constexpr size_t kPtzPortAt = 0;
constexpr size_t kPtzControlIdAt = 1;
constexpr size_t kPtzProtocolAt = 2;
constexpr size_t kPtzBaudAt = 3;
constexpr size_t kFrameRateBlockAt = 1232;
constexpr size_t kFrameRateBlockSize = 596;
constexpr int kSectionCameras = 16;
static_assert(kNameRecordsAt + kSectionCameras * kNameRecordSize <= kPtzRecordsAt);
static_assert(kPtzRecordsAt + kSectionCameras * kPtzRecordSize == kFrameRateBlockAt);
static_assert(kFrameRateBlockAt + kFrameRateBlockSize == kCameraSectionSize);

// The display/OSD section's bytes.
constexpr size_t kDisplaySectionSize = sizeof(SETUP_CFG_IMAGE::display);
constexpr size_t kOsdLanguageAt = 40;
constexpr size_t kOsdChannelNameAt = 41;
constexpr size_t kOsdChannelStatusAt = 42;
constexpr size_t kMainDwellAt = 68;
constexpr size_t kSpotDwellAt = 96;
constexpr size_t kSpotPopupAt = 97;
constexpr size_t kSpotCovertAt = 101;
constexpr size_t kSpotChannelAt = 102;

// The event section: 16 sensor records of 20 bytes at 40, the per-camera
// motion records of 8 bytes at 492 (sensitivity, alarm output, a preset
// that is big-endian on every model), the motion areas at 620, and the
// alarm-release and system-alarm-output words at 2,084 and 2,088. The
// Event page owns bytes 20..471 and 2,060..2,091, the Channel page the
// motion records and areas.
constexpr size_t kEventSectionSize = sizeof(SETUP_CFG_IMAGE::event);
constexpr size_t kSensorRecordsAt = 40;
constexpr size_t kSensorRecordSize = 20;
constexpr int kSensorRecords = 16;
constexpr size_t kSensorContactAt = 0;
constexpr size_t kSensorAlarmAt = 1;
constexpr size_t kSensorCameraAt = 4;
constexpr size_t kSensorPresetAt = 8;
constexpr size_t kMotionRecordsAt = 492;
constexpr size_t kMotionRecordSize = 8;
constexpr size_t kMotionSensitivityAt = 0;
constexpr size_t kMotionAlarmAt = 1;
constexpr size_t kMotionPresetAt = 2;
constexpr size_t kMotionAreasAt = 620;
constexpr size_t kMotionAreasSize = 1440;
constexpr size_t kAlarmReleaseAt = 2084;
constexpr size_t kSystemAlarmOutAt = 2088;
constexpr size_t kEventPageFirstAt = 20;
constexpr size_t kEventPageFirstEnd = 472;
constexpr size_t kEventPageSecondAt = 2060;
static_assert(kSensorRecordsAt + kSensorRecords * kSensorRecordSize <= kEventPageFirstEnd);
static_assert(kMotionRecordsAt + kSectionCameras * kMotionRecordSize == kMotionAreasAt);
static_assert(kMotionAreasAt + kMotionAreasSize == kEventPageSecondAt);
static_assert(kSystemAlarmOutAt + 4 == kEventSectionSize);

}  // namespace quorra

namespace quorra {

// The network section. The TCP/IP values (40..127) and the RTSP port are
// the recorder's, shown only; the SNMP port and community exist on
// recorders with SNMP settings. Passwords are cipher text beside their
// cipher length (0: none). Nine emergency servers of 24 bytes follow at 596:
// a port, two carried bytes, the address as dotted text, four carried bytes.
constexpr size_t kNetworkSectionSize = sizeof(SETUP_CFG_IMAGE::network);
constexpr size_t kNetDhcpAt = 40;
constexpr size_t kNetTcpPortAt = 42;
constexpr size_t kNetWebPortAt = 44;
constexpr size_t kNetSnmpPortAt = 46;
constexpr size_t kNetAddressTextsAt = 48;  // IP address, subnet mask, gateway, primary and secondary DNS
constexpr size_t kNetAddressTextSize = 16;
constexpr int kNetAddressTexts = 5;
constexpr size_t kNetBandwidthAt = 128;
constexpr size_t kNetSnmpCommunityAt = 130;
constexpr size_t kNetSnmpCommunitySize = 14;
constexpr size_t kNetDdnsUserAt = 200;
constexpr size_t kNetDdnsPasswordAt = 224;
constexpr size_t kNetDdnsPasswordLengthAt = 248;
constexpr size_t kNetNotifyAt = 276;  // sensor, motion, disk full, password changed, video loss, power
constexpr int kNetNotifications = 6;
constexpr size_t kNetRtspPortAt = 292;
constexpr size_t kNetMailOnAt = 324;
constexpr size_t kNetSmtpPortAt = 326;
constexpr size_t kNetSmtpServerAt = 328;
constexpr size_t kNetSmtpServerSize = 36;
constexpr size_t kNetSmtpUserAt = 364;
constexpr size_t kNetSmtpPasswordAt = 388;
constexpr size_t kNetSmtpPasswordLengthAt = 412;
constexpr size_t kNetMailAddressesAt = 416;
constexpr size_t kNetMailAddressSize = 36;
constexpr int kNetMailAddresses = 3;
constexpr size_t kNetTlsAt = 560;
constexpr size_t kNetEmergencyOnAt = 592;
constexpr size_t kNetEmergencyAt = 596;
constexpr size_t kNetEmergencySize = 24;
constexpr int kNetEmergencyServers = 9;
constexpr size_t kEmergencyPortAt = 0;
constexpr size_t kEmergencyAddressAt = 4;
constexpr size_t kEmergencyAddressSize = 16;
constexpr size_t kNetUserNameSize = 24;  // the SMTP and DDNS user names
constexpr size_t kNetPasswordSize = 24;  // the SMTP and DDNS cipher texts
static_assert(kNetSnmpCommunityAt + kNetSnmpCommunitySize == 144);
static_assert(kNetMailAddressesAt + kNetMailAddresses * kNetMailAddressSize == 524);
static_assert(kNetEmergencyAt + kNetEmergencyServers * kNetEmergencySize == kNetworkSectionSize);

// The system section. Ten user records of 68 bytes at 152: level (u16),
// two carried bytes, the password's cipher text and cipher length, the ID
// (an empty ID marks a free record), 12 carried bytes.
constexpr size_t kSystemSectionSize = sizeof(SETUP_CFG_IMAGE::system);
constexpr size_t kSysNtpAt = 40;
constexpr size_t kSysDateFormatAt = 41;
constexpr size_t kSysDaylightAt = 42;
constexpr size_t kSysTimeZoneAt = 43;
constexpr size_t kSysTimeServerAt = 44;
constexpr size_t kSysIntervalAt = 46;
constexpr size_t kSysPrivateServerAt = 48;
constexpr size_t kSysServerTextSize = 36;   // the private time server and the update server
constexpr size_t kSysDaylightStartAt = 88;  // month, week, day, hour; the end follows
constexpr size_t kSysDaylightEndAt = 92;
constexpr size_t kSysBuzzersAt = 124;  // button, sensor, motion, system
constexpr int kSysBuzzers = 4;
constexpr size_t kSysUsersAt = 152;
constexpr size_t kUserRecordSize = 68;
constexpr int kUserRecords = 10;
constexpr size_t kUserLevelAt = 0;
constexpr size_t kUserPasswordAt = 4;
constexpr size_t kUserPasswordSize = 24;
constexpr size_t kUserPasswordLengthAt = 28;
constexpr size_t kUserIdAt = 32;
constexpr size_t kUserIdSize = 24;
constexpr size_t kSysUpdateItemAt = 884;
constexpr size_t kSysUpdateMethodAt = 885;
constexpr size_t kSysUpdateServerAt = 888;
constexpr size_t kSysOverwriteAt = 972;
constexpr size_t kSysFullWarningAt = 973;
constexpr size_t kSysPartitionAt = 976;
constexpr size_t kSysLogoutAt = 1005;
// The bytes the page compares: every field it writes lies there.
constexpr size_t kSysComparedAt = 20;
constexpr size_t kSysComparedEnd = 1012;
static_assert(kSysUsersAt + kUserRecords * kUserRecordSize == 832);
static_assert(kUserIdAt + kUserIdSize + 12 == kUserRecordSize);
static_assert(kSysLogoutAt < kSysComparedEnd && kSysComparedEnd <= kSystemSectionSize);

}  // namespace quorra
