#pragma once
// The Qt side of a window: a plain widget whose events go to its window's
// handler, and the key mapping shared by every window.
#include "platform/ui/ui_defs.h"
#include "platform/win/zr_export.h"

#include <QKeyEvent>
#include <QWidget>

namespace ui {

class CWnd;

class WndWidget : public QWidget {
public:
    WndWidget(CWnd* owner, QWidget* parent, Qt::WindowFlags flags);
    void Orphan() { m_owner = nullptr; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CWnd* m_owner;
};

// The virtual-key code of a Qt key (0 when it has none).
ZR_EXPORT UINT VirtualKeyOf(const QKeyEvent& event);
// The window that owns a widget, looking up through its parents.
ZR_EXPORT CWnd* WindowOfWidget(const QWidget* widget);

}  // namespace ui
