#pragma once
// Bitmap files made for the tests: a header of any kind, a colour table and
// pixels from a function of (x, y) in top-down coordinates.
#include "platform/ui/dib.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bmptest {

struct BmpSpec {
    int32_t width = 4;
    int32_t height = 4;  // stored as given (negative: top-down)
    uint16_t bitCount = 24;
    uint32_t clrUsed = 0;
    uint32_t compression = 0;
    uint32_t headerSize = 40;  // biSize
    int tableEntries = -1;     // colour-table entries written; -1: as the header says
    int32_t offBitsDelta = 0;  // added to the honest offset
    uint32_t sizeImage = 0;
    // Pixel value at (x, y), top-down: a 0xRRGGBB colour above 8 bits, else an index.
    std::function<uint32_t(int, int)> pixel = [](int, int) { return 0u; };
    // Colour-table entry i as 0xRRGGBB.
    std::function<uint32_t(int)> colour = [](int i) { return static_cast<uint32_t>(i * 0x010101); };
};

inline void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline std::string MakeBmp(const BmpSpec& s) {
    int entries = s.tableEntries;
    if (entries < 0) entries = s.bitCount <= 8 ? (s.clrUsed ? static_cast<int>(s.clrUsed) : 1 << s.bitCount) : 0;
    const int rows = s.height < 0 ? -s.height : s.height;
    const size_t stride = ((static_cast<size_t>(s.bitCount) * s.width + 31) / 32) * 4;
    std::vector<uint8_t> pixels(stride * rows, 0);
    for (int y = 0; y < rows; ++y) {
        uint8_t* row = pixels.data() + stride * static_cast<size_t>(s.height > 0 ? rows - 1 - y : y);
        for (int x = 0; x < s.width; ++x) {
            const uint32_t v = s.pixel(x, y);
            switch (s.bitCount) {
            case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= static_cast<uint8_t>((v & 0xF) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = static_cast<uint8_t>(v); break;
            case 24:
                row[3 * x] = v & 0xFF;
                row[3 * x + 1] = (v >> 8) & 0xFF;
                row[3 * x + 2] = (v >> 16) & 0xFF;
                break;
            case 32: std::memcpy(row + 4 * x, &v, 4); break;
            default: break;
            }
        }
    }
    std::vector<uint8_t> info;
    Put32(info, s.headerSize);
    Put32(info, static_cast<uint32_t>(s.width));
    Put32(info, static_cast<uint32_t>(s.height));
    Put16(info, 1);
    Put16(info, s.bitCount);
    Put32(info, s.compression);
    Put32(info, s.sizeImage);
    Put32(info, 0);
    Put32(info, 0);
    Put32(info, s.clrUsed);
    Put32(info, 0);
    for (int i = 0; i < entries; ++i) {
        const uint32_t c = s.colour(i);
        info.push_back(c & 0xFF);
        info.push_back((c >> 8) & 0xFF);
        info.push_back((c >> 16) & 0xFF);
        info.push_back(0);
    }
    std::vector<uint8_t> file;
    file.push_back('B');
    file.push_back('M');
    Put32(file, static_cast<uint32_t>(14 + info.size() + pixels.size()));
    Put32(file, 0);
    Put32(file, static_cast<uint32_t>(static_cast<int64_t>(14 + info.size()) + s.offBitsDelta));
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return std::string(file.begin(), file.end());
}

}  // namespace bmptest
