#pragma once
// The named groups of sites: every site of the site list belongs to exactly
// one group, and sites in no named group are listed in the group "None".
// Kept in grouplist.ini of the working folder (UTF-16LE with a byte-order
// mark, CR LF, written whole). Site names are the key that links a group to
// the site list, compared exactly (case-sensitive). Also answers a few name
// lookups in the site list for the favourites. User-interface thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orvik/core/site_records.h"
#include "platform/win/user_file.h"

namespace win {
class ProfileSnapshot;
}

namespace orvik {

class CSiteInfo;

// One named group: its name and the names of its sites, in order.
struct SITE_GROUP {
    int32_t nSiteNum = 0;
    char16_t szGroupName[32] = {};
    char16_t szSiteName[300][32] = {};
};

// A message the store shows the user: its key in section MESSAGE and the
// English text for a language file without it.
using GroupMessageSink = std::function<void(std::u16string_view key, std::u16string_view englishText)>;

class CGroupListStore {
public:
    static constexpr char kFile[] = "grouplist.ini";
    static constexpr int kMaxNamedGroups = 32;
    static constexpr int kMaxSitesPerGroup = 300;
    static constexpr char16_t kNoGroup[] = u"None";

    explicit CGroupListStore(CSiteInfo& sites) : m_sites(sites) {}
    void SetMessageSink(GroupMessageSink sink) { m_message = std::move(sink); }

    // Reads grouplist.ini. With `check`, groups that do not name every site
    // of the site list exactly once give way to the default "None" group.
    // No file or no groups: the default. A damaged file is kept aside and
    // the default used. A default stands in memory only: the file is
    // written by Save alone. Groups that name sites beside a site list that
    // was damaged or holds none are kept as read, and the site list is
    // taken as damaged.
    void Load(bool check);
    // Writes the whole file; false (with `error` naming the file) when it
    // cannot be written or was damaged and could not be kept aside.
    bool Save(win::UserFileError* error = nullptr);
    // The file's text (without byte-order mark), as Save writes it.
    std::u16string ListText() const;
    // Replaces the groups with those of a file of this layout, unchecked;
    // false (and no groups) when it counts none.
    bool ReadGroups(const win::ProfileSnapshot& file);
    // The single group "None" with every site of the site list, saved. A
    // site list of more than 300 sites is emptied and no group is made.
    void CreateDefault();
    // The same group appended, not saved.
    void BuildDefault();
    void FreeAll() { m_groups.clear(); }

    // 1 and an empty group appended; 0 (after a message) for a name in use
    // or a full list. Not saved.
    int AddGroup(std::u16string_view name);
    // 1 and the group `oldName` renamed; 0 (after a message) when `newName`
    // is in use, its own name included.
    int RenameGroup(std::u16string_view newName, std::u16string_view oldName);
    // Removes the group and deletes its sites from the site list.
    void DeleteGroup(std::u16string_view name);
    // Takes the site out of its group and deletes it from the site list;
    // nothing when no group lists it.
    void RemoveSite(std::u16string_view site);
    // Appends the site to every group of that name; 0.
    int AddSiteToGroup(std::u16string_view site, std::u16string_view group);
    // Out of the group that holds it, into the named group; nothing when no
    // group holds it; 0.
    int MoveSiteToGroup(std::u16string_view site, std::u16string_view group);

    // 1 and the name of the site's group, or 0.
    int FindGroupOfSite(std::u16string_view site, char16_t out[32]) const;
    // The same for the site of the site store's index; 0 for -1.
    int GetGroupOfSite(int siteIndex, char16_t out[32]) const;
    // Position of the first group named `name` (byGroup) or listing the site
    // `name`; 0 also when none.
    int FindGroupIndex(std::u16string_view name, bool byGroup) const;
    SITE_GROUP* FindGroup(std::u16string_view name);
    // The site list's entry of a site name, null when absent (hold the site
    // store's table lock while using it).
    CONNECT_ENTRY* FindConnectEntry(std::u16string_view site);
    // 1 and the address (64 bytes) or port (6 bytes) text of a site, or 0.
    int GetSiteAddress(std::u16string_view site, char out[64]);
    int GetSitePort(std::u16string_view site, char out[6]);
    // 1 and the name of the first site with this address and port, or 0.
    int FindSiteByAddress(char16_t out[32], std::string_view address, std::string_view port);

    const std::vector<std::unique_ptr<SITE_GROUP>>& GetGroups() const { return m_groups; }

private:
    void Message(std::u16string_view key, std::u16string_view text) const;
    void DeleteConnectEntry(std::u16string_view site);
    // Takes the site out of the first group that lists it; false when none.
    bool TakeOut(std::u16string_view site);
    // True when the groups name every site of the site list once and nothing else.
    bool MatchesSiteList() const;
    int NamedSiteCount() const;

    CSiteInfo& m_sites;
    GroupMessageSink m_message;
    std::vector<std::unique_ptr<SITE_GROUP>> m_groups;
    bool m_bDamagedNotKept = false;  // a damaged file whose bytes could not be kept is never replaced
};

// Cuts a name shown as "site[address]" to its first token delimited by '['
// or ']'.
void CutAtBracket(char16_t name[32]);

// A zero-terminated name of a 32-character field as a view.
std::u16string_view NameOf(const char16_t (&field)[32]);
// Copies a name into a 32-character field, cut to 31 characters.
void CopyName(char16_t (&field)[32], std::u16string_view name);

}  // namespace orvik
