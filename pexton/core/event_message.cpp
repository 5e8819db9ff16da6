/*
 * Turns the text of a received report into a record and moves that record to and from an archive.
 * Parse fills the fields from the text and stamps the time; Store and Serialize share one field
 * order, which is the file's layout. The display subject is derived from m_subject and is never
 * stored, so loading resets it and LocalizeSubject builds it again.
 */
#include "pexton/core/event_message.h"

#include <cstdio>
#include <ctime>

namespace pexton {

// A source with a status above 1 leaves the target unchanged. The copy constructor uses this
// operator, so copying such a record yields one with default fields.
CEventMessage& CEventMessage::operator=(const CEventMessage& other) {
    if (this == &other || other.m_status > 1) return *this;
    m_status = other.m_status;
    m_path = other.m_path;
    m_subject = other.m_subject;
    m_from = other.m_from;
    m_body = other.m_body;
    m_displaySubject = other.m_displaySubject;
    m_time = other.m_time;
    m_timeText = other.m_timeText;
    m_kind = other.m_kind;
    m_id = other.m_id;
    return *this;
}

// A refused move leaves the source its strings as well. The id goes along with the fields, and the
// source keeps its own id.
CEventMessage& CEventMessage::operator=(CEventMessage&& other) noexcept {
    if (this == &other || other.m_status > 1) return *this;
    m_status = other.m_status;
    m_path = std::move(other.m_path);
    m_subject = std::move(other.m_subject);
    m_from = std::move(other.m_from);
    m_body = std::move(other.m_body);
    m_displaySubject = std::move(other.m_displaySubject);
    m_time = other.m_time;
    m_timeText = std::move(other.m_timeText);
    m_kind = other.m_kind;
    m_id = other.m_id;
    return *this;
}

// Both header lines need their LF: without it the line counts as empty and the text is refused.
// The status is left to the caller.
int CEventMessage::Parse(std::u16string_view text) {
    constexpr auto npos = std::u16string_view::npos;
    size_t i1 = text.find(u'\n');
    std::u16string_view line1 = i1 == npos ? std::u16string_view() : text.substr(0, i1);
    if (line1.substr(0, 7) != u"Subject") return 0;
    // "Subject: Door" gives "Door", from index 9 on. The size test matters because substr throws
    // when the start lies past the end.
    m_subject = line1.size() > 9 ? std::u16string(line1.substr(9)) : std::u16string();
    size_t i2 = i1 == npos ? npos : text.find(u'\n', i1 + 1);
    std::u16string_view line2 = i2 == npos ? std::u16string_view() : text.substr(i1 + 1, i2 - i1 - 1);
    if (line2.substr(0, 4) != u"From") return 0;
    m_from = line2.size() > 6 ? std::u16string(line2.substr(6)) : std::u16string();
    // i2 is a real position here, since a missing second LF has already failed the From test. A
    // text ending at that LF gives an empty body.
    m_body = std::u16string(text.substr(i2 + 1));
    m_time = static_cast<int64_t>(std::time(nullptr));
    m_timeText = FormatReceivedTime(m_time);
    return 1;
}

std::u16string CEventMessage::FormatReceivedTime(int64_t seconds) {
    int y = 0, mo = 0, d = 0, h = -1, mi = -1, s = -1;
    time_t t = static_cast<time_t>(seconds);
    tm local{};
    // The comparison catches a time that time_t cannot hold. The starting values then print as
    // "0000-00-00, -1:-1:-1".
    if (static_cast<int64_t>(t) == seconds && localtime_r(&t, &local)) {
        y = local.tm_year + 1900;
        mo = local.tm_mon + 1;
        d = local.tm_mday;
        h = local.tm_hour;
        mi = local.tm_min;
        s = local.tm_sec;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d, %02d:%02d:%02d", y, mo, d, h, mi, s);
    return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

// Changing this order or a width makes existing files unreadable; Serialize must read the same
// sequence.
void CEventMessage::Store(CArchive& ar) const {
    ar.WriteU32(m_status);
    ar.WriteU32(m_kind);
    ar.WriteString(m_path);
    ar.WriteString(m_subject);
    ar.WriteString(m_from);
    ar.WriteString(m_body);
    ar.WriteString(m_timeText);
    ar.WriteI64(m_time);
}

bool CEventMessage::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        Store(ar);
    } else {
        // Read into a scratch record so that a damaged one changes nothing.
        CEventMessage r;
        if (!ar.ReadU32(&r.m_status) || !ar.ReadU32(&r.m_kind) || !ar.ReadString(&r.m_path) ||
            !ar.ReadString(&r.m_subject) || !ar.ReadString(&r.m_from) || !ar.ReadString(&r.m_body) ||
            !ar.ReadString(&r.m_timeText) || !ar.ReadI64(&r.m_time))
            return false;
        // m_id is not loaded, so the record keeps the one it had.
        m_status = r.m_status;
        m_kind = r.m_kind;
        m_path = std::move(r.m_path);
        m_subject = std::move(r.m_subject);
        m_from = std::move(r.m_from);
        m_body = std::move(r.m_body);
        m_timeText = std::move(r.m_timeText);
        m_time = r.m_time;
    }
    m_displaySubject = m_subject;
    return true;
}

void CEventMessage::LocalizeSubject(const CTrayTexts& texts) {
    // Starts from m_subject each time, so a change of language does not translate an already
    // translated text.
    m_displaySubject = ReplacePhrases(m_subject, DisplaySubjectTable(texts));
}

}  // namespace pexton
