/*
 * Routes site operations to one of two protocol clients, chosen by the protocol number the store
 * keeps for the site: 0 goes to m_pTk, 1 to m_pQd, which may be absent. The store also holds the
 * connection handle passed along and the connect state: 0 is closed, 1 being closed, and 3 is what
 * rights and link supervision ask for. DisconnectSite is the common way down for a connection,
 * used by the destructor, the silence check and the live-video stop. News for the view is mostly
 * posted as window messages, so a caller on another thread does not wait for it.
 */
#include "orvik/core/net/server_control.h"

#include <cstring>
#include <ctime>

#include "common/recorder_model/recorder_model.h"
#include "imports/yarrik/common_api.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/audio_capture.h"
#include "orvik/core/net/audio_link_control.h"
#include "orvik/core/net/client_host.h"
#include "orvik/core/net/iocp_worker.h"
#include "orvik/core/net/qd_family_client.h"
#include "orvik/core/net/tk_reply_handlers.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "platform/win/clock.h"
#include "platform/win/install_settings.h"
#include "platform/win/message_target.h"
#include "platform/win/secret_store.h"
#include "platform/win/tick_math.h"

namespace orvik {

namespace {

constexpr int kProtocolTk = 0;
constexpr int kProtocolQd = 1;
constexpr int kSetupIdSecondDesign = 3595;
constexpr uint32_t kQdExportBit = 16;
constexpr win::DWORD kStopLivePollMs = 10;

// The characters a file name may not hold become underscores.
std::u16string FileNameOf(std::u16string name) {
    // The text is a copy, so the caller's name stays as it was. "Gate 1/2" becomes "Gate 1_2";
    // left in, the slash would be read as a further folder level.
    for (char16_t& c : name)
        if (std::u16string_view(u"\\/:*?\"<>").find(c) != std::u16string_view::npos) c = u'_';
    return name;
}

std::u16string Ascii(const char* text) {
    std::u16string out;
    // The cast through unsigned char keeps a byte of 0x80 or above from being sign-extended into a
    // character of 0xFF80 or higher.
    for (; *text; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return out;
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order of this list.
// m_texts must therefore stay declared before m_pTk, whose construction reads two of its strings.
CServerControl::CServerControl(CSiteInfo& store, CFrameFlags& frameFlags, std::unique_ptr<IQdFamilyClient> qd,
                               ServerControlHosts hosts, ServerControlTexts texts)
    : m_store(store),
      m_frameFlags(frameFlags),
      m_hosts(hosts),
      m_texts(std::move(texts)),
      m_pTk(std::make_unique<CServerControlTK>(store, m_texts.loginFail, m_texts.siteNameLabel)),
      m_pQd(std::move(qd)),
      m_nSilenceLimitMs(win::CurrentInstallSettings().linkSilenceLimitMs) {
    m_pTk->SetFacade(this);
    m_pTk->SetFrameFlags(&frameFlags);
    m_pTk->SetViewHost(hosts.view);
    m_pTk->SetSearchTabsHost(hosts.tabs);
    // The context bundles what the reply handlers work with and refers to the TK client itself, so
    // it can be built only once that client exists. It is registered by reference and has to live
    // as long as the reply table can still call a handler.
    m_pReplyContext.reset(new TkReplyContext{store, *m_pTk, frameFlags, *this, hosts.view, hosts.tree, hosts.display,
                                             hosts.tabs, hosts.playback});
    RegisterTkReplyHandlers(m_pTk->GetReplyTable(), *m_pReplyContext);
}

// The reply context was given its own copy of the port pointer at construction, so both places
// must change together; otherwise reply handlers would go on with the old port.
void CServerControl::SetPlaybackPort(IPlaybackPort* playback) {
    m_hosts.playback = playback;
    m_pReplyContext->playback = playback;
}

// The closing flag goes up first: it stops SuperviseLinks and keeps DisconnectSite from updating
// the tree and repainting tiles. The sites are disconnected while both clients still exist, with
// reason 0 so that no reconnect job is queued. Only then is the TK network stopped and the facade
// pointer withdrawn.
CServerControl::~CServerControl() {
    m_bClosing.store(1);
    if (CConnectionQueue* queue = m_pQueue.load()) queue->StartWorker(0);
    if (m_hosts.view) m_hosts.view->StopPanePlayback(-1);
    for (int site = 0; site < m_store.GetSiteCount() && site < MAX_SITES; ++site)
        if (m_store.GetConnectState(site) != 0) DisconnectSite(site, 0);
    m_pTk->StopNetwork();
    m_pTk->SetFacade(nullptr);
    if (m_pQd) m_pQd->SetStopFlag();
    m_pQd.reset();
    // Released by hand so that the client and its reply table go before the members, the reply
    // context among them, which its handlers were registered with.
    m_pTk.reset();
}

void CServerControl::SetConnectionQueue(CConnectionQueue* queue) {
    m_pQueue.store(queue);
    m_pTk->SetConnectionQueue(queue);
}

void CServerControl::StartNetwork() {
    TkNetworkParts parts;
    parts.makeReceiveThread = CIOCPWorker::Make;
    parts.makeBackupWorker = m_hosts.makeBackupWorker;
    // Without a sender the capture factory stays empty. The lambda keeps the bare pointer, so the
    // sender must outlive the captures made from it.
    if (IAudioSender* sender = m_hosts.audioSender)
        parts.makeAudioCapture = [sender](CServerControlTK&) { return std::make_unique<CAudioCapture>(sender); };
    // The parts have to be in place before StartNetwork runs.
    m_pTk->SetNetworkParts(std::move(parts));
    m_pTk->StartNetwork();
}

// The store keeps one pointer-wide handle per site for both families. For TK it is a connection
// number and is narrowed here; QdClient passes the value on at full width.
win::UINT CServerControl::TkConnection(int site) const {
    return static_cast<win::UINT>(m_store.GetConnectHandle(site));
}
uintptr_t CServerControl::QdClient(int site) const { return m_store.GetConnectHandle(site); }

int CServerControl::ModelIndex(int site) const {
    const int model = m_store.GetModelIndex(site);
    // An index counts as known only when the traits table answers with an entry bearing the same
    // index. Otherwise the result is -1, so the callers below look up one common entry for unknown
    // models.
    return zr_model::Traits(model).index == model ? model : -1;
}

// ---- capability tables ----

int CServerControl::GetQuorraKind(int site, int id) const {
    if (!InRange(site)) return 0;
    const int model = ModelIndex(site);
    const int kind = zr_model::Traits(model).setupKind;
    // Id 3595 changes the answer to 2 for a first-design model only. The same model with another
    // id, or another kind of model with id 3595, keeps the kind from its table entry.
    return kind == zr_model::SETUP_FIRST_DESIGN && id == kSetupIdSecondDesign ? 2 : kind;
}

int CServerControl::GetPtzPanelKind(int site) const {
    // A site out of range is looked up as model -1, so the caller gets that entry's panel kind and
    // not a fixed 0.
    const int model = InRange(site) ? ModelIndex(site) : -1;
    return zr_model::Traits(model).ptzPanelKind;
}

int CServerControl::IsModelAboveFirstGroup(int site) const {
    // Here a site out of range answers 1, unlike GetQuorraKind, which answers 0 for it.
    if (!InRange(site)) return 1;
    const int model = ModelIndex(site);
    return zr_model::Traits(model).AboveFirstGroup() ? 1 : 0;
}

int CServerControl::GetLogKind(int site) const {
    const int model = InRange(site) ? ModelIndex(site) : -1;
    return zr_model::Traits(model).logKind;
}

int CServerControl::GetChannelKind(int site) const {
    const int model = InRange(site) ? ModelIndex(site) : -1;
    return zr_model::Traits(model).channelKind;
}

int CServerControl::GetSmartSearchKind(int site) const {
    const int model = InRange(site) ? ModelIndex(site) : -1;
    const zr_model::RecorderModel& m = zr_model::Traits(model);
    // The backup screen counts as having the IP capability whatever the site's record says. The
    // record is read, under the table lock, only when the model has an IP channel mask and the
    // screen has not settled the question. A missing record means no capability.
    bool ipCapability = m_frameFlags.m_nScreenMode.load() == SCREEN_BACKUP;
    if (m.ipChannelMask && !ipCapability) {
        std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
        const SITE_INFO* info = m_store.GetSiteInfo(site);
        ipCapability = info && (info->Device.dwCapability & CAP_IP_CHANNELS);
    }
    return m.SmartSearchKindWith(m_store.GetChannelCount(site), ipCapability);
}

int CServerControl::HasUserRight(int site, int item, int camera) const {
    // Rights exist only in connect state 3; while the site is being disconnected (state 1) the
    // answer is already 0.
    if (!InRange(site) || m_store.GetConnectState(site) != 3) return 0;
    if (m_store.GetProtocol(site) == kProtocolQd) return m_pQd ? m_pQd->HasUserRight(site, item, camera) : 0;
    // Held to the end of the function, because r points into the site's record and is read in the
    // switch below.
    std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
    const SITE_INFO* info = m_store.GetSiteInfo(site);
    if (!info) return 0;
    const int level = info->nUserLevel;
    const uint8_t* r = info->byRights;
    const int model = ModelIndex(site);
    // Levels 2 and 3 have the right outright, level 4 has what its rights byte says, and other
    // levels have nothing. For item 3 with byte 2 at zero, level 2 gets 1 and level 4 gets 0.
    auto byLevel = [&](int rightByte) { return level == 2 || level == 3 ? 1 : level == 4 ? r[rightByte] : 0; };
    switch (item) {
    case 0: return camera >= 0 && camera < MAX_CAMERAS ? info->byCameraRights[camera] : 0;
    case 1: return byLevel(1);
    // Stricter than byLevel: level 2 is refused here, and level 4 depends on byte 0.
    case 2: return level == 3 ? 1 : level == 4 ? r[0] : 0;
    case 3: return byLevel(2);
    case 4: return byLevel(4);
    case 5: return byLevel(3);
    case 6: return 1;
    case 7:
    case 8: return zr_model::Traits(model).ex2555 ? 1 : 0;
    case 9:
        if (m_frameFlags.m_nScreenMode.load() == SCREEN_BACKUP) return 0;
        // Needs level 4 itself along with byte 1 and a model of the newer kind; levels 2 and 3 get
        // 0 here although they pass item 1.
        return level == 4 && r[1] && zr_model::Traits(model).newerEx2555 ? 1 : 0;
    default: return 0;
    }
}

// ---- routed operations ----

int CServerControl::Login(std::string_view user, std::string_view password, int site, int connectTimeoutSeconds) {
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: return m_pTk->Login(user, password, site, connectTimeoutSeconds);
    case kProtocolQd: return m_pQd ? m_pQd->Login(user, password, site, connectTimeoutSeconds) : 0;
    default: return 0;
    }
}

int CServerControl::GetPtzRepeatInterval(int site, int camera) {
    switch (m_store.GetProtocol(site)) {
    // TK sites have one fixed interval, whatever the camera; QD sites are asked through their
    // client.
    case kProtocolTk: return 500;
    case kProtocolQd: return m_pQd ? m_pQd->GetPtzRepeatInterval(QdClient(site), camera) : 0;
    default: return 0;
    }
}

int CServerControl::SendPtzCommand(int site, int code, uint32_t value, int32_t value2) {
    if (site < 0) return 0;
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: return m_pTk->SendPtzCommand(TkConnection(site), code, value, value2);
    case kProtocolQd: {
        char text[4] = {};
        // The QD client takes the command as text, not as a number. A code that WriteCommandCode
        // refuses ends here with 0, before anything is sent.
        if (!m_pQd || !WriteCommandCode(code, text)) return 0;
        return m_pQd->SendPtzCommand(QdClient(site), text, static_cast<int>(value), value2);
    }
    default: return 0;
    }
}

int CServerControl::SendTkLive(int site, uint32_t mask) {
    const int sent = m_pTk->RealTimeVideoRequest(TkConnection(site), mask);
    // The live flag is set only after a successful send with at least one camera. A zero mask
    // leaves the flag as it was; DisconnectAll polls these flags to learn whether streams are
    // still running.
    if (sent && mask != 0) m_store.SetLiveRequested(site, 1);
    return sent;
}

int CServerControl::RequestLiveVideoMask(int site, uint32_t mask) {
    if (!InRange(site) || m_store.GetConnectState(site) == 0) return 0;
    const ExtraLiveRequest extra = m_store.GetTileMap().GetExtraLiveRequest();
    // The extra request is merged into every mask for its site, so a change of tiles does not drop
    // its cameras. Mask 0x3 with an extra mask of 0x8 is sent as 0xB.
    if (extra.active && extra.site == site) mask |= extra.cameraMask;
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: return SendTkLive(site, mask);
    case kProtocolQd: return m_pQd ? m_pQd->RequestLiveVideo(QdClient(site), mask) : 0;
    default: return 0;
    }
}

int CServerControl::RequestLiveVideo(int site) {
    if (!InRange(site) || m_store.GetConnectState(site) == 0) return 0;
    CTileMap& tiles = m_store.GetTileMap();
    // Cameras shown in tiles and cameras on outputs are wanted together, and the one in playback
    // is taken out again. Tiles with cameras 0 and 2 give 0x5, an output with camera 3 makes it
    // 0xD, and playback of camera 2 leaves 0x9.
    uint32_t mask = tiles.GetChannelMask(site, 1) | tiles.GetOutputChannelMask(site);
    const PlaybackTileRecord playback = tiles.GetPlaybackTile();
    // The camera range is tested before the shift, since shifting by a negative number is
    // undefined. The extra request is added later, in RequestLiveVideoMask, and can bring the
    // playback camera back.
    if (playback.active && playback.site == site && playback.camera >= 0 && playback.camera < MAX_CAMERAS)
        mask &= ~(1u << playback.camera);
    return RequestLiveVideoMask(site, mask);
}

void CServerControl::RequestLiveVideoAll() {
    for (int site = 0; site < m_store.GetSiteCount() && site < MAX_SITES; ++site)
        if (m_store.GetConnectState(site) != 0) RequestLiveVideo(site);
}

// The 1 says that the site's protocol is known, not that a cancel went out: the TK send result is
// not looked at, and an absent QD client gives 1 too. Several request methods below answer in the
// same way.
int CServerControl::CancelExport(int site) {
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: m_pTk->SendCommand(TkConnection(site), TK_EXPORT_CANCEL); return 1;
    case kProtocolQd:
        if (m_pQd) m_pQd->StopExport(QdClient(site));
        return 1;
    default: return 0;
    }
}

int CServerControl::RequestSiteInfo(int site) {
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: return m_pTk->SendCommand(TkConnection(site), TK_SITE_INFO);
    case kProtocolQd: return m_pQd ? m_pQd->RequestSiteInfo(QdClient(site), 8, 0) : 0;
    default: return 0;
    }
}

int CServerControl::SearchByTime(int site, const win::SYSTEMTIME& date) {
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: m_pTk->SendTimeSearch327(TkConnection(site), date); return 1;
    case kProtocolQd: {
        win::SYSTEMTIME day = date;
        // A QD search covers the day from its start, so 14:35:20 is sent as 00:00:00; a TK site
        // gets the date with its time unchanged.
        day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
        const int64_t t = CCommonAPI::GetTime(day, 0);
        // A negative time marks a date that could not be converted. It is stopped here because the
        // cast would turn -1 into 4294967295 and search a far later day.
        return m_pQd && t >= 0 ? m_pQd->SearchByTime(QdClient(site), static_cast<uint32_t>(t)) : 0;
    }
    default: return 0;
    }
}

int CServerControl::RequestRecordTable(int site, const win::SYSTEMTIME& date) {
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: m_pTk->SendRecordTable321(TkConnection(site), date); return 1;
    case kProtocolQd:
        if (m_pQd) m_pQd->RequestRecordTable(QdClient(site), date);
        return 1;
    default: return 0;
    }
}

int CServerControl::RequestSetupData(int site) {
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: m_pTk->SendCommand(TkConnection(site), TK_SETUP_DATA); return 1;
    case kProtocolQd:
        if (m_pQd) m_pQd->RequestSetupData(QdClient(site));
        return 1;
    default: return 0;
    }
}

int CServerControl::StartPlayback(int site, uint32_t time, uint32_t cameraMask, int speed, int mode) {
    // Playback through this facade exists for QD sites alone and is refused while the backup
    // screen is up.
    if (m_frameFlags.m_nScreenMode.load() == SCREEN_BACKUP || m_store.GetProtocol(site) != kProtocolQd || !m_pQd)
        return 0;
    return m_pQd->StartPlayback(QdClient(site), time, cameraMask, speed, mode);
}

void CServerControl::StopPlayback() {
    if (m_pQd) m_pQd->StopPlayback();
}

void CServerControl::SetPlaybackSpeed(int speed) {
    if (m_pQd) m_pQd->SetPlaybackSpeed(speed);
}

int CServerControl::GetDuplicateCount(int site, int a, int b) {
    return m_store.GetProtocol(site) == kProtocolQd && m_pQd ? m_pQd->GetDuplicateCount(QdClient(site), a, b) : 0;
}

void CServerControl::SelectDuplicate(int site, int index) {
    if (m_store.GetProtocol(site) == kProtocolQd && m_pQd) m_pQd->SelectDuplicate(QdClient(site), index);
}

int CServerControl::RequestServerTime(int site) {
    if (!InRange(site) || !m_store.GetSiteInfo(site)) return 0;
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: {
        // The lock covers just the read of the capability word and is released before the send, so
        // the table is not held during network work. Sites that do not report CAP_TIME_REPLY are
        // not asked.
        std::unique_lock<std::recursive_mutex> g(m_store.GetTableLock());
        const bool answers = m_store.GetSiteInfo(site)->Device.dwCapability & CAP_TIME_REPLY;
        g.unlock();
        return answers ? m_pTk->RequestServerTime(TkConnection(site)) : 0;
    }
    case kProtocolQd: return m_pQd ? m_pQd->RequestServerTime(QdClient(site)) : 0;
    default: return 0;
    }
}

void CServerControl::SetWorkerState(int site, uint32_t bits, int on) {
    if (m_store.GetProtocol(site) != kProtocolQd || !m_pQd) return;
    // The export bit is mirrored in one flag for the whole facade, not per site. Bits 0x10 with on
    // set to 1 raise it; a call with bits 0x2 leaves it alone.
    if (bits & kQdExportBit) m_bExportRunning.store(on ? 1 : 0);
    m_pQd->SetWorkerState(QdClient(site), bits, on);
}

uint32_t CServerControl::GetWorkerState(int site, uint32_t* exportFlag) {
    // Written before the protocol is looked at, so the caller gets the export flag even for a site
    // whose worker state is answered with 0.
    if (exportFlag) *exportFlag = m_bExportRunning.load();
    return m_store.GetProtocol(site) == kProtocolQd && m_pQd ? m_pQd->GetWorkerState(QdClient(site)) : 0;
}

int CServerControl::StartLogSearch(int site, const win::SYSTEMTIME& localTime, uint32_t a, uint32_t b) {
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: m_pTk->SendLogSearch751(TkConnection(site), localTime, a, b); return 1;
    case kProtocolQd:
        if (m_pQd) m_pQd->StartLogSearch(QdClient(site), localTime);
        return 1;
    default: return 0;
    }
}

int CServerControl::RequestLogList(int site, const win::SYSTEMTIME& date) {
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: m_pTk->SendLogList742(TkConnection(site), date); return 1;
    case kProtocolQd:
        if (m_pQd) m_pQd->RequestLogList(QdClient(site), date);
        return 1;
    default: return 0;
    }
}

void CServerControl::GetLogFlags(int site, uint8_t out[32]) {
    // The buffer is written only through the QD client. For another site it keeps its contents, so
    // the caller must clear it beforehand; the same holds for GetRecordedDays and
    // GetRecordedMinutes.
    if (m_store.GetProtocol(site) == kProtocolQd && m_pQd) m_pQd->GetLogFlags(QdClient(site), out);
}

void CServerControl::GetLogResults(int site, std::vector<std::vector<uint8_t>>* list) {
    if (m_store.GetProtocol(site) == kProtocolQd && m_pQd) m_pQd->GetLogResults(QdClient(site), list);
}

int CServerControl::StartEventSearch(int site, uint32_t time, uint32_t a, uint32_t b) {
    if (m_store.GetProtocol(site) != kProtocolTk) return 0;
    m_pTk->SendEventSearch721(TkConnection(site), time, a, b);
    return 1;
}

int CServerControl::RequestBookmark(int site, uint32_t time, uint32_t a, uint32_t b, int flag) {
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: return m_pTk->SendBookmark773(TkConnection(site), time, a, b, flag);
    // Nothing is sent to a QD site, and the answer is still 1; RequestProtect does the same.
    case kProtocolQd: return 1;
    default: return 0;
    }
}

int CServerControl::RequestProtect(int site, uint32_t start, uint32_t end, uint32_t a, uint32_t b, int flag) {
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: return m_pTk->SendProtect785(TkConnection(site), start, end, a, b, flag);
    case kProtocolQd: return 1;
    default: return 0;
    }
}

int CServerControl::RequestExportData(int site, EXPORT_JOB& job, uint8_t flagByte) {
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: {
        // The TK request is a short-lived copy of the job's mask, times and extra bytes. The
        // extended message is chosen when the first two flag words are both 1; other combinations
        // use the plain one.
        TK_EXPORT_JOB request{job.dwCameraMask, job.dwStartTime, job.dwEndTime, {}};
        std::memcpy(request.dwExtra, job.dwExtra, sizeof request.dwExtra);
        if (job.dwFlagWords[0] == 1 && job.dwFlagWords[1] == 1)
            m_pTk->SendExport816Ex(TkConnection(site), request, flagByte);
        else m_pTk->SendExport816(TkConnection(site), request, flagByte);
        win::WipeMemory(request.dwExtra, sizeof request.dwExtra);  // the export password
        return 1;
    }
    case kProtocolQd:
        // The target path must be in the job before StartExport is given it.
        MakeAviFileNames(site, job);
        if (m_pQd) m_pQd->StartExport(QdClient(site), &job);
        return 1;
    default: return 0;
    }
}

void CServerControl::GetRecordedDays(int site, uint8_t out[32]) {
    if (m_store.GetProtocol(site) == kProtocolQd && m_pQd) m_pQd->GetRecordedDays(QdClient(site), out);
}

void CServerControl::GetRecordedMinutes(int site, uint8_t* out, int channels) {
    if (m_store.GetProtocol(site) == kProtocolQd && m_pQd) m_pQd->GetRecordedMinutes(QdClient(site), out, channels);
}

int CServerControl::SeekPlayback(int site, uint32_t time, int force) {
    return m_store.GetProtocol(site) == kProtocolQd && m_pQd ? m_pQd->SeekPlayback(QdClient(site), time, force) : 0;
}

int CServerControl::SendSoftwareUpdate(int site, const char16_t* file) {
    return m_store.GetProtocol(site) == kProtocolQd && m_pQd ? m_pQd->SendSoftwareUpdate(QdClient(site), file) : 0;
}

void CServerControl::SetUpdateFilePath(const char16_t* path) {
    if (m_pQd) m_pQd->SetUpdateInfoPath(path);
}

int CServerControl::SendSiteCommand(int site, int code) {
    return m_store.GetProtocol(site) == kProtocolTk ? m_pTk->SendCommand(TkConnection(site), code) : 0;
}

int CServerControl::SendAtmPos851(int site, uint16_t a, uint32_t b, const uint8_t query[TK_ATMPOS_QUERY_SIZE],
                                  const uint8_t extra[TK_ATMPOS_EXTRA_SIZE]) {
    return m_store.GetProtocol(site) == kProtocolTk ? m_pTk->SendAtmPos851(TkConnection(site), a, b, query, extra) : 0;
}

int CServerControl::SendIpCamVerify(int site, const uint8_t* block, int length) {
    return m_store.GetProtocol(site) == kProtocolTk ? m_pTk->SendIpCamVerify(TkConnection(site), block, length) : 0;
}

int CServerControl::SetRelayOutput(int site, int output, int on) {
    // The limit comes from the TK form, which sends the output as one bit of a 32-bit word: output
    // 3 becomes 8, and a shift by 32 or more would be undefined. The QD client gets the plain
    // number.
    if (output < 0 || output > 31) return 0;
    switch (m_store.GetProtocol(site)) {
    case kProtocolTk: return m_pTk->SendCommandValue(TkConnection(site), on ? TK_RELAY_ON : TK_RELAY_OFF, 1u << output);
    case kProtocolQd:
        if (m_pQd) m_pQd->SetAlarm(QdClient(site), output, on);
        return 1;
    default: return 0;
    }
}

int CServerControl::GetExportFormat(int site, int* out) {
    if (m_store.GetProtocol(site) == kProtocolTk) return m_pTk->GetExportFormat(site, out);
    // Whatever is not a TK site gets format 2 and success, without a question to the recorder.
    if (out) *out = 2;
    return 1;
}

int CServerControl::GetQdParserType(int site) {
    return m_store.GetProtocol(site) == kProtocolQd && m_pQd ? m_pQd->GetParserType(QdClient(site)) : 0;
}

int CServerControl::UploadQdSetup(int site) {
    return m_store.GetProtocol(site) == kProtocolQd && m_pQd ? m_pQd->UploadSetupData(QdClient(site)) : 0;
}

int CServerControl::GetQdSetupBlock(int site, void* out) {
    return m_store.GetProtocol(site) == kProtocolQd && m_pQd ? m_pQd->GetSetupBlock(QdClient(site), out) : 0;
}

int CServerControl::PutQdSetupBlock(int site, const void* in) {
    return m_store.GetProtocol(site) == kProtocolQd && m_pQd ? m_pQd->PutSetupBlock(QdClient(site), in) : 0;
}

// ---- audio ----

void CServerControl::SetAudioListen(int on) {
    int32_t audio[5];
    m_store.GetAudioState(audio);  // listen, talk, site, camera, family
    // Acts only on a change: switching on while listening, or off while not listening, does
    // nothing.
    if (on && !audio[0]) {
        const int site = m_store.GetTileMap().GetSelectedSite();
        const int camera = m_store.GetTileMap().GetSelectedCamera();
        const int family = m_store.GetProtocol(site);
        // The store is claimed before the device or link is started, and a refusal ends here with
        // an event. If the start then fails, the claim must be given back, or the next attempt
        // would find listening already on. Kind 1 stands for listening and 2 for talking; 0 is
        // passed where the TK audio link fails.
        if (!m_store.SetAudioState(site, camera, family, 1)) {
            PostViewMessage(WM_SERVER_EVENT, SERVER_EVENT_LISTEN_FAILED, 0);
            return;
        }
        if (family == kProtocolTk) {
            // A missing audio host is treated like a link that did not start.
            if (!m_hosts.audio || m_hosts.audio->StartListen(site, camera) != 1) {
                PostViewMessage(WM_SERVER_EVENT, SERVER_EVENT_AUDIO_LINK_FAILED, 0);
                m_store.ClearAudioState(0);
            }
        } else if (family == kProtocolQd) {
            if (!m_pQd || !m_pQd->SetAudioListen(QdClient(site), camera, 1)) {
                PostViewMessage(WM_SERVER_EVENT, SERVER_EVENT_LISTEN_FAILED, 0);
                m_store.ClearAudioState(1);
            }
        }
        return;
    }
    if (!on && audio[0]) {
        // Stopping goes by the family, site and camera stored at the start. The selected tile may
        // have changed since, and the stop must reach the site that is sending.
        if (audio[4] == kProtocolTk) {
            if (!m_hosts.audio || m_hosts.audio->StopListen() != 1) {
                PostViewMessage(WM_SERVER_EVENT, SERVER_EVENT_AUDIO_LINK_FAILED, 0);
                m_store.ClearAudioState(0);
            }
        } else if (audio[4] == kProtocolQd && m_pQd) {
            m_pQd->SetAudioListen(QdClient(audio[2]), audio[3], 0);
        }
        m_store.ClearAudioState(1);
    }
}

void CServerControl::SetAudioTalk(int on) {
    int32_t audio[5];
    m_store.GetAudioState(audio);
    if (on && !audio[1]) {
        const int site = m_store.GetTileMap().GetSelectedSite();
        const int camera = m_store.GetTileMap().GetSelectedCamera();
        const int family = m_store.GetProtocol(site);
        if (!m_store.SetAudioState(site, camera, family, 2)) {
            PostViewMessage(WM_SERVER_EVENT, SERVER_EVENT_TALK_FAILED, 0);
            return;
        }
        if (family == kProtocolTk) {
            // Three outcomes: 1 is success, 0 means that talking alone failed and clears kind 2,
            // and other values, including the -1 for a missing host, are handled as a failed audio
            // link.
            const int started = m_hosts.audio ? m_hosts.audio->StartTalk(site, camera) : -1;
            if (started == 0) {
                PostViewMessage(WM_SERVER_EVENT, SERVER_EVENT_TALK_FAILED, 0);
                m_store.ClearAudioState(2);
            } else if (started != 1) {
                PostViewMessage(WM_SERVER_EVENT, SERVER_EVENT_AUDIO_LINK_FAILED, 0);
                m_store.ClearAudioState(0);
            }
        } else if (family == kProtocolQd) {
            if (!m_pQd || !m_pQd->StartTalk(QdClient(site))) {
                PostViewMessage(WM_SERVER_EVENT, SERVER_EVENT_TALK_FAILED, 0);
                m_store.ClearAudioState(2);
            }
        }
        return;
    }
    if (!on && audio[1]) {
        if (audio[4] == kProtocolTk) {
            if (!m_hosts.audio || m_hosts.audio->StopTalk() != 1) {
                PostViewMessage(WM_SERVER_EVENT, SERVER_EVENT_AUDIO_LINK_FAILED, 0);
                m_store.ClearAudioState(0);
            }
        } else if (audio[4] == kProtocolQd && m_pQd) {
            // As with listening, the stored site is used and not the current selection.
            m_pQd->StopTalk(QdClient(audio[2]));
        }
        m_store.ClearAudioState(2);
    }
}

void CServerControl::SetPlaybackAudio(int on) {
    int32_t play[4];
    // The order differs from the audio state: here the site is at index 1 and the family at 3,
    // while SetAudioListen finds them at 2 and 4.
    m_store.GetPlaybackAudio(play);  // flag, site, camera, family
    if (on) {
        const int site = m_store.GetTileMap().GetSelectedSite();
        const int camera = m_store.GetTileMap().GetSelectedCamera();
        const int family = m_store.GetProtocol(site);
        // A refusal by the store ends quietly; unlike listening and talking, no event is posted.
        if (!m_store.SetPlaybackAudio(site, camera, family)) return;
        if (family == kProtocolQd && m_pQd) m_pQd->SetPlaybackAudio(QdClient(site), camera, 1);
        return;
    }
    // Returns before the player reset when no playback audio is recorded, so an unneeded
    // switch-off does not disturb the player.
    if (!play[0]) return;
    if (play[3] == kProtocolQd && m_pQd) m_pQd->SetPlaybackAudio(QdClient(play[1]), play[2], 0);
    m_store.ClearPlaybackAudio();
    if (m_hosts.audio) m_hosts.audio->ResetPlayer();
}

// ---- export file names ----

int CServerControl::MakeAviFileNames(int site, EXPORT_JOB& job) {
    // The lowest camera in the mask gives the file its number: mask 0xC means index 2 and, counted
    // from one, "_CH03". An empty mask returns 0 and leaves the job unchanged.
    int camera = -1;
    for (int c = 0; c < MAX_CAMERAS; ++c)
        if (job.dwCameraMask & (1u << c)) {
            camera = c;
            break;
        }
    if (camera < 0) return 0;
    const time_t startTime = job.dwStartTime;
    win::SYSTEMTIME start{};
    if (!CCommonAPI::ConvertTimetToSystemtime(&start, &startTime)) return 0;
    std::u16string name;
    {
        // The name is copied out under the lock, so the folder and file checks below run without
        // holding the site table.
        std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
        const SITE_INFO* info = m_store.GetSiteInfo(site);
        if (!info) return 0;
        name.assign(info->szName, std::char_traits<char16_t>::length(info->szName) < 32
                                      ? std::char_traits<char16_t>::length(info->szName)
                                      : 32);
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "\\%04d%02d%02d", start.wYear, start.wMonth, start.wDay);
    const std::u16string folder = job.strExportFolder + Ascii(buffer);
    CCommonAPI::MakeDirectory(folder);
    std::snprintf(buffer, sizeof buffer, "_CH%02d_%02d%02d", camera + 1, start.wHour, start.wMinute);
    // Only the site name is cleaned; the folder needs its backslashes. Site "Gate 1/2", camera
    // index 2 and a start at 14:07 give "Gate 1_2_CH03_1407".
    const std::u16string title = FileNameOf(name) + Ascii(buffer);
    std::u16string path = folder + u"\\" + title + u".avi";
    // Looks for a free name so that an earlier export is not overwritten: with "x.avi" and "x
    // (2).avi" present, the result is "x (3).avi". The bound ends the search at " (100)".
    for (int n = 2; n <= 100 && CCommonAPI::IsFile(path.c_str(), nullptr); ++n) {
        std::snprintf(buffer, sizeof buffer, " (%d)", n);
        path = folder + u"\\" + title + Ascii(buffer) + u".avi";
    }
    job.strTargetPath = path;
    return 1;
}

// ---- notifications ----

win::BOOL CServerControl::PostViewMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    // The handle is loaded once, so the test and the post see the same window. With no view set,
    // the message is dropped and FALSE returned.
    const win::HWND view = m_frameFlags.m_hView.load();
    return view ? win::PostMessage(view, message, wParam, lParam) : FALSE;
}

void CServerControl::PostSiteEvent(int site, uint32_t code) { PostViewMessage(WM_SERVER_EVENT, code, site); }

void CServerControl::PostDisconnectSite(int site, int reason) {
    PostViewMessage(WM_DISCONNECT_SITE, static_cast<win::WPARAM>(site), reason);
}

// The view answers these by copying the QD worker's log results: a TK
// site's listed records would be replaced by an empty list.
void CServerControl::PostLogSearchEvent(int site, int start) {
    if (m_store.GetProtocol(site) != kProtocolQd) return;
    PostSiteEvent(site, start ? SERVER_EVENT_LOG_SEARCH_START : SERVER_EVENT_LOG_SEARCH_END);
}

// ---- disconnecting ----

int CServerControl::DisconnectSite(int site, int reason) {
    // The result is 0 only when the user refuses to give up a running export; a bad site number
    // and a site already down both count as done.
    if (!InRange(site)) return 1;
    const int family = m_store.GetProtocol(site);
    const int state = m_store.GetConnectState(site);
    if (state == 0) {
        // A site in state 0 can still hold a handle. It is taken out of the store before the
        // close, so that a later call does not find it and close it again.
        const uintptr_t handle = m_store.GetConnectHandle(site);
        m_store.SetConnectHandle(0, site);
        if (handle && family == kProtocolTk) m_pTk->CloseConnection(static_cast<win::UINT>(handle));
        if (handle && family == kProtocolQd && m_pQd) m_pQd->Logout(handle);
        return 1;
    }
    if (state == 1) return 1;  // already being disconnected
    // Marked before the question below, because the message box can stay open for long: a second
    // call for the site meanwhile sees state 1 and returns.
    m_store.SetConnectState(site, 1);

    // A running export of the site is the user's to keep; asked before the
    // lock, so a worker caller waits holding nothing.
    if (m_hosts.view && m_hosts.view->GetExportJobState(site) == 2) {
        const int answer = m_hosts.view->MessageBox(m_texts.exportInProgress, m_texts.exportWarningCaption,
                                                    box::OKCANCEL | box::ICONQUESTION);
        if (answer == box::IDCANCEL) {
            // The connection has not been touched yet, so restoring state 3 is enough to undo the
            // attempt.
            m_store.SetConnectState(site, 3);
            return 0;
        }
        // Sent before the close, as the cancel needs the site's connection handle.
        CancelExport(site);
    }

    CTileMap& tiles = m_store.GetTileMap();
    {
        // This mutex is not recursive, so nothing called in this block may lead back here for
        // another connected site. The connection is closed first, then the state drops to 0 and
        // the runtime data is reset. The view, tree and display are called after the lock is
        // released.
        std::lock_guard<std::mutex> g(m_disconnectLock);
        const ExtraLiveRequest extra = tiles.GetExtraLiveRequest();
        // A request left behind would be merged into the site's live mask after a reconnect.
        if (extra.active && extra.site == site) tiles.ClearExtraLiveRequest();
        const uintptr_t handle = m_store.GetConnectHandle(site);
        if (family == kProtocolTk) m_pTk->CloseConnection(static_cast<win::UINT>(handle));
        if (family == kProtocolQd && m_pQd && handle) m_pQd->Logout(handle);
        m_store.SetConnectState(site, 0);
        m_store.ResetSiteRuntime(site);
        int32_t audio[5];
        m_store.GetAudioState(audio);
        // Sound belonging to another site goes on. Both stops can be called without looking
        // further, since each does nothing when its own direction is off.
        if ((audio[0] || audio[1]) && audio[2] == site) {
            SetAudioListen(0);
            SetAudioTalk(0);
        }
    }

    const int mode = m_frameFlags.m_nScreenMode.load();
    const bool current = m_store.GetCurrentSite() == site;
    const bool closing = m_bClosing.load() != 0;
    if (m_hosts.view) {
        m_hosts.view->DropExportJobs(site);
        if (current) m_hosts.view->RefreshStatusBar();
        m_hosts.view->StopPanePlayback(site);
    }
    // These two screens work on the current site, so the view is told only when that is the site
    // that went down.
    if ((mode == SCREEN_REMOTE_SETUP || mode == SCREEN_BACKUP) && current)
        PostViewMessage(WM_SITE_DISCONNECTED, static_cast<win::WPARAM>(mode), 0);
    if (!closing && m_hosts.tree) m_hosts.tree->UpdateSiteItems(site);

    // Outside the setup screen the site's tiles are emptied, and the covert and camera-off marks
    // are dropped so they do not outlast the connection. While closing, tiles are cleared but not
    // repainted.
    if (mode != SCREEN_REMOTE_SETUP) {
        {
            std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
            if (SITE_INFO* info = m_store.GetSiteInfo(site))
                for (CAMERA_INFO& camera : info->Camera) camera.byCovert = camera.byCameraOff = 0;
        }
        for (int tile = 0; tile < TILE_COUNT; ++tile) {
            TILE_MAP_ENTRY entry{};
            if (!tiles.GetTileEntry(tile, &entry) || entry.site != site) continue;
            tiles.SetKeyFrameSeen(tile, 0);
            tiles.SetTileState(tile, 0);
            if (m_hosts.display) {
                m_hosts.display->ClearTile(tile);
                if (!closing) m_hosts.display->InvalidateChannel(tile, TRUE);
            }
        }
    }
    {
        std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
        // Zero stands for "not seen yet" and is skipped by SuperviseLinks. An old tick left here
        // could make a fresh connection look silent at once.
        if (SITE_INFO* info = m_store.GetSiteInfo(site)) info->dwLastSeen = 0;
        if (SITE_STATUS_BLOCK* status = m_store.GetStatusBlock(site)) {
            std::memset(status->byInputState, 0, sizeof status->byInputState);
            std::memset(status->byOutputState, 0, sizeof status->byOutputState);
        }
    }
    CConnectionQueue* queue = m_pQueue.load();
    // Reasons 1 and 3 ask for a reconnect. The silence check and the live-stop timeout pass 3; the
    // destructor passes 0 and so queues nothing.
    if ((reason == 1 || reason == 3) && queue) queue->AddJob(site, JOB_RECONNECT);
    return 1;
}

void CServerControl::SuperviseLinks() {
    // A limit of zero switches the supervision off.
    if (m_nSilenceLimitMs == 0 || m_bClosing.load()) return;
    const int sites = std::min(m_store.GetSiteCount(), MAX_SITES);
    for (int site = 0; site < sites; ++site) {
        if (m_store.GetProtocol(site) != kProtocolTk || m_store.GetConnectState(site) != 3) continue;
        win::DWORD lastSeen = 0;
        {
            std::lock_guard<std::recursive_mutex> g(m_store.GetTableLock());
            if (const SITE_INFO* info = m_store.GetSiteInfo(site)) lastSeen = info->dwLastSeen;
        }
        // Read after the last-seen tick, so a keep-alive stored meanwhile
        // never looks like one from the future.
        const win::DWORD now = win::ClockGetTickCount();
        // The limit itself is still allowed: with a limit of 30000 and a last sign at 5000, the
        // site stays at tick 35000 and is dropped at 35001. The table lock is already released, as
        // DisconnectSite may wait for the user's answer.
        if (lastSeen == 0 || win::TickElapsed(now, lastSeen) <= m_nSilenceLimitMs) continue;
        DisconnectSite(site, 3);
    }
}

int CServerControl::DisconnectAll() {
    CTileMap& tiles = m_store.GetTileMap();
    // Stops live video at the connected sites and waits for the streams to end. Connections stay
    // up unless the wait runs into its limit; then the sites still marked live are disconnected
    // and the result is 0. The stop flag is up for the whole of this and is lowered near the end.
    m_frameFlags.m_bStopAllLive.store(1);
    tiles.ClearExtraLiveRequest();
    if (m_hosts.view) m_hosts.view->StopPanePlayback(-1);
    const int sites = std::min(m_store.GetSiteCount(), MAX_SITES);
    for (int site = 0; site < sites; ++site) {
        if (m_store.GetConnectState(site) == 0) continue;
        if (tiles.GetChannelMask(site, 1) != 0) {
            if (m_store.GetProtocol(site) == kProtocolTk) m_pTk->StopLiveVideo(TkConnection(site));
            else if (m_store.GetProtocol(site) == kProtocolQd && m_pQd) m_pQd->StopLiveVideo(QdClient(site));
        } else {
            // With no channel in a tile there is no stop to send, so the mark is cleared here;
            // otherwise the wait below would count the site as live.
            m_store.SetLiveRequested(site, 0);
        }
    }

    auto anyLive = [&] {
        for (int site = 0; site < sites; ++site)
            if (m_store.GetConnectState(site) != 0 && m_store.IsLiveRequested(site)) return true;
        return false;
    };
    // Cleared before the settle time, so activity noted from here on counts towards the first
    // quiet period.
    m_bStreamActivity.store(0);
    win::ClockSleep(kStopLiveSettleMs);
    const win::DWORD start = win::ClockGetTickCount();
    win::DWORD step = start;
    int result = 1;
    // The wait has no limit of its own; the test ends it in one of three ways: no site is marked
    // live, the time limit is reached (result 0), or a full quiet period passes without stream
    // activity (result stays 1).
    win::ClockPumpWaitFor(
        [&] {
            if (!anyLive()) return true;
            const win::DWORD now = win::ClockGetTickCount();
            if (win::TickElapsed(now, start) >= kStopLiveLimitMs) {
                result = 0;
                return true;
            }
            if (win::TickElapsed(now, step) >= kStopLiveQuietMs) {
                // The exchange reads and clears in one step, so each period is judged by its own
                // activity and none noted in between is lost.
                if (m_bStreamActivity.exchange(0) == 0) return true;  // the streams have ended
                step = now;
            }
            return false;
        },
        win::INFINITE, kStopLivePollMs);
    for (int site = 0; site < sites; ++site) {
        if (m_store.GetConnectState(site) == 0 || !m_store.IsLiveRequested(site)) continue;
        // Reason 3 also queues a reconnect, so a site cut off for not stopping in time is tried
        // again. After a quiet end only its live mark is cleared.
        if (result == 0) DisconnectSite(site, 3);
        m_store.SetLiveRequested(site, 0);
    }
    m_frameFlags.m_bStopAllLive.store(0);
    for (int tile = 0; tile < TILE_COUNT; ++tile) tiles.SetKeyFrameSeen(tile, 0);
    return result;
}

}  // namespace orvik
