#pragma once
// The software-update dialog (105, "Software Update"): lists the logged-in
// sites of the current site's group that may take the same update, takes
// the update file and runs the update worker over the checked rows. The
// worker reports through IUpdateProgress; the dialog posts each report to
// its own window and applies it there, on the GUI thread.
#include <memory>
#include <mutex>
#include <string>

#include "orvik/core/language_text.h"
#include "orvik/core/net/update_worker.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/range_ctrls.h"
#include "platform/ui/static_ctrl.h"

namespace orvik {

class CServerControl;
class CSiteInfo;
class CGroupListStore;

class CUpdateDlg : public ui::CDialog, public IUpdateProgress {
public:
    enum : win::UINT {
        IDD = 105,
        IDC_PATH = 2515,
        IDC_BROWSE = 2501,
        IDC_UPDATE = 3262,
        IDC_EXIT = 3263,
        IDC_CANCEL_UPDATE = 2584,
        IDC_REBOOT = 2502,
        IDC_SITE_LIST = 3266,
        IDC_SELECT_ALL = 3264,
        IDC_CLEAR_ALL = 3265,
        IDC_PROGRESS = 1051,
        IDC_STATUS = 1052,
        IDC_FILE = 1053,
        IDC_SETTING_GROUP = 3268,
        IDC_PROGRESS_GROUP = 3267,
    };
    enum : int { STATE_READY = 0, STATE_CAN_UPDATE = 1, STATE_UPDATING = 2, STATE_DONE = 3, STATE_FAILED = 4 };
    static constexpr win::UINT WM_UPDATE_ROW = win::WM_APP + 0x105;
    static constexpr win::UINT WM_UPDATE_PROGRESS = win::WM_APP + 0x106;
    static constexpr win::UINT WM_UPDATE_FILE = win::WM_APP + 0x107;
    static constexpr win::UINT WM_UPDATE_DONE = win::WM_APP + 0x108;

    CUpdateDlg(ui::CWnd* parent, CServerControl& facade, CSiteInfo& store, CGroupListStore& groups,
               CLanguageText& text);
    // Stops a running worker.
    ~CUpdateDlg() override;

    // The site the dialog opens for (before DoModal).
    void SetCurrentSite(int site) { m_nCurrentSite = site; }

    ui::BOOL OnInitDialog() override;
    void OnCancel() override;

    void FillSiteList();
    void AddSiteRow(int site, int row);
    // The open dialog, then the file's lists and the check of its folder.
    void OnBrowse();
    // Reads the chosen file (TK script or QD upgrade) and checks its folder.
    void TakeUpdateFile(const std::string& path);
    void OnUpdate();
    void OnCancelUpdate();
    void OnSelectAll();
    void OnClearAll();
    void OnItemChanged();
    void OnColumnClick(int column);
    void SetState(int state);
    int GetState() const { return m_nState; }
    void SetItemStatus(int row, int status, int reason);
    // 3 for a row without record.
    int GetItemStatus(int row) const;
    void SetProgress(uint32_t position);
    void SetFileLabel(const std::string& name);
    // The view heard "946": the row in progress fails after its file.
    void MarkCurrentFailed();
    void StartWorker();
    void StopWorker();

    ui::CListCtrl& List() { return m_list; }
    const UpdateFileSet& Files() const { return m_job->files; }
    bool IsWorkerRunning() const { return m_pWorker && m_pWorker->IsStillActive(); }

    // ---- IUpdateProgress (the worker's thread) ----
    void OnRowStatus(int row, int status, int reason) override;
    void OnProgress(uint32_t position) override;
    void OnFileLabel(const std::string& name) override;
    void OnUpdateDone() override;

protected:
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    QString Text(const char16_t* key, const char16_t* defaultText);
    QString Message(const char16_t* key, const char16_t* defaultText);
    int CheckedCount() const;
    void EnableButtons();
    int ModelIndexFor(int site) const;
    UPDATE_ITEM* ItemOfRow(int row) const;

    CServerControl& m_facade;
    CSiteInfo& m_store;
    CGroupListStore& m_groups;
    CLanguageText& m_text;
    int m_nCurrentSite = -1;
    int m_nProtocol = 0;
    int m_nState = -1;
    bool m_bFilling = false;
    std::shared_ptr<UpdateJob> m_job;
    std::unique_ptr<CUpdateWorker> m_pWorker;
    std::mutex m_fileLock;
    std::string m_pendingFile;

    ui::CEdit m_path;
    ui::CButton m_browse, m_update, m_exit, m_cancel, m_reboot, m_selectAll, m_clearAll, m_settingGroup,
        m_progressGroup;
    ui::CListCtrl m_list;
    ui::CProgressCtrl m_progress;
    ui::CStatic m_status, m_file;
};

}  // namespace orvik
