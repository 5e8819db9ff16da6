#pragma once
// The texts of a TK recorder's system-log entries. A recorder reports each
// entry as a 32-bit code: the top byte is the log type (0 system, 1 and 2
// user log-on and log-off, 3 configuration, 4 backup and export, 8 storage,
// 9 event), bytes 2 and 1 name the event, byte 0 is a parameter (a disk bit,
// a disk or channel number) or 0.
//
// CLogTextTable serves log kinds 0 and 1 (its disk codes mark four disk
// positions with the bits 0x01..0x08); CLogTextTableEx serves kinds 2 and 3
// (disks by number, channels in byte 0). Both read their texts once from
// section LOG_SEARCH of the language file; a missing key gives an empty
// text, and the channel and disk forms still print their numbers. A code
// neither table knows gives ID_LOG_UNKNOWN.
#include <cstdint>
#include <vector>

#include <QString>

class CConfigFileIO;

namespace orvik {

class CLogTextTable {
public:
    explicit CLogTextTable(CConfigFileIO& language);
    QString GetText(uint32_t code) const;
    // The language keys in member order.
    static const std::vector<const char16_t*>& Keys();

private:
    std::vector<QString> m_texts;
};

class CLogTextTableEx {
public:
    explicit CLogTextTableEx(CConfigFileIO& language);
    QString GetText(uint32_t code) const;
    static const std::vector<const char16_t*>& Keys();

private:
    std::vector<QString> m_texts;
};

}  // namespace orvik
