// Exporting end to end, in one process: Orvik against the simulated
// recorder of demo.scenario, whose first two cameras have sound. The user's
// steps in the export dialog the program opens from its menu: two cameras
// ticked, a minute of the last hour, added, exported; then the first camera
// as an AVI file, and once more to a disc image through the disc writer.
// Each native file must read clean in the viewer's own reader and play every
// picture through the viewer's display thread, the one on the disc too; the
// AVI must decode in ffmpeg without an error.
#include <gtest/gtest.h>

#include <QThreadPool>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "libs/carvell/export_dlg.h"
#include "libs/carvell/export_dlg_wnd.h"
#include "libs/carvell/export_thread.h"
#include "platform/ui/list_ctrl.h"
#include "orvik/core/site_info.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_menu_bar.h"
#include "platform/win/install_settings.h"
#include "platform/win/pump_wait.h"
#include "platform/win/win_time.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs a program and gives its standard output; `status` its exit status.
std::string RunProgram(const std::string& command, int* status) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    *status = ::pclose(p);
    return out;
}

size_t CountLines(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(DemoExport, CamerasWithSoundExportToAFolderAnAviAndADiscAndEveryFilePlays) {
    testutil::TempFolder dir{"orvik-export"};
    // The installation's export root in the scratch folder, and a disc image
    // behind the disc writer's file drive.
    const fs::path exports = fs::path(dir.path()) / "exports";
    const fs::path disc = fs::path(dir.path()) / "disc.iso";
    programtest::SessionOptions options;
    options.beforeStart = [&] {
        const std::string settings = std::getenv("ZR_SETTINGS_FILE");
        testutil::WriteBytes(settings, testutil::ReadBytes(settings) + "[Folders]\nExportRoot=" + exports.string() +
                                           "\nTempExport=" + (fs::path(dir.path()) / "disc-temp").string() +
                                           "\n[Disc]\nDrives=stdio:" + disc.string() + "\n");
        win::SetInstallSettingsFile(settings);
    };
    programtest::CProgramSession session(options);
    std::string error;
    ASSERT_TRUE(session.Start(&error)) << error;
    {
        orvik::CMainFrame& frame = session.Frame();
        orvik::CSiteInfo& store = frame.GetSiteStore();
        ASSERT_TRUE(win::PumpWaitFor([&] { return store.GetConnectState(0) != 0; }, 30000)) << "no log-on";

        // The recorder chosen in the site tree, then Export from the menu.
        orvik::CDVRTree* tree = frame.GetLiveTree();
        ASSERT_NE(tree, nullptr);
        for (ui::HTREEITEM item = tree->GetRootItem(); item && store.GetCurrentSite() != 0;
             item = tree->GetChildItem(item))
            tree->SelectItem(item);
        ASSERT_EQ(store.GetCurrentSite(), 0);
        frame.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(orvik::ID_EXPORT, 0), 0);
        orvik::CChildView* view = frame.GetView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetExportDialog(), nullptr);
        using W = carvell::CExportDlgWnd;
        ui::CWnd* w = ui::CWnd::FromHandle(view->GetExportDialog()->GetSafeHwnd());
        ASSERT_NE(w, nullptr);
        const auto click = [&](int id) { w->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(id, ui::BN_CLICKED), 0); };
        for (int c : {0, 1}) {
            auto* box = dynamic_cast<ui::CButton*>(w->GetDlgItem(int(W::IDC_CHANNEL_FIRST) + c));
            ASSERT_NE(box, nullptr);
            box->SetCheck(ui::BST_CHECKED);
        }
        win::SYSTEMTIME now{};
        win::GetLocalTime(&now);
        const int hour = now.wHour == 0 ? 0 : now.wHour - 1;
        w->SetDlgItemText(W::IDC_START_HOUR, QString::asprintf("%02d", hour));
        w->SetDlgItemText(W::IDC_START_MINUTE, "00");
        w->SetDlgItemText(W::IDC_END_HOUR, QString::asprintf("%02d", hour));
        w->SetDlgItemText(W::IDC_END_MINUTE, "01");
        click(W::IDC_ADD);
        carvell::CExportThread* thread = view->GetExportThread();
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(thread->GetJobCount(), 2);
        // The first job selected and exported; the second follows by itself.
        auto* list = dynamic_cast<ui::CListCtrl*>(w->GetDlgItem(W::IDC_JOB_LIST));
        ASSERT_NE(list, nullptr);
        list->SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
        click(W::IDC_EXPORT);
        const auto status = [&](int job) {
            uint32_t s = 0;
            thread->GetJobWords(job, &s, nullptr, nullptr);
            return s;
        };
        const bool ended = win::PumpWaitFor(
            [&] {
                return status(1) == carvell::EXPORT_STATUS_COMPLETE || status(1) == carvell::EXPORT_STATUS_FAILED ||
                       status(0) == carvell::EXPORT_STATUS_FAILED;
            },
            120000);
        EXPECT_TRUE(ended);
        EXPECT_EQ(status(0), uint32_t(carvell::EXPORT_STATUS_COMPLETE));
        EXPECT_EQ(status(1), uint32_t(carvell::EXPORT_STATUS_COMPLETE));

        // One more job alone: the only selected row, exported, waited for.
        auto* type = dynamic_cast<ui::CComboBox*>(w->GetDlgItem(W::IDC_DATA_TYPE));
        ASSERT_NE(type, nullptr);
        const auto chooseFormat = [&](uint32_t format) {
            for (int i = 0; i < type->GetCount(); ++i)
                if (type->GetItemData(i) == format) type->SetCurSel(i);
            w->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(W::IDC_DATA_TYPE, ui::CBN_SELCHANGE), 0);
        };
        const auto exportAlone = [&](int row) {
            for (int i = 0; i < row; ++i) list->SetItemState(i, 0, ui::LVIS_SELECTED);
            list->SetItemState(row, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
            click(W::IDC_EXPORT);
            win::PumpWaitFor(
                [&] { return status(row) == carvell::EXPORT_STATUS_COMPLETE || status(row) == carvell::EXPORT_STATUS_FAILED; },
                120000);
            return status(row);
        };

        // The first camera once more, as an AVI file with the standard codes.
        dynamic_cast<ui::CButton*>(w->GetDlgItem(int(W::IDC_CHANNEL_FIRST) + 1))->SetCheck(ui::BST_UNCHECKED);
        chooseFormat(carvell::EXPORT_FORMAT_AVI);
        click(W::IDC_ADD);
        ASSERT_EQ(thread->GetJobCount(), 3);
        EXPECT_EQ(exportAlone(2), uint32_t(carvell::EXPORT_STATUS_COMPLETE));

        // The first camera to the disc: a native file, the disc drive as
        // the folder (as the folder picker leaves it).
        chooseFormat(carvell::EXPORT_FORMAT_EXP);
        w->SetDlgItemText(W::IDC_PATH, QString::fromStdString("stdio:" + disc.string()));
        click(W::IDC_ADD);
        ASSERT_EQ(thread->GetJobCount(), 4);
        EXPECT_EQ(exportAlone(3), uint32_t(carvell::EXPORT_STATUS_COMPLETE));

        EXPECT_TRUE(session.Close());
    }
    QThreadPool::globalInstance()->waitForDone();
    session.Recorder().Stop();

    std::vector<fs::path> files, avis;
    for (const auto& e : fs::recursive_directory_iterator(exports)) {
        if (e.path().extension() == ".exp") files.push_back(e.path());
        if (e.path().extension() == ".avi") avis.push_back(e.path());
    }
    // The disc holds the native file, which reads clean.
    int extracted = -1;
    const fs::path fromDisc = fs::path(dir.path()) / "from-disc";
    RunProgram("xorriso -osirrox on -indev '" + disc.string() + "' -extract / '" + fromDisc.string() + "' 2>&1",
               &extracted);
    if (extracted != 127 << 8) {
        EXPECT_EQ(extracted, 0);
        size_t onDisc = 0;
        for (const auto& e : fs::recursive_directory_iterator(fromDisc, fs::directory_options::none))
            if (e.path().extension() == ".exp") {
                ++onDisc;
                int status = -1;
                RunProgram(std::string(ZR_EXPDUMP) + " '" + e.path().string() + "' >/dev/null", &status);
                EXPECT_EQ(status, 0) << e.path();
            }
        EXPECT_EQ(onDisc, 1u);
    }
    // The AVI decodes in ffmpeg without an error, with its sound.
    ASSERT_EQ(avis.size(), 1u);
    int probed = -1;
    const std::string probe =
        RunProgram("ffprobe -v error -count_frames -show_entries stream=codec_name,nb_read_frames -of csv '" +
                       avis[0].string() + "' 2>&1",
                   &probed);
    if (probed != 127 << 8) {
        EXPECT_EQ(probed, 0) << probe;
        EXPECT_EQ(probe.find("rror"), std::string::npos) << probe;
        EXPECT_NE(probe.find("stream,h264,"), std::string::npos) << probe;
        EXPECT_NE(probe.find("stream,pcm_s16le,"), std::string::npos) << probe;
    }
    ASSERT_EQ(files.size(), 2u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        int status = -1;
        const std::string dump = RunProgram(std::string(ZR_EXPDUMP) + " '" + file.string() + "'", &status);
        EXPECT_EQ(status, 0) << dump;
        const size_t pictures = CountLines(dump, " video ");
        EXPECT_GE(pictures, 500u);  // a minute at 10 pictures a second, as the recorder keeps them
        EXPECT_GE(CountLines(dump, " audio "), 500u);
        const std::string played = RunProgram(std::string(ZR_PLAY) + " '" + file.string() + "' --checks", &status);
        EXPECT_EQ(status, 0) << played.substr(0, 2000);
        EXPECT_EQ(CountLines(played, "\nframe "), pictures) << "every picture is shown";
        EXPECT_NE(played.find("\nshown " + std::to_string(pictures) + "\n"), std::string::npos) << played.substr(0, 400);
    }
}

}  // namespace
