#pragma once
// CTabBookMarkDlg: the bookmark and protected-range page of the search
// container (template 201). It shows one of the two lists a TK recorder
// keeps: its bookmarks ("771" -> "772") or its protected ranges ("781" ->
// "782", paged with "783"/"784"), deletes the selected entry ("773"/"785",
// at most one request a second) and plays from a clicked bookmark. The
// protected-range kind is offered only to users with right 9.
//
// The receive worker fills the lists from its thread (under the page's
// lock) and then posts WM_TAB_SEARCH_NEXT with the list kind.
#include <atomic>
#include <mutex>
#include <vector>

#include "common/controls/flat_combo_box.h"
#include "common/controls/flat_edit.h"
#include "common/controls/grid_list.h"
#include "common/controls/skin_button.h"
#include "orvik/core/search_records.h"
#include "orvik/panels/search_tab_page.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

enum : ui::UINT {
    IDD_TAB_BOOKMARK = 201,
    IDC_BOOKMARK_GROUP = 1400,
    IDC_BOOKMARK_SEARCH = 3250,
    IDC_BOOKMARK_LIST = 3252,
    IDC_BOOKMARK_DELETE = 3299,
    IDC_BOOKMARK_KIND_LABEL = 3300,
    IDC_BOOKMARK_KIND = 3301,
    IDC_BOOKMARK_PREV = 3339,
    IDC_BOOKMARK_PAGE = 3340,
    IDC_BOOKMARK_NEXT = 3341,
};

enum : int { BOOKMARK_KIND_BOOKMARKS = 0, BOOKMARK_KIND_PROTECT = 1 };

// The bookmark's camera: the lowest of bits 0..23 of its mask, 0 when none is set.
int BookmarkCamera(uint32_t cameraMask);

class CTabBookMarkDlg : public CSearchTabPage, public ITabBookmarkPage {
public:
    static constexpr win::DWORD kReplyTimeoutMs = 10000;
    static constexpr win::DWORD kDeleteGuardMs = 1000;

    explicit CTabBookMarkDlg(IPanelHost& host);
    ~CTabBookMarkDlg() override;

    // ---- the panel ----
    void EnableControls(ui::BOOL enable) override;
    void ClearGrid() override;
    void MarkSearchEnded() override { m_bReplied = true; }

    // ---- the receive worker (any thread) ----
    void ClearLists();
    // Both lists are emptied, the records taken, and the page told.
    void OnBookmarkReply(const std::vector<tagBookmarkRecord>& records);
    void OnProtectReply(const std::vector<tagProtectRange>& records);

    // ---- the page's own steps ----
    void OnSearch();
    void OnDelete();
    void OnNextPage();
    void OnPrevPage();
    void OnKindChanged();
    void OnShowList(int kind);
    void OnListClick();

    // ---- state, for tests ----
    int GetKind() const { return m_nKind; }
    size_t GetBookmarkCount() const;
    size_t GetProtectCount() const;
    std::atomic<win::DWORD>& Timeout() { return m_dwTimeout; }
    CExtGridList& GetList() { return m_list; }
    CExtFComboBox& GetKindList() { return m_kinds; }
    ui::CButton& GetDeleteButton() { return m_btnDelete; }
    CSkinButton& GetSearchButton() { return m_btnSearch; }
    CExtFlatEdit& GetPageField() { return m_pageField; }
    const win::SYSTEMTIME& GetPlayTime() const { return m_playTime; }

    // ---- window ----
    ui::BOOL OnInitDialog() override;
    ui::LRESULT WindowProc(ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) override;
    void LayoutControls(int height) override;

private:
    void SetColumns(int kind);
    void Wait(bool disconnectEndsInBackup);

    ui::CButton m_group;
    ui::CStatic m_kindLabel;
    CExtFComboBox m_kinds;
    CSkinButton m_btnSearch, m_btnPrev, m_btnNext;
    ui::CButton m_btnDelete;
    CExtGridList m_list;
    CExtFlatEdit m_pageField;
    QString m_textBookmark, m_textProtect, m_textChannel, m_textTime, m_textNo;

    int m_nKind = BOOKMARK_KIND_BOOKMARKS;
    int m_nBookmarkRows = 0;
    int m_nProtectRows = 0;
    win::DWORD m_dwLastDelete = 0;
    int m_nDirection = 0;
    bool m_bResetPaging = false;
    win::SYSTEMTIME m_playTime{};

    // Shared with the receive worker.
    mutable std::mutex m_lock;
    std::vector<tagBookmarkRecord> m_bookmarks;
    std::vector<tagProtectRange> m_protects;
    std::atomic<bool> m_bReplied{false};
    std::atomic<win::DWORD> m_dwTimeout{kReplyTimeoutMs};
};

}  // namespace orvik
