/*
 * Builds export paths from the server name, channel, format and start time, and picks numbered
 * names when one is taken. ExportFileName marks AVI exports with a "_temp" suffix, and AviNameOf
 * and NumberedPrefixLength cut the name at that suffix again, so the three must change together.
 */
#include "libs/carvell/export_names.h"

#include "platform/win/win_paths.h"

#include <cstdio>
#include <filesystem>

#include "platform/win/text_codec.h"

namespace carvell {

namespace {

bool Exists(const std::string& path) {
    std::error_code ec;
    // The error_code overload reports a failed query as false instead of throwing, so a path that
    // cannot be examined counts as free.
    return std::filesystem::exists(path, ec);
}

}  // namespace

std::string WideField(const char16_t* text, size_t width) {
    // The width bounds the scan, so a field filled to its last character needs no NUL.
    size_t n = 0;
    while (n < width && text[n]) ++n;
    return win::Utf16ToUtf8(std::u16string_view(text, n));
}

uint32_t IpCameraNumber(uint32_t channel, uint32_t mask) {
    if (channel < 1 || channel > 24) return 0;
    const uint32_t bit = channel - 1;
    if (!(mask & (1u << bit))) return 0;
    // The mask has at least this bit set, so the count of trailing zeros is defined. Gaps count
    // too: with mask 0x50, channel 7 is bit 6 and the lowest set bit is 4, giving 6 - 4 + 1 = 3.
    return bit - uint32_t(__builtin_ctz(mask)) + 1;
}

std::string DayFolder(const std::string& root, const std::tm& local) {
    char day[40];  // room for any int fields, so that no date is cut short
    std::snprintf(day, sizeof day, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return root + "/" + day;
}

std::optional<std::string> ExportFileName(const std::string& dayFolder, const _tagExportChunk& chunk, uint32_t ipNumber,
                                          int checkServerTime, const std::tm& local) {
    const bool avi = chunk.dwFormat == EXPORT_FORMAT_AVI_ZR || chunk.dwFormat == EXPORT_FORMAT_AVI;
    if (!avi && chunk.dwFormat != EXPORT_FORMAT_EXP) return std::nullopt;
    std::string suffix;
    if (chunk.dwDstChoice == 0) suffix += "_dston";
    if (avi) suffix += "_temp";
    const bool ip = ipNumber >= 1 && ipNumber <= 24;
    char name[128];
    // Server "Shop", channel 3, no IP number, server time checked, 5 March 2024 14:07, AVI with
    // DST on gives "Shop_CH03_D_20240305_1407_dston_temp.exp".
    std::snprintf(name, sizeof name, "_%s%02u_%s_%04d%02d%02d_%02d%02d", ip ? "IP" : "CH",
                  ip ? ipNumber : chunk.dwChannel, checkServerTime ? "D" : "C", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min);
    return dayFolder + "/" + WideField(chunk.szServerName, 32) + name + suffix + ".exp";
}

std::optional<std::string> FreeFileName(const std::string& base, const std::string& ext) {
    return win::FreeNumberedName(base, ext);
}

std::string AviNameOf(const std::string& expPath) {
    const size_t slash = expPath.rfind('/');
    const size_t under = expPath.rfind('_');
    // An underscore in a folder name does not count. Without one in the file name itself, the four
    // characters of the extension are cut instead.
    const bool inName = under != std::string::npos && (slash == std::string::npos || under > slash);
    const std::string stem =
        inName ? expPath.substr(0, under) : expPath.substr(0, expPath.size() >= 4 ? expPath.size() - 4 : 0);
    return stem + ".avi";
}

size_t NumberedPrefixLength(const std::string& expPath, const std::string& aviPath) {
    const size_t limit = aviPath.size() >= 4 ? aviPath.size() - 4 : 0;
    size_t n = expPath.size() >= 13 ? expPath.size() - 13 : limit;
    const size_t temp = expPath.find("_temp");
    // "_temp.exp" is 9 characters and "_temp (2).exp" exactly 13, so both are cut before "_temp".
    if (temp != std::string::npos && expPath.size() - temp <= 13) n = temp;
    return n < limit ? n : limit;
}

std::optional<std::string> NextAviName(const std::string& expPath, const std::string& aviPath) {
    const std::string prefix = aviPath.substr(0, NumberedPrefixLength(expPath, aviPath));
    // Numbering starts at 2 because the AVI path without a number stands for the first file.
    for (int n = 2; n <= 99; ++n) {
        std::string candidate = prefix + " (" + std::to_string(n) + ").avi";
        if (!Exists(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace carvell
