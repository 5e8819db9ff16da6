// The text records of ipcamexsetup.dat: parsed into IPCAM_EX_RECORD and
// written back from it.
#include "libs/ulmen/ipcam_ex_data.h"

#include <algorithm>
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

void ParseLine(std::string_view line, IPCAM_EX_RECORD* out, size_t* profiles, bool* sawUrl) {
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
        *sawUrl = true;
    } else if (key == "profile") {
        if (*profiles < kIpCamProfileMax) CopyValue(out->szProfile[(*profiles)++], value);
    } else if (key == "selectprofile") {
        out->dwSelectProfile = DecimalValue(value);
    }
}

}  // namespace

void ParseIpCamRecord(const uint8_t* record, size_t size, IPCAM_EX_RECORD* out, bool* sawUrl) {
    std::memset(out, 0, sizeof *out);
    const char* text = reinterpret_cast<const char*>(record);
    const std::string_view all(text, strnlen(text, size));
    size_t profiles = 0;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = all.substr(at, std::min(end - at, kIpCamExLineMax));
        if (!line.empty()) ParseLine(line, out, &profiles, sawUrl);
        at = end + 1;
    }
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
    const size_t profiles = std::min<size_t>(record.dwProfileCount, kIpCamProfileMax);
    for (size_t i = 0; i < profiles; ++i) line("profile", FieldText(record.szProfile[i]));
    line("selectprofile", std::to_string(static_cast<int32_t>(record.dwSelectProfile)));
    return text;
}

}  // namespace ulmen
