/*
 * Opens a backup folder for playback and keeps what was learnt of it. OpenSet gathers everything
 * in local variables first: the folder check, the model type, the reader for its generation and
 * the model name. Every refusal happens in that phase; once a reader was asked to open,
 * RestorePrevious goes back to the former store. Only when nothing can refuse any more are the
 * pseudo-site registered, the members replaced and the mode switched. CloseDB resets just the
 * state, so the other members keep describing the last set.
 */
#include "orvik/panels/backup_db.h"

#include <algorithm>
#include <cstring>

#include "imports/yarrik/config_file_io.h"
#include "orvik/core/model_code.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "orvik/panels/b_search_info_list.h"
#include "orvik/panels/bs_worker.h"
#include "orvik/panels/panel_host.h"
#include "platform/ui/modal_service.h"
#include "platform/ui/wnd.h"
#include "platform/win/byte_order.h"
#include "platform/win/message_target.h"
#include "platform/win/text_codec.h"

namespace orvik {

namespace {

// This limit and the next are one less than the 260-element arrays filled in OpenSet, so the
// zero-initialised rest still ends the text.
constexpr size_t kPathBytes = 259;
constexpr size_t kNameUnits = 259;
constexpr size_t kSiteNameUnits = 32;

// At most `units` UTF-16 units, never half a surrogate pair.
std::u16string CutUnits(std::u16string text, size_t units) {
    if (text.size() <= units) return text;
    text.resize(units);
    // A high surrogate at the cut has lost its partner and goes too, so a limit of 32 can give 31
    // units.
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
    return text;
}

// The mode change with the display held off around it; then the tiles are
// drawn anew, so that they show the cameras of the new mode and no longer
// the pictures of the old one.
void SwitchWithDisplayHeld(IPanelHost& host, int mode) {
    CTileMap& tiles = host.GetSiteStore().GetTileMap();
    tiles.SetDisplayEnabled(0);
    host.SwitchMode(mode);
    tiles.SetDisplayEnabled(1);
    host.RepaintDisplay();
}

}  // namespace

// The model type is the index, so the order of the rows is fixed. Type 3, for example, starts as
// generation 3 with 24 channels, variant 1 and family 1.
const BackupModelRow kBackupModelTable[kBackupModelTypes] = {
    {0, 16, 0, 1}, {1, 4, 0, 0}, {2, 18, 1, 1}, {3, 24, 1, 1}, {3, 16, 1, 1}, {3, 24, 0, 0}, {3, 4, 0, 0},
};

CBackupDB::CBackupDB(IPanelHost& host) : m_host(host) {}

CBackupDB::~CBackupDB() = default;

QString CBackupDB::GetName() const {
    size_t n = 0;
    while (n < 260 && m_szName[n]) ++n;
    return QString::fromUtf16(m_szName, static_cast<qsizetype>(n));
}

QString CBackupDB::Text(const char16_t* section, const char16_t* key, const char16_t* defaultText) const {
    return QString::fromStdU16String(m_host.GetConfigFileIO().IniFileReadStringEx(section, key, defaultText));
}

void CBackupDB::ShowNoData() const { ui::AfxMessageBox(Text(u"MESSAGE", u"ID_MSG_NODATA", u"No data exists !")); }

uint32_t CBackupDB::ChannelOverride(const uint8_t (&record)[kRecordSize]) {
    if (std::all_of(record, record + kRecordSize, [](uint8_t b) { return b == 0; })) return 0;
    if (!std::all_of(record + 24, record + 28, [](uint8_t b) { return b >= '0' && b <= '9'; })) return 0;
    // The bytes 00 00 00 10 at 52 are 16 with the "BIG" mark; without it they read as 0x10000000,
    // which fails the range test and gives 0.
    const bool big = std::memcmp(record + 4, "BIG", 3) == 0;
    const uint32_t channels = win::Load32(record + 52, big);
    // The tree keeps one item per camera in a table of 24.
    return channels >= 1 && channels <= static_cast<uint32_t>(kMaxChannels) ? channels : 0;
}

bool CBackupDB::ApplyModelType(uint32_t modelType, tagBackupSiteInfo* info) {
    // Refuses before writing, so an unknown type leaves info as it was.
    if (modelType >= static_cast<uint32_t>(kBackupModelTypes)) return false;
    const BackupModelRow& row = kBackupModelTable[modelType];
    info->dwModelType = modelType;
    info->dwGeneration = row.generation;
    info->dwChannelCount = row.channels;
    info->dwVariantIndex = row.variantIndex;
    info->dwFamilyClass = row.familyClass;
    info->dwModelCode = 0;
    return true;
}

// Refines what ApplyModelType wrote and so must run after it: the generation and model type tested
// here come from there. The channel count of the table gives way to the one of the name, and for
// generations 2 and 3 a nonzero override beats both. A missing or unknown name returns early and
// keeps the table's values.
void CBackupDB::ApplyModelName(const char* modelName, uint32_t channelOverride, tagBackupSiteInfo* info) {
    info->dwModelCode = 0;
    if (!modelName) return;
    char name[CModelCode::NAME_SIZE] = {};
    std::memcpy(name, modelName, CModelCode::NAME_SIZE - 1);
    MODEL_CODE code = 0;
    if (!CModelCode::ModelCodeFromName(name, &code)) return;
    const int channels = CModelCode::GetModelChannelCount(code);
    const int variant = CModelCode::GetModelVariantIndex(code);
    const int family = CModelCode::GetModelFamilyClass(code);
    if (channels > 0) info->dwChannelCount = static_cast<uint32_t>(channels);
    if (variant > 0) info->dwVariantIndex = static_cast<uint32_t>(variant);
    if (family > 0) info->dwFamilyClass = static_cast<uint32_t>(family);
    const uint32_t generation = info->dwGeneration;
    if ((generation == 2 || generation == 3) && channelOverride != 0) info->dwChannelCount = channelOverride;
    if (generation == 2) {
        // The name's own count decides here, not the override: a 16-channel name with an override
        // of 8 gives dwChannelCount 8 but dwModelCode 0xFF00.
        switch (channels) {
        case 10: info->dwModelCode = 0x300; break;
        case 24: info->dwModelCode = 0xFF0000; break;
        case 16: info->dwModelCode = 0xFF00; break;
        default: info->dwModelCode = 0x30000; break;
        }
    } else if (generation == 3 && info->dwModelType == 3) {
        info->dwModelCode = channels == 24 ? 0xFF0000u : channels == 16 ? 0xFF00u : 0xFF000000u;
    }
}

bool CBackupDB::OpenReader(uint32_t generation, const char* path) {
    CBSWorker* worker = m_host.GetBackupWorker();
    return worker && worker->OpenStore(generation, path) != 0;
}

void CBackupDB::RestorePrevious(uint32_t state, uint32_t generation, const char (&path)[260]) {
    CBSWorker* worker = m_host.GetBackupWorker();
    if (!worker) return;
    // Nothing was open before, so whatever the failed attempt left open is closed.
    if (state == STATE_CLOSED) {
        worker->CloseStore();
        return;
    }
    // The attempt has already closed the former store; if it does not open again, the state must
    // say so.
    if (!worker->OpenStore(generation, path)) m_nState = STATE_CLOSED;
}

void CBackupDB::OpenBackupSet() {
    m_strTitle = Text(u"PLAYBACK", u"ID_PLAYBACK_BACKUP", u"Backup");
    CBSearchInfoList dialog(m_host, ui::CWnd::FromHandle(m_host.GetFrameWindow()));
    if (dialog.DoModal() != ui::IDOK) return;
    if (const win::HWND status = m_host.GetStatusPageWindow())
        win::PostMessage(status, WM_STATUS_CLEAR_TIME_CHECK, 0, 0);
    OpenSet(dialog.GetChosenPath(), dialog.GetChosenName());
}

bool CBackupDB::OpenSet(const QString& path, const QString& name) {
    char newPath[260] = {};
    const std::string ansi = win::CutAtCharBoundary(win::Utf16ToAnsi(path.toStdU16String()), kPathBytes);
    std::memcpy(newPath, ansi.data(), ansi.size());
    const std::u16string newName = CutUnits(name.toStdU16String(), kNameUnits);

    uint8_t record[kRecordSize] = {};
    // No reader has been touched yet, so this refusal needs no RestorePrevious.
    if (!CBSearchInfoList::CheckBackupFolder(path, record)) {
        ShowNoData();
        return false;
    }
    const uint32_t channelOverride = ChannelOverride(record);

    // A store open before is closed by the worker's next opening; a failed
    // opening puts it back.
    const uint32_t previousState = m_nState;
    const uint32_t previousGeneration = m_info.dwGeneration;
    char previousPath[260];
    std::memcpy(previousPath, m_szPath, sizeof previousPath);
    auto refuse = [&] {
        RestorePrevious(previousState, previousGeneration, previousPath);
        ShowNoData();
        return false;
    };
    if (!OpenReader(1, newPath)) return refuse();
    // OpenReader returned true, which it does only with a worker present.
    CBSWorker& worker = *m_host.GetBackupWorker();
    tagBackupSiteInfo info;
    const int modelType = worker.GetStoreModelType();
    if (modelType < 0 || !ApplyModelType(static_cast<uint32_t>(modelType), &info)) return refuse();
    std::memcpy(info.szName, newName.data(), newName.size() * sizeof(char16_t));
    // The table gives type 1 the variant 0; text files in the folder raise it to 1, and
    // ApplyModelName may still replace it.
    if (info.dwModelType == 1) info.dwVariantIndex = CBSearchInfoList::HasAtmPosData(path) ? 1 : 0;
    if (info.dwGeneration >= 2 && !OpenReader(info.dwGeneration, newPath)) return refuse();
    char modelName[CModelCode::NAME_SIZE] = {};
    const bool named = worker.GetStoreModelName(modelName, sizeof modelName) != 0;
    ApplyModelName(named ? modelName : nullptr, channelOverride, &info);

    CSiteInfo& store = m_host.GetSiteStore();
    if (m_host.GetMainMode() == MAIN_MODE_BACKUP) store.AttachBackupSite(1);
    store.SetBackupInfo(CutUnits(newName, kSiteNameUnits), static_cast<uint16_t>(info.dwChannelCount), 0,
                        static_cast<int>(info.dwModelType));
    // Attaching merges the site list first and appends the pseudo-site.
    store.AttachBackupSite(0);
    // Being last, the pseudo-site has index 4 when four other sites precede it.
    info.nBackupSite = store.GetSiteCount() - 1;
    // The members change together, and m_nState is set before the mode switch, so code that runs
    // during the switch finds the new set.
    m_info = info;
    m_bTextData = CBSearchInfoList::HasAtmPosData(path) != 0;
    std::memcpy(m_szPath, newPath, sizeof m_szPath);
    std::memset(m_szName, 0, sizeof m_szName);
    std::memcpy(m_szName, newName.data(), newName.size() * sizeof(char16_t));
    m_nState = STATE_OPEN;
    SwitchWithDisplayHeld(m_host, MAIN_MODE_BACKUP);
    return true;
}

void CBackupDB::CloseDB() {
    if (m_nState == STATE_CLOSED) return;
    if (CBSWorker* worker = m_host.GetBackupWorker()) worker->CloseStore();
    m_nState = STATE_CLOSED;
}

void LeaveBackupMode(IPanelHost& host) {
    host.StopEngine(FALSE);
    SwitchWithDisplayHeld(host, MAIN_MODE_SEARCH);
}

}  // namespace orvik
