/*
 * Holds the site groups in memory and keeps them in step with the site list of CSiteInfo. Load
 * reads the file through ReadGroups and then decides whether the result stands or BuildDefault
 * takes its place. Edits change memory until Save writes the text that ListText builds. Names are
 * the link between the two lists, so they are read through NameOf and stored through CopyName,
 * which bounds them to their fields. The site list's entries are reached under its table lock,
 * which is recursive, so a method holding it can call another that takes it.
 */
#include "orvik/core/group_list_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "orvik/core/site_info.h"
#include "orvik/core/user_file_check.h"
#include "platform/win/log_category.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

namespace orvik {

namespace {

// Sections read from a damaged file are bounded.
constexpr int kMaxSectionsRead = 1000;

// Two digits are a minimum, not a limit: "GROUP_%02d" gives GROUP_05 for 5 and GROUP_100 for 100.
// The buffer of 32 bytes bounds the result, so a longer format would be cut.
std::u16string Key(const char* format, int n) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), format, n);
    return win::Utf8ToUtf16(buf);
}

// A missing value or one without a leading number counts as 0, while "12abc" gives 12. The clamp
// matters where long is wider than int: a huge count stays huge instead of wrapping to an
// arbitrary value.
int ToInt(const std::optional<std::u16string>& v) {
    if (!v) return 0;
    const std::string s = win::Utf16ToUtf8(*v);
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    if (end == s.c_str()) return 0;
    return static_cast<int>(std::clamp<long>(n, INT32_MIN, INT32_MAX));
}

// The length is bounded by the field, so a text that fills it without a terminator is still read
// within its bytes.
std::string_view FieldOf(const char* field, size_t size) { return std::string_view(field, strnlen(field, size)); }

}  // namespace

// The view points into the field and is valid only while the field lives unchanged. A field
// without a terminator gives all 32 characters.
std::u16string_view NameOf(const char16_t (&field)[32]) {
    return std::u16string_view(field, static_cast<size_t>(std::find(field, field + 32, u'\0') - field));
}

// Clearing the whole field first leaves no rest of a longer old name and guarantees the terminator
// at index 31. For the same reason `name` must not be a view of this very field.
void CopyName(char16_t (&field)[32], std::u16string_view name) {
    std::memset(field, 0, sizeof(field));
    const size_t n = std::min<size_t>(name.size(), 31);
    for (size_t i = 0; i < n; ++i) field[i] = name[i];
}

// Leading brackets are skipped, so "Office[x]" gives "Office" and "[A]B" gives "A". A name of
// nothing but brackets becomes empty.
void CutAtBracket(char16_t name[32]) {
    if (!name) return;
    std::u16string_view all(name, static_cast<size_t>(std::find(name, name + 32, u'\0') - name));
    size_t start = all.find_first_not_of(u"[]");
    std::u16string token;
    if (start != std::u16string_view::npos) {
        const size_t end = all.find_first_of(u"[]", start);
        // The token is copied out because the view lies in `name`, which is cleared before the
        // result is written back.
        token = std::u16string(
            all.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
    }
    std::fill(name, name + 32, u'\0');
    std::copy_n(token.data(), std::min<size_t>(token.size(), 31), name);
}

void CGroupListStore::Message(std::u16string_view key, std::u16string_view text) const {
    if (m_message) m_message(key, text);
}

void CGroupListStore::Load(bool check) {
    const win::ProfileSnapshot file = win::ProfileSnapshot::Load(win::ResolvePath(kFile));
    // Each load judges the file afresh, so a refusal to save left by an earlier load ends here.
    m_bDamagedNotKept = false;
    if (const auto why = ProfileFileDamage(kFile, file, {u"GROUP_LIST"})) {
        // Never rebuilt from what could be read: the default stands in
        // memory, and the file is replaced only by the user's own save.
        m_bDamagedNotKept = !win::KeepDamagedFile(FullPath(kFile), *why);
        FreeAll();
        BuildDefault();
        return;
    }
    // ReadGroups has already emptied the list when it fails, so the default is appended to nothing
    // and no FreeAll is needed.
    if (!ReadGroups(file)) {
        BuildDefault();
        return;
    }
    // A site list known to be damaged is no measure for the groups, so they stay as read.
    if (!check || m_sites.IsConnectDamaged()) return;
    const int named = NamedSiteCount();
    bool noSites = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
        noSites = m_sites.GetConnectList().empty();
    }
    // The site file must exist for this conclusion. Without one, an empty site list is no sign of
    // a cut, and the comparison below decides instead.
    if (named > 0 && noSites && win::FindPathNoCase(win::ResolvePath(CSiteInfo::kConnectFile))) {
        // An empty site list beside groups that name sites: the site list
        // was cut, and the groups are kept as they are.
        m_sites.MarkConnectDamaged("it holds no sites while " + std::string(kFile) + " names " + std::to_string(named));
        return;
    }
    // Groups that do not match the site list give way to the default in
    // memory; the file stays until the user saves.
    if (!MatchesSiteList()) {
        // BuildDefault appends, so the rejected groups must go first or they would stand beside
        // "None".
        FreeAll();
        BuildDefault();
    }
}

int CGroupListStore::NamedSiteCount() const {
    int named = 0;
    for (const auto& g : m_groups) named += g->nSiteNum;
    return named;
}

bool CGroupListStore::ReadGroups(const win::ProfileSnapshot& file) {
    FreeAll();
    // The count comes from the file, so it is capped before it drives the loop. Zero, negative and
    // unreadable counts end here with an empty list.
    const int groupCount = std::min(ToInt(file.Get(u"GROUP_LIST", u"nGroupNum")), kMaxSectionsRead);
    if (groupCount <= 0) return false;
    for (int g = 0; g < groupCount; ++g) {
        const std::u16string section = Key("GROUP_%02d", g);
        const std::u16string name = file.Get(section, u"szGroupName").value_or(u"");
        // A section without a name is left out and the later groups move up, so a position in
        // m_groups can differ from the section number in the file.
        if (name.empty()) continue;
        auto group = std::make_unique<SITE_GROUP>();
        CopyName(group->szGroupName, std::u16string_view(name).substr(0, 64));
        const int sites = std::clamp(ToInt(file.Get(section, u"nSiteNum")), 0, kMaxSitesPerGroup);
        // Site keys count from 1, unlike the group sections, which count from 0. Empty names are
        // passed over and nSiteNum counts what was stored: with nSiteNum=3 and an empty
        // szSiteName02, the group ends with two sites in slots 0 and 1.
        for (int i = 1; i <= sites; ++i) {
            const std::u16string site = file.Get(section, Key("szSiteName%02d", i)).value_or(u"");
            if (site.empty()) continue;
            CopyName(group->szSiteName[group->nSiteNum++], site);
        }
        m_groups.push_back(std::move(group));
    }
    return true;
}

// The groups read must name each site of the site list exactly once: the
// same number of names, each of them in the site list. A list that does not
// match is not mended but rebuilt as the one group "None".
bool CGroupListStore::MatchesSiteList() const {
    // The names are copied into the set, so the groups can be compared after the lock is released.
    std::set<std::u16string> inSiteList;
    size_t entries = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
        for (const CONNECT_ENTRY& e : m_sites.GetConnectList()) inSiteList.insert(std::u16string(NameOf(e.szName)));
        entries = m_sites.GetConnectList().size();
    }
    size_t named = 0;
    for (const auto& g : m_groups)
        for (int i = 0; i < g->nSiteNum; ++i) {
            ++named;
            if (!inSiteList.count(std::u16string(NameOf(g->szSiteName[i])))) return false;
        }
    // The count catches sites that no group lists: with three entries and two names, both known,
    // the result is false.
    return named == entries;
}

void CGroupListStore::CreateDefault() {
    BuildDefault();
    Save();
}

void CGroupListStore::BuildDefault() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
        auto& list = m_sites.GetConnectList();
        // A group has room for 300 names, so the size is tested before the loop below fills the
        // slots without a check of its own.
        if (list.size() > static_cast<size_t>(kMaxSitesPerGroup)) {
            list.clear();
        } else {
            auto none = std::make_unique<SITE_GROUP>();
            CopyName(none->szGroupName, kNoGroup);
            for (const CONNECT_ENTRY& e : list) CopyName(none->szSiteName[none->nSiteNum++], NameOf(e.szName));
            m_groups.push_back(std::move(none));
        }
    }
}

bool CGroupListStore::Save(win::UserFileError* error) {
    const std::string path = FullPath(kFile);
    // Writing now would destroy the sole copy of the damaged bytes, so the save is refused until a
    // later Load clears the flag.
    if (m_bDamagedNotKept) {
        if (error) *error = NotKeptError(kFile);
        return false;
    }
    // The two bytes in front are the UTF-16 little-endian byte-order mark, which ListText leaves
    // out.
    const std::string bytes = "\xFF\xFE" + win::Utf16ToLeBytes(ListText());
    win::UserFileError failure;
    if (!win::WriteUserFile(win::ResolvePath(kFile), bytes, &failure)) {
        failure.text = "\"" + path + "\" could not be written: " + std::strerror(failure.code);
        ZR_LOG(win::kLogFile, "not saved: %s", failure.text.c_str());
        if (error) *error = failure;
        return false;
    }
    return true;
}

// Sections are numbered by position in m_groups, so gaps in a file that was read close up when it
// is saved. The keys and their numbering must match what ReadGroups looks for.
std::u16string CGroupListStore::ListText() const {
    std::u16string text = u"[GROUP_LIST]\r\nnGroupNum=" + Key("%d", static_cast<int>(m_groups.size())) + u"\r\n";
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const SITE_GROUP& group = *m_groups[g];
        text += Key("[GROUP_%02d]", static_cast<int>(g)) + u"\r\n";
        text += u"szGroupName=" + std::u16string(NameOf(group.szGroupName)) + u"\r\n";
        text += u"nSiteNum=" + Key("%d", group.nSiteNum) + u"\r\n";
        for (int i = 0; i < group.nSiteNum; ++i)
            text += Key("szSiteName%02d=", i + 1) + std::u16string(NameOf(group.szSiteName[i])) + u"\r\n";
    }
    return text;
}

SITE_GROUP* CGroupListStore::FindGroup(std::u16string_view name) {
    for (const auto& g : m_groups)
        if (NameOf(g->szGroupName) == name) return g.get();
    return nullptr;
}

int CGroupListStore::AddGroup(std::u16string_view name) {
    int named = 0;
    for (const auto& g : m_groups) {
        // The new name is cut as CopyName will cut it. Otherwise two long names that share their
        // first 31 characters would pass as different and be stored alike.
        if (NameOf(g->szGroupName) == name.substr(0, 31)) {
            Message(u"ID_MSG_GROUP_EXIST_SITENAME", u"Group Name already exists.");
            return 0;
        }
        // Groups with an empty name do not count towards the limit of 32, while "None" does.
        if (g->szGroupName[0]) ++named;
    }
    if (named >= kMaxNamedGroups) {
        Message(u"ID_MSG_GROUP_SITE_FULL", u"Group list is full!");
        return 0;
    }
    auto group = std::make_unique<SITE_GROUP>();
    CopyName(group->szGroupName, name);
    m_groups.push_back(std::move(group));
    return 1;
}

int CGroupListStore::RenameGroup(std::u16string_view newName, std::u16string_view oldName) {
    if (FindGroup(newName.substr(0, 31))) {
        Message(u"ID_MSG_GROUP_EXIST_SITENAME", u"Group Name already exists.");
        return 0;
    }
    // An `oldName` that no group has changes nothing and still returns 1. Sites refer to their
    // group by position in it, so a rename touches no site.
    if (SITE_GROUP* g = FindGroup(oldName)) CopyName(g->szGroupName, newName);
    return 1;
}

void CGroupListStore::DeleteConnectEntry(std::u16string_view site) {
    std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
    auto& list = m_sites.GetConnectList();
    auto it = std::find_if(list.begin(), list.end(), [&](const CONNECT_ENTRY& e) { return NameOf(e.szName) == site; });
    if (it != list.end()) list.erase(it);
}

void CGroupListStore::DeleteGroup(std::u16string_view name) {
    auto it =
        std::find_if(m_groups.begin(), m_groups.end(), [&](const auto& g) { return NameOf(g->szGroupName) == name; });
    if (it == m_groups.end()) return;
    // The names are copied before the erase, which frees the group they lie in.
    std::vector<std::u16string> sites;
    for (int i = 0; i < (*it)->nSiteNum; ++i) sites.emplace_back(NameOf((*it)->szSiteName[i]));
    m_groups.erase(it);
    for (const std::u16string& site : sites) DeleteConnectEntry(site);
}

// The later names move down one slot to keep the order without a gap: taking B from A, B, C leaves
// A, C, clears the third slot and sets the count to 2.
bool CGroupListStore::TakeOut(std::u16string_view site) {
    for (const auto& g : m_groups) {
        for (int i = 0; i < g->nSiteNum; ++i) {
            if (NameOf(g->szSiteName[i]) != site) continue;
            for (int j = i; j + 1 < g->nSiteNum; ++j)
                std::memcpy(g->szSiteName[j], g->szSiteName[j + 1], sizeof(g->szSiteName[j]));
            std::memset(g->szSiteName[g->nSiteNum - 1], 0, sizeof(g->szSiteName[0]));
            --g->nSiteNum;
            return true;
        }
    }
    return false;
}

// `site` must not be a view into a group's own fields: TakeOut shifts those names before the site
// list is searched. The same holds for MoveSiteToGroup.
void CGroupListStore::RemoveSite(std::u16string_view site) {
    if (TakeOut(site)) DeleteConnectEntry(site);
}

int CGroupListStore::AddSiteToGroup(std::u16string_view site, std::u16string_view group) {
    // A group that already holds 300 sites is passed over, which keeps the write inside
    // szSiteName. The return value carries no result.
    for (const auto& g : m_groups)
        if (NameOf(g->szGroupName) == group && g->nSiteNum < kMaxSitesPerGroup)
            CopyName(g->szSiteName[g->nSiteNum++], site);
    return 0;
}

int CGroupListStore::MoveSiteToGroup(std::u16string_view site, std::u16string_view group) {
    if (TakeOut(site)) AddSiteToGroup(site, group);
    return 0;
}

int CGroupListStore::FindGroupOfSite(std::u16string_view site, char16_t out[32]) const {
    for (const auto& g : m_groups)
        for (int i = 0; i < g->nSiteNum; ++i)
            if (NameOf(g->szSiteName[i]) == site) {
                // The whole field is copied, terminator included, so `out` must have room for 32
                // characters. Null asks just whether the site is grouped.
                if (out) std::memcpy(out, g->szGroupName, sizeof(g->szGroupName));
                return 1;
            }
    return 0;
}

int CGroupListStore::GetGroupOfSite(int siteIndex, char16_t out[32]) const {
    if (siteIndex < 0) return 0;
    std::u16string name;
    {
        std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
        const SITE_INFO* info = m_sites.GetSiteInfo(siteIndex);
        if (!info) return 0;
        // The name is copied because the site record may change once the lock is released. The
        // groups are not under that lock, so the search runs after it.
        name = std::u16string(NameOf(info->szName));
    }
    return FindGroupOfSite(name, out);
}

int CGroupListStore::FindGroupIndex(std::u16string_view name, bool byGroup) const {
    for (size_t g = 0; g < m_groups.size(); ++g) {
        if (byGroup) {
            if (NameOf(m_groups[g]->szGroupName) == name) return static_cast<int>(g);
            continue;
        }
        for (int i = 0; i < m_groups[g]->nSiteNum; ++i)
            if (NameOf(m_groups[g]->szSiteName[i]) == name) return static_cast<int>(g);
    }
    return 0;
}

CONNECT_ENTRY* CGroupListStore::FindConnectEntry(std::u16string_view site) {
    std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
    for (CONNECT_ENTRY& e : m_sites.GetConnectList())
        if (NameOf(e.szName) == site) return &e;
    return nullptr;
}

int CGroupListStore::GetSiteAddress(std::u16string_view site, char out[64]) {
    // The lock is taken before FindConnectEntry, which releases its own on return, so that the
    // entry stays valid during the copy.
    std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
    const CONNECT_ENTRY* e = FindConnectEntry(site);
    if (!e || !out) return 0;
    std::memcpy(out, e->szAddress, sizeof(e->szAddress));
    out[63] = '\0';
    return 1;
}

int CGroupListStore::GetSitePort(std::u16string_view site, char out[6]) {
    std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
    const CONNECT_ENTRY* e = FindConnectEntry(site);
    if (!e || !out) return 0;
    std::memcpy(out, e->szPort, sizeof(e->szPort));
    out[5] = '\0';
    return 1;
}

int CGroupListStore::FindSiteByAddress(char16_t out[32], std::string_view address, std::string_view port) {
    std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
    for (const CONNECT_ENTRY& e : m_sites.GetConnectList()) {
        // Address and port must both match as text, so "80" and "080" are different ports.
        if (FieldOf(e.szAddress, sizeof(e.szAddress)) != address || FieldOf(e.szPort, sizeof(e.szPort)) != port)
            continue;
        if (out) {
            std::fill(out, out + 32, u'\0');
            const std::u16string_view name = NameOf(e.szName);
            std::copy_n(name.data(), std::min<size_t>(name.size(), 31), out);
        }
        return 1;
    }
    return 0;
}

}  // namespace orvik
