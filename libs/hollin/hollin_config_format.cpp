/*
 * Turns the bytes of the configuration file into maps, settings and layout, and back again.
 * Parsing moves a bounds-checked Reader through header, map records, icon records and trailer, and
 * stops at the first piece that is not whole. Building computes the full size first, then fills a
 * zeroed buffer in the same order. Both directions share the offset tables below, so a changed
 * offset changes reading and writing together, and files already written no longer match.
 */
#include "libs/hollin/hollin_config_format.h"

#include "platform/win/byte_order.h"
#include "platform/win/text_codec.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace hollin {

namespace {

// Offsets of the map record.
constexpr size_t kMapName = 0;
// A text field spans two bytes per character: the path runs from 520 to the type at 1040, which
// leaves room for 260 characters.
constexpr size_t kMapPath = 520;
constexpr size_t kMapType = 1040;
constexpr size_t kMapIconCount = 1048;
constexpr size_t kMapCanvasWidth = 1056;
constexpr size_t kMapCanvasHeight = 1060;

// Offsets of the icon record.
constexpr size_t kIconName = 0;
constexpr size_t kIconSite = 256;
constexpr size_t kIconX = 320;
constexpr size_t kIconY = 324;
// Offsets 328 to 331, between the position and this field, belong to no field: they are written as
// zero and ignored when read.
constexpr size_t kIconPlaced = 332;
constexpr size_t kIconDrawX = 336;
constexpr size_t kIconDrawY = 344;
constexpr size_t kIconZoom = 352;
constexpr size_t kIconOwned = 356;
constexpr size_t kIconKind = 358;
constexpr size_t kIconCamera = 360;
constexpr size_t kIconSensor = 364;
constexpr size_t kIconSiteIndex = 368;
constexpr size_t kIconGroup = 372;
constexpr size_t kIconMapped = 376;

// Up to the first NUL, at most the array.
std::u16string ReadText(const uint8_t* p, size_t chars) {
    std::u16string text = win::LeBytesToUtf16(std::string_view(reinterpret_cast<const char*>(p), 2 * chars));
    // Without a NUL, find gives npos, the largest size_t, and min then keeps the whole array.
    text.resize(std::min(text.find(u'\0'), text.size()));
    return text;
}

// Cut at the array; the rest of it stays zero.
void WriteText(uint8_t* p, size_t chars, const std::u16string& text) {
    // A text that fills the array is stored without a terminating NUL, which ReadText accepts.
    // `chars` counts UTF-16 units, so the copy is at most 2 * chars bytes. The caller must have
    // zeroed the target.
    const std::string bytes = win::Utf16ToLeBytes(std::u16string_view(text).substr(0, chars));
    std::memcpy(p, bytes.data(), bytes.size());
}

// A cursor over the input that gives out only whole pieces. It does not own the bytes, so they
// must outlive it and the pointers it returns.
class Reader {
public:
    // A null pointer counts as empty input, whatever size comes with it.
    Reader(const uint8_t* bytes, size_t size) : m_p(bytes), m_left(bytes ? size : 0) {}
    size_t Left() const { return m_left; }
    // The next `n` bytes, or null (nothing taken) when fewer are left.
    const uint8_t* Take(size_t n) {
        // Comparing with what is left, rather than adding to a position, cannot overflow for a
        // large `n`.
        if (n > m_left) return nullptr;
        const uint8_t* p = m_p;
        m_p += n;
        m_left -= n;
        return p;
    }
    // A 32-bit word into `out`; false (out untouched) when fewer than 4 bytes are left.
    bool Word(uint32_t& out) {
        const uint8_t* p = Take(4);
        if (p) out = win::LoadLE32(p);
        return p != nullptr;
    }

private:
    const uint8_t* m_p;
    size_t m_left;
};

}  // namespace

// Reads a full record without checking its length, so the caller must have kIconRecordSize bytes
// at `r`. The window pointer of the icon is not part of the record and is left alone.
void ReadIconRecord(const uint8_t* r, S_HOLLIN_ICON& icon) {
    icon.strName = ReadText(r + kIconName, kIconNameChars);
    icon.strSite = ReadText(r + kIconSite, kIconSiteChars);
    icon.nX = static_cast<int32_t>(win::LoadLE32(r + kIconX));
    icon.nY = static_cast<int32_t>(win::LoadLE32(r + kIconY));
    icon.dwPlaced = win::LoadLE32(r + kIconPlaced);
    // The stored bits are taken over as they are, so NaN or infinity in a file reaches the icon
    // unchanged.
    icon.dX = std::bit_cast<double>(win::LoadLE64(r + kIconDrawX));
    icon.dY = std::bit_cast<double>(win::LoadLE64(r + kIconDrawY));
    icon.fZoom = std::bit_cast<float>(win::LoadLE32(r + kIconZoom));
    icon.byOwned = r[kIconOwned];
    icon.wKind = win::LoadLE16(r + kIconKind);
    icon.dwCamera = win::LoadLE32(r + kIconCamera);
    icon.dwSensor = win::LoadLE32(r + kIconSensor);
    icon.dwSite = win::LoadLE32(r + kIconSiteIndex);
    icon.dwGroup = win::LoadLE32(r + kIconGroup);
    icon.byMapped = r[kIconMapped];
}

// The mirror of ReadIconRecord; a field added to one needs the same offset and width in the other.
void WriteIconRecord(const S_HOLLIN_ICON& icon, uint8_t* r) {
    // Clears the gaps between fields and the space after short texts, so equal icons give equal
    // bytes and nothing left in the buffer reaches the file.
    std::memset(r, 0, kIconRecordSize);
    WriteText(r + kIconName, kIconNameChars, icon.strName);
    WriteText(r + kIconSite, kIconSiteChars, icon.strSite);
    win::StoreLE32(r + kIconX, static_cast<uint32_t>(icon.nX));
    win::StoreLE32(r + kIconY, static_cast<uint32_t>(icon.nY));
    // Only whether the icon is placed: an icon with a window counts.
    win::StoreLE32(r + kIconPlaced, icon.dwPlaced != 0 ? icon.dwPlaced : icon.pWnd ? 1u : 0u);
    win::StoreLE64(r + kIconDrawX, std::bit_cast<uint64_t>(icon.dX));
    win::StoreLE64(r + kIconDrawY, std::bit_cast<uint64_t>(icon.dY));
    win::StoreLE32(r + kIconZoom, std::bit_cast<uint32_t>(icon.fZoom));
    r[kIconOwned] = icon.byOwned;
    win::StoreLE16(r + kIconKind, icon.wKind);
    win::StoreLE32(r + kIconCamera, icon.dwCamera);
    win::StoreLE32(r + kIconSensor, icon.dwSensor);
    win::StoreLE32(r + kIconSiteIndex, icon.dwSite);
    win::StoreLE32(r + kIconGroup, icon.dwGroup);
    r[kIconMapped] = icon.byMapped;
}

// Reads strictly in file order, since each part's position depends on the counts before it. An
// early return leaves the later parts at their defaults and bComplete false.
HOLLIN_CONFIG_CONTENT ParseHollinConfig(const uint8_t* bytes, size_t size) {
    HOLLIN_CONFIG_CONTENT content;
    Reader in(bytes, size);

    uint32_t count = 0;
    uint32_t eventType = content.settings.GetEventType();
    uint32_t operationTime = content.settings.GetOperationTime();
    uint32_t folderSize = content.settings.GetMaxFolderSize();
    // The chain stops at the first missing word, and the rest keep the defaults loaded above. A
    // 10-byte file gives the map count and event type, while operation time and folder size stay
    // default.
    content.bComplete = in.Word(count) && in.Word(eventType) && in.Word(operationTime) && in.Word(folderSize);
    content.settings.SetStored(eventType, operationTime, folderSize);
    if (!content.bComplete) return content;
    // Capping the count also bounds the loop. With 20 maps stored, reading goes on after the 16th
    // as if the trailer stood there.
    count = std::min<uint32_t>(count, kMaxMaps);

    for (uint32_t m = 0; m < count; ++m) {
        const uint8_t* record = in.Take(kMapRecordSize);
        if (!record) {
            content.bComplete = false;
            return content;
        }
        // A count below 0 or from 256 up is no count: the records after the
        // map are then read as the next map.
        uint32_t icons = win::LoadLE32(record + kMapIconCount);
        // The value is unsigned, so a stored -1 reads as 4294967295 and falls under the same test.
        // The limit also keeps the reserve below small.
        if (icons >= kMaxIconsPerMap) icons = 0;
        auto map = std::make_unique<S_HOLLIN_INFO>();
        map->strName = ReadText(record + kMapName, kMapNameChars);
        map->strPath = ReadText(record + kMapPath, kMapPathChars);
        map->strType = ReadText(record + kMapType, kMapTypeChars);
        map->dwCanvasWidth = win::LoadLE32(record + kMapCanvasWidth);
        map->dwCanvasHeight = win::LoadLE32(record + kMapCanvasHeight);
        map->icons.reserve(icons);
        for (uint32_t i = 0; i < icons; ++i) {
            const uint8_t* iconRecord = in.Take(kIconRecordSize);
            // With three icons announced and 800 bytes left, two records of 384 are taken and the
            // third fails on the 32 that remain.
            if (!iconRecord) {
                content.bComplete = false;
                break;
            }
            auto icon = std::make_unique<S_HOLLIN_ICON>();
            ReadIconRecord(iconRecord, *icon);
            map->icons.push_back(std::move(icon));
        }
        // The map joins the list before the completeness test, so a map cut off among its icons is
        // kept with those that were whole.
        content.maps.push_back(std::move(map));
        if (!content.bComplete) return content;
    }

    HOLLIN_LAYOUT& layout = content.layout;
    // Each word starts from the default already in the layout, because Word leaves its argument
    // untouched when it fails.
    uint32_t selected = static_cast<uint32_t>(layout.nSelected);
    bool whole = in.Word(layout.dwDivision) && in.Word(selected);
    layout.nSelected = static_cast<int32_t>(selected);
    for (int32_t& position : layout.positions) {
        uint32_t word = static_cast<uint32_t>(position);
        // Once one word is missing no further one is read, and the remaining positions are written
        // back unchanged.
        whole = whole && in.Word(word);
        position = static_cast<int32_t>(word);
    }
    content.bComplete = whole;
    return content;
}

// Gives the bytes that ParseHollinConfig reads back. The first pass over the maps sizes the buffer
// and the second fills it; both must count maps and icons alike, or the writes would leave the
// buffer.
std::vector<uint8_t> BuildHollinConfig(const HollinMapList& maps, const CHollinSettings& settings,
                                       const HOLLIN_LAYOUT& layout) {
    const size_t count = std::min<size_t>(maps.size(), kMaxMaps);
    size_t total = kConfigHeaderSize + kLayoutTrailerSize;
    // Two maps with three icons and none take 16 + 72 + 2 * 1064 + 3 * 384 = 3368 bytes.
    for (size_t m = 0; m < count; ++m) total += kMapRecordSize + maps[m]->icons.size() * kIconRecordSize;
    std::vector<uint8_t> out(total, 0);
    uint8_t* p = out.data();

    win::StoreLE32(p + 0, static_cast<uint32_t>(count));
    win::StoreLE32(p + 4, settings.GetEventType());
    win::StoreLE32(p + 8, settings.GetOperationTime());
    win::StoreLE32(p + 12, settings.GetMaxFolderSize());
    // From here `p` moves on by whole records, and field offsets count from the start of the
    // current one.
    p += kConfigHeaderSize;

    for (size_t m = 0; m < count; ++m) {
        const S_HOLLIN_INFO& map = *maps[m];
        WriteText(p + kMapName, kMapNameChars, map.strName);
        WriteText(p + kMapPath, kMapPathChars, map.strPath);
        WriteText(p + kMapType, kMapTypeChars, map.strType);
        win::StoreLE32(p + kMapIconCount, static_cast<uint32_t>(map.icons.size()));
        win::StoreLE32(p + kMapCanvasWidth, map.dwCanvasWidth);
        win::StoreLE32(p + kMapCanvasHeight, map.dwCanvasHeight);
        p += kMapRecordSize;
        for (const auto& icon : map.icons) {
            WriteIconRecord(*icon, p);
            p += kIconRecordSize;
        }
    }

    // After the last icon `p` stands at the trailer: division, selected canvas, then one word for
    // each canvas from offset 8 on.
    win::StoreLE32(p, layout.dwDivision);
    win::StoreLE32(p + 4, static_cast<uint32_t>(layout.nSelected));
    for (size_t c = 0; c < layout.positions.size(); ++c)
        win::StoreLE32(p + 8 + 4 * c, static_cast<uint32_t>(layout.positions[c]));
    return out;
}

}  // namespace hollin
