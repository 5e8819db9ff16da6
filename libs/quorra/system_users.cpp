/*
 * Turns the user records of the system section into clear-text users and back. Load fills the list
 * from the records in use, Add, Replace and Remove edit it, and Gather writes it back by list
 * position, so removing a user moves those after it up one record. New IDs and passwords are cut
 * to their ANSI length on the way in, so comparisons see what a record would hold.
 */
#include "libs/quorra/system_users.h"

#include "common/setup_pages/field_text.h"
#include "platform/win/byte_order.h"
#include "platform/win/secret_store.h"
#include "platform/win/text_codec.h"

#include <cstring>

namespace quorra {

namespace {

using setup_pages::TextCoding;

// `text` as the 23 ANSI bytes of a record would hold it.
std::u16string CutToRecord(std::u16string_view text) {
    std::string ansi = setup_pages::EncodeCut(text, CSystemUserList::kMaxTextBytes, TextCoding::Ansi);
    std::u16string cut = win::AnsiToUtf16(ansi);
    // The ANSI copy may hold a password, so it is wiped before its buffer is freed.
    win::WipeMemory(ansi.data(), ansi.size());
    return cut;
}

void WipeText(std::u16string& text) {
    // clear() alone would only reset the length and leave the characters in the buffer.
    win::WipeMemory(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

size_t RecordAt(int k) { return kSysUsersAt + kUserRecordSize * static_cast<size_t>(k); }

}  // namespace

CSystemUser::~CSystemUser() { WipeText(m_password); }

void CSystemUser::Set(std::u16string_view id, std::u16string_view password, uint32_t level) {
    m_id = CutToRecord(id);
    // Wiped before the assignment, which may free the old buffer with the password still in it.
    WipeText(m_password);
    m_password = CutToRecord(password);
    m_nLevel = level;
}

void CSystemUser::Load(const uint8_t* record, bool hostOrder) {
    std::memcpy(m_storedId.data(), record + kUserIdAt, kUserIdSize);
    m_id = setup_pages::ReadFieldText(record + kUserIdAt, kUserIdSize - 1, TextCoding::Ansi);
    m_loadedId = m_id;
    m_bLoaded = true;
    WipeText(m_password);
    m_password = m_cipher.Reveal(record + kUserPasswordAt, kUserPasswordSize,
                                 win::Load32(record + kUserPasswordLengthAt, !hostOrder));
    m_nLevel = win::Load16(record + kUserLevelAt, !hostOrder);
}

void CSystemUser::Store(uint8_t* record, bool hostOrder) {
    // An ID that still reads as loaded goes back as its raw bytes, so whatever the conversion to
    // text dropped is kept.
    if (m_bLoaded && m_id == m_loadedId) std::memcpy(record + kUserIdAt, m_storedId.data(), kUserIdSize);
    else setup_pages::WriteFieldText(record + kUserIdAt, kUserIdSize, m_id, TextCoding::Ansi, kUserIdSize - 1);
    // The length goes in as the record has it and comes back as the cipher leaves it.
    uint32_t length = win::Load32(record + kUserPasswordLengthAt, !hostOrder);
    m_cipher.Store(m_password, record + kUserPasswordAt, kUserPasswordSize, &length);
    win::Store32(record + kUserPasswordLengthAt, length, !hostOrder);
    win::Store16(record + kUserLevelAt, static_cast<uint16_t>(m_nLevel), !hostOrder);
}

void CSystemUserList::Load(const uint8_t* section) {
    m_users.clear();
    for (int k = 0; k < kUserRecords; ++k) {
        const uint8_t* record = section + RecordAt(k);
        // With records 0 and 2 used, the users become 0 and 1; Gather then fills records 0 and 1
        // and clears the ID of record 2.
        if (record[kUserIdAt] == 0) continue;
        auto user = std::make_unique<CSystemUser>();
        user->Load(record, m_bHostOrder);
        m_users.push_back(std::move(user));
    }
}

void CSystemUserList::Gather(uint8_t* section) {
    for (int k = 0; k < kUserRecords; ++k) {
        uint8_t* record = section + RecordAt(k);
        if (k < Count()) m_users[static_cast<size_t>(k)]->Store(record, m_bHostOrder);
        else if (record[kUserIdAt] != 0) std::memset(record + kUserIdAt, 0, kUserIdSize);
    }
}

bool CSystemUserList::IdExists(std::u16string_view id) const {
    const std::u16string cut = CutToRecord(id);
    for (const auto& user : m_users)
        if (user->Id() == cut) return true;
    return false;
}

CSystemUserList::Result CSystemUserList::Add(std::u16string_view id, std::u16string_view password, uint32_t level) {
    if (Count() >= kMaxUsers) return Result::Full;
    if (IdExists(id)) return Result::Exists;
    auto user = std::make_unique<CSystemUser>();
    user->Set(id, password, level);
    m_users.push_back(std::move(user));
    return Result::Done;
}

CSystemUserList::Result CSystemUserList::Replace(int index, std::u16string_view id, std::u16string_view password,
                                                 uint32_t level) {
    if (index < 0 || index >= Count()) return Result::Refused;
    CSystemUser& user = *m_users[static_cast<size_t>(index)];
    // IdExists would find the user itself, so an unchanged ID skips the search.
    if (CutToRecord(id) != user.Id() && IdExists(id)) return Result::Exists;
    user.Set(id, password, level);
    return Result::Done;
}

CSystemUserList::Result CSystemUserList::Remove(int index) {
    if (index <= 0 || index >= Count()) return Result::Refused;
    m_users.erase(m_users.begin() + index);
    return Result::Done;
}

}  // namespace quorra
