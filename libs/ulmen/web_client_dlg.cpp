/*
 * Opens a camera's web page in two stages. A Prepare call splits the login from the address and
 * starts the reachability check, whose result goes to the notify window. CreateShown then makes
 * the window, and OnInitDialog either opens the embedded browser or shows the address and passes
 * it to the desktop. SetNotifyWindow has to come before preparing, because StartCheck refuses to
 * run without a receiver.
 */
#include "libs/ulmen/web_client_dlg.h"

#include "libs/ulmen/block_popup_dlg.h"
#include "libs/ulmen/ulmen_text.h"

#include "common/setup_pages/field_text.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/url_opener.h"
#include "platform/win/text_codec.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace ulmen {

using namespace win;

namespace {

constexpr int kDefaultHttpPort = 80;
constexpr int kDefaultHttpsPort = 443;

QString FieldText(const char16_t* field, size_t capacity) {
    return QString::fromStdU16String(setup_pages::ReadWideFieldText(field, capacity)).trimmed();
}

}  // namespace

// An empty port field means 80, but a typed 0 or a number above kMaxPort refuses the whole
// address. The invalid QUrl returned then makes StartCheck return false.
QUrl WebClientUrlFromFields(const WEB_CLIENT_TARGET& target) {
    const QString host = FieldText(target.szAddress, std::size(target.szAddress));
    const QString portText = FieldText(target.szHttpPort, std::size(target.szHttpPort));
    const uint32_t port = portText.isEmpty() ? kDefaultHttpPort : ParsePortText(portText);
    if (host.isEmpty() || port == 0 || port > kMaxPort) return QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // Strict: an address holding "@", "/" or ":" around a name never becomes
    // a login or another host.
    url.setHost(host, QUrl::StrictMode);
    url.setPort(static_cast<int>(port));
    url.setPath(QStringLiteral("/"));
    if (!url.isValid() || url.host().isEmpty()) return QUrl();
    return url;
}

// The login is read before setUserInfo removes it from the address. Full decoding gives the
// characters the camera expects, so "%40" in a password becomes "@". A refused address leaves
// `user` and `password` as they were.
QUrl WebClientUrlFromAddress(std::string_view stored, QString* user, QString* password) {
    QUrl url(QString::fromStdU16String(win::AnsiToUtf16(stored)).trimmed());
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) return QUrl();
    if (user) *user = url.userName(QUrl::FullyDecoded);
    if (password) *password = url.password(QUrl::FullyDecoded);
    url.setUserInfo(QString());
    return url;
}

// The browser object is made this early because the window's size depends on whether there is one.
// Its control follows in OnInitDialog, when the parent window exists.
CWebClientDlg::CWebClientDlg(CUlmenApp& app, ui::CWnd* parent) : CPopupDlg(IDD, parent), m_app(app) {
    m_browser = MakeWebBrowser();
    SetInitialSize(m_browser ? kWidth : kAddressWidth, m_browser ? kHeight : kAddressHeight);
    SetResizable(TRUE);
}

CWebClientDlg::~CWebClientDlg() {
    m_check.reset();
    DestroyWindow();
    m_password.fill(QChar(u'\0'));
}

void CWebClientDlg::SetNotifyWindow(HWND receiver) {
    m_hNotify = receiver;
    SetReceiver(receiver);
}

bool CWebClientDlg::PrepareFromFields(const WEB_CLIENT_TARGET& target) {
    m_user = FieldText(target.szUser, std::size(target.szUser));
    // The password is not trimmed as the other fields are, since blanks at its ends may belong to
    // it.
    m_password =
        QString::fromStdU16String(setup_pages::ReadWideFieldText(target.szPassword, std::size(target.szPassword)));
    return StartCheck(WebClientUrlFromFields(target));
}

bool CWebClientDlg::PrepareFromAddress(std::string_view stored) {
    return StartCheck(WebClientUrlFromAddress(stored, &m_user, &m_password));
}

bool CWebClientDlg::StartCheck(const QUrl& url) {
    // Dropping the earlier check first means IsCheck no longer accepts its serial, even if this
    // address is then refused.
    m_check.reset();
    m_targetUrl = url;
    if (!url.isValid() || !m_hNotify) return false;
    const int port = url.port(url.scheme() == u"https" ? kDefaultHttpsPort : kDefaultHttpPort);
    m_check = std::make_unique<CWebReachCheck>();
    // EncodeUnicode gives an international host name in its ASCII form, so the conversion to
    // Latin-1 loses nothing.
    const QByteArray host = url.host(QUrl::EncodeUnicode).toLatin1();
    return m_check->Start(host.toStdString(), static_cast<uint16_t>(port), m_hNotify, WM_WEBCLIENT_CHECKED) != 0;
}

BOOL CWebClientDlg::CreateShown() {
    if (!Create(IDD, nullptr)) return FALSE;
    // In the middle of the screen, whatever window opened it.
    if (QWidget* w = GetWidget()) {
        const QRect frame = w->frameGeometry();
        // The frame's size includes the title bar and borders. On a screen 1920 wide, a frame of
        // 936 starts at 960 - 468 = 492.
        w->move(ui::GetSystemMetrics(ui::SM_CXSCREEN) / 2 - frame.width() / 2,
                ui::GetSystemMetrics(ui::SM_CYSCREEN) / 2 - frame.height() / 2);
    }
    return TRUE;
}

ui::BOOL CWebClientDlg::OnInitDialog() {
    ui::CDialog::OnInitDialog();
    if (QWidget* w = GetWidget()) {
        QPalette white = w->palette();
        white.setColor(QPalette::Window, Qt::white);
        white.setColor(QPalette::Base, Qt::white);
        w->setPalette(white);
        w->setAutoFillBackground(true);
    }
    SetWindowText(LangText(m_app, u"SETUP_CAMERA", u"ID_CAMERA_WEB_CLIENT", u"Web Client"));
    RECT client{};
    GetClientRect(&client);
    if (m_browser && m_browser->Create(m_targetUrl, client, this, IDC_BROWSER)) {
        // The login is set before the loading starts, so it is there when the server's first
        // request comes.
        m_browser->SetLogin(m_user, m_password);
        m_browser->Navigate(m_targetUrl);
        return TRUE;
    }
    // From here a null browser stands for the fallback: WindowProc then resizes the address label
    // instead.
    m_browser.reset();
    m_address.Create(m_targetUrl.toString(), ui::WS_CHILD | ui::WS_VISIBLE | ui::SS_CENTER | ui::SS_CENTERIMAGE, client,
                     this, IDC_BROWSER);
    if (auto* label = qobject_cast<QLabel*>(m_address.GetWidget()))
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui::OpenUrl(m_targetUrl);
    return TRUE;
}

LRESULT CWebClientDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SIZE && !m_bClosing) {
        ui::CWnd* inner = m_browser ? &m_browser->Window() : &m_address;
        // A size message can arrive before OnInitDialog has made the inner control, so its handle
        // is tested first. The low word of lParam is the new width, the high word the height.
        if (inner->GetSafeHwnd())
            inner->MoveWindow(0, 0, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
    }
    return CPopupDlg::WindowProc(msg, wParam, lParam);
}

// The closing flag is set first, so size messages during the closing leave the inner control
// alone. With the check gone, IsCheck returns false for a result that is still in the queue.
void CWebClientDlg::OnCancel() {
    m_bClosing = true;
    m_check.reset();
    if (m_browser) m_browser->Stop();
    Close(WM_WEBCLIENT_CLOSED, 0, false);
}

}  // namespace ulmen
