/*
 * Wraps a Qt WebEngine view as a child control whose profile lives in memory. Create builds
 * profile, page and view and connects the page's signals; Navigate then starts the loading.
 * SetLogin only stores the login, which OnLoginRequest hands out when the page's server asks for
 * it.
 */
#include "libs/ulmen/web_browser_ctrl.h"

#include <QAuthenticator>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <type_traits>

#include "platform/win/zr_export.h"

namespace ulmen {

namespace {

// An address without a port counts as its scheme's default, so http with no port and http with
// port 80 compare as the same server.
int PortOf(const QUrl& url) { return url.port(url.scheme() == u"https" ? 443 : 80); }

}  // namespace

CWebBrowserCtrl::CWebBrowserCtrl() = default;

CWebBrowserCtrl::~CWebBrowserCtrl() {
    // The view's page uses the profile: the window goes first.
    DestroyWindow();
    m_password.fill(QChar(u'\0'));
}

win::BOOL CWebBrowserCtrl::Create(const QUrl& url, const win::RECT& rect, ui::CWnd* parent, win::UINT id) {
    m_target = url;
    m_profile = std::make_unique<QWebEngineProfile>();  // no storage name: off the record
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    auto* view = new QWebEngineView();
    // The view is the page's parent and deletes it, while the profile stays with this object and
    // has to outlive both.
    auto* page = new QWebEnginePage(m_profile.get(), view);
    view->setPage(page);
    QObject::connect(
        page, &QWebEnginePage::authenticationRequired, page,
        [this](const QUrl& requestUrl, QAuthenticator* authenticator) { OnLoginRequest(requestUrl, authenticator); });
    // One successful load is enough: a later failed one does not clear the flag.
    QObject::connect(page, &QWebEnginePage::loadFinished, page, [this](bool ok) { m_bLoaded = m_bLoaded || ok; });
    m_view = view;
    return CreateOn(view, url.toString(), ui::WS_CHILD | ui::WS_VISIBLE, rect, parent, id);
}

void CWebBrowserCtrl::SetLogin(const QString& user, const QString& password) {
    m_user = user;
    m_password = password;
}

void CWebBrowserCtrl::Navigate(const QUrl& url) {
    if (m_view) m_view->setUrl(url);
}

void CWebBrowserCtrl::Stop() {
    if (m_view) m_view->stop();
}

QUrl CWebBrowserCtrl::Url() const { return m_view ? m_view->url() : QUrl(); }

void CWebBrowserCtrl::OnLoginRequest(const QUrl& url, void* authenticator) {
    auto* login = static_cast<QAuthenticator*>(authenticator);
    // A second request means the login was refused: the page says so.
    const bool sameServer =
        url.scheme() == m_target.scheme() && url.host() == m_target.host() && PortOf(url) == PortOf(m_target);
    // Scheme, host and port must all match the address given to Create, so the same host on
    // another port gets no login. An empty user name counts as no login, while an empty password
    // is passed on.
    if (m_nLoginsGiven > 0 || !sameServer || m_user.isEmpty()) {
        *login = QAuthenticator();  // the request is cancelled
        return;
    }
    ++m_nLoginsGiven;
    login->setUser(m_user);
    login->setPassword(m_password);
}

}  // namespace ulmen

// The caller owns the object and may delete it through the interface, whose destructor is virtual.
extern "C" ZR_EXPORT ulmen::IWebBrowser* ZR_MakeWebBrowser() { return new ulmen::CWebBrowserCtrl(); }

// The entry keeps the signature the plug-in binds.
static_assert(std::is_same_v<decltype(&ZR_MakeWebBrowser), PFN_ZR_MakeWebBrowser>);
