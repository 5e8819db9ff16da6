/*
 * Writes a top-down BGR picture as an uncompressed 24-bit bitmap. It checks the size, fills the 54
 * header bytes in memory, then writes them and the rows, last row first. A failed step returns
 * false and leaves a reason in the error text.
 */
#include "tools/orvik-probe/bmp_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/win/byte_order.h"

namespace probe {

namespace {
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// Keeps the sizes within 32 bits: 16384 * 3 * 16384 is 805306368 bytes, so neither imageSize nor
// offset + imageSize can overflow.
constexpr int kMaxSide = 16384;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

bool WriteBmp24(const std::string& path, const uint8_t* bgr, int width, int height, std::string* error) {
    if (!bgr || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        *error = "no picture to write";
        return false;
    }
    const size_t row = size_t(width) * 3;
    // Rows are padded to a multiple of four bytes: width 5 gives row 15 and stride 16, width 4
    // stays at 12.
    const size_t stride = (row + 3) & ~size_t(3);
    const uint32_t imageSize = static_cast<uint32_t>(stride * size_t(height));
    const uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
    // File header, then the 40-byte info header: bottom-up rows, 1 plane, 24 bits, no compression.
    uint8_t head[kFileHeaderSize + kInfoHeaderSize] = {'B', 'M'};
    win::StoreLE32(head + 2, offset + imageSize);
    win::StoreLE32(head + 10, offset);
    uint8_t* info = head + kFileHeaderSize;
    win::StoreLE32(info, kInfoHeaderSize);
    win::StoreLE32(info + 4, static_cast<uint32_t>(width));
    win::StoreLE32(info + 8, static_cast<uint32_t>(height));
    win::StoreLE16(info + 12, 1);
    win::StoreLE16(info + 14, 24);
    win::StoreLE32(info + 20, imageSize);

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        *error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(head, sizeof head, 1, file.get()) == 1;
    std::vector<uint8_t> line(stride, 0);
    for (int y = height - 1; ok && y >= 0; --y) {
        std::memcpy(line.data(), bgr + size_t(y) * row, row);
        ok = std::fwrite(line.data(), stride, 1, file.get()) == 1;
    }
    // Flushing brings out write errors still held in the buffer, since FileCloser ignores the
    // result of fclose. It stands before "&& ok" so that it runs after a failed write too.
    ok = std::fflush(file.get()) == 0 && ok;
    if (!ok) *error = path + ": " + std::strerror(errno);
    return ok;
}

}  // namespace probe
