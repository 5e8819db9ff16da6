#pragma once
// The one object through which the program talks to recorders, whatever
// their family. It owns the TK client and the QD client and routes each
// operation by the site's family (GetProtocol 0: TK with the site's
// connection id; 1: QD with the site's connection handle; anything else:
// nothing). It answers which features a recorder model has and which rights
// the logged-in user holds, disconnects sites, stops live video around
// screen-mode changes, switches live and two-way audio, and posts the
// recorders' notifications to the central view. Window work goes through
// the hosts of client_host.h; notifications are posted, never sent.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "orvik/core/net/connection_queue.h"
#include "orvik/core/net/export_job.h"
#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/net/tk_reply_context.h"
#include "orvik/core/site_records.h"

namespace orvik {

class CSiteInfo;
class CFrameFlags;
class IQdFamilyClient;
class IViewHost;
class ISiteTreeHost;
class IDisplayWindowHost;
class IAudioLinkControl;
class IAudioSender;
class ISearchTabsHost;
class IPlaybackPort;

// Codes of WM_SERVER_EVENT that the facade posts.
enum : uint32_t {
    SERVER_EVENT_LISTEN_FAILED = 0x400001,
    SERVER_EVENT_TALK_FAILED = 0x400002,
    SERVER_EVENT_AUDIO_LINK_FAILED = 0x400FFF,
    SERVER_EVENT_LOG_SEARCH_START = 0x800004,
    SERVER_EVENT_LOG_SEARCH_END = 0x800005,
};

// The texts the facade shows (from the language file).
struct ServerControlTexts {
    std::u16string exportWarningCaption;          // "EXPORT" / "ID_EXPORT_WARNING"
    std::u16string exportInProgress;              // "MESSAGE" / "ID_MSG_EXPORTINPROGRESS"
    std::u16string loginFail;                     // "MESSAGE" / "ID_MSG_LOGINFAIL"
    std::u16string siteNameLabel = u"Site Name";  // "MENU" / "ID_MENU_VIEW_OSD_SITE"
};

// The windows the facade reaches; any may be null.
struct ServerControlHosts {
    IViewHost* view = nullptr;
    ISiteTreeHost* tree = nullptr;
    IDisplayWindowHost* display = nullptr;
    IAudioLinkControl* audio = nullptr;
    ISearchTabsHost* tabs = nullptr;
    IPlaybackPort* playback = nullptr;
    // The link the microphone capture sends through (started with the
    // network); null: no capture.
    IAudioSender* audioSender = nullptr;
    // The backup search worker that network start-up makes (not yet
    // created); empty: none.
    std::function<std::unique_ptr<win::CWorkerThread>(CServerControlTK& owner)> makeBackupWorker{};
};

class CServerControl : public IConnectionFacade, public ITkReplyFacade {
public:
    static constexpr win::DWORD kStopLiveSettleMs = 500;
    static constexpr win::DWORD kStopLiveQuietMs = 3000;
    static constexpr win::DWORD kStopLiveLimitMs = 30000;

    // The TK client is made here; the QD client is handed over.
    CServerControl(CSiteInfo& store, CFrameFlags& frameFlags, std::unique_ptr<IQdFamilyClient> qd,
                   ServerControlHosts hosts = {}, ServerControlTexts texts = {});
    // Stops the connection worker, disconnects every site (reason 0), stops
    // the network and both clients.
    virtual ~CServerControl();
    CServerControl(const CServerControl&) = delete;
    CServerControl& operator=(const CServerControl&) = delete;

    void SetConnectionQueue(CConnectionQueue* queue);
    CConnectionQueue* GetConnectionQueue() const { return m_pQueue.load(); }
    CServerControlTK& GetTkClient() { return *m_pTk; }
    IQdFamilyClient& GetQdClient() { return *m_pQd; }
    // The receive workers' factory for StartNetwork.
    void StartNetwork();
    // The playback engine the reply handlers reach, when it is made after the
    // facade (it plays through it); set before the network starts.
    void SetPlaybackPort(IPlaybackPort* playback);

    // ---- capability tables by model index (0 for a site outside 0..299) ----
    int GetQuorraKind(int site, int id) const override;
    int GetPtzPanelKind(int site) const;
    int IsModelAboveFirstGroup(int site) const;
    int GetLogKind(int site) const override;
    int GetChannelKind(int site) const;
    int GetSmartSearchKind(int site) const override;
    // 0 unless the site's connect state is 3.
    int HasUserRight(int site, int item, int camera) const;

    // ---- routed operations ----
    int Login(std::string_view user, std::string_view password, int site, int connectTimeoutSeconds) override;
    int GetPtzRepeatInterval(int site, int camera);
    int SendPtzCommand(int site, int code, uint32_t value, int32_t value2);
    int RequestLiveVideo(int site) override;
    int RequestLiveVideoMask(int site, uint32_t mask);
    void RequestLiveVideoAll();
    int CancelExport(int site);
    int RequestSiteInfo(int site) override;
    int SearchByTime(int site, const win::SYSTEMTIME& date);
    int RequestRecordTable(int site, const win::SYSTEMTIME& date);
    int RequestSetupData(int site);
    int StartPlayback(int site, uint32_t time, uint32_t cameraMask, int speed, int mode);
    void StopPlayback();
    void SetPlaybackSpeed(int speed);
    int GetDuplicateCount(int site, int a, int b);
    void SelectDuplicate(int site, int index);
    int RequestServerTime(int site) override;
    void SetWorkerState(int site, uint32_t bits, int on);
    // The QD worker's state word; *exportFlag = the export-running flag.
    uint32_t GetWorkerState(int site, uint32_t* exportFlag);
    int StartLogSearch(int site, const win::SYSTEMTIME& localTime, uint32_t a, uint32_t b);
    int RequestLogList(int site, const win::SYSTEMTIME& date);
    void GetLogFlags(int site, uint8_t out[32]);
    void GetLogResults(int site, std::vector<std::vector<uint8_t>>* list);
    int StartEventSearch(int site, uint32_t time, uint32_t a, uint32_t b);
    int RequestBookmark(int site, uint32_t time, uint32_t a, uint32_t b, int flag);
    int RequestProtect(int site, uint32_t start, uint32_t end, uint32_t a, uint32_t b, int flag);
    int RequestExportData(int site, EXPORT_JOB& job, uint8_t flagByte);
    void GetRecordedDays(int site, uint8_t out[32]);
    void GetRecordedMinutes(int site, uint8_t* out, int channels);
    int SeekPlayback(int site, uint32_t time, int force);
    int SendSoftwareUpdate(int site, const char16_t* file);
    void SetUpdateFilePath(const char16_t* path);
    int SendSiteCommand(int site, int code) override;
    int SendAtmPos851(int site, uint16_t a, uint32_t b, const uint8_t query[TK_ATMPOS_QUERY_SIZE],
                      const uint8_t extra[TK_ATMPOS_EXTRA_SIZE]);
    int SendIpCamVerify(int site, const uint8_t* block, int length);
    int SetRelayOutput(int site, int output, int on);
    int GetExportFormat(int site, int* out);
    int GetQdParserType(int site);
    int UploadQdSetup(int site);
    int GetQdSetupBlock(int site, void* out);
    int PutQdSetupBlock(int site, const void* in);

    // ---- audio ----
    void SetAudioListen(int on);
    void SetAudioTalk(int on);
    void SetPlaybackAudio(int on);

    // ---- export file names (QD exports) ----
    // Folder "<export folder>\YYYYMMDD" (created) and title
    // "<site name>_CHnn_HHMM", made unique with " (2)" .. " (100)"; the
    // path goes into the job. 0 without a camera in the mask.
    int MakeAviFileNames(int site, EXPORT_JOB& job);

    // ---- notifications to the central view ----
    void PostSiteEvent(int site, uint32_t code) override;
    void PostDisconnectSite(int site, int reason);
    win::BOOL PostViewMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    void PostLogSearchEvent(int site, int start);

    // ---- disconnecting ----
    // 1; 0 when the user kept a running export of the site.
    int DisconnectSite(int site, int reason) override;
    // Stops all live video; 0 when a site had to be disconnected after 30 s.
    int DisconnectAll();
    // A logged-on TK site whose last keep-alive ("801"/"804") lies longer
    // ago than the installation's silence limit is disconnected as a lost
    // link (reason 3): its tiles, tree item and status page show it gone and
    // a reconnection is queued. A site that never sent one is not watched.
    void SuperviseLinks() override;

    // The site's TK connection id (0 for none or another family).
    win::UINT TkConnection(int site) const;

    // The receive side saw live data.
    void SetStreamActivity() { m_bStreamActivity.store(1); }
    int IsClosing() const { return m_bClosing.load(); }

private:
    uintptr_t QdClient(int site) const;
    static bool InRange(int site) { return site >= 0 && site < MAX_SITES; }
    int ModelIndex(int site) const;
    int SendTkLive(int site, uint32_t mask);

    CSiteInfo& m_store;
    CFrameFlags& m_frameFlags;
    ServerControlHosts m_hosts;
    ServerControlTexts m_texts;
    std::unique_ptr<CServerControlTK> m_pTk;
    std::unique_ptr<IQdFamilyClient> m_pQd;
    // What the TK client's reply handlers reach; it outlives the client.
    std::unique_ptr<TkReplyContext> m_pReplyContext;
    std::atomic<CConnectionQueue*> m_pQueue{nullptr};
    std::mutex m_disconnectLock;
    std::atomic<uint32_t> m_bExportRunning{0};
    std::atomic<uint32_t> m_bStreamActivity{0};
    std::atomic<uint32_t> m_bClosing{0};
    const uint32_t m_nSilenceLimitMs;
};

}  // namespace orvik
