// The viewer's picture display: placement, drawing with labels, the
// information panel, the shown time texts and the shown picture record.
#include "viewer_fixture.h"

#include "testing/support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace tavelo;
using viewertest::DisplayFixture;
using viewertest::Pump;

// The tests feed the display picture data and file details and look at three results: the pixels
// of the video area, the fields of the information panel, and the time texts and record kept for
// the shown picture. A fresh fixture provides the host dialog and its area. Details are given
// before a picture is painted, since labels and time are drawn over it. Most times start from this
// one instant, so only zone and date format change the text.
constexpr uint32_t k2014 = 1388534400;  // 2014-01-01 00:00:00 UTC

// A top-down BGR picture of one colour.
std::vector<uint8_t> Picture(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
    // Rows are packed with no padding. That fits bitmap rows, which end on four bytes, because the
    // widths used give 1056, 2112 and 7800 bytes; a width such as 353 would need padding.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) pixels[i] = b, pixels[i + 1] = g, pixels[i + 2] = r;
    return pixels;
}

// Minutes are positive to the east, so 540 is GMT+9:00 and -300 is GMT -5:00. The other words stay
// zero.
tagTimeZoneWords ZoneOf(int minutesEast) {
    tagTimeZoneWords zone{};
    zone.utcOffsetMinutes = minutesEast;
    return zone;
}

TEST(ViewerDisplay, PlacesPicturesByVideoSize) {
    DisplayFixture f;
    // The expected places below are worked out from 720 x 560, so another area size ends the test
    // here.
    ASSERT_EQ(f.host.area.AreaWidth(), 720);
    ASSERT_EQ(f.host.area.AreaHeight(), 560);
    struct Case {
        int pw, ph, mode;
        int x, y, w, h;
    };
    // A picture that fits is centred: 704 x 240 becomes 480 high, giving (720 - 704) / 2 = 8 and
    // (560 - 480) / 2 = 40. 352 x 240 is not doubled and lands at 184, 160. One that does not fit
    // gets the same rectangle as full mode, two pixels less than the area each way.
    const Case cases[] = {
        {704, 240, VIDEO_SIZE_ORIGINAL, 8, 40, 704, 480},  // half-height lines doubled
        {704, 240, VIDEO_SIZE_FULL, 0, 0, 718, 558},       {352, 240, VIDEO_SIZE_ORIGINAL, 184, 160, 352, 240},
        {720, 288, VIDEO_SIZE_ORIGINAL, 0, 0, 718, 558},  // 576 lines: too high, and 720 too wide
        {640, 480, VIDEO_SIZE_ORIGINAL, 40, 40, 640, 480}, {1920, 1080, VIDEO_SIZE_ORIGINAL, 0, 0, 718, 558},
        {2600, 2000, VIDEO_SIZE_ORIGINAL, 0, 0, 718, 558},
    };
    for (const Case& c : cases) {
        f.display.SetVideoSizeMode(c.mode);
        int x, y, w, h;
        f.display.CalcPictureRect(c.pw, c.ph, &x, &y, &w, &h);
        EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{c.x, c.y, c.w, c.h}))
            << c.pw << " x " << c.ph << " mode " << c.mode;
    }
}

TEST(ViewerDisplay, DrawsTopDownAndBottomUpRowsTheRightWayUp) {
    DisplayFixture f;
    // Stills carry no labels or time, which could cover the pixels checked below.
    f.display.SetFileKind(VIEWER_FILE_STILL);
    // 352 x 240: the first 120 rows red, the others blue.
    std::vector<uint8_t> pixels = Picture(352, 240, 255, 0, 0);
    // Turns the upper half from blue to red; the bytes run blue, green, red.
    for (size_t i = 0; i < size_t(352) * 120 * 3; i += 3) pixels[i] = 0, pixels[i + 2] = 255;
    // A negative height marks rows stored from the top down, as in bitmap headers.
    f.display.PaintPicture(pixels.data(), 352, -240);
    QImage shot = f.Area();
    // The picture covers y = 160 to 399 of the area, so 170 is in its upper half and 390 in its
    // lower.
    EXPECT_EQ(shot.pixel(360, 170) & 0xFFFFFF, 0xFF0000u) << "first row on top";
    EXPECT_EQ(shot.pixel(360, 390) & 0xFFFFFF, 0x0000FFu);
    // The same bytes with a positive height are read from the bottom up, so the colours change
    // places.
    f.display.PaintPicture(pixels.data(), 352, 240);
    shot = f.Area();
    EXPECT_EQ(shot.pixel(360, 170) & 0xFFFFFF, 0x0000FFu) << "bottom-up: first row at the bottom";
    EXPECT_EQ(shot.pixel(360, 390) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(f.display.PictureHeader().biHeight, 240);
    EXPECT_EQ(f.display.PictureHeader().biBitCount, 24);
}

// Counts near-white pixels of a region (the labels are drawn in white).
int WhitePixels(const QImage& image, const QRect& region) {
    // The limit of 200 lies well above the grey of 90 used for the picture, so only the lettering
    // counts. The edges are included, since QRect's right and bottom are its last pixels.
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (qGray(image.pixel(x, y)) > 200) ++n;
    return n;
}

TEST(ViewerDisplay, LabelsAndTimeOnVideoButNotOnStills) {
    // The time text depends on the PC's zone, so it is fixed for the test and declared before the
    // display.
    testutil::ScopedTz tz("UTC");
    DisplayFixture f;
    f.display.SetLabels(1, "FRONT DOOR", "BANK 7");
    f.display.SetRecorderTime(false);
    f.display.ShowExpInfo(k2014, 0, 0, 1);
    const std::vector<uint8_t> grey = Picture(704, 240, 90, 90, 90);
    // Strips just inside the corners of the picture, which is placed at 8, 40 with 704 x 480 as
    // worked out above.
    const QRect topLeft(8 + 10, 40 + 10, 80, 14), topRight(8 + 704 - 80, 40 + 10, 70, 14),
        bottomRight(8 + 400, 40 + 480 - 20, 290, 14);

    // Labels and time are already set here, so their absence is due to the file kind alone.
    f.display.SetFileKind(VIEWER_FILE_STILL);
    f.display.PaintPicture(grey.data(), 704, -240);
    QImage shot = f.Area();
    EXPECT_EQ(WhitePixels(shot, topLeft) + WhitePixels(shot, topRight) + WhitePixels(shot, bottomRight), 0);

    f.display.SetFileKind(VIEWER_FILE_EXP);
    f.display.PaintPicture(grey.data(), 704, -240);
    shot = f.Area();
    // A lower bound and not an exact count, as the number of lit pixels depends on the font.
    EXPECT_GT(WhitePixels(shot, topLeft), 20) << "first label";
    EXPECT_GT(WhitePixels(shot, topRight), 20) << "second label";
    EXPECT_GT(WhitePixels(shot, bottomRight), 40) << "time with zone";
    EXPECT_EQ(f.display.ShownTime().withZone, " 01/01/2014 00:00:00 (GMT 0:00)");
}

TEST(ViewerDisplay, RefusesPicturesOfNoSizeOrTooLarge) {
    DisplayFixture f;
    f.display.SetFileKind(VIEWER_FILE_STILL);
    const std::vector<uint8_t> white = Picture(352, 240, 255, 255, 255);
    // An accepted picture comes first, so a refused one must leave it standing and not clear the
    // area.
    f.display.PaintPicture(white.data(), 352, -240);
    const QImage before = f.Area();
    // Black against the white already shown: if this one were drawn, the comparison would fail.
    const std::vector<uint8_t> big = Picture(2600, 2000, 0, 0, 0);
    f.display.PaintPicture(big.data(), 2600, -2000);
    f.display.PaintPicture(white.data(), 0, -240);
    f.display.PaintPicture(white.data(), 352, 0);
    f.display.PaintPicture(nullptr, 352, -240);
    EXPECT_EQ(f.Area(), before);
}

TEST(ViewerDisplay, ZoneOfThePcInEachDateFormat) {
    struct Case {
        const char* tz;
        int format;
        const char* expected;
    };
    // Format 0 puts the month first, 1 the day and 2 the year. Etc/GMT+5 lies west of Greenwich,
    // as the signs of those zone names are reversed, so midnight becomes 19:00 on the day before.
    // Zones to the east have no blank after GMT; the others do.
    const Case cases[] = {
        {"Asia/Tokyo", 0, " 01/01/2014 09:00:00 (GMT+9:00)"},
        {"UTC", 0, " 01/01/2014 00:00:00 (GMT 0:00)"},
        {"Etc/GMT+5", 0, " 12/31/2013 19:00:00 (GMT -5:00)"},
        {"America/St_Johns", 1, " 31/12/2013 20:30:00 (GMT -3:30)"},
        {"Asia/Kolkata", 2, " 2014/01/01 05:30:00 (GMT+5:30)"},
    };
    for (const Case& c : cases) {
        // Set before the fixture and outliving it, so the display works in this zone from
        // beginning to end.
        testutil::ScopedTz tz(c.tz);
        DisplayFixture f;
        f.display.SetRecorderTime(false);
        f.display.SetDateFormat(c.format);
        f.display.ShowExpInfo(k2014, 0, 0, 1);
        EXPECT_EQ(f.display.ShownTime().withZone.toStdString(), c.expected) << c.tz;
    }
}

TEST(ViewerDisplay, RecorderZoneWhenDvrTimeIsChecked) {
    testutil::ScopedTz tz("UTC");
    DisplayFixture f;
    // Nine hours from the PC's UTC, so the text tells which of the two zones was used.
    const tagTimeZoneWords zone = ZoneOf(9 * 60);
    f.display.SetRecorderZone(&zone);
    f.display.SetRecorderTime(true);
    f.display.SetDateFormat(2);
    f.display.ShowExpInfo(k2014, 0, 0, 1);
    EXPECT_EQ(f.display.ShownTime().withZone, " 2014/01/01 09:00:00 (GMT+9:00)");
    EXPECT_EQ(f.display.ShownTime().withoutZone, " 2014/01/01 09:00:00");

    // The option changed while paused: the same picture in the PC's zone.
    f.display.SetRecorderTime(false);
    // Changing the option alone leaves the text as it was; this call works the kept time out
    // again, without a new picture.
    f.display.ConvertShownTime(true);
    EXPECT_EQ(f.display.ShownTime().withZone, " 2014/01/01 00:00:00 (GMT 0:00)");
    // The date format changed: the shown time written again.
    f.display.SetDateFormat(1);
    // Changes only how the time is written. The argument says whether the zone is added, and with
    // false even the `withZone` text ends after the seconds.
    f.display.ReformatShownTime(true);
    EXPECT_EQ(f.display.ShownTime().withZone, " 01/01/2014 00:00:00 (GMT 0:00)");
    f.display.ReformatShownTime(false);
    EXPECT_EQ(f.display.ShownTime().withZone, " 01/01/2014 00:00:00");
}

TEST(ViewerDisplay, AviTimesHaveNoZone) {
    testutil::ScopedTz tz("Asia/Tokyo");
    DisplayFixture f;
    f.display.SetRecorderTime(false);
    // The channel counts from 0, so 2 is shown as camera 3. Mode 3 reads Motion, and the last
    // value gives PAL.
    f.display.ShowAviInfo(AviPictureInfo{k2014, 2, 3, 1});
    Pump();
    // Nine hours ahead of UTC, so the PC's zone is applied although it is not named.
    EXPECT_EQ(f.display.ShownTime().withZone, " 01/01/2014 09:00:00");
    EXPECT_EQ(f.host.GetDlgItemText(IDC_VIDEO_FORMAT), " PAL");
    EXPECT_EQ(f.host.GetDlgItemText(IDC_CAMERA_NUMBER), " 3");
    EXPECT_EQ(f.host.GetDlgItemText(IDC_RECORDING_MODE), " Motion");
    const tagJpegInfo record = f.display.ShownRecord();
    EXPECT_EQ(record.byVideoStandard, 1) << "the flags byte";
    EXPECT_EQ(record.dwChannel, 2u);
    EXPECT_EQ(record.dwMode, 3u);
}

TEST(ViewerDisplay, InformationPanelAndShownRecord) {
    testutil::ScopedTz tz("UTC");
    DisplayFixture f;
    f.display.SetFileName("clip.exp");
    // Standard 1 is PAL, camera 4 is shown as 5 because it counts from 0, and mode 9 has no name.
    f.display.ShowExpInfo(k2014, 1, 4, 9);
    Pump();
    EXPECT_EQ(f.host.GetDlgItemText(IDC_FILE_NAME), " clip.exp");
    EXPECT_EQ(f.host.GetDlgItemText(IDC_CAMERA_NUMBER), " 5");
    EXPECT_EQ(f.host.GetDlgItemText(IDC_VIDEO_FORMAT), " PAL");
    EXPECT_EQ(f.host.GetDlgItemText(IDC_RECORDING_MODE), " Unknown") << "mode 9";
    EXPECT_EQ(f.display.RecordingModeText(), " Unknown");
    // The record keeps the raw numbers and not the panel's wording: channel 4, and mode 9 although
    // the panel says Unknown.
    const tagJpegInfo record = f.display.ShownRecord();
    EXPECT_EQ(record.dwTime, k2014);
    EXPECT_EQ(record.byVideoStandard, 1);
    EXPECT_EQ(record.dwChannel, 4u);
    EXPECT_EQ(record.dwMode, 9u);

    // Hiding goes before the check of the standard: 7 leaves the field empty here, and reads as an
    // unknown type once hiding is off.
    f.display.SetStandardHidden(true);
    f.display.ShowExpInfo(k2014, 7, 4, 1);
    Pump();
    EXPECT_EQ(f.host.GetDlgItemText(IDC_VIDEO_FORMAT), "") << "standard not shown";
    EXPECT_EQ(f.display.ShownRecord().byStandardHidden, 1);
    f.display.SetStandardHidden(false);
    f.display.ShowExpInfo(k2014, 7, 4, 1);
    Pump();
    EXPECT_EQ(f.host.GetDlgItemText(IDC_VIDEO_FORMAT), " Unknown Type");

    // Clears what belongs to the picture; the file name stays.
    f.display.ClearInfoPanel();
    Pump();
    EXPECT_EQ(f.host.GetDlgItemText(IDC_FILE_NAME), " clip.exp");
    EXPECT_EQ(f.host.GetDlgItemText(IDC_CAMERA_NUMBER), "");
}

TEST(ViewerDisplay, CameraNumbersOfIpChannels) {
    struct Case {
        int ipFlag, ipNumber;
        uint32_t version, firstIp, camera;
        const char* expected;
        int ip;  // the IP camera the field names
    };
    // In version 3 the IP number is camera - firstIp + 1, so 17 with the first at 16 is IP 2,
    // while camera 3 stays below it and is shown as 4. In version 2 the same 17 is plain camera
    // 18.
    const Case cases[] = {
        {0, 0, 2, 0, 3, " 4", 0},    {1, 2, 2, 0, 3, " IP 2", 2},    // the file names its IP channel
        {1, 3, 2, 0, 3, " 4", 0},                                    // only 1 and 2 are IP channel numbers
        {0, 0, 3, 16, 3, " 4", 0},   {0, 0, 3, 16, 17, " IP 2", 2},  // at or above the first IP camera
        {0, 0, 2, 16, 17, " 18", 0},                                 // older versions do not number IP cameras
    };
    for (const Case& c : cases) {
        // A new display for each case, so no IP channel or title setting carries over.
        DisplayFixture f;
        f.display.SetIpChannel(c.ipFlag, c.ipNumber);
        f.display.SetCameraTitles({}, c.version, c.firstIp);
        f.display.ShowExpInfo(k2014, 0, c.camera, 1);
        Pump();
        EXPECT_EQ(f.host.GetDlgItemText(IDC_CAMERA_NUMBER).toStdString(), c.expected) << c.camera << " v" << c.version;
        EXPECT_EQ(f.display.ShownIpNumber(), c.ip) << c.camera << " v" << c.version;
    }
}

TEST(ViewerDisplay, AStillsRecordFillsThePanel) {
    testutil::ScopedTz tz("UTC");
    tagJpegInfo plain{};
    plain.dwTime = k2014;
    plain.dwChannel = 2;
    plain.dwMode = 2;
    plain.byVideoStandard = 1;
    // The records build on one another: this copies `plain`, and the next copies this one with
    // just the flag taken away, so the flag alone explains the different time.
    tagJpegInfo recorder = plain;  // taken in the recorder's zone, 9 hours east
    recorder.byTimeZone = 1;
    recorder.byFlags = 1;
    StoreTimeZoneWords(ZoneOf(9 * 60), recorder.zone);
    tagJpegInfo zoneUnused = recorder;  // the zone without the recorder-time flag
    zoneUnused.byFlags = 0;
    tagJpegInfo ipCamera = plain;
    // The zone bytes can hold an IP channel instead: a tag and then the number. The length is
    // given because the text contains zero bytes, where a string copy would stop.
    std::memcpy(ipCamera.zone, "IPCH\x02\0\0\0", 8);
    tagJpegInfo ipThree = plain;
    // Only 1 and 2 count as IP channels, so this still falls back to the ordinary camera number.
    std::memcpy(ipThree.zone, "IPCH\x03\0\0\0", 8);
    tagJpegInfo hidden = plain;
    hidden.byStandardHidden = 1;
    hidden.dwMode = 9;
    tagJpegInfo unknown = plain;
    unknown.byVideoStandard = 7;
    // Camera and mode of a still have no leading blank, unlike the same fields filled from a
    // video; the IP name and the standard do have one.
    const struct {
        const char* name;
        tagJpegInfo info;
        const char* camera;
        const char* format;
        const char* mode;
        const char* time;
        int ip;
    } cases[] = {
        {"plain", plain, "3", " PAL", "Sensor", " 01/01/2014 00:00:00 (GMT 0:00)", 0},
        {"recorder's zone", recorder, "3", " PAL", "Sensor", " 01/01/2014 09:00:00 (GMT+9:00)", 0},
        {"zone not applied", zoneUnused, "3", " PAL", "Sensor", " 01/01/2014 00:00:00 (GMT 0:00)", 0},
        {"IP camera 2", ipCamera, " IP 2", " PAL", "Sensor", " 01/01/2014 00:00:00 (GMT 0:00)", 2},
        {"IP camera 3", ipThree, "3", " PAL", "Sensor", " 01/01/2014 00:00:00 (GMT 0:00)", 0},
        {"standard hidden", hidden, "3", "", "Unknown", " 01/01/2014 00:00:00 (GMT 0:00)", 0},
        {"unknown standard", unknown, "3", " Unknown Type", "Sensor", " 01/01/2014 00:00:00 (GMT 0:00)", 0},
    };
    for (const auto& c : cases) {
        DisplayFixture f;
        f.display.SetFileName("still.jpg");
        f.display.ShowStillInfo(c.info);
        Pump();
        EXPECT_EQ(f.host.GetDlgItemText(IDC_CAMERA_NUMBER).toStdString(), c.camera) << c.name;
        EXPECT_EQ(f.host.GetDlgItemText(IDC_VIDEO_FORMAT).toStdString(), c.format) << c.name;
        EXPECT_EQ(f.host.GetDlgItemText(IDC_RECORDING_MODE).toStdString(), c.mode) << c.name;
        EXPECT_EQ(f.host.GetDlgItemText(IDC_FILE_NAME).toStdString(), " still.jpg") << c.name;
        EXPECT_EQ(f.display.ShownTime().withZone.toStdString(), c.time) << c.name;
        EXPECT_EQ(f.display.ShownIpNumber(), c.ip) << c.name;
    }
}

TEST(ViewerDisplay, FileInfoGivesLabelsChannelAndZone) {
    DisplayFixture f;
    ExpFileInfo info;
    // This tag selects the two bank texts as labels and sets the label flag.
    info.infoTag = "BANK";
    info.bankText1 = "LOBBY";
    info.bankText2 = "B2";
    f.display.SetFileInfo(info);
    EXPECT_EQ(f.display.Labels().nFlag, 1);
    EXPECT_EQ(f.display.Labels().first, "LOBBY");
    EXPECT_EQ(f.display.Labels().second, "B2");

    // Takes the bank labels away, so the second file's label can not be one left from the first.
    f.display.ClearFileInfo();
    EXPECT_EQ(f.display.Labels().nFlag, 0);
    ExpFileInfo v5;
    v5.dwVersion = 5;
    // A version 5 file brings its second label in a field of its own, without the bank tag.
    v5.secondText = "SITE 12";
    v5.timeZone = ZoneOf(-300);
    f.display.SetFileInfo(v5);
    EXPECT_EQ(f.display.Labels().second, "SITE 12");
    // The file's zone is only used with recorder time on; five hours west puts midnight at 19:00
    // the day before.
    f.display.SetRecorderTime(true);
    f.display.ShowExpInfo(k2014, 0, 0, 1);
    EXPECT_EQ(f.display.ShownTime().withZone, " 12/31/2013 19:00:00 (GMT -5:00)");
}

TEST(ViewerDisplay, BackgroundOnlyFromBitmapFiles) {
    DisplayFixture f;
    // Named like a bitmap but holding plain text, so it has to be refused by its contents.
    testutil::WriteBytes(f.folder / "text.bmp", "not a bitmap at all");
    EXPECT_FALSE(f.display.LoadBackground(f.folder / "text.bmp"));
    EXPECT_FALSE(f.display.HasBackground());
    // Drawing without a background is allowed and must fill the area with black.
    f.display.DrawBackground();
    EXPECT_EQ(f.Area().pixel(100, 100) & 0xFFFFFF, 0u) << "black without a background";

    ASSERT_TRUE(f.display.LoadBackground(ZR_SOURCE_DIR "/data/res/displayback.bmp"));
    f.display.DrawBackground();
    // The area keeps its size, and the point that was black before must now show the bitmap.
    const QImage shot = f.Area();
    EXPECT_EQ(shot.size(), QSize(720, 560));
    EXPECT_NE(shot.pixel(100, 100) & 0xFFFFFF, 0u);
}

}  // namespace
