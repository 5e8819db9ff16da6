// The duplicate-data dialog, answered through the modal service.
#include "orvik/ui/data_select_dlg.h"

#include <gtest/gtest.h>

#include "platform/ui/combo_box.h"
#include "platform/ui/modal_service.h"
#include "orvik/ui/tests/english_folder.h"
#include "testing/support/screenshot.h"

namespace {

using namespace ui;
using orvik::CDataSelectDlg;

TEST(DataSelectDlg, NumbersTheRecordingsAndGivesTheChoice) {
    orvik::CLanguageText text;  // no language file: the English defaults
    CTestModalService service;
    struct Case {
        // An index from 0, as is selected: entry "3" of the list is index 2.
        int choose;  // -1 keeps the first entry
        bool ok;
        int result;
        int selected;
    };
    // The cases cover OK on the preselected entry, OK on another one, and leaving without OK. In
    // the last, entry 1 was chosen but the result must still be -1.
    for (const Case c : {Case{-1, true, IDOK, 0}, Case{2, true, IDOK, 2}, Case{1, false, IDCANCEL, -1}}) {
        service.onDialog = [&](CDialog& d) {
            auto* list = dynamic_cast<CComboBox*>(d.GetDlgItem(CDataSelectDlg::IDC_LIST));
            EXPECT_EQ(list->GetCount(), 3);
            EXPECT_EQ(list->GetLBText(0), "1");
            EXPECT_EQ(list->GetLBText(2), "3");
            EXPECT_EQ(list->GetCurSel(), 0);
            EXPECT_EQ(d.GetWindowText(), "Duplicate data select");
            EXPECT_EQ(d.GetDlgItemText(CDataSelectDlg::IDC_LIST_CAPTION), "Duplicate data list :");
            if (c.choose >= 0) list->ChooseItem(c.choose);
            if (c.ok) d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return d.HasEnded() ? d.GetEndCode() : IDCANCEL;
        };
        CDataSelectDlg dlg(nullptr, text);
        // The count has to be set before DoModal, since the list is already filled when the
        // callback looks at it.
        dlg.m_nCount = 3;
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.m_nSelected, c.selected);
    }
}

TEST(DataSelectDlg, ShowsItself) {
    testutil::EnglishFolder english("data-select");
    CTestModalService service;
    service.onDialog = [](CDialog& d) {
        // Saving may fail only when no screenshot folder is set; with ZR_SCREENSHOT_DIR present, a
        // failed save fails the test.
        EXPECT_TRUE(testutil::SaveScreenshot(d.m_hWnd, "data_select") || !std::getenv("ZR_SCREENSHOT_DIR"));
        return IDCANCEL;
    };
    CDataSelectDlg dlg(nullptr, english.text);
    dlg.m_nCount = 3;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

}  // namespace
