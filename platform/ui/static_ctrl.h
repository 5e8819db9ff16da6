#pragma once
// Static text and picture statics; with SS_NOTIFY clicks reach the parent
// as STN_CLICKED. A static also hosts child windows of other libraries.
#include "platform/ui/wnd.h"

class QLabel;

namespace ui {

class CBitmap;

class ZR_EXPORT CStatic : public CWnd {
public:
    BOOL Create(const QString& text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    // The picture of an SS_BITMAP static (copied); null clears it.
    void SetBitmap(const CBitmap* bitmap);
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;

protected:
    bool OnWidgetEvent(QWidget* widget, QEvent* event) override;

private:
    QLabel* Label() const;
};

}  // namespace ui
