#pragma once
// The message list window's list: an owner-data report list of the event
// records, newest first, with the event kind's icon before the subject. It
// keeps every record it was given and shows those that pass the search;
// each row stands for one record by its id, so that the right one of
// several equal records is shown or deleted.
#include "pexton/core/event_message.h"
#include "pexton/core/message_search.h"
#include "platform/ui/image_list.h"
#include "platform/ui/list_ctrl.h"

#include <list>
#include <optional>
#include <vector>

namespace pexton {

class CMessageListDlg;

class CMessageListCtrl : public ui::CListCtrl {
public:
    static constexpr int kColumns = 3;  // subject, from, received time

    // Keeps the owner, makes the icons and the three columns and shows the
    // records.
    void Init(const std::list<CEventMessage>& records, CMessageListDlg* owner);
    // All records := `records`, then Rebuild.
    void SetItems(const std::list<CEventMessage>& records);
    // The column headings and the rows' subjects in the core's texts, rows
    // and order kept.
    void ApplyTexts();
    // Sorts every record later first and shows those that pass the search
    // (all of them outside search mode). Does nothing while rebuilding.
    void Rebuild();
    // All records := `records`; keeps the criteria, enters search mode and
    // rebuilds.
    void Search(const std::list<CEventMessage>& records, const CMessageSearchCriteria& criteria);
    // All records := `records`, sorted by column 0 (subject), 1 (from) or 2
    // (received time): descending at the first sort of a column, then
    // alternating; the other columns start again with descending. Another
    // column sorts nothing. The search filter still applies.
    void SortByColumn(const std::list<CEventMessage>& records, int column);
    // The record of the selected row moved by `offset` (the selected row's
    // own when that falls outside the rows); empty without a selection.
    std::vector<CEventMessage> GetSelectedRecords(int offset) const;
    // Asks whether to delete the selected record and on Yes removes it.
    // Returns every record left; *removedId is the removed record's id.
    std::list<CEventMessage> DeleteSelected(std::optional<uint64_t>* removedId = nullptr);

    uint32_t GetSearchMode() const { return m_nSearchMode; }
    void SetSearchMode(uint32_t mode) { m_nSearchMode = mode; }
    const CMessageSearchCriteria& GetCriteria() const { return m_criteria; }
    bool IsSortedDescending(int column) const { return column >= 0 && column < kColumns && m_sortDescending[column]; }
    const std::vector<CEventMessage>& GetShownRecords() const { return m_shown; }
    const std::vector<CEventMessage>& GetAllRecords() const { return m_all; }
    const ui::CImageList& GetIcons() const { return m_icons; }

    win::BOOL OnChildNotify(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override;

private:
    void Assign(const std::list<CEventMessage>& records);
    // Rows := the records that pass the search, in the current order.
    void ShowFiltered();
    void FillCell(ui::LVITEM& item) const;
    int SelectedRow() const;

    uint32_t m_sortDescending[kColumns] = {0, 0, 0};
    CMessageSearchCriteria m_criteria;
    uint32_t m_nSearchMode = 0;
    CMessageListDlg* m_pOwner = nullptr;
    std::vector<CEventMessage> m_all;
    std::vector<CEventMessage> m_shown;
    ui::CImageList m_icons;
    uint32_t m_bBusy = 0;
};

}  // namespace pexton
