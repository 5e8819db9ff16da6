/*
 * Hands request blocks from the posting thread to the worker's thread. SubmitRequest puts a shared
 * hold into the locked inbox, OnThreadMessage takes it out by the message's lParam and passes it
 * to OnRequest, and Finish reports back to a waiting poster. The submit must come before the post,
 * or the message finds no request and is dropped.
 */
#include "orvik/core/net/qd_worker_port.h"

#include <algorithm>
#include <cstring>

#include "platform/win/message_queue.h"
#include "platform/win/win_messages.h"

namespace orvik {

void QD_REQUEST::Finish(uint32_t done) {
    dwDone.store(done);
    // The flag is stored before the wake, so the woken thread finds it set.
    if (dwWaiter) win::PostThreadMessage(dwWaiter, win::WM_NULL, 0, 0);
}

CQDWorkerBase::~CQDWorkerBase() = default;

void CQDWorkerBase::SubmitRequest(std::shared_ptr<QD_REQUEST> request) {
    if (!request) return;
    std::lock_guard<std::mutex> g(m_inboxLock);
    m_inbox.push_back(std::move(request));
}

std::shared_ptr<QD_REQUEST> CQDWorkerBase::TakeRequest(win::LPARAM lParam) {
    std::lock_guard<std::mutex> g(m_inboxLock);
    const auto it = std::find_if(m_inbox.begin(), m_inbox.end(), [&](const std::shared_ptr<QD_REQUEST>& r) {
        // Compares addresses alone, so a stale lParam is not dereferenced.
        return reinterpret_cast<win::LPARAM>(r.get()) == lParam;
    });
    if (it == m_inbox.end()) return nullptr;
    std::shared_ptr<QD_REQUEST> request = std::move(*it);
    m_inbox.erase(it);
    return request;
}

bool CQDWorkerBase::CarriesRequest(win::UINT msg) {
    switch (msg) {
    case QD_MSG_SITE_INFO:
    case QD_MSG_EXPORT:
    case QD_MSG_PTZ:
    case QD_MSG_SETUP:
    case QD_MSG_EVENTLOG: return true;
    default: return false;
    }
}

void CQDWorkerBase::OnThreadMessage(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (!CarriesRequest(msg)) {
        OnMessage(msg, wParam, lParam);
        return;
    }
    if (std::shared_ptr<QD_REQUEST> request = TakeRequest(lParam)) OnRequest(msg, *request);
}

void CQDWorkerBase::GetRecordedDays(uint8_t out[32]) { std::memset(out, 0, 32); }

void CQDWorkerBase::GetRecordedMinutes(uint8_t* out, int) {
    if (out) std::memset(out, 0, 36000);
}

}  // namespace orvik
