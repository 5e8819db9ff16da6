// Where every field of the setup block lies: a value stored through the
// field must appear, little-endian, at the field's offset in the block.
#include "libs/pallant/qd_setup_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// One row of the layout table. The setter is a plain function pointer, which lets fields of
// different types share one array, and the name is kept for failure messages.
struct FieldAt {
    const char* name;
    size_t offset;
    size_t size;
    void (*set)(QD_SETUP_DATA&);
};

// Builds a row from a member path and its expected offset. The path is turned into text for the
// name, used inside sizeof, where no block is actually created, and pasted into a lambda without
// captures, which converts to the function pointer. Every byte of the field gets the same 0xA5, so
// the rows check position and width.
#define FIELD(expr, off)                                                                                           \
    FieldAt {                                                                                                      \
#expr, off, sizeof(QD_SETUP_DATA{}.expr),                                                                  \
            [](QD_SETUP_DATA & d) { std::memset(reinterpret_cast<unsigned char*>(&d.expr), 0xA5, sizeof d.expr); } \
    }

// Offsets are written as literals rather than taken from offsetof, so a moved member shows up as a
// mismatch. Repeated elements are checked at the first index and at a later one, where the sum
// spells out start, stride and inner offset: cameras[15].audioInput is 64 + 540 * 15 + 536 = 8700,
// just before streamFpsBudget at 8704. A new member needs its own row, because bytes that no row
// names are only checked for staying zero.
const FieldAt kFields[] = {
    FIELD(header.rect, 0),
    FIELD(header.parentWnd, 16),
    FIELD(header.notifyWnd, 20),
    FIELD(header.modelCode, 24),
    FIELD(header.langId, 28),
    FIELD(header.deviceWord, 32),
    FIELD(channelCount, 36),
    FIELD(audioCount, 40),
    FIELD(sensorCount, 44),
    FIELD(profileByte15, 48),
    FIELD(alarmOutCount, 52),
    FIELD(reserved56, 56),
    FIELD(recordFpsBudget, 60),
    FIELD(cameras[0].videoStandard, 64),
    FIELD(cameras[0].name, 66),
    FIELD(cameras[0].resolution, 580),
    FIELD(cameras[0].recordFps, 584),
    FIELD(cameras[0].eventFps, 588),
    FIELD(cameras[0].quality, 592),
    FIELD(cameras[0].audioOn, 596),
    FIELD(cameras[0].audioInput, 600),
    FIELD(cameras[15].audioInput, 64 + 540 * 15 + 536),
    FIELD(streamFpsBudget, 8704),
    FIELD(streams[0].videoStandard, 8708),
    FIELD(streams[0].fps, 8712),
    FIELD(streams[0].quality, 8716),
    FIELD(streams[15].quality, 8708 + 12 * 15 + 8),
    FIELD(ptz[0].enabled, 8900),
    FIELD(ptz[0].protocol, 8904),
    FIELD(ptz[0].address, 8908),
    FIELD(ptz[0].baudCode, 8912),
    FIELD(ptz[0].portWord84, 8916),
    FIELD(ptz[0].repeatMs, 8920),
    FIELD(ptz[15].repeatMs, 8900 + 24 * 15 + 20),
    FIELD(ipMode, 9284),
    FIELD(ipAddress, 9286),
    FIELD(subnetMask, 9318),
    FIELD(gateway, 9350),
    FIELD(dnsServer, 9382),
    FIELD(macAddress, 9414),
    FIELD(webPort, 9544),
    FIELD(recorderPort, 9548),
    FIELD(secondPort, 9552),
    FIELD(ddnsOn, 9556),
    FIELD(ddnsServer, 9558),
    FIELD(ddnsServerPort, 9688),
    FIELD(ddnsHostName, 9692),
    FIELD(ddnsInterval, 9820),
    FIELD(centralServer, 9824),
    FIELD(centralPort, 9856),
    FIELD(centralOn, 9860),
    FIELD(userRecordCount, 9864),
    FIELD(users[0].id, 9868),
    FIELD(users[0].password, 9996),
    FIELD(users[0].autoLogoutMinutes, 10252),
    FIELD(users[0].channelRights, 10256),
    FIELD(users[0].setupRight, 10320),
    FIELD(users[0].playRight, 10324),
    FIELD(users[0].ptzRight, 10328),
    FIELD(users[4].ptzRight, 9868 + 464 * 4 + 460),
    FIELD(schedule[0][0].continuousMask, 14508),
    FIELD(schedule[0][0].motionMask, 14512),
    FIELD(schedule[0][0].sensorMask, 14516),
    FIELD(schedule[0][0].word3, 14520),
    FIELD(schedule[0][0].word4, 14524),
    FIELD(schedule[7][23].word4, 14508 + 480 * 7 + 20 * 23 + 16),
    FIELD(specialDays[0], 18348),
    FIELD(specialDays[29], 18348 + 16 * 29),
    FIELD(sensorEvents[0].type, 18833),
    FIELD(sensorEvents[0].camera, 18834),
    FIELD(sensorEvents[0].alarmOutput, 18836),
    FIELD(sensorEvents[0].alert, 18840),
    FIELD(sensorEvents[0].spotOut, 18844),
    FIELD(sensorEvents[7].spotOut, 18828 + 20 * 7 + 16),
    FIELD(lossEvents[0].camera, 18988),
    FIELD(lossEvents[0].alarmOutput, 18992),
    FIELD(lossEvents[0].alert, 18996),
    FIELD(lossEvents[15].alert, 18988 + 12 * 15 + 8),
    FIELD(motionEvents[0].camera, 19180),
    FIELD(motionEvents[0].sensitivity, 19184),
    FIELD(motionEvents[0].alarmOutput, 19188),
    FIELD(motionEvents[0].alert, 19192),
    FIELD(motionEvents[0].spotOut, 19196),
    FIELD(motionEvents[15].spotOut, 19180 + 20 * 15 + 16),
    FIELD(alarmDuration, 19500),
    FIELD(alertDuration, 19504),
    FIELD(spotDuration, 19508),
    FIELD(notify, 19512),
    FIELD(mailOn, 19544),
    FIELD(smtpPort, 19548),
    FIELD(smtpServer, 19552),
    FIELD(smtpUser, 19624),
    FIELD(smtpPassword, 19696),
    FIELD(mailFrom, 19828),
    FIELD(mailTo1, 19932),
    FIELD(mailTo2, 20036),
    FIELD(mailTo3, 20140),
    FIELD(useSsl, 20452),
    FIELD(modelName, 20456),
    FIELD(infoIpAddress, 20584),
    FIELD(infoMacAddress, 20616),
    FIELD(firmwareVersion, 20744),
    FIELD(osVersion, 20872),
    FIELD(infoVideoStandard, 21000),
    FIELD(hddInfo, 21002),
    FIELD(languageIndex, 22540),
    FIELD(keyBuzzer, 22544),
    FIELD(timeZoneIndex, 22568),
    FIELD(gmtOffsetMinutes, 22572),
    FIELD(timeServer, 22580),
};

#undef FIELD

TEST(BlockLayout, EveryFieldSitsAtItsOffsetAndWidth) {
    auto block = std::make_unique<QD_SETUP_DATA>();
    const auto* bytes = reinterpret_cast<const unsigned char*>(block.get());
    for (const FieldAt& f : kFields) {
        // Clears what the previous row wrote; otherwise its 0xA5 bytes would count as stray
        // writes.
        std::memset(block.get(), 0, sizeof(QD_SETUP_DATA));
        f.set(*block);
        // Scans the whole block, not just the field, so a wrong offset fails both where bytes are
        // missing and where they turn up. ASSERT ends the test at the first bad byte, leaving
        // later rows unchecked in that run.
        for (size_t i = 0; i < sizeof(QD_SETUP_DATA); ++i) {
            // The range is half open: a 4-byte field at 8712 must fill bytes 8712 to 8715 and
            // leave 8716 at zero.
            const bool inside = i >= f.offset && i < f.offset + f.size;
            ASSERT_EQ(bytes[i], inside ? 0xA5 : 0x00) << f.name << " at byte " << i;
        }
    }
}

// Pins array lengths, which the table cannot do alone because it takes each size from the type
// itself. A camera name of 256 two-byte units runs from 66 to 578, so one more unit would still
// end at 580, where resolution starts, and move no offset.
TEST(BlockLayout, TextFieldWidthsInUnits) {
    QD_SETUP_DATA d{};
    EXPECT_EQ(std::size(d.cameras[0].name), 256u);
    // 66 units of two bytes make 132, the distance from 19696 to mailFrom at 19828.
    EXPECT_EQ(std::size(d.smtpPassword), 66u);
    EXPECT_EQ(std::size(d.mailFrom), 52u);
    EXPECT_EQ(std::size(d.hddInfo[0]), 256u);
    // This one is in bytes: 128 is the distance from the id at 9868 to the password at 9996.
    EXPECT_EQ(sizeof(d.users[0].id), 128u);
}

}  // namespace
