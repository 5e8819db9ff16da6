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

// Records the boxes and the calls (as "DropExportJobs 3", ...); the export
// job state of every site is what SetExportJobState gave (default 0).
class CRecordingViewHost : public orvik::IViewHost, public CCallRecorder {
public:
    int MessageBox(const std::u16string& text, const std::u16string& caption, win::UINT type) override;
    void ShowMessageBox(const std::u16string& text, win::UINT type) override;
    int GetExportJobState(int site) override;
    void DropExportJobs(int site) override;
    void RefreshStatusBar() override;
    void StopPanePlayback(int site) override;
    void DrawFrameText(int x, int y, const std::u16string& text) override;

    // Answers of MessageBox in order; IDOK once they run out.
    void QueueAnswer(int answer);
    void SetExportJobState(int site, int state);
    std::vector<RecordedBox> Boxes();

private:
    std::mutex m_mutex;
    std::vector<RecordedBox> m_boxes;
    std::deque<int> m_answers;
    std::map<int, int> m_exportState;
};

// Records the calls of the site tree and the display window as text.
class CRecordingWindows : public orvik::ISiteTreeHost, public orvik::IDisplayWindowHost, public CCallRecorder {
public:
    void UpdateSiteItems(int site) override;
    void InvalidateChannel(int tile, win::BOOL erase) override;
    void ClearTile(int tile) override;
    void Redraw() override;
};

struct RecordedSmartFrame {
    uint32_t time;
    int width;
    int height;
    int rawLength;
    int decoded;
    const uint8_t* picture;
};

class CRecordingSearchTabs : public orvik::ISearchTabsHost {
public:
    void OnSmartFrame(const uint8_t* picture, uint32_t time, int width, int height, const uint8_t* raw,
                      int rawLength, int decoded) override;
    std::vector<RecordedSmartFrame> Frames();

private:
    std::mutex m_mutex;
    std::vector<RecordedSmartFrame> m_frames;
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
