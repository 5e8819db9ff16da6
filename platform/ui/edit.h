#pragma once
// Edits: single or multi-line, with a length limit, password character,
// digits only and read-only; EN_CHANGE (also for text set by code, as
// Win32), EN_SETFOCUS and EN_KILLFOCUS reach the parent.
#include "platform/ui/wnd.h"

class QLineEdit;
class QPlainTextEdit;

namespace ui {

class ZR_EXPORT CEdit : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetLimitText(UINT max);
    void LimitText(int max = 0) { SetLimitText(static_cast<UINT>(max)); }
    UINT GetLimitText() const;
    // 0 shows the text.
    void SetPasswordChar(WCHAR ch);
    WCHAR GetPasswordChar() const { return m_chPassword; }
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    // Switches the input-method editor off (or on again) for this edit, as
    // the digits-only and ASCII edits want: no composed input reaches it.
    void SetImeEnabled(BOOL enable);
    BOOL IsImeEnabled() const;
    // Selection in characters; (0, -1) selects all, (-1, x) clears it.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const QString& text, BOOL canUndo = FALSE);
    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override;

protected:
    bool OnWidgetEvent(QWidget* widget, QEvent* event) override;

private:
    QLineEdit* Line() const;
    void HoldToLimit(QLineEdit& line) const;
    QPlainTextEdit* Multi() const;
    WCHAR m_chPassword = 0;
    UINT m_nLimit = 30000;
    bool m_bImeOff = false;
};

}  // namespace ui
