#include "testing/client_host/client_host_doubles.h"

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
    Record("DrawFrameText " + std::to_string(x) + " " + std::to_string(y) + " " + std::string(text.begin(), text.end()));
}

void CRecordingViewHost::SetExportJobState(int site, int state) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_exportState[site] = state;
}

void CRecordingWindows::UpdateSiteItems(int site) { Record("UpdateSiteItems " + std::to_string(site)); }
void CRecordingWindows::InvalidateChannel(int tile, win::BOOL erase) {
    Record("InvalidateChannel " + std::to_string(tile) + " " + std::to_string(erase));
}
void CRecordingWindows::ClearTile(int tile) { Record("ClearTile " + std::to_string(tile)); }
void CRecordingWindows::Redraw() { Record("Redraw"); }


void CRecordingViewHost::QueueAnswer(int answer) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_answers.push_back(answer);
}

std::vector<RecordedBox> CRecordingViewHost::Boxes() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_boxes;
}

void CRecordingSearchTabs::OnSmartFrame(const uint8_t* picture, uint32_t time, int width, int height,
                                        const uint8_t*, int rawLength, int decoded) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_frames.push_back({time, width, height, rawLength, decoded, picture});
}

std::vector<RecordedSmartFrame> CRecordingSearchTabs::Frames() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_frames;
}

int CScriptedFacade::Login(std::string_view user, std::string_view password, int site, int connectTimeoutSeconds) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_logins.push_back({std::string(user), std::string(password), site, connectTimeoutSeconds,
                        win::ClockGetTickCount()});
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
