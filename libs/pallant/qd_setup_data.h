/*
 * Fixes the byte layout that carries a recorder's setup between separately built modules: small
 * record types first, then the block that embeds them as fixed arrays, then compile-time checks of
 * sizes and offsets. Padding between fields is spelled out as named members, and a pad, unused or
 * reserved member carries its byte offset within its own struct in its name. CQDParser::Load fills
 * the block from the document and Save reads it back, so a field changed here must change in both
 * conversions and in the block's other users.
 */
#pragma once
// QD_SETUP_DATA: the whole setup of a QD-family recorder in memory, shared by
// pointer between the client's QD worker, the setup parser and the Sallow
// setup pages. It is a binary format between deliverables: 23,092 bytes,
// host (little-endian) order, texts as NUL-terminated UTF-16 in fixed fields,
// window handles as 32-bit ids. Every offset is checked below. The call
// header is the setup-page entry points' own (setup_memory_entry.h).
#include "common/setup_entry/setup_memory_entry.h"
#include "platform/win/win_types.h"

#include <cstddef>
#include <cstdint>

// The name takes 512 bytes from offset 2 and ends at 514; two pad bytes then bring resolution to
// 516, a multiple of four.
struct CAMERA_SETUP {
    // The sense is the reverse of CQDParser::ntsc, where 1 means NTSC, so the value cannot be
    // copied across unchanged.
    uint8_t videoStandard;  // 1 PAL, 0 NTSC
    uint8_t pad1;
    char16_t name[256];
    uint8_t pad514[2];
    uint32_t resolution;  // 1 = 352 wide, 2 = 704 half height, 3 = 704 full height
    uint32_t recordFps;
    uint32_t eventFps;  // 0 switches the camera off
    uint8_t quality;    // 0 (lowest) to 4
    uint8_t pad529[3];
    uint32_t audioOn;
    uint32_t audioInput;  // 0..3, meaningful when audioOn is 1
};

struct STREAM_SETUP {
    uint8_t videoStandard;
    uint8_t pad1[3];
    uint32_t fps;
    uint8_t quality;
    uint8_t pad9[3];
};

// Loading fills the whole record, but the savers take only protocol, address and the two port
// words from it. Changing enabled or repeatMs in the block therefore has no effect on the saved
// file.
struct PTZ_SETUP {
    uint32_t enabled;
    int32_t protocol;     // -1 none, else 0..14 of the protocol table
    uint32_t address;     // receiver address 0..9999
    uint32_t baudCode;    // word at byte 64 of the PTZ port structure
    uint32_t portWord84;  // word at byte 84 of that structure
    uint32_t repeatMs;
};

// Each text holds 63 UTF-16 units and its NUL. The unused bytes keep autoLogoutMinutes at 384 and
// must stay, as the records lie back to back in users.
struct USER_SETUP {
    char16_t id[64];
    char16_t password[64];  // clear text, as the recorder keeps it
    uint8_t unused256[128];
    uint32_t autoLogoutMinutes;
    uint32_t channelRights[16];
    uint32_t setupRight;
    uint32_t playRight;
    uint32_t ptzRight;
};

// One cell of schedule[8][24], 20 bytes long. Cell [2][5] is number 2 * 24 + 5 = 53, so it begins
// at 14508 + 53 * 20 = 15568 in the block.
struct SCHEDULE_HOUR {
    uint32_t continuousMask;
    uint32_t motionMask;
    uint32_t sensorMask;
    uint32_t word3;
    uint32_t word4;
};

// The two "none" values differ because camera is an unsigned byte, which cannot hold -1, while
// alarmOutput is a signed word.
struct SENSOR_EVENT {
    uint8_t unused0[5];
    uint8_t type;
    uint8_t camera;  // 255 none
    uint8_t pad7;
    int32_t alarmOutput;  // -1 none
    uint32_t alert;
    uint32_t spotOut;
};

// Shorter than the sensor and motion records, with no spotOut, so the three event types cannot be
// read through one another.
struct LOSS_EVENT {
    uint8_t camera;
    uint8_t pad1[3];
    int32_t alarmOutput;
    uint32_t alert;
};

// Three pad bytes after camera put sensitivity on a four-byte boundary, which moves alarmOutput to
// 8 here against 4 in LOSS_EVENT.
struct MOTION_EVENT {
    uint8_t camera;
    uint8_t pad1[3];
    uint32_t sensitivity;
    int32_t alarmOutput;
    uint32_t alert;
    uint32_t spotOut;
};

// The arrays have fixed lengths whatever the device counts say, so a recorder with fewer channels
// still uses the full block and the same offsets. Inserting or resizing a member moves all that
// follows it.
struct QD_SETUP_DATA {
    SETUP_CALL_HEADER header;

    // Device counts, written by the host before every Load.
    uint32_t channelCount;
    uint32_t audioCount;
    uint32_t sensorCount;
    uint32_t profileByte15;
    uint32_t alarmOutCount;
    uint32_t reserved56;

    // Device.
    uint32_t recordFpsBudget;
    CAMERA_SETUP cameras[16];
    // StreamFpsBudget in the parser gives 120 for NTSC and 100 for PAL. The record budget depends
    // on the parser kind and model too, and kind 12 can give 0 for it.
    uint32_t streamFpsBudget;
    STREAM_SETUP streams[16];

    // Display.
    PTZ_SETUP ptz[16];

    // System: network, DDNS, central station.
    uint8_t ipMode;
    uint8_t pad9285;
    char16_t ipAddress[16];
    char16_t subnetMask[16];
    char16_t gateway[16];
    char16_t dnsServer[16];
    char16_t macAddress[64];
    uint8_t pad9542[2];
    uint32_t webPort;
    uint32_t recorderPort;
    uint32_t secondPort;
    uint8_t ddnsOn;
    uint8_t pad9557;
    char16_t ddnsServer[64];
    uint8_t pad9686[2];
    uint32_t ddnsServerPort;
    char16_t ddnsHostName[64];
    uint32_t ddnsInterval;
    char16_t centralServer[16];
    uint32_t centralPort;
    uint8_t centralOn;
    uint8_t pad9861[3];

    // Users: slots 0..3 "admin", "user1", "user2", "user3"; slot 4 for the page.
    uint32_t userRecordCount;
    // Five records of 464 bytes take 2320 bytes, from 9868 to 12188, where the unused area begins.
    USER_SETUP users[5];
    uint8_t unused12188[2320];

    // Record.
    SCHEDULE_HOUR schedule[8][24];
    // Thirty entries of 16 bytes take 480 bytes and end at 18828, where sensorEvents starts.
    win::SYSTEMTIME specialDays[30];

    // Event.
    SENSOR_EVENT sensorEvents[8];
    LOSS_EVENT lossEvents[16];
    MOTION_EVENT motionEvents[16];
    uint32_t alarmDuration;
    uint32_t alertDuration;
    uint32_t spotDuration;
    uint32_t notify[8];
    uint32_t mailOn;
    uint32_t smtpPort;
    char16_t smtpServer[36];
    char16_t smtpUser[36];
    char16_t smtpPassword[66];  // clear text
    char16_t mailFrom[52];
    char16_t mailTo1[52];
    char16_t mailTo2[52];
    char16_t mailTo3[52];
    uint8_t unused20244[208];
    uint32_t useSsl;

    // Recorder information and system settings.
    char16_t modelName[64];
    char16_t infoIpAddress[16];
    char16_t infoMacAddress[64];
    char16_t firmwareVersion[64];
    char16_t osVersion[64];
    uint8_t infoVideoStandard;
    uint8_t pad21001;
    char16_t hddInfo[3][256];
    uint8_t pad22538[2];
    // An index, not the language code of the setup file; the parser translates with
    // LanguageIndexOf and LanguageCodeOf.
    uint32_t languageIndex;
    uint32_t keyBuzzer;
    uint8_t unused22548[20];
    // The index has a meaning only together with the parser kind, as kinds 11 and 12 look it up in
    // different tables.
    uint32_t timeZoneIndex;
    // Signed, since zones west of Greenwich lie behind GMT: five hours behind is -300.
    int32_t gmtOffsetMinutes;
    uint8_t unused22576[4];
    char16_t timeServer[256];
};

// Both types come from the platform layer. A pointer-sized window handle or another time structure
// would move fields of the block without any edit here.
static_assert(sizeof(win::HWND) == 4 && sizeof(win::SYSTEMTIME) == 16);

// Two probes into the header, whose type is defined elsewhere; the check of channelCount at 36
// fixes where it ends.
static_assert(offsetof(SETUP_CALL_HEADER, notifyWnd) == 20);
static_assert(offsetof(SETUP_CALL_HEADER, langId) == 28);

// The sizes matter as much as the offsets, because the records are array elements: four bytes more
// per camera would move everything after cameras by 64.
static_assert(sizeof(CAMERA_SETUP) == 540);
static_assert(offsetof(CAMERA_SETUP, name) == 2);
static_assert(offsetof(CAMERA_SETUP, pad514) == 514);
static_assert(offsetof(CAMERA_SETUP, resolution) == 516);
static_assert(offsetof(CAMERA_SETUP, recordFps) == 520);
static_assert(offsetof(CAMERA_SETUP, eventFps) == 524);
static_assert(offsetof(CAMERA_SETUP, quality) == 528);
static_assert(offsetof(CAMERA_SETUP, audioOn) == 532);
static_assert(offsetof(CAMERA_SETUP, audioInput) == 536);

static_assert(sizeof(STREAM_SETUP) == 12);
static_assert(offsetof(STREAM_SETUP, fps) == 4);
static_assert(offsetof(STREAM_SETUP, quality) == 8);

static_assert(sizeof(PTZ_SETUP) == 24);
static_assert(offsetof(PTZ_SETUP, protocol) == 4);
static_assert(offsetof(PTZ_SETUP, address) == 8);
static_assert(offsetof(PTZ_SETUP, baudCode) == 12);
static_assert(offsetof(PTZ_SETUP, portWord84) == 16);
static_assert(offsetof(PTZ_SETUP, repeatMs) == 20);

static_assert(sizeof(USER_SETUP) == 464);
static_assert(offsetof(USER_SETUP, password) == 128);
static_assert(offsetof(USER_SETUP, unused256) == 256);
static_assert(offsetof(USER_SETUP, autoLogoutMinutes) == 384);
static_assert(offsetof(USER_SETUP, channelRights) == 388);
static_assert(offsetof(USER_SETUP, setupRight) == 452);
static_assert(offsetof(USER_SETUP, playRight) == 456);
static_assert(offsetof(USER_SETUP, ptzRight) == 460);

static_assert(sizeof(SCHEDULE_HOUR) == 20);
static_assert(offsetof(SCHEDULE_HOUR, word4) == 16);

static_assert(sizeof(SENSOR_EVENT) == 20);
static_assert(offsetof(SENSOR_EVENT, type) == 5);
static_assert(offsetof(SENSOR_EVENT, camera) == 6);
static_assert(offsetof(SENSOR_EVENT, alarmOutput) == 8);
static_assert(offsetof(SENSOR_EVENT, alert) == 12);
static_assert(offsetof(SENSOR_EVENT, spotOut) == 16);

static_assert(sizeof(LOSS_EVENT) == 12);
static_assert(offsetof(LOSS_EVENT, alarmOutput) == 4);
static_assert(offsetof(LOSS_EVENT, alert) == 8);

static_assert(sizeof(MOTION_EVENT) == 20);
static_assert(offsetof(MOTION_EVENT, sensitivity) == 4);
static_assert(offsetof(MOTION_EVENT, alarmOutput) == 8);
static_assert(offsetof(MOTION_EVENT, alert) == 12);
static_assert(offsetof(MOTION_EVENT, spotOut) == 16);

// The literal guards the binary format, and the shared constant keeps the setup-page entry points
// in step with it. Both must change together.
static_assert(sizeof(QD_SETUP_DATA) == 23092 && sizeof(QD_SETUP_DATA) == kQdSetupDataSize);
static_assert(offsetof(QD_SETUP_DATA, channelCount) == 36);
static_assert(offsetof(QD_SETUP_DATA, audioCount) == 40);
static_assert(offsetof(QD_SETUP_DATA, sensorCount) == 44);
static_assert(offsetof(QD_SETUP_DATA, profileByte15) == 48);
static_assert(offsetof(QD_SETUP_DATA, alarmOutCount) == 52);
static_assert(offsetof(QD_SETUP_DATA, reserved56) == 56);
static_assert(offsetof(QD_SETUP_DATA, recordFpsBudget) == 60);
static_assert(offsetof(QD_SETUP_DATA, cameras) == 64);
static_assert(offsetof(QD_SETUP_DATA, streamFpsBudget) == 8704);
static_assert(offsetof(QD_SETUP_DATA, streams) == 8708);
static_assert(offsetof(QD_SETUP_DATA, ptz) == 8900);
static_assert(offsetof(QD_SETUP_DATA, ipMode) == 9284);
static_assert(offsetof(QD_SETUP_DATA, ipAddress) == 9286);
static_assert(offsetof(QD_SETUP_DATA, subnetMask) == 9318);
static_assert(offsetof(QD_SETUP_DATA, gateway) == 9350);
static_assert(offsetof(QD_SETUP_DATA, dnsServer) == 9382);
static_assert(offsetof(QD_SETUP_DATA, macAddress) == 9414);
static_assert(offsetof(QD_SETUP_DATA, webPort) == 9544);
static_assert(offsetof(QD_SETUP_DATA, recorderPort) == 9548);
static_assert(offsetof(QD_SETUP_DATA, secondPort) == 9552);
static_assert(offsetof(QD_SETUP_DATA, ddnsOn) == 9556);
static_assert(offsetof(QD_SETUP_DATA, ddnsServer) == 9558);
static_assert(offsetof(QD_SETUP_DATA, ddnsServerPort) == 9688);
static_assert(offsetof(QD_SETUP_DATA, ddnsHostName) == 9692);
static_assert(offsetof(QD_SETUP_DATA, ddnsInterval) == 9820);
static_assert(offsetof(QD_SETUP_DATA, centralServer) == 9824);
static_assert(offsetof(QD_SETUP_DATA, centralPort) == 9856);
static_assert(offsetof(QD_SETUP_DATA, centralOn) == 9860);
static_assert(offsetof(QD_SETUP_DATA, userRecordCount) == 9864);
static_assert(offsetof(QD_SETUP_DATA, users) == 9868);
static_assert(offsetof(QD_SETUP_DATA, unused12188) == 12188);
static_assert(offsetof(QD_SETUP_DATA, schedule) == 14508);
static_assert(offsetof(QD_SETUP_DATA, specialDays) == 18348);
static_assert(offsetof(QD_SETUP_DATA, sensorEvents) == 18828);
static_assert(offsetof(QD_SETUP_DATA, lossEvents) == 18988);
static_assert(offsetof(QD_SETUP_DATA, motionEvents) == 19180);
static_assert(offsetof(QD_SETUP_DATA, alarmDuration) == 19500);
static_assert(offsetof(QD_SETUP_DATA, alertDuration) == 19504);
static_assert(offsetof(QD_SETUP_DATA, spotDuration) == 19508);
static_assert(offsetof(QD_SETUP_DATA, notify) == 19512);
static_assert(offsetof(QD_SETUP_DATA, mailOn) == 19544);
static_assert(offsetof(QD_SETUP_DATA, smtpPort) == 19548);
static_assert(offsetof(QD_SETUP_DATA, smtpServer) == 19552);
static_assert(offsetof(QD_SETUP_DATA, smtpUser) == 19624);
static_assert(offsetof(QD_SETUP_DATA, smtpPassword) == 19696);
static_assert(offsetof(QD_SETUP_DATA, mailFrom) == 19828);
static_assert(offsetof(QD_SETUP_DATA, mailTo1) == 19932);
static_assert(offsetof(QD_SETUP_DATA, mailTo2) == 20036);
static_assert(offsetof(QD_SETUP_DATA, mailTo3) == 20140);
static_assert(offsetof(QD_SETUP_DATA, unused20244) == 20244);
static_assert(offsetof(QD_SETUP_DATA, useSsl) == 20452);
static_assert(offsetof(QD_SETUP_DATA, modelName) == 20456);
static_assert(offsetof(QD_SETUP_DATA, infoIpAddress) == 20584);
static_assert(offsetof(QD_SETUP_DATA, infoMacAddress) == 20616);
static_assert(offsetof(QD_SETUP_DATA, firmwareVersion) == 20744);
static_assert(offsetof(QD_SETUP_DATA, osVersion) == 20872);
static_assert(offsetof(QD_SETUP_DATA, infoVideoStandard) == 21000);
// Three texts of 512 bytes run from 21002 to 22538; two pad bytes then align languageIndex at
// 22540.
static_assert(offsetof(QD_SETUP_DATA, hddInfo) == 21002);
static_assert(offsetof(QD_SETUP_DATA, pad22538) == 22538);
static_assert(offsetof(QD_SETUP_DATA, languageIndex) == 22540);
static_assert(offsetof(QD_SETUP_DATA, keyBuzzer) == 22544);
static_assert(offsetof(QD_SETUP_DATA, unused22548) == 22548);
static_assert(offsetof(QD_SETUP_DATA, timeZoneIndex) == 22568);
static_assert(offsetof(QD_SETUP_DATA, gmtOffsetMinutes) == 22572);
// The last field takes 512 bytes, and 22580 + 512 = 23092 is the full size, so no padding follows
// it.
static_assert(offsetof(QD_SETUP_DATA, timeServer) == 22580);
