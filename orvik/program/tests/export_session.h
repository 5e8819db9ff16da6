#pragma once
// What the export tests of the program share: the program on the demo
// recorder with the export dialog it opens from its tool bar, the user's
// steps in that dialog, and the reading of what an export wrote with the
// viewer's tools.
#include <gtest/gtest.h>

#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "libs/carvell/export_dlg.h"
#include "libs/carvell/export_dlg_wnd.h"
#include "libs/carvell/export_password.h"
#include "libs/carvell/export_thread.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/program/tests/search_steps.h"
#include "orvik/program/tests/user_input.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_frame.h"
#include "orvik/ui/main_menu_bar.h"
#include "platform/ui/list_ctrl.h"
#include "platform/win/pump_wait.h"
#include "platform/win/win_time.h"
#include "testing/support/temp_folder.h"

namespace exporttest {

namespace fs = std::filesystem;

// Runs a program and gives its standard output; `status` its exit status.
inline std::string RunProgram(const std::string& command, int* status) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    *status = ::pclose(p);
    return out;
}

inline size_t CountLines(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The files of an extension anywhere under a folder.
inline std::vector<fs::path> FilesUnder(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.path().extension() == extension) out.push_back(e.path());
    return out;
}

// The native file reads clean in the viewer's reader and, with the checks
// on, plays every picture it holds; the counts of its pictures and sounds.
inline std::pair<size_t, size_t> ExpectEveryPictureShown(const fs::path& file) {
    SCOPED_TRACE(file.string());
    int status = -1;
    const std::string dump = RunProgram(std::string(ZR_EXPDUMP) + " '" + file.string() + "'", &status);
    EXPECT_EQ(status, 0) << dump;
    const size_t pictures = CountLines(dump, " video ");
    const std::string played = RunProgram(std::string(ZR_PLAY) + " '" + file.string() + "' --checks", &status);
    EXPECT_EQ(status, 0) << played.substr(0, 2000);
    EXPECT_EQ(CountLines(played, "\nframe "), pictures) << "every picture is shown";
    EXPECT_NE(played.find("\nshown " + std::to_string(pictures) + "\n"), std::string::npos) << played.substr(0, 400);
    return {pictures, CountLines(dump, " audio ")};
}

// The native file, played in the viewer's player, keeps the pace it was
// recorded at, and its sound lasts as long as its pictures: `seconds` of
// recording.
inline void ExpectRecordedPaceAndSound(const fs::path& file, double seconds) {
    SCOPED_TRACE(file.string());
    int status = -1;
    const std::string played = RunProgram(std::string(ZR_PLAY) + " '" + file.string() + "'", &status);
    EXPECT_EQ(status, 0) << played.substr(0, 2000);
    long long waited = 0;
    for (size_t at = played.find(" delay "); at != std::string::npos; at = played.find(" delay ", at + 1))
        waited += std::atoll(played.c_str() + at + 7);
    const size_t sound = played.find("\nsound ");
    ASSERT_NE(sound, std::string::npos) << played.substr(0, 400);
    EXPECT_NEAR(double(waited) / 1000, seconds, seconds / 20) << "the pictures keep the recorded pace";
    EXPECT_NEAR(std::atof(played.c_str() + sound + 7), seconds, seconds / 20) << "the sound lasts as long";
}

// The program on the demo recorder with its export dialog open for the
// recorder chosen in the site tree; the installation's export root in a
// scratch folder and a disc image behind the disc writer's file drive.
struct ExportDialog {
    using W = carvell::CExportDlgWnd;
    testutil::TempFolder dir{"orvik-export"};
    fs::path exports = fs::path(dir.path()) / "exports";
    fs::path disc = fs::path(dir.path()) / "disc.iso";
    std::unique_ptr<programtest::CProgramSession> session;
    ui::CWnd* w = nullptr;
    carvell::CExportThread* thread = nullptr;
    ui::CListCtrl* list = nullptr;

    fs::path DiscTemp() const { return fs::path(dir.path()) / "disc-temp"; }
    void Shot(const std::string& name) const { programtest::Shot(w->GetSafeHwnd(), name); }

    // discBytes: the size of the disc in the drive (0: the writer's own).
    void Open(std::function<void(tk_recorder::TkScenario&)> adjustScenario = {}, uint64_t discBytes = 0) {
        programtest::SessionOptions options;
        options.adjustScenario = std::move(adjustScenario);
        options.extraSettings = "[Folders]\nExportRoot=" + exports.string() + "\nTempExport=" + DiscTemp().string() +
                                "\n[Disc]\nDrives=stdio:" + disc.string() + "\n" +
                                (discBytes ? "PseudoDiscSize=" + std::to_string(discBytes) + "\n" : "");
        session = std::make_unique<programtest::CProgramSession>(options);
        std::string error;
        ASSERT_TRUE(session->Start(&error)) << error;
        orvik::CMainFrame& frame = session->Frame();
        orvik::CSiteInfo& store = frame.GetSiteStore();
        // Export is offered once the log-on has brought the user's rights.
        ASSERT_TRUE(win::PumpWaitFor([&] { return frame.GetServerControl().HasUserRight(0, 3, 0) != 0; }, 30000))
            << "no log-on with the right to export";

        // The recorder chosen in the site tree, then Export on the tool bar.
        orvik::CDVRTree* tree = frame.GetLiveTree();
        ASSERT_NE(tree, nullptr);
        for (ui::HTREEITEM item = tree->GetRootItem(); item && store.GetCurrentSite() != 0;
             item = tree->GetChildItem(item))
            tree->SelectItem(item);
        ASSERT_EQ(store.GetCurrentSite(), 0);
        // The tool bar's Export button.
        ASSERT_TRUE(programtest::ClickToolBarButton(frame, orvik::ID_EXPORT)) << "Export is greyed";
        orvik::CChildView* view = frame.GetView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetExportDialog(), nullptr);
        w = ui::CWnd::FromHandle(view->GetExportDialog()->GetSafeHwnd());
        ASSERT_NE(w, nullptr);
        thread = view->GetExportThread();
        ASSERT_NE(thread, nullptr);
        list = dynamic_cast<ui::CListCtrl*>(w->GetDlgItem(W::IDC_JOB_LIST));
        ASSERT_NE(list, nullptr);
    }
    void Click(int id) { programtest::Press(*w, id); }

    // ---- the user's hands on the dialog ----
    void ClickOn(int id) { EXPECT_TRUE(programtest::ClickControl(*w, id)) << "control " << id << " takes no click"; }
    // A camera's box (counted from 0) clicked.
    void ClickCamera(int camera) { ClickOn(int(W::IDC_CHANNEL_FIRST) + camera); }
    // The first minute of the last hour, typed into the four time boxes.
    void TypeLastHoursFirstMinute() {
        win::SYSTEMTIME now{};
        win::GetLocalTime(&now);
        const QString hour = QString::asprintf("%02d", now.wHour == 0 ? 0 : now.wHour - 1);
        for (const auto& [id, text] :
             {std::pair{int(W::IDC_START_HOUR), hour}, std::pair{int(W::IDC_START_MINUTE), QString("00")},
              std::pair{int(W::IDC_END_HOUR), hour}, std::pair{int(W::IDC_END_MINUTE), QString("01")}})
            EXPECT_TRUE(programtest::TypeInto(*w, id, text)) << "time box " << id;
    }
    // The password box ticked and the password typed twice into the dialog
    // it opens, then OK.
    void TickPassword(const QString& password) {
        bool asked = false;
        session->AnswerOtherDialogs([&](ui::CDialog& d) {
            if (d.GetTemplateId() != carvell::CExportPassword::IDD) return ui::IDCANCEL;
            asked = true;
            d.ShowWindow(ui::SW_SHOW);
            EXPECT_TRUE(programtest::TypeInto(d, carvell::CExportPassword::IDC_PASSWORD, password));
            EXPECT_TRUE(programtest::TypeInto(d, carvell::CExportPassword::IDC_CONFIRM, password));
            EXPECT_TRUE(programtest::ClickControl(d, ui::IDOK));
            return d.HasEnded() ? d.GetEndCode() : ui::IDCANCEL;
        });
        ClickOn(W::IDC_PASSWORD);
        session->AnswerOtherDialogs(nullptr);
        EXPECT_TRUE(asked) << "the password box asked for no password";
    }
    // The row clicked, then Export; the job's status once it ended.
    uint32_t ClickRowAndExport(int row) {
        EXPECT_TRUE(programtest::ClickListRow(*list, row)) << "row " << row;
        ClickOn(W::IDC_EXPORT);
        win::PumpWaitFor([&] { return Ended(row); }, 120000);
        return Status(row);
    }
    // Only the given cameras (counted from 0) ticked.
    void Cameras(std::initializer_list<int> cameras) {
        for (int c = 0; c < 4; ++c) {
            auto* box = dynamic_cast<ui::CButton*>(w->GetDlgItem(int(W::IDC_CHANNEL_FIRST) + c));
            ASSERT_NE(box, nullptr);
            box->SetCheck(std::find(cameras.begin(), cameras.end(), c) != cameras.end() ? ui::BST_CHECKED
                                                                                        : ui::BST_UNCHECKED);
        }
    }
    // The first minute of the last hour.
    void LastHoursFirstMinute() {
        win::SYSTEMTIME now{};
        win::GetLocalTime(&now);
        const int hour = now.wHour == 0 ? 0 : now.wHour - 1;
        w->SetDlgItemText(W::IDC_START_HOUR, QString::asprintf("%02d", hour));
        w->SetDlgItemText(W::IDC_START_MINUTE, "00");
        w->SetDlgItemText(W::IDC_END_HOUR, QString::asprintf("%02d", hour));
        w->SetDlgItemText(W::IDC_END_MINUTE, "01");
    }
    void ChooseFormat(uint32_t format) {
        auto* type = dynamic_cast<ui::CComboBox*>(w->GetDlgItem(W::IDC_DATA_TYPE));
        ASSERT_NE(type, nullptr);
        for (int i = 0; i < type->GetCount(); ++i)
            if (type->GetItemData(i) == format) type->SetCurSel(i);
        w->SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(W::IDC_DATA_TYPE, ui::CBN_SELCHANGE), 0);
    }
    uint32_t Status(int job) const {
        uint32_t s = 0;
        thread->GetJobWords(job, &s, nullptr, nullptr);
        return s;
    }
    uint32_t Result(int job) const {
        uint32_t r = 0;
        thread->GetJobWords(job, nullptr, &r, nullptr);
        return r;
    }
    bool Ended(int job) const {
        return Status(job) == carvell::EXPORT_STATUS_COMPLETE || Status(job) == carvell::EXPORT_STATUS_FAILED ||
               Status(job) == carvell::EXPORT_STATUS_CANCELLED;
    }
    // The only selected row, exported; its status once it ended.
    uint32_t ExportAlone(int row) {
        for (int i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, ui::LVIS_SELECTED);
        list->SetItemState(row, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
        Click(W::IDC_EXPORT);
        win::PumpWaitFor([&] { return Ended(row); }, 120000);
        return Status(row);
    }
    // One job for the ticked camera to `folder`, exported alone; its status
    // once it ended (the failed status when the job was not added).
    uint32_t AddAndExportAlone(const std::string& folder) {
        w->SetDlgItemText(W::IDC_PATH, QString::fromStdString(folder));
        const int before = thread->GetJobCount();
        Click(W::IDC_ADD);
        if (thread->GetJobCount() != before + 1) return carvell::EXPORT_STATUS_FAILED;
        return ExportAlone(before);
    }
    // The export requests the recorder has had.
    size_t ExportRequests() const { return session->Recorder().ReceivedWithCode("816").size(); }
    // The program closed, its workers and the recorder ended.
    void Close() {
        EXPECT_TRUE(session->Close());
        QThreadPool::globalInstance()->waitForDone();
        session->Recorder().Stop();
    }
    // The status column's text of a row.
    std::string StatusText(int row) const { return list->GetItemText(row, 3).toStdString(); }
    // The list shows a job's status a moment after the job took it.
    bool StatusTextBecomes(int row, const std::string& text) const {
        return win::PumpWaitFor([&] { return StatusText(row) == text; }, 30000);
    }
    // The list shows the job failed, whatever reason follows.
    bool StatusTextShowsFailed(int row) const {
        const std::string failed = Text(u"EXPORT", u"ID_EXPORT_FAIL");
        return win::PumpWaitFor([&] { return StatusText(row).rfind(failed, 0) == 0; }, 30000);
    }
    std::string Text(const char16_t* section, const char16_t* key) const {
        return QString::fromStdU16String(session->Frame().GetText(section, key, u"")).toStdString();
    }
};

}  // namespace exporttest
