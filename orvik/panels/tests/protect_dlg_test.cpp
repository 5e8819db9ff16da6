// The protect dialog: the defaults, the acceptance rules of the two fields,
// the slider and the fields following each other, the range read on OK, and
// the preview.
#include "orvik/panels/protect_dlg.h"
#include "orvik/panels/tests/still_test_env.h"

using namespace orvik;

namespace {

// The time fields hold their value as a fraction of a day, so tests give minutes times this: 630 *
// kMinute is 10:30.
constexpr double kMinute = 60.0 / 86400.0;  // one minute in days
constexpr uint32_t kDay = 1709596800;       // 2024-03-05 00:00:00 UTC

// Each test drives the dialog from inside its modal loop through `Run`, then checks the range that
// was left in `start` and `end`.
class Protect : public testing::Test, protected stilltest::StillGround {
protected:
    // Runs the dialog for 2024-03-05; `drive` sees it open and may end it.
    int Run(const std::function<void(CProtectDlg&)>& drive) {
        CProtectDlg dialog(host, nullptr);
        dialog.SetDate(win::SYSTEMTIME{2024, 3, 2, 5, 0, 0, 0, 0});
        modal.onDialog = [&](ui::CDialog&) {
            drive(dialog);
            // This is the result when `drive` leaves the dialog open. If `drive` has already sent
            // OK, that ends the dialog first and DoModal returns IDOK, as the next test expects.
            return ui::IDCANCEL;
        };
        const int result = dialog.DoModal();
        // The range is read after the dialog has closed, since it is OK that sets it; after a
        // cancel both values are zero. Each run overwrites those of the run before.
        start = dialog.GetStartTime();
        end = dialog.GetEndTime();
        return result;
    }
    static void Ok(CProtectDlg& d) { d.SendMessage(ui::WM_COMMAND, CProtectDlg::IDC_PROTECT_OK, 0); }
    // Moving a marker from code does not reach the dialog by itself, so this sends the scroll
    // message a user's drag would cause.
    static void MoveSlider(CProtectDlg& d) { d.SendMessage(ui::WM_HSCROLL, 0, 0); }
    uint32_t start = 0, end = 0;
};

TEST_F(Protect, TheDefaultsProtectTheWholeDay) {
    EXPECT_EQ(Run([](CProtectDlg& d) {
                  EXPECT_EQ(d.GetSlider().GetSelStart(), 0);
                  EXPECT_EQ(d.GetSlider().GetSelEnd(), CProtectDlg::kLastMinute);
                  EXPECT_EQ(d.GetEndField().GetDuration(), 86340.0 / 86400.0);
                  Ok(d);
              }),
              ui::IDOK);
    EXPECT_EQ(start, kDay);
    // The end field shows 23:59, which is 86,340 seconds; OK adds 59 so that the last minute is
    // covered to its end.
    EXPECT_EQ(end, kDay + 86399);  // 23:59:59
}

TEST_F(Protect, StartEqualToEndProtectsThatMinute) {
    Run([](CProtectDlg& d) {
        ASSERT_TRUE(d.GetEndField().ChooseDuration(630 * kMinute));  // 10:30
        ASSERT_TRUE(d.GetStartField().ChooseDuration(630 * kMinute));
        EXPECT_EQ(d.GetStartSeconds(), 37800.0);
        EXPECT_EQ(d.GetEndSeconds(), 37800.0);
        // The slider keeps its start below its end.
        EXPECT_EQ(d.GetSlider().GetSelStart(), 629);
        EXPECT_EQ(d.GetSlider().GetSelEnd(), 630);
        Ok(d);
    });
    EXPECT_EQ(start, kDay + 37800);
    EXPECT_EQ(end, kDay + 37800 + 59);
}

// What each field takes, and what it is set back to.
TEST_F(Protect, FieldsRefuseAStartAfterTheEndAndAnEndBeforeTheStartOrAfter2359) {
    // The steps build on each other and their order matters: each begins with what the one before
    // left. An end of 12:00 is taken, so a start of 12:01 is refused and stays at 0, while 11:00
    // is taken and then rules out an end of 10:59.
    const struct {
        const char* what;
        bool startField;
        double minutes;
        double expectStart, expectEnd;  // seconds afterwards
    } steps[] = {
        {"end to 12:00", false, 720, 0, 43200},         {"start after the end", true, 721, 0, 43200},
        {"start to 11:00", true, 660, 39600, 43200},    {"end before the start", false, 659, 39600, 43200},
        {"end to 24:00", false, 1440, 39600, 43200},    {"end to 23:59", false, 1439, 39600, 86340},
        {"start to the end", true, 1439, 86340, 86340},
    };
    Run([&](CProtectDlg& d) {
        for (const auto& s : steps) {
            ui::CDurationWnd& field = s.startField ? d.GetStartField() : d.GetEndField();
            // The return value is left unchecked because the list mixes accepted and refused
            // values; what counts is the state afterwards.
            field.ChooseDuration(s.minutes * kMinute);
            EXPECT_EQ(d.GetStartSeconds(), s.expectStart) << s.what;
            EXPECT_EQ(d.GetEndSeconds(), s.expectEnd) << s.what;
            // A refused value is set back: the field shows what was kept.
            EXPECT_EQ(ui::DurationMinutes(field.GetDuration()), int((s.startField ? s.expectStart : s.expectEnd) / 60))
                << s.what;
            // The slider follows, its start kept below its end.
            EXPECT_EQ(d.GetSlider().GetSelEnd(), int(s.expectEnd / 60)) << s.what;
            // In the last step both fields are at minute 1439, so the slider's start is expected
            // at 1438.
            EXPECT_EQ(d.GetSlider().GetSelStart(), std::min(int(s.expectStart / 60), int(s.expectEnd / 60) - 1))
                << s.what;
        }
    });
}

TEST_F(Protect, SliderMovesChangeOnlyTheFieldWhoseMinuteDiffers) {
    Run([](CProtectDlg& d) {
        ASSERT_TRUE(d.GetStartField().ChooseDuration(60 * kMinute));  // 01:00
        // Kept to compare exactly: a field whose minute the slider did not change must not be
        // rewritten, not even with a rounded value.
        const double startBefore = d.GetStartField().GetDuration();
        // Only the end marker moves.
        d.GetSlider().SetSelEnd(120);
        MoveSlider(d);
        EXPECT_EQ(d.GetEndSeconds(), 7200.0);
        EXPECT_EQ(ui::DurationMinutes(d.GetEndField().GetDuration()), 120);
        EXPECT_EQ(d.GetStartField().GetDuration(), startBefore);
        // Now the start marker.
        d.GetSlider().SetSelStart(90);
        MoveSlider(d);
        EXPECT_EQ(d.GetStartSeconds(), 5400.0);
        EXPECT_EQ(ui::DurationMinutes(d.GetStartField().GetDuration()), 90);
        Ok(d);
    });
    EXPECT_EQ(start, kDay + 5400);
    EXPECT_EQ(end, kDay + 7200 + 59);
}

TEST_F(Protect, CancelAndTheCloseBoxGiveNoRange) {
    EXPECT_EQ(Run([](CProtectDlg& d) { d.SendMessage(ui::WM_COMMAND, CProtectDlg::IDC_PROTECT_CANCEL, 0); }),
              ui::IDCANCEL);
    EXPECT_EQ(Run([](CProtectDlg& d) { d.SendMessage(ui::WM_CLOSE, 0, 0); }), ui::IDCANCEL);
    // These are the values of the second run, the one ended by the close box.
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
}

// The value is rounded to whole seconds before the minute is taken. So 37799.6 becomes 37800 and
// reads 10:30, while 37799.4 becomes 37799 and reads 10:29. A full day wraps round to 00:00.
TEST_F(Protect, ReadsTheHourAndMinuteAsTheFieldsShowThem) {
    const struct {
        double seconds;
        int hour, minute;
    } cases[] = {
        {0, 0, 0}, {37800, 10, 30}, {37799.6, 10, 30}, {37799.4, 10, 29}, {86340, 23, 59}, {86400, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 makes an output that was not written fail the check, even where zero is
        // expected.
        int hour = -1, minute = -1;
        DurationHourMinute(c.seconds / 86400.0, &hour, &minute);
        EXPECT_EQ(hour, c.hour) << c.seconds;
        EXPECT_EQ(minute, c.minute) << c.seconds;
    }
    // Halves are rounded away from zero, on both sides of it.
    EXPECT_EQ(DurationDaysToSeconds(0.5 / 86400), 1.0);
    EXPECT_EQ(DurationDaysToSeconds(-0.5 / 86400), -1.0);
    EXPECT_EQ(DurationDaysToSeconds(630 * kMinute), 37800.0);
}

TEST_F(Protect, TakesTheSelectedTilesPictureAndCamera) {
    // Tile and camera have different numbers, 5 and 3, so a mix-up of the two would show.
    core.ShowCamera(0, 3, 5, false);
    host.StorePicture(5, 704, 480, kDay);
    Run([](CProtectDlg& d) {
        EXPECT_EQ(d.GetTile(), 5);
        EXPECT_EQ(d.GetCamera(), 3);
        EXPECT_TRUE(d.HasPicture());
        d.ShowWindow(ui::SW_SHOW);
        testutil::SaveScreenshot(d.GetSafeHwnd(), "protect_dialog");
    });
    // The tile stays selected and just the stored pictures go, so the second dialog has to open
    // without a preview.
    host.pool.ClearAll();
    Run([](CProtectDlg& d) {
        EXPECT_FALSE(d.HasPicture());
        d.ShowWindow(ui::SW_SHOW);
        testutil::SaveScreenshot(d.GetSafeHwnd(), "protect_dialog_no_picture");
    });
}

}  // namespace
