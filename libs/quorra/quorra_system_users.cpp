// The user accounts of the System page: the grid of the page's user list
// and its Add, Edit and Delete buttons with their modal dialogs.
#include "libs/quorra/change_pass_dlg.h"
#include "libs/quorra/page_helpers.h"
#include "libs/quorra/quorra_system.h"
#include "libs/quorra/system_user_dlg.h"

namespace quorra {

namespace {

enum UserColumn : int { COLUMN_ID = 0, COLUMN_LEVEL };

}  // namespace

void CQuorraSystem::PrepareUserGrid() {
    m_levelTexts = UserLevelTexts(m_app);
    m_grid.SetNotifyOwner(this);
    m_grid.InitListStyle(18, 12, FALSE, 16);
    // The titles live in a member because the column records below hold bare pointers into these
    // strings, which a temporary would leave dangling.
    m_columnTitles = {LangText(m_app, u"SETUP_NETWORK", u"ID_NETWORK_DDNS_ID").toStdU16String(),
                      LangText(m_app, u"SETUP_SYSTEM", u"ID_SYSTEM_USER_LEVEL").toStdU16String()};
    const tagGridColumn columns[2] = {{m_columnTitles[0].c_str(), 122, 0}, {m_columnTitles[1].c_str(), 60, 0}};
    m_grid.AddColumn(columns, 2);
}

// Rebuilds the rows in list order, so grid row n is user n. OnEdit and OnDelete rely on this when
// they use the selected row as an index into the user list.
void CQuorraSystem::FillUserGrid() {
    m_grid.RowRemoveAll();
    for (int i = 0; i < m_users.Count(); ++i) {
        const CSystemUser& user = m_users.User(i);
        const int row = m_grid.RowAdd();
        m_grid.SetCellTextEx(QString::fromStdU16String(user.Id()), COLUMN_ID, row, TRUE, FALSE);
        const QString level = user.Level() < static_cast<uint32_t>(m_levelTexts.size())
                                  ? m_levelTexts[static_cast<qsizetype>(user.Level())]
                                  : QString("Unknown User");
        m_grid.SetCellTextEx(level, COLUMN_LEVEL, row, TRUE, FALSE);
    }
    m_grid.OnSwDoRedraw();
}

// The copy of the shared flag stays on this stack, so it can be read even if the page is destroyed
// inside DoModal. Once it reads false no member may be touched, not even m_pPopup; IDCANCEL then
// makes each caller return at its test for IDOK.
int CQuorraSystem::RunPopup(ui::CDialog& dialog) {
    const std::shared_ptr<bool> alive = m_alive;
    m_pPopup = &dialog;
    const int result = dialog.DoModal();
    if (!*alive) return ui::IDCANCEL;
    m_pPopup = nullptr;
    return result;
}

void CQuorraSystem::ClosePopups() {
    // The pointer stays set here: RunPopup clears it once DoModal has returned.
    if (m_pPopup && m_pPopup->IsWindow() && !m_pPopup->HasEnded()) m_pPopup->EndDialog(ui::IDCANCEL);
}

void CQuorraSystem::OnAdd() {
    if (m_grid.RowCountGet() >= CSystemUserList::kMaxUsers) return;
    CSystemUserDlg dialog(m_app, this);
    if (RunPopup(dialog) != ui::IDOK) return;
    if (m_users.Add(dialog.Id(), dialog.Password(), dialog.Level()) == CSystemUserList::Result::Exists) {
        ShowMessage(m_app, this, u"ID_MSG_EXISTED_USEID");
        return;
    }
    FillUserGrid();
}

void CQuorraSystem::OnEdit() {
    const int row = m_grid.SelectionGetFirstRowInColumn(COLUMN_ID);
    if (row < 0 || row >= m_users.Count()) return;
    const CSystemUser& user = m_users.User(row);
    // The first row needs an extra confirmation, given its stored password; any result but IDOK
    // ends the edit before the user dialog opens.
    if (row == 0) {
        CChangePassDlg confirm(m_app, this, user.Password());
        if (RunPopup(confirm) != ui::IDOK) return;
    }
    CSystemUserDlg dialog(m_app, this);
    dialog.SetUser(user.Id(), user.Password(), user.Level());
    if (RunPopup(dialog) != ui::IDOK) return;
    if (m_users.Replace(row, dialog.Id(), dialog.Password(), dialog.Level()) == CSystemUserList::Result::Exists) {
        ShowMessage(m_app, this, u"ID_MSG_EXISTED_USEID");
        return;
    }
    FillUserGrid();
}

void CQuorraSystem::OnDelete() {
    const int row = m_grid.SelectionGetFirstRowInColumn(COLUMN_ID);
    // After any other result the grid keeps its rows.
    if (m_users.Remove(row) == CSystemUserList::Result::Done) FillUserGrid();
}

}  // namespace quorra
