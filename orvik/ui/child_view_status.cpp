// The central view's hosting of the status page: its creation in static
// 2503 and the records the view sends it. The receive threads call the
// senders too: each copies what it is given at once and does its window
// work on the GUI thread, except SendStorageInfo, which sends across
// threads so that the worker waits until the page has taken the record.
#include <cstring>
#include <mutex>

#include "imports/yarrik/common_api.h"
#include "libs/varrow/varrow.h"
#include "orvik/core/site_info.h"
#include "orvik/ui/child_view.h"
#include "platform/ui/gui_thread.h"

namespace orvik {

namespace {

constexpr int kStatusX = 21;
constexpr int kStatusBelowPane = 5;

}  // namespace

void CChildView::RunOnGui(std::function<void()> work) {
    if (ui::IsGuiThread()) {
        work();
        return;
    }
    std::weak_ptr<int> alive = m_alive;
    ui::RunOnGuiThread([alive, work = std::move(work)] {
        if (alive.lock()) work();
    });
}

void CChildView::CreateStatusPage() {
    win::RECT client{};
    GetClientRect(&client);
    const int paneY = client.bottom - kPaneBelowTop;
    // x, y, width and height in the four fields.
    m_rcStatus = win::RECT{kStatusX, paneY + kStatusBelowPane, kStatusPageWidth, kStatusPageHeight};
    if (!DLL_CreateStatusPage(m_rcStatus, m_stcStatus.GetSafeHwnd(), GetSafeHwnd(),
                              static_cast<win::DWORD>(m_main.GetLangId()))) {
        return;
    }
    m_bStatusCreated = true;
    m_hStatusWnd = DLL_GetStatusHwnd();
    m_stcStatus.MoveWindow(m_rcStatus.left, m_rcStatus.top, m_rcStatus.right, m_rcStatus.bottom);
    m_stcStatus.ShowWindow(ui::SW_SHOW);
}

void CChildView::PostRecorderType(int timeFlag, int model) {
    if (const win::HWND page = m_hStatusWnd.load())
        win::PostMessage(page, WM_STATUS_RECORDER_TYPE, static_cast<win::WPARAM>(timeFlag), model);
}

CChildView::SiteStatusFacts CChildView::CurrentSiteFacts() const {
    std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
    SiteStatusFacts facts;
    const int site = m_store.GetCurrentSite();
    if (const SITE_INFO* info = m_store.GetSiteInfo(site)) {
        facts.site = site;
        facts.timeReply = (info->Device.dwCapability & CAP_TIME_REPLY) ? 1 : 0;
        facts.timeCheck = info->byTimeCheck;
        facts.model = static_cast<int>(info->Device.dwModelIndex);
    }
    return facts;
}

void CChildView::UpdateStatusPage(int connected, const uint8_t* block) {
    // The 32-byte block need not end in a NUL; the page reads a C string.
    std::array<char, kLoginBlockSize + 1> name{};
    const bool hasBlock = block != nullptr;
    if (hasBlock) std::memcpy(name.data(), block, kLoginBlockSize);
    RunOnGui([this, connected, hasBlock, name] {
        m_hStatusWnd = DLL_GetStatusHwnd();
        const win::HWND page = m_hStatusWnd.load();
        if (!m_hPaneWnd.load() || !page) return;
        win::SendMessage(page, WM_STATUS_CONNECT, static_cast<win::WPARAM>(connected),
                         hasBlock ? reinterpret_cast<win::LPARAM>(name.data()) : 0);
        const SiteStatusFacts facts = CurrentSiteFacts();
        PostRecorderType(facts.timeReply, facts.model);
    });
}

void CChildView::UpdateStatusRecorderType() {
    m_hStatusWnd = DLL_GetStatusHwnd();
    if (!m_hPaneWnd.load()) return;
    const SiteStatusFacts facts = CurrentSiteFacts();
    PostRecorderType(facts.timeCheck, facts.model);
    if (facts.timeCheck) CCommonAPI::SetCheckServerTime(1);
}

void CChildView::RefreshStatusServerTime() {
    RunOnGui([this] {
        m_hStatusWnd = DLL_GetStatusHwnd();
        const SiteStatusFacts facts = CurrentSiteFacts();
        PostRecorderType(facts.timeReply, facts.model);
        if (!facts.timeReply) return;
        CCommonAPI::SetCheckServerTime(1);
        std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
        if (SITE_INFO* info = m_store.GetSiteInfo(facts.site)) info->byTimeCheck = 1;
    });
}

void CChildView::SendStorageInfo(const uint8_t* record) {
    if (!record) return;
    STATUS_STORAGE_INFO storage;
    std::memcpy(&storage, record, sizeof storage);
    {
        std::lock_guard<std::mutex> guard(m_storageLock);
        m_StorageInfo = storage;
        m_nStorageSite = m_store.GetCurrentSite();
    }
    if (const win::HWND page = m_hStatusWnd.load())
        win::SendMessage(page, WM_STATUS_STORAGE_INFO, reinterpret_cast<win::WPARAM>(&storage), 0);
}

void CChildView::PostTimeZoneInfo(const uint8_t* record, int value) {
    if (!record) return;
    STATUS_TIME_INFO time;
    std::memcpy(&time, record, sizeof time);
    RunOnGui([this, time, value] {
        // The page reads the record in place when it takes the message, so
        // it is written only here, on the GUI thread.
        m_RecorderTime = time;
        m_hStatusWnd = DLL_GetStatusHwnd();
        if (const win::HWND page = m_hStatusWnd.load())
            win::PostMessage(page, WM_STATUS_TIME_INFO, reinterpret_cast<win::WPARAM>(&m_RecorderTime), value);
    });
}

void CChildView::EnableStatusTimeCheck(int flag) {
    m_hStatusWnd = DLL_GetStatusHwnd();
    if (const win::HWND page = m_hStatusWnd.load())
        win::PostMessage(page, WM_STATUS_ENABLE_TIME_CHECK, static_cast<win::WPARAM>(flag), 0);
}

void CChildView::RefreshStorageInfo(int site) {
    std::array<uint8_t, kLoginBlockSize> block{};
    int level = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
        const SITE_INFO* info = m_store.GetSiteInfo(site);
        if (!info) return;
        std::memcpy(block.data(), info->LoginUserID, kLoginBlockSize);
        level = info->nUserLevel;
    }
    UpdateStatusPage(level, block.data());
    STATUS_STORAGE_INFO storage{};
    {
        std::lock_guard<std::mutex> guard(m_storageLock);
        if (m_nStorageSite != site) return;  // nothing received from it yet
        storage = m_StorageInfo;
    }
    if (const win::HWND page = m_hStatusWnd.load())
        win::SendMessage(page, WM_STATUS_STORAGE_INFO, reinterpret_cast<win::WPARAM>(&storage), 0);
}

}  // namespace orvik
