// The text records of ipcamexsetup.dat: parsed into IPCAM_EX_RECORD and
// written back from it.
#include "libs/ulmen/ipcam_ex_data.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace ulmen {

namespace {

// The value cut to the field, NUL-terminated.
template <size_t N>
void CopyValue(char (&field)[N], std::string_view value) {
    const size_t n = std::min(value.size(), N - 1);
    std::memcpy(field, value.data(), n);
    field[n] = '\0';
}

// Leading decimal digits (with a sign), as the recorder writes numbers.
uint32_t DecimalValue(std::string_view value) {
    char digits[16] = {};
    std::memcpy(digits, value.data(), std::min(value.size(), sizeof digits - 1));
    return static_cast<uint32_t>(std::strtol(digits, nullptr, 10));
}

// The text of a fixed field up to its NUL.
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

// What one walk over "key:value" lines fills besides the record.
struct LineReading {
    size_t profiles = 0;
    bool sawUrl = false;
    uint32_t resultCode = 0;
};

void ParseLine(std::string_view line, IPCAM_EX_RECORD* out, LineReading* reading) {
    const size_t colon = line.find(':');
    const std::string_view key = line.substr(0, colon);
    const std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
    if (key == "profilecnt") {
        out->dwProfileCount = value.empty() ? 0 : DecimalValue(value);
        return;
    }
    if (value.empty()) return;
    if (key == "model") {
        CopyValue(out->szModel, value);
    } else if (key == "mac") {
        CopyValue(out->szMac, value);
    } else if (key == "url") {
        CopyValue(out->szUrl, value);
        reading->sawUrl = true;
    } else if (key == "profile") {
        if (reading->profiles < kIpCamProfileMax) CopyValue(out->szProfile[reading->profiles++], value);
    } else if (key == "selectprofile") {
        out->dwSelectProfile = DecimalValue(value);
    } else if (key == "resultcode") {
        reading->resultCode = DecimalValue(value);
    }
}

// The lines of `text` (split at CR and LF, empty ones skipped, each cut to
// 259 characters) into `out`, cleared first; at most `maxLines` lines are read.
LineReading ParseLines(std::string_view text, size_t maxLines, IPCAM_EX_RECORD* out) {
    std::memset(out, 0, sizeof *out);
    LineReading reading;
    size_t lines = 0;
    size_t at = 0;
    while (at < text.size() && lines < maxLines) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, std::min(end - at, kIpCamExLineMax));
        if (!line.empty()) {
            ParseLine(line, out, &reading);
            ++lines;
        }
        at = end + 1;
    }
    return reading;
}

}  // namespace

void ParseIpCamRecord(const uint8_t* record, size_t size, IPCAM_EX_RECORD* out, bool* sawUrl) {
    const char* text = reinterpret_cast<const char*>(record);
    *sawUrl = ParseLines(std::string_view(text, strnlen(text, size)), SIZE_MAX, out).sawUrl;
}

uint32_t ParseIpCamVerifyText(std::string_view text, IPCAM_EX_RECORD* out) {
    return ParseLines(text, kIpCamVerifyLineMax, out).resultCode;
}

uint32_t IpCamProfileCount(const IPCAM_EX_RECORD& record) {
    return std::min<uint32_t>(record.dwProfileCount, kIpCamProfileMax);
}

std::string FormatIpCamRecord(const IPCAM_EX_RECORD& record, bool withUrl) {
    std::string text;
    auto line = [&text](std::string_view key, std::string_view value) {
        text.append(key).append(":").append(value).append("\r\n");
    };
    line("model", FieldText(record.szModel));
    line("mac", FieldText(record.szMac));
    line("profilecnt", std::to_string(static_cast<int32_t>(record.dwProfileCount)));
    if (withUrl) line("url", FieldText(record.szUrl));
    const size_t profiles = IpCamProfileCount(record);
    for (size_t i = 0; i < profiles; ++i) line("profile", FieldText(record.szProfile[i]));
    line("selectprofile", std::to_string(static_cast<int32_t>(record.dwSelectProfile)));
    return text;
}

}  // namespace ulmen
