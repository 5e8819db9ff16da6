/*
 * Keeps the recorder sites, the client's settings and the named tile layouts, and moves them
 * between two profile files and memory. Load fills the connect and layout lists from the files;
 * MergeSiteList then turns the connect list into the fixed table of site records that the
 * accessors read and the connection code updates. Methods take m_tableLock and call each other
 * while holding it, so the lock must be re-entrant. A file found damaged is marked, and the mark
 * decides whether later writes may replace it. SaveAll writes both files and empties the lists.
 */
#include "orvik/core/site_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/recorder_model/recorder_model.h"
#include "orvik/core/config_values.h"
#include "orvik/core/string_array_set.h"
#include "orvik/core/user_file_check.h"
#include "platform/win/log_category.h"
#include "platform/win/profile_ini.h"
#include "platform/win/secret_store.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

namespace orvik {

namespace {

// ReadLayout and WriteLayout find a layout by these names, and WriteConnectIni also uses them as
// section names. The table must hold kLayoutNumber entries, because ReadConnectIni accepts a
// stored list only when its count is exactly that.
constexpr const char* kDefaultLayouts[] = {"split_1",  "split_4", "split_9",  "split_16", "split_25",
                                           "split_36", "split_6", "split_10", "split_13", "split_64"};
constexpr int kLayoutNumber = 10;
constexpr size_t kMaxPlainPassword = 32;  // longer values are protected ones

template <size_t N>
std::u16string FieldText(const char16_t (&field)[N]) {
    // The search ends at the field's end, so a field filled to its last character without a
    // terminator still reads correctly.
    return std::u16string(field, std::find(field, field + N, u'\0'));
}

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Copies at most N - 1 characters and a terminator.
template <size_t N>
void SetField(char16_t (&field)[N], std::u16string_view text) {
    // The zero fill covers the whole field, not just one terminator: MergeSiteList compares site
    // names with memcmp over the full array, so bytes left behind a shorter name would make equal
    // names differ.
    std::memset(field, 0, sizeof field);
    const size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.data(), n, field);
}

template <size_t N>
void SetField(char (&field)[N], std::string_view text) {
    std::memset(field, 0, sizeof field);
    const std::string cut = win::CutAtCharBoundary(text, N - 1);
    std::memcpy(field, cut.data(), cut.size());
}

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::strlen(text)); }

// Builds the 1-based keys of the profile files: Numbered("name", 3) gives "name3".
std::u16string Numbered(const char* key, int k) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%d", key, k);
    return Ascii(buf);
}

// A value on one line of the site list: line breaks would start new lines.
std::u16string OneLine(std::u16string text) {
    for (char16_t& c : text)
        if (c == u'\r' || c == u'\n') c = u' ';
    return text;
}

// A bracket or line break in a layout name would break the section header it is written into, so
// WriteConnectIni writes no section for such a name.
bool UsableSectionName(const std::u16string& name) {
    return !name.empty() && name.find_first_of(u"[]\r\n") == std::u16string::npos;
}

// The plain site password of a UserPass value: a protected value (longer
// than any plain one) is unprotected, or counts as missing when that fails;
// a plain value from older files gets back the blanks the profile reading
// dropped.
std::string ReadSitePassword(const std::u16string& value, int plainLength) {
    const std::string text = win::Utf16ToAnsi(value);
    if (text.size() > kMaxPlainPassword) {
        const auto blob = win::HexTextToBytes(text);
        if (!blob) return {};
        const auto clear = win::UnprotectSecret(*blob);
        if (!clear) return {};
        return std::string(clear->begin(), clear->end());
    }
    std::string plain = text;
    // Pads only up to the stored length, held to 0..31: "abc" with a UserPWLen of 5 becomes "abc"
    // and two blanks, while a damaged length such as 500 adds blanks up to 31 characters and no
    // further.
    const size_t want = static_cast<size_t>(std::clamp(plainLength, 0, static_cast<int>(kMaxPlainPassword) - 1));
    if (plain.size() < want) plain.append(want - plain.size(), ' ');
    return plain;
}

// Gives the hex text of the protected password, or an empty text for an empty password or failed
// protection. WriteConnectIni relies on the empty result to write a length of 0 beside it.
std::u16string ProtectedSitePassword(const char* password, size_t length) {
    if (length == 0) return {};
    const auto blob = win::ProtectSecret(std::string_view(password, length));
    if (!blob) return {};  // the reason went to standard error; nothing is written in the clear
    return win::Utf8ToUtf16(win::BytesToHexText(*blob));
}

void AppendLine(std::u16string& out, std::u16string_view line) {
    out.append(line);
    out.append(u"\r\n");
}

void AppendValue(std::u16string& out, const std::u16string& key, const std::u16string& value) {
    out.append(key);
    out.push_back(u'=');
    out.append(OneLine(value));
    out.append(u"\r\n");
}

std::u16string Decimal(int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    return Ascii(buf);
}

}  // namespace

int GetExtraChannelCount(int modelIndex, int channels) {
    return static_cast<int>(zr_model::IpChannelCount(modelIndex, channels));
}

// Gives the 1-based rank of the camera among the set bits of the mask, or 0 when its bit is clear
// or the index is out of range. With mask 0xB (bits 0, 1 and 3) camera 3 has ordinal 3 and camera
// 2 has 0.
int GetChannelOrdinal(int camera, uint32_t mask) {
    if (camera < 0 || camera >= MAX_CAMERAS || !(mask & (1u << camera))) return 0;
    int ordinal = 0;
    for (int c = 0; c <= camera; ++c)
        if (mask & (1u << c)) ++ordinal;
    return ordinal;
}

// The records are value-initialised, so each pStringTable starts as null and ClearSlot and the
// destructor can delete it even when Load has not run. The tile map is handed this object and its
// lock, so both sides guard their state with one lock.
CSiteInfo::CSiteInfo()
    : m_sites(new SITE_INFO[SITE_SLOTS]()),
      m_status(new SITE_STATUS_BLOCK[SITE_SLOTS]()),
      m_tileMap(*this, m_tableLock) {}

CSiteInfo::~CSiteInfo() {
    // Without a completed Load the members hold no user data, and saving them would replace the
    // user's files with empty lists and defaults.
    if (m_bLoaded) SaveAll();
    for (int s = 0; s < SITE_SLOTS; ++s) delete m_sites[s].pStringTable;
}

void CSiteInfo::SetHooks(SiteStoreHooks hooks) {
    Guard g(m_tableLock);
    m_hooks = std::move(hooks);
}

// The format must take exactly one string, the address. SetConnectState calls this with the table
// lock held, so the clientLog hook runs under that lock and must not wait for a thread that needs
// the table.
void CSiteInfo::Log(const char* format, const char* address) {
    if (!m_hooks.clientLog) return;
    char line[128];
    std::snprintf(line, sizeof line, format, address);
    m_hooks.clientLog(win::AnsiToUtf16(line));
}

// The caller holds the lock. The string table is deleted first because the assignment overwrites
// the only owning pointer to it.
void CSiteInfo::ClearSlot(int site) {
    delete m_sites[site].pStringTable;
    m_sites[site] = SITE_INFO{};
    m_status[site] = SITE_STATUS_BLOCK{};
}

// ---- persistence ----

void CSiteInfo::Load() {
    {
        Guard g(m_tableLock);
        // A repeated Load starts from nothing: ClearSlot also frees the string tables of the
        // earlier run. The site table stays empty afterwards, since ReadConnectIni fills only
        // m_connectList and MergeSiteList makes the records from it.
        m_nSiteCount = 0;
        for (int s = 0; s < SITE_SLOTS; ++s) ClearSlot(s);
        m_tileMap.Reset();  // empty map and output, split 16, page 1, view 1 x 1
        m_bLinuxDat = win::FindPathNoCase(kLinuxMarker) ? 1 : 0;
        m_nLanguage = 1033;
        m_nResolution = 0;
        m_nTreeUpdateGuard = 0;
        m_bLiveLayoutShown = false;
        ReadConnectIni();
        ReadConfigIni();
        m_tileMap.UpdateVisibleTiles();
        m_nSavedCurrentSite = -1;
        m_nBackupSite = -1;
        m_nBackupKind = 0;
        m_nCurrentSite = -1;
        m_tileMap.SelectTile(-1);
        ClearAudioState(0);
        ClearPlaybackAudio();
        // Set last, because this flag is what lets the destructor write the files.
        m_bLoaded = true;
    }
}

namespace {

// The settings document stored; false with the reason when not.
bool SaveConfig(win::ProfileDocument& doc, win::UserFileError* error) {
    if (doc.Save()) return true;
    const win::UserFileError failure = ProfileWriteFailure(CSiteInfo::kConfigFile);
    ZR_LOG(win::kLogFile, "not saved: %s", failure.text.c_str());
    if (error) *error = failure;
    return false;
}

// A damaged file whose bytes could not be kept is not written over.
bool RefuseNotKept(const char* file, win::UserFileError* error) {
    if (error) *error = NotKeptError(file);
    return false;
}

// A damaged file is kept aside once; whether its bytes could be kept.
bool KeepDamaged(const std::string& file, const std::string& why) { return win::KeepDamagedFile(FullPath(file), why); }

}  // namespace

void CSiteInfo::ReadConfigIni() {
    const win::ProfileSnapshot snap = win::ProfileSnapshot::Load(kConfigFile);
    Guard g(m_tableLock);
    m_configDamage = FileDamage::None;
    // Kept means a copy of the damaged bytes exists, so a later save may replace the file. NotKept
    // means the file itself is the only copy, and the save methods refuse to touch it.
    if (const auto why = ProfileFileDamage(kConfigFile, snap, {u"display", u"auto switch", u"Language", u"Password"}))
        m_configDamage = KeepDamaged(kConfigFile, *why) ? FileDamage::Kept : FileDamage::NotKept;
    m_tileMap.NormalizeSplit(ProfileInt(snap, u"display", u"split", 16));
    m_nResolution = ProfileInt(snap, u"display", u"resolution", 1);
    const int time = ProfileInt(snap, u"auto switch", u"time", 5);
    // A time outside 5..20 falls back to 5 and is not moved to the nearest limit: 25 gives 5, not
    // 20. SetAutoSwitchTime follows the same rule.
    m_nAutoSwitchTime = (time < 5 || time > 20) ? 5 : time;
    m_nLanguage = ProfileInt(snap, u"Language", u"Language", 0);
    m_clientPassword = ClientPasswordRecord::ReadConfig(kConfigFile);
    m_tileMap.CalcTileLayout();
    // Taken from the members after the corrections above, not from the raw file. A stored time of
    // 30 is therefore 5 both here and in WriteConfigIni's comparison, and does not count as a
    // change by the user.
    m_configRead = CurrentConfigValues();
}

CSiteInfo::ConfigValues CSiteInfo::CurrentConfigValues() const {
    Guard g(m_tableLock);
    return ConfigValues{m_tileMap.GetSplitCount(), m_nResolution, m_nAutoSwitchTime, m_nLanguage};
}

// Returns true also when nothing is written, which happens for a damaged file whose settings still
// equal those read. An undamaged file is written each time, with the client password record
// included.
bool CSiteInfo::WriteConfigIni(win::UserFileError* error) {
    Guard g(m_tableLock);
    const ConfigValues now = CurrentConfigValues();
    if (m_configDamage != FileDamage::None) {
        // Nothing of the user's changed: the damaged file stays as it is.
        if (now == m_configRead) return true;
        if (m_configDamage == FileDamage::NotKept) return RefuseNotKept(kConfigFile, error);
    }
    win::ProfileDocument doc(kConfigFile);
    doc.Set(u"display", u"split", Decimal(now.split));
    doc.Set(u"display", u"resolution", Decimal(now.resolution));
    doc.Set(u"auto switch", u"time", Decimal(now.autoSwitch));
    doc.Set(u"Language", u"Language", Decimal(now.language));
    m_clientPassword.SetInConfig(doc);
    if (!SaveConfig(doc, error)) return false;
    // The file now holds good content, so the mark is lifted and the values just stored become the
    // base for later comparisons. Both happen only after a successful save; a failed one leaves
    // the damage state as it was.
    m_configDamage = FileDamage::None;
    m_configRead = now;
    return true;
}

// Stores the password in the file first and takes it into memory only when that worked, so after a
// failure the old password stays in force in both places. The record is made before the lock is
// taken, which keeps the slow hash from holding up other threads.
bool CSiteInfo::ChangeClientPassword(std::u16string_view password, win::UserFileError* error) {
    ClientPasswordRecord record = ClientPasswordRecord::FromPassword(password);
    Guard g(m_tableLock);
    if (m_configDamage == FileDamage::NotKept) return RefuseNotKept(kConfigFile, error);
    win::ProfileDocument doc(kConfigFile);
    record.SetInConfig(doc);
    if (!SaveConfig(doc, error)) return false;
    m_clientPassword = std::move(record);
    return true;
}

void CSiteInfo::ReadConnectIni() {
    const win::ProfileSnapshot snap = win::ProfileSnapshot::Load(kConnectFile);
    Guard g(m_tableLock);
    // Entries are appended below, so without this a second read would double both lists.
    FreeLists();
    m_connectDamage = FileDamage::None;
    if (const auto why = ProfileFileDamage(kConnectFile, snap, {u"single", u"group"}))
        m_connectDamage = KeepDamaged(kConnectFile, *why) ? FileDamage::Kept : FileDamage::NotKept;

    auto text = [&](std::u16string_view section, const std::u16string& key) {
        return snap.Get(section, key).value_or(std::u16string());
    };

    // The default of -1 separates a missing or unreadable count from a stored 0, which is a valid
    // empty list.
    int number = ProfileInt(snap, u"single", u"number", -1);
    if (number < 0) {
        // A missing or damaged count: take every numbered entry there is.
        number = 0;
        // The highest numbered name wins, so gaps do not end the search: with name1 and name3
        // present the count becomes 3, and entry 2 is skipped below for its missing name.
        if (snap.Get(u"single", u"number") || snap.Get(u"single", u"name1"))
            for (int k = 1; k <= MAX_SITES; ++k)
                if (snap.Get(u"single", Numbered("name", k))) number = k;
    }
    number = std::min(number, MAX_SITES);
    // An empty site list ends the read before the layouts, so m_groupList stays empty until
    // EnsureDefaultLayouts fills it.
    if (number == 0) return;

    for (int k = 1; k <= number; ++k) {
        const std::u16string name = text(u"single", Numbered("name", k));
        const std::string address = win::Utf16ToAnsi(text(u"single", Numbered("ip", k)));
        // An entry needs both a name and an address. Skipped ones leave no hole in the list, so
        // the next WriteConnectIni numbers the remaining entries anew from 1.
        if (name.empty() || address.empty()) continue;
        CONNECT_ENTRY e{};
        SetField(e.szName, name);
        SetField(e.szAddress, address);
        const auto port = snap.Get(u"single", Numbered("port", k));
        // The default port stands in only for a missing key; a key that is present with an empty
        // value keeps the empty port.
        SetField(e.szPort, port ? win::Utf16ToAnsi(*port) : std::string("9001"));
        SetField(e.szUserID, win::Utf16ToAnsi(text(u"single", Numbered("UserID", k))));
        const int plainLength = ProfileInt(snap, u"single", Numbered("UserPWLen", k), 0);
        std::string password = ReadSitePassword(text(u"single", Numbered("UserPass", k)), plainLength);
        SetField(e.szPassword, password);
        // The entry now holds its own copy, so the clear text in this temporary string is wiped
        // before its memory is released.
        win::WipeMemory(password.data(), password.size());
        const std::u16string type = text(u"single", Numbered("SystemType", k));
        e.dwSystemType = static_cast<uint32_t>(type.empty() ? 0 : ParseDecimal(type).value_or(0));
        m_connectList.push_back(e);
    }

    if (ProfileInt(snap, u"group", u"groupnumber", 0) != kLayoutNumber) {
        EnsureDefaultLayouts();
        return;
    }
    for (int i = 1; i <= kLayoutNumber; ++i) {
        const std::u16string name = text(u"group", Numbered("szGroupName", i));
        if (name.empty()) continue;
        GROUP_INFO gi{};
        SetField(gi.szName, name);
        // Tile 0 is a real tile, so a zeroed slot would look mapped; -1 marks a slot as free.
        for (auto& slot : gi.Channel) slot.nTile = -1;
        // The section is looked up by the name as stored in the field, which SetField may have
        // shortened. WriteConnectIni writes the section under that same shortened name, so both
        // sides agree.
        const std::u16string section = FieldText(gi.szName);
        const int count = std::clamp(ProfileInt(snap, section, u"nMappedChannelNum", 0), 0, MAX_LAYOUT_SLOTS);
        int valid = 0;
        for (int j = 1; j <= count; ++j) {
            const int tile = ProfileInt(snap, section, Numbered("groupchannel", j), -1);
            const std::u16string site = text(section, Numbered("groupsite", j));
            const int camera = ProfileInt(snap, section, Numbered("groupcamno", j), -1);
            // One bad part drops the whole slot. If the second of three slots has no site name,
            // the first and third land in Channel[0] and Channel[1] and the mapped count becomes
            // 2.
            if (tile < 0 || tile >= TILE_COUNT || site.empty() || camera < 0 || camera >= MAX_CAMERAS) continue;
            // Valid slots are kept together so that writing them back loses none.
            GROUP_CHANNEL& slot = gi.Channel[valid++];
            slot.nTile = tile;
            SetField(slot.szSite, site);
            slot.nCamera = camera;
        }
        gi.byMappedCount = static_cast<uint8_t>(valid);
        m_groupList.push_back(gi);
    }
}

bool CSiteInfo::IsConnectDamaged() const {
    Guard g(m_tableLock);
    return m_connectDamage != FileDamage::None;
}

// Only the first report counts: a file already marked is not copied aside again and its Kept or
// NotKept state does not change.
void CSiteInfo::MarkConnectDamaged(const std::string& why) {
    Guard g(m_tableLock);
    if (m_connectDamage == FileDamage::None)
        m_connectDamage = KeepDamaged(kConnectFile, why) ? FileDamage::Kept : FileDamage::NotKept;
}

// Saves a change to the site list even over a damaged file, provided its bytes were kept.
// WriteConnectIni refuses any marked file, so the mark is lifted for the call and put back if the
// write fails; otherwise a later automatic save would replace the damaged file.
bool CSiteInfo::SaveSiteListChanges(win::UserFileError* error) {
    Guard g(m_tableLock);
    if (m_connectDamage == FileDamage::NotKept) return RefuseNotKept(kConnectFile, error);
    const FileDamage before = m_connectDamage;
    m_connectDamage = FileDamage::None;
    if (WriteConnectIni(error)) return true;
    m_connectDamage = before;
    return false;
}

bool CSiteInfo::WriteConnectIni(win::UserFileError* error) {
    Guard g(m_tableLock);
    if (m_connectDamage != FileDamage::None) {
        if (error) *error = {EACCES, "\"" + FullPath(kConnectFile) + "\" is damaged and is kept as it is"};
        return false;
    }
    // The whole file is built in memory and replaced in one call, so keys and sections that this
    // method does not write are gone afterwards.
    std::u16string out;
    AppendLine(out, u"[single]");
    const int number = static_cast<int>(std::min<size_t>(m_connectList.size(), MAX_SITES));
    AppendValue(out, u"number", Decimal(number));
    for (int k = 1; k <= number; ++k) {
        const CONNECT_ENTRY& e = m_connectList[k - 1];
        const size_t pwLength = strnlen(e.szPassword, sizeof e.szPassword);
        AppendValue(out, Numbered("name", k), FieldText(e.szName));
        AppendValue(out, Numbered("ip", k), win::AnsiToUtf16(FieldText(e.szAddress)));
        AppendValue(out, Numbered("port", k), win::AnsiToUtf16(FieldText(e.szPort)));
        AppendValue(out, Numbered("UserID", k), win::AnsiToUtf16(FieldText(e.szUserID)));
        const std::u16string pass = ProtectedSitePassword(e.szPassword, pwLength);
        AppendValue(out, Numbered("UserPass", k), pass);
        // An empty value must go with length 0. If protection failed for a six-character password
        // and 6 were written, ReadSitePassword would pad the empty value to six blanks and treat
        // them as the password.
        AppendValue(out, Numbered("UserPWLen", k), Decimal(pass.empty() ? 0 : static_cast<int64_t>(pwLength)));
        AppendValue(out, Numbered("SystemType", k), Decimal(e.dwSystemType));
    }
    AppendLine(out, u"[group]");
    // Readers take the layouts only from a list of ten names, so fewer
    // layouts are written as ten names with empty ones at the end.
    const size_t layouts = std::min<size_t>(m_groupList.size(), kLayoutNumber);
    AppendValue(out, u"groupnumber", Decimal(layouts ? kLayoutNumber : 0));
    for (size_t i = 0; layouts && i < kLayoutNumber; ++i)
        AppendValue(out, Numbered("szGroupName", static_cast<int>(i + 1)),
                    i < layouts ? FieldText(m_groupList[i].szName) : std::u16string());
    for (size_t i = 0; i < layouts; ++i) {
        const GROUP_INFO& gi = m_groupList[i];
        const std::u16string name = FieldText(gi.szName);
        if (!UsableSectionName(name)) continue;
        AppendLine(out, u"[" + name + u"]");
        const int count = std::min<int>(gi.byMappedCount, MAX_LAYOUT_SLOTS);
        AppendValue(out, u"nMappedChannelNum", Decimal(count));
        for (int j = 1; j <= count; ++j) {
            const GROUP_CHANNEL& slot = gi.Channel[j - 1];
            AppendValue(out, Numbered("groupchannel", j), Decimal(slot.nTile));
            AppendValue(out, Numbered("groupsite", j), FieldText(slot.szSite));
            AppendValue(out, Numbered("groupcamno", j), Decimal(slot.nCamera));
        }
    }
    // The two leading bytes are the byte order mark of little-endian UTF-16, the encoding of the
    // text that follows.
    const std::string bytes = "\xFF\xFE" + win::Utf16ToLeBytes(out);
    if (win::ReplaceProfileFile(kConnectFile, bytes)) return true;
    const win::UserFileError failure = ProfileWriteFailure(kConnectFile);
    ZR_LOG(win::kLogFile, "not saved: %s", failure.text.c_str());
    if (error) *error = failure;
    return false;
}

// Fills only an empty list, so layouts read from the file or changed since are never replaced. The
// new layouts have no mapped slots.
void CSiteInfo::EnsureDefaultLayouts() {
    Guard g(m_tableLock);
    if (!m_groupList.empty()) return;
    for (const char* layout : kDefaultLayouts) {
        GROUP_INFO gi{};
        SetField(gi.szName, Ascii(layout));
        for (auto& slot : gi.Channel) slot.nTile = -1;
        m_groupList.push_back(gi);
    }
}

void CSiteInfo::FreeLists() {
    Guard g(m_tableLock);
    FreeConnectList();
    m_groupList.clear();
}

void CSiteInfo::FreeConnectList() {
    Guard g(m_tableLock);
    // Clearing the vector does not erase its storage, so the passwords are wiped while the entries
    // can still be reached.
    for (CONNECT_ENTRY& e : m_connectList) win::WipeMemory(e.szPassword, sizeof e.szPassword);
    m_connectList.clear();
}

// The order matters: the split-16 layout is saved before WriteConnectIni, which writes the
// layouts, and FreeLists comes last because that write reads both lists.
void CSiteInfo::SaveAll() {
    Guard g(m_tableLock);
    if (m_tileMap.GetViewMode() == 1) m_tileMap.LoadSplitLayout(16);
    WriteConfigIni();
    // A display that never showed the live layout would save an empty one.
    if (m_bLiveLayoutShown) m_tileMap.SaveSplitLayout(16);
    WriteConnectIni();
    FreeLists();
}

// Rebuilds the site table in the order of the connect list while keeping the live state of sites
// whose name, address and port are unchanged. Kept records are first matched and copied aside,
// then the table is cleared, then filled, since a kept record may move to a slot that another one
// still occupies.
void CSiteInfo::MergeSiteList() {
    Guard g(m_tableLock);
    m_tileMap.ClearPlaybackTile(1);
    const int count = static_cast<int>(std::min<size_t>(m_connectList.size(), MAX_SITES));

    // The old record each entry keeps (-1: a fresh record).
    std::vector<int> keptFrom(count, -1);
    std::vector<bool> taken(SITE_SLOTS, false);
    for (int k = 0; k < count; ++k) {
        const CONNECT_ENTRY& e = m_connectList[k];
        for (int s = 0; s < SITE_SLOTS; ++s) {
            const SITE_INFO& old = m_sites[s];
            // Compares the full arrays, which works because SetField zeroes the rest of a name.
            // After a name match a different address ends the search and the entry gets a fresh
            // record, while a different port lets the search go on to further records of that
            // name.
            if (std::memcmp(old.szName, e.szName, sizeof e.szName) != 0) continue;
            if (std::strncmp(old.szAddress, e.szAddress, sizeof e.szAddress) != 0) break;
            if (std::strncmp(old.szPort, e.szPort, sizeof e.szPort) == 0) {
                // A record serves one entry only: two entries never share its
                // connection or string table.
                if (!taken[s]) {
                    taken[s] = true;
                    keptFrom[k] = s;
                }
                break;
            }
        }
    }

    // The table stays where it is (callers hold pointers into it): the kept
    // records are set aside, the records no entry took go with their string
    // tables, and every old record is cleared. The listed sites' records are
    // wiped, for they hold the passwords; the others never hold one.
    std::vector<SITE_INFO> keptSites;
    std::vector<SITE_STATUS_BLOCK> keptStatus;
    for (int k = 0; k < count; ++k) {
        if (keptFrom[k] < 0) continue;
        keptSites.push_back(m_sites[keptFrom[k]]);
        keptStatus.push_back(m_status[keptFrom[k]]);
    }
    // Kept records carry their string table pointer along in the copy, so only the tables of
    // records that no entry took are freed here; this must come before the wipe erases the
    // pointers.
    for (int s = 0; s < SITE_SLOTS; ++s)
        if (!taken[s]) delete m_sites[s].pStringTable;
    // Still the count of the old table. It is replaced only at the end, because the wipe has to
    // cover the old records.
    const int listed = std::clamp(m_nSiteCount, 0, SITE_SLOTS);
    win::WipeMemory(m_sites.get(), sizeof(SITE_INFO) * listed);
    std::memset(static_cast<void*>(m_sites.get() + listed), 0, sizeof(SITE_INFO) * (SITE_SLOTS - listed));
    std::memset(static_cast<void*>(m_status.get()), 0, sizeof(SITE_STATUS_BLOCK) * SITE_SLOTS);

    // The kept copies stand in list order without gaps, so this index moves on only for entries
    // that kept a record. With keptFrom {2, -1, 0} the copies are those of old slots 2 and 0;
    // entry 0 takes the first and entry 2 the second.
    size_t next = 0;
    for (int k = 0; k < count; ++k) {
        const CONNECT_ENTRY& e = m_connectList[k];
        SITE_INFO& site = m_sites[k];
        if (keptFrom[k] >= 0) {
            site = keptSites[next];
            m_status[k] = keptStatus[next];
            ++next;
            // Name, address and port already match, so only the slot index, the login and the
            // system type are taken from the list. Changed login data thus reaches the record
            // without disturbing its connection handle, state or string table.
            site.dwIndex = static_cast<uint32_t>(k);
            std::memcpy(site.szUserID, e.szUserID, sizeof e.szUserID);
            std::memcpy(site.szPassword, e.szPassword, sizeof e.szPassword);
            site.dwSystemType = e.dwSystemType;
            continue;
        }
        // A new site gets just its list data; the rest stays zero from the clearing above, which
        // means disconnected and without a string table.
        std::memcpy(site.szName, e.szName, sizeof e.szName);
        std::memcpy(site.szAddress, e.szAddress, sizeof e.szAddress);
        std::memcpy(site.szPort, e.szPort, sizeof e.szPort);
        std::memcpy(site.szUserID, e.szUserID, sizeof e.szUserID);
        std::memcpy(site.szPassword, e.szPassword, sizeof e.szPassword);
        site.dwSystemType = e.dwSystemType;
        site.dwIndex = static_cast<uint32_t>(k);
    }
    // The copies hold passwords too. Their string tables now belong to the records in m_sites and
    // must not be deleted here.
    if (!keptSites.empty()) win::WipeMemory(keptSites.data(), keptSites.size() * sizeof(SITE_INFO));
    m_nSiteCount = count;
}

// The first entry with the name decides: 1 when its address, port and protocol also match, else 0,
// without a look at later entries of the same name. A null address or port gives 0.
int CSiteInfo::IsSameSiteEntry(const std::u16string& name, const char* address, const char* port,
                               uint32_t systemType) const {
    Guard g(m_tableLock);
    for (const CONNECT_ENTRY& e : m_connectList) {
        if (FieldText(e.szName) != name) continue;
        return (address && port && FieldText(e.szAddress) == address && FieldText(e.szPort) == port &&
                IsSameProtocol(e.dwSystemType, systemType))
                   ? 1
                   : 0;
    }
    return 0;
}

// ---- backup pseudo-site ----

void CSiteInfo::SetBackupInfo(const std::u16string& name, uint16_t cameraCount, uint32_t ipChannelMask, int kind) {
    Guard g(m_tableLock);
    SetField(m_szBackupName, name);
    m_wBackupCameras = cameraCount;
    m_dwBackupIpMask = ipChannelMask;
    m_nBackupKind = kind;
}

// Adds a temporary site for backup playback behind the listed sites, or takes it away again when
// detach is set. Detaching lowers the count by one and restores the earlier current site, so it
// relies on the backup site still being the last one in the table.
void CSiteInfo::AttachBackupSite(int detach) {
    Guard g(m_tableLock);
    if (detach) {
        if (m_nBackupSite < 0) return;
        ClearSlot(m_nBackupSite);
        m_nCurrentSite = m_nSavedCurrentSite;
        if (m_nSiteCount > 0) --m_nSiteCount;
        m_nBackupSite = -1;
        m_tileMap.ClearAllTileFlags();
        return;
    }
    MergeSiteList();
    const int n = m_nSiteCount;
    // The merge leaves at most MAX_SITES records, so with a full list n equals MAX_SITES; the
    // table therefore needs more slots than MAX_SITES.
    SITE_INFO& s = m_sites[n];
    ClearSlot(n);
    std::memcpy(s.szName, m_szBackupName, sizeof s.szName);
    // Level 4 and byRights[1] belong together: IsCameraViewable accepts a level 4 user only when
    // that right is 1.
    s.nUserLevel = 4;
    s.dwMappedMask = 0xFFFFFF;
    s.dwIndex = static_cast<uint32_t>(n);
    s.byRights[1] = 1;
    const int cameras = std::min<int>(m_wBackupCameras, MAX_CAMERAS);
    s.Device.wChannelCount = m_wBackupCameras;
    s.Device.dwIpChannelMask = m_dwBackupIpMask;
    struct KindModel {
        int model;
        uint32_t capability;
    };
    static constexpr KindModel kModels[] = {
        {0, 0}, {2, 0}, {3, CAP_IP_CHANNELS}, {5, CAP_IP_CHANNELS}, {6, CAP_IP_CHANNELS}, {7, 0}, {9, 0}};
    // The backup kind is the index into the table, and kinds outside 1..6 use entry 0. Kind 3, for
    // example, gives model index 5 with CAP_IP_CHANNELS.
    const KindModel km = (m_nBackupKind >= 1 && m_nBackupKind <= 6) ? kModels[m_nBackupKind] : kModels[0];
    s.Device.dwModelIndex = static_cast<uint32_t>(km.model);
    s.Device.dwCapability |= km.capability;
    for (int c = 0; c < cameras; ++c) {
        s.byCameraRights[c] = 1;
        // Cameras in the mask are numbered among themselves, the others by their position. For
        // kind 2 with mask 0x30, camera 5 is named "IP 02" and camera 3 "CH 04".
        if (m_nBackupKind == 2 && (m_dwBackupIpMask & (1u << c)))
            std::snprintf(s.Camera[c].szName, sizeof s.Camera[c].szName, "IP %02d",
                          GetChannelOrdinal(c, m_dwBackupIpMask));
        else std::snprintf(s.Camera[c].szName, sizeof s.Camera[c].szName, "CH %02d", c + 1);
    }
    // Must be saved before m_nCurrentSite is overwritten two lines on, since detaching restores it
    // from here. The raised count then lets searches over the table, such as FindSiteByName, reach
    // the backup site.
    m_nSavedCurrentSite = m_nCurrentSite;
    m_nBackupSite = n;
    m_nCurrentSite = n;
    m_nSiteCount = n + 1;
    m_tileMap.ClearAllTileFlags();
}

int CSiteInfo::GetBackupSiteIndex() const {
    Guard g(m_tableLock);
    return m_tileMap.GetViewMode() == 3 ? m_nBackupSite : -1;
}

// ---- settings ----

int CSiteInfo::GetAutoSwitchTime() const {
    Guard g(m_tableLock);
    return m_nAutoSwitchTime;
}
void CSiteInfo::SetAutoSwitchTime(int seconds) {
    Guard g(m_tableLock);
    m_nAutoSwitchTime = (seconds < 5 || seconds > 20) ? 5 : seconds;
}
int CSiteInfo::GetLanguage() const {
    Guard g(m_tableLock);
    return m_nLanguage;
}
void CSiteInfo::SetLanguage(int langId) {
    Guard g(m_tableLock);
    m_nLanguage = langId;
}
int CSiteInfo::GetResolution() const {
    Guard g(m_tableLock);
    return m_nResolution;
}
void CSiteInfo::SetResolution(int resolution) {
    Guard g(m_tableLock);
    m_nResolution = resolution;
}

int CSiteInfo::CheckClientPassword(std::u16string_view candidate) const {
    ClientPasswordRecord record;
    {
        Guard g(m_tableLock);
        record = m_clientPassword;
    }
    return record.Check(candidate);  // the slow hash runs outside the lock
}

// Changes the password in memory only; it reaches the file with the next successful
// WriteConfigIni. ChangeClientPassword is the way that stores it at once.
void CSiteInfo::SetClientPassword(std::u16string_view password) {
    ClientPasswordRecord record = ClientPasswordRecord::FromPassword(password);
    Guard g(m_tableLock);
    m_clientPassword = std::move(record);
}

ClientPasswordRecord::Kind CSiteInfo::GetClientPasswordKind() const {
    Guard g(m_tableLock);
    return m_clientPassword.kind();
}

// ---- site records ----

SITE_INFO* CSiteInfo::GetSiteInfo(int site) {
    Guard g(m_tableLock);
    return InCount(site) ? &m_sites[site] : nullptr;
}

SITE_STATUS_BLOCK* CSiteInfo::GetStatusBlock(int site) {
    Guard g(m_tableLock);
    return InCount(site) ? &m_status[site] : nullptr;
}

int CSiteInfo::GetConnectState(int site) const {
    Guard g(m_tableLock);
    return InTable(site) ? m_sites[site].byConnectState : 0;
}

// State 3 makes the string table if there is none, so a repeated 3 keeps the text collected so
// far; state 0 deletes it. Other states leave the table alone and log nothing.
void CSiteInfo::SetConnectState(int site, int state) {
    Guard g(m_tableLock);
    if (!InTable(site)) return;
    SITE_INFO& s = m_sites[site];
    s.byConnectState = static_cast<uint8_t>(state);
    const std::string address = FieldText(s.szAddress);
    if (state == 3) {
        Log("   Connected : %s \r\n", address.c_str());
        if (!s.pStringTable) s.pStringTable = new CStringArraySet();
    } else if (state == 0) {
        Log("Disconnected : %s \r\n", address.c_str());
        delete s.pStringTable;
        s.pStringTable = nullptr;
    }
}

int CSiteInfo::GetReadyFlag(int site) const {
    Guard g(m_tableLock);
    return InTable(site) ? m_sites[site].byReady : 0;
}
void CSiteInfo::SetReadyFlag(int site, int value) {
    Guard g(m_tableLock);
    if (InTable(site)) m_sites[site].byReady = static_cast<uint8_t>(value);
}
int CSiteInfo::GetLoginStage(int site) const {
    Guard g(m_tableLock);
    return InTable(site) ? m_sites[site].byLoginStage : 0;
}
void CSiteInfo::SetLoginStage(int site, int stage) {
    Guard g(m_tableLock);
    if (InTable(site)) m_sites[site].byLoginStage = static_cast<uint8_t>(stage);
}
int CSiteInfo::GetUserLevel(int site) const {
    Guard g(m_tableLock);
    return InTable(site) ? m_sites[site].nUserLevel : 0;
}
void CSiteInfo::SetUserLevel(int site, int level) {
    Guard g(m_tableLock);
    // The limit is MAX_SITES and not the table size, so a backup site that sits behind a full list
    // keeps the level AttachBackupSite gave it. The input and output state setters use the same
    // limit.
    if (site >= 0 && site < MAX_SITES) m_sites[site].nUserLevel = level;
}
int CSiteInfo::GetSelectedSiteUserLevel() const {
    Guard g(m_tableLock);
    const int site = m_tileMap.GetSelectedSite();
    return InTable(site) ? m_sites[site].nUserLevel : 0;
}
void CSiteInfo::SetLiveRequested(int site, int flag) {
    Guard g(m_tableLock);
    if (InTable(site)) m_sites[site].dwLiveRequested = static_cast<uint32_t>(flag);
}
int CSiteInfo::IsLiveRequested(int site) const {
    Guard g(m_tableLock);
    return InTable(site) ? static_cast<int>(m_sites[site].dwLiveRequested) : 0;
}
uintptr_t CSiteInfo::GetConnectHandle(int site) const {
    Guard g(m_tableLock);
    return InTable(site) ? m_sites[site].hConnect : 0;
}
void CSiteInfo::SetConnectHandle(uintptr_t handle, int site) {
    Guard g(m_tableLock);
    if (InTable(site)) m_sites[site].hConnect = handle;
}
// Handles are compared as they are, and sites without a connection hold 0, so a search for 0 finds
// the first such site.
int CSiteInfo::FindSiteByHandle(uintptr_t handle) const {
    Guard g(m_tableLock);
    for (int s = 0; s < m_nSiteCount && s < SITE_SLOTS; ++s)
        if (m_sites[s].hConnect == handle) return s;
    return -1;
}
int CSiteInfo::FindSiteByName(const std::u16string& name) const {
    Guard g(m_tableLock);
    for (int s = 0; s < m_nSiteCount && s < SITE_SLOTS; ++s)
        if (FieldText(m_sites[s].szName) == name) return s;
    return -1;
}
// Only system type 1 counts as protocol 1 and every other type as 0. A negative site gives 100,
// which equals neither protocol, while an index beyond the table gives 0.
int CSiteInfo::GetProtocol(int site) const {
    Guard g(m_tableLock);
    if (site < 0) return 100;
    if (!InTable(site)) return 0;
    return m_sites[site].dwSystemType == 1 ? 1 : 0;
}
// Types other than 1 are interchangeable: 0 and 2 are the same protocol, 1 and 2 are not.
int CSiteInfo::IsSameProtocol(uint32_t typeA, uint32_t typeB) {
    return (typeA == typeB || (typeA == 1) == (typeB == 1)) ? 1 : 0;
}
int CSiteInfo::GetModelIndex(int site) const {
    Guard g(m_tableLock);
    return InTable(site) ? static_cast<int>(m_sites[site].Device.dwModelIndex) : -1;
}
int CSiteInfo::GetChannelCount(int site) const {
    Guard g(m_tableLock);
    return InCount(site) ? m_sites[site].Device.wChannelCount : 0;
}
// The channel count includes the extra IP channels, so they are taken off when the device reports
// an IP channel mask. The result never falls below 0.
int CSiteInfo::GetCameraCount(int site) const {
    Guard g(m_tableLock);
    if (!InCount(site)) return 0;
    const SITE_INFO& s = m_sites[site];
    int n = s.Device.wChannelCount;
    if (s.Device.dwIpChannelMask != 0) n -= GetExtraChannelCount(static_cast<int>(s.Device.dwModelIndex), n);
    return std::max(n, 0);
}
// Only level 3 loses its covert cameras here. With four channels and camera 1 covert, a level 3
// user gets 0xD and other levels 0xF. A count above MAX_CAMERAS gives an empty mask, since the
// camera array ends there.
uint32_t CSiteInfo::GetViewableCameraMask(int site, int camerasOnly) const {
    Guard g(m_tableLock);
    if (!InCount(site)) return 0;
    const int n = camerasOnly ? GetCameraCount(site) : GetChannelCount(site);
    if (n > MAX_CAMERAS) return 0;
    const SITE_INFO& s = m_sites[site];
    uint32_t mask = 0;
    for (int c = 0; c < n; ++c)
        if (s.nUserLevel != 3 || s.Camera[c].byCovert == 0) mask |= 1u << c;
    return mask;
}
// The user level is judged first: 0 and 1 see nothing, 4 needs byRights[1], others pass. Covert
// cameras are then hidden at every level, unlike in GetViewableCameraMask, unless ignoreCovert is
// 1, in which case the camera index is not looked at.
int CSiteInfo::IsCameraViewable(int site, int camera, int ignoreCovert) const {
    Guard g(m_tableLock);
    if (!InTable(site)) return 0;
    const SITE_INFO& s = m_sites[site];
    bool viewable;
    switch (s.nUserLevel) {
    case 0:
    case 1: viewable = false; break;
    case 4: viewable = s.byRights[1] == 1; break;
    default: viewable = true; break;
    }
    if (viewable && ignoreCovert != 1) {
        if (camera < 0 || camera >= MAX_CAMERAS) return 0;
        viewable = s.Camera[camera].byCovert == 0;
    }
    return viewable ? 1 : 0;
}
void CSiteInfo::SetInputState(int site, int index, uint8_t value) {
    Guard g(m_tableLock);
    if (site >= 0 && site < MAX_SITES && index >= 0 && index < MAX_INPUTS) m_status[site].byInputState[index] = value;
}
int CSiteInfo::GetInputState(int site, int index) const {
    Guard g(m_tableLock);
    return (site >= 0 && site < MAX_SITES && index >= 0 && index < MAX_INPUTS) ? m_status[site].byInputState[index] : 0;
}
void CSiteInfo::SetOutputState(int site, int index, uint8_t value) {
    Guard g(m_tableLock);
    if (site >= 0 && site < MAX_SITES && index >= 0 && index < MAX_OUTPUTS) m_status[site].byOutputState[index] = value;
}
int CSiteInfo::GetOutputState(int site, int index) const {
    Guard g(m_tableLock);
    return (site >= 0 && site < MAX_SITES && index >= 0 && index < MAX_OUTPUTS) ? m_status[site].byOutputState[index]
                                                                                : 0;
}
void CSiteInfo::SetAudioPort(int site, int port) {
    Guard g(m_tableLock);
    if (InTable(site)) m_sites[site].nAudioPort = port;
}
void CSiteInfo::SetServerTimeZone(int site, const SERVER_TIME_ZONE& zone) {
    Guard g(m_tableLock);
    // Sites of system type 1 never get a time zone, and GetServerTimeZone checks the same type
    // again, so for them it returns 0 and leaves the output untouched.
    if (!InTable(site) || m_sites[site].dwSystemType == 1) return;
    m_sites[site].TimeZone = zone;
    m_sites[site].byTimeZonePresent = 1;
}
int CSiteInfo::GetServerTimeZone(int site, win::TIME_ZONE_INFORMATION* out) const {
    Guard g(m_tableLock);
    if (!out || !InTable(site)) return 0;
    const SITE_INFO& s = m_sites[site];
    if (s.dwSystemType == 1 || !s.byTimeZonePresent) return 0;
    *out = TimeZoneWordsToInformation(s.TimeZone);
    return 1;
}

// Ends a site's session but keeps its identity: name, address, port, login data and camera names
// stay for the next connection. The state is set directly and not through SetConnectState, so no
// "Disconnected" line is logged and the string table has to be freed here.
void CSiteInfo::ResetSiteRuntime(int site) {
    {
        Guard g(m_tableLock);
        if (!InTable(site)) return;
        SITE_INFO& s = m_sites[site];
        s.byConnectState = 0;
        s.byReady = 0;
        s.nUserLevel = 0;
        s.hConnect = 0;
        s.dwLiveRequested = 0;
        std::memset(s.byStatus, 0, sizeof s.byStatus);
        s.byTimeZonePresent = 0;
        std::memset(&s.Device, 0, 8);  // the channel count is among these
        delete s.pStringTable;
        s.pStringTable = nullptr;
        std::memset(s.byRights, 0, sizeof s.byRights);
        std::memset(s.byCameraRights, 0, sizeof s.byCameraRights);
        for (CAMERA_INFO& c : s.Camera) c.byCovert = c.byCameraOff = c.byVideoLoss = 0;
        s.TimeZone = SERVER_TIME_ZONE{};
        s.SetupUser = SETUP_USER_INFO{};
    }
    m_tileMap.ResetSiteTiles(site);
}

// ---- current site and audio selections ----

void CSiteInfo::SetCurrentSite(int site) {
    Guard g(m_tableLock);
    m_nCurrentSite = site;
}
int CSiteInfo::GetCurrentSite() const {
    Guard g(m_tableLock);
    return m_nCurrentSite;
}

// Needs a connected site (state 3). The two selections have their own flags but share one site,
// camera and protocol, so setting the second also redirects the first.
int CSiteInfo::SetAudioState(int site, int camera, int protocol, int which) {
    Guard g(m_tableLock);
    if (site < 0 || camera < 0 || !InTable(site) || m_sites[site].byConnectState != 3) return 0;
    if (which == 1) m_audio[0] = 1;
    else if (which == 2) m_audio[1] = 1;
    else return 0;
    m_audio[2] = site;
    m_audio[3] = camera;
    m_audio[4] = protocol;
    return 1;
}

void CSiteInfo::ClearAudioState(int which) {
    Guard g(m_tableLock);
    if (which == 0 || which == 1) m_audio[0] = 0;
    if (which == 0 || which == 2) m_audio[1] = 0;
    // The shared target is dropped only when both flags are off. With both set, ClearAudioState(1)
    // leaves site and camera in place for the other selection.
    if (!m_audio[0] && !m_audio[1]) {
        m_audio[2] = m_audio[3] = -1;
        m_audio[4] = 0;
    }
}

void CSiteInfo::GetAudioState(int32_t out[5]) const {
    Guard g(m_tableLock);
    std::copy_n(m_audio, 5, out);
}

// Unlike SetAudioState this does not ask for a connection, so a site without one can be selected
// too.
int CSiteInfo::SetPlaybackAudio(int site, int camera, int protocol) {
    Guard g(m_tableLock);
    if (site < 0 || camera < 0) return 0;
    m_playAudio[0] = 1;
    m_playAudio[1] = site;
    m_playAudio[2] = camera;
    m_playAudio[3] = protocol;
    return 1;
}

void CSiteInfo::ClearPlaybackAudio() {
    Guard g(m_tableLock);
    m_playAudio[0] = 0;
    m_playAudio[1] = m_playAudio[2] = -1;
    m_playAudio[3] = 0;
}

void CSiteInfo::GetPlaybackAudio(int32_t out[4]) const {
    Guard g(m_tableLock);
    std::copy_n(m_playAudio, 4, out);
}

void CSiteInfo::SetLastLogonTick(uint32_t tick) {
    Guard g(m_tableLock);
    m_dwLastLogonTick = tick;
}
uint32_t CSiteInfo::GetLastLogonTick() const {
    Guard g(m_tableLock);
    return m_dwLastLogonTick;
}
void CSiteInfo::SetTreeUpdateGuard(int value) {
    Guard g(m_tableLock);
    m_nTreeUpdateGuard = value;
}
int CSiteInfo::GetTreeUpdateGuard() const {
    Guard g(m_tableLock);
    return m_nTreeUpdateGuard;
}

// ---- the tile map's side ----

int CSiteInfo::GetSiteCount() const {
    Guard g(m_tableLock);
    return m_nSiteCount;
}

// Copies everything under one lock, so the values belong to the same moment and the caller needs
// no pointer into the table. On false the output is not written.
bool CSiteInfo::GetCameraFacts(int site, int camera, TileCameraFacts* out) const {
    Guard g(m_tableLock);
    if (!out || !InCount(site) || camera < 0 || camera >= MAX_CAMERAS) return false;
    const SITE_INFO& s = m_sites[site];
    const CAMERA_INFO& c = s.Camera[camera];
    *out = TileCameraFacts{};
    out->cameraOff = c.byCameraOff != 0;
    out->covert = c.byCovert != 0;
    out->secondDisplay = c.bySecondDisplay;
    out->ptz = CameraHasPtzByte(c);
    out->audioChannel = c.byAudioChannel;
    out->recording = s.byRecording[camera];
    out->capability40 = (s.Device.dwCapability & CAP_STATUS_SEEN) != 0;
    // The whole field: a name may fill all 32 bytes without a NUL, and its
    // readers take it to the first NUL or the field's end.
    std::memcpy(out->name, c.szName, sizeof out->name);
    std::memcpy(out->siteName, s.szName, sizeof out->siteName);
    return true;
}

bool CSiteInfo::GetSiteModel(int site, uint32_t* modelIndex, uint32_t* deviceFlags) const {
    Guard g(m_tableLock);
    if (!InCount(site) || !modelIndex || !deviceFlags) return false;
    *modelIndex = m_sites[site].Device.dwModelIndex;
    *deviceFlags = m_sites[site].Device.dwFlags;
    return true;
}

std::vector<std::u16string> CSiteInfo::GetLiveTextLines(int site, int camera, int maxLines) const {
    Guard g(m_tableLock);
    std::vector<std::u16string> lines;
    if (!InCount(site) || maxLines <= 0 || !m_sites[site].pStringTable) return lines;
    const CStringArraySet& table = *m_sites[site].pStringTable;
    const int count = table.GetCount(camera);
    // Takes the newest lines, oldest of them first: with 10 lines stored and maxLines 4 these are
    // 6 to 9. Lines the table returns as null are left out, so fewer may come back.
    for (int i = std::max(0, count - maxLines); i < count; ++i)
        if (const char16_t* line = table.GetAt(camera, i)) lines.emplace_back(line);
    return lines;
}

uint32_t CSiteInfo::GetMappedCameraMask(int site) const {
    Guard g(m_tableLock);
    return InTable(site) ? m_sites[site].dwMappedMask : 0;
}

void CSiteInfo::SetMappedCameraMask(int site, uint32_t mask) {
    Guard g(m_tableLock);
    if (InTable(site)) m_sites[site].dwMappedMask = mask;
}

bool CSiteInfo::CanSearchSite(int site) const {
    std::function<bool(int)> check;
    {
        Guard g(m_tableLock);
        // The hook is copied under the lock and called after its release, so it may take locks of
        // its own without a deadlock. Without a hook, a connected site counts as searchable.
        check = m_hooks.canSearchSite;
        if (!check) return InTable(site) && m_sites[site].byConnectState == 3;
    }
    return check(site);
}

bool CSiteInfo::ReadLayout(const std::u16string& name, std::vector<TileLayoutSlot>* slots) const {
    Guard g(m_tableLock);
    for (const GROUP_INFO& gi : m_groupList) {
        if (FieldText(gi.szName) != name) continue;
        // SaveAll saves the split-16 layout only after this flag is set. Asking for the name is
        // enough, even with null slots, when the call only tests whether the layout exists.
        if (name == u"split_16") m_bLiveLayoutShown = true;
        if (slots) {
            slots->clear();
            const int count = std::min<int>(gi.byMappedCount, MAX_LAYOUT_SLOTS);
            for (int j = 0; j < count; ++j)
                slots->push_back({gi.Channel[j].nTile, FieldText(gi.Channel[j].szSite), gi.Channel[j].nCamera});
        }
        return true;
    }
    return false;
}

// Changes only layouts already in the list; an unknown name is ignored. The slots go to memory
// alone and reach the file with the next WriteConnectIni.
void CSiteInfo::WriteLayout(const std::u16string& name, const std::vector<TileLayoutSlot>& slots) {
    Guard g(m_tableLock);
    for (GROUP_INFO& gi : m_groupList) {
        if (FieldText(gi.szName) != name) continue;
        int n = 0;
        // Old slots are freed first, so a shorter new layout leaves none of them behind its end.
        for (auto& slot : gi.Channel) slot = GROUP_CHANNEL{-1, {}, 0};
        for (const TileLayoutSlot& slot : slots) {
            if (n == MAX_LAYOUT_SLOTS) break;
            gi.Channel[n].nTile = slot.tile;
            SetField(gi.Channel[n].szSite, slot.site);
            gi.Channel[n].nCamera = slot.camera;
            ++n;
        }
        gi.byMappedCount = static_cast<uint8_t>(n);
    }
}

// The result is dropped, so a caller that must know whether the list was stored uses
// SaveSiteListChanges.
void CSiteInfo::SaveSiteList() { WriteConnectIni(); }

void CSiteInfo::OnOutputTileState(int outputIndex, int state) {
    std::function<void(int, int)> hook;
    {
        Guard g(m_tableLock);
        // Copied and then called without the lock, for the same reason as in CanSearchSite.
        hook = m_hooks.outputTileState;
    }
    if (hook) hook(outputIndex, state);
}

}  // namespace orvik
