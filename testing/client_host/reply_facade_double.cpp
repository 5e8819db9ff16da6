/*
 * Answers the reply handlers in place of the facade and keeps what they ask. Requests go to the
 * call recorder as text, with site commands also stored as pairs, while posts to the view are
 * stored in order. One mutex guards the pairs, posts, kinds and failure switch, and the getters
 * return copies, so a test can inspect them while handlers run.
 */
#include "testing/client_host/reply_facade_double.h"

#include "orvik/core/view_messages.h"

namespace clienthost {

int CRecordingReplyFacade::SendSiteCommand(int site, int code) {
    {
        // The lock ends with this block, so Record runs without m_mutex held.
        std::lock_guard<std::mutex> g(m_mutex);
        m_sent.emplace_back(site, code);
    }
    // The text puts the code first: site 0 with code 421 is stored as the pair (0, 421) but
    // recorded with "421 0".
    return Record("Send", std::to_string(code) + " " + std::to_string(site));
}

int CRecordingReplyFacade::RequestSiteInfo(int site) { return Record("RequestSiteInfo", std::to_string(site)); }
int CRecordingReplyFacade::RequestServerTime(int site) { return Record("RequestServerTime", std::to_string(site)); }
int CRecordingReplyFacade::RequestLiveVideo(int site) { return Record("RequestLiveVideo", std::to_string(site)); }

void CRecordingReplyFacade::PostSiteEvent(int site, uint32_t code) {
    // The code travels as wParam and the site as lParam. While posts are set to fail the event is
    // dropped, and the caller isn't told.
    PostViewMessage(orvik::WM_SERVER_EVENT, code, site);
}

win::BOOL CRecordingReplyFacade::PostViewMessage(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    std::lock_guard<std::mutex> g(m_mutex);
    // A failed post leaves no trace in the list.
    if (m_failPosts) return FALSE;
    m_posts.push_back({message, wParam, lParam});
    return TRUE;
}

void CRecordingReplyFacade::SetSmartSearchKind(int site, int kind) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_smartKind[site] = kind;
}
void CRecordingReplyFacade::SetLogKind(int site, int kind) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_logKind[site] = kind;
}
void CRecordingReplyFacade::SetQuorraKind(int site, int kind) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_quorraKind[site] = kind;
}
void CRecordingReplyFacade::FailPosts(bool fail) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_failPosts = fail;
}

std::vector<RecordedPost> CRecordingReplyFacade::Posts() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_posts;
}

std::vector<RecordedPost> CRecordingReplyFacade::PostsOf(win::UINT message) {
    std::vector<RecordedPost> out;
    // Loops over a copy, so the mutex is free while filtering.
    for (const RecordedPost& p : Posts())
        if (p.message == message) out.push_back(p);
    return out;
}

std::vector<int> CRecordingReplyFacade::SentTo(int site) {
    std::lock_guard<std::mutex> g(m_mutex);
    std::vector<int> out;
    for (const auto& [s, code] : m_sent)
        if (s == site) out.push_back(code);
    return out;
}

int CRecordingReplyFacade::Kind(const std::map<int, int>& kinds, int site) const {
    std::lock_guard<std::mutex> g(m_mutex);
    // Uses find rather than indexing, which would add an entry for an unknown site; such a site
    // gets kind 0.
    auto it = kinds.find(site);
    return it == kinds.end() ? 0 : it->second;
}

}  // namespace clienthost
