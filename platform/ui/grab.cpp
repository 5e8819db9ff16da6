#include "platform/ui/grab.h"

#include "platform/ui/wnd.h"

namespace ui {

QImage GrabImage(win::HWND hwnd) {
    CWnd* wnd = CWnd::FromHandle(hwnd);
    if (!wnd || !wnd->GetWidget()) return QImage();
    QWidget* w = wnd->GetWidget();
    // Laid out and painted even when not shown on screen.
    if (!w->testAttribute(Qt::WA_WState_Polished)) w->ensurePolished();
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

win::BOOL Grab(win::HWND hwnd, const QString& pngPath) {
    const QImage img = GrabImage(hwnd);
    if (img.isNull()) return FALSE;
    return img.save(pngPath, "PNG") ? TRUE : FALSE;
}

}  // namespace ui
