// The viewer's still export: the proposed name, the sizes saved and
// previewed, the texts burnt in, the trailer that the viewer's own check
// accepts, the save folder picker and what a failure leaves.
#include "tavelo/app/jpeg_export.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <filesystem>
#include <functional>

#include "common/jpeg_trailer/jpeg_trailer.h"
#include "platform/ui/common_dialogs.h"
#include "tavelo/app/tests/still_fixture.h"
#include "tavelo/player/display_thread.h"
#include "tavelo/player/headless_window.h"
#include "testing/media/test_jpeg.h"
#include "testing/support/screenshot.h"

namespace {

using namespace tavelo;
using stilltest::FakeStillHost;
using stilltest::Halves;

constexpr char kName[] = "[CH03]231114_221320.jpg";

struct Exporting : FakeStillHost {
    // Runs the dialog; `drive` sees it open and may end it. The end code.
    int Run(const std::function<void(CJpegExport&)>& drive) {
        CJpegExport dialog(*this, nullptr);
        service.onDialog = [&](ui::CDialog&) {
            drive(dialog);
            return ui::IDCANCEL;
        };
        return dialog.DoModal();
    }
    std::vector<uint8_t> Saved(const std::string& name = kName) {
        return testutil::ReadBytes<std::vector<uint8_t>>(std::filesystem::path(stillFolder) / name);
    }
};

// The JPEG part of a saved still, decoded.
test_media::DecodedJpeg DecodeSaved(const std::vector<uint8_t>& file) {
    if (file.size() < kJpegTrailerSize) return {};
    return test_media::DecodeJpegRgb(std::vector<uint8_t>(file.begin(), file.end() - long(kJpegTrailerSize)));
}

TEST(JpegExport, SizesSavedAndPreviewed) {
    const struct {
        int w, h, bars;
        int encodedHeight, previewHeight, savedHeight;
    } cases[] = {
        {704, 240, 0, 480, 480, 480},  // half height: every line twice
        {704, 576, 0, 576, 576, 572},  // the first 4 lines left out
        {352, 288, 0, 288, 288, 286},
        {1280, 720, 120, 720, 960, 720},  // the screen's letterboxed picture, saved at its own size
        {640, 480, 0, 480, 480, 480},
    };
    for (const auto& c : cases) {
        Exporting f;
        f.Show(Halves(c.w, c.h + 2 * c.bars, 0x204060, 0xC0C0C0), c.w, c.h + 2 * c.bars, c.bars);
        f.Describe(2);
        const int result = f.Run([&](CJpegExport& d) {
            ASSERT_TRUE(d.HasPicture());
            EXPECT_EQ(d.EncodeWidth(), c.w);
            EXPECT_EQ(d.EncodeHeight(), c.encodedHeight) << c.w << "x" << c.h;
            EXPECT_EQ(d.PreviewHeight(), c.previewHeight) << c.w << "x" << c.h;
            d.OnExport();
        });
        EXPECT_EQ(result, ui::IDOK) << c.w << "x" << c.h;
        EXPECT_TRUE(f.service.boxes.empty());
        const auto decoded = DecodeSaved(f.Saved());
        EXPECT_EQ(decoded.width, c.w);
        EXPECT_EQ(decoded.height, c.savedHeight) << c.w << "x" << c.h;
    }
}

TEST(JpegExport, ProposesTheLabelAndTheTimeStemAndShowsTheFields) {
    const struct {
        int ipFlag, ipNumber;
        uint32_t camera;
        const char* name;
    } cases[] = {
        {0, 0, 2, "[CH03]231114_221320.jpg"},
        {1, 2, 2, "[IP02]231114_221320.jpg"},
        {0, 0, 11, "[CH12]231114_221320.jpg"},
    };
    for (const auto& c : cases) {
        Exporting f;
        f.display.SetIpChannel(c.ipFlag, c.ipNumber);
        f.Describe(c.camera);
        f.Run([&](CJpegExport& d) {
            EXPECT_EQ(d.GetDlgItemText(CJpegExport::IDC_FILE_NAME_EDIT).toStdString(), c.name);
            EXPECT_FALSE(d.HasPicture());
            EXPECT_EQ(d.GetDlgItemText(CJpegExport::IDC_FOLDER_EDIT).toStdString(), f.stillFolder);
            EXPECT_EQ(d.GetDlgItemText(CJpegExport::IDC_DATE_EDIT), " 11/14/2023 22:13:20 (GMT 0:00)");
            EXPECT_FALSE(d.GetDlgItem(CJpegExport::IDC_CHANNEL_EDIT)->IsWindowEnabled());
            EXPECT_FALSE(d.GetDlgItem(CJpegExport::IDC_FOLDER_EDIT)->IsWindowEnabled());
            EXPECT_EQ(d.GetWindowText(), "JPEG Saving");
            EXPECT_EQ(d.GetDlgItemText(CJpegExport::IDC_EXPORT), "Save");
        });
    }
}

TEST(JpegExport, ASavedStillReopensAndPassesTheCheck) {
    for (bool dvrTime : {true, false}) {
        Exporting f;
        const tagTimeZoneWords zone{540, {2, 1, 0, 2, 0, {}}, 0, {9, 4, 0, 3, 0, {}}, -60};
        f.display.SetRecorderZone(&zone);
        f.display.EditShownRecord([&](tagJpegInfo& r) { StoreTimeZoneWords(zone, r.zone); });
        f.dvrTime = dvrTime;
        f.Show(Halves(352, 240, 0x000000, 0x808080), 352, 240);
        f.Describe(2);
        f.Run([](CJpegExport& d) { d.OnExport(); });
        const auto file = f.Saved();
        tagJpegInfo record{};
        ASSERT_TRUE(VerifyJpegTrailer(file.data(), file.size(), &record));
        EXPECT_EQ(record.dwTime, stilltest::kPictureTime);
        EXPECT_EQ(record.dwChannel, 2u);
        EXPECT_EQ(record.dwMode, 3u);
        EXPECT_EQ(record.byTimeZone, 1);
        EXPECT_EQ(record.byFlags & 1, dvrTime ? 1 : 0);
        EXPECT_EQ(LoadTimeZoneWords(record.zone).utcOffsetMinutes, 540);
        EXPECT_EQ(LoadTimeZoneWords(record.zone).daylightStart.month, 2) << "the recorder's zone kept whole";

        // The viewer opens it: verified, with the record for its panel.
        CHeadlessViewerWindow window;
        window.fileName = std::filesystem::path(f.stillFolder) / kName;
        CDisplayThread thread(HeadlessServices([] { return int64_t(0); }));
        thread.Attach(&window);
        thread.InitInstance();
        thread.OnCommand(VCMD_CHECK_ON, 0);
        thread.OnOpenJpg();
        EXPECT_TRUE(window.messages.empty());
        ASSERT_EQ(window.stillInfo.size(), 1u);
        EXPECT_EQ(window.stillInfo[0].dwChannel, 2u);
        EXPECT_TRUE(window.stillPrintable);
    }
}

TEST(JpegExport, TheLabelsAndTheTimeAreBurntIn) {
    Exporting f;
    f.display.SetLabels(1, "BANK ONE", "DOOR");
    f.Show(std::vector<uint8_t>(size_t(352) * 240 * 3, 0), 352, 240);  // black
    f.Describe(0);
    f.Run([](CJpegExport& d) { d.OnExport(); });
    const auto decoded = DecodeSaved(f.Saved("[CH01]231114_221320.jpg"));
    ASSERT_EQ(decoded.width, 352);
    auto bright = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += decoded.rgb[(size_t(y) * 352 + x) * 3] > 128;
        return n;
    };
    EXPECT_GT(bright(10, 10, 80, 26), 20) << "first label at (10, 10)";
    EXPECT_GT(bright(352 - 7 * 4 - 20, 10, 352, 26), 10) << "second label at the top right";
    EXPECT_GT(bright(352 - 7 * 31 - 10, 240 - 20, 352, 240), 40) << "the time at the bottom right";
    EXPECT_EQ(bright(100, 100, 250, 200), 0) << "nothing in the middle";
}

TEST(JpegExport, AFailureIsShownAndTheDialogStays) {
    const struct {
        const char* name;
        bool folderMissing;
    } cases[] = {{"../outside.jpg", false}, {"sub/x.jpg", false}, {"", false}, {"a.jpg", true}};
    for (const auto& c : cases) {
        Exporting f;
        f.Show(Halves(352, 240, 0, 0xFFFFFF), 352, 240);
        f.Describe(0);
        if (c.folderMissing) f.stillFolder = f.folder / "gone";
        const int result = f.Run([&](CJpegExport& d) {
            d.SetDlgItemText(CJpegExport::IDC_FILE_NAME_EDIT, c.name);
            d.OnExport();
            EXPECT_FALSE(d.HasEnded()) << c.name;
        });
        EXPECT_EQ(result, ui::IDCANCEL);
        ASSERT_EQ(f.service.boxes.size(), 1u) << c.name;
        EXPECT_EQ(f.service.boxes[0].text, "Not saved.");
        EXPECT_FALSE(std::filesystem::exists(f.folder / "outside.jpg"));
        EXPECT_TRUE(std::filesystem::is_empty(f.folder / "stills")) << c.name;
    }
    // Without a picture nothing is encoded.
    Exporting f;
    f.Describe(0);
    f.Run([](CJpegExport& d) { d.OnExport(); });
    ASSERT_EQ(f.service.boxes.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(f.folder / "stills"));
}

TEST(JpegExport, TheFolderPickerChangesTheSaveFolder) {
    Exporting f;
    f.Show(Halves(352, 240, 0, 0xFFFFFF), 352, 240);
    f.Describe(2);
    const std::string chosen = f.folder / "picked/here";
    f.service.onMessageBox = [](const ui::CTestModalService::Box&) { return ui::IDYES; };
    f.service.onCommonDialog = [&](ui::CCommonDialog& d) {
        auto& picker = dynamic_cast<ui::CFolderDialog&>(d);
        EXPECT_EQ(picker.m_strTitle, "JPEG Saving");
        EXPECT_EQ(picker.m_strFolder.toStdString(), f.stillFolder);
        return picker.Answer(QString::fromStdString(chosen));
    };
    f.Run([&](CJpegExport& d) {
        d.OnBrowse();
        EXPECT_EQ(d.GetFolder().toStdString(), chosen);
        EXPECT_EQ(d.GetDlgItemText(CJpegExport::IDC_FOLDER_EDIT).toStdString(), chosen);
        d.OnExport();
    });
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(chosen) / kName));
    // Cancelled: the folder stays.
    f.service.onCommonDialog = [](ui::CCommonDialog&) { return ui::IDCANCEL; };
    f.Run([&](CJpegExport& d) {
        d.OnBrowse();
        EXPECT_EQ(d.GetFolder().toStdString(), f.stillFolder);
    });
}

// The dialog on a screen of its own (offscreen, or under xvfb-run with
// ZR_SCREENSHOT_DIR set): the preview with its labels, then without a picture.
TEST(JpegExport, ThePreviewShowsThePictureWithItsTexts) {
    Exporting f;
    f.display.SetLabels(1, "BANK ONE", "DOOR");
    f.Show(Halves(704, 240, 0x2050A0, 0xD0C080), 704, 240);
    f.Describe(2);
    CJpegExport dialog(f, nullptr);
    ASSERT_TRUE(dialog.Create(CJpegExport::IDD));
    dialog.ShowWindow(ui::SW_SHOW);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QWidget* preview = dialog.GetDlgItem(CJpegExport::IDC_PREVIEW)->GetWidget();
    const QImage shot = preview->grab().toImage();
    ASSERT_EQ(shot.width(), 320);
    EXPECT_EQ(qBlue(shot.pixel(60, 120)) > 150, true) << "the left half";
    EXPECT_EQ(qRed(shot.pixel(260, 120)) > 150, true) << "the right half";
    testutil::SaveScreenshot(dialog.m_hWnd, "tavelo-jpeg-saving");
    dialog.DestroyWindow();
}

}  // namespace
