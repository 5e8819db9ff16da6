#pragma once
// The Record page in a running frame: drags on its schedule window, the
// special-day dialog answered with a date, and the block handed back.
#include "libs/sallow/tests/sallow_fixture.h"

#include "libs/sallow/setup_dlg_schedule_special.h"
#include "libs/sallow/tindra_record.h"

#include <QString>

namespace sallow_test {

// The centre of a cell of the schedule window.
inline int CellX(int hour) { return 80 + 20 * hour + 10; }
inline int CellY(int row) { return 26 + 20 * row + 10; }

inline win::SYSTEMTIME Date(int year, int month, int day) {
    win::SYSTEMTIME date{};
    date.wYear = static_cast<win::WORD>(year);
    date.wMonth = static_cast<win::WORD>(month);
    date.wDay = static_cast<win::WORD>(day);
    return date;
}

class RecordFixture : public SallowFixture {
protected:
    using R = sallow::CTindraRecord;

    sallow::CTindraRecord& Page() {
        return *dynamic_cast<sallow::CTindraRecord*>(App().Frame()->Page(sallow::PAGE_RECORD));
    }
    sallow::CScheduleWnd& Grid() { return *Page().ScheduleWindow(); }
    void Click(win::UINT id) { Button(sallow::PAGE_RECORD, static_cast<int>(id)).Click(); }
    void Press(int row, int hour) {
        Grid().SendMessage(win::WM_LBUTTONDOWN, 1, ui::MAKELPARAM(CellX(hour), CellY(row)));
    }
    void Move(int row, int hour) { Grid().SendMessage(win::WM_MOUSEMOVE, 1, ui::MAKELPARAM(CellX(hour), CellY(row))); }
    void Release(int row, int hour) {
        Grid().SendMessage(win::WM_LBUTTONUP, 0, ui::MAKELPARAM(CellX(hour), CellY(row)));
    }
    // Paints mode button `button`'s mode from (row0, hour0) to (row1, hour1).
    void Paint(int button, int row0, int hour0, int row1, int hour1) {
        Click(R::IDC_MODE_FIRST + button);
        Press(row0, hour0);
        Move(row1, hour1);
        Release(row1, hour1);
    }
    // The next special-day dialog picks `date` and answers OK (typing
    // `typed` into its name first); a year of 0 cancels it.
    void AnswerSpecialDay(win::SYSTEMTIME date, const QString& typed = {}) {
        modal.onDialog = [date, typed](ui::CDialog& d) {
            auto* dialog = dynamic_cast<sallow::CSetupDlgScheduleSpecial*>(&d);
            EXPECT_NE(dialog, nullptr);
            if (!dialog || date.wYear == 0) return ui::IDCANCEL;
            if (!typed.isEmpty()) dialog->GetDlgItem(sallow::CSetupDlgScheduleSpecial::IDC_NAME)->SetWindowText(typed);
            dialog->Calendar().ShowDate(date.wYear, date.wMonth, date.wDay);
            dynamic_cast<ui::CButton*>(dialog->GetDlgItem(ui::IDOK))->Click();
            return ui::IDOK;
        };
    }
    void AddSpecialDay(win::SYSTEMTIME date) {
        AnswerSpecialDay(date);
        Click(R::IDC_ADD);
    }
    void SpecialMode(bool on) {
        if ((Button(sallow::PAGE_RECORD, R::IDC_SPECIAL).GetCheck() == ui::BST_CHECKED) != on) Click(R::IDC_SPECIAL);
    }
    QString ListText(int column, int row) { return Page().SpecialList().GetCellText(column, row); }
    // The block handed back by a confirmed close.
    QD_SETUP_DATA Result() {
        QD_SETUP_DATA result;
        std::memcpy(&result, out.data(), sizeof result);
        return result;
    }
    QString LastBox() const { return modal.boxes.empty() ? QString() : modal.boxes.back().text; }
};

}  // namespace sallow_test
