#pragma once
// Bitmap files of the program's Image folder as packed DIBs (the file
// without its 14-byte file header), for the tile placeholders and the
// splash window.
#include <cstdint>
#include <string>
#include <vector>

namespace tile_draw {

// Reads <current folder>/Image/<name> (the name matched without regard to
// case, as the program's bitmaps are named in mixed case). Empty when the file cannot be read,
// is shorter than its file header or does not start with "BM".
std::vector<uint8_t> LoadDibFile(const std::string& name);

// The same for a bitmap file named by its path (Windows-style or not,
// relative to the current folder or absolute, names matched without regard
// to case).
std::vector<uint8_t> LoadBitmapFile(const std::string& path);

}  // namespace tile_draw
