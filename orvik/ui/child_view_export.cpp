// The central view's hosting of the export dialog, its thread and queue:
// opening the dialog for the current site, starting and cancelling jobs,
// handing the recorder's export chunks to the queue, QD-family progress and
// failed jobs, and closing the dialog.
#include <cstring>
#include <mutex>

#include "imports/yarrik/common_api.h"
#include "libs/playback/playback.h"
#include "libs/varrow/varrow.h"
#include "orvik/core/frame_flags.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "orvik/core/view_messages.h"
#include "orvik/ui/child_view.h"
#include "orvik/ui/export_chunk_feeder.h"
#include "orvik/ui/view_frame.h"
#include "platform/ui/modal_service.h"
#include "platform/win/byte_order.h"
#include "platform/win/clock.h"
#include "platform/win/secret_store.h"

namespace orvik {

namespace {

constexpr int kExportQueueCapacity = 16;
constexpr uint32_t kWorkerExportBit = 16;
constexpr uint32_t kCapabilityPasswordExport = 0x8000;
constexpr int kProtocolQdFamily = 1;

bool IsRunningStatus(uint32_t status) {
    return status == carvell::EXPORT_STATUS_RUNNING || status == carvell::EXPORT_STATUS_MEDIA_WRITE;
}

std::u16string SiteName(const SITE_INFO& info) {
    return std::u16string(info.szName, std::char_traits<char16_t>::length(info.szName));
}

std::u16string JobSiteName(const carvell::tagEXPORT_LISTS& job) {
    size_t n = 0;
    while (n < std::size(job.szServerName) && job.szServerName[n]) ++n;
    return std::u16string(job.szServerName, n);
}

}  // namespace

void CChildView::OpenExportDialog() {
    const int site = m_store.GetCurrentSite();
    if (!m_store.GetSiteInfo(site) || !m_pFacade) return;
    const bool qd = m_store.GetProtocol(site) == kProtocolQdFamily;
    if (qd) {
        EnableSearchTabs(FALSE);
        int value = 0;
        DLL_SetPanelProperty(1, &value);
        if (m_pViewFrame) m_pViewFrame->SetExportRunning(true);
    }
    m_pFacade->SetWorkerState(site, kWorkerExportBit, 1);
    const std::u16string languageFile = m_pViewFrame ? m_pViewFrame->GetLanguageFilePath() : std::u16string();
    if (!m_pExportQueue) {
        m_pExportQueue = std::make_unique<carvell::CExportQueue>(kExportQueueCapacity);
        m_pExportFeeder = std::make_unique<CExportChunkFeeder>(*m_pExportQueue);
        m_pFeeder = m_pExportFeeder.get();
        m_pExportThread = std::make_unique<carvell::CExportThread>(m_pExportQueue.get());
        m_pExportThread->Create();
        m_pExportDlg = std::make_unique<carvell::CExportDlg>(m_pExportThread.get(), this, languageFile);
        m_pExportDlg->Create(carvell::IDD_EXPORT_DIALOG, this);
        m_pExportThread->SetParent(m_pExportDlg->GetSafeHwnd());
    }
    uint32_t covertMask = 0, extraChannels = 0, capability = 0, modelIndex = 0;
    std::u16string name;
    {
        std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
        const SITE_INFO* info = m_store.GetSiteInfo(site);
        for (int c = 0; c < MAX_CAMERAS; ++c)
            if (info->Camera[c].byCovert) covertMask |= 1u << c;
        extraChannels = info->Device.dwIpChannelMask;
        capability = info->Device.dwCapability;
        modelIndex = info->Device.dwModelIndex;
        name = SiteName(*info);
    }
    EnableStatusTimeCheck(1);
    int format = 0;
    m_pFacade->GetExportFormat(site, &format);
    m_pExportDlg->SetExportFormat(format);
    m_pExportDlg->SetServerName(static_cast<int>(modelIndex), name, m_store.GetCameraCount(site), covertMask,
                                extraChannels, (capability & kCapabilityPasswordExport) ? 1 : 0);
    m_pExportDlg->CreateExportDirectory();
    m_pExportDlg->ShowWindow(ui::SW_SHOW);
}

win::LRESULT CChildView::OnExportJobStart(int job, int mode) {
    m_nExportMode = mode;
    if (!m_pExportThread) return 1;
    carvell::tagEXPORT_LISTS* record = m_pExportThread->GetJobItem(job);
    m_bExportCancelled = 0;
    if (!record) return 1;
    const int site = m_store.FindSiteByName(JobSiteName(*record));
    if (m_store.GetConnectState(site) == 0) {
        OnExportJobFailed(1, job);
        if (m_pExportThread->GetJobCount() == 1 && job == 0)
            ui::AfxMessageBox(
                QString::fromStdU16String(m_main.GetText(u"MESSAGE", u"ID_MSG_EXPORTDVRDISCONNECT", u"")));
        return 1;
    }
    if (mode == carvell::EXPORT_JOB_CANCELLED || mode == carvell::EXPORT_JOB_CANCELLED + 1) {
        // A cancel that comes after another job was started concerns a
        // transfer that is over: the running one and its file stay.
        const int current = m_nExportJob.load();
        if (current >= 0 && job != current) return 1;
        if (m_pFacade) m_pFacade->CancelExport(site);
        m_nExportingSite = -1;
        m_pExportThread->DeleteFileW();
        m_pExportThread->DeleteTempExportFile();
        m_pExportThread->CancelMediaWrite();
        if (mode == carvell::EXPORT_JOB_CANCELLED + 1) m_bExportCancelled = 1;
        return 1;
    }
    if (mode != carvell::EXPORT_JOB_START) return 1;
    // The thread ended the job before its transfer began (its folder cannot
    // be made): the recorder is asked for nothing, and the job keeps the
    // end the thread gave it.
    if (m_pExportThread->HasEnded(job)) return 1;
    {
        std::lock_guard<std::recursive_mutex> guard(m_store.GetTableLock());
        const SITE_INFO* info = m_store.GetSiteInfo(site);
        for (int c = 0; c < MAX_CAMERAS; ++c)
            if (info->Camera[c].byCovert) record->dwChannelMask &= ~(1u << c);
    }
    m_nExportJob = job;
    m_pExportThread->SetCurrJobIndex(job);
    EXPORT_JOB request;
    request.dwCameraMask = record->dwChannelMask;
    request.dwStartTime = record->dwStartTime;
    request.dwEndTime = record->dwEndTime;
    size_t folder = 0;
    while (folder < std::size(record->szDestFolder) && record->szDestFolder[folder]) ++folder;
    request.strExportFolder.assign(record->szDestFolder, folder);
    // A password the user set for the job goes with the request's second
    // layout: the password-on word and the password's 16 bytes.
    request.dwFlagWords[0] = record->dwPasswordCapable;
    request.dwFlagWords[1] = record->dwPasswordOn;
    if (record->dwPasswordCapable == 1 && record->dwPasswordOn == 1) {
        request.dwExtra[0] = record->dwPasswordOn;
        for (size_t w = 0; w < 4; ++w) request.dwExtra[w + 1] = win::LoadLE32(record->password + 4 * w);
    }
    // The job's audio choice travels as the request's flag byte.
    const auto flagByte = static_cast<uint8_t>(record->dwAudio);
    // A recorder still sending an export whose job failed here is stopped
    // first: it would refuse the new request as another user's export.
    if (const int sending = m_nExportingSite.exchange(-1); sending >= 0 && m_pFacade) m_pFacade->CancelExport(sending);
    const int sent = m_pFacade ? m_pFacade->RequestExportData(site, request, flagByte) : 0;
    win::WipeMemory(request.dwExtra, sizeof request.dwExtra);
    if (sent == 1) {
        m_nExportingSite = site;
        if (m_pExportDlg) m_pExportDlg->UpdateExportListStatus(carvell::EXPORT_STATUS_RUNNING, job, 0);
    }
    return 1;
}

void CChildView::QueueExportChunk(const uint8_t* typeWord, uint32_t value, int dataLength, const uint8_t* data,
                                  uint32_t extra, uint32_t headerWord) {
    CExportChunkFeeder* feeder = m_pFeeder.load();
    if (!feeder || !typeWord || dataLength < 0 || (dataLength > 0 && !data)) return;
    // The feeder copies the chunk; this worker never waits for the queue.
    if (!feeder->Offer(value, extra, win::LoadLE32(typeWord), data, dataLength, headerWord)) OnExportJobFailed(1, -1);
}

void CChildView::OnExportState(int site, int status) {
    (void)site;
    if (!m_pExportThread || !m_pExportDlg) return;
    int currentStatus = 0;
    const int job = m_pExportThread->GetCurrJobStatus(&currentStatus);
    const int fileState = m_pExportThread->GetCurrExportFileState();
    if (fileState != 0) {
        m_pExportThread->DeleteCurrExportFile();
        status = carvell::EXPORT_STATUS_FAILED;
    }
    m_pExportDlg->UpdateExportListStatus(static_cast<uint32_t>(status), job, static_cast<uint32_t>(fileState));
    if ((fileState == 0 && status == 0) || fileState == 3) {
        win::ClockPumpWaitFor([] { return false; }, m_dwExportStepPauseMs);
        PostMessage(WM_EXPORT_JOB_START, static_cast<win::WPARAM>(m_pExportThread->GetNextJobIndex()),
                    carvell::EXPORT_JOB_START);
    }
}

void CChildView::OnExportJobFailed(int kind, int job) {
    // The receive workers call this: the thread and the dialog are told on the GUI thread.
    RunOnGui([this, kind, job] {
        if (!m_pExportThread) return;
        const int target = job == -1 ? m_nExportJob.load() : job;
        m_pExportThread->OnExportCancel(target);
        // What the recorder sent for the failed job before its end is not
        // the next job's: none of it may reach the queue once that opens.
        if (m_pExportFeeder) m_pExportFeeder->Discard();
        m_pExportThread->DeleteFileW();
        m_pExportThread->DeleteTempExportFile();
        m_pExportThread->CancelMediaWrite();
        if (!m_pExportDlg) return;
        if (kind != 1) {
            m_pExportDlg->UpdateExportListStatus(carvell::EXPORT_STATUS_CANCELLED, target, 0);
            return;
        }
        m_pExportDlg->UpdateExportListStatus(
            carvell::EXPORT_STATUS_FAILED, target,
            job == -1 ? carvell::EXPORT_RESULT_IN_USE : carvell::EXPORT_RESULT_DISCONNECTED);
        const int next = m_pExportThread->GetNextJobIndex();
        if (next >= 0 && m_pExportDlg->GetSafeHwnd())
            win::PostMessage(m_pExportDlg->GetSafeHwnd(), WM_EXPORT_NEXT_JOB, carvell::EXPORT_NEXT_START, next);
    });
}

void CChildView::CloseExportDialog() {
    const int current = m_store.GetCurrentSite();
    if (m_pExportDlg && m_pExportThread) {
        const int shown = m_nExportJob.load();
        if (const carvell::tagEXPORT_LISTS* record = m_pExportThread->GetJobItem(shown);
            record && IsRunningStatus(record->dwStatus)) {
            const int site = m_store.FindSiteByName(JobSiteName(*record));
            if (m_pFacade && site >= 0) m_pFacade->CancelExport(site);
            m_pExportThread->OnExportCancel(shown);
            m_pExportDlg->UpdateExportListStatus(carvell::EXPORT_STATUS_CANCELLED, shown, 0);
        }
        m_pExportDlg->ShowWindow(ui::SW_HIDE);
    }
    if (m_pFacade && m_store.GetSiteInfo(current) && m_store.GetProtocol(current) == kProtocolQdFamily) {
        m_pFacade->SetWorkerState(current, kWorkerExportBit, 0);
        const int64_t time = CCommonAPI::GetTime(m_ViewTime, 0);
        if (time >= 0) m_pFacade->SeekPlayback(current, static_cast<uint32_t>(time), 0);
    }
    int value = 1;
    DLL_SetPanelProperty(1, &value);
    EnableSearchTabs(TRUE);
    if (m_pViewFrame) m_pViewFrame->SetExportRunning(false);
}

win::LRESULT CChildView::OnExportDlgClosed() {
    if (m_store.GetTileMap().GetViewMode() == 0) EnableStatusTimeCheck(0);
    const int current = m_store.GetCurrentSite();
    if (m_store.GetSiteInfo(current) && m_store.GetProtocol(current) != kProtocolQdFamily) {
        if (m_pExportDlg) m_pExportDlg->ShowWindow(ui::SW_HIDE);
    } else {
        CloseExportDialog();
    }
    return 1;
}

win::BOOL CChildView::IsExportJobOfSite(int job, int site) const {
    if (!m_pExportThread) return FALSE;
    const carvell::tagEXPORT_LISTS* record = m_pExportThread->GetJobItem(job);
    if (!record || !IsRunningStatus(record->dwStatus)) return FALSE;
    return m_store.FindSiteByName(JobSiteName(*record)) == site && site >= 0 ? TRUE : FALSE;
}

// What the facade asks before it disconnects a site: 2 when a job of the
// site runs, 1 when one waits, 0 when the list holds none (or no export is
// hosted).
int CChildView::GetExportJobState(int site) const {
    if (!m_pExportThread || site < 0) return 0;
    int state = 0;
    for (int job = 0; job < m_pExportThread->GetJobCount(); ++job) {
        if (IsExportJobOfSite(job, site)) return 2;
        const carvell::tagEXPORT_LISTS* record = m_pExportThread->GetJobItem(job);
        if (record && record->dwStatus == carvell::EXPORT_STATUS_READY &&
            m_store.FindSiteByName(JobSiteName(*record)) == site)
            state = 1;
    }
    return state;
}

// After the site's disconnect its running job cannot go on: it fails as
// disconnected and the next job of the list starts.
void CChildView::DropExportJobs(int site) {
    if (!m_pExportThread) return;
    for (int job = 0; job < m_pExportThread->GetJobCount(); ++job)
        if (IsExportJobOfSite(job, site)) OnExportJobFailed(1, job);
}

// The recorder ended the export it was sending ("819"); the job stays
// current, so that a failure the end reports reaches it.
void CChildView::ClearExportInProgress() { m_nExportingSite = -1; }

}  // namespace orvik
