/*
 * Turns grid positions into offsets in a 1,440-byte array and reads or changes one camera's bit
 * there. Fits is what the rest relies on: SetLayout takes only layouts that pass it, and the
 * default one has no rows or columns, so the mask helpers index without checks of their own. Mark
 * and MarkAll both end in MarkStoredRow, which counts stored cells, not shown columns. Changing
 * the layout reinterprets the same bytes and converts nothing.
 */
#include "common/setup_pages/motion_cells.h"

#include "platform/win/byte_order.h"

#include <algorithm>
#include <cstring>

namespace setup_pages {

bool MotionLayout::Fits() const {
    if (cellBytes != 1 && cellBytes != 2) return false;
    if (columns <= 0 || rows <= 0 || cellWidth <= 0 || cellHeight <= 0) return false;
    // The products are taken in 64 bits so that large counts cannot overflow and appear to fit.
    if (static_cast<int64_t>(columns) * cellWidth > areaWidth || static_cast<int64_t>(rows) * cellHeight > areaHeight)
        return false;
    if (firstCell < 0 || rowCells <= 0 || static_cast<int64_t>(firstCell) + columns > rowCells) return false;
    return static_cast<int64_t>(rowCells) * rows * cellBytes <= static_cast<int64_t>(kMotionAreaBytes);
}

size_t MotionLayout::CellOffset(int column, int row) const {
    // With 45 stored cells a row, firstCell 1 and 2-byte cells, column 3 of row 2 is cell 94, at
    // byte 188.
    return static_cast<size_t>(rowCells * row + firstCell + column) * static_cast<size_t>(cellBytes);
}

size_t MotionLayout::BytesUsed() const { return static_cast<size_t>(rowCells) * rows * cellBytes; }

bool CMotionCells::SetLayout(const MotionLayout& layout) {
    if (!layout.Fits()) return false;
    m_layout = layout;
    return true;
}

void CMotionCells::Load(const uint8_t* bytes) {
    // The full 1,440 bytes are copied whatever the layout uses, so the caller's buffer must be
    // that large; null leaves the working copy unchanged.
    if (bytes) std::memcpy(m_bytes.data(), bytes, m_bytes.size());
}

void CMotionCells::Store(uint8_t* bytes) const {
    if (bytes) std::memcpy(bytes, m_bytes.data(), m_bytes.size());
}

uint16_t CMotionCells::MaskAt(size_t offset) const {
    if (m_layout.cellBytes == 1) return m_bytes[offset];
    return win::Load16(m_bytes.data() + offset, m_layout.bigEndian);
}

void CMotionCells::SetMaskAt(size_t offset, uint16_t mask) {
    if (m_layout.cellBytes == 1) m_bytes[offset] = static_cast<uint8_t>(mask);
    else win::Store16(m_bytes.data() + offset, mask, m_layout.bigEndian);
}

uint16_t CMotionCells::Mask(int column, int row) const {
    if (column < 0 || column >= m_layout.columns || row < 0 || row >= m_layout.rows) return 0;
    return MaskAt(m_layout.CellOffset(column, row));
}

bool CMotionCells::Marked(int column, int row, int camera) const {
    // The camera limit is 8 for 1-byte cells and 16 for 2-byte ones. The shift binds tighter than
    // the &, so this tests the camera's own bit.
    return camera >= 0 && camera < 8 * m_layout.cellBytes && (Mask(column, row) >> camera & 1) != 0;
}

void CMotionCells::MarkStoredRow(int row, int firstCell, int endCell, uint16_t bit, bool on) {
    for (int cell = firstCell; cell < endCell; ++cell) {
        const size_t offset =
            static_cast<size_t>(m_layout.rowCells * row + cell) * static_cast<size_t>(m_layout.cellBytes);
        const uint16_t mask = MaskAt(offset);
        // Rewriting the whole mask with one bit changed keeps the other cameras' marks in the
        // cell.
        SetMaskAt(offset, on ? static_cast<uint16_t>(mask | bit) : static_cast<uint16_t>(mask & ~bit));
    }
}

void CMotionCells::Mark(const MotionCellRange& range, int camera, bool on) {
    if (camera < 0 || camera >= 8 * m_layout.cellBytes) return;
    // Clamping may leave the end at or before the start, as for a backward drag; the loops then do
    // nothing.
    const int firstColumn = std::max(range.firstColumn, 0), endColumn = std::min(range.endColumn, m_layout.columns);
    const int firstRow = std::max(range.firstRow, 0), endRow = std::min(range.endRow, m_layout.rows);
    const uint16_t bit = static_cast<uint16_t>(1u << camera);
    for (int r = firstRow; r < endRow; ++r)
        MarkStoredRow(r, m_layout.firstCell + firstColumn, m_layout.firstCell + endColumn, bit, on);
}

void CMotionCells::MarkAll(int camera, bool on) {
    if (!m_layout.wholeRows) {
        Mark(MotionCellRange{0, m_layout.columns, 0, m_layout.rows}, camera, on);
        return;
    }
    if (camera < 0 || camera >= 8 * m_layout.cellBytes) return;
    const uint16_t bit = static_cast<uint16_t>(1u << camera);
    // Starts at stored cell 0 rather than firstCell, so cells on either side of the shown columns
    // change as well.
    for (int r = 0; r < m_layout.rows; ++r) MarkStoredRow(r, 0, m_layout.rowCells, bit, on);
}

}  // namespace setup_pages
