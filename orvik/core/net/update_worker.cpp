/*
 * Runs one update job on its own thread. InitInstance posts the message that fits the job's
 * family, and its handler then goes through all rows before it returns. On the TK path each chunk
 * is sent only after the previous one was answered, with the TK client's reply status as the
 * meeting point between sender and receiver. The job is shared with the dialog, so the cancel flag
 * and the row status are atomic, and the loops test the flag between steps.
 */
#include "orvik/core/net/update_worker.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "orvik/core/model_code.h"
#include "orvik/core/net/server_control.h"
#include "orvik/core/site_info.h"
#include "platform/win/clock.h"
#include "platform/win/text_codec.h"

namespace orvik {

namespace {

constexpr int kRightUpdate = 2;

// The field may fill all 32 bytes without a terminator, so the length is bounded by its size.
std::string FieldText(const char (&field)[32]) { return std::string(field, strnlen(field, sizeof field)); }

}  // namespace

CUpdateWorker::CUpdateWorker(CServerControl& facade, CSiteInfo& store, IUpdateProgress& progress,
                             std::shared_ptr<UpdateJob> job)
    : m_facade(facade), m_store(store), m_progress(progress), m_job(std::move(job)) {}

win::BOOL CUpdateWorker::InitInstance() {
    m_chunk.reserve(kChunkBufferSize);
    PostThreadMessage(m_job->protocol == 1 ? WM_UPW_SEND_QD_UPDATE : WM_UPW_SEND_TK_UPDATE, 0, 0);
    return TRUE;
}

void CUpdateWorker::OnThreadMessage(win::UINT msg, win::WPARAM, win::LPARAM) {
    switch (msg) {
    case WM_UPW_SEND_TK_UPDATE: OnSendTkUpdate(); break;
    case WM_UPW_SEND_QD_UPDATE: OnSendQdUpdate(); break;
    // Handled on the same thread as the updates, so a request posted during a run has to wait
    // until that run's handler returns.
    case WM_UPW_SEND_463: OnSend463(); break;
    default: break;
    }
}

// The status is stored before the report, so whoever handles the report already finds the new
// value in the item.
void CUpdateWorker::SetRow(UPDATE_ITEM& item, int status, int reason) {
    item.status.store(status);
    m_progress.OnRowStatus(item.row, status, reason);
}

// An empty model list fits every recorder. Otherwise one match is enough, either by equal text or
// by a result of exactly 1 from the compatibility check.
bool CUpdateWorker::ModelListed(const UPDATE_ITEM& item, bool exact) const {
    const std::vector<std::string>& models = m_job->files.models;
    if (models.empty()) return true;
    const std::string model = FieldText(item.modelName);
    return std::any_of(models.begin(), models.end(), [&](const std::string& listed) {
        return exact ? listed == model : CModelCode::IsModelNameCompatible(model.c_str(), listed.c_str()) == 1;
    });
}

// False covers two cases: an unchecked row, which is left untouched, and a model mismatch, which
// has already been reported as failed. The callers can simply go on to the next row.
bool CUpdateWorker::BeginRow(UPDATE_ITEM& item, bool exactModel) {
    if (!item.checked) return false;
    m_progress.OnProgress(0);
    SetRow(item, UPDATE_ROW_IN_PROGRESS, UPDATE_REASON_NONE);
    if (ModelListed(item, exactModel)) return true;
    SetRow(item, UPDATE_ROW_FAIL, UPDATE_REASON_NOT_COMPATIBLE);
    return false;
}

int CUpdateWorker::WaitForReply(int site, win::DWORD timeoutMs) {
    CServerControlTK& tk = m_facade.GetTkClient();
    const win::DWORD start = win::ClockGetTickCount();
    for (;;) {
        // The reply is tested before the stop, connection and time-out conditions, so an answer
        // that has already arrived counts even if the site has dropped since.
        if (const int status = tk.GetUpdateReplyStatus()) return status;
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // it gives 32 ms.
        if (tk.IsStopping() || m_store.GetConnectState(site) == 0 || win::ClockGetTickCount() - start >= timeoutMs) {
            tk.SetUpdateReplyStatus(0);
            return 2;
        }
        win::ClockSleep(kReplyPollMs);
    }
}

// fileNumber counts from 1, as in the message, so number 1 is slot 0 of the list.
bool CUpdateWorker::SendTkFile(const UPDATE_ITEM& item, uint32_t fileNumber, uint32_t* acknowledged, int* reason) {
    const UpdateFileSet& set = m_job->files;
    const std::string& name = set.files[fileNumber - 1];
    m_progress.OnFileLabel(name);
    std::ifstream in(set.folder + "/" + name, std::ios::binary);
    if (!in) {
        *reason = UPDATE_REASON_FILE_MISSING;
        return false;
    }
    in.seekg(0, std::ios::end);
    // tellg returns -1 on failure; the max turns that into 0, where the bare cast would give a
    // huge size.
    const uint64_t size = static_cast<uint64_t>(std::max<std::streamoff>(0, in.tellg()));
    in.seekg(0);
    const win::UINT connection = m_facade.TkConnection(item.site);
    if (connection == 0) return false;
    const uint32_t chunks = UpdateChunkCount(size);
    CServerControlTK& tk = m_facade.GetTkClient();
    std::vector<uint8_t> data(UpdateFileSet::kChunkBytes);
    uint64_t sent = 0;
    for (uint32_t c = 1; c <= chunks && !Cancelled(); ++c) {
        // A file of 70,000 bytes goes out as 32,768, 32,768 and 4,464 bytes.
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(UpdateFileSet::kChunkBytes, size - sent));
        in.read(reinterpret_cast<char*>(data.data()), n);
        if (static_cast<uint32_t>(in.gcount()) != n) {
            *reason = UPDATE_REASON_FILE_MISSING;  // the file shrank while it was read
            return false;
        }
        sent += n;
        m_chunk =
            BuildUpdateChunk(static_cast<uint32_t>(set.files.size()), fileNumber, name, chunks, c, data.data(), n);
        // Must come before the send. Otherwise the previous chunk's status would be taken for this
        // one's answer, and clearing after the send could wipe out a quick reply.
        tk.SetUpdateReplyStatus(0);
        if (tk.GetTamsin().WSASendData(connection, reinterpret_cast<const char*>(m_chunk.data()),
                                       static_cast<int>(m_chunk.size())) < 0) {
            *reason = UPDATE_REASON_DISCONNECTED;
            return false;
        }
        // sent already includes this chunk, so the longer limit of 120 seconds applies to the last
        // chunk of each file, and 20 seconds to the others.
        const int reply = WaitForReply(item.site, sent < size ? kChunkReplyMs : kLastChunkReplyMs);
        // A failure reported by the recorder, a stopping client, a lost connection and a time-out
        // all arrive as 2 and give the same reason.
        if (reply == 2) {
            *reason = UPDATE_REASON_NO_RESPONSE;
            return false;
        }
        if (reply == 3) {
            // The recorder has all of it and restarts: the file is done, the
            // bar shows its chunks as sent.
            m_facade.DisconnectSite(item.site, 0);
            *acknowledged += chunks - c + 1;
            // The sum above counts this chunk and those not sent: with 3 chunks and the answer at
            // chunk 2, it adds 2.
            m_progress.OnProgress(*acknowledged);
            break;
        }
        m_progress.OnProgress(++*acknowledged);
    }
    // Also reached when the run is cancelled, so true does not prove that the whole file went out.
    // The caller tests Cancelled() before it marks the row.
    return true;
}

void CUpdateWorker::OnSendTkUpdate() {
    uint32_t acknowledged = 0;
    for (auto& owned : m_job->items) {
        if (Cancelled()) break;
        UPDATE_ITEM& item = *owned;
        if (!BeginRow(item, false)) continue;
        // The range is checked first, so HasUserRight is not called with a site number outside the
        // table. Both failures are shown as a missing right.
        if (item.site < 0 || item.site >= MAX_SITES || !m_facade.HasUserRight(item.site, kRightUpdate, 0)) {
            SetRow(item, UPDATE_ROW_FAIL, UPDATE_REASON_NO_RIGHT);
            continue;
        }
        bool ok = true;
        int reason = UPDATE_REASON_NONE;
        for (uint32_t f = 1; f <= m_job->files.files.size() && ok && !Cancelled(); ++f) {
            ok = SendTkFile(item, f, &acknowledged, &reason);
            // The view marked the row failed ("946") meanwhile.
            if (ok && item.status.load() == UPDATE_ROW_FAIL) ok = false;
        }
        // A cancelled row gets no final status from the worker.
        if (Cancelled()) break;
        if (ok) SetRow(item, UPDATE_ROW_COMPLETE, UPDATE_REASON_NONE);
        else SetRow(item, UPDATE_ROW_FAIL, reason);
    }
    m_chunk.clear();
    m_chunk.shrink_to_fit();
    // A cancel breaks out of the loop to this point, so the end of the run is reported in that
    // case too.
    m_progress.OnUpdateDone();
}

void CUpdateWorker::OnSendQdUpdate() {
    const UpdateFileSet& set = m_job->files;
    for (auto& owned : m_job->items) {
        if (Cancelled()) break;
        UPDATE_ITEM& item = *owned;
        if (!BeginRow(item, true)) continue;
        const std::string name = set.files.empty() ? std::string() : set.files[0];
        m_progress.OnFileLabel(name);
        const std::u16string path = win::AnsiToUtf16(set.folder + "/" + name);
        const int result = m_facade.SendSoftwareUpdate(item.site, path.c_str());
        if (Cancelled()) break;
        // Only 1 and 0 settle the row; any other result changes neither its status nor the
        // progress.
        if (result == 1) {
            SetRow(item, UPDATE_ROW_COMPLETE, UPDATE_REASON_NONE);
            // No progress is reported chunk by chunk on this path, so the bar moves to the full
            // total in one step.
            m_progress.OnProgress(set.chunkTotal);
        } else if (result == 0) {
            SetRow(item, UPDATE_ROW_FAIL, UPDATE_REASON_NONE);
        }
        win::ClockSleep(kQdRowPauseMs);
    }
    m_progress.OnUpdateDone();
}

void CUpdateWorker::OnSend463() {
    // Sent only for a TK job, and only when a current site is set; -1 means there is none.
    if (m_job->protocol == 0 && m_job->currentSite >= 0) m_facade.SendSiteCommand(m_job->currentSite, 463);
}

}  // namespace orvik
