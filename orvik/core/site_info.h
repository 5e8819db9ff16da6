#pragma once
// The one store of the client's recorder sites and its own settings: the
// site list of connect.ini, the saved tile layouts, the table of up to 300
// sites plus the backup pseudo-site with their run-time state, the settings
// of config.ini, the tile map of the display, the current site and the audio
// selections.
//
// Many threads read and write the store. Every accessor holds the table lock
// (recursive, shared with the tile map) for its whole run; pointers handed
// out by GetSiteInfo / GetStatusBlock stay valid for the life of the store
// (the table is never moved), and callers that read several fields together
// hold GetTableLock() themselves.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "orvik/core/client_password.h"
#include "orvik/core/site_records.h"
#include "orvik/core/tile_map.h"
#include "platform/win/user_file.h"
#include "platform/win/win_types.h"

namespace orvik {

// What the store hands to its owner.
struct SiteStoreHooks {
    std::function<void(const std::u16string&)> clientLog;  // connect and disconnect lines
    std::function<bool(int site)> canSearchSite;           // the user may search the site
    std::function<void(int outputIndex, int state)> outputTileState;
};

class CSiteInfo : public ITileMapHost {
public:
    static constexpr char kConfigFile[] = "config.ini";
    static constexpr char kConnectFile[] = "connect.ini";
    static constexpr char kLinuxMarker[] = "linux.dat";

    CSiteInfo();
    // Saves everything when Load has run (SaveAll).
    ~CSiteInfo() override;
    CSiteInfo(const CSiteInfo&) = delete;
    CSiteInfo& operator=(const CSiteInfo&) = delete;

    void SetHooks(SiteStoreHooks hooks);
    std::recursive_mutex& GetTableLock() { return m_tableLock; }
    CTileMap& GetTileMap() { return m_tileMap; }

    // ---- persistence ----
    // Reads connect.ini and config.ini of the working folder.
    void Load();
    // Rebuilds the site table from the site list, keeping the state of
    // every site whose name, address and port did not change.
    void MergeSiteList();
    int IsSameSiteEntry(const std::u16string& name, const char* address, const char* port, uint32_t systemType) const;
    void ReadConfigIni();
    // The settings in one write of config.ini. A config.ini that was
    // damaged when read is written only once a setting differs from what
    // was read (its bytes were kept aside first).
    bool WriteConfigIni(win::UserFileError* error = nullptr);
    void ReadConnectIni();
    // The site list and layouts, written whole; never over a connect.ini
    // that was damaged when read (SaveSiteListChanges is the user's save).
    bool WriteConnectIni(win::UserFileError* error = nullptr);
    // The user's own change of the site list: written over a damaged
    // connect.ini too, once its bytes are kept aside.
    bool SaveSiteListChanges(win::UserFileError* error = nullptr);
    // Whether connect.ini could not be taken as it stood at the last read.
    bool IsConnectDamaged() const;
    // Declares the connect.ini just read damaged (a file that depends on it
    // names sites it lacks): its bytes are kept aside, it is not written back.
    void MarkConnectDamaged(const std::string& why);
    void FreeLists();
    // Empties the connection list only; the tile layouts stay.
    void FreeConnectList();
    // The ten empty tile layouts, when there are no layouts yet.
    void EnsureDefaultLayouts();
    // Live layout back in place, then config.ini, the live layout and
    // connect.ini written.
    void SaveAll();
    int HasLinuxDat() const { return m_bLinuxDat; }

    // The site list and the layouts (hold the table lock while using them).
    std::vector<CONNECT_ENTRY>& GetConnectList() { return m_connectList; }
    std::vector<GROUP_INFO>& GetGroupList() { return m_groupList; }

    // ---- backup pseudo-site ----
    void SetBackupInfo(const std::u16string& name, uint16_t cameraCount, uint32_t ipChannelMask, int kind);
    void AttachBackupSite(int detach);
    int GetBackupSiteIndex() const;

    // ---- settings ----
    int GetSplit() const { return m_tileMap.GetSplitCount(); }
    void SetSplit(int split) { m_tileMap.NormalizeSplit(split); }
    int GetAutoSwitchTime() const;
    void SetAutoSwitchTime(int seconds);  // 5 to 20, else 5
    int GetLanguage() const;              // configured language id, 0 = not chosen
    void SetLanguage(int langId);
    int GetResolution() const;
    void SetResolution(int resolution);
    // 1 when the candidate is the client password.
    int CheckClientPassword(std::u16string_view candidate) const;
    void SetClientPassword(std::u16string_view password);
    // A new client password, stored in config.ini at once; when the write
    // fails (false, `error` naming the file) the old password stays in
    // force and stored.
    bool ChangeClientPassword(std::u16string_view password, win::UserFileError* error = nullptr);
    ClientPasswordRecord::Kind GetClientPasswordKind() const;

    // ---- site records ----
    SITE_INFO* GetSiteInfo(int site);
    SITE_STATUS_BLOCK* GetStatusBlock(int site);
    int GetConnectState(int site) const;
    void SetConnectState(int site, int state);
    int GetReadyFlag(int site) const;
    void SetReadyFlag(int site, int value);
    int GetLoginStage(int site) const;
    void SetLoginStage(int site, int stage);
    int GetUserLevel(int site) const override;
    void SetUserLevel(int site, int level);
    int GetSelectedSiteUserLevel() const;
    void SetLiveRequested(int site, int flag);
    int IsLiveRequested(int site) const;
    uintptr_t GetConnectHandle(int site) const;
    void SetConnectHandle(uintptr_t handle, int site);
    int FindSiteByHandle(uintptr_t handle) const;
    int FindSiteByName(const std::u16string& name) const override;
    int GetProtocol(int site) const;
    static int IsSameProtocol(uint32_t typeA, uint32_t typeB);
    int GetModelIndex(int site) const;
    int GetChannelCount(int site) const override;
    int GetCameraCount(int site) const;
    uint32_t GetViewableCameraMask(int site, int camerasOnly) const;
    int IsCameraViewable(int site, int camera, int ignoreCovert) const;
    void SetInputState(int site, int index, uint8_t value);
    int GetInputState(int site, int index) const;
    void SetOutputState(int site, int index, uint8_t value);
    int GetOutputState(int site, int index) const;
    void SetAudioPort(int site, int port);
    void SetServerTimeZone(int site, const SERVER_TIME_ZONE& zone);
    int GetServerTimeZone(int site, win::TIME_ZONE_INFORMATION* out) const;
    void ResetSiteRuntime(int site);

    // ---- current site and audio selections ----
    void SetCurrentSite(int site);
    int GetCurrentSite() const override;
    int SetAudioState(int site, int camera, int protocol, int which);
    void ClearAudioState(int which);
    void GetAudioState(int32_t out[5]) const;
    int SetPlaybackAudio(int site, int camera, int protocol);
    void ClearPlaybackAudio();
    void GetPlaybackAudio(int32_t out[4]) const;

    // ---- words of the owner ----
    void SetLastLogonTick(uint32_t tick);
    uint32_t GetLastLogonTick() const;
    void SetTreeUpdateGuard(int value);
    int GetTreeUpdateGuard() const;

    // ---- the tile map's side ----
    int GetSiteCount() const override;
    bool GetCameraFacts(int site, int camera, TileCameraFacts* out) const override;
    bool GetSiteModel(int site, uint32_t* modelIndex, uint32_t* deviceFlags) const override;
    // From the site's string table, under the table lock (its writers take it too).
    std::vector<std::u16string> GetLiveTextLines(int site, int camera, int maxLines) const override;
    uint32_t GetMappedCameraMask(int site) const override;
    void SetMappedCameraMask(int site, uint32_t mask) override;
    bool CanSearchSite(int site) const override;
    bool ReadLayout(const std::u16string& name, std::vector<TileLayoutSlot>* slots) const override;
    void WriteLayout(const std::u16string& name, const std::vector<TileLayoutSlot>& slots) override;
    void SaveSiteList() override;
    void OnOutputTileState(int outputIndex, int state) override;

private:
    using Guard = std::lock_guard<std::recursive_mutex>;

    static bool InTable(int site) { return site >= 0 && site < SITE_SLOTS; }
    bool InCount(int site) const { return site >= 0 && site < m_nSiteCount && site < SITE_SLOTS; }
    void ClearSlot(int site);
    void Log(const char* format, const char* address);

    mutable std::recursive_mutex m_tableLock;
    SiteStoreHooks m_hooks;

    std::vector<CONNECT_ENTRY> m_connectList;
    std::vector<GROUP_INFO> m_groupList;
    ClientPasswordRecord m_clientPassword;

    int m_nSiteCount = 0;
    std::unique_ptr<SITE_INFO[]> m_sites;
    std::unique_ptr<SITE_STATUS_BLOCK[]> m_status;

    int m_nAutoSwitchTime = 5;
    int m_nLanguage = 0;
    int m_nResolution = 1;

    int m_nCurrentSite = -1;
    int32_t m_audio[5] = {0, 0, -1, -1, 0};   // listen, talk, site, camera, protocol
    int32_t m_playAudio[4] = {0, -1, -1, 0};  // flag, site, camera, protocol

    int m_nSavedCurrentSite = -1;
    int m_nBackupSite = -1;
    char16_t m_szBackupName[32] = {};
    uint16_t m_wBackupCameras = 0;
    uint32_t m_dwBackupIpMask = 0;
    int m_nBackupKind = 0;

    int m_bLinuxDat = 0;
    uint32_t m_dwLastLogonTick = 0;
    int m_nTreeUpdateGuard = 0;
    bool m_bLoaded = false;
    // A file that could not be taken as it stood when read: kept aside, and
    // only replaced by a change of the user's once its bytes are kept.
    enum class FileDamage { None, Kept, NotKept };
    FileDamage m_connectDamage = FileDamage::None;
    FileDamage m_configDamage = FileDamage::None;
    // The settings as config.ini held them when read.
    struct ConfigValues {
        int split = 0, resolution = 0, autoSwitch = 0, language = 0;
        bool operator==(const ConfigValues&) const = default;
    };
    ConfigValues m_configRead;
    ConfigValues CurrentConfigValues() const;
    mutable bool m_bLiveLayoutShown = false;  // the display took the live layout since Load

    CTileMap m_tileMap;  // last: it uses the lock and the tables above
};

}  // namespace orvik
