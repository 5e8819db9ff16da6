#pragma once
// Recording doubles of the seams in orvik/core/net: what the code under test
// asked of the windows and of the facade, with scripted answers.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "orvik/core/net/client_host.h"
#include "orvik/core/net/connection_queue.h"
#include "testing/client_host/call_recorder.h"

namespace orvik {
class CServerControlTK;
}

namespace clienthost {

struct RecordedBox {
    std::u16string text;
    std::u16string caption;
    win::UINT type;
    bool waited;  // MessageBox (waits for the answer) or ShowMessageBox
};

// One export chunk as the view was given it.
struct RecordedExportChunk {
    uint32_t type;
    uint32_t value;
    std::vector<uint8_t> data;
    uint32_t extra;
    uint32_t headerWord;
};

// Records the boxes and the calls (as "DropExportJobs 3", ...) and keeps a
// copy of every record handed over; the export job state of every site is
// what SetExportJobState gave (default 0).
class CRecordingViewHost : public orvik::IViewHost, public CCallRecorder {
public:
    int MessageBox(const std::u16string& text, const std::u16string& caption, win::UINT type) override;
    void ShowMessageBox(const std::u16string& text, win::UINT type) override;
    int GetExportJobState(int site) override;
    void DropExportJobs(int site) override;
    void RefreshStatusBar() override;
    void StopPanePlayback(int site) override;
    void DrawFrameText(int x, int y, const std::u16string& text) override;
    void UpdateStatusPage(int connected, const uint8_t* block) override;
    void RefreshStatusServerTime() override;
    void SendStorageInfo(const uint8_t* record) override;
    void PostTimeZoneInfo(const uint8_t* record, int value) override;
    void RefreshSelection(int flag) override;
    void DispatchMonthInfo(const tagMonthInfo& month) override;
    void OnTimeTableInfo(const orvik::tagTimeTable& table) override;
    void SetSetupVersion(uint32_t version) override;
    void ClearSetupWaiting(int seriesPanel) override;
    win::HWND GetSetupFrameWindow() override;
    int GetSetupPreviewCamera() override;
    void QueueExportChunk(const uint8_t* typeWord, uint32_t value, int dataLength, const uint8_t* data, uint32_t extra,
                          uint32_t headerWord) override;
    void ClearExportInProgress() override;
    void OnExportJobFailed(int kind, int job) override;
    void NotifyHollinAlarmIn(int site, uint32_t time, uint32_t value) override;
    void NotifyHollinMotion(int site, uint32_t time, uint32_t bits) override;
    void NotifyHollinVideoLoss(int site, uint32_t time, uint32_t bits) override;

    // Answers of MessageBox in order; IDOK once they run out.
    void QueueAnswer(int answer);
    void SetExportJobState(int site, int state);
    void SetSetupFrame(win::HWND window, int previewCamera);
    std::vector<RecordedBox> Boxes();
    // Copies of what was handed over, in order.
    std::vector<std::vector<uint8_t>> StatusBlocks();    // UpdateStatusPage (32 bytes, empty for none)
    std::vector<std::vector<uint8_t>> StorageRecords();  // 28 bytes each
    std::vector<std::vector<uint8_t>> TimeRecords();     // 60 bytes each
    std::vector<tagMonthInfo> MonthInfos();
    std::vector<orvik::tagTimeTable> TimeTables();
    std::vector<RecordedExportChunk> ExportChunks();

private:
    std::mutex m_mutex;
    std::vector<RecordedBox> m_boxes;
    std::deque<int> m_answers;
    std::map<int, int> m_exportState;
    win::HWND m_setupFrame = 0;
    int m_previewCamera = -1;
    std::vector<std::vector<uint8_t>> m_statusBlocks, m_storage, m_timeRecords;
    std::vector<tagMonthInfo> m_months;
    std::vector<orvik::tagTimeTable> m_tables;
    std::vector<RecordedExportChunk> m_chunks;
};

// Records the calls of the site tree and the display window as text.
// IsGdiDrawing answers with its scripted result (default 1, the drawing
// path of this platform).
class CRecordingWindows : public orvik::ISiteTreeHost, public orvik::IDisplayWindowHost, public CCallRecorder {
public:
    void UpdateSiteItems(int site) override;
    void SetSiteItemImage(int site, int connected) override;
    void UpdateSiteCameras(int site) override;
    void UpdateSensorLinks(int site) override;
    int InvalidateChannel(int tile, win::BOOL erase) override;
    void ClearTile(int tile) override;
    void Redraw() override;
    int IsGdiDrawing() override;
};

struct RecordedSmartFrame {
    uint32_t time;
    int width;
    int height;
    int rawLength;
    int decoded;
    const uint8_t* picture;
};

// One hand-over of a reply's records to a tab, with the words passed beside them.
template <typename Record>
struct RecordedReply {
    std::vector<Record> records;
    int count = 0;  // records taken (event) or the count (log, ATM/POS)
    int site = -1;
    int countValid = 0;
    int pastEnd = 0;
};

// Records the calls (as "ShowFirstPage 0", ...) and keeps every hand-over.
// IsAfterEndTime compares with the end time SetSearchEnd gave the tab (no
// end: never after); IsEndWithoutResults answers what SetEndWithoutResults gave.
class CRecordingSearchTabs : public orvik::ISearchTabsHost, public CCallRecorder {
public:
    void OnSmartFrame(const uint8_t* picture, uint32_t time, int width, int height, const uint8_t* raw, int rawLength,
                      int decoded) override;
    int IsAfterEndTime(orvik::SearchTab tab, uint32_t time) override;
    int IsEndWithoutResults(orvik::SearchTab tab) override;
    int ShowFirstPage(orvik::SearchTab tab) override;
    void OnSearchFinished() override;
    void OnEventSearchReply(std::vector<orvik::tagEventLogRecord> records, int site, int countValid,
                            int pastEnd) override;
    void OnLogSearchReply(std::vector<std::vector<uint8_t>> records, int count, int site) override;
    void OnBookmarkReply(std::vector<orvik::tagBookmarkRecord> records) override;
    void OnProtectReply(std::vector<orvik::tagProtectRange> records) override;
    void OnSmartSearchReply(std::vector<uint32_t> times) override;
    void OnAtmPosSearchReply(std::vector<orvik::tagAtmPosRecord> records, int count, int site) override;

    void SetSearchEnd(orvik::SearchTab tab, uint32_t end);
    void SetEndWithoutResults(orvik::SearchTab tab, int endEmpty);
    std::vector<RecordedSmartFrame> Frames();
    std::vector<RecordedReply<orvik::tagEventLogRecord>> EventReplies();
    std::vector<RecordedReply<std::vector<uint8_t>>> LogReplies();
    std::vector<std::vector<orvik::tagBookmarkRecord>> BookmarkReplies();
    std::vector<std::vector<orvik::tagProtectRange>> ProtectReplies();
    std::vector<std::vector<uint32_t>> SmartReplies();
    std::vector<RecordedReply<orvik::tagAtmPosRecord>> AtmPosReplies();

private:
    std::mutex m_mutex;
    std::vector<RecordedSmartFrame> m_frames;
    std::map<orvik::SearchTab, uint32_t> m_ends;
    std::map<orvik::SearchTab, int> m_endEmpty;
    std::vector<RecordedReply<orvik::tagEventLogRecord>> m_event;
    std::vector<RecordedReply<std::vector<uint8_t>>> m_log;
    std::vector<std::vector<orvik::tagBookmarkRecord>> m_bookmark;
    std::vector<std::vector<orvik::tagProtectRange>> m_protect;
    std::vector<std::vector<uint32_t>> m_smart;
    std::vector<RecordedReply<orvik::tagAtmPosRecord>> m_atmPos;
};

struct RecordedLogin {
    std::string user;
    std::string password;
    int site;
    int connectTimeout;
    win::DWORD tick;  // the clock when the login began
};

struct RecordedDisconnect {
    int site;
    int reason;
};

// A facade that logs in by script: each Login takes the next result
// (default 0) and records what it was asked.
class CScriptedFacade : public orvik::IConnectionFacade {
public:
    int Login(std::string_view user, std::string_view password, int site, int connectTimeoutSeconds) override;
    int DisconnectSite(int site, int reason) override;

    void QueueLoginResult(int result);
    void SetDefaultLoginResult(int result);
    std::vector<RecordedLogin> Logins();
    std::vector<RecordedDisconnect> Disconnects();

private:
    std::mutex m_mutex;
    std::deque<int> m_results;
    int m_defaultResult = 0;
    std::vector<RecordedLogin> m_logins;
    std::vector<RecordedDisconnect> m_disconnects;
};

// The facade's two operations over a TK client: Login as it is, and a
// disconnect that closes the connection, resets the site's state and, for a
// lost link (reason 1 or 3), queues a reconnection on the client's queue.
class CTkFacade : public orvik::IConnectionFacade {
public:
    explicit CTkFacade(orvik::CServerControlTK& tk) : m_tk(tk) {}
    int Login(std::string_view user, std::string_view password, int site, int connectTimeoutSeconds) override;
    int DisconnectSite(int site, int reason) override;
    std::vector<RecordedDisconnect> Disconnects();

private:
    orvik::CServerControlTK& m_tk;
    std::mutex m_mutex;
    std::vector<RecordedDisconnect> m_disconnects;
};

}  // namespace clienthost
