#pragma once
// The user accounts of the system section as the System page holds them
// while it is open: up to ten users in the order of the page's grid, each
// with its ID, its password in clear and its level. Loading takes the used
// records (ID not empty) in record order and deciphers their passwords;
// gathering writes user i into record i (the password enciphered again, so
// an untouched one gives the stored bytes back) and clears the IDs of the
// used records after the last user. A field the user did not change keeps
// the bytes it was loaded from. Clear passwords are wiped when they are
// replaced and when the list goes.
#include "libs/quorra/setup_cfg_image.h"

#include "common/setup_pages/setup_password.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorra {

enum UserLevel : uint32_t {
    USER_LEVEL_ADMIN = 0,
    USER_LEVEL_POWER = 1,
    USER_LEVEL_NORMAL = 2,
};

class CSystemUser {
public:
    // A new user: no ID, no password, a normal user.
    CSystemUser() = default;
    ~CSystemUser();
    CSystemUser(const CSystemUser&) = delete;
    CSystemUser& operator=(const CSystemUser&) = delete;

    const std::u16string& Id() const { return m_id; }
    const std::u16string& Password() const { return m_password; }
    uint32_t Level() const { return m_nLevel; }
    // ID and password each cut to what a 23-byte ANSI text holds.
    void Set(std::u16string_view id, std::u16string_view password, uint32_t level);

    // A 68-byte record, numbers big-endian unless `hostOrder`.
    void Load(const uint8_t* record, bool hostOrder);
    void Store(uint8_t* record, bool hostOrder);

private:
    std::u16string m_id;
    std::u16string m_password;
    uint32_t m_nLevel = USER_LEVEL_NORMAL;
    // The ID field as loaded and the text it showed.
    bool m_bLoaded = false;
    std::array<uint8_t, kUserIdSize> m_storedId{};
    std::u16string m_loadedId;
    setup_pages::CSetupPassword m_cipher;
};

class CSystemUserList {
public:
    static constexpr int kMaxUsers = kUserRecords;
    // The most characters of an ID or a password (as ANSI bytes).
    static constexpr size_t kMaxTextBytes = kUserIdSize - 1;

    enum class Result { Done, Full, Exists, Refused };

    // The numbers of the records in the PC's order (the compact model) or big-endian.
    explicit CSystemUserList(bool hostOrder = false) : m_bHostOrder(hostOrder) {}

    // The used records of the 1,140-byte system section; replaces the list.
    void Load(const uint8_t* section);
    // The users into records 0, 1, ...; the used records after them lose their IDs.
    void Gather(uint8_t* section);

    int Count() const { return static_cast<int>(m_users.size()); }
    const CSystemUser& User(int index) const { return *m_users[static_cast<size_t>(index)]; }
    // An exact, case-sensitive match of an ID (cut as stored).
    bool IdExists(std::u16string_view id) const;

    // A new user at the end: Full with ten users, Exists when the ID is there.
    Result Add(std::u16string_view id, std::u16string_view password, uint32_t level);
    // New values for user `index`: Exists when the ID changes to one that is there.
    Result Replace(int index, std::u16string_view id, std::u16string_view password, uint32_t level);
    // Removes user `index`; the first user is never removed.
    Result Remove(int index);

private:
    bool m_bHostOrder;
    std::vector<std::unique_ptr<CSystemUser>> m_users;
};

}  // namespace quorra
