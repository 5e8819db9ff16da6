#pragma once
// The byte layout of HOLLINCONFIG.DAT: a 16-byte header (map count, event
// type, operation time, snapshot-folder size), then per map a 1,064-byte
// record followed by its 384-byte icon records, then the layout trailer
// (division, selected canvas, the map position of each of the 16 layout
// canvases). Little-endian integers, UTF-16LE texts in fixed arrays. Read
// and written field by field.
#include "libs/hollin/hollin_map.h"
#include "libs/hollin/hollin_settings.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hollin {

constexpr size_t kConfigHeaderSize = 16;
constexpr size_t kMapRecordSize = 1064;
constexpr size_t kIconRecordSize = 384;
constexpr size_t kLayoutTrailerSize = 4 + 4 + 4 * kCanvasCount;
// A stored icon count from this up (or below 0) reads as 0.
constexpr uint32_t kMaxIconsPerMap = 256;

// What a file holds, as stored: nothing is checked against the site tree
// or the disk here.
struct HOLLIN_CONFIG_CONTENT {
    CHollinSettings settings;  // the defaults for fields the file lacks
    HollinMapList maps;        // the maps read, the last one with the icons that were whole
    HOLLIN_LAYOUT layout;      // as far as the trailer's words are whole, else the defaults
    // False when the file ended before its map count, a map's icons or the
    // layout trailer (the load keeps what was read up to there).
    bool bComplete = true;
};

// Never fails: a map count above 16 reads 16, an icon count below 0 or from
// 256 up reads 0 (the records after it are then read as the next map), a
// truncated file gives what was read, texts without a terminating zero are
// cut at their array.
HOLLIN_CONFIG_CONTENT ParseHollinConfig(const uint8_t* bytes, size_t size);

// The whole file for these maps (at most 16 are written), settings and
// layout; each map with its own canvas size, each icon as held.
std::vector<uint8_t> BuildHollinConfig(const HollinMapList& maps, const CHollinSettings& settings,
                                       const HOLLIN_LAYOUT& layout);

// One icon record (384 bytes at `record`).
void ReadIconRecord(const uint8_t* record, S_HOLLIN_ICON& icon);
void WriteIconRecord(const S_HOLLIN_ICON& icon, uint8_t* record);

}  // namespace hollin
