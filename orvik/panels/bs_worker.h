#pragma once
// CBSWorker: the one thread that reads a recorder store opened from a backup
// medium. It owns one store reader of each generation and answers the search
// tabs, the view and the playback engine from the one that is open: day
// tables and months for the view, event-log, ATM/POS and smart-search pages
// for the tabs, frames and audio for backup playback.
//
// Every reader call (opening and closing included) runs on this thread; the
// backup opener goes through OpenStore and CloseStore, which run there while
// the caller waits. The handlers hand their results straight to the view's
// and the tabs' worker-side calls and post a message for the GUI thread;
// what must run on the GUI thread (a tab's end of a search) is handed there.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "orvik/core/bsw_requests.h"
#include "orvik/core/search_records.h"
#include "common/media/frame_format.h"
#include "orvik/media/pipeline/playback_ports.h"
#include "platform/win/worker_thread.h"

class CDornik;
class CFennick;
class CGastrel;

namespace media {
class CH264Decoder;
}  // namespace media

namespace orvik {

class CServerControlTK;
class CTabAtmposDlgEx;
class CTabDlg;
class CTabEventDlgEx;
class IBswSmartTab;
class IPanelHost;
class IPlaybackPort;
class IViewHost;

// Store generations: which reader answers.
enum : uint32_t {
    BSW_GENERATION_FIRST = 1,   // CFennick (0 counts as 1)
    BSW_GENERATION_SECOND = 2,  // CGastrel
    BSW_GENERATION_THIRD = 3,   // CDornik
};

// The data request of a frame read, as it travels to the worker (an owned copy).
struct tagBswDataRequest {
    uint32_t dwPosition;     // time_t; read for mode 0 only
    uint32_t dwChannelMask;  // bit c = channel c
    int32_t nAllChannels;    // the reader's flag: non-zero answers -3 with the next recorded time
    int32_t nRequestMode;    // the reader's play mode; -1 on the first read
    int32_t nAudioChannel;   // -1 none
    int32_t nFrameCount;     // frames read by one message
    uint32_t dwWaitSerial;   // the synchronous request it answers, 0 for a posted one
};

struct BswPorts {
    IPanelHost* host = nullptr;             // the engine, play-out and video manager
    IViewHost* view = nullptr;              // day tables and month records
    std::function<CTabDlg*()> panel;        // the search tabs (null: none)
    std::function<win::HWND()> viewWindow;  // WM_SHOW_RESULT and WM_PLAYBACK_TIME go there
};

class CBSWorker : public win::CWorkerThread, public IBackupRequests {
public:
    static constexpr uint32_t kFrameBufferSize = 2097153;
    static constexpr uint32_t kMaxFrameLength = 2097152;
    static constexpr uint32_t kAudioBufferSize = 48001;
    static constexpr uint32_t kMaxAudioLength = 48000;
    static constexpr uint32_t kRecordBufferSize = 6001;
    static constexpr uint32_t kHitBufferSize = 4001;
    static constexpr uint32_t kPictureSize = 7589376;  // 2592 x 1952 x 3 / 2
    static constexpr win::DWORD kWaitMs = 60000;
    static constexpr win::UINT WM_BSW_RUN = 8124;  // lParam a task of RunOnWorker

    CBSWorker(CServerControlTK& owner, BswPorts ports);
    ~CBSWorker() override;

    // The maker that network start-up uses.
    static std::unique_ptr<win::CWorkerThread> Make(CServerControlTK& owner, BswPorts ports);

    // ---- the backup opener (any thread but this one; waits) ----
    // Opens path with the generation's reader (closing the one open before)
    // and answers from it from now on; the reader's OpenDB result.
    int OpenStore(uint32_t generation, const std::string& path);
    // Closes the reader of the current generation.
    void CloseStore();
    // The open reader's model type and 8-byte model name (1 when not empty).
    int GetStoreModelType();
    int GetStoreModelName(char* out, uint32_t size);
    uint32_t GetStoreGeneration() const { return m_generation.load(); }

    // ---- the playback engine (IBackupRequests) ----
    // Posts a first-frame request (mode 0, 1, 2) and waits, serving the
    // caller's messages, until its first frame or its error: 1; 0 after 60 s.
    int SendRequestAndWait(int mode, uint32_t position, uint32_t channelMask, int allChannels, int requestMode,
                           int audioChannel) override;
    // Posts a forward read of frameCount frames; 1 when posted.
    int PostRequest(uint32_t position, uint32_t channelMask, int allChannels, int requestMode, int audioChannel,
                    int frameCount) override;

    // ---- the thread ----
    win::BOOL InitInstance() override;
    int ExitInstance() override;
    void OnThreadMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

    // ---- the handlers (this thread) ----
    void OnGetTimeTable(const win::SYSTEMTIME& date);
    void OnGetMonthInfo(int year, int month);
    void OnGetEventLog(const tagBswEventRequest& request);
    void OnGetAtmPos(const tagBswAtmPosRequest& request);
    // stepMode: 0 the first step of a search, 1 the next.
    void OnSmartSearch(const tagBswSmartRequest& request, int stepMode);
    void OnGetData(uint32_t mode, const tagBswDataRequest& request);
    void OnGetAudio(int channel);
    // buffer: the 36-byte smart frame block and its payload, capacity bytes.
    void DecodeSmartFrame(const uint8_t* buffer, uint32_t capacity, int last);
    void OnFrameQueued(const media::tagFrameStamp& stamp, int flag);

    // Runs task on this thread while the caller waits (at once when called
    // here or before the thread runs).
    void RunOnWorker(const std::function<void()>& task);

private:
    template <class F>
    auto WithReader(F&& f);
    uint32_t ToReaderTime(uint32_t time) const;
    uint32_t LocalMidnight(int year, int month, int day) const;
    void PostToView(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    // A search page's search found nothing: its end on the GUI thread and,
    // when the page asks for it, the view's "no event" text.
    template <class Tab>
    void FinishWithoutRecords(Tab& tab);
    void ClearBusy(uint32_t serial);
    CTabEventDlgEx* EventTab() const;
    CTabAtmposDlgEx* AtmPosTab() const;
    IBswSmartTab* SmartTab() const;
    int PostData(win::UINT mode, const tagBswDataRequest& request);

    CServerControlTK& m_owner;
    BswPorts m_ports;

    std::unique_ptr<uint8_t[]> m_pFrame;
    std::unique_ptr<uint8_t[]> m_pAudio;
    std::unique_ptr<uint8_t[]> m_pRecords;
    std::unique_ptr<uint8_t[]> m_pHits;
    std::unique_ptr<uint8_t[]> m_pSmartFrame;  // second generation, made at its first step
    std::unique_ptr<uint8_t[]> m_pPictures[2];
    uint32_t m_nPicture = 0;
    std::unique_ptr<tagTimeTable> m_dayTable;
    tagMonthInfo m_month{};
    int32_t m_lastFrame = 0;

    std::unique_ptr<CFennick> m_pFennick;
    std::unique_ptr<CGastrel> m_pGastrel;
    std::unique_ptr<CDornik> m_pDornik;
    std::unique_ptr<media::CH264Decoder> m_pDecoder;
    std::atomic<uint32_t> m_generation{BSW_GENERATION_FIRST};

    // The synchronous request outstanding: its serial (0 none) and the
    // event its first frame or error sets.
    std::atomic<uint32_t> m_busySerial{0};
    std::atomic<uint32_t> m_nextSerial{0};
    std::atomic<win::DWORD> m_waitStart{0};
    win::HANDLE m_hAnswered = nullptr;
};

}  // namespace orvik
