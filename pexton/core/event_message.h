#pragma once
// One received event report, as the store keeps it.
//
// The report text: line 1 begins with "Subject" and the subject starts at
// its tenth character; line 2 begins with "From" and the from value starts
// at its seventh character; the body is everything after line 2. Lines end
// in LF; a CR before it stays in the value.
#include "pexton/core/archive.h"
#include "pexton/core/tray_texts.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace pexton {

class CEventMessage {
public:
    CEventMessage() = default;
    CEventMessage(const CEventMessage& other) { *this = other; }
    CEventMessage(CEventMessage&& other) noexcept { *this = std::move(other); }
    // Copies (moves) every field, but only from a record whose status is 0
    // or 1.
    CEventMessage& operator=(const CEventMessage& other);
    CEventMessage& operator=(CEventMessage&& other) noexcept;
    virtual ~CEventMessage() = default;

    // 1 when the text is a report; fills the fields and stamps the received
    // time. On failure the record may be partly filled.
    int Parse(std::u16string_view text);
    // Stores or loads status, kind, path, subject, from, body, time text and
    // time; afterwards the display subject is the subject. Loading reports
    // false when the archive runs out or is damaged.
    virtual bool Serialize(CArchive& ar);
    // The storing half alone: the record as it is written, unchanged.
    void Store(CArchive& ar) const;
    // Display subject := subject with the list's event words translated.
    void LocalizeSubject(const CTrayTexts& texts);

    // Local time as "%04d-%02d-%02d, %02d:%02d:%02d"; a part that cannot be
    // converted is 0 (date) or -1 (time of day).
    static std::u16string FormatReceivedTime(int64_t seconds);

    // Orders and matches of the message list.
    static bool LaterFirst(const CEventMessage& a, const CEventMessage& b) { return a.m_time > b.m_time; }
    static bool EarlierFirst(const CEventMessage& a, const CEventMessage& b) { return a.m_time < b.m_time; }
    static bool FromAscending(const CEventMessage& a, const CEventMessage& b) { return a.m_from < b.m_from; }
    static bool FromDescending(const CEventMessage& a, const CEventMessage& b) { return a.m_from > b.m_from; }
    static bool SubjectAscending(const CEventMessage& a, const CEventMessage& b) { return a.m_subject < b.m_subject; }
    static bool SubjectDescending(const CEventMessage& a, const CEventMessage& b) { return a.m_subject > b.m_subject; }
    bool TimeTextEquals(std::u16string_view t) const { return m_timeText == t; }
    bool DisplaySubjectEquals(std::u16string_view t) const { return m_displaySubject == t; }

    uint32_t m_status = 0;
    std::u16string m_path;
    std::u16string m_subject;
    std::u16string m_from;
    std::u16string m_body;
    std::u16string m_displaySubject;
    int64_t m_time = 0;  // seconds since 1970-01-01 UTC
    std::u16string m_timeText;
    uint32_t m_kind = 2;
    // The store's in-memory identity of the record (0: none yet); never
    // written to the file.
    uint64_t m_id = 0;
};

}  // namespace pexton
