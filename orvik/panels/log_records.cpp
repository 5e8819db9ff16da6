/*
 * Decodes log records of three layouts and gives the text, time and code of an entry.
 * DecodeLogRecord picks the layout from the log kind. After that the type held in the variant
 * decides how an entry is read, not its kind field, so the two must agree when an entry is made.
 */
#include "orvik/panels/log_records.h"

#include <cstring>

#include "orvik/panels/log_text_table.h"
#include "orvik/panels/search_tab_page.h"
#include "platform/win/text_codec.h"

namespace orvik {

namespace {

constexpr int kDetailLimit = 63;

template <class T>
std::optional<LogRecord> Copy(const std::vector<uint8_t>& bytes) {
    // Longer input is accepted and its tail ignored; 11 bytes for the 12-byte record give nothing.
    // The bytes are copied, not cast, because the vector promises no alignment for T.
    if (bytes.size() < sizeof(T)) return std::nullopt;
    T record;
    std::memcpy(&record, bytes.data(), sizeof record);
    return LogRecord(record);
}

// The first `limit` characters, without splitting a surrogate pair.
QString Cut(QString text, int limit) {
    if (text.size() <= limit) return text;
    // With a limit of 63 and a pair starting at index 62, the cut falls back to 62 characters.
    int n = limit;
    if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
    text.truncate(n);
    return text;
}

// A fixed UTF-16 field up to its NUL or its end.
QString WideField(const char16_t* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != 0) ++n;
    return QString::fromUtf16(field, static_cast<qsizetype>(n));
}

QString FormatFields(const win::SYSTEMTIME& t) {
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

}  // namespace

std::optional<LogRecord> DecodeLogRecord(const std::vector<uint8_t>& bytes, int kind) {
    if (kind == 4) return Copy<tagQDLogRecord>(bytes);
    if (kind == 2 || kind == 3) return Copy<tagLogRecordEx>(bytes);
    // Any kind other than 2, 3 and 4 is read as the short 12-byte record.
    return Copy<tagLogRecord>(bytes);
}

QString LogEntryText(const LogPageEntry& entry, const CLogTextTable& table, const CLogTextTableEx& tableEx,
                     int qdTextLimit) {
    if (const auto* qd = std::get_if<tagQDLogRecord>(&entry.record)) {
        const QString first = Cut(WideField(qd->szText, 256), qdTextLimit);
        const QString second = Cut(WideField(qd->szText2, 256), qdTextLimit);
        // Texts A and B give "A [B]", A alone gives "A[]" and B alone "[B]".
        const bool both = !first.isEmpty() && !second.isEmpty();
        return first + (both ? QStringLiteral(" [") : QStringLiteral("[")) + second + QLatin1Char(']');
    }
    if (const auto* ex = std::get_if<tagLogRecordEx>(&entry.record)) {
        const QString text = tableEx.GetText(ex->dwCode);
        // Bounded by the field, so a detail that fills all 48 bytes without a NUL is not read past
        // its end.
        const size_t length = strnlen(ex->szDetail, sizeof ex->szDetail);
        if (length == 0) return text;
        const QString detail = QString::fromStdU16String(win::AnsiToUtf16(std::string_view(ex->szDetail, length)));
        return Cut(detail, kDetailLimit) + QLatin1Char(' ') + text;
    }
    return table.GetText(std::get<tagLogRecord>(entry.record).dwCode);
}

QString LogEntryTime(const LogPageEntry& entry) {
    if (const auto* qd = std::get_if<tagQDLogRecord>(&entry.record)) return FormatFields(qd->stTime);
    return FormatRecordTime(LogEntryTkTime(entry));
}

uint32_t LogEntryCode(const LogPageEntry& entry) {
    // Works for each layout because all three name their code dwCode; a new one must do so too.
    return std::visit([](const auto& r) { return r.dwCode; }, entry.record);
}

uint32_t LogEntryTkTime(const LogPageEntry& entry) {
    if (const auto* ex = std::get_if<tagLogRecordEx>(&entry.record)) return ex->dwTime;
    if (const auto* r = std::get_if<tagLogRecord>(&entry.record)) return r->dwTime;
    return 0;
}

}  // namespace orvik
