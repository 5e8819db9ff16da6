/*
 * Finds a bitmap by a path matched without regard to case and returns its bytes from offset 14 on.
 * Both loaders resolve the path first and leave the reading and the header test to ReadPackedDib.
 */
#include "common/tile_draw/dib_file.h"

#include "platform/win/win_paths.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tile_draw {

namespace {

constexpr size_t kFileHeaderSize = 14;

std::vector<uint8_t> ReadPackedDib(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The size test comes first so that bytes[0] and bytes[1] exist when read; a file of exactly
    // 14 bytes is refused too, as nothing follows its header.
    if (bytes.size() <= kFileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') return {};
    return std::vector<uint8_t>(bytes.begin() + kFileHeaderSize, bytes.end());
}

}  // namespace

std::vector<uint8_t> LoadDibFile(const std::string& name) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::current_path(error) / "Image" / name;
    if (error) return {};
    const auto found = win::FindPathNoCase(path.string());
    return found ? ReadPackedDib(*found) : std::vector<uint8_t>{};
}

std::vector<uint8_t> LoadBitmapFile(const std::string& path) {
    const auto found = win::FindPathNoCase(win::MapWindowsPath(path));
    if (!found) return {};
    std::error_code error;
    // The path may name a folder, which is turned away before it is opened as a stream.
    if (!std::filesystem::is_regular_file(*found, error)) return {};
    return ReadPackedDib(*found);
}

}  // namespace tile_draw
