#pragma once
// The recording double of the status page library: DLL_CreateStatusPage,
// DLL_GetStatusHwnd and DLL_DeleteStatusPage as libs/varrow exports them.
// The page shows a labelled child window in the host's container; its
// window handle is a recording message target, which keeps every message
// and a copy of the record each one points at (taken while it is handled).
#include <string>
#include <vector>

#include "libs/varrow/varrow.h"
#include "testing/client_host/recorded_page_double.h"

namespace hosted_doubles {

struct StatusPageRecord {
    win::UINT msg;
    win::WPARAM wParam;
    win::LPARAM lParam;
    std::string name;               // WM_STATUS_CONNECT: the recorder name, when given
    STATUS_STORAGE_INFO storage{};  // WM_STATUS_STORAGE_INFO
    STATUS_TIME_INFO time{};        // WM_STATUS_TIME_INFO
};

class CStatusPageDouble : public CRecordedPageDouble<StatusPageRecord> {
public:
    win::RECT createRect{};
    win::HWND parent = 0, notify = 0;
    win::DWORD languageId = 0;

    // Back to no page and no record (between tests).
    void Reset();

    int Create(win::RECT page, win::HWND parentWnd, win::HWND notifyWnd, win::DWORD language);
};

CStatusPageDouble& StatusPage();

}  // namespace hosted_doubles
