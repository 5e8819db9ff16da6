#pragma once
// The web client of the Device page (dialog 3326, "Web Client"): opens an
// IP camera's own web page in the user's browser once its web server
// answers, and stays as a small window showing the address until the user
// closes it, which posts WM_WEBCLIENT_CLOSED to the page.
//
// The page prepares the dialog before its window exists, from the camera's
// edits or from the web address the recorder reported for it. Preparing
// decides the address and starts the reachability check (a TCP connection
// to its host and port, off the GUI thread, at most 5 s); the outcome comes
// to the notify window as WM_WEBCLIENT_CHECKED. A login never goes into the
// address (it would show in the browser's history and on its command line):
// the camera asks for it. A reported address opens only when it is http or
// https with a host, its user information removed.
#include "libs/ulmen/popup_dlg.h"
#include "libs/ulmen/web_reach_check.h"

#include "platform/ui/static_ctrl.h"

#include <QUrl>

#include <cstddef>
#include <memory>
#include <string_view>

namespace ulmen {

class CUlmenApp;

// Posted to the page when the user closes the window; no parameters.
constexpr win::UINT WM_WEBCLIENT_CLOSED = 2031;
// Posted to the notify window when the check ends: wParam 1 when the web
// server answered, 0 when not; lParam the check's serial number.
constexpr win::UINT WM_WEBCLIENT_CHECKED = 2032;

struct WEB_CLIENT_TARGET {
    char16_t szAddress[52];
    char16_t szHttpPort[8];
    char16_t szUser[52];
    char16_t szPassword[64];  // not read: the camera asks for the login
    char16_t szReserved[8];
};
static_assert(sizeof(WEB_CLIENT_TARGET) == 368);
static_assert(offsetof(WEB_CLIENT_TARGET, szUser) == 120 && offsetof(WEB_CLIENT_TARGET, szReserved) == 352);

// The address the camera's edits name: http, the address as host, the port
// (80 when empty), path "/"; invalid for a host that is not one or a port
// outside 1..65535.
QUrl WebClientUrlFromFields(const WEB_CLIENT_TARGET& target);
// A reported web address (ANSI text): http or https with a host, without
// its user information; invalid otherwise.
QUrl WebClientUrlFromAddress(std::string_view stored);

class CWebClientDlg : public CPopupDlg {
public:
    enum : win::UINT { IDD = 3326, IDC_BROWSER = 3355 };
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 96;

    CWebClientDlg(CUlmenApp& app, ui::CWnd* parent);
    ~CWebClientDlg() override;

    // Where WM_WEBCLIENT_CHECKED and WM_WEBCLIENT_CLOSED go; before preparing.
    void SetNotifyWindow(win::HWND receiver);
    // False when the address is refused or no check could start (nothing
    // will be posted); true when the check is under way.
    bool PrepareFromFields(const WEB_CLIENT_TARGET& target);
    bool PrepareFromAddress(std::string_view stored);
    // Whether a WM_WEBCLIENT_CHECKED with this lParam is this dialog's check.
    bool IsCheck(win::LPARAM serial) const { return m_check && serial != 0 && static_cast<uint32_t>(serial) == m_check->Serial(); }
    const QUrl& TargetUrl() const { return m_targetUrl; }
    bool Closing() const { return m_bClosing; }

    // The window, centred on the screen, shown; the browser opened on the address.
    win::BOOL CreateShown();

    ui::BOOL OnInitDialog() override;
    win::LRESULT WindowProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void OnOK() override {}
    // Esc or the close box: the page is told; it deletes the dialog.
    void OnCancel() override;

private:
    bool StartCheck(const QUrl& url);

    CUlmenApp& m_app;
    win::HWND m_hNotify = 0;
    QUrl m_targetUrl;
    std::unique_ptr<CWebReachCheck> m_check;
    bool m_bClosing = false;
    ui::CStatic m_address;  // the address, selectable for copying
};

}  // namespace ulmen
