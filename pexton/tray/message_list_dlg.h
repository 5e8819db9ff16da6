#pragma once
// The message list window: a modeless window without parent that the core
// opens on "Check Message Box". It shows the store's records (a copy taken
// at opening and at each refresh) in its list, the text of the selected one
// below it, and has the Port, Search, Refresh, Delete and Close buttons.
// Deletions and status marks reach the store by record id at once, so the
// window never writes its copy back. It deletes itself when destroyed.
#include "pexton/core/event_message.h"
#include "pexton/core/message_search.h"
#include "pexton/tray/message_list_ctrl.h"
#include "pexton/tray/message_list_window.h"
#include "pexton/tray/pexton_bitmaps.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gdi_objects.h"
#include "platform/ui/static_ctrl.h"

#include <QString>

#include <array>
#include <list>
#include <vector>

namespace pexton {

class CTrayCore;

class CMessageListDlg : public ui::CDialog, public IMessageListWindow {
public:
    // The client size the window opens at.
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 560;

    explicit CMessageListDlg(CTrayCore& core);

    // Takes a copy of the store's list and makes and shows the window at
    // the screen's top left.
    win::BOOL Create();
    // The factory the core is given: a shown window, or null.
    static IMessageListWindow* Open(CTrayCore& core);

    // IMessageListWindow. Refresh: outside search mode the list becomes the
    // store's again. Close: the cancel operation, at once.
    void Refresh() override;
    void Activate() override;
    // Caption, headings, subjects, the buttons' pictures and the detail.
    void ApplyLanguage() override;
    void Close() override;

    // From the search dialog: the window's list filtered by `criteria`.
    void ApplySearch(const CMessageSearchCriteria& criteria);

    CTrayCore& GetCore() { return m_core; }
    CMessageListCtrl& GetListCtrl() { return m_listCtrl; }
    const std::list<CEventMessage>& GetList() const { return m_list; }
    const QString& GetDetailText() const { return m_strDetail; }

    win::BOOL OnInitDialog() override;
    // The template has no control 1: OK never closes the window.
    void OnOK() override {}
    // The close box: the cancel operation, once the click has returned.
    void OnCancel() override;
    win::BOOL PreTranslateMessage(win::MSG* msg) override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    // The buttons' and keys' operations run from the window's queue, never
    // inside the click or key that asked for them: the modal dialogs they
    // open and the window's end are safe there.
    void Later(win::UINT operation);
    void RunOperation(win::UINT operation);
    void OnRefreshButton();
    void OnColumnClick(int column);
    void OnDelete();
    void OnPort();
    void OnSearch();
    void OnListKey(win::UINT key);
    // The detail of exactly one record; anything else clears it.
    void ShowDetailOf(const std::vector<CEventMessage>& records);
    void SetDetail(const QString& text);
    // The status rule on the window's list, with the marks given to the store.
    void MarkReadable();
    void Layout(int width, int height);
    struct ButtonSpec {
        ui::CButton& button;
        ui::CBitmap& bitmap;
        win::UINT id;
        ListButton kind;
    };
    std::array<ButtonSpec, 5> Buttons();
    void LoadButtonBitmaps();

    CTrayCore& m_core;
    std::list<CEventMessage> m_list;
    QString m_strDetail;
    ui::CButton m_btnPort;
    ui::CButton m_btnSearch;
    ui::CButton m_btnRefresh;
    ui::CButton m_btnClose;
    ui::CButton m_btnDelete;
    ui::CBitmap m_bmpPort;
    ui::CBitmap m_bmpSearch;
    ui::CBitmap m_bmpRefresh;
    ui::CBitmap m_bmpClose;
    ui::CBitmap m_bmpDelete;
    CMessageListCtrl m_listCtrl;
    ui::CStatic m_detail;
    // The record the detail shows (0: none), for a language change.
    uint64_t m_detailId = 0;
    int m_nRunning = 0;           // operations on the stack
    bool m_bDeleteLater = false;  // destroyed while one ran
};

}  // namespace pexton
