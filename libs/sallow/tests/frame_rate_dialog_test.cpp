// The frame-rate dialog over a setup block: the page of each kind, what each
// camera's row offers within the budget, how choices change the private
// copy, and what OK and Cancel leave in the block.
#include "libs/sallow/setup_dlg_frame_rate.h"

#include "imports/cadwen/lang_manager.h"
#include "testing/setup_host/qd_block_fixture.h"
#include "testing/setup_host/working_folder.h"
#include "testing/support/screenshot.h"
#include "testing/support/temp_folder.h"

#include <QTableWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace sallow;
using P = CSetupFrameRatePage;

std::vector<uint8_t> BytesOf(const QD_SETUP_DATA& b) {
    const auto* p = reinterpret_cast<const uint8_t*>(&b);
    return std::vector<uint8_t>(p, p + sizeof b);
}

class FrameRateDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(setup_host::PrepareWorkingFolder(work.path()));
        CLangManager::init(1033, 0);
    }
    // The built block `name` as model `model`, changed by `edit`.
    void MakeBlock(const char* name, uint32_t model, const std::function<void(QD_SETUP_DATA&)>& edit = {}) {
        block = setup_host::MakeQdBlock(name, nullptr);
        ASSERT_TRUE(block);
        block->header.modelCode = model;
        if (edit) edit(*block);
        before = BytesOf(*block);
    }
    // The dialog of `kind` opened on the block as a page of the frame opens it.
    CSetupDlgFrameRate& Open(int kind) {
        dialog = std::make_unique<CSetupDlgFrameRate>(kind, nullptr);
        auto* bytes = reinterpret_cast<uint8_t*>(block.get());
        dialog->SetData(bytes + offsetof(QD_SETUP_DATA, channelCount));
        dialog->SetAux(bytes + offsetof(QD_SETUP_DATA, recordFpsBudget));
        dialog->SetBlock(block.get());
        EXPECT_TRUE(dialog->CreateModalWindow());
        return *dialog;
    }
    CExtGridList& Grid() { return dialog->Page().Grid(); }
    // As the user choosing entry `index` of a cell's list.
    void Choose(int column, int row, int index) {
        Grid().SetComboCurSel(column, row, index);
        dialog->Page().SendMessage(WM_GRIDLIST_CELL_CHANGED, static_cast<win::WPARAM>(column), row);
    }
    std::vector<QString> Entries(int column, int row) {
        std::vector<QString> texts;
        if (auto* cell = dynamic_cast<CDvrGridCellComboBox*>(Grid().GridCellGet(column, row)))
            for (int i = 0; i < cell->GetCount(); ++i) texts.push_back(cell->GetEntry(i));
        return texts;
    }
    QString Shown(int column, int row) {
        const int chosen = Grid().GetComboCurSel(column, row);
        return chosen < 0 ? QString("(none)") : Entries(column, row).at(static_cast<size_t>(chosen));
    }
    const CRecordRateRules& Rules() { return dynamic_cast<CSetupFrameRatePageRecord&>(dialog->Page()).Rules(); }
    const CAMERA_SETUP& Copy(int camera) { return Rules().Cameras()[static_cast<size_t>(camera)]; }
    void Press(win::UINT id) { dynamic_cast<ui::CButton*>(dialog->GetDlgItem(static_cast<int>(id)))->Click(); }
    static std::vector<QString> Rates(int from, int to) {
        std::vector<QString> texts;
        for (int v = from; v <= to; ++v) texts.push_back(v ? QString::number(v) : QString("None"));
        return texts;
    }

    testutil::WorkingFolder work;
    std::unique_ptr<QD_SETUP_DATA> block;
    std::vector<uint8_t> before;
    std::unique_ptr<CSetupDlgFrameRate> dialog;
};

// Every camera at CIF with the given event and normal rates.
void Cameras(QD_SETUP_DATA& b, std::vector<uint32_t> eventRates, uint32_t normal = 0) {
    for (size_t c = 0; c < 16; ++c) {
        b.cameras[c].resolution = 1;
        b.cameras[c].eventFps = c < eventRates.size() ? eventRates[c] : 0;
        b.cameras[c].recordFps = std::min(normal, b.cameras[c].eventFps);
    }
}

TEST_F(FrameRateDialogTest, EachKindHasItsTitleAndPage) {
    struct Case {
        int kind;
        const char* title;
        bool stream, eventMode;
        int columns;
    } cases[] = {
        {0, "Network Streaming", true, false, 4},
        {1, "Normal Recording Configruation", false, false, 4},
        {2, "Motion Recording Configuration", false, true, 6},
        {3, "Sensor Recording Configuration", false, true, 6},
        {4, "Text Recording Configuration", false, true, 6},
        {5, "Instant/Panic Recording Configuration", false, false, 4},
        {6, "Camera Recording Configuration", false, false, 4},
        {9, "", false, false, 4},
    };
    MakeBlock("qd-8", 12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CSetupDlgFrameRate& dlg = Open(c.kind);
        EXPECT_EQ(dlg.GetWindowText(), c.title);
        EXPECT_EQ(dlg.GetDlgItem(ui::IDOK)->GetWindowText(), "OK");
        EXPECT_EQ(dlg.GetDlgItem(ui::IDCANCEL)->GetWindowText(), "Cancel");
        EXPECT_EQ(dynamic_cast<CSetupFrameRatePageStream*>(&dlg.Page()) != nullptr, c.stream);
        if (!c.stream) {
            EXPECT_EQ(dynamic_cast<CSetupFrameRatePageRecord&>(dlg.Page()).EventMode(), c.eventMode);
        }
        ASSERT_EQ(Grid().ColumnCountGet(), c.columns);
        EXPECT_EQ(Grid().RowCountGet(), 8);
        EXPECT_EQ(Grid().GetCellText(0, 7), " 8");
        QTableWidget* table = Grid().GetTable();
        EXPECT_EQ(table->columnWidth(0), 50);
        // The columns fill the grid (but for the thirds' remainder) without
        // a horizontal scroll bar.
        int widths = 0;
        for (int column = 0; column < c.columns; ++column) widths += table->columnWidth(column);
        EXPECT_LE(widths, Grid().ClientWidth(8));
        EXPECT_GT(widths, Grid().ClientWidth(8) - 3);
        if (c.columns == 6) {
            EXPECT_EQ(Entries(P::COLUMN_PREALARM, 0), std::vector<QString>{"N/A"});
            EXPECT_EQ(table->columnWidth(P::COLUMN_POSTALARM), 130);
        }
        if (c.stream) {
            EXPECT_EQ(Grid().GetCellText(P::COLUMN_RESOLUTION, 0), "352*240");
        } else {
            EXPECT_EQ(Entries(P::COLUMN_RESOLUTION, 0),
                      (std::vector<QString>{"CIF(352x240)", "HALF-D1(704x240)", "D1(704x480)"}));
        }
        EXPECT_EQ(Entries(P::COLUMN_QUALITY, 0), (std::vector<QString>{"Lowest", "Low", "Normal", "High", "Best"}));
        EXPECT_EQ(Shown(P::COLUMN_QUALITY, 0), c.stream ? "Normal" : "High");
    }
    testutil::SaveScreenshot(Open(FRAMERATE_MOTION).GetSafeHwnd(), "sallow-frame-rate");
}

TEST_F(FrameRateDialogTest, ARowOffersTheRatesTheBudgetLeaves) {
    // Model 11, budget 120, the other cameras' event rates summing to 100.
    MakeBlock("qd-16", 11, [](QD_SETUP_DATA& b) {
        b.recordFpsBudget = 120;
        Cameras(b, {0, 25, 25, 25, 25});
    });
    Open(FRAMERATE_MOTION);
    EXPECT_EQ(Entries(P::COLUMN_FRAMERATE, 0), Rates(0, 20));
    EXPECT_EQ(Shown(P::COLUMN_FRAMERATE, 0), "None");
    EXPECT_EQ(Entries(P::COLUMN_FRAMERATE, 1), Rates(0, 30));  // its own 25 counted back: all
    // Raising camera 1 to 20 leaves the others only what they have.
    Choose(P::COLUMN_FRAMERATE, 0, 20);
    EXPECT_EQ(Copy(0).eventFps, 20u);
    EXPECT_EQ(Entries(P::COLUMN_FRAMERATE, 1), Rates(0, 25));
    EXPECT_EQ(Entries(P::COLUMN_FRAMERATE, 5), Rates(0, 0));
    // In normal mode the row offers no more than its event rate.
    Open(FRAMERATE_NORMAL);
    EXPECT_EQ(Entries(P::COLUMN_FRAMERATE, 0), Rates(0, 0));
    EXPECT_EQ(Entries(P::COLUMN_FRAMERATE, 1), Rates(0, 25));
}

TEST_F(FrameRateDialogTest, CostsCountHalfFramesAtTheirResolutionsFactor) {
    struct Case {
        uint32_t model, resolution, value;
        double cost;
    } cases[] = {
        {12, 3, 7, 30},  {11, 3, 7, 28}, {12, 1, 8, 8.5}, {12, 2, 12, 25},
        {12, 1, 10, 10}, {12, 7, 30, 0}, {12, 0, 5, 0},
    };
    for (const Case& c : cases) {
        CRecordRateRules rules;
        rules.Setup(c.model, true, 120, 16);
        EXPECT_EQ(rules.Cost(c.resolution, c.value) / 2.0, c.cost) << c.model << " " << c.resolution << " " << c.value;
    }
    for (auto [value, cost] : {std::pair{7u, 7.5}, {8u, 8.5}, {12u, 12.5}, {10u, 10.0}, {25u, 25.0}})
        EXPECT_EQ(CStreamRateRules::Cost(value) / 2.0, cost) << value;
}

TEST_F(FrameRateDialogTest, TheNormalRateFollowsTheEventRate) {
    MakeBlock("qd-8", 12, [](QD_SETUP_DATA& b) {
        Cameras(b, {15}, 10);
        b.recordFpsBudget = 480;
    });
    // Normal mode offers up to the event rate; "None" is only for a camera
    // that records no events, and otherwise alternates between 1 and the
    // event rate.
    Open(FRAMERATE_NORMAL);
    EXPECT_EQ(Entries(P::COLUMN_FRAMERATE, 0), (std::vector<QString>{"None", "1", "5", "7.5", "10", "15"}));
    EXPECT_EQ(Shown(P::COLUMN_FRAMERATE, 0), "10");
    Choose(P::COLUMN_FRAMERATE, 0, 0);
    EXPECT_EQ(Copy(0).recordFps, 1u);
    EXPECT_EQ(Shown(P::COLUMN_FRAMERATE, 0), "1");
    Choose(P::COLUMN_FRAMERATE, 0, 0);
    EXPECT_EQ(Copy(0).recordFps, 15u);
    Choose(P::COLUMN_FRAMERATE, 0, 3);
    EXPECT_EQ(Copy(0).recordFps, 7u);
    EXPECT_EQ(Shown(P::COLUMN_FRAMERATE, 1), "None");

    // Lowering the event rate brings the normal rate down with it.
    Open(FRAMERATE_SENSOR);
    EXPECT_EQ(Shown(P::COLUMN_FRAMERATE, 0), "15");
    Choose(P::COLUMN_FRAMERATE, 0, 2);
    EXPECT_EQ(Copy(0).eventFps, 5u);
    EXPECT_EQ(Copy(0).recordFps, 5u);
    Choose(P::COLUMN_FRAMERATE, 0, 6);
    EXPECT_EQ(Copy(0).eventFps, 30u);
    EXPECT_EQ(Copy(0).recordFps, 5u);
    // A camera without a normal rate gets the lowest one with its first event rate.
    Choose(P::COLUMN_FRAMERATE, 1, 4);
    EXPECT_EQ(Copy(1).eventFps, 10u);
    EXPECT_EQ(Copy(1).recordFps, 1u);
    Choose(P::COLUMN_FRAMERATE, 1, 0);
    EXPECT_EQ(Copy(1).eventFps, 0u);
    EXPECT_EQ(Copy(1).recordFps, 0u);
}

TEST_F(FrameRateDialogTest, AResolutionOnModelElevenSetsTheFirstFourCameras) {
    MakeBlock("qd-kv57", 11, [](QD_SETUP_DATA& b) {
        b.recordFpsBudget = 120;
        Cameras(b, {10, 10, 5, 5}, 5);
    });
    Open(FRAMERATE_NORMAL);
    Choose(P::COLUMN_RESOLUTION, 2, 2);  // D1
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(Copy(c).resolution, 3u);
        EXPECT_EQ(Copy(c).recordFps, 7u);
        EXPECT_EQ(Copy(c).eventFps, 7u);
        EXPECT_EQ(Shown(P::COLUMN_RESOLUTION, c), "D1(704x480)");
        EXPECT_EQ(Shown(P::COLUMN_FRAMERATE, c), "7");
    }
    // On another model only the row changes, its rates lowered to fit.
    MakeBlock("qd-8", 12, [](QD_SETUP_DATA& b) {
        b.recordFpsBudget = 60;
        Cameras(b, {15, 15, 15}, 15);
    });
    Open(FRAMERATE_MOTION);
    Choose(P::COLUMN_RESOLUTION, 1, 2);  // 15 at D1 would cost 60
    EXPECT_EQ(Copy(1).resolution, 3u);
    EXPECT_EQ(Copy(1).eventFps, 7u);  // 30 at most: 7.5 x 4
    EXPECT_EQ(Copy(1).recordFps, 7u);
    EXPECT_EQ(Copy(0).resolution, 1u);
    EXPECT_EQ(Copy(0).eventFps, 15u);
    EXPECT_EQ(Entries(P::COLUMN_FRAMERATE, 0).back(), "15");  // 60 - 30 - 15 left for it
}

TEST_F(FrameRateDialogTest, BadBlocksStayWithinTheirRecords) {
    MakeBlock("qd-16", 12, [](QD_SETUP_DATA& b) {
        b.channelCount = 40;
        b.recordFpsBudget = 0;
        Cameras(b, {30, 30}, 30);
        b.cameras[2].resolution = 7;  // no cost
        b.cameras[2].eventFps = 20;   // not a rate of the table
        b.cameras[2].quality = 9;
    });
    Open(FRAMERATE_SENSOR);
    EXPECT_EQ(Grid().RowCountGet(), 16);
    // Nothing fits a budget of 0 beside cameras 1 and 2: "None" alone, and
    // the stored rates stay.
    EXPECT_EQ(Entries(P::COLUMN_FRAMERATE, 0), Rates(0, 0));
    EXPECT_EQ(Shown(P::COLUMN_FRAMERATE, 0), "(none)");
    Choose(P::COLUMN_FRAMERATE, 0, 0);
    EXPECT_EQ(Copy(0).eventFps, 30u);
    EXPECT_EQ(Shown(P::COLUMN_FRAMERATE, 0), "(none)");
    EXPECT_EQ(Shown(P::COLUMN_RESOLUTION, 2), "(none)");
    EXPECT_EQ(Shown(P::COLUMN_QUALITY, 2), "(none)");
    EXPECT_EQ(Shown(P::COLUMN_FRAMERATE, 2), "(none)");
    Press(ui::IDOK);
    EXPECT_EQ(BytesOf(*block), before);
}

TEST_F(FrameRateDialogTest, OkWritesTheCopyAndCancelDropsIt) {
    for (int kind : {FRAMERATE_NORMAL, FRAMERATE_STREAM}) {
        SCOPED_TRACE(kind);
        for (win::UINT button : {ui::IDCANCEL, ui::IDOK}) {
            MakeBlock("qd-8", 12);
            Open(kind);
            Choose(P::COLUMN_QUALITY, 3, 0);
            Choose(P::COLUMN_FRAMERATE, 3, 2);
            Press(button);
            EXPECT_EQ(dialog->GetEndCode(), static_cast<int>(button));
            if (button == ui::IDCANCEL) {
                EXPECT_EQ(BytesOf(*block), before);
                continue;
            }
            const size_t from =
                kind == FRAMERATE_STREAM ? offsetof(QD_SETUP_DATA, streams[3]) : offsetof(QD_SETUP_DATA, cameras[3]);
            const size_t to = from + (kind == FRAMERATE_STREAM ? sizeof(STREAM_SETUP) : sizeof(CAMERA_SETUP));
            const std::vector<uint8_t> after = BytesOf(*block);
            for (size_t i = 0; i < after.size(); ++i)
                if (after[i] != before[i]) {
                    EXPECT_TRUE(i >= from && i < to) << i;
                }
            if (kind == FRAMERATE_STREAM) {
                EXPECT_EQ(block->streams[3].quality, 0);
                EXPECT_EQ(block->streams[3].fps, 5u);
            } else {
                EXPECT_EQ(block->cameras[3].quality, 0);
                EXPECT_EQ(block->cameras[3].recordFps, 5u);
                EXPECT_EQ(block->cameras[3].eventFps, 30u);
            }
        }
    }
}

TEST_F(FrameRateDialogTest, TheStreamPageCountsHalfFramesOnModelEleven) {
    MakeBlock("qd-kv57", 11, [](QD_SETUP_DATA& b) {
        b.streamFpsBudget = 30;
        for (int c = 0; c < 16; ++c) b.streams[c].fps = c < 3 ? 7 : 0;
        b.streams[1].videoStandard = 1;
    });
    Open(FRAMERATE_STREAM);
    // 3 x 7.5 of the others leave 7.5: "7" fits, "8" does not.
    EXPECT_EQ(Entries(P::COLUMN_FRAMERATE, 3), Rates(0, 7));
    EXPECT_EQ(Grid().GetCellText(P::COLUMN_RESOLUTION, 1), "352*288");
    EXPECT_EQ(Entries(P::COLUMN_FRAMERATE, 1), Rates(0, 15));  // its own 7.5 back: 15 left
    // A stored rate above what is offered shows the largest offered and is kept.
    MakeBlock("qd-kv57", 11, [](QD_SETUP_DATA& b) {
        b.streamFpsBudget = 20;
        for (int c = 0; c < 16; ++c) b.streams[c].fps = 0;
        b.streams[0].fps = 30;
    });
    Open(FRAMERATE_STREAM);
    EXPECT_EQ(Entries(P::COLUMN_FRAMERATE, 0), Rates(0, 20));
    EXPECT_EQ(Shown(P::COLUMN_FRAMERATE, 0), "20");
    Choose(P::COLUMN_FRAMERATE, 0, 10);
    EXPECT_EQ(dynamic_cast<CSetupFrameRatePageStream&>(dialog->Page()).Rules().Streams()[0].fps, 10u);
    EXPECT_EQ(Entries(P::COLUMN_FRAMERATE, 1), Rates(0, 10));
}

}  // namespace
