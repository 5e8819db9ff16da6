/*
 * Turns the 32-bit codes of a recorder's system log into texts, with one table for each of two
 * code layouts. Each constructor reads one text per language key and keeps it at the key's index.
 * GetText goes the other way: it picks a key from the code, and TextOf finds the text at that
 * key's index. System events come from a map both tables share, while log-on, disk and channel
 * codes are told apart in each GetText. The tests run from channel forms through exact codes to
 * disk families, and a code that none of them takes ends as ID_LOG_UNKNOWN.
 */
#include "orvik/panels/log_text_table.h"

#include <map>

#include "imports/yarrik/config_file_io.h"

namespace orvik {

namespace {

// The keys both tables start with, in member order.
#define ZR_LOG_COMMON_FIRST_KEYS                                                                                      \
    u"ID_LOG_POWERON", u"ID_LOG_POWEROFF", u"ID_LOG_ADMINON", u"ID_LOG_POWERUSERON", u"ID_LOG_NORMALON",              \
        u"ID_LOG_ADMINONCLIENT", u"ID_LOG_POWERUSERONCLIENT", u"ID_LOG_NORMALONCLIENT", u"ID_LOG_ADMINOFF",           \
        u"ID_LOG_POWERUSEROFF", u"ID_LOG_NORMALOFF", u"ID_LOG_ADMINOFFCLIENT", u"ID_LOG_POWERUSEROFFCLIENT",          \
        u"ID_LOG_NORMALOFFCLIENT", u"ID_LOG_LOGIN_LOCAL", u"ID_LOG_LOGIN_REMOTE", u"ID_LOG_LOGOUT_LOCAL",             \
        u"ID_LOG_LOGOUT_REMOTE", u"ID_LOG_CONFIGCHANGE", u"ID_LOG_CONFIGINPORT", u"ID_LOG_RECOVERY",                  \
        u"ID_LOG_BACKUPSTART", u"ID_LOG_BACKUPEND", u"ID_LOG_BACKUPFAIL", u"ID_LOG_EXPORTSTART", u"ID_LOG_EXPORTEND", \
        u"ID_LOG_EXPORTFAIL", u"ID_LOG_SWUPDATE", u"ID_LOG_POWERFANFAIL", u"ID_LOG_CONFIGFACTORY",                    \
        u"ID_LOG_SYSTEMFANFAIL", u"ID_LOG_TEMPERATUREFAIL"

// Every key adds exactly one entry, even when its text is empty, because TextOf relies on texts[i]
// belonging to keys[i]. Skipping a key here would shift the texts of all keys after it.
std::vector<QString> LoadTexts(CConfigFileIO& language, const std::vector<const char16_t*>& keys) {
    std::vector<QString> texts;
    texts.reserve(keys.size());
    for (const char16_t* key : keys)
        texts.push_back(QString::fromStdU16String(language.IniFileReadStringEx(u"LOG_SEARCH", key, u"")));
    return texts;
}

// The text of `key` in a table loaded from `keys`.
const QString& TextOf(const std::vector<QString>& texts, const std::vector<const char16_t*>& keys,
                      std::u16string_view key) {
    // Compares the characters, not the pointers. The index is right only if texts was loaded from
    // this same key list.
    for (size_t i = 0; i < keys.size(); ++i)
        if (key == keys[i]) return texts[i];
    // The function returns a reference, so the empty text for a key outside the list has to
    // outlive the call.
    static const QString none;
    return none;
}

// One pass over the pattern, so that a "%1" inside a language text stays as it is.
QString ChannelForm(int32_t channel, const QString& text) {
    return QStringLiteral("CH %1 %2").arg(QString::number(channel), text);
}
// The pattern takes the text as %1 and the disk number as %2, both filled in one pass as in
// ChannelForm. With disk 3, "%1 (HDD%2)" gives the text followed by (HDD3).
QString DiskForm(const char* pattern, const QString& text, int32_t disk) {
    return QString::fromLatin1(pattern).arg(text, QString::number(disk));
}

// 1..8 for a byte with exactly one bit set (its position + 1), else 0.
int SingleBitNumber(uint32_t byte) {
    // byte & (byte - 1) clears the lowest set bit, so a remainder means a second bit was set: 0x06
    // & 0x05 leaves 0x04 and the answer is 0. Callers take 0 as "no single disk named".
    if (byte == 0 || (byte & (byte - 1)) != 0 || byte > 0x80) return 0;
    // Counts shifts until nothing is left: 0x08 passes through 0x04, 0x02 and 0x01, which takes n
    // from 1 to 4.
    int n = 1;
    while ((byte >>= 1) != 0) ++n;
    return n;
}

// The system events both recorder generations log with the same codes.
const std::map<uint32_t, std::u16string_view>& SystemEventKeys() {
    // Looked up with the whole code, so a parameter in byte 0 makes the search miss: 0x000E0300 is
    // found, 0x000E0301 is not. A key named here must be in the Keys() list of both tables, or the
    // table without it returns an empty text.
    static const std::map<uint32_t, std::u16string_view> keys = {
        {0x00010000, u"ID_LOG_POWERON"},         {0x00020000, u"ID_LOG_POWEROFF"},
        {0x000A0000, u"ID_LOG_SWUPDATE"},        {0x000B0000, u"ID_LOG_RECOVERY"},
        {0x000E0300, u"ID_LOG_POWERFANFAIL"},    {0x000E0400, u"ID_LOG_SYSTEMFANFAIL"},
        {0x000E0500, u"ID_LOG_TEMPERATUREFAIL"}, {0x030C0000, u"ID_LOG_CONFIGCHANGE"},
        {0x030C0100, u"ID_LOG_CONFIGFACTORY"},   {0x030D0000, u"ID_LOG_CONFIGINPORT"},
        {0x040F0100, u"ID_LOG_EXPORTSTART"},     {0x040F0200, u"ID_LOG_EXPORTEND"},
        {0x040F0E00, u"ID_LOG_EXPORTFAIL"},      {0x04040100, u"ID_LOG_BACKUPSTART"},
        {0x04040200, u"ID_LOG_BACKUPEND"},       {0x04040E00, u"ID_LOG_BACKUPFAIL"},
    };
    return keys;
}

}  // namespace

// ---- CLogTextTable ----

const std::vector<const char16_t*>& CLogTextTable::Keys() {
    // GetText finds its keys here by content, so the order is free, but a key missing from the
    // list has no text. The disk keys ending in PM, PS, SM and SS must match the names GetText
    // puts together from a stem and a position.
    static const std::vector<const char16_t*> keys = {
        ZR_LOG_COMMON_FIRST_KEYS,   u"ID_LOG_BADHDDDETECTEDPM", u"ID_LOG_BADHDDDETECTEDPS",
        u"ID_LOG_BADHDDDETECTEDSM", u"ID_LOG_BADHDDDETECTEDSS", u"ID_LOG_HDDADDEDPM",
        u"ID_LOG_HDDADDEDPS",       u"ID_LOG_HDDADDEDSM",       u"ID_LOG_HDDADDEDSS",
        u"ID_LOG_HDDREMOVEPM",      u"ID_LOG_HDDREMOVEPS",      u"ID_LOG_HDDREMOVESM",
        u"ID_LOG_HDDREMOVESS",      u"ID_LOG_HDDFORMATPM",      u"ID_LOG_HDDFORMATPS",
        u"ID_LOG_HDDFORMATSM",      u"ID_LOG_HDDFORMATSS",      u"ID_LOG_REPLACEPM",
        u"ID_LOG_REPLACEPS",        u"ID_LOG_REPLACESM",        u"ID_LOG_REPLACESS",
        u"ID_LOG_GUESTONCLIENT",    u"ID_LOG_GUESTOFFCLIENT",   u"ID_LOG_VIDEO_LOSS_DETECTED",
        u"ID_LOG_ALARM_DETECTED",   u"ID_LOG_BADHDDDETECTED",   u"ID_LOG_UNKNOWN"};
    return keys;
}

// The language file is used only while the texts load. No reference to it is kept, so it need not
// outlive the table.
CLogTextTable::CLogTextTable(CConfigFileIO& language) : m_texts(LoadTexts(language, Keys())) {}

QString CLogTextTable::GetText(uint32_t code) const {
    auto text = [this](std::u16string_view key) -> const QString& { return TextOf(m_texts, Keys(), key); };
    uint32_t c = code;
    // Reducing c to the two alarm flags takes the channel out of the comparison, while code still
    // holds it: 0x00120003 makes c 0x00120000 and gives CH 4. Because c then lacks 0x00010000, the
    // video loss test below cannot claim an alarm code.
    if ((code & 0x00100000) && (code & 0x00020000)) c = 0x00120000;
    // Without its two flag bits 0x00110002 leaves 2, which gives CH 3. Disk codes such as
    // 0x00100601 have 0x00100000 but neither of the other two bits, so they pass on to the tests
    // below.
    if ((c & 0x00100000) && (c & 0x00010000))
        return ChannelForm(static_cast<int32_t>(code & ~0x00110000u) + 1, text(u"ID_LOG_VIDEO_LOSS_DETECTED"));
    if (c == 0x00120000)
        return ChannelForm(static_cast<int32_t>(code & ~0x00120000u) + 1, text(u"ID_LOG_ALARM_DETECTED"));

    // From here on c equals code, since the one value that differs, 0x00120000, has already
    // returned.
    if (auto it = SystemEventKeys().find(c); it != SystemEventKeys().end()) return text(it->second);
    static const std::map<uint32_t, std::u16string_view> logOns = {
        {0x01050700, u"ID_LOG_ADMINONCLIENT"},
        {0x01050800, u"ID_LOG_POWERUSERONCLIENT"},
        {0x01050900, u"ID_LOG_NORMALONCLIENT"},
        {0x01050A00, u"ID_LOG_GUESTONCLIENT"},
        {0x01060700, u"ID_LOG_ADMINON"},
        {0x01060800, u"ID_LOG_POWERUSERON"},
        {0x01060900, u"ID_LOG_NORMALON"},
        {0x02050700, u"ID_LOG_ADMINOFFCLIENT"},
        {0x02050800, u"ID_LOG_POWERUSEROFFCLIENT"},
        {0x02050900, u"ID_LOG_NORMALOFFCLIENT"},
        {0x02050A00, u"ID_LOG_GUESTOFFCLIENT"},
        {0x02060700, u"ID_LOG_ADMINOFF"},
        {0x02060800, u"ID_LOG_POWERUSEROFF"},
        {0x02060900, u"ID_LOG_NORMALOFF"},
    };
    // The match is exact, with the user level in byte 1. Guest entries exist only for the client,
    // so 0x01060A00 misses and ends as ID_LOG_UNKNOWN.
    if (auto it = logOns.find(c); it != logOns.end()) return text(it->second);

    // The disk families: byte 0 one of the four position bits.
    static const std::map<uint32_t, std::u16string_view> disks = {{0x00100200, u"ID_LOG_HDDFORMAT"},
                                                                  {0x00100600, u"ID_LOG_HDDADDED"},
                                                                  {0x00100700, u"ID_LOG_HDDREMOVE"},
                                                                  {0x00100800, u"ID_LOG_REPLACE"},
                                                                  {0x00100900, u"ID_LOG_BADHDDDETECTED"}};
    static const char16_t* const positions[] = {u"PM", u"PS", u"SM", u"SS"};
    // Byte 0 is masked off to find the family and then picks the ending: 0x00100604 finds
    // ID_LOG_HDDADDED, its bit number is 3, and the key becomes ID_LOG_HDDADDEDSM.
    if (auto it = disks.find(c & 0xFFFFFF00u); it != disks.end()) {
        const int bit = SingleBitNumber(c & 0xFF);
        // No bit, several bits or a bit above 0x08 names no position and leads to the unknown
        // text. The check also keeps the index inside positions.
        if (bit >= 1 && bit <= 4) return text(std::u16string(it->second) + positions[bit - 1]);
    }
    return text(u"ID_LOG_UNKNOWN");
}

// ---- CLogTextTableEx ----

const std::vector<const char16_t*>& CLogTextTableEx::Keys() {
    // The disk keys have no position endings here, because DiskForm adds the disk number to the
    // text instead.
    static const std::vector<const char16_t*> keys = {
        ZR_LOG_COMMON_FIRST_KEYS,      u"ID_LOG_BADHDDDETECTED", u"ID_LOG_HDDADDED",      u"ID_LOG_HDDREMOVE",
        u"ID_LOG_HDDFORMAT",           u"ID_LOG_REPLACE",        u"ID_LOG_GUESTONCLIENT", u"ID_LOG_GUESTOFFCLIENT",
        u"ID_LOG_VIDEO_LOSS_DETECTED", u"ID_LOG_ALARM_DETECTED", u"ID_LOG_UNKNOWN"};
    return keys;
}

CLogTextTableEx::CLogTextTableEx(CConfigFileIO& language) : m_texts(LoadTexts(language, Keys())) {}

QString CLogTextTableEx::GetText(uint32_t code) const {
    auto text = [this](std::u16string_view key) -> const QString& { return TextOf(m_texts, Keys(), key); };
    // The families in the switch count from zero in byte 0, so 0x09110000 is CH 1 and 0x08150902
    // is HDD3. The disk map further down marks the disk with a bit instead, where 0x08100904 is
    // HDD3.
    const int32_t n = static_cast<int32_t>(code & 0xFF) + 1;
    switch (code & 0xFFFFFF00u) {
    case 0x09110000: return ChannelForm(n, text(u"ID_LOG_VIDEO_LOSS_DETECTED"));
    case 0x09120000: return ChannelForm(n, text(u"ID_LOG_ALARM_DETECTED"));
    case 0x08150900: return DiskForm("%1 (HDD%2)", text(u"ID_LOG_BADHDDDETECTED"), n);
    case 0x08160600: return DiskForm("%1 (EXT HDD%2)", text(u"ID_LOG_HDDADDED"), n);
    case 0x08160700: return DiskForm("%1 (EXT HDD%2)", text(u"ID_LOG_HDDREMOVE"), n);
    case 0x08160900: return DiskForm("%1 (EXT HDD%2)", text(u"ID_LOG_BADHDDDETECTED"), n);
    default: break;
    }

    if (auto it = SystemEventKeys().find(code); it != SystemEventKeys().end()) return text(it->second);

    // Log-on and log-off: 0x01LL or 0x02.. with byte 2 the place (05
    // client, 06 recorder), byte 1 the user level, byte 0 13 on, 14 off.
    const uint32_t place = (code >> 16) & 0xFFFF, level = (code >> 8) & 0xFF, action = code & 0xFF;
    // The level only decides whether the code is accepted, not which text it gets: 0x01050713 and
    // 0x01050813 both give ID_LOG_LOGIN_REMOTE.
    const bool knownLevel = level == 0x00 || level == 0x07 || level == 0x08 || level == 0x09 || level == 0x0A;
    if (knownLevel && (action == 0x13 || action == 0x14)) {
        if (place == 0x0105) return text(action == 0x13 ? u"ID_LOG_LOGIN_REMOTE" : u"ID_LOG_LOGOUT_REMOTE");
        if (place == 0x0106) return text(action == 0x13 ? u"ID_LOG_LOGIN_LOCAL" : u"ID_LOG_LOGOUT_LOCAL");
    }

    static const std::map<uint32_t, std::u16string_view> disks = {{0x08100200, u"ID_LOG_HDDFORMAT"},
                                                                  {0x08100600, u"ID_LOG_HDDADDED"},
                                                                  {0x08100700, u"ID_LOG_HDDREMOVE"},
                                                                  {0x08100800, u"ID_LOG_REPLACE"},
                                                                  {0x08100900, u"ID_LOG_BADHDDDETECTED"}};
    if (auto it = disks.find(code & 0xFFFFFF00u); it != disks.end()) {
        const int disk = SingleBitNumber(code & 0xFF);
        // All eight bits count here, so 0x08100980 is HDD8. Zero or several bits give 0 and fall
        // to the unknown text.
        if (disk > 0) return DiskForm("%1 (HDD%2)", text(it->second), disk);
    }
    return text(u"ID_LOG_UNKNOWN");
}

}  // namespace orvik
