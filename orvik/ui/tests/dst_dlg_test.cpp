// The DST choice dialog through the modal service.
#include "orvik/ui/dst_dlg.h"

#include <gtest/gtest.h>

#include "platform/ui/combo_box.h"
#include "platform/ui/modal_service.h"
#include "orvik/ui/tests/english_folder.h"
#include "testing/support/screenshot.h"

namespace {

using namespace ui;

// One comes back just for OK with "DST off" still chosen. Zero therefore means either "DST on" or
// a cancelled dialog, and the caller can't tell which.
TEST(DstDlg, GivesOneForDstOffWithOkAndZeroOtherwise) {
    testutil::EnglishFolder english("dst");
    CTestModalService service;
    struct Case {
        int choose;  // -1 keeps "DST off"
        bool ok;
        int result;
    };
    for (const Case c : {Case{-1, true, 1}, Case{1, true, 0}, Case{1, false, 0}, Case{-1, false, 0}}) {
        // Runs while the dialog is open, and its return value closes it.
        service.onDialog = [&](CDialog& d) {
            auto* list = dynamic_cast<CComboBox*>(d.GetDlgItem(orvik::CDSTDlg::IDC_CHOICE));
            EXPECT_EQ(list->GetLBText(0), "DST off");
            EXPECT_EQ(list->GetLBText(1), "DST on");
            EXPECT_EQ(list->GetCurSel(), 0);
            if (c.choose >= 0) list->ChooseItem(c.choose);
            testutil::SaveScreenshot(d.m_hWnd, "dst");
            if (c.ok) d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            // OK has ended the dialog with its own code; if nobody pressed it, the hook answers as
            // Cancel would.
            return d.HasEnded() ? d.GetEndCode() : IDCANCEL;
        };
        EXPECT_EQ(orvik::RunDstDialog(english.text), c.result) << c.choose << c.ok;
    }
}

}  // namespace
