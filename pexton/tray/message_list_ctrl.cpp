/*
 * Keeps two vectors behind an owner-data list: m_all holds every record in the current order,
 * m_shown the localized copies of those that pass the filter. Each change of records or order goes
 * through ShowFiltered, which refills m_shown and gives the list its row count. The list then asks
 * for cell contents through LVN_GETDISPINFO, which FillCell answers from m_shown by row index.
 * Init must run first, as the texts come through the owner.
 */
#include "pexton/tray/message_list_ctrl.h"

#include "pexton/tray/message_list_dlg.h"
#include "pexton/tray/pexton_bitmaps.h"
#include "pexton/tray/tray_core.h"
#include "platform/ui/modal_service.h"

#include <algorithm>

namespace pexton {

namespace {

constexpr int kIconSize = 16;

struct ColumnSpec {
    const char* key;
    int width;
};
constexpr ColumnSpec kColumnSpecs[CMessageListCtrl::kColumns] = {
    {"SUBJECT", 280}, {"FROM", 150}, {"RECEIVEDTIME", 250}};

using Order = bool (*)(const CEventMessage&, const CEventMessage&);
// Both tables are indexed by column. For the time column, later first counts as descending.
constexpr Order kDescending[CMessageListCtrl::kColumns] = {CEventMessage::SubjectDescending,
                                                           CEventMessage::FromDescending, CEventMessage::LaterFirst};
constexpr Order kAscending[CMessageListCtrl::kColumns] = {CEventMessage::SubjectAscending, CEventMessage::FromAscending,
                                                          CEventMessage::EarlierFirst};

}  // namespace

void CMessageListCtrl::Init(const std::list<CEventMessage>& records, CMessageListDlg* owner) {
    m_pOwner = owner;
    if (!m_icons.IsCreated()) m_icons.Create(LoadPextonBitmap(IDB_EVENT_ICONS), kIconSize, 0, win::RGB(0, 0, 0));
    SetImageList(&m_icons, ui::LVSIL_SMALL);
    std::fill(std::begin(m_sortDescending), std::end(m_sortDescending), 0);
    m_nSearchMode = 0;
    for (int c = 0; c < kColumns; ++c)
        InsertColumn(c, owner->GetCore().Text("MESSAGEBOXDLG", kColumnSpecs[c].key), ui::LVCFMT_LEFT,
                     kColumnSpecs[c].width);
    ModifyStyle(ui::LVS_TYPEMASK, ui::LVS_REPORT);
    SetItems(records);
}

void CMessageListCtrl::ApplyTexts() {
    const int selected = SelectedRow();
    int widths[kColumns];
    // The widths must be read before the columns are deleted, so that a width set by the user
    // survives the new headings.
    for (int c = 0; c < kColumns; ++c) widths[c] = GetColumnWidth(c);
    while (GetColumnCount() > 0) DeleteColumn(0);
    for (int c = 0; c < kColumns; ++c)
        InsertColumn(c, m_pOwner->GetCore().Text("MESSAGEBOXDLG", kColumnSpecs[c].key), ui::LVCFMT_LEFT,
                     widths[c] > 0 ? widths[c] : kColumnSpecs[c].width);
    const CTrayTexts& texts = m_pOwner->GetCore().GetTexts();
    // Only the shown copies are localized; ShowFiltered does the same for each copy it makes later
    // from m_all.
    for (CEventMessage& r : m_shown) r.LocalizeSubject(texts);
    if (!m_shown.empty()) RedrawItems(0, static_cast<int>(m_shown.size()) - 1);
    if (selected >= 0) SetItemState(selected, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
}

void CMessageListCtrl::Assign(const std::list<CEventMessage>& records) { m_all.assign(records.begin(), records.end()); }

void CMessageListCtrl::SetItems(const std::list<CEventMessage>& records) {
    Assign(records);
    Rebuild();
}

void CMessageListCtrl::Rebuild() {
    // m_bBusy keeps a nested call from sorting and refilling the vectors while an outer one is
    // still working on them.
    if (m_bBusy) return;
    m_bBusy = 1;
    std::sort(m_all.begin(), m_all.end(), CEventMessage::LaterFirst);
    // With the flags cleared, the next click on a heading sorts descending again.
    std::fill(std::begin(m_sortDescending), std::end(m_sortDescending), 0);
    ShowFiltered();
    m_bBusy = 0;
}

void CMessageListCtrl::Search(const std::list<CEventMessage>& records, const CMessageSearchCriteria& criteria) {
    Assign(records);
    m_criteria = criteria;
    // Search mode outlasts this call: a later SetItems or SortByColumn filters by the same
    // criteria until SetSearchMode(0).
    m_nSearchMode = 1;
    Rebuild();
}

void CMessageListCtrl::SortByColumn(const std::list<CEventMessage>& records, int column) {
    if (m_bBusy) return;
    Assign(records);
    m_bBusy = 1;
    if (column >= 0 && column < kColumns) {
        // From flags {0,0,0}, a click on column 1 sorts descending and leaves {0,1,0}. A second
        // click sorts ascending and leaves {0,0,0}, so a third sorts descending again.
        const bool descending = m_sortDescending[column] == 0;
        std::sort(m_all.begin(), m_all.end(), descending ? kDescending[column] : kAscending[column]);
        std::fill(std::begin(m_sortDescending), std::end(m_sortDescending), 0);
        m_sortDescending[column] = descending ? 1 : 0;
    }
    ShowFiltered();
    m_bBusy = 0;
}

void CMessageListCtrl::ShowFiltered() {
    DeleteAllItems();
    m_shown.clear();
    const CTrayTexts& texts = m_pOwner->GetCore().GetTexts();
    for (const CEventMessage& r : m_all) {
        if (m_nSearchMode && !PassesSearch(r, m_criteria)) continue;
        m_shown.push_back(r);
        m_shown.back().LocalizeSubject(texts);
    }
    // An owner-data list stores no rows of its own; it needs only the count, which must match
    // m_shown because FillCell uses the row as an index.
    SetItemCountEx(static_cast<int>(m_shown.size()), ui::LVSICF_NOINVALIDATEALL | ui::LVSICF_NOSCROLL);
}

int CMessageListCtrl::SelectedRow() const { return GetNextItem(-1, ui::LVNI_SELECTED); }

std::vector<CEventMessage> CMessageListCtrl::GetSelectedRecords(int offset) const {
    const int row = SelectedRow();
    if (row < 0 || row >= static_cast<int>(m_shown.size())) return {};
    int t = row + offset;
    // With five rows and row 4 selected, offset 1 gives 5, which is outside, so row 4 itself is
    // used.
    if (t < 0 || t >= static_cast<int>(m_shown.size())) t = row;
    return {m_shown[static_cast<size_t>(t)]};
}

std::list<CEventMessage> CMessageListCtrl::DeleteSelected(std::optional<uint64_t>* removedId) {
    if (removedId) removedId->reset();
    const int row = SelectedRow();
    if (row >= 0 && row < static_cast<int>(m_shown.size())) {
        // The id is taken before the question, because m_shown may be refilled while the message
        // box runs its loop. The record is then looked up afresh by id in m_all.
        const uint64_t id = m_shown[static_cast<size_t>(row)].m_id;
        const QString question = m_pOwner->GetCore().Text("MESSAGE", "DELETE");
        if (ui::AfxMessageBox(question, ui::MB_YESNO | ui::MB_ICONINFORMATION) == ui::IDYES) {
            const auto it =
                std::find_if(m_all.begin(), m_all.end(), [id](const CEventMessage& m) { return m.m_id == id; });
            if (it != m_all.end()) {
                m_all.erase(it);
                if (removedId) *removedId = id;
            }
        }
    }
    // This includes records the filter hides, in the current order. The rows are not updated here:
    // the caller hands the list back through SetItems.
    return std::list<CEventMessage>(m_all.begin(), m_all.end());
}

void CMessageListCtrl::FillCell(ui::LVITEM& item) const {
    if (item.iItem < 0 || item.iItem >= static_cast<int>(m_shown.size())) return;
    const CEventMessage& r = m_shown[static_cast<size_t>(item.iItem)];
    if ((item.mask & ui::LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        const std::u16string& text = item.iSubItem == 0   ? r.m_displaySubject
                                     : item.iSubItem == 1 ? r.m_from
                                                          : r.m_timeText;
        // cchTextMax counts the terminating zero, so a buffer of 10 takes at most 9 UTF-16 units
        // and longer text is cut.
        const size_t n = std::min(text.size(), static_cast<size_t>(item.cchTextMax - 1));
        std::copy_n(text.begin(), n, item.pszText);
        item.pszText[n] = 0;
    }
    // The icon follows the stored subject and not the localized one, so it does not depend on the
    // language.
    if (item.mask & ui::LVIF_IMAGE) item.iImage = EventKindImage(r.m_subject);
}

win::BOOL CMessageListCtrl::OnChildNotify(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) {
    auto* header = reinterpret_cast<ui::NMHDR*>(lParam);
    if (msg != win::WM_NOTIFY || !header || header->code != ui::LVN_GETDISPINFO)
        return ui::CListCtrl::OnChildNotify(msg, wParam, lParam, result);
    FillCell(reinterpret_cast<ui::NMLVDISPINFO*>(lParam)->item);
    *result = 0;
    return TRUE;
}

}  // namespace pexton
