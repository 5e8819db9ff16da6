// The still and log exports of the program against the demo's simulated
// recorder, as the user runs them. A recorded picture is played and paused,
// JPEG Saving from the menu opens the "Export" dialog with its preview, and
// Save writes the still; the viewer then opens it with its checks on (the
// trailer's digest verified, its record shown, the picture drawn). The log
// page lists the day's log and its Export button writes the listed entries
// into the text file the log export defines.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/jpeg_trailer/jpeg_trailer.h"
#include "libs/playback/control_pane_wnd.h"
#include "libs/playback/playback.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/jpeg_export.h"
#include "orvik/panels/log_export.h"
#include "orvik/panels/tab_log_dlg.h"
#include "orvik/program/tests/log_page.h"
#include "orvik/program/tests/program_session.h"
#include "orvik/program/tests/search_mode.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/dvr_tree.h"
#include "orvik/ui/main_menu_bar.h"
#include "platform/ui/grab.h"
#include "platform/win/pump_wait.h"
#include "tavelo/player/display_thread.h"
#include "tavelo/player/headless_window.h"
#include "testing/support/file_bytes.h"
#include "testing/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using programtest::kWaitMs;
using programtest::Press;

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == extension) out.push_back(e.path());
    return out;
}

// The program on the demo recorder, its recorded day today, the export
// root in a scratch folder.
struct ExportSession {
    testutil::TempFolder dir{"orvik-still-log"};
    fs::path exports = fs::path(dir.path()) / "exports";
    std::unique_ptr<programtest::CProgramSession> session;

    bool Start(std::string* error) {
        programtest::SessionOptions options;
        options.adjustScenario = [](tk_recorder::TkScenario& s) { programtest::MoveRecordedDay(s, 0); };
        options.extraSettings = "[Folders]\nExportRoot=" + exports.string() + "\n";
        session = std::make_unique<programtest::CProgramSession>(options);
        return session->Start(error);
    }
};

TEST(DemoStillExport, APausedRecordedPictureIsSavedAsAStillTheViewerVerifies) {
    ExportSession s;
    std::string error;
    ASSERT_TRUE(s.Start(&error)) << error;
    orvik::CMainFrame& frame = s.session->Frame();
    orvik::CSiteInfo& store = frame.GetSiteStore();
    ASSERT_TRUE(win::PumpWaitFor([&] { return store.GetConnectState(0) != 0 && store.GetTileMap().GetKeyFrameSeen(0); },
                                 kWaitMs));

    // Search mode, the first camera, 09:00 played and paused.
    ASSERT_TRUE(win::PumpWaitFor(
        [&] {
            frame.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(orvik::ID_MODE_SEARCH, 0), 0);
            return frame.GetScreenMode() == orvik::SCREEN_PLAYBACK;
        },
        kWaitMs));
    orvik::CDVRTree* tree = frame.GetSearchTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(win::PumpWaitFor([&] { return tree->FindCameraItem(0, 0) != nullptr; }, kWaitMs));
    tree->SelectItem(tree->FindCameraItem(0, 0));
    ui::CWnd* pane = ui::CWnd::FromHandle(frame.GetPaneWindow());
    ASSERT_NE(pane, nullptr);
    ASSERT_NO_FATAL_FAILURE(programtest::ShowTestDateOnPane(*s.session, *pane));
    ASSERT_TRUE(win::PumpWaitFor([&] { return s.session->App().GetTileTable()->channel[0].hasData != 0; }, kWaitMs));
    programtest::ClickTimeTable(*pane, 9 * 60);
    Press(*pane, playback::CControlPaneWnd::IDC_PLAY);
    ASSERT_TRUE(win::PumpWaitFor(
        [&] {
            const std::string shown = programtest::PaneTime(*pane);
            return shown >= "09:00:02" && shown < "09:01:00";
        },
        kWaitMs))
        << programtest::PaneTime(*pane);
    Press(*pane, playback::CControlPaneWnd::IDC_PAUSE);
    ASSERT_TRUE(
        win::PumpWaitFor([&] { return frame.GetEngineState() == 1 && frame.GetPlaybackActive() != 0; }, kWaitMs))
        << "engine state " << frame.GetEngineState() << ", playback active " << frame.GetPlaybackActive();

    // JPEG Saving: the dialog shows the paused picture and proposes its
    // name; Save writes it.
    bool opened = false;
    QString channel, dateTime, fileName, folder;
    int width = 0, height = 0;
    QImage preview;
    s.session->AnswerOtherDialogs([&](ui::CDialog& d) {
        if (d.GetTemplateId() != orvik::CJpegExport::IDD) return ui::IDCANCEL;
        auto& still = static_cast<orvik::CJpegExport&>(d);
        opened = still.HasPicture();
        channel = still.GetChannelText();
        dateTime = still.GetDateTimeText();
        fileName = still.GetFileName();
        folder = still.GetFolder();
        width = still.GetWidth();
        height = still.GetHeight();
        win::PumpWaitFor([] { return false; }, 300);  // painted
        preview = ui::GrabImage(d.GetSafeHwnd());
        programtest::Shot(d.GetSafeHwnd(), "orvik-still-export");
        Press(d, orvik::CJpegExport::IDC_SAVE);
        return d.HasEnded() ? d.GetEndCode() : ui::IDCANCEL;
    });
    frame.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(orvik::ID_FILE_JPEG_SAVING, 0), 0);
    ASSERT_TRUE(opened) << "the dialog took no picture";
    EXPECT_EQ(channel, "1");
    EXPECT_EQ(folder.toStdString(), s.exports.string());
    // The paused moment, local time: 09:00 and some seconds.
    EXPECT_TRUE(dateTime.mid(12, 5) == "09:00") << dateTime.toStdString();
    EXPECT_TRUE(fileName.startsWith("CH01_") && fileName.endsWith(".jpg")) << fileName.toStdString();
    EXPECT_FALSE(preview.isNull());

    const std::vector<fs::path> stills = FilesIn(s.exports, ".jpg");
    ASSERT_EQ(stills.size(), 1u);
    EXPECT_EQ(stills[0].filename().string(), fileName.toStdString());
    const std::vector<uint8_t> bytes = testutil::ReadBytes<std::vector<uint8_t>>(stills[0].string());
    if (const char* shots = std::getenv("ZR_SCREENSHOT_DIR"))  // the written still, to look at
        testutil::WriteBytes((fs::path(shots) / "orvik-still-export-file.jpg").string(), bytes);
    ASSERT_GT(bytes.size(), kJpegTrailerSize);
    // The trailer closes the file right behind the JPEG's end marker.
    const size_t jpegLength = bytes.size() - kJpegTrailerSize;
    EXPECT_EQ(bytes[jpegLength - 2], 0xFF);
    EXPECT_EQ(bytes[jpegLength - 1], 0xD9);
    EXPECT_EQ(bytes[jpegLength], 'X');
    EXPECT_EQ(bytes[jpegLength + 1], 'X');

    // The viewer opens it with its checks on: no message, the record shown,
    // the picture drawn at the encoded size.
    tavelo::CHeadlessViewerWindow window;
    window.fileName = stills[0].string();
    tavelo::CDisplayThread viewer(tavelo::HeadlessServices([] { return int64_t(0); }));
    viewer.Attach(&window);
    viewer.InitInstance();
    viewer.OnCommand(tavelo::VCMD_CHECK_ON, 0);
    viewer.OnOpenJpg();
    EXPECT_TRUE(window.messages.empty()) << window.messages.front().key;
    ASSERT_EQ(window.stillInfo.size(), 1u);
    const tagJpegInfo& info = window.stillInfo[0];
    EXPECT_EQ(info.dwChannel, 0u);
    EXPECT_EQ(info.byTimeZone, 1);
    // The picture's time is the paused moment (09:00 local on the recorded day).
    const win::SYSTEMTIME nine = programtest::LocalToday(9, 0);
    struct tm local {};
    local.tm_year = nine.wYear - 1900;
    local.tm_mon = nine.wMonth - 1;
    local.tm_mday = nine.wDay;
    local.tm_hour = 9;
    local.tm_isdst = -1;
    const int64_t nineLocal = int64_t(mktime(&local));
    EXPECT_GE(int64_t(info.dwTime), nineLocal);
    EXPECT_LT(int64_t(info.dwTime), nineLocal + 60);
    EXPECT_TRUE(window.stillPrintable);
    ASSERT_EQ(window.pictures.size(), 1u);
    EXPECT_EQ(window.pictures[0].width, width);
    // 288 and 576 lines lose their first lines to the encoder.
    EXPECT_TRUE(window.pictures[0].height == height || window.pictures[0].height == ((height - 2) & ~1) ||
                window.pictures[0].height == ((height - 4) & ~1))
        << window.pictures[0].height << " of " << height;

    EXPECT_TRUE(s.session->Close());
}

TEST(DemoLogExport, TheListedLogIsWrittenAsTheLogFile) {
    ExportSession s;
    std::string error;
    ASSERT_TRUE(s.Start(&error)) << error;
    orvik::CTabLogDlgEx* page = programtest::SearchTodaysLog(*s.session, 8000);
    ASSERT_NE(page, nullptr);
    // Every entry the recorder sent is on the page list; the list shows its
    // first page.
    const size_t entries = size_t(s.session->Scenario().searchRecords);
    ASSERT_TRUE(win::PumpWaitFor([&] { return page->GetPageList().size() == entries; }, 8000))
        << page->GetPageList().size() << " on the page list, " << page->GetList().RowCountGet() << " rows";
    const int rows = page->GetList().RowCountGet();

    // Export, the proposed folder and name, Save.
    QString folder, name;
    std::string written;
    s.session->AnswerOtherDialogs([&](ui::CDialog& d) {
        if (d.GetTemplateId() != orvik::CLogExport::IDD) return ui::IDCANCEL;
        auto& log = static_cast<orvik::CLogExport&>(d);
        folder = log.GetPathField().GetWindowText();
        name = log.GetNameField().GetWindowText();
        win::PumpWaitFor([] { return false; }, 200);
        programtest::Shot(d.GetSafeHwnd(), "orvik-log-export");
        Press(d, orvik::CLogExport::IDC_SAVE);
        written = log.GetWrittenPath();
        return d.HasEnded() ? d.GetEndCode() : ui::IDCANCEL;
    });
    Press(*page, orvik::IDC_LOG_EXPORT);
    EXPECT_EQ(folder.toStdString(), s.exports.string());
    EXPECT_EQ(name, "System_Log");
    EXPECT_EQ(written, (s.exports / "System_Log.txt").string());

    // UTF-16LE with its byte order mark, one line per entry of the page
    // list in the list's order: "YYYY-MM-DD hh:mm:ss" and the row's text,
    // CR LF.
    const std::string bytes = testutil::ReadBytes((s.exports / "System_Log.txt").string());
    ASSERT_GE(bytes.size(), 2u);
    ASSERT_EQ(bytes.size() % 2, 0u);
    std::u16string text;
    for (size_t i = 0; i < bytes.size(); i += 2)
        text.push_back(char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
    ASSERT_EQ(text[0], u'\uFEFF');
    const QStringList lines = QString::fromStdU16String(text.substr(1)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(size_t(lines.size()), entries + 1);
    EXPECT_TRUE(lines.back().isEmpty());
    for (int r = 0; r < int(entries); ++r)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d \\S"))
                        .match(lines[r])
                        .hasMatch())
            << lines[r].toStdString();
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE(r);
        const QString time = page->GetList().GetCellText(2, r);
        const QString entry = page->GetList().GetCellText(1, r);
        EXPECT_EQ(lines[r].toStdString(), (time + QLatin1Char(' ') + entry).toStdString());
    }

    // A second export of the same name takes the next free number.
    Press(*page, orvik::IDC_LOG_EXPORT);
    EXPECT_EQ(written, (s.exports / "System_Log (2).txt").string());
    EXPECT_EQ(testutil::ReadBytes(written), bytes);

    EXPECT_TRUE(s.session->Close());
}

}  // namespace
