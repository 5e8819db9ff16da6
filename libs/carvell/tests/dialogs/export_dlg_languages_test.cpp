// The export dialog in every language of the table, with the shipped
// language files: no label, button, check box or list entry of a
// translation is wider than its control; the German, Japanese and Russian
// dialogs are photographed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imports/yarrik/common_api.h"
#include "libs/carvell/export_dlg.h"
#include "libs/carvell/export_thread.h"
#include "libs/carvell/tests/dialogs/dialog_fixture.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"
#include "testing/support/screenshot.h"
#include "testing/support/translation_cuts.h"

namespace carvell {
namespace {

// Builds the export dialog anew for each row of the language table and checks that its title comes
// from that row's file and that no text is cut off. Every pass has its own host, queue and thread,
// while the temporary folder and the cut checker last for the whole loop. The dialog holds
// pointers to the thread and the host, so its inner scope closes before either of them is torn
// down.
TEST(ExportDialogLanguages, EveryTextFitsItsControlInEveryLanguage) {
    test::DialogEnvironment env;
    // The fixture has already installed English texts under this root, and a plain copy fails on a
    // file that exists, hence overwrite_existing.
    std::filesystem::copy(ZR_SOURCE_DIR "/data/Language", env.dir.path() + "/Language",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    CCommonAPI::SetCheckServerTime(0);
    testutil::TranslationCuts cuts;
    for (const zr::LanguageRow& row : testutil::LanguagesEnglishFirst()) {
        const std::string name = testutil::LanguageName(row);
        SCOPED_TRACE(name);
        test::HostWindow host;
        ASSERT_TRUE(host.Create(1, nullptr));
        CExportQueue queue{16};
        CExportThread thread{&queue, 2000};
        ASSERT_EQ(thread.Create(), 1);
        {
            CExportDlg dialog{&thread, &host, win::Utf8ToUtf16(row.file)};
            ASSERT_TRUE(dialog.Create(IDD_EXPORT_DIALOG, &host));
            dialog.SetExportFormat(11);
            dialog.SetServerName(3, u"Dvr", 8, 0, 0, 0);
            dialog.ShowWindow(ui::SW_SHOW);
            test::Pump();
            const ui::CWnd* window = ui::CWnd::FromHandle(dialog.GetSafeHwnd());
            ASSERT_NE(window, nullptr);
            const std::string file = env.dir.path() + "/Language/" + name + ".ini";
            // The expected title is read straight from the language file. A missing key becomes
            // "?", so the comparison fails instead of matching an empty title.
            const auto title =
                win::ProfileSnapshot::Load(file, win::ProfileEncoding::Utf8).Get(u"EXPORT", u"ID_EXPORT_EXPORT");
            EXPECT_EQ(window->GetWindowText(), QString::fromStdU16String(title.value_or(u"?")));
            EXPECT_EQ(cuts.Of(row, 0, window->GetWidget()), std::vector<std::string>{});
            if (testutil::IsPhotographedLanguage(row))
                testutil::SaveScreenshot(dialog.GetSafeHwnd(), QString::fromStdString("export-dialog-" + name));
            dialog.DestroyWindow();
        }
        thread.Destroy();
        host.DestroyWindow();
    }
}

}  // namespace
}  // namespace carvell
