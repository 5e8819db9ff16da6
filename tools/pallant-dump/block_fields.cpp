/*
 * Describes the setup block QD_SETUP_DATA as a table of named fields, each with its byte offset
 * and type, and uses that one table both to print a block as JSON and to change a single field by
 * name. Build fills the table at the first call of BlockFields, and it then stays unchanged for
 * the rest of the run. PrintBlockJson follows the table's order, while SetBlockField searches it
 * for the name, so a field missing from the table can be neither seen nor set. Numbers are read
 * and written as little-endian bytes, texts as UTF-16 units ended by a zero.
 */
#include "tools/pallant-dump/block_fields.h"

#include "platform/win/byte_order.h"
#include "platform/win/text_codec.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pallant_dump {

namespace {

using D = QD_SETUP_DATA;

// Collects the table in the order of the calls, which becomes the order of the JSON output. Num
// leaves the text length and the secret mark at their defaults.
struct Builder {
    std::vector<BlockField> fields;
    void Num(const std::string& name, size_t offset, FieldType type) { fields.push_back({name, offset, type}); }
    // The length is in 16-bit units, not bytes, and includes the terminating zero: 64 units take
    // 128 bytes and hold at most 63 units of text. A secret text is hidden when printed but can
    // still be set.
    void Text(const std::string& name, size_t offset, size_t units, bool secret = false) {
        fields.push_back({name, offset, FieldType::Text, units, secret});
    }
};

// Makes the indexed part of a name: At("cameras", 3) gives "cameras[3]".
std::string At(const char* array, int i) { return std::string(array) + "[" + std::to_string(i) + "]"; }

// Offsets come from the struct itself, so they follow its layout. The lengths and array counts
// written out in Build do not, and must be changed together with the struct.
#define OFF(member) offsetof(D, member)

// A name is both the JSON key and what SetBlockField looks for. It must be unique, because the
// search stops at the first match.
std::vector<BlockField> Build() {
    Builder b;
    // Four 32-bit numbers in a row, so header.rect[2] lies 8 bytes after the start of the array.
    for (int i = 0; i < 4; ++i) b.Num(At("header.rect", i), OFF(header.rect) + 4 * i, FieldType::I32);
    b.Num("header.parentWnd", OFF(header.parentWnd), FieldType::U32);
    b.Num("header.notifyWnd", OFF(header.notifyWnd), FieldType::U32);
    b.Num("header.modelCode", OFF(header.modelCode), FieldType::U32);
    b.Num("header.langId", OFF(header.langId), FieldType::U32);
    b.Num("header.deviceWord", OFF(header.deviceWord), FieldType::U32);
    b.Num("channelCount", OFF(channelCount), FieldType::U32);
    b.Num("audioCount", OFF(audioCount), FieldType::U32);
    b.Num("sensorCount", OFF(sensorCount), FieldType::U32);
    b.Num("profileByte15", OFF(profileByte15), FieldType::U32);
    b.Num("alarmOutCount", OFF(alarmOutCount), FieldType::U32);
    b.Num("recordFpsBudget", OFF(recordFpsBudget), FieldType::U32);
    for (int i = 0; i < 16; ++i) {
        const std::string c = At("cameras", i) + ".";
        // Start of this array element; the member offsets below are added to it. Using sizeof for
        // the step takes in any padding at the element's end.
        const size_t o = OFF(cameras) + sizeof(CAMERA_SETUP) * i;
        b.Num(c + "videoStandard", o + offsetof(CAMERA_SETUP, videoStandard), FieldType::U8);
        b.Text(c + "name", o + offsetof(CAMERA_SETUP, name), 256);
        b.Num(c + "resolution", o + offsetof(CAMERA_SETUP, resolution), FieldType::U32);
        b.Num(c + "recordFps", o + offsetof(CAMERA_SETUP, recordFps), FieldType::U32);
        b.Num(c + "eventFps", o + offsetof(CAMERA_SETUP, eventFps), FieldType::U32);
        b.Num(c + "quality", o + offsetof(CAMERA_SETUP, quality), FieldType::U8);
        b.Num(c + "audioOn", o + offsetof(CAMERA_SETUP, audioOn), FieldType::U32);
        b.Num(c + "audioInput", o + offsetof(CAMERA_SETUP, audioInput), FieldType::U32);
    }
    b.Num("streamFpsBudget", OFF(streamFpsBudget), FieldType::U32);
    for (int i = 0; i < 16; ++i) {
        const std::string s = At("streams", i) + ".";
        const size_t o = OFF(streams) + sizeof(STREAM_SETUP) * i;
        b.Num(s + "videoStandard", o + offsetof(STREAM_SETUP, videoStandard), FieldType::U8);
        b.Num(s + "fps", o + offsetof(STREAM_SETUP, fps), FieldType::U32);
        b.Num(s + "quality", o + offsetof(STREAM_SETUP, quality), FieldType::U8);
    }
    for (int i = 0; i < 16; ++i) {
        const std::string p = At("ptz", i) + ".";
        const size_t o = OFF(ptz) + sizeof(PTZ_SETUP) * i;
        b.Num(p + "enabled", o + offsetof(PTZ_SETUP, enabled), FieldType::U32);
        b.Num(p + "protocol", o + offsetof(PTZ_SETUP, protocol), FieldType::I32);
        b.Num(p + "address", o + offsetof(PTZ_SETUP, address), FieldType::U32);
        b.Num(p + "baudCode", o + offsetof(PTZ_SETUP, baudCode), FieldType::U32);
        b.Num(p + "portWord84", o + offsetof(PTZ_SETUP, portWord84), FieldType::U32);
        b.Num(p + "repeatMs", o + offsetof(PTZ_SETUP, repeatMs), FieldType::U32);
    }
    b.Num("ipMode", OFF(ipMode), FieldType::U8);
    // 16 units are just enough for the longest dotted IPv4 address, 15 characters, and its zero.
    b.Text("ipAddress", OFF(ipAddress), 16);
    b.Text("subnetMask", OFF(subnetMask), 16);
    b.Text("gateway", OFF(gateway), 16);
    b.Text("dnsServer", OFF(dnsServer), 16);
    b.Text("macAddress", OFF(macAddress), 64);
    b.Num("webPort", OFF(webPort), FieldType::U32);
    b.Num("recorderPort", OFF(recorderPort), FieldType::U32);
    b.Num("secondPort", OFF(secondPort), FieldType::U32);
    b.Num("ddnsOn", OFF(ddnsOn), FieldType::U8);
    b.Text("ddnsServer", OFF(ddnsServer), 64);
    b.Num("ddnsServerPort", OFF(ddnsServerPort), FieldType::U32);
    b.Text("ddnsHostName", OFF(ddnsHostName), 64);
    b.Num("ddnsInterval", OFF(ddnsInterval), FieldType::U32);
    b.Text("centralServer", OFF(centralServer), 16);
    b.Num("centralPort", OFF(centralPort), FieldType::U32);
    b.Num("centralOn", OFF(centralOn), FieldType::U8);
    b.Num("userRecordCount", OFF(userRecordCount), FieldType::U32);
    for (int k = 0; k < 5; ++k) {
        const std::string u = At("users", k) + ".";
        const size_t o = OFF(users) + sizeof(USER_SETUP) * k;
        b.Text(u + "id", o + offsetof(USER_SETUP, id), 64);
        // Marked secret, so that a printed block shows only whether a password is set.
        b.Text(u + "password", o + offsetof(USER_SETUP, password), 64, true);
        b.Num(u + "autoLogoutMinutes", o + offsetof(USER_SETUP, autoLogoutMinutes), FieldType::U32);
        for (int j = 0; j < 16; ++j)
            b.Num(u + At("channelRights", j), o + offsetof(USER_SETUP, channelRights) + 4 * j, FieldType::U32);
        b.Num(u + "setupRight", o + offsetof(USER_SETUP, setupRight), FieldType::U32);
        b.Num(u + "playRight", o + offsetof(USER_SETUP, playRight), FieldType::U32);
        b.Num(u + "ptzRight", o + offsetof(USER_SETUP, ptzRight), FieldType::U32);
    }
    static const char* const kHourWords[5] = {"continuousMask", "motionMask", "sensorMask", "word3", "word4"};
    // Gives 8 * 24 * 5 = 960 fields. An hour takes 5 words of 4 bytes = 20, and a day 24 hours =
    // 480. For example, schedule[2][3].sensorMask lies at 480 * 2 + 20 * 3 + 4 * 2 = 1028 bytes
    // from the start of the schedule.
    for (int d = 0; d < 8; ++d)
        for (int h = 0; h < 24; ++h)
            for (int w = 0; w < 5; ++w)
                b.Num(At("schedule", d) + "[" + std::to_string(h) + "]." + kHourWords[w],
                      OFF(schedule) + 480 * d + 20 * h + 4 * w, FieldType::U32);
    // Only the date parts are listed. The other members of each SYSTEMTIME are neither printed nor
    // changed.
    for (int k = 0; k < 30; ++k) {
        const size_t o = OFF(specialDays) + sizeof(win::SYSTEMTIME) * k;
        b.Num(At("specialDays", k) + ".wYear", o + offsetof(win::SYSTEMTIME, wYear), FieldType::U16);
        b.Num(At("specialDays", k) + ".wMonth", o + offsetof(win::SYSTEMTIME, wMonth), FieldType::U16);
        b.Num(At("specialDays", k) + ".wDay", o + offsetof(win::SYSTEMTIME, wDay), FieldType::U16);
    }
    for (int k = 0; k < 8; ++k) {
        const std::string e = At("sensorEvents", k) + ".";
        const size_t o = OFF(sensorEvents) + sizeof(SENSOR_EVENT) * k;
        b.Num(e + "type", o + offsetof(SENSOR_EVENT, type), FieldType::U8);
        b.Num(e + "camera", o + offsetof(SENSOR_EVENT, camera), FieldType::U8);
        // Signed, unlike the fields around it, so a negative value is printed and accepted as
        // such.
        b.Num(e + "alarmOutput", o + offsetof(SENSOR_EVENT, alarmOutput), FieldType::I32);
        b.Num(e + "alert", o + offsetof(SENSOR_EVENT, alert), FieldType::U32);
        b.Num(e + "spotOut", o + offsetof(SENSOR_EVENT, spotOut), FieldType::U32);
    }
    for (int k = 0; k < 16; ++k) {
        const std::string e = At("lossEvents", k) + ".";
        const size_t o = OFF(lossEvents) + sizeof(LOSS_EVENT) * k;
        b.Num(e + "camera", o + offsetof(LOSS_EVENT, camera), FieldType::U8);
        b.Num(e + "alarmOutput", o + offsetof(LOSS_EVENT, alarmOutput), FieldType::I32);
        b.Num(e + "alert", o + offsetof(LOSS_EVENT, alert), FieldType::U32);
    }
    for (int k = 0; k < 16; ++k) {
        const std::string e = At("motionEvents", k) + ".";
        const size_t o = OFF(motionEvents) + sizeof(MOTION_EVENT) * k;
        b.Num(e + "camera", o + offsetof(MOTION_EVENT, camera), FieldType::U8);
        b.Num(e + "sensitivity", o + offsetof(MOTION_EVENT, sensitivity), FieldType::U32);
        b.Num(e + "alarmOutput", o + offsetof(MOTION_EVENT, alarmOutput), FieldType::I32);
        b.Num(e + "alert", o + offsetof(MOTION_EVENT, alert), FieldType::U32);
        b.Num(e + "spotOut", o + offsetof(MOTION_EVENT, spotOut), FieldType::U32);
    }
    b.Num("alarmDuration", OFF(alarmDuration), FieldType::U32);
    b.Num("alertDuration", OFF(alertDuration), FieldType::U32);
    b.Num("spotDuration", OFF(spotDuration), FieldType::U32);
    for (int i = 0; i < 8; ++i) b.Num(At("notify", i), OFF(notify) + 4 * i, FieldType::U32);
    b.Num("mailOn", OFF(mailOn), FieldType::U32);
    b.Num("smtpPort", OFF(smtpPort), FieldType::U32);
    b.Text("smtpServer", OFF(smtpServer), 36);
    b.Text("smtpUser", OFF(smtpUser), 36);
    b.Text("smtpPassword", OFF(smtpPassword), 66, true);
    b.Text("mailFrom", OFF(mailFrom), 52);
    b.Text("mailTo1", OFF(mailTo1), 52);
    b.Text("mailTo2", OFF(mailTo2), 52);
    b.Text("mailTo3", OFF(mailTo3), 52);
    b.Num("useSsl", OFF(useSsl), FieldType::U32);
    b.Text("modelName", OFF(modelName), 64);
    b.Text("infoIpAddress", OFF(infoIpAddress), 16);
    b.Text("infoMacAddress", OFF(infoMacAddress), 64);
    b.Text("firmwareVersion", OFF(firmwareVersion), 64);
    b.Text("osVersion", OFF(osVersion), 64);
    b.Num("infoVideoStandard", OFF(infoVideoStandard), FieldType::U8);
    // The step is in bytes and the length in units: 256 units of 2 bytes are 512 bytes.
    for (int i = 0; i < 3; ++i) b.Text(At("hddInfo", i), OFF(hddInfo) + 512 * i, 256);
    b.Num("languageIndex", OFF(languageIndex), FieldType::U32);
    b.Num("keyBuzzer", OFF(keyBuzzer), FieldType::U32);
    b.Num("timeZoneIndex", OFF(timeZoneIndex), FieldType::U32);
    // Signed, since an offset from GMT can lie on either side of zero.
    b.Num("gmtOffsetMinutes", OFF(gmtOffsetMinutes), FieldType::I32);
    b.Text("timeServer", OFF(timeServer), 256);
    return b.fields;
}

#undef OFF

// Stops at the first zero or after the given number of units, so a text that fills its field
// without a zero is still read within its bounds.
std::u16string TextAt(const uint8_t* p, size_t units) {
    std::u16string s;
    for (size_t i = 0; i < units; ++i) {
        const char16_t c = static_cast<char16_t>(win::LoadLE16(p + 2 * i));
        if (c == 0) break;
        s.push_back(c);
    }
    return s;
}

void JsonString(std::ostream& out, const std::string& utf8) {
    out << '"';
    // The loop variable is unsigned so that UTF-8 bytes from 0x80 up do not become negative and
    // fall into the branch for control characters.
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out << '\\' << c;
        } else if (c < 0x20) {
            // Room for the six characters of the escape and the terminating zero.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out << buf;
        } else {
            out << c;
        }
    }
    out << '"';
}

}  // namespace

const std::vector<BlockField>& BlockFields() {
    // Built once, at the first call. Callers get a reference to the same table, which stays valid
    // until the program ends.
    static const std::vector<BlockField> fields = Build();
    return fields;
}

void PrintBlockJson(std::ostream& out, const QD_SETUP_DATA& data) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&data);
    out << "{\n";
    const auto& fields = BlockFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const BlockField& f = fields[i];
        const uint8_t* p = bytes + f.offset;
        out << "  ";
        JsonString(out, f.name);
        out << ": ";
        switch (f.type) {
        // Converted to unsigned because a stream would print a uint8_t as a character.
        case FieldType::U8: out << unsigned(*p); break;
        case FieldType::U16: out << win::LoadLE16(p); break;
        case FieldType::U32: out << win::LoadLE32(p); break;
        // The bytes are loaded unsigned and then cast, so FF FF FF FF prints as -1.
        case FieldType::I32: out << static_cast<int32_t>(win::LoadLE32(p)); break;
        case FieldType::Text:
            // An empty secret prints as an empty string and any other as the placeholder, so the
            // output tells whether one is set without showing it or its length.
            if (f.secret) JsonString(out, TextAt(p, f.units).empty() ? "" : "<hidden>");
            else JsonString(out, win::Utf16ToUtf8(TextAt(p, f.units)));
            break;
        }
        // A comma follows each field but the last, as JSON allows no trailing comma.
        out << (i + 1 < fields.size() ? ",\n" : "\n");
    }
    out << "}\n";
}

// Returns false with a message in error when the name is unknown or the value does not fit. Each
// failure returns before the first write, so the block is then unchanged. On success error is left
// as it was.
bool SetBlockField(QD_SETUP_DATA& data, const std::string& name, const std::string& value, std::string& error) {
    auto* bytes = reinterpret_cast<uint8_t*>(&data);
    for (const BlockField& f : BlockFields()) {
        if (f.name != name) continue;
        uint8_t* p = bytes + f.offset;
        if (f.type == FieldType::Text) {
            std::u16string text;
            if (!win::Utf8ToUtf16Strict(value, text)) {
                error = "not UTF-8 text: " + name;
                return false;
            }
            // A text that is too long is cut without an error, keeping one unit for the zero: a
            // field of 16 units takes the first 15.
            if (text.size() > f.units - 1) text.resize(f.units - 1);
            // Writes every unit of the field, not just the new text, so nothing of a longer old
            // text remains behind the zero.
            for (size_t i = 0; i < f.units; ++i) win::StoreLE16(p + 2 * i, i < text.size() ? text[i] : 0);
            return true;
        }
        // strtoll sets errno on overflow but does not clear it on success, so an old error would
        // otherwise reject a good number.
        errno = 0;
        char* end = nullptr;
        // Base 0 takes the base from the prefix: "0x10" is 16, and "010" is octal and gives 8.
        const long long v = std::strtoll(value.c_str(), &end, 0);
        const bool isSigned = f.type == FieldType::I32;
        const long long lo = isSigned ? INT32_MIN : 0;
        // The limits are compared as long long, which holds the full unsigned 32-bit range. So
        // 4294967295 is accepted for a U32, and 4294967296 or -1 is refused, not wrapped.
        const long long hi = f.type == FieldType::U8    ? 0xFF
                             : f.type == FieldType::U16 ? 0xFFFF
                             : isSigned                 ? INT32_MAX
                                                        : 0xFFFFFFFFLL;
        // The empty value needs its own test, because strtoll returns 0 for it with end already at
        // the terminating zero. For "12a" the conversion stops at the a, so *end is not zero and
        // the value is refused.
        if (value.empty() || errno != 0 || *end != '\0' || v < lo || v > hi) {
            error = "not a value of " + name + ": " + value;
            return false;
        }
        // Writes exactly the field's width, so neighbouring fields stay untouched. The default
        // branch serves both 32-bit types: for an I32, -1 is stored as FF FF FF FF, which
        // PrintBlockJson turns back into -1.
        switch (f.type) {
        case FieldType::U8: *p = static_cast<uint8_t>(v); break;
        case FieldType::U16: win::StoreLE16(p, static_cast<uint16_t>(v)); break;
        default: win::StoreLE32(p, static_cast<uint32_t>(v)); break;
        }
        return true;
    }
    error = "no such field: " + name;
    return false;
}

}  // namespace pallant_dump
