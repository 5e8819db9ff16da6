/*
 * Shows a value kept in days as an "hh:mm" spin box and tells the parent when the user changes it.
 * Steps and typed text go from the spin box through OnUserMinutes to ChooseDuration, which checks
 * the range, stores the days, redraws through Show and then notifies. SetDuration stores and
 * redraws only. The window holds the true value; the spin box keeps just the minute last shown, as
 * the base for the next step.
 */
#include "platform/ui/duration_wnd.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kMinutesPerDay = 24.0 * 60.0;

QString MinutesText(int minutes) {
    // 65 gives "01:05", and a full day of 1440 gives "24:00".
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar('0')).arg(minutes % 60, 2, 10, QChar('0'));
}

// Minutes of "h:mm" / "hh:mm" text; -1 when it is not such text.
int ParseMinutes(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return -1;
    const int minute = m.captured(2).toInt();
    // "0:75" is refused, but hours are not limited here: "99:59" gives 5999 and is left to the
    // range check in Commit.
    return minute < 60 ? m.captured(1).toInt() * 60 + minute : -1;
}

}  // namespace

int DurationMinutes(double days) {
    // Written as a negation so that NaN also ends up as 0.
    if (!(days > 0)) return 0;
    // A little tolerance so that a value set from whole minutes shows that minute.
    return static_cast<int>(std::floor(days * kMinutesPerDay + 1e-7));
}

// The field's widget: "hh:mm", the hours section stepping by an hour and the
// minutes section by a minute, both within the field's range.
class DurationSpinBox : public QAbstractSpinBox {
public:
    DurationSpinBox(CDurationWnd& owner, QWidget* parent) : QAbstractSpinBox(parent), m_owner(owner) {
        setAccelerated(true);
        setKeyboardTracking(false);
        connect(this, &QAbstractSpinBox::editingFinished, this, [this] { Commit(); });
    }

    void ShowMinutes(int minutes) {
        // Stepping starts from this number and not from the text, so half-typed input has no
        // effect on it.
        m_minutes = minutes;
        lineEdit()->setText(MinutesText(minutes));
    }

    void stepBy(int steps) override {
        // In "09:58" the colon is at 2, so cursor positions 0 to 2 step hours and 3 to 5 minutes.
        const bool hours = lineEdit()->cursorPosition() <= lineEdit()->text().indexOf(':');
        const int cursor = lineEdit()->cursorPosition();
        // Working in total minutes gives the carry: 599 ("09:59") plus 1 is 600 ("10:00"). An hour
        // up from 23:30 stops at 1440 with the default range.
        const int target =
            std::clamp(m_minutes + steps * (hours ? 60 : 1), m_owner.m_nMinMinutes, m_owner.m_nMaxMinutes);
        if (target != m_minutes) m_owner.OnUserMinutes(target);
        // Setting new text moves the cursor to the end; left there, the next step would change
        // minutes instead of hours.
        lineEdit()->setCursorPosition(cursor);
    }

    QValidator::State validate(QString& input, int&) const override {
        // Checks the form only. Text outside the range is acceptable here and is put back by
        // Commit.
        if (ParseMinutes(input) >= 0) return QValidator::Acceptable;
        static const QRegularExpression partial(QStringLiteral("^\\s*\\d{0,2}:?\\d{0,2}\\s*$"));
        return partial.match(input).hasMatch() ? QValidator::Intermediate : QValidator::Invalid;
    }

    // Text left incomplete when editing ends, such as "12:", gives way to the last shown value.
    void fixup(QString& input) const override { input = MinutesText(m_minutes); }

protected:
    StepEnabled stepEnabled() const override {
        StepEnabled e = StepNone;
        if (m_minutes < m_owner.m_nMaxMinutes) e |= StepUpEnabled;
        if (m_minutes > m_owner.m_nMinMinutes) e |= StepDownEnabled;
        return e;
    }

private:
    void Commit() {
        const int typed = ParseMinutes(lineEdit()->text());
        if (typed < 0 || typed < m_owner.m_nMinMinutes || typed > m_owner.m_nMaxMinutes) {
            ShowMinutes(m_minutes);
            return;
        }
        // Editing also finishes when the focus merely leaves, so an unchanged minute is not
        // reported.
        if (typed != m_minutes) m_owner.OnUserMinutes(typed);
    }

    CDurationWnd& m_owner;
    int m_minutes = 0;
};

CDurationWnd::CDurationWnd() = default;
CDurationWnd::~CDurationWnd() = default;

QAbstractSpinBox* CDurationWnd::Box() const { return qobject_cast<QAbstractSpinBox*>(m_widget.data()); }

BOOL CDurationWnd::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* box = new DurationSpinBox(*this, parent->GetWidget());
    if (!CreateOn(box, QString(), style | WS_CHILD, rect, parent, id)) return FALSE;
    WatchWidgetEvents(box);
    Show();
    return TRUE;
}

void CDurationWnd::SetRange(double minDays, double maxDays) {
    m_nMinMinutes = DurationMinutes(minDays);
    // Keeps the maximum from falling below the minimum, which std::clamp in stepBy requires. The
    // current value is not moved into the new range.
    m_nMaxMinutes = std::max(m_nMinMinutes, DurationMinutes(maxDays));
}

void CDurationWnd::SetDuration(double days) {
    m_dValue = days;
    Show();
}

BOOL CDurationWnd::ChooseDuration(double days) {
    if (!Box() || !IsWindowEnabled()) return FALSE;
    const int minutes = DurationMinutes(days);
    // Negative days need their own test because DurationMinutes turns them into 0, which may lie
    // in the range.
    if (days < 0 || minutes < m_nMinMinutes || minutes > m_nMaxMinutes) return FALSE;
    // The stored value keeps its finer part: with 0.50001 held, choosing 0.5 is still minute 720
    // and changes nothing.
    if (minutes == DurationMinutes(m_dValue)) return TRUE;
    // Stored before the parent is told, so that a SetDuration made in its handler is the last
    // word.
    m_dValue = days;
    Show();
    NMDURATIONCHANGING nm{};
    nm.nmhdr.code = DURN_CHANGING;
    nm.dNewValue = days;
    InEvent guard(this);
    NotifyParent(nm.nmhdr);
    return TRUE;
}

void CDurationWnd::OnUserMinutes(int minutes) { ChooseDuration(minutes / kMinutesPerDay); }

void CDurationWnd::Show() {
    // Box can only look for the Qt base class, as DurationSpinBox has no Q_OBJECT; the cast relies
    // on Create making no other kind of box.
    if (auto* box = static_cast<DurationSpinBox*>(Box())) {
        Silence s(this);
        box->ShowMinutes(DurationMinutes(m_dValue));
    }
}

}  // namespace ui
