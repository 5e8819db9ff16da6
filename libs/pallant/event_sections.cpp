/*
 * Moves the alarm, alert, sensor, audio and spot settings between the document and the setup file.
 * Each section function asks the counts for the dialect, so the counts must be read and clamped
 * first; they also bound the loops and the length of the digit strings. Flag and link lists travel
 * as digit strings, with byte tables widened to integers on the way. The four-camera audio links
 * are a binary table instead, in one of two widths that the reader records for the writer. For the
 * other settings a missing key leaves the section's value as it was.
 */
#include "libs/pallant/event_sections.h"

#include <algorithm>

#include "libs/pallant/digit_string.h"
#include "libs/pallant/profile_file.h"

#include "platform/win/byte_order.h"

#include <cstdio>
#include <string>

namespace pallant {

namespace {

size_t N(int32_t count) { return static_cast<size_t>(count); }

// When the key cannot be read, the entries are not touched; a short text changes only the entries
// it covers.
void ReadDigitKey(const ProfileFile& f, const std::string& sec, const char* key, int32_t* entries, int32_t count) {
    std::string text;
    if (f.ReadRaw(sec, key, text)) ReadDigits(text, entries, N(count));
}

// The stride is the table's full row length, while count is how many digits the file holds per
// row; the two differ when fewer devices are configured than the table has room for.
void ReadDigitRowsKey(const ProfileFile& f, const std::string& sec, const char* key, int32_t* rows, size_t stride,
                      int32_t rowCount, int32_t count) {
    std::string text;
    if (f.ReadRaw(sec, key, text)) ReadDigitRows(text, rows, stride, N(rowCount), N(count));
}

// The byte tables are read and written through int rows; a count is never
// taken beyond the table it names.
template <size_t Size>
void ReadByteDigits(const ProfileFile& f, const std::string& sec, const char* key, uint8_t (&entries)[Size],
                    int32_t count) {
    count = std::clamp<int32_t>(count, 0, int32_t(Size));
    int32_t wide[Size];
    // Filled from the present bytes first, because ReadDigits skips entries without a digit and
    // the loop below copies all of them back. Without this, skipped entries would receive
    // indeterminate values.
    for (int32_t i = 0; i < count; ++i) wide[i] = entries[i];
    ReadDigitKey(f, sec, key, wide, count);
    for (int32_t i = 0; i < count; ++i) entries[i] = static_cast<uint8_t>(wide[i]);
}

template <size_t Size>
std::string ByteDigits(const uint8_t (&entries)[Size], int32_t count) {
    // Bounds both the copy into wide and the length of the text, so a count of 20 on a 4-entry
    // table gives 4 characters.
    count = std::clamp<int32_t>(count, 0, int32_t(Size));
    int32_t wide[Size];
    for (int32_t i = 0; i < count; ++i) wide[i] = entries[i];
    return WriteDigits(wide, N(count));
}

// Pads to two digits, so 5 repeated 4 times gives "05050505", the pair layout that
// ReadDurationPairs takes apart.
std::string RepeatedPair(int32_t value, int32_t times) {
    char pair[16];
    std::snprintf(pair, sizeof pair, "%02d", value);
    std::string out;
    for (int32_t i = 0; i < times; ++i) out += pair;
    return out;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The last readable pair wins: "051020" with 3 pairs returns 20, and "05xx" with 2 returns 5. A
// lone digit at the end is ignored, and with no readable pair the current value is returned.
int32_t ReadDurationPairs(const std::string& text, int32_t pairs, int32_t current) {
    for (int32_t p = 0; p < pairs && N(p) * 2 + 1 < text.size(); ++p) {
        const char hi = text[N(p) * 2], lo = text[N(p) * 2 + 1];
        if (IsDigit(hi) && IsDigit(lo)) current = (hi - '0') * 10 + (lo - '0');
    }
    return current;
}

// Outputs count as in use until the file says otherwise, so an absent or short list leaves the
// remaining ones on.
AlarmSection::AlarmSection() {
    for (auto& u : use) u = 1;
}

SensorSection::SensorSection() {
    for (auto& u : use) u = 1;
}

// -1 stands for no link, the same value that the four-camera table reader turns into use 0.
AudioSection::AudioSection() {
    for (auto& l : link) l = -1;
}

void ReadAlarmSection(const ProfileFile& f, const DocumentCounts& c, AlarmSection& s) {
    const bool four = c.FourCamera();
    ReadDigitKey(f, "ALARM", four ? "A5" : "Use", s.use, c.alarmCount);
    // The type list has a key only in the standard dialect; in the other one the types keep their
    // values.
    if (!four) ReadByteDigits(f, "ALARM", "Type", s.type, c.alarmCount);
    std::string latency;
    // The document holds one duration for all outputs. The standard dialect takes it from the
    // first pair, the four-camera one from the last readable pair among alarmCount.
    if (f.ReadRaw("ALARM", four ? "A6" : "Latency", latency))
        s.duration = ReadDurationPairs(latency, four ? c.alarmCount : 1, s.duration);
    ReadDigitRowsKey(f, "ALARM", four ? "A1" : "Sensor_link", &s.sensorLink[0][0], kMaxSensors, c.alarmCount,
                     c.sensorCount);
    ReadDigitRowsKey(f, "ALARM", four ? "A2" : "Motion_link", &s.motionLink[0][0], kMaxCameras, c.alarmCount,
                     c.cameraCount);
    ReadDigitRowsKey(f, "ALARM", four ? "A3" : "Cutline_link", &s.cutlineLink[0][0], kMaxCameras, c.alarmCount,
                     c.cameraCount);
}

void WriteAlarmSection(ProfileFile& f, const DocumentCounts& c, const AlarmSection& s) {
    const bool four = c.FourCamera();
    f.WriteText("ALARM", four ? "A5" : "Use", WriteDigits(s.use, N(c.alarmCount)).c_str());
    if (!four) f.WriteText("ALARM", "Type", ByteDigits(s.type, c.alarmCount).c_str());
    // Writes the single duration once per output, so every pair is equal and either reading rule
    // gets the same value back.
    f.WriteText("ALARM", four ? "A6" : "Latency", RepeatedPair(s.duration, c.alarmCount).c_str());
    f.WriteText("ALARM", four ? "A1" : "Sensor_link",
                WriteDigitRows(&s.sensorLink[0][0], kMaxSensors, N(c.alarmCount), N(c.sensorCount)).c_str());
    f.WriteText("ALARM", four ? "A2" : "Motion_link",
                WriteDigitRows(&s.motionLink[0][0], kMaxCameras, N(c.alarmCount), N(c.cameraCount)).c_str());
    f.WriteText("ALARM", four ? "A3" : "Cutline_link",
                WriteDigitRows(&s.cutlineLink[0][0], kMaxCameras, N(c.alarmCount), N(c.cameraCount)).c_str());
}

void ReadAlertSection(const ProfileFile& f, const DocumentCounts& c, AlertSection& s) {
    const bool four = c.FourCamera();
    // Only the key names depend on the dialect. The sensor list has sensorCount digits, the two
    // camera lists cameraCount.
    ReadDigitKey(f, "ALERT", four ? "L1" : "Sensor_link", s.sensorLink, c.sensorCount);
    ReadDigitKey(f, "ALERT", four ? "L2" : "Motion_link", s.motionLink, c.cameraCount);
    ReadDigitKey(f, "ALERT", four ? "L3" : "Cutline_link", s.cutlineLink, c.cameraCount);
}

void WriteAlertSection(ProfileFile& f, const DocumentCounts& c, const AlertSection& s) {
    const bool four = c.FourCamera();
    f.WriteInt("ALERT", four ? "L6" : "Active", s.active);
    f.WriteInt("ALERT", four ? "L5" : "Latency", s.duration);
    f.WriteText("ALERT", four ? "L1" : "Sensor_link", WriteDigits(s.sensorLink, N(c.sensorCount)).c_str());
    f.WriteText("ALERT", four ? "L2" : "Motion_link", WriteDigits(s.motionLink, N(c.cameraCount)).c_str());
    f.WriteText("ALERT", four ? "L3" : "Cutline_link", WriteDigits(s.cutlineLink, N(c.cameraCount)).c_str());
}

void ReadSensorSection(const ProfileFile& f, const DocumentCounts& c, SensorSection& s) {
    if (c.FourCamera()) {
        // Here one key holds a digit for each sensor, whereas the standard dialect below gives
        // every sensor a section of its own, "SENSOR0" upwards.
        ReadDigitKey(f, "SENSOR", "S2", s.use, c.sensorCount);
        ReadByteDigits(f, "SENSOR", "S1", s.type, c.sensorCount);
        return;
    }
    for (int32_t i = 0; i < c.sensorCount; ++i) {
        const std::string sec = "SENSOR" + std::to_string(i);
        s.use[i] = f.ReadInt(sec, "Use", s.use[i]);
        s.type[i] = static_cast<uint8_t>(f.ReadInt(sec, "Type", s.type[i]));
    }
}

void WriteSensorSection(ProfileFile& f, const DocumentCounts& c, const SensorSection& s) {
    if (c.FourCamera()) {
        f.WriteText("SENSOR", "S2", WriteDigits(s.use, N(c.sensorCount)).c_str());
        f.WriteText("SENSOR", "S1", ByteDigits(s.type, c.sensorCount).c_str());
        return;
    }
    for (int32_t i = 0; i < c.sensorCount; ++i) {
        const std::string sec = "SENSOR" + std::to_string(i);
        f.WriteInt(sec, "Use", s.use[i]);
        f.WriteInt(sec, "Type", s.type[i]);
    }
}

namespace {

constexpr size_t kAudioTable = 16;

// "G17": the 64-byte form of 32-bit entries, else the 32-byte form of
// 16-bit words; a table that neither form fills keeps the prepared values.
void ReadAudioLinks(const ProfileFile& f, const DocumentCounts& c, AudioSection& s) {
    int32_t table[kAudioTable];
    // These values count only when neither form can be read. The caller comes here with 4 cameras
    // and audioCount is at most 4, so every link taken below is then -1 and its use 0.
    for (size_t i = 0; i < kAudioTable; ++i) table[i] = i < N(c.cameraCount) ? -1 : 0;
    uint8_t raw[kAudioTable * 4];
    // The 64-byte form is tried first, and the form that succeeds is remembered so that the
    // section is written back in the same width. If neither does, linkForm stays as it was.
    if (f.ReadStruct("GLOBAL", "G17", raw, sizeof raw)) {
        for (size_t i = 0; i < kAudioTable; ++i) table[i] = static_cast<int32_t>(win::LoadLE32(raw + 4 * i));
        s.linkForm = AudioLinkForm::Words32;
    } else if (f.ReadStruct("GLOBAL", "G17", raw, kAudioTable * 2)) {
        // The cast through int16_t extends the sign: 0xFFFF becomes -1 and is seen as no link,
        // where a plain widening would give 65535 and switch the input on.
        for (size_t i = 0; i < kAudioTable; ++i) table[i] = static_cast<int16_t>(win::LoadLE16(raw + 2 * i));
        s.linkForm = AudioLinkForm::Words16;
    }
    for (int32_t i = 0; i < c.audioCount; ++i) {
        s.link[i] = table[i];
        // The table has no separate use flag, so use follows from the link: 0 and above give 1, -1
        // gives 0.
        s.use[i] = table[i] != -1 ? 1 : 0;
    }
}

void WriteAudioLinks(ProfileFile& f, const AudioSection& s) {
    uint8_t raw[kAudioTable * 4];
    if (s.linkForm == AudioLinkForm::Words32) {
        for (size_t i = 0; i < kAudioTable; ++i)
            win::StoreLE32(raw + 4 * i, static_cast<uint32_t>(i < N(kMaxAudio) ? s.link[i] : -1));
        f.WriteStruct("GLOBAL", "G17", raw, kAudioTable * 4);
    } else {
        // The table always has 16 entries, though the document holds links for 4; the rest are
        // written as 0xFFFF, which reads back as -1. The 32-bit branch fills them with -1
        // likewise.
        for (size_t i = 0; i < kAudioTable; ++i)
            win::StoreLE16(raw + 2 * i, i < N(kMaxAudio) ? static_cast<uint16_t>(s.link[i]) : 0xFFFF);
        f.WriteStruct("GLOBAL", "G17", raw, kAudioTable * 2);
    }
}

}  // namespace

void ReadAudioSection(const ProfileFile& f, const DocumentCounts& c, AudioSection& s) {
    if (c.FourCamera()) {
        ReadAudioLinks(f, c, s);
        return;
    }
    for (int32_t i = 0; i < c.audioCount; ++i) {
        const std::string sec = "AUDIO" + std::to_string(i);
        s.use[i] = f.ReadInt(sec, "Use", s.use[i]);
        s.link[i] = f.ReadInt(sec, "Link", s.link[i]);
    }
}

void WriteAudioSection(ProfileFile& f, const DocumentCounts& c, const AudioSection& s) {
    if (c.FourCamera()) {
        WriteAudioLinks(f, s);
        return;
    }
    for (int32_t i = 0; i < c.audioCount; ++i) {
        const std::string sec = "AUDIO" + std::to_string(i);
        f.WriteInt(sec, "Use", s.use[i]);
        f.WriteInt(sec, "Link", s.link[i]);
    }
}

void ReadSpotSection(const ProfileFile& f, const DocumentCounts& c, SpotSection& s) {
    if (c.FourCamera()) {
        s.duration = f.ReadInt("SPOT", "PT4", s.duration);
        // One digit per camera, standing for all of that camera's sensors.
        int32_t perCamera[kMaxCameras];
        // Seeds each camera with its first sensor's link, which is what remains when the character
        // for that camera is not a digit.
        for (int32_t cam = 0; cam < c.cameraCount; ++cam) perCamera[cam] = s.sensorLink[cam][0];
        std::string text;
        if (f.ReadRaw("SPOT", "PT1", text)) {
            ReadDigits(text, perCamera, N(c.cameraCount));
            // Spreads the digit over the camera's sensors, but only for cameras the text reaches:
            // "10" sets camera 0 to 1 and camera 1 to 0 throughout, and cameras 2 and 3 keep their
            // separate links.
            for (int32_t cam = 0; cam < c.cameraCount && N(cam) < text.size(); ++cam)
                for (int32_t k = 0; k < c.sensorCount; ++k) s.sensorLink[cam][k] = perCamera[cam];
        }
        ReadDigitKey(f, "SPOT", "PT2", s.motionLink, c.cameraCount);
        return;
    }
    s.duration = f.ReadInt("SPOT", "Latency", s.duration);
    // One row of sensorCount digits per camera, so with 8 sensors the links of camera 1 start at
    // character 8.
    ReadDigitRowsKey(f, "SPOT", "Sensor_link", &s.sensorLink[0][0], kMaxSensors, c.cameraCount, c.sensorCount);
    ReadDigitKey(f, "SPOT", "Motion_link", s.motionLink, c.cameraCount);
}

void WriteSpotSection(ProfileFile& f, const DocumentCounts& c, const SpotSection& s) {
    if (c.FourCamera()) {
        f.WriteInt("SPOT", "PT4", s.duration);
        int32_t perCamera[kMaxCameras];
        for (int32_t cam = 0; cam < c.cameraCount; ++cam)
            perCamera[cam] = cam < kMaxSensors ? s.sensorLink[cam][cam] : 0;
        f.WriteText("SPOT", "PT1", WriteDigits(perCamera, N(c.cameraCount)).c_str());
        f.WriteText("SPOT", "PT2", WriteDigits(s.motionLink, N(c.cameraCount)).c_str());
        return;
    }
    f.WriteInt("SPOT", "Latency", s.duration);
    // Rows follow each other without a separator: 16 cameras with 8 sensors give 128 characters.
    // The text can only be split again with the same sensor count.
    f.WriteText("SPOT", "Sensor_link",
                WriteDigitRows(&s.sensorLink[0][0], kMaxSensors, N(c.cameraCount), N(c.sensorCount)).c_str());
    f.WriteText("SPOT", "Motion_link", WriteDigits(s.motionLink, N(c.cameraCount)).c_str());
}

}  // namespace pallant
