/*
 * Shows the sites that can take one update together, checks the chosen file set and runs a worker
 * over the checked rows. OnInitDialog builds the controls and fills the list. The file and the
 * check boxes then decide between STATE_READY and STATE_CAN_UPDATE, and OnUpdate copies the rows
 * into m_job and starts the worker. The job is shared with the worker, whose reports are posted as
 * messages and applied in WindowProc. SetCurrentSite has to come before the dialog opens, because
 * FillSiteList leaves the list empty without a current site.
 */
#include "orvik/ui/update_dlg.h"

#include <QDir>

#include <algorithm>
#include <cstring>

#include "common/recorder_model/recorder_model.h"
#include "orvik/core/group_list_store.h"
#include "orvik/core/model_code.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/modal_service.h"
#include "platform/win/message_queue.h"
#include "platform/win/sync.h"
#include "platform/win/text_codec.h"

namespace orvik {

using namespace ui;

namespace {

constexpr char16_t kSection[] = u"SOFTWARE_UPDATE";
constexpr win::DWORD kStopRepostMs = 3000;
constexpr win::DWORD kCancelSettleMs = 30;

QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

// Cuts the text to at most N - 1 bytes without splitting a multi-byte character. The memset leaves
// the zero that ends the string and clears what the field held before.
template <size_t N>
void SetAnsi(char (&field)[N], const QString& text) {
    std::memset(field, 0, N);
    const std::string ansi = win::CutAtCharBoundary(win::Utf16ToAnsi(text.toStdU16String()), N - 1);
    std::memcpy(field, ansi.data(), ansi.size());
}

// The models a current model takes rows of, and whether the user must be
// an administrator (level 3) or hold rights byte 0.
bool ModelsFit(int current, int other) {
    const int group = zr_model::Traits(current).updateGroup;
    return group != 0 && group == zr_model::Traits(other).updateGroup;
}

bool NeedsAdministrator(int current) { return zr_model::Traits(current).firstDesign; }

}  // namespace

// The job exists from construction on, so Files() and ItemOfRow work before the dialog opens and
// before any run.
CUpdateDlg::CUpdateDlg(CWnd* parent, CServerControl& facade, CSiteInfo& store, CGroupListStore& groups,
                       CLanguageText& text)
    : CDialog(IDD, parent),
      m_facade(facade),
      m_store(store),
      m_groups(groups),
      m_text(text),
      m_job(std::make_shared<UpdateJob>()) {
    SetInitialSize(520, 380);
}

// The worker holds references to this dialog and reports into it, so it has to end before the
// lock, the pending label and the controls are destroyed.
CUpdateDlg::~CUpdateDlg() { StopWorker(); }

QString CUpdateDlg::Text(const char16_t* key, const char16_t* defaultText) {
    return Q(m_text.Text(kSection, key, defaultText));
}

QString CUpdateDlg::Message(const char16_t* key, const char16_t* defaultText) {
    return Q(m_text.Text(u"MESSAGE", key, defaultText));
}

BOOL CUpdateDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText("Software Update");
    m_settingGroup.Create(Text(u"ID_SW_UPDATE_SETTING", u"Update Setting"), BS_GROUPBOX | WS_VISIBLE,
                          RECT{8, 4, 512, 236}, this, IDC_SETTING_GROUP);
    m_path.Create(WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, RECT{16, 22, 440, 44}, this, IDC_PATH);
    m_browse.Create("...", BS_PUSHBUTTON | WS_VISIBLE, RECT{446, 22, 504, 44}, this, IDC_BROWSE);
    m_list.Create(WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{16, 50, 504, 200}, this, IDC_SITE_LIST);
    m_list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, QString(), LVCFMT_LEFT, 25);
    m_list.InsertColumn(1, Text(u"ID_SW_UPDATE_SITENAME", u"Site Name"), LVCFMT_LEFT, 100);
    m_list.InsertColumn(2, Text(u"ID_SW_UPDATE_MODEL", u"Model"), LVCFMT_LEFT, 80);
    m_list.InsertColumn(3, Text(u"ID_SW_UPDATE_STATUS", u"Status"), LVCFMT_LEFT, 278);
    m_selectAll.Create(Text(u"ID_SW_UPDATE_SELECT_ALL", u"Select All"), BS_PUSHBUTTON | WS_VISIBLE,
                       RECT{16, 206, 116, 228}, this, IDC_SELECT_ALL);
    m_clearAll.Create(Text(u"ID_SW_UPDATE_CLEAR_ALL", u"Clear All"), BS_PUSHBUTTON | WS_VISIBLE,
                      RECT{122, 206, 222, 228}, this, IDC_CLEAR_ALL);
    m_reboot.Create(Text(u"ID_SW_UPDATE_REBOOT", u"Reboot after update"), BS_AUTOCHECKBOX | WS_VISIBLE,
                    RECT{300, 206, 504, 228}, this, IDC_REBOOT);
    m_reboot.SetCheck(BST_CHECKED);  // the chunks always ask for the restart
    m_progressGroup.Create(Text(u"ID_SW_UPDATE_PROGRESS", u"Progress"), BS_GROUPBOX | WS_VISIBLE,
                           RECT{8, 240, 512, 334}, this, IDC_PROGRESS_GROUP);
    m_status.Create(Text(u"ID_SW_UPDATE_READY", u"Ready"), WS_VISIBLE, RECT{16, 258, 504, 276}, this, IDC_STATUS);
    m_file.Create(QString(), WS_VISIBLE, RECT{16, 280, 504, 298}, this, IDC_FILE);
    m_progress.Create(WS_VISIBLE, RECT{16, 304, 504, 324}, this, IDC_PROGRESS);
    m_update.Create(Text(u"ID_SW_UPDATE_UPDATE", u"Update"), BS_PUSHBUTTON | WS_VISIBLE, RECT{236, 344, 326, 370}, this,
                    IDC_UPDATE);
    m_cancel.Create(Text(u"ID_SW_UPDATE_CANCEL", u"Cancel"), BS_PUSHBUTTON | WS_VISIBLE, RECT{330, 344, 420, 370}, this,
                    IDC_CANCEL_UPDATE);
    m_exit.Create(Text(u"ID_SW_UPDATE_EXIT", u"Exit"), BS_PUSHBUTTON | WS_VISIBLE, RECT{424, 344, 512, 370}, this,
                  IDC_EXIT);
    m_job->files.Clear();
    // m_nState starts at -1, so this first call is not skipped as a repeat and really sets the
    // buttons. They must have been created by now, as must the list columns that FillSiteList
    // writes into.
    SetState(STATE_READY);
    FillSiteList();
    return TRUE;
}

void CUpdateDlg::OnCancel() {
    if (m_nState == STATE_UPDATING) return;  // Exit is off while the worker runs
    CDialog::OnCancel();
}

// ---- the site list ----

int CUpdateDlg::ModelIndexFor(int site) const {
    const int model = m_store.GetModelIndex(site);
    const int refined = zr_model::Traits(model).parserRefinesTo;
    return refined != 0 && m_facade.GetQdParserType(site) == refined ? refined : model;
}

void CUpdateDlg::FillSiteList() {
    // Keeps OnItemChanged quiet while rows are inserted and checked, so a half-filled list does
    // not change the state. Each way out of this method has to reset it.
    m_bFilling = true;
    m_list.DeleteAllItems();
    char16_t group[32] = {};
    if (m_nCurrentSite < 0 || !m_groups.GetGroupOfSite(m_nCurrentSite, group)) {
        m_bFilling = false;
        return;
    }
    const int current = ModelIndexFor(m_nCurrentSite);
    // Any protocol other than 1 counts as 0. The value picks the file filter in OnBrowse and the
    // reader in TakeUpdateFile, and OnUpdate hands it to the worker.
    m_nProtocol = m_store.GetProtocol(m_nCurrentSite) == 1 ? 1 : 0;
    const SITE_GROUP* members = nullptr;
    // Groups are matched by name. If none matches, members stays null and the loop below does not
    // run.
    for (const auto& g : m_groups.GetGroups())
        if (NameOf(g->szGroupName) == NameOf(group)) members = g.get();
    int row = 0;
    for (int i = 0; members && i < members->nSiteNum; ++i) {
        const int site = m_store.FindSiteByName(std::u16string(NameOf(members->szSiteName[i])));
        // A group may name a site the store does not have, which gives a negative index. Only
        // connect state 3 counts as logged in.
        if (site < 0 || m_store.GetConnectState(site) != 3) continue;
        int level = 0;
        uint8_t rights0 = 0;
        {
            // The two values are copied out under the table lock, and info is not used after the
            // lock is released.
            std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
            const SITE_INFO* info = m_store.GetSiteInfo(site);
            if (!info) continue;
            level = info->nUserLevel;
            rights0 = info->byRights[0];
        }
        if (!ModelsFit(current, ModelIndexFor(site))) continue;
        // The current site's model decides which test applies, and only that one is made. If it
        // needs an administrator, level 3 with rights byte 0 at zero is listed. If not, level 1
        // with the byte set is listed and level 3 without it is skipped.
        if (NeedsAdministrator(current) ? level != 3 : rights0 == 0) continue;
        AddSiteRow(site, row++);
    }
    m_bFilling = false;
}

void CUpdateDlg::AddSiteRow(int site, int row) {
    std::u16string name;
    char model[32] = {};
    {
        // The lock stays held while the name and the model text are built, since both read from
        // info. It is recursive, so code called here may take it again on this thread.
        std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
        const SITE_INFO* info = m_store.GetSiteInfo(site);
        if (!info) return;
        name = std::u16string(NameOf(info->szName));
        const int index = ModelIndexFor(site);
        // A fixed update name for the model wins. Otherwise the name is built from the model
        // index, the channel count and a status byte, and the column stays blank if that fails.
        if (const char* shown = zr_model::Traits(index).updateName) std::strcpy(model, shown);
        else if (!CModelCode::ModelNameFromParts(index, info->Device.wChannelCount, info->byStatus[1] + 1, model))
            model[0] = '\0';
    }
    const int item = m_list.InsertItem(row, QString());
    m_list.SetItemText(item, 1, Q(name));
    m_list.SetItemText(item, 2, QString::fromStdU16String(win::AnsiToUtf16(model)));
    m_list.SetItemText(item, 3, Text(u"ID_SW_UPDATE_READY", u"Ready"));
    m_list.SetItemData(item, static_cast<win::DWORD_PTR>(row));
    if (site == m_nCurrentSite) m_list.SetCheck(item, TRUE);
}

int CUpdateDlg::CheckedCount() const {
    int n = 0;
    for (int i = 0; i < m_list.GetItemCount(); ++i) n += m_list.GetCheck(i) ? 1 : 0;
    return n;
}

// Check boxes move the dialog only between ready and can-update. While updating, and after a
// finished or failed run, changing them leaves the state alone.
void CUpdateDlg::OnItemChanged() {
    if (m_bFilling || (m_nState != STATE_READY && m_nState != STATE_CAN_UPDATE)) return;
    SetState(CheckedCount() > 0 && m_job->files.valid ? STATE_CAN_UPDATE : STATE_READY);
}

void CUpdateDlg::OnColumnClick(int column) {
    // Worker reports and job items name a row by its position, so moving rows during a run would
    // put a status on the wrong site.
    if (m_nState != STATE_READY && m_nState != STATE_CAN_UPDATE) return;
    struct Row {
        QString texts[4];
        bool checked;
        win::DWORD_PTR data;
    };
    std::vector<Row> rows;
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
        // Everything a row shows is copied before the list is emptied, including its check box and
        // item data, which InsertItem would not bring back.
        Row r{{}, m_list.GetCheck(i) != 0, m_list.GetItemData(i)};
        for (int c = 0; c < 4; ++c) r.texts[c] = m_list.GetItemText(i, c);
        rows.push_back(r);
    }
    const int c = std::clamp(column, 0, 3);
    // The order is always ascending, so a second click does not reverse it. Texts are compared
    // character by character, which puts "Site 10" before "Site 2". Rows with equal texts keep
    // their order.
    std::stable_sort(rows.begin(), rows.end(), [c](const Row& a, const Row& b) { return a.texts[c] < b.texts[c]; });
    // The same rows come back with the same checks, so the state does not need to be worked out
    // again for each one.
    m_bFilling = true;
    m_list.DeleteAllItems();
    for (size_t i = 0; i < rows.size(); ++i) {
        const int item = m_list.InsertItem(static_cast<int>(i), rows[i].texts[0]);
        for (int col = 1; col < 4; ++col) m_list.SetItemText(item, col, rows[i].texts[col]);
        m_list.SetItemData(item, rows[i].data);
        m_list.SetCheck(item, rows[i].checked);
    }
    m_bFilling = false;
}

// Sets no state itself. Each box that changes comes back through WM_NOTIFY to OnItemChanged, which
// enables Update if a valid file is there.
void CUpdateDlg::OnSelectAll() {
    for (int i = 0; i < m_list.GetItemCount(); ++i) m_list.SetCheck(i, TRUE);
}

void CUpdateDlg::OnClearAll() {
    for (int i = 0; i < m_list.GetItemCount(); ++i) m_list.SetCheck(i, FALSE);
}

// ---- the update file ----

void CUpdateDlg::OnBrowse() {
    const QString filter = m_nProtocol == 1 ? "Update File (*.upgrade)|*.upgrade||" : "Update File (*.sh)|*.sh||";
    // The file dialog can change the process's current folder, so it is put back whether or not a
    // file was chosen.
    const QString here = QDir::currentPath();
    CFileDialog dlg(TRUE, QString(), QString(), OFN_HIDEREADONLY, filter, this);
    const bool chosen = GetModalService().RunCommonDialog(dlg, this) == IDOK && !dlg.GetPathName().isEmpty();
    QDir::setCurrent(here);
    // Leaving the file dialog without a choice also drops a file taken earlier, so Update goes off
    // again.
    if (!chosen) {
        m_job->files.Clear();
        SetState(STATE_READY);
        return;
    }
    TakeUpdateFile(win::Utf16ToAnsi(dlg.GetPathName().toStdU16String()));
}

// Fills the job's file set in place. The path is shown even when the file cannot be read, so the
// user sees which one was refused.
void CUpdateDlg::TakeUpdateFile(const std::string& path) {
    UpdateFileSet& set = m_job->files;
    const bool read = m_nProtocol == 1 ? ReadQdUpgradeFile(path, &set) : ReadTkUpdateScript(path, &set);
    m_path.SetWindowText(QString::fromStdU16String(win::AnsiToUtf16(path)));
    if (!read) {
        set.Clear();
        SetState(STATE_READY);
        return;
    }
    // Reading only gives the list of files; this checks them in the script's folder. Only after
    // that does the facade get the path, and only for protocol 1.
    if (CheckUpdateFiles(set.folder, &set)) {
        if (m_nProtocol == 1) {
            const std::u16string info = win::AnsiToUtf16(set.qdInfo);
            m_facade.SetUpdateFilePath(info.c_str());
        }
        // With no row checked the set is still kept, and the first check box then enables Update
        // through OnItemChanged. After a finished run, taking a file again is what makes a new run
        // possible.
        if (CheckedCount() > 0 && m_nState != STATE_CAN_UPDATE) SetState(STATE_CAN_UPDATE);
    } else {
        // Clear wipes the path too, so it is saved first and put back. Only the path survives a
        // failed check.
        const std::string kept = set.path;
        set.Clear();
        set.path = kept;
        SetState(STATE_READY);
    }
}

// ---- the run ----

void CUpdateDlg::OnUpdate() {
    if (CheckedCount() == 0 || !m_job->files.valid || IsWorkerRunning()) return;
    m_progress.SetRange32(0, static_cast<int>(m_job->files.chunkTotal));
    m_progress.SetPos(0);
    m_job->items.clear();
    // Unchecked rows get a record too, told apart by the checked flag, so ItemOfRow finds one for
    // every listed row. The row number is the position at this moment, not the item data, which
    // sorting carries along.
    for (int i = 0; i < m_list.GetItemCount(); ++i) {
        auto item = std::make_unique<UPDATE_ITEM>();
        item->row = i;
        const QString name = m_list.GetItemText(i, 1);
        // The site is found again by its shown name, because the list does not store the site
        // index.
        item->site = m_store.FindSiteByName(name.toStdU16String());
        SetAnsi(item->siteName, name);
        SetAnsi(item->modelName, m_list.GetItemText(i, 2));
        item->checked = m_list.GetCheck(i) ? 1 : 0;
        m_job->items.push_back(std::move(item));
    }
    m_job->protocol = m_nProtocol;
    m_job->currentSite = m_nCurrentSite;
    // An earlier run may have left the flag at 1, which would tell the new worker to cancel at
    // once.
    m_job->cancel.store(0);
    // Comes before StartWorker, which sets STATE_FAILED if the thread cannot be created. The other
    // way round, that failure would be overwritten.
    SetState(STATE_UPDATING);
    StartWorker();
    m_progress.SetPos(0);
}

void CUpdateDlg::OnCancelUpdate() {
    if (m_nState == STATE_DONE) return;
    // The flag is raised first, so the worker can see it while this thread pauses. Its reports are
    // posted, not sent, so the pause does not hold it up.
    m_job->cancel.store(1);
    win::Sleep(kCancelSettleMs);
    // Set before waiting for the worker. Messages are still handled during that wait, and a second
    // Cancel or a MarkCurrentFailed arriving then returns at once because the state is done.
    SetState(STATE_DONE);
    if (IsWorkerRunning()) {
        m_pWorker->PostThreadMessage(CUpdateWorker::WM_UPW_SEND_463, 0, 0);
        StopWorker();
    }
    // SetItemStatus selects the row it puts in progress, so the selection mark points to the site
    // being updated. It is marked after the worker has ended.
    const int mark = m_list.GetSelectionMark();
    if (mark >= 0) SetItemStatus(mark, UPDATE_ROW_CANCEL, UPDATE_REASON_NONE);
}

// A worker object left from an earlier run is ended and released first. The thread is created
// suspended and starts only at ResumeThread. If creation fails, the object is dropped so that
// StopWorker has nothing to wait for.
void CUpdateDlg::StartWorker() {
    StopWorker();
    m_pWorker = std::make_unique<CUpdateWorker>(m_facade, m_store, *this, m_job);
    if (!m_pWorker->CreateThread(win::CREATE_SUSPENDED, win::THREAD_PRIORITY_BELOW_NORMAL)) {
        m_pWorker.reset();
        SetState(STATE_FAILED);
        return;
    }
    m_pWorker->ResumeThread();
}

void CUpdateDlg::StopWorker() {
    if (!m_pWorker) return;
    // The worker ends after its current chunk; its reports keep arriving here meanwhile.
    m_pWorker->QuitUntilEnded(kStopRepostMs);
    m_pWorker.reset();
}

// Changes only the record, not the text in the list. The exchange succeeds only if the row is
// still in progress, so a row the worker has completed in the meantime stays complete.
void CUpdateDlg::MarkCurrentFailed() {
    if (m_nState == STATE_DONE) return;
    if (UPDATE_ITEM* item = ItemOfRow(m_list.GetSelectionMark())) {
        int expected = UPDATE_ROW_IN_PROGRESS;
        item->status.compare_exchange_strong(expected, UPDATE_ROW_FAIL);
    }
}

// ---- the dialog's parts ----

void CUpdateDlg::SetState(int state) {
    if (state == m_nState) return;
    m_nState = state;
    // While updating, Cancel is the only one of the three that is on. Exit is on in all other
    // states, and Update only in can-update, which has no status text and leaves the former one
    // standing.
    m_update.EnableWindow(state == STATE_CAN_UPDATE);
    m_cancel.EnableWindow(state == STATE_UPDATING);
    m_exit.EnableWindow(state != STATE_UPDATING);
    switch (state) {
    case STATE_READY: m_status.SetWindowText(Text(u"ID_SW_UPDATE_READY", u"Ready")); break;
    case STATE_UPDATING:
        m_status.SetWindowText(Text(u"ID_SW_UPDATE_UPDATE_FILE", u"S/W update is in progress."));
        break;
    case STATE_DONE: m_status.SetWindowText(Text(u"ID_SW_UPDATE_COMPLATE", u"Complete")); break;
    case STATE_FAILED: m_status.SetWindowText(Text(u"ID_SW_UPDATE_FAIL", u"Fail")); break;
    default: break;
    }
}

// Returns null until OnUpdate has filled the items. SetItemStatus then changes only the text, and
// GetItemStatus answers UPDATE_ROW_FAIL.
UPDATE_ITEM* CUpdateDlg::ItemOfRow(int row) const {
    for (const auto& item : m_job->items)
        if (item->row == row) return item.get();
    return nullptr;
}

void CUpdateDlg::SetItemStatus(int row, int status, int reason) {
    if (row < 0 || row >= m_list.GetItemCount()) return;
    UPDATE_ITEM* item = ItemOfRow(row);
    // A failure that arrives late must not undo a completed row.
    if (status == UPDATE_ROW_FAIL && item && item->status.load() == UPDATE_ROW_COMPLETE) return;
    if (item) item->status.store(status);
    QString text;
    switch (status) {
    case UPDATE_ROW_READY: text = Text(u"ID_SW_UPDATE_READY", u"Ready"); break;
    case UPDATE_ROW_IN_PROGRESS: text = Text(u"ID_SW_UPDATE_IN_PROGRESS", u"In Progress"); break;
    case UPDATE_ROW_CANCEL: text = Text(u"ID_SW_UPDATE_CANCEL", u"Cancel"); break;
    case UPDATE_ROW_COMPLETE: text = Text(u"ID_SW_UPDATE_COMPLATE", u"Complete"); break;
    case UPDATE_ROW_FAIL: {
        text = Text(u"ID_SW_UPDATE_FAIL", u"Fail");
        QString why;
        switch (reason) {
        case UPDATE_REASON_DISCONNECTED: why = Message(u"ID_MSG_DISCONN", u"DVR Server is disconnected."); break;
        case UPDATE_REASON_NO_RIGHT:
            why = Message(u"ID_MSG_GROUP_NO_RIGHT", u"You have no right to perform this function.");
            break;
        case UPDATE_REASON_NOT_COMPATIBLE:
            why = Message(u"ID_MSG_UPDATE_NOT_COMPATIBLE", u"Update file is not compatible with DVR Server.");
            break;
        case UPDATE_REASON_NO_RESPONSE: why = Message(u"ID_MSG_NORESPOND", u"DVR server is not responding."); break;
        default: break;
        }
        if (!why.isEmpty()) text = QString("%1 (%2)").arg(text, why);
        break;
    }
    default: return;
    }
    m_list.SetItemText(row, 3, text);
    // This selection is also a record of which row is running: OnCancelUpdate and
    // MarkCurrentFailed find it through the selection mark.
    if (status == UPDATE_ROW_IN_PROGRESS) {
        m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_list.EnsureVisible(row, FALSE);
    }
}

int CUpdateDlg::GetItemStatus(int row) const {
    const UPDATE_ITEM* item = ItemOfRow(row);
    return item ? item->status.load() : UPDATE_ROW_FAIL;
}

void CUpdateDlg::SetProgress(uint32_t position) { m_progress.SetPos(static_cast<int>(position)); }

void CUpdateDlg::SetFileLabel(const std::string& name) {
    m_file.SetWindowText(QString::fromStdU16String(win::AnsiToUtf16(name)));
}

// ---- reports of the worker, posted to the window ----

void CUpdateDlg::OnRowStatus(int row, int status, int reason) {
    win::PostMessage(GetSafeHwnd(), WM_UPDATE_ROW, static_cast<win::WPARAM>(row),
                     static_cast<win::LPARAM>(status | (reason << 8)));
}

void CUpdateDlg::OnProgress(uint32_t position) { win::PostMessage(GetSafeHwnd(), WM_UPDATE_PROGRESS, position, 0); }

// The text waits in m_pendingFile, and the message only says that there is one. If two labels come
// before the window handles the first message, the newer one is shown both times.
void CUpdateDlg::OnFileLabel(const std::string& name) {
    {
        std::lock_guard<std::mutex> g(m_fileLock);
        m_pendingFile = name;
    }
    win::PostMessage(GetSafeHwnd(), WM_UPDATE_FILE, 0, 0);
}

void CUpdateDlg::OnUpdateDone() { win::PostMessage(GetSafeHwnd(), WM_UPDATE_DONE, 0, 0); }

win::LRESULT CUpdateDlg::WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
    case WM_UPDATE_ROW:
        SetItemStatus(static_cast<int>(wParam), static_cast<int>(lParam & 0xFF), static_cast<int>(lParam >> 8));
        return 0;
    case WM_UPDATE_PROGRESS: SetProgress(static_cast<uint32_t>(wParam)); return 0;
    case WM_UPDATE_FILE: {
        std::string name;
        {
            std::lock_guard<std::mutex> g(m_fileLock);
            // Copied so that the lock is released before the window is touched, and the worker
            // never waits for drawing.
            name = m_pendingFile;
        }
        SetFileLabel(name);
        return 0;
    }
    case WM_UPDATE_DONE: SetState(STATE_DONE); return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case IDC_BROWSE: OnBrowse(); return 0;
            case IDC_UPDATE: OnUpdate(); return 0;
            case IDC_CANCEL_UPDATE: OnCancelUpdate(); return 0;
            case IDC_SELECT_ALL: OnSelectAll(); return 0;
            case IDC_CLEAR_ALL: OnClearAll(); return 0;
            case IDC_EXIT:
                if (m_nState != STATE_UPDATING) EndDialog(IDCANCEL);
                return 0;
            default: break;
            }
        }
        break;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr && hdr->idFrom == IDC_SITE_LIST) {
            const auto* lv = reinterpret_cast<const NMLISTVIEW*>(lParam);
            // The check box is held in the state image bits. Comparing old and new state lets only
            // a real change of the box through, so selecting or focusing a row, as SetItemStatus
            // does, does not count the checks again.
            if (hdr->code == LVN_ITEMCHANGED && (lv->uChanged & LVIF_STATE) &&
                ((lv->uOldState ^ lv->uNewState) & LVIS_STATEIMAGEMASK))
                OnItemChanged();
            else if (hdr->code == LVN_COLUMNCLICK) OnColumnClick(lv->iSubItem);
        }
        break;
    }
    default: break;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

}  // namespace orvik
