#pragma once
// The web-browser library's browser: a Qt WebEngine view as a child
// control, off the record, answering one login request (web_browser.h).
#include "libs/ulmen/web_browser.h"

class QWebEngineProfile;
class QWebEngineView;

namespace ulmen {

class CWebBrowserCtrl : public ui::CWnd, public IWebBrowser {
public:
    CWebBrowserCtrl();
    ~CWebBrowserCtrl() override;

    win::BOOL Create(const QUrl& url, const win::RECT& rect, ui::CWnd* parent, win::UINT id) override;
    ui::CWnd& Window() override { return *this; }
    void SetLogin(const QString& user, const QString& password) override;
    void Navigate(const QUrl& url) override;
    void Stop() override;
    QUrl Url() const override;
    int LoginsGiven() const override { return m_nLoginsGiven; }
    bool PageLoaded() const override { return m_bLoaded; }

private:
    void OnLoginRequest(const QUrl& url, void* authenticator);

    std::unique_ptr<QWebEngineProfile> m_profile;
    QWebEngineView* m_view = nullptr;  // owned by the window
    QUrl m_target;
    QString m_user;
    QString m_password;
    int m_nLoginsGiven = 0;
    bool m_bLoaded = false;
};

}  // namespace ulmen
