#pragma once
// The web client of the Device page (dialog 3326, "Web Client"): shows an IP
// camera's own web page in the dialog once its web server answers, and
// posts WM_WEBCLIENT_CLOSED to the page when the user closes it.
//
// The page prepares the dialog before its window exists, from the camera's
// edits or from the web address the recorder reported for it. Preparing
// decides the address and starts the reachability check (a TCP connection
// to its host and port, off the GUI thread, at most 5 s); the outcome comes
// to the notify window as WM_WEBCLIENT_CHECKED. A login never goes into the
// address (it would be shown, logged and kept in the history): the typed
// login, or the one a reported address holds, answers the camera's login
// request inside the browser. A reported address opens only when it is
// http or https with a host. Where the web engine cannot start (the
// superuser with the engine's sandbox on), the dialog shows the address and
// hands it, without the login, to the desktop's browser.
#include "libs/ulmen/popup_dlg.h"
#include "libs/ulmen/web_browser.h"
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
    char16_t szPassword[64];
    char16_t szReserved[8];
};
static_assert(sizeof(WEB_CLIENT_TARGET) == 368);
static_assert(offsetof(WEB_CLIENT_TARGET, szUser) == 120 && offsetof(WEB_CLIENT_TARGET, szReserved) == 352);

// The address the camera's edits name: http, the address as host, the port
// (80 when empty), path "/"; invalid for a host that is not one or a port
// outside 1..65535.
QUrl WebClientUrlFromFields(const WEB_CLIENT_TARGET& target);
// A reported web address (ANSI text): http or https with a host, without
// its user information (given in `user` and `password` when wanted);
// invalid otherwise.
QUrl WebClientUrlFromAddress(std::string_view stored, QString* user = nullptr, QString* password = nullptr);

class CWebClientDlg : public CPopupDlg {
public:
    enum : win::UINT { IDD = 3326, IDC_BROWSER = 3355 };
    // With the browser; without it, a strip showing the address.
    static constexpr int kWidth = 936;
    static constexpr int kHeight = 748;
    static constexpr int kAddressWidth = 520;
    static constexpr int kAddressHeight = 96;

    CWebClientDlg(CUlmenApp& app, ui::CWnd* parent);
    ~CWebClientDlg() override;

    // Where WM_WEBCLIENT_CHECKED and WM_WEBCLIENT_CLOSED go; before preparing.
    void SetNotifyWindow(win::HWND receiver);
    // False when the address is refused or no check could start (nothing
    // will be posted); true when the check is under way.
    bool PrepareFromFields(const WEB_CLIENT_TARGET& target);
    bool PrepareFromAddress(std::string_view stored);
    // Whether a WM_WEBCLIENT_CHECKED with this lParam is this dialog's check.
    bool IsCheck(win::LPARAM serial) const {
        return m_check && serial != 0 && static_cast<uint32_t>(serial) == m_check->Serial();
    }
    const QUrl& TargetUrl() const { return m_targetUrl; }
    bool Closing() const { return m_bClosing; }
    // The browser, or null where the address went to the desktop's browser.
    IWebBrowser* Browser() { return m_browser.get(); }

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
    QString m_user;
    QString m_password;
    std::unique_ptr<IWebBrowser> m_browser;
    ui::CStatic m_address;  // without the browser: the address, selectable for copying
};

}  // namespace ulmen
