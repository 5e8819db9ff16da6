#pragma once
// The notification-area icon behind an interface: add, modify, remove,
// tooltip, click callbacks and a popup menu. Where the platform has no
// tray (the offscreen platform), CreateTrayIcon says so and returns null.
#include "platform/ui/ui_defs.h"
#include "platform/win/zr_export.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace ui {

class CMenu;
class CWnd;

class ZR_EXPORT ITrayIcon {
public:
    enum class Click { Left, Double, Right, Middle };
    virtual ~ITrayIcon() = default;
    virtual BOOL Add(const QImage& icon, const QString& tip) = 0;
    virtual BOOL Modify(const QImage& icon, const QString& tip) = 0;
    virtual BOOL SetTip(const QString& tip) = 0;
    virtual BOOL Remove() = 0;
    virtual void SetClickHandler(std::function<void(Click)> handler) = 0;
    // Shown on a right click; commands go to `owner` as WM_COMMAND.
    virtual void SetPopupMenu(CMenu* menu, CWnd* owner) = 0;
};

ZR_EXPORT bool IsTrayAvailable();
// Null when there is no tray (`why`, if given, tells it).
ZR_EXPORT std::unique_ptr<ITrayIcon> CreateTrayIcon(QString* why = nullptr);

}  // namespace ui
