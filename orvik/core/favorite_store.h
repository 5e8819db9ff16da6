#pragma once
// The favourites: saved live layouts under a name (which camera of which
// site in which tile, the split and the selected tile, and the address and
// port of every site used). Each is one 13,644-byte file in "FavoriteDir"
// below the working folder; the older 9,516-byte files and "favorites.ini"
// are read and converted. Calling one up lays it on the tiles, connects its
// sites and asks for live video. Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/user_file.h"

#include "orvik/core/site_records.h"

namespace orvik {

class CSiteInfo;
class CGroupListStore;
class IFavoriteHost;

// One site a favourite uses (140 bytes in the file).
struct FAVORITE_SITE {
    char16_t szSiteName[32];
    char szAddress[64];  // ANSI
    char szPort[6];
    uint16_t wOld;  // kept from the older layout
    uint32_t dwOld;
};

// One favourite; its file holds exactly these bytes, little-endian.
struct FAVORITE_INFO {
    char16_t szName[32];
    uint8_t byMappedCount;  // valid tile slots, 0..64
    uint8_t bySiteCount;    // valid site entries, 0..64
    uint16_t wZero;
    int32_t nCurrentTile;  // -1 = none
    int32_t nSplit;
    FAVORITE_SITE Site[64];
    GROUP_CHANNEL Channel[64];
};

constexpr size_t kFavoriteFileSize = 13644;
constexpr size_t kOldFavoriteFileSize = 9516;

// The file bytes of a record and back (field by field at the file's
// offsets); Decode takes either layout, false for any other size.
std::array<uint8_t, kFavoriteFileSize> EncodeFavorite(const FAVORITE_INFO& info);
bool DecodeFavorite(const uint8_t* bytes, size_t size, FAVORITE_INFO* out);

// The file name of a favourite: the name with '/', '\', '%' and control
// characters percent-encoded, and "." and ".." encoded whole, so that every
// file stays inside its folder.
std::string FavoriteFileName(std::u16string_view name);

class CFavoriteStore {
public:
    static constexpr char kFolder[] = "FavoriteDir";
    static constexpr char kOldFile[] = "favorites.ini";
    static constexpr int kMaxFavorites = 1000;

    CFavoriteStore(CSiteInfo& sites, CGroupListStore& groups, IFavoriteHost& host)
        : m_sites(sites), m_groups(groups), m_host(host) {}
    // Saves, then frees.
    ~CFavoriteStore();
    CFavoriteStore(const CFavoriteStore&) = delete;
    CFavoriteStore& operator=(const CFavoriteStore&) = delete;

    // favorites.ini converted (and deleted) when it holds favourites, else
    // the folder's files in name order. FALSE when the folder cannot be read.
    int Load();
    // Writes every favourite's file; one that cannot be written is skipped
    // and the others are still written. False, `error` naming the first
    // file that could not be written, when any failed. A file of the
    // folder that is no favourite's layout is kept aside as damaged.
    bool Save(win::UserFileError* error = nullptr);
    int GetCount() const { return static_cast<int>(m_list.size()); }
    // A stored name fills up to all 32 characters of its field; `out` takes
    // it with a terminator, so it holds at least kNameBufferChars.
    static constexpr size_t kNameBufferChars = 33;
    int GetName(int index, char16_t* out, size_t capacity) const;
    const FAVORITE_INFO* Get(int index) const;
    // 0 added (from the current tile map), 1 the name exists, 2 the list is full.
    int Add(std::u16string_view name);
    // The new name, cut to 31 characters. Returns 0, or 1 (nothing changed)
    // when another favourite has that name.
    int Rename(int index, std::u16string_view name);
    void Remove(int index);
    void DeleteLayoutFile(std::u16string_view name);
    void CallUp(int index);
    void ConnectFavoriteSites(const FAVORITE_INFO& info);
    void RemoveAll() { m_list.clear(); }

    // Split command of a split count (2123 for one not in the table).
    static int SplitCommandOf(int split);

    // The frame's auto-connect word, kept beside the list.
    int m_nAutoConnect = 0;

private:
    std::string FolderPath() const;
    bool ReadOldIni();
    void FillSites(FAVORITE_INFO& info);
    int FindByName(std::u16string_view name) const;

    CSiteInfo& m_sites;
    CGroupListStore& m_groups;
    IFavoriteHost& m_host;
    std::vector<std::unique_ptr<FAVORITE_INFO>> m_list;
};

}  // namespace orvik
