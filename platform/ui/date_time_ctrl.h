#pragma once
// Date and time pickers: short or long date, or time (DTS_ styles), or a
// format of Win32 picture letters (d dd ddd dddd M MM MMM MMMM y yy yyyy
// h hh H HH m mm s ss t tt, 'quoted' text). The user's changes reach the
// parent as DTN_DATETIMECHANGE; SetTime by code notifies nothing.
#include "platform/ui/wnd.h"

#include <QDateTime>

class QDateTimeEdit;

namespace ui {

constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_SHOWNONE = 0x0002;
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
constexpr DWORD DTS_TIMEFORMAT = 0x0009;
constexpr DWORD DTS_SHORTDATECENTURYFORMAT = 0x000C;
constexpr DWORD DTS_FORMATMASK = 0x000C;
constexpr int GDT_ERROR = -1;
constexpr int GDT_VALID = 0;
constexpr int GDT_NONE = 1;
constexpr DWORD GDTR_MIN = 0x0001;
constexpr DWORD GDTR_MAX = 0x0002;
constexpr UINT DTN_DATETIMECHANGE = static_cast<UINT>(-759);

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;  // GDT_VALID or GDT_NONE
    SYSTEMTIME st;
};

// The Qt display format of a Win32 picture format.
ZR_EXPORT QString DateTimeFormatToQt(const QString& win32Format);

class ZR_EXPORT CDateTimeCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Empty restores the style's format.
    BOOL SetFormat(const QString& format);
    // FALSE for a time that is not a calendar time or lies outside the range.
    BOOL SetTime(const SYSTEMTIME* time);
    BOOL SetTime(const SYSTEMTIME& time) { return SetTime(&time); }
    // GDT_VALID with the shown time (day of week filled in).
    DWORD GetTime(SYSTEMTIME* time) const;
    // GDTR_MIN / GDTR_MAX say which of the two bounds apply.
    BOOL SetRange(const SYSTEMTIME* min, const SYSTEMTIME* max);
    DWORD GetRange(SYSTEMTIME* minMax) const;  // two records
    // As the user editing the value (refused while disabled or read-only).
    BOOL ChooseTime(const SYSTEMTIME& time);
    // Read-only: the value shows on the dialog face colour and the user
    // cannot change it (code still can).
    void SetReadOnly(BOOL readOnly);
    BOOL IsReadOnly() const;
    // No spin or drop-down buttons: the value is typed or set by code.
    void HideButtons();

private:
    QDateTimeEdit* Edit() const;
    void OnChanged();
    // The full value; a time-only format shows part of it.
    QDateTime Value() const;
    void Show(const QDateTime& value);
    QDateTime m_value;
    QDateTime m_min;
    QDateTime m_max;
};

}  // namespace ui
