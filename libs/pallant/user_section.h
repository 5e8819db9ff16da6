#pragma once
// The user section of the setup document: up to ten of the recorder's
// 92-byte user records, each stored under its user ID, and their automatic
// log-out times. Records hold the passwords in clear text, as the file
// does; they are wiped with the section.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pallant {

class ProfileFile;
struct DocumentCounts;

constexpr int kMaxUserRecords = 10;
constexpr size_t kUserRecordSize = 92;
// Record layout: ID text in bytes 0-32, password text in 33-67, flags word
// at 68, rights word at 72 (both host order in the document), 76-91 carried.
constexpr size_t kUserIdSize = 33;
constexpr size_t kUserPasswordAt = 33;
constexpr size_t kUserPasswordSize = 35;
constexpr size_t kUserFlagsAt = 68;
constexpr size_t kUserRightsAt = 72;
// At most this many bytes of key names are listed.
constexpr size_t kUserKeyListBytes = 2048;

struct UserSection {
    UserSection() = default;
    ~UserSection();
    UserSection(const UserSection&) = delete;
    UserSection& operator=(const UserSection&) = delete;

    int32_t count = 0;
    uint8_t records[kMaxUserRecords][kUserRecordSize] = {};
    int32_t autoLogout[kMaxUserRecords] = {};  // seconds
};

// The ID and password of a record, cut at the end of their fields when
// they hold no NUL.
std::string UserId(const uint8_t* record);
std::string UserPassword(const uint8_t* record);
void SetUserPassword(uint8_t* record, const std::string& password);

void ReadUserSection(const ProfileFile& file, const DocumentCounts& counts, UserSection& s);
void WriteUserSection(ProfileFile& file, const DocumentCounts& counts, const UserSection& s);

}  // namespace pallant
