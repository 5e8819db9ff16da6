#pragma once
// Names of the files an export leaves: the day folder, the export file name
// in its six forms, the free "(n)" variant of a taken name, the AVI name of
// an export file and the prefix of its numbered follow-up files.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "libs/carvell/export_lists.h"

namespace carvell {

// A fixed-width UTF-16 field of a job or chunk, up to its NUL, as UTF-8.
std::string WideField(const char16_t* text, size_t width);

// 1..24 when channel `channel` (from 1) is an IP camera of `mask`: its bit
// position counted from the lowest set bit, plus 1; else 0.
uint32_t IpCameraNumber(uint32_t channel, uint32_t mask);

// "<root>/YYYYMMDD" of the local start time.
std::string DayFolder(const std::string& root, const std::tm& local);

// The export file's path in the day folder, or nothing for an unknown format.
std::optional<std::string> ExportFileName(const std::string& dayFolder, const _tagExportChunk& chunk, uint32_t ipNumber,
                                          int checkServerTime, const std::tm& local);

// `base` + `ext` when no such file exists, else "<base> (n)<ext>" for the
// lowest free n of 2..99; nothing when all of them exist.
std::optional<std::string> FreeFileName(const std::string& base, const std::string& ext);

// The export path up to its last underscore, then ".avi".
std::string AviNameOf(const std::string& expPath);

// How many characters of an AVI path its numbered names keep: the position
// of "_temp" in the export path when the rest from there is at most 13
// characters, else the export path's length minus 13; never more than the
// AVI path without its extension.
size_t NumberedPrefixLength(const std::string& expPath, const std::string& aviPath);

// The first free "<prefix> (n).avi", n = 2..99, of an AVI path.
std::optional<std::string> NextAviName(const std::string& expPath, const std::string& aviPath);

}  // namespace carvell
