/*
 * Puts one Win32-style edit interface over two Qt widgets, a QLineEdit or, with ES_MULTILINE, a
 * QPlainTextEdit. Create picks the widget; later calls ask Line and Multi which one is there and
 * do little or nothing when neither is. Text changes and focus moves in the widget go back to the
 * parent as EN_ notifications. For single-line edits HoldToLimit has to run after each change of
 * limit or text, because Qt's maximum length would otherwise cut text that Win32 keeps.
 */
#include "platform/ui/edit.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextBlock>
#include <QTextCursor>

namespace ui {

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    QWidget* w;
    if (style & ES_MULTILINE) {
        auto* m = new QPlainTextEdit(parent->GetWidget());
        m->setReadOnly(style & ES_READONLY);
        w = m;
    } else {
        auto* l = new QLineEdit(parent->GetWidget());
        l->setReadOnly(style & ES_READONLY);
        if (style & ES_PASSWORD) {
            l->setEchoMode(QLineEdit::Password);
            // Only a marker that masking is on; the widget draws a mask character of its own.
            m_chPassword = u'*';
        }
        // The pattern also matches empty text, so the field can be cleared. The edit is the
        // validator's parent and deletes it.
        if (style & ES_NUMBER) l->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), l));
        l->setAlignment((style & ES_CENTER) ? Qt::AlignHCenter : (style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft);
        // Replaces Qt's own default maximum with m_nLimit, including a limit set before Create.
        HoldToLimit(*l);
        // Deleting from a text longer than the limit brings the limit back.
        QObject::connect(l, &QLineEdit::textEdited, l, [this, l] { HoldToLimit(*l); });
        w = l;
    }
    if (!CreateOn(w, QString(), style | WS_CHILD, rect, parent, id)) return FALSE;
    if (auto* l = Line())
        QObject::connect(l, &QLineEdit::textChanged, l, [this] {
            // Changes made while m_bSilent is set are not reported to the parent.
            if (!m_bSilent) NotifyParentCommand(EN_CHANGE);
        });
    if (auto* m = Multi())
        QObject::connect(m, &QPlainTextEdit::textChanged, m, [this] {
            if (!m_bSilent) NotifyParentCommand(EN_CHANGE);
        });
    WatchWidgetEvents(w);
    return TRUE;
}

// Null when there is no widget or it is the multi-line kind, so at most one of Line and Multi
// gives a pointer.
QLineEdit* CEdit::Line() const { return qobject_cast<QLineEdit*>(m_widget.data()); }
QPlainTextEdit* CEdit::Multi() const { return qobject_cast<QPlainTextEdit*>(m_widget.data()); }

void CEdit::SetLimitText(UINT max) {
    // 0 is the largest limit.
    m_nLimit = max == 0 ? 0x7FFFFFFE : std::min<UINT>(max, 0x7FFFFFFE);
    if (auto* l = Line()) HoldToLimit(*l);
}

// As Win32, the limit stops typing but never cuts the text the edit holds:
// a longer text set earlier stays whole, and typing cannot lengthen it.
void CEdit::HoldToLimit(QLineEdit& line) const {
    // The cap applies to the widget alone; GetLimitText still returns the limit as it was set.
    const int limit = static_cast<int>(std::min<UINT>(m_nLimit, 32767 * 1024));
    // setMaxLength cuts longer text, so the maximum never goes below the present length. With
    // limit 5 and 8 characters held it is 8; after deleting down to 6 it is 6, and from 5
    // characters down it stays at 5.
    line.setMaxLength(std::max(limit, static_cast<int>(line.text().size())));
}

UINT CEdit::GetLimitText() const { return m_nLimit; }

void CEdit::SetPasswordChar(WCHAR ch) {
    m_chPassword = ch;
    // Any nonzero character turns masking on; which one it is makes no difference to the display.
    if (auto* l = Line()) l->setEchoMode(ch ? QLineEdit::Password : QLineEdit::Normal);
    // The echo mode sets the widget's input-method state of its own.
    if (m_bImeOff) SetImeEnabled(FALSE);
}

void CEdit::SetImeEnabled(BOOL enable) {
    // Remembered so that SetPasswordChar can apply the state again after changing the echo mode.
    m_bImeOff = !enable;
    if (QWidget* w = m_widget.data()) {
        w->setAttribute(Qt::WA_InputMethodEnabled, enable != FALSE);
        if (auto* l = Line()) l->setInputMethodHints(enable ? Qt::ImhNone : Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
    }
}

BOOL CEdit::IsImeEnabled() const {
    const QWidget* w = m_widget.data();
    return w && w->testAttribute(Qt::WA_InputMethodEnabled);
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
    if (auto* l = Line()) l->setReadOnly(readOnly);
    else if (auto* m = Multi()) m->setReadOnly(readOnly);
    else return FALSE;
    // Keeps the style bits in step with the widget; without a widget the function has returned
    // before this and they stay as they were.
    m_dwStyle = readOnly ? (m_dwStyle | ES_READONLY) : (m_dwStyle & ~ES_READONLY);
    return TRUE;
}

void CEdit::SetSel(int start, int end, BOOL) {
    const int len = static_cast<int>(GetWindowText().size());
    if (start < 0) {
        if (auto* l = Line()) l->deselect();
        return;
    }
    if (end < 0 || end > len) end = len;
    // In a single-line edit with 5 characters, (0, -1) selects 0 to 5, and a start of 9 is pulled
    // back to 5.
    start = std::min(start, len);
    if (auto* l = Line()) {
        l->setSelection(start, end - start);
    } else if (auto* m = Multi()) {
        QTextCursor c = m->textCursor();
        c.setPosition(start);
        // Keeping the anchor at `start` is what makes this second move select the text between.
        c.setPosition(end, QTextCursor::KeepAnchor);
        m->setTextCursor(c);
    }
}

void CEdit::GetSel(int& start, int& end) const {
    start = end = 0;
    if (auto* l = Line()) {
        // Without a selection QLineEdit reports -1 as its start, so the caret position stands in
        // for both ends. QTextCursor does this by itself.
        if (l->hasSelectedText()) {
            start = l->selectionStart();
            end = l->selectionEnd();
        } else {
            start = end = l->cursorPosition();
        }
    } else if (auto* m = Multi()) {
        const QTextCursor c = m->textCursor();
        start = c.selectionStart();
        end = c.selectionEnd();
    }
}

void CEdit::ReplaceSel(const QString& text, BOOL) {
    // Both calls replace the selection, or insert at the caret when nothing is selected. The undo
    // argument is ignored.
    if (auto* l = Line()) l->insert(text);
    else if (auto* m = Multi()) m->insertPlainText(text);
}

void CEdit::SetWindowText(const QString& text) {
    // Text set by code is not held to the limit, as Win32.
    if (auto* l = Line()) {
        // Setting the same text again would move the caret, so it is skipped; no EN_CHANGE follows
        // either.
        if (l->text() != text) {
            // The maximum is raised first because setText cuts to it. HoldToLimit then lowers it
            // as far as the new text allows.
            l->setMaxLength(std::max(l->maxLength(), static_cast<int>(text.size())));
            l->setText(text);
            HoldToLimit(*l);
            // A read-only edit is a label: its text shows from the beginning.
            if (l->isReadOnly()) l->setCursorPosition(0);
        }
    } else if (auto* m = Multi()) {
        QString t = text;
        // The widget holds "\n" line ends, so text with "\r\n" would never compare equal below.
        // GetWindowText turns them back, and "a\nb" comes out as 4 characters.
        t.replace("\r\n", "\n");
        if (m->toPlainText() != t) {
            m->setPlainText(t);
            // As Win32: the caret at the start, the first line in view.
            m->moveCursor(QTextCursor::Start);
        }
    }
}

QString CEdit::GetWindowText() const {
    if (auto* l = Line()) return l->text();
    if (auto* m = Multi()) return m->toPlainText().replace("\n", "\r\n");
    return QString();
}

bool CEdit::OnWidgetEvent(QWidget* widget, QEvent* event) {
    // The event still goes on to the base class, whose answer decides whether it counts as
    // handled.
    if (event->type() == QEvent::FocusIn) NotifyParentCommand(EN_SETFOCUS);
    if (event->type() == QEvent::FocusOut) NotifyParentCommand(EN_KILLFOCUS);
    return CWnd::OnWidgetEvent(widget, event);
}

}  // namespace ui
