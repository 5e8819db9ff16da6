#pragma once
// The grid list of the schedule pages' special days. It notes the selected
// row as it was when each key went down, before the list moves its own
// selection, so that the page, which reads the key report later, knows the
// row the key was pressed on.
#include "common/controls/grid_list.h"

#include <deque>

class CSpecialDayGrid : public CExtGridList {
public:
    // The row selected when the oldest key report not yet taken went down;
    // the current selection when there is none.
    int TakeRowBeforeKey();

    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;

private:
    std::deque<int> m_rowsBeforeKeys;
};
