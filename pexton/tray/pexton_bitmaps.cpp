/*
 * Translates a language and a button into a resource number, and such a number back into a
 * picture. Loading finds the number's column in the table and uses the first row's number of that
 * column, so the languages share five pictures.
 */
#include "pexton/tray/pexton_bitmaps.h"

#include "platform/ui/bitmap_resource.h"

#include <array>

namespace pexton {

namespace {

// Must equal the number of ListButton values, whose order is the column order of the table.
constexpr size_t kButtons = 5;
// Port, Search, Refresh, Delete, Close by language index.
constexpr std::array<std::array<win::UINT, kButtons>, 15> kButtonBitmaps = {{
    {175, 179, 178, 181, 180},
    {188, 189, 187, 186, 184},
    {192, 193, 194, 191, 190},
    {195, 197, 196, 199, 198},
    {200, 204, 203, 201, 202},
    {207, 209, 208, 206, 205},
    {212, 214, 213, 211, 210},
    {217, 219, 218, 216, 215},
    {220, 221, 222, 223, 224},
    {225, 226, 227, 228, 229},
    {230, 231, 232, 233, 234},
    {235, 236, 237, 238, 239},
    {247, 250, 248, 245, 246},
    {253, 255, 254, 252, 251},
    {258, 260, 259, 257, 256},
}};

constexpr const char* kResourcePrefix = ":/pexton/res";

}  // namespace

win::UINT ListButtonBitmapId(uint32_t languageIndex, ListButton button) {
    // Language 1 with Search gives 189; language 15 is past the last row and falls back to row 0,
    // giving 179.
    const auto& row = kButtonBitmaps[languageIndex < kButtonBitmaps.size() ? languageIndex : 0];
    return row[static_cast<size_t>(button)];
}

QImage LoadPextonBitmap(win::UINT id) {
    const QString prefix = QString::fromLatin1(kResourcePrefix);
    if (id == IDB_EVENT_ICONS) return ui::LoadBitmapResource(id, prefix);
    // For 189 the match is row 1, column 1, so the picture loaded is 179.
    for (const auto& row : kButtonBitmaps)
        for (size_t b = 0; b < kButtons; ++b)
            if (row[b] == id) return ui::LoadBitmapResource(kButtonBitmaps[0][b], prefix);
    return QImage();
}

}  // namespace pexton
