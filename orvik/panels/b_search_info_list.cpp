/*
 * Keeps the backup sets in a vector and shows them in a grid, one row per set in the same order,
 * so that a selected row number serves as an index into the vector. Opening the dialog creates the
 * controls, loads the list and fills the grid. Button clicks arrive in WindowProc; their handlers
 * change the vector and then rebuild the rows. The file is written only on OK or Cancel, so
 * changes stay in memory until then.
 */
#include "orvik/panels/b_search_info_list.h"

#include <cstring>

#include <QFont>
#include <QFontMetrics>

#include <algorithm>

#include "imports/yarrik/config_file_io.h"
#include "orvik/panels/b_search_info_setup.h"
#include "orvik/panels/panel_host.h"
#include "orvik/panels/user_file_notice.h"
#include "platform/ui/modal_service.h"

namespace orvik {

using namespace ui;

namespace {

constexpr int kDialogWidth = 440, kDialogHeight = 300;
constexpr RECT kGridRect{10, 10, 430, 236};
constexpr int kButtonY = 248, kButtonH = 26, kButtonW = 66;

// These places are provisional: FitButtons moves every button once its caption is known, with
// kButtonW as the least width.
RECT ButtonRect(int x) { return RECT{x, kButtonY, x + kButtonW, kButtonY + kButtonH}; }

// Line breaks cannot be kept in backup.ini.
bool FitsListFile(const QString& text) { return !text.contains(QChar('\r')) && !text.contains(QChar('\n')); }

}  // namespace

// The host is held by reference and must outlive the dialog.
CBSearchInfoList::CBSearchInfoList(IPanelHost& host, CWnd* owner) : CDialog(IDD, owner), m_host(host) {
    SetInitialSize(kDialogWidth, kDialogHeight);
}

CBSearchInfoList::~CBSearchInfoList() = default;

QString CBSearchInfoList::Text(const char16_t* key, const char16_t* defaultText) const {
    return QString::fromStdU16String(m_host.GetConfigFileIO().IniFileReadStringEx(u"BACKUP", key, defaultText));
}

BOOL CBSearchInfoList::OnInitDialog() {
    CDialog::OnInitDialog();
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    SetFont(font);
    SetWindowText(Text(u"ID_TITLE", u"Backup Search"));
    const DWORD visible = WS_VISIBLE | WS_TABSTOP;
    m_grid.Create(WS_VISIBLE, kGridRect, this, IDC_GRID);
    m_btnAdd.Create(Text(u"ID_ADD", u"Add"), BS_PUSHBUTTON | visible, ButtonRect(10), this, IDC_ADD);
    m_btnEdit.Create(Text(u"ID_EDIT", u"Edit"), BS_PUSHBUTTON | visible, ButtonRect(80), this, IDC_EDIT);
    m_btnDelete.Create(Text(u"ID_DELETE", u"Delete"), BS_PUSHBUTTON | visible, ButtonRect(150), this, IDC_DELETE);
    m_btnUpdate.Create(Text(u"ID_UPDATE", u"Update"), BS_PUSHBUTTON | visible, ButtonRect(220), this, IDC_UPDATE);
    m_btnOk.Create(Text(u"ID_OK", u"Ok"), BS_DEFPUSHBUTTON | visible, ButtonRect(294), this, IDOK);
    m_btnCancel.Create(Text(u"ID_CANCEL", u"Cancel"), BS_PUSHBUTTON | visible, ButtonRect(364), this, IDCANCEL);
    SetDefID(IDOK);
    // Runs after all buttons have their captions, which it measures, and before the columns are
    // added, because it may widen the grid whose ClientWidth sizes the second column.
    FitButtons();

    m_grid.SetNotifyOwner(this);
    m_grid.InitListStyle(18, 14, FALSE, 16);
    m_grid.SetFitColumnsToTexts(TRUE);  // names and folders shown whole
    // These strings must stay alive until AddColumn is called, since the column table only points
    // into them.
    const std::u16string name = Text(u"ID_BACKUP_NAME", u"Name").toStdU16String();
    const std::u16string list = Text(u"ID_LIST", u"Backup List").toStdU16String();
    // The folder column takes the rest of the grid's width.
    const tagGridColumn columns[] = {{name.c_str(), 100, 0}, {list.c_str(), m_grid.ClientWidth() - 100, 0}};
    m_grid.AddColumn(columns, 2);
    // The order matters: FillGrid shows what LoadList read, and LoadList is also where a damaged
    // file is detected and kept aside, ahead of the notice.
    LoadList();
    FillGrid();
    ShowDamagedFileNotices(this, Messages());  // a damaged backup.ini, said once
    return TRUE;
}

// The buttons widen to their texts (a translation may be longer than the
// English), the four list buttons from the left, OK and Cancel at the
// right; the dialog and its grid widen when the row needs more room.
void CBSearchInfoList::FitButtons() {
    const QFontMetrics metrics(m_btnAdd.GetWidget() ? m_btnAdd.GetWidget()->font() : QFont());
    // A caption gets 16 pixels of room around it: 40 pixels of text stays at the minimum of 66, 70
    // pixels gives 86.
    auto width = [&](CButton& b) { return std::max(kButtonW, metrics.horizontalAdvance(b.GetWindowText()) + 16); };
    constexpr int kGap = 4, kGroupGap = 8;
    int x = kGridRect.left;
    for (CButton* b : {&m_btnAdd, &m_btnEdit, &m_btnDelete, &m_btnUpdate}) {
        const int w = width(*b);
        b->MoveWindow(x, kButtonY, w, kButtonH);
        x += w + kGap;
    }
    const int ok = width(m_btnOk), cancel = width(m_btnCancel);
    // x already includes the gap after the last list button, so that gap is taken off again. With
    // every button at 66, x is 290 and the sum is 290 - 4 + 8 + 66 + 4 + 66 = 430, exactly the
    // grid's right edge, and nothing widens. One button of 86 gives 450.
    const int right = std::max(int(kGridRect.right), x - kGap + kGroupGap + ok + kGap + cancel);
    m_btnCancel.MoveWindow(right - cancel, kButtonY, cancel, kButtonH);
    m_btnOk.MoveWindow(right - cancel - kGap - ok, kButtonY, ok, kButtonH);
    if (right == kGridRect.right) return;
    m_grid.MoveWindow(kGridRect.left, kGridRect.top, right - kGridRect.left, kGridRect.bottom - kGridRect.top);
    RECT client{};
    GetClientRect(&client);
    // Keeps the 10 pixel margin right of the grid, so a right edge of 450 gives a width of 460.
    // The height is unchanged.
    if (QWidget* dialog = GetWidget())
        dialog->resize(right + (kDialogWidth - kGridRect.right), client.bottom - client.top);
}

// Only clicks on the four list buttons are handled here; everything else, OK and Cancel included,
// goes to the base class.
LRESULT CBSearchInfoList::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ADD: OnAdd(); return 0;
        case IDC_EDIT: OnEdit(); return 0;
        case IDC_DELETE: OnDelete(); return 0;
        case IDC_UPDATE: OnUpdate(); return 0;
        default: break;
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

void CBSearchInfoList::AddRow(const tagBackupSetEntry& entry) {
    const int row = m_grid.RowAdd(1);
    // A row the grid refuses is not counted, so m_nRowCount follows the rows really added.
    if (row < 0) return;
    m_grid.SetCellText(AnsiFieldText(entry.name, sizeof entry.name), 0, row, TRUE);
    m_grid.SetCellText(AnsiFieldText(entry.path, sizeof entry.path), 1, row, TRUE);
    ++m_nRowCount;
}

// Appends without clearing the grid, so it suits an empty grid; later changes go through
// RebuildRows.
void CBSearchInfoList::FillGrid() {
    m_nRowCount = 0;
    for (const tagBackupSetEntry& entry : m_entries) AddRow(entry);
    m_grid.OnSwDoRedraw();
}

void CBSearchInfoList::RebuildRows() {
    if (m_grid.RowCountGet() > 0) m_grid.RowRemoveAll();
    FillGrid();
}

int CBSearchInfoList::SelectedEntry() const {
    const int row = m_grid.IsWindow() ? m_grid.SelectionGetFirstRowInColumn(0) : -1;
    // A row outside the vector counts as no selection, which lets callers index m_entries without
    // a further check.
    return row >= 0 && row < static_cast<int>(m_entries.size()) ? row : -1;
}

void CBSearchInfoList::ShowNoData() {
    AfxMessageBox(QString::fromStdU16String(
        m_host.GetConfigFileIO().IniFileReadStringEx(u"MESSAGE", u"ID_MSG_NODATA", u"No data exists !")));
}

void CBSearchInfoList::OnAdd() {
    CBSearchInfoSetup dlg(m_host, this);
    if (dlg.DoModal() != IDOK) return;
    // A line break would split the value over two lines of the file, so such text is refused in
    // the same way as a folder without the store layout.
    if (!FitsListFile(dlg.GetName()) || !FitsListFile(dlg.GetPath()) || !CheckBackupFolder(dlg.GetPath(), nullptr)) {
        ShowNoData();
        return;
    }
    tagBackupSetEntry entry{};
    StoreText(entry.name, dlg.GetName(), kAddedBytes);
    StoreText(entry.path, dlg.GetPath(), kAddedBytes);
    // Compares the stored form, after the cut to kAddedBytes: two names that differ only beyond
    // that point count as the same. Case matters.
    for (const tagBackupSetEntry& e : m_entries) {
        if (std::strcmp(e.name, entry.name) == 0) {
            AfxMessageBox(QStringLiteral("This Backup name already exists."));
            return;
        }
    }
    m_entries.push_back(entry);
    RebuildRows();
}

void CBSearchInfoList::OnEdit() {
    const int index = SelectedEntry();
    if (index < 0) return;
    tagBackupSetEntry& entry = m_entries[static_cast<size_t>(index)];
    CBSearchInfoSetup dlg(m_host, this, AnsiFieldText(entry.name, sizeof entry.name),
                          AnsiFieldText(entry.path, sizeof entry.path));
    dlg.SetEditMode();
    if (dlg.DoModal() != IDOK) return;
    // The new path is first put into a scratch entry, so that it is compared in its stored form
    // and the real entry stays untouched until the checks pass.
    tagBackupSetEntry edited{};
    StoreText(edited.path, dlg.GetPath(), kStoredBytes);
    // With the path unchanged the edit ends before the folder check, so a set whose folder is
    // currently unavailable can be viewed without a message.
    if (std::strcmp(edited.path, entry.path) == 0) return;
    if (!FitsListFile(dlg.GetPath()) || !CheckBackupFolder(dlg.GetPath(), nullptr)) {
        ShowNoData();
        return;
    }
    StoreText(entry.name, dlg.GetName(), kStoredBytes);
    // Copies the whole field with its zero tail, because SaveList compares entries byte by byte.
    std::memcpy(entry.path, edited.path, sizeof entry.path);
    RebuildRows();
}

void CBSearchInfoList::OnDelete() {
    const int index = SelectedEntry();
    if (index >= 0) m_entries.erase(m_entries.begin() + index);
    RebuildRows();
}

// Drops every set whose folder fails the layout check at this moment, including one on a drive
// that is just not connected. Cancel does not bring them back, since it saves the list too.
void CBSearchInfoList::OnUpdate() {
    std::erase_if(m_entries, [](const tagBackupSetEntry& e) {
        return !CheckBackupFolder(AnsiFieldText(e.path, sizeof e.path), nullptr);
    });
    RebuildRows();
}

// The returned function captures this, so it must not be used after the dialog is gone.
std::function<std::u16string(std::u16string_view, std::u16string_view)> CBSearchInfoList::Messages() const {
    return [this](std::u16string_view key, std::u16string_view english) {
        return m_host.GetConfigFileIO().IniFileReadStringEx(u"MESSAGE", key, english);
    };
}

bool CBSearchInfoList::SaveListOrSay() {
    win::UserFileError error;
    if (SaveList(&error)) return true;
    ShowSaveFailure(this, Messages(), error);
    return false;
}

void CBSearchInfoList::OnOK() {
    // A list that could not be stored is said to be so; the chosen set still opens.
    SaveListOrSay();
    const int index = SelectedEntry();
    // Without a selection the dialog stays open, although the list has been saved by then.
    if (index < 0) return;
    const tagBackupSetEntry& entry = m_entries[static_cast<size_t>(index)];
    m_strName = AnsiFieldText(entry.name, sizeof entry.name);
    m_strPath = AnsiFieldText(entry.path, sizeof entry.path);
    EndDialog(IDOK);
}

// Cancel gives up only the choice of a set: additions, edits and deletions are still written, and
// the chosen name and path are left as they were.
void CBSearchInfoList::OnCancel() {
    SaveListOrSay();
    EndDialog(IDCANCEL);
}

}  // namespace orvik
