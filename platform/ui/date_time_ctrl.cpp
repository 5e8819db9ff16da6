/*
 * Wraps a QDateTimeEdit as a Win32-style date and time picker. Times arrive as SYSTEMTIME, are
 * checked and turned into QDateTime, and reach the widget through Show, which silences the change
 * signal. A change by the user comes back through OnChanged, which updates m_value and notifies
 * the parent. m_value holds the full date and time even when the format shows only the time, so
 * reading joins the date on again. Create has to succeed first, because the other calls fail or do
 * nothing without the widget.
 */
#include "platform/ui/date_time_ctrl.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QPalette>

#include <algorithm>

namespace ui {

namespace {

// The day of week is ignored. Month 0 or 30 February fails through QDate, and *out is left alone
// on failure.
bool ToQt(const SYSTEMTIME& st, QDateTime* out) {
    const QDate d(st.wYear, st.wMonth, st.wDay);
    const QTime t(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    if (st.wYear < 1601 || st.wYear > 30827 || !d.isValid() || !t.isValid()) return false;
    *out = QDateTime(d, t);
    return true;
}

SYSTEMTIME FromQt(const QDateTime& dt) {
    const QDate d = dt.date();
    const QTime t = dt.time();
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(d.year());
    st.wMonth = static_cast<WORD>(d.month());
    st.wDayOfWeek = static_cast<WORD>(d.dayOfWeek() % 7);  // Sunday 0
    st.wDay = static_cast<WORD>(d.day());
    st.wHour = static_cast<WORD>(t.hour());
    st.wMinute = static_cast<WORD>(t.minute());
    st.wSecond = static_cast<WORD>(t.second());
    st.wMilliseconds = static_cast<WORD>(t.msec());
    return st;
}

QString StyleFormat(DWORD style) {
    // The mask keeps bit 0x1, which DTS_FORMATMASK lacks: DTS_TIMEFORMAT is 0x9 and would
    // otherwise never match.
    switch (style & 0xF) {
    case DTS_TIMEFORMAT: return QStringLiteral("HH:mm:ss");
    case DTS_LONGDATEFORMAT: return QStringLiteral("dddd, MMMM dd, yyyy");
    case DTS_SHORTDATECENTURYFORMAT: return QStringLiteral("yyyy-MM-dd");
    default: return QStringLiteral("yyyy-MM-dd");
    }
}

}  // namespace

// Works through runs of one character: "HH:mm tt" becomes "HH:mm AP", and "yyy" becomes "yyyy".
QString DateTimeFormatToQt(const QString& f) {
    QString out;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        if (c == '\'') {
            // Quoted text; '' inside stands for one quote.
            qsizetype j = i + 1;
            QString lit;
            while (j < f.size()) {
                if (f[j] == '\'') {
                    if (j + 1 < f.size() && f[j + 1] == '\'') {
                        lit += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                lit += f[j++];
            }
            out += lit.isEmpty() ? QStringLiteral("''") : '\'' + QString(lit).replace("'", "''") + '\'';
            // With no closing quote the text runs to the end and i passes f.size(), which ends the
            // loop.
            i = j + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < f.size() && f[i + n] == c) ++n;
        const QString run(n, c);
        switch (c.unicode()) {
        case 'd':
        case 'M':
        case 'h':
        case 'H':
        case 'm':
        case 's': out += run; break;
        case 'y': out += n >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy"); break;
        case 't': out += n >= 2 ? QStringLiteral("AP") : QStringLiteral("A"); break;
        default:
            if (c.isLetter()) out += '\'' + run + '\'';  // letters with no meaning show as they stand
            else out += run;
            break;
        }
        i += n;
    }
    return out;
}

QDateTimeEdit* CDateTimeCtrl::Edit() const { return qobject_cast<QDateTimeEdit*>(m_widget.data()); }

namespace {
// Stands for "no lower bound": Create and SetRange start from it, and GetRange compares with it.
const QDateTime& Earliest() {
    static const QDateTime t(QDate(1752, 9, 14), QTime(0, 0));
    return t;
}
const QDateTime& Latest() {
    static const QDateTime t(QDate(9999, 12, 31), QTime(23, 59, 59, 999));
    return t;
}
bool ShowsDate(const QDateTimeEdit* e) { return (e->displayedSections() & QDateTimeEdit::DateSections_Mask) != 0; }
}  // namespace

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* edit = new QDateTimeEdit(parent->GetWidget());
    edit->setCalendarPopup(!(style & DTS_UPDOWN) && (style & 0xF) != DTS_TIMEFORMAT);
    edit->setTimeSpec(Qt::LocalTime);
    m_min = Earliest();
    m_max = Latest();
    m_value = QDateTime::currentDateTime();
    m_value.setTime(QTime(m_value.time().hour(), m_value.time().minute(), m_value.time().second()));
    if (!CreateOn(edit, QString(), style | WS_CHILD, rect, parent, id)) return FALSE;
    // SetFormat finds the widget through Edit(), so it follows CreateOn; the signal is connected
    // after it, so setting the first value tells the parent nothing.
    SetFormat(QString());
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [this] { OnChanged(); });
    WatchWidgetEvents(edit);
    return TRUE;
}

void CDateTimeCtrl::Show(const QDateTime& value) {
    QDateTimeEdit* e = Edit();
    Silence s(this);
    if (ShowsDate(e)) {
        // The range goes in before the value, since the widget forces a value into the range it
        // has at that moment.
        e->setDateTimeRange(m_min, m_max);
        e->setDateTime(value);
    } else {
        e->setTime(value.time());
    }
}

QDateTime CDateTimeCtrl::Value() const {
    QDateTimeEdit* e = Edit();
    if (!e) return m_value;
    // A time-only widget gives 14:30 and m_value the day, so the result is that day at 14:30.
    return ShowsDate(e) ? e->dateTime() : QDateTime(m_value.date(), e->time());
}

BOOL CDateTimeCtrl::SetFormat(const QString& format) {
    QDateTimeEdit* e = Edit();
    if (!e) return FALSE;
    const QDateTime keep = m_value;
    {
        Silence s(this);
        e->setDisplayFormat(format.isEmpty() ? StyleFormat(m_dwStyle) : DateTimeFormatToQt(format));
    }
    // The new format may show the date where the old one did not, so the widget needs its range
    // and value again.
    Show(keep);
    m_value = keep;
    return TRUE;
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time) {
    QDateTimeEdit* e = Edit();
    QDateTime dt;
    if (!e || !time || !ToQt(*time, &dt)) return FALSE;
    if (dt < m_min || dt > m_max) return FALSE;
    // With a time-only format Show passes on just the time, so the date lives here alone.
    m_value = dt;
    Show(dt);
    return TRUE;
}

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* time) const {
    if (!Edit() || !time) return static_cast<DWORD>(GDT_ERROR);
    *time = FromQt(Value());
    return GDT_VALID;
}

// A null bound lifts that limit. Nothing changes unless both bounds are good; then a value outside
// them moves to the nearer one without a notification.
BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* min, const SYSTEMTIME* max) {
    if (!Edit()) return FALSE;
    QDateTime lo = Earliest(), hi = Latest();
    if (min && !ToQt(*min, &lo)) return FALSE;
    if (max && !ToQt(*max, &hi)) return FALSE;
    if (lo > hi) return FALSE;
    m_min = lo;
    m_max = hi;
    m_value = std::clamp(m_value, lo, hi);
    Show(m_value);
    return TRUE;
}

DWORD CDateTimeCtrl::GetRange(SYSTEMTIME* minMax) const {
    if (!Edit() || !minMax) return 0;
    minMax[0] = FromQt(m_min);
    minMax[1] = FromQt(m_max);
    // Both records are filled either way; with only a minimum set the result is GDTR_MIN and the
    // second record holds Latest().
    return (m_min != Earliest() ? GDTR_MIN : 0) | (m_max != Latest() ? GDTR_MAX : 0);
}

BOOL CDateTimeCtrl::ChooseTime(const SYSTEMTIME& time) {
    QDateTimeEdit* e = Edit();
    QDateTime dt;
    if (!e || !IsWindowEnabled() || e->isReadOnly() || !ToQt(time, &dt) || dt < m_min || dt > m_max) return FALSE;
    // What the user can reach: a time-only picker keeps its date.
    if (!ShowsDate(e)) dt.setDate(m_value.date());
    // Choosing the value already there succeeds without a notification.
    if (dt == m_value) return TRUE;
    Show(dt);
    m_value = dt;
    // Show was silent, so the parent is told by hand, once.
    OnChanged();
    return TRUE;
}

void CDateTimeCtrl::SetReadOnly(BOOL readOnly) {
    QDateTimeEdit* e = Edit();
    if (!e) return;
    e->setReadOnly(readOnly != FALSE);
    QPalette palette = e->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(readOnly ? QPalette::Button : QPalette::Base));
    e->setPalette(palette);
}

BOOL CDateTimeCtrl::IsReadOnly() const {
    QDateTimeEdit* e = Edit();
    return e && e->isReadOnly() ? TRUE : FALSE;
}

void CDateTimeCtrl::HideButtons() {
    QDateTimeEdit* e = Edit();
    if (!e) return;
    e->setCalendarPopup(false);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
}

void CDateTimeCtrl::OnChanged() {
    QDateTimeEdit* e = Edit();
    if (m_bSilent || !e) return;
    // Stored before the parent hears of it, so a handler that calls SetFormat keeps the new value.
    m_value = Value();
    NMDATETIMECHANGE nm{};
    nm.nmhdr.code = DTN_DATETIMECHANGE;
    nm.dwFlags = GDT_VALID;
    nm.st = FromQt(m_value);
    InEvent guard(this);
    NotifyParent(nm.nmhdr);
}

}  // namespace ui
