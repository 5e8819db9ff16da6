#pragma once
// The recording double of the status page library: DLL_CreateStatusPage,
// DLL_GetStatusHwnd and DLL_DeleteStatusPage as libs/varrow exports them.
// The page shows a labelled child window in the host's container; its
// window handle is a recording message target, which keeps every message
// and a copy of the record each one points at (taken while it is handled).
#include <memory>
#include <string>
#include <vector>

#include "libs/varrow/varrow.h"
#include "testing/client_host/labelled_window.h"
#include "testing/support/recording_target.h"

namespace hosted_doubles {

struct StatusPageRecord {
    win::UINT msg;
    win::WPARAM wParam;
    win::LPARAM lParam;
    std::string name;                // WM_STATUS_CONNECT: the recorder name, when given
    STATUS_STORAGE_INFO storage{};   // WM_STATUS_STORAGE_INFO
    STATUS_TIME_INFO time{};         // WM_STATUS_TIME_INFO
};

class CStatusPageDouble {
public:
    // The next creates fail while this is set.
    bool failCreate = false;
    int creates = 0, deletes = 0;
    win::RECT createRect{};
    win::HWND parent = 0, notify = 0;
    win::DWORD languageId = 0;

    bool Exists() const { return m_target != nullptr; }
    win::HWND Handle() const { return m_target ? m_target->GetSafeHwnd() : 0; }
    const std::vector<StatusPageRecord>& Messages() const { return m_messages; }
    std::vector<StatusPageRecord> Of(win::UINT msg) const;
    void ClearMessages() { m_messages.clear(); }
    // Back to no page and no record (between tests).
    void Reset();

    int Create(win::RECT page, win::HWND parentWnd, win::HWND notifyWnd, win::DWORD language);
    int Delete();

private:
    std::unique_ptr<testutil::RecordingTarget> m_target;
    std::unique_ptr<CLabelledWindow> m_window;
    std::vector<StatusPageRecord> m_messages;
};

CStatusPageDouble& StatusPage();

}  // namespace hosted_doubles
