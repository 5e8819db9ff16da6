/*
 * Builds the file in memory as a growing byte vector: each public call appends its record at the
 * end, so the order of the calls is the order in the file. Records are first added as zeros and
 * then filled at fixed offsets, which leaves the gaps between fields zero. MakeTree is separate
 * and builds the site tree that such a file can be read against.
 */
#pragma once
// HOLLINCONFIG.DAT written byte by byte at the offsets of its layout, and a
// site tree, for the tests: what another writer of the file would produce.
#include "libs/hollin/hollin_tree_info.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace hollin_test {

struct IconBytes {
    std::u16string name;
    std::u16string site;
    int32_t x = 0, y = 0;
    uint32_t placed = 1;
    double drawX = 0, drawY = 0;
    float zoom = 1.0f;
    uint8_t owned = 1;
    uint16_t kind = 1;
    uint32_t camera = 0, sensor = 0, siteIndex = 0, group = 0;
    uint8_t mapped = 1;
};

// A storedCount of 0 or more is written as it stands and can disagree with the records: 5 with two
// icons stores 5 but appends two.
struct MapBytes {
    std::u16string name;
    std::u16string path;
    std::u16string type = u"bmp";
    uint32_t width = 400, height = 300;
    std::vector<IconBytes> icons;
    // The icon count as stored; -1: the number of icons.
    int64_t storedCount = -1;
};

class ConfigBytes {
public:
    // Low byte first on any host: 0x12345678 is appended as 78 56 34 12.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void Header(uint32_t count, uint32_t eventType = 1, uint32_t operationTime = 3, uint32_t folderSize = 25) {
        U32(count), U32(eventType), U32(operationTime), U32(folderSize);
    }
    void Map(const MapBytes& m) {
        // An offset and not a pointer, since later growth may move the vector's storage.
        const size_t at = Grow(1064);
        Text(at + 0, m.name, 260);
        Text(at + 520, m.path, 260);
        Text(at + 1040, m.type, 4);
        Put32(at + 1048,
              m.storedCount < 0 ? static_cast<uint32_t>(m.icons.size()) : static_cast<uint32_t>(m.storedCount));
        Put32(at + 1056, m.width);
        Put32(at + 1060, m.height);
        // The icons follow their map directly, 384 bytes each, so a map with two icons takes 1064
        // + 768 = 1832 bytes.
        for (const IconBytes& icon : m.icons) Icon(icon);
    }
    void Icon(const IconBytes& i) {
        const size_t at = Grow(384);
        Text(at + 0, i.name, 32);
        Text(at + 256, i.site, 32);
        Put32(at + 320, static_cast<uint32_t>(i.x));
        Put32(at + 324, static_cast<uint32_t>(i.y));
        Put32(at + 332, i.placed);
        // Copies the host's own representation, unlike the integers, which are split by shifting.
        std::memcpy(&bytes[at + 336], &i.drawX, 8);
        std::memcpy(&bytes[at + 344], &i.drawY, 8);
        std::memcpy(&bytes[at + 352], &i.zoom, 4);
        bytes[at + 356] = i.owned;
        bytes[at + 358] = static_cast<uint8_t>(i.kind);
        bytes[at + 359] = static_cast<uint8_t>(i.kind >> 8);
        Put32(at + 360, i.camera);
        Put32(at + 364, i.sensor);
        Put32(at + 368, i.siteIndex);
        Put32(at + 372, i.group);
        bytes[at + 376] = i.mapped;
    }
    // Appends 72 bytes: two numbers and 16 positions. Missing positions are stored as -1 (FF FF FF
    // FF), and those past the sixteenth are dropped.
    void Layout(uint32_t division, int32_t selected, const std::vector<int32_t>& positions) {
        U32(division);
        U32(static_cast<uint32_t>(selected));
        for (size_t c = 0; c < 16; ++c) U32(static_cast<uint32_t>(c < positions.size() ? positions[c] : -1));
    }

    std::vector<uint8_t> bytes;

private:
    size_t Grow(size_t n) {
        bytes.resize(bytes.size() + n, 0);
        return bytes.size() - n;
    }
    void Put32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // Up to `chars` characters; no terminating zero when the text fills the array.
    void Text(size_t at, const std::u16string& text, size_t chars) {
        for (size_t i = 0; i < text.size() && i < chars; ++i) {
            bytes[at + 2 * i] = static_cast<uint8_t>(text[i]);
            bytes[at + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
        }
    }
};

// A tree with the named sites in group 0, site index = position.
inline std::unique_ptr<_tagHollinTreeInfo> MakeTree(const std::vector<std::u16string>& sites) {
    auto tree = std::make_unique<_tagHollinTreeInfo>();  // zero-filled
    tree->dwGroupCount = 1;
    HOLLIN_GROUP_ENTRY& group = tree->Group[0];
    group.dwSiteCount = static_cast<uint32_t>(sites.size());
    for (size_t s = 0; s < sites.size(); ++s) {
        HOLLIN_SITE_ENTRY& site = group.Site[s];
        // Copies at most 32 characters and adds no terminator; a shorter name ends at the zeros
        // the tree was created with.
        sites[s].copy(site.szName, 32);
        site.nSite = static_cast<int32_t>(s);
        site.dwCameraCount = 24;
        site.dwSensorCount = 16;
        site.dwShown = 1;
    }
    return tree;
}

}  // namespace hollin_test
