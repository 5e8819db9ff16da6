#pragma once
// The motion areas of a recorder's setup: 1,440 stored bytes of cells, one
// bit per camera in each cell (bit c set: camera c detects motion there).
// A page describes how its cells lie in those bytes and on screen with a
// MotionLayout; CMotionCells keeps the page's working copy and changes one
// camera's bit over cell ranges.
//
//   stored cell of (column k, row r) = rowCells x r + firstCell + k
//   its bytes at cellBytes x that cell; 2-byte cells big- or little-endian
#include "platform/win/zr_export.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace setup_pages {

constexpr size_t kMotionAreaBytes = 1440;

struct ZR_EXPORT MotionLayout {
    int columns = 0;  // the grid shown
    int rows = 0;
    int cellWidth = 0;  // pixels of a cell on screen
    int cellHeight = 0;
    int areaWidth = 0;  // the picture area the grid lies over
    int areaHeight = 0;
    int rowCells = 0;       // cells of a stored row (some may not be shown)
    int firstCell = 0;      // the stored cell of column 0 in its row
    int cellBytes = 2;      // 1 or 2
    bool bigEndian = true;  // the order of 2-byte cells
    // Select All and Clear All reach every stored cell of the used rows,
    // not only the shown ones.
    bool wholeRows = false;

    // Cells of positive size inside the area, and every used row inside
    // the stored bytes.
    bool Fits() const;
    // The first byte of the cell of (column, row); the caller keeps both
    // inside the grid.
    size_t CellOffset(int column, int row) const;
    // The stored bytes the used rows take.
    size_t BytesUsed() const;
};

// Cells of columns [firstColumn, endColumn) and rows [firstRow, endRow).
struct MotionCellRange {
    int firstColumn = 0, endColumn = 0;
    int firstRow = 0, endRow = 0;
    bool Empty() const { return endColumn <= firstColumn || endRow <= firstRow; }
};

class ZR_EXPORT CMotionCells {
public:
    using Bytes = std::array<uint8_t, kMotionAreaBytes>;

    CMotionCells() { m_bytes.fill(0); }

    // A layout that does not fit is refused (false) and the one in force kept.
    bool SetLayout(const MotionLayout& layout);
    const MotionLayout& Layout() const { return m_layout; }

    // The working copy from and back to the page's 1,440 bytes. Bytes no
    // cell of the layout uses come back as they went in.
    void Load(const uint8_t* bytes);
    void Store(uint8_t* bytes) const;
    const Bytes& Data() const { return m_bytes; }

    // The cell's camera mask; 0 outside the grid.
    uint16_t Mask(int column, int row) const;
    bool Marked(int column, int row, int camera) const;
    // Sets or clears `camera`'s bit in the cells of `range` that lie in the
    // grid; other bits and cells stay.
    void Mark(const MotionCellRange& range, int camera, bool on);
    // Sets or clears `camera`'s bit in every cell Select All reaches.
    void MarkAll(int camera, bool on);

private:
    uint16_t MaskAt(size_t offset) const;
    void SetMaskAt(size_t offset, uint16_t mask);
    void MarkStoredRow(int row, int firstCell, int endCell, uint16_t bit, bool on);

    MotionLayout m_layout;
    Bytes m_bytes;
};

}  // namespace setup_pages
