/*
 * Edits a private copy of the frame-rate block in a grid with one row per camera. The constructor
 * copies the block, OnInitDialog builds the texts and then the rows from it, and each grid edit
 * comes back through WindowProc to OnCellChanged, which writes the choice straight into the
 * camera's record. OK and Cancel only post a message to the owner; neither closes the window nor
 * undoes edits in the copy. The frame rate needs care, since the record holds a position in the
 * full list of seven while the cell shows a position in a shortened one.
 */
#include "libs/quorra/setup_frame_rate_dlg.h"

#include "libs/quorra/page_helpers.h"
#include "libs/quorra/quorra_app.h"

#include <algorithm>
#include <cstring>

namespace quorra {

namespace {

constexpr size_t kContinuousRecordsAt = 20;
constexpr size_t kContinuousRecordSize = 12;
constexpr size_t kEventRecordsAt = kContinuousRecordsAt + kSectionCameras * kContinuousRecordSize;  // 212
constexpr size_t kEventRecordSize = 8;
// 212 + 3 * 16 * 8 = 596: the three event modes' records fill the block exactly to its end.
static_assert(kEventRecordsAt + 3 * kSectionCameras * kEventRecordSize == kFrameRateBlockSize);

// Fields of a record.
constexpr size_t kResolutionAt = 0;
constexpr size_t kQualityAt = 1;
constexpr size_t kRateAt = 2;
constexpr size_t kPreAlarmAt = 4;
constexpr size_t kPostAlarmAt = 6;

constexpr const char16_t* kTitleKeys[FRAMERATE_MODES] = {
    u"ID_CAMERA_FRAMERATE_RECORDING", u"ID_CAMERA_FRAMERATE_SENSOR_RECORDING", u"ID_CAMERA_FRAMERATE_MOTION_RECORDING",
    u"ID_CAMERA_FRAMERATE_ATMPOS_RECORDING"};
constexpr const char16_t* kCamera = u"SETUP_CAMERA";
constexpr const char16_t* kContents = u"SETUP_CONTENTS";

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 426;
constexpr win::RECT kGridRect{10, 10, kClientWidth - 10, 378};

}  // namespace

// Out-of-range arguments are pulled to the nearest mode or camera, so the result is always the
// start of a record inside the block. Mode 2, camera 3 gives 212 + 128 * 1 + 8 * 3 = 364.
size_t FrameRateRecordAt(int mode, int camera) {
    const size_t c = static_cast<size_t>(std::clamp(camera, 0, kSectionCameras - 1));
    if (mode <= FRAMERATE_CONTINUOUS) return kContinuousRecordsAt + kContinuousRecordSize * c;
    const size_t m = static_cast<size_t>(std::min<int>(mode, FRAMERATE_ATMPOS) - 1);
    return kEventRecordsAt + kSectionCameras * kEventRecordSize * m + kEventRecordSize * c;
}

// The result is an index into m_rates: resolution 1 starts at 15 (12.5 for PAL) and resolution 2
// at 7.5 (6 for PAL).
int FirstFrameRateOf(int resolution) {
    switch (resolution) {
    case 1: return 2;
    case 2: return 3;
    default: return 0;
    }
}

// The mode is clamped because it later indexes kTitleKeys. A null `block` leaves the copy all
// zeros; otherwise 596 bytes must be readable there.
CSetupFrameRateDlg::CSetupFrameRateDlg(CQuorraApp& app, int mode, const uint8_t* block, int videoSystem,
                                       win::HWND owner)
    : ui::CDialog(IDD),
      m_app(app),
      m_nMode(std::clamp(mode, 0, FRAMERATE_MODES - 1)),
      m_nVideoSystem(videoSystem),
      m_hOwner(owner) {
    if (block) std::memcpy(m_block.data(), block, m_block.size());
    SetInitialSize(kClientWidth, kClientHeight);
    SetResizable(TRUE);
}

// Destroys the window while the member controls still exist; members go only after this body has
// run.
CSetupFrameRateDlg::~CSetupFrameRateDlg() { DestroyWindow(); }

win::BOOL CSetupFrameRateDlg::Open() {
    if (!Create(IDD, nullptr)) return FALSE;
    win::RECT made;
    GetWindowRect(&made);
    MoveWindow(made.left + 320, made.top + 100, ui::RectWidth(made), ui::RectHeight(made));
    ShowWindow(ui::SW_SHOW);
    return TRUE;
}

void CSetupFrameRateDlg::FillTexts() {
    // Used as the row index of both tables below, so every nonzero video system selects the PAL
    // row.
    const bool pal = m_nVideoSystem != 0;
    const char* const resolutions[2][3] = {{"352*240", "704*240", "704*480"}, {"352*288", "704*288", "704*576"}};
    const char* const rates[2][kFrameRates] = {{"30", "20", "15", "7.5", "5", "3", "1"},
                                               {"25", "20", "12.5", "6", "5", "3", "1"}};
    for (int i = 0; i < 3; ++i) m_resolutions[i] = resolutions[pal][i];
    for (int i = 0; i < kFrameRates; ++i) m_rates[i] = rates[pal][i];
    // The stored quality byte is the position in this list, which does not run from worst to best:
    // 3 is the lowest and 4 is low. Sorting it would change the meaning of stored values.
    const char16_t* const qualities[5] = {u"ID_CONTENTS_QUALITY_NORMAL", u"ID_CONTENTS_QUALITY_HIGH",
                                          u"ID_CONTENTS_QUALITY_BEST", u"ID_CONTENTS_QUALITY_LOWEST",
                                          u"ID_CONTENTS_QUALITY_LOW"};
    for (int i = 0; i < 5; ++i) m_qualities[i] = LangText(m_app, kContents, qualities[i]);
    const QString sec = LangText(m_app, kContents, u"ID_CONTENTS_SEC");
    const QString min = LangText(m_app, kContents, u"ID_CONTENTS_MIN");
    m_preAlarms[0] = LangText(m_app, kContents, u"ID_CONTENTS_OFF");
    const int preSeconds[7] = {5, 10, 20, 30, 40, 50, 60};
    // Position 0 is "off", so the times move up by one: a stored 3 shows 20 seconds.
    for (int i = 0; i < 7; ++i) m_preAlarms[i + 1] = QString("%1 %2").arg(preSeconds[i]).arg(sec);
    const int postSeconds[5] = {10, 20, 30, 40, 50};
    const int postMinutes[5] = {1, 2, 3, 5, 10};
    // Positions 0 to 4 are seconds and 5 to 9 minutes, so a stored 7 shows 3 minutes. Unlike the
    // pre-alarm there is no "off" entry.
    for (int i = 0; i < 5; ++i) {
        m_postAlarms[i] = QString("%1 %2").arg(postSeconds[i]).arg(sec);
        m_postAlarms[i + 5] = QString("%1 %2").arg(postMinutes[i]).arg(min);
    }
}

ui::BOOL CSetupFrameRateDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    const win::DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_grid.Create(ui::WS_VISIBLE, kGridRect, this, IDC_GRID);
    m_grid.SetNotifyOwner(this);
    m_ok.Create(LangText(m_app, kCamera, u"ID_CAMERA_FRAMERATE_OK"), child | ui::BS_DEFPUSHBUTTON,
                win::RECT{kClientWidth - 210, 388, kClientWidth - 110, 414}, this, ui::IDOK);
    m_cancel.Create(LangText(m_app, kCamera, u"ID_CAMERA_FRAMERATE_CANCEL"), child | ui::BS_PUSHBUTTON,
                    win::RECT{kClientWidth - 100, 388, kClientWidth - 10, 414}, this, ui::IDCANCEL);
    AddAnchor(IDC_GRID, ui::TOP_LEFT, ui::BOTTOM_RIGHT);
    AddAnchor(ui::IDOK, ui::BOTTOM_RIGHT);
    AddAnchor(ui::IDCANCEL, ui::BOTTOM_RIGHT);
    SetWindowText(LangText(m_app, kCamera, kTitleKeys[m_nMode]));

    m_grid.InitListStyle(20, 12, FALSE, 18);
    const bool continuous = m_nMode == FRAMERATE_CONTINUOUS;
    const char16_t* const keys[6] = {u"ID_CAMERA_FRAMERATE_CH",       u"ID_CAMERA_FRAMERATE_RESOLUTION",
                                     u"ID_CAMERA_FRAMERATE_QUALITY",  u"ID_CAMERA_FRAMERATE_FRAMERATE",
                                     u"ID_CAMERA_FRAMERATE_PREALARM", u"ID_CAMERA_FRAMERATE_POSTALARM"};
    // The columns are given bare c_str() pointers, so the titles are kept in a member, and all are
    // filled in before the first pointer is taken.
    for (int i = 0; i < 6; ++i) m_columnTitles[i] = LangText(m_app, kCamera, keys[i]).toStdU16String();
    // The quality column takes the width the others leave: 30 + 80 + 90 = 200, plus 110 + 120 for
    // the alarm columns, makes 430.
    const int quality = m_grid.ClientWidth() - (continuous ? 430 : 200);
    const tagGridColumn columns[6] = {{m_columnTitles[0].c_str(), 30, 0},      {m_columnTitles[1].c_str(), 80, 0},
                                      {m_columnTitles[2].c_str(), quality, 0}, {m_columnTitles[3].c_str(), 90, 0},
                                      {m_columnTitles[4].c_str(), 110, 0},     {m_columnTitles[5].c_str(), 120, 0}};
    m_grid.AddColumn(columns, continuous ? 6 : 4);

    // Must run before AddRows, which hands the grid pointers into the text arrays filled here.
    FillTexts();
    AddRows();
    return TRUE;
}

void CSetupFrameRateDlg::AddRows() {
    // The block has records for 16 cameras only. A larger index would be clamped to the last
    // record, and several rows would then edit the same one.
    const int cameras = std::clamp(m_app.CameraCount(), 0, kSectionCameras);
    m_grid.SetRowCount(cameras);
    for (int c = 0; c < cameras; ++c) {
        const uint8_t* record = Record(c);
        m_grid.SetCellTextEx(QString::asprintf(" %02d", c + 1), COLUMN_CHANNEL, c, TRUE, FALSE);
        m_grid.SetComboCell(m_resolutions.data(), COLUMN_RESOLUTION, c, 3, record[kResolutionAt], FALSE);
        m_grid.SetComboCell(m_qualities.data(), COLUMN_QUALITY, c, 5, record[kQualityAt], FALSE);
        // The cell lists only the tail of m_rates, so the stored position is shifted down by the
        // same amount. With resolution 1 a stored 4 selects entry 2 of 15, 7.5, 5, 3, 1, which is
        // 5 in both lists.
        const int first = FirstFrameRateOf(record[kResolutionAt]);
        m_grid.SetComboCell(m_rates.data() + first, COLUMN_FRAMERATE, c, kFrameRates - first,
                            LoadFile16(record + kRateAt) - first, FALSE);
        if (m_nMode != FRAMERATE_CONTINUOUS) continue;
        m_grid.SetComboCell(m_preAlarms.data(), COLUMN_PREALARM, c, 8, record[kPreAlarmAt], FALSE);
        m_grid.SetComboCell(m_postAlarms.data(), COLUMN_POSTALARM, c, 10, LoadFile16(record + kPostAlarmAt), FALSE);
    }
    m_grid.OnSwDoRedraw();
}

void CSetupFrameRateDlg::OnCellChanged(int column, int row) {
    // Row and column arrive as plain message parameters, so the row is checked before it picks a
    // record.
    if (row < 0 || row >= std::min(m_app.CameraCount(), kSectionCameras)) return;
    const int choice = m_grid.GetComboCurSel(column, row);
    if (choice == GRID_COMBO_NONE) return;
    uint8_t* record = Record(row);
    const auto value = static_cast<uint8_t>(choice);
    switch (column) {
    // The resolution decides which rates are offered, so the rate cell has to be rebuilt with it.
    // A rate the new resolution still offers is kept; a faster one is replaced by the first it
    // offers. Going to resolution 2, a stored 1 becomes 3 and shows entry 0, while a stored 5
    // stays and shows entry 2.
    case COLUMN_RESOLUTION: {
        record[kResolutionAt] = value;
        const int first = FirstFrameRateOf(choice);
        const int rate = LoadFile16(record + kRateAt);
        int shown = rate - first;
        if (rate < first) {
            StoreFile16(record + kRateAt, static_cast<uint16_t>(first));
            shown = 0;
        }
        m_grid.ResetComboCell(m_rates.data() + first, COLUMN_FRAMERATE, row, kFrameRates - first, shown);
        m_grid.OnSwDoRedraw();
        break;
    }
    case COLUMN_QUALITY: record[kQualityAt] = value; break;
    case COLUMN_FRAMERATE:
        // Turns the position in the shortened list back into one of the seven: choice 1 at
        // resolution 1 stores 3.
        StoreFile16(record + kRateAt, static_cast<uint16_t>(choice + FirstFrameRateOf(record[kResolutionAt])));
        break;
    case COLUMN_PREALARM:
        // In the 8-byte event records this offset falls in the carried bytes, which must stay as
        // they were. The same holds for the post-alarm below.
        if (m_nMode == FRAMERATE_CONTINUOUS) record[kPreAlarmAt] = value;
        break;
    case COLUMN_POSTALARM:
        if (m_nMode == FRAMERATE_CONTINUOUS) StoreFile16(record + kPostAlarmAt, static_cast<uint16_t>(choice));
        break;
    default: break;
    }
}

// Posted rather than sent, so this handler returns before the owner acts on the message and
// destroys the dialog.
void CSetupFrameRateDlg::OnOK() { win::PostMessage(m_hOwner, WM_CHANNEL_FRAMERATE_CLOSED, 1, 0); }

void CSetupFrameRateDlg::OnCancel() { win::PostMessage(m_hOwner, WM_CHANNEL_FRAMERATE_CLOSED, 0, 0); }

ui::LRESULT CSetupFrameRateDlg::WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg == WM_GRIDLIST_EDITED) {
        OnCellChanged(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace quorra
