#include "testing/client_host/client_host_doubles.h"

#include <cstring>

#include "orvik/core/net/server_control_tk.h"
#include "orvik/core/site_info.h"
#include "platform/win/clock.h"

namespace clienthost {

int CRecordingViewHost::MessageBox(const std::u16string& text, const std::u16string& caption, win::UINT type) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_boxes.push_back({text, caption, type, true});
    if (m_answers.empty()) return orvik::box::IDOK;
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void CRecordingViewHost::ShowMessageBox(const std::u16string& text, win::UINT type) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_boxes.push_back({text, {}, type, false});
}

int CRecordingViewHost::GetExportJobState(int site) {
    std::lock_guard<std::mutex> g(m_mutex);
    auto it = m_exportState.find(site);
    return it == m_exportState.end() ? 0 : it->second;
}

void CRecordingViewHost::DropExportJobs(int site) { Record("DropExportJobs " + std::to_string(site)); }
void CRecordingViewHost::RefreshStatusBar() { Record("RefreshStatusBar"); }
void CRecordingViewHost::StopPanePlayback(int site) { Record("StopPanePlayback " + std::to_string(site)); }
void CRecordingViewHost::DrawFrameText(int x, int y, const std::u16string& text) {
    Record("DrawFrameText " + std::to_string(x) + " " + std::to_string(y) + " " +
           std::string(text.begin(), text.end()));
}

void CRecordingViewHost::SetExportJobState(int site, int state) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_exportState[site] = state;
}

namespace {

std::string Args(std::initializer_list<long long> values) {
    std::string out;
    for (long long v : values) {
        if (!out.empty()) out += ' ';
        out += std::to_string(v);
    }
    return out;
}

const char* TabName(orvik::SearchTab tab) {
    switch (tab) {
    case orvik::SearchTab::Event: return "event";
    case orvik::SearchTab::Log: return "log";
    case orvik::SearchTab::Bookmark: return "bookmark";
    case orvik::SearchTab::Smart: return "smart";
    case orvik::SearchTab::AtmPos: return "atmpos";
    }
    return "?";
}

}  // namespace

void CRecordingViewHost::UpdateStatusPage(int connected, const uint8_t* block) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_statusBlocks.push_back(block ? std::vector<uint8_t>(block, block + 32) : std::vector<uint8_t>{});
    }
    Record("UpdateStatusPage", Args({connected, block ? 1 : 0}));
}
void CRecordingViewHost::RefreshStatusServerTime() { Record("RefreshStatusServerTime"); }
void CRecordingViewHost::SendStorageInfo(const uint8_t* record) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_storage.emplace_back(record, record + 28);
    }
    Record("SendStorageInfo");
}
void CRecordingViewHost::PostTimeZoneInfo(const uint8_t* record, int value) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_timeRecords.emplace_back(record, record + 60);
    }
    Record("PostTimeZoneInfo", Args({value}));
}
void CRecordingViewHost::RefreshSelection(int flag) { Record("RefreshSelection", Args({flag})); }
void CRecordingViewHost::DispatchMonthInfo(const tagMonthInfo& month) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_months.push_back(month);
    }
    Record("DispatchMonthInfo");
}
void CRecordingViewHost::OnTimeTableInfo(const orvik::tagTimeTable& table) {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_tables.push_back(table);
    }
    Record("OnTimeTableInfo");
}
void CRecordingViewHost::SetSetupVersion(uint32_t version) { Record("SetSetupVersion", Args({version})); }
void CRecordingViewHost::ClearSetupWaiting(int seriesPanel) { Record("ClearSetupWaiting", Args({seriesPanel})); }
win::HWND CRecordingViewHost::GetSetupFrameWindow() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_setupFrame;
}
int CRecordingViewHost::GetSetupPreviewCamera() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_previewCamera;
}
void CRecordingViewHost::QueueExportChunk(const uint8_t* typeWord, uint32_t value, int dataLength, const uint8_t* data,
                                          uint32_t extra, uint32_t headerWord) {
    RecordedExportChunk chunk{};
    std::memcpy(&chunk.type, typeWord, 4);
    chunk.value = value;
    if (dataLength > 0) chunk.data.assign(data, data + dataLength);
    chunk.extra = extra;
    chunk.headerWord = headerWord;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_chunks.push_back(std::move(chunk));
    }
    Record("QueueExportChunk", Args({value, dataLength}));
}
void CRecordingViewHost::ClearExportInProgress() { Record("ClearExportInProgress"); }
void CRecordingViewHost::OnExportJobFailed(int kind, int job) { Record("OnExportJobFailed", Args({kind, job})); }
void CRecordingViewHost::NotifyHollinAlarmIn(int site, uint32_t time, uint32_t value) {
    Record("NotifyHollinAlarmIn", Args({site, time, value}));
}
void CRecordingViewHost::NotifyHollinMotion(int site, uint32_t time, uint32_t bits) {
    Record("NotifyHollinMotion", Args({site, time, bits}));
}
void CRecordingViewHost::NotifyHollinVideoLoss(int site, uint32_t time, uint32_t bits) {
    Record("NotifyHollinVideoLoss", Args({site, time, bits}));
}
void CRecordingViewHost::SetSetupFrame(win::HWND window, int previewCamera) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_setupFrame = window;
    m_previewCamera = previewCamera;
}
std::vector<std::vector<uint8_t>> CRecordingViewHost::StatusBlocks() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_statusBlocks;
}
std::vector<std::vector<uint8_t>> CRecordingViewHost::StorageRecords() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_storage;
}
std::vector<std::vector<uint8_t>> CRecordingViewHost::TimeRecords() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_timeRecords;
}
std::vector<tagMonthInfo> CRecordingViewHost::MonthInfos() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_months;
}
std::vector<orvik::tagTimeTable> CRecordingViewHost::TimeTables() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_tables;
}
std::vector<RecordedExportChunk> CRecordingViewHost::ExportChunks() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_chunks;
}

void CRecordingWindows::UpdateSiteItems(int site) { Record("UpdateSiteItems " + std::to_string(site)); }
void CRecordingWindows::SetSiteItemImage(int site, int connected) {
    Record("SetSiteItemImage", Args({site, connected}));
}
void CRecordingWindows::UpdateSiteCameras(int site) { Record("UpdateSiteCameras", Args({site})); }
void CRecordingWindows::UpdateSensorLinks(int site) { Record("UpdateSensorLinks", Args({site})); }
int CRecordingWindows::InvalidateChannel(int tile, win::BOOL erase) {
    Record("InvalidateChannel " + std::to_string(tile) + " " + std::to_string(erase));
    return 1;
}
void CRecordingWindows::ClearTile(int tile) { Record("ClearTile " + std::to_string(tile)); }
void CRecordingWindows::Redraw() { Record("Redraw"); }
int CRecordingWindows::IsGdiDrawing() { return Record("IsGdiDrawing"); }

void CRecordingViewHost::QueueAnswer(int answer) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_answers.push_back(answer);
}

std::vector<RecordedBox> CRecordingViewHost::Boxes() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_boxes;
}

void CRecordingSearchTabs::OnSmartFrame(const uint8_t* picture, uint32_t time, int width, int height, const uint8_t*,
                                        int rawLength, int decoded) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_frames.push_back({time, width, height, rawLength, decoded, picture});
}

std::vector<RecordedSmartFrame> CRecordingSearchTabs::Frames() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_frames;
}

int CRecordingSearchTabs::IsAfterEndTime(orvik::SearchTab tab, uint32_t time) {
    int after = 0;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        auto it = m_ends.find(tab);
        after = it != m_ends.end() && time > it->second ? 1 : 0;
    }
    Record("IsAfterEndTime", std::string(TabName(tab)) + " " + std::to_string(time));
    return after;
}
int CRecordingSearchTabs::IsEndWithoutResults(orvik::SearchTab tab) {
    std::lock_guard<std::mutex> g(m_mutex);
    auto it = m_endEmpty.find(tab);
    return it == m_endEmpty.end() ? 0 : it->second;
}
int CRecordingSearchTabs::ShowFirstPage(orvik::SearchTab tab) {
    Record("ShowFirstPage", TabName(tab));
    return 1;
}
void CRecordingSearchTabs::OnSearchFinished() { Record("OnSearchFinished"); }
void CRecordingSearchTabs::OnEventSearchReply(std::vector<orvik::tagEventLogRecord> records, int site, int countValid,
                                              int pastEnd) {
    const int taken = static_cast<int>(records.size());
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_event.push_back({std::move(records), taken, site, countValid, pastEnd});
    }
    Record("OnEventSearchReply", Args({taken, site, countValid, pastEnd}));
}
void CRecordingSearchTabs::OnLogSearchReply(std::vector<std::vector<uint8_t>> records, int count, int site) {
    const auto n = static_cast<long long>(records.size());
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_log.push_back({std::move(records), count, site, 0, 0});
    }
    Record("OnLogSearchReply", Args({n, count, site}));
}
void CRecordingSearchTabs::OnBookmarkReply(std::vector<orvik::tagBookmarkRecord> records) {
    const auto n = static_cast<long long>(records.size());
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_bookmark.push_back(std::move(records));
    }
    Record("OnBookmarkReply", Args({n}));
}
void CRecordingSearchTabs::OnProtectReply(std::vector<orvik::tagProtectRange> records) {
    const auto n = static_cast<long long>(records.size());
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_protect.push_back(std::move(records));
    }
    Record("OnProtectReply", Args({n}));
}
void CRecordingSearchTabs::OnSmartSearchReply(std::vector<uint32_t> times) {
    const auto n = static_cast<long long>(times.size());
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_smart.push_back(std::move(times));
    }
    Record("OnSmartSearchReply", Args({n}));
}
void CRecordingSearchTabs::OnAtmPosSearchReply(std::vector<orvik::tagAtmPosRecord> records, int count, int site) {
    const auto n = static_cast<long long>(records.size());
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_atmPos.push_back({std::move(records), count, site, 0, 0});
    }
    Record("OnAtmPosSearchReply", Args({n, count, site}));
}
void CRecordingSearchTabs::SetSearchEnd(orvik::SearchTab tab, uint32_t end) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_ends[tab] = end;
}
void CRecordingSearchTabs::SetEndWithoutResults(orvik::SearchTab tab, int endEmpty) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_endEmpty[tab] = endEmpty;
}
std::vector<RecordedReply<orvik::tagEventLogRecord>> CRecordingSearchTabs::EventReplies() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_event;
}
std::vector<RecordedReply<std::vector<uint8_t>>> CRecordingSearchTabs::LogReplies() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_log;
}
std::vector<std::vector<orvik::tagBookmarkRecord>> CRecordingSearchTabs::BookmarkReplies() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_bookmark;
}
std::vector<std::vector<orvik::tagProtectRange>> CRecordingSearchTabs::ProtectReplies() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_protect;
}
std::vector<std::vector<uint32_t>> CRecordingSearchTabs::SmartReplies() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_smart;
}
std::vector<RecordedReply<orvik::tagAtmPosRecord>> CRecordingSearchTabs::AtmPosReplies() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_atmPos;
}

int CScriptedFacade::Login(std::string_view user, std::string_view password, int site, int connectTimeoutSeconds) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_logins.push_back(
        {std::string(user), std::string(password), site, connectTimeoutSeconds, win::ClockGetTickCount()});
    if (m_results.empty()) return m_defaultResult;
    const int result = m_results.front();
    m_results.pop_front();
    return result;
}

int CScriptedFacade::DisconnectSite(int site, int reason) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_disconnects.push_back({site, reason});
    return 1;
}

void CScriptedFacade::QueueLoginResult(int result) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_results.push_back(result);
}

void CScriptedFacade::SetDefaultLoginResult(int result) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_defaultResult = result;
}

std::vector<RecordedLogin> CScriptedFacade::Logins() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_logins;
}

std::vector<RecordedDisconnect> CScriptedFacade::Disconnects() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_disconnects;
}

int CTkFacade::Login(std::string_view user, std::string_view password, int site, int connectTimeoutSeconds) {
    return m_tk.Login(user, password, site, connectTimeoutSeconds);
}

int CTkFacade::DisconnectSite(int site, int reason) {
    orvik::CSiteInfo& store = m_tk.GetSiteStore();
    const auto connection = static_cast<win::UINT>(store.GetConnectHandle(site));
    store.SetConnectHandle(0, site);
    m_tk.CloseConnection(connection);
    store.SetConnectState(site, 0);
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_disconnects.push_back({site, reason});
    }
    orvik::CConnectionQueue* queue = m_tk.GetConnectionQueue();
    if ((reason == 1 || reason == 3) && queue) queue->AddJob(site, orvik::JOB_RECONNECT);
    return 1;
}

std::vector<RecordedDisconnect> CTkFacade::Disconnects() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_disconnects;
}

}  // namespace clienthost
