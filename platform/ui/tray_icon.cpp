#include "platform/ui/tray_icon.h"

#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace ui {

namespace {

class QtTrayIcon final : public ITrayIcon {
public:
    QtTrayIcon() {
        QObject::connect(&m_icon, &QSystemTrayIcon::activated, &m_icon, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Context) {
                if (m_handler) m_handler(Click::Right);
                CWnd* owner = CWnd::FromHandle(m_owner);
                if (m_menu && owner) {
                    const QPoint p = QCursor::pos();
                    m_menu->TrackPopupMenu(TPM_RIGHTBUTTON, p.x(), p.y(), owner);
                }
                return;
            }
            if (!m_handler) return;
            if (r == QSystemTrayIcon::MiddleClick) m_handler(Click::Middle);
            else m_handler(r == QSystemTrayIcon::DoubleClick ? Click::Double : Click::Left);
        });
    }
    BOOL Add(const QImage& icon, const QString& tip) override {
        if (m_icon.isVisible()) return FALSE;
        m_icon.setIcon(QIcon(QPixmap::fromImage(icon)));
        m_icon.setToolTip(tip);
        m_icon.show();
        return TRUE;
    }
    BOOL Modify(const QImage& icon, const QString& tip) override {
        if (!m_icon.isVisible()) return FALSE;
        m_icon.setIcon(QIcon(QPixmap::fromImage(icon)));
        m_icon.setToolTip(tip);
        return TRUE;
    }
    BOOL SetTip(const QString& tip) override {
        if (!m_icon.isVisible()) return FALSE;
        m_icon.setToolTip(tip);
        return TRUE;
    }
    BOOL Remove() override {
        if (!m_icon.isVisible()) return FALSE;
        m_icon.hide();
        return TRUE;
    }
    void SetClickHandler(std::function<void(Click)> handler) override { m_handler = std::move(handler); }
    void SetPopupMenu(CMenu* menu, CWnd* owner) override {
        m_menu = menu;
        m_owner = owner ? owner->m_hWnd : 0;
    }

private:
    QSystemTrayIcon m_icon;
    std::function<void(Click)> m_handler;
    CMenu* m_menu = nullptr;
    HWND m_owner = 0;
};

}  // namespace

bool IsTrayAvailable() {
    if (!qApp || QGuiApplication::platformName() == QLatin1String("offscreen")) return false;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

std::unique_ptr<ITrayIcon> CreateTrayIcon(QString* why) {
    if (!IsTrayAvailable()) {
        if (why)
            *why = QStringLiteral("no notification area on the \"%1\" platform")
                       .arg(qApp ? QGuiApplication::platformName() : QString());
        return nullptr;
    }
    return std::make_unique<QtTrayIcon>();
}

}  // namespace ui
