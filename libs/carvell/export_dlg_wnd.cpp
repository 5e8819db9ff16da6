/*
 * Runs the export dialog: it builds the controls, turns the form into job records for the export
 * thread and shows the thread's jobs as list rows. Adding reads the form once and queues one job
 * per ticked channel; picking a row loads that job back into the form, ready for an edit. Start
 * and cancel ask the thread first and then post the job to the host, and status messages arriving
 * in WindowProc bring the row and the buttons up to date. The form, the shown job and the password
 * are shared member state, and the controls must exist before InitControl fills them.
 */
#include "libs/carvell/export_dlg_wnd.h"

#include <sys/statvfs.h>

#include <QDir>
#include <bit>
#include <cstring>
#include <filesystem>

#include "imports/yarrik/common_api.h"
#include "libs/carvell/disc_destination.h"
#include "libs/carvell/export_dst.h"
#include "libs/carvell/export_folder_dialog.h"
#include "libs/carvell/export_names.h"
#include "libs/carvell/export_password.h"
#include "libs/carvell/export_thread.h"
#include "libs/carvell/export_times.h"
#include "libs/carvell/ext_save.h"
#include "libs/sorrel/im_control.h"
#include "platform/ui/modal_service.h"
#include "platform/win/clock.h"
#include "platform/win/secret_store.h"
#include "platform/win/win_paths.h"
#include "platform/win/win_time.h"

namespace carvell {

using namespace ui;

namespace {

constexpr int kDialogWidth = 640, kDialogHeight = 536;
constexpr int kRowHeight = 22;
constexpr int kLabelLeft = 20, kFieldLeft = 104;
constexpr int kChannelWidth = 42;
constexpr int kSpinWidth = 18, kTimeEditWidth = 30;
constexpr int kButtonWidth = 84, kButtonTop = 500, kButtonHeight = 26;
constexpr int kTimeColumnWidth = 130;
constexpr uint64_t kMebibyte = 1024 * 1024;
// Shares the mask with the format bits 0 to 2, so a mask of 9 offers the first format and lets the
// user choose audio.
constexpr uint32_t kAudioSelectable = 1u << 3;
constexpr int kFormatCount = 3;
const char* const kFormatNames[kFormatCount] = {"Native", "AVI ZR", "AVI"};

QString TwoDigits(int value) { return QString::asprintf("%02d", value); }

// Gives an empty cell, not a made-up date, when the seconds cannot be converted.
QString ListTime(uint32_t seconds) {
    win::SYSTEMTIME t{};
    if (!SecondsToFormTime(seconds, &t)) return QString();
    return QString::asprintf("%04d/%02d/%02d %02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
}

// The nearest folder of the path that exists (free space is asked there).
std::string ExistingAncestor(std::filesystem::path p) {
    std::error_code ec;
    while (!p.empty() && !std::filesystem::is_directory(p, ec)) {
        // The parent of the root is the root itself, so without this stop an unreadable root would
        // loop for ever. A relative path with no existing part shrinks to empty and is answered
        // with "/".
        if (p == p.parent_path()) break;
        p = p.parent_path();
    }
    return p.empty() ? std::string("/") : p.string();
}

// Cuts the text to capacity - 1 units and ends it with a zero. The capacity counts char16_t units,
// not bytes, and must be at least 1, or the subtraction wraps round.
void SetField(char16_t* field, size_t capacity, const std::u16string& text) {
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(field, text.data(), n * sizeof(char16_t));
    field[n] = 0;
}

}  // namespace

CExportDlgWnd::CExportDlgWnd(CExportThread* thread, CWnd* host, const std::u16string& languageFile)
    : CDialog(IDD, host),
      m_pThread(thread),
      m_pHost(host),
      m_pSave(std::make_unique<CEXTSave>()),
      m_strLanguageFile(languageFile) {
    // Paired with CloseFS in the destructor; EnforceCloseFile and DeleteExportFile work on this
    // same object in between.
    m_pSave->OpenFS();
    m_texts.m_strFileName = languageFile;
    SetInitialSize(kDialogWidth, kDialogHeight);
}

CExportDlgWnd::~CExportDlgWnd() {
    m_pSave->CloseFS();
    ClearPassword();
    // The shown job is a full copy of a record, password included, so it is wiped along with the
    // password of the form.
    win::WipeMemory(m_shownJob.password, sizeof m_shownJob.password);
}

// Every caption and message goes through here: the language file is asked by section and key, with
// the default text passed along for the lookup.
QString CExportDlgWnd::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) {
    return QString::fromStdU16String(m_texts.IniFileReadStringEx(section, key, defaultText));
}

int CExportDlgWnd::Message(const char16_t* key, const char16_t* defaultText) {
    return AfxMessageBox(Text(u"MESSAGE", key, defaultText));
}

QString CExportDlgWnd::DefaultFolder() const { return QString::fromStdString(win::ExportRootFolder()); }

// The order matters: InitControl fills controls that CreateControls has just made, and the thread
// can be given this window only once its handle exists.
win::BOOL CExportDlgWnd::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(Text(u"EXPORT", u"ID_EXPORT_EXPORT"));
    CreateControls();
    if (m_pThread) m_pThread->SetParent(m_hWnd);
    InitControl();
    return TRUE;
}

void CExportDlgWnd::CreateControls() {
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD tab = child | WS_TABSTOP;
    // Captions start 3 pixels below the row's top so that their text lines up with the field
    // beside them.
    auto label = [&](CStatic& s, const char16_t* key, int x, int y, int width, UINT id) {
        s.Create(Text(u"EXPORT", key), child, MakeRect(x, y + 3, x + width, y + kRowHeight), this, id);
    };
    m_settingGroup.Create(Text(u"EXPORT", u"ID_EXPORT_SETTING"), child | BS_GROUPBOX, MakeRect(8, 4, 632, 292), this,
                          IDC_SETTING_GROUP);
    label(m_serverLabel, u"ID_EXPORT_SERVER", kLabelLeft, 24, 80, IDC_SERVER_LABEL);
    m_server.Create(CBS_DROPDOWNLIST | tab, MakeRect(kFieldLeft, 24, 330, 24 + kRowHeight), this, IDC_SERVER);

    m_channelGroup.Create(Text(u"EXPORT", u"ID_EXPORT_CHANNEL"), child | BS_GROUPBOX, MakeRect(16, 52, 624, 114), this,
                          IDC_CHANNEL_GROUP);
    label(m_channelLabel, u"ID_EXPORT_CHANNEL", kLabelLeft + 4, 70, 76, IDC_CHANNEL_LABEL);
    for (int n = 0; n < kChannelBoxes; ++n) {
        // Twelve boxes to a row: n = 13 gives column 1 of row 1, so x = 104 + 42 = 146 and y = 66
        // + 22 = 88.
        const int x = kFieldLeft + (n % 12) * kChannelWidth, y = 66 + (n / 12) * 22;
        m_channels[n].Create(QString::number(n + 1), BS_AUTOCHECKBOX | tab, MakeRect(x, y, x + kChannelWidth, y + 20),
                             this, IDC_CHANNEL_FIRST + UINT(n));
    }
    label(m_audioLabel, u"ID_EXPORT_AUDIO", kLabelLeft, 122, 80, IDC_AUDIO_LABEL);
    m_audio.Create(CBS_DROPDOWNLIST | tab, MakeRect(kFieldLeft, 122, 220, 122 + kRowHeight), this, IDC_AUDIO);

    m_dateTimeGroup.Create(Text(u"EXPORT", u"ID_EXPORT_DATETIME"), child | BS_GROUPBOX, MakeRect(16, 150, 624, 210),
                           this, IDC_DATETIME_GROUP);
    // Ties the controls of one time row to their ids, so that the start and end rows share one
    // layout loop. The members are references: the loop creates the dialog's own controls, not
    // copies.
    struct TimeRow {
        CStatic& label;
        const char16_t* key;
        UINT labelId;
        CDateTimeCtrl& date;
        UINT dateId;
        CEdit& hour;
        UINT hourId;
        CSpinButtonCtrl& hourSpin;
        UINT hourSpinId;
        CEdit& minute;
        UINT minuteId;
        CSpinButtonCtrl& minuteSpin;
        UINT minuteSpinId;
        int left;
    } rows[] = {
        {m_startLabel, u"ID_EXPORT_START", IDC_START_LABEL, m_startDate, IDC_START_DATE, m_startHour, IDC_START_HOUR,
         m_startHourSpin, IDC_START_HOUR_SPIN, m_startMinute, IDC_START_MINUTE, m_startMinuteSpin,
         IDC_START_MINUTE_SPIN, 24},
        {m_endLabel, u"ID_EXPORT_END", IDC_END_LABEL, m_endDate, IDC_END_DATE, m_endHour, IDC_END_HOUR, m_endHourSpin,
         IDC_END_HOUR_SPIN, m_endMinute, IDC_END_MINUTE, m_endMinuteSpin, IDC_END_MINUTE_SPIN, 322},
    };
    for (TimeRow& r : rows) {
        const int y = 172;
        label(r.label, r.key, r.left, y, 50, r.labelId);
        int x = r.left + 52;
        r.date.Create(DTS_SHORTDATECENTURYFORMAT | tab, MakeRect(x, y, x + 110, y + kRowHeight), this, r.dateId);
        // The date field is 110 wide plus a gap of 6. For the start row, left = 24 puts the date
        // at 76, the hour at 192 and the minute at 192 + 30 + 18 + 6 = 246.
        x += 116;
        for (auto [edit, editId, spin, spinId] : {std::tuple{&r.hour, r.hourId, &r.hourSpin, r.hourSpinId},
                                                  std::tuple{&r.minute, r.minuteId, &r.minuteSpin, r.minuteSpinId}}) {
            edit->Create(tab | ES_NUMBER, MakeRect(x, y, x + kTimeEditWidth, y + kRowHeight), this, editId);
            edit->SetLimitText(2);
            // The spin is not tied to its edit here; OnDeltaposSpin changes the edit's text, and
            // SpinEdit knows which edit belongs to which spin.
            spin->Create(child | UDS_WRAP,
                         MakeRect(x + kTimeEditWidth, y, x + kTimeEditWidth + kSpinWidth, y + kRowHeight), this,
                         spinId);
            x += kTimeEditWidth + kSpinWidth + 6;
        }
    }
    label(m_pathLabel, u"ID_EXPORT_SAVE_PATH", kLabelLeft, 222, 80, IDC_PATH_LABEL);
    m_path.Create(tab | ES_AUTOHSCROLL, MakeRect(kFieldLeft, 222, 576, 222 + kRowHeight), this, IDC_PATH);
    m_pathButton.Create(QStringLiteral("..."), BS_PUSHBUTTON | tab, MakeRect(582, 222, 616, 222 + kRowHeight), this,
                        IDC_PATH_BUTTON);
    label(m_dataTypeLabel, u"ID_EXPORT_DATA_TYPE", kLabelLeft, 256, 80, IDC_DATA_TYPE_LABEL);
    m_dataType.Create(CBS_DROPDOWNLIST | tab, MakeRect(kFieldLeft, 256, 220, 256 + kRowHeight), this, IDC_DATA_TYPE);
    m_passwordBox.Create(Text(u"LOGIN", u"ID_LOGIN_PASSWORD"), BS_AUTOCHECKBOX | tab,
                         MakeRect(240, 256, 420, 256 + kRowHeight), this, IDC_PASSWORD);
    // Stays hidden until SetServerName reports a recorder that takes an export password.
    m_passwordBox.ShowWindow(SW_HIDE);

    m_list.Create(LVS_REPORT | LVS_SHOWSELALWAYS | LVS_SINGLESEL | tab, MakeRect(8, 300, 632, 492), this, IDC_JOB_LIST);
    m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    // The first three buttons are laid out from the left edge (8, 98, 188) and the last three back
    // from the right edge at 632 (368, 458, 548), each pair 6 pixels apart.
    struct ButtonSpec {
        CButton& button;
        const char16_t* key;
        UINT id;
        int left;
    } buttons[] = {
        {m_add, u"ID_EXPORT_ADD", IDC_ADD, 8},
        {m_edit, u"ID_EXPORT_EDIT", IDC_EDIT, 8 + (kButtonWidth + 6)},
        {m_delete, u"ID_EXPORT_DELETE", IDC_DELETE, 8 + 2 * (kButtonWidth + 6)},
        {m_export, u"ID_EXPORT_EXPORT", IDC_EXPORT, 632 - 3 * kButtonWidth - 12},
        {m_cancel, u"ID_EXPORT_CANCEL", IDC_CANCEL, 632 - 2 * kButtonWidth - 6},
        {m_exit, u"ID_EXPORT_EXIT", IDC_EXIT, 632 - kButtonWidth},
    };
    for (ButtonSpec& b : buttons)
        b.button.Create(Text(u"EXPORT", b.key), BS_PUSHBUTTON | tab,
                        MakeRect(b.left, kButtonTop, b.left + kButtonWidth, kButtonTop + kButtonHeight), this, b.id);
}

// Makes the folder when it is missing and tells the user if that fails, but returns nothing:
// callers go on and show the path either way. The section says where the message text is looked
// up, since the two callers use different ones.
void CExportDlgWnd::EnsureFolder(const QString& folder, const char16_t* messageSection) {
    if (QDir(folder).exists()) return;
    if (!win::CreateFolderPath(folder.toStdString())) AfxMessageBox(Text(messageSection, u"ID_MSG_EXPORTNODIRECTORY"));
}

void CExportDlgWnd::SetTimeEdits(const win::SYSTEMTIME& start, const win::SYSTEMTIME& end) {
    m_startDate.SetTime(start);
    m_endDate.SetTime(end);
    m_startHour.SetWindowText(TwoDigits(start.wHour));
    m_startMinute.SetWindowText(TwoDigits(start.wMinute));
    m_endHour.SetWindowText(TwoDigits(end.wHour));
    m_endMinute.SetWindowText(TwoDigits(end.wMinute));
}

// Start and end get the same moment, a range that CheckControlValue refuses, so the user has to
// set a time before a job can be added.
void CExportDlgWnd::ShowNowAndDefaultFolder() {
    win::SYSTEMTIME now{};
    win::GetLocalTime(&now);
    SetTimeEdits(now, now);
    const QString folder = DefaultFolder();
    EnsureFolder(folder, u"EXPORT");
    m_path.SetWindowText(folder);
}

void CExportDlgWnd::DisableRowButtons() {
    m_cancel.EnableWindow(FALSE);
    m_delete.EnableWindow(FALSE);
    m_edit.EnableWindow(FALSE);
}

// Puts the whole form in its starting state. It can run again on the same window: the combos are
// emptied before they are filled, and the columns are added only to a list that has none.
void CExportDlgWnd::InitControl() {
    // Wiped rather than merely reset because the record carries a password.
    win::WipeMemory(&m_shownJob, sizeof m_shownJob);
    InitExportFormat();
    m_audio.ResetContent();
    m_audio.SetItemData(m_audio.AddString(Text(u"EXPORT", u"ID_EXPORT_AUDIOOFF")), 0);
    m_audio.SetItemData(m_audio.AddString(Text(u"EXPORT", u"ID_EXPORT_AUDIOON")), 1);
    m_audio.SetCurSel(0);
    m_startHourSpin.SetRange32(0, 23);
    m_endHourSpin.SetRange32(0, 23);
    m_startMinuteSpin.SetRange32(0, 59);
    m_endMinuteSpin.SetRange32(0, 59);
    ShowNowAndDefaultFolder();
    // The folder is not typed in: it is changed through the folder button or by loading a job.
    m_path.EnableWindow(FALSE);
    if (m_list.GetColumnCount() == 0) {
        m_list.InsertColumn(0, Text(u"EXPORT", u"ID_EXPORT_SERVER"), LVCFMT_LEFT, 100);
        // Wide enough for "yyyy/mm/dd hh:mm" in the window layer's font.
        m_list.InsertColumn(1, Text(u"EXPORT", u"ID_EXPORT_START"), LVCFMT_LEFT, kTimeColumnWidth);
        m_list.InsertColumn(2, Text(u"EXPORT", u"ID_EXPORT_END"), LVCFMT_LEFT, kTimeColumnWidth);
        m_list.InsertColumn(3, Text(u"EXPORT", u"ID_EXPORT_STATUS"), LVCFMT_LEFT, 240);
    }
    ShowExportMainList();
    DisableRowButtons();
    RECT r{};
    GetWindowRect(&r);
    // Moves the window relative to where it stands now, so each further call shifts it by another
    // 250 and 50.
    MoveWindow(r.left + 250, r.top + 50, RectWidth(r), RectHeight(r));
}

void CExportDlgWnd::InitExportFormat() {
    m_dataType.ResetContent();
    // The item data keeps the format's number because its position can differ: a mask of 5 lists
    // format 0 at position 0 and format 2 at position 1. GetExportData and SetExportData go by the
    // item data.
    for (int f = 0; f < kFormatCount; ++f)
        if (m_dwFormats & (1u << f)) m_dataType.SetItemData(m_dataType.AddString(kFormatNames[f]), DWORD_PTR(f));
    m_dataType.SetCurSel(0);
    // Without the audio bit the combo is locked, and the selection below returns it to "off" so
    // that new jobs ask for no audio.
    m_audio.EnableWindow((m_dwFormats & kAudioSelectable) ? TRUE : FALSE);
    m_audio.SetCurSel(0);
}

void CExportDlgWnd::ResetControl() {
    win::WipeMemory(&m_shownJob, sizeof m_shownJob);
    m_audio.SetCurSel(0);
    ShowNowAndDefaultFolder();
    m_dataType.SetCurSel(0);
    // Removes from the front until the thread reports no jobs, since the count drops with each
    // removal and a rising index would skip entries.
    if (m_pThread)
        while (m_pThread->GetJobCount() > 0) m_pThread->RemoveJob(0);
    DisableRowButtons();
}

// Adapts the form to one recorder. All ticks are cleared, since they belonged to the channels of
// the recorder shown before, and boxes past the channel count are both hidden and disabled.
void CExportDlgWnd::SetServerName(int modelIndex, const std::u16string& name, int channelCount, uint32_t disabledMask,
                                  uint32_t ipCameraMask, int passwordCapable) {
    m_nModelIndex = modelIndex;
    // 31 units leave room for the closing zero in a 32-unit name field, so the name shown is the
    // same as the one stored in the jobs.
    m_strServerName = name.substr(0, 31);
    m_server.ResetContent();
    m_server.AddString(QString::fromStdU16String(m_strServerName));
    m_server.SetCurSel(0);
    m_server.EnableWindow(FALSE);
    // Kept within the number of boxes because later loops use it to index m_channels and to shift
    // channel bits.
    m_nChannelCount = std::clamp(channelCount, 0, kChannelBoxes);
    m_nPasswordCapable = passwordCapable ? 1 : 0;
    m_passwordBox.ShowWindow(m_nPasswordCapable ? SW_SHOW : SW_HIDE);
    for (int n = 0; n < kChannelBoxes; ++n) {
        CButton& box = m_channels[n];
        box.SetCheck(BST_UNCHECKED);
        if (n >= m_nChannelCount) {
            box.EnableWindow(FALSE);
            box.ShowWindow(SW_HIDE);
            continue;
        }
        const int ip = GetIpCameraNum(n, ipCameraMask);
        // A channel that is an IP camera shows its camera number, others their channel number; a
        // result outside 1 to kChannelBoxes counts as no IP camera.
        box.SetWindowText(ip >= 1 && ip <= kChannelBoxes ? QString::asprintf("IP%d", ip) : QString::number(n + 1));
        box.EnableWindow(TRUE);
        box.ShowWindow(SW_SHOW);
    }
    // Runs after the loop above, which enables every box within the channel count and would
    // otherwise undo the lock. A mask of 4 locks the box of channel 3.
    for (int n = 0; n < kChannelBoxes; ++n)
        if (disabledMask & (1u << n)) m_channels[n].EnableWindow(FALSE);
}

void CExportDlgWnd::SetExportFormat(uint32_t mask) {
    m_dwFormats = mask;
    InitExportFormat();
}

void CExportDlgWnd::CreateExportDirectory() {
    // A folder the user has picked wins over the export root, and it lasts as long as this dialog
    // object.
    const QString folder = m_strRememberedFolder.isEmpty() ? DefaultFolder() : m_strRememberedFolder;
    EnsureFolder(folder, u"MESSAGE");
    m_path.SetWindowText(folder);
    m_path.EnableWindow(FALSE);
}

// Takes a channel counted from 0 and passes it on counted from 1; a channel outside the boxes
// gives 0, which SetServerName reads as "not an IP camera".
int CExportDlgWnd::GetIpCameraNum(int channel, uint32_t ipCameraMask) {
    if (channel < 0 || channel >= kChannelBoxes) return 0;
    return static_cast<int>(IpCameraNumber(static_cast<uint32_t>(channel) + 1, ipCameraMask));
}

// The single way to read a job's status words. False covers both a missing thread and a job the
// thread does not give, so callers need no check of their own; pointers for unwanted words may be
// null.
bool CExportDlgWnd::JobWords(int index, uint32_t* status, uint32_t* result, int32_t* progress) const {
    return m_pThread && m_pThread->GetJobWords(index, status, result, progress);
}

// Turns a result code into the reason shown behind "failed". A null string means there is nothing
// to say, and the callers then keep the reason they had. With fromUpdate, code 0 gives the text
// "0" instead, and the in-use code takes another message key.
QString CExportDlgWnd::ResultText(uint32_t result, bool fromUpdate) {
    switch (result) {
    case 0: return fromUpdate ? QStringLiteral("0") : QString();
    case EXPORT_RESULT_OUT_OF_MEMORY: return Text(u"MESSAGE", u"ID_MSG_EXPORTOUTOFMEMORY");
    case EXPORT_RESULT_NO_DATA: return Text(u"MESSAGE", u"ID_MSG_EXPORTNOEXISTDATA");
    case EXPORT_RESULT_WRITE_FAILED:
    case EXPORT_RESULT_CREATE_FAILED: return Text(u"MESSAGE", u"ID_MSG_EXPORTFLIECREATE");
    case EXPORT_RESULT_DISCONNECTED: return Text(u"MESSAGE", u"ID_MSG_EXPORTDVRDISCONNECT");
    case EXPORT_RESULT_NOT_PROTECTED:
        return Text(u"MESSAGE", u"ID_MSG_EXPORT_NO_PASSWORD",
                    u"The recorder cannot protect this export with a password.");
    case EXPORT_RESULT_IN_USE:
        return fromUpdate ? Text(u"MESSAGE", u"ID_MSG_EXPORT_ALREADYUSE", u"already use")
                          : Text(u"MESSAGE", u"ID_MSG_ANOTHER_USER_ALREADY_USE");
    default: return QString();
    }
}

// A negative progress means no percentage is known and leaves it out; 7 is shown as "( 7%)",
// padded to two places. The reason matters only for a failed job, where an empty one leaves the
// bare word.
QString CExportDlgWnd::StatusText(uint32_t status, int32_t progress, const QString& reason,
                                  const char16_t* mediaDefault) {
    switch (status) {
    case EXPORT_STATUS_COMPLETE: return Text(u"EXPORT", u"ID_EXPORT_COMPLETE");
    case EXPORT_STATUS_FAILED: {
        const QString fail = Text(u"EXPORT", u"ID_EXPORT_FAIL");
        return reason.isEmpty() ? fail : QStringLiteral("%1 (%2)").arg(fail, reason);
    }
    case EXPORT_STATUS_RUNNING: {
        const QString text = Text(u"EXPORT", u"ID_EXPORT_PROGRESS");
        return progress >= 0 ? text + QString::asprintf("  (%2d%%)", progress) : text;
    }
    case EXPORT_STATUS_READY: return Text(u"EXPORT", u"ID_EXPORT_READY");
    case EXPORT_STATUS_CANCELLED: return Text(u"EXPORT", u"ID_EXPORT_CANCEL");
    case EXPORT_STATUS_MEDIA_WRITE: return Text(u"EXPORT", u"ID_EXPORT_MEDIA_WRITE", mediaDefault);
    default: return QString();
    }
}

// Writes a status reported from outside into the thread's job and then redraws the row, whereas
// OnUpdateExportList only shows what the thread already holds.
void CExportDlgWnd::UpdateExportListStatus(uint32_t status, int job, uint32_t result) {
    uint32_t current = 0, currentResult = 0;
    // Also guards the m_pThread calls below, since JobWords fails without a thread.
    if (!JobWords(job, &current, &currentResult, nullptr)) return;
    switch (status) {
    case EXPORT_STATUS_COMPLETE:
    case EXPORT_STATUS_CANCELLED:
        // The stored result is written back unchanged; only a failure brings a new result code.
        m_pThread->SetJobWords(job, status, currentResult);
        SetExportBtn(BTN_IDLE);
        break;
    case EXPORT_STATUS_FAILED: {
        m_pThread->SetJobWords(job, status, result);
        SetExportBtn(BTN_IDLE);
        const QString reason = ResultText(result, false);
        if (!reason.isNull()) m_strReason = reason;
        break;
    }
    case EXPORT_STATUS_RUNNING:
        m_pThread->SetJobWords(job, status, currentResult);
        SetExportBtn(BTN_RUNNING);
        break;
    default: break;
    }
    // Read again so that the row shows what the job now holds, also for a status the switch does
    // not store. The progress of -1 leaves out the percentage until OnUpdateExportList supplies
    // one.
    JobWords(job, &current, nullptr, nullptr);
    SetListData(current, 3, job, -1);
}

void CExportDlgWnd::SetListData(uint32_t status, int column, int row, int32_t progress) {
    m_list.SetItemText(row, column, StatusText(status, progress, m_strReason, u"Media Write"));
}

// Sets Export and Cancel together so that they are never both enabled. While a job is starting
// both are off, which keeps a second click from starting or cancelling it before the host has
// answered.
void CExportDlgWnd::SetExportBtn(int mode) {
    switch (mode) {
    case BTN_NO_JOBS:
    case BTN_STARTING:
        m_export.EnableWindow(FALSE);
        m_cancel.EnableWindow(FALSE);
        break;
    case BTN_RUNNING:
        m_export.EnableWindow(FALSE);
        m_cancel.EnableWindow(TRUE);
        break;
    case BTN_IDLE:
        m_export.EnableWindow(TRUE);
        m_cancel.EnableWindow(FALSE);
        break;
    default: break;
    }
}

int CExportDlgWnd::IsProgress() const { return m_pThread ? m_pThread->IsExport() : 0; }

// Rebuilds the list from the thread's jobs, so rows and job indexes agree again after an add, edit
// or delete. The row selection goes with the deleted rows.
void CExportDlgWnd::ShowExportMainList() {
    m_list.DeleteAllItems();
    const int count = m_pThread ? m_pThread->GetJobCount() : 0;
    if (count == 0) {
        SetExportBtn(BTN_NO_JOBS);
        return;
    }
    // During an export the buttons are left alone: Cancel has to stay usable while the list is
    // redrawn.
    if (!IsProgress()) SetExportBtn(BTN_IDLE);
    for (int i = 0; i < count; ++i)
        if (const tagEXPORT_LISTS* job = m_pThread->GetJobItem(i)) ShowExportList(*job, i);
}

void CExportDlgWnd::ShowExportList(const tagEXPORT_LISTS& record, int row) {
    // Each row overwrites this copy, so after a full rebuild it holds the last job listed.
    m_shownJob = record;
    // Stops at the end of the field as well as at a zero, so a name without a closing zero is not
    // read past its array.
    size_t n = 0;
    while (n < std::size(record.szServerName) && record.szServerName[n]) ++n;
    const int item = m_list.InsertItem(row, QString::fromUtf16(record.szServerName, qsizetype(n)));
    m_list.SetItemText(item, 1, ListTime(record.dwStartTime));
    m_list.SetItemText(item, 2, ListTime(record.dwEndTime));
    // The reason comes from this job's own result, not from m_strReason, which holds the latest
    // failure of whichever job it was.
    const QString reason = record.dwStatus == EXPORT_STATUS_FAILED ? ResultText(record.dwResult, false) : QString();
    m_list.SetItemText(item, 3, StatusText(record.dwStatus, -1, reason, u"Write Media"));
    m_delete.EnableWindow(TRUE);
    m_edit.EnableWindow(TRUE);
}

// Joins each date field with its hour and minute edits. Seconds and milliseconds are set to zero,
// so times are whole minutes and two equal inputs compare as equal.
void CExportDlgWnd::ReadForm(win::SYSTEMTIME* start, win::SYSTEMTIME* end) const {
    struct Part {
        const CDateTimeCtrl& date;
        UINT hour, minute;
        win::SYSTEMTIME* out;
    } parts[] = {{m_startDate, IDC_START_HOUR, IDC_START_MINUTE, start},
                 {m_endDate, IDC_END_HOUR, IDC_END_MINUTE, end}};
    for (const Part& p : parts) {
        win::SYSTEMTIME t{};
        p.date.GetTime(&t);
        t.wHour = static_cast<win::WORD>(GetDlgItemInt(int(p.hour), nullptr, FALSE));
        t.wMinute = static_cast<win::WORD>(GetDlgItemInt(int(p.minute), nullptr, FALSE));
        t.wSecond = 0;
        t.wMilliseconds = 0;
        *p.out = t;
    }
}

// Checks the target before a job is accepted and tells the user itself when it fails, so callers
// only need the answer.
bool CExportDlgWnd::DestinationHasRoom(const QString& folder) {
    const std::string dest = folder.toStdString();
    if (IsDiscDestination(dest)) {
        sorrel::CIMControl disc;
        // No such drive, or a disc without room: the user is told.
        int index = -1;
        unsigned long freeSpace = 0;
        // The order of the tests matters: the free space is asked only for a drive that was found,
        // and an index still at -1 stops the check.
        if (disc.GetWriterIndex(folder.toStdU16String().c_str(), &index) == 0 && index >= 0 &&
            disc.GetMediaFreeSpace(index, &freeSpace) == 0 && freeSpace != 0)
            return true;
        Message(u"ID_MSG_EXPORTEMPTYCDROM");
        return false;
    }
    struct statvfs fs {};
    // statvfs fails on a path that does not exist, so the nearest existing folder above it is
    // asked, which shows the free space where the folder would be made.
    const bool known = ::statvfs(ExistingAncestor(dest).c_str(), &fs) == 0;
    // The division drops fractions, so at least one whole mebibyte must be free: 1,000,000 bytes
    // gives 0 and is refused. A failed query counts as no room.
    if (known && uint64_t(fs.f_bavail) * fs.f_frsize / kMebibyte > 0) return true;
    Message(u"ID_MSG_EXPORTINVALIDHDDLIMIT");
    return false;
}

// Must pass before GetExportData is used. The checks stop at the first failure, so the user sees
// one message at a time: channels, then times, then the destination.
int CExportDlgWnd::CheckControlValue() {
    bool ticked = false;
    for (int n = 0; n < m_nChannelCount; ++n) ticked = ticked || m_channels[n].GetCheck() == BST_CHECKED;
    if (!ticked) {
        Message(u"ID_MSG_EXPORTNOCHANNEL");
        return 0;
    }
    win::SYSTEMTIME start{}, end{};
    ReadForm(&start, &end);
    const auto badYear = [](const win::SYSTEMTIME& t) { return t.wYear < 2000 || t.wYear > 2035; };
    const int64_t startSeconds = FormTimeToSeconds(start), endSeconds = FormTimeToSeconds(end);
    // Equal times are refused too: 10:15 to 10:15 fails and 10:15 to 10:16 is the shortest range.
    // The converted seconds are compared as well as the form fields, because the two can disagree
    // around a clock change, and negative seconds are rejected before they are narrowed to 32
    // bits.
    if (CCommonAPI::SysTimeCompare(start, end) >= 0 || badYear(start) || badYear(end) || startSeconds < 0 ||
        endSeconds < 0 || startSeconds > endSeconds) {
        Message(u"ID_MSG_EXPORTINVALIDTIME");
        return 0;
    }
    return DestinationHasRoom(m_path.GetWindowText()) ? 1 : 0;
}

// Fills a record from the form, after CheckControlValue has accepted it. The caller's record ends
// up with a copy of the password and has to wipe it.
void CExportDlgWnd::GetExportData(tagEXPORT_LISTS* record) {
    win::SYSTEMTIME start{}, end{};
    ReadForm(&start, &end);
    int64_t startSeconds = FormTimeToSeconds(start), endSeconds = FormTimeToSeconds(end);
    m_nAmbiguousHour = IsRepeatedHour(start) ? start.wHour : kNoHour;
    const bool ambiguous = m_nAmbiguousHour != kNoHour;
    // When clocks go back, one hour occurs twice. If both ends lie in that hour the form cannot
    // tell which pass is meant, so the user is asked. For 01:10 to 01:40, the "off" answer keeps
    // the seconds; the other answer moves both ends back by 3600 to the earlier pass. The length
    // stays at 30 minutes either way.
    if (ambiguous && IsStandardTimeAt(startSeconds) && end.wHour == m_nAmbiguousHour) {
        if (CheckDSTOff() == CExportDST::DST_OFF) {
            record->dwDstChoice = 1;
        } else {
            startSeconds -= 3600;
            endSeconds -= 3600;
            record->dwDstChoice = 0;
        }
    } else {
        // No question was needed. A start in the repeated hour is moved back so that both passes
        // are exported: 01:10 to 04:00, read as standard time, grows from 2 h 50 min to 3 h 50
        // min, so no recording is left out.
        record->dwDstChoice = 2;
        if (ambiguous) startSeconds -= 3600;
    }
    m_dwStartTime = static_cast<uint32_t>(startSeconds);
    m_dwEndTime = static_cast<uint32_t>(endSeconds);

    record->dwChannelMask = 0;
    // Bit n stands for channel n + 1, so ticks on channels 1 and 3 give a mask of 5.
    for (int n = 0; n < m_nChannelCount; ++n)
        if (m_channels[n].GetCheck() == BST_CHECKED) record->dwChannelMask |= 1u << n;
    record->dwAudio = m_audio.GetCurSel() > 0 ? 1 : 0;
    const int type = m_dataType.GetCurSel();
    record->dwFormat = type >= 0 ? static_cast<uint32_t>(m_dataType.GetItemData(type)) : 0;
    record->dwStatus = EXPORT_STATUS_READY;
    record->dwStartTime = m_dwStartTime;
    record->dwEndTime = m_dwEndTime;
    SetField(record->szServerName, std::size(record->szServerName), m_strServerName);
    SetField(record->szDestFolder, std::size(record->szDestFolder), m_path.GetWindowText().toStdU16String());
    record->dwModelIndex = static_cast<uint32_t>(m_nModelIndex);
    record->dwResult = 0;
    record->dwProgressStart = 0;
    record->dwProgressEnd = 0;
    // Says that no progress is known yet, so StatusText shows no percentage.
    record->nProgress = -1;
    record->dwPasswordCapable = static_cast<uint32_t>(m_nPasswordCapable);
    record->dwPasswordOn = static_cast<uint32_t>(m_nPasswordOn);
    // With the password off the field is cleared explicitly, because an edit starts from a copy of
    // the old job and would otherwise keep its former password.
    if (m_nPasswordOn) std::memcpy(record->password, m_password, sizeof record->password);
    else std::memset(record->password, 0, sizeof record->password);
}

int CExportDlgWnd::SelectedRow() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

void CExportDlgWnd::OnBtnAdd() {
    // IsProgress comes first, so during an export the click does nothing and shows no message.
    if (IsProgress() || !CheckControlValue() || !m_pThread) return;
    tagEXPORT_LISTS record{};
    GetExportData(&record);
    // Each ticked channel becomes a job of its own with the same times and settings: a mask of 5
    // queues two jobs, with masks 1 and 4. Each is allocated separately, and its pointer is handed
    // to AddJob and not used here again.
    for (int n = 0; n < m_nChannelCount; ++n) {
        if (!(record.dwChannelMask & (1u << n))) continue;
        auto* job = new tagEXPORT_LISTS(record);
        job->dwChannelMask = 1u << n;
        m_pThread->AddJob(job);
    }
    // The jobs have their own copies by now; this one would otherwise leave the password on the
    // stack.
    win::WipeMemory(record.password, sizeof record.password);
    ShowExportMainList();
}

void CExportDlgWnd::OnBtnExportListEdit() {
    const int row = SelectedRow();
    if (row < 0 || !m_pThread) return;
    const tagEXPORT_LISTS* job = m_pThread->GetJobItem(row);
    // A job that is being exported cannot be edited, since its record is in use by the thread.
    if (!job || !CheckControlValue() || m_pThread->IsExport(row)) return;
    // Starting from the old record keeps whatever fields GetExportData does not set.
    tagEXPORT_LISTS copy = *job;
    GetExportData(&copy);
    // One list row stands for one channel. An edit with several ticks would break that rule, so it
    // is refused and the job stays as it was.
    if (std::popcount(copy.dwChannelMask) > 1) {
        Message(u"ID_MSG_EXPORTMANYCHANNEL");
    } else {
        m_pThread->CopyJobItem(row, copy);
        ShowExportMainList();
    }
    win::WipeMemory(copy.password, sizeof copy.password);
}

void CExportDlgWnd::OnBtnExportListDelete() {
    const int row = SelectedRow();
    // Deleting is refused during any export, not just that of the chosen row, because a removal
    // shifts the indexes by which the thread, the host and the list name their jobs.
    if (row < 0 || !m_pThread || IsProgress()) return;
    m_pThread->RemoveJob(row);
    for (int i = 0, n = m_pThread->GetJobCount(); i < n; ++i) {
        uint32_t status = 0;
        if (JobWords(i, &status, nullptr, nullptr) && status == EXPORT_STATUS_RUNNING) {
            if (m_pHost) m_pHost->SendMessage(WM_EXPORT_CURRENT_JOB, win::WPARAM(i), EXPORT_JOB_CANCELLED);
            break;
        }
    }
    ShowExportMainList();
}

void CExportDlgWnd::OnBtnExportApply() {
    if (IsProgress()) return;
    const int row = SelectedRow();
    // Export works on the chosen job: without one the user is told so.
    if (row < 0) {
        Message(u"ID_MSG_EXPORTNOSELECTION", u"Select a job in the list to export.");
        return;
    }
    OnExport(row);
}

// Returns 0 only when there is no thread. A start that the thread declines still gives 1, but the
// host then hears nothing and the buttons stay as they are.
int CExportDlgWnd::OnExport(int index) {
    if (!m_pThread) return 0;
    if (!m_pThread->OnExportStart(index)) return 1;
    SetExportBtn(BTN_STARTING);
    // Posted, not sent, so this handler returns before the host starts work on the job.
    if (m_pHost) m_pHost->PostMessage(WM_EXPORT_JOB_START, win::WPARAM(index), EXPORT_JOB_START);
    return 1;
}

void CExportDlgWnd::OnBtnCancel() {
    const int row = SelectedRow();
    // Only the job being exported can be cancelled; for another row the click does nothing.
    if (row < 0 || !m_pThread || !m_pThread->IsExport(row)) return;
    OnExportCancel(row);
    // Marks the row at once, without waiting for an update message from the thread.
    UpdateExportListStatus(EXPORT_STATUS_CANCELLED, row, 0);
}

// The recorder is told to stop only if the thread agreed to cancel; as in OnExport, a refusal
// still returns 1.
int CExportDlgWnd::OnExportCancel(int index) {
    if (!m_pThread) return 0;
    if (!m_pThread->OnExportCancel(index)) return 1;
    CancelAtRecorder(index);
    return 1;
}

// Uses the same message as a start and differs only in its lParam, so the host handles both in one
// place.
void CExportDlgWnd::CancelAtRecorder(int index) {
    SetExportBtn(BTN_IDLE);
    if (m_pHost) m_pHost->PostMessage(WM_EXPORT_JOB_START, win::WPARAM(index), EXPORT_JOB_CANCELLED);
}

// Answers the thread's request to move on, either to the next job or to the end of one. For an
// end, `ended` names the job; a value outside the list falls back to the thread's current job.
win::LRESULT CExportDlgWnd::OnCommandExport(win::WPARAM what, win::LPARAM ended) {
    if (!m_pThread) return 0;
    if (what == EXPORT_NEXT_START) {
        OnExport(m_pThread->GetNextJobIndex());
    } else if (what == EXPORT_NEXT_CANCEL) {
        // The job the thread ended, not one the user may have started
        // since. A job the thread failed no longer runs there, but the
        // recorder still sends it: the host cancels the transfer and its file.
        const int job = ended >= 0 && ended < m_pThread->GetJobCount() ? int(ended) : m_pThread->GetCurrJobIndex();
        uint32_t status = 0;
        if (JobWords(job, &status, nullptr, nullptr) && status == EXPORT_STATUS_FAILED) CancelAtRecorder(job);
        else OnExportCancel(job);
    }
    return 0;
}

void CExportDlgWnd::NextRequestExport(int index) {
    if (!m_pThread || index < 0 || index >= m_pThread->GetJobCount()) return;
    // The condition is never true, so the wait runs to its full limit. Messages are pumped
    // meanwhile and may change the list, which is why the job count is read again afterwards.
    win::ClockPumpWaitFor([] { return false; }, 500);
    for (int i = index, n = m_pThread->GetJobCount(); i < n; ++i) {
        uint32_t status = 0;
        // The search begins at the given job itself and takes failed jobs as well as ready ones,
        // so a failed job gets another try; completed and cancelled jobs are passed over. Only the
        // first match is started.
        if (JobWords(i, &status, nullptr, nullptr) &&
            (status == EXPORT_STATUS_FAILED || status == EXPORT_STATUS_READY)) {
            if (m_pHost) m_pHost->SendMessage(WM_EXPORT_JOB_START, win::WPARAM(i), EXPORT_JOB_START);
            return;
        }
    }
}

// Only tells the host; the dialog does not close itself here.
void CExportDlgWnd::OnBtnExit() {
    if (m_pHost) m_pHost->PostMessage(WM_EXPORT_DIALOG_CLOSED, 0, 0);
}

// Shows the state the thread has stored for a job, percentage included, and writes nothing back to
// it. A job index that is no longer valid is ignored, as can happen when a message arrives after
// the job was removed.
win::LRESULT CExportDlgWnd::OnUpdateExportList(int job) {
    uint32_t status = 0, result = 0;
    int32_t progress = -1;
    if (!JobWords(job, &status, &result, &progress)) return 0;
    if (status == EXPORT_STATUS_COMPLETE || status == EXPORT_STATUS_FAILED || status == EXPORT_STATUS_CANCELLED)
        SetExportBtn(BTN_IDLE);
    else if (status == EXPORT_STATUS_RUNNING) SetExportBtn(BTN_RUNNING);
    if (status == EXPORT_STATUS_FAILED) {
        const QString reason = ResultText(result, true);
        // Tested for null, not for empty: a code without a text leaves the former reason in place.
        if (!reason.isNull()) m_strReason = reason;
    }
    SetListData(status, 3, job, progress);
    return 0;
}

// The reverse of GetExportData: loads a job into the form, so that an edit starts from the job's
// own values.
void CExportDlgWnd::SetExportData(const tagEXPORT_LISTS& record) {
    m_shownJob = record;
    for (int n = 0; n < kChannelBoxes; ++n)
        m_channels[n].SetCheck((record.dwChannelMask & (1u << n)) ? BST_CHECKED : BST_UNCHECKED);
    // Zeroed first so that a failed conversion does not leave random values for the edits.
    win::SYSTEMTIME start{}, end{};
    SecondsToFormTime(record.dwStartTime, &start);
    SecondsToFormTime(record.dwEndTime, &end);
    SetTimeEdits(start, end);
    m_audio.SetCurSel(record.dwAudio ? 1 : 0);
    // Looks for the format by item data. If the recorder no longer offers it, the selection stays
    // where it was.
    for (int i = 0, n = m_dataType.GetCount(); i < n; ++i)
        if (m_dataType.GetItemData(i) == record.dwFormat) m_dataType.SetCurSel(i);
    size_t len = 0;
    while (len < std::size(record.szDestFolder) && record.szDestFolder[len]) ++len;
    m_path.SetWindowText(QString::fromUtf16(record.szDestFolder, qsizetype(len)));
    // Returns before the password is touched: a recorder that takes none has no password to load,
    // and its box stays hidden.
    if (!m_nPasswordCapable) {
        m_passwordBox.ShowWindow(SW_HIDE);
        return;
    }
    // The job's password becomes that of the form, so editing another field of the job writes the
    // same password back.
    std::memcpy(m_password, record.password, sizeof m_password);
    m_nPasswordOn = record.dwPasswordOn ? 1 : 0;
    m_passwordBox.SetCheck(m_nPasswordOn ? BST_CHECKED : BST_UNCHECKED);
    m_passwordBox.EnableWindow(record.dwFormat == EXPORT_FORMAT_EXP ? TRUE : FALSE);
}

// Returns 0 for an id that is not one of the four spins and leaves maxValue untouched, so the
// caller must test the result before using it.
win::UINT CExportDlgWnd::SpinEdit(win::UINT spinId, int* maxValue) const {
    switch (spinId) {
    case IDC_START_HOUR_SPIN: *maxValue = 23; return IDC_START_HOUR;
    case IDC_START_MINUTE_SPIN: *maxValue = 59; return IDC_START_MINUTE;
    case IDC_END_HOUR_SPIN: *maxValue = 23; return IDC_END_HOUR;
    case IDC_END_MINUTE_SPIN: *maxValue = 59; return IDC_END_MINUTE;
    default: return 0;
    }
}

void CExportDlgWnd::OnDeltaposSpin(win::UINT editId, int maxValue, int delta) {
    int value = static_cast<int>(GetDlgItemInt(int(editId), nullptr, FALSE));
    // Moves by a single step whatever the size of delta. The value wraps round: with a maximum of
    // 59, 59 goes up to 0 and 0 goes down to 59. A typed 75 goes to 0 in either direction, since
    // 76 and 74 are both above the maximum.
    value += delta >= 1 ? 1 : -1;
    if (value > maxValue) value = 0;
    if (value < 0) value = maxValue;
    SetDlgItemText(int(editId), TwoDigits(value));
}

void CExportDlgWnd::ClearPassword() {
    win::WipeMemory(m_password, sizeof m_password);
    m_nPasswordOn = 0;
}

void CExportDlgWnd::OnBnClickedExportPassword() {
    // The box has already changed its tick when the click arrives, so this reads the new state: no
    // tick means the user has just switched the password off.
    if (m_passwordBox.GetCheck() != BST_CHECKED) {
        ClearPassword();
        return;
    }
    CExportPassword dialog(m_texts, this);
    if (dialog.DoModal() == IDOK) {
        // Copied before the dialog's own copy is wiped; the flag is set last, once the password is
        // in place.
        std::memcpy(m_password, dialog.GetPassword(), sizeof m_password);
        dialog.WipePassword();
        m_nPasswordOn = 1;
    } else {
        // Leaving the password dialog without OK takes the tick back, so a ticked box always comes
        // with a password that was entered. An earlier password is dropped as well.
        m_passwordBox.SetCheck(BST_UNCHECKED);
        ClearPassword();
    }
}

void CExportDlgWnd::OnCbnSelchangeComboDataType() {
    if (!m_nPasswordCapable) return;
    // Goes by position: only the first entry allows a password. Choosing another one wipes it, so
    // after switching back the user has to enter it again.
    if (m_dataType.GetCurSel() != 0) {
        ClearPassword();
        m_passwordBox.SetCheck(BST_UNCHECKED);
        m_passwordBox.EnableWindow(FALSE);
    } else {
        m_passwordBox.EnableWindow(TRUE);
    }
}

// Leaving the question without OK counts as DST_ON, which makes GetExportData take the earlier
// pass of the repeated hour.
int CExportDlgWnd::CheckDSTOff() {
    CExportDST dialog(this, m_strLanguageFile);
    return dialog.DoModal() == IDOK ? dialog.GetAnswer() : CExportDST::DST_ON;
}

void CExportDlgWnd::EnforceCloseFile() { m_pSave->EnforceCloseFile(1); }

void CExportDlgWnd::DeleteExportFile() { m_pSave->DeleteCurrentFile(); }

void CExportDlgWnd::OnBtnPath() {
    CExportFolderDialog picker(Text(u"EXPORT", u"ID_EXPORT_EXPORT"), Text(u"EXPORT", u"ID_EXPORT_SAVE_PATH"),
                               m_path.GetWindowText(), nullptr);
    // When the picker is left without a choice, both the shown and the remembered folder stay
    // unchanged.
    if (picker.DoModal() != 1) return;
    m_strRememberedFolder = picker.GetFolderPath();
    m_path.SetWindowText(m_strRememberedFolder);
}

win::BOOL CExportDlgWnd::PreTranslateMessage(win::MSG* msg) {
    // Enter and Escape go to the control: neither closes the dialog.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        return CWnd::PreTranslateMessage(msg);
    return CDialog::PreTranslateMessage(msg);
}

// Receives the thread's messages, button clicks and list events. Handled messages return here;
// whatever breaks out of the switch goes on to CDialog.
win::LRESULT CExportDlgWnd::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case WM_EXPORT_UPDATE_LIST: return OnUpdateExportList(static_cast<int>(wParam));
    case WM_EXPORT_NEXT_JOB: return OnCommandExport(wParam, lParam);
    case WM_CLOSE: EndDialog(0); return 0;
    case WM_COMMAND: {
        const UINT id = LOWORD(wParam);
        // Tested before the filter on BN_CLICKED below, which would otherwise send the combo's
        // change to the base class.
        if (HIWORD(wParam) == CBN_SELCHANGE && id == IDC_DATA_TYPE) {
            OnCbnSelchangeComboDataType();
            return 0;
        }
        if (HIWORD(wParam) != BN_CLICKED) break;
        switch (id) {
        case IDC_CANCEL: OnBtnCancel(); return 0;
        case IDC_PATH_BUTTON: OnBtnPath(); return 0;
        case IDC_EXPORT: OnBtnExportApply(); return 0;
        case IDC_DELETE: OnBtnExportListDelete(); return 0;
        case IDC_EDIT: OnBtnExportListEdit(); return 0;
        case IDC_EXIT: OnBtnExit(); return 0;
        case IDC_ADD: OnBtnAdd(); return 0;
        case IDC_PASSWORD: OnBnClickedExportPassword(); return 0;
        default: break;
        }
        break;
    }
    case WM_NOTIFY: {
        // NMHDR is the first member of the larger notification structures, so the same pointer may
        // be read as one of those once the code tells which it is.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (!header) break;
        // Comes before the test for the job list, because these notifications carry the id of a
        // spin.
        if (header->code == UDN_DELTAPOS) {
            int maxValue = 0;
            if (const UINT edit = SpinEdit(UINT(header->idFrom), &maxValue))
                OnDeltaposSpin(edit, maxValue, reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
            return 0;
        }
        if (header->idFrom != IDC_JOB_LIST) break;
        int row = -1;
        // A click reloads the job even if its row was already selected, which throws away unsaved
        // changes in the form. A click beside the rows gives an index below 0 and is filtered out
        // further down.
        if (header->code == NM_CLICK) row = reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem;
        if (header->code == LVN_ITEMCHANGED) {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // Reacts only when a row becomes selected, not when one loses the selection or changes
            // in some other way; this also covers moving through the list with the keyboard.
            if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) row = change->iItem;
        }
        if (row >= 0 && m_pThread)
            if (const tagEXPORT_LISTS* job = m_pThread->GetJobItem(row)) SetExportData(*job);
        return 0;
    }
    default: break;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace carvell
