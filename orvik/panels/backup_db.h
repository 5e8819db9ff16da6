#pragma once
// CBackupDB: opens a backup set for backup playback. The user picks a set in
// the backup list; its folder is opened with the first-generation reader to
// learn the store's model type, reopened with the reader of that type's
// generation, and added to the site store as a pseudo-site; then the main
// frame enters backup playback (mode 3). Leaving that mode closes the store.
//
// The readers belong to the backup search worker: every open and close
// goes to it as a synchronous request, so the readers see one thread.
// GUI thread only.
#include <cstdint>

#include <QString>

#include "platform/win/win_types.h"

namespace orvik {

class IPanelHost;

// What the opener learnt of the opened store; the site store keeps the
// name, the channel count and the model type for the pseudo-site.
struct tagBackupSiteInfo {
    int32_t nBackupSite = -1;   // index of the pseudo-site
    uint32_t dwGeneration = 0;  // 0 or 1 first (CFennick), 2 second (CGastrel), 3 third (CDornik)
    uint32_t dwChannelCount = 0;
    uint32_t dwVariantIndex = 0;
    uint32_t dwFamilyClass = 0;
    uint32_t dwModelCode = 0;  // MODEL_CODE mask of the pseudo-site
    char16_t szName[260] = {};
    uint32_t dwModelType = 0;  // as the first-generation reader reports it
};

// The per-type start values of an opened store.
struct BackupModelRow {
    uint32_t generation;
    uint32_t channels;
    uint32_t variantIndex;
    uint32_t familyClass;
};
constexpr int kBackupModelTypes = 7;
extern const BackupModelRow kBackupModelTable[kBackupModelTypes];

class CBackupDB {
public:
    enum : uint32_t { STATE_CLOSED = 0, STATE_OPEN = 2 };
    static constexpr uint32_t kRecordSize = 64;
    static constexpr int kMaxChannels = 24;

    explicit CBackupDB(IPanelHost& host);
    ~CBackupDB();

    // The backup command: the list dialog, then the opening.
    void OpenBackupSet();
    // Opens the set in `path` named `name` (the steps after the dialog);
    // false, with the no-data message shown, when it cannot be opened.
    bool OpenSet(const QString& path, const QString& name);
    // Closes the reader of the open store.
    void CloseDB();

    uint32_t GetState() const { return m_nState; }
    const char* GetPath() const { return m_szPath; }
    QString GetName() const;
    const QString& GetTitle() const { return m_strTitle; }
    const tagBackupSiteInfo& GetBackupSiteInfo() const { return m_info; }
    // Whether the open store holds ATM/POS text files: the search panel's
    // ATM/POS page serves it only then.
    bool HasTextData() const { return m_nState == STATE_OPEN && m_bTextData; }

    // The channel count a multi-part record gives the store: the u32 at 52
    // (big-endian when "BIG" stands at 4) when the part code at 24 is four
    // digits and the count is 1..24; else 0.
    static uint32_t ChannelOverride(const uint8_t (&record)[kRecordSize]);
    // Steps 9 and 10 of the opening: the values by model type and then by
    // the model name (8 bytes, or null when the reader gave none).
    static bool ApplyModelType(uint32_t modelType, tagBackupSiteInfo* info);
    static void ApplyModelName(const char* modelName, uint32_t channelOverride, tagBackupSiteInfo* info);

private:
    QString Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) const;
    void ShowNoData() const;
    // Opens the generation's reader on the path; false when it does not open.
    bool OpenReader(uint32_t generation, const char* path);
    // Back to the store that was open before a failed opening.
    void RestorePrevious(uint32_t state, uint32_t generation, const char (&path)[260]);

    IPanelHost& m_host;
    uint32_t m_nState = STATE_CLOSED;
    char m_szPath[260] = {};
    char16_t m_szName[260] = {};
    QString m_strTitle;
    tagBackupSiteInfo m_info;
    bool m_bTextData = false;
};

// The end-of-backup command and the frame's close: stops the engine and
// switches to search mode with the display held off around the change.
void LeaveBackupMode(IPanelHost& host);

}  // namespace orvik
