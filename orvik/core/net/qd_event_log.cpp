/*
 * Turns recorder text into data: a day list becomes a 32-bit mask, and a day's log becomes
 * fixed-size records. ForEachLine cuts the text at newlines and hands each piece to a callback,
 * which reads it field by field through a LineReader and returns early when a field does not read,
 * so a bad line costs only itself. ParseLogLines also looks up the event name of each type code,
 * in a column picked by the recorder model. No state is kept between calls.
 */
#include "orvik/core/net/qd_event_log.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "common/recorder_model/recorder_model.h"
#include "platform/win/text_codec.h"

namespace orvik {

namespace {

struct LogName {
    const char16_t* firstModel;  // model index 11
    const char16_t* otherModels;
};

// The row number is the type code, so rows must keep their order. Code 15 is "Over Temperature" in
// the first column and "Backup Success" in the second; a null marks a code that column does not
// have.
constexpr LogName kLogNames[] = {
    {u"System Start", u"System Start"},
    {u"Settings Changed", u"Settings Changed"},
    {u"Normal Shutdown", u"Normal Shutdown"},
    {u"Login", u"Login"},
    {u"Logout", u"Logout"},
    {u"Disk Full", u"Disk Full"},
    {u"Sensor", u"Sensor"},
    {u"Alarm", u"Alarm"},
    {u"Motion Detection", u"Motion Detection"},
    {u"Alert", u"Alert"},
    {u"Abnormal Shutdown", u"Abnormal Shutdown"},
    {u"No Video Signal", u"No Video Signal"},
    {u"Object Detection", u"Object Detection"},
    {u"Smart", u"Smart"},
    {u"Test", u"Test"},
    {u"Over Temperature", u"Backup Success"},
    {u"Bad Sector", u"Backup Fail"},
    {u"Invalid Session", u"Backup Stop"},
    {u"Run HDD Checked!", nullptr},
    {nullptr, u"Record Error"},
    {nullptr, u"HDD Not Found"},
    {nullptr, u"Schedule Backup Start"},
    {nullptr, u"Schedule Backup Fail"},
};

constexpr size_t kTextChars = 255;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads a line the way the C library's scanf reads its directives.
class LineReader {
public:
    explicit LineReader(std::string_view line) : m_line(line) {}

    void SkipBlanks() {
        while (m_pos < m_line.size() && IsBlank(m_line[m_pos])) ++m_pos;
    }
    bool Literal(char c) {
        if (m_pos >= m_line.size() || m_line[m_pos] != c) return false;
        ++m_pos;
        return true;
    }
    // "%d" (width 0: unlimited); numbers beyond int do not read.
    std::optional<int> Number(size_t width = 0) {
        SkipBlanks();
        // The width counts the sign but not the blanks skipped before it: with width 2, "123"
        // reads as 12 and leaves "3" for the next read.
        const size_t limit = width ? std::min(m_line.size(), m_pos + width) : m_line.size();
        size_t p = m_pos;
        bool negative = false;
        if (p < limit && (m_line[p] == '+' || m_line[p] == '-')) negative = m_line[p++] == '-';
        const size_t digits = p;
        long long value = 0;
        while (p < limit && m_line[p] >= '0' && m_line[p] <= '9') {
            value = value * 10 + (m_line[p++] - '0');
            // Stopping at the first value above INT_MAX + 1 keeps long digit runs from
            // overflowing; that one extra value is let through because -2147483648 needs it.
            if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
        }
        if (p == digits) return std::nullopt;
        if (negative) value = -value;
        if (value > INT_MAX || value < INT_MIN) return std::nullopt;
        m_pos = p;
        return int(value);
    }
    // "%Ns": a word of at most `width` characters; the rest of the word stays.
    std::optional<std::string_view> Word(size_t width) {
        SkipBlanks();
        size_t p = m_pos;
        while (p < m_line.size() && p - m_pos < width && !IsBlank(m_line[p])) ++p;
        if (p == m_pos) return std::nullopt;
        const std::string_view word = m_line.substr(m_pos, p - m_pos);
        m_pos = p;
        return word;
    }

private:
    std::string_view m_line;
    size_t m_pos = 0;
};

template <typename Each>
void ForEachLine(std::string_view text, Each each) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Without a newline, end is npos and substr takes the rest. Text that ends in a newline
        // yields no extra empty piece, since the loop stops on empty text.
        each(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

void CopyWide(char16_t (&out)[256], const std::u16string& text) {
    // Longer text is cut to 255 units so that the terminator fits.
    const size_t n = std::min(text.size(), std::size(out) - 1);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
}

}  // namespace

const char16_t* QdLogEventName(uint32_t type, int modelIndex) {
    // The code is unsigned, so a negative number from a log line arrives here as a huge value and
    // gets no name.
    if (type >= std::size(kLogNames)) return nullptr;
    return zr_model::Traits(modelIndex).ownLogNames ? kLogNames[type].firstModel : kLogNames[type].otherModels;
}

uint32_t ParseLogDayFlags(std::string_view text, int year, int month) {
    uint32_t flags = 0;
    ForEachLine(text, [&](std::string_view piece) {
        LineReader r(piece);
        const std::optional<int> y = r.Number();
        if (!y || !r.Literal('.')) return;
        const std::optional<int> m = r.Number();
        if (!m || !r.Literal('.')) return;
        const std::optional<int> d = r.Number();
        // The day is checked before the shift, because shifting by a negative count or by 32 and
        // more is undefined. "2024.3.5" sets bit 5, and a repeated line changes nothing.
        if (!d || *y != year || *m != month || *d < 0 || *d > 31) return;
        flags |= 1u << *d;
    });
    return flags;
}

std::vector<QD_LOG_RECORD> ParseLogLines(std::string_view file, const win::SYSTEMTIME& date, int modelIndex) {
    std::vector<QD_LOG_RECORD> records;
    ForEachLine(file, [&](std::string_view line) {
        LineReader r(line);
        const std::optional<int> hour = r.Number();
        if (!hour || !r.Literal(':')) return;
        const std::optional<int> minute = r.Number();
        if (!minute || !r.Literal(':')) return;
        const std::optional<int> second = r.Number();
        if (!second) return;
        const std::optional<int> type = r.Number(2);
        if (!type) return;
        const std::optional<std::string_view> text = r.Word(kTextChars);
        if (!text) return;

        QD_LOG_RECORD record;
        // Clearing the whole record leaves szName empty when the type has no name.
        std::memset(&record, 0, sizeof record);
        record.dwType = uint32_t(*type);
        record.time = date;
        record.time.wHour = uint16_t(*hour);
        record.time.wMinute = uint16_t(*minute);
        record.time.wSecond = uint16_t(*second);
        CopyWide(record.szText, win::AnsiToUtf16(*text));
        if (const char16_t* name = QdLogEventName(record.dwType, modelIndex))
            CopyWide(record.szName, std::u16string(name));
        records.push_back(record);
    });
    return records;
}

}  // namespace orvik
