#include "common/controls/special_day_grid.h"

namespace {
// More key reports than this are never waiting at once; older notes go.
constexpr size_t kMaxWaitingKeys = 64;
}  // namespace

int CSpecialDayGrid::TakeRowBeforeKey() {
    if (m_rowsBeforeKeys.empty()) return SelectionGetFirstRowInColumn(0);
    const int row = m_rowsBeforeKeys.front();
    m_rowsBeforeKeys.pop_front();
    return row;
}

ui::LRESULT CSpecialDayGrid::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg == win::WM_KEYDOWN && GetNotifyOwner()) {
        if (m_rowsBeforeKeys.size() >= kMaxWaitingKeys) m_rowsBeforeKeys.pop_front();
        m_rowsBeforeKeys.push_back(SelectionGetFirstRowInColumn(0));
    }
    return CExtGridList::WindowProc(msg, wParam, lParam);
}
