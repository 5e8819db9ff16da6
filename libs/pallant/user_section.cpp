/*
 * Moves user records between the USERS section of a setup file and the document, in one of two
 * dialects picked by the camera counts. The standard dialect stores the flags and rights words
 * big-endian and adds a log-out key per user; the four-camera dialect stores records unchanged and
 * gives two IDs fixed slots. Local record copies hold clear passwords, so each function wipes its
 * own before returning.
 */
#include "libs/pallant/user_section.h"

#include "libs/pallant/document_counts.h"
#include "libs/pallant/profile_file.h"
#include "libs/pallant/setup_defaults.h"

#include "platform/win/byte_order.h"

#include <cstring>
#include <strings.h>
#include <cstdint>
#include <vector>

namespace pallant {

namespace {

const char kAutoLogoutPrefix[] = "AutoLogout_";

std::string BoundedText(const uint8_t* p, size_t size) {
    const char* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, size));
}

// Turns both words from file order into little-endian: the bytes 00 00 00 01 become 01 00 00 00.
void SwapWords(uint8_t* record) {
    win::StoreLE32(record + kUserFlagsAt, win::LoadBE32(record + kUserFlagsAt));
    win::StoreLE32(record + kUserRightsAt, win::LoadBE32(record + kUserRightsAt));
}

bool SameId(const std::string& id, const char* fixed) { return strcasecmp(id.c_str(), fixed) == 0; }

void ReadStandard(const ProfileFile& f, UserSection& s) {
    s.count = 0;
    uint8_t record[kUserRecordSize];
    for (const std::string& name : f.KeyNames("USERS", kUserKeyListBytes)) {
        if (s.count >= kMaxUserRecords) break;
        // The time is stored before the record is known to be good. If the key proves to be no
        // record, count stays put and the next name overwrites this entry.
        s.autoLogout[s.count] = f.ReadInt("USERS", kAutoLogoutPrefix + name, 0);
        if (!f.ReadStruct("USERS", name, record, sizeof record)) continue;  // an "AutoLogout_" key
        SwapWords(record);
        std::memcpy(s.records[s.count], record, sizeof record);
        ++s.count;
    }
    SecureZero(record, sizeof record);
}

// The four-camera dialect keeps "admin" in record 0 and "anonymous" in
// record 1; the others follow in file order.
void ReadFourCamera(const ProfileFile& f, UserSection& s) {
    // Slots 0 and 1 are counted even if the file has neither user, so the others start at slot 2.
    s.count = 2;
    const std::vector<std::string> names = f.KeyNames("USERS", kUserKeyListBytes);
    uint8_t record[kUserRecordSize];
    for (size_t n = 0; n < names.size() && n < static_cast<size_t>(kMaxUserRecords); ++n) {
        if (!f.ReadStruct("USERS", names[n], record, sizeof record)) continue;
        const std::string id = UserId(record);
        int slot;
        // The match ignores case, so ADMIN also takes slot 0. A repeated fixed ID overwrites its
        // slot instead of using another.
        if (SameId(id, "admin")) slot = 0;
        else if (SameId(id, "anonymous")) slot = 1;
        else if (s.count < kMaxUserRecords) slot = s.count++;
        else continue;
        std::memcpy(s.records[slot], record, sizeof record);
    }
    SecureZero(record, sizeof record);
}

}  // namespace

UserSection::~UserSection() { SecureZero(records, sizeof records); }

std::string UserId(const uint8_t* record) { return BoundedText(record, kUserIdSize); }
std::string UserPassword(const uint8_t* record) { return BoundedText(record + kUserPasswordAt, kUserPasswordSize); }

void SetUserPassword(uint8_t* record, const std::string& password) {
    // The whole field is cleared, so that no tail of an older password stays.
    char field[kUserPasswordSize];
    CopyAnsiText(field, sizeof field, password);
    std::memset(record + kUserPasswordAt, 0, kUserPasswordSize);
    // Only bytes 33 to 67 are touched, so the flags word at 68 survives.
    std::memcpy(record + kUserPasswordAt, field, strnlen(field, sizeof field));
    SecureZero(field, sizeof field);
}

void ReadUserSection(const ProfileFile& f, const DocumentCounts& c, UserSection& s) {
    if (c.FourCamera()) ReadFourCamera(f, s);
    else ReadStandard(f, s);
}

void WriteUserSection(ProfileFile& f, const DocumentCounts& c, const UserSection& s) {
    const bool four = c.FourCamera();
    // Old keys go first, or users no longer in the document would stay in the file. The list has
    // no size limit here, so that none is missed.
    if (four)
        for (const std::string& name : f.KeyNames("USERS", SIZE_MAX)) f.RemoveKey("USERS", name);
    uint8_t record[kUserRecordSize];
    for (int32_t i = 0; i < s.count && i < kMaxUserRecords; ++i) {
        const std::string id = UserId(s.records[i]);
        if (id.empty()) continue;  // a slot the file never filled has no key to go under
        std::memcpy(record, s.records[i], sizeof record);
        if (!four) {
            f.WriteInt("USERS", kAutoLogoutPrefix + id, s.autoLogout[i]);
            // The swap is made in the local copy, since the section is const and must stay in host
            // order.
            win::StoreBE32(record + kUserFlagsAt, win::LoadLE32(s.records[i] + kUserFlagsAt));
            win::StoreBE32(record + kUserRightsAt, win::LoadLE32(s.records[i] + kUserRightsAt));
        }
        f.WriteStruct("USERS", id, record, sizeof record);
    }
    SecureZero(record, sizeof record);
}

}  // namespace pallant
