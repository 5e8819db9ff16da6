#include "platform/ui/date_time_ctrl.h"

#include <QDateTimeEdit>

namespace ui {

namespace {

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
    switch (style & 0xF) {
    case DTS_TIMEFORMAT: return QStringLiteral("HH:mm:ss");
    case DTS_LONGDATEFORMAT: return QStringLiteral("dddd, MMMM dd, yyyy");
    case DTS_SHORTDATECENTURYFORMAT: return QStringLiteral("yyyy-MM-dd");
    default: return QStringLiteral("yyyy-MM-dd");
    }
}

}  // namespace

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
            i = j + 1;
            continue;
        }
        qsizetype n = 1;
        while (i + n < f.size() && f[i + n] == c) ++n;
        const QString run(n, c);
        switch (c.unicode()) {
        case 'd': case 'M': case 'h': case 'H': case 'm': case 's': out += run; break;
        case 'y': out += n >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy"); break;
        case 't': out += n >= 2 ? QStringLiteral("AP") : QStringLiteral("A"); break;
        default:
            if (c.isLetter())
                out += '\'' + run + '\'';  // letters with no meaning show as they stand
            else
                out += run;
            break;
        }
        i += n;
    }
    return out;
}

QDateTimeEdit* CDateTimeCtrl::Edit() const { return qobject_cast<QDateTimeEdit*>(m_widget.data()); }

BOOL CDateTimeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!parent || !parent->GetWidget()) return FALSE;
    auto* edit = new QDateTimeEdit(parent->GetWidget());
    edit->setDisplayFormat(StyleFormat(style));
    edit->setCalendarPopup(!(style & DTS_UPDOWN) && (style & 0xF) != DTS_TIMEFORMAT);
    edit->setTimeSpec(Qt::LocalTime);
    edit->setMinimumDateTime(QDateTime(QDate(1752, 9, 14), QTime(0, 0)));
    edit->setMaximumDateTime(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)));
    edit->setDateTime(QDateTime::currentDateTime());
    if (!CreateOn(edit, QString(), style | WS_CHILD, rect, parent, id)) return FALSE;
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [this] { OnChanged(); });
    WatchWidgetEvents(edit);
    return TRUE;
}

BOOL CDateTimeCtrl::SetFormat(const QString& format) {
    QDateTimeEdit* e = Edit();
    if (!e) return FALSE;
    Silence s(this);
    e->setDisplayFormat(format.isEmpty() ? StyleFormat(m_dwStyle) : DateTimeFormatToQt(format));
    return TRUE;
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* time) {
    QDateTimeEdit* e = Edit();
    QDateTime dt;
    if (!e || !time || !ToQt(*time, &dt)) return FALSE;
    if (dt < e->minimumDateTime() || dt > e->maximumDateTime()) return FALSE;
    Silence s(this);
    e->setDateTime(dt);
    return TRUE;
}

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* time) const {
    QDateTimeEdit* e = Edit();
    if (!e || !time) return static_cast<DWORD>(GDT_ERROR);
    *time = FromQt(e->dateTime());
    return GDT_VALID;
}

BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* min, const SYSTEMTIME* max) {
    QDateTimeEdit* e = Edit();
    if (!e) return FALSE;
    QDateTime lo(QDate(1752, 9, 14), QTime(0, 0)), hi(QDate(9999, 12, 31), QTime(23, 59, 59, 999));
    if (min && !ToQt(*min, &lo)) return FALSE;
    if (max && !ToQt(*max, &hi)) return FALSE;
    if (lo > hi) return FALSE;
    Silence s(this);
    e->setDateTimeRange(lo, hi);
    return TRUE;
}

DWORD CDateTimeCtrl::GetRange(SYSTEMTIME* minMax) const {
    QDateTimeEdit* e = Edit();
    if (!e || !minMax) return 0;
    minMax[0] = FromQt(e->minimumDateTime());
    minMax[1] = FromQt(e->maximumDateTime());
    DWORD which = 0;
    if (e->minimumDateTime() != QDateTime(QDate(1752, 9, 14), QTime(0, 0))) which |= GDTR_MIN;
    if (e->maximumDateTime() != QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999))) which |= GDTR_MAX;
    return which;
}

BOOL CDateTimeCtrl::ChooseTime(const SYSTEMTIME& time) {
    QDateTimeEdit* e = Edit();
    QDateTime dt;
    if (!e || !IsWindowEnabled() || !ToQt(time, &dt) || dt < e->minimumDateTime() || dt > e->maximumDateTime()) return FALSE;
    e->setDateTime(dt);
    return TRUE;
}

void CDateTimeCtrl::OnChanged() {
    QDateTimeEdit* e = Edit();
    if (m_bSilent || !e) return;
    NMDATETIMECHANGE nm{};
    nm.nmhdr.code = DTN_DATETIMECHANGE;
    nm.dwFlags = GDT_VALID;
    nm.st = FromQt(e->dateTime());
    ++m_nEventDepth;
    NotifyParent(nm.nmhdr);
    --m_nEventDepth;
}

}  // namespace ui
