/*
 * Moves the camera settings between the document and the setup file, in one of two key dialects
 * chosen by the camera count. ReadCameraSection and WriteCameraSection pick the dialect once and
 * hand each channel to the matching channel function. The standard dialect stores document values
 * directly and swaps the bytes of the colour and port words; the four-camera one stores those
 * blocks as they lie in memory and maps resolution, quality and sensitivity through the conversion
 * functions. The counts must have been read beforehand, since they choose the dialect and bound
 * the loops. Readers pass the record's present values as fallbacks, so the section must be
 * initialised first.
 */
#include "libs/pallant/camera_section.h"

#include "libs/pallant/digit_string.h"
#include "libs/pallant/profile_file.h"

#include "platform/win/byte_order.h"

#include <cstring>
#include <string>

namespace pallant {

namespace {

// Six 4-byte words from offset 64 end at 64 + 6 * 4 = 88, exactly the size of ptzPort, so a change
// to either number or to the array needs the others checked.
constexpr size_t kPortWordsAt = 64;
constexpr size_t kPortWords = 6;

// Swapping is its own inverse, so the same function serves reading and writing: 0x1234 becomes
// 0x3412 and a second pass restores it. The document keeps these words in host order.
void SwapColor(const uint16_t* in, uint16_t* out) {
    for (int w = 0; w < 5; ++w) out[w] = win::ByteSwap16(in[w]);
}

void SwapPortWords(uint8_t* port) {
    for (size_t w = 0; w < kPortWords; ++w) {
        uint8_t* p = port + kPortWordsAt + 4 * w;
        win::StoreLE32(p, win::LoadBE32(p));
    }
}

// With the key absent the links keep their values, among them the self-links set by the
// CameraSection constructor. The count must not exceed the length of the array behind links.
void ReadLinks(const ProfileFile& f, const std::string& sec, const char* key, int32_t* links, int32_t count) {
    std::string text;
    if (f.ReadRaw(sec, key, text)) ReadDigits(text, links, static_cast<size_t>(count));
}

void WriteLinks(ProfileFile& f, const std::string& sec, const char* key, const int32_t* links, int32_t count) {
    f.WriteText(sec, key, WriteDigits(links, static_cast<size_t>(count)).c_str());
}

// Channel numbers in section names start at 0 in both dialects, giving "CH0" and "Channel0" for
// the first camera.
std::string StandardSection(int i) { return "CH" + std::to_string(i); }
std::string FourCameraSection(int i) { return "Channel" + std::to_string(i); }

void ReadStandardChannel(const ProfileFile& f, const DocumentCounts& c, int i, ChannelRecord& ch) {
    const std::string s = StandardSection(i);
    ch.active = f.ReadInt(s, "Active", ch.active);
    f.ReadText(s, "Name", ch.name, sizeof ch.name);
    ch.resolution = f.ReadInt(s, "Res", ch.resolution);
    ch.quality = f.ReadInt(s, "Quality", ch.quality);
    ch.netQuality = f.ReadInt(s, "Net_Quality", ch.netQuality);
    ch.preAlarm = f.ReadInt(s, "Pre_Alarm", ch.preAlarm);
    // Values outside 1..6 are replaced by 5 rather than moved to the nearest bound, so 0 and 9
    // both give 5. A fresh record holds 0, so it also ends at 5 when the key is absent.
    if (ch.preAlarm < 1 || ch.preAlarm > 6) ch.preAlarm = 5;
    ch.postAlarm = f.ReadInt(s, "Post_Alarm", ch.postAlarm);
    ch.recordFps = f.ReadInt(s, "Rec_Frame", ch.recordFps);
    ch.eventFps = f.ReadInt(s, "Event_Frame", ch.eventFps);
    ch.sensitivity = f.ReadInt(s, "Sensitivity", ch.sensitivity);
    ch.netFps = f.ReadInt(s, "Net_Frame", ch.netFps);
    ReadLinks(f, s, "Motion_Link", ch.motionLink, c.cameraCount);
    ReadLinks(f, s, "Sensor_Link", ch.sensorLink, c.sensorCount);
    ReadLinks(f, s, "Cutline_Link", ch.cutlineLink, c.cameraCount);
    // Read into a local first, so that the record's colours, already in host order, are neither
    // overwritten nor swapped when the key cannot be read.
    uint16_t color[5];
    if (f.ReadStruct(s, "Color", color, sizeof color)) SwapColor(color, ch.color);
    ch.ptzDevice = f.ReadInt(s, "Ptz_DevId", ch.ptzDevice);
    ch.ptzSupport = f.ReadInt(s, "Ptz_Support", ch.ptzSupport);
    uint8_t port[sizeof ch.ptzPort];
    if (f.ReadStruct(s, "Ptz_Portcfg", port, sizeof port)) {
        // The swap happens on the local block before the copy; ptzPort therefore only ever
        // receives words in host order here.
        SwapPortWords(port);
        std::memcpy(ch.ptzPort, port, sizeof port);
    }
    ch.ptzAddress = f.ReadInt(s, "Ptz_Address", ch.ptzAddress);
    ch.ptzLight = f.ReadInt(s, "Ptz_Light", ch.ptzLight);
    ch.ptzAuto = f.ReadInt(s, "Ptz_Auto", ch.ptzAuto);
    ch.ptzSpeed = f.ReadInt(s, "Ptz_Speed", ch.ptzSpeed);
    f.ReadText(s, "Ptz_Name", ch.ptzName, sizeof ch.ptzName);
    ch.tourTime = f.ReadInt(s, "TourTime", ch.tourTime);
}

void ReadFourCameraChannel(const ProfileFile& f, const DocumentCounts& c, int i, ChannelRecord& ch) {
    const std::string s = FourCameraSection(i);
    ch.active = f.ReadInt(s, "C3", ch.active);
    f.ReadText(s, "C1", ch.name, sizeof ch.name);
    // The fallback is converted to a file value because the result goes through the FromFile
    // mapping either way. With "C4" absent, resolution 2 goes out as 1 and comes back as 2. A
    // fresh record's 0 is not a valid resolution and comes back as 1; in the same way a fresh
    // sensitivity of 0 becomes 5 and then 3.
    ch.resolution = ResolutionFromFile(f.ReadInt(s, "C4", ResolutionToFile(ch.resolution)));
    ch.quality = QualityFromFile(f.ReadInt(s, "C10", QualityToFile(ch.quality)));
    // Fixed in this dialect and not taken from a key; the writer likewise puts a constant 4 under
    // "C30", whatever the record holds.
    ch.preAlarm = 4;
    ch.postAlarm = f.ReadInt(s, "C9", ch.postAlarm);
    ch.recordFps = f.ReadInt(s, "C12", ch.recordFps);
    ch.eventFps = f.ReadInt(s, "C11", ch.eventFps);
    ch.sensitivity = SensitivityFromFile(f.ReadInt(s, "C13", SensitivityToFile(ch.sensitivity)));
    ReadLinks(f, s, "C25", ch.motionLink, c.cameraCount);
    ReadLinks(f, s, "C26", ch.sensorLink, c.sensorCount);
    ReadLinks(f, s, "C27", ch.cutlineLink, c.cameraCount);
    // No byte swap here or for "C19": this dialect keeps both blocks in the document's own layout,
    // unlike "Color" and "Ptz_Portcfg".
    f.ReadStruct(s, "C5", ch.color, sizeof ch.color);
    ch.ptzDevice = f.ReadInt(s, "C20", ch.ptzDevice);
    ch.ptzSupport = f.ReadInt(s, "C17", ch.ptzSupport);
    f.ReadStruct(s, "C19", ch.ptzPort, sizeof ch.ptzPort);
    ch.ptzAddress = f.ReadInt(s, "C16", ch.ptzAddress);
    ch.ptzLight = f.ReadInt(s, "C28", ch.ptzLight);
    ch.ptzAuto = f.ReadInt(s, "C21", ch.ptzAuto);
    ch.ptzSpeed = f.ReadInt(s, "TOURSPEED", ch.ptzSpeed);
    ch.tourTime = f.ReadInt(s, "tourtime", ch.tourTime);
}

void ReadPtzList(const ProfileFile& f, const DocumentCounts& c, CameraSection& s) {
    if (c.FourCamera()) {
        s.ptzListCount = ClampCount(f.ReadInt("Disp", "D10", s.ptzListCount), kMaxPtzList);
        char list[kMaxPtzList][kPtzListEntrySize];
        // The whole list is one block of fixed-size entries, so 3 entries ask for 3 * 144 = 432
        // bytes. The clamp above keeps the request within the local array, and an empty list skips
        // the read.
        const size_t size = static_cast<size_t>(s.ptzListCount) * kPtzListEntrySize;
        if (size > 0 && f.ReadStruct("Disp", "D11", list, size)) {
            // An entry may fill its 144 bytes without a terminator; strnlen stops at the entry's
            // end so the text cannot run on into the next one.
            for (int i = 0; i < s.ptzListCount; ++i)
                CopyAnsiText(s.ptzList[i], kPtzListEntrySize,
                             std::string(list[i], strnlen(list[i], kPtzListEntrySize)));
        }
    } else {
        // This dialect has one key per entry, "PTZ0" upwards, and the clamp to 20 keeps the loop
        // inside the table.
        s.ptzListCount = ClampCount(f.ReadInt("PTZ", "COUNT", s.ptzListCount), kMaxPtzList);
        for (int i = 0; i < s.ptzListCount; ++i)
            f.ReadText("PTZ", "PTZ" + std::to_string(i), s.ptzList[i], kPtzListEntrySize);
    }
}

// In the four-camera dialect the PTZ name is not a key: it is the list
// entry that "C16" points at, or empty.
void NamePtzFromList(const DocumentCounts& c, CameraSection& s) {
    for (int i = 0; i < c.cameraCount; ++i) {
        ChannelRecord& ch = s.channels[i];
        // Valid positions are 0 to ptzListCount - 1: with 3 entries, address 2 takes the last
        // name, while 3 or -1 clears the name.
        const int32_t at = ch.ptzAddress;
        if (at >= 0 && at < s.ptzListCount) CopyAnsiText(ch.ptzName, sizeof ch.ptzName, s.ptzList[at]);
        else ch.ptzName[0] = '\0';
    }
}

void WriteStandardChannel(ProfileFile& f, const DocumentCounts& c, int i, const ChannelRecord& ch) {
    const std::string s = StandardSection(i);
    f.WriteInt(s, "Active", ch.active);
    f.WriteText(s, "Name", ch.name);
    f.WriteInt(s, "Res", ch.resolution);
    f.WriteInt(s, "Quality", ch.quality);
    f.WriteInt(s, "Net_Quality", ch.netQuality);
    f.WriteInt(s, "Pre_Alarm", ch.preAlarm);
    f.WriteInt(s, "Post_Alarm", ch.postAlarm);
    f.WriteInt(s, "Rec_Frame", ch.recordFps);
    f.WriteInt(s, "Event_Frame", ch.eventFps);
    f.WriteInt(s, "Sensitivity", ch.sensitivity);
    f.WriteInt(s, "Net_Frame", ch.netFps);
    WriteLinks(f, s, "Motion_Link", ch.motionLink, c.cameraCount);
    WriteLinks(f, s, "Sensor_Link", ch.sensorLink, c.sensorCount);
    WriteLinks(f, s, "Cutline_Link", ch.cutlineLink, c.cameraCount);
    f.WriteText(s, "Netline_Link", "");
    // The record is const and stays in host order, so the colours, and the port block below, are
    // swapped in local copies.
    uint16_t color[5];
    SwapColor(ch.color, color);
    f.WriteStruct(s, "Color", color, sizeof color);
    f.WriteInt(s, "Ptz_DevId", ch.ptzDevice);
    f.WriteInt(s, "Ptz_Support", ch.ptzSupport);
    uint8_t port[sizeof ch.ptzPort];
    std::memcpy(port, ch.ptzPort, sizeof port);
    SwapPortWords(port);
    f.WriteStruct(s, "Ptz_Portcfg", port, sizeof port);
    f.WriteInt(s, "Ptz_Address", ch.ptzAddress);
    f.WriteInt(s, "Ptz_Light", ch.ptzLight);
    f.WriteInt(s, "Ptz_Auto", ch.ptzAuto);
    f.WriteInt(s, "Ptz_Speed", ch.ptzSpeed);
    f.WriteText(s, "Ptz_Name", ch.ptzName);
    f.WriteInt(s, "TourTime", ch.tourTime);
}

void WriteFourCameraChannel(ProfileFile& f, const DocumentCounts& c, int i, const ChannelRecord& ch) {
    const std::string s = FourCameraSection(i);
    f.WriteInt(s, "C3", ch.active);
    f.WriteText(s, "C1", ch.name);
    f.WriteInt(s, "C4", ResolutionToFile(ch.resolution));
    f.WriteInt(s, "C10", QualityToFile(ch.quality));
    f.WriteInt(s, "C30", 4);
    f.WriteInt(s, "C9", ch.postAlarm);
    f.WriteInt(s, "C12", ch.recordFps);
    f.WriteInt(s, "C11", ch.eventFps);
    f.WriteInt(s, "C13", SensitivityToFile(ch.sensitivity));
    WriteLinks(f, s, "C25", ch.motionLink, c.cameraCount);
    WriteLinks(f, s, "C26", ch.sensorLink, c.cameraCount);
    WriteLinks(f, s, "C27", ch.cutlineLink, c.cameraCount);
    // Stored unswapped, as the four-camera reader expects. The PTZ name is not written in this
    // dialect because the reader derives it from the address.
    f.WriteStruct(s, "C5", ch.color, sizeof ch.color);
    f.WriteInt(s, "C20", ch.ptzDevice);
    f.WriteInt(s, "C17", ch.ptzSupport);
    f.WriteStruct(s, "C19", ch.ptzPort, sizeof ch.ptzPort);
    f.WriteInt(s, "C16", ch.ptzAddress);
    f.WriteInt(s, "C28", ch.ptzLight);
    f.WriteInt(s, "C21", ch.ptzAuto);
    f.WriteInt(s, "TOURSPEED", ch.ptzSpeed);
    f.WriteInt(s, "tourtime", ch.tourTime);
}

}  // namespace

// File values 0, 1, 2 stand for resolutions 1, 2, 3. Anything else reads as 1, and any resolution
// other than 2 or 3 is written as 0.
int32_t ResolutionFromFile(int32_t v) { return (v >= 0 && v <= 2) ? v + 1 : 1; }
int32_t ResolutionToFile(int32_t resolution) { return resolution == 2 ? 1 : (resolution == 3 ? 2 : 0); }
// The scales run in opposite directions, so file 0 is quality 4 and file 4 is quality 0. The
// fallbacks differ: an unknown file value reads as 3, an out-of-range quality is written as 2.
int32_t QualityFromFile(int32_t v) { return (v >= 0 && v <= 4) ? 4 - v : 3; }
int32_t QualityToFile(int32_t quality) { return (quality >= 0 && quality <= 4) ? 4 - quality : 2; }

// The file scale falls as sensitivity rises and has gaps. The middle level 3 is the fallback, so
// file values 1, 3 and 4 read as 3 just as 5 does.
int32_t SensitivityFromFile(int32_t v) {
    switch (v) {
    case 0: return 5;
    case 2: return 4;
    case 6: return 2;
    case 7: return 1;
    default: return 3;
    }
}

// Inverse of the mapping above for 1..5; level 3 and anything out of range share the default 5,
// which reads back as 3.
int32_t SensitivityToFile(int32_t sensitivity) {
    switch (sensitivity) {
    case 1: return 7;
    case 2: return 6;
    case 4: return 2;
    case 5: return 0;
    default: return 5;
    }
}

CameraSection::CameraSection() {
    // Links each channel to the camera and sensor of its own number: channel 2 gets motionLink[2]
    // and sensorLink[2] set, the rest staying 0.
    for (int i = 0; i < kMaxCameras; ++i) {
        channels[i].motionLink[i] = 1;
        channels[i].sensorLink[i] = 1;
        channels[i].netlineLink[i] = -1;
    }
}

void ReadCameraSection(const ProfileFile& f, const DocumentCounts& c, CameraSection& s) {
    const bool four = c.FourCamera();
    s.retainOn = f.ReadInt("GLOBAL", four ? "use_storage_period" : "Use_Retain", s.retainOn);
    s.retainDays = f.ReadInt("GLOBAL", four ? "storage_period" : "Retain_Days", s.retainDays);
    // cameraCount was clamped to 16 when the counts were read, which keeps this index inside
    // channels.
    for (int i = 0; i < c.cameraCount; ++i) {
        if (four) ReadFourCameraChannel(f, c, i, s.channels[i]);
        else ReadStandardChannel(f, c, i, s.channels[i]);
    }
    ReadPtzList(f, c, s);
    // Must come last: it needs the addresses from the channel loop as well as the list and its
    // count from ReadPtzList.
    if (four) NamePtzFromList(c, s);
}

void WriteCameraSection(ProfileFile& f, const DocumentCounts& c, const CameraSection& s) {
    const bool four = c.FourCamera();
    f.WriteInt("GLOBAL", four ? "use_storage_period" : "Use_Retain", s.retainOn);
    f.WriteInt("GLOBAL", four ? "storage_period" : "Retain_Days", s.retainDays);
    if (!four) f.WriteInt("GLOBAL", "Recycle", s.recycle);
    for (int i = 0; i < c.cameraCount; ++i) {
        if (four) WriteFourCameraChannel(f, c, i, s.channels[i]);
        else WriteStandardChannel(f, c, i, s.channels[i]);
    }
}

}  // namespace pallant
