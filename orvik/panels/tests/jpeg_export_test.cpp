// The still export: the picture taken from the pool, composed at double
// height for field sizes and cropped for encoding, the file name and channel
// forms, the burnt-in texts, the trailer and its record, and what a failure
// leaves.
#include "common/md5/md5.h"
#include "imports/yarrik/common_api.h"
#include "orvik/core/site_info.h"
#include "orvik/panels/jpeg_export.h"
#include "orvik/panels/tests/still_test_env.h"
#include "testing/media/test_jpeg.h"

using namespace orvik;

namespace {

// The expected file names and time texts spell this second out in UTC, so changing it means
// changing those strings too. 61 seconds later, for instance, is 22:14:21.
constexpr uint32_t kPictureTime = 1700000000;  // 2023-11-14 22:13:20 UTC

// The still's JPEG part decoded to RGB (empty when libjpeg refuses it).
struct Still : test_media::DecodedJpeg {
    // The weights add up to 1000, so the result stays within 0 to 255 and pure white gives 255.
    // Rows are packed at three bytes a pixel without padding. The position is not range-checked:
    // callers first make sure the decode gave the expected size.
    uint8_t Luma(int x, int y) const {
        const uint8_t* p = rgb.data() + (size_t(y) * width + x) * 3;
        return uint8_t((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000);
    }
};

// Fills the base by aggregate initialisation, which works only while Still has no constructors or
// private members.
Still Decode(const std::vector<uint8_t>& jpeg) { return Still{test_media::DecodeJpegRgb(jpeg)}; }

// The ground supplies the core, the host with its picture pool, the modal hook and the work
// folder. A test puts a camera in the tile with Show, stores a picture in the host, drives the
// dialog through Run and then reads what landed under work/exports.
class StillExport : public testing::Test, protected stilltest::StillGround {
protected:
    // Camera `camera` of site 0 in tile 0, selected.
    SITE_INFO& Show(int camera, int model = 5, uint32_t ipMask = 0, const char* name = "Gate") {
        core.ShowCamera(0, camera, 0, false, model);
        SITE_INFO& info = *core.store->GetSiteInfo(0);
        info.Device.dwIpChannelMask = ipMask;
        // strncpy fills the rest of the copied range with zeros, so a shorter name leaves nothing
        // of an earlier one; the last byte is kept out of the copy for the terminator.
        std::strncpy(info.Camera[camera].szName, name, sizeof info.Camera[camera].szName - 1);
        return info;
    }
    // Runs the dialog; `drive` sees it open and may end it. The end code.
    int Run(const std::function<void(CJpegExport&)>& drive) {
        CJpegExport dialog(host, nullptr);
        // The hook holds references to this call's locals, so it is valid only while DoModal runs;
        // each Run installs a new one. Its IDCANCEL counts only if `drive` left the dialog open:
        // after a successful OnSave, DoModal returns IDOK.
        modal.onDialog = [&](ui::CDialog&) {
            drive(dialog);
            return ui::IDCANCEL;
        };
        return dialog.DoModal();
    }
    std::string Exported(const std::string& name) const { return work / ("exports/" + name); }
};

// The file the dialog wrote, split into its JPEG and its trailer.
struct Written {
    std::vector<uint8_t> jpeg;
    // Two bytes "XX", the 16-byte MD5 digest of the JPEG, then the picture's record from offset
    // 18.
    std::vector<uint8_t> trailer;
};

Written Split(const std::vector<uint8_t>& file) {
    Written w;
    // A file too short for a trailer leaves both parts empty, so a non-empty `jpeg` also proves
    // that the trailer is there in full.
    if (file.size() < kJpegTrailerSize) return w;
    w.jpeg.assign(file.begin(), file.end() - long(kJpegTrailerSize));
    w.trailer.assign(file.end() - long(kJpegTrailerSize), file.end());
    return w;
}

// The stored picture's size, the height the dialog reports and the height of the JPEG. 704x288 is
// composed at 576 lines and encoded at 572; 352x288 is not doubled and loses two lines; 704x240
// doubles to 480 and keeps them all.
struct SizeCase {
    int w, h;
    int composedHeight;
    int encodedHeight;
};

class StillExportSizes : public StillExport, public testing::WithParamInterface<SizeCase> {};

TEST_P(StillExportSizes, ComposesFieldsAtDoubleHeightAndCropsTheTopLines) {
    const SizeCase c = GetParam();
    Show(2);
    host.StorePicture(0, c.w, c.h, kPictureTime);
    const int result = Run([&](CJpegExport& d) {
        // A failed ASSERT leaves only this lambda. OnSave is then skipped, the hook cancels, and
        // the IDOK check below fails as well.
        ASSERT_TRUE(d.HasPicture());
        EXPECT_EQ(d.GetWidth(), c.w);
        EXPECT_EQ(d.GetHeight(), c.composedHeight);
        d.OnSave();
    });
    EXPECT_EQ(result, ui::IDOK);
    EXPECT_TRUE(modal.boxes.empty());
    const std::vector<uint8_t> file = testutil::ReadBytes<std::vector<uint8_t>>(Exported("CH03_20231114_221320.jpg"));
    const Written w = Split(file);
    // Stops before the trailer's iterators are advanced, which an empty trailer would not allow.
    ASSERT_FALSE(w.jpeg.empty());
    // The JPEG ends with its end marker and the trailer follows it directly.
    EXPECT_EQ(FindJpegEndMarker(w.jpeg.data(), int(w.jpeg.size())), int(w.jpeg.size()) - 2);
    EXPECT_EQ(std::string(w.trailer.begin(), w.trailer.begin() + 2), "XX");
    const Still still = Decode(w.jpeg);
    EXPECT_EQ(still.width, c.w);
    EXPECT_EQ(still.height, c.encodedHeight);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StillExportSizes,
                         testing::Values(SizeCase{704, 288, 576, 572}, SizeCase{352, 288, 288, 286},
                                         SizeCase{704, 480, 480, 480}, SizeCase{704, 240, 480, 480},
                                         SizeCase{720, 288, 576, 572}, SizeCase{640, 240, 480, 480},
                                         SizeCase{1920, 1080, 1080, 1080}),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in these names
                             // and wants them unique, hence "704x288"; a second case of the same
                             // size would clash.
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST_F(StillExport, TrailerHoldsTheDigestOfTheJpegAndThePicturesRecord) {
    SITE_INFO& info = Show(4, 9);
    // Non-zero zone values, so that the comparison of the zone words below does not merely match
    // zeros with zeros.
    info.TimeZone.utcOffsetMinutes = 540;
    info.TimeZone.daylightStart = tagTimeZoneRule{2, 1, 0, 2, 0, {}};
    info.TimeZone.daylightBias = -60;
    host.pal = 0;
    host.lastRecordedFlag = 5;
    host.StorePicture(0, 704, 480, kPictureTime);
    CCommonAPI::SetCheckServerTime(1);
    Run([](CJpegExport& d) { d.OnSave(); });
    // The setting is global, so it is switched off before the first ASSERT, which could otherwise
    // leave the test with it still on.
    CCommonAPI::SetCheckServerTime(0);

    const Written w = Split(testutil::ReadBytes<std::vector<uint8_t>>(Exported("CH05_20231114_221320.jpg")));
    ASSERT_FALSE(w.jpeg.empty());
    // The digest covers the JPEG alone, without any trailer byte.
    const CMD5::Digest16 digest = g_md5.Digest(w.jpeg.data(), w.jpeg.size());
    EXPECT_TRUE(std::equal(digest.begin(), digest.end(), w.trailer.begin() + 2));
    const tagJpegInfo record = LoadJpegInfo(w.trailer.data() + 18);
    EXPECT_EQ(record.dwTime, kPictureTime);
    EXPECT_EQ(record.byVideoStandard, 0);
    EXPECT_EQ(record.byTimeZone, 1);
    EXPECT_EQ(record.byFlags, 1);           // recorder time shown
    EXPECT_EQ(record.byStandardHidden, 1);  // model 9
    EXPECT_EQ(record.dwChannel, 4u);
    EXPECT_EQ(record.dwMode, 5u);
    uint8_t zone[kTimeZoneWordsSize];
    StoreTimeZoneWords(info.TimeZone, zone);
    EXPECT_EQ(std::memcmp(record.zone, zone, sizeof zone), 0);
    // The comment segment second, with the program's text.
    ASSERT_GT(w.jpeg.size(), 16u);
    // The segment directly follows the two-byte start marker. Its length 0x000C is 12: two bytes
    // for the length itself, nine characters and the closing zero. With the FF FE marker that
    // makes 14 bytes, which is why more than 16 are required above.
    EXPECT_EQ(std::memcmp(w.jpeg.data() + 2, "\xFF\xFE\x00\x0CVarno DVR\0", 14), 0);
}

// A stored time of 0 stands for "unknown": the texts, the file name and the written record must
// then all agree on the engine's play time.
TEST_F(StillExport, PictureTimeZeroTakesTheEnginesPlayTime) {
    Show(2, 5);
    host.StorePicture(0, 704, 480, 0);
    host.playTime = kPictureTime + 61;  // 22:14:21
    Run([](CJpegExport& d) {
        EXPECT_EQ(d.GetDateTimeText(), "11-14-2023  22:14:21");
        EXPECT_EQ(d.GetTimeText(), "2023.11.14 22:14:21");
        EXPECT_EQ(d.GetFileName(), "CH03_20231114_221421.jpg");
        EXPECT_EQ(d.GetInfo().dwTime, kPictureTime + 61);
        d.OnSave();
    });
    const Written w = Split(testutil::ReadBytes<std::vector<uint8_t>>(Exported("CH03_20231114_221421.jpg")));
    ASSERT_FALSE(w.trailer.empty());
    EXPECT_EQ(LoadJpegInfo(w.trailer.data() + 18).dwTime, kPictureTime + 61);
}

TEST_F(StillExport, IpCamerasGetTheIpNameOnlyForTheFirstTwo) {
    // Bit n of the mask marks camera n as an IP camera: 0x6 is cameras 1 and 2, 0xE adds camera 3.
    // The channel text and the file name are listed apart because they part ways at the third IP
    // camera, which shows "IP 3" but is saved as CH04.
    const struct {
        int model;
        uint32_t ipMask;
        int camera;
        const char* channel;
        const char* fileName;
    } cases[] = {
        {5, 0x0, 2, "3", "CH03_20231114_221320.jpg"},    {3, 0x6, 1, "IP 1", "IP01_20231114_221320.jpg"},
        {3, 0x6, 2, "IP 2", "IP02_20231114_221320.jpg"}, {3, 0xE, 3, "IP 3", "CH04_20231114_221320.jpg"},
        {3, 0x0, 3, "4", "CH04_20231114_221320.jpg"},  // no IP camera at that channel
        {5, 0xE, 3, "4", "CH04_20231114_221320.jpg"},  // a model without IP cameras
    };
    for (const auto& c : cases) {
        Show(c.camera, c.model, c.ipMask);
        host.StorePicture(0, 352, 240, kPictureTime);
        Run([&](CJpegExport& d) {
            EXPECT_EQ(d.GetChannelText(), c.channel) << c.fileName;
            EXPECT_EQ(d.GetFileName(), c.fileName) << c.channel;
        });
    }
}

TEST_F(StillExport, TitleAndTimeAreBurntIntoThePicture) {
    Show(2, 5, 0, "Gate");
    // This size is neither doubled nor cropped, so positions in the decoded still are those of the
    // composed picture.
    host.StorePicture(0, 704, 480, kPictureTime);
    Run([](CJpegExport& d) { d.OnSave(); });
    const Still still =
        Decode(Split(testutil::ReadBytes<std::vector<uint8_t>>(Exported("CH03_20231114_221320.jpg"))).jpeg);
    // Also keeps Luma from reading an empty buffer when the decode failed.
    ASSERT_EQ(still.width, 704);
    // The picture is no brighter than 90; white text is.
    auto brightest = [&](int left, int top, int right, int bottom) {
        // The right and bottom edges are exclusive. The limits of 200 and 100 leave room for what
        // JPEG compression does to white text and to the picture's 90.
        int best = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) best = std::max<int>(best, still.Luma(x, y));
        return best;
    };
    EXPECT_GT(brightest(10, 10, 60, 26), 200) << "camera title";
    const int n = 19;  // "2023.11.14 22:13:20"
    // Reckons seven pixels a character from the right edge: 704 - 133 - 10 = 561, so columns 561
    // to 699 of the lines near the bottom are searched.
    EXPECT_GT(brightest(704 - 7 * n - 10, 480 - 20, 704 - 4, 480 - 4), 200) << "time";
    EXPECT_LT(brightest(300, 200, 400, 300), 100) << "the picture itself";
}

TEST_F(StillExport, WithoutAPictureNothingIsWrittenAndTheDialogStays) {
    // The order matters, since the rows share one fixture: the first needs a tile in which nothing
    // has been shown yet.
    const struct {
        const char* what;
        std::function<void()> prepare;
    } cases[] = {
        {"no site in the tile", [] {}},
        {"no pool",
         [this] {
             Show(2);
             host.hasPool = false;
         }},
        {"a cleared pool slot",
         [this] {
             Show(2);
             host.StorePicture(0, 704, 480, kPictureTime);
             host.pool.ClearAll();
         }},
    };
    for (const auto& c : cases) {
        c.prepare();
        modal.boxes.clear();
        // Starts as true so that the check fails if the dialog never runs.
        bool ended = true;
        Run([&](CJpegExport& d) {
            EXPECT_FALSE(d.HasPicture()) << c.what;
            d.OnSave();
            ended = d.HasEnded();
        });
        EXPECT_FALSE(ended) << c.what;
        ASSERT_EQ(modal.boxes.size(), 1u) << c.what;
        EXPECT_EQ(modal.boxes[0].text, "The export file cannot be created.") << c.what;
        // The third row stores a picture and needs the pool back.
        host.hasPool = true;
    }
    // is_empty throws for a missing path, so this also relies on the dialog having made the folder
    // when it opened.
    EXPECT_TRUE(std::filesystem::is_empty(work / "exports"));
}

TEST_F(StillExport, RefusedNamesAndFoldersAreReportedAndTheDialogStays) {
    Show(2);
    host.StorePicture(0, 352, 240, kPictureTime);
    const struct {
        const char* what;
        QString fileName;
        QString folder;  // empty: the export folder
    } cases[] = {
        {"a name with a slash", QStringLiteral("../outside.jpg"), QString()},
        {"an empty name", QString(), QString()},
        {"a folder that is missing", QStringLiteral("still.jpg"), QString::fromStdString(work / "missing")},
    };
    for (const auto& c : cases) {
        modal.boxes.clear();
        // Without an answer, browsing leaves the export folder in place.
        host.browseAnswer = c.folder.isEmpty() ? std::nullopt : std::optional<QString>(c.folder);
        bool ended = true;
        Run([&](CJpegExport& d) {
            d.OnBrowse();
            d.GetDlgItem(CJpegExport::IDC_FILENAME)->SetWindowText(c.fileName);
            d.OnSave();
            ended = d.HasEnded();
        });
        EXPECT_FALSE(ended) << c.what;
        ASSERT_EQ(modal.boxes.size(), 1u) << c.what;
        EXPECT_EQ(modal.boxes[0].text, "The export file cannot be created.") << c.what;
    }
    EXPECT_TRUE(std::filesystem::is_empty(work / "exports"));
    // From the exports folder, "../outside.jpg" would land here.
    EXPECT_FALSE(std::filesystem::exists(work / "outside.jpg"));
}

TEST_F(StillExport, BrowseChangesTheFolderTheStillGoesTo) {
    Show(2);
    host.StorePicture(0, 352, 240, kPictureTime);
    // Made beforehand, because saving into a missing folder is refused.
    std::filesystem::create_directories(work / "chosen");
    host.browseAnswer = QString::fromStdString(work / "chosen");
    Run([&](CJpegExport& d) {
        EXPECT_EQ(d.GetFolder(), QString::fromStdString(work / "exports"));
        d.OnBrowse();
        EXPECT_EQ(d.GetFolder(), QString::fromStdString(work / "chosen"));
        EXPECT_EQ(d.GetDlgItem(CJpegExport::IDC_FOLDER)->GetWindowText(), d.GetFolder());
        d.OnSave();
    });
    EXPECT_EQ(host.browseCaption, "Export");
    EXPECT_EQ(host.browsePrompt, "Save Path:");  // the label's key, as the language file gives it
    EXPECT_EQ(host.browseInitial, QString::fromStdString(work / "exports"));
    EXPECT_TRUE(std::filesystem::exists(work / "chosen/CH03_20231114_221320.jpg"));
}

TEST_F(StillExport, TheExportFolderIsMadeAndAFolderThatCannotBeMadeIsReported) {
    Show(2);
    Run([](CJpegExport&) {});
    EXPECT_TRUE(std::filesystem::is_directory(work / "exports"));
    EXPECT_TRUE(modal.boxes.empty());

    // A regular file in the middle of the path makes creating the folder fail whatever rights the
    // test runs with.
    testutil::WriteBytes(work / "a-file", std::string("x"));
    testutil::ScopedExportRoot blocked(work / "a-file/exports");
    Run([](CJpegExport&) {});
    ASSERT_EQ(modal.boxes.size(), 1u);
    EXPECT_EQ(modal.boxes[0].text, "The export folder cannot be created.");
}

TEST_F(StillExport, CancelWritesNothing) {
    Show(2);
    host.StorePicture(0, 352, 240, kPictureTime);
    // Goes through the dialog's command dispatch, as a click on the button would.
    EXPECT_EQ(Run([](CJpegExport& d) { d.SendMessage(ui::WM_COMMAND, CJpegExport::IDC_JPEG_CANCEL, 0); }),
              ui::IDCANCEL);
    EXPECT_TRUE(std::filesystem::is_empty(work / "exports"));
}

TEST_F(StillExport, Screenshot) {
    Show(2, 5, 0, "Front door");
    host.StorePicture(0, 704, 480, kPictureTime);
    Run([](CJpegExport& d) {
        d.ShowWindow(ui::SW_SHOW);
        testutil::SaveScreenshot(d.GetSafeHwnd(), "jpeg_export");
    });
    // The second shot shows the dialog opened with nothing in the pool.
    host.pool.ClearAll();
    Run([](CJpegExport& d) {
        d.ShowWindow(ui::SW_SHOW);
        testutil::SaveScreenshot(d.GetSafeHwnd(), "jpeg_export_no_picture");
    });
}

}  // namespace
