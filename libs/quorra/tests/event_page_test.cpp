// The Event page on first-design recorders' files: the sensor grid per
// model, what its cells write, the two Etc lists, the ATM/POS group, and
// the merging save that keeps what the Channel page saved before it.
#include "libs/quorra/quorra_channel.h"
#include "libs/quorra/quorra_event.h"
#include "libs/quorra/quorra_pages.h"
#include "libs/quorra/tests/page_test_helpers.h"
#include "libs/quorra/tests/quorra_run_fixture.h"

#include "testing/support/screenshot.h"

#include <functional>

namespace {

using namespace quorra;
using quorra_test::Differ;
using quorra_test::Entries;
using Bytes = std::vector<uint8_t>;

// Opens the Event page on patched copies of a recorder's files, reads the controls, works the grid
// as a user would, then closes and compares the written setup file byte by byte with the earlier
// one. Each test limits where bytes may differ, so a stray write elsewhere in the file fails it
// too. Offsets are this section start plus the page's own constants. The patch is already part of
// the earlier bytes, so a patched value that survives is not a difference.
constexpr size_t kEventAt = 8080;

size_t SensorAt(int i) { return kEventAt + kSensorRecordsAt + kSensorRecordSize * i; }

class EventPageTest : public quorra_test::QuorraPageFixture<CQuorraEvent, PAGE_EVENT> {
protected:
    void Open(const char* fixture, const Patch& patch = {}) { OpenPage(fixture, patch); }
    QStringList CellEntries(int column, int row) { return quorra_test::CellEntries(page->Grid(), column, row); }
    void ChooseCell(int column, int row, int index) {
        quorra_test::ChooseCell(*page, page->Grid(), column, row, index);
    }
};

TEST_F(EventPageTest, TheGridAndListsFollowTheRecorder) {
    struct Case {
        const char* fixture;
        int rows, columns, cameras;
        QStringList alarms, systemOut;
        bool atmPos;
    } cases[] = {
        {"first-design-8",
         8,
         5,
         9,
         {"None", "Alarm Out 01", "Alarm Out 02", "Alarm Out 03", "Alarm Out 04"},
         {"None", "01", "02"},
         false},
        {"first-design-16", 16, 5, 16, {}, {"None", "01", "02", "03", "04"}, true},
        {"first-design-compact", 4, 4, 4, {"ON", "OFF"}, {"OFF", "ON"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Open(c.fixture);
        EXPECT_EQ(page->SensorRows(), c.rows);
        EXPECT_EQ(page->Grid().RowCountGet(), c.rows);
        EXPECT_EQ(page->Grid().ColumnCountGet(), c.columns);
        EXPECT_EQ(page->Grid().GetCellText(0, c.rows - 1), QString::asprintf("    %02d", c.rows));
        const QStringList cameras = CellEntries(2, 0);
        // One entry stands ahead of the cameras, so an entry's position is the camera number
        // itself: 9 cameras give 10 entries, with Camera 09 at position 9.
        ASSERT_EQ(cameras.size(), 1 + c.cameras);
        EXPECT_EQ(cameras.back(), QString::asprintf("Camera %02d", c.cameras));
        EXPECT_EQ(CellEntries(1, 0), (QStringList{"N.C.", "N.O."}));
        if (!c.alarms.isEmpty()) {
            EXPECT_EQ(CellEntries(3, 0), c.alarms);
        }
        if (c.columns == 5) {
            const QStringList presets = CellEntries(4, 0);
            // One leading entry and the presets 0 to 127 make 129, so position n shows preset n -
            // 1, padded to at least two digits.
            ASSERT_EQ(presets.size(), 129);
            EXPECT_EQ(presets[1], "00");
            EXPECT_EQ(presets[100], "99");
            EXPECT_EQ(presets[101], "100");
            EXPECT_EQ(presets.back(), "127");
        }
        EXPECT_EQ(Entries(page->SystemOutList()), c.systemOut);
        EXPECT_EQ(Entries(page->ReleaseList()), (QStringList{"Manual", "Post"}));
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(page->AtmPosList(i).IsWindowVisible(), c.atmPos) << i;
            if (c.atmPos) {
                EXPECT_FALSE(page->AtmPosList(i).IsWindowEnabled()) << i;  // shown, never chosen
            }
            EXPECT_EQ(page->AtmPosList(i).GetCurSel(), -1) << i;
        }
        EXPECT_EQ(page->FormatButton().IsWindowVisible(), c.atmPos);
        if (c.atmPos) {
            EXPECT_EQ(Entries(page->AtmPosList(0)).back(), "115200");
            EXPECT_EQ(Entries(page->AtmPosList(5)).size(), 16);
            testutil::SaveScreenshot(CQuorraApp::Get().Frame()->GetSafeHwnd(), "quorra-event");
        }
        EXPECT_EQ(page->IsChanged(), 0);
        EXPECT_EQ(Differ(Close(), before), std::vector<size_t>{});
    }
}

TEST_F(EventPageTest, CellsShowAndWriteTheirFieldsAndKeepWhatTheyCannotShow) {
    Open("first-design-8", [](Bytes& f) {
        // Sensor 0: contact 1, alarm 2, camera 9, preset 0 5; sensor 1: values past every list.
        const size_t s0 = SensorAt(0), s1 = SensorAt(1);
        // Byte 0 is the contact, byte 1 the alarm, bytes 4 to 7 the camera with its low byte last,
        // bytes 8 and 9 the preset position, high byte first: position 5 reads 04. Bytes 2 and 3
        // belong to no column; 0xEE makes a write to them show.
        const uint8_t first[10] = {1, 2, 0xEE, 0xEE, 0, 0, 0, 9, 0x00, 0x05};
        // Contact 7, alarm 9 and camera 10 lie past lists of 2, 5 and 10 entries. The preset is
        // 0x0105 = 261, past 129 entries; its low byte alone would be 5 and pass as preset 04.
        const uint8_t second[10] = {7, 9, 0, 0, 0, 0, 0, 10, 0x01, 0x05};
        std::copy(first, first + 10, f.begin() + static_cast<long>(s0));
        std::copy(second, second + 10, f.begin() + static_cast<long>(s1));
    });
    CExtGridList& grid = page->Grid();
    EXPECT_EQ(grid.GetComboCurSel(1, 0), 1);
    EXPECT_EQ(grid.GetComboCurSel(2, 0), 9);
    EXPECT_EQ(grid.GetComboCurSel(3, 0), 2);
    EXPECT_EQ(grid.GetCellText(4, 0), "04");
    for (int column = 1; column <= 4; ++column) EXPECT_EQ(grid.GetComboCurSel(column, 1), GRID_COMBO_NONE) << column;

    ChooseCell(1, 2, 1);
    ChooseCell(2, 2, 7);
    ChooseCell(3, 2, 4);
    ChooseCell(4, 2, 128);
    EXPECT_EQ(page->IsChanged(), 1);
    const Bytes after = Close();
    const size_t s2 = SensorAt(2);
    // Position 128, which is preset 127, is stored as 0x0080: the file takes the list position,
    // not the preset's number.
    EXPECT_EQ(Bytes(after.begin() + static_cast<long>(s2), after.begin() + static_cast<long>(s2 + 10)),
              (Bytes{1, 4, 0, 0, 0, 0, 0, 7, 0x00, 0x80}));
    // This covers rows 0 and 1 as well: the 0xEE bytes and the values no list could show must
    // outlast the save of row 2.
    for (size_t i : Differ(after, before)) EXPECT_TRUE(i >= s2 && i < s2 + 10) << i;
}

TEST_F(EventPageTest, TheCompactModelsAlarmColumnIsOnOrOffAndItsPresetIsNeverWritten) {
    Open("first-design-compact", [](Bytes& f) {
        f[SensorAt(0) + kSensorAlarmAt] = 3;  // any value but 0 is "ON"
        f[SensorAt(0) + kSensorPresetAt + 1] = 0x07;
    });
    EXPECT_EQ(page->Grid().GetCellText(3, 0), "ON");
    EXPECT_EQ(page->Grid().GetCellText(3, 1), "OFF");
    EXPECT_EQ(page->Grid().GridCellGet(4, 0), nullptr);
    // ON stands first in this list, so position 0 writes 1 and position 1 writes 0.
    ChooseCell(3, 1, 0);
    // The grid's message still arrives for column 4 although no cell exists there; the stored
    // preset 7 of sensor 0 has to stay.
    ChooseCell(4, 0, 3);  // no such column here
    ChooseCell(2, 1, 4);
    const Bytes after = Close();
    EXPECT_EQ(after[SensorAt(1) + kSensorAlarmAt], 1);
    EXPECT_EQ(after[SensorAt(1) + kSensorCameraAt], 4);  // the PC's order on the compact model
    // Sensor 0 is absent here: its alarm 3 already reads ON and is not tidied to 1.
    EXPECT_EQ(Differ(after, before),
              (std::vector<size_t>{SensorAt(1) + kSensorAlarmAt, SensorAt(1) + kSensorCameraAt}));

    Open("first-design-compact", [](Bytes& f) { f[SensorAt(0) + kSensorAlarmAt] = 3; });
    ChooseCell(3, 0, 1);
    EXPECT_EQ(Close()[SensorAt(0) + kSensorAlarmAt], 0);
}

TEST_F(EventPageTest, AnEtcChangeAloneIsAChange) {
    Open("first-design-8");
    EXPECT_EQ(page->ReleaseList().GetCurSel(), 0);
    page->ReleaseList().ChooseItem(1);
    EXPECT_EQ(page->IsChanged(), 1);
    Bytes after = Close();
    EXPECT_EQ(Bytes(after.begin() + static_cast<long>(kEventAt + kAlarmReleaseAt),
                    after.begin() + static_cast<long>(kEventAt + kAlarmReleaseAt + 4)),
              (Bytes{0, 0, 0, 1}));
    EXPECT_EQ(Differ(after, before), (std::vector<size_t>{kEventAt + kAlarmReleaseAt + 3}));

    // Stored positions past the lists show nothing and stay.
    Open("first-design-16", [](Bytes& f) {
        f[kEventAt + kAlarmReleaseAt + 3] = 5;
        // This is the top bit of the four-byte number. Taken as signed the number is negative, so
        // a position needs a lower bound as well as an upper one.
        f[kEventAt + kSystemAlarmOutAt] = 0x80;
    });
    EXPECT_EQ(page->ReleaseList().GetCurSel(), -1);
    EXPECT_EQ(page->SystemOutList().GetCurSel(), -1);
    EXPECT_EQ(page->IsChanged(), 0);
    page->SystemOutList().ChooseItem(4);
    after = Close();
    // The whole number is rewritten: byte 0 goes from 0x80 to 0 and byte 3 from 0 to 4. The
    // release value 5, whose list was not touched, stays.
    EXPECT_EQ(Differ(after, before),
              (std::vector<size_t>{kEventAt + kSystemAlarmOutAt, kEventAt + kSystemAlarmOutAt + 3}));
    EXPECT_EQ(after[kEventAt + kSystemAlarmOutAt + 3], 4);
}

TEST_F(EventPageTest, SavingKeepsWhatTheChannelPageChangedInTheSection) {
    Open("first-design-16");
    auto* channel = dynamic_cast<CQuorraChannel*>(CQuorraApp::Get().Frame()->Page(PAGE_CHANNEL));
    ASSERT_NE(channel, nullptr);
    // Both pages edit the same section, and the Channel page is saved first. The Event page must
    // put its changes onto the section as it then stands; writing back a copy from opening would
    // undo the slider and the motion area.
    channel->SensitivitySlider().DragTo(1);
    channel->MotionArea().SelectAll();
    ChooseCell(1, 3, 0);
    const Bytes after = Close();
    EXPECT_EQ(after[kEventAt + kMotionRecordsAt], 1);
    EXPECT_EQ(after[SensorAt(3)], 0);
    size_t motionCells = 0;
    for (size_t i : Differ(after, before)) {
        if (i >= kEventAt + kMotionAreasAt && i < kEventAt + kMotionAreasAt + kMotionAreasSize) ++motionCells;
        else EXPECT_TRUE(i == kEventAt + kMotionRecordsAt || i == SensorAt(3)) << i;
    }
    EXPECT_EQ(motionCells, 720u - 124u);  // every cell but the 124 the fixture marks for camera 0
}

}  // namespace
