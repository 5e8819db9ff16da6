// The setting dialog: it opens with the stored operation time selected
// (none for a value not offered), OK stores the choice (1 second without
// one), Cancel nothing; its texts come from the language file.
#include "libs/hollin/hollin_setting.h"

#include "imports/yarrik/config_file_io.h"
#include "platform/ui/modal_service.h"
#include "testing/support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using hollin::CHollinSetting;
using hollin::CHollinSettings;

struct DialogRun {
    int result = 0;
    int openedWith = -2;
    QString title, okText;
};

// Runs the dialog over stored `seconds`; `act` drives it and ends it.
DialogRun RunDialog(CHollinSettings& settings, const std::function<void(CHollinSetting&)>& act,
                    CConfigFileIO* language = nullptr) {
    ui::CTestModalService modal;
    DialogRun run;
    modal.onDialog = [&](ui::CDialog& dialog) {
        auto& setting = static_cast<CHollinSetting&>(dialog);
        run.openedWith = setting.TimeCombo().GetCurSel();
        run.title = setting.GetWindowText();
        run.okText = setting.GetDlgItemText(CHollinSetting::IDC_SETTING_OK);
        act(setting);
        return ui::IDCANCEL;
    };
    CHollinSetting dialog(settings, language, nullptr);
    run.result = dialog.DoModal();
    return run;
}

void PressOk(CHollinSetting& d) {
    d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(CHollinSetting::IDC_SETTING_OK, ui::BN_CLICKED), 0);
}

TEST(HollinSetting, OpensWithTheStoredTimeAndOkStoresTheChoice) {
    struct Case {
        uint32_t stored;
        int openedWith;
        int choose;  // -2: leave the selection
        bool ok;
        uint32_t after;
    };
    const Case cases[] = {
        {7, -1, -2, true, 1},  // not offered: nothing selected, OK gives 1 s
        {10, 3, -2, true, 10},
        {3, 1, 4, true, 15},
        {3, 1, 4, false, 3},  // Cancel changes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CHollinSettings settings;
        settings.SetStored(1, c.stored, 25);
        const DialogRun run = RunDialog(settings, [&](CHollinSetting& d) {
            if (c.choose != -2) d.TimeCombo().SetCurSel(c.choose);
            if (c.ok) PressOk(d);
            else d.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDCANCEL, ui::BN_CLICKED), 0);
        });
        EXPECT_EQ(run.openedWith, c.openedWith);
        EXPECT_EQ(run.result, c.ok ? ui::IDOK : ui::IDCANCEL);
        EXPECT_EQ(settings.GetOperationTime(), c.after);
    }
}

TEST(HollinSetting, TextsComeFromTheLanguageFile) {
    testutil::WorkingFolder work;
    testutil::WriteBytes(work / "Language/Test.ini", std::string("[HOLLIN]\nID_HOLLIN_OK=Valider\n"));
    CConfigFileIO language;
    language.m_strFileName = u"Language\\Test.ini";
    CHollinSettings settings;
    const DialogRun run = RunDialog(settings, PressOk, &language);
    EXPECT_EQ(run.okText, "Valider");
    EXPECT_EQ(run.title, "E-Map Settings");  // the built-in English text where the file has none
}

}  // namespace
