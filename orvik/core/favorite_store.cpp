#include "orvik/core/favorite_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "orvik/core/favorite_host.h"
#include "orvik/core/group_list_store.h"
#include "orvik/core/site_info.h"
#include "platform/win/byte_order.h"
#include "platform/win/log_category.h"
#include "platform/win/profile_ini.h"
#include "platform/win/text_codec.h"
#include "platform/win/win_paths.h"

namespace orvik {

namespace {

// The copies of damaged files and the temporary files of an interrupted
// write lie in the folder too; they are no favourites of their own.
bool IsSetAside(const std::string& name) {
    if (!name.empty() && name[0] == '.') return true;
    const size_t at = name.rfind(".damaged");
    if (at == std::string::npos) return false;
    const std::string rest = name.substr(at + 8);
    return rest.empty() ||
           (rest.size() > 1 && rest[0] == '.' && rest.find_first_not_of("0123456789", 1) == std::string::npos);
}

namespace fs = std::filesystem;

// Where the fields of a favourite file lie. A name field is `nameSize`
// bytes (UTF-16 or ANSI); the head (mapped count, site count, a zero word,
// current tile, split) follows the name; a site entry is a name, the
// address (64), the port (6), a 16-bit and a 32-bit word; a tile slot is the
// tile, a name and the camera.
struct FileLayout {
    bool wideNames;
    size_t nameSize;
    size_t sites, siteSize, slots, slotSize;
};
constexpr FileLayout kNewLayout{true, 64, 76, 140, 9036, 72};
constexpr FileLayout kOldLayout{false, 32, 44, 108, 6956, 40};
constexpr size_t kSitesAt = kNewLayout.sites, kSiteSize = kNewLayout.siteSize, kSlotsAt = kNewLayout.slots,
                 kSlotSize = kNewLayout.slotSize;
constexpr int kSlots = 64;

// Names go to and from the file as their 32 stored characters: a name that
// fills the field without a terminator stays the name its file is called by.
void PutName(uint8_t* at, const char16_t (&name)[32]) {
    for (int i = 0; i < 32; ++i) win::StoreLE16(at + 2 * i, name[i]);
}

void GetName(const uint8_t* at, char16_t (&name)[32]) {
    for (int i = 0; i < 32; ++i) name[i] = static_cast<char16_t>(win::LoadLE16(at + 2 * i));
}

// An ANSI field of `size` bytes (not always terminated) as a name.
void GetAnsiName(const uint8_t* at, size_t size, char16_t (&name)[32]) {
    const char* text = reinterpret_cast<const char*>(at);
    CopyName(name, win::AnsiToUtf16(std::string_view(text, strnlen(text, size))));
}

template <size_t N>
void GetText(const uint8_t* at, char (&field)[N]) {
    std::memcpy(field, at, N);
    field[N - 1] = 0;
}

int32_t ValidTile(int32_t tile) { return tile >= 0 && tile < kSlots ? tile : -1; }

std::u16string Format(const char* format, int n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, n);
    return win::Utf8ToUtf16(buf);
}

int IntOf(const win::ProfileSnapshot& file, std::u16string_view section, std::u16string_view key, int fallback) {
    const auto v = file.Get(section, key);
    if (!v) return fallback;
    const std::string s = win::Utf16ToUtf8(*v);
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 10);
    return end == s.c_str() ? fallback : static_cast<int>(std::clamp<long>(n, INT32_MIN, INT32_MAX));
}

}  // namespace

std::array<uint8_t, kFavoriteFileSize> EncodeFavorite(const FAVORITE_INFO& f) {
    std::array<uint8_t, kFavoriteFileSize> b{};
    PutName(b.data(), f.szName);
    b[64] = f.byMappedCount;
    b[65] = f.bySiteCount;
    win::StoreLE32(b.data() + 68, static_cast<uint32_t>(f.nCurrentTile));
    win::StoreLE32(b.data() + 72, static_cast<uint32_t>(f.nSplit));
    for (int i = 0; i < kSlots; ++i) {
        uint8_t* s = b.data() + kSitesAt + i * kSiteSize;
        PutName(s, f.Site[i].szSiteName);
        std::memcpy(s + 64, f.Site[i].szAddress, 63);
        std::memcpy(s + 128, f.Site[i].szPort, 5);
        win::StoreLE16(s + 134, f.Site[i].wOld);
        win::StoreLE32(s + 136, f.Site[i].dwOld);
        uint8_t* c = b.data() + kSlotsAt + i * kSlotSize;
        win::StoreLE32(c, static_cast<uint32_t>(f.Channel[i].nTile));
        PutName(c + 4, f.Channel[i].szSite);
        win::StoreLE32(c + 68, static_cast<uint32_t>(f.Channel[i].nCamera));
    }
    return b;
}

bool DecodeFavorite(const uint8_t* b, size_t size, FAVORITE_INFO* out) {
    if (!b || !out || (size != kFavoriteFileSize && size != kOldFavoriteFileSize)) return false;
    const FileLayout& l = size == kFavoriteFileSize ? kNewLayout : kOldLayout;
    const auto name = [&l](const uint8_t* at, char16_t(&to)[32]) {
        if (l.wideNames) GetName(at, to);
        else GetAnsiName(at, l.nameSize, to);
    };
    FAVORITE_INFO f{};
    name(b, f.szName);
    const uint8_t* head = b + l.nameSize;
    // The record is kept as stored, counts above the 64 slots included;
    // whoever walks the slots bounds the walk.
    f.byMappedCount = head[0];
    f.bySiteCount = head[1];
    f.nCurrentTile = static_cast<int32_t>(win::LoadLE32(head + 4));
    f.nSplit = static_cast<int32_t>(win::LoadLE32(head + 8));
    for (int i = 0; i < kSlots; ++i) {
        const uint8_t* s = b + l.sites + i * l.siteSize;
        name(s, f.Site[i].szSiteName);
        GetText(s + l.nameSize, f.Site[i].szAddress);
        GetText(s + l.nameSize + 64, f.Site[i].szPort);
        f.Site[i].wOld = win::LoadLE16(s + l.nameSize + 70);
        f.Site[i].dwOld = win::LoadLE32(s + l.nameSize + 72);
        const uint8_t* c = b + l.slots + i * l.slotSize;
        f.Channel[i].nTile = static_cast<int32_t>(win::LoadLE32(c));
        name(c + 4, f.Channel[i].szSite);
        f.Channel[i].nCamera = static_cast<int32_t>(win::LoadLE32(c + 4 + l.nameSize));
    }
    *out = f;
    return true;
}

std::string FavoriteFileName(std::u16string_view name) {
    const std::string utf8 = win::Utf16ToUtf8(name);
    const auto hex = [](unsigned char c) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", c);
        return std::string(buf);
    };
    if (utf8 == "." || utf8 == "..") {
        std::string out;
        for (unsigned char c : utf8) out += hex(c);
        return out;
    }
    std::string out;
    for (unsigned char c : utf8) {
        if (c == '/' || c == '\\' || c == '%' || c < 0x20 || c == 0x7F) out += hex(c);
        else out.push_back(static_cast<char>(c));
    }
    return out;
}

CFavoriteStore::~CFavoriteStore() {
    Save();
    RemoveAll();
}

std::string CFavoriteStore::FolderPath() const { return win::ResolvePath(kFolder); }

int CFavoriteStore::FindByName(std::u16string_view name) const {
    for (size_t i = 0; i < m_list.size(); ++i)
        if (NameOf(m_list[i]->szName) == name) return static_cast<int>(i);
    return -1;
}

void CFavoriteStore::FillSites(FAVORITE_INFO& f) {
    f.bySiteCount = 0;
    for (int i = 0; i < f.byMappedCount && i < kSlots; ++i) {
        const std::u16string_view site = NameOf(f.Channel[i].szSite);
        if (site.empty()) continue;
        bool seen = false;
        for (int k = 0; k < f.bySiteCount; ++k) seen = seen || NameOf(f.Site[k].szSiteName) == site;
        if (seen) continue;
        FAVORITE_SITE& entry = f.Site[f.bySiteCount++];
        CopyName(entry.szSiteName, site);
        m_groups.GetSiteAddress(site, entry.szAddress);
        m_groups.GetSitePort(site, entry.szPort);
    }
}

bool CFavoriteStore::ReadOldIni() {
    const std::string path = win::ResolvePath(kOldFile);
    const win::ProfileSnapshot file = win::ProfileSnapshot::Load(path);
    const int count = IntOf(file, u"Favorites", u"nFavoritesNum", 0);
    if (count == 0) return false;
    for (int k = 1; k <= std::min(count, kMaxFavorites); ++k) {
        const std::u16string section = Format("Favorite_%04d", k);
        const std::u16string name = file.Get(section, u"szFavorName").value_or(u"").substr(0, 64);
        const int mapped = std::min(IntOf(file, section, u"nMappedChannelNum", 0), kSlots);
        if (name.empty() || mapped <= 0) continue;
        auto f = std::make_unique<FAVORITE_INFO>();
        CopyName(f->szName, name);
        f->nSplit = IntOf(file, section, u"nSplitMode", 16);
        f->nCurrentTile = IntOf(file, section, u"nCurrentChannel", 0);
        for (int j = 1; j <= mapped; ++j) {
            GROUP_CHANNEL& slot = f->Channel[j - 1];
            const int tile = IntOf(file, section, Format("nFavorChannel%d", j), 0);
            const std::u16string site = file.Get(section, Format("szFavorSite%d", j)).value_or(u"");
            const int camera = IntOf(file, section, Format("nFavorCamno%d", j), 0);
            if (tile >= 0 && tile < kSlots && !site.empty() && camera >= 0 && camera <= 64) {
                slot.nTile = tile;
                CopyName(slot.szSite, site);
                slot.nCamera = camera;
                ++f->byMappedCount;
            } else {
                slot.nTile = -1;
            }
        }
        FillSites(*f);
        m_list.push_back(std::move(f));
    }
    return true;
}

int CFavoriteStore::Load() {
    const std::string folder = FolderPath();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
    if (ReadOldIni()) {
        // The old file goes only once every favourite of it is stored.
        if (Save()) fs::remove(win::ResolvePath(kOldFile), ec);
        return 1;
    }
    std::vector<fs::path> files;
    fs::directory_iterator it(folder, ec);
    if (ec) return 0;
    for (const fs::directory_entry& e : it) {
        std::error_code fe;
        if (e.is_regular_file(fe)) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<uint8_t> bytes(kFavoriteFileSize + 1);
    for (const fs::path& p : files) {
        std::ifstream in(p, std::ios::binary);
        if (!in) continue;
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        auto f = std::make_unique<FAVORITE_INFO>();
        if (DecodeFavorite(bytes.data(), static_cast<size_t>(in.gcount()), f.get())) {
            m_list.push_back(std::move(f));
        } else if (!IsSetAside(p.filename().string())) {
            win::KeepDamagedFile(fs::absolute(p, ec).lexically_normal().string(),
                                 "it is not a favourite's layout of " + std::to_string(kFavoriteFileSize) + " bytes");
        }
    }
    return 1;
}

bool CFavoriteStore::Save(win::UserFileError* error) {
    const std::string folder = FolderPath();
    bool ok = true;
    for (const auto& f : m_list) {
        const std::string name = FavoriteFileName(NameOf(f->szName));
        if (name.empty()) continue;
        const auto bytes = EncodeFavorite(*f);
        win::UserFileError failure;
        const std::string path = folder + "/" + name;
        if (win::WriteUserFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               &failure))
            continue;
        std::error_code ec;
        failure.text = "\"" + fs::absolute(path, ec).lexically_normal().string() +
                       "\" could not be written: " + std::strerror(failure.code);
        ZR_LOG(win::kLogFile, "not saved: %s", failure.text.c_str());
        if (ok && error) *error = failure;
        ok = false;  // the others are still written
    }
    return ok;
}

int CFavoriteStore::GetName(int index, char16_t* out, size_t capacity) const {
    if (index < 0 || index >= GetCount() || !out || capacity < kNameBufferChars) return 0;
    const std::u16string_view name = NameOf(m_list[index]->szName);
    std::fill(out, out + kNameBufferChars, u'\0');
    std::copy(name.begin(), name.end(), out);
    return 1;
}

const FAVORITE_INFO* CFavoriteStore::Get(int index) const {
    return index >= 0 && index < GetCount() ? m_list[index].get() : nullptr;
}

int CFavoriteStore::Add(std::u16string_view name) {
    const std::u16string_view cut = name.substr(0, 31);
    if (FindByName(cut) >= 0) return 1;
    const auto named = std::count_if(m_list.begin(), m_list.end(), [](const auto& f) { return f->szName[0] != 0; });
    if (named >= kMaxFavorites) return 2;
    auto f = std::make_unique<FAVORITE_INFO>();
    CopyName(f->szName, cut);
    {
        std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
        CTileMap& map = m_sites.GetTileMap();
        for (int tile = 0; tile < kSlots; ++tile) {
            TILE_MAP_ENTRY e{};
            if (!map.GetTileEntry(tile, &e) || e.site < 0) continue;
            const SITE_INFO* site = m_sites.GetSiteInfo(e.site);
            if (!site) continue;
            GROUP_CHANNEL& slot = f->Channel[f->byMappedCount++];
            slot.nTile = tile;
            CopyName(slot.szSite, NameOf(site->szName));
            slot.nCamera = e.camera;
        }
        f->nCurrentTile = map.GetSelectedTile();
        f->nSplit = map.GetSplitCount();
    }
    FillSites(*f);
    m_list.push_back(std::move(f));
    return 0;
}

int CFavoriteStore::Rename(int index, std::u16string_view name) {
    if (index < 0 || index >= GetCount()) return 0;
    const int other = FindByName(name.substr(0, 31));
    if (other >= 0 && other != index) return 1;  // two favourites would share one file
    CopyName(m_list[index]->szName, name);
    return 0;
}

void CFavoriteStore::DeleteLayoutFile(std::u16string_view name) {
    const std::string file = FavoriteFileName(name);
    if (file.empty()) return;
    std::error_code ec;
    fs::remove(FolderPath() + "/" + file, ec);
}

void CFavoriteStore::Remove(int index) {
    if (index < 0 || index >= GetCount()) return;
    DeleteLayoutFile(NameOf(m_list[index]->szName));
    m_list.erase(m_list.begin() + index);
}

int CFavoriteStore::SplitCommandOf(int split) {
    switch (split) {
    case 1: return 2120;
    case 4: return 2121;
    case 9: return 2122;
    case 16: return 2123;
    case 25: return 2124;
    case 36: return 2125;
    case 64: return 2126;
    case 6: return 2127;
    case 8: return 2128;
    case 10: return 2129;
    default: return 2123;
    }
}

void CFavoriteStore::ConnectFavoriteSites(const FAVORITE_INFO& f) {
    const std::u16string busy =
        m_host.Text(u"PASSWORD", u"ID_AUTO_CONNECTING", u"Auto Connecting .........................");
    int queued = 0;
    for (int i = 0; i < f.bySiteCount && i < kSlots; ++i) {
        const int site = m_sites.FindSiteByName(std::u16string(NameOf(f.Site[i].szSiteName)));
        if (site < 0 || m_sites.GetConnectState(site) == 3) continue;
        bool credentials = false;
        {
            std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
            SITE_INFO* s = m_sites.GetSiteInfo(site);
            if (!s) continue;
            if (s->szUserID[0] && s->szPassword[0]) {
                std::memcpy(s->LoginUserID, s->szUserID, sizeof(s->LoginUserID));
                std::memcpy(s->LoginPassword, s->szPassword, sizeof(s->LoginPassword));
                credentials = true;
            }
        }
        if (credentials) {
            m_host.AddConnectJob(site, 1);
            ++queued;
        } else {
            m_sites.SetConnectState(site, 0);
        }
    }
    if (queued > 0) {
        m_host.ShowBusyPopup(busy);
        m_host.SetAutoConnectRunning(1);
    }
}

void CFavoriteStore::CallUp(int index) {
    if (index < 0 || index >= GetCount()) return;
    FAVORITE_INFO& f = *m_list[index];
    // Sites renamed since: found again by address and port.
    for (int i = 0; i < f.bySiteCount && i < kSlots; ++i) {
        FAVORITE_SITE& entry = f.Site[i];
        const std::u16string old(NameOf(entry.szSiteName));
        if (m_groups.FindConnectEntry(old)) continue;
        char16_t renamed[32] = {};
        if (!m_groups.FindSiteByAddress(renamed, std::string_view(entry.szAddress, strnlen(entry.szAddress, 64)),
                                        std::string_view(entry.szPort, strnlen(entry.szPort, 6))))
            continue;
        const std::u16string now(renamed);
        CopyName(entry.szSiteName, now);
        for (GROUP_CHANNEL& slot : f.Channel)
            if (NameOf(slot.szSite) == old) CopyName(slot.szSite, now);
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_sites.GetTableLock());
        auto& layouts = m_sites.GetGroupList();
        auto it = std::find_if(layouts.begin(), layouts.end(),
                               [](const GROUP_INFO& g) { return NameOf(g.szName) == u"split_16"; });
        if (it == layouts.end()) {
            layouts.push_back(GROUP_INFO{});
            it = layouts.end() - 1;
            CopyName(it->szName, u"split_16");
        }
        std::memcpy(it->Channel, f.Channel, sizeof(it->Channel));
        it->byMappedCount = std::min<uint8_t>(f.byMappedCount, kSlots);
        for (int i = 0; i < it->byMappedCount; ++i) it->Channel[i].nTile = ValidTile(it->Channel[i].nTile);
    }
    CTileMap& map = m_sites.GetTileMap();
    map.SetDisplayEnabled(0);
    map.LoadSplitLayout(16);
    ConnectFavoriteSites(f);
    const int command = SplitCommandOf(f.nSplit);
    if (command != m_host.GetSplitCommand()) m_host.SetSplitCommand(command, 1, 1);
    m_host.RequestLiveVideoAll();
    if (f.nCurrentTile >= 0) {
        const int state = map.GetTileState(f.nCurrentTile);
        m_host.SelectTile(state == TILE_STATE_EMPTY || state == TILE_STATE_COVERT ? -1 : f.nCurrentTile, 0, 0);
    }
    map.SetDisplayEnabled(1);
    m_host.RepaintDisplay();
}

}  // namespace orvik
