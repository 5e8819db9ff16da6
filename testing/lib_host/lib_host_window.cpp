/*
 * The constructor only stores the caption, the area and the size; Open creates the dialog, and
 * OnInitDialog then makes the child area, so Area() is a window only after Open.
 */
#include "testing/lib_host/lib_host_window.h"

#include <QWidget>

namespace lib_host {

CLibHostWindow::CLibHostWindow(const QString& caption, int width, int height, const win::RECT& area)
    : CDialog(0), m_caption(caption), m_areaRect(area) {
    SetInitialSize(width, height);
}

// Runs while m_area and the caption still exist.
CLibHostWindow::~CLibHostWindow() { DestroyWindow(); }

win::BOOL CLibHostWindow::Open() { return Create(0); }

ui::BOOL CLibHostWindow::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_caption);
    return m_area.Create(QString(), ui::WS_CHILD | ui::WS_VISIBLE, m_areaRect, this, 0);
}

void CLibHostWindow::MoveTo(int x, int y) {
    if (QWidget* w = GetWidget()) w->move(x, y);
}

void CLibHostWindow::OnCancel() {}

}  // namespace lib_host
