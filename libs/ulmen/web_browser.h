#pragma once
// The browser of the web client, made by the web-browser library beside
// this plug-in, which brings the web engine along. The plug-in does not
// link the engine: it must unload when its host frees it, and the engine,
// once started, stays for the life of the process; so the browser library
// is loaded on first use and kept. The browser browses off the record and
// answers the page's login request with the login it was given, once and
// only for the host and port it was opened on, so that a login never has
// to go into the address.
#include "platform/ui/wnd.h"

#include <QString>
#include <QUrl>

#include <memory>

namespace ulmen {

class IWebBrowser {
public:
    virtual ~IWebBrowser() = default;
    // The browser control over `rect` of `parent`; its text is the address.
    virtual win::BOOL Create(const QUrl& url, const win::RECT& rect, ui::CWnd* parent, win::UINT id) = 0;
    virtual ui::CWnd& Window() = 0;
    // The login for the first login request of the opened host and port.
    virtual void SetLogin(const QString& user, const QString& password) = 0;
    virtual void Navigate(const QUrl& url) = 0;
    virtual void Stop() = 0;
    // The address shown, how many login requests got the login and whether
    // a page finished loading (tests).
    virtual QUrl Url() const = 0;
    virtual int LoginsGiven() const = 0;
    virtual bool PageLoaded() const = 0;
};

// A browser, or null where none can be had: the library is missing, or the
// engine would refuse to start (as the superuser with its sandbox on;
// QTWEBENGINE_DISABLE_SANDBOX or --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS
// turn it off for the process).
std::unique_ptr<IWebBrowser> MakeWebBrowser();

}  // namespace ulmen

// The one entry of the web-browser library.
extern "C" using PFN_ZR_MakeWebBrowser = ulmen::IWebBrowser * (*)();
