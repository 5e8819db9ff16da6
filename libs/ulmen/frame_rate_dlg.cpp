/*
 * Runs the popup grid that edits the frame rates and related settings of one kind on a private
 * copy of a setup block. The owner passes the block in before CreatePopup, because OnInitDialog
 * fills the rows from it once, after making the rules, the grid and the option texts. An edit
 * arrives through WindowProc at OnCellEdited, which lets the rules change m_block and refills the
 * rows they report. Finish aligns the block on OK and then reports the result to the owner. Stored
 * values are indices into the option lists, so the order of those lists is part of the data
 * format.
 */
#include "libs/ulmen/frame_rate_dlg.h"

#include "common/recorder_model/recorder_model.h"
#include "libs/ulmen/ulmen_app.h"
#include "libs/ulmen/ulmen_text.h"

#include "common/setup_pages/frame_rate_titles.h"

#include <algorithm>
#include <cstring>

namespace ulmen {

using namespace win;

namespace {

constexpr const char16_t* kCamera = u"SETUP_CAMERA";
constexpr const char16_t* kContents = u"SETUP_CONTENTS";

// By kind.
constexpr setup_pages::FrameRateTitle kTitles[] = {
    setup_pages::kTitleNetworkStream, setup_pages::kTitleNormal, setup_pages::kTitleSensor,
    setup_pages::kTitleMotion,        setup_pages::kTitleText,   setup_pages::kTitleInstantPanic,
    setup_pages::kTitleCamera,
};

// The position is the stored resolution value: 2 means 704*480 here and 704*576 in the PAL list,
// so both lists must keep the same order.
constexpr const char* kNtscResolutions[] = {"352*240", "704*240", "704*480"};
constexpr const char* kPalResolutions[] = {"352*288", "704*288", "704*576"};
// Ordered by stored value, not by quality: 0 is normal, 2 best, 3 lowest and 4 low. Sorting the
// list for display would change what existing blocks mean.
constexpr const char16_t* kQualityKeys[] = {u"ID_CONTENTS_QUALITY_NORMAL", u"ID_CONTENTS_QUALITY_HIGH",
                                            u"ID_CONTENTS_QUALITY_BEST", u"ID_CONTENTS_QUALITY_LOWEST",
                                            u"ID_CONTENTS_QUALITY_LOW"};
constexpr const char* kPostAlarmInitial[kPostAlarmEntries] = {
    "10 SEC", "20 SEC", "30 SEC", "40 SEC", "50 SEC", "1 MIN",  "2 MIN",  "3 MIN", "5 MIN",
    "10 MIN", "30 MIN", "1 HOUR", "2 HOUR", "3 HOUR", "4 HOUR", "5 HOUR", "6 HOUR"};
// Post-alarm entries by number and unit: 0 seconds, 1 minutes, 2 hours.
struct Amount {
    int number;
    int unit;
};
constexpr Amount kPostAlarmAmounts[kPostAlarmEntries] = {{10, 0}, {20, 0}, {30, 0}, {40, 0}, {50, 0}, {1, 1},
                                                         {2, 1},  {3, 1},  {5, 1},  {10, 1}, {30, 1}, {1, 2},
                                                         {2, 2},  {3, 2},  {4, 2},  {5, 2},  {6, 2}};
// These follow an "off" entry in the finished list, so stored value 0 is off, 1 is 5 seconds and 3
// is 20 seconds.
constexpr int kPreAlarmSeconds[] = {5, 10, 20, 30, 40, 50, 60};

// The default template; kind 0 on model types 7 and 9 has a small one.
constexpr int kWidth = 720, kHeight = 560;
constexpr RECT kGridRect{11, 20, 709, 510};
constexpr RECT kOkRect{545, 525, 620, 548};
constexpr RECT kCancelRect{629, 525, 704, 548};
constexpr int kSmallWidth = 372, kSmallHeight = 419;
constexpr RECT kSmallGridRect{11, 20, 356, 334};
constexpr RECT kSmallOkRect{197, 343, 272, 366};
constexpr RECT kSmallCancelRect{281, 343, 356, 366};

constexpr const char16_t* ColumnKey(FrameRateColumn column) {
    switch (column) {
    case FrameRateColumn::Channel: return u"ID_CAMERA_FRAMERATE_CH";
    case FrameRateColumn::Resolution: return u"ID_CAMERA_FRAMERATE_RESOLUTION";
    case FrameRateColumn::Quality: return u"ID_CAMERA_FRAMERATE_QUALITY";
    case FrameRateColumn::FrameRate: return u"ID_CAMERA_FRAMERATE_FRAMERATE";
    case FrameRateColumn::PreAlarm: return u"ID_CAMERA_FRAMERATE_PREALARM";
    case FrameRateColumn::PostAlarm: return u"ID_CAMERA_FRAMERATE_POSTALARM";
    case FrameRateColumn::Profile: return u"ID_CAMERA_PROFIlE";
    }
    return u"";
}

// Turns a stored index into a combo selection. The comparison is unsigned, so a corrupt or huge
// value also ends as no selection: with 7 entries, 6 stays 6 while 7 and 0xFFFFFFFF give
// GRID_COMBO_NONE.
int Choice(uint32_t value, int count) {
    return value < static_cast<uint32_t>(count) ? static_cast<int>(value) : GRID_COMBO_NONE;
}

}  // namespace

// Takes a snapshot that the rules keep by value, so a later change in the application's context
// doesn't reach a dialog that is already initialised.
FrameRateFacts FrameRateFactsOf(CUlmenApp& app, uint32_t modelType) {
    const CLibraryContext& ctx = app.Context();
    FrameRateFacts f;
    f.modelType = modelType;
    f.firmware = ctx.firmware_version;
    // Any word other than 1 gives the NTSC resolutions and rates.
    f.pal = ctx.video_word == 1;
    f.hostByteOrder = ctx.host_byte_order;
    f.analogChannels = ctx.local_channel_count;
    f.ipChannels = ctx.ip_channel_count;
    // extsetupinfo.dat: feature word A widens the streaming rates, feature
    // word B locks the recording resolutions.
    f.extendedStream = app.Store().ExtFlagA();
    f.resolutionLock = app.Store().ExtFlagB();
    f.ipEnabled = app.ip_enabled_channels;
    return f;
}

// A kind out of range is clamped, so 9 becomes the IP-camera kind, and m_nKind can index kTitles
// directly. m_block is sized from m_nKind, which therefore has to stay declared before it in the
// class. The block is all zeros until a Set call.
CSetupFrameRateDlgEx255::CSetupFrameRateDlgEx255(CUlmenApp& app, ui::CWnd* owner, int kind, uint32_t modelType)
    : CPopupDlg(IDD, owner),
      m_app(app),
      m_nKind(std::clamp(kind, int(FRAMERATE_KIND_STREAM), int(FRAMERATE_KIND_IP_CAMERA))),
      m_nModelType(modelType),
      m_block(m_nKind == FRAMERATE_KIND_STREAM ? kStreamConfigBlockSize : kRecConfigBlockSize) {
    SetInitialSize(kWidth, kHeight);
}

// The window goes while the grid, the buttons and this class's overrides still exist; the members
// are destroyed only after this body.
CSetupFrameRateDlgEx255::~CSetupFrameRateDlgEx255() { DestroyWindow(); }

// Does nothing for the streaming kind, whose 720-byte buffer can't hold the 10,640 bytes copied
// here. The four block accessors all check the kind in this way, and a call that doesn't fit it is
// ignored without a report. The caller must supply a whole block, since no length is passed.
void CSetupFrameRateDlgEx255::SetConfigBlock(const uint8_t* block) {
    if (m_nKind != FRAMERATE_KIND_STREAM) std::memcpy(m_block.data(), block, kRecConfigBlockSize);
}

void CSetupFrameRateDlgEx255::GetConfigBlock(uint8_t* block) const {
    if (m_nKind != FRAMERATE_KIND_STREAM) std::memcpy(block, m_block.data(), kRecConfigBlockSize);
}

void CSetupFrameRateDlgEx255::SetStreamBlock(const uint8_t* block) {
    if (m_nKind == FRAMERATE_KIND_STREAM) std::memcpy(m_block.data(), block, kStreamConfigBlockSize);
}

void CSetupFrameRateDlgEx255::GetStreamBlock(uint8_t* block) const {
    if (m_nKind == FRAMERATE_KIND_STREAM) std::memcpy(block, m_block.data(), kStreamConfigBlockSize);
}

// The size has to be set before the base class makes the window. The condition is the same as in
// OnInitDialog, which picks the matching control rectangles; change both together.
BOOL CSetupFrameRateDlgEx255::CreatePopup() {
    const bool small = m_nKind == FRAMERATE_KIND_STREAM && zr_model::Traits(m_nModelType).allIp;
    if (small) SetInitialSize(kSmallWidth, kSmallHeight);
    return CPopupDlg::CreatePopup();
}

// Builds the option lists in stored-index order. It reads the facts from m_rules, so the rules
// must exist first.
void CSetupFrameRateDlgEx255::FillTexts() {
    CUlmenApp& app = m_app;
    const FrameRateFacts& facts = m_rules->Facts();
    m_resolutions.clear();
    for (const char* text : facts.pal ? kPalResolutions : kNtscResolutions) m_resolutions.push_back(text);
    m_qualities.clear();
    for (const char16_t* key : kQualityKeys) m_qualities.push_back(LangText(app, kContents, key, u""));
    const QString sec = LangText(app, kContents, u"ID_CONTENTS_SEC", u"");
    const QString min = LangText(app, kContents, u"ID_CONTENTS_MIN", u"");
    const QString hour = LangText(app, kContents, u"ID_CONTENTS_HOUR", u"");
    m_preAlarms = {LangText(app, kContents, u"ID_CONTENTS_OFF", u"")};
    for (int seconds : kPreAlarmSeconds) m_preAlarms.push_back(QString("%1 %2").arg(seconds).arg(sec));
    m_postAlarms.clear();
    const QString units[] = {sec, min, hour};
    for (int i = 0; i < kPostAlarmEntries; ++i) {
        // The first ten entries are always built from the translated units; the last seven only
        // from firmware 3598. Entry 11 is {1, 2}, which gives 1 and the hour text, but on older
        // firmware it stays "1 HOUR". Those older texts can still be shown, because the kinds with
        // only alarm columns offer all 17 entries on any firmware.
        const bool rewritten = i < kPostAlarmShortEntries || facts.firmware >= 3598;
        m_postAlarms.push_back(
            rewritten ? QString("%1 %2").arg(kPostAlarmAmounts[i].number).arg(units[kPostAlarmAmounts[i].unit])
                      : QString(kPostAlarmInitial[i]));
    }
    m_profiles = {LangText(app, kCamera, u"ID_CAMERA_PROFIlE1", u"Profile1"),
                  LangText(app, kCamera, u"ID_CAMERA_PROFIlE2", u"Profile2")};
    const char* const* rates = FrameRateTexts(facts.pal);
    m_recordRates.assign(rates, rates + kFrameRateTexts);
    m_streamRates = m_recordRates;
}

// Returns a reference to a member list, so it stays valid only until FillTexts rebuilds that list.
const std::vector<QString>& CSetupFrameRateDlgEx255::ListTexts(FrameRateList list) const {
    switch (list) {
    case FrameRateList::Resolution: return m_resolutions;
    case FrameRateList::Quality: return m_qualities;
    case FrameRateList::RecordRate: return m_recordRates;
    case FrameRateList::StreamRate: return m_streamRates;
    case FrameRateList::PreAlarm: return m_preAlarms;
    case FrameRateList::PostAlarm: return m_postAlarms;
    case FrameRateList::Profile: return m_profiles;
    }
    return m_qualities;
}

BOOL CSetupFrameRateDlgEx255::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    // Comes before everything that asks for columns, rows or texts. OnCellEdited also takes a null
    // m_rules as a sign that the dialog isn't ready.
    m_rules = std::make_unique<CFrameRateRules>(m_nKind, FrameRateFactsOf(m_app, m_nModelType));
    const bool small = m_nKind == FRAMERATE_KIND_STREAM && zr_model::Traits(m_nModelType).allIp;
    const DWORD child = ui::WS_CHILD | ui::WS_VISIBLE;
    m_grid.Create(ui::WS_VISIBLE, small ? kSmallGridRect : kGridRect, this, IDC_GRID);
    m_grid.SetNotifyOwner(this);
    m_grid.InitListStyle(18, 12, TRUE, 20);
    m_ok.Create(LangText(m_app, kCamera, u"ID_CAMERA_FRAMERATE_OK", u""), child | ui::BS_DEFPUSHBUTTON,
                small ? kSmallOkRect : kOkRect, this, ui::IDOK);
    m_cancel.Create(LangText(m_app, kCamera, u"ID_CAMERA_FRAMERATE_CANCEL", u""), child | ui::BS_PUSHBUTTON,
                    small ? kSmallCancelRect : kCancelRect, this, ui::IDCANCEL);
    SetWindowText(LangText(m_app, kCamera, kTitles[m_nKind].key, kTitles[m_nKind].defaultText));

    RECT client{};
    m_grid.GetClientRect(&client);
    // The widths depend on the grid's client area, so the grid must have been created by now.
    m_columns = m_rules->Columns(ui::RectWidth(client));
    // The titles are all collected before any c_str() is taken in the next loop. Taking the
    // pointers while still appending would leave them dangling once the vector reallocates and
    // moves its strings.
    std::vector<std::u16string> titles;
    for (const FrameRateColumnSpec& c : m_columns)
        titles.push_back(LangText(m_app, kCamera, ColumnKey(c.column), u"").toStdU16String());
    std::vector<tagGridColumn> columns;
    for (size_t i = 0; i < m_columns.size(); ++i) columns.push_back({titles[i].c_str(), m_columns[i].width, 0});
    m_grid.AddColumn(columns.data(), static_cast<int>(columns.size()));

    // The rows come last, as FillRow needs the columns, the texts and the row count.
    FillTexts();
    m_grid.SetRowCount(static_cast<int>(m_rules->RowChannels().size()));
    for (size_t r = 0; r < m_rules->RowChannels().size(); ++r) FillRow(r, true);
    m_grid.OnSwDoRedraw();
    return TRUE;
}

// Column 0 is the label; the other cells are worked out afresh from m_block through the rules. The
// first fill creates the combo cells, later ones only reset their entries and selection.
void CSetupFrameRateDlgEx255::FillRow(size_t row, bool make) {
    const int r = static_cast<int>(row);
    m_grid.SetCellText(QString::fromStdString(m_rules->RowLabel(row)), 0, r, TRUE);
    for (size_t i = 1; i < m_columns.size(); ++i) {
        const int col = static_cast<int>(i);
        const FrameRateCell cell = m_rules->Cell(row, m_columns[i].column, m_block.data());
        const std::vector<QString>& texts = ListTexts(cell.list);
        // Limits the count to the texts at hand, so neither the grid nor the lookup below is given
        // an index past the end of the list.
        const int count = std::min<int>(cell.count, static_cast<int>(texts.size()));
        const int choice = Choice(cell.value, count);
        if (cell.textOnly) {
            // Relies on GRID_COMBO_NONE being negative: a stored value outside the list shows as
            // an empty cell.
            m_grid.SetCellText(choice >= 0 ? texts[choice] : QString(), col, r, TRUE);
        } else if (make) {
            m_grid.SetComboCell(texts.data(), col, r, count, choice, cell.readOnly ? TRUE : FALSE);
        } else {
            // Refilled in place: the cell keeps its read-only state.
            m_grid.ResetComboCell(texts.data(), col, r, count, choice);
        }
    }
}

// Ignores edits before initialisation, after closing, in the label column or outside the rows,
// since both numbers come straight from a message and index m_columns and the rules' rows.
void CSetupFrameRateDlgEx255::OnCellEdited(int column, int row) {
    if (!m_rules || HasClosed() || column <= 0 || column >= static_cast<int>(m_columns.size()) || row < 0 ||
        row >= static_cast<int>(m_rules->RowChannels().size()))
        return;
    const int choice = m_grid.GetComboCurSel(column, row);
    if (choice == GRID_COMBO_NONE) return;
    // One edit can change several rows, and a new resolution can shorten their frame-rate lists,
    // so each reported row is refilled and not just the edited cell.
    const std::vector<size_t> changed = m_rules->Edit(m_block.data(), static_cast<size_t>(row),
                                                      m_columns[column].column, static_cast<uint32_t>(choice));
    for (size_t r : changed) FillRow(r, false);
    m_grid.OnSwDoRedraw();
}

// Common end of OK and Cancel. The first call wins; a later one returns at once, so the owner
// isn't told twice.
void CSetupFrameRateDlgEx255::Finish(WPARAM ok) {
    if (HasClosed()) return;
    // Must run before the close message, so that the owner fetches the aligned block. Cancel
    // leaves the edits in m_block and relies on the owner not taking them.
    if (ok && m_rules) m_rules->AlignSections(m_block.data());
    // The dialog stays as it is until its owner deletes it.
    CPopupDlg::Close(m_nKind == FRAMERATE_KIND_STREAM ? WM_FRAMERATE_STREAM_CLOSED : WM_FRAMERATE_CLOSED, ok, false);
}

void CSetupFrameRateDlgEx255::OnOK() { Finish(1); }

void CSetupFrameRateDlgEx255::OnCancel() { Finish(0); }

LRESULT CSetupFrameRateDlgEx255::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The grid reports an edit with the column in wParam and the row in lParam.
    if (msg == WM_GRIDLIST_EDITED) {
        OnCellEdited(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    }
    return ui::CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace ulmen
