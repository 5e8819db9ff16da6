/*
 * Turns a scenario into the bodies of the recorder's messages. A fixed-size builder starts from a
 * zeroed buffer and stores values at fixed offsets, so whatever it does not store goes out as
 * zero. StoreLE16 and StoreLE32 write words that are little-endian on every recorder, while
 * Store32 takes a flag for words in the recorder's own order, which comes from
 * TkScenario::LittleEndian or VideoWordsBigEndian. The builders keep no state, and BuildTimeRecord
 * gets the clock from its caller.
 */
#include "tools/tk-recorder/tk_records.h"

#include "common/recorder_model/recorder_model.h"
#include "common/time_zone/time_zone_words.h"
#include "platform/win/byte_order.h"
#include "platform/win/win_time.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tk_recorder {

namespace {
// Rounds down to a known size: 9 cameras give 8 inputs and, below, 2 outputs; fewer than 4 give
// none of either.
int DerivedInputs(int channels) { return channels >= 16 ? 16 : channels >= 8 ? 8 : channels >= 4 ? 4 : 0; }
int DerivedOutputs(int channels) { return channels >= 16 ? 4 : channels >= 8 ? 2 : channels >= 4 ? 1 : 0; }

uint8_t StreamKind(const TkScenario& s) { return zr_model::Traits(s.model).StreamKindWith(s.cameras); }

// Month 0 means no rule and gives an all-zero result. Otherwise month and week change from
// counting from 1 to counting from 0: {3, 5, 0, 2, 0} becomes month 2, week 4, day 0, hour 2,
// minute 0.
tagTimeZoneRule Rule(const std::array<int, 5>& r) {
    tagTimeZoneRule out{};
    if (r[0] == 0) return out;
    out.month = static_cast<uint8_t>(r[0] - 1);
    out.week = static_cast<uint8_t>(r[1] - 1);
    out.dayOfWeek = static_cast<uint8_t>(r[2]);
    out.hour = static_cast<uint8_t>(r[3]);
    out.minute = static_cast<uint8_t>(r[4]);
    return out;
}
}  // namespace

// A negative setting asks for the count derived from the cameras; 0 is a real count and stays 0.
int InputCount(const TkScenario& s) { return s.inputs >= 0 ? s.inputs : DerivedInputs(s.cameras); }
int OutputCount(const TkScenario& s) { return s.outputs >= 0 ? s.outputs : DerivedOutputs(s.cameras); }

std::vector<uint8_t> Word(uint32_t v) {
    std::vector<uint8_t> out(4);
    win::StoreLE32(out.data(), v);
    return out;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out(words.size() * 4);
    size_t i = 0;
    for (uint32_t w : words) win::StoreLE32(out.data() + 4 * i++, w);
    return out;
}

std::vector<uint8_t> BuildDeviceInfo(const TkScenario& s) {
    std::vector<uint8_t> d(kDeviceInfoSize, 0);
    win::StoreLE16(d.data() + 2, static_cast<uint16_t>(s.cameras));
    // The option flag of the variant: bit 0 of the flags word in the newer
    // form, bit 16 of the model word in the older.
    win::StoreLE32(d.data() + 8, static_cast<uint32_t>(s.model) | (s.variantF && !s.newForm ? 0x10000u : 0u));
    d[12] = StreamKind(s);
    d[14] = static_cast<uint8_t>(InputCount(s));
    d[15] = static_cast<uint8_t>(OutputCount(s));
    uint32_t caps = s.capabilities;
    if (s.newForm) {
        win::StoreLE32(d.data() + 20, 256);
        // Bit 0x20 has to agree with the order the other records are written in, so a forced byte
        // order overrides the configured capabilities. With automatic order LittleEndian reads
        // this same bit and nothing changes.
        if (s.LittleEndian()) caps |= 0x20;
        else caps &= ~0x20u;
    }
    win::StoreLE32(d.data() + 24, s.deviceFlags | (s.variantF && s.newForm ? 1u : 0u));
    win::StoreLE32(d.data() + 28, caps);
    return d;
}

std::string CameraName(const TkCamera& camera, int index) {
    return camera.name.empty() ? "CAM " + std::to_string(index + 1) : camera.name;
}

// Only the first s.cameras records are filled; the table keeps its full size and the rest stay
// zero. Camera 2 starts at byte 112.
std::vector<uint8_t> BuildCameraTable(const TkScenario& s) {
    std::vector<uint8_t> t(kCameraTableSize, 0);
    for (int i = 0; i < s.cameras; ++i) {
        const TkCamera& c = s.camera[size_t(i)];
        uint8_t* r = t.data() + kCameraInfoSize * size_t(i);
        char name[32] = {};
        const std::string shown = CameraName(c, i);
        // Copies at most 31 bytes, so the 32-byte field always ends in a zero.
        std::memcpy(name, shown.data(), std::min<size_t>(shown.size(), 31));
        std::memcpy(r, name, 32);
        win::StoreLE16(r + 32, static_cast<uint16_t>(c.width));
        win::StoreLE16(r + 34, static_cast<uint16_t>(c.height));
        r[36] = static_cast<uint8_t>(s.fps);
        r[37] = c.recording ? 1 : 0;  // recording mode: continuous while it records
        r[38] = 2;
        r[39] = c.audioCodec ? static_cast<uint8_t>(i + 1) : 0;
        r[41] = c.covert ? 1 : 0;
        r[42] = c.ptz ? 1 : 0;
        r[43] = c.off ? 1 : 0;
        r[44] = c.audioCodec ? 1 : 0;
        win::StoreLE32(r + 48, c.alarmOutputs);
        r[52] = c.off ? 1 : 0;
    }
    return t;
}

std::vector<uint8_t> BuildRights(const TkScenario& s, const TkAccount& a) {
    std::vector<uint8_t> r(kRightsSize, 0);
    const bool big = !s.LittleEndian();
    // The camera rights go out twice. The first block of 24 words runs from byte 60 to 156, where
    // the second begins, and that one ends at 252, the size of the record.
    for (size_t i = 0; i < 5; ++i) win::Store32(r.data() + 28 + 4 * i, a.functionRights[i], big);
    for (size_t i = 0; i < size_t(kMaxCameras); ++i) {
        win::Store32(r.data() + 60 + 4 * i, a.cameraRights[i], big);
        win::Store32(r.data() + 156 + 4 * i, a.cameraRights[i], big);
    }
    return r;
}

std::vector<uint8_t> BuildSensorLinks(const TkScenario& s) {
    // A link set for an input above the count lengthens the list, up to 16. With 4 inputs and a
    // link for input 6 there are 7 pairs, 60 bytes in all, and inputs without a link send zeros.
    const size_t n = std::min<size_t>(16, std::max<size_t>(size_t(InputCount(s)), s.sensorLinks.size()));
    std::vector<uint8_t> b(4 + 8 * n, 0);
    win::StoreLE32(b.data(), static_cast<uint32_t>(n));
    for (size_t i = 0; i < n && i < s.sensorLinks.size(); ++i) {
        win::StoreLE32(b.data() + 4 + 8 * i, s.sensorLinks[i][0]);
        win::StoreLE32(b.data() + 8 + 8 * i, s.sensorLinks[i][1]);
    }
    return b;
}

std::vector<uint8_t> BuildStorage(const TkScenario& s) {
    std::vector<uint8_t> b(kStorageSize, 0);
    for (size_t i = 0; i < 7; ++i) win::StoreLE32(b.data() + 4 * i, s.storage[i]);
    return b;
}

std::vector<uint8_t> BuildTimeRecord(const TkScenario& s, int64_t utcSeconds, uint32_t microseconds) {
    std::vector<uint8_t> b(kTimeRecordSize, 0);
    tagTimeZoneWords zone{};
    zone.utcOffsetMinutes = s.timeZoneMinutes;
    // Daylight saving needs both changeovers; with only one set, the zone goes out without rules.
    const bool dst = s.dstStart[0] != 0 && s.dstEnd[0] != 0;
    if (dst) {
        zone.daylightStart = Rule(s.dstStart);
        zone.standardStart = Rule(s.dstEnd);
        zone.daylightBias = s.dstBias;
    }
    win::SYSTEMTIME utc{}, local{};
    win::UnixSecondsToSystemTime(utcSeconds, &utc);
    utc.wMilliseconds = static_cast<win::WORD>(microseconds / 1000);
    bool converted = false;
    if (dst) {
        const win::TIME_ZONE_INFORMATION tz = TimeZoneWordsToInformation(zone);
        converted = win::SystemTimeToTzSpecificLocalTime(&tz, &utc, &local) != 0;
    }
    // Without daylight saving, or when the conversion fails, local time is the plain offset: -300
    // minutes takes 18,000 seconds off UTC.
    if (!converted) {
        win::UnixSecondsToSystemTime(utcSeconds + int64_t(s.timeZoneMinutes) * 60, &local);
        local.wMilliseconds = utc.wMilliseconds;
    }
    const win::WORD fields[8] = {local.wYear, local.wMonth,  local.wDayOfWeek, local.wDay,
                                 local.wHour, local.wMinute, local.wSecond,    local.wMilliseconds};
    for (size_t i = 0; i < 8; ++i) win::StoreLE16(b.data() + 2 * i, fields[i]);
    win::StoreLE32(b.data() + 16, static_cast<uint32_t>(utcSeconds));
    win::StoreLE32(b.data() + 20, microseconds / 1000);
    StoreTimeZoneWords(zone, b.data() + 32);
    return b;
}

std::vector<uint8_t> BuildSetupUser(const std::string& user, int level) {
    std::vector<uint8_t> b(kSetupUserSize, 0);
    std::memcpy(b.data(), user.data(), std::min<size_t>(user.size(), 31));
    win::StoreLE32(b.data() + 72, static_cast<uint32_t>(level));
    return b;
}

// Sends the configured value itself, where the camera table reduces it to 0 or 1.
std::vector<uint8_t> BuildRecordingFlags(const TkScenario& s) {
    std::vector<uint8_t> b(kMaxCameras, 0);
    for (int i = 0; i < s.cameras; ++i) b[size_t(i)] = s.camera[size_t(i)].recording;
    return b;
}

std::vector<uint8_t> BuildMediaFrame(const MediaFrameFields& f, const std::vector<uint8_t>& payload, bool big) {
    std::vector<uint8_t> b(kFramePrefixSize + payload.size());
    win::StoreLE32(b.data(), f.time);
    b[4] = f.reserved;
    b[5] = f.camera;
    b[6] = f.codec;
    b[7] = f.kind;
    // The length leaves out the 12-byte head: a payload of 100 bytes gives 124 here and 136 bytes
    // in total.
    win::StoreLE32(b.data() + 8, static_cast<uint32_t>(24 + payload.size()));
    win::Store32(b.data() + 12, f.stamp[0], big);
    win::Store32(b.data() + 16, f.stamp[1], big);
    for (size_t i = 0; i < 4; ++i) win::Store32(b.data() + 20 + 4 * i, f.info[i], big);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!payload.empty()) std::memcpy(b.data() + kFramePrefixSize, payload.data(), payload.size());
    return b;
}

// Codecs 2 and 4 have a fixed order whatever the recorder's; the others follow the recorder.
bool VideoWordsBigEndian(const TkScenario& s, int codec) {
    if (codec == 2) return true;
    if (codec == 4) return false;
    return !s.LittleEndian();
}

std::vector<uint8_t> WrapH264Unit(const std::vector<uint8_t>& unit, bool key) {
    // A unit of 10 bytes is padded to 12, making 20 with the wrapper. The first word is then 0x50
    // for a key unit and 0x40000050 for another; the second stays zero.
    const size_t padded = (unit.size() + 3) / 4 * 4;
    std::vector<uint8_t> out(8 + padded, 0);
    win::StoreLE32(out.data(), static_cast<uint32_t>((8 + padded) << 2) | (key ? 0u : 0x40000000u));
    std::memcpy(out.data() + 8, unit.data(), unit.size());
    return out;
}

}  // namespace tk_recorder
