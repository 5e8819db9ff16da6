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
